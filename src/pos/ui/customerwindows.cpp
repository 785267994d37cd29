/*
 * Enters the customer-side windows in the window registry, each under a name with a function that
 * builds a new one, so that other code can open them by name.
 */
#include "pos/ui/customerwindows.h"

#include "core/ui/windowregistry.h"
#include "pos/ui/frmcashcustomer.h"
#include "pos/ui/frmcustomersearch.h"
#include "pos/ui/frmlaybyaccount.h"
#include "pos/ui/frmloyaltyprefund.h"
#include "pos/ui/frmsalesrep.h"

namespace qm::pos {

void registerCustomerWindows()
{
    auto& r = WindowRegistry::instance();
    // One class serves three lists; k is captured by value because the function may run long after
    // the loop has ended.
    for (PickListKind k : {PickListKind::Customers, PickListKind::SalesPersons, PickListKind::LaybyAccounts})
        r.registerWindow(frmCustomerSearch::windowName(k), [k] { return new frmCustomerSearch(k); });
    r.registerWindow(QStringLiteral("frmCashCustomer"), [] { return new frmCashCustomer; });
    r.registerWindow(QStringLiteral("frmLayByAccount"), [] { return new frmLayByAccount; });
    r.registerWindow(QStringLiteral("frmSalesRep"), [] { return new frmSalesRep; });
    r.registerWindow(QStringLiteral("frmLoyaltyPrefund"), [] { return new frmLoyaltyPrefund; });
}

}  // namespace qm::pos
