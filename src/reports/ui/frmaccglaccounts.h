#pragma once
#include "core/ui/capturewindow.h"
#include "core/ui/formwindow.h"
#include "reports/ledgerlistings.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qm::reports {

// "General Ledger Accounts": the balances of a range of ledger accounts over
// a period, opening, period and closing. Preview (F4) builds this
// workstation's balances (postings on the last day included) and previews
// the listing; the number boxes warn, as the operator leaves them, about a
// number the chart does not hold. The period starts as the accounting
// period holding today, else 1 January to today.
class frmAccGLAccounts : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccGLAccounts(QWidget* parent = nullptr);

    // Preview: build, then print when the range had accounts.
    void preview();
    // What a Preview of the boxes as they stand would build.
    AccountBalancesRequest request() const;

protected:
    // The cash-book reports window: the same boxes, postings on the last day
    // left out of the period, a report list below the dates.
    frmAccGLAccounts(const QString& name, const QString& caption, bool endIncluded, QWidget* parent);
    void opened() override;
    // The template a Preview prints.
    virtual QString templatePath() const;
    // The list's place in the tab order (none here).
    void orderTabs(QWidget* beforeButtons);
    // The rows of captioned boxes; a window made on this one adds its own
    // under the dates, then finishes the layout: the keys under the boxes,
    // the size staff know (larger where the font needs more).
    ui::FieldRows& rows() { return *m_rows; }
    void finishLayout(QSize design);

    QLineEdit* m_accFrom = nullptr;
    QLineEdit* m_accTo = nullptr;
    QLabel* m_numberForm = nullptr;
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
    QCheckBox* m_cashBook = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;

private:
    bool m_endIncluded = true;
    QVBoxLayout* m_column = nullptr;
    std::unique_ptr<ui::FieldRows> m_rows;
};

}  // namespace qm::reports
