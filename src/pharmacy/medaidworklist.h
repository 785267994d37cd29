#pragma once
// The medical-aid work list of the day end: the script lines whose medical
// aid's part is still to be charged to the society's debtor account.

#include "core/money.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

// One line of the list.
struct MedAidScriptLine {
    std::optional<qint64> accountId;  // the society's debtor account; nothing when the society is unknown
    qint64 glAccountId = 0;           // that account's own ledger account; 0 when it has none
    int scriptNo = 0;
    int productCode = 0;
    Quantity quantity;
    int warehouseId = 0;
    std::optional<Rate> tenderExchangeRate;  // the script's rate; nothing without a script header
    Money costPrice;     // the share of the line's cost that goes with the medical aid's part
    Money shortfallAmt;  // the medical aid's part to the cent (scriptpart.h); below 0 when the shortfall is above the price
    std::optional<int> taxCode;  // the product's VAT code; nothing when it names none or is not on file
    Money priceB4Tax;    // the part without that VAT, to the cent
    QDateTime timeTrans;
};

// Live (not deleted), dispensed lines with a medical aid's part (scriptpart.h)
// not yet charged (POS_MEDAIDPAID differs from it), of the scripts whose
// parts come to more than 0, with the society's account (and its ledger
// account), the script's rate and the VAT of the line's product; the lines
// of a script together, in script and line order. A line whose part is
// nothing is left out; one below 0 is charged with its script. Read whole,
// so its length is known before the first line is used.
QList<MedAidScriptLine> MedicalAidAccountScripts(DbConnection& db);

}  // namespace qm::pharmacy
