// The till cash windows driven as the supervisor drives them: the start of
// day's dates and its one-time Save, the denominations kept without doubles,
// and the cash-up counted by denomination, saved, verified and then locked.
#include "answering.h"
#include "windowtest.h"
#include "workarea.h"
#include "core/formats.h"
#include "core/windows.h"
#include "core/ui/windowregistry.h"
#include "platform/reporttemplate.h"
#include "security/ui/frmusernames.h"
#include "tillcash/ui/frmdayendbanking.h"
#include "tillcash/ui/frmstartofday.h"
#include "tillcash/ui/frmtenderdenominations.h"
#include "testmain.h"
#include "tillfixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <QScopeGuard>
#include "core/ui/qtmessageservice.h"
#include "userpace.h"

namespace tst_tillcashwindows {

using namespace qm;
using namespace qm::tillcash;

const QDate kToday(2026, 3, 10);

using qm::test::control;

// Types into a box and leaves it with Enter (which moves on as Tab does).
void typeAndEnter(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

QStringList column(QTableWidget* g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
}

// The user pick list stands in: it records the search it is handed and hands
// back the user named in answer (nothing when answer is empty). Like the
// opener it replaces, it never shows, so the focus stays where it was: asked
// to show, it is gone at once.
class FakeUserNames : public ui::FormWindow, public ui::ResultOf<security::UserEntry>, public ui::InputOf<security::UserSearch> {
public:
    FakeUserNames() : FormWindow(QStringLiteral("frmUserNames"), QString()) {}
    void takeInput(const security::UserSearch& s) override
    {
        searches << s.text;
        if (!answer.isEmpty()) setResult({0, answer, QString()});
    }
    void setVisible(bool visible) override
    {
        if (!visible) return FormWindow::setVisible(false);
        QTimer::singleShot(0, this, [this] {
            QHideEvent gone;
            QCoreApplication::sendEvent(this, &gone);
            unload();
        });
    }
    static inline QStringList searches;
    static inline QString answer;
};

// An authorisation the opening's dialog gave.
Authorisation asked(int by) { return {by, 1, true, true, QDateTime(), true}; }

// The cash-up opened as authorised by user 3, active, its tenders loaded.
bool openedWithTenders(frmDayEndBanking& w, int tenders)
{
    w.takeInput(asked(3));
    w.show();
    auto* grid = control<QTableWidget>(w, "dgBanking");
    return QTest::qWaitForWindowActive(&w) && QTest::qWaitFor([grid, tenders] { return grid->rowCount() == tenders; }, 10000);
}

class TstTillCashWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cash-up window loads a moment after it opens; not a second here.
    void initTestCase() { frmDayEndBanking::setRefreshDelay(10); }
    void cleanup()
    {
        setWindowOpener({});
        ReportTemplate::setPreviewHandler({});
    }

    void startOfDay()
    {
        test::TillFixture f;
        frmStartOfDay w;
        w.takeInput(asked(3));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* from = control<QDateEdit>(w, "dtpFrom");
        auto* to = control<QDateEdit>(w, "dtpTo");
        auto* save = control<QPushButton>(w, "cmdSave");
        QCOMPARE(control<QDateEdit>(w, "dtpPrevTo")->date(), kToday.addDays(-1));
        QCOMPARE(from->date(), kToday);

        // Leaving the first date on the previous end moves it a day on.
        from->setDate(kToday.addDays(-1));
        from->setFocus();
        to->setFocus();
        QCOMPARE(from->date(), kToday);
        // Any key in the last date puts an end before the start right.
        to->setDate(kToday.addDays(-1));
        QTest::keyClick(to, Qt::Key_Up);
        QCOMPARE(f.env.messages().texts(), QStringList{"Last trading date cannot be earlier than first trading date"});
        QVERIFY(to->date() >= from->date());
        to->setDate(kToday);

        f.env.messages().clear();
        save->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Start of day prepared successfully"});
        QVERIFY(!save->isEnabled());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0 AND AUTHORIZEDBY = 3").toInt(), 1);
        w.close();

        // A second opening finds the period open: refused, Save stays offered.
        f.env.messages().clear();
        frmStartOfDay again;
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        control<QDateEdit>(again, "dtpFrom")->setDate(kToday.addDays(1));
        control<QDateEdit>(again, "dtpTo")->setDate(kToday.addDays(1));
        control<QPushButton>(again, "cmdSave")->click();
        QCOMPARE(f.env.messages().texts(), QStringList{"Previous day-end has not yet been executed"});
        QVERIFY(control<QPushButton>(again, "cmdSave")->isEnabled());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS").toInt(), 1);
    }

    // The last date typed by keys, with slashes or as digits, whole or over
    // its day alone: the date typed is the date kept (the window's check of
    // each key puts only an end before the start right).
    void startOfDayLastDateTypedByKeys_data()
    {
        QTest::addColumn<QString>("part");  // "all": the whole text selected; "day": the day alone
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("kept");
        QTest::newRow("all, slashes") << "all" << fmt::date(kToday.addDays(3)) << kToday.addDays(3);
        QTest::newRow("all, digits") << "all" << kToday.addDays(3).toString("ddMMyyyy") << kToday.addDays(3);
        QTest::newRow("day, whole date") << "day" << fmt::date(kToday.addMonths(1)) << kToday.addMonths(1);
    }
    void startOfDayLastDateTypedByKeys()
    {
        QFETCH(QString, part);
        QFETCH(QString, typed);
        QFETCH(QDate, kept);
        test::TillFixture f;
        frmStartOfDay w;
        w.takeInput(asked(3));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* to = control<QDateEdit>(w, "dtpTo");
        control<QDateEdit>(w, "dtpFrom")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), to);
        if (part == QLatin1String("day")) QTest::keyClick(to, Qt::Key_Up);  // the day alone selected
        QTest::keyClicks(to, typed);
        QTest::keyClick(to, Qt::Key_Tab);
        QCOMPARE(to->date(), kept);
        QCOMPARE(f.env.messages().texts(), QStringList{});
    }

    // A period opened and left without a document, its last day over, with
    // a float, a drawer opening and Anna's cash-up in it: Save asks whether
    // the new period replaces it, naming its dates and Anna. No leaves
    // everything as it was, with the refusal and Save offered again; Yes
    // opens today's period in its place and closes Anna's cash-up with the
    // old one.
    void startOfDayOverAnEmptyPeriod()
    {
        test::TillFixture f;
        f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 3, 0)",
                       {kToday.addDays(-2), kToday.addDays(-1)});
        f.db().execute("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = 100, NEXTTRANSACTIONNO = 101");
        f.db().execute("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (1, 50, 3, ?)", {kToday.addDays(-1)});
        f.db().execute("INSERT INTO CASHDRAWER_LOG (USERID, AUTHORIZEDBY, TILLNO, TIMETRANS, TTIME) VALUES (1, 3, 1, ?, ?)",
                       {kToday.addDays(-1), QTime(9, 0)});
        f.db().execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 1, ?, 50, 0)",
                       {test::kCash});
        frmStartOfDay w;
        w.takeInput(asked(3));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(control<QDateEdit>(w, "dtpPrevFrom")->date(), kToday.addDays(-2));
        QCOMPARE(control<QDateEdit>(w, "dtpPrevTo")->date(), kToday.addDays(-1));
        auto* save = control<QPushButton>(w, "cmdSave");
        const QString question = "The trading period from 08/03/2026 to 09/03/2026 was never closed by a Z reading and holds no "
                                 "till transaction.\r\nThe cash-ups made in it are closed with it and count in no Z reading:\r\n"
                                 "Anna Banda\r\nDo you want the new period to replace it?";

        f.env.messages().answer(MsgAnswer::No);
        save->click();
        QCOMPARE(f.env.messages().texts(), (QStringList{question, "Previous day-end has not yet been executed"}));
        const Message& box = f.env.messages().boxes.first();
        QCOMPARE(box.icon, MsgIcon::Question);
        QCOMPARE(box.buttons, MsgButtons::YesNo);
        QCOMPARE(box.defaultButton, 1);  // No
        QVERIFY(save->isEnabled());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0 AND VALIDDAYTO = ?", {kToday.addDays(-1)}).toInt(), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS").toInt(), 1);
        QCOMPARE(f.openTotals(1), QStringList{"8:50.00:-:0"});

        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::Yes);
        save->click();
        QCOMPARE(f.env.messages().texts(), (QStringList{question, "Start of day prepared successfully"}));
        QVERIFY(!save->isEnabled());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS").toInt(), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0 AND VALIDDAYFROM = ? AND AUTHORIZEDBY = 3",
                               {kToday})
                     .toInt(),
                 1);
        QCOMPARE(f.openTotals(1), QStringList());
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDTOTALS WHERE ZREADID = -1").toInt(), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TILLFLOAT").toInt() + f.db().scalar("SELECT COUNT(*) FROM CASHDRAWER_LOG").toInt(), 2);
    }

    // Save reloads the grid, so the new rows carry their ids and a second
    // Save adds nothing.
    void denominations()
    {
        test::TillFixture f;
        frmTenderDenominations w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tender = control<ui::PopupComboBox>(w, "cmbTType");
        auto* name = control<QLineEdit>(w, "txtDenominationName");
        auto* value = control<QLineEdit>(w, "txtDenominationValue");
        auto* grid = control<QTableWidget>(w, "dgDenomination");
        QCOMPARE(test::cutCaptions(w), QString());  // " Denomination Name" whole
        tender->setFocus();
        tender->setEditText("cash");
        name->setFocus();
        QCOMPARE(control<QLineEdit>(w, "txtTenderId")->text(), QString::number(test::kCash));
        name->setText("Hundreds");
        typeAndEnter(value, "abc");
        QCOMPARE(f.env.messages().texts(), QStringList{"The value must be numeric"});
        QCOMPARE(grid->rowCount(), 0);
        typeAndEnter(value, "100");
        name->setText("Fifties");
        typeAndEnter(value, "50");
        QCOMPARE(column(grid, 3), (QStringList{"100.00", "50.00"}));
        QCOMPARE(column(grid, 1), (QStringList{"0", "0"}));

        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Denominations Saved Successfully"));
        QVERIFY(!column(grid, 1).contains("0"));
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TENDERDENOMINATIONS").toInt(), 2);

        // Editing a row keeps its id.
        grid->setFocus();
        grid->setCurrentCell(1, 2);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(value->text(), QStringLiteral("50.00"));
        typeAndEnter(value, "20");
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TENDERDENOMINATIONS").toInt(), 2);
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT DENOMINATIONVALUE FROM TENDERDENOMINATIONS WHERE DENOMINATIONNAME = 'Fifties'")),
                 Money(20));
    }

    // A line "One" with the value "1x", and Save given from the value box by
    // its key, its letter and a click: "The value must be numeric" once, no
    // save, the entry as typed and the focus in the value box; put right,
    // the line is taken and saved with the rest.
    void aValueRefusedStopsTheSave_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("F2") << "F2";
        QTest::newRow("Alt+S") << "Alt+S";
        QTest::newRow("a click on Save") << "click";
    }
    void aValueRefusedStopsTheSave()
    {
        QFETCH(QString, how);
        test::TillFixture f;
        frmTenderDenominations w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* tender = control<ui::PopupComboBox>(w, "cmbTType");
        auto* name = control<QLineEdit>(w, "txtDenominationName");
        auto* value = control<QLineEdit>(w, "txtDenominationValue");
        auto* grid = control<QTableWidget>(w, "dgDenomination");
        tender->setFocus();
        tender->setEditText("cash");
        name->setFocus();
        typeAndEnter(name, "Hundreds");
        typeAndEnter(value, "100");
        typeAndEnter(name, "One");
        value->setFocus();
        QTest::keyClicks(value, "1x");
        f.env.messages().clear();
        const auto give = [&] { test::giveFrom(value, control<QPushButton>(w, "cmdSave"), how); };
        give();
        give();
        QCOMPARE(f.env.messages().texts(), QStringList{"The value must be numeric"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TENDERDENOMINATIONS").toInt(), 0);
        QCOMPARE(name->text(), QStringLiteral("One"));
        QCOMPARE(value->text(), QStringLiteral("1x"));
        QCOMPARE(QApplication::focusWidget(), value);
        QCOMPARE(column(grid, 2), QStringList{"Hundreds"});
        // Put right, the same command takes the line and saves both.
        value->selectAll();
        QTest::keyClicks(value, "1");
        give();
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Denominations Saved Successfully"));
        QCOMPARE(f.env.messages().texts().count(QStringLiteral("The value must be numeric")), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TENDERDENOMINATIONS").toInt(), 2);
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT DENOMINATIONVALUE FROM TENDERDENOMINATIONS WHERE DENOMINATIONNAME = 'One'")), Money(1));
    }

    // F7 from the value box, empty or half typed, closes the window and
    // nothing else: leaving the box as the window goes checks no value.
    void closingFromTheValueBox()
    {
        test::TillFixture f;
        WindowRegistry::instance().registerWindow(QStringLiteral("frmTenderDenominations"), [] { return new frmTenderDenominations; });
        for (const char* typed : {"", "12"}) {
            test::WorkArea area;
            QWidget* w = area.open(QStringLiteral("frmTenderDenominations"), "txtDenominationValue");
            QVERIFY(w);
            QTest::keyClicks(control<QLineEdit>(*w, "txtDenominationValue"), typed);
            QVERIFY2(area.closesWith(w, "txtDenominationValue", Qt::Key_F7), typed);
            QCOMPARE(f.env.messages().texts(), QStringList());
        }
    }

    // Choosing an operator through the user pick list: the chosen name loads
    // that operator's tenders; a name the users table lacks says so and loads
    // operator 0; Esc in the list leaves the window without an operator.
    void chooseOperator_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("operatorId");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<int>("tenders");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("picked by name") << "ben" << "2" << "Ben Phiri" << 1 << QStringList();
        QTest::newRow("unknown name") << "GHOST" << "0" << "" << 0 << QStringList{"Operator Not found"};
        QTest::newRow("nothing picked") << "" << "0" << "" << 0 << QStringList();
    }
    void chooseOperator()
    {
        QFETCH(QString, picked);
        QFETCH(QString, operatorId);
        QFETCH(QString, fullName);
        QFETCH(int, tenders);
        QFETCH(QStringList, messages);
        test::TillFixture f;
        f.document(130, 1, test::kCash, 0, {{test::kCash, "100"}, {test::kDollar, "10"}});
        f.document(131, 2, test::kCash, 0, {{test::kDollar, "5"}});
        FakeUserNames::searches.clear();
        FakeUserNames::answer = picked;
        WindowRegistry::instance().registerWindow(security::kUserNames, [] { return new FakeUserNames; });
        frmDayEndBanking w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = control<QTableWidget>(w, "dgBanking");
        QTRY_COMPARE(grid->rowCount(), 2);
        typeAndEnter(control<QLineEdit>(w, "txtOperatorSearchStr"), "be");
        QCOMPARE(FakeUserNames::searches, QStringList{QStringLiteral("be")});
        QCOMPARE(control<QLineEdit>(w, "txtOperatorID")->text(), operatorId);
        QCOMPARE(control<QLineEdit>(w, "txtFullName")->text(), fullName);
        QCOMPARE(grid->rowCount(), tenders);
        QCOMPARE(f.env.messages().texts(), messages);
    }

    // The real user pick list: a double-click hands back the user name, as
    // Enter does, so the operator loads.
    void operatorPickedByDoubleClick()
    {
        test::TillFixture f;
        f.document(131, 2, test::kCash, 0, {{test::kDollar, "5"}});
        auto& registry = WindowRegistry::instance();
        registry.registerWindow(security::kUserNames, [] { return new security::frmUserNames; });
        registry.installAsOpener();
        frmDayEndBanking w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY(!control<QLineEdit>(w, "txtOperator")->text().isEmpty());
        bool driven = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* list = qobject_cast<security::frmUserNames*>(QApplication::activeModalWidget());
            if (!list || !list->isVisible()) return;
            poll.stop();
            driven = true;
            QCOMPARE(list->grid()->rowCount(), 1);
            QTableWidgetItem* item = list->grid()->item(0, 3);
            const QPoint at = list->grid()->visualItemRect(item).center();
            QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->grid()->viewport(), Qt::LeftButton, {}, at);
            if (list->isVisible()) {  // the double-click did not pick: fail below, not hang
                list->reject();
            }
        });
        poll.start();
        typeAndEnter(control<QLineEdit>(w, "txtOperatorSearchStr"), "Ben");
        QVERIFY(driven);
        QCOMPARE(control<QLineEdit>(w, "txtOperator")->text(), QStringLiteral("BEN"));
        QCOMPARE(control<QLineEdit>(w, "txtOperatorID")->text(), QStringLiteral("2"));
        QCOMPARE(control<QTableWidget>(w, "dgBanking")->rowCount(), 1);
        QVERIFY(f.env.messages().boxes.isEmpty());
        test::unloadAllAndWait();
    }

    // Without the counters row the window says which point is missing and
    // loads no operator.
    void noCountersRow_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("message");
        QTest::newRow("day end") << false << "Invalid last cash up point";
        QTest::newRow("shift") << true << "Invalid last shift change";
    }
    void noCountersRow()
    {
        QFETCH(bool, shift);
        QFETCH(QString, message);
        test::TillFixture f;
        f.document(130, 1, test::kCash, 0, {{test::kCash, "100"}});
        f.db().execute("DELETE FROM CONTROLS");
        frmDayEndBanking w;
        control<QCheckBox>(w, "cheIsShiftChange")->setChecked(shift);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(f.env.messages().texts(), QStringList{message});
        QCOMPARE(control<QLineEdit>(w, "txtLastCashUpPoint")->text(), QStringLiteral("0"));
        QCOMPARE(control<QTableWidget>(w, "dgBanking")->rowCount(), 0);
        QCOMPARE(control<QLineEdit>(w, "txtOperator")->text(), QString());
    }

    // What the window offers when an operator is loaded, by the operator's
    // open rows and the branch's verification switch; F3 only where Verify
    // is offered.
    void lockedStates_data()
    {
        QTest::addColumn<QString>("rows");  // "none", "saved", "verified"
        QTest::addColumn<bool>("verification");
        QTest::addColumn<bool>("saveOn");
        QTest::addColumn<bool>("gridOn");
        QTest::addColumn<bool>("verifyShown");
        QTest::addColumn<bool>("verifyOn");
        QTest::newRow("nothing saved") << "none" << true << true << true << true << false;
        QTest::newRow("saved, open to corrections") << "saved" << true << true << true << true << false;
        QTest::newRow("verified, locked") << "verified" << true << false << false << true << true;
        QTest::newRow("verified, branch without verification") << "verified" << false << false << false << false << false;
    }
    void lockedStates()
    {
        QFETCH(QString, rows);
        QFETCH(bool, verification);
        QFETCH(bool, saveOn);
        QFETCH(bool, gridOn);
        QFETCH(bool, verifyShown);
        QFETCH(bool, verifyOn);
        test::TillFixture f;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        f.db().execute("UPDATE SETUP SET ALLOWDAYENDVERIFICATION = ?", {int(verification)});
        f.document(130, 1, test::kCash, 0, {{test::kCash, "100"}});
        if (rows != "none")
            f.db().execute("INSERT INTO DAYENDTOTALS (OPERATORID, TENDERTYPEID, ACTUALTOTAL, VERIFIEDBY) VALUES (1, 8, 90, ?)",
                           {rows == "verified" ? 3 : 0});
        ReportTemplate::setPreviewHandler([](const QString&, const QString&) {});
        frmDayEndBanking w;
        QVERIFY(openedWithTenders(w, 1));
        auto* grid = control<QTableWidget>(w, "dgBanking");
        QCOMPARE(grid->item(0, 4)->text(), rows == "none" ? QStringLiteral("0.00") : QStringLiteral("90.00"));
        QCOMPARE(control<QPushButton>(w, "cmdSave")->isEnabled(), saveOn);
        QCOMPARE(grid->isEnabled(), gridOn);
        QCOMPARE(control<QPushButton>(w, "CmdVerify")->isVisible(), verifyShown);
        QCOMPARE(control<QPushButton>(w, "CmdVerify")->isEnabled(), verifyOn);
        f.env.messages().answer(MsgAnswer::No);
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(f.env.messages().texts().size(), verifyOn ? 1 : 0);
    }

    // The operator counts cash by denomination and types the dollars; Save
    // locks the grid; F2 again does nothing; Verify stores the system totals
    // under the supervisor who opened the window and shows the report; the
    // next opening shows the cash-up locked.
    void cashUpCountedSavedVerifiedLocked()
    {
        test::TillFixture f;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        f.denomination(test::kCash, "Hundreds", "100");
        f.denomination(test::kCash, "Fifties", "50");
        f.document(130, 1, test::kCash, 0, {{test::kCash, "400", "50"}});
        f.document(131, 1, test::kCash, 0, {{test::kDollar, "40"}});
        QString reportTitle, reportHtml;
        ReportTemplate::setPreviewHandler([&](const QString& t, const QString& h) {
            reportTitle = t;
            reportHtml = h;
        });

        auto w = std::make_unique<frmDayEndBanking>();
        w->takeInput(asked(3));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* grid = control<QTableWidget>(*w, "dgBanking");
        QTRY_COMPARE(grid->rowCount(), 2);
        QCOMPARE(column(grid, 2), (QStringList{"Cash", "US Dollar"}));
        QCOMPARE(control<QLineEdit>(*w, "txtOperator")->text(), QStringLiteral("ANNA"));
        auto* save = control<QPushButton>(*w, "cmdSave");
        auto* verify = control<QPushButton>(*w, "CmdVerify");
        QVERIFY(save->isEnabled());
        QVERIFY(!verify->isEnabled());

        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        auto* frame = control<QFrame>(*w, "fmeTenderDenominations");
        QVERIFY(frame->isVisible());
        auto* denominations = control<QTableWidget>(*w, "dgDenomination");
        auto* count = control<QLineEdit>(*w, "txtDenominationCount");
        for (const auto& [row, pieces] : {std::pair{0, "3"}, std::pair{1, "1"}}) {
            denominations->setFocus();
            denominations->setCurrentCell(row, 0);
            QTest::keyClick(denominations, Qt::Key_Return);
            QVERIFY(count->hasFocus());
            typeAndEnter(count, pieces);
        }
        QCOMPARE(column(denominations, 5), (QStringList{"300.00", "50.00"}));
        QCOMPARE(control<QLineEdit>(*w, "txtDenominationGrandTotal")->text(), QStringLiteral("350.00"));
        control<QPushButton>(*w, "cmdOk")->click();
        QVERIFY(!frame->isVisible());
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("350.00"));

        grid->setFocus();
        grid->setCurrentCell(1, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        typeAndEnter(control<QLineEdit>(*w, "txtBankedAmount"), "40");
        QCOMPARE(grid->item(1, 5)->text(), QStringLiteral("20.00"));
        QCOMPARE(control<QLineEdit>(*w, "txtTotal")->text(), QStringLiteral("390.00"));
        QCOMPARE(control<QLineEdit>(*w, "txtRatedTotal")->text(), QStringLiteral("370.00"));

        f.env.messages().clear();
        QTest::keyClick(w.get(), Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList{"Operator Cashed Up Successfully"});
        QVERIFY(!save->isEnabled());
        QVERIFY(!grid->isEnabled());
        QVERIFY(verify->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_F2);  // Save is off: the key does nothing
        QCOMPARE(f.env.messages().texts().size(), 1);
        QCOMPARE(f.openTotals(1), (QStringList{"3:40.00:-:0", "8:350.00:-:0"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDTOTALS WHERE BANKEDBY = 3").toInt(), 2);
        QCOMPARE(f.db().scalar("SELECT SUM(NOOFCOPIES) FROM DAYENDDENOMINATIONS WHERE OPERATORID = 1").toInt(), 4);

        nameAuthoriser(2, 0);  // a later authorisation elsewhere is not the verifier
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(w.get(), Qt::Key_F3);
        QCOMPARE(f.openTotals(1), (QStringList{"3:40.00:40.00:3", "8:350.00:350.00:3"}));
        QCOMPARE(reportTitle, QStringLiteral("Cash-Up Verification"));
        QVERIFY(reportHtml.contains("Sue Mwale"));
        QVERIFY(reportHtml.contains("Main Street"));
        w.reset();

        frmDayEndBanking again;
        again.show();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        auto* grid2 = control<QTableWidget>(again, "dgBanking");
        QTRY_COMPARE(grid2->rowCount(), 2);
        QCOMPARE(grid2->item(0, 4)->text(), QStringLiteral("350.00"));
        QVERIFY(!grid2->isEnabled());
        QVERIFY(!control<QPushButton>(again, "cmdSave")->isEnabled());
        QVERIFY(control<QPushButton>(again, "CmdVerify")->isEnabled());
    }

    // The cash-up opened and Enters typed on: the banked amount (or a
    // denomination's count) nobody counted is an empty box, refused in words
    // as Enter leaves it, and nothing is saved; the figure typed then is the
    // cash-up saved. Typed as the operator types, into the program's boxes.
    void aCountNobodyMadeIsNotSavedByEnters_data()
    {
        QTest::addColumn<bool>("denominations");
        QTest::addColumn<QStringList>("counted");  // typed once refused, up to the save
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the banked amount") << false << QStringList{"40", "<Return>", "<Return>", "<Return>"}
                                           << "Type the banked amount counted for Cash";
        QTest::newRow("a denomination's count") << true << QStringList{"4", "<Return>", "<Return>", "<Return>", "<Return>"}
                                                << "Type the number of Tens counted";
    }
    void aCountNobodyMadeIsNotSavedByEnters()
    {
        QFETCH(bool, denominations);
        QFETCH(QStringList, counted);
        QFETCH(QString, refusal);
        test::TillFixture f;
        if (denominations) f.denomination(test::kCash, "Tens", "10");
        f.document(130, 1, test::kCash, 0, {{test::kCash, "40", "0"}});
        frmDayEndBanking w;
        QVERIFY(openedWithTenders(w, 1));
        auto* grid = control<QTableWidget>(w, "dgBanking");
        QTRY_COMPARE(QApplication::focusWidget(), grid);

        setMessageService(std::make_shared<QtMessageService>());
        const auto scripted = qScopeGuard([&f] { setMessageService(std::shared_ptr<MessageService>(&f.env.messages(), [](MessageService*) {})); });
        QStringList enters{"<Return>", "<Return>", "<Return>"};
        if (denominations) enters.prepend("<Return>");  // the tender, then its first denomination
        test::userpace::Typist typed(&w, enters);
        QVERIFY(typed.run());
        QCOMPARE(typed.texts(), QStringList{refusal});
        QCOMPARE(f.openTotals(1), QStringList());
        QVERIFY(control<QPushButton>(w, "cmdSave")->isEnabled());
        // The box refused, empty, has the keys: the count typed there is the one saved.
        auto* box = control<QLineEdit>(w, denominations ? "txtDenominationCount" : "txtBankedAmount");
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), QString());
        test::userpace::Typist count(&w, counted);
        QVERIFY(count.run());
        QCOMPARE(count.texts(), QStringList{"Operator Cashed Up Successfully"});
        QCOMPARE(f.openTotals(1), QStringList{"8:40.00:-:0"});
    }

    // F2 from the denomination count runs Save, and what is saved is the
    // count on screen: one Ten counted, F2 in the count box, the cash-up's
    // total 10.00 with its denomination stored.
    void saveFromTheCountSavesTheCount()
    {
        test::TillFixture f;
        f.denomination(test::kCash, "Tens", "10");
        f.document(130, 1, test::kCash, 0, {{test::kCash, "40", "0"}});
        frmDayEndBanking w;
        QVERIFY(openedWithTenders(w, 1));
        auto* grid = control<QTableWidget>(w, "dgBanking");
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        auto* denominations = control<QTableWidget>(w, "dgDenomination");
        auto* count = control<QLineEdit>(w, "txtDenominationCount");
        denominations->setFocus();
        denominations->setCurrentCell(0, 0);
        QTest::keyClick(denominations, Qt::Key_Return);
        QVERIFY(count->hasFocus());
        QTest::keyClicks(count, "1");
        f.env.messages().clear();
        QTest::keyClick(count, Qt::Key_F2);
        QCOMPARE(f.env.messages().texts(), QStringList{"Operator Cashed Up Successfully"});
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("10.00"));
        QCOMPARE(f.openTotals(1), QStringList{"8:10.00:-:0"});
        QCOMPARE(f.db().scalar("SELECT SUM(NOOFCOPIES) FROM DAYENDDENOMINATIONS WHERE OPERATORID = 1").toInt(), 1);
    }

    // Opened without authorisation, Verify asks for it and refuses the
    // operator being cashed up when the authoriser must be someone else.
    void verifyAsksForAnAuthoriser()
    {
        test::TillFixture f;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        nameAuthoriser(3, 0);  // left over from earlier: not used
        f.document(130, 1, test::kCash, 0, {{test::kCash, "100"}});
        int who = 1;
        QStringList opened;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            opened << name;
            if (name == "frmAuthorise") test::answerAuthorisation(who, false, true);
        });
        ReportTemplate::setPreviewHandler([](const QString&, const QString&) {});
        frmDayEndBanking w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(control<QTableWidget>(w, "dgBanking")->rowCount(), 1);
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(f.db().scalar("SELECT BANKEDBY FROM DAYENDTOTALS").toInt(), 1);  // the operator at the till

        f.env.messages().clear();
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(opened, QStringList{"frmAuthorise"});
        QCOMPARE(f.env.messages().texts(), QStringList{"Authorization cannot be done by the logged in operator"});
        QCOMPARE(f.openTotals(1), (QStringList{"8:0.00:-:0"}));

        who = 2;
        f.env.messages().answer(MsgAnswer::Yes);
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(f.openTotals(1), (QStringList{"8:0.00:100.00:2"}));
    }

    // The shift readings: the range after the last shift saved, amounts keyed
    // afresh, and a second F2 adds no second set.
    void shiftSavedOnce()
    {
        test::TillFixture f;
        f.document(130, 1, test::kCash, 0, {{test::kCash, "100"}});
        f.db().execute("INSERT INTO DAYENDSHIFTTOTALS (OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, SHIFTENDID) VALUES (2, 8, 101, 120, 1)");
        frmDayEndBanking w;
        // Opened for the shift end's readings by an operator not granted the
        // banking: the shift mode, the operator box fixed.
        w.takeInput(ShiftOpening{true});
        QVERIFY(control<QCheckBox>(w, "cheIsShiftChange")->isChecked());
        QCOMPARE(w.windowTitle(), QStringLiteral("Shift End Readings"));
        QVERIFY(!control<QLineEdit>(w, "txtOperator")->isEnabled());
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* grid = control<QTableWidget>(w, "dgBanking");
        QTRY_COMPARE(grid->rowCount(), 1);
        QCOMPARE(control<QLineEdit>(w, "txtTransFrom")->text(), QStringLiteral("121"));
        QCOMPARE(control<QLineEdit>(w, "txtTransTo")->text(), QStringLiteral("199"));
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        typeAndEnter(control<QLineEdit>(w, "txtBankedAmount"), "99");
        test::userpace::press(Qt::Key_F2);
        test::userpace::press(Qt::Key_F2);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDSHIFTTOTALS WHERE TRANSFROM = 121 AND TRANSTO = 199 AND ACTUALTOTAL = 99").toInt(), 1);
    }
};

}  // namespace tst_tillcashwindows

QM_TEST_MAIN(tst_tillcashwindows::TstTillCashWindows)
#include "tst_tillcashwindows.moc"
