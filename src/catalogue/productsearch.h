#pragma once
// The extended product search ("frmProdSearch") as the product windows open
// it:
//   WindowRegistry::instance().openModal(kProductSearch, ProductSearch{typed, true})
// lists the stock lines matching the text (a code, a barcode or the start of
// a name) and hands back the line chosen, or nothing when the operator left
// the list with Esc or its close box.

#include "core/windowref.h"

#include <QString>

namespace qm::catalogue {

struct ProductSearch {
    QString text;
    bool includeDiscontinued = false;  // discontinued products listed too
};

// The stock line chosen.
struct ChosenStockLine {
    int productCode = 0;
    QString productName;
    QString unitOfMeasure;
    QString packSize;  // as the list shows it
    int warehouseId = 0;
};

inline constexpr WindowRef<ChosenStockLine, ProductSearch> kProductSearch{"frmProdSearch"};

}  // namespace qm::catalogue
