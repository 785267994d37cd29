// The Z reading over a day of 200,000 documents among 5,000,000 lines (25
// lines and 1.5 tender records a document, 20 operators, all cashed up),
// after a history of earlier, closed days (QM_BENCH_HISTORY_DOCUMENTS, 50,000
// by default) and with 200 scripts of three lines due to the medical aid
// among 100,000 script lines charged before. Each run alternately with its
// floor in one loop, on real time:
//   * ComputeZReadTotals for every operator (the grouped takings and the
//     stores into the open rows), and
//   * the whole day-end save (shift copy, checks, point, totals, closing
//     stamps and the medical-aid posting), rolled back after each run,
// beside the floor of a bare grouped sum of the day's tender records by
// operator and tender. The plans of the save's reads go to stderr first.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_zread
// QM_BENCH_DOCUMENTS and QM_BENCH_LINES_PER_DOCUMENT change the day's size.
#include "benchsupport.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/schema.h"
#include "documents/documentsschema.h"
#include "pharmacy/medaidworklist.h"
#include "pharmacy/pharmacyschema.h"
#include "pos/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/zread.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

int sizeFromEnvironment(const char* name, int fallback)
{
    const int n = qEnvironmentVariableIntValue(name);
    return n > 0 ? n : fallback;
}

const int kDocuments = sizeFromEnvironment("QM_BENCH_DOCUMENTS", 200000);
const int kLinesPerDocument = sizeFromEnvironment("QM_BENCH_LINES_PER_DOCUMENT", 25);
const int kHistory = sizeFromEnvironment("QM_BENCH_HISTORY_DOCUMENTS", 50000);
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
// split, every 25th a return of type 14, every 40th an account payment.
void documents(DbConnection& c, int first, int count)
{
    auto typeOf = [](int doc) { return doc % 25 == 0 ? 14 : doc % 40 == 0 ? 11 : 8; };
    bench::bulkInsert(c,
                      QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, TRANSNO, "
                                     "TRANSLINENO, USERID, TIMETRANS, LINETOTAL) VALUES "),
                      10, count * kLinesPerDocument, [&](int i, QVariantList& v) {
                          const int doc = i / kLinesPerDocument;
                          v << QStringLiteral("1") << 1000 + i % 5000 << typeOf(doc) << typeOf(doc) << (doc % 40 == 0 ? 45 : 0)
                            << first + doc << 1 + i % kLinesPerDocument << 1 + doc % kOperators << kDay << 10;
                      });
    const int records = count + count / 2;
    bench::bulkInsert(c,
                      QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT, "
                                     "TENDEREXCHANGE, USERID, TIMETRANS) VALUES "),
                      7, records, [&](int i, QVariantList& v) {
                          const int doc = i < count ? i : (i - count) * 2;
                          const bool dollar = i >= count;
                          v << first + doc << (dollar ? 3 : 8) << (dollar ? QStringLiteral("20") : QStringLiteral("520"))
                            << (dollar ? QStringLiteral("0") : QStringLiteral("20")) << (dollar ? 2 : 1) << 1 + doc % kOperators
                            << QDateTime(kDay, QTime(12, 0));
                      });
}

std::shared_ptr<DbConnection> day(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine,
                                               QStringLiteral("qmb_zread_%1_%2_%3").arg(kDocuments).arg(kLinesPerDocument).arg(kHistory));
    c = d->open();
    if (!d->existedBefore()) {
        SchemaRegistry r;
        for (const auto& m : {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                              documents::schemaModule(), tillcash::tradingPeriodsSchemaModule(), tillcash::schemaModule(),
                              pharmacy::schemaModule()})
            r.add(m);
        r.upgrade(*c);
        for (int u = 1; u <= kOperators; ++u)
            c->execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME) VALUES (?, ?, ?)"),
                       {u, QStringLiteral("OP%1").arg(u), QStringLiteral("Operator %1").arg(u)});
        documents(*c, 1, kHistory);
        documents(*c, firstOfDay(), kDocuments);
        c->execute(QStringLiteral("UPDATE CONTROLS SET LASTTILLCASHUP_POINT = ?, NEXTTRANSACTIONNO = ?, NEXTSALESINVNO = 1"),
                   {kHistory, lastOfDay() + 1});
        c->execute(QStringLiteral("UPDATE SETUP SET REPORTCASHPICKUPS = 0, AUTOPROCESSMEDAIDSALES = 1"));
        // The history's cash-ups and readings, closed; the day's, open.
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, ZREADID) VALUES "),
                          5, 100 * kOperators * 2 + kOperators * 2, [&](int i, QVariantList& v) {
                              const int reading = i / (kOperators * 2);  // 0..99 closed, 100 open
                              v << 1 << 1 + (i / 2) % kOperators << (i % 2 ? 3 : 8) << 100 << (reading < 100 ? reading + 1 : 0);
                          });
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) VALUES "),
                          6, 100, [&](int i, QVariantList& v) { v << i + 1 << 1 << kHistory << 1 << 1 << kDay.addDays(i - 100); });
        c->execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)"), {kDay, kDay});
        // Scripts: the charged ones first, the due ones last.
        c->execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID) VALUES (1, 'Cimas', 45)"));
        const int scripts = kChargedScripts + kDueScripts;
        bench::bulkInsert(*c,
                          QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEDICALAIDCODE, PRODUCTCODE, "
                                         "QUANTITY, SELLINGPRICE, SHORTFALL, POS_MEDAIDPAID, TIMETRANS) VALUES "),
                          10, scripts * 3, [&](int i, QVariantList& v) {
                              const int script = 1 + i / 3;
                              v << script << 1 + i % 3 << 1 << 1 << 1000 + i % 500 << 1 << 100 << 30
                                << (script <= kChargedScripts ? 70 : 0) << QDateTime(kDay, QTime(9, 0));
                          });
        c->exec(QStringLiteral("ANALYZE")).finish();
    }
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
// EXPLAIN takes no bound ones here).
void printPlans(DbConnection& db, const QString& engine)
{
    const QString explain = engine == QLatin1String("postgres") ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ");
    const QString from = QString::number(firstOfDay());
    const QString to = QString::number(lastOfDay());
    const QList<QPair<QString, QString>> reads{
        {QStringLiteral("takings"),
         QStringLiteral("SELECT USERID, TENDER_TYPEID, CATEGORYID, TRANTYPE, SUM(AMOUNTTENDERED - CHANGEAMOUNT), COUNT(*) "
                        "FROM VIEW_ZREADVALUES WHERE BRANCHNO = '1' AND TRANSNO BETWEEN %1 AND %2 AND CATEGORYID IN (1, 2, 5, 6) "
                        "GROUP BY USERID, TENDER_TYPEID, CATEGORYID, TRANTYPE")},
        {QStringLiteral("not cashed up"),
         QStringLiteral("SELECT DISTINCT T.USERID FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                        "INNER JOIN TENDERS N ON N.TENDERTYPE = T.TENDER_TYPE WHERE Y.CATEGORYID IN (1, 2, 5, 6) AND T.TRANSNO >= %1 "
                        "AND T.TRANTYPE IN (SELECT TENDERTYPE FROM TENDERS) AND T.USERID NOT IN (SELECT D.OPERATORID FROM "
                        "DAYENDTOTALS D WHERE D.BRANCHNO = 1 AND D.ZREADID = 0) ORDER BY T.USERID")},
        {QStringLiteral("any document"),
         QStringLiteral("SELECT 1 FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE T.BRANCHNO = '1' "
                        "AND T.TRANSNO BETWEEN %1 AND %2 AND Y.CATEGORYID IN (1, 2, 5, 6) AND T.TENDER_TYPE IN "
                        "(SELECT TENDERTYPE FROM TENDERS)")},
        {QStringLiteral("shift copy"),
         QStringLiteral("SELECT S.OPERATORID, S.TENDERTYPEID, SUM(S.ACTUALTOTAL) FROM DAYENDSHIFTTOTALS S WHERE S.TRANSFROM >= %1 "
                        "GROUP BY S.OPERATORID, S.TENDERTYPEID")},
        {QStringLiteral("open day-end rows"), QStringLiteral("UPDATE DAYENDTOTALS SET ZREADID = 999 WHERE ZREADID = 0")},
        {QStringLiteral("medical-aid work list"),
         QStringLiteral("SELECT S.SCRIPTNO FROM SCRIPT S WHERE DELETED = 0 AND (POS_MEDAIDPAID IS NULL OR POS_MEDAIDPAID <> "
                        "SELLINGPRICE - SHORTFALL) AND S.SELLINGPRICE - S.SHORTFALL > 0 AND S.DISP_FLAG <> 'ND' "
                        "ORDER BY S.SCRIPTNO, S.SCRIPTLINENO, S.INGREDIENTID")},
    };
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

void save(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = day(engine);
    g().DbConnection = db;
    g().UserId = 1;
    setMessageService(std::make_shared<SilentYes>());
    static std::map<QString, bool> planned;
    if (!planned[engine]) {
        printPlans(*db, engine);
        planned[engine] = true;
    }
    tillcash::ZRead::SaveInput in;
    in.mode = tillcash::ZReadMode::DayEnd;
    in.stamp = stamp();
    in.medAidTranType = 31;
    bench::interleaved(
        s, [&] { floorGroupedSum(*db); },
        [&] {
            Transaction tx(*db);  // the save joins it; rolled back after each run
            if (tillcash::ZRead::save(*db, in) != tillcash::ZRead::SaveResult::Saved) s.SkipWithError("not saved");
            if (db->scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANTYPE = 31")).toInt() != kDueScripts * 3)
                s.SkipWithError("scripts not posted");
        });
    setMessageService(nullptr);
    g().DbConnection.reset();
}

}  // namespace

#define QM_BOTH(fn, unit, ...)                                                                      \
    BENCHMARK_CAPTURE(fn, SQLite, QStringLiteral("sqlite"))->Unit(unit)->UseRealTime() __VA_ARGS__; \
    BENCHMARK_CAPTURE(fn, PostgreSQL, QStringLiteral("postgres"))->Unit(unit)->UseRealTime() __VA_ARGS__;

QM_BOTH(computeTotals, benchmark::kMillisecond, ->MinTime(2.0))
QM_BOTH(save, benchmark::kMillisecond, ->MinTime(2.0))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
