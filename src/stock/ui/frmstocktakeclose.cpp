/*
 * Takes the chosen bins off a warehouse's running stocktake and ends the stocktake when none stays
 * on. opened() puts all open bins in the right-hand list and empties the left one, so the lists
 * themselves hold the operator's choice: right closes, left stays. terminate() reads both lists
 * for its first question and reads them again, after the second, to fill the Closing that
 * closeStocktake() works from. The outcome that comes back picks the message, and both successful
 * outcomes switch Terminate off.
 */
#include "stock/ui/frmstocktakeclose.h"

#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/frmprogress.h"
#include "core/workstation.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace qm::stock {

namespace {

const QString kClosureTitle = QStringLiteral("Stocktake Closure");

// Sets red for the list whose bins are about to go; the style is otherwise the same for both
// headings.
QLabel* closureHeading(QWidget* w, const QString& caption, const QString& name, bool red)
{
    QLabel* l = ui::namedLabel(w, caption, name, false);
    l->setFrameShape(QFrame::Box);
    l->setStyleSheet(QStringLiteral("font-weight: bold; background-color: rgb(192, 192, 255);%1")
                         .arg(red ? QStringLiteral(" color: red;") : QString()));
    return l;
}

}  // namespace

frmStocktakeClose::frmStocktakeClose(QWidget* parent)
    : FormWindow(QStringLiteral("frmStocktakeClose"), QStringLiteral("Close Stocktake"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(5430), ui::fromTwips(4845));
    ui::placeInTwips(closureHeading(this, QStringLiteral(" Bins On Stocktake"), QStringLiteral("lblAvailable"), false), 120, 120, 2295, 255);
    ui::placeInTwips(closureHeading(this, QStringLiteral(" Bins To Close"), QStringLiteral("Label1"), true), 3000, 120, 2295, 255);
    m_bins = std::make_unique<ui::ListPair>(this, QStringLiteral("dgSections"), QStringLiteral("dgSectionChosen"));
    // The 120, 3000 and 2295 repeat the figures of the two headings above; change them together,
    // so that each heading stays over its list.
    m_bins->placeInTwips(120, 3000, 360, 2295, 2655, 2520, 375, {600, 1080, 1680, 2160});
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Terminate"), QStringLiteral("cmdEndCurrentStocktake"), [this] { terminate(); }},
                  ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    // The buttons are found by the names given in the row above. terminate() looks one up the same
    // way, so a rename has to reach every place.
    ui::placeInTwips(m_commands->button(QStringLiteral("cmdEndCurrentStocktake")), 1200, 3840, 1455, 855);
    ui::placeInTwips(m_commands->button(QStringLiteral("cmdClose")), 2760, 3840, 1455, 855);
}

void frmStocktakeClose::opened()
{
    // Settled once per opening: terminate() closes in the warehouse whose bins are listed, even if
    // the session's setting changes meanwhile.
    m_warehouse = stocktakeWarehouse(session().stocktakeWarehouse);
    QList<ui::ListItem> open;
    for (const Bin& b : openBins(db(), m_warehouse)) open.append({b.locationId, b.name});
    m_bins->setItems(ui::ListPair::Side::Left, {});
    m_bins->setItems(ui::ListPair::Side::Right, open);
    QApplication::restoreOverrideCursor();
}

// closeStocktake() is reached only after two yes answers, with the trading day checked between
// them; each earlier return leaves the lists as they stand.
void frmStocktakeClose::terminate()
{
    QStringList closing, staying;
    for (const ui::ListItem& b : m_bins->items(ui::ListPair::Side::Right)) closing << b.name;
    for (const ui::ListItem& b : m_bins->items(ui::ListPair::Side::Left)) staying << b.name;
    QString question = QStringLiteral("Are you sure you want to terminate the currently running Stocktake\n") +
                       binsLine(QStringLiteral("Bins to close"), closing);
    if (!staying.isEmpty()) question += QLatin1Char('\n') + binsLine(QStringLiteral("Bins staying on the stocktake"), staying);
    if (!askYesNo(question, kClosureTitle)) return;
    const TradingDay day = IsTradingDayOpen();
    // Unread ends the run with no message from this method, while Closed gets its own.
    if (day == TradingDay::Unread) return;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), QStringLiteral("Stocktake Error"),
               MsgIcon::Warning);
        return;
    }
    if (!askYesNo(QStringLiteral("You are about to terminate the currently running Stocktake.\nDo you want to really want to terminate the Stocktake"),
                  kClosureTitle))
        return;
    Closing c;
    c.warehouse = m_warehouse;
    for (const ui::ListItem& b : m_bins->items(ui::ListPair::Side::Right)) c.bins.append(b.id);
    // With bins 3 and 5 on the right and nothing on the left, both ids go into c.bins and this is
    // true. With 5 moved to the left, only 3 closes and this is false, so the stocktake goes on.
    c.endsStocktake = m_bins->items(ui::ListPair::Side::Left).isEmpty();
    c.branchNo = session().branch.branchNo;
    c.userId = session().user.id;
    c.now = Clock::now();
    // Declared outside the block because the busy pointer and the progress window are destroyed at
    // its end, before a message box opens.
    Closed done;
    {
        ui::BusyPointer busy;
        ui::ProgressWindow progress;
        progress.report(QStringLiteral("Stocktake Journals"), 0);
        // The callback refers to the local progress window, so it must not be kept beyond this
        // call.
        done = closeStocktake(db(), c, [&progress](int percent) { progress.report(QString(), percent); });
    }
    switch (done.outcome) {
    case CloseOutcome::NoSetupRow:
        msgBox(QStringLiteral("Ivalid Stocktake ID in the database"), QStringLiteral("Stocktake Capturing Error"), MsgIcon::Warning);
        return;
    case CloseOutcome::TranTypeMissing:
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), QStringLiteral("Receiving Error"), MsgIcon::Stop);
        return;
    case CloseOutcome::BinsClosed:
        // Nothing here reloads the lists, so they still show the bins just closed. With the button
        // off they are not sent again, and nothing in this class switches it back on.
        m_commands->button(QStringLiteral("cmdEndCurrentStocktake"))->setEnabled(false);
        msgBox(QStringLiteral("Some Bins taken off the stocktake successfully"), kClosureTitle, MsgIcon::Information);
        return;
    case CloseOutcome::StocktakeEnded:
        m_commands->button(QStringLiteral("cmdEndCurrentStocktake"))->setEnabled(false);
        msgBox(QStringLiteral("Stocktake closed successfully"), kClosureTitle, MsgIcon::Information);
        return;
    }
}

}  // namespace qm::stock
