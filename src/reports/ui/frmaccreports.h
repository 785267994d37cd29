#pragma once
#include "core/menuwindows.h"
#include "reports/ui/frmaccglaccounts.h"

namespace qm::reports {

// "Cashbook Reports": the general-ledger accounts window with a list of the
// catalogue's cash-book reports. Its command hands it the caption, the
// titles (the list takes them in place of what it held, the first one
// chosen) and the cash-book switch. Preview builds the balances with the
// postings of the last day left out of the period and prints the template
// the catalogue names for the chosen title.
class frmAccReports : public frmAccGLAccounts, public ui::InputOf<AccountListingOpening> {
    Q_OBJECT
public:
    explicit frmAccReports(QWidget* parent = nullptr);
    void takeInput(const AccountListingOpening& opening) override;
    ui::PopupComboBox* reportList() const { return m_reports; }

protected:
    QString templatePath() const override;

private:
    ui::PopupComboBox* m_reports = nullptr;
};

}  // namespace qm::reports
