/*
 * Lists the movements of one debtor account between two dates, with the balances before and after,
 * and previews a statement for the period. opening() resets the boxes and starts a single-shot
 * timer, whose timeout runs the first refresh(). refresh() loads the history by the hidden account
 * id and writes both balances into read-only boxes. preview() reads the balances back from those
 * boxes, so a refresh has to come before it.
 */
#include "debtors/ui/frmacchistory.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/workstation.h"
#include "debtors/accounthistory.h"
#include "debtors/balancewalk.h"
#include "platform/reporttemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace qm::debtors {

frmAccHistory::frmAccHistory(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccHistory"), QStringLiteral("Account History"), parent)
{
    setFixedSize(560, 468);
    // Each label is 90 wide; callers choose only the position and the width of the control.
    auto place = [this](QWidget* w, const QString& caption, const QString& labelName, int x, int y, int width) {
        return ui::labelled(this, caption, labelName, w, x, y, 90, width);
    };
    m_accountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    place(m_accountNo, QStringLiteral("Account No "), QStringLiteral("lblAccountNo"), 8, 8, 120);
    m_accountId = ui::namedEdit(this, QStringLiteral("txtAccountID"));
    m_accountId->setVisible(false);
    m_from = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    place(m_from, QStringLiteral("From "), QStringLiteral("lblFrom"), 8, 34, 120);
    m_to = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    place(m_to, QStringLiteral("To "), QStringLiteral("lblTo"), 226, 34, 120);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cboRate"));
    m_rateLabel = place(m_rate, QStringLiteral("Reporting "), QStringLiteral("lblRate"), 8, 60, 120);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("gridDebtor"));
    m_grid->setGeometry(8, 90, 544, 260);
    m_grid->setHorizontalHeaderLabels({"Date", "Trans No", "Description", "Invoice", "Receipt", ""});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_grid->setColumnWidth(0, 75);
    m_grid->setColumnWidth(1, 75);
    m_grid->setColumnWidth(2, 175);
    m_grid->setColumnWidth(3, 100);
    m_grid->setColumnWidth(4, 100);
    // Column 5 carries the rate of each line, written by refresh(), without showing it.
    m_grid->setColumnHidden(5, true);
    // Every date and amount whole at any font: the description gives way.
    ui::keepColumnsWhole(m_grid, 2);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_opening = ui::namedEdit(this, QStringLiteral("txtOpeningBalance"));
    m_opening->setReadOnly(true);
    ui::labelled(this, QStringLiteral(" Opening Balance"), QStringLiteral("lblOpeningBalance"), m_opening, 8, 358, 110, 140);
    m_closing = ui::namedEdit(this, QStringLiteral("txtClosingBalance"));
    m_closing->setReadOnly(true);
    ui::labelled(this, QStringLiteral(" Closing Balance"), QStringLiteral("lblClosingBalance"), m_closing, 8, 384, 110, 140);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdLoad"), [this] { refresh(); }, Qt::Key_F8},
        {QStringLiteral("&Preview (F9)"), QStringLiteral("cmdPreview"), [this] { preview(); }, Qt::Key_F9},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(8, 428, 120, 28, 8);

    // The timer fires once, 200 ms after opening() starts it, so the first load runs from the
    // event loop and not inside opening(). As a child of the window it is deleted with it.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timRefresh"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    // This call has no button behind it, so it goes through runGuarded() itself.
    // restoreOverrideCursor() takes off one waiting cursor and does nothing if none is set.
    connect(m_timer, &QTimer::timeout, this, [this] {
        ui::runGuarded([this] { refresh(); });
        QApplication::restoreOverrideCursor();
    });
    ui::tabOrder({m_accountNo, m_from, m_to, m_rate, m_grid, m_opening, m_closing, m_commands->buttons()[0],
                  m_commands->buttons()[1], m_commands->buttons()[2]});
}

// A window closed within the 200 ms would otherwise still run its first load after closing.
void frmAccHistory::closeEvent(QCloseEvent* e)
{
    m_timer->stop();
    FormWindow::closeEvent(e);
}

void frmAccHistory::opening()
{
    m_grid->setRowCount(0);
    m_opening->clear();
    m_closing->clear();
    // Starting the timer here loads nothing yet: the timeout is delivered by the event loop, by
    // which time the dates, the account and the rate choice below are meant to be in place.
    m_timer->start();
    const QDate ageingDay = lastAgeingDay(db());
    // The period starts on the day after the last ageing: with an ageing day of 31 March, From
    // shows 1 April.
    m_from->setDate(ageingDay.addDays(1));
    m_to->setDate(Clock::today());
    const bool switchOn = priceBasedOnTenderRate(db());
    // takeInput() supplies the account before the window opens. The number is only for display and
    // for the statement; the history is loaded by the id.
    if (m_given && !m_given->accountNo.isEmpty()) {
        m_accountNo->setText(m_given->accountNo);
        m_accountId->setText(QString::number(m_given->accountId));
    }
    m_rate->clear();
    m_rate->addItems({QStringLiteral("USD"), QStringLiteral("Rated")});
    // USD is chosen even when the box is hidden, so with the switch off refresh() and preview()
    // both see an unrated request.
    m_rate->setCurrentIndex(0);
    m_rate->setVisible(switchOn);
    m_rate->setEnabled(switchOn);
    m_rateLabel->setVisible(switchOn);
}

// Everything is loaded before a box is changed, so an error in the load leaves the earlier lines
// and balances standing. An id box that holds no whole number, an empty one included, stops with a
// type mismatch.
void frmAccHistory::refresh()
{
    bool ok = false;
    const int id = m_accountId->text().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    const bool rated = m_rate->currentText().toUpper() == QLatin1String("RATED");
    const AccountHistory h = loadAccountHistory(db(), id, m_from->date(), m_to->date(), rated);
    m_opening->setText(fmt::money(h.opening));
    m_closing->setText(fmt::money(h.closing));
    // Changing the row count drops surplus rows when the new history is shorter; setItem() below
    // replaces the items of the remaining ones, and the table owns them.
    m_grid->setRowCount(int(h.lines.size()));
    // A zero amount is shown as a blank cell, so a line with an invoice of 50.00 and no receipt
    // shows 50.00 and an empty Receipt.
    auto amount = [](Money m) {
        auto* item = new QTableWidgetItem(m.isZero() ? QString() : fmt::money(m));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int i = 0; i < h.lines.size(); ++i) {
        const HistoryLine& l = h.lines[i];
        m_grid->setItem(i, 0, new QTableWidgetItem(fmt::date(l.date)));
        m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(l.transNo)));
        m_grid->setItem(i, 2, new QTableWidgetItem(l.description));
        m_grid->setItem(i, 3, amount(l.invoice));
        m_grid->setItem(i, 4, amount(l.receipt));
        m_grid->setItem(i, 5, new QTableWidgetItem(l.rate.toString()));
    }
    // An empty history has no cell to make current.
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 0);
}

// The balances are checked first, so text that is no amount throws even when the account number is
// empty. With good balances and no account number it returns without a message.
void frmAccHistory::preview()
{
    const auto opening = fmt::parseMoney(m_opening->text());
    const auto closing = fmt::parseMoney(m_closing->text());
    if (!opening || !closing) throw AppError::typeMismatch();
    if (m_accountNo->text().isEmpty()) return;
    const bool rated = m_rate->currentText().toUpper() == QLatin1String("RATED");
    const QString file = statementTemplatePath();
    const ReportTemplate report = ReportTemplate::fromFileOr(file, builtInStatementTemplate());
    // The dates and the rate choice are taken from the controls as they stand now, whereas the
    // balances are those the last refresh() wrote.
    report.preview(db(), statementPreviewParameters(m_from->date(), m_to->date(), session().branch.name, m_accountNo->text(), *opening,
                                                    *closing, rated),
                   this);
}

}  // namespace qm::debtors
