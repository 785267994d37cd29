// The Z reading over a day of 200,000 documents among 5,000,000 lines (25
// lines and 1.5 tender records a document, 20 operators, all cashed up),
// after a history of earlier, closed days (QM_BENCH_HISTORY_DOCUMENTS,
// 1,000,000 documents of QM_BENCH_HISTORY_LINES_PER_DOCUMENT, 5, lines) and
// with 200 scripts of three lines due to the medical aid (its debtor account
// there, the debtors' period open for the day) among 100,000 script lines
// charged before. The data are built set-based in one transaction,
// indexes after the load; with QM_BENCH_KEEP=1 (and QM_BENCH_SQLITE_DIR for
// SQLite) they are built once and reused. Each run alternately with its
// floor in one loop, on real time:
//   * ComputeZReadTotals for every operator (the grouped takings and the
//     stores into the open rows), and
//   * the whole day-end save (shift copy, checks, point, totals, closing
//     stamps and the medical-aid posting), rolled back after each run,
// beside the floor of a bare grouped sum of the day's tender records by
// operator and tender. The plans of the save's reads go to stderr first;
// QM_BENCH_AUTO_EXPLAIN=<ms> logs the slow statements of one save on
// PostgreSQL with their plans to the server's log.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_zread
// QM_BENCH_DOCUMENTS and QM_BENCH_LINES_PER_DOCUMENT change the day's size.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "pharmacy/medaidworklist.h"
#include "pharmacy/pharmacyschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/zread.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {


const int kDocuments = bench::sizeFromEnvironment("QM_BENCH_DOCUMENTS", 200000);
const int kLinesPerDocument = bench::sizeFromEnvironment("QM_BENCH_LINES_PER_DOCUMENT", 25);
const int kHistory = bench::sizeFromEnvironment("QM_BENCH_HISTORY_DOCUMENTS", 1000000);
const int kHistoryLinesPerDocument = bench::sizeFromEnvironment("QM_BENCH_HISTORY_LINES_PER_DOCUMENT", 5);
constexpr int kOperators = 20;
constexpr int kDueScripts = 200;
constexpr int kChargedScripts = 100000 / 3;
const QDate kDay(2026, 3, 10);

int firstOfDay() { return 1 + kHistory; }
int lastOfDay() { return kHistory + kDocuments; }

// Answers every question Yes and shows nothing.
class SilentYes : public MessageService {
public:
    MsgAnswer show(const Message& m) override { return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok; }
};

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Documents numbered from `first`: cash sales, every tenth a dollar and cash
// split, every 25th a return of type 14, every 40th an account payment; their
// lines and tender records written set-based, the records carrying the first
// line's branch, type and account as the writer gives them.
void documents(DbConnection& c, int first, int count, int linesPerDocument)
{
    const auto typeOf = [](const QString& doc) {
        return QStringLiteral("CASE WHEN %1 % 25 = 0 THEN 14 WHEN %1 % 40 = 0 THEN 11 ELSE 8 END").arg(doc);
    };
    const auto accountOf = [](const QString& doc) { return QStringLiteral("CASE WHEN %1 % 40 = 0 THEN 45 ELSE 0 END").arg(doc); };
    const QString doc = QStringLiteral("(I / %1)").arg(linesPerDocument);
    c.execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, TRANSLINENO, "
                             "USERID, TIMETRANS, LINETOTAL) "
                             "SELECT '1', 1000 + I % 5000, %1, %1, %2, ? + %3, 1 + I % %4, 1 + %3 % %5, ?, 10 FROM ")
                      .arg(typeOf(doc), accountOf(doc), doc)
                      .arg(linesPerDocument)
                      .arg(kOperators)
                  + bench::numbers(c, qint64(count) * linesPerDocument),
              {first, kDay});
    // A cash record for every document, a dollar record for every second one.
    const QString records = QStringLiteral(
        "INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, USERID, TIMETRANS, "
        "DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) SELECT ? + %1, %2, %3, %4, %5, 1 + %1 % %6, ?, '1', %7, %8 FROM ");
    c.execute(records.arg(QStringLiteral("I"), QStringLiteral("8"), QStringLiteral("520"), QStringLiteral("20"), QStringLiteral("1"))
                      .arg(kOperators)
                      .arg(typeOf(QStringLiteral("I")), accountOf(QStringLiteral("I")))
                  + bench::numbers(c, count),
              {first, QDateTime(kDay, QTime(12, 0))});
    c.execute(records.arg(QStringLiteral("(I * 2)"), QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("2"))
                      .arg(kOperators)
                      .arg(typeOf(QStringLiteral("(I * 2)")), accountOf(QStringLiteral("(I * 2)")))
                  + bench::numbers(c, (count + 1) / 2),
              {first, QDateTime(kDay, QTime(12, 0))});
}

// The medical aid's debtor account as a shop holds it: its record and
// balance row (the day end charges no society whose record is gone), with
// the accounting periods of the day's year and the debtors' period open
// from that year on (the charge is dated the scripts' day). Added where
// missing, so a kept data set made before takes them too.
void societyAccount(DbConnection& c)
{
    bench::openDebtorsYear(c, kDay.year());
    Transaction tx(c);
    if (!c.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = 45")))
        c.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, FIRSTNAME, ONHOLD) VALUES (45, 'CIM001', 'Cimas', '', 0)"));
    if (!c.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = 45")))
        c.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (45, 0, 0, ?)"),
                  {QDate(kDay.year() - 1, 12, 31)});
    tx.commit();
}

std::shared_ptr<DbConnection> day(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(
        engine, QStringLiteral("qmb_zread3_%1_%2_%3_%4").arg(kDocuments).arg(kLinesPerDocument).arg(kHistory).arg(kHistoryLinesPerDocument));
    c = d->open();
    SchemaRegistry r;
    for (const auto& m : {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(), documents::schemaModule(),
                          tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(), catalogue::schemaModule(),
                          pharmacy::schemaModule(), ledger::schemaModule(), debtors::schemaModule()})
        r.add(m);
    if (c->tableExists(QStringLiteral("BENCH_READY"))) {
        r.upgrade(*c);  // a kept database takes the schema's newer steps
    } else {
        QElapsedTimer t;
        t.start();
        // One transaction: a build cut short leaves nothing, and the next run
        // builds again.
        Transaction tx(*c);
        r.upgrade(*c);
        for (int u = 1; u <= kOperators; ++u)
            c->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, ?, ?)"),
                       {u, QStringLiteral("OP%1").arg(u), QStringLiteral("Operator %1").arg(u)});
        bench::withIndexesAfter(*c, {QStringLiteral("TRANSACTIONS"), QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("SCRIPT")}, [&] {
            documents(*c, 1, kHistory, kHistoryLinesPerDocument);
            documents(*c, firstOfDay(), kDocuments, kLinesPerDocument);
            // Scripts: the charged ones first, the due ones last.
            const int scripts = kChargedScripts + kDueScripts;
            c->execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEDICALAIDCODE, PRODUCTCODE, QUANTITY, "
                                      "SELLINGPRICE, SHORTFALL, POS_MEDAIDPAID, TIMETRANS) "
                                      "SELECT 1 + I / 3, 1 + I % 3, 1, 1, 1000 + I % 500, 1, 100, 30, "
                                      "CASE WHEN 1 + I / 3 <= %1 THEN 70 ELSE 0 END, ? FROM ")
                               .arg(kChargedScripts)
                           + bench::numbers(*c, qint64(scripts) * 3),
                       {QDateTime(kDay, QTime(9, 0))});
        });
        c->execute(QStringLiteral("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = ?, NEXTTRANSACTIONNO = ?, NEXTSALESINVNO = 1"),
                   {kHistory, lastOfDay() + 1});
        c->execute(QStringLiteral("UPDATE SETUP SET REPORTCASHPICKUPS = 0, AUTOPROCESSMEDAIDSALES = 1"));
        // The history's cash-ups and readings, closed (100 readings); the day's, open.
        c->execute(QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) "
                                  "SELECT 1, 1 + (I / 2) % %1, CASE WHEN I % 2 = 1 THEN 3 ELSE 8 END, 100, "
                                  "CASE WHEN I / %2 < 100 THEN I / %2 + 1 ELSE 0 END FROM ")
                       .arg(kOperators)
                       .arg(kOperators * 2)
                   + bench::numbers(*c, 101 * kOperators * 2));
        c->execute(QStringLiteral("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) "
                                  "SELECT I + 1, 1, ?, 1, 1, ? FROM ")
                       + bench::numbers(*c, 100),
                   {kHistory, kDay.addDays(-1)});
        c->execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)"), {kDay, kDay});
        c->execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (1, 'Cimas', 45)"));
        c->ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
        tx.commit();
        c->exec(QStringLiteral("ANALYZE")).finish();
        if (c->engine() == Engine::PostgreSQL) c->exec(QStringLiteral("VACUUM ANALYZE")).finish();
        fprintf(stderr, "day of %d documents (%lld lines) after %d documents (%lld lines) built on %s in %.1f s\n", kDocuments,
                qint64(kDocuments) * kLinesPerDocument, kHistory, qint64(kHistory) * kHistoryLinesPerDocument, qPrintable(engine),
                t.elapsed() / 1000.0);
    }
    societyAccount(*c);
    return c;
}

void floorGroupedSum(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT USERID, TENDERTYPE, SUM(AMOUNTTENDERED - CHANGEAMOUNT) FROM TRANSACTIONTOTALS "
                                         "WHERE TRANSNO BETWEEN ? AND ? GROUP BY USERID, TENDERTYPE"),
                          {firstOfDay(), lastOfDay()});
    while (q.next()) benchmark::DoNotOptimize(q.value(2));
}

tillcash::ZReadStamp stamp() { return tillcash::ZReadStamp{QStringLiteral("1"), 1, 0}; }

// The plans of the save's reads and writes over the day (literal values:
// EXPLAIN takes no bound ones here); on PostgreSQL run and timed (EXPLAIN
// ANALYZE) in a transaction that is rolled back.
void printPlans(DbConnection& db, const QString& engine)
{
    const bool pg = engine == QLatin1String("postgres");
    const QString explain = pg ? QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF) ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    const QString from = QString::number(firstOfDay());
    const QString to = QString::number(lastOfDay());
    const QList<QPair<QString, QString>> reads{
        {QStringLiteral("takings"),
         QStringLiteral("SELECT USERID, TENDER_TYPEID, TRANTYPE, CASE WHEN ACCOUNTID IS NULL THEN -1 WHEN ACCOUNTID = 0 THEN 0 ELSE 1 END, "
                        "SUM(AMOUNTTENDERED - CHANGEAMOUNT), COUNT(*) FROM VIEW_ZREADVALUES WHERE BRANCHNO = '1' "
                        "AND TRANSNO BETWEEN %1 AND %2 GROUP BY USERID, TENDER_TYPEID, TRANTYPE, "
                        "CASE WHEN ACCOUNTID IS NULL THEN -1 WHEN ACCOUNTID = 0 THEN 0 ELSE 1 END")},
        {QStringLiteral("floor"),
         QStringLiteral("SELECT USERID, TENDERTYPE, SUM(AMOUNTTENDERED - CHANGEAMOUNT) FROM TRANSACTIONTOTALS "
                        "WHERE TRANSNO BETWEEN %1 AND %2 GROUP BY USERID, TENDERTYPE")},
        {QStringLiteral("not cashed up"),
         QStringLiteral("WITH RECURSIVE U(USERID) AS (SELECT MIN(USERID) FROM TRANSACTIONS UNION ALL SELECT (SELECT MIN(L.USERID) "
                        "FROM TRANSACTIONS L WHERE L.USERID > U.USERID) FROM U WHERE U.USERID IS NOT NULL) SELECT U.USERID FROM U "
                        "WHERE U.USERID IS NOT NULL AND U.USERID NOT IN (SELECT D.OPERATORID FROM DAYENDTOTALS D WHERE "
                        "D.BRANCHNO = 1 AND D.ZREADID = 0) AND (SELECT T.TRANSNO FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON "
                        "Y.TRANTYPE = T.TRANTYPE INNER JOIN TENDERS N ON N.TENDERTYPE = T.TENDER_TYPE WHERE T.USERID = U.USERID "
                        "AND T.TRANSNO >= %1 AND Y.CATEGORYID IN (1, 2, 5, 6) AND T.TRANTYPE IN (SELECT TENDERTYPE FROM TENDERS) "
                        "ORDER BY T.TRANSNO LIMIT 1) IS NOT NULL ORDER BY U.USERID")},
        {QStringLiteral("not cashed up, all operators open"),
         QStringLiteral("WITH RECURSIVE U(USERID) AS (SELECT MIN(USERID) FROM TRANSACTIONS UNION ALL SELECT (SELECT MIN(L.USERID) "
                        "FROM TRANSACTIONS L WHERE L.USERID > U.USERID) FROM U WHERE U.USERID IS NOT NULL) SELECT U.USERID FROM U "
                        "WHERE U.USERID IS NOT NULL AND U.USERID NOT IN (SELECT D.OPERATORID FROM DAYENDTOTALS D WHERE "
                        "D.BRANCHNO = 2 AND D.ZREADID = 0) AND (SELECT T.TRANSNO FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON "
                        "Y.TRANTYPE = T.TRANTYPE INNER JOIN TENDERS N ON N.TENDERTYPE = T.TENDER_TYPE WHERE T.USERID = U.USERID "
                        "AND T.TRANSNO >= %1 AND Y.CATEGORYID IN (1, 2, 5, 6) AND T.TRANTYPE IN (SELECT TENDERTYPE FROM TENDERS) "
                        "ORDER BY T.TRANSNO LIMIT 1) IS NOT NULL ORDER BY U.USERID")},
        {QStringLiteral("any document"),
         QStringLiteral("SELECT 1 FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE T.BRANCHNO = '1' "
                        "AND T.TRANSNO BETWEEN %1 AND %2 AND Y.CATEGORYID IN (1, 2, 5, 6) AND T.TENDER_TYPE IN "
                        "(SELECT TENDERTYPE FROM TENDERS) ORDER BY T.TRANSNO LIMIT 1")},
        {QStringLiteral("shift copy"),
         QStringLiteral("SELECT S.OPERATORID, S.TENDERTYPEID, SUM(S.ACTUALTOTAL), MAX(Y.TENDEREXCHANGE) FROM DAYENDSHIFTTOTALS S "
                        "LEFT OUTER JOIN TRANTYPE Y ON Y.TRANTYPE = S.TENDERTYPEID WHERE S.TRANSFROM >= %1 "
                        "GROUP BY S.OPERATORID, S.TENDERTYPEID ORDER BY S.OPERATORID, S.TENDERTYPEID")},
        {QStringLiteral("a total stored"),
         QStringLiteral("UPDATE DAYENDTOTALS SET SYSTEMTOTAL = 5 WHERE OPERATORID = 7 AND TENDERTYPEID = 8 AND ZREADID = 0")},
        {QStringLiteral("open day-end rows closed"), QStringLiteral("UPDATE DAYENDTOTALS SET ZREADID = 999 WHERE ZREADID = 0")},
        {QStringLiteral("open denominations closed"), QStringLiteral("UPDATE DAYENDDENOMINATIONS SET ZREADID = 999 WHERE ZREADID = 0")},
        {QStringLiteral("medical-aid work list"),
         QStringLiteral("SELECT S.SCRIPTNO FROM SCRIPT S WHERE DELETED = 0 AND (POS_MEDAIDPAID IS NULL OR POS_MEDAIDPAID <> "
                        "SELLINGPRICE - SHORTFALL) AND S.SELLINGPRICE - S.SHORTFALL > 0 AND S.DISP_FLAG <> 'ND' "
                        "ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID")},
        {QStringLiteral("documents' first lines (tender records)"),
         QStringLiteral("SELECT T.TRANSNO, T.BRANCHNO, T.TRANTYPE, T.ACCOUNTID FROM TRANSACTIONS T WHERE T.TRANSNO IN (%2, 1000) "
                        "AND T.TRANSLINENO = (SELECT MIN(L.TRANSLINENO) FROM TRANSACTIONS L WHERE L.TRANSNO = T.TRANSNO)")},
        {QStringLiteral("posted scripts marked paid"),
         QStringLiteral("UPDATE SCRIPT SET POS_MEDAIDPAID = SELLINGPRICE - SHORTFALL WHERE SCRIPTNO IN (33400, 33401)")},
    };
    Transaction tx(db);  // never committed
    for (const auto& r : reads) {
        fprintf(stderr, "-- %s plan (%s):\n", qPrintable(r.first), qPrintable(engine));
        QString sql = r.second;
        QSqlQuery q = db.exec(explain + sql.replace(QLatin1String("%1"), from).replace(QLatin1String("%2"), to));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            fprintf(stderr, "   %s\n", qPrintable(cells.join(QLatin1Char(' '))));
        }
    }
}

// With QM_BENCH_AUTO_EXPLAIN=<ms> (0: all), one save on PostgreSQL logs the plan of
// every statement that took at least that long to the server's log
// (auto_explain, with the real bound values), then rolls back.
void logSlowStatements(DbConnection& db, const tillcash::ZRead::SaveInput& in)
{
    if (!qEnvironmentVariableIsSet("QM_BENCH_AUTO_EXPLAIN") || db.engine() != Engine::PostgreSQL) return;
    const int ms = qEnvironmentVariableIntValue("QM_BENCH_AUTO_EXPLAIN");
    db.exec(QStringLiteral("LOAD 'auto_explain'")).finish();
    db.exec(QStringLiteral("SET auto_explain.log_min_duration = %1").arg(ms)).finish();
    db.exec(QStringLiteral("SET auto_explain.log_analyze = on")).finish();
    db.exec(QStringLiteral("SET auto_explain.log_nested_statements = on")).finish();
    {
        Transaction tx(db);
        tillcash::ZRead::save(db, in);
    }
    db.exec(QStringLiteral("SET auto_explain.log_min_duration = -1")).finish();
}

void computeTotals(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = day(engine);
    g().DbConnection = db;
    bench::interleaved(
        s, [&] { floorGroupedSum(*db); },
        [&] {
            Transaction tx(*db);  // never committed: every run stores into the same open rows
            if (tillcash::ComputeZReadTotals(*db, tillcash::ZReadMode::DayEnd, QStringLiteral("ALL"), firstOfDay(), lastOfDay(),
                                             stamp()) == 0)
                s.SkipWithError("totals missing");
        });
    g().DbConnection.reset();
}

// The day-end save, rolled back after each run; with `posting` false the
// medical-aid posting is left out (no medical-aid sales type), which shows
// what the 200 posted scripts cost.
void runSave(benchmark::State& s, const QString& engine, bool posting)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = day(engine);
    g().DbConnection = db;
    test::editSession([&](Session& edited) { edited.user.id = 1; });
    setMessageService(std::make_shared<SilentYes>());
    tillcash::ZRead::SaveInput in;
    in.mode = tillcash::ZReadMode::DayEnd;
    in.stamp = stamp();
    in.medAidTranType = posting ? 31 : 0;
    static std::map<QString, bool> planned;
    if (posting && !planned[engine]) {
        printPlans(*db, engine);
        logSlowStatements(*db, in);
        planned[engine] = true;
    }
    bench::interleaved(
        s, [&] { floorGroupedSum(*db); },
        [&] {
            Transaction tx(*db);  // the save joins it; rolled back after each run
            if (tillcash::ZRead::save(*db, in) != tillcash::ZRead::SaveResult::Saved) s.SkipWithError("not saved");
            // The posted lines are the only documents after the day's last.
            const int posted = db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO > ? AND TRANTYPE = 31"),
                                          {lastOfDay()})
                                   .toInt();
            if (posted != (posting ? kDueScripts * 3 : 0)) s.SkipWithError("scripts not posted as expected");
        });
    setMessageService(nullptr);
    g().DbConnection.reset();
}

void save(benchmark::State& s, const QString& engine) { runSave(s, engine, true); }
void saveWithoutPosting(benchmark::State& s, const QString& engine) { runSave(s, engine, false); }

}  // namespace

QM_BOTH(computeTotals, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(save, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(saveWithoutPosting, benchmark::kMillisecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
