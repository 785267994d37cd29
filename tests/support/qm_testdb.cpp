// Run by CTest first and last: drops the schema templates the test programs
// of a PostgreSQL run share, so every run builds them from the current code.
// Does nothing on SQLite, where each program keeps its own.
#include "core/apperror.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        qm::test::FreshDatabase::dropSharedTemplates();
    } catch (const qm::AppError& e) {
        std::fprintf(stderr, "qm_testdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
