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
// program started by hand keeps its own and drops them when it ends.

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/schema.h"

#include <QList>
#include <QQueue>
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

// The engine this run tests on.
QString engineName();
bool onPostgres();

// Settings of a fresh database on the engine of this run: empty, or a copy of
// the given modules' schema (with the version table, even for no modules);
// the database is dropped when the object goes.
class FreshDatabase {
public:
    explicit FreshDatabase(const QString& folder);
    FreshDatabase(const QString& folder, const QList<SchemaModule>& modules);
    ~FreshDatabase();
    const DbSettings& settings() const { return m_settings; }
    // The PostgreSQL database name (empty on SQLite).
    QString pgDatabase() const { return m_pgName; }
    static DbSettings postgresServer(const QString& database = QStringLiteral("postgres"));
    // Drops every shared template left on the PostgreSQL server of this run.
    static void dropSharedTemplates();

private:
    FreshDatabase(const QString& folder, const QList<SchemaModule>* modules);
    DbSettings m_settings;
    QString m_pgName;
};

// A temporary program folder and a fresh database with the given schema,
// connected as the program connection, with scripted messages installed.
class TestEnv {
public:
    explicit TestEnv(const QList<SchemaModule>& modules = {});
    ~TestEnv();
    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const;
    void writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;
    DbConnection& db() const;
    const DbSettings& settings() const { return m_db->settings(); }
    // Another connection to the same database (another till).
    std::shared_ptr<DbConnection> openSecond() const;
    ScriptedMessages& messages() { return *m_messages; }
    SchemaRegistry& schema() { return m_schema; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FreshDatabase> m_db;
    std::shared_ptr<ScriptedMessages> m_messages;
    SchemaRegistry m_schema;
};

}  // namespace qm::test
