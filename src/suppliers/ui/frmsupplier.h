#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;

namespace qm::catalogue {

// "Supplier": creates, edits and deletes suppliers; a supplier is chosen by
// name through the pick list. Closing the window gives every supplier still
// without a ledger sub-account its account.
class frmSupplier : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmSupplier(QWidget* parent = nullptr);
    void nameGotFocus();
    void nameLostFocus();
    void lookupCode();
    void save();
    void remove();
    void cancel();
    // The closing pass; run by every close.
    void linkLedgerAccounts();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit *TxtSupName, *TxtStreet, *TxtArea, *TxtCity, *TxtPhone, *txtLinkAccNo;
    QLineEdit *TxtSupCode, *txtMainAccount, *txtGLAccountTypeId;
    std::unique_ptr<ui::CommandRow> m_commands;
    QString strPrevSupplier;
};

}  // namespace qm::catalogue
