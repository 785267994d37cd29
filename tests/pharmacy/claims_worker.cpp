// Exports CIMAS's claims for March 2026 as another workstation does, on the
// database named by the QUILLOMART_DB_* variables, into the given folder, and
// prints the run's file number, claims and selected rows.
//   qm_claims_worker <operator id> <claim folder>
//   qm_claims_worker --jobs     (exports named so, one a line, on one session: jobs.h)
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "jobs.h"
#include "printedmessages.h"
#include "pharmacy/claimexport.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int exportClaims(qm::DbConnection& db, const QStringList& a)
{
    if (a.size() < 2) return 2;
    try {
        qm::g().UserId = a[0].toInt();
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
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 2 && a != QStringList{qm::test::kServeJobs}) return 2;
    std::shared_ptr<qm::DbConnection> db;
    try {
        db = qm::DbConnection::open(qm::DbSettings::load());
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    qm::g().DbConnection = db;
    qm::setMessageService(std::make_shared<qm::test::PrintedMessages>());
    if (a == QStringList{qm::test::kServeJobs}) return qm::test::serveJobs([&](const QStringList& job) { return exportClaims(*db, job); });
    return exportClaims(*db, a);
}
