/*
 * Lays out the return window and turns its keys, clicks and focus changes into calls on a
 * ReturnPicker, which holds the sale, its lines, the tender, the reason and the total. A sale
 * number is looked up as its box is left; a row then opens in the small editor under the grid,
 * where leaving the quantity checks it and Enter on the price takes the line. The grid's model
 * reads the picker's lines directly, so the handlers change the picker first and then call
 * showState() to redraw. Return needs the sales screen to have been set as the target beforehand.
 */
#include "returns/ui/frmsalesreturn.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "sale/salesscreen.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::pos {

namespace {
const QString kName = QStringLiteral("frmSalesReturn");
}

// The returnable lines as the grid shows them: every cell is text of the
// typed line beside it.
class ReturnLinesModel : public QAbstractTableModel {
public:
    explicit ReturnLinesModel(ReturnPicker& picker, QObject* parent) : QAbstractTableModel(parent), m_picker(picker) {}
    // Called once the picker's lines have already changed: there is nothing to load between begin
    // and end, since the model holds no rows of its own. The reset also clears the view's current
    // row, so callers that need one set it again afterwards.
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_picker.lines().size()); }
    int columnCount(const QModelIndex& = {}) const override { return 12; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // Captions, the cases in data() and the widths in the constructor all go by the same
        // column number, so a column added or moved has to change in all three.
        static const QStringList captions{QString(), QStringLiteral(" Code"), QStringLiteral(" Product"), QStringLiteral(" Pack"),
                                          QStringLiteral(" Qty Sold"), QStringLiteral(" Qty Return"), QStringLiteral(" Unit Price "),
                                          QString(), QString(), QStringLiteral("Total "), QString(), QString()};
        if (o == Qt::Horizontal && role == Qt::DisplayRole) return captions.value(section);
        return {};
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const ReturnableLine& l = m_picker.lines().at(index.row());
        // Column 5 is the quantity coming back; it turns red once the line has been accepted,
        // which tells those lines from the ones merely listed.
        if (role == Qt::ForegroundRole && index.column() == 5 && l.accepted) return QBrush(Qt::red);
        if (role != Qt::DisplayRole) return {};
        switch (index.column()) {
        case 1: return l.productCode;
        case 2: return l.productName;
        case 3: return plainNumber(l.packSize);
        case 4: return plainNumber(l.quantitySold);
        case 5: return plainNumber(l.returnQuantity);
        case 6: return fmt::money(l.returnPrice);
        case 7: return fmt::plain(l.cost);
        case 8: return fmt::plain(l.soldPrice);
        case 9: return fmt::money(l.amount);
        case 10: return QString::number(l.scriptNo);
        case 11: return l.warehouse;
        // Column 0 lands here: a narrow blank strip before the code.
        default: return QString();
        }
    }

private:
    ReturnPicker& m_picker;
};

// The picker is built before the body runs because the grid's model takes a reference to it and
// the closing showState() reads it.
frmSalesReturn::frmSalesReturn(QWidget* parent)
    : FormWindow(kName, QStringLiteral("Sales Returns"), parent), m_picker(std::make_unique<ReturnPicker>(db()))
{
    setFixedSize(760, 470);
    // Makes a box with its label, named after it: txtTransno gets lblTransno. x is the box's own
    // left edge, and the label starts 94 pixels before it, 90 for its width and 4 of gap. A
    // read-only box also refuses the focus, so Tab passes it by.
    const auto box = [this](const QString& name, const QString& caption, int x, int y, int w, bool readOnly) {
        QLineEdit* e = ui::namedEdit(this, name);
        ui::labelled(this, caption, QStringLiteral("lbl") + name.mid(3), e, x - 94, y, 90, w, 24);
        e->setReadOnly(readOnly);
        if (readOnly) e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    txtTransno = box(QStringLiteral("txtTransno"), QStringLiteral(" Trans No"), 100, 8, 120, false);
    txtTransDate = box(QStringLiteral("txtTransDate"), QStringLiteral(" Trans Date"), 330, 8, 120, true);
    txtTillOperator = box(QStringLiteral("txtTillOperator"), QStringLiteral(" Till Operator"), 560, 8, 190, true);
    cmbTType = new QComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    cmbTType->setEditable(false);
    ui::labelled(this, QStringLiteral(" Tender"), QStringLiteral("lblTType"), cmbTType, 6, 38, 90, 120, 24);
    txtReturnReason = box(QStringLiteral("txtReturnReason"), QStringLiteral(" Why Return"), 330, 38, 420, false);
    txtReturnReason->setMaxLength(40);
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    txtAccountNo->setReadOnly(true);
    txtAccountNo->setFocusPolicy(Qt::NoFocus);
    txtAccountNo->setGeometry(8, 68, 90, 24);
    lblDebtor = ui::namedLabel(this, QString(), QStringLiteral("lblDebtor"), false);
    lblDebtor->setGeometry(104, 68, 250, 24);
    lblAddress = ui::namedLabel(this, QString(), QStringLiteral("lblAddress"), false);
    lblAddress->setGeometry(360, 68, 390, 24);

    m_model = new ReturnLinesModel(*m_picker, this);
    dgReturns = new QTableView(this);
    dgReturns->setObjectName(QStringLiteral("dgReturns"));
    dgReturns->setModel(m_model);
    dgReturns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgReturns->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgReturns->setSelectionMode(QAbstractItemView::SingleSelection);
    dgReturns->verticalHeader()->hide();
    dgReturns->setGeometry(8, 100, 744, 280);
    // Widths in twips, a fifteenth of a pixel; 0 hides the column.
    const int twips[] = {100, 620, 1800, 720, 840, 1060, 1660, 0, 0, 1660, 0, 0};
    // The zeroes at 7, 8, 10 and 11 hide the cost, the sold price, the script number and the
    // warehouse. The product's 1800 comes to 120 pixels. Widening to the captions has to come
    // after this, or these widths would overwrite it.
    ui::setColumnTwips(dgReturns, twips, ui::ZeroWidth::Hides);
    // " Qty Sold" and " Qty Return" show whole.
    ui::widenToCaptions(dgReturns);

    // The two editor boxes are children of this frame, so they show and hide together and their
    // positions count from its corner.
    fmeQty = new QFrame(this);
    fmeQty->setObjectName(QStringLiteral("fmeQty"));
    fmeQty->setGeometry(8, 388, 420, 34);
    txtReturnQty = ui::namedEdit(fmeQty, QStringLiteral("txtReturnQty"));
    ui::labelled(fmeQty, QStringLiteral(" Quantity"), QStringLiteral("lblReturnQty"), txtReturnQty, 4, 4, 70, 100, 24);
    txtReturnPrice = ui::namedEdit(fmeQty, QStringLiteral("txtReturnPrice"));
    ui::labelled(fmeQty, QStringLiteral(" Price"), QStringLiteral("lblReturnPrice"), txtReturnPrice, 190, 4, 60, 160, 24);
    // Hidden until editLine() opens a row; while hidden, its boxes are passed over by Tab.
    fmeQty->hide();

    txtTotal = box(QStringLiteral("txtTotal"), QStringLiteral(" Total"), 560, 390, 190, true);
    txtTotal->setAlignment(Qt::AlignRight);
    cmdReturn = ui::namedButton(this, QStringLiteral("&Return (F2)"), QStringLiteral("cmdReturn"));
    cmdReturn->setGeometry(480, 430, 130, 32);
    cmdCancel = ui::namedButton(this, QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(620, 430, 130, 32);
    ui::tabOrder({txtTransno, cmbTType, txtReturnReason, txtReturnQty, txtReturnPrice, cmdReturn, cmdCancel});

    // Enter moves on; the editor's boxes and the reason give it their own meaning.
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_F2, [this] { buildBasket(); });
    // The ways out carry Gate::Abandons; Return, which uses what was typed, does not.
    keys()->bindKey(Qt::Key_F6, [this] { unload(); }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_Escape, [this] { unload(); }, ui::Gate::Abandons);
    ui::onCommand(cmdReturn, [this] { buildBasket(); });
    ui::onCommand(cmdCancel, [this] { unload(); }, ui::Gate::Abandons);
    ui::limitFigure(txtTransno, Figure::DocumentNo, QStringLiteral("Sales Return Error"));
    ui::onLeaving(txtTransno, [this] { return lookUp(); });
    ui::onFocusOut(cmbTType, [this] {
        // resolveTender() takes no argument and works on the picker's state, so the chosen index
        // has to be stored first.
        m_picker->tenderIndex = cmbTType->currentIndex();
        m_picker->resolveTender();
    });
    // With lines loaded, leaving the reason leads to the first row of the grid, whichever way the
    // box was left; without lines the focus goes where it was going.
    ui::onFocusOut(txtReturnReason, [this] {
        m_picker->reason = txtReturnReason->text();
        if (m_model->rowCount() > 0) toFirstLine();
    });
    ui::onKey(txtReturnReason, Qt::Key_Return, [this] { reasonEnter(); });
    ui::onKey(dgReturns, Qt::Key_Return, [this] {
        const QModelIndex i = dgReturns->currentIndex();
        if (m_model->rowCount() > 0 && i.isValid()) editLine();
        else SendKeyStrokes(QStringLiteral("{TAB}"));
    });
    on(dgReturns, &QTableView::doubleClicked, [this] { editLine(); });
    // A quantity refused (said so) is put back as the operator moves on; a
    // command given from the box stops on it, as typed.
    ui::onLeaving(txtReturnQty, [this] {
        // With no line open in the editor there is nothing to check the text against.
        if (!m_picker->editorOpen()) return ui::Leave::Taken;
        const QString typed = txtReturnQty->text();
        const QString checked = m_picker->checkReturnQuantity(typed);
        // The check answers with the text the box should hold: the same text means the quantity
        // stands, a different one means it was refused and replaces what was typed.
        if (checked == typed) {
            txtReturnQty->selectAll();
            return ui::Leave::Taken;
        }
        return ui::putBack(txtReturnQty, checked);
    });
    // In the editor Escape gives up the line being edited, not the whole window: from the quantity
    // back to the grid, from the price on to the Return button.
    ui::onCommandKey(txtReturnQty, Qt::Key_Escape, [this] { dropLine(true); }, ui::Gate::Abandons);
    ui::onKey(txtReturnPrice, Qt::Key_Return, [this] { acceptLine(); });
    ui::onCommandKey(txtReturnPrice, Qt::Key_Escape, [this] { dropLine(false); }, ui::Gate::Abandons);
    showState();
}

frmSalesReturn::~frmSalesReturn() = default;

// The screen travels in a ReturnTarget and reaches m_target through takeInput().
void frmSalesReturn::pick(SalesScreen& screen)
{
    WindowRegistry::instance().unload(kSalesReturn.name());  // every opening starts from a fresh picker
    showWindow(kSalesReturn, ReturnTarget{&screen}, WindowMode::Modal);
}

// Leaves the tender, the reason and the editor boxes alone; lookUp() and editLine() fill those.
// The model reset at the end drops the grid's current row.
void frmSalesReturn::showState()
{
    const ReturnPicker& p = *m_picker;
    const ReturnSaleHeader& h = p.header();
    txtTransno->setText(p.transNoText);
    txtTransDate->setText(h.transDate);
    txtTillOperator->setText(h.tillOperator);
    txtAccountNo->setText(h.accountNo);
    lblDebtor->setText(h.debtorName);
    lblAddress->setText(h.address);
    txtTotal->setText(fmt::money(p.total()));
    m_model->reload();
}

// Text that is not a number lets the operator move on with the window unchanged. Any other result
// closes the line editor and redraws from the picker; a sale not found also clears the sales
// screen's returnTransId and holds the operator at the box.
ui::Leave frmSalesReturn::lookUp()
{
    const ReturnPicker::LookUp r = m_picker->lookUp(txtTransno->text());
    if (r == ReturnPicker::LookUp::NotNumeric) return ui::Leave::Taken;
    if (r == ReturnPicker::LookUp::Loaded) {
        // The index counts within the new list, so it is set after the items are in. Emptying the
        // box does not disturb the picker's tenderIndex, which is written back on focus-out and in
        // buildBasket().
        cmbTType->clear();
        cmbTType->addItems(m_picker->tenders);
        cmbTType->setCurrentIndex(m_picker->tenderIndex);
        cmbTType->setEnabled(m_picker->tenderEnabled);
    }
    fmeQty->hide();
    showState();
    if (r == ReturnPicker::LookUp::NotFound) {
        if (m_target) m_target->state().returnTransId.clear();
        return ui::refusedMovingOn();
    }
    // With no lines this index is invalid and the grid simply has no current row, which editLine()
    // allows for.
    dgReturns->setCurrentIndex(m_model->index(0, 0));
    txtReturnReason->setFocus();
    return ui::Leave::Taken;
}

void frmSalesReturn::toFirstLine()
{
    dgReturns->setCurrentIndex(m_model->index(0, 0));
    dgReturns->setFocus();
}

void frmSalesReturn::reasonEnter()
{
    if (txtReturnReason->text().isEmpty()) {
        msgBox(QStringLiteral("Please capture the reason for the reaturn"), QStringLiteral("Sales Retun Error"), MsgIcon::Warning);
        txtReturnReason->setFocus();
        return;
    }
    // The Tab sent here takes the focus off the box, and the focus-out handler then stores the
    // reason and goes to the grid.
    SendKeyStrokes(QStringLiteral("{TAB}"));
}

void frmSalesReturn::editLine()
{
    const QModelIndex i = dgReturns->currentIndex();
    if (!i.isValid()) return;
    // The picker decides whether the row can be edited; when it returns nothing, the boxes and the
    // total stay as they were.
    const auto e = m_picker->editLine(i.row());
    if (!e) return;
    txtReturnQty->setText(e->quantityText);
    txtReturnQty->setReadOnly(e->quantityLocked);
    txtReturnPrice->setText(e->priceText);
    // Refreshes the total alone: showState() would reset the model and lose the row being edited.
    txtTotal->setText(fmt::money(m_picker->total()));
    fmeQty->show();
    txtReturnQty->setFocus();
    txtReturnQty->selectAll();
}

void frmSalesReturn::acceptLine()
{
    // Read before the picker takes the line and the grid is reset, as the next row is counted from
    // it. With five rows, accepting row 2 moves to row 3; accepting row 4, the last, goes to the
    // Return button.
    const int row = m_picker->editor() ? m_picker->editor()->row : 0;
    m_picker->acceptLine(txtReturnQty->text(), txtReturnPrice->text());
    fmeQty->hide();
    showState();
    if (row + 1 < m_model->rowCount()) {
        dgReturns->setCurrentIndex(m_model->index(row + 1, 0));
        dgReturns->setFocus();
    } else {
        cmdReturn->setFocus();
    }
}

// Gives up the edited line and puts the grid back on the same row, whose number is read before the
// picker lets go of the editor.
void frmSalesReturn::dropLine(bool toGrid)
{
    const int row = m_picker->editor() ? m_picker->editor()->row : 0;
    m_picker->dropEditedLine();
    fmeQty->hide();
    showState();
    dgReturns->setCurrentIndex(m_model->index(row, 0));
    if (toGrid) dgReturns->setFocus();
    else cmdReturn->setFocus();
}

void frmSalesReturn::buildBasket()
{
    // F2 can come while the focus is still in the reason or the tender, before their focus-out
    // handlers have run, so both are taken again here.
    m_picker->reason = txtReturnReason->text();
    m_picker->tenderIndex = cmbTType->currentIndex();
    if (!m_target) return;
    if (m_picker->buildRefundBasket(*m_target) == ReturnPicker::Build::Refused) {
        // On a refusal the window stays open for another try, and the box shows the reason as the
        // picker now holds it.
        txtReturnReason->setText(m_picker->reason);
        return;
    }
    unload();
}

}  // namespace qm::pos
