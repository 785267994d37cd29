/*
 * Asks for a range of account numbers and a period, builds this workstation's balances for them
 * and previews the listing. The protected constructor makes the boxes and the keys but leaves the
 * layout open, so that a derived window can add rows of its own before it calls finishLayout() and
 * orderTabs(). On opening, the number form and the default period are read from the database.
 * Preview takes the boxes once, through request(), and uses that one request both for the build
 * and for the listing's headings.
 */
#include "reports/ui/frmaccglaccounts.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/workstation.h"
#include "core/ui/capturewindow.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reports {

frmAccGLAccounts::frmAccGLAccounts(QWidget* parent)
    : frmAccGLAccounts(QStringLiteral("frmAccGLAccounts"), QStringLiteral("General Ledger Accounts"), true, parent)
{
    // The delegated constructor has made the boxes and keys by now; this window adds no row, so
    // the layout can be finished at once.
    finishLayout(QSize(330, 170));
    orderTabs(nullptr);
}

frmAccGLAccounts::frmAccGLAccounts(const QString& name, const QString& caption, bool endIncluded, QWidget* parent)
    : FormWindow(name, caption, parent), m_endIncluded(endIncluded)
{
    m_accFrom = ui::namedEdit(this, QStringLiteral("txtAccNoFrom"), 20);
    m_accTo = ui::namedEdit(this, QStringLiteral("txtAccNoTo"), 20);
    // How a number is typed, beside the From box.
    m_numberForm = ui::namedLabel(this, QString(), QStringLiteral("lblAccNoForm"), false);
    m_start = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    m_end = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    // No row holds this box and the operator does not see it: it only carries the cash-book
    // switch, which starts unchecked and is read by request() and templatePath().
    m_cashBook = new QCheckBox(this);
    m_cashBook->setObjectName(QStringLiteral("chkIsCashBook"));
    m_cashBook->hide();
    // The number boxes above the dates, each caption at its box's left.
    m_column = new QVBoxLayout(this);
    m_rows = std::make_unique<ui::FieldRows>(this, m_column);
    m_rows->add({{QStringLiteral("Acc No Fom "), QStringLiteral("lblAccNoFrom"), m_accFrom, 16}, {QString(), QString(), m_numberForm, 0}});
    m_rows->add({{QStringLiteral("To "), QStringLiteral("lblAccNoTo"), m_accTo, 16}});
    m_rows->add({{QStringLiteral("From "), QStringLiteral("lblFrom"), m_start, 0}});
    m_rows->add({{QStringLiteral("TO "), QStringLiteral("lblTo"), m_end, 0}});
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("Preview (F4)"), QStringLiteral("cmdPreview"), [this] { preview(); }, Qt::Key_F4},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    // The number check only warns: the box keeps its text, the focus goes
    // where the operator sent it, and Preview goes on with the range as
    // typed.
    for (QLineEdit* box : {m_accFrom, m_accTo})
        ui::onLeaving(box, [box] {
            ui::runGuarded([box] { checkListingAccountNumber(db(), box->text()); });
            return ui::Leave::Taken;
        });
}

// Call it after the last rows().add(): the keys go under the rows, and the stretch below them
// takes up the spare height so that the rows stay together at the top.
void frmAccGLAccounts::finishLayout(QSize design)
{
    m_rows->addKeys(*m_commands, QSize(120, 30));
    m_column->addStretch(1);
    ui::keepDesignSize(this, design);
}

// beforeButtons comes between the end date and Preview; null leaves that place out. Button 0 is
// Preview and button 1 Close, as listed in the constructor.
void frmAccGLAccounts::orderTabs(QWidget* beforeButtons)
{
    if (beforeButtons)
        ui::tabOrder({m_accFrom, m_accTo, m_start, m_end, beforeButtons, m_commands->buttons()[0], m_commands->buttons()[1]});
    else ui::tabOrder({m_accFrom, m_accTo, m_start, m_end, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmAccGLAccounts::opened()
{
    ui::runGuarded([this] {
        m_numberForm->setText(listingAccountNumberForm(db()));
        const ReportPeriod period = defaultReportPeriod(db(), Clock::today());
        m_start->setDate(period.from);
        m_end->setDate(period.to);
    });
}

AccountBalancesRequest frmAccGLAccounts::request() const
{
    AccountBalancesRequest r;
    r.from = m_start->date();
    r.to = m_end->date();
    r.accNoFrom = m_accFrom->text();
    r.accNoTo = m_accTo->text();
    r.cashBook = m_cashBook->isChecked();
    // Set by the constructor, not by a box: for a period ending 31 March, true counts the postings
    // of 31 March and false leaves them out.
    r.endIncluded = m_endIncluded;
    return r;
}

QString frmAccGLAccounts::templatePath() const { return accountListingTemplate(m_cashBook->isChecked()); }

void frmAccGLAccounts::preview()
{
    const AccountBalancesRequest r = request();
    bool built = false;
    ui::runGuarded([&] { built = BuildAccountBalances(db(), session().tillNo, r) > 0; });
    // built turns true only when the build returns more than 0. A range without accounts, or a
    // build that throws before the assignment, ends here and nothing is previewed.
    if (!built) return;
    ui::runGuarded([&] { previewAccountListing(db(), session().tillNo, templatePath(), accountListingSlots(session().branch.name, r)); });
}

}  // namespace qm::reports
