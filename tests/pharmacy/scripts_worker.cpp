// Loads one script's shortfall into a sale as another till does, on the
// database named by the QUILLOMART_DB_* variables, and prints how many sale
// lines it got and the boxes it was shown.
//   qm_scripts_worker <operator id> <script number>
//   qm_scripts_worker --jobs     (loads named so, one a line, on one session: jobs.h)
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "jobs.h"
#include "printedmessages.h"
#include "pharmacy/scriptloader.h"
#include "pos/salesscreen.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int load(qm::DbConnection& db, const QStringList& a)
{
    if (a.size() < 2) return 2;
    try {
        qm::g().UserId = a[0].toInt();
        qm::pos::SalesScreen sale;
        qm::pharmacy::ScriptLoadOptions o;
        o.kind = qm::pharmacy::ScriptMoney::Shortfall;
        const auto outcome = qm::pharmacy::LoadChosenScripts(db, sale, {std::optional<int>(a[1].toInt())}, o);
        printf("lines %d\n", sale.lineCount());
        return outcome == qm::pharmacy::LoadOutcome::Finished ? 0 : 1;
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
    if (a == QStringList{qm::test::kServeJobs}) return qm::test::serveJobs([&](const QStringList& job) { return load(*db, job); });
    return load(*db, a);
}
