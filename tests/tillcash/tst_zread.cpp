// The Z reading and the shift end: refused saves that leave everything as it
// was, saves checked on every table they touch, the medical-aid posting as a
// table of work lists, a failure in the last step, and two workstations
// saving at once.
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbsettings.h"
#include "debtors/debtoraccounts.h"
#include "debtorwindows.h"
#include "pharmacy/medaidworklist.h"
#include "pharmacy/scriptwrites.h"
#include "reports/reportsschema.h"
#include "tillcash/zread.h"
#include "testmain.h"
#include "jobs.h"
#include "tillfixture.h"

#include <QProcess>
#include <QtTest>
#include <algorithm>

namespace tst_zread {

using namespace qm;
using namespace qm::tillcash;
using test::Tender;

const QDate kToday(2026, 3, 10);
constexpr int kMedAid = 31;  // the installed 'MedAidSales' type
constexpr int kSaver = 3;
constexpr int kAuthoriser = 5;

QString money(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toString(2); }

// Rows of a statement as "a|b|c" texts, money columns (by index) to two decimals.
QStringList rows(DbConnection& db, const QString& sql, const QList<int>& moneyColumns = {})
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            if (moneyColumns.contains(i)) cells << money(v);
            else if (v.isNull()) cells << QStringLiteral("-");
            else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) cells << v.toDate().toString(Qt::ISODate);
            else if (v.typeId() == QMetaType::QTime) cells << v.toTime().toString(QStringLiteral("hh:mm:ss"));
            else if (QTime::fromString(v.toString(), Qt::ISODateWithMs).isValid()) cells << v.toString().left(8);  // SQLite's times
            else cells << v.toString();
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Everything a save may touch, as text, to show that a refused or failed
// save left it all as it was.
QStringList snapshot(DbConnection& db)
{
    QStringList out;
    for (const char* table : {"CONTROLS", "DAYENDTOTALS", "DAYENDDENOMINATIONS", "DAYENDSHIFTTOTALS", "ZREADHISTORY",
                              "SHIFTENDHISTORY", "WORKPLANLOGS", "TRANSACTIONS", "TRANSACTIONTOTALS", "SCRIPT", "DEBTOR_BALS",
                              "ACC_GLTRANSACTIONS"}) {
        QStringList r = rows(db, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        std::sort(r.begin(), r.end());
        out << QString::fromLatin1(table) << r;
    }
    return out;
}

ZReadStamp stamp() { return ZReadStamp{QStringLiteral("1"), kSaver, kAuthoriser}; }

ZRead::SaveInput input(ZReadMode mode)
{
    ZRead::SaveInput in;
    in.mode = mode;
    in.stamp = stamp();
    in.medAidTranType = kMedAid;
    return in;
}

// A day of documents 101 to 199: Anna sold in cash and dollars and cashed up
// her cash; Ben sold in cash and cashed up by two shifts only. An open
// denomination count, another branch's open cash-up row, the day's open
// trading period and seven earlier readings.
void day(test::TillFixture& f)
{
    f.document(101, 1, test::kCash, 0, {{test::kCash, "120", "20"}});
    f.document(102, 1, test::kCash, 0, {{test::kDollar, "20"}});
    f.document(103, 2, test::kCash, 0, {{test::kCash, "50"}});
    f.document(104, 2, test::kAccountSale, 45, {{test::kCash, "80"}});
    auto& db = f.db();
    db.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, TENDEREXCHANGE, BANKEDBY, ZREADID) "
               "VALUES (1, 1, 8, 100, 1, 3, 0), (2, 9, 8, 40, 1, 3, 0), (1, 1, 8, 60, 1, 3, 4)");
    db.execute("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, ACTUALTOTAL, SHIFTENDID) "
               "VALUES (1, 2, 8, 101, 102, 30, 0), (1, 2, 8, 103, 103, 20, 1), (1, 2, 8, 50, 60, 999, 1)");
    const int d = f.denomination(test::kCash, "Ten", "10");
    db.execute("INSERT INTO DAYENDDENOMINATIONS (BRANCHNO, DENOMINATIONID, DENOMINATIONVALUE, NOOFCOPIES, OPERATORID, ZREADID) "
               "VALUES (1, ?, 10, 10, 1, 0)",
               {d});
    db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 3, 6), (?, ?, 3, 0)",
               {kToday.addDays(-1), kToday.addDays(-1), kToday, kToday.addDays(1)});
    db.execute("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) VALUES (7, 1, 100, 3, 3, ?)",
               {kToday.addDays(-1)});
}

// Script lines the dispensing program wrote: "script:line:society:price:shortfall:charged[:deleted[:flag]]".
// The day of day() with the medical aids' parts charged at its end, the
// last ageing day five days back and, with `balanceRow`, the society's
// balance row (100.00 owed, cut off at that day).
void chargingDay(test::TillFixture& f, bool balanceRow)
{
    day(f);
    auto& db = f.db();
    db.execute("UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1");
    db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday.addDays(-5)});
    if (balanceRow)
        db.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (45, 100, 100, ?)",
                   {kToday.addDays(-5)});
}

void scripts(DbConnection& db, const QStringList& lines)
{
    db.execute("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (1, 'Cimas', 45), (2, 'PSMAS', 0)");
    db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, GLACCOUNTID) VALUES (45, 'CIM001', 'Cimas', 700)");
    db.execute("INSERT INTO SCRIPTHEADERS (SCRIPTNO, TENDEREXCHANGERATE) VALUES (5, 1), (6, 2.5)");
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE) VALUES (1000, 'Amoxil 250', 1)");
    for (const QString& l : lines) {
        const QStringList c = l.split(QLatin1Char(':'));
        db.execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEDICALAIDCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                   "QUANTITY, COSTPRICE, SELLINGPRICE, SHORTFALL, POS_MEDAIDPAID, DELETED, DISP_FLAG, TIMETRANS) "
                   "VALUES (?, ?, 1, ?, 1000, 1, 1, 2, 4, ?, ?, ?, ?, ?, ?)",
                   {c[0].toInt(), c[1].toInt(), c[2].toInt(), c[3], c[4], c[5], c.size() > 6 ? c[6].toInt() : 0,
                    c.size() > 7 ? c[7] : QStringLiteral("D"), QDateTime(kToday.addDays(-2), QTime(9, 15))});
    }
}

QString boxesOf(test::ScriptedMessages& m)
{
    QStringList out;
    for (const Message& b : m.boxes) out << b.title + QStringLiteral(": ") + b.text;
    return out.join(QStringLiteral(" / "));
}

class TstZRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Every refusal shows its message and leaves every table as it was,
    // also the shift totals the day end copies before its checks.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shiftEnd");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("box");
        QTest::newRow("not answered Yes") << "no" << false << int(ZRead::SaveResult::Cancelled) << "";
        QTest::newRow("no CONTROLS row") << "no controls" << false << int(ZRead::SaveResult::NoControls)
                                         << "Z-Read Error: Invalid last cash up point";
        QTest::newRow("shift end, no CONTROLS row") << "no controls" << true << int(ZRead::SaveResult::NoControls)
                                                    << "Shift End Error: Invalid last cash up point";
        QTest::newRow("nothing since the last reading") << "no documents" << false << int(ZRead::SaveResult::NoDocuments)
                                                        << "Shift Closing Error: Not transactions found";
        QTest::newRow("documents of another branch only") << "other branch" << false << int(ZRead::SaveResult::NoDocuments)
                                                          << "Shift Closing Error: Not transactions found";
        QTest::newRow("an operator has not cashed up") << "ben not cashed up" << false << int(ZRead::SaveResult::NotCashedUp)
                                                       << "Z-Read Error: The following Operator(s) have not yet cashed up:\r\n\r\nBen Phiri";
        QTest::newRow("an operator without a user row: the heading alone")
            << "unknown user" << false << int(ZRead::SaveResult::NotCashedUp)
            << "Z-Read Error: The following Operator(s) have not yet cashed up:\r\n";
        QTest::newRow("shift end: shift cash-ups do not count as cashed up")
            << "shift" << true << int(ZRead::SaveResult::NotCashedUp)
            << "Z-Read Error: The following Operator(s) have not yet cashed up:\r\n\r\nBen Phiri";
        QTest::newRow("an open cash-up of another branch does not count")
            << "ben at branch 2" << false << int(ZRead::SaveResult::NotCashedUp)
            << "Z-Read Error: The following Operator(s) have not yet cashed up:\r\n\r\nBen Phiri";
    }
    void refusedSaves()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shiftEnd);
        QFETCH(int, result);
        QFETCH(QString, box);
        test::TillFixture f;
        day(f);
        auto& db = f.db();
        if (kind == "no controls") db.execute("DELETE FROM CONTROLS");
        if (kind == "no documents") db.execute("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = 199");
        if (kind == "other branch") db.execute("UPDATE TRANSACTIONS SET BRANCHNO = '2'");
        if (kind == "ben not cashed up") db.execute("DELETE FROM DAYENDSHIFTTOTALS WHERE OPERATORID = 2");
        if (kind == "unknown user") f.document(105, 42, test::kCash, 0, {{test::kCash, "5"}});
        if (kind == "shift") db.execute("UPDATE CONTROLS SET LASTSHIFTCASHUP_POINT = 100");
        if (kind == "ben at branch 2") {
            db.execute("DELETE FROM DAYENDSHIFTTOTALS WHERE OPERATORID = 2");
            db.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (2, 2, 8, 50, 0)");
        }
        // Anna's card shift cash-up would be copied into a day-end row.
        db.execute("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, ACTUALTOTAL) VALUES (1, 1, 2, 101, 15)");
        const QStringList before = snapshot(db);
        f.env.messages().answer(kind == "no" ? MsgAnswer::No : MsgAnswer::Yes);
        QCOMPARE(int(ZRead::save(db, input(shiftEnd ? ZReadMode::ShiftEnd : ZReadMode::DayEnd))), result);
        const QString question = shiftEnd ? QStringLiteral("Shift End: Do you want to end the Shift")
                                          : QStringLiteral("Z-Read: Do you want to save the Z-Read");
        QCOMPARE(boxesOf(f.env.messages()), box.isEmpty() ? question : question + " / " + box);
        QCOMPARE(snapshot(db), before);
    }

    // The day end: the shift cash-ups become day-end rows, every operator's
    // system totals stand beside the counted ones (a tender not counted gets
    // a row of its own), the history row takes the next id, every open row
    // of every branch and the newest period are closed, and the due scripts
    // are charged. A second save straight after finds nothing to close.
    void dayEndSaved()
    {
        test::TillFixture f;
        day(f);
        auto& db = f.db();
        db.execute("UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1");
        db.execute("UPDATE CONTROLS SET NEXTSALESINVNO = 500, LASTAGEINGDAY = ?", {kToday.addDays(-5)});
        scripts(db, {"5:1:1:100:30:0", "5:2:1:50:10:0"});
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::DayEnd)), ZRead::SaveResult::Saved);
        QCOMPARE(boxesOf(f.env.messages()),
                 QStringLiteral("Z-Read: Do you want to save the Z-Read / Z-Read: Z-Read Till balances saved successfully"));
        QCOMPARE(f.env.messages().boxes.last().icon, MsgIcon::Information);

        QCOMPARE(rows(db, "SELECT LASTTILLCASHUP_POINT, LASTSHIFTCASHUP_POINT FROM CONTROLS"), QStringList{"199|0"});
        // branch|operator|tender|counted|system|rate|banked by|authorised|user|for day|zread
        QCOMPARE(rows(db,
                      "SELECT BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, SYSTEMTOTAL, TENDEREXCHANGE, BANKEDBY, AUTHORIZEDBY, "
                      "USERID, FORDAY, ZREADID FROM DAYENDTOTALS ORDER BY ZREADID, BRANCHNO, OPERATORID, TENDERTYPEID",
                      {3, 4, 5}),
                 (QStringList{"1|1|8|60.00|-|1.00|3|0|0|-|4",
                              "1|1|3|0.00|20.00|-|0|5|3|2026-03-10|8",
                              "1|1|8|100.00|100.00|1.00|3|5|3|2026-03-10|8",
                              "1|2|8|50.00|50.00|1.00|3|5|3|2026-03-10|8",
                              "2|9|8|40.00|-|1.00|3|0|0|-|8"}));
        QCOMPARE(rows(db, "SELECT ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE FROM ZREADHISTORY ORDER BY ZREADID"),
                 (QStringList{"7|1|100|3|3|2026-03-09", "8|101|199|3|5|2026-03-10"}));
        QCOMPARE(rows(db, "SELECT ZREADID FROM DAYENDDENOMINATIONS"), QStringList{"8"});
        QCOMPARE(rows(db, "SELECT VALIDDAYFROM, VALIDDAYTO, ZREADID FROM WORKPLANLOGS ORDER BY WORKPLANID"),
                 (QStringList{"2026-03-09|2026-03-09|6", "2026-03-10|2026-03-10|8"}));
        // The shift rows stay as the shift end left them.
        QCOMPARE(rows(db, "SELECT SHIFTENDID, COUNT(*) FROM DAYENDSHIFTTOTALS GROUP BY SHIFTENDID ORDER BY SHIFTENDID"),
                 (QStringList{"0|1", "1|2"}));
        // The script, charged in one document under the next numbers, dated
        // as dispensed (after the last ageing day), stamped by the saver and
        // the opening's authoriser.
        QCOMPARE(rows(db,
                      "SELECT TRANSNO, DOCNO, TRANSLINENO, BRANCHNO, USERID, TILLNO, TRANTYPE, TENDER_TYPE, ACCOUNTID, SCRIPTNO, "
                      "LINETOTAL, TAXCODE, AUTHORIZEDBY, TIMETRANS, TTIME FROM TRANSACTIONS WHERE TRANTYPE = 31 ORDER BY TRANSLINENO",
                      {10}),
                 (QStringList{"200|500|1|1|3|1|31|31|45|5|70.00|1|5|2026-03-08|09:15:00",
                              "200|500|2|1|3|1|31|31|45|5|40.00|1|5|2026-03-08|09:15:00"}));
        QCOMPARE(rows(db, "SELECT TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, AUTHORIZEDBY FROM TRANSACTIONTOTALS "
                          "WHERE TENDERTYPE = 31", {2, 3, 4}),
                 QStringList{"200|31|110.00|110.00|0.00|5"});
        QCOMPARE(rows(db, "SELECT POS_MEDAIDPAID FROM SCRIPT ORDER BY SCRIPTLINENO", {0}), (QStringList{"70.00", "40.00"}));
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), qint64(201));
        // The society's kept balance (no row before) rises by what was charged.
        QCOMPARE(rows(db, "SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 45", {1, 2}), QStringList{"45|0.00|110.00"});

        const QStringList after = snapshot(db);
        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::DayEnd)), ZRead::SaveResult::NoDocuments);
        QCOMPARE(snapshot(db), after);
    }

    // The shift end: its own point and history; the system totals go on the
    // shift's open rows before they are closed; the day-end rows and the
    // trading period are not touched.
    void shiftEndSaved()
    {
        test::TillFixture f;
        day(f);
        auto& db = f.db();
        db.execute("UPDATE CONTROLS SET LASTSHIFTCASHUP_POINT = 102");
        db.execute("INSERT INTO SHIFTENDHISTORY (SHIFTENDID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (1, 50, 102, 3, 3, ?)",
                   {kToday.addDays(-1)});
        // Ben's day-end cash-up lets the check pass; a second open shift row
        // of his cash (a later shift) keeps its own figures.
        db.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 2, 8, 50, 0)");
        db.execute("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, ACTUALTOTAL, SHIFTENDID) "
                   "VALUES (1, 2, 8, 104, 104, 5, 0)");
        const QStringList dayRows = rows(db, "SELECT * FROM DAYENDTOTALS ORDER BY BRANCHNO, OPERATORID, TENDERTYPEID, ZREADID");
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::ShiftEnd)), ZRead::SaveResult::Saved);
        QCOMPARE(boxesOf(f.env.messages()),
                 QStringLiteral("Shift End: Do you want to end the Shift / Shift End: Shift balances saved successfully"));
        QCOMPARE(rows(db, "SELECT LASTTILLCASHUP_POINT, LASTSHIFTCASHUP_POINT FROM CONTROLS"), QStringList{"100|199"});
        QCOMPARE(rows(db, "SELECT SHIFTENDID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TIMETRANS FROM SHIFTENDHISTORY ORDER BY SHIFTENDID"),
                 (QStringList{"1|50|102|3|3|2026-03-09", "2|103|199|3|5|2026-03-10"}));
        // operator|tender|from|counted|system|authorised|user|shift end
        QCOMPARE(rows(db,
                      "SELECT OPERATORID, TENDERTYPEID, TRANSFROM, ACTUALTOTAL, SYSTEMTOTAL, AUTHORIZEDBY, USERID, SHIFTENDID "
                      "FROM DAYENDSHIFTTOTALS ORDER BY SHIFTENDID, OPERATORID, TENDERTYPEID, TRANSFROM",
                      {3, 4}),
                 (QStringList{"2|8|50|999.00|-|0|0|1", "2|8|103|20.00|-|0|0|1",
                              // Documents 103 and 104 of this branch: only the cash sale counts.
                              "2|8|101|30.00|50.00|5|3|2", "2|8|104|5.00|-|0|0|2"}));
        QCOMPARE(rows(db, "SELECT * FROM DAYENDTOTALS ORDER BY BRANCHNO, OPERATORID, TENDERTYPEID, ZREADID"), dayRows);
        QCOMPARE(rows(db, "SELECT ZREADID FROM WORKPLANLOGS ORDER BY WORKPLANID"), (QStringList{"6", "0"}));
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM ZREADHISTORY"), QStringList{"1"});
    }

    // A shift ended after a Z reading runs from the later of the last shift
    // end and the last Z reading (here 100): Sue's only sale and one of
    // Anna's were in the Z reading; after it Anna sold twice and cashed up,
    // Ben sold once. Only operators with sales in the shift are named, and
    // the shift's totals leave out what the Z reading counted.
    void shiftEndAfterAZReading_data()
    {
        QTest::addColumn<int>("shiftPoint");
        QTest::addColumn<bool>("benCashedUp");
        QTest::addColumn<QString>("boxes");  // after the question
        QTest::addColumn<QString>("history");  // from|to of the shift end saved
        QTest::addColumn<QStringList>("totals");  // operator|tender|system the shift end stored
        const QString named = QStringLiteral("Z-Read Error: The following Operator(s) have not yet cashed up:\r\n\r\nBen Phiri");
        const QString saved = QStringLiteral("Shift End: Shift balances saved successfully");
        QTest::newRow("last shift end before the Z: Ben named, not Sue") << 0 << false << named << "" << QStringList{};
        QTest::newRow("last shift end before the Z: the shift from the Z on")
            << 40 << true << saved << "101|199" << QStringList{"1|8|130.00", "2|8|50.00"};
        QTest::newRow("last shift end after the Z: the shift from there on")
            << 102 << false << saved << "103|199" << QStringList{"1|8|30.00"};
        QTest::newRow("nothing sold since the Z") << -1 << false << QStringLiteral("Shift Closing Error: Not transactions found") << ""
                                                  << QStringList{};
    }
    void shiftEndAfterAZReading()
    {
        QFETCH(int, shiftPoint);
        QFETCH(bool, benCashedUp);
        QFETCH(QString, boxes);
        QFETCH(QString, history);
        QFETCH(QStringList, totals);
        test::TillFixture f;
        auto& db = f.db();
        f.document(50, 3, test::kCash, 0, {{test::kCash, "70"}});
        f.document(60, 1, test::kCash, 0, {{test::kCash, "40"}});
        if (shiftPoint >= 0) {
            f.document(101, 1, test::kCash, 0, {{test::kCash, "120", "20"}});
            f.document(102, 2, test::kCash, 0, {{test::kCash, "50"}});
            f.document(103, 1, test::kCash, 0, {{test::kCash, "30"}});
        }
        db.execute("UPDATE CONTROLS SET LASTSHIFTCASHUP_POINT = ?", {std::max(shiftPoint, 0)});
        db.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 1, 8, 130, 0)");
        if (benCashedUp)
            db.execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (1, 2, 8, 50, 0)");
        const QStringList before = snapshot(db);
        f.env.messages().answer(MsgAnswer::Yes);
        const ZRead::SaveResult result = ZRead::save(db, input(ZReadMode::ShiftEnd));
        QCOMPARE(boxesOf(f.env.messages()), QStringLiteral("Shift End: Do you want to end the Shift / ") + boxes);
        if (history.isEmpty()) {
            QVERIFY(result != ZRead::SaveResult::Saved);
            QCOMPARE(snapshot(db), before);
            return;
        }
        QCOMPARE(result, ZRead::SaveResult::Saved);
        QCOMPARE(rows(db, "SELECT TRANSFROM, TRANSTO FROM SHIFTENDHISTORY"), QStringList{history});
        QCOMPARE(rows(db, "SELECT LASTTILLCASHUP_POINT, LASTSHIFTCASHUP_POINT FROM CONTROLS"), QStringList{"100|199"});
        QCOMPARE(rows(db, "SELECT OPERATORID, TENDERTYPEID, SYSTEMTOTAL FROM DAYENDSHIFTTOTALS WHERE SHIFTENDID = 1 "
                          "ORDER BY OPERATORID, TENDERTYPEID", {2}),
                 totals);
    }

    // The medical-aid posting of a work list: "script:account:amount" per
    // line ("-" no account); documents as "transno/docno/line/script/amount",
    // their tender rows as "transno:total", the scripts marked charged, and
    // the accounts' kept balances as "account:balance" (account 45 owed
    // 100.00 before, 46 had no balance row). The installed medical-aid type
    // has no journal setup: nothing reaches the ledger.
    void posting_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("totals");
        QTest::addColumn<QString>("charged");
        QTest::addColumn<QString>("balances");
        QTest::newRow("one script of three lines: one document, lines 1 to 3")
            << "5:45:10|5:45:20|5:45:5" << "200/500/1/5/10.00 200/500/2/5/20.00 200/500/3/5/5.00" << "200:35.00" << "5" << "45:135.00";
        QTest::newRow("two scripts take two numbers of each counter")
            << "5:45:10|6:46:20" << "200/500/1/5/10.00 201/501/1/6/20.00" << "200:10.00 201:20.00" << "5 6" << "45:110.00 46:20.00";
        QTest::newRow("a skipped line between posted ones leaves a gap in the line numbers")
            << "5:45:10|5:0:99|5:45:20" << "200/500/1/5/10.00 200/500/3/5/20.00" << "200:30.00" << "5" << "45:130.00";
        QTest::newRow("a script whose last line is skipped still gets its tender row and its mark")
            << "5:45:10|5:-:99|6:46:20" << "200/500/1/5/10.00 201/501/1/6/20.00" << "200:10.00 201:20.00" << "5 6"
            << "45:110.00 46:20.00";
        QTest::newRow("the next script's total starts afresh after a skipped last line")
            << "5:45:10|5:-1:99|6:46:20|6:46:1" << "200/500/1/5/10.00 201/501/1/6/20.00 201/501/2/6/1.00"
            << "200:10.00 201:21.00" << "5 6" << "45:110.00 46:21.00";
        QTest::newRow("a split script becomes two documents")
            << "5:45:10|6:46:20|5:45:30" << "200/500/1/5/10.00 201/501/1/6/20.00 202/502/1/5/30.00"
            << "200:10.00 201:20.00 202:30.00" << "5 6" << "45:140.00 46:20.00";
        QTest::newRow("a script without an account on any line takes no number and stays due")
            << "5:-:10|5:-3:20|6:46:20" << "200/500/1/6/20.00" << "200:20.00" << "6" << "45:100.00 46:20.00";
        QTest::newRow("a skipped first line: the document still starts at line 1")
            << "5:0:10|5:45:20" << "200/500/1/5/20.00" << "200:20.00" << "5" << "45:120.00";
        QTest::newRow("one script's lines on two accounts: each account gets its own lines")
            << "5:45:10|5:46:20" << "200/500/1/5/10.00 200/500/2/5/20.00" << "200:30.00" << "5" << "45:110.00 46:20.00";
        QTest::newRow("an empty list takes no number") << "" << "" << "" << "" << "45:100.00";
    }
    void posting()
    {
        QFETCH(QString, list);
        QFETCH(QString, documents);
        QFETCH(QString, totals);
        QFETCH(QString, charged);
        QFETCH(QString, balances);
        test::TillFixture f;
        auto& db = f.db();
        db.execute("UPDATE CONTROLS SET NEXTSALESINVNO = 500");
        db.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (45, 0, 100)");
        scripts(db, {"5:1:1:100:30:0", "6:1:1:100:30:0"});
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, GLACCOUNTID) VALUES (46, 'PSM001', 'PSMAS', 0)");
        QList<pharmacy::MedAidScriptLine> lines;
        for (const QString& item : list.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QStringList c = item.split(QLatin1Char(':'));
            pharmacy::MedAidScriptLine l;
            l.scriptNo = c[0].toInt();
            if (c[1] != "-") l.accountId = c[1].toLongLong();
            l.productCode = 1000;
            l.quantity = Quantity(2);
            l.shortfallAmt = *Money::parse(c[2]);
            l.timeTrans = QDateTime(kToday, QTime(8, 0));
            lines << l;
        }
        QList<int> seen;
        PostingResult r;
        {
            Transaction tx(db);
            r = postMedAidWorkList(db, lines, MedAidPosting{kMedAid, stamp(), [&seen](int p) { seen << p; }});
            tx.commit();
        }
        QCOMPARE(rows(db, "SELECT TRANSNO, DOCNO, TRANSLINENO, SCRIPTNO, LINETOTAL FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO", {4})
                     .join(' ').replace('|', '/'),
                 documents);
        QCOMPARE(rows(db, "SELECT TRANSNO, TRANSTOTAL FROM TRANSACTIONTOTALS ORDER BY TRANSNO", {1}).join(' ').replace('|', ':'), totals);
        QCOMPARE(rows(db, "SELECT DISTINCT SCRIPTNO FROM SCRIPT WHERE POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL ORDER BY SCRIPTNO")
                     .join(' '),
                 charged);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), qint64(200 + r.documents));
        QCOMPARE(Counters::peek(db, "NEXTSALESINVNO"), qint64(500 + r.documents));
        if (!lines.isEmpty()) QCOMPARE(seen.last(), 100);
        QCOMPARE(rows(db, "SELECT ACCOUNTID, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID IN (45, 46) ORDER BY ACCOUNTID", {1}).join(' ').replace('|', ':'), balances);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt(), 0);
    }

    // The work list: which script lines are due to the medical aid, with the
    // society's account (and its ledger account) and the script's rate, a
    // script's lines together, each with the share of its cost (4.00) that
    // goes with the medical aid's part. Script lines as
    // "script:line:society:price:shortfall:charged[:deleted[:flag]]"; the
    // list as "script:account:amount:rate:cost:ledger account".
    void workList_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a due line, with the society's account and the script's rate")
            << QStringList{"6:1:1:100:30:0"} << "6:45:70.00:2.50:2.80:700";
        QTest::newRow("a line already charged") << QStringList{"5:1:1:100:30:70"} << "";
        QTest::newRow("a line charged another amount is still due") << QStringList{"5:1:1:100:30:50"} << "5:45:70.00:1.00:2.80:700";
        QTest::newRow("nothing left for the medical aid") << QStringList{"5:1:1:100:100:0"} << "";
        QTest::newRow("the patient paid more than the price") << QStringList{"5:1:1:100:120:0"} << "";
        QTest::newRow("a returned line") << QStringList{"5:1:1:100:30:0:1"} << "";
        QTest::newRow("a line not dispensed") << QStringList{"5:1:1:100:30:0:0:ND"} << "";
        QTest::newRow("an unknown society: listed without an account") << QStringList{"5:1:9:100:30:0"} << "5:-:70.00:1.00:2.80:0";
        QTest::newRow("a society without an account") << QStringList{"5:1:2:100:30:0"} << "5:0:70.00:1.00:2.80:0";
        QTest::newRow("no script header: no rate") << QStringList{"7:1:1:100:30:0"} << "7:45:70.00:-:2.80:700";
        QTest::newRow("the medical aid pays all: the whole cost") << QStringList{"5:1:1:100:0:0"} << "5:45:100.00:1.00:4.00:700";
        QTest::newRow("a script's lines together, in line order")
            << QStringList{"6:2:1:90:30:0", "5:1:1:80:30:0", "6:1:1:100:30:0"}
            << "5:45:50.00:1.00:2.50:700|6:45:70.00:2.50:2.80:700|6:45:60.00:2.50:2.67:700";
    }
    void workList()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        test::TillFixture f;
        scripts(f.db(), lines);
        QStringList got;
        for (const pharmacy::MedAidScriptLine& l : pharmacy::MedicalAidAccountScripts(f.db()))
            got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                       .arg(l.scriptNo)
                       .arg(l.accountId ? QString::number(*l.accountId) : QStringLiteral("-"), l.shortfallAmt.toString(2),
                            l.tenderExchangeRate ? l.tenderExchangeRate->toString(2) : QStringLiteral("-"), l.costPrice.toString(2))
                       .arg(l.glAccountId);
        QCOMPARE(got.join(QLatin1Char('|')), expected);
    }

    // The posting runs only with the branch's switch on and the medical-aid
    // sales type known.
    void postingNeedsTheSwitchAndTheType_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("documents");
        QTest::newRow("switch on") << "UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1" << kMedAid << 1;
        QTest::newRow("switch off") << "UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 0" << kMedAid << 0;
        QTest::newRow("switch empty") << "UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = NULL" << kMedAid << 0;
        QTest::newRow("no SETUP row") << "DELETE FROM SETUP" << kMedAid << 0;
        QTest::newRow("no medical-aid sales type") << "UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1" << 0 << 0;
    }
    void postingNeedsTheSwitchAndTheType()
    {
        QFETCH(QString, setup);
        QFETCH(int, type);
        QFETCH(int, documents);
        test::TillFixture f;
        f.db().execute(setup);
        scripts(f.db(), {"5:1:1:100:30:0"});
        const PostingResult r = PostMedicalAidScripts(f.db(), MedAidPosting{type, stamp(), {}});
        QCOMPARE(r.documents, documents);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), documents);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM SCRIPT WHERE POS_MEDAIDPAID = 70").toInt(), documents);
    }

    // A failure in the last step (the posting's tender row cannot be
    // written) shows the error, never success, and leaves every table as it
    // was: the point, the totals, the closing stamps and the posted lines
    // all go back.
    void failureInTheLastStepChangesNothing()
    {
        test::TillFixture f;
        day(f);
        auto& db = f.db();
        db.execute("UPDATE SETUP SET AUTOPROCESSMEDAIDSALES = 1");
        scripts(db, {"5:1:1:100:30:0", "6:1:1:100:30:0"});
        db.execute("ALTER TABLE TRANSACTIONTOTALS RENAME COLUMN EFTREFERENCENO TO EFTREFERENCE_GONE");
        const QStringList before = snapshot(db);
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::DayEnd)), ZRead::SaveResult::Failed);
        QCOMPARE(f.env.messages().boxes.size(), 2);
        QCOMPARE(f.env.messages().boxes[1].title, QStringLiteral("Application Error"));
        QCOMPARE(snapshot(db), before);
    }

    // Who the check lists, from document 101 on: documents "transno:user:type"
    // ("-" for a line without an operator), of this branch (1) unless a
    // fourth field names another ("-": written without a branch), and
    // day-end rows "operator:branch:zreadid". A line without an operator
    // names nobody to cash up: it is passed over (it used to stop the save
    // as operator 0, but only while the branch had no open row at all). A
    // branch's sales taken in here stand under the operator who took its
    // file in, numbered as that branch numbers them: that branch cashes
    // them up, this one neither names nor waits for their operator.
    void whoIsNotCashedUp_data()
    {
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("listed");
        const QString cash = QString::number(test::kCash);
        QTest::newRow("no documents") << QStringList{} << QStringList{} << QList<int>{};
        QTest::newRow("a till document, no row") << QStringList{"101:2:" + cash} << QStringList{} << QList<int>{2};
        QTest::newRow("documents before the range only") << QStringList{"90:2:" + cash, "100:2:" + cash} << QStringList{}
                                                         << QList<int>{};
        QTest::newRow("an open row here") << QStringList{"101:2:" + cash} << QStringList{"2:1:0"} << QList<int>{};
        QTest::newRow("an open row at another branch") << QStringList{"101:2:" + cash} << QStringList{"2:2:0"} << QList<int>{2};
        QTest::newRow("a closed row only") << QStringList{"101:2:" + cash} << QStringList{"2:1:4"} << QList<int>{2};
        QTest::newRow("goods received only") << QStringList{"101:2:" + QString::number(test::kGoodsReceived)} << QStringList{}
                                             << QList<int>{};
        QTest::newRow("type not a money tender") << QStringList{"101:2:" + QString::number(test::kAccountSale)} << QStringList{}
                                                 << QList<int>{};
        QTest::newRow("a line without an operator") << QStringList{"101:-:" + cash} << QStringList{} << QList<int>{};
        QTest::newRow("several, by id, history between")
            << QStringList{"101:7:" + cash, "102:3:" + cash, "60:4:" + cash, "103:12:" + cash, "104:5:" + cash,
                           "105:9:" + QString::number(test::kGoodsReceived), "106:9:" + cash}
            << QStringList{"5:1:0", "4:1:4"} << QList<int>{3, 7, 9, 12};
        QTest::newRow("a branch's sale taken in by an operator of no sale here")
            << QStringList{"101:7:" + cash, "150:9:" + cash + ":3", "90:9:" + cash + ":3"} << QStringList{"7:1:0"} << QList<int>{};
        QTest::newRow("a branch's sale numbered in the day, the operator's own sale before it")
            << QStringList{"101:7:" + cash + ":3", "90:7:" + cash} << QStringList{} << QList<int>{};
        QTest::newRow("a line written without a branch is this branch's")
            << QStringList{"101:7:" + cash + ":-", "102:8:" + cash + ":"} << QStringList{} << QList<int>{7, 8};
    }
    void whoIsNotCashedUp()
    {
        QFETCH(QStringList, documents);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, listed);
        test::TillFixture f;
        for (const QString& d : documents) {
            const QStringList c = d.split(':');
            const QString branch = c.size() > 3 ? c[3] : QStringLiteral("1");
            f.db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                           "USERID) VALUES (?, 1000, ?, ?, 0, ?, 1, ?)",
                           {branch == "-" ? QVariant(QMetaType(QMetaType::QString)) : QVariant(branch), c[2].toInt(), c[2].toInt(),
                            c[0].toInt(), c[1] == "-" ? QVariant(QMetaType(QMetaType::Int)) : c[1].toInt()});
        }
        for (const QString& r : rows) {
            const QStringList c = r.split(':');
            f.db().execute("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES (?, ?, 8, 0, ?)",
                           {c[1].toInt(), c[0].toInt(), c[2].toInt()});
        }
        QCOMPARE(operatorsNotCashedUp(f.db(), 101, 199, "1"), listed);
    }

    // The cashed-up check on its own: who is listed, and that it fails
    // closed when it cannot read.
    void checkOperatorsCashedUp()
    {
        test::TillFixture f;
        day(f);
        QVERIFY(!CheckOperatorsCashedUp(f.db(), 101, 199, "1"));  // Ben's shift rows are not day-end rows
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("The following Operator(s) have not yet cashed up:\r\n\r\nBen Phiri"));
        QVERIFY(CheckOperatorsCashedUp(f.db(), 103 + 2, 199, "1"));  // nothing after 104
        f.env.messages().clear();
        f.db().execute("ALTER TABLE DAYENDTOTALS RENAME COLUMN OPERATORID TO OPERATOR_GONE");
        QVERIFY(!CheckOperatorsCashedUp(f.db(), 101, 199, "1"));
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
    }

    // Two workstations save the day end at once: both read the same point
    // while a third holds the CONTROLS row; once it lets go, exactly one save
    // goes through and the other is told nothing was saved.
    void twoSavesAtOnce()
    {
        if (!test::onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        test::TillFixture f;
        day(f);
        auto& db = f.db();
        test::LockHolder holder(f.env);
        holder.db->exec(holder.db->dialect().selectForUpdate("NEXTTRANSACTIONNO", "CONTROLS", "1 = 1")).finish();
        QList<QProcess*> workers;
        QObject parent;
        for (int i = 0; i < 2; ++i) workers << test::startTill(f.env, "saveWorker", {{"QM_ZREAD_WORKER", "1"}}, &parent);
        QVERIFY(test::waitForLockWaiters(db, 2));
        holder.release();
        QStringList results;
        for (QProcess* p : workers) {
            QVERIFY(p->waitForFinished(60000));
            const QString result = test::tillResult(*p);
            QVERIFY2(!result.startsWith("no result: "), qPrintable(result));
            results << result;
        }
        std::sort(results.begin(), results.end());
        QCOMPARE(results, (QStringList{QString::number(int(ZRead::SaveResult::PointMoved)) + " The cash-up point was moved by another "
                                                                                             "workstation. Nothing was saved.",
                                       QString::number(int(ZRead::SaveResult::Saved)) + " Z-Read Till balances saved successfully"}));
        QCOMPARE(rows(db, "SELECT ZREADID, TRANSFROM, TRANSTO FROM ZREADHISTORY ORDER BY ZREADID"),
                 (QStringList{"7|1|100", "8|101|199"}));
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM DAYENDTOTALS WHERE ZREADID = 0"), QStringList{"0"});
        QCOMPARE(rows(db, "SELECT COUNT(*) FROM DAYENDTOTALS WHERE OPERATORID = 2"), QStringList{"1"});
        QCOMPARE(rows(db, "SELECT LASTTILLCASHUP_POINT FROM CONTROLS"), QStringList{"199"});
    }

    // A till's sale on a society's account holds (or adds) the society's
    // balance row, then the script lines it pays, and then asks for the
    // counters. The day end that charges the society takes those rows, the
    // missing balance row added first, before the CONTROLS row, as every
    // document does, so the two never wait on each other in a circle: the
    // save waits for the sale, the sale gets its counters at once, and the
    // save then charges what is still due. The society owed 100.00 at the
    // last ageing day; script 5 leaves 70.00 to the medical aid. Every
    // balance window shows the kept balance.
    // The society CIM001 owes nothing while script 5 (70.00 to it) is still
    // to be charged: its Delete is refused and says why, at the question and
    // again as it deletes; once the day end has charged the script, the
    // balance refuses it.
    void aSocietyWithScriptsDueIsNotDeleted()
    {
        test::TillFixture f;
        chargingDay(f, false);
        auto& db = f.db();
        db.execute("UPDATE TRANSACTIONS SET ACCOUNTID = 46 WHERE ACCOUNTID = 45");
        scripts(db, {"5:1:1:100:30:0", "5:2:1:50:50:0", "6:1:2:40:0:0"});
        const QString due = QStringLiteral("Medical-aid scripts are still to be charged to this account at the day end:\rScript No 5\r"
                                           "The Account cannot be deleted");
        QCOMPARE(debtors::deletionRefusal(debtors::deletionCheck(db, "cim001")), due);
        const debtors::DebtorDeletion refused = debtors::deleteDebtorAccount(db, "CIM001");
        QCOMPARE(refused.outcome, debtors::DebtorDeletion::Outcome::ScriptsDue);
        QCOMPARE(refused.scripts, QList<int>{5});
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID = 45").toInt(), 1);

        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::DayEnd)), ZRead::SaveResult::Saved);
        QCOMPARE(rows(db, "SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 45", {0}), QStringList{"70.00"});
        QCOMPARE(debtors::deletionRefusal(debtors::deleteDebtorAccount(db, "CIM001")), QStringLiteral("The Account has a balance of \r70.00 "));
        QVERIFY(!debtors::deleteDebtor(db, "CIM001"));
    }

    // The day end after the society's record has gone (deleted before this
    // version refused it, or by hand), its balance row left at 0.00, and
    // after a year-end that closed the debtors' period through today: the
    // scripts are charged to no account and dated in no closed period. The
    // day end saves, charges nothing of them, leaves them due and names
    // them; the balance row, the ledger (its trial balance zero) and the
    // counters of the charge are as before. A script of a live society in
    // the same day end is charged as ever when the period is open.
    void dayEndChargesNoGoneSocietyAndNoClosedPeriod_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("charged");  // the scripts marked charged
        QTest::newRow("the society's record gone")
            << true << false
            << "Z-Read: These medical-aid scripts were not charged: the debtor account of their medical aid no longer exists.\r\n"
               "Script No 5\r\nThey stay due until their medical aid is given an account."
            << "7";
        QTest::newRow("today in a closed debtors period")
            << false << true
            << "Z-Read: Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period\r\n\r\n"
               "These medical-aid scripts were not charged and stay due for a day end in the open period:\r\nScript No 5, 7"
            << "";
    }
    void dayEndChargesNoGoneSocietyAndNoClosedPeriod()
    {
        QFETCH(bool, gone);
        QFETCH(bool, closed);
        QFETCH(QString, told);
        QFETCH(QString, charged);
        test::TillFixture f;
        chargingDay(f, true);
        auto& db = f.db();
        db.execute("UPDATE TRANSACTIONS SET ACCOUNTID = 46 WHERE ACCOUNTID = 45");
        db.execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 0, CURRENT_BALANCE = 0 WHERE ACCOUNTID = 45");
        scripts(db, {"5:1:1:100:65.75:0"});
        // A second society, alive, with script 7 due to it.
        db.execute("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (3, 'First Mutual', 47)");
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, GLACCOUNTID) VALUES (47, 'FML001', 'First Mutual', 0)");
        db.execute("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEDICALAIDCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, "
                   "COSTPRICE, SELLINGPRICE, SHORTFALL, POS_MEDAIDPAID, DELETED, DISP_FLAG, TIMETRANS) "
                   "VALUES (7, 1, 1, 3, 1000, 1, 1, 1, 4, 20, 0, 0, 0, 'D', ?)",
                   {QDateTime(kToday.addDays(-1), QTime(9, 0))});
        if (gone) db.execute("DELETE FROM DEBTORS WHERE ACCOUNTID = 45");
        if (closed) db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?", {kToday});
        const QString glBefore = rows(db, "SELECT COUNT(*), COALESCE(SUM(DR_AMOUNT), 0) - COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS",
                                      {1}).join(' ');
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(ZRead::save(db, input(ZReadMode::DayEnd)), ZRead::SaveResult::Saved);
        QCOMPARE(boxesOf(f.env.messages()),
                 QStringLiteral("Z-Read: Do you want to save the Z-Read / ") + told + QStringLiteral(" / Z-Read: Z-Read Till balances saved successfully"));
        // Nothing of script 5 written anywhere; its society's row as it was.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE SCRIPTNO = 5").toInt(), 0);
        QCOMPARE(rows(db, "SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 45", {0}), QStringList{"0.00"});
        QCOMPARE(rows(db, "SELECT DISTINCT SCRIPTNO FROM SCRIPT WHERE POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL ORDER BY SCRIPTNO").join(' '),
                 charged);
        // (The live society's balance row is made as the day end takes it,
        // at 0.00, before it finds the day closed.)
        QCOMPARE(rows(db, "SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = 47", {0}),
                 QStringList{charged.isEmpty() ? QStringLiteral("0.00") : QStringLiteral("20.00")});
        // The ledger still balances: what it held before, plus a charge that
        // posts both its sides or nothing.
        QCOMPARE(rows(db, "SELECT COALESCE(SUM(DR_AMOUNT), 0) - COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS", {0}),
                 QStringList{glBefore.section('|', 1)});
    }

    void dayEndWaitsForASaleOnTheSocietysAccount_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("charged");
        QTest::newRow("a sale of 5.00 on the society's balance row") << "raise" << "175.00" << 1;
        QTest::newRow("a sale of 5.00 that adds the society's balance row") << "add" << "75.00" << 1;
        QTest::newRow("a cash sale of the script's medical-aid part") << "script" << "100.00" << 0;
    }
    void dayEndWaitsForASaleOnTheSocietysAccount()
    {
        QFETCH(QString, sale);
        QFETCH(QString, balance);
        QFETCH(int, charged);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        test::TillFixture f({reports::schemaModule()});
        chargingDay(f, sale != "add");
        auto& db = f.db();
        db.execute("UPDATE TRANSACTIONS SET ACCOUNTID = 46 WHERE ACCOUNTID = 45");  // the day's account sale: another debtor's
        scripts(db, {"5:1:1:100:30:0"});
        test::LockHolder till(f.env);
        QObject parent;
        QProcess* z = nullptr;
        try {
            DbConnection& t = *till.db;
            if (sale == "script") {
                // The script's lines paid ...
                t.execute("UPDATE SCRIPT SET POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL WHERE SCRIPTNO = 5");
            } else {
                // The sale's line and the account's balance growing (its row
                // added when it has none) ...
                t.execute("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                          "USERID, TIMETRANS, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT) VALUES ('1', 1000, ?, ?, 45, 300, 1, 1, ?, 5, 0, 0)",
                          {test::kAccountSale, test::kAccountSale, kToday});
                if (sale == "add")
                    t.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CLOSING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) "
                              "VALUES (45, 0, 0, 5, ?)",
                              {kToday.addDays(-5)});
                else
                    t.execute("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE + 5 WHERE ACCOUNTID = 45");
            }
            z = test::startTill(f.env, "saveWorker", {{"QM_ZREAD_WORKER", "1"}}, &parent);
            QVERIFY(test::waitForLockWaiters(db, 1));
            // ... and the sale takes its numbers while the day end waits.
            t.exec(t.dialect().selectForUpdate("NEXTTRANSACTIONNO", "CONTROLS", "1 = 1")).finish();
            till.release();
        } catch (const AppError& e) {
            QFAIL(qPrintable("the sale failed: " + e.text()));
        }
        QVERIFY(z->waitForFinished(60000));
        QCOMPARE(test::tillResult(*z), QString::number(int(ZRead::SaveResult::Saved)) + " Z-Read Till balances saved successfully");
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TENDERTYPE = ?", {kMedAid}).toInt(), charged);
        QCOMPARE(rows(db, "SELECT POS_MEDAIDPAID FROM SCRIPT", {0}), QStringList{"70.00"});
        QCOMPARE(test::balanceWindows(db, "CIM001"), test::everyWindowShowing(qPrintable(balance)));
    }

    // A till paying a part of a script and the day end charging it take the
    // script's lines in one order (script, line, ingredient), whatever order
    // the table keeps them in. A mixture's ingredient 1 is written before
    // ingredient 0; a third workstation holds ingredient 1 while the till's
    // payment and then the day end queue behind it. Taking them in the
    // table's order, the till would get ingredient 1 and wait for
    // ingredient 0, which the day end took first and holds while it waits
    // for ingredient 1: a deadlock that fails one of them.
    void dayEndAndASaleOfTheScriptTakeItsLinesInOneOrder_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("the medical aid's part") << "medaid";
        QTest::newRow("the patient's shortfall") << "shortfall";
    }
    void dayEndAndASaleOfTheScriptTakeItsLinesInOneOrder()
    {
        QFETCH(QString, part);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        test::TillFixture f({reports::schemaModule()});
        chargingDay(f, true);
        auto& db = f.db();
        scripts(db, {"5:1:1:100:30:0", "5:1:1:101:30:0"});
        db.execute("UPDATE SCRIPT SET INGREDIENTID = 0 WHERE SELLINGPRICE = 101");
        test::LockHolder other(f.env);
        other.db->exec(other.db->dialect().selectForUpdate("SCRIPTNO", "SCRIPT", "SCRIPTNO = 5 AND INGREDIENTID = 1")).finish();
        auto till = test::startTillJobs(f.env, "payAsAnotherTill", {{"QM_ZREAD_TILL", "1"}});
        till->send({part});
        QVERIFY(test::waitForLockWaiters(db, 1));
        QObject parent;
        QProcess* z = test::startTill(f.env, "saveWorker", {{"QM_ZREAD_WORKER", "1"}}, &parent);
        QVERIFY(test::waitForLockWaiters(db, 2));
        other.release();
        const auto done = till->finish();
        QVERIFY2(done.code == 0, qPrintable(done.output));
        QVERIFY(z->waitForFinished(60000));
        QCOMPARE(test::tillResult(*z), QString::number(int(ZRead::SaveResult::Saved)) + " Z-Read Till balances saved successfully");
        QCOMPARE(rows(db, "SELECT POS_MEDAIDPAID FROM SCRIPT ORDER BY INGREDIENTID", {0}), (QStringList{"71.00", "70.00"}));
    }

    // Account Info's Delete of the society and the day end that charges its
    // script, at two workstations at once, the society owing nothing and
    // script 5 (70.00) still due to it. A third session holds the society's
    // balance row while the two queue behind it, in either order. Never
    // both: the delete waits for the charge and is then refused for the
    // balance the charge left, or goes first and is refused for the script
    // still due; the day end charges the society, which is still there.
    void aSocietysDeleteAndTheDayEndAtOnce_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the delete first") << true
                                          << "3 Medical-aid scripts are still to be charged to this account at the day end: | Script No 5 | "
                                             "The Account cannot be deleted";
        QTest::newRow("the day end first") << false << "2 The Account has a balance of  | 70.00";
    }
    void aSocietysDeleteAndTheDayEndAtOnce()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(QString, refusal);
        if (!test::onPostgres()) QSKIP("Row locks between workstations are a branch server's case (PostgreSQL)");
        test::TillFixture f({reports::schemaModule()});
        chargingDay(f, true);
        auto& db = f.db();
        db.execute("UPDATE TRANSACTIONS SET ACCOUNTID = 46 WHERE ACCOUNTID = 45");
        db.execute("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 0, CURRENT_BALANCE = 0 WHERE ACCOUNTID = 45");
        scripts(db, {"5:1:1:100:30:0"});
        test::LockHolder other(f.env);
        other.db->exec(other.db->dialect().selectForUpdate("ACCOUNTID", "DEBTOR_BALS", "ACCOUNTID = 45")).finish();
        QObject parent;
        QProcess* remove = nullptr;
        QProcess* z = nullptr;
        const auto startDelete = [&] { remove = test::startTill(f.env, "deleteSocietyWorker", {{"QM_DELETE_WORKER", "1"}}, &parent); };
        const auto startDayEnd = [&] { z = test::startTill(f.env, "saveWorker", {{"QM_ZREAD_WORKER", "1"}}, &parent); };
        if (deleteFirst) startDelete();
        else startDayEnd();
        QVERIFY(test::waitForLockWaiters(db, 1));
        if (deleteFirst) startDayEnd();
        else startDelete();
        QVERIFY(test::waitForLockWaiters(db, 2));
        other.release();
        QVERIFY(remove->waitForFinished(60000));
        QVERIFY(z->waitForFinished(60000));
        QCOMPARE(test::tillResult(*remove), refusal);
        QCOMPARE(test::tillResult(*z), QString::number(int(ZRead::SaveResult::Saved)) + " Z-Read Till balances saved successfully");
        // The society is there and owes the script's part, charged once.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID = 45").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TENDERTYPE = ?", {kMedAid}).toInt(), 1);
        QCOMPARE(rows(db, "SELECT POS_MEDAIDPAID FROM SCRIPT", {0}), QStringList{"70.00"});
        QCOMPARE(test::balanceWindows(db, "CIM001"), test::everyWindowShowing("70.00"));
    }

    void deleteSocietyWorker()
    {
        // Runs only as a helper process of the test above: Account Info's
        // Delete of CIM001, in its own transaction.
        if (qEnvironmentVariableIsEmpty("QM_DELETE_WORKER")) QSKIP("helper only");
        auto db = DbConnection::open(DbSettings::load());
        const debtors::DebtorDeletion d = debtors::deleteDebtorAccount(*db, QStringLiteral("CIM001"));
        printf("RESULT %d %s\n", int(d.outcome), qPrintable(debtors::deletionRefusal(d).replace(QLatin1Char('\r'), QStringLiteral(" | "))));
        fflush(stdout);
    }

    void payAsAnotherTill()
    {
        // Runs only as a helper process of the test above: a till's sale
        // paying script 5's part ("medaid" or "shortfall"), in a transaction
        // of its own.
        if (qEnvironmentVariable("QM_ZREAD_TILL").isEmpty()) QSKIP("helper only");
        auto db = DbConnection::open(DbSettings::load());
        test::serveJobs([&](const QStringList& job) {
            try {
                Transaction tx(*db);
                const int n = pharmacy::payScriptPart(*db, 5, job.value(0) == "shortfall" ? pharmacy::ScriptPart::Shortfall
                                                                                       : pharmacy::ScriptPart::MedicalAid);
                tx.commit();
                return n == 2 ? 0 : 2;
            } catch (const AppError& e) {
                fprintf(stderr, "%s\n", qPrintable(e.description()));
                return 1;
            }
        });
    }

    void saveWorker()
    {
        // Runs only as a helper process of twoSavesAtOnce,
        // dayEndWaitsForASaleOnTheSocietysAccount and
        // aSocietysDeleteAndTheDayEndAtOnce: one workstation's save.
        if (qEnvironmentVariableIsEmpty("QM_ZREAD_WORKER")) QSKIP("helper only");
        auto messages = std::make_shared<test::ScriptedMessages>();
        messages->answer(MsgAnswer::Yes);
        setMessageService(messages);
        Clock::setFixed(QDateTime(kToday, QTime(18, 30)));
        g().DbConnection = DbConnection::open(DbSettings::load());
        test::editSession([&](Session& edited) {
            edited.user.id = kSaver;
            edited.branch.branchNo = "1";
        });
        const ZRead::SaveResult r = ZRead::save(*g().DbConnection, input(ZReadMode::DayEnd));
        printf("RESULT %d %s\n", int(r), qPrintable(messages->texts().last()));
        fflush(stdout);
        g().DbConnection->close();
        g().DbConnection.reset();
    }
};

}  // namespace tst_zread

QM_TEST_GUILESS_MAIN(tst_zread::TstZRead)
#include "tst_zread.moc"
