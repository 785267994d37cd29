#pragma once
// The cheque details dialog: finds or creates the cheque's holder, refuses
// holders barred for dishonoured cheques (a supervisor with administrator
// rights can clear the bar), and hands the cheque's particulars back
// (kChequesWindow). Close hands back an empty cheque; the close box nothing.
#include "core/ui/formwindow.h"
#include "sale/cheques.h"

#include <memory>

class QCheckBox;
class QFrame;
class QLineEdit;
class QTableWidget;

namespace qm::pos {

class frmSalesCheques : public ui::FormWindow, public ui::ResultOf<ChequeDetails> {
    Q_OBJECT
public:
    explicit frmSalesCheques(QWidget* parent = nullptr);

    QLineEdit *txtName = nullptr, *txtContact = nullptr, *txtChequeNo = nullptr, *txtBank = nullptr, *txtBankAccountNo = nullptr;
    QLineEdit* txtHolderID = nullptr;
    QFrame* fmeHolders = nullptr;
    QTableWidget* dgChequeHolder = nullptr;
    QCheckBox* cheBlocked = nullptr;

private:
    void search();
    void takeHolder();
    void hideList();
    void barHolder();
    void activateHolder();
    void save();
    void closeAndClear();
    int currentHolderId() const;
    QList<ChequeHolderRow> m_holders;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::pos
