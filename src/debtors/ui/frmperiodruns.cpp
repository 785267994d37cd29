/*
 * Lays out two small dialogs that collect the values for a debtor run, start that run and show its
 * result. Each opened() fills the fields from a setup loaded for today's date, and each process()
 * hands the current values, the session's posting clerk and a progress reporter to the run
 * function. The interest window also carries the transaction type and exchange rate from opened()
 * to process() without showing them. The discount window parses its fields first and starts no run
 * when they are refused.
 */
#include "debtors/ui/frmperiodruns.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/frmprogress.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "debtors/debtorpostings.h"
#include "debtors/periodruns.h"

#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace qm::debtors {

frmInterest::frmInterest(QWidget* parent) : FormWindow(QStringLiteral("frmInterest"), QStringLiteral("Interest Charge"), parent)
{
    setMaximisable(false);
    txtPercent = ui::namedEdit(this, QStringLiteral("txtPercent"));
    ui::labelled(this, QStringLiteral("Interest (%) "), QStringLiteral("lblPercent"), txtPercent, 8, 12, 100, 100);
    txtFrom = ui::namedEdit(this, QStringLiteral("txtFrom"));
    ui::lockBox(txtFrom);
    ui::labelled(this, QStringLiteral("Start Date "), QStringLiteral("lblFrom"), txtFrom, 8, 40, 100, 120);
    dtpNextCutOffDate = ui::namedDateEdit(this, QStringLiteral("dtpNextCutOffDate"));
    ui::labelled(this, QStringLiteral("Cut Off Date "), QStringLiteral("lblCutOff"), dtpNextCutOffDate, 8, 68, 100, 120);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Process"), QStringLiteral("cmdProcess"), [this] { process(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 104, 116, 28, 6);
    setFixedSize(260, 144);
    const auto& b = m_commands->buttons();
    // The buttons come in the order of the command list, so b[0] is Process and b[1] is Close.
    // txtFrom is left out because it is locked and only displays the loaded start date.
    ui::tabOrder({txtPercent, dtpNextCutOffDate, b[0], b[1]});
    ui::limitFigure(txtPercent, Figure::Percent, QStringLiteral("Interest Charge Error"));
}

// Must run before process(), which reads the m_tranType and m_exchangeRate stored here. A missing
// transaction type is reported, but the remaining fields are still filled and the window stays
// open.
void frmInterest::opened()
{
    dtpNextCutOffDate->setDate(Clock::today());
    const InterestSetup s = loadInterestSetup(db(), Clock::today());
    txtPercent->setText(s.percent);
    txtPercent->selectAll();
    m_tranType = s.tranType;
    if (!m_tranType) msgBox(QStringLiteral("Transaction Type Not Found"), QStringLiteral("Interest Charge Error"), MsgIcon::Stop);
    m_exchangeRate = s.exchangeRate;
    // An invalid start date shows as a blank box instead of being formatted.
    txtFrom->setText(s.from.isValid() ? fmt::date(s.from) : QString());
    dtpNextCutOffDate->setDate(s.cutOff);
    txtPercent->setFocus();
}

// Passes the percentage on as typed text, so no parsing happens in this window. The displayed
// start date is not among the inputs; the run gets the cut-off date, the type and the rate.
void frmInterest::process()
{
    ui::ProgressWindow progress;
    const RunResult r = runInterest(db(), InterestInput{txtPercent->text(), dtpNextCutOffDate->date(), m_tranType, m_exchangeRate},
                                    PostingClerk::ofSession(), progress.reporter(), askRunAgain());
    // The progress window goes away before the result is shown, so it does not stay up beside the
    // message.
    progress.hide();
    if (r.message) r.message->show();
    // A run that reached its end is not run again from this window.
    if (r.completed) m_commands->button(QStringLiteral("cmdProcess"))->setEnabled(false);
}

frmDebtorDiscount::frmDebtorDiscount(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorDiscount"), QStringLiteral("Debtor Discounts"), parent)
{
    setMaximisable(false);
    txtClassCode = ui::namedEdit(this, QStringLiteral("txtClassCode"));
    ui::labelled(this, QStringLiteral("Account Class"), QStringLiteral("lblClassCode"), txtClassCode, 8, 12, 100, 100);
    txtDiscount = ui::namedEdit(this, QStringLiteral("txtDiscount"));
    ui::labelled(this, QStringLiteral("Discount %"), QStringLiteral("lblDiscount"), txtDiscount, 8, 40, 100, 100);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("linDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: green;"));
    divider->setGeometry(8, 68, 236, 4);
    dtpSDate = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    ui::labelled(this, QStringLiteral("From"), QStringLiteral("lblSDate"), dtpSDate, 8, 80, 100, 120);
    dtpEDate = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("End Date"), QStringLiteral("lblEDate"), dtpEDate, 8, 108, 100, 120);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Process"), QStringLiteral("cmdProcess"), [this] { process(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 144, 116, 28, 6);
    setFixedSize(260, 184);
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtClassCode, txtDiscount, dtpSDate, dtpEDate, b[0], b[1]});
}

// The dates come from the loaded setup, while the percentage starts at a fixed 10, the same value
// process() puts back when a refusal asks for a reset.
void frmDebtorDiscount::opened()
{
    const DiscountSetup s = loadDiscountSetup(db(), Clock::today());
    dtpSDate->setDate(s.from);
    dtpEDate->setDate(s.cutOff);
    txtDiscount->setText(QStringLiteral("10"));
    txtDiscount->selectAll();
    txtClassCode->setFocus();
}

void frmDebtorDiscount::process()
{
    // The result holds either a refusal or the typed input for the run, so all four fields are
    // judged before the progress window appears.
    auto parsed = parseDiscount(DiscountForm{txtClassCode->text(), txtDiscount->text(), dtpSDate->date(), dtpEDate->date()});
    if (const auto* refused = std::get_if<DiscountRefusal>(&parsed)) {
        refused->message.show();
        if (refused->resetPercent) {
            txtDiscount->setText(QStringLiteral("10"));
            txtDiscount->selectAll();
        }
        // Focus moves only for the class code and the percentage; a refusal for another field
        // leaves it where it was.
        if (refused->field == DiscountField::ClassCode) txtClassCode->setFocus();
        else if (refused->field == DiscountField::Percent) txtDiscount->setFocus();
        return;
    }
    ui::ProgressWindow progress;
    // std::get throws if the variant holds another type, so it relies on the return in the refusal
    // branch above.
    const RunResult r = runDiscount(db(), std::get<DiscountInput>(parsed), PostingClerk::ofSession(), progress.reporter(), askRunAgain());
    progress.hide();
    if (r.message) r.message->show();
}

}  // namespace qm::debtors
