// The database utilities on a large branch: the upgrade from the previous
// version beside bare updates of the same rows (every debtor account and
// balance row renumbered, every document row that names an account moved
// and every document row's period set), each in a transaction that is
// rolled back so the old database serves every round; and the backup beside
// a plain copy of the file (SQLite) or a bare pg_dump (PostgreSQL).
//   QM_BENCH_UPGRADE_DEBTORS (50,000) and QM_BENCH_UPGRADE_LINES (5,000,000)
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_utilities
#include "benchsupport.h"

#include "core/schema.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "exchange/backup.h"
#include "exchange/exchangeschema.h"
#include "exchange/upgrade.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;

namespace {

// One engine's old database with its open connection and a folder for backup files. Members are
// destroyed in reverse order, so the folder and the connection go before the database object.
struct Shop {
    std::unique_ptr<bench::BenchDatabase> database;
    std::shared_ptr<DbConnection> db;
    QTemporaryDir folder;
};
// Keyed by engine name. Entries of a std::map do not move when others are added, so the references
// handed out by shop() stay valid until the map is cleared.
std::map<QString, Shop> shops;

int debtorCount() { return bench::sizeFromEnvironment("QM_BENCH_UPGRADE_DEBTORS", 50000); }
int lineCount() { return bench::sizeFromEnvironment("QM_BENCH_UPGRADE_LINES", 5000000); }

// A database of the previous version: its user tables, the debtors with
// ids spread out (none where its new one will be), one system account, the
// balance rows, and the document rows over two years, a quarter of them on
// an account.
void buildOldDatabase(DbConnection& db)
{
    SchemaRegistry r;
    for (const SchemaModule& m : {reference::schemaModule(), security::schemaModule(), pos::transactionsSchemaModule(),
                                  ledger::schemaModule(), debtors::schemaModule(), debtors::messagingSchemaModule(),
                                  exchange::schemaModule()})
        r.add(m);
    r.upgrade(db);
    // Empties these tables after the schema upgrade, so that they hold nothing but the rows
    // inserted below.
    for (const char* t : {"SYSTEMUSERS", "SYSTEMACCESS", "DEBTORS", "DEBTOR_BALS", "ACC_FISCALPERIODS", "ACC_ACCOUNTINGPERIODS"})
        db.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    // The two old user tables differ only in the SUPERVISOR column at the end of POS_USERS. The
    // inserts name no columns, so their values must follow the column order given here. User 1 is
    // in both tables, user 2 only in POS_USERS.
    db.ddl(QStringLiteral("CREATE TABLE DISP_USERS (USERID INTEGER, USERNAME VARCHAR(30), FULLNAME VARCHAR(30), POSITION VARCHAR(30), "
                          "PASSWORD VARCHAR(50), GROUPID INTEGER, USERRANKING INTEGER)"));
    db.ddl(QStringLiteral("CREATE TABLE POS_USERS (USERID INTEGER, USERNAME VARCHAR(30), FULLNAME VARCHAR(30), POSITION VARCHAR(30), "
                          "PASSWORD VARCHAR(50), GROUPID INTEGER, USERRANKING INTEGER, SUPERVISOR INTEGER)"));
    db.execute(QStringLiteral("INSERT INTO DISP_USERS VALUES (1, 'admin', 'Admin', 'Owner', 'X', 1, 1)"));
    db.execute(QStringLiteral("INSERT INTO POS_USERS VALUES (1, 'admin', 'Admin', 'Owner', 'X', 1, 1, 1)"));
    db.execute(QStringLiteral("INSERT INTO POS_USERS VALUES (2, 'till', 'Till', 'Cashier', 'X', 2, 2, 0)"));
    const int n = debtorCount();
    const bool pg = db.engine() == Engine::PostgreSQL;
    Transaction tx(db);
    // Ids go up in steps of three, so I = 10 becomes account 37. The formula gives no id below 7,
    // which leaves 5 free for the system account added next.
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, CLASSCODE) SELECT I * 3 + 7, CAST(I AS VARCHAR(8)), "
                              "'Debtor', 2 FROM ") + bench::numbers(db, n));
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, CLASSCODE) VALUES (5, 'SYS00001', 'SYSTEM', 1)"));
    // Must come after both debtor inserts: it copies the ids from DEBTORS, which gives every
    // account, the system one included, its balance row.
    db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) SELECT ACCOUNTID, 10, 10 FROM DEBTORS"));
    // Documents run from 1 March 2025 over 600 days, to 21 October 2026, and then start again, so
    // each day gets lines from the whole range of I.
    const QString day = pg ? QStringLiteral("DATE '2025-03-01' + CAST(I % 600 AS INTEGER)")
                           : QStringLiteral("date('2025-03-01', '+' || (I % 600) || ' days')");
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS")}, [&] {
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, ACCOUNTID, TIMETRANS, PERIODID) "
                                  "SELECT I / 5, I % 5, 100, CASE WHEN I % 4 = 0 THEN (I % %1) * 3 + 7 ELSE 0 END, %2, 0 FROM ")
                       .arg(n)
                       .arg(day) +
                   bench::numbers(db, lineCount()));
    });
    tx.commit();
    // Refreshes PostgreSQL's statistics after the bulk load, so that both sides of the comparison
    // are planned from the real row counts.
    if (pg) db.exec(QStringLiteral("ANALYZE")).finish();
}

// Builds the old database on the first call for an engine. Later benchmarks reuse it, which works
// only as long as each of them leaves the data as it found it.
Shop& shop(const QString& engine)
{
    Shop& s = shops[engine];
    if (!s.database) {
        s.database = std::make_unique<bench::BenchDatabase>(engine);
        s.db = s.database->open();
        buildOldDatabase(*s.db);
    }
    return s;
}

// Neither lambda commits, so the Transaction undoes the work when it goes out of scope and the
// next round starts from the old database again. The undoing happens inside the lambdas, on both
// sides alike.
void upgradeAgainstFloor(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    Shop& s = shop(engine);
    DbConnection& db = *s.db;
    exchange::UpgradeInput in;
    in.adminPassword = QStringLiteral("newpass1");
    in.operatorId = 1;
    // A fixed day instead of the clock, so the upgrade gets the same input whenever the benchmark
    // is run.
    in.today = QDate(2026, 5, 4);
    bench::interleaved(
        state,
        [&] {
            Transaction tx(db);  // rolled back
            // Changing the sign gives every row a new id, 37 becoming -37, that no other row holds
            // at any point in the update, so a unique key on the column is never broken halfway.
            db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTID = -ACCOUNTID"));
            db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET ACCOUNTID = -ACCOUNTID"));
            // Lines without an account are skipped, so this touches a quarter of the rows, while
            // the next statement rewrites all of them.
            db.execute(QStringLiteral("UPDATE TRANSACTIONS SET ACCOUNTID = -ACCOUNTID WHERE ACCOUNTID <> 0"));
            db.execute(QStringLiteral("UPDATE TRANSACTIONS SET PERIODID = 1"));
        },
        [&] {
            Transaction tx(db);  // rolled back
            benchmark::DoNotOptimize(exchange::upgradeToVersion6(db, in));
        });
    state.counters["debtors"] = debtorCount();
    state.counters["lines"] = lineCount();
}

// pg_dump of the same database into a file, as a workstation would run it.
void bareDump(const DbSettings& s, const QString& file)
{
    QProcess p;
    // Starts from the full environment, so that PATH and any other PostgreSQL settings still reach
    // pg_dump; only the connection values are replaced. With no user given, PGUSER is left as it
    // was.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), s.server);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    if (!s.user.isEmpty()) env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGDATABASE"), s.database);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--file"), file});
    // -1 waits without limit. The default of 30 seconds could return while a large dump is still
    // being written.
    p.waitForFinished(-1);
}

// The floor writes copy.bak and the backup writes Monday.bak in the same folder, so the two never
// overwrite each other.
void backupAgainstFloor(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    Shop& s = shop(engine);
    const QString copy = s.folder.filePath(QStringLiteral("copy.bak"));
    const QString backup = s.folder.filePath(QStringLiteral("Monday.bak"));
    bench::interleaved(
        state,
        [&] {
            if (engine == QLatin1String("postgres")) {
                bareDump(s.db->settings(), copy);
            } else {
                // QFile::copy does not overwrite an existing file, so from the second round on the
                // copy would fail without this removal.
                QFile::remove(copy);
                QFile::copy(s.db->settings().sqlitePath(), copy);
            }
        },
        [&] { exchange::backupDatabase(*s.db, backup); });
    // Taken from the backup file and not from the plain copy, after the timed rounds have written
    // it.
    state.counters["bytes"] = double(QFileInfo(backup).size());
}

// BENCHMARK registers functions that take only the state, so each pairing of test and engine has
// its own wrapper.
void BM_UpgradeVsFloor_SQLite(benchmark::State& s) { upgradeAgainstFloor(s, QStringLiteral("sqlite")); }
void BM_UpgradeVsFloor_PostgreSQL(benchmark::State& s) { upgradeAgainstFloor(s, QStringLiteral("postgres")); }
void BM_BackupVsFloor_SQLite(benchmark::State& s) { backupAgainstFloor(s, QStringLiteral("sqlite")); }
void BM_BackupVsFloor_PostgreSQL(benchmark::State& s) { backupAgainstFloor(s, QStringLiteral("postgres")); }

}  // namespace

// Real time is needed because much of the work runs outside this process, in the PostgreSQL server
// and in pg_dump, where its own CPU time would not show it.
BENCHMARK(BM_UpgradeVsFloor_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3) QM_SMOKE;
BENCHMARK(BM_UpgradeVsFloor_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3) QM_SMOKE;
BENCHMARK(BM_BackupVsFloor_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3) QM_SMOKE;
BENCHMARK(BM_BackupVsFloor_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3) QM_SMOKE;

// Nothing is drawn here, so a QCoreApplication is enough. Clearing the map releases the
// connections, databases and temporary folders while the application object still exists.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] { shops.clear(); });
}
