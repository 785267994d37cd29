/*
 * Pairs a list, ordered by when statements came back, with a hash of iterators into it, so finding
 * a text and dropping the oldest need no walk. The two change together, since an iterator left in
 * the hash would dangle. clear() raises the generation, and giveBack() compares it with the
 * caller's to spot statements older than the clear.
 */
#include "core/statementcache.h"

namespace qm {

KeptStatement StatementCache::take(const QString& sql)
{
    const auto found = m_bySql.find(sql);
    if (found == m_bySql.end()) return {};
    KeptStatement s = std::move(found.value()->statement);
    m_order.erase(found.value());
    m_bySql.erase(found);
    return s;
}

void StatementCache::giveBack(const QString& sql, KeptStatement statement, std::uint64_t generation)
{
    if (!statement) return;
    if (statement.query) statement.query->finish();
    if (generation != m_generation || m_capacity <= 0 || m_bySql.contains(sql)) {
        retire(std::move(statement));
        return;
    }
    m_order.push_front(Kept{sql, std::move(statement)});
    m_bySql.insert(sql, m_order.begin());
    while (int(m_order.size()) > m_capacity) {
        // The hash entry goes first, while the node still holds its text.
        m_bySql.remove(m_order.back().sql);
        retire(std::move(m_order.back().statement));
        m_order.pop_back();
    }
}

void StatementCache::retire(KeptStatement statement)
{
    if (statement) m_retired.push_back(std::move(statement));
}

void StatementCache::clear()
{
    ++m_generation;
    m_bySql.clear();
    for (Kept& k : m_order) retire(std::move(k.statement));
    m_order.clear();
}

std::vector<KeptStatement> StatementCache::takeRetired() { return std::exchange(m_retired, {}); }

void StatementCache::drop()
{
    clear();
    m_retired.clear();
}

}  // namespace qm
