// Quillomart: the till and back-office program.
//
//   quillomart [--folder DIR] [--demo]
//
// --folder  the workstation's program folder (else QUILLOMART_HOME, else
//           ~/.local/share/Quillomart)
// --demo    set up a demo workstation: its settings files when missing (an
//           embedded SQLite database unless Database.ini names another), and
//           the demo shop on a database that holds no shop yet, on any engine
// --new-database  make a new, empty SQLite database when the workstation's
//           file is missing (otherwise a missing file is reported, never
//           replaced by an empty one)

#include "app/modules.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/schema.h"
#include "core/startup.h"
#include "core/ui/programapplication.h"
#include "core/ui/programlife.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <sys/stat.h>

using namespace qm;

int main(int argc, char** argv)
{
    // Every file the program makes (database, settings, statements) is for
    // this account only.
    umask(077);
    Startup::readTimeZoneOnce();
    Startup::keepFreedHeap();
    // Its guard ends an event that failed, never the program.
    ui::ProgramApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillomart"));
    QApplication::setApplicationVersion(QStringLiteral(QM_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillomart point of sale and back office"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption folderOpt(QStringLiteral("folder"), QStringLiteral("The workstation's program folder."), QStringLiteral("dir"));
    QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Set up a demo workstation, and the demo shop on a database that holds no shop yet."));
    QCommandLineOption newDbOpt(QStringLiteral("new-database"),
                                QStringLiteral("Make a new, empty database when the workstation's database file is missing."));
    parser.addOption(folderOpt);
    parser.addOption(demoOpt);
    parser.addOption(newDbOpt);
    parser.process(app);
    Startup::setCreateDatabase(parser.isSet(newDbOpt));
    if (parser.isSet(folderOpt)) Workstation::setProgramFolder(parser.value(folderOpt));

    setMessageService(std::make_shared<QtMessageService>());
    WindowRegistry::instance().installAsOpener();
    registerWindows();

    static SchemaRegistry schema;
    registerSchemas(schema);
    Startup::setSchema(&schema);

    if (parser.isSet(demoOpt)) {
        try {
            const DemoPreparation demo = prepareDemoWorkstation(schema);
            if (!demo.note.isEmpty()) {
                fprintf(stdout, "%s\n", qPrintable(demo.note));
                fflush(stdout);
            }
        } catch (const AppError& e) {
            showStandardError(e);
            return 1;
        }
    } else {
        prepareWorkstation();
    }

    Startup::Main();
    // The program lives as long as one of its windows is open.
    int rc = 0;
    if (ui::anyWindowShown()) {
        ui::endWithTheLastWindow(app);
        rc = app.exec();
    }
    // The connection goes before the database drivers do.
    if (g().DbConnection) g().DbConnection->close();
    g().DbConnection.reset();
    return rc;
}
