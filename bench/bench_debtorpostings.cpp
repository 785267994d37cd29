// A debtor journal and a debtor payment among 50,000 debtors and 5,000,000
// document lines, each run alternately with its floor in one loop, on real
// time (the debtors are accounts 2 to 50,001; 1 is the system account):
//   * a debit journal: the account looked up by its number, then the save
//     (type, counters, VAT rate, default tender, a ledger journal of four
//     rows, the money row, the tender record, the balance, one
//     transaction), beside the same bare look-up, update and inserts in one
//     transaction;
//   * a payment: the look-up, then the save (types, counters, the money row,
//     the balance), beside the same bare statements.
//   QM_BENCH_PGHOST=/socket/dir QM_BENCH_PGPORT=5432 ./bench_debtorpostings
// Run PostgreSQL with fsync on (scripts/pg-server.sh ... --durable).
// QM_BENCH_TRANSACTIONS makes the history smaller; it is built once per
// engine and size (database "qmb_debtorpostings_<rows>") and, with
// QM_BENCH_KEEP=1, kept for later runs. The plan of the look-up is printed.
#include "benchsupport.h"

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtorpayments.h"
#include "debtors/debtorsschema.h"
#include "documents/documentsschema.h"
#include "ledger/ledgerschema.h"
#include "reference/referenceschema.h"
#include "transactions/transactionsschema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace qm;

namespace {

// The transaction count is part of the database name, the debtor count is not. A kept database
// goes on holding the debtors it was built with, so a change to kDebtors needs a new build.
const int kTransactions = bench::sizeFromEnvironment("QM_BENCH_TRANSACTIONS", 5000000);
const int kDebtors = bench::dataSize(50000, 50);
constexpr int kDebitType = 100;
// A fixed day, later than the history's 1 June 2025, so that repeated runs write the same dates.
const QDate kToday(2025, 12, 31);

// Pads the number with zeros to six digits: 2 gives D000002 and 50001 gives D050001. The build,
// the look-ups and the printed plan share this form, so a change here needs a rebuilt database.
QString accountNo(int i) { return QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0')); }

void buildHistory(DbConnection& db)
{
    QElapsedTimer t;
    t.start();
    bench::upgradeSchema(db, {reference::schemaModule(), pos::transactionsSchemaModule(), catalogue::schemaModule(),
                              documents::schemaModule(), ledger::schemaModule(), debtors::schemaModule()});
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                              "VALUES (?, 'DEBTOR DEBIT JOURNAL', 'JOURNAL', 1, 'Debtor Debit Journal', 1)"),
               {kDebitType});
    // Emptied first so that code 1 can go in at 15 whatever the schema step put there. A journal
    // of 115 then holds 100 net and 15 VAT, the figures bareJournal writes out by hand.
    db.execute(QStringLiteral("DELETE FROM TAXCODES"));
    db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT) VALUES (1, 15)"));
    db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE) VALUES (5, 'Debit Journal', 1)"));
    db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME) "
                              "VALUES (61, '1110', '001', 2, 'Control'), (62, '4100', '001', 1, 'Adjustments'), (63, '2300', '001', 3, 'VAT')"));
    // One row for each ledger line of a journal. In bareJournal the lines matching cost types 5
    // and 2 carry the full 115 and the two of cost type 3 carry the 15 of VAT, which leaves
    // account 62 with a net credit of 100.
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (?, 61, 5, 'DR'), "
                              "(?, 62, 2, 'CR'), (?, 62, 3, 'DR'), (?, 63, 3, 'CR')"),
               {kDebitType, kDebitType, kDebitType, kDebitType});
    // The 9 is the number of values the callback pushes for a row and must match the column list.
    // Surnames repeat after 977 debtors, so at full size about 51 share each one.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, STREET, AREA, CITY, ONHOLD) VALUES "),
                      9, kDebtors, [](int i, QVariantList& v) {
                          v << i + 2 << accountNo(i + 2) << 1 << QStringLiteral("First") << QStringLiteral("Surname %1").arg(i % 977)
                            << QStringLiteral("Street") << QStringLiteral("Area") << QStringLiteral("City") << 0;
                      });
    // The look-ups use an inner join on DEBTOR_BALS, so a debtor without a row here would not be
    // found.
    bench::bulkInsert(db, QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES "), 3, kDebtors,
                      [](int i, QVariantList& v) { v << i + 2 << 0 << 1000; });
    bench::withIndexesAfter(db, {QStringLiteral("TRANSACTIONS")}, [&] {
        db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TIMETRANS, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, "
                                  "ACC_PAYMENT, DOCNO, TRANSNO, TRANSLINENO) SELECT 2 + ((I % %1) * 7919) % %1, ?, 10, 10, 12, I % 997, "
                                  "0, I, I + 1, 1 FROM ")
                           .arg(kDebtors)
                       + bench::numbers(db, kTransactions),
                   {QDate(2025, 6, 1)});
    });
    // The history numbers its transactions I + 1. The counter is moved beyond them so that the
    // saves do not take a number already in the table.
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSACTIONNO = ?"), {kTransactions + 10});
    // Created after the rows, because its presence makes later runs skip the build.
    db.ddl(QStringLiteral("CREATE TABLE BENCH_READY (N INTEGER)"));
    db.execute(QStringLiteral("ANALYZE"));
    // PostgreSQL refuses VACUUM inside a transaction block, so this must stay outside any
    // Transaction.
    if (db.engine() == Engine::PostgreSQL) db.exec(QStringLiteral("VACUUM ANALYZE")).finish();
    std::fprintf(stderr, "history built on %s in %.1f s\n", qPrintable(db.dialect().name()), t.elapsed() / 1000.0);
}

// The plan of the look-up by number, as findPostingAccount asks it.
void printLookUpPlan(DbConnection& db)
{
    // This text has to be kept in step with findPostingAccount by hand, or the plan shown is that
    // of another query. With the limit of one row, the ORDER BY lets the lowest account id win if
    // several match.
    const QString sql = db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTID, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.STREET, D.AREA, D.CITY "
                                                          "FROM DEBTORS D INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = D.ACCOUNTID WHERE ")
                                               + db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO")) + QStringLiteral(" ORDER BY D.ACCOUNTID"),
                                           1);
    // The server plans EXPLAIN only with the number written in (a constant
    // of this program, not a typed value).
    QString shown = sql;
    // Fills each question mark in the text, so the account number must remain the query's one
    // parameter.
    shown.replace(QLatin1Char('?'), QLatin1Char('\'') + accountNo(4242) + QLatin1Char('\''));
    // Plain EXPLAIN on SQLite lists virtual machine instructions; EXPLAIN QUERY PLAN gives the
    // readable plan.
    QSqlQuery q = db.exec((db.engine() == Engine::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + shown);
    std::fprintf(stderr, "plan of the look-up by number on %s\n", qPrintable(db.dialect().name()));
    while (q.next()) {
        // SQLite returns several columns with the description last, PostgreSQL a single one, so
        // the last column serves both.
        const QSqlRecord r = q.record();
        std::fprintf(stderr, "   %s\n", qPrintable(r.value(r.count() - 1).toString()));
    }
}

std::map<QString, std::unique_ptr<bench::BenchDatabase>> dbs;
std::map<QString, std::shared_ptr<DbConnection>> conns;

// Opens an engine's database on first use, builds it if the marker is missing, and hands out the
// same connection afterwards. The benchmark library may call a benchmark several times while it
// settles the iteration count, and those calls must not open or build again.
std::shared_ptr<DbConnection> history(const QString& engine)
{
    auto& d = dbs[engine];
    if (!d) {
        d = std::make_unique<bench::BenchDatabase>(engine, QStringLiteral("qmb_debtorpostings_%1").arg(kTransactions));
        auto c = d->open();
        if (!c->tableExists(QStringLiteral("BENCH_READY"))) buildHistory(*c);
        printLookUpPlan(*c);
        conns[engine] = c;
    }
    test::editSession([&](Session& edited) {
        edited.user.id = 1;
        edited.branch.branchNo = QStringLiteral("1");
    });
    return conns[engine];
}

const debtors::PostingClerk kClerk{1, 1, QStringLiteral("1")};

// Joins the balances as the real look-up does, so that the floor pays for the join too, but
// compares with a plain equals sign in place of the dialect's textEquals.
int bareLookUp(DbConnection& db, int i)
{
    return db.scalar(QStringLiteral("SELECT D.ACCOUNTID FROM DEBTORS D INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = D.ACCOUNTID "
                                    "WHERE D.ACCOUNTNO = ?"),
                     {accountNo(i)})
        .toInt();
}

// The journal's writes, bare, in one transaction.
void bareJournal(DbConnection& db, int i)
{
    // The look-up stays ahead of the transaction, as on the measured side, where
    // findPostingAccount runs before store.
    const int account = bareLookUp(db, i);
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE + 115 WHERE ACCOUNTID = ?"), {account});
    // The numbers are used in the order asked for: n.at(0) becomes DOCNO, and n.at(1) is the
    // TRANSNO shared by the ledger, money and tender rows.
    const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTSALESINVNO"), QStringLiteral("NEXTTRANSACTIONNO")});
    const qint64 journal = Counters::take(db, QStringLiteral("NEXTJOURNALID"));
    // Debits and credits are 115 + 15 each, so the journal balances at 130 a side.
    db.execute(QStringLiteral("INSERT INTO ACC_GLTRANSACTIONS (JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                              "VALUES (?, 2, ?, 61, 115, 0), (?, 3, ?, 62, 0, 115), (?, 4, ?, 62, 15, 0), (?, 5, ?, 63, 0, 15)"),
               {journal, n.at(1), journal, n.at(1), journal, n.at(1), journal, n.at(1)});
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TRANTYPE, TENDER_TYPE, PRODUCTCODE, LINETOTAL, DOCNO, TRANSNO, "
                              "TRANSLINENO, TIMETRANS) VALUES (?, ?, ?, 5, 115, ?, ?, 1, ?)"),
               {account, kDebitType, kDebitType, n.at(0), n.at(1), kToday});
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL) VALUES (?, ?, 115)"), {n.at(1), kDebitType});
    tx.commit();
}

// The payment's writes, bare, in one transaction.
void barePayment(DbConnection& db, int i)
{
    const int account = bareLookUp(db, i);
    Transaction tx(db);
    // The same 10 goes into ACC_PAYMENT below; LINETOTAL is left out of a payment's row.
    db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE - 10 WHERE ACCOUNTID = ?"), {account});
    const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (ACCOUNTID, TRANTYPE, TENDER_TYPE, PRODUCTCODE, ACC_PAYMENT, DOCNO, TRANSNO, "
                              "TRANSLINENO, TIMETRANS) VALUES (?, 11, 20, 2, 10, ?, ?, 1, ?)"),
               {account, n.at(0), n.at(1), kToday});
    tx.commit();
}

void journalSave(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    // The floor reads i and the measured side advances it. The strides 37 and 41 usually send the
    // two to different accounts: i = 0 gives account 2 to both, i = 1 gives 39 and 43.
    int i = 0;
    bench::interleaved(
        s, [&] { bareJournal(*db, 2 + (i * 37) % kDebtors); },
        [&] {
            const auto a = debtors::findPostingAccount(*db, accountNo(2 + (i++ * 41) % kDebtors));
            // Amount, type and day are the floor's, so a change on one side needs the same on the
            // other. If the look-up finds nothing, account 0 is handed on.
            const auto r = debtors::DebtorJournals::store(*db, debtors::JournalInput{Money(115), a ? a->accountId : 0, kDebitType, 0}, kClerk,
                                                          QDateTime(kToday, QTime(12, 0)));
            benchmark::DoNotOptimize(r);
        });
}

void paymentSave(benchmark::State& s, const QString& engine)
{
    if (bench::skipUnavailable(s, engine)) return;
    auto db = history(engine);
    int i = 0;
    bench::interleaved(
        s, [&] { barePayment(*db, 2 + (i * 37) % kDebtors); },
        [&] {
            const auto a = debtors::findPostingAccount(*db, accountNo(2 + (i++ * 41) % kDebtors));
            const auto r = debtors::DebtorPayments::store(*db, debtors::PaymentInput{Money(10), a ? a->accountId : 0, QStringLiteral("R")},
                                                          kClerk, QDateTime(kToday, QTime(12, 0)));
            benchmark::DoNotOptimize(r);
        });
}

// Both sides commit real rows, so the tables and counters grow during a run and, in a kept
// database, from one run to the next.
QM_BOTH(journalSave, benchmark::kMillisecond, ->MinTime(3.0))
QM_BOTH(paymentSave, benchmark::kMillisecond, ->MinTime(3.0))

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Connections are let go before the databases they came from, and while the application object
    // still exists; PostgreSQL will not drop a database that has an open connection.
    return bench::runBenchmarks(argc, argv, [] {
        conns.clear();
        dbs.clear();
    });
}
