// The shared lookups: settings switches with and without a row, the trading
// period, tenders and rates, the open stocktake, other branches' names, and
// the error answers that differ from the no-row answers.
#include "core/globals.h"
#include "core/workstation.h"
#include "core/lookups.h"
#include "reference/referenceschema.h"
#include "stock/stockschema.h"
#include "tillcash/tillcashschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QtTest>
#include <functional>

namespace tst_lookups {

using namespace qm;

using SwitchFn = bool (*)();
// Ties each routine's name to its SETUP column and its function, for both the data rows and the
// test that runs them. A switch added here gets its five cases without further code. The map is
// built on the first call and then shared.
const QMap<QString, QPair<QString, SwitchFn>>& switches()
{
    static const QMap<QString, QPair<QString, SwitchFn>> m{
        {"IsStocktakeRunning", {"STOCKTAKERUNNING", &IsStocktakeRunning}},
        {"IsCashPickupReported", {"REPORTCASHPICKUPS", &IsCashPickupReported}},
        {"IsDetailedScriptSale", {"DETAILEDSCRIPTPROD", &IsDetailedScriptSale}},
        {"IsAutomatedDayMethods", {"AUTOMATEDAYMETHODS", &IsAutomatedDayMethods}},
    };
    return m;
}
// Stands in the stored column beside Null and numbers. Being text, it cannot be mistaken for a
// value to write.
const QVariant kNoRow = QStringLiteral("no row");

// Checks the lookups against real tables. Most of them take no database argument and find the
// current connection themselves, so a TestEnv must exist before they are called. The tests set up
// rows, call the lookup and then look at the recorded message boxes: an ordinary answer, "nothing
// found" included, shows none, while an error shows one and returns a value of its own.
class TstLookups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsSwitches_data()
    {
        QTest::addColumn<QString>("routine");
        QTest::addColumn<QVariant>("stored");  // Null, a number, or "no row"
        QTest::addColumn<bool>("expected");
        for (const QString& r : switches().keys()) {
            // A Null that still carries the int type, for binding to a number column.
            QTest::addRow("%s null", qPrintable(r)) << r << QVariant(QMetaType(QMetaType::Int)) << false;
            QTest::addRow("%s 0", qPrintable(r)) << r << QVariant(0) << false;
            QTest::addRow("%s 1", qPrintable(r)) << r << QVariant(1) << true;
            // 2 counts as on, so the switch is a test for not zero and not for equal to 1.
            QTest::addRow("%s 2", qPrintable(r)) << r << QVariant(2) << true;
            // Without a SETUP row cash pickups count as reported and the other switches are off. A
            // Null in an existing row is off for all four, so the two cases must not be merged.
            QTest::addRow("%s no row", qPrintable(r)) << r << kNoRow << (r == "IsCashPickupReported");
        }
    }
    void settingsSwitches()
    {
        QFETCH(QString, routine);
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        // The pair is copied, so column and fn stay valid after the call. A name missing from the
        // map would give a null function pointer, and the call below would crash.
        const auto [column, fn] = switches().value(routine);
        // The column name is put into the SQL text because a placeholder can stand only for a
        // value.
        if (stored == kNoRow) env.db().execute("DELETE FROM SETUP");
        else env.db().execute(QString("UPDATE SETUP SET %1 = ?").arg(column), {stored});
        QCOMPARE(fn(), expected);
        // No row and Null are ordinary answers here, not errors, so the user sees nothing.
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void anotherTillsChangeCountsAtOnce()
    {
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        // Asked once before the change, so that an answer kept from this call would show up as a
        // wrong one below.
        QVERIFY(!IsStocktakeRunning());
        auto other = env.openSecond();
        // Written through a second connection, as another till would. The first must see it at its
        // next call, without being reopened.
        other->execute("UPDATE SETUP SET STOCKTAKERUNNING = 1");
        QVERIFY(IsStocktakeRunning());
        // No ZREADID is given, and the period counts as open. Setting it to 5 below closes the
        // period although today still lies within its dates.
        other->execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY) VALUES (?, ?, 1)",
                       {Clock::today(), Clock::today()});
        QCOMPARE(IsTradingDayOpen(), TradingDay::Open);
        other->execute("UPDATE WORKPLANLOGS SET ZREADID = 5");
        QCOMPARE(IsTradingDayOpen(), TradingDay::Closed);
        other->close();
    }

    void tradingDay_data()
    {
        QTest::addColumn<QList<QVariantList>>("periods");  // from, to, zreadid in insert order
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QDateTime>("tradingDate");  // invalid: the current date and time
        const QDate d1(2026, 3, 1), d3(2026, 3, 3);
        // An open period from 1 to 3 March. ZREADID 0 marks it open, and any other number used in
        // these rows marks it closed.
        const QList<QVariantList> one{{d1, d3, 0}};
        // With no open period the trading date falls back to the current date and time, here 2
        // March 10:30, with the time kept.
        QTest::newRow("no period") << QList<QVariantList>{} << QDateTime(QDate(2026, 3, 2), QTime(10, 30)) << false << QDateTime();
        QTest::newRow("closed period only") << QList<QVariantList>{{d1, d3, 4}} << QDateTime(QDate(2026, 3, 2), QTime(9, 0)) << false
                                            << QDateTime();
        // The first day counts from midnight. The trading date is the period's last day, 3 March,
        // and not today.
        QTest::newRow("first day") << one << QDateTime(d1, QTime(0, 0)) << true << QDateTime(d3, QTime(0, 0));
        QTest::newRow("second day") << one << QDateTime(QDate(2026, 3, 2), QTime(13, 5)) << true << QDateTime(d3, QTime(0, 0));
        // Still open at 23:59:59 on the last day. The end is stored as a date, so comparing it
        // with the full time would close the day at 00:00.
        QTest::newRow("last day late") << one << QDateTime(d3, QTime(23, 59, 59)) << true << QDateTime(d3, QTime(0, 0));
        // The two lookups part here: the day is closed on 4 March, but the trading date is still 3
        // March because the period itself has not been closed.
        QTest::newRow("day after") << one << QDateTime(QDate(2026, 3, 4), QTime(8, 0)) << false << QDateTime(d3, QTime(0, 0));
        QTest::newRow("day before") << one << QDateTime(QDate(2026, 2, 28), QTime(8, 0)) << false << QDateTime(d3, QTime(0, 0));
        // Only the newest open period counts, even when today lies in an older one.
        QTest::newRow("two open periods")
            << QList<QVariantList>{{d1, d3, 0}, {QDate(2026, 3, 10), QDate(2026, 3, 12), 0}}
            << QDateTime(QDate(2026, 3, 2), QTime(12, 0)) << false << QDateTime(QDate(2026, 3, 12), QTime(0, 0));
        // A closed period is passed over before the newest is chosen, so the older open one
        // decides and 2 March lies within it.
        QTest::newRow("newer one closed")
            << QList<QVariantList>{{d1, d3, 0}, {QDate(2026, 3, 10), QDate(2026, 3, 12), 9}}
            << QDateTime(QDate(2026, 3, 2), QTime(12, 0)) << true << QDateTime(d3, QTime(0, 0));
    }
    void tradingDay()
    {
        QFETCH(QList<QVariantList>, periods);
        QFETCH(QDateTime, now);
        QFETCH(bool, open);
        QFETCH(QDateTime, tradingDate);
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        // Each list fills three placeholders: from, to and ZREADID. AUTHORIZEDBY is fixed at 1 in
        // the SQL.
        for (const auto& p : periods)
            env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, ?)", p);
        // The clock is held still so that the fallback can be compared with now exactly, to the
        // second.
        Clock::setFixed(now);
        QCOMPARE(IsTradingDayOpen(), open ? TradingDay::Open : TradingDay::Closed);
        QCOMPARE(GetTradingDate(), tradingDate.isValid() ? tradingDate : now);
        QVERIFY(env.messages().boxes.isEmpty());
    }

    void tenders()
    {
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        auto& db = env.db();
        // The rate is bound as text to keep all ten decimals, without a detour through a
        // floating-point number.
        db.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = ? WHERE TRANTYPE = 3", {QStringLiteral("13.4567891234")});
        QCOMPARE(GetTranTypeTender(8), QStringLiteral("Cash"));
        QCOMPARE(GetTranTypeTender(3), QStringLiteral("US Dollar"));
        QCOMPARE(GetTranTypeTender(999), QString());
        QCOMPARE(GetTranTypeExchangeRate(3), *Rate::parse("13.4567891234"));
        // An unknown type gives a rate of 0, while a missing default tender gives 1 further down.
        // Callers can tell the first from a usable rate.
        QCOMPARE(GetTranTypeExchangeRate(999), Rate(0));
        QCOMPARE(GetDefaultTenderRate(), Rate(1));
        // Changing type 8 moves the default rate, so 8 is the tender flagged as default in the
        // fresh schema.
        db.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 2.5 WHERE TRANTYPE = 8");
        QCOMPARE(GetDefaultTenderRate(), *Rate::parse("2.5"));
        // Now types 4 and 8 are both flagged, and 4 wins with its rate of 7. The flag 2 shows that
        // any value but 0 counts as set.
        db.execute("UPDATE TRANTYPE SET ISDEFAULTTENDER = 2, TENDEREXCHANGE = 7 WHERE TRANTYPE = 4");
        QCOMPARE(GetDefaultTenderRate(), Rate(7));  // the first flagged row
        db.execute("UPDATE TRANTYPE SET ISDEFAULTTENDER = 0");
        QCOMPARE(GetDefaultTenderRate(), Rate(1));  // no base-currency tender: 1, not 0

        QVERIFY(TenderExists(8));
        // The type may also come as text, as long as it is a number. Other text is an error,
        // covered in errors().
        QVERIFY(TenderExists(QStringLiteral("8")));
        QVERIFY(!TenderExists(11));  // a type that is not a money tender
        QVERIFY(!TenderExists(999));
        QVERIFY(env.messages().boxes.isEmpty());
    }

    // The till's tender names: the POS module's types in any letter case, by
    // name, on every engine alike.
    void tillTenders()
    {
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        auto& db = env.db();
        // The schema's own types are removed so that the lists below can be compared whole.
        db.execute("DELETE FROM TRANTYPE");
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, TENDERTYPE) VALUES (1, 'a', 'POS', 'US Dollar'), "
                   "(2, 'b', 'pos', 'Cash'), (3, 'c', 'Pos', 'Loyalty Points'), (4, 'd', 'Debtors', 'Bank')");
        // Sorted by tender name and not by type: US Dollar has type 1 and comes last. Bank is left
        // out because its module is Debtors.
        QCOMPARE(tillTenderNames(db), (QStringList{"Cash", "Loyalty Points", "US Dollar"}));
        // A till type without a tender name puts no empty item in the boxes;
        // capitals do not move a name ahead of another.
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, TENDERTYPE) VALUES (5, 'e', 'POS', NULL), (6, 'f', 'POS', 'COD OUT')");
        // By character codes COD OUT would come before Cash, as a capital O sorts ahead of a small
        // a. The order must ignore case to put Cash first.
        QCOMPARE(tillTenderNames(db), (QStringList{"Cash", "COD OUT", "Loyalty Points", "US Dollar"}));
    }

    // A tender type by its name: any letter case, the lowest type of a name
    // that several carry, a name and not a pattern, and a Null rate kept apart
    // from a rate of 0.
    void tenderTypeByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tranType");  // 0: none
        QTest::addColumn<QString>("exchange");  // empty: Null
        QTest::addColumn<bool>("flags");  // SEEKAUTHORIZATION and GETHOLDERDETAILS
        // Its stored rate is 0, so the result must hold a rate, and that rate must be 0.
        QTest::newRow("as stored") << "Cheque" << 5 << "0" << true;
        QTest::newRow("other case") << "cHEQUE" << 5 << "0" << true;
        // Bank has type 7 and BANK type 2. The answer is 2 although 7 is inserted first, and
        // although 2 belongs to another module than POS.
        QTest::newRow("lowest of a shared name") << "bank" << 2 << "" << false;
        // Under LIKE this would match Cheque, and so would Chequ_ in the next row. The name must
        // be compared as plain text.
        QTest::newRow("pattern") << "C%" << 0 << "" << false;
        QTest::newRow("one character") << "Chequ_" << 0 << "" << false;
        QTest::newRow("part of a name") << "Cheq" << 0 << "" << false;
        QTest::newRow("empty") << "" << 0 << "" << false;
    }
    void tenderTypeByName()
    {
        QFETCH(QString, name);
        QFETCH(int, tranType);
        QFETCH(QString, exchange);
        QFETCH(bool, flags);
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        auto& db = env.db();
        db.execute("DELETE FROM TRANTYPE");
        db.execute("INSERT INTO TRANTYPE (TRANTYPE, MODULE, TENDERTYPE, TENDEREXCHANGE, SEEKAUTHORIZATION, GETHOLDERDETAILS) VALUES "
                   "(7, 'POS', 'Bank', 3, 0, 0), (2, 'Debtors', 'BANK', NULL, 0, 0), (5, 'POS', 'Cheque', 0, 1, 1), "
                   "(9, 'POS', NULL, 1, 0, 0)");
        const auto t = tenderTypeNamed(db, name);
        // 0 stands for "not found" in the data, so one compare covers both outcomes and the
        // details are read only when there is a result.
        QCOMPARE(t ? t->tranType : 0, tranType);
        if (!t) return;
        // Presence is checked before the value, as a Null rate must come back as no rate and not
        // as 0.
        QCOMPARE(t->exchange.has_value(), !exchange.isEmpty());
        if (t->exchange) QCOMPARE(*t->exchange, *Rate::parse(exchange));
        QCOMPARE(t->seekAuthorisation, flags);
        QCOMPARE(t->holderDetails, flags);
    }

    void stocktakeAndBranches()
    {
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        auto& db = env.db();
        QCOMPARE(GetOpenStocktakeId(), 0);
        // CLOSEDBY 0 means the stocktake is open. Any user number there, such as 4 for stocktake
        // 11, means it is closed.
        const QString ins = "INSERT INTO STOCKTAKELOGS (BRANCHNO, STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES ('1', ?, 1, ?, ?)";
        db.execute(ins, {7, 1, 0});
        db.execute(ins, {9, 2, 0});
        db.execute(ins, {11, 3, 4});
        // 7 and 9 are open and 9 is returned, being the later of the two. 11 is later still but
        // closed.
        QCOMPARE(GetOpenStocktakeId(), 9);
        db.execute("UPDATE STOCKTAKELOGS SET CLOSEDBY = 3");
        // With every stocktake closed the answer is 0, the same as with no stocktake at all.
        QCOMPARE(GetOpenStocktakeId(), 0);

        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (1, 'Home', 1)");
        db.execute("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, LOCAL) VALUES (2, 'Riverside', 0)");
        QCOMPARE(GetRemoteBranchName(2), QStringLiteral("Riverside"));
        QCOMPARE(GetRemoteBranchName(1), QString());  // the local branch is never named
        // An unknown branch gives an empty name without a box, just as the local one does.
        QCOMPARE(GetRemoteBranchName(3), QString());
        QVERIFY(env.messages().boxes.isEmpty());
    }

    // On an error each routine shows the standard box and returns its error
    // value; six of them put two blanks after the error number.
    void errors_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("routine");
        // One QVariant column serves all routines, so the trading day is held as an int and a rate
        // as its text with ten decimals.
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<bool>("twoBlanks");
        const QString noSetup = "DROP TABLE SETUP";
        QTest::newRow("IsStocktakeRunning") << noSetup << "IsStocktakeRunning" << QVariant(false) << false;
        // Off on an error, although the same routine answers on when only the row is missing. A
        // failed read must not be treated as an empty table.
        QTest::newRow("IsCashPickupReported") << noSetup << "IsCashPickupReported" << QVariant(false) << true;
        QTest::newRow("IsDetailedScriptSale") << noSetup << "IsDetailedScriptSale" << QVariant(false) << true;
        QTest::newRow("IsAutomatedDayMethods") << noSetup << "IsAutomatedDayMethods" << QVariant(false) << true;
        const QString nullFrom = "INSERT INTO WORKPLANLOGS (VALIDDAYTO, ZREADID) VALUES ('2026-03-03', 0)";
        // The period is open but has no first day, so it cannot be said whether today lies in it.
        // The answer is Unread rather than Closed.
        QTest::newRow("IsTradingDayOpen null from") << nullFrom << "IsTradingDayOpen" << QVariant(int(TradingDay::Unread)) << true;
        const QString nullTo = "INSERT INTO WORKPLANLOGS (VALIDDAYFROM, ZREADID) VALUES ('2026-03-03', 0)";
        // A fixed date in 1899 marks the failure. The current date would look like the ordinary
        // answer for no open period.
        QTest::newRow("GetTradingDate null to") << nullTo << "GetTradingDate" << QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
                                                << true;
        QTest::newRow("GetTranTypeTender null") << "UPDATE TRANTYPE SET TENDERTYPE = NULL" << "GetTranTypeTender" << QVariant(QString())
                                                << false;
        // Here a Null rate is an error with a box and 0, whereas tenderTypeNamed returns the same
        // Null quietly as a missing rate.
        QTest::newRow("GetTranTypeExchangeRate null") << "UPDATE TRANTYPE SET TENDEREXCHANGE = NULL" << "GetTranTypeExchangeRate"
                                                      << QVariant(QStringLiteral("0.0000000000")) << false;
        // 0 on an error, against 1 when the table can be read but flags no default tender.
        QTest::newRow("GetDefaultTenderRate gone") << "DROP TABLE TRANTYPE" << "GetDefaultTenderRate"
                                                   << QVariant(QStringLiteral("0.0000000000")) << false;
        // The error comes from the argument and not from the tables: the call passes the text Cash
        // where a type number is due.
        QTest::newRow("TenderExists text") << "" << "TenderExists" << QVariant(false) << true;
        // An open stocktake without an id. The value is 0 as for none open, so only the box tells
        // the two apart.
        QTest::newRow("GetOpenStocktakeId null") << "INSERT INTO STOCKTAKELOGS (CLOSEDBY) VALUES (0)" << "GetOpenStocktakeId" << QVariant(0)
                                                 << false;
        QTest::newRow("GetRemoteBranchName gone") << "DROP TABLE BRANCHES" << "GetRemoteBranchName" << QVariant(QString()) << false;
    }
    void errors()
    {
        QFETCH(QString, breakage);
        QFETCH(QString, routine);
        QFETCH(QVariant, expected);
        QFETCH(bool, twoBlanks);
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        if (!breakage.isEmpty()) env.db().execute(breakage);
        // The routines differ in arguments and result, so each is wrapped to return a QVariant.
        // Nothing runs until the chosen one is called, which keeps the count of boxes at one. A
        // routine named in the data must have an entry here, as calling an empty function throws.
        const QMap<QString, std::function<QVariant()>> calls{
            {"IsStocktakeRunning", [] { return QVariant(IsStocktakeRunning()); }},
            {"IsCashPickupReported", [] { return QVariant(IsCashPickupReported()); }},
            {"IsDetailedScriptSale", [] { return QVariant(IsDetailedScriptSale()); }},
            {"IsAutomatedDayMethods", [] { return QVariant(IsAutomatedDayMethods()); }},
            {"IsTradingDayOpen", [] { return QVariant(int(IsTradingDayOpen())); }},
            {"GetTradingDate", [] { return QVariant(GetTradingDate()); }},
            {"GetTranTypeTender", [] { return QVariant(GetTranTypeTender(8)); }},
            {"GetTranTypeExchangeRate", [] { return QVariant(GetTranTypeExchangeRate(8).toString()); }},
            {"GetDefaultTenderRate", [] { return QVariant(GetDefaultTenderRate().toString()); }},
            {"TenderExists", [] { return QVariant(TenderExists(QStringLiteral("Cash"))); }},
            {"GetOpenStocktakeId", [] { return QVariant(GetOpenStocktakeId()); }},
            {"GetRemoteBranchName", [] { return QVariant(GetRemoteBranchName(2)); }},
        };
        QCOMPARE(calls.value(routine)(), expected);
        QCOMPARE(env.messages().boxes.size(), 1);
        const auto& box = env.messages().boxes[0];
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.icon, MsgIcon::Stop);
        // Both patterns ask for a run without blanks, the error number, and then the exact gap
        // before the next character. The second fails on two blanks and the first on one, so
        // neither form passes for the other.
        const QRegularExpression sep(twoBlanks ? "^\\S+  \\S" : "^\\S+ \\S");
        QVERIFY2(sep.match(box.text).hasMatch(), qPrintable(box.text));
    }

    // The database out of reach (the branch server down) while the day is
    // open: the check says it could not read the day, in the connection's
    // own box alone, and not that the day is closed, which would send the
    // cashier for a supervisor's start of day. Back in reach, it reads the
    // day again.
    void tradingDayWithTheDatabaseGone()
    {
        test::TestEnv env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), stock::schemaModule()});
        env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                         {Clock::today(), Clock::today()});
        // Shows that the day reads as open first, so the Unread below can come only from the lost
        // connection.
        QCOMPARE(IsTradingDayOpen(), TradingDay::Open);
        {
            // The database is out of reach for as long as this object lives. The closing brace
            // brings it back, so the compares after the block must stay outside it.
            test::DatabaseGone gone(env);
            QCOMPARE(IsTradingDayOpen(), TradingDay::Unread);
            QCOMPARE(env.messages().titles(), QStringList{"Application Error"});
            QCOMPARE(env.messages().boxes[0].icon, MsgIcon::Stop);
            // The wording comes from the database layer and differs by engine, so only the part
            // that names the connection is looked for.
            const QString connection = test::onPostgres() ? "The connection to the database server was lost" : "Operation is not allowed";
            QVERIFY2(env.messages().texts()[0].contains(connection), qPrintable(env.messages().texts()[0]));
        }
        QCOMPARE(IsTradingDayOpen(), TradingDay::Open);
        // Still the one box from the failed read: reading the day again after the return adds
        // none.
        QCOMPARE(env.messages().boxes.size(), 1);
    }

    void noConnection()
    {
        // This test has no TestEnv on purpose. The session is reset so that no connection from an
        // earlier test remains, and the message recorder is then installed by hand.
        test::resetTestSession();
        auto m = std::make_shared<test::ScriptedMessages>();
        setMessageService(m);
        // Without a connection the routines give the same error values as for a failed read: the
        // 1899 date and a rate of 0, not the current time and 1.
        QCOMPARE(GetTradingDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        QCOMPARE(GetDefaultTenderRate(), Rate(0));
        // One box for each of the two calls.
        QCOMPARE(m->boxes.size(), 2);
        // Taken out again so that later messages do not go to this test's recorder.
        setMessageService(nullptr);
    }
};

}  // namespace tst_lookups

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included after it,
// as the next line does.
QM_TEST_MAIN(tst_lookups::TstLookups)
#include "tst_lookups.moc"
