// The tables that name a stock line, a supplier, a department, a stock
// location, a product or a debtor account, as the merges and the moves of a
// branch's own records find them in a database with every subsystem's
// tables: every
// column that names one is registered; the product merge, the supplier merge
// and a record made here that a received one moves aside re-key every
// registered table through its owner's writer, and the table check sees each
// of those writes in the table's owner.
#include "app/modules.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "suppliers/codereferences.h"
#include "suppliers/ownrecords.h"
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "testsupport.h"
#include "demoseed.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QtTest>
#include <memory>

namespace tst_codereferences {

using namespace qm;
using namespace qm::catalogue;

// A subsystem may register its table when its schema is set up: every
// module's schema is set up once in this process before the registry is read.
void registerEveryModule()
{
    SchemaRegistry schema;
    registerSchemas(schema);
}

// The columns a row of `table` needs besides those naming the code: row `n`
// gets distinct keys where the table has them.
QList<QPair<QString, QVariant>> keysOf(const QString& table, int n)
{
    if (table == QLatin1String("PRODUCTS")) return {{QStringLiteral("PRODUCTCODE"), 950 + n}};
    if (table == QLatin1String("SCRIPT")) return {{QStringLiteral("SCRIPTNO"), 1}, {QStringLiteral("SCRIPTLINENO"), n}};
    if (table == QLatin1String("COMPOUNDS")) return {{QStringLiteral("COMPOUNDID"), n}, {QStringLiteral("COMPOUNDLINENO"), 1}};
    if (table == QLatin1String("MNU_ORDERS")) return {{QStringLiteral("ORDERNO"), n}, {QStringLiteral("ORDERLINENO"), 1}};
    if (table == QLatin1String("MNU_ORDERSISSUED"))
        return {{QStringLiteral("ORDERISSUEID"), n}, {QStringLiteral("ORDERNO"), n}, {QStringLiteral("ORDERLINENO"), 1}};
    if (table == QLatin1String("QUOTATIONS")) return {{QStringLiteral("QUOTATIONID"), n}, {QStringLiteral("QUOTLINENO"), 1}};
    if (table == QLatin1String("EXPENSEJOURNALS"))
        return {{QStringLiteral("EXPENSEJOURNALID"), n}, {QStringLiteral("EXPENSEJOURNALLINENO"), 1}};
    if (table == QLatin1String("ACC_JOURNALS")) return {{QStringLiteral("JOURNALID"), n}, {QStringLiteral("JOURNAL_LINENO"), 1}};
    if (table == QLatin1String("PRODUCTNMMASCODES")) return {{QStringLiteral("MEDICALAIDCODE"), QString::number(n)}};
    if (table == QLatin1String("MEDICALAIDSOCIETIES")) return {{QStringLiteral("MEDICALAIDCODE"), n}};
    if (table == QLatin1String("TRANSACTIONTOTALS")) return {{QStringLiteral("TRANSNO"), n}, {QStringLiteral("TENDERTYPE"), 1}};
    // One open bin of a warehouse at a time.
    if (table == QLatin1String("STOCKTAKELOGS")) return {{QStringLiteral("WAREHOUSEID"), n}, {QStringLiteral("CLOSEDBY"), 0}};
    return {};
}

void addRow(DbConnection& db, const QString& table, QList<QPair<QString, QVariant>> columns, int n)
{
    columns += keysOf(table, n);
    QStringList names, marks;
    QVariantList values;
    for (const auto& [name, value] : columns) {
        names << name;
        marks << QStringLiteral("?");
        values << value;
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
}

int rowsNaming(DbConnection& db, const QString& table, const QString& where, const QVariantList& binds)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), binds).toInt();
}

struct Env {
    std::unique_ptr<test::TestEnv> env;
    Env()
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{}, test::everySubsystemSeed());
        registerEveryModule();
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        test::editSession([&](Session& edited) { edited.user.id = 7; });
    }
    ~Env() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
};

// One write the table check lists: its table and its source line.
struct Write {
    QString table, text;
};

class TstCodeReferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRegisteredTableIsLaidOut()
    {
        Env e;
        // A registered table that no subsystem lays out would be passed over
        // by every merge.
        QCOMPARE(CodeReferences::stockLines(e.db()).size(), CodeReferences::stockLines().size());
        QCOMPARE(CodeReferences::suppliers(e.db()).size(), CodeReferences::suppliers().size());
        for (const CodeKind kind : {CodeKind::Supplier, CodeKind::Department, CodeKind::Location, CodeKind::Product, CodeKind::Account})
            QCOMPARE(CodeReferences::codes(e.db(), kind).size(), CodeReferences::codes(kind).size());
    }

    // Every column of every subsystem's tables that names a product, a
    // supplier, a department or a stock location by its code, or a debtor
    // account by its id, is registered (so a merge or a move leaves no row
    // naming a code that is gone), but for the records' own rows and the
    // work tables, which each run fills afresh.
    void everyColumnNamingACodeIsRegistered()
    {
        Env e;
        QSet<QString> registered;
        for (const StockLineColumns& c : CodeReferences::stockLines()) registered << c.table + QLatin1Char('.') + c.codeColumn;
        for (const CodeKind kind : {CodeKind::Supplier, CodeKind::Department, CodeKind::Location, CodeKind::Product, CodeKind::Account})
            for (const CodeColumn& c : CodeReferences::codes(kind)) registered << c.table + QLatin1Char('.') + c.codeColumn;
        const QSet<QString> own{QStringLiteral("DEBTORS.ACCOUNTID"), QStringLiteral("DEBTOR_BALS.ACCOUNTID"),
                                QStringLiteral("DEBTOR_BALSHISTORY.ACCOUNTID"), QStringLiteral("DEBT_LOG.OLDACCOUNTID"),
                                QStringLiteral("DEBT_LOG.NEWACCOUNTID"),QStringLiteral("PRODUCTS.PRODUCTCODE"), QStringLiteral("STOCKMAST.PRODUCTCODE"),
                                QStringLiteral("SUPPLIERS.SUPPLIERCODE"), QStringLiteral("CREDITOR_BALS.SUPPLIERCODE"),
                                QStringLiteral("DEPARTMENTS.DEPTID"), QStringLiteral("STOCKLOCATIONS.LOCATIONID"),
                                // Every ledger posting writes 0 here; a journal line's supplier is ACC_JOURNALS'.
                                QStringLiteral("ACC_GLTRANSACTIONS.CREDITORID")};
        const QSet<QString> workTables{QStringLiteral("TEMP_STOCKMOVEMENTS"), QStringLiteral("TEMP_ACCAGEING"), QStringLiteral("DEBTOR_AGEINGRUN")};
        const QSet<QString> naming{QStringLiteral("PRODUCTCODE"), QStringLiteral("MAINPRODUCTCODE"), QStringLiteral("COMPOUNDPRODUCTCODE"),
                                   QStringLiteral("DISPPRODCODE"), QStringLiteral("OTCPOSCODE"), QStringLiteral("SUPPLIERCODE"),
                                   QStringLiteral("CREDITORID"), QStringLiteral("DEPTID"), QStringLiteral("LOCATIONID")};
        QStringList missing;
        int seen = 0;
        const QSqlDatabase database = e.db().database();
        for (const QString& t : database.tables()) {
            const QString table = t.toUpper();
            // The test run's own copies in a schema of their own (on PostgreSQL) are no tables of the program.
            if (workTables.contains(table) || table.contains(QLatin1Char('.'))) continue;
            const QSqlRecord columns = database.record(t);
            for (int i = 0; i < columns.count(); ++i) {
                const QString column = columns.fieldName(i).toUpper();
                // A debtor account's id; ACCOUNTID in the ledger's own tables
                // names a ledger account.
                const bool account = column == QLatin1String("DEBTORACCOUNTID") || column == QLatin1String("DOCACCOUNTID")
                                     || column == QLatin1String("OLDACCOUNTID") || column == QLatin1String("NEWACCOUNTID")
                                     || (column == QLatin1String("ACCOUNTID") && !table.startsWith(QLatin1String("ACC_"))
                                         && table != QLatin1String("TEMP_ACC_BALANCES"));
                if (!naming.contains(column) && !account) continue;
                ++seen;
                const QString name = table + QLatin1Char('.') + column;
                if (!own.contains(name) && !registered.contains(name)) missing << name;
            }
        }
        QVERIFY(seen > 20);
        missing.sort();
        QCOMPARE(missing.join(QLatin1Char(' ')), QString());
    }

    // Two rows of each table name the source line, one another line: after
    // the merge the two name the destination and the third is as it was.
    void productMergeRekeysEveryRegisteredTable()
    {
        Env e;
        auto& db = e.db();
        const QVariant one = Quantity::fromWhole(1).toVariant(), six = Quantity::fromWhole(6).toVariant();
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (900, 'Soap'), (901, 'Soap bar'), (902, 'Towel')"));
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (900, ?, 1, 5), (901, ?, 1, 3)"),
                   {one, one});
        const QList<StockLineColumns> tables = CodeReferences::stockLines(db);
        QVERIFY(!tables.isEmpty());
        int n = 0;
        for (const StockLineColumns& c : tables) {
            addRow(db, c.table, {{c.codeColumn, 901}, {c.packColumn, one}}, ++n);
            addRow(db, c.table, {{c.codeColumn, 901}, {c.packColumn, one}}, ++n);
            addRow(db, c.table, {{c.codeColumn, 902}, {c.packColumn, six}}, ++n);
        }

        QVERIFY(ProductMerge::merge(db, {{QStringLiteral("901"), QStringLiteral("1")}}, QStringLiteral("900"), QStringLiteral("1")));

        for (const StockLineColumns& c : tables) {
            const QString named = QStringLiteral("%1 = ? AND %2 = ?").arg(c.codeColumn, c.packColumn);
            QVERIFY2(rowsNaming(db, c.table, named, {901, one}) == 0, qPrintable(c.table));
            QVERIFY2(rowsNaming(db, c.table, named, {900, one}) == 2, qPrintable(c.table));
            QVERIFY2(rowsNaming(db, c.table, named, {902, six}) == 1, qPrintable(c.table));
        }
        QCOMPARE(Quantity::fromVariant(db.scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 900"))),
                 Quantity::fromWhole(8));
    }

    void supplierMergeRekeysEveryRegisteredTable()
    {
        Env e;
        auto& db = e.db();
        db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (30, 'Acme'), (31, 'ACME Ltd'), (32, 'Other')"));
        const QList<SupplierColumn> tables = CodeReferences::suppliers(db);
        QVERIFY(!tables.isEmpty());
        int n = 0;
        for (const SupplierColumn& c : tables) {
            addRow(db, c.table, {{c.codeColumn, 31}}, ++n);
            addRow(db, c.table, {{c.codeColumn, 31}}, ++n);
            addRow(db, c.table, {{c.codeColumn, 32}}, ++n);
        }

        QVERIFY(SupplierMerge::merge(db, QStringLiteral("31"), QStringLiteral("30")));

        for (const SupplierColumn& c : tables) {
            const QString named = c.codeColumn + QStringLiteral(" = ?");
            QVERIFY2(rowsNaming(db, c.table, named, {31}) == 0, qPrintable(c.table));
            QVERIFY2(rowsNaming(db, c.table, named, {30}) == 2, qPrintable(c.table));
            QVERIFY2(rowsNaming(db, c.table, named, {32}) == 1, qPrintable(c.table));
        }
    }

    // A record this branch made that a received record of the same code
    // moves aside takes every row that names it along, in every registered
    // table, whatever its pack size; rows naming another code stay.
    void aMovedRecordTakesEveryRowNamingItAlong_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("product") << int(OwnRecordKind::Product);
        QTest::newRow("supplier") << int(OwnRecordKind::Supplier);
        QTest::newRow("department") << int(OwnRecordKind::Department);
        QTest::newRow("stock location") << int(OwnRecordKind::Location);
        QTest::newRow("debtor account") << int(OwnRecordKind::Account);
    }
    void aMovedRecordTakesEveryRowNamingItAlong()
    {
        QFETCH(int, kind);
        const auto own = OwnRecordKind(kind);
        Env e;
        auto& db = e.db();
        const QVariant one = Quantity::fromWhole(1).toVariant(), six = Quantity::fromWhole(6).toVariant();
        db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, MADEHERE) VALUES (901, 'Soap bar', 1), (902, 'Towel', 0)"));
        db.execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, MADEHERE) VALUES (31, 'Dune Wholesale', 1), (32, 'Other', 0)"));
        db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, MADEHERE) VALUES (31, 'Garden', 1), (32, 'Other', 0)"));
        db.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, MADEHERE) VALUES (31, 'Yard', 1), (32, 'Other', 0)"));
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, MADEHERE) VALUES (31, 'ACC031', 'Khumalo', 1), "
                                  "(32, 'ACC032', 'Other', 0)"));
        const qint32 from = own == OwnRecordKind::Product ? 901 : 31, other = own == OwnRecordKind::Product ? 902 : 32;
        int n = 0;
        if (own == OwnRecordKind::Product) {
            for (const StockLineColumns& c : CodeReferences::stockLines(db)) {
                addRow(db, c.table, {{c.codeColumn, from}, {c.packColumn, one}}, ++n);
                addRow(db, c.table, {{c.codeColumn, from}, {c.packColumn, six}}, ++n);
                addRow(db, c.table, {{c.codeColumn, other}, {c.packColumn, six}}, ++n);
            }
        }
        const CodeKind codeKind = own == OwnRecordKind::Product      ? CodeKind::Product
                                  : own == OwnRecordKind::Supplier   ? CodeKind::Supplier
                                  : own == OwnRecordKind::Department ? CodeKind::Department
                                  : own == OwnRecordKind::Account    ? CodeKind::Account
                                                                     : CodeKind::Location;
        const QList<CodeColumn> columns = CodeReferences::codes(db, codeKind);
        QVERIFY(own == OwnRecordKind::Product || !columns.isEmpty());
        for (const CodeColumn& c : columns) {
            addRow(db, c.table, {{c.codeColumn, from}}, ++n);
            addRow(db, c.table, {{c.codeColumn, from}}, ++n);
            addRow(db, c.table, {{c.codeColumn, other}}, ++n);
        }

        const auto moved = OwnRecords::moveAside(db, own, from, from + 20);
        QVERIFY(moved);
        const qint32 to = moved->newCode;
        QVERIFY(to > from + 20);
        // A received record's code is not moved.
        QVERIFY(!OwnRecords::moveAside(db, own, other, other));

        if (own == OwnRecordKind::Product) {
            for (const StockLineColumns& c : CodeReferences::stockLines(db)) {
                const QString where = QStringLiteral("%1 = ? AND %2 = ?").arg(c.codeColumn, c.packColumn);
                QVERIFY2(rowsNaming(db, c.table, c.codeColumn + QStringLiteral(" = ?"), {from}) == 0, qPrintable(c.table));
                QVERIFY2(rowsNaming(db, c.table, where, {to, one}) == 1, qPrintable(c.table));
                QVERIFY2(rowsNaming(db, c.table, where, {to, six}) == 1, qPrintable(c.table));
                QVERIFY2(rowsNaming(db, c.table, where, {other, six}) == 1, qPrintable(c.table));
            }
        }
        for (const CodeColumn& c : columns) {
            const QString where = c.codeColumn + QStringLiteral(" = ?");
            QVERIFY2(rowsNaming(db, c.table, where, {from}) == 0, qPrintable(c.table + QLatin1Char('.') + c.codeColumn));
            QVERIFY2(rowsNaming(db, c.table, where, {to}) == 2, qPrintable(c.table + QLatin1Char('.') + c.codeColumn));
            QVERIFY2(rowsNaming(db, c.table, where, {other}) == 1, qPrintable(c.table + QLatin1Char('.') + c.codeColumn));
        }
    }

    // Each registered table's re-key is an UPDATE of that table setting its
    // code column, in SQL text the table check reads and finds in the
    // table's owner (the check passes, so no write is outside its owner).
    void theTableCheckSeesEveryRekeyInItsOwner()
    {
        registerEveryModule();
        const QString root = QStringLiteral(QM_SOURCE_DIR "/..");
        QProcess check;
        check.setWorkingDirectory(root);
        check.start(QStringLiteral("bash"), {root + QStringLiteral("/scripts/check-tables.sh"), QStringLiteral("--list")});
        QVERIFY(check.waitForFinished(120000));
        const QString out = QString::fromUtf8(check.readAllStandardOutput());
        QVERIFY2(check.exitCode() == 0, qPrintable(QString::fromUtf8(check.readAllStandardError())));
        QVERIFY(out.contains(QLatin1String("check-tables: passed")));

        QList<Write> writes;
        static const QRegularExpression listed(QStringLiteral("^write (\\S+) (\\S+) (\\S+):(\\d+)$"), QRegularExpression::MultilineOption);
        for (auto it = listed.globalMatch(out); it.hasNext();) {
            const auto m = it.next();
            QFile f(root + QLatin1Char('/') + m.captured(3));
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(m.captured(3)));
            const QList<QByteArray> lines = f.readAll().split('\n');
            const int line = m.captured(4).toInt();
            QVERIFY(line >= 1 && line <= lines.size());
            writes.append({m.captured(2), QString::fromUtf8(lines.at(line - 1))});
        }
        QVERIFY(!writes.isEmpty());

        QStringList registered;
        for (const StockLineColumns& c : CodeReferences::stockLines()) registered << c.table + QLatin1Char(' ') + c.codeColumn;
        for (const CodeKind kind : {CodeKind::Supplier, CodeKind::Department, CodeKind::Location, CodeKind::Product, CodeKind::Account})
            for (const CodeColumn& c : CodeReferences::codes(kind)) registered << c.table + QLatin1Char(' ') + c.codeColumn;
        for (const QString& r : registered) {
            const QString table = r.section(QLatin1Char(' '), 0, 0), column = r.section(QLatin1Char(' '), 1, 1);
            const QRegularExpression rekey(QStringLiteral("\\bUPDATE\\s+%1\\s+SET\\s+%2\\s*=").arg(table, column));
            bool seen = false;
            for (const Write& w : writes) seen = seen || (w.table == table && rekey.match(w.text).hasMatch());
            QVERIFY2(seen, qPrintable(QStringLiteral("no re-key of %1 that the table check sees").arg(r)));
        }
    }
};

}  // namespace tst_codereferences

QM_TEST_GUILESS_MAIN(tst_codereferences::TstCodeReferences)
#include "tst_codereferences.moc"
