#pragma once
#include "core/ui/formwindow.h"
#include "reports/ledgerreports.h"

#include <memory>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;

namespace qm::reports {

// "Debtors Reports" and "Creditors Reports": the catalogue's debtor or
// creditor reports for a branch, an account (or supplier) range and a
// reporting period. The menu command hands over the caption, the frame to
// show and its report titles (LedgerReportsOpening); the other frame is
// hidden. Preview checks the dates and runs the report (RunLedgerReport).
// Keys: F9 Preview, F6 Cancel, F7 and Esc Close, Enter moves on, F1 help.
class frmAccDebtorCreditorReports : public ui::FormWindow, public ui::InputOf<LedgerReportsOpening> {
    Q_OBJECT
public:
    explicit frmAccDebtorCreditorReports(QWidget* parent = nullptr);
    void takeInput(const LedgerReportsOpening& opening) override;

    const LedgerReportsSettings& settings() const { return m_settings; }
    QFrame* debtorFrame() const { return m_fmeDebtors; }
    QFrame* creditorFrame() const { return m_fmeCreditors; }

    // The frames' Preview and Cancel.
    void previewDebtors();
    void previewCreditors();
    void cancelDebtors();
    void cancelCreditors();

protected:
    void opened() override;

private:
    struct FrameBoxes {
        QFrame* frame;
        ui::PopupComboBox* branch;
        QLineEdit* from;
        QLineEdit* to;
        ui::PopupComboBox* reports;
        QDateEdit* start;
        QDateEdit* end;
    };
    FrameBoxes build(LedgerFrame which);
    void load();
    void refreshBranchNo(ui::PopupComboBox* branch);
    void limitHistory(QDateEdit* end);
    void followEndDate(QDateEdit* end);
    void pickSupplier(bool first);
    void preview(LedgerFrame which);
    LedgerReportRequest request(LedgerFrame which) const;

    QFrame* m_fmeDebtors = nullptr;
    QFrame* m_fmeCreditors = nullptr;
    FrameBoxes m_dr{};
    FrameBoxes m_cr{};
    ui::PopupComboBox* m_rate = nullptr;
    QLabel* m_rateLabel = nullptr;
    QLineEdit* m_stmtMsg = nullptr;
    QLineEdit* m_branchNo = nullptr;
    QLineEdit* m_crFrom = nullptr;
    QLineEdit* m_crTo = nullptr;
    LedgerReportsSettings m_settings;
    std::unique_ptr<ui::CommandRow> m_drCommands;
    std::unique_ptr<ui::CommandRow> m_crCommands;
};

}  // namespace qm::reports
