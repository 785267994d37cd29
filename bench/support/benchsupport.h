#pragma once
// Databases for benchmarks: an SQLite file in a temporary folder, or a
// database on the PostgreSQL server named by QM_BENCH_PGHOST / QM_BENCH_PGPORT
// (user QM_BENCH_PGUSER, default postgres). QM_BENCH_DB=sqlite|postgres picks
// the engine; a benchmark can also ask for both.

#include "core/dbconnection.h"
#include "core/schema.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace qm::bench {

bool postgresConfigured();

class BenchDatabase {
public:
    // A fresh, empty database on the engine ("sqlite" or "postgres"); with
    // keepName, a PostgreSQL database of that name is reused when it exists
    // (large data sets are built once).
    BenchDatabase(const QString& engine, const QString& keepName = {});
    ~BenchDatabase();
    const DbSettings& settings() const { return m_settings; }
    std::shared_ptr<DbConnection> open() const { return DbConnection::open(m_settings); }
    bool existedBefore() const { return m_existed; }

private:
    QTemporaryDir m_dir;
    DbSettings m_settings;
    QString m_dropName;
    bool m_existed = false;
};

}  // namespace qm::bench
