#pragma once
// The branch's label and barcode settings: ten columns of the SETUP row that
// the label windows, the label sheet preview and the label print routes read
// afresh at every use, and that the barcode settings window alone writes.

#include "core/money.h"

#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

struct LabelSettings {
    // Sizes as kept (NUMERIC); nothing where the column holds no value.
    std::optional<Quantity> barcodeHeight;   // BARCODEHEIGHT, mm
    std::optional<Quantity> barcodeWidth;    // BARCODEWIDTH, mm
    std::optional<Quantity> labelHeight;     // LABELHEIGHT: label rows per page (drawn) or lines per row (text)
    std::optional<Quantity> labelWidth;      // LABELWIDTH: mm (drawn) or characters (text)
    std::optional<int> barcodesPerRow;       // BARCODESPERROW
    bool showBarcode = false;                // SHOWBARCODE
    bool showPrice = false;                  // SHOWPRICEONBARCODE
    bool printSmallTalkers = false;          // PRINTSMALLTALKERS
    bool barcodeOnBarcode = false;           // BARCODEONBARCODE
    bool textLabels = false;                 // ISTEXTLABEL

    // A size that must hold a value: "94 Invalid use of Null" when it does not.
    static double need(const std::optional<Quantity>& size);
    static int need(const std::optional<int>& count);
};

// The settings; nothing when SETUP has no row.
std::optional<LabelSettings> readLabelSettings(DbConnection& db);

// The settings as the barcode settings window holds them: the five sizes as
// typed, the five switches ticked or clear.
struct LabelSettingsForm {
    QString barcodeHeight, barcodeWidth, labelRowsPerPage, labelWidth, labelsPerRow;
    bool showBarcode = false, showPrice = false, printSmallTalkers = false, barcodeOnBarcode = false, textLabels = false;
};

// The form's sizes, in the window's order.
enum class LabelSettingsField { BarcodeHeight, BarcodeWidth, LabelRowsPerPage, LabelWidth, LabelsPerRow };

// A form the save refuses: the message (title "Barcode Settings Error") and
// the size whose box gets the focus.
struct LabelSettingsRefusal {
    QString message;
    LabelSettingsField field;
};

// The words a size's box and its refusals name it by ("Labels Per Row").
QString labelSizeWords(LabelSettingsField field);

// The form as typed settings, or the first refusal in the window's order.
// A size is numeric when the whole text reads as a number (sign, decimals
// and digit grouping pass); one beyond a count's limit (a scan) is refused
// in its words ("Labels Per Row must not be above 999,999"); labels per row
// is taken as a whole number, rounded half-even.
struct ParsedLabelSettings {
    std::optional<LabelSettings> settings;
    std::optional<LabelSettingsRefusal> refusal;
};
ParsedLabelSettings parseLabelSettings(const LabelSettingsForm& form);

// The form of the settings as they are kept (sizes as plain numbers).
LabelSettingsForm labelSettingsForm(const LabelSettings& s);

// Writes all ten columns at once (switches as 1 or 0). False, with nothing
// written, when SETUP has no row.
bool saveLabelSettings(DbConnection& db, const LabelSettings& s);

}  // namespace qm::reference
