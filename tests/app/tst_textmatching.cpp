// Text compared without regard to letter case: every letter folds on both
// engines, a prefix is taken literally, and every column the program compares
// this way has the index that serves the comparison on the engine in use
// (found by reading the program's own sources against the built schema).
#include "app/modules.h"
#include "core/schema.h"
#include "testsupport.h"
#include "demoseed.h"
#include "testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <QtTest>

namespace tst_textmatching {

using namespace qm;

// The three ways a folded column is compared. They are kept apart because PostgreSQL needs a
// different index for each: a prefix needs the text_pattern_ops kind, an ordering the plain kind,
// and an equality takes either.
enum class Use { Equals, StartsWith, Order };

// One call found in the sources. `column` is upper case with its alias stripped, so it can be
// joined to a table name as found in Schema; `file` and `line` serve only the failure messages.
struct Comparison {
    QString file;
    int line = 0;
    Use use = Use::Equals;
    QString column;
    QString window;  // the source around the call, where its statement is
};

// Every call of the dialect's case-insensitive helpers on a named column.
QList<Comparison> comparisonsInSources()
{
    // Matches only a call whose column is written as a literal directly in the argument; a column
    // passed in a variable is not seen. textEquals(QStringLiteral("d.Surname") gives kind
    // "textEquals" and column "Surname", the alias "d." dropped. The raw string needs its own
    // delimiter because the pattern itself holds a closing parenthesis followed by a quote, which
    // would end a plain one.
    static const QRegularExpression call(
        QStringLiteral(R"re((textEquals|textStartsWith|folded)\(\s*QStringLiteral\("(?:[A-Za-z_]+\.)?([A-Za-z_0-9]+)"\))re"));
    QList<Comparison> out;
    QDirIterator it(QStringLiteral(QM_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The dialect's own files are passed over, so nothing written there counts as a comparison
        // to check.
        if (path.contains(QLatin1String("/core/dialect."))) continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = call.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            Comparison c;
            // The extra 1 drops the slash after the source directory, leaving a relative path.
            c.file = path.mid(QStringLiteral(QM_SOURCE_DIR).size() + 1);
            c.line = int(text.left(hit.capturedStart()).count(QLatin1Char('\n'))) + 1;
            const QString kind = hit.captured(1);
            c.use = kind == QLatin1String("textEquals") ? Use::Equals : kind == QLatin1String("textStartsWith") ? Use::StartsWith : Use::Order;
            c.column = hit.captured(2).toUpper();
            // The window runs from 700 characters before the call to 300 after its start, cut at
            // the file's ends. A call at offset 1000 gets 300 to 1300; one at offset 200 gets 0 to
            // 500. A statement that names its table farther off than that ends up in the test's
            // "unknown" list, and a neighbouring statement's table inside the window is checked as
            // well.
            const qsizetype from = qMax<qsizetype>(0, hit.capturedStart() - 700);
            c.window = text.mid(from, hit.capturedStart() - from + 300);
            out << c;
        }
    }
    return out;
}

// Picks out the all-capitals words, the way the sources write table names. SQL keywords come along
// too; tablesOf drops them because they match no table or view. Mixed-case C++ names yield
// nothing, so a table name written in lower case would be missed.
QStringList words(const QString& text)
{
    static const QRegularExpression word(QStringLiteral(R"(\b[A-Z_][A-Z_0-9]*\b)"));
    QStringList out;
    auto m = word.globalMatch(text);
    while (m.hasNext()) out << m.next().captured(0);
    return out;
}

// The built schema as the index check asks about it. Table and view names are held in upper case
// whatever the engine reports, so they compare directly with what words() returns; the queries
// turn them back to lower case for PostgreSQL. It keeps a reference to the connection, which must
// outlive it.
class Schema {
public:
    explicit Schema(DbConnection& db) : m_db(db)
    {
        for (const QString& t : db.database().tables(QSql::Tables)) m_tables.insert(t.toUpper());
        for (const QString& v : db.database().tables(QSql::Views)) m_views.insert(v.toUpper());
    }

    bool hasColumn(const QString& table, const QString& column) const
    {
        // PostgreSQL stores unquoted names in lower case, so the look-up needs the name in that
        // form. A table that is not found gives an empty record, and so false.
        const QSqlRecord r = m_db.database().record(pg() ? table.toLower() : table);
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare(column, Qt::CaseInsensitive) == 0) return true;
        return false;
    }

    // The tables holding the column that the statement text names, through
    // the views it names too.
    QSet<QString> tablesOf(const QString& window, const QString& column) const
    {
        // A set, since the window may name a table several times or reach it both directly and
        // through a view. Each table in it that has the column is returned, and the caller wants
        // an index on every one.
        QSet<QString> out;
        for (const QString& w : words(window)) {
            if (m_tables.contains(w) && hasColumn(w, column)) out.insert(w);
            // An index belongs to a base table, so a view is replaced by the tables its definition
            // names. The definition is put in upper case first because words() sees capitals only.
            if (m_views.contains(w))
                for (const QString& base : words(viewText(w).toUpper()))
                    if (m_tables.contains(base) && hasColumn(base, column)) out.insert(base);
        }
        return out;
    }

    // Whether an index of the table leads with the column folded as `use` needs.
    bool served(const QString& table, const QString& column, Use use) const
    {
        if (pg()) {
            // indexdef: "... USING btree (lower((surname)::text) text_pattern_ops, accountid)"
            const QRegularExpression lead(QStringLiteral(R"(using btree \(lower\(\(?%1\)?(::text)?\)( text_pattern_ops)?[,)])")
                                              .arg(column.toLower()));
            // The pattern starts at "using btree (", so only the index's first key counts: the
            // folded column as a second key cannot serve the comparison alone.
            QSqlQuery q = m_db.exec(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE tablename = ?"), {table.toLower()});
            while (q.next()) {
                const auto m = lead.match(q.value(0).toString().toLower());
                if (!m.hasMatch()) continue;
                // Group 2 is the operator class. With text_pattern_ops the index compares
                // character by character, which serves a LIKE prefix under any collation but not
                // an ORDER BY in the column's collation; an index without it is the reverse. An
                // index of the wrong kind does not end the search, as a later one may fit.
                const bool pattern = !m.captured(2).isEmpty();
                if (use == Use::StartsWith ? pattern : use == Use::Order ? !pattern : true) return true;
            }
            return false;
        }
        // On SQLite `use` plays no part: one QM_FOLD index is accepted for all three. The
        // parenthesis just before QM_FOLD makes it the first key: "(QM_FOLD(SURNAME), ACCOUNTID)"
        // matches, "(ACCOUNTID, QM_FOLD(SURNAME))" does not.
        const QRegularExpression lead(QStringLiteral(R"(\(\s*QM_FOLD\(\s*%1\s*\)\s*[,)])").arg(column),
                                      QRegularExpression::CaseInsensitiveOption);
        // The indexes SQLite makes itself for UNIQUE and PRIMARY KEY have a NULL sql, so there is
        // no text to match. `table` must come in upper case, as tablesOf gives it.
        QSqlQuery q = m_db.exec(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND upper(tbl_name) = ? AND sql IS NOT NULL"), {table});
        while (q.next())
            if (lead.match(q.value(0).toString()).hasMatch()) return true;
        return false;
    }

private:
    bool pg() const { return m_db.engine() == Engine::PostgreSQL; }
    QString viewText(const QString& view) const
    {
        if (pg()) return m_db.scalar(QStringLiteral("SELECT definition FROM pg_views WHERE viewname = ?"), {view.toLower()}).toString();
        return m_db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND upper(name) = ?"), {view}).toString();
    }

    DbConnection& m_db;
    QSet<QString> m_tables, m_views;
};

// Columns compared only after a more selective key of the same statement
// has narrowed the rows through its own index.
const QSet<QString> kNarrowedFirst{
    QStringLiteral("ACC_GLTRANSACTIONS.DETAILS"),  // one account's postings (ACCOUNTID index)
};

// The tests go from meaning to speed: what the helpers match, then that an index exists for each
// comparison found in the sources, then that the engine's planner picks it for chosen look-ups.
class TstTextMatching : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyLetterFolds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("prefix");
        QTest::newRow("ascii") << "Smith" << "SMITH" << true << true;
        QTest::newRow("umlaut") << "\u00d6lafsson" << "\u00f6LAFSSON" << true << true;
        // Only the first three letters are typed, so the prefix matches and the equality does not.
        QTest::newRow("cyrillic") << "\u0418\u0432\u0430\u043d" << "\u0438\u0432\u0430" << false << true;
        QTest::newRow("greek") << "\u03a3\u03c9\u03ba\u03c1\u03ac\u03c4\u03b7\u03c2" << "\u03c3\u03a9\u039a" << false << true;
        QTest::newRow("percent is literal") << "50% off" << "50%" << false << true;
        // Were the percent sign a wildcard, "50%" would match "500 mg"; it must not.
        QTest::newRow("percent matches no other text") << "500 mg" << "50%" << false << false;
        QTest::newRow("underscore is literal") << "AB" << "_" << false << false;
        QTest::newRow("escape character is literal") << "a!b" << "A!" << false << true;
        QTest::newRow("bracket is literal") << "[x]" << "[X" << false << true;
        // Row 2's NULL name must stay out even here, so the count expected is 1, not 2.
        QTest::newRow("empty prefix takes all") << "anything" << "" << false << true;
        QTest::newRow("longer than the text") << "Sm" << "Smith" << false << false;
    }
    void everyLetterFolds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, equal);
        QFETCH(bool, prefix);
        // (the table laid out once in the template: every row starts from it)
        static const test::Seed names{QStringLiteral("folded names"), [](DbConnection& db) {
            db.ddl("CREATE TABLE NAMES (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40) {NOCASE})");
        }};
        test::TestEnv env({}, names);
        auto& db = env.db();
        // The second row's NULL must match neither comparison, so each count is 1 or 0 for the
        // stored text alone.
        db.execute("INSERT INTO NAMES (ID, NAME) VALUES (1, ?), (2, NULL)", {stored});
        const auto& d = db.dialect();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NAMES WHERE " + d.textEquals("NAME"), {typed}).toInt(), equal ? 1 : 0);
        const auto starts = d.textStartsWith("NAME", typed);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM NAMES WHERE " + starts.sql, starts.binds).toInt(), prefix ? 1 : 0);
    }

    void everyFoldedComparisonHasItsIndex()
    {
        // Every subsystem's tables; the test only reads them.
        test::TestEnv env({}, test::everySubsystemSeed(), test::DbUse::SharedReadOnly);
        auto& db = env.db();
        const Schema schema(db);
        const QList<Comparison> all = comparisonsInSources();
        // Guards against an empty pass: with a wrong source directory or a pattern that no longer
        // fits the calls, the loop below would check nothing and succeed.
        QVERIFY(all.size() > 10);
        // Failures are gathered and reported together after the loop, so one run shows every gap.
        QStringList missing, unknown;
        for (const Comparison& c : all) {
            const QSet<QString> tables = schema.tablesOf(c.window, c.column);
            if (tables.isEmpty()) {
                unknown << QStringLiteral("%1:%2 %3").arg(c.file).arg(c.line).arg(c.column);
                continue;
            }
            for (const QString& t : tables) {
                // The key is "TABLE.COLUMN" in capitals; an entry excuses that column for
                // equality, prefix and order alike.
                if (kNarrowedFirst.contains(t + QLatin1Char('.') + c.column)) continue;
                if (!schema.served(t, c.column, c.use))
                    missing << QStringLiteral("%1.%2 (%3:%4, %5)")
                                   .arg(t, c.column, c.file)
                                   .arg(c.line)
                                   .arg(c.use == Use::Equals ? "equality" : c.use == Use::StartsWith ? "prefix" : "order");
            }
        }
        QVERIFY2(unknown.isEmpty(), qPrintable("table not named near the comparison: " + unknown.join("; ")));
        QVERIFY2(missing.isEmpty(), qPrintable("no index for: " + missing.join("; ")));
    }

    // The look-ups a user waits on go through those indexes: the engine's own
    // plan for each names the index.
    void lookUpsUseTheirIndexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // The enum travels as an int, a type QFETCH knows without registration.
        QTest::addColumn<int>("use");
        // Names parted by "|" are alternatives: one of them in the plan is enough.
        QTest::addColumn<QString>("index");
        QTest::newRow("account number") << "DEBTORS" << "ACCOUNTNO" << int(Use::Equals) << "IX_DEBTORS_ACCOUNTNO_F|UX_DEBTORS_ACCOUNTNO";
        // On PostgreSQL the chooser's code-point index may serve a prefix too.
        QTest::newRow("surname") << "DEBTORS" << "SURNAME" << int(Use::StartsWith) << "IX_DEBTORS_SURNAME_F|IX_DEBTORS_SURNAME_C";
        // On PostgreSQL the finder's code-point index may serve a prefix too.
        QTest::newRow("product name") << "PRODUCTS" << "PRODUCTNAME" << int(Use::StartsWith) << "IX_PRODUCTS_NAME_F|IX_PRODUCTS_NAME_C";
        // The till's product finder: a number typed is also a name, and its
        // lines come in name order.
        QTest::newRow("product name typed as a number") << "PRODUCTS" << "PRODUCTNAME" << int(Use::Equals) << "IX_PRODUCTS_NAME_F";
        QTest::newRow("product name order") << "PRODUCTS" << "PRODUCTNAME" << int(Use::Order) << "IX_PRODUCTS_NAME_F";
        QTest::newRow("supplier name") << "SUPPLIERS" << "SUPPLIERNAME" << int(Use::StartsWith) << "IX_SUPPLIERS_NAME_F";
        QTest::newRow("supplier order") << "SUPPLIERS" << "SUPPLIERNAME" << int(Use::Order) << "IX_SUPPLIERS_NAME_F";
        QTest::newRow("account name") << "ACC_ACCOUNTNAMES" << "ACCOUNTNAME" << int(Use::StartsWith) << "IX_ACCNAMES_NAME_F";
        QTest::newRow("user name") << "SYSTEMUSERS" << "USERNAME" << int(Use::Equals) << "IX_SYSTEMUSERS_NAME|UX_SYSTEMUSERS_USERNAME";
    }
    void lookUpsUseTheirIndexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, use);
        QFETCH(QString, index);
        test::TestEnv env({}, test::everySubsystemSeed(), test::DbUse::SharedReadOnly);
        auto& db = env.db();
        const auto& d = db.dialect();
        QString where;
        QVariantList binds;
        QString order;
        if (use == int(Use::Equals)) {
            where = d.textEquals(column);
            binds << QStringLiteral("abc");
        } else if (use == int(Use::StartsWith)) {
            // The percent sign makes the planned prefix one that holds a character special to
            // LIKE.
            const auto s = d.textStartsWith(column, QStringLiteral("Ab%"));
            where = s.sql;
            binds = s.binds;
        } else {
            where = QStringLiteral("1 = 1");
            order = QStringLiteral(" ORDER BY ") + d.folded(column);
        }
        const QString sql = d.limit(QStringLiteral("SELECT * FROM %1 WHERE %2%3").arg(table, where, order), 50);
        QStringList plan;
        if (db.engine() == Engine::PostgreSQL) {
            // As the driver runs a statement with values: prepared, then
            // executed with them (a plan made for the values).
            QString numbered = sql;
            // PREPARE takes $1, $2 where the driver takes question marks. Each turn replaces the
            // leftmost one left, so the numbers follow the order of the binds.
            for (int i = 1; numbered.contains(QLatin1Char('?')); ++i)
                numbered.replace(numbered.indexOf(QLatin1Char('?')), 1, QStringLiteral("$%1").arg(i));
            // On the few rows of a test database the planner would prefer reading the whole table
            // even with a fitting index. With sequential scans discouraged, one in the plan means
            // no index could serve.
            db.exec("SET enable_seqscan = off").finish();
            QStringList types, values;
            for (const QVariant& b : binds) {
                types << QStringLiteral("text");
                values << QStringLiteral("'%1'").arg(b.toString().replace(QLatin1Char('\''), QLatin1String("''")));
            }
            // Without binds the parentheses are left out altogether, since an empty list is not
            // valid here or in EXECUTE.
            db.exec(QStringLiteral("PREPARE qm_plan%1 AS %2").arg(types.isEmpty() ? QString() : "(" + types.join(",") + ")", numbered))
                .finish();
            QSqlQuery q = db.exec(QStringLiteral("EXPLAIN EXECUTE qm_plan%1").arg(values.isEmpty() ? QString() : "(" + values.join(",") + ")"));
            while (q.next()) plan << q.value(0).toString();
            // A prepared name lives as long as the session, so it is freed for the next PREPARE on
            // this connection.
            db.exec("DEALLOCATE qm_plan").finish();
        } else {
            // Column 3 of SQLite's EXPLAIN QUERY PLAN holds the readable step.
            QSqlQuery q = db.exec("EXPLAIN QUERY PLAN " + sql, binds);
            while (q.next()) plan << q.value(3).toString();
        }
        qInfo().noquote() << db.dialect().name() << sql << "\n   " << plan.join("\n    ");
        const QString all = plan.join('\n').toLower();
        // Either of the named indexes serves (a unique key on the same folded
        // column serves its look-ups as well as the plain index).
        bool served = false;
        for (const QString& name : index.split(QLatin1Char('|')))
            served = served || all.contains(name.toLower()) || (db.engine() == Engine::PostgreSQL && all.contains(name.toLower() + "_p"));
        QVERIFY2(served, qPrintable(plan.join(" | ")));
        // SQLite writes a full read as "SCAN PRODUCTS" with nothing after it, and an ordered read
        // through an index as "SCAN PRODUCTS USING INDEX ...", which is allowed. So the table name
        // must not be followed by a line end, nor close the plan, whose last line has no line end.
        QVERIFY2(!all.contains("seq scan") && !all.contains("scan " + table.toLower() + "\n") && !all.endsWith("scan " + table.toLower()),
                 qPrintable(plan.join(" | ")));
    }
};

}  // namespace tst_textmatching

QM_TEST_MAIN(tst_textmatching::TstTextMatching)
#include "tst_textmatching.moc"
