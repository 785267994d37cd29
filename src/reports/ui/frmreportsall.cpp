/*
 * Collects a report choice in one window and runs it in two steps. The constructor builds the
 * widgets and connects them, takeInput() fits them to the menu that opened the window, and load()
 * fills in the defaults and m_settings, which the date limit, the product search and the preview
 * rely on. preview() gathers the boxes into a LauncherRequest and leaves the prepared run in
 * m_pending; the timer then calls runPending(), which takes it out and shows it. m_pending and the
 * timer change together, so a later preview replaces one still waiting.
 */
#include "reports/ui/frmreportsall.h"

#include "catalogue/productsearch.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/reportcatalogue.h"
#include "core/session.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "platform/helpviewer.h"
#include "reports/ledgerreports.h"
#include "security/users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qm::reports {

frmReportsAll::frmReportsAll(QWidget* parent) : FormWindow(QStringLiteral("frmReportsAll"), QString(), parent)
{
    setFixedSize(460, 250);
    m_branch = new ui::PopupComboBox(this);
    m_branch->setObjectName(QStringLiteral("cboBranchName"));
    m_branch->setEditable(false);
    ui::labelled(this, QStringLiteral("Branch "), QStringLiteral("lblBranch"), m_branch, 8, 10, 80, 260);
    m_branchNo = ui::namedEdit(this, QStringLiteral("txtBranchNo"));
    m_branchNo->setGeometry(360, 10, 80, 21);
    ui::lockBox(m_branchNo);
    m_from = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    m_to = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblFrom"), m_from, 8, 40, 80, 120);
    ui::labelled(this, QStringLiteral("TO "), QStringLiteral("lblTo"), m_to, 210, 40, 30, 120);
    m_reports = new ui::PopupComboBox(this);
    m_reports->setObjectName(QStringLiteral("cboRepName"));
    m_reports->setEditable(false);
    ui::labelled(this, QStringLiteral("Report "), QStringLiteral("lblReport"), m_reports, 8, 70, 80, 352);
    m_product = ui::namedEdit(this, QStringLiteral("txtProduct"));
    m_productLabel = ui::labelled(this, QStringLiteral("Product "), QStringLiteral("lblProduct"), m_product, 8, 100, 80, 352);
    // These two boxes have no label and are never typed in: enterProduct() writes them, and
    // preview() passes their text on as the product and pack size of the request.
    m_productId = ui::hiddenEdit(this, QStringLiteral("txtProductID"));
    m_packSize = ui::hiddenEdit(this, QStringLiteral("txtPackSize"));
    m_forex = new QCheckBox(QStringLiteral(" Forex Figures"), this);
    m_forex->setObjectName(QStringLiteral("cheUseExchangeFactor"));
    m_forex->setGeometry(92, 130, 200, 21);
    // The product box serves product history alone.
    m_productLabel->hide();
    m_product->hide();
    m_product->setFocusPolicy(Qt::NoFocus);

    // The tab order below takes the buttons by position, so Preview must stay first and Close
    // second.
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Preview (F12)"), QStringLiteral("cmdLoad"), [this] { preview(); }, Qt::Key_F12},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_commands->place(92, 190, 130, 30, 12);
    ui::tabOrder({m_branch, m_from, m_to, m_reports, m_product, m_forex, m_commands->buttons()[0], m_commands->buttons()[1]});

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerRefresh"));
    // Single shot, so one preview() leads to one run; a repeating timer would go on firing with
    // m_pending empty.
    m_timer->setSingleShot(true);
    m_timer->setInterval(1500);
    on(m_timer, &QTimer::timeout, [this] { runPending(); });

    ui::onFocusOut(m_branch, [this] { refreshBranchNo(); });
    ui::onFocusOut(m_from, [this] { limitHistory(m_from); });
    ui::onFocusOut(m_to, [this] { limitHistory(m_to); });
    ui::onKey(m_product, Qt::Key_Return, [this] { enterProduct(); });
    keys()->bindKey(Qt::Key_F1, [] { ShowHelpTopic(QStringLiteral("Reports")); }, ui::Gate::Own);
}

// The date and branch switches are optional: an unset one leaves the box as it stands, while a set
// one enables or disables it. The product box can only be turned on here, which also gives back
// the focus policy that the constructor took away.
void frmReportsAll::takeInput(const ReportsOpening& opening)
{
    setWindowTitle(opening.caption);
    m_section = opening.section;
    m_reports->setItems(opening.titles);
    if (!opening.titles.isEmpty()) m_reports->setCurrentIndex(0);
    if (opening.datesEnabled) {
        m_from->setEnabled(*opening.datesEnabled);
        m_to->setEnabled(*opening.datesEnabled);
    }
    if (opening.branchEnabled) m_branch->setEnabled(*opening.branchEnabled);
    if (opening.showProduct) {
        m_productLabel->show();
        m_product->show();
        m_product->setFocusPolicy(Qt::StrongFocus);
    }
}

void frmReportsAll::opened() { ui::runGuarded([this] { load(); }); }

void frmReportsAll::load()
{
    m_branchNo->setText(QStringLiteral("0"));
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    // Without a set-up branch the window keeps branch number 0, an empty branch list and default
    // settings; preview() makes the same check and stops too.
    if (!reportBranchIsSetUp(session().branch.branchNo)) return;
    const BranchIdentity& branch = session().branch;
    m_branch->setItems(launcherBranchNames(db(), branch.branchNo, branch.name));
    m_branch->setCurrentIndex(0);
    m_settings = loadLauncherSettings(db(), security::GetUserGroupClass());
    m_forex->setChecked(m_settings.useForexFactor);
}

void frmReportsAll::refreshBranchNo()
{
    // "ALL", or a name no branch has, gives the local branch.
    const QString local = session().branch.branchNo;
    if (local.trimmed().isEmpty()) return;
    // The local number goes in before the lookup, so the box still holds a usable number if the
    // query throws.
    m_branchNo->setText(local);
    m_branchNo->setText(branchNumberOf(db(), local, m_branch->currentText()));
}

// Pulls a date back within the history the user's settings allow, counted from the trading date
// and not from the computer's clock. A limit of zero or less means no limit.
void frmReportsAll::limitHistory(QDateEdit* date)
{
    if (m_settings.maxHistoryDays <= 0) return;
    date->setDate(limitToHistory(date->date(), m_settings.maxHistoryDays, GetTradingDate().date()));
}

void frmReportsAll::enterProduct()
{
    if (m_product->text().isEmpty()) return;
    // The search text comes back as one of two things: a refusal to show to the user, or the text
    // to search with. A refusal leaves the product picked earlier in place.
    const auto search = productSearchText(m_product->text(), m_settings.searchByBarcode);
    if (const auto* refused = std::get_if<ProductRefusal>(&search)) {
        msgBox(refused->text, refused->title, MsgIcon::Warning);
        return;
    }
    const auto chosen = openModal(catalogue::kProductSearch, catalogue::ProductSearch{std::get<QString>(search), true});
    // Leaving the search without a choice also drops the product picked earlier, so an old id
    // can't go into the next request.
    if (!chosen) {
        m_productId->setText(QStringLiteral("0"));
        m_packSize->setText(QStringLiteral("0"));
        m_product->clear();
        return;
    }
    m_productId->setText(QString::number(chosen->productCode));
    m_packSize->setText(chosen->packSize);
    if (const auto name = launcherProductName(db(), chosen->productCode)) {
        m_product->setText(*name);
    } else {
        m_productId->setText(QStringLiteral("0"));
        m_product->clear();
    }
    focusNextChild();
}

void frmReportsAll::GetFileNames()
{
    const QString found = GetReportSetting(m_reports->currentText());
    if (!found.isEmpty()) m_reportFileName = found;
}

void frmReportsAll::preview()
{
    if (!reportBranchIsSetUp(session().branch.branchNo)) return;
    ui::BusyPointer busy;
    // Dropped before the new run is prepared: if the preparation throws, no earlier report appears
    // in its place. With a first preview at 0 s and a second at 1 s, the first never shows, and
    // the second shows 1.5 s after its own preparation ends.
    m_pending.reset();
    m_timer->stop();
    const bool costInForex = m_forex->isChecked();
    // Limited again here because preview() can be called without the focus ever having left a date
    // box. It must come before the dates are copied into the request.
    limitHistory(m_from);
    limitHistory(m_to);
    LauncherRequest r;
    r.title = m_reports->currentText();
    r.branchNo = m_branchNo->text();
    r.branchName = m_branch->currentText();
    r.from = m_from->date();
    r.to = m_to->date();
    r.productId = m_productId->text();
    r.packSize = m_packSize->text();
    r.costInForex = costInForex;
    r.tillNo = session().tillNo;
    r.localBranchNo = session().branch.branchNo;
    m_pending = prepareLauncherReport(db(), r, m_settings, m_reportFileName);
    // Started only once m_pending is filled, so the timer finds a run to show.
    m_timer->start();
}

void frmReportsAll::runPending()
{
    if (!m_pending) return;
    // Copied out and cleared before the report runs, so pending() is already empty while it shows,
    // a failed run isn't repeated, and a run prepared in the meantime isn't wiped afterwards.
    const PreparedReport report = *m_pending;
    m_pending.reset();
    ui::BusyPointer busy;
    runLauncherReport(db(), report);
}

}  // namespace qm::reports
