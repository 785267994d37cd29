/*
 * Lets an operator look up a source account, read its statement, and delete a transaction or move
 * it to another account. The work runs across three tabs: a source found on the first loads the
 * statement on the second, F8 there asks for authorisation and opens the third, and Save moves the
 * transaction to the target chosen. Both panels share one layout and one set of helpers, and
 * m_authorised ties a move to its source and, once chosen, its target. After a correction a timer
 * reads the statement again, keeping the operator's row and place.
 */
#include "debtors/ui/frmdebtormanagement.h"

#include "core/ui/nextdocument.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace qm::debtors {

namespace {

const QString kSearchError = QStringLiteral("Account Search Error");
const QString kNotFound = QStringLiteral("Account not found");
const QString kNoRights = QStringLiteral("Your account does not have administrative rights");

// Makes an empty eight-column list for either panel; only the last heading differs. The column
// order must agree with fillList(), and the handlers read the number from column 0 and the surname
// from column 1.
QTableWidget* makeList(QWidget* parent, const QString& name, const QString& lastHeading)
{
    auto* t = new QTableWidget(0, 8, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({"Account No", "Surname", "Firstname", "Title", "Street", "Area", "City", lastHeading});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

// A caption and its read-only box on one line.
QLineEdit* labelledBox(QWidget* parent, const QString& name, const QString& caption, int x, int y)
{
    QLineEdit* e = ui::namedEdit(parent, name);
    e->setReadOnly(true);
    // The label's name comes from the box's: txtTransNo gives lblTransNo.
    ui::labelled(parent, caption, QStringLiteral("lbl") + name.mid(3), e, x, y, 110, 150);
    return e;
}

// The operator's Administration menu is enabled.
bool administrationMenuEnabled()
{
    // The main window may be absent, and then the answer is no.
    MainWindowControls* m = mainWindow(false);
    return m && m->isControlEnabled(QStringLiteral("ctrlAdmin"));
}

}  // namespace

frmDebtorManagement::frmDebtorManagement(QWidget* parent)
    : FormWindow(QStringLiteral("frmDebtorManagement"), QStringLiteral("Debtor Account Management"), parent)
{
    setFixedSize(820, 540);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabAccount"));
    m_tabs->setGeometry(8, 8, 804, 484);

    // Account Details: the source list and the source panel.
    auto* details = new QWidget(this);
    m_source.list = makeList(details, QStringLiteral("dgDebtor"), QStringLiteral("Tel"));
    m_source.list->setGeometry(4, 4, 470, 446);
    buildPanel(details, m_source, QString(), QStringLiteral("     On Hold"), 482, 8);
    m_tabs->addTab(details, QStringLiteral("Account &Details"));

    // Account Statement: the balances, the statement grid and its commands.
    auto* statement = new QWidget(this);
    m_opening = labelledBox(statement, QStringLiteral("txtOpeningBalance"), QStringLiteral(" Opening Balance"), 4, 8);
    m_closing = labelledBox(statement, QStringLiteral("txtClosingBalance"), QStringLiteral(" Closing Balance"), 290, 8);
    m_statement = new QTableWidget(0, 8, statement);
    m_statement->setObjectName(QStringLiteral("dgAccountTrans"));
    m_statement->setGeometry(4, 36, 790, 378);
    m_statement->setHorizontalHeaderLabels({"Date", "Trans No", "Doc No", "Description", "Packsize", "Invoice", "Receipt", ""});
    // Columns 2 and 7 carry the document number and the rate; they are filled with each line but
    // not shown.
    m_statement->setColumnHidden(2, true);
    m_statement->setColumnHidden(7, true);
    m_statement->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statement->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_statement->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    // The design's widths, the least each column takes: every date and
    // amount shows whole, the description gives way.
    const int statementTwips[] = {1200, 1200, 0, 3200, 1200, 2000, 2000, 0};
    ui::setColumnTwips(m_statement, statementTwips);
    ui::keepColumnsWhole(m_statement, 3);
    // Their keys work from every page.
    m_statementCommands = std::make_unique<ui::CommandRow>(this, statement, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh (F12)"), QStringLiteral("cmdRefresh"), [this] { refresh(); }, Qt::Key_F12, true},
        {QStringLiteral("&Transfer (F8)"), QStringLiteral("cmdTransfer"), [this] { transfer(); }, Qt::Key_F8, true},
    });
    m_statementCommands->place(4, 422, 120, 27, 8);
    m_tabs->addTab(statement, QStringLiteral("&Account Statement"));

    // Transfer Transactions: the transaction, the target list and panel, Save.
    auto* transferPage = new QWidget(this);
    m_transNo = labelledBox(transferPage, QStringLiteral("txtTransNo"), QStringLiteral(" Transaction No"), 4, 8);
    m_target.list = makeList(transferPage, QStringLiteral("dgDebtor2"), QStringLiteral("Telephone"));
    m_target.list->setGeometry(4, 36, 440, 378);
    auto* frame = new QGroupBox(QStringLiteral("Transfer to this Account"), transferPage);
    frame->setObjectName(QStringLiteral("fmeNewAcc"));
    frame->setGeometry(452, 36, 342, 378);
    buildPanel(frame, m_target, QStringLiteral("2"), QStringLiteral("On Hold"), 8, 22);
    // Save checks for itself whether it is available, so F2 runs it from every page.
    m_transferCommands = std::make_unique<ui::CommandRow>(this, transferPage, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdProcess"), [this] { save(); }, Qt::Key_F2, true},
    });
    m_transferCommands->place(4, 422, 120, 27, 8);
    m_save = m_transferCommands->button(QStringLiteral("cmdProcess"));
    // Disabled until testSave() finds two different accounts in the panels.
    m_save->setEnabled(false);
    m_tabs->addTab(transferPage, QStringLiteral("Trans&fer Transactions"));

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(8, 502, 120, 28, 8);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    // Single-shot, and start() on a running timer begins the wait again, so two corrections made
    // within 2.5 seconds lead to one reading of the statement, 2.5 seconds after the second.
    m_timer->setInterval(2500);
    m_timer->setSingleShot(true);
    on(m_timer, &QTimer::timeout, [this] { afterCorrection(); });

    ui::onLeaving(m_source.edit("txtAccountNo"), [this] { return sourceNumberLeft(); });
    ui::onLeaving(m_source.edit("txtSurname"), [this] { return sourceSurnameLeft(); });
    ui::onLeaving(m_target.edit("txtAccountNo"), [this] { return targetNumberLeft(); });
    ui::onLeaving(m_target.edit("txtSurname"), [this] { return targetSurnameLeft(); });
    on(m_source.list, &QTableWidget::cellDoubleClicked, [this] { sourceListChosen(); });
    on(m_target.list, &QTableWidget::cellDoubleClicked, [this] { targetListChosen(); });
    // Enter in a list chooses its row; Delete in the statement deletes.
    ui::onKey(m_source.list, Qt::Key_Return, [this] { sourceListChosen(); });
    ui::onKey(m_target.list, Qt::Key_Return, [this] { targetListChosen(); });
    ui::onKey(m_statement, Qt::Key_Delete, [this] { deleteCurrent(); });
    installHelpKey(this, QStringLiteral("Debtors"));

    // Chains a panel's boxes in one tab order after the given first widget. The hidden account id
    // is left out.
    auto panelOrder = [](const Panel& p, QWidget* first) {
        ui::tabOrder({first, p.edit("txtAccountNo"), p.edit("txtFirstName"), p.edit("txtSurname"), p.edit("txtIDNo"), p.title,
                      p.edit("txtStreet"), p.edit("txtArea"), p.edit("txtCity"), p.edit("txtTel"), p.edit("txtEmail"),
                      p.edit("txtCreditLimit"), p.onHold});
    };
    panelOrder(m_source, m_source.list);
    ui::tabOrder({m_opening, m_closing, m_statement, m_statementCommands->buttons()[0], m_statementCommands->buttons()[1]});
    ui::tabOrder({m_transNo, m_target.list});
    panelOrder(m_target, m_target.list);
    // Joins the end of the target panel to Save, continuing the chain panelOrder() has just laid.
    ui::tabOrder({m_target.onHold, m_save});
    // These need the Save button and the transaction box to exist already, as clearing a panel
    // disables the one and withdrawing the authorisation empties the other.
    ClearSourceAccount();
    ClearTargetAccount();
    // The first step is the account number: the keys are there as it opens.
    m_source.edit("txtAccountNo")->setFocus();
}

// Builds one account panel inside parent. Widgets are named with the suffix but stored in the map
// without it, so the target's surname box is called txtSurname2 yet is reached as
// edit("txtSurname"), and the same helpers serve both panels.
void frmDebtorManagement::buildPanel(QWidget* parent, Panel& p, const QString& suffix, const QString& onHoldCaption, int x, int y)
{
    int row = 0;
    auto place = [&](QWidget* w, const QString& caption) {
        // Rows are 26 pixels apart from y: with y = 8 the account number stands at 8 and the first
        // name at 34.
        const int top = y + row++ * 26;
        // A null caption, not merely an empty one, means no label: the check box carries its own
        // text and lines up with the boxes.
        if (caption.isNull()) w->setGeometry(x + 100, top, 210, 21);
        else ui::labelled(parent, caption, QStringLiteral("lbl") + w->objectName().mid(3), w, x, top, 96, 210);
    };
    auto add = [&](const char* name, const char* caption) {
        QLineEdit* e = ui::namedEdit(parent, QString::fromLatin1(name) + suffix);
        p.edits.insert(QString::fromLatin1(name), e);
        if (caption) place(e, QString::fromLatin1(caption));
        return e;
    };
    add("txtAccountNo", "Account No");
    // With no caption it is not placed, so it takes up no row.
    add("txtAccountID", nullptr)->setVisible(false);
    add("txtFirstName", "First Name");
    add("txtSurname", "Surname");
    add("txtIDNo", "National ID");
    p.title = new QComboBox(parent);
    p.title->setObjectName(QStringLiteral("cboTitle") + suffix);
    p.title->setEditable(true);
    p.title->addItems({"Mr", "Mrs", "Ms", "Miss", "Dr", "Prof"});
    place(p.title, QStringLiteral("Title"));
    add("txtStreet", "Street");
    add("txtArea", "Area");
    add("txtCity", "City");
    add("txtTel", "Telephone");
    add("txtEmail", "Email");
    add("txtCreditLimit", "Credit Limit");
    p.onHold = new QCheckBox(onHoldCaption, parent);
    p.onHold->setObjectName(QStringLiteral("chkOnHold") + suffix);
    place(p.onHold, QString());
}

// Shows an account in a panel and marks the panel as found. keepSurname leaves the surname box
// alone for a caller that sets it itself, as sourceSurnameLeft() does.
void frmDebtorManagement::fillPanel(Panel& p, const ManagedAccount& a, bool keepSurname)
{
    p.edit("txtAccountNo")->setText(a.accountNo);
    p.edit("txtAccountID")->setText(QString::number(a.accountId));
    p.edit("txtFirstName")->setText(a.firstName);
    if (!keepSurname) p.edit("txtSurname")->setText(a.surname);
    p.edit("txtIDNo")->setText(a.idNo);
    p.title->setCurrentText(a.title);
    p.edit("txtStreet")->setText(a.street);
    p.edit("txtArea")->setText(a.area);
    p.edit("txtCity")->setText(a.city);
    p.edit("txtTel")->setText(a.tel);
    p.edit("txtEmail")->setText(a.email);
    p.edit("txtCreditLimit")->setText(fmt::money(a.creditLimit));
    p.onHold->setChecked(a.onHold);
    p.found = true;
    // Applies to the target panel alone, told apart by its address. If F8 was pressed with no
    // target, targetId is 0: choosing account 12 sets it to 12, choosing 12 again changes nothing,
    // and choosing 15 withdraws the authorisation.
    if (&p == &m_target && m_authorised) {
        // The first target chosen under an authorisation is part of it; choosing another withdraws it.
        if (m_authorised->targetId == 0) m_authorised->targetId = a.accountId;
        else if (m_authorised->targetId != a.accountId) withdrawAuthorisation();
    }
    testSave();
}

// Empties a panel and marks it as not found. Save can be disabled without asking testSave(), since
// it needs both panels found.
void frmDebtorManagement::clearPanel(Panel& p)
{
    for (QLineEdit* e : p.edits) e->clear();
    // The id must hold a number and not be blank: readStatement() raises a type mismatch when it
    // cannot convert it.
    p.edit("txtAccountID")->setText(QStringLiteral("0"));
    p.title->setCurrentText(QString());
    p.onHold->setChecked(false);
    p.edit("txtCreditLimit")->setText(QStringLiteral("0.00"));
    p.edit("txtCreditLimit")->selectAll();
    p.found = false;
    m_save->setEnabled(false);
}

// An authorisation belongs to one source account, so clearing the source ends it in every case.
void frmDebtorManagement::ClearSourceAccount()
{
    clearPanel(m_source);
    withdrawAuthorisation();
}

void frmDebtorManagement::ClearTargetAccount()
{
    clearPanel(m_target);
    // An authorisation still waiting for its target (targetId 0) survives, so a mistyped target
    // number does not send the operator back to F8.
    if (m_authorised && m_authorised->targetId != 0) withdrawAuthorisation();
}

// The authorisation and the transaction number on the transfer page go together, so that the page
// does not show a move that is no longer allowed.
void frmDebtorManagement::withdrawAuthorisation()
{
    m_authorised.reset();
    m_transNo->clear();
}

// Save needs both accounts found and their numbers to differ, as a move from an account to itself
// has no meaning. It does not look at the authorisation; save() tests that when pressed.
void frmDebtorManagement::testSave()
{
    m_save->setEnabled(m_source.found && m_target.found
                       && m_source.edit("txtAccountNo")->text() != m_target.edit("txtAccountNo")->text());
}

bool frmDebtorManagement::saveEnabled() const { return m_save->isEnabled(); }

// Lists the accounts for a surname and makes the first row current. Called again, it replaces the
// rows, and setItem() hands each cell to the table, which deletes the one it held before.
void frmDebtorManagement::fillList(QTableWidget* list, const QString& surname)
{
    const QList<ManagedListRow> rows = listBySurname(db(), surname);
    list->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const ManagedListRow& r = rows[i];
        const QStringList cells{r.accountNo, r.surname, r.firstName, r.title, r.street, r.area, r.city, r.tel};
        for (int c = 0; c < cells.size(); ++c) list->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    if (!rows.isEmpty()) list->setCurrentCell(0, 0);
}

// Runs as the operator leaves the source number. An empty box passes the keys to the surname as
// the other way to search; a number found fills the panel and brings up its statement.
ui::Leave frmDebtorManagement::sourceNumberLeft()
{
    const QString typed = m_source.edit("txtAccountNo")->text();
    if (typed.isEmpty()) {
        m_source.edit("txtSurname")->setFocus();
        return ui::Leave::Taken;
    }
    std::optional<ManagedAccount> a;
    // Whether the Administration menu is enabled goes into the look-up, which can answer
    // AccessDenied. That answer is handled before the test for an account, so it gets its own
    // message.
    const SourceLookup r = findSourceAccount(db(), typed, administrationMenuEnabled(), a);
    // Whatever the look-up found, an authorisation given for the account shown before must not
    // carry over.
    withdrawAuthorisation();
    if (r == SourceLookup::AccessDenied) {
        msgBox(QStringLiteral("Access Denied"), kSearchError, MsgIcon::Warning);
        ClearSourceAccount();
        return ui::refusedMovingOn();
    }
    if (!a) {
        ClearSourceAccount();
        msgBox(kNotFound, kSearchError, MsgIcon::Warning);
        // The id is 0 again by now, so the grid is refilled for that id and not left on the
        // account shown before.
        LoadAccountTransactions();
        return ui::refusedTo(m_source.edit("txtSurname"));
    }
    fillPanel(m_source, *a);
    LoadAccountTransactions();
    return ui::Leave::Taken;
}

// Searches by surname: the list gets the matching rows and the panel the first account. An empty
// box is simply passed, leaving the panel as it is.
ui::Leave frmDebtorManagement::sourceSurnameLeft()
{
    const QString surname = m_source.edit("txtSurname")->text();
    if (surname.isEmpty()) return ui::Leave::Taken;
    fillList(m_source.list, surname);
    withdrawAuthorisation();
    const auto a = firstBySurname(db(), surname);
    if (!a) {
        ClearSourceAccount();
        msgBox(kNotFound, kSearchError, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    fillPanel(m_source, *a, true);
    // The panel was filled with the typed surname kept, so the full surname is now taken from
    // column 1 of the current row. The row is tested first because item() gives null where there
    // is no cell.
    if (m_source.list->rowCount() > 0 && m_source.list->currentRow() >= 0)
        m_source.edit("txtSurname")->setText(m_source.list->item(m_source.list->currentRow(), 1)->text());
    LoadAccountTransactions();
    return ui::Leave::Taken;
}

void frmDebtorManagement::sourceListChosen()
{
    const int row = m_source.list->currentRow();
    // An empty list has no current row, which Qt reports as -1.
    if (row < 0) return;
    const QString no = m_source.list->item(row, 0)->text();
    m_source.edit("txtAccountNo")->setText(no);
    // Withdrawn before the panel changes, as the authorisation was for the earlier source.
    withdrawAuthorisation();
    if (const auto a = findOrdinaryAccount(db(), no)) fillPanel(m_source, *a);
    LoadAccountTransactions();
}

// The target's counterpart of sourceNumberLeft(). It uses the ordinary look-up with no
// administration test, and leaves the statement alone, since that belongs to the source account.
ui::Leave frmDebtorManagement::targetNumberLeft()
{
    const QString typed = m_target.edit("txtAccountNo")->text();
    if (typed.isEmpty()) {
        m_target.edit("txtSurname")->setFocus();
        return ui::Leave::Taken;
    }
    if (const auto a = findOrdinaryAccount(db(), typed)) {
        fillPanel(m_target, *a);
        return ui::Leave::Taken;
    }
    ClearTargetAccount();
    msgBox(kNotFound, kSearchError, MsgIcon::Warning);
    return ui::refusedTo(m_target.edit("txtSurname"));
}

// Lists the matches and puts the first account in the target panel. fillPanel() then ties that
// account to a waiting authorisation or withdraws one given for another target.
ui::Leave frmDebtorManagement::targetSurnameLeft()
{
    const QString surname = m_target.edit("txtSurname")->text();
    if (surname.isEmpty()) return ui::Leave::Taken;
    fillList(m_target.list, surname);
    if (const auto a = firstBySurname(db(), surname)) {
        fillPanel(m_target, *a);
        return ui::Leave::Taken;
    }
    ClearTargetAccount();
    msgBox(kNotFound, kSearchError, MsgIcon::Warning);
    return ui::refusedMovingOn();
}

// Takes the number from column 0 of the current row and looks the account up afresh, so the panel
// shows the stored record and not the list's copy.
void frmDebtorManagement::targetListChosen()
{
    const int row = m_target.list->currentRow();
    if (row < 0) return;
    const QString no = m_target.list->item(row, 0)->text();
    m_target.edit("txtAccountNo")->setText(no);
    if (const auto a = findOrdinaryAccount(db(), no)) fillPanel(m_target, *a);
}

// Reads the statement, then shows its tab with the keys in the grid, so F8 and Delete can act at
// once. Tab 0 is the account, 1 the statement and 2 the transfer.
void frmDebtorManagement::LoadAccountTransactions()
{
    readStatement();
    m_tabs->setCurrentIndex(1);
    m_statement->setFocus();
}

// Fills the balances and the grid from the source account's id without touching the tab or the
// focus. m_lines is replaced together with the rows, and row i of the grid must stay line i of
// m_lines, because currentLine() uses the row as an index.
void frmDebtorManagement::readStatement()
{
    bool ok = false;
    const int id = m_source.edit("txtAccountID")->text().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    // The qualified name reaches the free function; unqualified, the member of the same name would
    // be found instead.
    const AccountStatement st = debtors::LoadAccountTransactions(db(), id);
    m_lines = st.lines;
    m_opening->setText(fmt::money(st.opening));
    m_closing->setText(fmt::money(st.closing));
    m_statement->setRowCount(int(st.lines.size()));
    auto amount = [](Money m) {
        // A zero amount is left blank, so an invoice line with no receipt shows a figure in one
        // column only.
        auto* item = new QTableWidgetItem(m.isZero() ? QString() : fmt::money(m));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int i = 0; i < st.lines.size(); ++i) {
        const StatementLine& l = st.lines[i];
        m_statement->setItem(i, 0, new QTableWidgetItem(fmt::date(l.date)));
        m_statement->setItem(i, 1, new QTableWidgetItem(QString::number(l.transNo)));
        m_statement->setItem(i, 2, new QTableWidgetItem(QString::number(l.docNo)));
        m_statement->setItem(i, 3, new QTableWidgetItem(l.description));
        m_statement->setItem(i, 4, new QTableWidgetItem(l.packSize));
        m_statement->setItem(i, 5, amount(l.invoice));
        m_statement->setItem(i, 6, amount(l.receipt));
        m_statement->setItem(i, 7, new QTableWidgetItem(l.rate.toString()));
    }
    if (m_statement->rowCount() > 0) m_statement->setCurrentCell(0, 0);
}

void frmDebtorManagement::refresh() { LoadAccountTransactions(); }

// Prepares a move of the current transaction: refuses a branch's document, passes the
// administrator gate, obtains the authorisation and opens the transfer page. Nothing is moved
// until save().
void frmDebtorManagement::transfer()
{
    // The transaction is the one current as F8 was pressed: the statement
    // may be read again while the authorisation is asked (the timer after
    // the last correction), which sets its current row back to the first.
    const std::optional<StatementLine> chosen = currentLine();
    if (refusedAsABranchs(chosen)) return;
    if (!passGate(Gate::AdministratorSilent)) {
        withdrawAuthorisation();
        m_transNo->setText(QStringLiteral("0"));
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        return;
    }
    // Reached with no line when the statement is empty; the rights are tested first, so an
    // operator without them gets that message instead.
    if (!chosen) throw AppError::typeMismatch();
    const qint64 transNo = chosen->transNo;
    const int sourceId = m_source.edit("txtAccountID")->text().toInt();
    m_authorised = authoriseMove(db(), transNo, sourceId);
    // A target already in the panel is tied to the authorisation now, as fillPanel() only does so
    // when an account is chosen later. With none found, targetId is left for fillPanel() to set.
    if (m_authorised && m_target.found) m_authorised->targetId = m_target.edit("txtAccountID")->text().toInt();
    m_transNo->setText(QString::number(transNo));
    // The box still shows the target of the move before: a number typed
    // replaces it rather than running on after it.
    ui::focusSelected(m_target.edit("txtAccountNo"));
    m_tabs->setCurrentIndex(2);
}

// Moves the authorised transaction to the target account. F2 works from every tab, so the button's
// state is tested here first.
void frmDebtorManagement::save()
{
    if (!m_save->isEnabled()) return;
    // Declined, the move is given again only on purpose: an Enter typed on
    // answers No.
    if (!ui::askToGoOn(this, QStringLiteral("Are you sure you want to\rtransfer this transaction"), QStringLiteral("Bebt Transfer"))) return;
    // Shared by the refused and the attempted move. Clearing both found marks keeps Save disabled
    // until source and target are looked up again, so a second F2 cannot repeat the move. The
    // boxes keep their text.
    auto finish = [this] {
        m_source.found = false;
        m_target.found = false;
        m_save->setEnabled(false);
        const QString surname = m_source.edit("txtSurname")->text();
        if (!surname.isEmpty()) fillList(m_source.list, surname);
        m_timer->start();
        withdrawAuthorisation();
        noteKeysAtCorrection();
    };
    // The authorisation must exist and must name the source now in the panel; one given for
    // account 7 does not serve when the panel shows account 9.
    if (!m_authorised || m_authorised->sourceId != m_source.edit("txtAccountID")->text().toInt()) {
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        finish();
        return;
    }
    m_progress.report(QStringLiteral("Debtor Management"), 0);
    // The window is set back for the next move whether or not this one went through.
    ui::runGuarded([this] {
        const CorrectionResult r = moveTransaction(db(), *m_authorised, m_target.edit("txtAccountID")->text().toInt());
        if (r.refused) {
            m_progress.hide();
            // Returning here leaves only the guarded block, so finish() still runs after a
            // refusal.
            r.refused->show();
            return;
        }
        m_progress.report(QStringLiteral("Debtor Management"), 100);
    });
    finish();
}

// Deletes the current transaction of the source account. The order is operator class, branch
// refusal, question, then administrator gate, and a stop at any of them leaves the books
// untouched.
void frmDebtorManagement::deleteCurrent()
{
    // Classes up to 2 go on; class 3 and above stop here.
    if (operatorClass() > 2) {
        msgBox(QStringLiteral("User Account not allowed to make Account Deletions"), QStringLiteral("Debtor Management Error"),
               MsgIcon::Warning);
        return;
    }
    // The transaction is the one current as Delete was pressed, as with F8:
    // the statement may be read again while the question is up.
    const std::optional<StatementLine> chosen = currentLine();
    if (refusedAsABranchs(chosen)) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to \rdelete this transaction"), QStringLiteral("Debt management"))) return;
    if (!passGate(Gate::AdministratorSilent)) {
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        return;
    }
    // With an empty statement the question is still asked, and the missing line shows up only at
    // this point.
    if (!chosen) throw AppError::typeMismatch();
    const qint64 transNo = chosen->transNo;
    m_progress.report(QStringLiteral("Deleting Debtor Transaction"), 30);
    const CorrectionResult r = deleteTransaction(db(), transNo, m_source.edit("txtAccountID")->text().toInt());
    if (r.refused) {
        m_progress.hide();
        r.refused->show();
    } else {
        m_progress.report(QStringLiteral("Deleting Debtor Transaction"), 100);
    }
    // The statement read again either way (after a refusal, as the period now stands).
    m_timer->start();
    noteKeysAtCorrection();
}

// Records the focused widget, its text if it is a line edit, and the tab, for
// keysMovedOnSinceCorrection() to compare when the timer runs out.
void frmDebtorManagement::noteKeysAtCorrection()
{
    m_keysAtCorrection = focusWidget();
    auto* box = qobject_cast<QLineEdit*>(focusWidget());
    m_textAtCorrection = box ? box->text() : QString();
    m_pageAtCorrection = m_tabs->currentIndex();
}

// True once the operator has changed widget or tab, or typed in the same box: "10" at the
// correction and "104" now counts as moved on. In a widget that is not a line edit, only the focus
// and the tab are compared.
bool frmDebtorManagement::keysMovedOnSinceCorrection() const
{
    if (focusWidget() != m_keysAtCorrection.data() || m_tabs->currentIndex() != m_pageAtCorrection) return true;
    auto* box = qobject_cast<QLineEdit*>(focusWidget());
    return box && box->text() != m_textAtCorrection;
}

void frmDebtorManagement::afterCorrection()
{
    m_timer->stop();
    m_progress.hide();
    // Read again as the books now stand, with the row the operator has
    // chosen since still the current one (F8 and Delete act on it). The
    // statement is brought forward with the keys in it, as every reading
    // does, only while the keys are where the correction left them: an
    // operator who has gone on meanwhile (the next account number typed)
    // keeps them where they are.
    const std::optional<StatementLine> chosen = currentLine();
    if (keysMovedOnSinceCorrection())
        readStatement();
    else
        LoadAccountTransactions();
    if (!chosen) return;
    // The line is found by transaction and branch number, not by row, since rows shift: with row 3
    // deleted, the line that was on row 5 is now on row 4. If the line itself has gone, the first
    // row set by readStatement() stays current.
    for (int r = 0; r < m_lines.size() && r < m_statement->rowCount(); ++r)
        if (m_lines[r].transNo == chosen->transNo && m_lines[r].branchNo == chosen->branchNo) {
            m_statement->setCurrentCell(r, 0);
            return;
        }
}

// Shows the refusal for a branch's document and returns true if there was one. No line gives
// false, so callers must still test for a missing line themselves.
bool frmDebtorManagement::refusedAsABranchs(const std::optional<StatementLine>& line) const
{
    const auto refusal = line ? branchDocumentRefusal(*line) : std::nullopt;
    if (refusal) refusal->show();
    return refusal.has_value();
}

// Returns a copy, so the caller keeps its line even if the statement is read again meanwhile. A
// row of -1, or one beyond m_lines, gives no line.
std::optional<StatementLine> frmDebtorManagement::currentLine() const
{
    const int row = m_statement->currentRow();
    if (row < 0 || row >= m_lines.size()) return std::nullopt;
    return m_lines[row];
}

}  // namespace qm::debtors
