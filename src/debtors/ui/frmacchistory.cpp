#include "debtors/ui/frmacchistory.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/keys.h"
#include "core/workstation.h"
#include "debtors/accounthistory.h"
#include "debtors/balancewalk.h"
#include "core/ui/kit.h"
#include "platform/reporttemplate.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::debtors {

frmAccHistory::frmAccHistory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAccHistory"));
    setWindowTitle(QStringLiteral("Account History"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    m_accountNo = new QLineEdit(this);
    m_accountNo->setObjectName(QStringLiteral("txtAccountNo"));
    top->addRow(QStringLiteral("Account No "), m_accountNo);
    m_accountId = new QLineEdit(this);
    m_accountId->setObjectName(QStringLiteral("txtAccountID"));
    m_accountId->setVisible(false);
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dtpSDate"));
    m_from->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_from->setCalendarPopup(true);
    top->addRow(QStringLiteral("From "), m_from);
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("dtpEDate"));
    m_to->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_to->setCalendarPopup(true);
    top->addRow(QStringLiteral("To "), m_to);
    m_rate = new QComboBox(this);
    m_rate->setObjectName(QStringLiteral("cboRate"));
    m_rateLabel = new QLabel(QStringLiteral("Reporting "), this);
    m_rateLabel->setObjectName(QStringLiteral("lblRate"));
    top->addRow(m_rateLabel, m_rate);
    layout->addLayout(top);
    m_grid = new QTableWidget(0, 6, this);
    m_grid->setObjectName(QStringLiteral("gridDebtor"));
    m_grid->setHorizontalHeaderLabels({"Date", "Trans No", "Description", "Invoice", "Receipt", ""});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_grid->setColumnWidth(0, 75);
    m_grid->setColumnWidth(1, 75);
    m_grid->setColumnWidth(2, 175);
    m_grid->setColumnWidth(3, 100);
    m_grid->setColumnWidth(4, 100);
    m_grid->setColumnHidden(5, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid);
    auto* bals = new QFormLayout;
    m_opening = new QLineEdit(this);
    m_opening->setObjectName(QStringLiteral("txtOpeningBalance"));
    m_closing = new QLineEdit(this);
    m_closing->setObjectName(QStringLiteral("txtClosingBalance"));
    m_opening->setReadOnly(true);
    m_closing->setReadOnly(true);
    bals->addRow(QStringLiteral(" Opening Balance"), m_opening);
    bals->addRow(QStringLiteral(" Closing Balance"), m_closing);
    layout->addLayout(bals);
    auto* buttons = new QHBoxLayout;
    auto* load = ui::namedButton(this, QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdLoad"), false);
    auto* previewButton = ui::namedButton(this, QStringLiteral("&Preview (F9)"), QStringLiteral("cmdPreview"), false);
    auto* close = ui::namedButton(this, QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), false);
    buttons->addWidget(load);
    buttons->addWidget(previewButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("timRefresh"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(200);
    connect(m_timer, &QTimer::timeout, this, [this] {
        ui::runGuarded([this] { refresh(); });
        QApplication::restoreOverrideCursor();
    });
    connect(load, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { refresh(); }); });
    connect(previewButton, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { preview(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterAsTab(this, true);
    {
        ui::WindowKeys* keys = ui::WindowKeys::of(this);
        keys->bindKey(Qt::Key_F8, [this] { refresh(); });
        keys->bindKey(Qt::Key_F9, [this] { preview(); });
        keys->bindKey(Qt::Key_F7, [this] { this->close(); });
        keys->bindKey(Qt::Key_Escape, [this] { this->close(); });
    }
}

void frmAccHistory::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::runGuarded([this] { opening(); });
}

void frmAccHistory::opening()
{
    m_grid->setRowCount(0);
    m_opening->clear();
    m_closing->clear();
    m_timer->start();
    const QDate ageingDay = lastAgeingDay(db());
    m_from->setDate(ageingDay.addDays(1));
    m_to->setDate(Clock::today());
    const bool switchOn = priceBasedOnTenderRate(db());
    if (!g().SelectedAccountNo.isEmpty()) {
        m_accountNo->setText(g().SelectedAccountNo);
        m_accountId->setText(QString::number(g().SelectedAccountID));
    }
    m_rate->clear();
    m_rate->addItems({QStringLiteral("USD"), QStringLiteral("Rated")});
    m_rate->setCurrentIndex(0);
    m_rate->setVisible(switchOn);
    m_rate->setEnabled(switchOn);
    m_rateLabel->setVisible(switchOn);
}

void frmAccHistory::refresh()
{
    bool ok = false;
    const int id = m_accountId->text().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    const bool rated = m_rate->currentText().toUpper() == QLatin1String("RATED");
    const AccountHistory h = loadAccountHistory(db(), id, m_from->date(), m_to->date(), rated);
    m_opening->setText(fmt::money(h.opening));
    m_closing->setText(fmt::money(h.closing));
    m_grid->setRowCount(int(h.lines.size()));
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
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 0);
}

void frmAccHistory::preview()
{
    const auto opening = fmt::parseMoney(m_opening->text());
    const auto closing = fmt::parseMoney(m_closing->text());
    if (!opening || !closing) throw AppError::typeMismatch();
    if (m_accountNo->text().isEmpty()) return;
    const bool rated = m_rate->currentText().toUpper() == QLatin1String("RATED");
    const QString file = statementTemplatePath();
    const ReportTemplate report = QFile::exists(file) ? ReportTemplate::fromFile(file) : ReportTemplate::fromText(builtInStatementTemplate());
    report.preview(db(), statementPreviewParameters(m_from->date(), m_to->date(), g().LocalBranchName, m_accountNo->text(), *opening,
                                                    *closing, rated),
                   this);
}

}  // namespace qm::debtors
