/*
 * Collects the choices for a debtor or creditor ledger report and runs it. The window holds two
 * like frames made by one build method, and takeInput shows the one that was asked for. Leaving a
 * box keeps dependent values current: the branch number, the start dates, the history limit and
 * the hidden supplier codes. A preview refreshes the branch number and end date, packs the frame
 * into a request, completes it, shows the completed values and hands it to the runner.
 */
#include "reports/ui/frmaccdebtorcreditorreports.h"
#include "reports/reportlauncher.h"

#include "catalogue/chosensupplier.h"
#include "core/apperror.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/workstation.h"
#include "core/windows.h"
#include "debtors/periods.h"
#include "platform/helpviewer.h"
#include "security/users.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace qm::reports {

namespace {

QDate ledgerReportsToday() { return Clock::today(); }

// Selecting the first entry of an empty list fails as it always has.
void selectFirstLedgerEntry(ui::PopupComboBox* list)
{
    if (list->count() == 0) throw AppError(380, QStringLiteral("Invalid property value"));
    list->setCurrentIndex(0);
}

}  // namespace

// The frames are built first because the currency box, the hidden boxes and the command rows are
// placed inside them.
frmAccDebtorCreditorReports::frmAccDebtorCreditorReports(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccDebtorCreditorReports"), QString(), parent)
{
    setFixedSize(430, 300);
    m_dr = build(LedgerFrame::Debtors);
    m_cr = build(LedgerFrame::Creditors);
    m_fmeDebtors = m_dr.frame;
    m_fmeCreditors = m_cr.frame;

    // The debtor frame's reporting currency and statement message.
    m_rate = new ui::PopupComboBox(m_fmeDebtors);
    m_rate->setObjectName(QStringLiteral("cboRate"));
    m_rateLabel = ui::labelled(m_fmeDebtors, QStringLiteral("Reporting "), QStringLiteral("lblRate"), m_rate, 8, 188, 110, 120);
    m_stmtMsg = ui::hiddenEdit(m_fmeDebtors, QStringLiteral("txtStmtMsg"));
    QLabel* stmtLabel = ui::namedLabel(m_fmeDebtors, QStringLiteral(" Statement Message "), QStringLiteral("lblStmtMsg"));
    stmtLabel->hide();
    // One hidden box serves both frames, which is why it belongs to the window; it holds the
    // number of the branch last looked up.
    m_branchNo = ui::hiddenEdit(this, QStringLiteral("txtBranchNo"));
    // The supplier boxes show names, while these hold the codes that go into the request.
    // pickSupplier and a completed preview fill them.
    m_crFrom = ui::hiddenEdit(m_fmeCreditors, QStringLiteral("txtCrFrom"));
    m_crTo = ui::hiddenEdit(m_fmeCreditors, QStringLiteral("txtCrTo"));
    m_crFrom->setEnabled(false);
    m_crTo->setEnabled(false);

    m_drCommands = std::make_unique<ui::CommandRow>(this, m_fmeDebtors, std::initializer_list<ui::Command>{
        {QStringLiteral("&Preview (F9)"), QStringLiteral("cmdPreviewDebtors"), [this] { previewDebtors(); }},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("CmdCancel"), [this] { cancelDebtors(); }}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_drCommands->place(8, 226, 120, 30, 8);
    m_crCommands = std::make_unique<ui::CommandRow>(this, m_fmeCreditors, std::initializer_list<ui::Command>{
        {QStringLiteral("&Preview (F9)"), QStringLiteral("cmdPreviewCreditors"), [this] { previewCreditors(); }},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancelCreditors"), [this] { cancelCreditors(); }}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdCloseCreditors"), [this] { unload(); }}),
    });
    m_crCommands->place(8, 226, 120, 30, 8);

    // The button indexes follow the order of the command lists above: preview, cancel, close.
    ui::tabOrder({m_dr.branch, m_dr.from, m_dr.to, m_dr.reports, m_dr.start, m_dr.end, m_rate, m_drCommands->buttons()[0],
                  m_drCommands->buttons()[1], m_drCommands->buttons()[2]});
    ui::tabOrder({m_cr.branch, m_cr.from, m_cr.to, m_cr.reports, m_cr.start, m_cr.end, m_crCommands->buttons()[0],
                  m_crCommands->buttons()[1], m_crCommands->buttons()[2]});

    for (ui::PopupComboBox* branch : {m_dr.branch, m_cr.branch})
        ui::onFocusOut(branch, [this, branch] { refreshBranchNo(branch); });
    for (QDateEdit* end : {m_dr.end, m_cr.end})
        ui::onFocusOut(end, [this, end] {
            // The start dates are worked out from the end date as entered, before limitHistory may
            // change it. Setting a date from code is no loss of focus, so the handler does not run
            // again for that change.
            followEndDate(end);
            limitHistory(end);
        });
    ui::onFocusOut(m_cr.from, [this] { pickSupplier(true); });
    ui::onFocusOut(m_cr.to, [this] { pickSupplier(false); });
    // F9 and F6 serve the frame on show (the debtor frame when both are).
    keys()->bindKey(Qt::Key_F9, [this] {
        // The previews guard themselves. The cancels below can throw on an empty report list, so
        // F6 wraps them.
        if (m_fmeDebtors->isVisible()) previewDebtors();
        else if (m_fmeCreditors->isVisible()) previewCreditors();
    });
    keys()->bindKey(Qt::Key_F6, [this] {
        if (m_fmeDebtors->isVisible()) ui::runGuarded([this] { cancelDebtors(); });
        else if (m_fmeCreditors->isVisible()) ui::runGuarded([this] { cancelCreditors(); });
    }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_F1, [] { ShowHelpTopic(QStringLiteral("GLDebtorReports")); }, ui::Gate::Own);
    // Both stay hidden until takeInput picks one; until then F9 and F6 find no visible frame and
    // do nothing.
    m_fmeDebtors->hide();
    m_fmeCreditors->hide();
}

// Makes one frame with its boxes and labels; only names and a few captions differ between the
// ledgers. The frame is a child of the window, so Qt deletes it with the window, and the returned
// struct merely holds pointers.
frmAccDebtorCreditorReports::FrameBoxes frmAccDebtorCreditorReports::build(LedgerFrame which)
{
    const bool debtors = which == LedgerFrame::Debtors;
    FrameBoxes f{};
    f.frame = new QFrame(this);
    f.frame->setObjectName(debtors ? QStringLiteral("fmeDebtors") : QStringLiteral("fmeCreditors"));
    f.frame->setFrameShape(QFrame::StyledPanel);
    f.frame->setGeometry(4, 4, 422, 292);
    f.branch = new ui::PopupComboBox(f.frame);
    f.branch->setObjectName(debtors ? QStringLiteral("cboDrBranchName") : QStringLiteral("cboCrBranchName"));
    f.from = ui::namedEdit(f.frame, debtors ? QStringLiteral("txtAccNoFrom") : QStringLiteral("txtCreditorFrom"), 20);
    f.to = ui::namedEdit(f.frame, debtors ? QStringLiteral("txtAccNoTo") : QStringLiteral("txtCreditorTo"), 20);
    f.reports = new ui::PopupComboBox(f.frame);
    f.reports->setObjectName(debtors ? QStringLiteral("cboDebtorRepName") : QStringLiteral("cboCreditorRepName"));
    f.start = ui::namedDateEdit(f.frame, debtors ? QStringLiteral("dtpDebtorSDate") : QStringLiteral("dtpCreditorSDate"));
    // The debtors' box is plain "dtpEDate", without the ledger in its name as the other three date
    // boxes have it; a search by object name must use it so.
    f.end = ui::namedDateEdit(f.frame, debtors ? QStringLiteral("dtpEDate") : QStringLiteral("dtpCreditorEDate"));
    ui::labelled(f.frame, QStringLiteral("Branch "), debtors ? QStringLiteral("lblDrBranch") : QStringLiteral("lblCrBranch"), f.branch, 8,
                 10, 110, 290);
    ui::labelled(f.frame, debtors ? QStringLiteral("Acc No Fom ") : QStringLiteral("Creditor From "),
                 debtors ? QStringLiteral("lblAccFrom") : QStringLiteral("lblCreditorFrom"), f.from, 8, 40, 110, 160);
    ui::labelled(f.frame, QStringLiteral("To "), debtors ? QStringLiteral("lblAccTo") : QStringLiteral("lblCreditorTo"), f.to, 8, 70,
                 110, 160);
    ui::labelled(f.frame, QStringLiteral("Report Name "), debtors ? QStringLiteral("lblDrRepName") : QStringLiteral("lblCrRepName"),
                 f.reports, 8, 100, 110, 290);
    ui::labelled(f.frame, QStringLiteral("From "), debtors ? QStringLiteral("lblDrFrom") : QStringLiteral("lblCrFrom"), f.start, 8, 130,
                 110, 120);
    ui::labelled(f.frame, QStringLiteral("Reporting Date "), debtors ? QStringLiteral("lblDrTo") : QStringLiteral("lblCrTo"), f.end, 8,
                 160, 110, 120);
    return f;
}

void frmAccDebtorCreditorReports::takeInput(const LedgerReportsOpening& opening)
{
    setWindowTitle(opening.caption);
    // Only the frame about to be shown gets report titles; the other frame's list is left alone.
    const bool debtors = opening.frame == LedgerFrame::Debtors;
    (debtors ? m_dr : m_cr).reports->setItems(opening.titles);
    // One frame at a time: the command's own.
    m_fmeDebtors->setVisible(debtors);
    m_fmeCreditors->setVisible(!debtors);
}

void frmAccDebtorCreditorReports::opened() { ui::runGuarded([this] { load(); }); }

// Fills both frames, whichever is on show. The order matters on failure: without a branch that is
// set up nothing is filled, and an empty branch list throws before the settings and dates are
// loaded.
void frmAccDebtorCreditorReports::load()
{
    if (!reportBranchIsSetUp(session().branch.branchNo)) return;
    const QStringList branches = localBranchNames(db(), session().branch.branchNo);
    m_cr.branch->setItems(branches);
    m_dr.branch->setItems(branches);
    selectFirstLedgerEntry(m_cr.branch);
    selectFirstLedgerEntry(m_dr.branch);
    // Must be loaded before a date is limited, since limitHistory reads maxHistoryDays from it.
    m_settings = loadLedgerReportsSettings(db(), security::GetUserGroupClass());
    m_rate->setItems({QStringLiteral("USD"), QStringLiteral("Rated")});
    // The first entry, USD, also serves when the choice is switched off below: the hidden box
    // keeps it, so request() reports the figures as not rated.
    m_rate->setCurrentIndex(0);
    if (!m_settings.rateChoiceEnabled) {
        m_rate->hide();
        m_rate->setEnabled(false);
        m_rateLabel->hide();
    }
    const QDate today = ledgerReportsToday();
    m_dr.end->setDate(today);
    m_cr.end->setDate(today);
    m_dr.start->setDate(debtors::CalcPeriodStartDate(today));
    m_cr.start->setDate(debtors::CalcPeriodStartDate(today));
}

// With no local branch number the hidden box keeps its old value. Otherwise the local number goes
// in first, so it is what remains if the lookup of the chosen name throws.
void frmAccDebtorCreditorReports::refreshBranchNo(ui::PopupComboBox* branch)
{
    const QString local = session().branch.branchNo;
    if (local.trimmed().isEmpty()) return;
    m_branchNo->setText(local);
    m_branchNo->setText(branchNumberOf(db(), local, branch->currentText()));
}

void frmAccDebtorCreditorReports::limitHistory(QDateEdit* end)
{
    // The box is rewritten with whatever limitEndDate allows, measured against the trading date
    // and not the calendar day used by load.
    end->setDate(limitEndDate(end->date(), m_settings.maxHistoryDays, GetTradingDate().date()));
}

// Sets the start in both frames, whichever end date was left, while the other frame's end date
// stays as it is.
void frmAccDebtorCreditorReports::followEndDate(QDateEdit* end)
{
    const QDate start = debtors::CalcPeriodStartDate(end->date());
    m_dr.start->setDate(start);
    m_cr.start->setDate(start);
}

// Turns the text of a supplier box into a code by way of the search window. For example, picking
// supplier 42 puts "42" in the hidden box and the supplier's name in the visible one. Leaving the
// box again with text in it opens the search again.
void frmAccDebtorCreditorReports::pickSupplier(bool first)
{
    QLineEdit* box = first ? m_cr.from : m_cr.to;
    QLineEdit* code = first ? m_crFrom : m_crTo;
    // The widest bound goes in first, 0 below or 9999999 above. It stands when the box is blank,
    // the search is dismissed or the chosen code is 0.
    code->setText(first ? QStringLiteral("0") : QStringLiteral("9999999"));
    if (box->text().trimmed().isEmpty()) return;
    // Happens before the search opens, so the upper name is gone even when no supplier is then
    // chosen.
    if (first) m_cr.to->clear();
    const std::optional<catalogue::ChosenSupplier> s =
        openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{box->text()});
    if (!s || s->code == 0) return;
    code->setText(QString::number(s->code));
    box->setText(s->name);
}

// Reads the boxes as they stand and fills only the fields of the chosen ledger; the others keep
// their defaults. The start date is left out, because preview derives it from the end date.
LedgerReportRequest frmAccDebtorCreditorReports::request(LedgerFrame which) const
{
    const FrameBoxes& f = which == LedgerFrame::Debtors ? m_dr : m_cr;
    LedgerReportRequest r;
    r.frame = which;
    r.title = f.reports->currentText();
    r.branchNo = m_branchNo->text();
    r.branchName = f.branch->currentText();
    r.endDate = f.end->date();
    if (which == LedgerFrame::Debtors) {
        r.accNoFrom = f.from->text();
        r.accNoTo = f.to->text();
        // Compared in upper case, so the list's "Rated" matches.
        r.rated = m_rate->currentText().toUpper() == QLatin1String("RATED");
        r.statementMessage = m_stmtMsg->text();
    } else {
        r.supplierFromName = f.from->text();
        r.supplierToName = f.to->text();
        r.supplierFromCode = m_crFrom->text();
        r.supplierToCode = m_crTo->text();
    }
    return r;
}

void frmAccDebtorCreditorReports::previewDebtors() { preview(LedgerFrame::Debtors); }

void frmAccDebtorCreditorReports::previewCreditors() { preview(LedgerFrame::Creditors); }

// Works in two guarded stages, checking and collecting first, then running, because their failures
// show different error boxes. `ready` links them: it stays empty when a check returns early or
// something throws, and then the second stage is skipped.
void frmAccDebtorCreditorReports::preview(LedgerFrame which)
{
    const FrameBoxes& f = which == LedgerFrame::Debtors ? m_dr : m_cr;
    ui::BusyPointer busy;
    std::optional<LedgerReportRequest> ready;
    ui::runGuarded([&] {
        if (!reportBranchIsSetUp(session().branch.branchNo)) return;
        // F9 leaves the focus where it is, so the focus-out handlers may not have run for a branch
        // or date just changed. Both are therefore brought up to date here, before the dates are
        // compared and the request is read.
        refreshBranchNo(f.branch);
        limitHistory(f.end);
        // Equal dates are refused too: 1 May to 1 May shows the message. The end date compared is
        // the one already limited.
        if (f.start->date() >= f.end->date()) {
            msgBox(QStringLiteral("Starting date must be earlier than end date"),
                   which == LedgerFrame::Debtors ? QStringLiteral("Debtor Reporting Error") : QStringLiteral("Creditors Reporting Error"),
                   MsgIcon::Warning);
            return;
        }
        ready = request(which);
    });
    if (!ready) return;
    // The runner's own failures show the variant of the box with two blanks.
    ui::runGuarded(
        [&] {
            // The completed ranges and the period's start show in the window
            // before the report runs, and stay when it fails.
            const LedgerReportRequest r = completeLedgerRequest(*ready);
            if (which == LedgerFrame::Debtors) {
                f.from->setText(r.accNoFrom);
                f.to->setText(r.accNoTo);
            } else {
                // Only the hidden codes are written back; the supplier names on show stay as typed
                // or picked.
                m_crFrom->setText(r.supplierFromCode);
                m_crTo->setText(r.supplierToCode);
            }
            // Replaces any start date entered by hand, which so far has served only the comparison
            // above.
            f.start->setDate(ledgerStartDate(r.endDate));
            RunLedgerReport(db(), r);
        },
        ui::ErrorBox::TwoBlanks);
}

// Resets the account range, the report and the end date; the branch, currency and start date are
// not set here. An empty report list throws midway, with the range already cleared but the date
// unchanged.
void frmAccDebtorCreditorReports::cancelDebtors()
{
    m_dr.from->clear();
    m_dr.to->clear();
    selectFirstLedgerEntry(m_dr.reports);
    m_dr.end->setDate(ledgerReportsToday());
    m_dr.from->setFocus();
}

void frmAccDebtorCreditorReports::cancelCreditors()
{
    m_cr.from->clear();
    m_cr.to->clear();
    selectFirstLedgerEntry(m_cr.reports);
    m_cr.end->setDate(ledgerReportsToday());
    // Comes last, so the focus moves only after every reset has succeeded. Leaving this box blank
    // afterwards puts the hidden lower code back to 0 through pickSupplier.
    m_cr.from->setFocus();
}

}  // namespace qm::reports
