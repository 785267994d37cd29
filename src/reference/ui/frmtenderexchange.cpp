#include "reference/ui/frmtenderexchange.h"

#include "core/globals.h"
#include "core/ui/kit.h"
#include "core/ui/nextdocument.h"
#include "core/session.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/valueconv.h"
#include "reference/tenderexchange.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::reference {

frmTenderExchange::frmTenderExchange(QWidget* parent)
    : FormWindow(QStringLiteral("frmTenderExchange"), QStringLiteral("Tender Exchange Rates"), parent)
{
    setFixedSize(480, 380);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("dgBanking"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setGeometry(8, 8, 464, 220);
    // Tab leaves the list for the boxes; it never moves to a tender (the
    // arrow keys and a click do).
    m_grid->setTabKeyNavigation(false);

    label(QStringLiteral(" Tender"), QStringLiteral("lblTender"))->setGeometry(8, 238, 110, 21);
    m_tender = ui::namedEdit(this, QStringLiteral("txtTender"));
    m_tender->setReadOnly(true);
    m_tender->setGeometry(122, 238, 200, 21);
    label(QStringLiteral(" Exchange Rate "), QStringLiteral("lblExchangeRate"))->setGeometry(8, 266, 110, 21);
    m_rate = ui::namedEdit(this, QStringLiteral("txtExchangeRate"));
    m_rate->setGeometry(122, 266, 200, 21);
    label(QStringLiteral(" Discount %  "), QStringLiteral("lblDiscount"))->setGeometry(8, 294, 110, 21);
    m_discount = ui::namedEdit(this, QStringLiteral("txtDiscount"));
    m_discount->setGeometry(122, 294, 80, 21);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(276, 340, 96, 27, 4);
    on(m_grid, &QTableWidget::cellDoubleClicked, [this] { editRow(); });
    // Enter on the grid takes its row into the boxes below.
    ui::onKey(m_grid, Qt::Key_Return, [this] { editRow(); });

    // A scan in the rate box is none.
    ui::limitFigure(m_rate, Figure::Rate, QStringLiteral("Tender Exchange Rates"), QStringLiteral("Exchange Rate"));
    ui::onFocusIn(m_rate, [this] { m_remembered = m_rate->text(); });
    // A rate that is no number gets back what the box held as the operator
    // moves on; the edit reaches the grid as the discount is left, so a
    // command given from the rate box takes nothing of it.
    ui::onLeaving(m_rate, [this] {
        if (Rate::parse(m_rate->text().trimmed())) return ui::Leave::Taken;
        return ui::commandJudges([this] { return ui::putBack(m_rate, m_remembered); });
    });
    ui::onFocusIn(m_discount, [this] { m_remembered = m_discount->text(); });
    ui::onLeaving(m_discount, [this] { return applyEdit(); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_grid, m_tender, m_rate, m_discount, b[0], b[1]});

    fillGrid();
    m_discount->setText(QStringLiteral("0"));
    m_discount->selectAll();
    ui::runGuarded([this] { m_cap = TenderExchange::branchCap(db()); });
}

void frmTenderExchange::fillGrid()
{
    // Failures here show the box with two blanks after the number.
    ui::runGuarded(
        [this] {
            m_grid->setRowCount(0);
            const auto rows = TenderExchange::list(db());
            for (const TenderRate& r : rows) {
                const int i = m_grid->rowCount();
                m_grid->insertRow(i);
                m_grid->setItem(i, 0, new QTableWidgetItem);
                m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(r.tenderType)));
                m_grid->setItem(i, 2, new QTableWidgetItem(r.tenderName));
                m_grid->setItem(i, 3, new QTableWidgetItem(TenderExchange::formatRate(r.rate)));
                m_grid->setItem(i, 4, new QTableWidgetItem(TenderExchange::formatDiscount(r.discount)));
            }
            m_grid->setColumnWidth(0, 12);
            m_grid->setColumnHidden(1, true);
            m_grid->setColumnWidth(2, 160);
            m_grid->setColumnWidth(3, 200);
            m_grid->setColumnWidth(4, 70);
            m_rowInHand = 0;
            if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 2);
        },
        ui::ErrorBox::TwoBlanks);
}

void frmTenderExchange::editRow()
{
    const int row = m_grid->currentRow();
    if (row < 0) return;
    m_rowInHand = row;
    m_tender->setText(m_grid->item(row, 2)->text());
    m_rate->setText(TenderExchange::formatRate(*Rate::parse(m_grid->item(row, 3)->text())));
    m_discount->setText(TenderExchange::formatDiscount(*Money::parse(m_grid->item(row, 4)->text())));
    m_rate->selectAll();
    m_rate->setFocus();
}

ui::Leave frmTenderExchange::applyEdit()
{
    // A discount put back as the operator moves on (one that is no number or
    // above 99 made 0, one above the branch cap cut to it) goes into the grid
    // so; a command given from the box stops on it, as typed. A failure stops
    // any command.
    ui::Leave answer = ui::Leave::Taken;
    const bool ran = ui::runGuarded(
        [this, &answer] {
            const QString typed = m_discount->text();
            const auto edit = TenderExchange::applyRules(m_rate->text(), typed, m_cap);
            if (edit && edit->capped) msgBox(TenderExchange::capMessage(m_cap), QStringLiteral("Tender Discount Error"), MsgIcon::Warning);
            if (const auto why = TenderExchange::discountRefusal(typed, m_cap)) {
                const QString back = edit ? fmt::plain(edit->discount) : QStringLiteral("0");
                const auto sayForCommand = [why] { msgBox(*why, QStringLiteral("Tender Discount Error"), MsgIcon::Warning); };
                answer = ui::putBack(m_discount, back, edit && edit->capped ? std::function<void()>() : std::function<void()>(sayForCommand));
                if (answer == ui::Leave::Refused) return;
            } else if (!isNumeric(typed)) {
                m_discount->setText(QStringLiteral("0"));
            }
            if (!edit) return;
            showEdit(*edit);
            if (m_rowInHand + 1 < m_grid->rowCount()) {
                m_grid->setCurrentCell(m_rowInHand + 1, 2);
                m_grid->setFocus();
            } else {
                m_commands->button(QStringLiteral("cmdSave"))->setFocus();
            }
        },
        ui::ErrorBox::TwoBlanks);
    return ran ? answer : ui::refusedMovingOn();
}

void frmTenderExchange::showEdit(const TenderExchange::Edit& edit)
{
    if (m_rowInHand < m_grid->rowCount()) {
        m_grid->item(m_rowInHand, 3)->setText(TenderExchange::formatRate(edit.rate));
        m_grid->item(m_rowInHand, 4)->setText(TenderExchange::formatDiscount(edit.discount));
    }
    m_tender->clear();
    m_rate->clear();
    m_discount->clear();
}

bool frmTenderExchange::takeBoxes()
{
    if (m_tender->text().isEmpty()) return true;
    const QString rateText = m_rate->text().trimmed();
    const std::optional<Rate> rate = Rate::parse(rateText);
    if (!rate || *rate <= Rate(0)) {
        msgBox(rate ? QStringLiteral("The exchange rate must be above 0") : QStringLiteral("The exchange rate must be numeric"),
               QStringLiteral("Tender Exchange Rates"), MsgIcon::Warning);
        ui::focusSelected(m_rate);
        return false;
    }
    if (const auto why = TenderExchange::discountRefusal(m_discount->text(), m_cap)) {
        msgBox(*why, QStringLiteral("Tender Discount Error"), MsgIcon::Warning);
        ui::focusSelected(m_discount);
        return false;
    }
    showEdit(*TenderExchange::applyRules(rateText, m_discount->text(), m_cap));
    return true;
}

void frmTenderExchange::save()
{
    if (m_grid->rowCount() == 0) return;
    // The tender in the boxes is saved as they show it (a rate typed and
    // F2 at once), or the save stops on the box at fault, its figure
    // selected for typing again.
    if (!takeBoxes()) return;
    QList<TenderRate> rows;
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        TenderRate r;
        r.tenderType = toInt32(m_grid->item(i, 1)->text());
        r.tenderName = m_grid->item(i, 2)->text();
        r.rate = Rate::parse(m_grid->item(i, 3)->text()).value_or(Rate(1));
        r.discount = Money::parse(m_grid->item(i, 4)->text()).value_or(Money(0));
        rows << r;
    }
    // A save of the rates as they stand records nothing: given again at
    // once, a save is no second set of history rows.
    if (TenderExchange::unchanged(db(), rows)) {
        msgBox(QStringLiteral("No exchange rate or discount has been changed"), QStringLiteral("Tender Exchange Rates"), MsgIcon::Information);
        return;
    }
    if (!TenderExchange::save(db(), rows, session().user.id, m_authorisation.by, session().branch.branchNo)) return;
    // The next change starts at the list, no tender chosen: the boxes hold
    // no tender's values and Enter takes no row until one is moved to.
    m_tender->clear();
    m_rate->clear();
    m_discount->clear();
    m_rowInHand = 0;
    ui::nextDocument(m_grid, {m_grid});
    msgBox(QStringLiteral("Tender Exchange Rates Updated Successfully"), QStringLiteral("Tender Exchange Rates"), MsgIcon::Warning);
}

void frmTenderExchange::takeInput(const Authorisation& authorisation) { m_authorisation = authorisation; }

}  // namespace qm::reference
