/*
 * Finds one debtor account by number, by surname or from a paged list, shows it, and hands it to
 * the window that asked. Each way of searching ends in LoadAccountByNumber(), which fills the
 * boxes and sets m_shown and m_itemFound. opening() clears the state of the previous use each time
 * the window is shown. ok() stores the chosen account, ok() and cancel() record how the window
 * ended, and closeEvent() then builds the combined results for the callers, whichever way it was
 * closed.
 */
#include "debtors/ui/frmaccountsearch.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "transactions/deliveryprompt.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::debtors {

namespace {
// Control name and caption of each field, in screen order: even positions go to the left column,
// odd ones to the right. The 14 entries fill seven rows, the last at 164, just above the On Hold
// box at 190, so another row would need the controls below moved.
const char* const kFields[][2] = {
    {"txtAccountNo", "Account No "}, {"txtClassCode", "Class Code "}, {"txtSurname", "Surname "}, {"txtName", "First Name "},
    {"cboTitle", "Title "}, {"txtIDNO", "National ID "}, {"txtStreet", "Street "}, {"txtArea", "Area"}, {"txtCity", "City "},
    {"txtTelNo", "Telephone "}, {"txtEmail", "Email Address "}, {"txtCreditLimit", "Credit Limit "},
    {"txtAvailable", "Available "}, {"txtCurrentBal", "Current Bal "}};
}

frmAccountSearch::frmAccountSearch(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccountSearch"), QStringLiteral("Account Search"), parent)
{
    setFixedSize(620, 500);
    // The frame of the shown account: two columns of label and field.
    int i = 0;
    for (const auto& f : kFields) {
        const QString name = QString::fromLatin1(f[0]);
        // For example txtIDNO, at position 5, gets x = 314 and y = 60: right column, third row.
        const int x = (i % 2) * 306 + 8, y = (i / 2) * 26 + 8;
        ++i;
        QWidget* w;
        if (name == QLatin1String("cboTitle")) {
            m_title = new QComboBox(this);
            m_title->setEditable(true);
            m_title->setObjectName(name);
            w = m_title;
        } else {
            auto* e = ui::namedEdit(this, name);
            m_edits.insert(name, e);
            w = e;
            // Only the two boxes that start a search accept typing; the other edits show what was
            // found.
            if (name != QLatin1String("txtAccountNo") && name != QLatin1String("txtSurname")) e->setReadOnly(true);
        }
        label(QString::fromLatin1(f[1]), QStringLiteral("lbl") + name.mid(3))->setGeometry(x, y, 100, 21);
        w->setGeometry(x + 104, y, 190, 21);
    }
    edit("txtAccountNo")->setMaxLength(8);
    edit("txtSurname")->setMaxLength(20);
    m_onHold = new QCheckBox(QStringLiteral(" On Hold"), this);
    m_onHold->setObjectName(QStringLiteral("cheOnHold"));
    m_onHold->setEnabled(false);
    m_onHold->setGeometry(112, 190, 190, 21);
    // These carry values of the account that are not displayed. Being in m_edits, they are cleared
    // by opening() along with the visible boxes.
    for (const char* hidden : {"txtAccountID", "txtGLAccountID", "txtDefaultTenderExchangeRate"}) {
        m_edits.insert(QString::fromLatin1(hidden), ui::hiddenEdit(this, QString::fromLatin1(hidden)));
    }
    m_corporate = label(QStringLiteral("  To capture more details about Corporate Accounts Press (F5)"),
                        QStringLiteral("lblCorporate"), false);
    m_corporate->setGeometry(8, 216, 604, 21);
    // The list reads a page of accounts at a time as it is scrolled.
    m_model = new PagedTableModel({QStringLiteral("Account No"), QStringLiteral("Surname"), QStringLiteral("Firstname"),
                                   QStringLiteral("Title"), QStringLiteral("Street"), QStringLiteral("Area"), QStringLiteral("City"),
                                   QStringLiteral("Telephone")},
                                  this);
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("dgDebtor"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    m_list->setGeometry(8, 242, 604, 210);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&OK (F2)"), QStringLiteral("cmdOK"), [this] { ok(); }, Qt::Key_F2},
        {QStringLiteral("&History (F3)"), QStringLiteral("cmdHistory"), [this] { history(); }, Qt::Key_F3},
        {QStringLiteral("&EDI (F4)"), QStringLiteral("cmdExportEdi"), [this] { exportEdi(); }, Qt::Key_F4},
        ui::abandoning({QStringLiteral("&Cancel (F7)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F7}),
    });
    m_commands->place(8, 462, 120, 28, 8);
    keys()->bindKey(Qt::Key_F5, [this] { corporateDetails(); });
    keys()->bindKey(Qt::Key_Escape, [this] { cancel(); }, ui::Gate::Abandons);

    // The tab order, which Enter follows too.
    QPushButton* okB = m_commands->button(QStringLiteral("cmdOK"));
    ui::tabOrder({edit("txtAccountNo"), edit("txtClassCode"), edit("txtSurname"), m_list, okB,
                  m_commands->button(QStringLiteral("cmdHistory")), m_commands->button(QStringLiteral("cmdCancel")),
                  edit("txtName"), edit("txtIDNO"), m_title, edit("txtStreet"), edit("txtArea"), edit("txtCity"),
                  edit("txtTelNo"), edit("txtEmail"), edit("txtCreditLimit"), edit("txtAvailable"), m_onHold,
                  edit("txtCurrentBal"), m_commands->button(QStringLiteral("cmdExportEdi"))});

    // A number or surname that finds no account empties the account's boxes
    // as the operator moves on; a command given from the box stops on it, as
    // typed ("Select account number").
    ui::onLeaving(edit("txtAccountNo"), [this, okB] {
        const ui::Leave answer = keptIfNoneFound(edit("txtAccountNo"), [this] { LoadAccountByNumber(); });
        // A Taken answer without a found account means that the number box was empty, so the
        // operator is sent on to the surname. A found account leads straight to OK.
        if (answer == ui::Leave::Taken && isVisible()) {
            if (m_itemFound)
                okB->setFocus();
            else
                edit("txtSurname")->setFocus();
        }
        return answer;
    });
    ui::onLeaving(edit("txtSurname"), [this] { return keptIfNoneFound(edit("txtSurname"), [this] { searchSurname(); }); });
    // Refilling the list can also change the current row; m_filling keeps that from loading an
    // account the operator did not pick.
    on(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, [this] {
        if (!m_filling) chooseListRow();
    });
    on(m_list, &QTableView::doubleClicked, [this] { chooseListRow(); });
    // Entering the list does not have to change the current row, so the row already current is
    // loaded here.
    ui::onFocusIn(m_list, [this] { chooseListRow(); });
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored; resetting on those would lose the account being shown.
void frmAccountSearch::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    if (!e->spontaneous()) ui::runGuarded([this] { opening(); });
}

// The window may be shown more than once, so the results and corporate details of the last use are
// dropped first; otherwise closing it without a choice could hand over an old account.
void frmAccountSearch::opening()
{
    m_finished = false;
    ui::ResultOf<ChosenAccount>::clearResult();
    ui::ResultOf<TillAccountChoice>::clearResult();
    m_corporateMember.reset();
    for (auto* e : std::as_const(m_edits)) e->clear();
    m_title->setCurrentText(QString());
    m_onHold->setChecked(false);
    m_shown.reset();
    m_itemFound = false;
    edit("txtDefaultTenderExchangeRate")->setText(QStringLiteral("1"));
    // The hint appears in the same two modes in which corporateDetails() responds to F5.
    m_corporate->setVisible(m_mode == ChooserMode::Sales || m_mode == ChooserMode::Number);
    m_end = ChooserEnd::Closed;
    ui::ResultOf<ChooserEnding>::clearResult();
    fillList(QString(), true);
    edit("txtAccountNo")->setFocus();
}

void frmAccountSearch::fillList(const QString& surname, bool onlyNotOnHold)
{
    m_filling = true;
    // The destructor lowers m_filling however the function is left. If an exception left it
    // raised, moving through the list would no longer load accounts.
    struct Reset {
        bool& filling;
        ~Reset() { filling = false; }
    } reset{m_filling};
    // The model keeps this function and calls it again for later pages, so the surname and the
    // flag are captured by value. `after` is the last row already read, or null for the first
    // page.
    m_model->reset([surname, onlyNotOnHold](const PagedTableModel::Row* after, int rows) {
        ChooserListRow from;
        if (after) {
            // The key holds the sort key and the account id, in the order in which the rows below
            // store them. The id lets the next page continue correctly among accounts with equal
            // sort keys.
            const QVariantList key = after->key.toList();
            from.sortKey = key.value(0).toString();
            from.accountId = key.value(1).toInt();
        }
        QList<PagedTableModel::Row> out;
        for (const ChooserListRow& r : chooserPage(db(), surname, onlyNotOnHold, after ? &from : nullptr, rows))
            out.append({{r.accountNo, r.surname, r.firstName, r.title, r.street, r.area, r.city, r.tel},
                        QVariantList{r.sortKey, r.accountId},
                        {}});
        return out;
    });
}

// Empties the searched boxes too, so a caller that still needs the typed text must read it
// beforehand. Resetting m_shown leaves no account for ok() to pass on; m_itemFound is left to the
// callers.
void frmAccountSearch::ClearAccountFields()
{
    edit("txtAccountID")->setText(QStringLiteral("0"));
    for (const char* n : {"txtAccountNo", "txtClassCode", "txtName", "txtSurname", "txtIDNO", "txtStreet", "txtArea", "txtCity",
                          "txtTelNo", "txtEmail"})
        edit(n)->clear();
    m_title->setCurrentText(QString());
    for (const char* n : {"txtCreditLimit", "txtAvailable", "txtCurrentBal"}) edit(n)->setText(QStringLiteral("0.00"));
    m_onHold->setChecked(false);
    edit("txtDefaultTenderExchangeRate")->setText(QStringLiteral("1"));
    m_shown.reset();
}

// m_itemFound is lowered first and raised only at the very end, so an empty number, an unknown one
// or an error in the look-up all count as not found.
void frmAccountSearch::LoadAccountByNumber()
{
    m_itemFound = false;
    const QString number = edit("txtAccountNo")->text();
    if (number.isEmpty()) {
        ClearAccountFields();
        return;
    }
    // The chooser's mode decides whether accounts on hold are left out of the look-up.
    const auto a = lookUpChooserAccount(db(), number, chooserOnlyNotOnHold(m_mode));
    if (!a) {
        ClearAccountFields();
        return;
    }
    edit("txtAccountID")->setText(QString::number(a->accountId));
    edit("txtGLAccountID")->setText(QString::number(a->glAccountId));
    // The stored number replaces the typed one, which is why ok() can later tell from the box
    // whether m_shown is still the account meant.
    edit("txtAccountNo")->setText(a->accountNo);
    edit("txtClassCode")->setText(a->classCode);
    edit("txtName")->setText(a->firstName);
    edit("txtSurname")->setText(a->surname);
    edit("txtIDNO")->setText(a->idNo);
    m_title->setCurrentText(a->title);
    edit("txtStreet")->setText(a->street);
    edit("txtArea")->setText(a->area);
    edit("txtCity")->setText(a->city);
    edit("txtTelNo")->setText(a->tel);
    edit("txtEmail")->setText(a->email);
    edit("txtCreditLimit")->setText(fmt::money(a->creditLimit));
    m_onHold->setChecked(a->onHold);
    edit("txtCurrentBal")->setText(fmt::money(a->currentBalance));
    edit("txtAvailable")->setText(fmt::money(a->available));
    edit("txtDefaultTenderExchangeRate")->setText(fmt::plain(a->tenderRate));
    m_shown = a;
    m_itemFound = true;
}

// Narrows the list to the surname and loads the first match through its number, so the surname box
// ends up with that account's full surname. The focus moves to the list only while the window is
// visible. An empty surname clears the boxes but does not refill the list.
void frmAccountSearch::searchSurname()
{
    const QString text = edit("txtSurname")->text();
    if (text.isEmpty()) {
        ClearAccountFields();
        if (isVisible()) m_list->setFocus();
        return;
    }
    const bool sales = chooserOnlyNotOnHold(m_mode);
    fillList(text, sales);
    const auto first = firstSurnameMatch(db(), text, sales);
    if (!first) {
        ClearAccountFields();
        if (isVisible()) m_list->setFocus();
        return;
    }
    edit("txtAccountNo")->setText(*first);
    LoadAccountByNumber();
}

ui::Leave frmAccountSearch::keptIfNoneFound(QLineEdit* box, const std::function<void()>& lookUp)
{
    // Read before the look-up, which may empty the box: afterwards an unknown number could not be
    // told from one never typed.
    const QString typed = box->text();
    // searchSurname() can return without setting this flag, so a value left from an earlier
    // account would make a failed search look successful.
    m_itemFound = false;
    lookUp();
    if (typed.isEmpty() || m_itemFound) return ui::Leave::Taken;
    return ui::putBack(box, box->text(), [] { msgBox(QStringLiteral("Select account number"), QStringLiteral("Account Search Error"), MsgIcon::Warning); });
}

// With no current row the index is -1 and nothing happens. Column 0 of the model is the account
// number.
void frmAccountSearch::chooseListRow()
{
    const int row = m_list->currentIndex().row();
    if (row < 0 || row >= m_model->rowCount()) return;
    edit("txtAccountNo")->setText(m_model->text(row, 0));
    LoadAccountByNumber();
}

void frmAccountSearch::ok()
{
    // What OK hands over is always the fields of one account: a number typed
    // but not yet looked up is looked up first.
    if (!m_shown || m_shown->accountNo.compare(edit("txtAccountNo")->text(), Qt::CaseInsensitive) != 0) LoadAccountByNumber();
    // If this throws, neither m_finished nor close() is reached, so the window stays open with its
    // account.
    ui::ResultOf<ChosenAccount>::setResult(chooserAccepted(db(), m_mode, m_shown));
    m_end = ChooserEnd::Ok;
    m_finished = true;
    close();
}

// Leaves the chosen account as opening() cleared it, so the caller gets none.
void frmAccountSearch::cancel()
{
    m_end = ChooserEnd::Cancel;
    m_finished = true;
    close();
}

// Checks for an account on behalf of both sub-windows; an empty result means that the operator has
// already been told and nothing should open.
std::optional<AccountShown> frmAccountSearch::shownForSubWindow()
{
    if (edit("txtAccountNo")->text().isEmpty()) {
        msgBox(QStringLiteral("Select account number"), QStringLiteral("Account Search Error"), MsgIcon::Warning);
        return std::nullopt;
    }
    return AccountShown{edit("txtAccountNo")->text(), edit("txtAccountID")->text().toInt()};
}

void frmAccountSearch::history()
{
    if (const auto shown = shownForSubWindow()) showWindow(kAccountHistory, *shown, WindowMode::Modal);
}

void frmAccountSearch::exportEdi()
{
    // The administrator check comes before the account check, so a refused user is not asked to
    // select an account.
    if (!passGate(Gate::Administrator)) return;
    if (const auto shown = shownForSubWindow()) showWindow(kDebtorEdiExport, *shown, WindowMode::Modal);
}

void frmAccountSearch::corporateDetails()
{
    if (m_mode != ChooserMode::Sales && m_mode != ChooserMode::Number) return;
    const auto answer = WindowRegistry::instance().openModal(pos::kDeliveryPrompt, pos::DeliveryPanel::CorporateMember);
    // Leaving the prompt without details keeps those captured earlier.
    if (answer && answer->corporateMember) m_corporateMember = answer->corporateMember;
}

// m_finished is set only by ok() and cancel(), so a close without it came some other way and is
// reported as Closed. The chosen account is set only by ok(), so both results carry an account
// only after OK. They are stored before the base class handles the event, ready for a caller
// waiting on the close.
void frmAccountSearch::closeEvent(QCloseEvent* e)
{
    // Closing from the title bar writes nothing.
    if (!m_finished) m_end = ChooserEnd::Closed;
    // The till takes the account (or nothing) with the corporate details.
    ui::ResultOf<TillAccountChoice>::setResult({ui::ResultOf<ChosenAccount>::result(), m_corporateMember});
    // The debtor account window takes how it ended, with the account.
    ui::ResultOf<ChooserEnding>::setResult({m_end, ui::ResultOf<ChosenAccount>::result()});
    FormWindow::closeEvent(e);
}

}  // namespace qm::debtors
