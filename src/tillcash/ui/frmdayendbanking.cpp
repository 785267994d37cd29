/*
 * Takes the count of an operator's tenders, row by row, and saves it as a day-end or shift cash-up
 * that can then be verified. A single-shot timer started by the constructor runs refresh(), which
 * loads the signed-in user through loadOperator(); takeInput() has to come before that, since
 * refresh() acts on the mode and authoriser it sets. m_tenders holds the rows and m_bankingRow the
 * one in hand, -1 for none; m_counts and m_denominationRow do the same for the denomination panel.
 * editTender() opens a row, and storeBanked() writes the amount into it, typed or brought over
 * from the panel by acceptCount(). save() passes the rows to CashUp.
 */
#include "tillcash/ui/frmdayendbanking.h"

#include "core/ui/nextdocument.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "platform/reporttemplate.h"
#include "security/users.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace qm::tillcash {

namespace {

// A grid for choosing rows only: its cells cannot be edited, and figures are typed in the boxes
// below it and written back by redrawing the rows.
QTableWidget* grid(QWidget* parent, const QString& name, int columns)
{
    auto* g = new QTableWidget(0, columns, parent);
    g->setObjectName(name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

// Returns the box it was given, so that it can wrap the call that creates it. A read-only box,
// unlike a disabled one, can still take the focus and have its text selected.
QLineEdit* readOnly(QLineEdit* e)
{
    e->setReadOnly(true);
    return e;
}

}  // namespace

namespace {
// The delay is a static inside a function, returned by reference so that setRefreshDelay() can
// assign to it. All windows of this class share it.
int& refreshDelay()
{
    static int ms = 1000;
    return ms;
}
}  // namespace

frmDayEndBanking::frmDayEndBanking(QWidget* parent)
    : FormWindow(QStringLiteral("frmDayEndBanking"), QStringLiteral("Daily Till Cash-Up"), parent)
{
    setFixedSize(640, 520);
    label(QStringLiteral(" Find Operator "), QStringLiteral("lblFind"))->setGeometry(8, 10, 100, 21);
    txtOperatorSearchStr = ui::namedEdit(this, QStringLiteral("txtOperatorSearchStr"), 50);
    txtOperatorSearchStr->setGeometry(112, 10, 150, 21);
    label(QStringLiteral(" Operator"), QStringLiteral("lblOperator"))->setGeometry(270, 10, 70, 21);
    txtOperator = readOnly(ui::namedEdit(this, QStringLiteral("txtOperator")));
    txtOperator->setGeometry(344, 10, 120, 21);
    txtFullName = readOnly(ui::namedEdit(this, QStringLiteral("txtFullName")));
    txtFullName->setGeometry(468, 10, 164, 21);
    // This hidden box is where the current operator's id is kept. operatorId() parses it whenever
    // the id is needed, and 0 stands for no operator.
    txtOperatorID = ui::namedEdit(this, QStringLiteral("txtOperatorID"));
    txtOperatorID->setText(QStringLiteral("0"));
    txtOperatorID->setVisible(false);
    // Holds the first document number of the day as refresh() found it; loadOperator() reads it
    // back for every operator chosen later.
    txtLastCashUpPoint = ui::namedEdit(this, QStringLiteral("txtLastCashUpPoint"));
    txtLastCashUpPoint->setVisible(false);
    txtTransFrom = readOnly(ui::namedEdit(this, QStringLiteral("txtTransFrom")));
    txtTransFrom->setText(QStringLiteral("0"));
    txtTransFrom->setGeometry(344, 40, 90, 21);
    txtTransTo = readOnly(ui::namedEdit(this, QStringLiteral("txtTransTo")));
    txtTransTo->setText(QStringLiteral("0"));
    txtTransTo->setGeometry(438, 40, 90, 21);
    // Never shown: its tick is the window's mode, set by takeInput() for a shift opening and read
    // by mode().
    cheIsShiftChange = new QCheckBox(QStringLiteral("IsShiftChange"), this);
    cheIsShiftChange->setObjectName(QStringLiteral("cheIsShiftChange"));
    cheIsShiftChange->setVisible(false);
    label(QStringLiteral(" Date"), QStringLiteral("lblDate"))->setGeometry(8, 40, 100, 21);
    dtpDay = ui::namedDateEdit(this, QStringLiteral("dtpDay"));
    dtpDay->setDate(Clock::today());
    dtpDay->setGeometry(112, 40, 110, 21);

    dgBanking = grid(this, QStringLiteral("dgBanking"), 6);
    dgBanking->setGeometry(8, 70, 624, 180);
    // One width for each column filled by showTenders(). The zero hides column 1, which carries
    // the tender id.
    const int bankingTwips[] = {240, 0, 2640, 1440, 2280, 2280};
    ui::setColumnTwips(dgBanking, bankingTwips, ui::ZeroWidth::Hides);

    txtTenderId = ui::namedEdit(this, QStringLiteral("txtTenderId"));
    txtTenderId->setVisible(false);
    label(QStringLiteral(" Tender"), QStringLiteral("lblTender"))->setGeometry(8, 258, 100, 21);
    txtTender = readOnly(ui::namedEdit(this, QStringLiteral("txtTender")));
    txtTender->setGeometry(112, 258, 150, 21);
    label(QStringLiteral(" Rate"), QStringLiteral("lblRate"))->setGeometry(270, 258, 70, 21);
    txtRate = readOnly(ui::namedEdit(this, QStringLiteral("txtRate")));
    txtRate->setGeometry(344, 258, 90, 21);
    label(QStringLiteral(" Banked Amount "), QStringLiteral("lblBanked"))->setGeometry(8, 286, 100, 21);
    txtBankedAmount = ui::namedEdit(this, QStringLiteral("txtBankedAmount"), 20);
    txtBankedAmount->setGeometry(112, 286, 150, 21);
    label(QStringLiteral(" Equivalent Value "), QStringLiteral("lblRated"))->setGeometry(270, 286, 110, 21);
    txtRatedAmount = readOnly(ui::namedEdit(this, QStringLiteral("txtRatedAmount")));
    txtRatedAmount->setGeometry(384, 286, 110, 21);
    label(QStringLiteral(" Total"), QStringLiteral("lblTotal"))->setGeometry(8, 314, 100, 21);
    txtTotal = readOnly(ui::namedEdit(this, QStringLiteral("txtTotal")));
    txtTotal->setText(QStringLiteral("0.00"));
    txtTotal->setGeometry(112, 314, 150, 21);
    txtRatedTotal = readOnly(ui::namedEdit(this, QStringLiteral("txtRatedTotal")));
    txtRatedTotal->setText(QStringLiteral("0.00"));
    txtRatedTotal->setGeometry(384, 314, 110, 21);

    fmeTenderDenominations = new QFrame(this);
    fmeTenderDenominations->setObjectName(QStringLiteral("fmeTenderDenominations"));
    fmeTenderDenominations->setFrameShape(QFrame::Box);
    // The panel reaches from y 70 to 370, over the tender grid (70 to 250) and the amount boxes
    // beneath it (down to 335). The filled background keeps them from showing through.
    fmeTenderDenominations->setGeometry(8, 70, 624, 300);
    fmeTenderDenominations->setAutoFillBackground(true);
    dgDenomination = grid(fmeTenderDenominations, QStringLiteral("dgDenomination"), 6);
    dgDenomination->setGeometry(6, 6, 612, 190);
    // The two zeros hide the denomination's id and its value. The value of the row in hand is
    // shown in its own box below the grid.
    const int denominationTwips[] = {240, 0, 3480, 0, 2040, 3120};
    ui::setColumnTwips(dgDenomination, denominationTwips, ui::ZeroWidth::Hides);
    txtDenominationId = ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationId"));
    txtDenominationId->setVisible(false);
    txtDenominationName = readOnly(ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationName")));
    txtDenominationName->setGeometry(6, 204, 200, 21);
    ui::namedLabel(fmeTenderDenominations, QStringLiteral(" Value "), QStringLiteral("lblDenominationValue"))->setGeometry(210, 204, 50, 21);
    txtDenominationValue = readOnly(ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationValue")));
    txtDenominationValue->setGeometry(264, 204, 90, 21);
    ui::namedLabel(fmeTenderDenominations, QStringLiteral(" Count "), QStringLiteral("lblDenominationCount"))->setGeometry(358, 204, 50, 21);
    txtDenominationCount = ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationCount"), 9);
    txtDenominationCount->setGeometry(412, 204, 70, 21);
    txtDenominationTotal = readOnly(ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationTotal")));
    txtDenominationTotal->setGeometry(486, 204, 120, 21);
    txtDenominationGrandTotal = readOnly(ui::namedEdit(fmeTenderDenominations, QStringLiteral("txtDenominationGrandTotal")));
    txtDenominationGrandTotal->setText(QStringLiteral("0.00"));
    txtDenominationGrandTotal->setGeometry(486, 232, 120, 21);
    cmdOk = ui::namedButton(fmeTenderDenominations, QStringLiteral("&Ok (F2)"), QStringLiteral("cmdOk"));
    cmdOk->setGeometry(412, 264, 96, 27);
    cmdBack = ui::namedButton(fmeTenderDenominations, QStringLiteral("&Back (F7)"), QStringLiteral("cmdBack"));
    cmdBack->setGeometry(512, 264, 96, 27);
    fmeTenderDenominations->setVisible(false);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        {QStringLiteral("&Verify (F3)"), QStringLiteral("CmdVerify"), [this] { verify(); }, Qt::Key_F3},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(232, 480, 96, 27, 4);

    ui::onLeaving(txtOperatorSearchStr, [this] { return chooseOperator(); });
    on(dgBanking, &QTableWidget::cellDoubleClicked, [this] { editTender(); });
    ui::onKey(dgBanking, Qt::Key_Return, [this] { editTender(); });
    // Kept so that text which is no number can be replaced by what the box held before.
    ui::onFocusIn(txtBankedAmount, [this] { m_textOnEntry = txtBankedAmount->text(); });
    // An amount that is no number gets back the amount the row in hand had
    // as the operator moves on; a command given from the box stops on it, as
    // typed. With no row in hand nothing is stored.
    ui::onLeaving(txtBankedAmount, [this] {
        if (m_bankingRow < 0 || m_bankingRow >= m_tenders.size()) return ui::commandJudges([this] { storeBanked(); });
        // The tender in hand is counted: an empty box is no amount.
        if (txtBankedAmount->text().trimmed().isEmpty()) {
            msgBox(QStringLiteral("Type the banked amount counted for ") + m_tenders.at(m_bankingRow).name, QStringLiteral("Cashing Up Error"),
                   MsgIcon::Warning);
            return ui::Leave::Refused;
        }
        if (!Money::parse(txtBankedAmount->text().trimmed())
            && ui::putBack(txtBankedAmount, m_textOnEntry, [] {
                   msgBox(QStringLiteral("The banked amount must be numeric"), QStringLiteral("Cashing Up Error"), MsgIcon::Warning);
               }) == ui::Leave::Refused)
            return ui::Leave::Refused;
        // When putBack() has restored the earlier text, this stores the earlier amount again and
        // moves on to the next row.
        storeBanked();
        return ui::Leave::Taken;
    });
    ui::onKey(dgDenomination, Qt::Key_Return, [this] { editCount(); });
    ui::onLeaving(txtDenominationCount, [this] { return storeCount(); });
    // A scan in an amount or count box is none.
    ui::limitFigure(txtBankedAmount, Figure::Amount, QStringLiteral("Cashing Up Error"), QStringLiteral("Banked Amount"));
    ui::limitFigure(txtDenominationCount, Figure::Count, kDenominationError, QStringLiteral("Count"));
    ui::onCommand(cmdOk, [this] { acceptCount(); });
    // Back drops the count on show.
    ui::onCommand(cmdBack, [this] { leaveCount(); }, ui::Gate::Abandons);
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtOperatorSearchStr, txtOperator, txtFullName, dtpDay, dgBanking, txtBankedAmount, b[0], b[1], b[2], b[3]});

    // The authoriser of this opening is handed in (takeInput) when the
    // opening asked for one; the shift readings open without authorisation
    // (see refresh).

    // Load: Verify only where the branch verifies cash-ups.
    ui::runGuarded([this] {
        if (!CashUp::verificationAllowed(db())) {
            // Hiding the button does more than the look: clearOperator(), checkCashUpVerified()
            // and save() enable it only while isVisibleTo() is true, so once hidden it stays off
            // in all three.
            QPushButton* verifyButton = m_commands->button(QStringLiteral("CmdVerify"));
            verifyButton->setVisible(false);
            verifyButton->setEnabled(false);
            m_commands->button(QStringLiteral("cmdSave"))->move(ui::fromTwips(2760), 480);
            m_commands->button(QStringLiteral("cmdCancel"))->move(ui::fromTwips(4080), 480);
            m_commands->button(QStringLiteral("cmdClose"))->move(ui::fromTwips(5400), 480);
        }
    });

    // The rest loads a moment after the window shows (the menu sets the mode
    // meanwhile).
    timRefresh = new QTimer(this);
    timRefresh->setObjectName(QStringLiteral("timRefresh"));
    // Must fire once only: refresh() goes back to the signed-in user and reloads the tenders,
    // which would throw away a count in progress.
    timRefresh->setSingleShot(true);
    timRefresh->setInterval(refreshDelay());
    connect(timRefresh, &QTimer::timeout, this, ui::guarded([this] { refresh(); }));
    // The timeout is delivered by the event loop. Even with a delay of 0, a takeInput() called
    // straight after construction has done its work before refresh() runs.
    timRefresh->start();
}

frmDayEndBanking::~frmDayEndBanking() = default;

// Counts for windows built afterwards; a window that already exists keeps the interval its timer
// was given.
void frmDayEndBanking::setRefreshDelay(int milliseconds) { refreshDelay() = milliseconds; }

CashUpMode frmDayEndBanking::mode() const
{
    return cheIsShiftChange->isChecked() ? CashUpMode::Shift : CashUpMode::DayEnd;
}

// toInt() gives 0 for an empty box or one that holds no number, the same value the window uses for
// no operator.
int frmDayEndBanking::operatorId() const { return txtOperatorID->text().trimmed().toInt(); }

// Who the cash-up is saved as banked by: the authoriser of the opening, or the signed-in user when
// there is none. With user 3 signed in, authoriser 7 gives 7 and authoriser 0 gives 3.
int frmDayEndBanking::banker() const { return m_openingAuthoriser != 0 ? m_openingAuthoriser : session().user.id; }

// Finds where the day's documents start and loads the signed-in user's tenders from there. Without
// a starting number it shows a message worded for the mode and loads nothing.
void frmDayEndBanking::refresh()
{
    // A shift end drops any authoriser handed in, so banker() falls back to the signed-in user and
    // verify() asks for a sign-in.
    if (mode() == CashUpMode::Shift) m_openingAuthoriser = 0;
    const std::optional<qint64> first = CashUp::firstOfDay(db());
    if (!first) {
        txtLastCashUpPoint->setText(QStringLiteral("0"));
        if (mode() == CashUpMode::DayEnd)
            msgBox(QStringLiteral("Invalid last cash up point"), QStringLiteral("Dayend Error"), MsgIcon::Stop);
        else
            msgBox(QStringLiteral("Invalid last shift change"), QStringLiteral("Shift Change Error"), MsgIcon::Stop);
        return;
    }
    txtLastCashUpPoint->setText(QString::number(*first));
    const int me = session().user.id;
    txtOperatorID->setText(QString::number(me));
    const CashUp::OperatorNames names = CashUp::operatorNames(db(), me);
    txtOperator->setText(names.userName);
    txtFullName->setText(names.fullName);
    txtOperatorSearchStr->selectAll();
    // save() files the cash-up under the date in this box, which CashUp chooses and which need not
    // be today.
    dtpDay->setDate(CashUp::cashUpDay(db(), Clock::today()));
    loadOperator(me);
}

// Fills the grid for one operator. A day end reads the tenders from the day's first document
// number; a shift end first works out the shift's own range and reads from its start. That range
// stays in m_shift, because save() passes it on.
void frmDayEndBanking::loadOperator(int id)
{
    const qint64 first = txtLastCashUpPoint->text().trimmed().toLongLong();
    if (mode() == CashUpMode::DayEnd) {
        m_tenders = CashUp::operatorTenders(db(), id, first, CashUpMode::DayEnd);
        showTenders();
        // Comes before the focus is moved below: a verified cash-up disables the grid, and Qt
        // gives a disabled widget no focus.
        checkCashUpVerified();
    } else {
        m_shift = CashUp::shiftRange(db(), first);
        txtTransFrom->setText(QString::number(m_shift.from));
        txtTransTo->setText(QString::number(m_shift.to));
        m_tenders = CashUp::operatorTenders(db(), id, m_shift.from, CashUpMode::Shift);
        showTenders();
    }
    if (!m_tenders.isEmpty()) {
        dgBanking->setCurrentCell(0, 0);
        dgBanking->setFocus();
    }
}

// Leaving an empty search box changes nothing, so tabbing past it keeps the operator in hand. Any
// other text clears the current operator first and then opens the pick list; if that is closed
// without a choice, the window stays at operator id 0 with no tenders.
ui::Leave frmDayEndBanking::chooseOperator()
{
    if (txtOperatorSearchStr->text().trimmed().isEmpty()) return ui::Leave::Taken;
    clearOperator();
    const std::optional<security::UserEntry> chosen =
        WindowRegistry::instance().openModal(security::kUserNames, security::UserSearch{txtOperatorSearchStr->text()});
    if (!chosen || chosen->userName.isEmpty()) return ui::Leave::Taken;
    const QString name = chosen->userName;
    txtOperator->setText(name);
    txtOperatorSearchStr->clear();
    const std::optional<int> id = CashUp::operatorIdOf(db(), name);
    if (!id) {
        msgBox(QStringLiteral("Operator Not found"), QStringLiteral("Cashing Up Error"), MsgIcon::Warning);
        txtOperatorID->setText(QStringLiteral("0"));
        txtFullName->clear();
    } else {
        txtOperatorID->setText(QString::number(*id));
        txtFullName->setText(CashUp::operatorNames(db(), *id).fullName);
    }
    txtOperator->selectAll();
    loadOperator(operatorId());
    // An operator not found stops any command given from the box.
    return id ? ui::Leave::Taken : ui::refusedMovingOn();
}

// Takes the window back to no operator. The row in hand is given up along with the rows, because
// m_bankingRow is an index into m_tenders and would point into the next operator's list. Amounts
// not yet saved are lost.
void frmDayEndBanking::clearOperator()
{
    txtOperatorID->setText(QStringLiteral("0"));
    m_tenders.clear();
    m_bankingRow = -1;
    // Called after the rows are emptied, so the grid and both totals are redrawn from nothing.
    showTenders();
    txtRatedAmount->clear();
    txtRate->clear();
    txtBankedAmount->clear();
    txtFullName->clear();
    // Lifts the locks that save() or checkCashUpVerified() put on for the operator before.
    dgBanking->setEnabled(true);
    m_commands->button(QStringLiteral("cmdSave"))->setEnabled(true);
    QPushButton* verifyButton = m_commands->button(QStringLiteral("CmdVerify"));
    // In shift mode this setting stands, as only the day-end path goes on to
    // checkCashUpVerified().
    verifyButton->setEnabled(verifyButton->isVisibleTo(this));
    txtTransFrom->setText(QStringLiteral("0"));
    txtTransTo->setText(QStringLiteral("0"));
}

// Locks a day-end cash-up that has been verified: Save goes off and the grid is disabled.
// editTender() tests the grid's state too, so no row can be opened for a new amount.
void frmDayEndBanking::checkCashUpVerified()
{
    const bool verified = CashUp::isVerified(db(), operatorId());
    m_commands->button(QStringLiteral("cmdSave"))->setEnabled(!verified);
    dgBanking->setEnabled(!verified);
    QPushButton* verifyButton = m_commands->button(QStringLiteral("CmdVerify"));
    verifyButton->setEnabled(verified && verifyButton->isVisibleTo(this));
}

// Redraws every row and both totals from m_tenders. leaveOut is the row being edited, kept out of
// the totals until its amount is stored: with 100.00 and 50.00 banked and row 0 open, the total
// reads 50.00. Called without it, all rows count.
void frmDayEndBanking::showTenders(int leaveOut)
{
    dgBanking->setRowCount(m_tenders.size());
    for (int i = 0; i < m_tenders.size(); ++i) {
        const CashUpTender& t = m_tenders.at(i);
        // Worked out from the tender's own rate, not from the shownRate() figure with four
        // decimals in column 3.
        const Money equivalent = equivalentOf(t.banked, t.rate);
        dgBanking->setItem(i, 0, new QTableWidgetItem);
        dgBanking->setItem(i, 1, new QTableWidgetItem(QString::number(t.tenderId)));
        dgBanking->setItem(i, 2, new QTableWidgetItem(t.name));
        dgBanking->setItem(i, 3, new QTableWidgetItem(shownRate(t.rate).toString(4)));
        dgBanking->setItem(i, 4, new QTableWidgetItem(fmt::money(t.banked)));
        dgBanking->setItem(i, 5, new QTableWidgetItem(fmt::money(equivalent)));
    }
    const BankedTotals totals = bankedTotals(m_tenders, leaveOut);
    txtTotal->setText(fmt::money(totals.banked));
    txtRatedTotal->setText(fmt::money(totals.rated));
}

// Takes the current row in hand and chooses how it is counted. A tender with denominations opens
// the panel over the grid; one without has its amount typed straight into the banked box.
void frmDayEndBanking::editTender()
{
    const int row = dgBanking->currentRow();
    // currentRow() is -1 when no row is current. The disabled grid is the lock set after saving or
    // verifying.
    if (row < 0 || row >= m_tenders.size() || !dgBanking->isEnabled()) return;
    m_bankingRow = row;
    const CashUpTender& t = m_tenders.at(row);
    txtTenderId->setText(QString::number(t.tenderId));
    txtTender->setText(t.name);
    txtRate->setText(shownRate(t.rate).toString(4));
    // An amount nobody counted yet is typed, never put there for an Enter
    // to carry.
    txtBankedAmount->setText(t.counted ? fmt::money(t.banked) : QString());
    txtRatedAmount->setText(t.counted ? fmt::money(equivalentOf(t.banked, t.rate)) : QString());
    showTenders(row);
    // Reset before the new list is read, since the old index belonged to another tender's
    // denominations.
    m_denominationRow = -1;
    m_counts = CashUp::denominationCounts(db(), t.tenderId, operatorId(), session().branch.branchNo);
    if (!m_counts.isEmpty()) {
        fmeTenderDenominations->setVisible(true);
        showCounts();
        dgDenomination->setCurrentCell(0, 0);
        dgDenomination->setFocus();
    } else {
        txtBankedAmount->selectAll();
        txtBankedAmount->setFocus();
    }
}

// Writes the amount in the box into the row in hand, marks it counted and moves on to the next
// tender. It serves both the typed amount and the panel's total.
void frmDayEndBanking::storeBanked()
{
    std::optional<Money> amount = Money::parse(txtBankedAmount->text().trimmed());
    if (!amount) {
        txtBankedAmount->setText(m_textOnEntry);
        amount = Money::parse(m_textOnEntry.trimmed());
        // Neither the typed text nor the earlier one is an amount. Nothing is stored and the row
        // stays in hand, still uncounted if it was so.
        if (!amount) return;
    }
    if (m_bankingRow < 0 || m_bankingRow >= m_tenders.size()) return;
    // Rounded to cents with halves going away from zero: 12.345 becomes 12.35 and -12.345 becomes
    // -12.35.
    m_tenders[m_bankingRow].banked = amount->rounded(2, Rounding::HalfAwayFromZero);
    m_tenders[m_bankingRow].counted = true;
    showTenders();
    txtTender->clear();
    txtBankedAmount->clear();
    txtRate->clear();
    txtRatedAmount->clear();
    const int row = m_bankingRow;
    // Given up before the focus moves. The amount box is empty by now, and its leaving check would
    // refuse an empty box while a row is still in hand.
    m_bankingRow = -1;
    // After the last tender the focus goes to Save, otherwise to the next row. With four tenders,
    // row 3 leads to Save and row 1 to row 2.
    if (row + 1 >= m_tenders.size()) {
        m_commands->button(QStringLiteral("cmdSave"))->setFocus();
    } else {
        dgBanking->setCurrentCell(row + 1, 0);
        dgBanking->setFocus();
    }
}

// The panel's counterpart of showTenders(): redraws all denominations from m_counts and leaves the
// row being edited out of the grand total.
void frmDayEndBanking::showCounts(int leaveOut)
{
    dgDenomination->setRowCount(m_counts.size());
    for (int i = 0; i < m_counts.size(); ++i) {
        const DenominationCount& d = m_counts.at(i);
        dgDenomination->setItem(i, 0, new QTableWidgetItem);
        dgDenomination->setItem(i, 1, new QTableWidgetItem(QString::number(d.denominationId)));
        dgDenomination->setItem(i, 2, new QTableWidgetItem(d.name));
        dgDenomination->setItem(i, 3, new QTableWidgetItem(fmt::plain(d.value)));
        dgDenomination->setItem(i, 4, new QTableWidgetItem(QString::number(d.count)));
        dgDenomination->setItem(i, 5, new QTableWidgetItem(fmt::money(d.total())));
    }
    txtDenominationGrandTotal->setText(fmt::money(countedTotal(m_counts, leaveOut)));
}

// Takes the current denomination in hand and copies it to the boxes below, where only the count
// can be typed. storeCount() writes it back.
void frmDayEndBanking::editCount()
{
    const int row = dgDenomination->currentRow();
    if (row < 0 || row >= m_counts.size()) return;
    m_denominationRow = row;
    const DenominationCount& d = m_counts.at(row);
    txtDenominationId->setText(QString::number(d.denominationId));
    txtDenominationName->setText(d.name);
    txtDenominationValue->setText(fmt::plain(d.value));
    // A count nobody made yet is typed, never put there for an Enter to carry.
    txtDenominationCount->setText(d.counted ? QString::number(d.count) : QString());
    txtDenominationTotal->setText(fmt::money(d.total()));
    showCounts(row);
    txtDenominationCount->selectAll();
    txtDenominationCount->setFocus();
}

// Puts the typed count into the denomination in hand and goes on to the next one, or to Ok after
// the last. It changes m_counts alone; acceptCount() is what stores the counts.
ui::Leave frmDayEndBanking::storeCount()
{
    // A count typed with no denomination row chosen, or one that is no
    // number (the error's box), stops any command given from the box.
    if (m_denominationRow < 0 || m_denominationRow >= m_counts.size() || !Money::parse(txtDenominationValue->text())) {
        msgBox(QStringLiteral("The value must be numeric"), kDenominationError, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    if (txtDenominationCount->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Type the number of ") + m_counts.at(m_denominationRow).name + QStringLiteral(" counted"), kDenominationError,
               MsgIcon::Warning);
        return ui::Leave::Refused;
    }
    bool ok = false;
    // Whole numbers only: "12" is taken, while "2.5" fails the conversion and is thrown as a type
    // mismatch before the row is touched.
    const int count = txtDenominationCount->text().trimmed().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    m_counts[m_denominationRow].count = count;
    m_counts[m_denominationRow].counted = true;
    showCounts();
    for (QLineEdit* e : {txtDenominationId, txtDenominationName, txtDenominationValue, txtDenominationCount, txtDenominationTotal})
        e->clear();
    const int row = m_denominationRow;
    // Given up before the focus moves on, as in storeBanked(). A count typed now, before another
    // row is chosen, is refused by the first check.
    m_denominationRow = -1;
    if (row + 1 >= m_counts.size()) {
        cmdOk->setFocus();
    } else {
        dgDenomination->setCurrentCell(row + 1, 0);
        dgDenomination->setFocus();
    }
    return ui::Leave::Taken;
}

// Stores the denominations, then makes their total the banked amount of the tender in hand. If
// storing fails, the panel stays open with its counts. Three notes of 20 and two of 10 give that
// tender 80.00.
void frmDayEndBanking::acceptCount()
{
    if (m_bankingRow < 0 || m_bankingRow >= m_tenders.size()) return;
    if (!CashUp::storeDenominationCounts(db(), operatorId(), m_counts, {session().branch.branchNo, session().user.id, m_openingAuthoriser}))
        return;
    // The total travels through the box as text and is parsed again by storeBanked(), so the
    // format written here has to be one that Money::parse() reads.
    m_textOnEntry = fmt::money(countedTotal(m_counts));
    txtBankedAmount->setText(m_textOnEntry);
    txtDenominationGrandTotal->setText(QStringLiteral("0.00"));
    // Has to run before leaveCount(): it needs the row still in hand and then releases it, so
    // leaveCount() does not treat the count as dropped.
    storeBanked();
    leaveCount();
}

// Closes the panel for both Ok and Back. After Ok the row has already been released by
// storeBanked(); after Back it is still in hand and is let go here, with its banked amount as it
// was before.
void frmDayEndBanking::leaveCount()
{
    m_counts.clear();
    m_denominationRow = -1;
    dgDenomination->setRowCount(0);
    txtDenominationGrandTotal->setText(QStringLiteral("0.00"));
    fmeTenderDenominations->setVisible(false);
    // A count left with Back puts the opened tender row back into the totals.
    if (m_bankingRow >= 0) {
        m_bankingRow = -1;
        txtTender->clear();
        txtBankedAmount->clear();
        txtRate->clear();
        txtRatedAmount->clear();
    }
    showTenders();
}

void frmDayEndBanking::save()
{
    // F2 from the denomination count saves the count on screen: the count
    // is taken into its tender row (and its denominations stored) first.
    if (fmeTenderDenominations->isVisible() && m_bankingRow >= 0) acceptCount();
    CashUp::SaveInput in;

    in.mode = mode();
    in.operatorId = operatorId();
    in.tenders = m_tenders;
    in.forDay = dtpDay->date();
    // Filled by loadOperator() in shift mode only; in.mode tells CashUp which kind of cash-up it
    // is given.
    in.shift = m_shift;
    const CashUp::SaveResult r = CashUp::save(db(), in, {session().branch.branchNo, session().user.id, banker()});
    // With nothing saved the window stays open to changes, so the count can go on.
    if (r == CashUp::SaveResult::NothingToSave) return;
    // Once saved, the count is locked until clearOperator() runs, and Verify becomes available
    // where the branch uses it.
    m_commands->button(QStringLiteral("cmdSave"))->setEnabled(false);
    dgBanking->setEnabled(false);
    QPushButton* verifyButton = m_commands->button(QStringLiteral("CmdVerify"));
    verifyButton->setEnabled(verifyButton->isVisibleTo(this));
}

// Verifies the cash-up under a second person's id and then previews the report. The authoriser of
// the opening is used when there is one; otherwise somebody signs in now. Each way out before the
// verification succeeds leaves without a report.
void frmDayEndBanking::verify()
{
    int verifier = m_openingAuthoriser;
    if (verifier == 0) {
        // Nobody authorised this opening: the verifier signs in now.
        const AuthoriserAnswer answer = askAuthoriser();
        // The answer counts only when it grants the right, as authoriser or supervisor, and also
        // names a user.
        if (!(answer.authorised || answer.supervisor) || answer.by == 0) return;
        // Where the branch setting asks for it, the operator being cashed up cannot sign in here
        // to verify their own count.
        if (branchSettings(db()).authoriseElsewhere && answer.by == operatorId()) {
            msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
                   MsgIcon::Warning);
            return;
        }
        verifier = answer.by;
    }
    // Declined once, the question has No as its default until something is
    // typed: an Enter typed on does not verify.
    if (CashUp::verify(db(), txtOperator->text(), operatorId(), verifier, session().branch.branchNo, ui::holdsOnlyWhatItPutBack(this))
        != CashUp::VerifyResult::Verified) {
        ui::keptAfterSave(this);
        return;
    }
    // Puts the locks of a verified cash-up on at once, without loading the operator again.
    if (mode() == CashUpMode::DayEnd) checkCashUpVerified();
    const QString file = CashUp::verificationReportPath();
    // The template comes from the report file, with the built-in one as the fallback.
    const ReportTemplate report = ReportTemplate::fromFileOr(file, CashUp::verificationReportTemplate());
    report.preview(db(),
                   {{QStringLiteral("BranchName"), session().branch.name},
                    {QStringLiteral("TILLOPERATOR"), operatorId()},
                    {QStringLiteral("SHIFTSUPERVISOR"), security::GetUserFullName(verifier)}},
                   this);
}

// Drops the operator and any amounts not saved, and goes back to the search box. clearOperator()
// leaves the operator's name and the search text alone, so they are emptied here. The date and the
// mode stay.
void frmDayEndBanking::cancel()
{
    clearOperator();
    txtOperator->clear();
    txtOperatorSearchStr->clear();
    txtOperatorSearchStr->setFocus();
}

void frmDayEndBanking::takeInput(const Authorisation& authorisation)
{
    // Only an authoriser asked for this opening is its authoriser.
    m_openingAuthoriser = authorisation.asked ? authorisation.by : 0;
}

void frmDayEndBanking::takeInput(const ShiftOpening& opening)
{
    // The tick has to be in place when the timer fires, because refresh() and loadOperator()
    // choose their path by it.
    cheIsShiftChange->setChecked(true);
    setWindowTitle(QStringLiteral("Shift End Readings"));
    if (opening.operatorFixed) {
        txtOperator->setEnabled(false);
        // Changed on a copy and set on this box alone: its background takes the button colour, so
        // that it looks as fixed as it is.
        QPalette p = txtOperator->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        txtOperator->setPalette(p);
    }
}

}  // namespace qm::tillcash
