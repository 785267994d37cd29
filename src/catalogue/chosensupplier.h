#pragma once
// The supplier pick list ("frmSupplierNames") as its callers open it:
//   WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{typedName})
// lists the suppliers whose name begins with the text and hands back the
// chosen one, or nothing when the operator left the list with Esc.

#include "core/windowref.h"

#include <QString>

namespace qm::catalogue {

struct SupplierSearch {
    QString namePrefix;  // an empty text lists every supplier
};

struct ChosenSupplier {
    int code = 0;  // SUPPLIERCODE
    QString name;  // SUPPLIERNAME
};

inline constexpr WindowRef<ChosenSupplier, SupplierSearch> kSupplierNames{"frmSupplierNames"};

}  // namespace qm::catalogue
