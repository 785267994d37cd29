/*
 * Describes the ledger folder to the program as a set of callbacks. Calling module() registers
 * nothing: the schema, the windows and the demo rows come in only when their callback is run, and
 * a window is built only when its factory is called.
 */
#include "ledger/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "ledger/demodata.h"
#include "ledger/ledgerschema.h"
#include "core/menuwindows.h"
#include "ledger/ui/frmaccaccountnames.h"
#include "ledger/ui/frmaccaccounttypes.h"
#include "ledger/ui/frmaccglsearch.h"
#include "ledger/ui/frmaccjournals.h"
#include "ledger/ui/journalsetupwindow.h"
#include "ledger/ui/frmacccashbook.h"
#include "ledger/ui/frmacccashbooklistings.h"

namespace qm::ledger {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("ledger");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        // Each factory makes a new window without a parent and returns a bare pointer. A window is
        // found by the name given here, so a changed name must change wherever the window is
        // opened.
        r.registerWindow(QStringLiteral("frmAccAccountNames"), [] { return new frmAccAccountNames; });
        r.registerWindow(QStringLiteral("frmAccAccountTypes"), [] { return new frmAccAccountTypes; });
        r.registerWindow(QStringLiteral("frmAccJournalSetup"), [] { return new frmAccJournalSetup; });
        r.registerWindow(QStringLiteral("frmAccJournalSetUpTenders"), [] { return new frmAccJournalSetUpTenders; });
        r.registerWindow(kAccGLSearchFor, [] { return new frmAccGLSearch; });
        r.registerWindow(QStringLiteral("frmAccJournals"), [] { return new frmAccJournals; });
        r.registerWindow(kCashBookAccounts, [] { return new frmAccCashBookListings; });
        r.registerWindow(kCashBook, [] { return new frmAccCashBook; });
    };
    // The control accounts the suppliers' and debtors' sub-accounts hang under.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::ledger
