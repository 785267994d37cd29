/*
 * Fills one table with phone numbers and messages, then queues its rows and starts the exchange
 * that passes them on. Rows arrive in three ways: refresh() recalculates balances and a timer
 * later lists them, leaving the message box adds a typed entry, and importFile() feeds file rows
 * through the same entry check. The table itself is the only store, so send() reads back what it
 * shows. Wait cursors set in refresh() and send() are released later by signal handlers, or by
 * closeEvent() if the window closes first.
 */
#include "debtors/ui/frmsms.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "debtors/accounthistory.h"
#include "debtors/periods.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace qm::debtors {

namespace {
const QString kSmsError = QStringLiteral("SMS Error");
}

frmSMS::frmSMS(QWidget* parent) : FormWindow(QStringLiteral("frmSMS"), QStringLiteral("SMS Platform"), parent)
{
    setFixedSize(420, 444);
    auto option = [this](const char* caption, const char* name, int x, int width) {
        auto* o = new QRadioButton(QString::fromLatin1(caption), this);
        o->setObjectName(QString::fromLatin1(name));
        o->setGeometry(x, 8, width, 21);
        return o;
    };
    m_accBals = option("Account Bals", "OptAccBals", 8, 110);
    m_individual = option("Individual SMS", "optIndividual", 122, 120);
    m_import = option("Import SMS From File", "optImport", 246, 166);
    auto place = [this](QWidget* w, const QString& caption, const QString& labelName, int x, int y, int width) {
        return ui::labelled(this, caption, labelName, w, x, y, 80, width);
    };
    m_from = ui::namedDateEdit(this, QStringLiteral("dtpSDate"), false);
    // The start date is derived from the end date and cannot be typed; opening() and the end
    // date's editingFinished handler set it.
    m_from->setEnabled(false);
    place(m_from, QStringLiteral("From "), QStringLiteral("lblFrom"), 8, 36, 110);
    m_to = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    place(m_to, QStringLiteral("To "), QStringLiteral("lblTo"), 206, 36, 110);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cboRate"));
    m_rateLabel = place(m_rate, QStringLiteral("Reporting "), QStringLiteral("lblRate"), 8, 62, 110);
    m_cell = ui::namedEdit(this, QStringLiteral("txtCellNo"), 20);
    place(m_cell, QStringLiteral(" Cellphone "), QStringLiteral("lblCellNo"), 8, 88, 200);
    m_message = ui::namedEdit(this, QStringLiteral("txtMessage"));
    place(m_message, QStringLiteral(" Message "), QStringLiteral("lblMessage"), 8, 114, 320);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("dgMessages"));
    m_list->setGeometry(8, 142, 404, 230);
    m_list->horizontalHeader()->setVisible(false);
    m_list->setColumnWidth(0, 15);
    m_list->setColumnWidth(1, 129);
    m_list->setColumnWidth(2, 240);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setGeometry(8, 378, 404, 18);
    m_progress->setVisible(false);
    // F2 sends and F3 imports whatever the state of their buttons; Cancel
    // and Refresh have no key (their captions name keys the window ignores).
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Send (F2)"), QStringLiteral("smsSend"), [this] { send(); }, Qt::Key_F2, true},
        {QStringLiteral("&Import (F3)"), QStringLiteral("cmdImport"), [this] { chooseImportFile(); }, Qt::Key_F3, true},
        {QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdRefresh"), [this] { refresh(); }},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancel(); }}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(8, 406, 96, 28, 6);
    m_send = m_commands->button(QStringLiteral("smsSend"));
    m_importButton = m_commands->button(QStringLiteral("cmdImport"));
    m_refresh = m_commands->button(QStringLiteral("cmdRefresh"));
    // Import and Refresh share one place: the mode shows one of them.
    m_refresh->setGeometry(m_importButton->geometry());
    // Closes the gap left by Refresh sharing Import's place. With buttons 96 wide and 6 apart, one
    // step is 102: Cancel moves from x 314 to 212 and Close from 416 to 314, ending at 410 inside
    // the 420 wide window. A change to the sizes passed to place() must change this 102 too.
    for (const char* name : {"CmdCancel", "cmdClose"}) {
        QPushButton* b = m_commands->button(QString::fromLatin1(name));
        b->move(b->x() - 102, b->y());
    }

    m_init = new QTimer(this);
    m_init->setObjectName(QStringLiteral("TimerInit"));
    m_init->setSingleShot(true);
    m_init->setInterval(1500);
    m_waitRefresh = new QTimer(this);
    m_waitRefresh->setObjectName(QStringLiteral("timerWaitRefresh"));
    m_waitRefresh->setSingleShot(true);
    m_waitRefresh->setInterval(1500);
    m_exchange = new SmsExchange(this);
    // Lets the exchange ask for the current number of table rows without knowing the table.
    m_exchange->listRows = [this] { return m_list->rowCount(); };
    connect(m_exchange, &SmsExchange::requestSent, this, [this] { m_progress->setVisible(false); });
    // Pairs with the wait cursor that send() sets just before starting the exchange.
    connect(m_exchange, &SmsExchange::finished, this, [] { QApplication::restoreOverrideCursor(); });

    on(m_init, &QTimer::timeout, [this] { refresh(); });
    // Second half of refresh(). The cursor is restored after the guarded call whether or not
    // listing succeeded, since refresh() left it set when it started this timer.
    connect(m_waitRefresh, &QTimer::timeout, this, [this] {
        ui::runGuarded([this] { listBalances(); });
        QApplication::restoreOverrideCursor();
    });
    on(m_list, &QTableWidget::cellDoubleClicked, [this] { editRow(); });
    on(m_individual, &QRadioButton::clicked, [this] { setMode(m_individual->isChecked() ? 0 : 1); });
    on(m_accBals, &QRadioButton::clicked, [this] { setMode(m_accBals->isChecked() ? 1 : 0); });
    // toggled also fires when the option is switched off, so the check keeps leaving import mode
    // from selecting it again.
    on(m_import, &QRadioButton::toggled, [this] {
        if (m_import->isChecked()) setMode(2);
    });
    on(m_to, &QDateEdit::editingFinished, [this] { m_from->setDate(CalcPeriodStartDate(m_to->date())); });
    ui::onLeaving(m_cell, [this] { return numberCheck(); });
    // Leaving the message box is what puts a typed entry into the list; there is no separate add
    // button.
    ui::onLeaving(m_message, [this] { return messageEntry(); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_accBals, m_individual, m_import, m_from, m_to, m_rate, m_cell, m_message, m_list, b[0], b[1], b[2], b[3], b[4]});
}

// Stops both timers so that neither fires after the window has closed. Qt stacks override cursors,
// and each one set needs its own restore. The active and running states must therefore be tested
// before the stop calls, which would hide that a cursor is still owed.
void frmSMS::closeEvent(QCloseEvent* e)
{
    m_init->stop();
    if (m_waitRefresh->isActive()) QApplication::restoreOverrideCursor();
    m_waitRefresh->stop();
    if (m_exchange->isRunning()) QApplication::restoreOverrideCursor();
    m_exchange->stop();
    FormWindow::closeEvent(e);
}

void frmSMS::opening()
{
    m_editRow = -1;
    m_to->setDate(Clock::today());
    m_from->setDate(CalcPeriodStartDate(m_to->date()));
    m_exchange->folder = Workstation::programFolder();
    m_exchange->companion = Workstation::path(QStringLiteral("QelSms.exe"));
    // Without clearing first, a second opening would list both choices twice.
    m_rate->clear();
    m_rate->addItems({QStringLiteral("USD"), QStringLiteral("Rated")});
    m_rate->setCurrentIndex(0);
    // When the switch is off the choice is hidden but stays on its first entry, USD, so refresh()
    // asks for unrated figures.
    const bool switchOn = priceBasedOnTenderRate(db());
    m_rate->setVisible(switchOn);
    m_rate->setEnabled(switchOn);
    m_rateLabel->setVisible(switchOn);
    m_individual->setChecked(true);
    m_importButton->setVisible(false);
    m_importButton->setEnabled(false);
    m_refresh->setEnabled(true);
    m_cell->setEnabled(true);
    m_message->setEnabled(true);
    m_send->setEnabled(true);
    m_init->start();
}

void frmSMS::clearList()
{
    m_list->setRowCount(0);
    // The remembered row number means nothing once the rows are gone; -1 makes the next entry
    // append.
    m_editRow = -1;
}

// Recalculates the ageing up to the end date, then leaves the listing to the m_waitRefresh timer
// 1.5 seconds later. On success the wait cursor stays on until that timer's handler; on failure it
// is restored here and the timer is not started, so the list remains empty.
void frmSMS::refresh()
{
    m_init->stop();
    clearList();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!ui::runGuarded([this] { refreshSmsAgeing(db(), m_to->date(), m_rate->currentText().toUpper() == QLatin1String("RATED")); })) {
        QApplication::restoreOverrideCursor();
        return;
    }
    m_waitRefresh->start();
}

// Appends to whatever the table holds, so the caller must have cleared it, as refresh() does.
// Column 0 gets an empty item; number and message go in columns 1 and 2, where rows() reads them.
void frmSMS::listBalances()
{
    for (const SmsRow& r : balanceMessages(db(), m_to->date())) {
        const int row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem);
        m_list->setItem(row, 1, new QTableWidgetItem(r.cellPhone));
        m_list->setItem(row, 2, new QTableWidgetItem(r.message));
    }
}

// A blank number may be left, so the user can pass through the box without making an entry.
// messageEntry() makes its own number check before a row is added.
ui::Leave frmSMS::numberCheck()
{
    const QString t = m_cell->text();
    if (t.trimmed().isEmpty() || readsAsNumber(t)) return ui::Leave::Taken;
    msgBox(QStringLiteral("Invalid Cellphone number"), kSmsError, MsgIcon::Warning);
    return ui::refusedMovingOn();
}

// Checks the message and then the number, and writes to the table only when both pass. The result
// tells the leaving handler whether focus may move on.
ui::Leave frmSMS::messageEntry()
{
    if (m_message->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Invalid Message"), kSmsError, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    if (!readsAsNumber(m_cell->text())) {
        msgBox(QStringLiteral("Invalid Cellphone number"), kSmsError, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    // A remembered row that still exists is overwritten; otherwise a new one is added. With three
    // rows and m_editRow at -1 the entry becomes row 3, while m_editRow at 1 replaces the second
    // row.
    int row = m_editRow;
    if (row < 0 || row >= m_list->rowCount()) {
        row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem);
    }
    m_list->setItem(row, 1, new QTableWidgetItem(m_cell->text()));
    m_list->setItem(row, 2, new QTableWidgetItem(m_message->text()));
    return ui::Leave::Taken;
}

// Copies the row back into the entry boxes and remembers it, so that the next accepted entry
// replaces it. A cell without an item reads as empty, because the table returns null for it.
void frmSMS::editRow()
{
    const int row = m_list->currentRow();
    if (row < 0) return;
    m_editRow = row;
    m_cell->setText(m_list->item(row, 1) ? m_list->item(row, 1)->text() : QString());
    m_message->setText(m_list->item(row, 2) ? m_list->item(row, 2)->text() : QString());
}

void frmSMS::chooseImportFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import SMS From File"));
    if (!path.isEmpty()) importFile(path);
}

// Replaces the list with the file's rows. Each row passes through the entry boxes so that
// messageEntry() applies the typed-entry checks; a refused row shows its warning, is not added,
// and the loop goes on. Clearing first resets m_editRow, which makes each accepted row append.
void frmSMS::importFile(const QString& path)
{
    clearList();
    for (const SmsRow& r : readSmsImportFile(path)) {
        m_cell->setText(r.cellPhone);
        m_message->setText(r.message);
        messageEntry();
    }
    m_cell->clear();
    m_message->clear();
}

QList<SmsRow> frmSMS::rows() const
{
    QList<SmsRow> rows;
    for (int i = 0; i < m_list->rowCount(); ++i)
        rows.append({m_list->item(i, 1) ? m_list->item(i, 1)->text() : QString(),
                     m_list->item(i, 2) ? m_list->item(i, 2)->text() : QString()});
    return rows;
}

// Refuses an empty list, checks the setup, queues the rows and only then starts the exchange,
// which runs on after this method returns. The progress bar follows the queueing and is hidden
// when the exchange reports its request sent.
void frmSMS::send()
{
    if (m_list->rowCount() == 0) {
        msgBox(QStringLiteral("There are no messages to send on SMS"), kSmsError, MsgIcon::Warning);
        return;
    }
    m_progress->setValue(0);
    m_progress->setVisible(true);
    if (!smsSetUp(db())) {
        msgBox(QStringLiteral("Invalid sms setup call helpdesk for assistance"), QStringLiteral("Bulk SMS Error"), MsgIcon::Warning);
        return;
    }
    // After successful queueing the button stays disabled until cancel() or the next opening
    // enables it.
    m_send->setEnabled(false);
    if (!ui::runGuarded([this] { queueSmsMessages(db(), rows(), [this](int p) { m_progress->setValue(p); }); })) {
        m_send->setEnabled(true);  // nothing was queued: the list can be sent again
        return;
    }
    // The branch number must be set before start(); the folder and companion path were already set
    // in opening().
    m_exchange->branchNo = session().branch.branchNo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_exchange->start();
}

// Empties the list and the boxes and allows a new entry. It does not touch the exchange, so one
// already started carries on.
void frmSMS::cancel()
{
    clearList();
    m_individual->setChecked(true);
    m_send->setEnabled(true);
    m_cell->clear();
    m_message->clear();
    m_cell->setEnabled(true);
    m_message->setEnabled(true);
    m_cell->setFocus();
}

// Only balances mode enables the end date and Refresh, only individual mode enables the entry
// boxes, and only import mode shows the Import button in Refresh's place.
void frmSMS::setMode(int mode)
{
    m_to->setEnabled(mode == 1);
    m_refresh->setVisible(mode != 2);
    m_refresh->setEnabled(mode == 1);
    m_importButton->setVisible(mode == 2);
    m_importButton->setEnabled(mode == 2);
    m_cell->setEnabled(mode == 0);
    m_message->setEnabled(mode == 0);
    // Entering balances mode keeps the present rows until refresh() clears them; the other two
    // modes start from an empty list.
    if (mode != 1) clearList();
}

}  // namespace qm::debtors
