#include "app/modules.h"

#include "catalogue/ui/module.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/keyvaluefile.h"
#include "core/workstation.h"
#include "core/schema.h"
#include "core/ui/module.h"
#include "cod/ui/module.h"
#include "creditors/ui/module.h"
#include "customers/ui/module.h"
#include "debtors/ui/module.h"
#include "documents/ui/module.h"
#include "exchange/ui/module.h"
#include "fiscal/ui/module.h"
#include "ledger/ui/module.h"
#include "pharmacy/module.h"
#include "pos/ui/module.h"
#include "quotations/ui/module.h"
#include "reference/ui/module.h"
#include "reports/deliveredcatalogue.h"
#include "reports/ui/module.h"
#include "returns/ui/module.h"
#include "sale/ui/module.h"
#include "security/ui/module.h"
#include "stock/ui/module.h"
#include "suppliers/ui/module.h"
#include "tillcash/ui/module.h"
#include "transactions/module.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm {

const QList<ModuleDescription>& modules()
{
    // Building order: a folder's tables and demo rows come after those of
    // the folders it builds on (the ledger's control accounts before the
    // suppliers and debtors whose sub-accounts hang under them).
    static const QList<ModuleDescription> list{
        core::module(),
        reference::module(),
        security::module(),
        pos::transactionsModule(),
        pos::customersModule(),
        pos::saleModule(),
        pos::returnsModule(),
        pos::quotationsModule(),
        pos::codModule(),
        pos::module(),
        catalogue::module(),
        ledger::module(),
        catalogue::suppliers::module(),
        creditors::module(),
        debtors::module(),
        // After the debtors: the manufacturing orders are charged to debtor accounts.
        stock::module(),
        documents::module(),
        pharmacy::module(),
        fiscal::module(),
        tillcash::module(),
        reports::module(),
        exchange::module(),
    };
    return list;
}

void registerSchemas(SchemaRegistry& registry)
{
    for (const ModuleDescription& m : modules())
        if (m.schema) m.schema(registry);
}

void registerWindows()
{
    for (const ModuleDescription& m : modules())
        if (m.windows) m.windows();
}

void seedDemoData(DbConnection& db)
{
    // Each folder's rows through its own save paths, as one unit.
    Transaction tx(db);
    for (const ModuleDescription& m : modules())
        if (m.demoRows) m.demoRows(db);
    tx.commit();
}

bool holdsNoShop(DbConnection& db)
{
    // The system products (codes 1 to 10) come with every database.
    for (const auto& [table, rows] : {std::pair{"SYSTEMUSERS", ""}, std::pair{"BRANCHES", ""}, std::pair{"PRODUCTS", " WHERE PRODUCTCODE > 10"}}) {
        const QString name = QString::fromLatin1(table);
        if (db.tableExists(name) && db.exists(QStringLiteral("SELECT 1 FROM ") + name + QLatin1String(rows))) return false;
    }
    return true;
}

bool makeDemoDatabase(DbConnection& db, const SchemaRegistry& schema, const std::function<void(DbConnection&)>& demoRows)
{
    // The tables and the demo rows are one unit: a stop between them must not
    // leave a database that is built but has nobody who can log in, since the
    // next start would take it for a finished one.
    Transaction tx(db);
    schema.upgrade(db);
    const bool empty = holdsNoShop(db);
    if (empty) demoRows(db);
    tx.commit();
    return empty;
}

void prepareWorkstation()
{
    try {
        reports::writeDeliveredCatalogue();
    } catch (const AppError&) {
    }
}

DemoPreparation prepareDemoWorkstation(const SchemaRegistry& schema)
{
    writeDemoWorkstationFiles();
    reports::writeDeliveredCatalogue();
    if (!QFile::exists(Workstation::path(DbSettings::fileName()))) DbSettings().save();
    DbSettings settings = DbSettings::load();
    // A demo workstation may make its SQLite file; a server's database is
    // made by its administrator beforehand.
    settings.createIfMissing = true;
    auto conn = DbConnection::open(settings);
    DemoPreparation out;
    out.seeded = makeDemoDatabase(*conn, schema);
    if (!out.seeded)
        out.note = QStringLiteral("--demo: %1 already holds a shop; no demo rows were added").arg(settings.describe());
    conn->close();
    return out;
}

QString demoSlipFile() { return Workstation::path(QStringLiteral("Slips/slips.prn")); }

void writeDemoWorkstationFiles()
{
    QDir().mkpath(Workstation::programFolder());
    QDir().mkpath(QFileInfo(demoSlipFile()).absolutePath());
    // The accounting export writes into a folder it never creates: the demo
    // workstation has one.
    QDir().mkpath(Workstation::path(QStringLiteral("Exports")));
    // The branch exchange's files go to and come from Comms, which the runs never create.
    QDir().mkpath(Workstation::path(QStringLiteral("Comms")));
    // The folder that stands for the removable medium the exchange files
    // are carried on.
    QDir().mkpath(Workstation::path(QStringLiteral("Removable")));
    // The backup folder the demo's System Setup names.
    QDir().mkpath(Workstation::path(QStringLiteral("Backups")));
    if (!QFile::exists(Workstation::path(QStringLiteral("Tillno.ini"))))
        writeKeyValueFile(Workstation::path(QStringLiteral("Tillno.ini")),
                          {{QStringLiteral("Tillno"), QStringLiteral("1")}, {QStringLiteral("STOCKLOCATIONID"), QStringLiteral("1")},
                           {QStringLiteral("EXPORTFOLDER"), Workstation::path(QStringLiteral("Exports"))},
                           {QStringLiteral("REMOVABLEDRIVE"), Workstation::path(QStringLiteral("Removable"))}});
    if (!QFile::exists(Workstation::path(QStringLiteral("Printers.ini"))))
        writeKeyValueFile(Workstation::path(QStringLiteral("Printers.ini")),
                          {{QStringLiteral("POSPRINTER"), QStringLiteral("file:") + demoSlipFile()},
                           // The default printer (the debtor payment slips) is the slips' file printer too.
                           {QStringLiteral("DEFAULTPRINTER"), QStringLiteral("file:") + demoSlipFile()},
                           {QStringLiteral("IS80COLPRN"), QStringLiteral("False")},
                           {QStringLiteral("IS32COLPRN"), QStringLiteral("False")},
                           {QStringLiteral("LABELPRINTER"), QStringLiteral("file:") + Workstation::path(QStringLiteral("Slips/labels.prn"))},
                           {QStringLiteral("BARCODEPRINTER"), QStringLiteral("file:") + Workstation::path(QStringLiteral("Slips/stickers.prn"))},
                           // Reports printed without a dialog (the stock documents) as PDF files.
                           {QStringLiteral("REPORTPRINTER"), QStringLiteral("pdf:") + Workstation::path(QStringLiteral("Printouts"))}});
}

}  // namespace qm
