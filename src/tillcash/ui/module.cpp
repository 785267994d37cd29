/*
 * Describes the till cash module to the rest of the program: its folder, its database schema, its
 * windows and its demo rows. module() only fills in callbacks and runs none of them, so the caller
 * decides when tables are declared, windows registered or rows added. A window opened through the
 * registry needs its key and factory here.
 */
#include "tillcash/ui/module.h"

#include "core/schema.h"
#include "core/gatedwindows.h"
#include "core/menuwindows.h"
#include "core/ui/windowregistry.h"
#include "tillcash/demodata.h"
#include "tillcash/tillcashschema.h"
#include "tillcash/ui/frmcashdrawerlog.h"
#include "tillcash/ui/frmcashout.h"
#include "tillcash/ui/frmdayend.h"
#include "tillcash/ui/frmdayendbanking.h"
#include "tillcash/ui/frmopendrawernosale.h"
#include "tillcash/ui/frmstartofday.h"
#include "tillcash/ui/frmtenderdenominations.h"
#include "tillcash/ui/frmtillfloat.h"
#include "tillcash/ui/frmzread.h"
#include "tillcash/ui/frmzreadreprint.h"

namespace qm::tillcash {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("tillcash");
    // Captures nothing, like the windows callback below, so both stay valid after module() has
    // returned.
    m.schema = [](SchemaRegistry& s) {
        s.add(tradingPeriodsSchemaModule());
        s.add(schemaModule());
    };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // Each entry is a factory, not a window: a constructor, with the database reading that
        // some of them do, runs only when the factory is called.
        r.registerWindow(kStartOfDay, [] { return new frmStartOfDay; });
        r.registerWindow(QStringLiteral("frmTenderDenominations"), [] { return new frmTenderDenominations; });
        r.registerWindow(kDayEndBanking, [] { return new frmDayEndBanking; });
        r.registerWindow(kZRead, [] { return new frmZRead; });
        // The shift end opens the same two windows with its own input.
        r.registerWindow(kShiftEnd, [] { return new frmZRead; });
        // Registered under a second key, but built exactly as for the day end; the input handed
        // over afterwards makes the difference.
        r.registerWindow(kShiftReadings, [] { return new frmDayEndBanking; });
        r.registerWindow(kCashPickUp, [] { return new frmCashOut; });
        r.registerWindow(QStringLiteral("frmTillFloat"), [] { return new frmTillFloat; });
        r.registerWindow(QStringLiteral("frmOpenDrawerNoSale"), [] { return new frmOpenDrawerNoSale; });
        r.registerWindow(QStringLiteral("frmDayEnd"), [] { return new frmDayEnd; });
        r.registerWindow(QStringLiteral("frmZreadReprint"), [] { return new frmZreadReprint; });
        r.registerWindow(QStringLiteral("frmCashDrawerLog"), [] { return new frmCashDrawerLog; });
    };
    // Passes the function's address; no demo row is added here.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::tillcash
