/*
 * Lists a debtor account's claims between two dates, exports them to an EDI file and then writes a
 * report on that file. opening() fills the dates and, when an account was given, starts a short
 * timer that runs refresh(). refresh() looks up the account's society and keeps its codes in
 * boxes, some hidden, which exportClaims() and printReport() read later, so it has to run before
 * an export. A successful export starts a second timer, which runs the report. m_busy is held
 * while either timer is pending and must be released on each way out.
 */
#include "pharmacy/ui/frmdebtorediexport.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "pharmacy/claimexport.h"
#include "pharmacy/claimreview.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace qm::pharmacy {

frmDebtorEdiExport::frmDebtorEdiExport(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorEdiExport"), QStringLiteral("Debtors EDI Exports"), parent)
{
    setFixedSize(700, 470);
    m_accountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"));
    ui::labelled(this, QStringLiteral("Account No "), QStringLiteral("lblAccountNo"), m_accountNo, 8, 8, 80, 100);
    m_accountName = ui::namedEdit(this, QStringLiteral("txtAccountName"));
    m_accountName->setReadOnly(true);
    m_accountName->setGeometry(200, 8, 200, 21);
    m_from = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblFrom"), m_from, 8, 36, 80, 100);
    m_societyName = ui::namedEdit(this, QStringLiteral("txtMedicalAidName"));
    m_societyName->setReadOnly(true);
    m_societyName->setGeometry(200, 36, 200, 21);
    m_to = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("To "), QStringLiteral("lblTo"), m_to, 8, 64, 80, 100);
    m_claimCode = ui::namedEdit(this, QStringLiteral("txtClaimCode"));
    m_claimCode->setReadOnly(true);
    m_claimCode->setGeometry(200, 64, 200, 21);
    m_accountId = ui::hiddenEdit(this, QStringLiteral("txtAccountID"));
    m_societyCode = ui::hiddenEdit(this, QStringLiteral("txtMedicalAidNo"));
    m_mixtureCode = ui::hiddenEdit(this, QStringLiteral("txtMixtureCode"));
    m_folder = ui::hiddenEdit(this, QStringLiteral("txtEDIPath"));
    m_fileName = ui::hiddenEdit(this, QStringLiteral("txtFileName"));

    // The three buttons share the window as parent, so Qt lets only one of them be checked at a
    // time. A radio button added to this window for another purpose would join the same group.
    auto option = [this](const QString& caption, const QString& name, int x) {
        auto* b = new QRadioButton(caption, this);
        b->setObjectName(name);
        b->setGeometry(x, 94, 140, 21);
        return b;
    };
    m_new = option(QStringLiteral("New Claims"), QStringLiteral("optNew"), 8);
    m_resubs = option(QStringLiteral("Resubmissions"), QStringLiteral("optResubs"), 156);
    m_all = option(QStringLiteral("All Claims"), QStringLiteral("optAll"), 304);
    m_new->setChecked(true);

    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("gridDebtor"));
    m_grid->setGeometry(8, 122, 684, 300);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    formatClaimGrid();
    // Every date and amount whole: the description gives way.
    ui::keepColumnsWhole(m_grid, 2);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setGeometry(8, 432, 684, 20);
    // The export reports its progress as a percentage, which goes straight into the bar.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdLoad"), [this] { refresh(); }, Qt::Key_F8},
        {QStringLiteral("&Export"), QStringLiteral("cmdExport"), [this] { exportClaims(); }},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(414, 8, 90, 28, 4);

    m_reportTimer = new QTimer(this);
    m_reportTimer->setObjectName(QStringLiteral("Timer"));
    // Single shot: one export gives one report, three seconds after the export has returned to the
    // event loop.
    m_reportTimer->setSingleShot(true);
    m_reportTimer->setInterval(3000);
    connect(m_reportTimer, &QTimer::timeout, this, [this] { printReport(); });
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(QStringLiteral("timRefresh"));
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(200);
    // The guard keeps an error from leaving the slot, so m_busy is released whether or not the
    // refresh succeeds.
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        ui::runGuarded([this] { refresh(); });
        m_busy.reset();
    });
    ui::tabOrder({m_accountNo, m_from, m_to, m_new, m_resubs, m_all, m_grid, m_commands->buttons()[0], m_commands->buttons()[1],
                  m_commands->buttons()[2]});
}

// A refresh still waiting is stopped, and since its timer can no longer release m_busy, that is
// done here. A waiting report is left to run after the window closes: its timer goes on while the
// window object lives, and printReport() releases m_busy itself.
void frmDebtorEdiExport::closeEvent(QCloseEvent* e)
{
    m_refreshTimer->stop();
    if (!m_reportTimer->isActive()) m_busy.reset();
    FormWindow::closeEvent(e);
}

// Runs in the constructor and again at each opening, which puts back column widths the operator
// has dragged. The five widths follow the order of the five headings.
void frmDebtorEdiExport::formatClaimGrid()
{
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Trans No"), QStringLiteral("Description"),
                                       QStringLiteral("Invoice"), QStringLiteral("Receipt")});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_grid->verticalHeader()->setFixedWidth(ui::fromTwips(200));
    const int widths[] = {1500, 1500, 3500, 2000, 2000};
    ui::setColumnTwips(m_grid, widths);
}

// Puts the window in its starting state: dates, folder and an empty grid. Without a given account
// it stops there and no refresh is started.
void frmDebtorEdiExport::opening()
{
    const ClaimWindowSetup setup = loadClaimWindowSetup(db(), session().branch.branchNo);
    m_pharmRegNo = setup.pharmRegNo;
    m_from->setDate(setup.from);
    m_to->setDate(Clock::today());
    formatClaimGrid();
    m_folder->setText(setup.folder);
    // Removes the rows of an earlier listing but keeps the columns and their headings.
    m_grid->setRowCount(0);
    if (!m_given || m_given->accountNo.isEmpty()) return;
    m_accountNo->setText(m_given->accountNo);
    m_accountId->setText(QString::number(m_given->accountId));
    // Held before the timer starts, and released by the timer's handler or by closeEvent().
    m_busy.emplace();
    m_refreshTimer->start();
}

// Can be run again at will, as each run replaces the society's details and the rows. Errors are
// thrown to the caller, so a timer must call it inside a guard.
void frmDebtorEdiExport::refresh()
{
    bool ok = false;
    const int accountId = m_accountId->text().toInt(&ok);
    // Empty text is no number either, so a refresh without an account id ends here, before any
    // query.
    if (!ok) throw AppError::typeMismatch();
    if (const auto society = societyOfAccount(db(), accountId, m_pharmRegNo)) {
        m_societyName->setText(society->name);
        m_societyCode->setText(QString::number(society->code));
        m_accountName->setText(society->accountName);
        m_claimCode->setText(society->claimCode);
        m_mixtureCode->setText(society->mixtureCode);
    } else {
        // Without a society the old name and claim code must not stay on screen, and code 0 stands
        // for none. The claims are still listed after the warning.
        m_societyName->clear();
        m_societyCode->setText(QStringLiteral("0"));
        m_claimCode->clear();
        m_accountName->clear();
        msgBox(QStringLiteral("Medical Aid Improperly Configured. Call Helpdesk for assistance"), QStringLiteral("EDI Error"), MsgIcon::Warning);
    }
    const QList<ClaimListLine> lines = claimListLines(db(), accountId, m_from->date(), m_to->date());
    m_grid->setRowCount(int(lines.size()));
    // A zero amount is shown as an empty cell, so a line with an invoice of 120 and no receipt has
    // a figure in the Invoice column only.
    auto amount = [](Money m) {
        auto* item = new QTableWidgetItem(m.isZero() ? QString() : fmt::money(m));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int i = 0; i < lines.size(); ++i) {
        const ClaimListLine& l = lines[i];
        // The grid owns the items it is given and deletes the one a cell held before, so a
        // repeated refresh leaks nothing.
        m_grid->setItem(i, 0, new QTableWidgetItem(fmt::date(l.date)));
        m_grid->setItem(i, 1, new QTableWidgetItem(QString::number(l.transNo)));
        m_grid->setItem(i, 2, new QTableWidgetItem(l.description));
        m_grid->setItem(i, 3, amount(l.invoice));
        m_grid->setItem(i, 4, amount(l.receipt));
    }
    if (m_grid->rowCount() > 0) m_grid->setCurrentCell(0, 0);
}

// Takes the society and codes from what the last refresh() left in the boxes, but the dates and
// the choice of claims as they stand now. Text that is no number gives a code or id of 0.
void frmDebtorEdiExport::exportClaims()
{
    ClaimRunInput in;
    in.societyCode = m_societyCode->text().toInt();
    in.societyName = m_societyName->text();
    in.accountId = m_accountId->text().toInt();
    in.claimCode = m_claimCode->text();
    in.mixtureCode = m_mixtureCode->text();
    in.folder = m_folder->text();
    in.pharmRegNo = m_pharmRegNo;
    in.from = m_from->date();
    in.to = m_to->date();
    // New claims are the fallback when neither of the other two buttons is checked.
    in.choice = m_all->isChecked() ? ClaimChoice::AllClaims : m_resubs->isChecked() ? ClaimChoice::Resubmissions : ClaimChoice::NewClaims;
    // The number of the last file this window exported goes in, and the new one is kept only after
    // a successful run, for the report and the next run.
    in.lastFileNo = m_claimFileNo;
    in.runDate = Clock::today();
    m_progress->setValue(0);
    const ClaimRunResult r = ExportClaims(db(), in, [this](int percent) { m_progress->setValue(percent); });
    // Without a society the earlier report file name is left alone. Other outcomes store their
    // name, but only an exported file goes on to the report.
    if (r.outcome == ClaimRunResult::Outcome::NoSociety) return;
    m_fileName->setText(r.reportFileName);
    if (r.outcome != ClaimRunResult::Outcome::Exported) return;
    m_claimFileNo = r.fileNo;
    // With the button off, a second press cannot start another run while the report is waiting.
    m_commands->button(QStringLiteral("cmdExport"))->setEnabled(false);
    m_busy.emplace();
    m_reportTimer->start();
}

// Runs from the timer after an export. It reads the society, dates and folder from the boxes again
// and relies on m_claimFileNo and the file name that exportClaims() stored.
void frmDebtorEdiExport::printReport()
{
    m_reportTimer->stop();
    EdiReportInput in;
    in.societyCode = m_societyCode->text().toInt();
    in.mixtureCode = m_mixtureCode->text();
    in.from = m_from->date();
    in.to = m_to->date();
    in.branchNo = session().branch.branchNo;
    in.branchName = session().branch.name;
    in.pharmRegNo = m_pharmRegNo;
    in.fileNo = m_claimFileNo;
    in.folder = m_folder->text();
    in.fileName = m_fileName->text();
    const bool written = ui::runGuarded([&] { PrintEdiReport(db(), in); });
    // Released whether or not the report was written, and before the message, so that m_busy is
    // not held while the operator reads it.
    m_busy.reset();
    // A report that failed was shown as the error it is, not as a success.
    if (written) msgBox(QStringLiteral("File Exported Successfully"), QStringLiteral("EDI Exports"), MsgIcon::Information);
}

}  // namespace qm::pharmacy
