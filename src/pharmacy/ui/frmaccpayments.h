#pragma once
// The back office's medical-aid remittance window: the society's debtor
// account, the tender and reference of its payment, and the awards script by
// script in a grid with a running total. Save posts it as one account
// payment; Import reads the society's CSV remittance file into the grid.
#include "core/ui/formwindow.h"
#include "core/ui/kit.h"
#include "pharmacy/remittance.h"
#include "sale/cheques.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QTableView;

namespace qm::pharmacy {

class RemittanceModel;

class frmAccPayments : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccPayments(QWidget* parent = nullptr);
    ~frmAccPayments() override;

    const RemittanceCapture& capture() const { return m_capture; }
    // The file the import reads; by default the file-open dialog cdlHelp.
    std::function<QString()> chooseImportFile;

    // The window's operations.
    void ChooseMedicalAid();
    // False: the account number found no account (its other boxes emptied).
    bool ChooseDebtorAccount();
    ui::Leave ChooseTender();
    // False: the script number is no number (said so).
    bool LoadScriptClaim();
    ui::Leave EnterClaimLine();
    void EditClaimLine();
    void RemoveClaimLine();
    void SaveRemittancePayments();
    void ImportRemittance();
    void cancel();

private:
    void load();
    void SetClaimsGridLayout();
    void ClearScriptEntry();
    RemittanceEntry entry() const;
    void showEntry(const RemittanceEntry& e);
    void showLines();
    void scriptNoEnter();

    QGroupBox* fmeAccount;
    QLineEdit* txtAccountNo;
    QLineEdit* txtAccSurname;
    QLineEdit* txtAccFirstName;
    ui::PopupComboBox* cboMedicalAid;
    QLineEdit* txtAccountID;
    QLineEdit* txtGLDebtorAccountID;
    QLineEdit* txtMedicalAidCode;
    QLineEdit* txtAccountPaymentID;
    QLineEdit* txtScriptNo;
    QLineEdit* txtPatientName;
    QLineEdit* txtClaimed;
    QLineEdit* txtAwarded;
    QLineEdit* txtMembercode;
    QLineEdit* txtDependentID;
    QLineEdit* txtPrevAwards;
    QLineEdit* txtExchangeRate;
    QTableView* dgClaims;
    QLineEdit* txtTotal;
    QLineEdit* txtReference;
    QComboBox* cmbTType;
    std::unique_ptr<ui::CommandRow> m_commands;
    pos::ChequeDetails m_cheque;  // the cheque the tender choice captured

    RemittanceCapture m_capture;
    RemittanceModel* m_model;
};

}  // namespace qm::pharmacy
