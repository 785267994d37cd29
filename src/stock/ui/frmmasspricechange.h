#pragma once
#include "core/ui/formwindow.h"
#include "stock/massprices.h"

#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;

namespace qm::stock {

// The choice the mass price windows and the sales promotions share: a
// department ("All" or one, its id held in txtDeptId), a supplier by name
// (through the supplier pick list) or by code ("ALL" for every supplier),
// and a percentage, with Process and Close.
class PricingChoiceWindow : public ui::FormWindow {
    Q_OBJECT
public:
    PricingChoiceWindow(const QString& name, const QString& caption, const QString& percentCaption, int extraHeight,
                        QWidget* parent = nullptr);

    // The choice handlers, as leaving the boxes starts them: a department
    // name that finds none stops a command given from its box.
    ui::Leave departmentChoice();
    void supplierByCode();
    void supplierByName();
    // The percentage box left: true when it holds a usable value.
    virtual bool percentCheck() = 0;
    virtual void process() = 0;
    // The title of the window's refusals.
    virtual QString errorTitle() const = 0;

protected:
    void opened() override;
    // "ALL" and "10", as the window opens.
    void resetEntries();
    // After a run that wrote: the supplier and the percentage emptied, the
    // department "All", the keys in the department's box.
    void readyForNextRun();
    int departmentId() const;

    ui::PopupComboBox* cboDeptName;
    QLineEdit* txtDeptId;
    QLineEdit* txtSupplier;
    QLineEdit* txtSuppCode;
    QLineEdit* txtMarkUp;
    std::unique_ptr<ui::CommandRow> m_commands;
    PricingWindowSetup m_setup;
    QString m_supplierOnEntry;
    int m_rowsBottom = 0;  // where the controls below the choice go
};

// "Mass Selling Price Change" and, with the costs, "Mass Cost Price Change".
class frmMassPriceChange : public PricingChoiceWindow {
    Q_OBJECT
public:
    explicit frmMassPriceChange(QWidget* parent = nullptr) : frmMassPriceChange(MassKind::SellingPrices, parent) {}
    bool percentCheck() override;
    QString errorTitle() const override { return QStringLiteral("Mass Price Change Error"); }
    void process() override;

protected:
    frmMassPriceChange(MassKind kind, QWidget* parent);

private:
    std::unique_ptr<ui::StatusLine> m_scope;  // lblScope: the scope a run will take
    MassKind m_kind;
};

class frmMassCostChange : public frmMassPriceChange {
    Q_OBJECT
public:
    explicit frmMassCostChange(QWidget* parent = nullptr) : frmMassPriceChange(MassKind::CostPrices, parent) {}
};

// "Sales Promotions": the choice, a discount and the period.
class frmSalesPromotions : public PricingChoiceWindow {
    Q_OBJECT
public:
    explicit frmSalesPromotions(QWidget* parent = nullptr);
    bool percentCheck() override;
    QString errorTitle() const override { return QStringLiteral("Sales Promotion Error"); }
    void process() override;

protected:
    void opened() override;

private:
    QDateEdit* dtpSDate;
    QDateEdit* dtpEDate;
};

}  // namespace qm::stock
