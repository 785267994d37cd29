#pragma once
#include "core/ui/formwindow.h"
#include "reports/ageinganalysis.h"

#include <memory>

class QDateEdit;

namespace qm::reports {

// The ageing analysis: a reporting date (31/01/2013 when the window opens)
// and two runs, "&Refresh (F8)" for every debtor and "Creditors" for every
// supplier, each of which fills this workstation's ageing rows and previews
// the ageing report over them. The window stays open for further runs; F8
// itself starts nothing (Alt+R presses the debtor button).
class frmAccAgeing : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccAgeing(QWidget* parent = nullptr);
    QDateEdit* reportingDate() const { return m_date; }
    // The period table of the last run.
    const AgeingPeriodTable& periods() const { return m_periods; }

    // The runs of the two buttons.
    void BuildDebtorAgeing();
    void BuildCreditorAgeing();
    void PrintAgeingReport();

private:
    void build(AgeingLedger ledger);
    QDateEdit* m_date;
    AgeingPeriodTable m_periods{};
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reports
