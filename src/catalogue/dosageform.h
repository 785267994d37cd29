#pragma once
// The dosage-form pick list ("frmDrugFormList") as its callers open it:
//   WindowRegistry::instance().openModal(kDrugForms, DosageFormSearch{typed})
// lists the forms whose name begins with the text (no blanks removed) and
// hands back the chosen one, or nothing when the operator left the list.

#include "core/windowref.h"

#include <QString>

namespace qm::catalogue {

struct DosageFormSearch {
    QString namePrefix;
};

// A row of FORM.
struct DosageForm {
    QString code, name, usage;
};

inline constexpr WindowRef<DosageForm, DosageFormSearch> kDrugForms{"frmDrugFormList"};

}  // namespace qm::catalogue
