#include "debtors/ui/frmsms.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/workstation.h"
#include "debtors/accounthistory.h"
#include "debtors/periods.h"
#include "core/ui/kit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::debtors {

namespace {
const QString kSmsError = QStringLiteral("SMS Error");
}

frmSMS::frmSMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSMS"));
    setWindowTitle(QStringLiteral("SMS Platform"));
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    m_accBals = new QRadioButton(QStringLiteral("Account Bals"), this);
    m_accBals->setObjectName(QStringLiteral("OptAccBals"));
    m_individual = new QRadioButton(QStringLiteral("Individual SMS"), this);
    m_individual->setObjectName(QStringLiteral("optIndividual"));
    m_import = new QRadioButton(QStringLiteral("Import SMS From File"), this);
    m_import->setObjectName(QStringLiteral("optImport"));
    modes->addWidget(m_accBals);
    modes->addWidget(m_individual);
    modes->addWidget(m_import);
    layout->addLayout(modes);
    auto* form = new QFormLayout;
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dtpSDate"));
    m_from->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_from->setEnabled(false);
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("dtpEDate"));
    m_to->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_to->setCalendarPopup(true);
    form->addRow(QStringLiteral("From "), m_from);
    form->addRow(QStringLiteral("To "), m_to);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cboRate"));
    m_rateLabel = new QLabel(QStringLiteral("Reporting "), this);
    m_rateLabel->setObjectName(QStringLiteral("lblRate"));
    form->addRow(m_rateLabel, m_rate);
    m_cell = ui::namedEdit(this, QStringLiteral("txtCellNo"), 20);
    form->addRow(QStringLiteral(" Cellphone "), m_cell);
    m_message = ui::namedEdit(this, QStringLiteral("txtMessage"));
    form->addRow(QStringLiteral(" Message "), m_message);
    layout->addLayout(form);
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("dgMessages"));
    m_list->horizontalHeader()->setVisible(false);
    m_list->setColumnWidth(0, 15);
    m_list->setColumnWidth(1, 129);
    m_list->setColumnWidth(2, 240);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_list);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout;
    m_send = ui::namedButton(this, QStringLiteral("&Send (F2)"), QStringLiteral("smsSend"), false);
    m_importButton = ui::namedButton(this, QStringLiteral("&Import (F3)"), QStringLiteral("cmdImport"), false);
    m_refresh = ui::namedButton(this, QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdRefresh"), false);
    auto* cancelButton = ui::namedButton(this, QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), false);
    auto* close = ui::namedButton(this, QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), false);
    for (QPushButton* b : {m_send, m_importButton, m_refresh, cancelButton, close}) buttons->addWidget(b);
    layout->addLayout(buttons);

    m_init = new QTimer(this);
    m_init->setObjectName(QStringLiteral("TimerInit"));
    m_init->setSingleShot(true);
    m_init->setInterval(1500);
    m_waitRefresh = new QTimer(this);
    m_waitRefresh->setObjectName(QStringLiteral("timerWaitRefresh"));
    m_waitRefresh->setSingleShot(true);
    m_waitRefresh->setInterval(1500);
    m_exchange = new SmsExchange(this);
    m_exchange->listRows = [this] { return m_list->rowCount(); };
    connect(m_exchange, &SmsExchange::requestSent, this, [this] { m_progress->setVisible(false); });
    connect(m_exchange, &SmsExchange::finished, this, [] { QApplication::restoreOverrideCursor(); });

    connect(m_init, &QTimer::timeout, this, [this] { ui::runGuarded([this] { refresh(); }); });
    connect(m_waitRefresh, &QTimer::timeout, this, [this] {
        ui::runGuarded([this] { listBalances(); });
        QApplication::restoreOverrideCursor();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { refresh(); }); });
    connect(m_send, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { send(); }); });
    connect(m_importButton, &QPushButton::clicked, this, [this] {
        ui::runGuarded([this] {
            const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import SMS From File"));
            if (!path.isEmpty()) importFile(path);
        });
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { cancel(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] { ui::runGuarded([this] { editRow(); }); });
    connect(m_individual, &QRadioButton::clicked, this, [this] { ui::runGuarded([this] { setMode(m_individual->isChecked() ? 0 : 1); }); });
    connect(m_accBals, &QRadioButton::clicked, this, [this] { ui::runGuarded([this] { setMode(m_accBals->isChecked() ? 1 : 0); }); });
    connect(m_import, &QRadioButton::toggled, this, [this](bool on) { if (on) ui::runGuarded([this] { setMode(2); }); });
    connect(m_to, &QDateEdit::editingFinished, this, [this] { m_from->setDate(CalcPeriodStartDate(m_to->date())); });
    ui::onFocusOut(m_cell, [this] { numberCheck(); });
    ui::onFocusOut(m_message, [this] { messageEntry(); });
    installEnterAsTab(this, true);
    {
        ui::WindowKeys* keys = ui::WindowKeys::of(this);
        keys->bindKey(Qt::Key_F2, [this] { send(); });
        keys->bindKey(Qt::Key_F3, [this] {
                            ui::runGuarded([this] {
                                const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import SMS From File"));
                                if (!path.isEmpty()) importFile(path);
                            });
                        });
        keys->bindKey(Qt::Key_F7, [this] { this->close(); });
        keys->bindKey(Qt::Key_Escape, [this] { this->close(); });
    }
}

void frmSMS::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::runGuarded([this] { opening(); });
}

void frmSMS::closeEvent(QCloseEvent* e)
{
    m_init->stop();
    if (m_waitRefresh->isActive()) QApplication::restoreOverrideCursor();
    m_waitRefresh->stop();
    if (m_exchange->isRunning()) QApplication::restoreOverrideCursor();
    m_exchange->stop();
    QDialog::closeEvent(e);
}

void frmSMS::opening()
{
    m_editRow = -1;
    m_to->setDate(Clock::today());
    m_from->setDate(CalcPeriodStartDate(m_to->date()));
    m_exchange->folder = Workstation::programFolder();
    m_exchange->companion = Workstation::path(QStringLiteral("QelSms.exe"));
    m_rate->clear();
    m_rate->addItems({QStringLiteral("USD"), QStringLiteral("Rated")});
    m_rate->setCurrentIndex(0);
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
    m_editRow = -1;
}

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

void frmSMS::numberCheck()
{
    const QString t = m_cell->text();
    if (!t.trimmed().isEmpty() && !readsAsNumber(t)) msgBox(QStringLiteral("Invalid Cellphone number"), kSmsError, MsgIcon::Warning);
}

void frmSMS::messageEntry()
{
    if (m_message->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Invalid Message"), kSmsError, MsgIcon::Warning);
        return;
    }
    if (!readsAsNumber(m_cell->text())) {
        msgBox(QStringLiteral("Invalid Cellphone number"), kSmsError, MsgIcon::Warning);
        return;
    }
    int row = m_editRow;
    if (row < 0 || row >= m_list->rowCount()) {
        row = m_list->rowCount();
        m_list->insertRow(row);
        m_list->setItem(row, 0, new QTableWidgetItem);
    }
    m_list->setItem(row, 1, new QTableWidgetItem(m_cell->text()));
    m_list->setItem(row, 2, new QTableWidgetItem(m_message->text()));
}

void frmSMS::editRow()
{
    const int row = m_list->currentRow();
    if (row < 0) return;
    m_editRow = row;
    m_cell->setText(m_list->item(row, 1) ? m_list->item(row, 1)->text() : QString());
    m_message->setText(m_list->item(row, 2) ? m_list->item(row, 2)->text() : QString());
}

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
    m_send->setEnabled(false);
    if (!ui::runGuarded([this] { queueSmsMessages(db(), rows(), [this](int p) { m_progress->setValue(p); }); })) {
        m_send->setEnabled(true);  // nothing was queued: the list can be sent again
        return;
    }
    m_exchange->branchNo = g().LocalBranchNo;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_exchange->start();
}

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

void frmSMS::setMode(int mode)
{
    m_to->setEnabled(mode == 1);
    m_refresh->setVisible(mode != 2);
    m_refresh->setEnabled(mode == 1);
    m_importButton->setVisible(mode == 2);
    m_importButton->setEnabled(mode == 2);
    m_cell->setEnabled(mode == 0);
    m_message->setEnabled(mode == 0);
    if (mode != 1) clearList();
}

}  // namespace qm::debtors
