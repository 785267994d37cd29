#include "debtors/ui/frmdebtormanagement.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/mainwindow.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/windows.h"
#include "debtors/smsmessaging.h"
#include "core/ui/kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::debtors {

namespace {

const QString kSearchError = QStringLiteral("Account Search Error");
const QString kNotFound = QStringLiteral("Account not found");
const QString kNoRights = QStringLiteral("Your account does not have administrative rights");

QTableWidget* makeList(QWidget* parent, const QString& name, const QString& lastHeading)
{
    auto* t = new QTableWidget(0, 8, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({"Account No", "Surname", "Firstname", "Title", "Street", "Area", "City", lastHeading});
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

QLineEdit* addEdit(QWidget* parent, QFormLayout* form, const QString& name, const QString& caption)
{
    QLineEdit* e = ui::namedEdit(parent, name);
    form->addRow(caption, e);
    return e;
}

// The operator's Administration menu is enabled.
bool administrationMenuEnabled()
{
    MainWindowControls* m = mainWindow(false);
    return m && m->isControlEnabled(QStringLiteral("ctrlAdmin"));
}

void buildPanel(QWidget* parent, QFormLayout* form, frmDebtorManagement::Panel& p, const QString& suffix, const QString& onHoldCaption)
{
    auto add = [&](const char* name, const char* caption) {
        QLineEdit* e = addEdit(parent, form, QString::fromLatin1(name) + suffix, QString::fromLatin1(caption));
        p.edits.insert(QString::fromLatin1(name), e);
        return e;
    };
    add("txtAccountNo", "Account No");
    add("txtAccountID", "")->setVisible(false);
    add("txtFirstName", "First Name");
    add("txtSurname", "Surname");
    add("txtIDNo", "National ID");
    p.title = new QComboBox(parent);
    p.title->setObjectName(QStringLiteral("cboTitle") + suffix);
    p.title->setEditable(true);
    p.title->addItems({"Mr", "Mrs", "Ms", "Miss", "Dr", "Prof"});
    form->addRow(QStringLiteral("Title"), p.title);
    add("txtStreet", "Street");
    add("txtArea", "Area");
    add("txtCity", "City");
    add("txtTel", "Telephone");
    add("txtEmail", "Email");
    add("txtCreditLimit", "Credit Limit");
    p.onHold = new QCheckBox(onHoldCaption, parent);
    p.onHold->setObjectName(QStringLiteral("chkOnHold") + suffix);
    form->addRow(QString(), p.onHold);
}

}  // namespace

frmDebtorManagement::frmDebtorManagement(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDebtorManagement"));
    setWindowTitle(QStringLiteral("Debtor Account Management"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabAccount"));
    layout->addWidget(m_tabs);

    auto* details = new QWidget;
    auto* dl = new QHBoxLayout(details);
    m_source.list = makeList(details, QStringLiteral("dgDebtor"), QStringLiteral("Tel"));
    dl->addWidget(m_source.list, 2);
    auto* sf = new QFormLayout;
    dl->addLayout(sf, 1);
    buildPanel(details, sf, m_source, QString(), QStringLiteral("     On Hold"));
    m_tabs->addTab(details, QStringLiteral("Account &Details"));

    auto* statement = new QWidget;
    auto* stl = new QVBoxLayout(statement);
    auto* bals = new QFormLayout;
    m_opening = addEdit(statement, bals, QStringLiteral("txtOpeningBalance"), QStringLiteral(" Opening Balance"));
    m_closing = addEdit(statement, bals, QStringLiteral("txtClosingBalance"), QStringLiteral(" Closing Balance"));
    m_opening->setReadOnly(true);
    m_closing->setReadOnly(true);
    stl->addLayout(bals);
    m_statement = new QTableWidget(0, 8, statement);
    m_statement->setObjectName(QStringLiteral("dgAccountTrans"));
    m_statement->setHorizontalHeaderLabels({"Date", "Trans No", "Doc No", "Description", "Packsize", "Invoice", "Receipt", ""});
    m_statement->setColumnHidden(2, true);
    m_statement->setColumnHidden(7, true);
    m_statement->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statement->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_statement->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    m_statement->setColumnWidth(0, 60);
    m_statement->setColumnWidth(1, 60);
    m_statement->setColumnWidth(3, 160);
    m_statement->setColumnWidth(4, 60);
    m_statement->setColumnWidth(5, 100);
    m_statement->setColumnWidth(6, 100);
    stl->addWidget(m_statement);
    auto* sb = new QHBoxLayout;
    auto* refreshButton = ui::namedButton(statement, QStringLiteral("&Refresh (F12)"), QStringLiteral("cmdRefresh"), false);
    auto* transferButton = ui::namedButton(statement, QStringLiteral("&Transfer (F8)"), QStringLiteral("cmdTransfer"), false);
    sb->addWidget(refreshButton);
    sb->addWidget(transferButton);
    stl->addLayout(sb);
    m_tabs->addTab(statement, QStringLiteral("&Account Statement"));

    auto* transferPage = new QWidget;
    auto* tl = new QVBoxLayout(transferPage);
    auto* tf = new QFormLayout;
    m_transNo = addEdit(transferPage, tf, QStringLiteral("txtTransNo"), QStringLiteral(" Transaction No"));
    m_transNo->setReadOnly(true);  // filled by an authorised Transfer only
    tl->addLayout(tf);
    auto* th = new QHBoxLayout;
    m_target.list = makeList(transferPage, QStringLiteral("dgDebtor2"), QStringLiteral("Telephone"));
    th->addWidget(m_target.list, 2);
    auto* frame = new QGroupBox(QStringLiteral("Transfer to this Account"), transferPage);
    frame->setObjectName(QStringLiteral("fmeNewAcc"));
    auto* ff = new QFormLayout(frame);
    buildPanel(frame, ff, m_target, QStringLiteral("2"), QStringLiteral("On Hold"));
    th->addWidget(frame, 1);
    tl->addLayout(th);
    m_save = ui::namedButton(transferPage, QStringLiteral("&Save (F2)"), QStringLiteral("cmdProcess"), false);
    m_save->setEnabled(false);
    tl->addWidget(m_save);
    m_tabs->addTab(transferPage, QStringLiteral("Trans&fer Transactions"));

    auto* close = ui::namedButton(this, QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), false);
    layout->addWidget(close);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(2500);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { ui::runGuarded([this] { afterCorrection(); }); });

    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(refreshButton, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { refresh(); }); });
    connect(transferButton, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { transfer(); }); });
    connect(m_save, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { save(); }); });
    ui::onFocusOut(m_source.edit("txtAccountNo"), [this] { sourceNumberLeft(); });
    ui::onFocusOut(m_source.edit("txtSurname"), [this] { sourceSurnameLeft(); });
    ui::onFocusOut(m_target.edit("txtAccountNo"), [this] { targetNumberLeft(); });
    ui::onFocusOut(m_target.edit("txtSurname"), [this] { targetSurnameLeft(); });
    connect(m_source.list, &QTableWidget::cellDoubleClicked, this, [this] { ui::runGuarded([this] { sourceListChosen(); }); });
    connect(m_target.list, &QTableWidget::cellDoubleClicked, this, [this] { ui::runGuarded([this] { targetListChosen(); }); });

    installEnterAsTab(this, false);
    {
        ui::WindowKeys* keys = ui::WindowKeys::of(this);
        keys->bindKey(Qt::Key_F2, [this] { if (m_save->isEnabled()) save(); });
        keys->bindKey(Qt::Key_F8, [this] { transfer(); });
        keys->bindKey(Qt::Key_F12, [this] { refresh(); });
        keys->bindKey(Qt::Key_F7, [this] { this->close(); });
        keys->bindKey(Qt::Key_Escape, [this] { this->close(); });
    }
    installHelpKey(this, QStringLiteral("Debtors"));
    // Enter in a list chooses its row; Delete in the statement deletes.
    ui::onKey(m_source.list, Qt::Key_Return, [this] { sourceListChosen(); });
    ui::onKey(m_target.list, Qt::Key_Return, [this] { targetListChosen(); });
    ui::onKey(m_statement, Qt::Key_Delete, [this] { deleteCurrent(); });
    ClearSourceAccount();
    ClearTargetAccount();
}

void frmDebtorManagement::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
}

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
    (&p == &m_source ? g().SourceAccountFound : g().TargetAccountFound) = true;
    if (&p == &m_target && m_authorised) {
        // The first target chosen under an authorisation is part of it; choosing another withdraws it.
        if (m_authorised->targetId == 0) m_authorised->targetId = a.accountId;
        else if (m_authorised->targetId != a.accountId) withdrawAuthorisation();
    }
    testSave();
}

void frmDebtorManagement::clearPanel(Panel& p)
{
    for (QLineEdit* e : p.edits) e->clear();
    p.edit("txtAccountID")->setText(QStringLiteral("0"));
    p.title->setCurrentText(QString());
    p.onHold->setChecked(false);
    p.edit("txtCreditLimit")->setText(QStringLiteral("0.00"));
    p.edit("txtCreditLimit")->selectAll();
    (&p == &m_source ? g().SourceAccountFound : g().TargetAccountFound) = false;
    m_save->setEnabled(false);
}

void frmDebtorManagement::ClearSourceAccount()
{
    clearPanel(m_source);
    withdrawAuthorisation();
}

void frmDebtorManagement::ClearTargetAccount()
{
    clearPanel(m_target);
    if (m_authorised && m_authorised->targetId != 0) withdrawAuthorisation();
}

void frmDebtorManagement::withdrawAuthorisation()
{
    m_authorised.reset();
    m_transNo->clear();
}

void frmDebtorManagement::testSave()
{
    m_save->setEnabled(g().SourceAccountFound && g().TargetAccountFound
                       && m_source.edit("txtAccountNo")->text() != m_target.edit("txtAccountNo")->text());
}

bool frmDebtorManagement::saveEnabled() const { return m_save->isEnabled(); }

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

void frmDebtorManagement::sourceNumberLeft()
{
    const QString typed = m_source.edit("txtAccountNo")->text();
    if (typed.isEmpty()) {
        m_source.edit("txtSurname")->setFocus();
        return;
    }
    std::optional<ManagedAccount> a;
    const SourceLookup r = findSourceAccount(db(), typed, administrationMenuEnabled(), a);
    withdrawAuthorisation();
    if (r == SourceLookup::AccessDenied) {
        msgBox(QStringLiteral("Access Denied"), kSearchError, MsgIcon::Warning);
        ClearSourceAccount();
        return;
    }
    if (!a) {
        ClearSourceAccount();
        msgBox(kNotFound, kSearchError, MsgIcon::Warning);
        m_source.edit("txtSurname")->setFocus();
    } else {
        fillPanel(m_source, *a);
    }
    LoadAccountTransactions();
}

void frmDebtorManagement::sourceSurnameLeft()
{
    const QString surname = m_source.edit("txtSurname")->text();
    if (surname.isEmpty()) return;
    fillList(m_source.list, surname);
    withdrawAuthorisation();
    const auto a = firstBySurname(db(), surname);
    if (!a) {
        ClearSourceAccount();
        msgBox(kNotFound, kSearchError, MsgIcon::Warning);
        return;
    }
    fillPanel(m_source, *a, true);
    if (m_source.list->rowCount() > 0 && m_source.list->currentRow() >= 0)
        m_source.edit("txtSurname")->setText(m_source.list->item(m_source.list->currentRow(), 1)->text());
    LoadAccountTransactions();
}

void frmDebtorManagement::sourceListChosen()
{
    const int row = m_source.list->currentRow();
    if (row < 0) return;
    const QString no = m_source.list->item(row, 0)->text();
    m_source.edit("txtAccountNo")->setText(no);
    withdrawAuthorisation();
    if (const auto a = findOrdinaryAccount(db(), no)) fillPanel(m_source, *a);
    LoadAccountTransactions();
}

void frmDebtorManagement::targetNumberLeft()
{
    const QString typed = m_target.edit("txtAccountNo")->text();
    if (typed.isEmpty()) {
        m_target.edit("txtSurname")->setFocus();
        return;
    }
    if (const auto a = findOrdinaryAccount(db(), typed)) {
        fillPanel(m_target, *a);
        return;
    }
    ClearTargetAccount();
    msgBox(kNotFound, kSearchError, MsgIcon::Warning);
    m_target.edit("txtSurname")->setFocus();
}

void frmDebtorManagement::targetSurnameLeft()
{
    const QString surname = m_target.edit("txtSurname")->text();
    if (surname.isEmpty()) return;
    fillList(m_target.list, surname);
    if (const auto a = firstBySurname(db(), surname)) {
        fillPanel(m_target, *a);
        return;
    }
    ClearTargetAccount();
    msgBox(kNotFound, kSearchError, MsgIcon::Warning);
}

void frmDebtorManagement::targetListChosen()
{
    const int row = m_target.list->currentRow();
    if (row < 0) return;
    const QString no = m_target.list->item(row, 0)->text();
    m_target.edit("txtAccountNo")->setText(no);
    if (const auto a = findOrdinaryAccount(db(), no)) fillPanel(m_target, *a);
}

void frmDebtorManagement::LoadAccountTransactions()
{
    bool ok = false;
    const int id = m_source.edit("txtAccountID")->text().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    const AccountStatement st = debtors::LoadAccountTransactions(db(), id);
    m_opening->setText(fmt::money(st.opening));
    m_closing->setText(fmt::money(st.closing));
    m_statement->setRowCount(int(st.lines.size()));
    auto amount = [](Money m) {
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
    m_tabs->setCurrentIndex(1);
    m_statement->setFocus();
    if (m_statement->rowCount() > 0) m_statement->setCurrentCell(0, 0);
}

void frmDebtorManagement::refresh() { LoadAccountTransactions(); }

void frmDebtorManagement::transfer()
{
    if (!passGate(Gate::AdministratorSilent)) {
        withdrawAuthorisation();
        m_transNo->setText(QStringLiteral("0"));
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        return;
    }
    const int row = m_statement->currentRow();
    bool ok = false;
    const qint64 transNo = row >= 0 && m_statement->item(row, 1) ? m_statement->item(row, 1)->text().toLongLong(&ok) : 0;
    if (!ok) throw AppError::typeMismatch();
    const int sourceId = m_source.edit("txtAccountID")->text().toInt();
    m_authorised = authoriseMove(db(), transNo, sourceId);
    if (m_authorised && g().TargetAccountFound) m_authorised->targetId = m_target.edit("txtAccountID")->text().toInt();
    m_transNo->setText(QString::number(transNo));
    m_target.edit("txtAccountNo")->setFocus();
    m_tabs->setCurrentIndex(2);
}

void frmDebtorManagement::save()
{
    if (!m_save->isEnabled()) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to\rtransfer this transaction"), QStringLiteral("Bebt Transfer"))) return;
    auto finish = [this] {
        g().SourceAccountFound = false;
        g().TargetAccountFound = false;
        m_save->setEnabled(false);
        const QString surname = m_source.edit("txtSurname")->text();
        if (!surname.isEmpty()) fillList(m_source.list, surname);
        m_timer->start();
        withdrawAuthorisation();
    };
    if (!m_authorised || m_authorised->sourceId != m_source.edit("txtAccountID")->text().toInt()) {
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        finish();
        return;
    }
    m_progress.report(QStringLiteral("Debtor Management"), 0);
    // The window is set back for the next move whether or not this one went through.
    ui::runGuarded([this] {
        moveTransaction(db(), *m_authorised, m_target.edit("txtAccountID")->text().toInt());
        m_progress.report(QStringLiteral("Debtor Management"), 100);
    });
    finish();
}

void frmDebtorManagement::deleteCurrent()
{
    if (operatorClass() > 2) {
        msgBox(QStringLiteral("User Account not allowed to make Account Deletions"), QStringLiteral("Debtor Management Error"),
               MsgIcon::Warning);
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to \rdelete this transaction"), QStringLiteral("Debt management"))) return;
    if (!passGate(Gate::AdministratorSilent)) {
        msgBox(kNoRights, QStringLiteral("Debtor Management"), MsgIcon::Warning);
        return;
    }
    const int row = m_statement->currentRow();
    bool ok = false;
    const qint64 transNo = row >= 0 && m_statement->item(row, 1) ? m_statement->item(row, 1)->text().toLongLong(&ok) : 0;
    if (!ok) throw AppError::typeMismatch();
    const QString pack = m_statement->item(row, 4) ? m_statement->item(row, 4)->text() : QString();
    m_progress.report(QStringLiteral("Deleting Debtor Transaction"), 30);
    deleteTransaction(db(), transNo, m_source.edit("txtAccountID")->text().toInt(), readsAsNumber(pack));
    m_progress.report(QStringLiteral("Deleting Debtor Transaction"), 100);
    m_timer->start();
}

void frmDebtorManagement::afterCorrection()
{
    m_timer->stop();
    m_progress.hide();
    LoadAccountTransactions();
}

}  // namespace qm::debtors
