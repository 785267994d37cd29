#include "core/statementcache.h"

namespace qm {

std::unique_ptr<QSqlQuery> StatementCache::take(const QString& sql)
{
    const auto found = m_bySql.find(sql);
    if (found == m_bySql.end()) return nullptr;
    std::unique_ptr<QSqlQuery> q = std::move(found.value()->query);
    m_order.erase(found.value());
    m_bySql.erase(found);
    return q;
}

void StatementCache::giveBack(const QString& sql, std::unique_ptr<QSqlQuery> query, std::uint64_t generation)
{
    if (!query) return;
    query->finish();
    if (generation != m_generation || m_capacity <= 0 || m_bySql.contains(sql)) {
        retire(std::move(query));
        return;
    }
    m_order.push_front(Kept{sql, std::move(query)});
    m_bySql.insert(sql, m_order.begin());
    while (int(m_order.size()) > m_capacity) {
        m_bySql.remove(m_order.back().sql);
        retire(std::move(m_order.back().query));
        m_order.pop_back();
    }
}

void StatementCache::retire(std::unique_ptr<QSqlQuery> query)
{
    if (query) m_retired.push_back(std::move(query));
}

void StatementCache::clear()
{
    ++m_generation;
    m_bySql.clear();
    for (Kept& k : m_order) retire(std::move(k.query));
    m_order.clear();
}

std::vector<std::unique_ptr<QSqlQuery>> StatementCache::takeRetired() { return std::exchange(m_retired, {}); }

void StatementCache::drop()
{
    clear();
    m_retired.clear();
}

}  // namespace qm
