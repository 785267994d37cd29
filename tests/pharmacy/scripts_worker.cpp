// Loads one script's shortfall into a sale as another till does, on the
// database named by the QUILLOMART_DB_* variables, and prints how many sale
// lines it got and the boxes it was shown.
//   qm_scripts_worker <operator id> <script number>
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "printedmessages.h"
#include "pharmacy/scriptloader.h"
#include "pos/salesscreen.h"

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
        qm::pos::SalesScreen sale;
        qm::pharmacy::ScriptLoadOptions o;
        o.kind = qm::pharmacy::ScriptMoney::Shortfall;
        const auto outcome = qm::pharmacy::LoadChosenScripts(*db, sale, {std::optional<int>(atoi(argv[2]))}, o);
        printf("lines %d\n", sale.lineCount());
        return outcome == qm::pharmacy::LoadOutcome::Finished ? 0 : 1;
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
