/*
 * Puts the chosen free bins of a warehouse on a stocktake, a new one or one already running.
 * opened() lists the free bins on the right, the side run() takes; bins moved to the left are left
 * out. run() checks the trading day, settles the stocktake's id, asks twice, and then hands a
 * Preparation to prepareStocktake() and reports the bins it skipped. New or running is decided by
 * the id takeInput() stored, so that input has to arrive before Run is pressed.
 */
#include "stock/ui/frmstocktakeprepare.h"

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

const QString kPrepareTitle = QStringLiteral("Prepare for StockTake");

// Keeps each location id beside its name: run() shows the names in its question and sends the ids
// to be prepared.
QList<ui::ListItem> asItems(const QList<Bin>& bins)
{
    QList<ui::ListItem> out;
    for (const Bin& b : bins) out.append({b.locationId, b.name});
    return out;
}

QLabel* prepareHeading(QWidget* w, const QString& caption, const QString& name)
{
    QLabel* l = ui::namedLabel(w, caption, name, false);
    l->setFrameShape(QFrame::Box);
    l->setStyleSheet(QStringLiteral("font-weight: bold; background-color: rgb(192, 192, 255);"));
    return l;
}

}  // namespace

frmStockTakePrepare::frmStockTakePrepare(QWidget* parent)
    : FormWindow(QStringLiteral("frmStockTakePrepare"), QStringLiteral("StockTake - Prepare"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(5445), ui::fromTwips(4545));
    ui::placeInTwips(prepareHeading(this, QStringLiteral(" Available Bins"), QStringLiteral("lblAvailable")), 120, 120, 2295, 255);
    ui::placeInTwips(prepareHeading(this, QStringLiteral(" Bins On Stocktake"), QStringLiteral("Label1")), 3000, 120, 2295, 255);
    m_bins = std::make_unique<ui::ListPair>(this, QStringLiteral("dgSections"), QStringLiteral("dgSectionChosen"));
    m_bins->placeInTwips(120, 3000, 360, 2295, 2655, 2520, 375, {600, 1080, 1680, 2160});
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Run (F2)"), QStringLiteral("cmdRun"), [this] { run(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    ui::placeInTwips(m_commands->button(QStringLiteral("cmdRun")), 1560, 3600, 1095, 855);
    ui::placeInTwips(m_commands->button(QStringLiteral("cmdClose")), 2760, 3600, 1095, 855);
}

void frmStockTakePrepare::opened()
{
    // Held for run(), so that the bins are prepared in the same warehouse they were listed from.
    m_warehouse = stocktakeWarehouse(session().stocktakeWarehouse);
    m_bins->setItems(ui::ListPair::Side::Left, {});
    m_bins->setItems(ui::ListPair::Side::Right, asItems(freeBins(db(), m_warehouse)));
    QApplication::restoreOverrideCursor();
}

void frmStockTakePrepare::run()
{
    // Checked before the button goes off, so a day that is unread or closed leaves Run usable for
    // another try.
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Unread) return;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), QStringLiteral("Stocktake Error"),
               MsgIcon::Warning);
        return;
    }
    // One run per opening of the window, whatever follows.
    m_commands->button(QStringLiteral("cmdRun"))->setEnabled(false);
    Preparation p;
    // An opening with id 0 asks takeStocktakeId() for a new id; one with id 12 keeps 12, and its
    // bins join that stocktake.
    p.newStocktake = m_opening.stocktakeId == 0;
    if (p.newStocktake) {
        const std::optional<int> id = takeStocktakeId(db());
        if (!id) {
            msgBox(QStringLiteral("Ivalid Stocktake ID in the database"), QStringLiteral("Stocktake Error"), MsgIcon::Warning);
            return;
        }
        p.stocktakeId = *id;
    } else {
        p.stocktakeId = m_opening.stocktakeId;
    }
    // The names serve the question only; the ids are read from the same list once both answers are
    // yes.
    QStringList names;
    for (const ui::ListItem& b : m_bins->items(ui::ListPair::Side::Right)) names << b.name;
    if (!askYesNo(QStringLiteral("You are about to prepare for a stocktake\n") + binsLine(QStringLiteral("Bins"), names), kPrepareTitle))
        return;
    if (!askYesNo(QStringLiteral("Do You Want To Continue"), kPrepareTitle, MsgIcon::Question, true)) return;
    p.warehouse = m_warehouse;
    for (const ui::ListItem& b : m_bins->items(ui::ListPair::Side::Right)) p.bins.append(b.id);
    p.branchNo = session().branch.branchNo;
    p.userId = session().user.id;
    p.today = Clock::today();
    Prepared done;
    {
        ui::ProgressWindow progress;
        progress.report(QStringLiteral("Updating Stocktake File"), 0);
        // Runs inside the block so that the progress window is gone before the messages below. The
        // callback refers to that window and must not outlive the call.
        done = prepareStocktake(db(), p, [&progress](int percent) { progress.report(QString(), percent); });
    }
    const QString skipped = skippedBinsText(db(), done.skipped);
    // Skipped bins do not stop the run: their warning comes first, and the completion message
    // follows in either case.
    if (!skipped.isEmpty()) msgBox(skipped, QStringLiteral("Socktake Prepare"), MsgIcon::Warning);
    msgBox(QStringLiteral("Preparation Completed"), QStringLiteral("Socktake Prepare"), MsgIcon::Information);
}

}  // namespace qm::stock
