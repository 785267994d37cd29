// A workstation making compounds, on the database named by the
// QUILLOMART_DB_* variables.
//   qm_compound_worker --jobs   (one job a line, on one session: jobs.h)
//     make <units>      manufactures the fixture's ointment (compound 1); prints the outcome
//     unmake <units>    takes it apart; prints the outcome
//     new <name>        saves a new compound of the ointment's lines; prints "ID <id> CODE <product code>"
// Outcomes: "DONE", "SHORT", "MISSING", "CLOSED". Answers 0 when done, 1 on an error.
#include "compoundfixture.h"
#include "jobs.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::stock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<DbConnection>&) {},
        [](DbConnection& db, const QStringList& a) {
            if ((a.value(0) == QLatin1String("make") || a.value(0) == QLatin1String("unmake")) && a.size() == 2) {
                const RunKind kind = a[0] == QLatin1String("make") ? RunKind::Manufacture : RunKind::DeManufacture;
                const RunResult done = compoundfixture::runOintment(db, kind, a[1]);
                static const char* const names[] = {"DONE", "SHORT", "MISSING", "CLOSED"};
                printf("%s\n", names[int(done.outcome)]);
                return 0;
            }
            if (a.value(0) == QLatin1String("new") && a.size() == 2) {
                Recipe r = compoundfixture::ointment();
                r.name = a[1];
                const RecipeSaved saved = compoundfixture::save(db, r);
                printf("ID %d CODE %d\n", saved.compoundId, saved.productCode);
                return 0;
            }
            return 2;
        });
}
