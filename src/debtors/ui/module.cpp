/*
 * Describes the debtors part of the program to the code that assembles it: its folder name, its
 * schema modules, the windows it can open and its demo rows. module() only fills a
 * ModuleDescription, so nothing reaches a schema registry or the window registry until the stored
 * callbacks are run. The windows callback then hands the shared WindowRegistry a name and a
 * factory for each form, and a form is built only when its factory is called.
 */
#include "debtors/ui/module.h"

#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorsschema.h"
#include "debtors/demodata.h"
#include "debtors/ui/frmacchistory.h"
#include "debtors/ui/frmaccountclasses.h"
#include "debtors/ui/frmaccountsearch.h"
#include "debtors/ui/frmdebtoraccount.h"
#include "debtors/ui/frmdebtorjournals.h"
#include "debtors/ui/frmdebtorpayments.h"
#include "debtors/ui/frmperiodruns.h"
#include "debtors/ui/frmperiodend.h"
#include "debtors/ui/frmdebtormanagement.h"
#include "debtors/ui/frmdebtornames.h"
#include "debtors/ui/frmemailing.h"
#include "debtors/ui/frmsms.h"

namespace qm::debtors {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("debtors");
    // Two schema modules go in, the debtors one before the messaging one.
    m.schema = [](SchemaRegistry& s) {
        s.add(schemaModule());
        s.add(messagingSchemaModule());
    };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmAccountClasses"), [] { return new frmAccountClasses; });
        r.registerWindow(QStringLiteral("frmDebtorAccount"), [] { return new frmDebtorAccount; });
        // Three registered names lead to the same form class. The factories pass nothing to the
        // constructor, so the form cannot learn from it under which name it was opened.
        r.registerWindow(kAccountSearch, [] { return new frmAccountSearch; });
        r.registerWindow(kTillAccountSearch, [] { return new frmAccountSearch; });
        r.registerWindow(kAccountSearchEnding, [] { return new frmAccountSearch; });
        r.registerWindow(kDebtorNames, [] { return new frmDebtorNames; });
        r.registerWindow(QStringLiteral("frmDebtorManagement"), [] { return new frmDebtorManagement; });
        r.registerWindow(kAccountHistory, [] { return new frmAccHistory; });
        r.registerWindow(QStringLiteral("frmSMS"), [] { return new frmSMS; });
        r.registerWindow(QStringLiteral("frmEmailing"), [] { return new frmEmailing; });
        r.registerWindow(QStringLiteral("frmDebtorJournals"), [] { return new frmDebtorJournals; });
        r.registerWindow(QStringLiteral("frmDebtorPayments"), [] { return new frmDebtorPayments; });
        r.registerWindow(QStringLiteral("frmInterest"), [] { return new frmInterest; });
        r.registerWindow(QStringLiteral("frmDebtorDiscount"), [] { return new frmDebtorDiscount; });
        r.registerWindow(QStringLiteral("frmMonthEndPrepare"), [] { return new frmMonthEndPrepare; });
        r.registerWindow(QStringLiteral("frmDebtorOpeningBals"), [] { return new frmDebtorOpeningBals; });
        r.registerWindow(QStringLiteral("frmDebtorsBalReverse"), [] { return new frmDebtorsBalReverse; });
    };
    // Only the function's address is kept here; describing the module adds no rows.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::debtors
