// Exports CIMAS's claims for March 2026 as another workstation does, on the
// database named by the QUILLOMART_DB_* variables, into the given folder, and
// prints the run's file number, claims and selected rows.
//   qm_claims_worker --jobs     (one export a line, on one session: jobs.h), each
//     <operator id> <claim folder>
#include "core/globals.h"
#include "jobs.h"
#include "printedmessages.h"
#include "pharmacy/claimexport.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::workerMain(
        app.arguments().mid(1), qm::test::setUpPrintingTill,
        [](qm::DbConnection& db, const QStringList& a) {
            if (a.size() < 2) return 2;
            qm::test::editSession([&](qm::Session& edited) { edited.user.id = a[0].toInt(); });
            qm::pharmacy::ClaimRunInput in;
            in.societyCode = 1;
            in.societyName = QStringLiteral("CIMAS");
            in.accountId = 50;
            in.mixtureCode = QStringLiteral("777");
            in.folder = a[1];
            in.pharmRegNo = QStringLiteral("12345");
            in.from = QDate(2026, 3, 1);
            in.to = QDate(2026, 3, 31);
            in.runDate = QDate(2026, 4, 1);
            const auto r = qm::pharmacy::ExportClaims(db, in);
            printf("outcome %d file %d claims %d selected %d\n", int(r.outcome), r.fileNo, r.claims, r.rowsSelected);
            return 0;
        });
}
