// Opens new debtor accounts one after another, as a workstation's account
// window does, on the database named by the QUILLOMART_DB_* variables.
//   qm_debtor_worker <worker number> <how many numbers>
// Worker n types the numbers "N0", "N1", ... in upper case when n is even,
// in lower case when odd. An account that already exists is no failure.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "testsession.h"
#include "debtors/debtoraccounts.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const int worker = atoi(argv[1]);
    const int numbers = atoi(argv[2]);
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        qm::test::editSession([&](qm::Session& edited) { edited.user.id = 1; });
        const auto setup = qm::debtors::readDebtorLedgerSetup(*db);
        for (int i = 0; i < numbers; ++i) {
            qm::debtors::DebtorRecord r;
            r.accountNo = QStringLiteral("%1%2").arg(worker % 2 ? QLatin1Char('n') : QLatin1Char('N')).arg(i);
            r.surname = QStringLiteral("Till %1").arg(worker);
            r.street = QStringLiteral("1 Main Rd");
            try {
                qm::debtors::saveDebtor(*db, setup, r, 1);
            } catch (const qm::AppError& e) {
                if (!e.description().contains(QLatin1String("already exists"))) throw;
            }
        }
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
