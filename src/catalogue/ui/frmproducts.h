#pragma once
#include "core/money.h"
#include "core/ui/formwindow.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::catalogue {

struct ProductFields;
struct PriceFields;

// "Products": one product and one of its stock lines at a time.
class frmProducts : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmProducts(QWidget* parent = nullptr);

    // The window's load: settings, lists and the default markup.
    void ShowProductMaintenance();
    // Loads the product whose code or bar code is in the code field.
    ui::Leave LoadProduct();
    void SaveProduct();
    void add();
    void cancel();
    void discontinue();
    void restore();
    void search();
    // The look-ups that run when their box is left.
    void binLookup();
    ui::Leave departmentLookup();
    void scheduleLookup();
    void vatLookup();
    void supplierCodeLookup();
    void mainProductNameLookup();
    void drugFormCodeLookup();
    void drugScheduleCodeLookup();
    // The price steps.
    void forexStep();
    ui::Leave costStep();
    ui::Leave sellingStep();

    int chosenDepartment() const { return m_deptId; }
    bool compactLayout() const { return m_compact; }

private:
    ProductFields fields() const;
    PriceFields priceFields() const;
    void setPriceFields(const PriceFields& p);
    void useCompactLayout();
    ui::Leave leaveMainProduct();
    void leaveSupplier();
    void formDescEnter();

    int m_dispensarySection = 0;
    Money m_defaultMarkup = Money(20);
    int m_deptId = 0;
    qint32 m_loadedCode = 0;  // the product loaded, 0 when none: a save of any other code is a new product
    QString m_binShown;  // the bin box's text as the window last set or looked it up
    bool m_compact = false;
    QString m_textOnEntry;

    QLineEdit *TxtProductCode, *txtProduct, *txtBarCode, *txtPackSize, *txtStrength, *txtFormDesc, *txtDrugForm,
        *txtDrugSchedule, *txtSupplier, *txtSuppCode, *txtVatCode, *txtLinkCode, *txtBinLocationId, *txtMarkUp, *txtUnitSize,
        *txtReorderLevel, *txtReorderQty, *txtForexCost, *txtCost, *txtPriceB4Tax, *txtSelling, *txtMainProduct,
        *txtMainProductId, *txtMainProductPacksize, *mskExpiryDate, *txtBatchNo;
    QComboBox *cboDrugSchedule, *cboDeptName, *cboTax, *cboBinLocation;
    QLabel* lblVATCode;
    QPushButton* cmdAdd;
    std::unique_ptr<ui::CommandRow> m_add;
    std::unique_ptr<ui::CommandRow> m_commands;
    QList<QWidget*> m_formRow;  // strength, form and schedule, hidden in the compact layout
};

}  // namespace qm::catalogue
