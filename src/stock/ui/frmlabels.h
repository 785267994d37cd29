#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace qm::stock {

// "Labels" for a batch of products typed in by hand ("Print Labels"): each
// Add puts the product code, the number of labels and the pack size on the
// program's label batch, which the window's load empties and its closing
// keeps. Preview draws the batch's label sheet; Settings opens the label
// settings. A read-only list under the buttons shows the batch's lines.
class frmLabels : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmLabels(QWidget* parent = nullptr);

    // The product of the code typed, with its pack size: false when none was
    // found (said so).
    bool checkProductCode();
    void SearchProduct();
    bool checkStickerCount();
    void add();
    void preview();
    // Lists the batch's lines afresh.
    void showBatch();

protected:
    void opened() override;

private:
    QLineEdit* txtProductCode;
    QLineEdit* txtProduct;
    QLineEdit* txtPackSize;
    QLineEdit* txtNumStickers;
    QTableWidget* dgBatch;
    std::unique_ptr<ui::CommandRow> m_commands;
    bool m_showPrice = false;
    bool m_printSmallTalkers = false;
    QString m_productNameOnEntry;
};

}  // namespace qm::stock
