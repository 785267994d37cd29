#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace qm::catalogue {

// "Supplier": creates, edits and deletes suppliers; a supplier is chosen by
// name through the pick list. Closing the window gives every supplier still
// without a ledger sub-account its account.
class frmSupplier : public QWidget {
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit *TxtSupName, *TxtStreet, *TxtArea, *TxtCity, *TxtPhone, *txtLinkAccNo;
    QLineEdit *TxtSupCode, *txtMainAccount, *txtGLAccountTypeId;
    QPushButton *CmdSave, *CmdCancel, *cmdDelete, *Cmdclose;
    QString strPrevSupplier;
};

}  // namespace qm::catalogue
