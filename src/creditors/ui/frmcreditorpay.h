#pragma once
#include "creditors/ui/creditorentrywindow.h"

namespace qm::creditors {

// "Creditor Payments": one payment to a supplier.
class frmCreditorPay : public CreditorEntryWindow {
    Q_OBJECT
public:
    explicit frmCreditorPay(QWidget* parent = nullptr);

protected:
    std::optional<Refusal> saveEntry() override;
    bool choosesOnEmptyName() const override { return false; }
};

// "Creditor Journals": one debit or credit journal on a supplier's account.
class frmCreditorJournals : public CreditorEntryWindow {
    Q_OBJECT
public:
    explicit frmCreditorJournals(QWidget* parent = nullptr);
    QComboBox* types() const { return cboTransType; }

protected:
    void opened() override;
    std::optional<Refusal> saveEntry() override;
    bool choosesOnEmptyName() const override { return true; }
};

}  // namespace qm::creditors
