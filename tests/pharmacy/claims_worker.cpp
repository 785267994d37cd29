// Exports CIMAS's claims for March 2026 as another workstation does, on the
// database named by the QUILLOMART_DB_* variables, into the given folder, and
// prints the run's file number, claims and selected rows.
//   qm_claims_worker <operator id> <claim folder>
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "printedmessages.h"
#include "pharmacy/claimexport.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        qm::g().DbConnection = db;
        qm::setMessageService(std::make_shared<qm::test::PrintedMessages>());
        qm::g().UserId = atoi(argv[1]);
        qm::pharmacy::ClaimRunInput in;
        in.societyCode = 1;
        in.societyName = QStringLiteral("CIMAS");
        in.accountId = 50;
        in.mixtureCode = QStringLiteral("777");
        in.folder = QString::fromLocal8Bit(argv[2]);
        in.pharmRegNo = QStringLiteral("12345");
        in.from = QDate(2026, 3, 1);
        in.to = QDate(2026, 3, 31);
        in.runDate = QDate(2026, 4, 1);
        const auto r = qm::pharmacy::ExportClaims(*db, in);
        printf("outcome %d file %d claims %d selected %d\n", int(r.outcome), r.fileNo, r.claims, r.rowsSelected);
        return 0;
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
