// Run by CTest first and last: drops the schema templates and the pooled
// databases the test programs of a PostgreSQL run share, so every run builds
// them from the current code (and the untagged ones older runs left on a
// server that outlives its runs). Does nothing on SQLite, where each program
// keeps its own. The last step (--last) leaves them when QM_TEST_PGSCRATCH=1
// says the server goes when the run ends.
#include "core/apperror.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A server thrown away right after the run (scripts/test.sh) needs no
    // clearing at its end.
    if (app.arguments().contains(QStringLiteral("--last")) &&
        qEnvironmentVariable("QM_TEST_PGSCRATCH") == QLatin1String("1"))
        return 0;
    try {
        qm::test::FreshDatabase::dropSharedTemplates();
    } catch (const qm::AppError& e) {
        std::fprintf(stderr, "qm_testdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
