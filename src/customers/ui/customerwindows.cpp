/*
 * Ties each window of this group to a name or reference in the shared registry, with a function
 * that builds a new one at every call.
 */
#include "customers/ui/customerwindows.h"

#include "core/gatedwindows.h"
#include "core/ui/windowregistry.h"
#include "customers/ui/frmcashcustomer.h"
#include "customers/ui/frmcustomersearch.h"
#include "customers/ui/frmlaybyaccount.h"
#include "customers/ui/frmloyaltyprefund.h"
#include "customers/ui/frmsalesrep.h"

namespace qm::pos {

void registerCustomerWindows()
{
    auto& r = WindowRegistry::instance();
    // The kind is captured by value, since k ends with its round of the loop and the function may
    // run later.
    for (PickListKind k : {PickListKind::Customers, PickListKind::SalesPersons, PickListKind::LaybyAccounts})
        r.registerWindow(pickListRef(k), [k] { return new frmCustomerSearch(k); });
    r.registerWindow(QStringLiteral("frmCashCustomer"), [] { return new frmCashCustomer; });
    r.registerWindow(kLaybyActivation, [] { return new frmLayByAccount; });
    r.registerWindow(QStringLiteral("frmSalesRep"), [] { return new frmSalesRep; });
    r.registerWindow(kLoyaltyPrefund, [] { return new frmLoyaltyPrefund; });
}

}  // namespace qm::pos
