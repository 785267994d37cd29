/*
 * Builds a stock count line by line and saves it as one cycle count. The product finder fills
 * m_entry and the entry boxes, and leaving the quantity box turns them into a line in m_lines,
 * which the grid mirrors row for row, so the two must change together. m_editRow decides whether
 * that line is appended or replaces an old one. Saving hands over the whole list; it then either
 * clears the window for a second operator to confirm, or arms a one-shot timer whose tick posts
 * the count. The window refuses to close while that timer runs.
 */
#include "stock/ui/frmcyclecountcapture.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/statusline.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "pos/productlists.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>

namespace qm::stock {

namespace {

const QString kCycleCaptureTitle = QStringLiteral("Cycle Count Capture");
// The grid's columns in twips: the fixed column, then the entry line's
// boxes, the cost price and the warehouse (both hidden).
constexpr std::array<int, 11> kColumnTwips{200, 765, 2520, 840, 840, 840, 1920, 840, 1080, 0, 0};

// Gives the cells in the order of kColumnTwips, the first being the blank fixed column. editLine
// reads the same cells back by index, so a change of order here has to be made there too. A line
// with product code 0 shows blanks, not zeros, for pack, system quantity, cost and warehouse, but
// still shows its counted quantity.
QStringList cellsOf(const CycleCountLine& l)
{
    return {QString(),
            l.productCode > 0 ? QString::number(l.productCode) : QString(),
            l.productName,
            l.productCode > 0 ? fmt::plain(l.packSize) : QString(),
            l.strength,
            l.formCode,
            l.comment,
            l.productCode > 0 ? fmt::plain(l.systemQty) : QString(),
            fmt::plain(l.actualQty),
            l.productCode > 0 ? fmt::plain(l.costPrice) : QString(),
            l.productCode > 0 ? QString::number(l.warehouseId) : QString()};
}

QString cycleCountWaitingText(qint64 cycleCountId)
{
    return QStringLiteral("Cycle count %1 saved, not posted: it waits in Confirm Cycle Count").arg(cycleCountId);
}

}  // namespace

// The confirm window says the same thing through this function, so a change of wording shows in
// both windows.
QString cycleCountPostedText(qint64 cycleCountId, const CycleCountPrintout& printout)
{
    const QString posted = QStringLiteral("Cycle count %1 posted").arg(cycleCountId);
    return printout.printed ? QStringLiteral("%1; printout %2").arg(posted, ui::printedTo(printout.file)) : posted;
}

frmCycleCountCapture::frmCycleCountCapture(QWidget* parent) : FormWindow(QStringLiteral("frmCycleCountCapture"), kCycleCaptureTitle, parent)
{
    setMaximisable(false);
    setFixedSize(700, 440);
    struct Box {
        const char* caption;
        const char* label;
        const char* name;
        int column;
    };
    const Box boxes[] = {{" Code ", "lblCode", "txtProductCode", 1}, {" Product ", "lblProduct", "txtProduct", 2},
                         {" Pack ", "lblPack", "txtPackSize", 3},     {" Strength ", "lblStrength", "txtStrength", 4},
                         {" Form", "lblForm", "txtForm", 5},           {" Comment ", "lblComment", "txtComment", 6},
                         {" Sys Qty ", "lblSysQty", "txtSysQty", 7},   {" Actual Qty ", "lblActualQty", "txtActualQTY", 8}};
    std::array<QLineEdit*, 8> edits{};
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const Box& b = boxes[i];
        int x = 8;
        // A box starts where its grid column does: 8 pixels plus the converted widths of the
        // columns before it. The Pack box, column 3, stands after the columns of 200, 765 and 2520
        // twips.
        for (int c = 0; c < b.column; ++c) x += ui::fromTwips(kColumnTwips[size_t(c)]);
        const int w = ui::fromTwips(kColumnTwips[size_t(b.column)]);
        ui::namedLabel(this, QLatin1String(b.caption), QLatin1String(b.label), false)->setGeometry(x, 8, w, 18);
        edits[i] = ui::namedEdit(this, QLatin1String(b.name), b.column == 6 ? 100 : 0);
        edits[i]->setGeometry(x, 28, w, 21);
    }
    // The positions follow the order of boxes[] above; a box inserted there shifts every index
    // after it.
    txtProductCode = edits[0];
    txtProduct = edits[1];
    txtPackSize = edits[2];
    txtStrength = edits[3];
    txtForm = edits[4];
    txtComment = edits[5];
    txtSysQty = edits[6];
    txtActualQTY = edits[7];
    // Filled by the product finder: grey, and they take no focus.
    for (QLineEdit* e : {txtProductCode, txtPackSize, txtStrength, txtForm, txtSysQty}) e->setEnabled(false);
    txtActualQTY->setAlignment(Qt::AlignRight);
    txtLocationId = ui::hiddenEdit(this, QStringLiteral("txtLocationId"));
    txtCostPrice = ui::hiddenEdit(this, QStringLiteral("txtCostPrice"));
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));

    dgCycleCount = new QTableWidget(0, int(kColumnTwips.size()), this);
    dgCycleCount->setObjectName(QStringLiteral("dgCycleCount"));
    dgCycleCount->horizontalHeader()->hide();
    dgCycleCount->verticalHeader()->hide();
    dgCycleCount->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCycleCount->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCycleCount->setSelectionMode(QAbstractItemView::SingleSelection);
    dgCycleCount->setGeometry(8, 54, 684, 320);
    ui::setColumnTwips(dgCycleCount, kColumnTwips, ui::ZeroWidth::Hides);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }}),
                  ui::abandoning({QStringLiteral("Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(200, 384, 100, 40, 12);

    // The text held on entry is what productLeft compares with, to tell whether a search is due.
    ui::onFocusIn(txtProduct, [this] { m_productTextOnEntry = txtProduct->text(); });
    ui::onLeaving(txtProduct, [this] { return productLeft(); });
    // Enter on an empty product box means the count is finished and goes to Save; with a product
    // in it, Enter goes on to the comment.
    ui::onKey(txtProduct, Qt::Key_Return, [this] {
        if (txtProduct->text().trimmed().isEmpty()) m_commands->button(QStringLiteral("cmdSave"))->setFocus();
        else txtComment->setFocus();
    });
    ui::onFocusIn(txtActualQTY, [this] { txtActualQTY->selectAll(); });
    // A count that is no number stops the line, and any command given from
    // the box; the focus goes on where the operator moved it.
    ui::onLeaving(txtActualQTY, [this] { return quantityLeft(); });
    ui::limitFigure(txtActualQTY, Figure::Quantity, QStringLiteral("Cycle Count Error"), QStringLiteral("Actual Qty"));
    ui::onKey(dgCycleCount, Qt::Key_Return, [this] { editLine(); });
    ui::onKey(dgCycleCount, Qt::Key_Delete, [this] { deleteLine(); });
    on(dgCycleCount, &QTableWidget::cellDoubleClicked, [this] { editLine(); });

    // One shot for each start: a repeating timer would try to post again for as long as it was
    // left running.
    timerUpdateStocks.setSingleShot(true);
    timerUpdateStocks.setInterval(kPostingDelayMs);
    connect(&timerUpdateStocks, &QTimer::timeout, this, ui::guarded([this] { tick(); }));

    const auto& b = m_commands->buttons();
    ui::tabOrder({txtProduct, txtComment, txtActualQTY, b[0], b[1], b[2]});
    m_status = std::make_unique<ui::StatusLine>(this);
}

// Defined here and not in the header, because the header only forward-declares StatusLine and a
// unique_ptr needs the complete type to delete it.
frmCycleCountCapture::~frmCycleCountCapture() = default;

void frmCycleCountCapture::takeInput(const Authorisation& a)
{
    // The authoriser the opening's dialog named; without a dialog, nobody.
    m_authorisedBy = a.asked ? a.by : 0;
    txtAuthorizedBy->setText(QString::number(m_authorisedBy));
}

// Starts an empty count. The waiting mode is read here and nowhere else, so a change of that
// setting takes effect the next time the window is opened, not during a count.
void frmCycleCountCapture::opened()
{
    m_reauthorise = reauthoriseAdjustments(db());
    m_lines.clear();
    m_editRow = -1;
    dgCycleCount->setRowCount(0);
    QApplication::restoreOverrideCursor();
    txtProduct->setFocus();
}

void frmCycleCountCapture::closeEvent(QCloseEvent* e)
{
    // A saved count waits for its posting: the window stays.
    if (timerUpdateStocks.isActive()) {
        e->ignore();
        return;
    }
    FormWindow::closeEvent(e);
}

// Decides what leaving the product box does. The line limit is tested before the search: with 69
// lines one more can be entered, with 70 the box is refused and keeps the focus, except in the
// case below.
ui::Leave frmCycleCountCapture::productLeft()
{
    if (m_lines.size() >= kCycleCountMaxLines) {
        // A full count still saves: left for a command with no product
        // typed, the box adds nothing.
        if (ui::leavingForCommand() && txtProduct->text().trimmed().isEmpty()) return ui::Leave::Taken;
        msgBox(QStringLiteral("You have reached the maximum lines allowed per Cycle Count.\rYou are allowed a maximum of 70 lines"),
               QStringLiteral("Cycle Count Error"), MsgIcon::Warning);
        return ui::refusedTo(txtProduct);
    }
    // Case does not count as a change, so retyping the same name in small letters opens no finder.
    // A box entered empty and left empty passes here as well.
    if (txtProduct->text().compare(m_productTextOnEntry, Qt::CaseInsensitive) == 0) return ui::Leave::Taken;
    const std::optional<pos::DrugPick> pick = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text(), {}});
    // A finder closed without a choice leaves the typed text in the box. If no product code is
    // shown, quantityLeft then keeps that text as the name of a line without a product.
    if (pick) productPicked(*pick);
    return ui::Leave::Taken;
}

// Makes the picked product the current entry and shows it. The system quantity is looked up by
// code, pack size and warehouse, and the finder's own figure serves only when that lookup gives
// nothing. m_editRow is left alone, so a pick made while a grid line is being edited replaces that
// line's product when the quantity is left.
void frmCycleCountCapture::productPicked(const pos::DrugPick& pick)
{
    CycleCountLine l;
    l.productCode = pick.productCode;
    l.productName = pick.productName;
    l.strength = pick.strength;
    l.formCode = pick.formCode;
    l.packSize = pick.packSize;
    l.warehouseId = pick.warehouseId;
    l.costPrice = pick.costPrice;
    // The quantity the stock line holds, not the finder's rounded figure.
    l.systemQty = stockOnHand(db(), {l.productCode, l.packSize, l.warehouseId}).value_or(pick.quantity);
    // The typed values are kept here because quantityLeft builds the line from m_entry; the boxes
    // set below hold only their text.
    m_entry = l;
    txtProductCode->setText(QString::number(l.productCode));
    txtProduct->setText(l.productName);
    txtPackSize->setText(fmt::plain(l.packSize));
    txtLocationId->setText(QString::number(l.warehouseId));
    txtForm->setText(l.formCode);
    txtStrength->setText(l.strength);
    txtSysQty->setText(fmt::plain(l.systemQty));
    txtCostPrice->setText(fmt::plain(l.costPrice));
    // The name the pick leaves starts no search of its own.
    m_productTextOnEntry = l.productName;
    txtComment->selectAll();
    // The count is typed: an empty box, so that an Enter carried on from
    // the pick commits no count nobody made.
    txtActualQTY->clear();
}

// Commits the entry to the grid. Nothing is stored until the quantity parses, so a refusal leaves
// the boxes, m_lines and m_editRow as they were.
ui::Leave frmCycleCountCapture::quantityLeft()
{
    const std::optional<Quantity> counted = Quantity::parse(txtActualQTY->text().trimmed());
    if (!counted) {
        msgBox(QStringLiteral("Invalid Quantity Captured"), QStringLiteral("Cycle Count Error"), MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    // A line without a product (nothing picked) is kept in the grid but not saved.
    CycleCountLine l = txtProductCode->text().isEmpty() ? CycleCountLine{} : m_entry;
    if (txtProductCode->text().isEmpty()) l.productName = txtProduct->text();
    // Comment and count are read from their boxes at this moment, since m_entry may hold none or,
    // during an edit, the old ones. The comment is cut to 100 characters.
    l.comment = txtComment->text().left(100);
    l.actualQty = *counted;
    int row = m_editRow;
    // With three lines and m_editRow at -1 the new line becomes row 3; with m_editRow at 1 it
    // overwrites row 1. An index outside the list also appends.
    if (row < 0 || row >= m_lines.size()) {
        m_lines.append(l);
        row = int(m_lines.size()) - 1;
        // The grid must have the row before showLine runs, because QTableWidget ignores an item
        // set outside its range.
        dgCycleCount->setRowCount(int(m_lines.size()));
    } else {
        m_lines[row] = l;
    }
    showLine(row);
    dgCycleCount->setCurrentCell(row, 0);
    clearLineEntry();
    return ui::Leave::Taken;
}

// Redraws one row from m_lines; the row must already exist in both the list and the grid. The
// table owns the new items and deletes those they replace.
void frmCycleCountCapture::showLine(int row)
{
    const QStringList cells = cellsOf(m_lines.at(row));
    for (int c = 0; c < cells.size(); ++c) dgCycleCount->setItem(row, c, new QTableWidgetItem(cells[c]));
}

// Readies the boxes for the next line after a commit. Unlike cancel, it keeps the lines and the
// comment.
void frmCycleCountCapture::clearLineEntry()
{
    m_entry = CycleCountLine{};
    m_entry.comment = txtComment->text();
    for (QLineEdit* e : {txtProductCode, txtProduct, txtPackSize, txtLocationId, txtStrength, txtForm, txtSysQty, txtActualQTY, txtCostPrice})
        e->clear();
    // One comment serves line after line until it is typed over.
    txtComment->selectAll();
    m_editRow = -1;
    // Gaining the focus records the emptied text as the text on entry, so passing through the box
    // starts no search.
    txtProduct->setFocus();
}

// Copies the selected grid line back into the entry boxes. The line itself stays in m_lines
// untouched until quantityLeft replaces it, so an edit that is never finished changes nothing.
void frmCycleCountCapture::editLine()
{
    if (m_lines.isEmpty()) return;
    const int row = dgCycleCount->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    m_editRow = row;
    m_entry = m_lines.at(row);
    // Indexes 1 to 10 follow the column order set in cellsOf; 9 and 10 are the hidden cost and
    // warehouse.
    const QStringList cells = cellsOf(m_entry);
    txtProductCode->setText(cells[1]);
    txtProduct->setText(cells[2]);
    txtPackSize->setText(cells[3]);
    txtStrength->setText(cells[4]);
    txtForm->setText(cells[5]);
    txtComment->setText(cells[6]);
    txtSysQty->setText(cells[7]);
    txtActualQTY->setText(cells[8]);
    txtCostPrice->setText(cells[9]);
    txtLocationId->setText(cells[10]);
    dgCycleCount->setCurrentCell(row, 0);
    txtProduct->selectAll();
    txtProduct->setFocus();
    // Left unchanged, the product starts no search.
    m_productTextOnEntry = txtProduct->text();
}

// Removes the selected line from list and grid at the same index. If row 4 is being edited,
// deleting row 1 turns m_editRow into 3; deleting row 4 itself sets it to -1, so the entry still
// in the boxes is appended when its quantity is left.
void frmCycleCountCapture::deleteLine()
{
    const int row = dgCycleCount->currentRow();
    if (m_lines.isEmpty() || row < 0 || row >= m_lines.size()) return;
    m_lines.removeAt(row);
    dgCycleCount->removeRow(row);
    // The line being edited keeps its place: a line above it moves it up,
    // and its own deletion ends the edit.
    if (m_editRow == row) m_editRow = -1;
    else if (m_editRow > row) --m_editRow;
}

// Saves the lines under a new count number and chooses what follows: in waiting mode the window is
// cleared at once, otherwise the posting is armed and tick clears it.
void frmCycleCountCapture::save()
{
    m_status->clear();
    CycleCountCapture c;
    c.lines = m_lines;
    c.userId = session().user.id;
    c.authorisedBy = m_authorisedBy;
    c.when = Clock::now();
    c.postsAtOnce = !m_reauthorise;
    const CycleCountSaved saved = saveCycleCount(db(), c);
    // After a save that did not succeed the lines, the grid and the timer are untouched, so the
    // operator can save again.
    if (saved.outcome != CaptureOutcome::Saved) return;
    m_cycleCountId = saved.cycleCountId;
    if (m_reauthorise) {
        // The lines go before the message is shown, so they are no longer there to be saved twice
        // once it is answered.
        cancel();
        ui::nextDocument(txtProduct);
        msgBox(QStringLiteral("Cycle count capture saved. Ask Another Operator to AUTHORIZE for you"), kCycleCaptureTitle, MsgIcon::Information);
        return;
    }
    // Until it is posted the lines stay, and the save is not given again.
    m_posting.emplace(this);
    // tick posts this number, kept apart from m_cycleCountId, which holds the last number saved.
    m_armedFor = saved.cycleCountId;
    timerUpdateStocks.start();
}

// Posts the count the save armed. Both outcomes clear the window, since the count is already
// stored, and differ only in what the operator is told.
void frmCycleCountCapture::tick()
{
    // Each save posts once: the timer is off before anything else.
    timerUpdateStocks.stop();
    m_posting.reset();
    CycleCountPosting p;
    p.cycleCountId = m_armedFor;
    p.path = CycleCountPath::Capture;
    p.authorisedBy = m_authorisedBy;
    p.markedBy = session().user.id;
    p.userId = session().user.id;
    p.branchNo = session().branch.branchNo;
    p.branchName = session().branch.name;
    p.now = Clock::now();
    CycleCountPrintout printout;
    if (!PostCycleCount(db(), p, &printout)) {
        // The count is saved and waits, as one to be confirmed: its lines
        // go, so that it is never saved a second time.
        cancel();
        ui::nextDocument(txtProduct);
        m_status->say(cycleCountWaitingText(p.cycleCountId));
        return;
    }
    // Clearing the lines leaves the status line alone, and the posted text is written after it.
    cancel();
    ui::nextDocument(txtProduct);
    m_status->say(cycleCountPostedText(p.cycleCountId, printout), printout.file);
    msgBox(QStringLiteral("Cycle count capture saved"), kCycleCaptureTitle, MsgIcon::Information);
}

// Drops the whole count without asking: boxes, comment, edit state, list and grid. It does not
// stop the timer or reset m_armedFor, so a count already saved is still posted.
void frmCycleCountCapture::cancel()
{
    for (QLineEdit* e : {txtProductCode, txtProduct, txtPackSize, txtLocationId, txtStrength, txtForm, txtSysQty, txtActualQTY, txtCostPrice})
        e->clear();
    m_entry = CycleCountLine{};
    m_editRow = -1;
    m_lines.clear();
    dgCycleCount->setRowCount(0);
    txtComment->clear();
    txtProduct->setFocus();
}

}  // namespace qm::stock
