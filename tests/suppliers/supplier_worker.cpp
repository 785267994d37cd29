// Saves new suppliers one after another, as a workstation's supplier window
// does, on the database named by the QUILLOMART_DB_* environment variables.
//   qm_supplier_worker <worker number> <times>
#include "suppliers/suppliers.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "testsession.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString worker = QString::fromLatin1(argv[1]);
    const int times = atoi(argv[2]);
    try {
        auto db = qm::DbConnection::open(qm::DbSettings::load());
        qm::test::editSession([&](qm::Session& edited) { edited.user.id = 1; });
        const qm::catalogue::CreditorAccountSettings creditors{QStringLiteral("200"), QStringLiteral("5")};
        for (int i = 0; i < times; ++i) {
            qm::catalogue::SupplierFields f;
            f.name = QStringLiteral("Supplier %1-%2").arg(worker).arg(i);
            qm::catalogue::Suppliers::save(*db, f, creditors);
        }
    } catch (const qm::AppError& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
