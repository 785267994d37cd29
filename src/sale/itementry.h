#pragma once
// What the till's code box makes of an entry: a product code or barcode to
// look up (an in-store sticker barcode turned into its product code first),
// a search text for the product finder, or the end of the item entry; and the
// look-up itself, which finds the product that may be sold at the till.

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// A text that converts to a number under the workstation's regional settings
// (blanks around it, a sign, the decimal separator and digit grouping
// allowed); the empty text is not numeric.
bool isNumericEntry(const QString& text);

// The product code in an in-store sticker barcode (15 characters, the code
// with leading zeros in characters 6 to 12), written without leading zeros.
QString stickerProductCode(const QString& trimmed15);

struct CodeEntry {
    enum Action {
        Lookup,   // look `code` up as a product code or barcode
        Finder,   // open the product finder with `code` as its search
        Empty,    // nothing typed: the item entry ends
        Refused,  // a message was shown; nothing else
    };
    Action action = Empty;
    QString code;  // the code box's text for the look-up or the finder
};

// Enter in the code box: the medical-aid and barcode-only refusals (shown as
// messages here), the in-store barcode conversion, and which way the entry
// goes. An empty entry always ends the item entry, also while only barcodes
// are accepted.
CodeEntry decideCodeEntry(const QString& text, bool isMedAidSale, bool searchByBarcode);

// Where the look-up stops: the dispensary's shop section and the stocktake
// that runs at the tills.
struct LookupScope {
    int dispensarySectionId = 0;
    int posStocktakeId = 0;
};

// The product a numeric entry names: a product code compared as a number, or
// a supplier barcode compared whole (blanks around the entry do not count).
// Only products that are not discontinued, have a stock line, lie outside the
// dispensary's section and outside a bin open in the tills' stocktake are
// found; the system codes below 10 never are. Nothing when none is found.
std::optional<int> findProductByCode(DbConnection& db, const QString& entry, const LookupScope& scope);

// A whole product code in the entry (blanks trimmed), when it is one.
std::optional<int> productCodeOf(const QString& entry);

}  // namespace qm::pos
