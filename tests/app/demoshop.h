#pragma once
// The demo shop for the picture tools: the workstation as `quillomart --demo`
// makes it in the program folder set (its files and database), the schema
// and the windows registered. Throws AppError.
#include "app/modules.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

namespace qm::test {

inline void openDemoShop()
{
    writeDemoWorkstationFiles();
    DbSettings().save();
    DbSettings settings = DbSettings::load();
    settings.createIfMissing = true;
    g().DbConnection = DbConnection::open(settings);
    SchemaRegistry schema;
    registerSchemas(schema);
    makeDemoDatabase(*g().DbConnection, schema);
    registerWindows();
}

// Shows the window, waits until it is on the screen and what it queued as it
// showed has run, saves its picture to the file, then unloads the windows and
// closes the database. True when saved.
inline bool savePictureAndClose(QWidget* w, const QString& file)
{
    w->show();
    const bool shown = QTest::qWaitForWindowExposed(w->window(), 30000);
    bool settled = false;
    QTimer::singleShot(0, [&settled] { settled = true; });
    (void)QTest::qWaitFor([&settled] { return settled; }, 30000);
    const bool ok = shown && w->grab().save(file);
    WindowRegistry::instance().unloadAll();
    g().DbConnection.reset();
    return ok;
}

}  // namespace qm::test
