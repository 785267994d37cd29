// The whole sale document: a 20-line cash sale saved through the save's own
// writing code (stock, counters, 20 lines, the tender record, the tender and
// sale journals, one transaction), beside the floor of the same updates and
// inserts done bare in one transaction, interleaved in one loop; on SQLite on
// disk and on PostgreSQL. Then several tills at once on PostgreSQL: the sales
// rate of 1 and of 8 tills, the lock wait per save (sampled from the server's
// activity view), and the same while an ageing run holds its transaction on
// another connection; and 8 tills saving 200 sales each (numbers given once).
// Then 1 and 8 tills selling (every other sale on one debtor's account), alone
// and mixed with an account payment every 10th document and a return every
// 20th: sales per second, the deadlocks the server broke and the documents
// written again. Last, 1, 2, 4 and 8 tills as worker processes (this program
// started again with --till), each selling 3-line baskets picked at random
// from 100,000 products, a carrier bag (one product every till sells) added
// to every other sale: sales per second, and where the sessions' time went
// (the server's wait events sampled while they sell).
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_salesave
// Run the PostgreSQL cases against a server with fsync and synchronous_commit
// on (the branch server's settings); the figures print both settings.
#include "../tests/pos/shopseed.h"
#include "benchsupport.h"
#include "catalogue/catalogueschema.h"
#include "core/documentwrite.h"
#include "core/dbsettings.h"
#include "stock/stockschema.h"
#include "core/globals.h"
#include "core/schema.h"
#include "customers/customersschema.h"
#include "debtors/ageing.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "returns/returns.h"
#include "security/securityschema.h"
#include "sale/salesave.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <random>
#include <thread>
#include <vector>

using namespace qm;
namespace shop = qm::test::shop;

namespace {

constexpr int kLines = 20;
std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;

// The schema the sale save writes to and the small shop of the tests.
void seedShop(DbConnection& c)
{
    bench::upgradeSchema(c, {reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                             catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(), ledger::schemaModule(),
                             documents::schemaModule(), security::schemaModule(), pos::cashOnDeliverySchemaModule(),
                             // (a return reads its sale's loyalty points)
                             pos::customersSchemaModule()});
    shop::seed(c);
}

const bench::BenchDatabase& database(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine);
        auto c = d->open();
        seedShop(*c);
        // Debtors for the ageing run to walk.
        Transaction tx(*c);
        for (int i = 0, n = bench::dataSize(2000, 20); i < n; ++i) {
            c->execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, ONHOLD) VALUES (?, ?, 'Aged', 0)"),
                       {100 + i, QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'))});
            c->execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 100)"), {100 + i});
        }
        // The return's document type.
        c->execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                  "ISDEFAULTTENDER, ISLOYALTY) VALUES (20, 'POS RETURN', 'POS RETURN', 2, 'RETURN', 1, 0, 0)"));
        c->execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)"), {shop::kDebtorId});
        tx.commit();
        c->close();
    }
    return *d;
}

QString serverSetting(DbConnection& db, const char* name)
{
    if (db.engine() != Engine::PostgreSQL) return {};
    return db.scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = ?"), {QString::fromLatin1(name)}).toString();
}

// The same statements the save runs, with fixed values and no logic.
void floorSale(DbConnection& db, const QList<pos::SaleLine>& lines, qint64 n)
{
    static const QString lineCols = QStringLiteral(
        "BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, BATCHNO, BATCHEXPIRY, TRANTYPE, TENDER_TYPE, FOREXEXCHANGERATE, "
        "ACCOUNTID, LAYBYACCOUNTID, CORPORATEMEMBER, CHEQUEHOLDERID, CHEQUENUMBER, BANKNAME, BANKACCOUNTNO, QUANTITY, "
        "QTYLEFT, ORIGINALQTY, SCRIPTNO, PRICEB4TAX, COSTPRICE, SELLINGPRICE, LINETOTAL, DISCOUNTAMOUNT, CUSTOMERID, "
        "TAXCODE, ACC_PAYMENT, TILLNO, TRANSNO, TRANSLINENO, DOCNO, BASECURRENCYRATE, USERID, TIMETRANS, TTIME, RETURNID");
    static const QString gl = QStringLiteral(
        "INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, "
        "DEBTORACCOUNTID, CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, USERID, TIMETRANS) VALUES ");
    const QDateTime now = QDateTime::currentDateTime();
    Transaction tx(db);
    for (const auto& l : lines)
        db.execPrepared(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - ? WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                        {l.quantity.toVariant(), l.productCode, l.packSize.toVariant(), 1})
            .finish();
    db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO + 1, NEXTSALESINVNO = NEXTSALESINVNO + 1")).finish();
    QVariantList binds;
    QStringList tuples;
    for (int r = 0; r < lines.size(); ++r) {
        const auto& l = lines.at(r);
        binds << QStringLiteral("3") << l.productCode << l.packSize.toVariant() << 1 << QString() << QVariant(QMetaType(QMetaType::QDate))
              << 1 << 1 << QStringLiteral("1") << 0 << 0 << QString() << 0 << QString() << QString() << QString() << l.quantity.toVariant()
              << QStringLiteral("0") << QStringLiteral("0") << 0 << l.price.toVariant() << l.cost.toVariant() << l.price.toVariant()
              << l.price.toVariant() << QStringLiteral("0") << 0 << 1 << QStringLiteral("0") << 1 << n << r + 1 << n << QStringLiteral("1")
              << 2 << now.date() << now.time() << 0;
        tuples << QStringLiteral("(") + QStringList(37, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    }
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (%1) VALUES ").arg(lineCols) + tuples.join(QLatin1Char(',')), binds);
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, SALESPERSONID, TENDERTYPE, TRANSTOTAL, DISCOUNTFACTOR, DISCOUNT, "
                              "AUTHORIZEDBY, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, USERID, TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) "
                              "VALUES (?, 0, 1, 100, 0, 0, 0, 100, 0, 1, 2, ?, '3', 1, 0)"),
               {n, now});
    for (int j = 0; j < 2; ++j)
        db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID + 1")).finish();
    const QString row = QStringLiteral("(3, ?, 2, ?, ?, 1, ?, 0, 0, 'Sale', 'SLS-1', 100, 0, 1, 2, ?)");
    db.execute(gl + row, {n, n, now.date(), int(shop::GlCash), now});
    QVariantList jb;
    QStringList jt;
    for (int k = 0; k < 4; ++k) {
        jb << n << n << now.date() << int(shop::GlCogs) + k << now;
        jt << row;
    }
    db.execute(gl + jt.join(QLatin1Char(',')), jb);
    tx.commit();
}

void saleVsFloor(benchmark::State& state, const QString& engine)
{
    if (bench::skipUnavailable(state, engine)) return;
    auto db = database(engine).open();
    shop::tillGlobals(1);
    const auto lines = shop::basket(kLines);
    const pos::SaleState sale = shop::cashSale(lines);
    qint64 n = 10'000'000;
    if (engine == QLatin1String("postgres")) {
        state.counters["fsync"] = serverSetting(*db, "fsync") == QLatin1String("on");
        state.counters["sync_commit"] = serverSetting(*db, "synchronous_commit") == QLatin1String("on");
    }
    bench::interleaved(state, [&] { floorSale(*db, lines, n++); }, [&] { pos::writeSale(*db, sale, lines); });
    db->close();
}

// Tills saving 20-line cash sales at once for a while, each on its own
// connection; a sampler counts the sessions waiting for a lock.
void tills(benchmark::State& state, int count, bool ageing, int salesPerTill = 0)
{
    if (bench::skipUnavailable(state, QStringLiteral("postgres"))) return;
    const auto& d = database(QStringLiteral("postgres"));
    shop::tillGlobals(1);
    for (auto _ : state) {
        std::shared_ptr<DbConnection> ager;
        std::unique_ptr<Transaction> agerTx;
        if (ageing) {
            // The ageing run writes every debtor's balance row and keeps its
            // transaction open while the tills sell.
            ager = d.open();
            agerTx = std::make_unique<Transaction>(*ager);
            debtors::RecalcDebtorAgeing(*ager, QStringLiteral("A"), QStringLiteral("ZZZ"), QDate(2026, 1, 1), QDate(2026, 1, 31),
                                        QDate(2025, 12, 1), QDate(2025, 11, 1), QDate(2025, 10, 1), QDate(2025, 9, 1), false);
        }
        std::atomic<bool> go{false}, stop{false};
        std::atomic<long> sales{0}, failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&, t] {
                auto db = d.open();
                const auto lines = shop::basket(kLines, t * 3);
                const pos::SaleState sale = shop::cashSale(lines);
                while (!go) std::this_thread::yield();
                for (int i = 0; !stop && (salesPerTill == 0 || i < salesPerTill); ++i) {
                    try {
                        pos::writeSale(*db, sale, lines);
                        ++sales;
                    } catch (...) {
                        ++failures;
                    }
                }
                db->close();
            });
        auto sampler = d.open();
        long samples = 0, waiting = 0;
        const auto t0 = std::chrono::steady_clock::now();
        go = true;
        const auto end = t0 + std::chrono::milliseconds(bench::dataSize(5000, 300));
        const auto running = [&] {
            if (salesPerTill == 0) return std::chrono::steady_clock::now() < end;
            return sales + failures < long(count) * salesPerTill;
        };
        while (running()) {
            waiting += sampler->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()"))
                           .toInt();
            ++samples;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        stop = true;
        for (auto& th : threads) th.join();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (agerTx) agerTx.reset();  // rolls back
        // Mean sessions waiting x time / sales = lock wait per save.
        const double meanWaiting = samples ? double(waiting) / samples : 0;
        state.counters["sales_per_s"] = sales / secs;
        state.counters["lock_wait_ms_per_save"] = sales ? meanWaiting * secs * 1000.0 / sales : 0;
        state.counters["failures"] = double(failures);
        state.counters["load1"] = bench::loadAverage();
        state.counters["fsync"] = serverSetting(*sampler, "fsync") == QLatin1String("on");
        // Every document number given once.
        state.counters["docnos_given_twice"] =
            sampler->scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT DOCNO) FROM (SELECT DISTINCT TRANSNO, DOCNO FROM TRANSACTIONS) D"))
                .toDouble();
        state.counters["sync_commit"] = serverSetting(*sampler, "synchronous_commit") == QLatin1String("on");
        sampler->close();
        if (failures) state.SkipWithError("a till's sale failed");
    }
}

// Deadlocks the server broke in the database so far, once the sessions that
// broke them have ended.
double serverDeadlocks(DbConnection& db)
{
    db.exec(QStringLiteral("SELECT pg_stat_clear_snapshot()")).finish();
    return db.scalar(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()")).toDouble();
}

// Tills selling 20-line sales for a while, every other one on the debtor's
// account, each till on its own connection; `mixed`: every 10th document an
// account payment of 10.00 into that account and every 20th a return of the
// first line of the till's last sale. Counts sales, other documents, the
// deadlocks the server broke and the documents written again.
void tillsMixed(benchmark::State& state, int count, bool mixed)
{
    if (bench::skipUnavailable(state, QStringLiteral("postgres"))) return;
    const auto& d = database(QStringLiteral("postgres"));
    shop::tillGlobals(1);
    for (auto _ : state) {
        auto sampler = d.open();
        const double deadlocksBefore = serverDeadlocks(*sampler);
        const long retriesBefore = documentRetries();
        std::atomic<bool> go{false}, stop{false};
        std::atomic<long> sales{0}, others{0}, failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < count; ++t)
            threads.emplace_back([&, t] {
                auto db = d.open();
                const auto lines = shop::basket(kLines, t * 3);
                pos::SaleState cash = shop::cashSale(lines);
                pos::SaleState account = cash;
                shop::makeAccountSale(account);
                pos::SaleState payment = shop::cashSale({});
                shop::makeAccountSale(payment);
                payment.accAmountPaid = QStringLiteral("10.00");
                payment.tendered = QStringLiteral("10.00");
                pos::ReturnJob back;
                back.returnType = 20;
                back.refundTender = shop::Cash;
                back.refundTenderRate = Rate(1);
                back.tenderExchange = Rate(1);
                back.lines = {lines.first()};
                back.lines.first().returnOfLine = 1;
                qint64 last = 0;
                while (!go) std::this_thread::yield();
                for (int i = 1; !stop; ++i) {
                    try {
                        if (mixed && i % 20 == 0 && last != 0) {
                            back.saleTransNo = last;
                            pos::writeReturn(*db, back);
                            last = 0;
                            ++others;
                        } else if (mixed && i % 10 == 0) {
                            pos::writeAccountPayment(*db, payment);
                            ++others;
                        } else {
                            last = pos::writeSale(*db, i % 2 ? cash : account, lines).transNo;
                            ++sales;
                        }
                    } catch (...) {
                        ++failures;
                    }
                }
                db->close();
            });
        const auto t0 = std::chrono::steady_clock::now();
        go = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(bench::dataSize(8000, 300)));
        stop = true;
        for (auto& th : threads) th.join();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the tills' sessions report as they end
        state.counters["sales_per_s"] = sales / secs;
        state.counters["documents_per_s"] = (sales + others) / secs;
        state.counters["deadlocks"] = serverDeadlocks(*sampler) - deadlocksBefore;
        state.counters["retries"] = double(documentRetries() - retriesBefore);
        state.counters["failures"] = double(failures);
        state.counters["load1"] = bench::loadAverage();
        state.counters["fsync"] = serverSetting(*sampler, "fsync") == QLatin1String("on");
        state.counters["sync_commit"] = serverSetting(*sampler, "synchronous_commit") == QLatin1String("on");
        sampler->close();
        if (failures) state.SkipWithError("a till's document failed");
    }
}

// ---- Tills as processes, on a catalogue of 100,000 products. ----

// The catalogue's first product code; the carrier bag's code sorts before
// every other product's, so its stock line is the first a sale locks.
constexpr int kCatalogueFirst = 100000;
constexpr int kCarrierBag = 900;
constexpr int kBasketLines = 3;

int catalogueSize() { return bench::sizeFromEnvironment("QM_BENCH_PRODUCTS", 100000); }

const bench::BenchDatabase& catalogueDatabase()
{
    auto& d = dbs[QStringLiteral("postgres catalogue")];
    if (d) return *d;
    d = std::make_unique<bench::BenchDatabase>(QStringLiteral("postgres"), QStringLiteral("qmb_salesave_tills_%1").arg(catalogueSize()));
    if (d->existedBefore()) return *d;
    auto c = d->open();
    seedShop(*c);
    Transaction tx(*c);
    const int first = kCatalogueFirst, last = kCatalogueFirst + catalogueSize() - 1;
    c->execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE) "
                              "SELECT G, 'Product ' || G, 1, 0 FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) G"),
               {first, last});
    c->execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) "
                              "SELECT G, 1, 1, 1000000 FROM generate_series(CAST(? AS INTEGER), CAST(? AS INTEGER)) G"),
               {first, last});
    c->execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE) VALUES (?, 'Carrier bag', 1, 0)"),
               {kCarrierBag});
    c->execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (?, 1, 1, 100000000)"),
               {kCarrierBag});
    tx.commit();
    c->exec(QStringLiteral("ANALYZE")).finish();
    c->close();
    return *d;
}

// A till's process: sells until its time is up, then prints its counts.
// Arguments: --till <till number> <milliseconds>; the database comes from
// the QUILLOMART_DB_* variables. It prints READY once connected and starts
// on the first line of its standard input.
int tillProcess(const QStringList& args)
{
    const int till = args.value(2).toInt();
    const int ms = args.value(3).toInt();
    const int products = catalogueSize();
    try {
        auto db = DbConnection::open(DbSettings::load());
        shop::tillGlobals(till);
        std::mt19937 random(quint32(till) * 7919u + 17u);
        std::uniform_int_distribution<int> pick(kCatalogueFirst, kCatalogueFirst + products - 1);
        printf("READY\n");
        fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        long sales = 0, failures = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            QList<pos::SaleLine> lines;
            while (lines.size() < kBasketLines) {
                const int code = pick(random);
                if (std::none_of(lines.cbegin(), lines.cend(), [code](const pos::SaleLine& l) { return l.productCode == code; }))
                    lines << shop::line(code, QByteArray::number(5 + code % 40).append(".50").constData());
            }
            if (i % 2 == 0) lines << shop::line(kCarrierBag, "1.00");
            try {
                pos::writeSale(*db, shop::cashSale(lines), lines);
                ++sales;
            } catch (const std::exception& e) {
                if (failures++ == 0) fprintf(stderr, "till %d: %s\n", till, e.what());
            }
        }
        printf("SALES %ld %ld %ld\n", sales, failures, documentRetries());
        fflush(stdout);
        db->close();
    } catch (const std::exception& e) {
        fprintf(stderr, "till %d: %s\n", till, e.what());
        return 1;
    }
    return 0;
}

// Tills as processes, each on its own connection; a sampler reads the
// server's activity view every few milliseconds and counts each of the
// tills' sessions by what it is doing: waiting for a lock (on the counters'
// row, whose update is sent as text, or on a stock line, whose update is a
// kept statement), flushing the write-ahead log (or waiting to), waiting for
// the till inside a transaction (the till's own work and the round trip), or
// running. The counters are the mean number of sessions in each state.
void tillProcesses(benchmark::State& state, int count)
{
    if (bench::skipUnavailable(state, QStringLiteral("postgres"))) return;
    const auto& d = catalogueDatabase();
    const DbSettings& settings = d.settings();
    const int ms = bench::dataSize(10000, 300);
    for (auto _ : state) {
        auto sampler = d.open();
        const double deadlocksBefore = serverDeadlocks(*sampler);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLOMART_DB_DRIVER"), settings.driver);
        env.insert(QStringLiteral("QUILLOMART_DB_DATABASE"), settings.database);
        env.insert(QStringLiteral("QUILLOMART_DB_SERVER"), settings.server);
        env.insert(QStringLiteral("QUILLOMART_DB_PORT"), QString::number(settings.port));
        env.insert(QStringLiteral("QUILLOMART_DB_UID"), settings.user);
        if (!settings.password.isEmpty()) env.insert(QStringLiteral("QUILLOMART_DB_PWD"), settings.password);
        env.insert(QStringLiteral("QUILLOMART_DB_TIMEOUT"), QStringLiteral("0"));
        std::vector<std::unique_ptr<QProcess>> tills;
        bool started = true;
        for (int t = 0; t < count; ++t) {
            auto& p = tills.emplace_back(std::make_unique<QProcess>());
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--till"), QString::number(t + 1), QString::number(ms)});
        }
        for (auto& p : tills) {
            while (started && !p->canReadLine())
                if (!p->waitForReadyRead(60000)) started = false;
            if (started && p->readLine().trimmed() != "READY") started = false;
        }
        if (!started) {
            for (auto& p : tills) p->kill(), p->waitForFinished();
            state.SkipWithError("a till's process did not start");
            break;
        }
        // Every session of the tills' database but the sampler's own.
        const QString sample = QStringLiteral(
            "SELECT COUNT(*) FILTER (WHERE wait_event_type = 'Lock'), "
            "COUNT(*) FILTER (WHERE wait_event IN ('WALSync', 'WALWrite', 'WALInitSync') OR (wait_event_type = 'LWLock' AND wait_event LIKE 'WAL%')), "
            "COUNT(*) FILTER (WHERE state = 'idle in transaction'), "
            "COUNT(*) FILTER (WHERE state = 'active' AND wait_event IS NULL), "
            "COUNT(*) FILTER (WHERE state = 'idle'), "
            "COUNT(*) FILTER (WHERE wait_event_type = 'Lock' AND query NOT LIKE '%CONTROLS%'), "
            "COUNT(*) FILTER (WHERE wait_event_type = 'Lock' AND query LIKE '%CONTROLS%') "
            "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
        double lock = 0, wal = 0, client = 0, running = 0, idle = 0, lockStock = 0, lockCounters = 0;
        long samples = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (auto& p : tills) p->write("GO\n"), p->waitForBytesWritten();
        const auto end = t0 + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            sampler->exec(QStringLiteral("SELECT pg_stat_clear_snapshot()")).finish();
            if (auto r = sampler->firstRow(sample)) {
                lock += r->value(0).toDouble();
                wal += r->value(1).toDouble();
                client += r->value(2).toDouble();
                running += r->value(3).toDouble();
                idle += r->value(4).toDouble();
                lockStock += r->value(5).toDouble();
                lockCounters += r->value(6).toDouble();
                ++samples;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        long sales = 0, failures = 0, retries = 0;
        for (auto& p : tills) {
            p->waitForFinished(120000);
            const QList<QByteArray> f = p->readAllStandardOutput().trimmed().split(' ');
            if (p->exitCode() != 0 || f.size() != 4 || f.at(0) != "SALES") {
                ++failures;
                fprintf(stderr, "%s", p->readAllStandardError().constData());
                continue;
            }
            sales += f.at(1).toLong();
            failures += f.at(2).toLong();
            retries += f.at(3).toLong();
            fprintf(stderr, "%s", p->readAllStandardError().constData());
        }
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the tills' sessions report as they end
        // Mean sessions in each state: of `count` sessions, how many were
        // doing what, on average.
        const double n = samples ? double(samples) : 1.0;
        state.counters["sales_per_s"] = sales / secs;
        state.counters["tills"] = count;
        state.counters["s_lock"] = lock / n;
        state.counters["s_wal"] = wal / n;
        state.counters["s_client_in_tx"] = client / n;
        state.counters["s_running"] = running / n;
        state.counters["s_idle"] = idle / n;
        state.counters["s_lock_stock"] = lockStock / n;
        state.counters["s_lock_counters"] = lockCounters / n;
        state.counters["lock_wait_ms_per_save"] = sales ? lock / n * secs * 1000.0 / sales : 0;
        state.counters["deadlocks"] = serverDeadlocks(*sampler) - deadlocksBefore;
        state.counters["retries"] = double(retries);
        state.counters["failures"] = double(failures);
        state.counters["load1"] = bench::loadAverage();
        state.counters["fsync"] = serverSetting(*sampler, "fsync") == QLatin1String("on");
        state.counters["sync_commit"] = serverSetting(*sampler, "synchronous_commit") == QLatin1String("on");
        sampler->close();
        if (failures) state.SkipWithError("a till's sale failed");
    }
}

void BM_SaleSaveVsFloor_SQLite(benchmark::State& s) { saleVsFloor(s, QStringLiteral("sqlite")); }
void BM_SaleSaveVsFloor_PostgreSQL(benchmark::State& s) { saleVsFloor(s, QStringLiteral("postgres")); }
void BM_Tills_PostgreSQL(benchmark::State& s) { tills(s, int(s.range(0)), false); }
void BM_TillsDuringAgeing_PostgreSQL(benchmark::State& s) { tills(s, int(s.range(0)), true); }
void BM_Tills8x200_PostgreSQL(benchmark::State& s) { tills(s, 8, false, bench::dataSize(200, 3)); }
void BM_TillsSalesOnly_PostgreSQL(benchmark::State& s) { tillsMixed(s, int(s.range(0)), false); }
void BM_TillsMixed_PostgreSQL(benchmark::State& s) { tillsMixed(s, int(s.range(0)), true); }
void BM_TillProcesses_PostgreSQL(benchmark::State& s) { tillProcesses(s, int(s.range(0))); }

}  // namespace

BENCHMARK(BM_SaleSaveVsFloor_SQLite)->UseRealTime()->MinTime(3.0) QM_SMOKE;
BENCHMARK(BM_SaleSaveVsFloor_PostgreSQL)->UseRealTime()->MinTime(3.0) QM_SMOKE;
BENCHMARK(BM_Tills_PostgreSQL)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime() QM_SMOKE;
BENCHMARK(BM_TillsDuringAgeing_PostgreSQL)->Arg(8)->Iterations(1)->UseRealTime() QM_SMOKE;
BENCHMARK(BM_Tills8x200_PostgreSQL)->Iterations(1)->UseRealTime() QM_SMOKE;
BENCHMARK(BM_TillsSalesOnly_PostgreSQL)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime() QM_SMOKE;
BENCHMARK(BM_TillsMixed_PostgreSQL)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime() QM_SMOKE;
// (a smoke run starts 2 tills only: the same path as 4 or 8)
BENCHMARK(BM_TillProcesses_PostgreSQL)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int tills : bench::smokeRun() ? std::vector<int>{2} : std::vector<int>{1, 2, 4, 8}) b->Arg(tills);
    })
    ->Iterations(1)
    ->UseRealTime() QM_SMOKE;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--till")) return tillProcess(app.arguments());
    return bench::runBenchmarks(argc, argv, [] { dbs.clear(); });
}
