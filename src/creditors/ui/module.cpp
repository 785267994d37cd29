/*
 * Describes the creditors folder to the rest of the program: its expense schema, its windows and
 * its demo rows. Calling module() registers nothing yet. It returns callables, and the registries
 * are filled only when the caller runs them.
 */
#include "creditors/ui/module.h"

#include "core/ui/windowregistry.h"
#include "core/schema.h"
#include "creditors/demodata.h"
#include "creditors/expensejournal.h"
#include "creditors/expensesschema.h"
#include "suppliers/codereferences.h"
#include "creditors/ui/frmcreditormanagement.h"
#include "creditors/ui/frmcreditorpay.h"
#include "creditors/ui/frmexpenses.h"

namespace qm::creditors {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("creditors");
    // Running this does more than fill `s`: it also records the supplier column of EXPENSEJOURNALS
    // as a supplier code reference, with rekeyExpenseSupplier as its handler.
    m.schema = [](SchemaRegistry& s) {
        s.add(expensesSchemaModule());
        catalogue::CodeReferences::addSupplier(QStringLiteral("EXPENSEJOURNALS"), QStringLiteral("SUPPLIERCODE"), &rekeyExpenseSupplier);
    };
    m.windows = [] {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmCreditorPay"), [] { return new frmCreditorPay; });
        r.registerWindow(QStringLiteral("frmCreditorJournals"), [] { return new frmCreditorJournals; });
        r.registerWindow(QStringLiteral("frmCreditorManagement"), [] { return new frmCreditorManagement; });
        r.registerWindow(QStringLiteral("frmExpenses"), [] { return new frmExpenses; });
    };
    // The supplier-payment journal setup, a payment and a journal; two
    // expense journals.
    m.demoRows = &addDemoRows;
    return m;
}

}  // namespace qm::creditors
