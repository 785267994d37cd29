#pragma once
#include "core/ui/formwindow.h"
#include "stock/labelsheet.h"

#include <functional>

namespace qm::stock {

// The preview's picture box: paints the label sheet in millimetres and draws
// it afresh each time it gets the focus.
class LabelSheetView : public QWidget {
    Q_OBJECT
public:
    explicit LabelSheetView(QWidget* parent = nullptr);
    void setOnFocus(std::function<void()> f) { m_onFocus = std::move(f); }
    void setSheet(LabelSheet sheet);
    const LabelSheet& sheet() const { return m_sheet; }
    double dotsPerMm() const;
    double heightMm() const;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    std::function<void()> m_onFocus;
    LabelSheet m_sheet;
};

// "Barcode Preview": how the labels of the batch, or of the preview's
// document, fall on a label sheet; one box-full, redrawn whenever the box
// gets the focus; F7 or Esc closes it.
class frmBarcodePreview : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmBarcodePreview(QWidget* parent = nullptr);
    void drawSheet();
    LabelSheetView* box() const { return picLabels; }

protected:
    void opened() override;

private:
    LabelSheetView* picLabels;
    bool m_errorShown = false;
};

}  // namespace qm::stock
