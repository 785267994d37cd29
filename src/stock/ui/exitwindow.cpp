/*
 * Builds the shared parts of a stock capture window: entry rows, lines grid, foot keys, product
 * lookup and delayed printing. A product reaches the entry boxes from the drug list or from a
 * lookup the derived window makes, and its cost is then checked and reformatted. Printing starts
 * with armPrint and ends in tick, or in closeEvent if the window goes first; both paths give back
 * the wait pointer and call printDone.
 */
#include "stock/ui/exitwindow.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "stock/receiptrules.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableView>

namespace qm::stock {

ExitWindow::ExitWindow(const QString& name, const QString& caption, const QString& paper, QWidget* parent)
    : CaptureWindow(name, caption, parent), m_paper(paper)
{
    setMaximisable(false);
    // Once for each arming, for the document it was armed for, and never
    // after the window has closed.
    m_printTimer = new StockPrintTimer([this](const StockPrintTimer::Armed& a) { ui::runGuarded([this, a] { tick(a); }); }, this);
}

void ExitWindow::addPriceRows(QGroupBox* frame, std::function<void()> accept, std::function<void()> reprint)
{
    addRow({{QStringLiteral("Cost Price "), QStringLiteral("lblCost"), TxtCost, 15},
            {QStringLiteral("Selling Price "), QStringLiteral("lblSelling"), txtSelling, 15}},
           frame);
    addRow({{QStringLiteral("Line Cost "), QStringLiteral("lblTotal"), txtTotal, 15}}, frame);
    // F3 from a box of the line leaves it first, as a click on Accept does:
    // the cost is checked on the line Accept takes.
    m_frameCommands = addKeys({ui::acceptCommand(std::move(accept)),
                               {QStringLiteral("&Reprint (F9)"), QStringLiteral("cmdReprint"), std::move(reprint), Qt::Key_F9}},
                              frame);
}

// The five label names go by column index, 0 for the code to 4 for the total, so their order must
// follow the columns.
QTableView* ExitWindow::addDocumentLines(QAbstractItemModel* model, std::span<const int> twips, const std::array<const char*, 5>& labelNames)
{
    const auto name = [&labelNames](int c) { return QString::fromLatin1(labelNames[c]); };
    return addLines(QStringLiteral("dgCode"), model, twips,
                    {{0, QStringLiteral(" Code"), name(0)},
                     {1, QStringLiteral(" Description"), name(1)},
                     {2, QStringLiteral(" Quantity"), name(2)},
                     {3, QStringLiteral("Unit Cost "), name(3)},
                     {4, QStringLiteral("Total "), name(4)}},
                    ui::ZeroWidth::Hides);
}

// Creates m_status, which is null until then, so a window must call this before statusText is read
// or a print can tick.
void ExitWindow::addFootKeys(std::function<void()> save, std::function<void()> cancel)
{
    m_commands = addKeys({{QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), std::move(save), Qt::Key_F2},
                          ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), std::move(cancel), Qt::Key_F6}),
                          ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7})});
    m_status = addStatusLine();
}

std::optional<pos::DrugPick> ExitWindow::pickProduct(const QString& newProductTitle)
{
    // The typed text is recorded as looked up before the list opens, so this holds even when
    // nothing is picked. In that case the code, pack size and bin boxes keep what they had.
    m_entry->setLookedUp(txtProduct->text());
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        offerNewProduct(newProductTitle);
        return std::nullopt;
    }
    txtPCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    txtBinLocationId->setText(QString::number(picked->warehouseId));
    return picked;
}

// Leaves the description and the bin box as they are; a window that wants them emptied does so in
// its override.
void ExitWindow::resetEntry()
{
    txtPCode->clear();
    txtPackSize->clear();
    txtVATCode->setText(QStringLiteral("1"));
    txtQtyFull->setText(QStringLiteral("1"));
    txtQtyLoose->setText(QStringLiteral("0"));
    TxtCost->setText(QStringLiteral("0.0000"));
    txtSelling->setText(QStringLiteral("0.00"));
    txtTotal->setText(QStringLiteral("0.00"));
}

void ExitWindow::showProduct(int productCode, const Quantity& packSize, const QString& name, int taxCode)
{
    txtPCode->setText(QString::number(productCode));
    txtPackSize->setText(fmt::plain(packSize));
    txtProduct->setText(name);
    // Given the same name as the box above, so the entry's record of what was looked up matches
    // the text shown.
    m_entry->setLookedUp(name);
    txtVATCode->setText(QString::number(taxCode));
}

bool ExitWindow::costTaken(const QString& errorTitle, QString (*shown)(Money))
{
    // Runs before the check, so the full quantity is selected whether or not the cost is accepted.
    // A refused cost stays in its box as typed.
    txtQtyFull->selectAll();
    const auto cost = numberOf(TxtCost->text());
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), errorTitle, MsgIcon::Warning);
        return false;
    }
    TxtCost->setText(shown(*cost));
    return true;
}

void ExitWindow::limitEntryFigures(const QString& errorTitle)
{
    ui::limitFigures({txtQtyFull, txtQtyLoose}, Figure::Quantity, errorTitle);
    ui::limitFigure(TxtCost, Figure::Cost, errorTitle);
}

void ExitWindow::armPrint(const StockPrintRequest& request, bool reprint)
{
    // Override cursors stack in Qt, and tick or closeEvent pops just one. A reprint asked for
    // while a save's print still waits therefore must not push a second, or the wait pointer would
    // stay on.
    if (!m_printTimer->isArmed()) QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printTimer->arm({request, reprint});
}

void ExitWindow::tick(const StockPrintTimer::Armed& armed)
{
    QApplication::restoreOverrideCursor();
    QString file;
    // A failed print leaves the status line unchanged, but printDone still runs. m_savedWhat is
    // read here and not when the print was armed, so it must still name the saved document. The
    // three texts go in with one arg call, so a percent sign in one is not taken for a
    // placeholder.
    if (ui::runGuarded([&] { file = printStockDocument(db(), armed.request); }, ui::ErrorBox::TwoBlanks))
        m_status->say(QStringLiteral("%1; %2 %3")
                          .arg(armed.reprint ? QStringLiteral("Transaction %1 reprinted").arg(armed.request.transNo) : m_savedWhat,
                               m_paper, ui::printedTo(file)),
                      file);
    printDone();
}

void ExitWindow::closeEvent(QCloseEvent* e)
{
    // Asked before the timer is touched: if the user stays, a waiting print remains armed and goes
    // ahead.
    if (!ui::mayLeaveLines(lines()->model()->rowCount())) {
        e->ignore();
        return;
    }
    // A document waiting for its tick is not printed: Reprint prints it later.
    if (m_printTimer->isArmed()) {
        // With the timer cancelled no tick will follow, so its clean-up, printDone and the
        // pointer, is done here.
        m_printTimer->cancel();
        printDone();
        QApplication::restoreOverrideCursor();
    }
    CaptureWindow::closeEvent(e);
}

}  // namespace qm::stock
