// The remittance import of a large society file: QM_BENCH_REMIT_LINES lines
// (1,000,000 by default) in blocks of two dated lines of one script and a
// closing total line, so a third of the lines are scripts (333,334 of them,
// two script lines each, all on file). Measured once per round alternately
// with its floor, on real time:
//   * the import into an empty grid (reading, checks, the scripts' claims
//     looked up and every line entered), beside its floor: the file read
//     whole and the same script lines read with their patients in one bare
//     statement.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_remittance
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "debtors/debtorsschema.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/remittance.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "security/securityschema.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

using namespace qm;
using namespace qm::pharmacy;

namespace {

const int kLines = bench::sizeFromEnvironment("QM_BENCH_REMIT_LINES", 1000000);
constexpr int kMembers = 5000;
int scripts() { return (kLines + 2) / 3; }

// The floor's statement: every line of the file's scripts with the same
// joins as a script's claim, read to the end.
const char* kFloor = "SELECT S.SCRIPTNO, S.MEDAIDAWARD, S.SELLINGPRICE, S.SHORTFALL, S.MEMBERCODE, S.DEPENDENTID, H.TENDEREXCHANGERATE, "
                     "M.MEMBERCODE, D.MEMBERCODE, M.SURNAME, D.DEPENDENTSURNAME, D.DEPENDENTFIRSTNAME "
                     "FROM SCRIPT S INNER JOIN SCRIPTHEADERS H ON S.SCRIPTNO = H.SCRIPTNO "
                     "INNER JOIN PRODUCTS P ON S.PRODUCTCODE = P.PRODUCTCODE "
                     "LEFT JOIN PATIENTS M ON M.MEMBERCODE = S.MEMBERCODE "
                     "LEFT JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID "
                     "WHERE S.SCRIPTNO >= 1 AND S.SCRIPTNO <= ? AND S.DELETED = 0 ORDER BY S.SCRIPTNO, S.SCRIPTLINENO";

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;
QTemporaryDir folder;

void upgradeSchema(DbConnection& c)
{
    bench::upgradeSchema(c, {reference::schemaModule(), security::schemaModule(), catalogue::schemaModule(), debtors::schemaModule(),
                             pos::transactionsSchemaModule(), pharmacy::schemaModule()});
}

void build(DbConnection& c)
{
    upgradeSchema(c);
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES "), 2, 1000,
                      [](int i, QVariantList& v) { v << 1000 + i << QStringLiteral("Medicine %1").arg(i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTS (MEMBERCODE, SURNAME) VALUES "), 2, kMembers,
                      [](int i, QVariantList& v) { v << 1 + i << QStringLiteral("Member %1").arg(i); });
    bench::bulkInsert(c, QStringLiteral("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME) VALUES "),
                      4, kMembers, [](int i, QVariantList& v) { v << 1 + i << 0 << QString() << "Patient"; });
    c.execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID, EDIFILETYPE, SCRIPTCOLNO, AWARDCOLNO) "
                             "VALUES (1, 'CIMAS', 45, 'CSV', 1, 3)"));
    bench::withIndexesAfter(c, {QStringLiteral("SCRIPT"), QStringLiteral("SCRIPTHEADERS")}, [&] {
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO SCRIPTHEADERS (SCRIPTNO, TENDEREXCHANGERATE) SELECT I + 1, 1 FROM %1").arg(bench::numbers(c, scripts())));
        c.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, PRODUCTCODE, "
                                 "SELLINGPRICE, SHORTFALL, MEDAIDAWARD, DELETED) "
                                 "SELECT I / 2 + 1, I %% 2 + 1, (I / 2) %% %1 + 1, 0, 1, 1000 + I %% 1000, 100, 30, 0, 0 FROM %2")
                      .arg(kMembers)
                      .arg(bench::numbers(c, 2 * scripts()))
                      .replace(QStringLiteral("%%"), QStringLiteral("%")));
        tx.commit();
    });
}

std::shared_ptr<DbConnection> remitDb(const QString& engine)
{
    auto& c = conns[engine];
    if (c) return c;
    auto& d = dbs[engine];
    d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_remittance_%1").arg(kLines));
    c = d->open();
    if (!d->existedBefore()) build(*c);
    else upgradeSchema(*c);
    c->exec(engine == QLatin1String("postgres") ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE")).finish();
    g().DbConnection = c;
    return c;
}

// The society's file: two dated lines of 35.00 per script and a total line.
QString remittanceFile()
{
    const QString path = folder.filePath(QStringLiteral("remittance.csv"));
    if (QFile::exists(path)) return path;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (int i = 0; i < kLines; ++i) {
        const int script = i / 3 + 1;
        if (i % 3 < 2) chunk += "2024/03/01," + QByteArray::number(script) + ",Pills,35.00\r\n";
        else chunk += "Total,,,70.00\r\n";
        if (chunk.size() > (1 << 20)) {
            f.write(chunk);
            chunk.clear();
        }
    }
    f.write(chunk);
    return path;
}

// The import's closing message is answered, not logged.
class QuietMessages : public MessageService {
public:
    MsgAnswer show(const Message&) override { return MsgAnswer::Ok; }
};

void importFile(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = remitDb(engine);
    const QString file = remittanceFile();
    setMessageService(std::make_shared<QuietMessages>());
    const int expected = scripts() - (kLines % 3 == 1 ? 1 : 0);
    bench::interleaved(
        s,
        [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            benchmark::DoNotOptimize(f.readAll().size());
            QSqlQuery q = db->exec(QLatin1String(kFloor), {scripts()});
            int n = 0;
            while (q.next()) n += q.value(0).toInt() != 0;
            benchmark::DoNotOptimize(n);
        },
        [&] {
            RemittanceCapture capture;
            RemittanceEntry entry;
            ImportRemittance(*db, capture, entry, file, QStringLiteral("1"));
            if (capture.lines().size() < expected) s.SkipWithError("lines missing");
        });
    s.counters["lines"] = kLines;
}

}  // namespace

QM_BOTH(importFile, benchmark::kMillisecond, ->Iterations(2))

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv, [] {
        g().DbConnection.reset();
        conns.clear();
        dbs.clear();
    });
}
