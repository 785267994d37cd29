// The tables that name a stock line or a supplier, as the merges find them
// in a database with every subsystem's tables: the product merge and the
// supplier merge re-key every registered table through its owner's writer,
// and the table check sees each of those writes in the table's owner.
#include "app/modules.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "suppliers/codereferences.h"
#include "suppliers/productmerge.h"
#include "suppliers/suppliermerge.h"
#include "testsupport.h"
#include "testmain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace tst_codereferences {

using namespace qm;
using namespace qm::catalogue;

// Every subsystem's tables, built once per run.
test::Seed everything()
{
    return {QStringLiteral("every subsystem"), [](DbConnection& db) {
                SchemaRegistry schema;
                registerSchemas(schema);
                schema.upgrade(db);
            }};
}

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
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{}, everything());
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
        for (const SupplierColumn& c : CodeReferences::suppliers()) registered << c.table + QLatin1Char(' ') + c.codeColumn;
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
