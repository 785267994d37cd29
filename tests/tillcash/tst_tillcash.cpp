// The till cash-up's records and rules: the view over the tender records, the
// counting rules of the system totals, the start of day's date rules and its
// one open period, the tender denominations, and a cash-up saved, counted by
// denomination and verified, checked on the rows it leaves.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/lookups.h"
#include "core/schema.h"
#include "tillcash/cashup.h"
#include "tillcash/denominations.h"
#include "tillcash/tilltakings.h"
#include "tillcash/tradingperiods.h"
#include "tillcash/zread.h"
#include "testmain.h"
#include "tillfixture.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

namespace tst_tillcash {

using namespace qm;
using namespace qm::tillcash;
using test::Tender;

const QDate kToday(2026, 3, 10);

QString takingsOf(const QList<TenderTakings>& list)
{
    QStringList out;
    for (const TenderTakings& t : list)
        out << QStringLiteral("%1/%2:%3(%4)").arg(t.operatorId).arg(t.tenderId).arg(t.total.toString(2)).arg(t.records);
    return out.join(QLatin1Char(' '));
}

// Another till runs `hold` in a transaction it keeps open for half a second
// before it commits; returns once `hold` has run.
std::thread anotherTillHolding(const DbSettings& settings, const std::function<void(DbConnection&)>& hold)
{
    std::atomic<int> stage{0};
    std::thread other([&stage, settings, hold] {
        auto c = DbConnection::open(settings);
        {
            Transaction tx(*c);
            hold(*c);
            stage = 1;
            QThread::msleep(500);
            tx.commit();
        }
        c->close();
    });
    while (stage == 0) QThread::msleep(5);
    return other;
}

// Runs `act` on this till while another till has run `hold` in a transaction
// it keeps open for half a second before it commits.
void whileAnotherTillHolds(const DbSettings& settings, const std::function<void(DbConnection&)>& hold, const std::function<void()>& act)
{
    std::thread other = anotherTillHolding(settings, hold);
    try {
        act();
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
}

// An open period that ended without a Z reading and holds nothing: the
// question the start of day asks before replacing it, naming the operators
// whose cash-ups it holds.
QString replaceQuestion(const QDate& from, const QDate& to, const QStringList& cashedUp = {})
{
    QString text = QStringLiteral("The trading period from %1 to %2 was never closed by a Z reading and holds no till transaction.\r\n")
                       .arg(from.toString("dd/MM/yyyy"), to.toString("dd/MM/yyyy"));
    if (!cashedUp.isEmpty())
        text += QStringLiteral("The cash-ups made in it are closed with it and count in no Z reading:\r\n") +
                cashedUp.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    return text + QStringLiteral("Do you want the new period to replace it?");
}

// What a till leaves behind it besides documents, as the till writes it: a
// day-end cash-up (Anna, cash), counted notes (Ben), a shift cash-up of the
// numbers after the last day end (Ben), an open shift row of earlier numbers
// (Sue: a shift cash-up, then a day end with no shift end), a float
// (Anna's, saved `day`) and a drawer opening (on `day`).
void writeUnnumbered(DbConnection& c, const QString& what, const QDate& day)
{
    if (what == "cash-up")
        c.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, FORDAY, ZREADID) VALUES (1, 1, ?, 10, ?, 0)",
                  {test::kCash, day});
    if (what == "counted notes")
        c.execute("INSERT INTO DAYENDDENOMINATIONS (BRANCHNO, DENOMINATIONID, DENOMINATIONVALUE, NOOFCOPIES, OPERATORID, ZREADID) "
                  "VALUES (1, 1, 10, 1, 2, 0)");
    if (what == "shift cash-up")
        c.execute("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, ACTUALTOTAL, SHIFTENDID) "
                  "VALUES (1, 2, ?, 101, 100, 10, 0)",
                  {test::kCash});
    if (what == "old shift row")
        c.execute("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, ACTUALTOTAL, SHIFTENDID) "
                  "VALUES (1, 3, ?, 90, 100, 10, 0)",
                  {test::kCash});
    if (what == "float") c.execute("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (1, 50, 3, ?)", {day});
    if (what == "drawer opening")
        c.execute("INSERT INTO CASHDRAWER_LOG (USERID, AUTHORIZEDBY, TILLNO, TIMETRANS, TTIME) VALUES (1, 3, 1, ?, ?)", {day, QTime(10, 0)});
}

// "table:operator:closed-by" of every cash-up row, and the floats and
// drawer openings counted.
QStringList cashUpRows(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT 'totals', OPERATORID, ZREADID FROM DAYENDTOTALS UNION ALL "
                          "SELECT 'notes', OPERATORID, ZREADID FROM DAYENDDENOMINATIONS UNION ALL "
                          "SELECT 'shift', OPERATORID, SHIFTENDID FROM DAYENDSHIFTTOTALS ORDER BY 1, 2");
    while (q.next()) out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    out << QStringLiteral("floats:%1").arg(db.scalar("SELECT COUNT(*) FROM TILLFLOAT").toInt())
        << QStringLiteral("drawer:%1").arg(db.scalar("SELECT COUNT(*) FROM CASHDRAWER_LOG").toInt());
    return out;
}

// The day end read three days ago closed its period that day; `from`..`to`
// (days from today) is the open period after it, and the counters say no
// document has been numbered since that day end. Returns the open period's id.
int periodAfterLastDayEnd(test::TillFixture& f, int from, int to)
{
    const QDate dayEnd = kToday.addDays(-3);
    f.db().execute("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) VALUES (4, 1, 100, 1, 3, ?)",
                   {dayEnd});
    f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 3, 4)", {dayEnd, dayEnd});
    f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 3, 0)",
                   {kToday.addDays(from), kToday.addDays(to)});
    f.db().execute("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = 100, NEXTTRANSACTIONNO = 101");
    return f.db().scalar("SELECT MAX(WORKPLANID) FROM WORKPLANLOGS").toInt();
}

// "id:from:to:zread:authoriser" of every period, oldest first.
QStringList periods(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT WORKPLANID, VALIDDAYFROM, VALIDDAYTO, ZREADID, AUTHORIZEDBY FROM WORKPLANLOGS ORDER BY WORKPLANID");
    while (q.next()) {
        const auto day = [&](int i) { return q.value(i).toString().left(10); };
        out << QStringLiteral("%1:%2:%3:%4:%5").arg(q.value(0).toString(), day(1), day(2), q.value(3).toString(), q.value(4).toString());
    }
    return out;
}

class TstTillCash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A document of many lines and two tenders gives two rows, carrying the
    // document's type, its category and the tender's name.
    void viewRowPerDocumentAndTender()
    {
        test::TillFixture f;
        f.document(150, 1, test::kCash, 0, {{test::kCash, "60"}, {test::kDollar, "20"}}, 5);
        QSqlQuery q = f.db().exec("SELECT TENDER_TYPEID, TENDERNAME, CATEGORYID, TRANTYPE, ACCOUNTID, USERID, BRANCHNO "
                                  "FROM VIEW_ZREADVALUES WHERE TRANSNO = 150 ORDER BY TENDERNAME");
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i) cells << q.value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        QCOMPARE(rows, (QStringList{"8|Cash|1|8|0|1|1", "3|US Dollar|1|8|0|1|1"}));
    }

    // One record per case, in the cash tender of operator 1; the total that
    // the takings give the cash tender ("-": no group at all).
    void takingsRules_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<QVariant>("account");  // invalid: Null
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("pickups");  // REPORTCASHPICKUPS: "0", "1" or "no row"
        QTest::addColumn<QString>("expected");
        const QVariant none;
        QTest::newRow("cash sale, money less change") << test::kCash << QVariant(0) << "120" << "20" << "0" << "100.00";
        QTest::newRow("sale on account counts nothing") << test::kCash << QVariant(45) << "120" << "0" << "0" << "0.00";
        QTest::newRow("sale with empty account is not account 0") << test::kCash << none << "120" << "0" << "0" << "0.00";
        QTest::newRow("account payment adds, on its account") << test::kAccountPayment << QVariant(45) << "50" << "0" << "0" << "50.00";
        QTest::newRow("return of type 14 takes away") << test::kPosReturn << QVariant(0) << "30" << "0" << "0" << "-30.00";
        QTest::newRow("return of type 14 on account") << test::kPosReturn << QVariant(45) << "30" << "0" << "0" << "0.00";
        QTest::newRow("return of another type") << test::kAccountReturn << QVariant(0) << "30" << "0" << "0" << "0.00";
        QTest::newRow("pick-up takes away when not reported") << test::kPickup << QVariant(0) << "500" << "0" << "0" << "-500.00";
        QTest::newRow("pick-up reported") << test::kPickup << QVariant(0) << "500" << "0" << "1" << "0.00";
        QTest::newRow("pick-up without a settings row") << test::kPickup << QVariant(0) << "500" << "0" << "no row" << "0.00";
        QTest::newRow("other category is not read") << test::kGoodsReceived << QVariant(0) << "70" << "0" << "0" << "-";
    }
    void takingsRules()
    {
        QFETCH(int, tranType);
        QFETCH(QVariant, account);
        QFETCH(QString, tendered);
        QFETCH(QString, change);
        QFETCH(QString, pickups);
        QFETCH(QString, expected);
        test::TillFixture f;
        if (pickups == "no row") f.db().execute("DELETE FROM SETUP");
        else f.db().execute("UPDATE SETUP SET REPORTCASHPICKUPS = ?", {pickups.toInt()});
        f.document(150, 1, tranType, account.isValid() ? account : QVariant(QMetaType(QMetaType::Int)),
                   {{test::kCash, tendered, change}});
        const auto list = tillTakings(f.db(), {QStringLiteral("1"), 101, 199, 1}, IsCashPickupReported());
        QCOMPARE(list.isEmpty() ? QStringLiteral("-") : list.first().total.toString(2), expected);
        QVERIFY(f.env.messages().boxes.isEmpty());
    }

    // The range, the branch, the operator and the tenders of TENDERS bound
    // what is read; totals stay in the tender's currency.
    void takingsBounds()
    {
        test::TillFixture f;
        f.document(100, 1, test::kCash, 0, {{test::kCash, "1000"}});      // before the range
        f.document(101, 1, test::kCash, 0, {{test::kCash, "10"}});
        f.document(150, 1, test::kCash, 0, {{test::kDollar, "40"}, {test::kCash, "5"}});
        f.document(151, 1, test::kCash, 0, {{test::kCash, "7"}}, 1, "2");  // another branch
        f.document(152, 2, test::kCash, 0, {{test::kCash, "3"}});          // another operator
        f.document(153, 1, test::kAccountSale, 45, {{test::kAccountSale, "90"}});  // not a money tender
        f.document(199, 1, test::kCash, 0, {{test::kCash, "1"}});
        f.document(200, 1, test::kCash, 0, {{test::kCash, "2000"}});      // after the range
        QCOMPARE(takingsOf(tillTakings(f.db(), {QStringLiteral("1"), 101, 199, 1}, false)), QStringLiteral("1/3:40.00(1) 1/8:16.00(3)"));
        QCOMPARE(takingsOf(tillTakings(f.db(), {QStringLiteral("1"), 101, 199, std::nullopt}, false)),
                 QStringLiteral("1/3:40.00(1) 1/8:16.00(3) 2/8:3.00(1)"));
    }

    // The system totals go into the operator's open rows only, with the
    // verifier; a tender not cashed up is dropped.
    void computeStoresIntoOpenRows()
    {
        test::TillFixture f;
        f.document(120, 1, test::kCash, 0, {{test::kCash, "120", "20"}});
        f.document(121, 1, test::kCash, 0, {{test::kDollar, "40"}});
        CashUp::SaveInput in;
        in.operatorId = 1;
        in.tenders = {{test::kCash, "Cash", Rate(1), *Money::parse("95")}};
        in.forDay = kToday;
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        QCOMPARE(ComputeCashUpTotals(f.db(), "anna", 3, "1"), ComputeResult::Stored);
        QCOMPARE(f.openTotals(1), (QStringList{"8:95.00:100.00:3"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDTOTALS").toInt(), 1);

        f.env.messages().clear();
        QCOMPARE(ComputeCashUpTotals(f.db(), "BEN", 3, "1"), ComputeResult::NoTransactions);
        QCOMPARE(f.env.messages().texts(), QStringList{"No Transactions were found"});
        f.db().execute("DELETE FROM CONTROLS");
        f.env.messages().clear();
        QCOMPARE(ComputeCashUpTotals(f.db(), "ANNA", 2, "1"), ComputeResult::NoControls);
        QCOMPARE(f.env.messages().texts(), QStringList{"Invalid last cash up point"});
        QCOMPARE(f.openTotals(1), (QStringList{"8:95.00:100.00:3"}));
    }

    // Each tender the operator used since the first document, by name, with
    // the amounts banked so far (none in shift mode).
    void operatorTendersAndShiftRange()
    {
        test::TillFixture f;
        f.document(110, 1, test::kCash, 0, {{test::kDollar, "40"}});
        f.document(111, 1, test::kAccountSale, 45, {{test::kCard, "25"}});  // listed although it counts nothing
        f.document(112, 2, test::kCash, 0, {{test::kCash, "5"}});
        f.db().execute("INSERT INTO DAYENDTOTALS (OPERATORID, TENDERTYPEID, ACTUALTOTAL) VALUES (1, ?, 38.5)", {test::kDollar});
        const auto names = [](const QList<CashUpTender>& l) {
            QStringList out;
            for (const auto& t : l) out << QStringLiteral("%1 %2 %3").arg(t.name, shownRate(t.rate).toString(4), t.banked.toString(2));
            return out;
        };
        QCOMPARE(names(CashUp::operatorTenders(f.db(), 1, 101, CashUpMode::DayEnd)),
                 (QStringList{"Credit Card 1.0000 0.00", "US Dollar 2.0000 38.50"}));
        QCOMPARE(names(CashUp::operatorTenders(f.db(), 1, 101, CashUpMode::Shift)),
                 (QStringList{"Credit Card 1.0000 0.00", "US Dollar 2.0000 0.00"}));
        QVERIFY(CashUp::operatorTenders(f.db(), 1, 112, CashUpMode::DayEnd).isEmpty());
        QCOMPARE(equivalentOf(*Money::parse("100"), Rate(2)).toString(2), QStringLiteral("50.00"));
        QVERIFY_THROWS_EXCEPTION(AppError, equivalentOf(*Money::parse("100"), Rate()));
        // The grids' totals leave out the row being edited.
        const QList<CashUpTender> tenders{{8, "Cash", Rate(1), *Money::parse("40")}, {9, "US Dollar", Rate(2), *Money::parse("30")}};
        QCOMPARE(bankedTotals(tenders).banked.toString(2), QStringLiteral("70.00"));
        QCOMPARE(bankedTotals(tenders).rated.toString(2), QStringLiteral("55.00"));
        QCOMPARE(bankedTotals(tenders, 1).rated.toString(2), QStringLiteral("40.00"));
        const QList<DenominationCount> counts{{1, "Hundreds", *Money::parse("100"), 3}, {2, "Fifties", *Money::parse("50"), 1}};
        QCOMPARE(countedTotal(counts).toString(2), QStringLiteral("350.00"));
        QCOMPARE(countedTotal(counts, 0).toString(2), QStringLiteral("50.00"));

        QCOMPARE(CashUp::shiftRange(f.db(), 101).from, 101);
        QCOMPARE(CashUp::shiftRange(f.db(), 101).to, 199);
        f.db().execute("INSERT INTO DAYENDSHIFTTOTALS (OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, SHIFTENDID) VALUES (2, 8, 101, 150, 4)");
        QCOMPARE(CashUp::shiftRange(f.db(), 101).from, 151);
        QCOMPARE(CashUp::shiftRange(f.db(), 170).from, 170);  // never before the day's first document
    }

    // Save rules: a second day-end save rewrites the one open row; a shift
    // save always adds rows over its range; a verified cash-up is kept.
    void saveRules()
    {
        test::TillFixture f;
        CashUp::SaveInput in;
        in.operatorId = 2;
        in.forDay = kToday;
        in.tenders = {{test::kCash, "Cash", Rate(1), *Money::parse("80")}, {test::kDollar, "US Dollar", Rate(2), Money()}};
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        in.tenders = {{test::kCash, "Cash", Rate(1), *Money::parse("85")}};
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        QCOMPARE(f.openTotals(2), (QStringList{"3:0.00:-:0", "8:85.00:-:0"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDTOTALS WHERE TIMETRANS = ?", {QDateTime(kToday, QTime(0, 0))}).toInt(), 2);
        QCOMPARE(f.db().scalar("SELECT BANKEDBY FROM DAYENDTOTALS WHERE TENDERTYPEID = 8").toInt(), 3);

        f.db().execute("UPDATE DAYENDTOTALS SET VERIFIEDBY = 3 WHERE OPERATORID = 2");
        in.tenders = {{test::kCash, "Cash", Rate(1), *Money::parse("1")}};
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Locked);
        QCOMPARE(f.openTotals(2), (QStringList{"3:0.00:-:3", "8:85.00:-:3"}));

        in.mode = CashUpMode::Shift;
        in.shift = {101, 160};
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDSHIFTTOTALS WHERE TRANSFROM = 101 AND TRANSTO = 160 AND SHIFTENDID = 0").toInt(), 2);
        in.tenders.clear();
        f.env.messages().clear();
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::NothingToSave);
        QCOMPARE(f.env.messages().texts(), QStringList{"Operator has no transactions to cash up"});
    }

    // Counted by denomination, saved and verified: the rows hold the count,
    // the banked amount, the system total and the verifier; a count re-entered
    // as 0 keeps the stored one; a later save changes nothing.
    void cashUpCountedByDenomination()
    {
        test::TillFixture f;
        const int hundred = f.denomination(test::kCash, "Hundreds", "100");
        const int fifty = f.denomination(test::kCash, "Fifties", "50");
        f.denomination(test::kCash, "Tens", "10");
        f.document(130, 1, test::kCash, 0, {{test::kCash, "400", "50"}});
        f.document(131, 1, test::kPosReturn, 0, {{test::kCash, "20"}});

        auto counts = CashUp::denominationCounts(f.db(), test::kCash, 1, "1");
        QCOMPARE(counts.size(), 3);
        counts[0].count = 3;
        counts[1].count = 1;
        CashUp::storeDenominationCounts(f.db(), 1, counts, {"1", 1, 3});
        counts[1].count = 0;  // re-entered as 0: the stored 1 stays
        CashUp::storeDenominationCounts(f.db(), 1, counts, {"1", 1, 3});
        counts = CashUp::denominationCounts(f.db(), test::kCash, 1, "1");
        QCOMPARE(counts[0].count, 3);
        QCOMPARE(counts[1].count, 1);
        QCOMPARE(counts[2].count, 0);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDDENOMINATIONS WHERE OPERATORID = 1 AND ZREADID = 0").toInt(), 2);
        QCOMPARE(f.db().scalar("SELECT NOOFCOPIES FROM DAYENDDENOMINATIONS WHERE DENOMINATIONID = ?", {hundred}).toInt(), 3);
        QCOMPARE(f.db().scalar("SELECT BANKEDBY FROM DAYENDDENOMINATIONS WHERE DENOMINATIONID = ?", {fifty}).toInt(), 1);

        Money banked;
        for (const auto& c : counts) banked += c.total();
        CashUp::SaveInput in;
        in.operatorId = 1;
        in.forDay = kToday;
        in.tenders = CashUp::operatorTenders(f.db(), 1, 101, CashUpMode::DayEnd);
        QCOMPARE(in.tenders.size(), 1);
        in.tenders[0].banked = banked;
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Saved);
        QVERIFY(!CashUp::isVerified(f.db(), 1));

        f.env.messages().answer(MsgAnswer::No);
        QCOMPARE(CashUp::verify(f.db(), "ANNA", 1, 3, "1"), CashUp::VerifyResult::Cancelled);
        QCOMPARE(f.openTotals(1), (QStringList{"8:350.00:-:0"}));
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(CashUp::verify(f.db(), "ANNA", 1, 3, "1"), CashUp::VerifyResult::Verified);
        QCOMPARE(f.openTotals(1), (QStringList{"8:350.00:330.00:3"}));
        QVERIFY(CashUp::isVerified(f.db(), 1));
        in.tenders[0].banked = *Money::parse("330");
        QCOMPARE(CashUp::save(f.db(), in, {"1", 1, 3}), CashUp::SaveResult::Locked);
        QCOMPARE(f.openTotals(1), (QStringList{"8:350.00:330.00:3"}));
    }

    // Another till saves the same operator's cash-up and has added the open
    // row, not committed yet, when this one saves: this one waits and then
    // updates that row instead of adding a second open row.
    void openRowAddedByAnotherTill()
    {
        test::TillFixture f;
        CashUp::SaveInput in;
        in.operatorId = 1;
        in.forDay = kToday;
        in.tenders = {{test::kCash, "Cash", Rate(1), *Money::parse("12")}};
        CashUp::SaveResult r = CashUp::SaveResult::NothingToSave;
        whileAnotherTillHolds(
            f.env.settings(),
            [](DbConnection& c) {
                c.execute("INSERT INTO DAYENDTOTALS (OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 8, 10, 0)");
            },
            [&] { r = CashUp::save(f.db(), in, {"1", 1, 3}); });
        QCOMPARE(r, CashUp::SaveResult::Saved);
        QCOMPARE(f.openTotals(1), (QStringList{"8:12.00:-:0"}));
    }

    // Leaving the first-date box: the first case that applies corrects the dates.
    void startOfDayLeaveFrom_data()
    {
        QTest::addColumn<QDate>("prevTo");
        QTest::addColumn<QDate>("laterStart");  // a period starting then, or invalid
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("newFrom");
        QTest::addColumn<QDate>("newTo");
        QTest::addColumn<QString>("message");
        const QDate t = kToday, y = kToday.addDays(-1);
        QTest::newRow("start before previous end") << t << QDate() << y << t << t << t
                                                   << "Invalid Trading Day. It should be generally later than previous trading day";
        QTest::newRow("end before start") << y << QDate() << t << y << t << t
                                          << "Current trading date has an end date that is earlier than the start date";
        QTest::newRow("previous ended yesterday, start yesterday") << y << QDate() << y << t << t << t << "";
        QTest::newRow("previous ended today, start today") << t << QDate() << t << t << t << t << "";
        QTest::newRow("previous ended today, a later period") << t << t.addDays(1) << t << t.addDays(2) << t.addDays(1)
                                                              << t.addDays(2) << "";
        QTest::newRow("later start untouched") << y << QDate() << t.addDays(1) << t.addDays(1) << t.addDays(1) << t.addDays(1) << "";
    }
    void startOfDayLeaveFrom()
    {
        QFETCH(QDate, prevTo);
        QFETCH(QDate, laterStart);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, newFrom);
        QFETCH(QDate, newTo);
        QFETCH(QString, message);
        test::TillFixture f;
        if (laterStart.isValid())
            f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 9)", {laterStart, laterStart});
        const StartOfDayDates d = TradingPeriods::leaveFrom(f.db(), {prevTo, prevTo, from, to}, kToday);
        QCOMPARE(d.from, newFrom);
        QCOMPARE(d.to, newTo);
        QCOMPARE(f.env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Save: the refusals in their order, and the one open period.
    void startOfDaySave_data()
    {
        QTest::addColumn<QString>("previous");  // "none", "closed yesterday", "closed today", "open"
        QTest::addColumn<int>("fromDays");      // from today
        QTest::addColumn<int>("toDays");
        QTest::addColumn<QString>("message");
        const QString sameDay = "The current starting day may be the same as the end day of the previous period except when the "
                                "enddate of the previous period is today";
        QTest::newRow("empty table, today") << "none" << 0 << 0 << "Start of day prepared successfully";
        QTest::newRow("start on a closed previous end") << "closed yesterday" << -1 << 0 << sameDay;
        QTest::newRow("previous ended today") << "closed today" << 0 << 1 << "Start of day prepared successfully";
        QTest::newRow("start after end") << "closed yesterday" << 1 << 0 << "The starting Day cannot be later than the end date";
        QTest::newRow("three days") << "closed yesterday" << 0 << 2 << "Start of day prepared successfully";
        QTest::newRow("four days") << "closed yesterday" << 0 << 3 << "Error! Trading Period Too long";
        QTest::newRow("a period is open") << "open" << 0 << 0 << "Previous day-end has not yet been executed";
    }
    void startOfDaySave()
    {
        QFETCH(QString, previous);
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(QString, message);
        test::TillFixture f;
        const QDate y = kToday.addDays(-1);
        if (previous == "closed yesterday")
            f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 4)", {y, y});
        if (previous == "closed today")
            f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 4)", {y, kToday});
        if (previous == "open")
            f.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {kToday, kToday});
        StartOfDayDates d = TradingPeriods::opening(f.db(), kToday);
        if (previous == "none") QCOMPARE(d.prevTo, y);
        d.from = kToday.addDays(fromDays);
        d.to = kToday.addDays(toDays);
        const int before = f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS").toInt();
        const auto r = TradingPeriods::save(f.db(), d, 3, kToday);
        QCOMPARE(f.env.messages().texts(), QStringList{message});
        const bool saved = message == "Start of day prepared successfully";
        QCOMPARE(r == TradingPeriods::SaveResult::Saved, saved);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS").toInt(), before + (saved ? 1 : 0));
        if (saved) {
            const auto p = TradingPeriods::newest(f.db());
            QCOMPARE(p->from, d.from);
            QCOMPARE(p->to, d.to);
            QCOMPARE(p->zReadId, 0);
            QCOMPARE(f.db().scalar("SELECT AUTHORIZEDBY FROM WORKPLANLOGS WHERE WORKPLANID = ?", {p->id}).toInt(), 3);
        }
    }

    // Another workstation opens a period and commits while this one saves:
    // this one waits for it and refuses, so only one period is open.
    void startOfDayOnTwoWorkstations()
    {
        test::TillFixture f;
        TradingPeriods::SaveResult r = TradingPeriods::SaveResult::Saved;
        whileAnotherTillHolds(
            f.env.settings(),
            [](DbConnection& c) {
                if (c.engine() == Engine::PostgreSQL) c.exec("LOCK TABLE WORKPLANLOGS IN SHARE ROW EXCLUSIVE MODE").finish();
                c.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 2, 0)", {kToday, kToday});
            },
            [&] { r = TradingPeriods::save(f.db(), TradingPeriods::opening(f.db(), kToday), 3, kToday); });
        QCOMPARE(r, TradingPeriods::SaveResult::Refused);
        QCOMPARE(f.env.messages().texts(), QStringList{"Previous day-end has not yet been executed"});
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM WORKPLANLOGS WHERE ZREADID = 0").toInt(), 1);
    }

    // An open period that is over and holds no document the Z reading
    // closes is replaced by the new period once the supervisor says Yes to
    // the question naming its dates and the operators who cashed up in it;
    // their cash-ups are closed with it, floats and drawer openings stay as
    // they are. A document the Z reading closes, a period still current or
    // one yet to come keeps the refusal, without a question.
    void startOfDayOverAnEmptyPeriod_data()
    {
        QTest::addColumn<QString>("held");  // what the open period holds, by comma
        QTest::addColumn<int>("heldDay");   // the float's or the drawer opening's day, from today
        QTest::addColumn<int>("fromDays");
        QTest::addColumn<int>("toDays");
        QTest::addColumn<QString>("answer");     // to the question, when one is asked
        QTest::addColumn<QString>("outcome");    // "replaced", "asked, refused", "refused"
        QTest::addColumn<QStringList>("named");  // by the question
        const QStringList none;
        QTest::newRow("empty, past its end") << "" << 0 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("empty, past its end, answered No") << "" << 0 << -2 << -1 << "No" << "asked, refused" << none;
        QTest::newRow("empty, opened on the day end's day") << "" << 0 << -3 << -3 << "Yes" << "replaced" << none;
        QTest::newRow("empty, still current") << "" << 0 << -1 << 0 << "Yes" << "refused" << none;
        QTest::newRow("empty, yet to come") << "" << 0 << 1 << 1 << "Yes" << "refused" << none;
        QTest::newRow("one sale") << "sale" << 0 << -2 << -1 << "Yes" << "refused" << none;
        // (a document the day end does not close names no period: it stays
        // in the numbers the next day end reads)
        QTest::newRow("one goods received note") << "goods received" << 0 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("one pick-up") << "pick-up" << 0 << -2 << -1 << "Yes" << "refused" << none;
        // (the Z reading counts this branch's documents alone)
        QTest::newRow("another branch's sale received, in the local range")
            << "received sale" << 0 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("a cash-up") << "cash-up" << 0 << -2 << -1 << "Yes" << "replaced" << QStringList{"Anna Banda"};
        QTest::newRow("a cash-up, answered No") << "cash-up" << 0 << -2 << -1 << "No" << "asked, refused" << QStringList{"Anna Banda"};
        QTest::newRow("counted notes") << "counted notes" << 0 << -2 << -1 << "Yes" << "replaced" << QStringList{"Ben Phiri"};
        QTest::newRow("a shift cash-up") << "shift cash-up" << 0 << -2 << -1 << "Yes" << "replaced" << QStringList{"Ben Phiri"};
        QTest::newRow("an old shift row from before the last day end") << "old shift row" << 0 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("a float in the period") << "float" << -2 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("a float of the day end's day") << "float" << -3 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("a float after the period") << "float" << 0 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("a drawer opening in the period") << "drawer opening" << -1 << -2 << -1 << "Yes" << "replaced" << none;
        QTest::newRow("floats, a drawer opening and cash-ups, no sale")
            << "float,drawer opening,cash-up,counted notes,shift cash-up,old shift row" << -1 << -2 << -1 << "Yes" << "replaced"
            << QStringList{"Anna Banda", "Ben Phiri"};
        QTest::newRow("a sale and a cash-up") << "sale,cash-up,float" << -1 << -2 << -1 << "Yes" << "refused" << none;
    }
    void startOfDayOverAnEmptyPeriod()
    {
        QFETCH(QString, held);
        QFETCH(int, heldDay);
        QFETCH(int, fromDays);
        QFETCH(int, toDays);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        QFETCH(QStringList, named);
        test::TillFixture f;
        const int openId = periodAfterLastDayEnd(f, fromDays, toDays);
        const QStringList things = held.split(',', Qt::SkipEmptyParts);
        for (const QString& what : things) {
            if (what == "sale" || what == "goods received" || what == "pick-up" || what == "received sale") {
                const int type = what == "goods received" ? test::kGoodsReceived : what == "pick-up" ? test::kPickup : test::kCash;
                // (a document received from branch 2 keeps its own number)
                f.document(101, 1, type, 0, {{test::kCash, "10"}}, 2, what == "received sale" ? "2" : "1");
                // (a pick-up's lines carry the tender it took out of the drawer)
                f.db().execute("UPDATE TRANSACTIONS SET TENDER_TYPE = ? WHERE TRANSNO = 101", {test::kCash});
                f.db().execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 102");
            } else {
                writeUnnumbered(f.db(), what, kToday.addDays(heldDay));
            }
        }
        const QStringList before = periods(f.db());
        const QStringList rowsBefore = cashUpRows(f.db());
        f.env.messages().answer(answer == "Yes" ? MsgAnswer::Yes : MsgAnswer::No);

        const auto r = TradingPeriods::save(f.db(), TradingPeriods::opening(f.db(), kToday), 7, kToday);

        const QString question = replaceQuestion(kToday.addDays(fromDays), kToday.addDays(toDays), named);
        const QString refusal = "Previous day-end has not yet been executed";
        QCOMPARE(r == TradingPeriods::SaveResult::Saved, outcome == "replaced");
        if (outcome == "replaced") {
            QCOMPARE(f.env.messages().texts(), (QStringList{question, "Start of day prepared successfully"}));
            QCOMPARE(f.env.messages().titles().first(), QStringLiteral("Start of day"));
            // The closed period stays, the empty one is gone, and the new one
            // is the newest and only open period: the tills trade today.
            const QStringList after = periods(f.db());
            QCOMPARE(after.size(), 2);
            QCOMPARE(after.first(), before.first());
            const auto p = TradingPeriods::newest(f.db());
            QVERIFY(p->id > openId);
            QCOMPARE(after.last(), QStringLiteral("%1:%2:%2:0:7").arg(p->id).arg(kToday.toString(Qt::ISODate)));
            QVERIFY(newestOpenTradingPeriod(f.db())->covers(kToday));
            // The cash-ups made in it are closed with it, by no reading; the
            // shift row of earlier numbers stays open, as do floats and
            // drawer openings (they belong to no period).
            QStringList closed;
            for (const QString& row : rowsBefore) {
                const bool ofThePeriod = row.startsWith("totals:") || row.startsWith("notes:") || row.startsWith("shift:2:");
                closed << (ofThePeriod && row.endsWith(":0") ? row.chopped(1) + "-1" : row);
            }
            QCOMPARE(cashUpRows(f.db()), closed);
        } else {
            QCOMPARE(f.env.messages().texts(), outcome == "refused" ? QStringList{refusal} : (QStringList{question, refusal}));
            QCOMPARE(periods(f.db()), before);
            QCOMPARE(cashUpRows(f.db()), rowsBefore);
        }
        // No reading is made up for the period that was replaced.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM ZREADHISTORY").toInt(), 1);
    }

    // A till writes into the empty period (it checked the trading day before
    // the period ended) while the supervisor is being asked: the replacement
    // waits for the till's transaction and finds what it wrote. A document,
    // or a cash-up of an operator the question did not name, keeps the
    // period; a float or a drawer opening belongs to no period, and a named
    // operator's cash-up saved again is closed with the period all the same.
    void startOfDayWhileATillWrites_data()
    {
        QTest::addColumn<QString>("earlier");  // in the period before the question
        QTest::addColumn<QString>("held");     // written while it is asked
        QTest::addColumn<bool>("replaced");
        QTest::newRow("a sale") << "" << "sale" << false;
        QTest::newRow("a cash-up") << "" << "cash-up" << false;
        QTest::newRow("counted notes") << "" << "counted notes" << false;
        QTest::newRow("a shift cash-up") << "" << "shift cash-up" << false;
        QTest::newRow("a float") << "" << "float" << true;
        QTest::newRow("a drawer opening") << "" << "drawer opening" << true;
        QTest::newRow("a named operator's cash-up again") << "cash-up" << "cash-up again" << true;
        QTest::newRow("a sale after a cash-up") << "cash-up" << "sale" << false;
    }
    void startOfDayWhileATillWrites()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, held);
        QFETCH(bool, replaced);
        test::TillFixture f;
        periodAfterLastDayEnd(f, -2, -1);
        writeUnnumbered(f.db(), earlier, kToday.addDays(-1));
        const QStringList before = periods(f.db());
        const QStringList rowsBefore = cashUpRows(f.db());
        f.env.messages().answer(MsgAnswer::Yes);
        const auto write = [&](DbConnection& c) {
            if (held == "sale") {
                const qint64 no = Counters::take(c, QStringLiteral("NEXTTRANSACTIONNO"));
                c.execute("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                          "USERID, TIMETRANS, LINETOTAL) VALUES ('1', 1000, ?, ?, 0, ?, 1, 1, ?, 10)",
                          {test::kCash, test::kCash, no, kToday.addDays(-1)});
            } else if (held == "cash-up again") {
                c.execute("UPDATE DAYENDTOTALS SET ACTUALTOTAL = 12 WHERE OPERATORID = 1 AND ZREADID = 0");
            } else {
                writeUnnumbered(c, held, kToday.addDays(-1));
            }
        };
        std::thread other;
        f.env.messages().onShow = [&](const Message& m) {
            if (m.buttons == MsgButtons::YesNo && !other.joinable()) other = anotherTillHolding(f.env.settings(), write);
        };
        const auto r = TradingPeriods::save(f.db(), TradingPeriods::opening(f.db(), kToday), 7, kToday);
        if (other.joinable()) other.join();
        const QString question =
            replaceQuestion(kToday.addDays(-2), kToday.addDays(-1), earlier.isEmpty() ? QStringList() : QStringList{"Anna Banda"});
        if (replaced) {
            QCOMPARE(r, TradingPeriods::SaveResult::Saved);
            QCOMPARE(f.env.messages().texts(), (QStringList{question, "Start of day prepared successfully"}));
            QVERIFY(newestOpenTradingPeriod(f.db())->covers(kToday));
            QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM DAYENDTOTALS WHERE ZREADID = 0").toInt(), 0);
            if (held == "cash-up again")
                QCOMPARE(Money::fromVariant(f.db().scalar("SELECT ACTUALTOTAL FROM DAYENDTOTALS WHERE ZREADID = -1")), Money(12));
        } else {
            QCOMPARE(r, TradingPeriods::SaveResult::Refused);
            QCOMPARE(f.env.messages().texts(), (QStringList{question, "Previous day-end has not yet been executed"}));
            QCOMPARE(periods(f.db()), before);
            // Nothing of the period was closed.
            for (const QString& row : rowsBefore) QVERIFY2(cashUpRows(f.db()).contains(row), qPrintable(row));
        }
    }

    // The day after a replaced period: the cash-ups made in it (Anna's,
    // verified, in cash and dollars with counted notes, and Ben's shift
    // cash-up) neither lock nor fill today's. Both sell today; the Z reading
    // names whoever has not cashed up today, and once both have, its figures
    // and declared amounts are today's alone.
    void aDayAfterAReplacedPeriod_data()
    {
        QTest::addColumn<QList<int>>("cashUpToday");  // the operators who cash up today
        QTest::addColumn<QString>("notCashedUp");     // named by the Z reading's refusal
        QTest::newRow("both cash up") << QList<int>{1, 2} << "";
        QTest::newRow("Ben's shift cash-up of the replaced day") << QList<int>{1} << "Ben Phiri";
        QTest::newRow("Anna's cash-up of the replaced day") << QList<int>{2} << "Anna Banda";
    }
    void aDayAfterAReplacedPeriod()
    {
        QFETCH(QList<int>, cashUpToday);
        QFETCH(QString, notCashedUp);
        test::TillFixture f;
        DbConnection& db = f.db();
        periodAfterLastDayEnd(f, -2, -1);
        const QDate yesterday = kToday.addDays(-1);
        const CashUp::Stamp by{"1", 3, 3};
        // The replaced day: a float, a drawer opening, no sale, and the
        // evening's cash-ups.
        writeUnnumbered(db, "float", yesterday);
        writeUnnumbered(db, "drawer opening", yesterday);
        const QList<CashUpTender> annas{{test::kCash, "Cash", Rate(1), Money(50)}, {test::kDollar, "US Dollar", Rate(2), Money(20)}};
        QCOMPARE(CashUp::save(db, {CashUpMode::DayEnd, 1, annas, yesterday, {}}, by), CashUp::SaveResult::Saved);
        const int fifty = f.denomination(test::kCash, "Fifty", "50");
        CashUp::storeDenominationCounts(db, 1, {{fifty, "Fifty", Money(50), 1}}, by);
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(CashUp::verify(db, "ANNA", 1, 3, "1"), CashUp::VerifyResult::Verified);
        QVERIFY(CashUp::isVerified(db, 1));
        const ShiftRange bensShift = CashUp::shiftRange(db, 101);
        QCOMPARE(CashUp::save(db, {CashUpMode::Shift, 2, {{test::kCash, "Cash", Rate(1), Money(30)}}, yesterday, bensShift}, by),
                 CashUp::SaveResult::Saved);

        // This morning: the new period replaces it.
        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(TradingPeriods::save(db, TradingPeriods::opening(db, kToday), 3, kToday), TradingPeriods::SaveResult::Saved);
        QCOMPARE(f.env.messages().texts(), (QStringList{replaceQuestion(kToday.addDays(-2), yesterday, {"Anna Banda", "Ben Phiri"}),
                                                        "Start of day prepared successfully"}));

        // Today: Anna sells 10.00, Ben 7.00, in cash. Anna's cash-up opens
        // empty and unlocked, her dollars gone with yesterday.
        f.document(101, 1, test::kCash, 0, {{test::kCash, "10"}});
        f.document(102, 2, test::kCash, 0, {{test::kCash, "7"}});
        db.execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 103");
        const QList<CashUpTender> today = CashUp::operatorTenders(db, 1, 101, CashUpMode::DayEnd);
        QCOMPARE(today.size(), 1);
        QCOMPARE(today.first().tenderId, test::kCash);
        QCOMPARE(today.first().banked, Money());
        QVERIFY(!CashUp::isVerified(db, 1));
        QCOMPARE(CashUp::denominationCounts(db, test::kCash, 1, "1").first().count, 0);
        for (int op : cashUpToday)
            QCOMPARE(CashUp::save(db, {CashUpMode::DayEnd, op, {{test::kCash, "Cash", Rate(1), Money(op == 1 ? 10 : 7)}}, kToday, {}}, by),
                     CashUp::SaveResult::Saved);

        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::Yes);
        ZRead::SaveInput z;
        z.stamp = {"1", 3, 3};
        const ZRead::SaveResult r = ZRead::save(db, z);
        if (!notCashedUp.isEmpty()) {
            QCOMPARE(r, ZRead::SaveResult::NotCashedUp);
            QCOMPARE(f.env.messages().texts(), (QStringList{"Do you want to save the Z-Read",
                                                            "The following Operator(s) have not yet cashed up:\r\n\r\n" + notCashedUp}));
            return;
        }
        QCOMPARE(r, ZRead::SaveResult::Saved);
        QCOMPARE(f.env.messages().texts(), (QStringList{"Do you want to save the Z-Read", "Z-Read Till balances saved successfully"}));
        QCOMPARE(db.scalar("SELECT MAX(ZREADID) FROM ZREADHISTORY").toInt(), 5);
        QCOMPARE(db.scalar("SELECT TRANSFROM FROM ZREADHISTORY WHERE ZREADID = 5").toInt(), 101);
        QCOMPARE(db.scalar("SELECT TRANSTO FROM ZREADHISTORY WHERE ZREADID = 5").toInt(), 102);
        // "operator:tender:declared:system" of the reading's cash-ups.
        QStringList reading;
        QSqlQuery q = db.exec("SELECT OPERATORID, TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL FROM DAYENDTOTALS WHERE ZREADID = 5 "
                              "ORDER BY OPERATORID, TENDERTYPEID");
        while (q.next())
            reading << QStringLiteral("%1:%2:%3:%4")
                           .arg(q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(2),
                                Money::fromVariant(q.value(3)).toString(2));
        QCOMPARE(reading, (QStringList{"1:8:10.00:10.00", "2:8:7.00:7.00"}));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DAYENDDENOMINATIONS WHERE ZREADID = 5").toInt(), 0);
        // Yesterday's stay closed by no reading.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DAYENDTOTALS WHERE ZREADID = -1").toInt(), 2);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DAYENDDENOMINATIONS WHERE ZREADID = -1").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DAYENDSHIFTTOTALS WHERE SHIFTENDID = -1").toInt(), 1);
    }

    // A database made before the trading periods had their own module keeps
    // its periods: the module adopts the table.
    void schemaAdoptsEarlierPeriods()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().ddl("CREATE TABLE WORKPLANLOGS (WORKPLANID {IDENTITY}, VALIDDAYFROM {DATE}, VALIDDAYTO {DATE}, AUTHORIZEDBY INTEGER, "
                     "ZREADID INTEGER DEFAULT 0)");
        env.db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY) VALUES (?, ?, 7)", {kToday, kToday});
        SchemaRegistry r;
        r.add(reference::schemaModule());
        r.add(tillcash::tradingPeriodsSchemaModule());
        r.upgrade(env.db());
        QCOMPARE(SchemaRegistry::installedVersion(env.db(), "tradingperiods"), 1);
        QCOMPARE(env.db().scalar("SELECT AUTHORIZEDBY FROM WORKPLANLOGS WHERE ZREADID = 0").toInt(), 7);
    }

    // The denominations of a tender: added, read back with their ids, then
    // updated in place, so saving twice adds nothing.
    void denominationsSaveTwice()
    {
        test::TillFixture f;
        QVERIFY(tillTenderNames(f.db()).contains("Cash"));
        QCOMPARE(Denominations::tenderIdOf(f.db(), "cASH"), test::kCash);
        QCOMPARE(Denominations::tenderIdOf(f.db(), "C%"), 0);
        QCOMPARE(Denominations::save(f.db(), 0, {{0, "Note", Money(100)}}, 1), Denominations::SaveResult::Refused);
        QCOMPARE(Denominations::save(f.db(), test::kCash, {}, 1), Denominations::SaveResult::Refused);
        QCOMPARE(f.env.messages().texts(), (QStringList{"Invalid Tender. Select the tender that has these denominations",
                                                        "Specify the denominations before saving"}));
        QCOMPARE(Denominations::save(f.db(), test::kCash, {{0, "Hundred", Money(100)}, {0, "Fifty", Money(50)}}, 1),
                 Denominations::SaveResult::Saved);
        auto rows = Denominations::ofTender(f.db(), test::kCash);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].id > 0 && rows[1].id > rows[0].id);
        rows[1].value = Money(20);
        rows[1].name = "Twenty";
        QCOMPARE(Denominations::save(f.db(), test::kCash, rows, 2), Denominations::SaveResult::Saved);
        const auto again = Denominations::ofTender(f.db(), test::kCash);
        QCOMPARE(again.size(), 2);
        QCOMPARE(again[1].id, rows[1].id);
        QCOMPARE(again[1].name, QStringLiteral("Twenty"));
        QCOMPARE(again[1].value, Money(20));
    }
};

}  // namespace tst_tillcash

QM_TEST_GUILESS_MAIN(tst_tillcash::TstTillCash)
#include "tst_tillcash.moc"
