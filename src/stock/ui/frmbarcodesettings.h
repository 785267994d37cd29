#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace qm::stock {

// "Barcode Settings": the ten label and barcode settings of the branch, on a
// size tab and a behaviour tab, saved with F2.
class frmBarcodeSettings : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmBarcodeSettings(QWidget* parent = nullptr);
    void save();

protected:
    void opened() override;

private:
    QTabWidget* m_tabs;
    QLineEdit* txtBarcodeHeight;
    QLineEdit* txtBarcodeWidth;
    QLineEdit* txtLabelsPerPage;
    QLineEdit* txtLabelWidth;
    QLineEdit* txtBarCodesPerRow;
    QCheckBox* cheShowBarcode;
    QCheckBox* cheShowPriceOnBarCode;
    QCheckBox* chePrintSmallTalkers;
    QCheckBox* cheBarcodeOnBarcode;
    QCheckBox* cheTextBarCodes;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::stock
