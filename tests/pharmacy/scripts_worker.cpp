// Loads one script's shortfall into a sale as another till does, on the
// database named by the QUILLOMART_DB_* variables, and prints how many sale
// lines it got and the boxes it was shown.
//   qm_scripts_worker --jobs     (one load a line, on one session: jobs.h), each
//     <operator id> <script number>
#include "core/globals.h"
#include "jobs.h"
#include "printedmessages.h"
#include "pharmacy/scriptloader.h"
#include "sale/salesscreen.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::workerMain(
        app.arguments().mid(1), qm::test::setUpPrintingTill,
        [](qm::DbConnection& db, const QStringList& a) {
            if (a.size() < 2) return 2;
            qm::test::editSession([&](qm::Session& edited) { edited.user.id = a[0].toInt(); });
            qm::pos::SalesScreen sale;
            qm::pharmacy::ScriptLoadOptions o;
            o.kind = qm::pharmacy::ScriptMoney::Shortfall;
            const auto outcome = qm::pharmacy::LoadChosenScripts(db, sale, {std::optional<int>(a[1].toInt())}, o);
            printf("lines %d\n", sale.lineCount());
            return outcome == qm::pharmacy::LoadOutcome::Finished ? 0 : 1;
        });
}
