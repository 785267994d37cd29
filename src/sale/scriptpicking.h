#pragma once
// The window the pharmacy offers the till for its scripts: opened on a sale,
// it loads the chosen scripts into that sale and closes.

#include "core/windowref.h"

namespace qm::pos {

class SalesScreen;

// The sale the chosen scripts go into, and which money of the due scripts
// it takes: the patients' shortfalls (the sale screen's Shortfall button) or
// the medical aids' parts (Med Aid).
struct ScriptsForSale {
    SalesScreen* sale = nullptr;
    bool shortfall = false;
};

inline constexpr WindowRef<void, ScriptsForSale> kScriptsPicker{"frmScriptsInterface"};

}  // namespace qm::pos
