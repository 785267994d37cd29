// Counters of the CONTROLS row: taken atomically, never given twice, even by
// several tills at once.
#include "core/counters.h"
#include "core/globals.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QProcess>
#include <QSet>
#include <functional>
#include <QtTest>

namespace tst_counters {

using namespace qm;

// Each case builds its own TestEnv, so it starts from the schema's counters and not from what
// another case left. The cases drive Counters and check the row with peek.
class TstCounters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takesAndMovesOn()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = 5000, NEXTSALESINVNO = 70");
        QCOMPARE(Counters::take(db, "NEXTTRANSACTIONNO"), 5000);
        // peek gives the number the next take will return and moves nothing, so it can be asked
        // between takes.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 5001);
        // A sale takes its transaction and invoice numbers in one update.
        QCOMPARE(Counters::take(db, QStringList{"NEXTTRANSACTIONNO", "NEXTSALESINVNO"}), (QList<qint64>{5001, 70}));
        QCOMPARE(Counters::peek(db, "NEXTSALESINVNO"), 71);
        // Several numbers of one counter (the manufacture window takes two).
        QCOMPARE(Counters::take(db, "NEXTTRANSACTIONNO", 2), 5002);
        // A take of several returns the first of the run: 5002 stands for 5002 and 5003, and the
        // counter moves by two to 5004.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 5004);
        // Several counters by counts of their own in one update (a sale takes
        // its journals' numbers with its own); a count below one is refused.
        db.execute("UPDATE CONTROLS SET NEXTJOURNALID = 40");
        // Counts pair with names by position, and each result is the first number of its run:
        // NEXTJOURNALID at 40 with a count of 3 gives 40 to 42 and moves to 43.
        QCOMPARE(Counters::take(db, QStringList{"NEXTTRANSACTIONNO", "NEXTSALESINVNO", "NEXTJOURNALID"}, QList<int>{1, 1, 3}),
                 (QList<qint64>{5004, 71, 40}));
        QCOMPARE(Counters::peek(db, "NEXTSALESINVNO"), 72);
        QCOMPARE(Counters::peek(db, "NEXTJOURNALID"), 43);
        QVERIFY_THROWS_EXCEPTION(AppError, Counters::take(db, QStringList{"NEXTJOURNALID"}, QList<int>{0}));
        // Two names with one count: lists of unequal length are refused.
        QVERIFY_THROWS_EXCEPTION(AppError, Counters::take(db, QStringList{"NEXTJOURNALID", "NEXTSALESINVNO"}, QList<int>{2}));
        // Still 43, so neither refusal moved the counter.
        QCOMPARE(Counters::peek(db, "NEXTJOURNALID"), 43);
        // A counter holding no value starts at 1.
        db.execute("UPDATE CONTROLS SET NEXTCYCLECOUNTNO = NULL");
        // The first take from NULL must also store 2, or the second would give 1 again.
        QCOMPARE(Counters::take(db, "NEXTCYCLECOUNTNO"), 1);
        QCOMPARE(Counters::take(db, "NEXTCYCLECOUNTNO"), 2);
        // Only column names reach the statement.
        QVERIFY_THROWS_EXCEPTION(AppError, Counters::take(db, "NEXTTRANSACTIONNO = 1; DELETE FROM CONTROLS; --"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CONTROLS").toInt(), 1);
    }

    // A counter set outright, raised to a floor, or lifted past the ids a
    // table already holds (rows added without taking their numbers); a
    // counter already past the floor or the ids stays where it is.
    void setsRaisesAndLiftsPast()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        db.ddl("CREATE TABLE COUNTED_ROWS (ID INTEGER)");
        const QString c = QStringLiteral("NEXTCYCLECOUNTNO");
        // set and raise return a step to run later, after the loop has prepared the row. v is
        // captured by copy because it is gone once the outer lambda returns.
        const auto set = [&](qint64 v) { return [&db, c, v] { Counters::set(db, c, v); }; };
        const auto raise = [&](qint64 v) { return [&db, c, v] { Counters::raiseTo(db, c, v); }; };
        const auto lift = [&db, c] { Counters::liftPast(db, c, "COUNTED_ROWS", "ID"); };
        // A null QVariant that still has a type; bound to the update, it stores NULL.
        const QVariant none(QMetaType::fromType<qint64>());
        // held is the counter before the step, ids the rows put in COUNTED_ROWS, and expected what
        // peek gives afterwards.
        struct Case {
            const char* name;
            QVariant held;
            QList<int> ids;
            std::function<void()> step;
            qint64 expected;
        };
        // With ids 7 and 3 the highest is 7, so a counter at 7 or with no value goes to 8, while 8
        // and 20 stay.
        const QList<Case> cases = {
            {"set below", 50, {}, set(5), 5},
            {"set from nothing", none, {}, set(12), 12},
            {"raise nothing", none, {}, raise(4), 4},
            {"raise lower", 2, {}, raise(4), 4},
            {"raise at the floor", 4, {}, raise(4), 4},
            {"raise higher stays", 9, {}, raise(4), 9},
            {"lift nothing", none, {7, 3}, lift, 8},
            {"lift at the highest id", 7, {7, 3}, lift, 8},
            {"lift just past stays", 8, {7, 3}, lift, 8},
            {"lift far past stays", 20, {7, 3}, lift, 20},
            {"lift over no rows", none, {}, lift, 1},
        };
        for (const Case& k : cases) {
            // Rows and counter are both laid afresh on each pass, so no case depends on the one
            // before it.
            db.execute("DELETE FROM COUNTED_ROWS");
            for (int id : k.ids) db.execute("INSERT INTO COUNTED_ROWS (ID) VALUES (?)", {id});
            db.execute(QStringLiteral("UPDATE CONTROLS SET %1 = ?").arg(c), {k.held});
            k.step();
            QVERIFY2(Counters::peek(db, c) == k.expected, k.name);
        }
        // Only names reach the statements.
        QVERIFY_THROWS_EXCEPTION(AppError, Counters::set(db, "NEXTCYCLECOUNTNO = 1 --", 1));
        QVERIFY_THROWS_EXCEPTION(AppError, Counters::liftPast(db, c, "COUNTED_ROWS; DELETE FROM CONTROLS", "ID"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CONTROLS").toInt(), 1);
    }

    void abandonedDocumentLeavesNoTrace()
    {
        test::TestEnv env({reference::schemaModule()});
        auto& db = env.db();
        const qint64 before = Counters::peek(db, "NEXTTRANSACTIONNO");
        try {
            // tx is never committed: the throw destroys it on the way out of the block, which
            // undoes the take before the peek below.
            Transaction tx(db);
            Counters::take(db, "NEXTTRANSACTIONNO");
            throw AppError(1, "the document failed");
        } catch (const AppError&) {
        }
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), before);
    }

    void noRowIsAnError()
    {
        test::TestEnv env({reference::schemaModule()});
        env.db().execute("DELETE FROM CONTROLS");
        try {
            Counters::take(env.db(), "NEXTTRANSACTIONNO");
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("3021"));
        }
    }

    // Six processes take 150 numbers each from one counter and print them one to a line; the 900
    // lines are then checked for gaps and repeats.
    void concurrentTillsNeverShareANumber()
    {
        test::TestEnv env({reference::schemaModule()});
        const int workers = 6, times = 150;
        // The workers inherit this process's environment, then get the test's own database
        // settings: they must all count on the same CONTROLS row as env.
        QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
        const DbSettings& s = env.settings();
        pe.insert("QUILLOMART_DB_DRIVER", s.driver);
        pe.insert("QUILLOMART_DB_DATABASE", s.database);
        pe.insert("QUILLOMART_DB_SERVER", s.server);
        pe.insert("QUILLOMART_DB_PORT", QString::number(s.port));
        pe.insert("QUILLOMART_DB_UID", s.user);
        pe.insert("QUILLOMART_DB_PWD", s.password);
        pe.insert("QUILLOMART_HOME", env.folder());
        // QProcess can be neither copied nor moved, so the vector holds pointers.
        std::vector<std::unique_ptr<QProcess>> procs;
        // All are started before any is waited for; waiting inside this loop would run them one
        // after another, with no contention.
        for (int i = 0; i < workers; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(pe);
            p->start(QM_COUNTER_WORKER, {"NEXTTRANSACTIONNO", QString::number(times)});
            procs.push_back(std::move(p));
        }
        QSet<qint64> seen;
        int total = 0;
        for (auto& p : procs) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            const auto lines = p->readAllStandardOutput().split('\n');
            for (const QByteArray& l : lines) {
                // Output ending in a newline splits into a last empty piece, which would otherwise
                // be counted as the number 0.
                if (l.trimmed().isEmpty()) continue;
                ++total;
                seen.insert(l.toLongLong());
            }
        }
        QCOMPARE(total, workers * times);
        QCOMPARE(seen.size(), workers * times);  // no number given twice
        // The counter starts at 1 here, so 900 takes leave it at 901: no number was skipped
        // either.
        QCOMPARE(Counters::peek(env.db(), "NEXTTRANSACTIONNO"), qint64(1 + workers * times));
    }
};

}  // namespace tst_counters

QM_TEST_GUILESS_MAIN(tst_counters::TstCounters)
#include "tst_counters.moc"
