#pragma once
#include "core/ui/formwindow.h"
#include "core/ui/kit.h"
#include "debtors/chosenaccount.h"

#include <memory>
#include <optional>

class QDateEdit;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTableWidget;
class QTimer;

namespace qm::pharmacy {

// "Debtors EDI Exports": the claims of the medical-aid society that owns the
// debtor account chosen in the account search. It lists the account's lines
// whose scripts are not yet claimed, exports the claim files for the period
// and, three seconds later, writes the claims report into the claim folder.
class frmDebtorEdiExport : public ui::FormWindow, public ui::InputOf<debtors::AccountShown> {
    Q_OBJECT
public:
    explicit frmDebtorEdiExport(QWidget* parent = nullptr);
    // The account the opening lists (kDebtorEdiExport).
    void takeInput(const debtors::AccountShown& account) override { m_given = account; }
    void opening();
    void refresh();
    void exportClaims();
    void printReport();

protected:
    void opened() override { opening(); }
    void closeEvent(QCloseEvent* e) override;

private:
    void formatClaimGrid();

    std::optional<debtors::AccountShown> m_given;

    QLineEdit* m_accountNo;
    QLineEdit* m_accountId;
    QLineEdit* m_accountName;
    QLineEdit* m_societyName;
    QLineEdit* m_societyCode;
    QLineEdit* m_claimCode;
    QLineEdit* m_mixtureCode;
    QLineEdit* m_folder;
    QLineEdit* m_fileName;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QRadioButton* m_new;
    QRadioButton* m_resubs;
    QRadioButton* m_all;
    QTableWidget* m_grid;
    QProgressBar* m_progress;
    QTimer* m_reportTimer;
    QTimer* m_refreshTimer;
    std::unique_ptr<ui::CommandRow> m_commands;
    QString m_pharmRegNo;
    int m_claimFileNo = 0;
    std::optional<ui::BusyPointer> m_busy;  // while the list loads or the report is written
};

}  // namespace qm::pharmacy
