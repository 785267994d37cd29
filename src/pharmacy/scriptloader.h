#pragma once
// Loading the scripts chosen in the picking window into the sale: each is
// claimed in the register of scripts in sales first, then its lines whose
// money is due in the window's kind become sale lines, one per script line
// (a mixture's ingredients merged into one) or one for the whole script
// under the mixture product. Each line carries the VAT code of what it
// sells (the script line's product, or the mixture product for a compounded
// line or a whole script) and its price without that VAT, so the slip's tax
// is the tax of the medicines sold. A medical-aid load marks the sale as one
// and can put the society's debtor account on it.

#include "pharmacy/scriptlist.h"

#include <QList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}
namespace qm::pos {
class SalesScreen;
}

namespace qm::pharmacy {

struct ScriptLoadOptions {
    ScriptMoney kind = ScriptMoney::Shortfall;
    bool autoPickMedAidAccount = false;  // SETUP.AUTOPICKMEDAIDACCOUNT as the window read it
    // The window's progress panel; may be empty.
    std::function<void(int total, int current, const QString& caption)> showProgress;
    std::function<void()> hideProgress;
};

enum class LoadOutcome {
    Finished,  // every row was handled: the window closes
    Failed,    // a run-time error ended the run (the error box was shown)
};

// The rows of the list in order: the script number of a taken row, nothing
// for a row that is not taken (or has no number). Lines, totals, the account
// and the register rows written before a failure stay.
LoadOutcome LoadChosenScripts(DbConnection& db, pos::SalesScreen& sale, const QList<std::optional<int>>& rows,
                              const ScriptLoadOptions& options);

// The cost belonging to the part of a line's price that is due: the whole
// cost when the price is 0 or the whole price is due, else pro rata.
Money costShare(Money cost, Money due, Money sellingPrice);

}  // namespace qm::pharmacy
