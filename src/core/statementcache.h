#pragma once
// Statements a connection keeps prepared, keyed by their text. The PostgreSQL
// driver sends a bound statement that is prepared afresh as three requests
// (prepare, execute, deallocate); one kept prepared costs a single execute
// from its second use on. A statement is taken out while it runs and given
// back finished, so two users of one text never share a result: the second
// gets a statement of its own. The least recently used ones go first when the
// cache is full.
//
// Statements the cache lets go (cleared, pushed out, or given back after a
// clear) wait among the retired ones until the connection releases them: on
// PostgreSQL releasing one is a request of its own, which a failed
// transaction would refuse.

#include <QByteArray>
#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace qm {

// One text's statement: Qt's driver's, the one prepared through libpq under
// its session name, or both.
struct KeptStatement {
    KeptStatement() = default;
    KeptStatement(std::unique_ptr<QSqlQuery> q) : query(std::move(q)) {}
    std::unique_ptr<QSqlQuery> query;
    QByteArray name;
    explicit operator bool() const { return query || !name.isEmpty(); }
};

class StatementCache {
public:
    explicit StatementCache(int capacity) : m_capacity(capacity) {}
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement for this text, taken out of the cache; empty when
    // there is none (never prepared, dropped, or taken by another user).
    KeptStatement take(const QString& sql);
    // Keeps a statement taken or prepared for this text at `generation`
    // (finished), unless the cache was cleared since or already keeps one
    // for the text; then the statement is retired.
    void giveBack(const QString& sql, KeptStatement statement, std::uint64_t generation);
    // Retires every kept statement (a table changed its layout). Statements
    // taken out now are retired when they come back.
    void clear();
    // The retired statements, for the connection to release.
    std::vector<KeptStatement> takeRetired();
    // Drops every statement, kept or retired, without releasing any (the
    // session ends).
    void drop();

    std::uint64_t generation() const { return m_generation; }
    int size() const { return int(m_order.size()); }

private:
    struct Kept {
        QString sql;
        KeptStatement statement;
    };
    void retire(KeptStatement statement);
    int m_capacity;
    std::uint64_t m_generation = 0;
    std::list<Kept> m_order;  // most recently given back first
    QHash<QString, std::list<Kept>::iterator> m_bySql;
    std::vector<KeptStatement> m_retired;
};

}  // namespace qm
