/*
 * Takes the lines of one order through editing, a single save and a delayed print. A timer started
 * by opened() loads the lines for m_orderNo, so takeInput() must have set the number by then.
 * editLine() copies a list row into the boxes above, and StoreLineEntry() writes its date and
 * quantity back to the list when the quantity box is left; m_editRow and m_entryHeld tie the boxes
 * to the row in between. The edits stay in m_lines until save() passes the whole list to
 * IssueOrder(). Success locks the list and starts the print timer, while a refusal reloads the
 * lines.
 */
#include "stock/ui/frmmnuorderfullfillment.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "core/workstation.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::stock {

namespace {

QString fulfilmentBranch() { return sessionOrNobody().branch.branchNo; }

}  // namespace

frmMnuOrderFullFillMent::frmMnuOrderFullFillMent(QWidget* parent)
    : FormWindow(QStringLiteral("frmMnuOrderFullFillMent"), QStringLiteral("Order Fullfilment"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(9660), ui::fromTwips(5880));

    // The entry row stands over the list: its heading and its editing line,
    // each box over its column.
    txtOrderNo = ui::namedEdit(this, QStringLiteral("txtOrderNo"));
    txtOrderNo->setEnabled(false);
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    ui::lockBox(txtProduct);
    // What is outstanding is read from the order, never typed.
    txtOrderQty = ui::namedEdit(this, QStringLiteral("txtOrderQty"));
    ui::lockBox(txtOrderQty);
    dtpIssueDate = ui::namedDateEdit(this, QStringLiteral("dtpIssueDate"));
    txtQtyIssued = ui::namedEdit(this, QStringLiteral("txtQtyIssued"));
    txtQtyIssued->setAlignment(Qt::AlignRight);
    txtProductCode = ui::hiddenEdit(this, QStringLiteral("txtProductCode"));
    txtPackSize = ui::hiddenEdit(this, QStringLiteral("txtPackSize"));
    // Positions are in twips, and each left is the previous left plus its width: 60 + 1200 = 1260,
    // 1260 + 3000 = 4260, and so on.
    struct Column {
        const char* caption;
        const char* label;
        QWidget* box;
        int left;
        int width;
        bool right;
    };
    for (const Column& c : {Column{" Order No", "lblOrderNo", txtOrderNo, 60, 1200, false},
                            Column{" Product", "lblProduct", txtProduct, 1260, 3000, false},
                            Column{" Order Qty", "lblOrderQty", txtOrderQty, 4260, 1200, false},
                            Column{"Issue Date ", "lblIssueDate", dtpIssueDate, 5460, 1680, true},
                            Column{"Issued Qty  ", "lblQtyIssued", txtQtyIssued, 7140, 2045, true}}) {
        ui::placeInTwips(ui::namedLabel(this, QString::fromLatin1(c.caption), QString::fromLatin1(c.label), c.right), c.left, 120,
                         c.width, 255);
        ui::placeInTwips(c.box, c.left, 375, c.width, 315);
    }

    dgOrderLines = new QTableView(this);
    dgOrderLines->setObjectName(QStringLiteral("dgOrderLines"));
    dgOrderLines->setModel(&m_lines);
    dgOrderLines->horizontalHeader()->hide();
    dgOrderLines->verticalHeader()->hide();
    // Cells cannot be edited in place, so a change has to go through the entry row and the checks
    // in StoreLineEntry().
    dgOrderLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgOrderLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgOrderLines->setSelectionMode(QAbstractItemView::SingleSelection);
    ui::placeInTwips(dgOrderLines, 60, 750, 9540, 4200);
    // The two zero widths hide their columns. The other five repeat the widths of the boxes above
    // (1200, 3000, 1200, 1680, 2045), so a change here needs the same change there.
    static constexpr int kWidths[] = {1200, 3000, 0, 0, 1200, 1680, 2045};
    ui::setColumnTwips(dgOrderLines, kWidths, ui::ZeroWidth::Hides);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(ui::fromTwips(60), ui::fromTwips(5100), ui::fromTwips(1800), ui::fromTwips(555), ui::fromTwips(120));

    // The list a second after the window opens; the note two seconds after
    // the save, once, and never after the window closed.
    TimerRefresh.setSingleShot(true);
    TimerRefresh.setInterval(kRefreshMs);
    // Qt does not support exceptions leaving a slot, so the database read is guarded here; tick()
    // guards its own print call.
    connect(&TimerRefresh, &QTimer::timeout, this, ui::guarded([this] { LoadOrderLines(); }));
    TimerPrint.setSingleShot(true);
    TimerPrint.setInterval(kPrintMs);
    connect(&TimerPrint, &QTimer::timeout, this, [this] { tick(); });

    // With no current cell the row is -1, which editLine() turns away.
    on(dgOrderLines, &QTableView::doubleClicked, [this] { editLine(dgOrderLines->currentIndex().row()); });
    ui::onKey(dgOrderLines, Qt::Key_Return, [this] { editLine(dgOrderLines->currentIndex().row()); });
    // Keeps the figure to fall back on when what is typed turns out not to be a number.
    ui::onFocusIn(txtQtyIssued, [this] { m_oldQtyIssued = txtQtyIssued->text(); });
    ui::onLeaving(txtQtyIssued, [this] { return StoreLineEntry(); });
    ui::limitFigure(txtQtyIssued, Figure::Quantity, QStringLiteral("Order Processing Error"), QStringLiteral("Issued Qty"));

    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpIssueDate, txtQtyIssued, dgOrderLines, b[0], b[1]});
    txtOrderNo->setFocusPolicy(Qt::NoFocus);
    ClearLineEntry();
}

void frmMnuOrderFullFillMent::opened() { TimerRefresh.start(); }

void frmMnuOrderFullFillMent::closeEvent(QCloseEvent* e)
{
    // A note still waiting is not printed.
    TimerRefresh.stop();
    TimerPrint.stop();
    FormWindow::closeEvent(e);
}

void frmMnuOrderFullFillMent::LoadOrderLines()
{
    // save() also calls this after a refusal. Stopping the timer keeps a pending opening tick from
    // loading the list again over newer entries.
    TimerRefresh.stop();
    // The row number belongs to the old list and means nothing once the model is reset.
    m_editRow = -1;
    {
        ui::BusyPointer busy;
        // The stock:: is needed, because the member function of the same name would otherwise hide
        // the free one.
        m_lines.reset(stock::LoadOrderLines(db(), m_orderNo));
    }
    ClearLineEntry();
    dgOrderLines->setFocus();
    if (m_lines.rowCount() > 0) dgOrderLines->setCurrentIndex(m_lines.index(0, 0));
}

void frmMnuOrderFullFillMent::editLine(int row)
{
    // The list is disabled after a successful save, and this check then keeps lines from being
    // taken up again.
    if (!dgOrderLines->isEnabled() || row < 0 || row >= m_lines.rowCount()) return;
    m_editRow = row;
    const OrderIssueLine& l = m_lines.at(row);
    txtOrderNo->setText(QString::number(l.orderNo));
    txtProduct->setText(l.productName);
    txtProductCode->setText(QString::number(l.productCode));
    txtPackSize->setText(fmt::plain(l.packSize));
    txtOrderQty->setText(fmt::plain(l.outstanding));
    dtpIssueDate->setDate(l.issueDate);
    txtQtyIssued->setText(fmt::plain(l.toIssue));
    m_entryHeld = true;
    dgOrderLines->setCurrentIndex(m_lines.index(row, 0));
    txtQtyIssued->selectAll();
    // The operator starts at the date and goes on to the quantity, whose focus-in keeps the figure
    // set above as the one to fall back on.
    dtpIssueDate->setFocus();
}

ui::Leave frmMnuOrderFullFillMent::StoreLineEntry()
{
    // A figure typed with no line taken has nothing to go to.
    if (!m_entryHeld || m_editRow < 0 || m_editRow >= m_lines.rowCount()) return ui::Leave::Taken;
    // Taken from the list and not from the text in txtOrderQty, so no formatting comes between the
    // limit and the check.
    const Quantity outstanding = m_lines.at(m_editRow).outstanding;
    // A figure that is no number (the one the line had goes back) or above
    // what is outstanding (cut to it) is stored so as the operator moves on;
    // a command given from the box stops on it, as typed.
    if (const auto why = issuedRefusal(txtQtyIssued->text(), outstanding)) {
        // With 8 outstanding, a typed 12 is cut to 8; with 5 in the box on entry, a typed "abc"
        // goes back to 5.
        const auto ruled = issuedQuantity(txtQtyIssued->text(), m_oldQtyIssued, outstanding);
        const QString back = ruled ? fmt::plain(*ruled) : m_oldQtyIssued;
        if (ui::putBack(txtQtyIssued, back, [why] { msgBox(*why, QStringLiteral("Order Processing Error"), MsgIcon::Warning); })
            == ui::Leave::Refused)
            return ui::Leave::Refused;
    }
    // Worked out afresh, since the text may have been put back just above.
    const auto qty = issuedQuantity(txtQtyIssued->text(), m_oldQtyIssued, outstanding);
    // With no usable figure even now, the list row is left untouched and the entry stays held for
    // another try.
    if (!qty) {
        txtQtyIssued->setText(m_oldQtyIssued);
        return ui::Leave::Taken;
    }
    m_lines.store(m_editRow, dtpIssueDate->date(), *qty);
    // Empties the boxes but leaves m_editRow alone, because the step to the next row below still
    // needs it.
    ClearLineEntry();
    dgOrderLines->setFocus();
    // With three lines, storing row 0 moves on to row 1, and storing row 2 goes to Save.
    if (m_editRow < m_lines.rowCount() - 1)
        dgOrderLines->setCurrentIndex(m_lines.index(m_editRow + 1, 0));
    else
        m_commands->button(QStringLiteral("cmdSave"))->setFocus();
    return ui::Leave::Taken;
}

void frmMnuOrderFullFillMent::ClearLineEntry()
{
    for (QLineEdit* e : {txtOrderNo, txtProduct, txtProductCode, txtPackSize, txtOrderQty, txtQtyIssued}) e->clear();
    dtpIssueDate->setDate(Clock::today());
    // With the flag down, leaving the emptied quantity box does not write anything over the row
    // last edited.
    m_entryHeld = false;
}

void frmMnuOrderFullFillMent::save()
{
    if (!askYesNo(QStringLiteral("Are you sure you want to close this invoice"), {}, MsgIcon::Question, true)) return;
    OrderIssue issue;
    issue.orderNo = m_orderNo;
    // The whole list goes, including lines the operator never took up, with the quantities they
    // were loaded with.
    issue.lines = m_lines.lines();
    if (hasSession()) issue.userId = session().user.id;
    issue.branchNo = fulfilmentBranch();
    issue.at = Clock::now();
    std::variant<OrderIssued, MnuOrderRefusal> out;
    {
        // The inner block ends the busy pointer before any message is shown.
        ui::BusyPointer busy;
        out = IssueOrder(db(), issue);
    }
    if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
        r->show();
        // What is outstanding now, as the other workstation left it.
        LoadOrderLines();
        return;
    }
    // The id must be in place before the timer runs, as tick() prints nothing without it.
    m_issueId = std::get<OrderIssued>(out).issueId;
    // Started ahead of the message, so the two seconds count from the save and not from the
    // operator's answer.
    TimerPrint.start();
    // One issue per opening of the window.
    m_commands->button(QStringLiteral("cmdSave"))->setEnabled(false);
    dgOrderLines->setEnabled(false);
    msgBox(QStringLiteral("Order Issued Successfully"), QStringLiteral("Order Processing"), MsgIcon::Information);
}

void frmMnuOrderFullFillMent::tick()
{
    TimerPrint.stop();
    if (!m_issueId) return;
    // The issue is already saved by now, so an error caught while printing does not undo it.
    ui::runGuarded([this] { PrintMnuOrderCollection(db(), MnuCollectionNote{*m_issueId, 0}, fulfilmentBranch()); },
                   ui::ErrorBox::TwoBlanks);
}

}  // namespace qm::stock
