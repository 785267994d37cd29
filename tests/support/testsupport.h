#pragma once
// What every test needs: a fresh database on the engine the environment asks
// for, a temporary program folder, and a message service that records boxes
// and answers questions from a queue.
//
//   QM_TEST_DB=sqlite (default) | postgres
//   QM_TEST_PGHOST, QM_TEST_PGPORT, QM_TEST_PGUSER: the PostgreSQL server the
//   suite may create throw-away databases on.
//
// A schema is built once per set of modules into a template (a database file
// on SQLite, a template database on PostgreSQL) and each test gets a copy of
// it. Under CTest the PostgreSQL templates are shared by the whole run
// (QM_TEST_TEMPLATES=run; the run's first and last steps drop them); a test
// program started by hand keeps its own and drops them when it ends. Under
// CTest the copies outlive their programs too: a program hands its writing
// databases, put back as their template left them, to the next program of the
// run (see poolFolder in testsupport.cpp), and read-only ones are shared by
// every program of the run at once.
//
// Two ways to spend less on databases, neither of which loosens a check:
// - A Seed: rows every test of a kind starts from (the demo shop, say) are
//   written once into the template, and each test gets a copy of the filled
//   database instead of filling it again.
// - DbUse::SharedReadOnly: tests that only read their database share one per
//   program (per schema and seed). The database refuses writes (on
//   PostgreSQL every session of it, on SQLite the test's own connections), so
//   a test that writes after all fails instead of leaving rows for the next.

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/schema.h"
#include "testsession.h"

#include <QDate>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QQueue>
#include <QRectF>
#include <QSizeF>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace qm::test {

class ScriptedMessages : public MessageService {
public:
    MsgAnswer show(const Message& m) override;
    // Answers for the next questions (boxes with more than one button), in order.
    void answer(MsgAnswer a) { m_answers.enqueue(a); }
    QList<Message> boxes;
    QStringList texts() const;
    QStringList titles() const;
    void clear() { boxes.clear(); m_answers.clear(); }
    // Called for each box, after it is recorded (a window test can act on it).
    std::function<void(const Message&)> onShow;

private:
    QQueue<MsgAnswer> m_answers;
};

// The text of a PDF file as pdftotext -layout lays it out, one entry per
// non-empty line with its runs of blanks made single (columns made of blanks
// keep their order, not their exact widths).
QStringList pdfTextLines(const QString& pdfFile);

// The pages of a PDF file as pdftotext -bbox reads them back: each page's
// size in points and every word on it with its box (from the page's top
// left corner, in points). A word drawn off the paper is left out or cut
// where the paper ends.
struct PdfWord {
    QRectF box;
    QString text;
};
struct PdfPage {
    QSizeF size;
    QList<PdfWord> words;
    // The page's words, in the order they were read, each once.
    QString text() const;
};
QList<PdfPage> pdfPages(const QString& pdfFile);
// What is wrong with the pages of a PDF file drawn from a layout of
// `pageCount` pages turned (landscape) or not: a page of the other
// orientation, a word off the paper, one of `words` on no page, a page
// without its number at its foot.
QStringList pdfPageFaults(const QList<PdfPage>& pages, int pageCount, bool landscape, const QStringList& words);
// The words of a PDF file drawn past its paper's edges (for pages with no
// number of their own: a label, a slip).
QStringList pdfWordsOffPaper(const QList<PdfPage>& pages);

// The module as a database of an earlier version knows it: its steps below
// `version` (all of them with 0).
SchemaModule stepsBefore(SchemaModule module, int version);

// The engine this run tests on.
QString engineName();
bool onPostgres();
// Whether writing tests of one schema reuse one database in turn (PostgreSQL,
// reset between tests; see TestEnv).
bool reusesWritingDatabases();

// Rows written once into a template after its modules' tables: `fill` runs on
// a connection to the template. One name stands for one fill (templates are
// told apart by their modules and this name).
struct Seed {
    QString name;
    std::function<void(DbConnection&)> fill;
};

// A seed of rows dated from `today` (a fixture's clock): `fill` runs with the
// clock fixed at the start of that day, as the fixture would run it after
// fixing the clock. The day is part of the seed's name.
Seed seedOn(const QDate& today, const QString& name, const std::function<void(DbConnection&)>& fill);

// Whether a test gets its own copy of the template or shares one that
// refuses writes with the other read-only tests of its program.
enum class DbUse { Own, SharedReadOnly };

// Settings of a fresh database on the engine of this run: empty, or a copy of
// the given modules' schema (with the version table, even for no modules);
// the database is dropped when the object goes.
class FreshDatabase {
public:
    explicit FreshDatabase(const QString& folder);
    FreshDatabase(const QString& folder, const QList<SchemaModule>& modules, const Seed* seed = nullptr);
    virtual ~FreshDatabase();
    FreshDatabase(const FreshDatabase&) = delete;
    FreshDatabase& operator=(const FreshDatabase&) = delete;
    const DbSettings& settings() const { return m_settings; }
    // The PostgreSQL database name (empty on SQLite).
    QString pgDatabase() const { return m_pgName; }
    static DbSettings postgresServer(const QString& database = QStringLiteral("postgres"));
    // Drops every shared template left on the PostgreSQL server of this run.
    static void dropSharedTemplates();

protected:
    // An existing PostgreSQL database, dropped by drop() or the destructor.
    struct Existing {};
    FreshDatabase(Existing, const QString& pgName);
    // Drops the PostgreSQL database now (once sessions on it have ended).
    void drop();
    // Leaves the PostgreSQL database on the server when this object goes.
    void release() { m_pgName.clear(); }

private:
    FreshDatabase(const QString& folder, const QList<SchemaModule>* modules, const Seed* seed);
    DbSettings m_settings;
    QString m_pgName;
};

// A temporary program folder and a fresh database with the given schema,
// connected as the program connection, with scripted messages installed.
class TestEnv {
public:
    explicit TestEnv(const QList<SchemaModule>& modules = {}, DbUse use = DbUse::Own);
    TestEnv(const QList<SchemaModule>& modules, const Seed& seed, DbUse use = DbUse::Own);
    ~TestEnv();
    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    DbConnection& db() const;
    const DbSettings& settings() const { return m_db->settings(); }
    // Another connection to the same database (another till).
    std::shared_ptr<DbConnection> openSecond() const;
    // The environment a helper process (another till) needs to reach this
    // database and program folder.
    QProcessEnvironment processEnvironment() const;
    ScriptedMessages& messages() { return *m_messages; }
    SchemaRegistry& schema() { return m_schema; }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<FreshDatabase> m_db;
    std::shared_ptr<DbConnection> m_session;  // the program connection
    bool m_readOnly = false;
    // A writing test's template on PostgreSQL when its database is reused
    // (see reuseWritingDatabases in testsupport.cpp), and the statement that
    // restores its session's settings.
    QString m_reuseKey;
    QString m_sessionSettings;
    std::shared_ptr<ScriptedMessages> m_messages;
    SchemaRegistry m_schema;
};

// Another till holding row locks in an open transaction, so helper processes
// started meanwhile are held back at a known point; release() commits.
struct LockHolder {
    std::shared_ptr<DbConnection> db;
    std::unique_ptr<Transaction> tx;
    explicit LockHolder(const TestEnv& env) : db(env.openSecond()), tx(std::make_unique<Transaction>(*db)) {}
    void release()
    {
        tx->commit();
        tx.reset();
    }
};

// The calendar year `year` open: its fiscal year and its accounting periods
// 1 to `periods` (thirteen: the thirteenth the next January), in place of
// the accounting periods the database held (its fiscal years stay).
void openYearPeriods(DbConnection& db, int year, int periods = 13);

// Starts this test program once more as another till (a helper process):
// it runs the test function `helper` on the test's database and program
// folder, with `vars` added to its environment; its standard error goes to
// this program's own when `forwardErrors`. The process belongs to `parent`.
QProcess* startTill(const TestEnv& env, const QString& helper, const QList<std::pair<QString, QString>>& vars,
                    QObject* parent, bool forwardErrors = false);

// What a helper till printed after "RESULT " (to the end of that line),
// once it has ended; else "no result: " and all it printed.
QString tillResult(QProcess& till);

// Waits until the given number of other sessions wait for a lock (on
// PostgreSQL), or a moment for them to get there on SQLite, where whole write
// transactions take turns anyway. False when they never got there.
bool waitForLockWaiters(DbConnection& db, int sessions);

// PostgreSQL: a test database turned away to new sessions (ALTER DATABASE
// ... ALLOW_CONNECTIONS) and open to them again, through a session of the
// server's own (a database's own sessions cannot close it); open again when
// this object goes.
class NewSessions {
public:
    explicit NewSessions(const QString& database);
    ~NewSessions();
    NewSessions(const NewSessions&) = delete;
    NewSessions& operator=(const NewSessions&) = delete;
    void allow(bool allowed);

private:
    std::shared_ptr<DbConnection> m_server;
};

// The program's database out of reach, as a branch server gone down looks to
// the workstation, until this object goes: the program (and env.db()) is
// given a connection of its own, which on PostgreSQL the server ends while
// turning new sessions away, and which on SQLite is closed. Every statement
// of the program then fails with the connection's own error. When the object
// goes, the program has the test's own connection back, as it was.
class DatabaseGone {
public:
    explicit DatabaseGone(const TestEnv& env);
    ~DatabaseGone();
    DatabaseGone(const DatabaseGone&) = delete;
    DatabaseGone& operator=(const DatabaseGone&) = delete;

private:
    std::shared_ptr<DbConnection> m_own;
    std::unique_ptr<NewSessions> m_sessions;
};

}  // namespace qm::test
