#pragma once
// The demo database as the program makes it on first use, as a seed: built
// once per run and copied for each test that starts from it. Its users'
// passwords are hashed with the smallest work factors, whichever test program
// builds it (its logins then verify as cheaply; see useFastPasswordHashing).
#include "app/modules.h"
#include "core/apperror.h"
#include "core/schema.h"
#include "security/password.h"
#include "testsupport.h"

#include <QScopeGuard>

namespace qm::test {

inline Seed demoShopSeed()
{
    return {QStringLiteral("demo shop"), [](DbConnection& db) {
                // (every program that starts from the seed verifies its
                // users' logins, however it hashes its own passwords)
                const bool fast = security::useFastPasswordHashing(true);
                const auto back = qScopeGuard([fast] { security::useFastPasswordHashing(fast); });
                SchemaRegistry schema;
                registerSchemas(schema);
                if (!makeDemoDatabase(db, schema))
                    throw AppError(-1, QStringLiteral("The demo database was not new"));
            }};
}

// Every subsystem's tables and their delivered rows, as a new database's
// schema has them (no demo rows): built once per run.
inline Seed everySubsystemSeed()
{
    return {QStringLiteral("every subsystem"), [](DbConnection& db) {
                SchemaRegistry schema;
                registerSchemas(schema);
                schema.upgrade(db);
            }};
}

}  // namespace qm::test
