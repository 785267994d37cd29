#pragma once
// The supplier pick list ("frmSupplierNames") as its callers open it:
//   WindowRegistry::instance().openModal<ChosenSupplier>(
//       QStringLiteral("frmSupplierNames"), SupplierSearch{typedName})
// lists the suppliers whose name begins with the text and hands back the
// chosen one, or nothing when the operator left the list with Esc.
// Opened by name alone (showWindow), the list takes its text from
// SearchString and hands its choice back in SearchString and
// SelectedSupplierName, for the windows that read those.

#include <QString>

namespace qm::catalogue {

struct SupplierSearch {
    QString namePrefix;  // an empty text lists every supplier
};

struct ChosenSupplier {
    int code = 0;  // SUPPLIERCODE
    QString name;  // SUPPLIERNAME
};

}  // namespace qm::catalogue
