/*
 * Shows the tenders of a sale in a grid, with an entry line above and four totals below, and
 * passes what the operator does on to m_split, which holds the figures. Opening loads m_split and
 * fills the grid. Choosing a row copies it to the entry line, and leaving the amount box applies
 * the amount, redraws from m_split and moves on to the next row or to OK. The ways out, the close
 * box included, end with a result that holds m_split and whether OK was pressed.
 */
#include "sale/ui/frmsalestenders.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace qm::pos {

namespace {

// Column widths of the grid in points (columns 1, 7 and 8 hidden).
constexpr int kWidths[] = {12, 0, 162, 72, 108, 108, 108, 0, 0};
constexpr int kTenderColumns = 9;
// Four pixels for three points, in whole numbers: 162 points give 216 pixels, and a hidden
// column's 0 stays 0.
int tenderPixels(int points) { return points * 4 / 3; }

// A total the operator can only read: NoFocus keeps the keyboard and mouse from landing in it. It
// shows 0.00 until showRows writes the first figures.
QLineEdit* totalBox(QWidget* parent, const QString& name, const char* colour)
{
    QLineEdit* e = ui::namedEdit(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
    e->setText(QStringLiteral("0.00"));
    return e;
}

}  // namespace

frmSalesTenders::frmSalesTenders(QWidget* parent) : FormWindow(QStringLiteral("frmSalesTenders"), QStringLiteral("Tenders"), parent)
{
    // CustomizeWindowHint drops the default title bar buttons, so only the title and the close box
    // named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    int gridWidth = 0;
    // Hidden columns add nothing, so this is the visible width: 16 + 216 + 96 + 3 * 144 = 760
    // pixels.
    for (int w : kWidths) gridWidth += tenderPixels(w);
    const int left = 8;
    // The entry line.
    const struct {
        const char* caption;
        const char* label;
        int column;
    } heads[] = {{" Tender", "lblTender", 2}, {" Equivalent  Value", "lblEquivalent", 4}, {" Amount ", "lblAmount", 5},
                 {" Change ", "lblLineChange", 6}};
    // The left edge of a grid column in window coordinates, so that each caption and entry box
    // stands over its column. For column 4 it is 8 + 2 + 16 + 0 + 216 + 96 = 338.
    const auto columnX = [&](int c) {
        int x = left + 2;
        for (int i = 0; i < c; ++i) x += tenderPixels(kWidths[i]);
        return x;
    };
    for (const auto& h : heads)
        ui::namedLabel(this, QString::fromLatin1(h.caption), QString::fromLatin1(h.label), false)
            ->setGeometry(columnX(h.column), 8, tenderPixels(kWidths[h.column]), 22);
    txtTender = ui::namedEdit(this, QStringLiteral("txtTender"));
    // The name, equivalent and change boxes are read-only and take no focus, which leaves the
    // amount as the one box of the entry line that can be typed in.
    txtTender->setReadOnly(true);
    txtTender->setFocusPolicy(Qt::NoFocus);
    txtTender->setGeometry(columnX(2), 32, tenderPixels(kWidths[2]), 26);
    txtEquivalentAmount = ui::namedEdit(this, QStringLiteral("txtEquivalentAmount"));
    txtEquivalentAmount->setReadOnly(true);
    txtEquivalentAmount->setFocusPolicy(Qt::NoFocus);
    txtEquivalentAmount->setGeometry(columnX(4), 32, tenderPixels(kWidths[4]), 26);
    txtTenderAmount = ui::namedEdit(this, QStringLiteral("txtTenderAmount"));
    txtTenderAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTenderAmount->setGeometry(columnX(5), 32, tenderPixels(kWidths[5]), 26);
    txtLineChange = ui::namedEdit(this, QStringLiteral("txtLineChange"));
    txtLineChange->setReadOnly(true);
    txtLineChange->setFocusPolicy(Qt::NoFocus);
    txtLineChange->setGeometry(columnX(6), 32, tenderPixels(kWidths[6]), 26);

    dgBanking = new QTableWidget(0, kTenderColumns, this);
    dgBanking->setObjectName(QStringLiteral("dgBanking"));
    dgBanking->horizontalHeader()->hide();
    dgBanking->verticalHeader()->hide();
    // Amounts are typed in the box above and not in the cells. One whole row is selected at a time
    // because chooseRow works from the current row.
    dgBanking->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgBanking->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgBanking->setSelectionMode(QAbstractItemView::SingleSelection);
    // (the narrow first column keeps its width)
    dgBanking->horizontalHeader()->setMinimumSectionSize(1);
    for (int c = 0; c < kTenderColumns; ++c) {
        dgBanking->setColumnWidth(c, tenderPixels(kWidths[c]));
        // A width of 0 in kWidths is also the sign to hide the column. Its cells are still filled
        // by showRows.
        dgBanking->setColumnHidden(c, kWidths[c] == 0);
    }
    // Every column shows, with room for the frame and the rows' scroll bar:
    // never a scroll bar across.
    dgBanking->ensurePolished();
    dgBanking->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dgBanking->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The frame and scroll bar sizes depend on the style, so they are read only after
    // ensurePolished. The window's own width and the totals below follow from this sum.
    const int width = gridWidth + 2 * dgBanking->frameWidth() + dgBanking->verticalScrollBar()->sizeHint().width();
    dgBanking->setGeometry(left, 64, width, 240);

    const struct {
        const char* caption;
        const char* label;
        const char* box;
        const char* colour;
    } totals[] = {{" Total Sales", "lblSalesTotal", "txtSalesTotal", "#FF0000"},
                  {" Total Tendered ", "lblTenderedTotal", "txtTenderedTotal", "#000000"},
                  {" Balance ", "lblBalance", "txtBalance", "#008000"},
                  {" Change ", "lblTotalChange", "txtTotalChange", "#0000FF"}};
    // Paired with totals by index: both lists must keep the same order, or a figure lands under
    // another caption and colour.
    QLineEdit** boxes[] = {&txtSalesTotal, &txtTenderedTotal, &txtBalance, &txtTotalChange};
    const int step = width / 4;
    for (int i = 0; i < 4; ++i) {
        ui::namedLabel(this, QString::fromLatin1(totals[i].caption), QString::fromLatin1(totals[i].label), false)
            ->setGeometry(left + i * step, 312, step - 4, 22);
        *boxes[i] = totalBox(this, QString::fromLatin1(totals[i].box), totals[i].colour);
        (*boxes[i])->setGeometry(left + i * step, 336, step - 4, 26);
    }
    // OK comes first and Cancel second; the tab order below picks the buttons by these positions.
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
                                                            {QStringLiteral("&OK"), QStringLiteral("cmdOK"), [this] { finish(true); }},
                                                            ui::abandoning({QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), [this] { finish(false); }}),
                                                        });
    m_commands->place(left + width - 2 * 104, 372, 100, 30, 4);
    // Positions are set by hand and would not follow a resize, so the size is fixed, with the same
    // 8 pixel margin on both sides of the grid.
    setFixedSize(width + 2 * left, 412);

    // Enter in the grid chooses the row, in the amount moves on (applying
    // it); F7 and Esc cancel; F2 does nothing.
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_F7, [this] { finish(false); }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_Escape, [this] { finish(false); }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_F2, [] {}, ui::Gate::Own);
    ui::onKey(dgBanking, Qt::Key_Return, [this] { chooseRow(); });
    on(dgBanking, &QTableWidget::cellDoubleClicked, [this] { chooseRow(); });
    // Keeps the text the box had on entry, which applyAmount falls back on. chooseRow fills the
    // box before it gives it the focus, so this is the chosen row's amount.
    ui::onFocusIn(txtTenderAmount, [this] { m_focusText = txtTenderAmount->text(); });
    ui::onLeaving(txtTenderAmount, [this] { return applyAmount(); });
    ui::limitFigure(txtTenderAmount, Figure::Amount, QStringLiteral("Tendering Error"), QStringLiteral("Amount"));
    ui::tabOrder({txtTenderAmount, dgBanking, m_commands->buttons()[0], m_commands->buttons()[1]});
}

// Resets the window for a new opening. The old result must go first, because closeEvent stores a
// Cancel only when no result is there and would otherwise hand back the earlier one.
void frmSalesTenders::takeInput(const SplitTendersInput& input)
{
    clearResult();
    m_split = SplitTenders{};
    const TenderingServices& t = tenderingServices();
    // Set after m_split is replaced, which would wipe them, and before load, so that the split has
    // its services from the start.
    m_split.services.isElectronic = t.isElectronicTender;
    m_split.services.requestPayment = t.requestElectronicPayment;
    m_split.services.askRef = t.askTenderRef;
    ui::runGuarded([&] { m_split.load(db(), input.handoff, input.openingRef); }, ui::ErrorBox::TwoBlanks);
    showRows();
    // Column 2 holds the name; column 0 is blank and column 1 hidden. With no rows there is no
    // current cell, and chooseRow then passes -1 to choose.
    if (dgBanking->rowCount() > 0) dgBanking->setCurrentCell(0, 2);
    dgBanking->setFocus();
}

// Redraws the grid and the totals from m_split. It touches neither the entry line nor the focus,
// so callers see to those themselves.
void frmSalesTenders::showRows()
{
    const QList<SplitRow>& rows = m_split.rows;
    dgBanking->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const SplitRow& row = rows.at(r);
        // The order must match kWidths: the id, the reference flag and the reference fall on the
        // hidden columns 1, 7 and 8.
        const QString cells[kTenderColumns] = {QString(),
                                         QString::number(row.id),
                                         row.name,
                                         row.rate.toString(6),
                                         fmt::money(row.equivalent),
                                         fmt::money(row.amount),
                                         fmt::money(row.change),
                                         row.requestRef ? QStringLiteral("True") : QStringLiteral("False"),
                                         row.ref};
        for (int c = 0; c < kTenderColumns; ++c) {
            auto* item = dgBanking->item(r, c);
            // Existing items are reused and only their text changes; a new item belongs to the
            // table once it is set.
            if (!item) dgBanking->setItem(r, c, item = new QTableWidgetItem);
            item->setText(cells[c]);
            item->setTextAlignment(Qt::AlignVCenter | (c >= 3 ? Qt::AlignRight : Qt::AlignLeft));
        }
    }
    txtSalesTotal->setText(fmt::money(m_split.salesTotal));
    txtTenderedTotal->setText(fmt::money(m_split.tenderedTotal));
    txtBalance->setText(fmt::money(m_split.balance));
    txtTotalChange->setText(fmt::money(m_split.totalChange));
}

// Puts the current row on the entry line if m_split agrees to choose it. On any other answer the
// entry line, the grid and the focus stay as they are.
void frmSalesTenders::chooseRow()
{
    const int row = dgBanking->currentRow();
    if (m_split.choose(row) != SplitTenders::Choice::Chosen) return;
    // Read after choose, so the entry line shows the row as choose left it.
    const SplitRow& r = m_split.rows.at(row);
    txtTender->setText(r.name);
    // The entry line shows the equivalent to six decimals, where the grid shows the same figure as
    // money.
    txtEquivalentAmount->setText(fmt::grouped(r.equivalent.convert<6>(), 6));
    txtLineChange->setText(fmt::money(r.change));
    txtTenderAmount->setText(m_split.tenderAmount);
    showRows();
    txtTenderAmount->setFocus();
    txtTenderAmount->selectAll();
}

ui::Leave frmSalesTenders::applyAmount()
{
    // With no row chosen there is nothing to apply, so the focus may leave freely.
    if (m_split.selectedRow < 0) return ui::Leave::Taken;
    // An amount that is no number is the one the box had as the operator
    // moves on; an amount refused (said so, or declined by the terminal) is
    // put back. A command given from the box stops on either, as typed.
    if (!fmt::parseMoney(txtTenderAmount->text())
        && ui::putBack(txtTenderAmount, m_focusText, [] {
               msgBox(QStringLiteral("Amount tendered must be numeric"), QStringLiteral("Tendering Error"), MsgIcon::Warning);
           }) == ui::Leave::Refused)
        return ui::Leave::Refused;
    // Also reached with a text that was no number when putBack let the operator move on, which is
    // why apply gets the text from entry as well.
    const auto outcome = m_split.apply(txtTenderAmount->text(), m_focusText);
    if (outcome == SplitTenders::Applied::NotNumeric) {
        txtTenderAmount->setText(m_focusText);
        return ui::Leave::Taken;
    }
    // The split did not take the amount: the box goes back to the split's own figure, and putBack
    // decides whether the focus may leave.
    if (outcome != SplitTenders::Applied::Applied) return ui::putBack(txtTenderAmount, m_split.tenderAmount);
    showRows();
    for (QLineEdit* e : {txtTender, txtTenderAmount, txtEquivalentAmount, txtLineChange}) e->clear();
    const int row = m_split.selectedRow;
    // Goes on to the next row only while a balance is owed and a row is left. Of three rows,
    // applying row 1 leads to row 2 (1 < 2); applying row 2 leads to OK even with a balance
    // remaining.
    if (m_split.balance > Money() && row < dgBanking->rowCount() - 1) {
        dgBanking->setCurrentCell(row + 1, 2);
        dgBanking->setFocus();
    } else {
        m_commands->button(QStringLiteral("cmdOK"))->setFocus();
    }
    return ui::Leave::Taken;
}

void frmSalesTenders::finish(bool ok)
{
    // Stored before close, because closeEvent would otherwise find no result and record a Cancel
    // even for OK.
    setResult({m_split, ok});
    close();
}

// Runs after finish as well, whose result is kept since only a missing one is filled in.
void frmSalesTenders::closeEvent(QCloseEvent* e)
{
    // The close box is Cancel: the sale still learns of a payment made here.
    if (!result().has_value()) setResult({m_split, false});
    FormWindow::closeEvent(e);
}

}  // namespace qm::pos
