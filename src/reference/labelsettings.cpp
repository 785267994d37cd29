/*
 * Carries the label and barcode settings between the SETUP row, a typed struct and the text of a
 * form. Reading runs from readLabelSettings to labelSettingsForm, saving from parseLabelSettings
 * to saveLabelSettings. Parsing stops at the first size it refuses, so a refused form yields no
 * settings to save. A column without a value stays an empty optional on the way to the form and
 * back to the row, and need turns such a gap into an error. Nothing is kept between calls.
 */
#include "reference/labelsettings.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <limits>

namespace qm::reference {

namespace {

// The columns asked of SETUP in one read. readLabelSettings picks its values out of the row by
// these same names, so a new setting goes in both places.
const QStringList kLabelColumns{QStringLiteral("BARCODEHEIGHT"),      QStringLiteral("BARCODEWIDTH"),    QStringLiteral("LABELHEIGHT"),
                           QStringLiteral("LABELWIDTH"),         QStringLiteral("BARCODESPERROW"),  QStringLiteral("SHOWBARCODE"),
                           QStringLiteral("SHOWPRICEONBARCODE"), QStringLiteral("PRINTSMALLTALKERS"), QStringLiteral("BARCODEONBARCODE"),
                           QStringLiteral("ISTEXTLABEL")};

// Keeps NULL apart from a stored zero: NULL gives an empty optional, 0 gives a quantity of 0.
std::optional<Quantity> labelSize(const SettingsRow& row, const QString& column)
{
    if (row.isNull(column)) return std::nullopt;
    return Quantity::fromVariant(row.value(column));
}

// "12.5000" reads "12.5", "60.0000" reads "60".
QString plainSize(const std::optional<Quantity>& q) { return q ? fmt::plain(*q) : QString(); }

}  // namespace

double LabelSettings::need(const std::optional<Quantity>& size)
{
    if (!size) throw AppError::invalidUseOfNull();
    return size->toDouble();
}

int LabelSettings::need(const std::optional<int>& count)
{
    if (!count) throw AppError::invalidUseOfNull();
    return *count;
}

std::optional<LabelSettings> readLabelSettings(DbConnection& db)
{
    const SettingsRow row = SettingsRow::setup(db, kLabelColumns);
    if (!row.exists()) return std::nullopt;
    LabelSettings s;
    s.barcodeHeight = labelSize(row, QStringLiteral("BARCODEHEIGHT"));
    s.barcodeWidth = labelSize(row, QStringLiteral("BARCODEWIDTH"));
    s.labelHeight = labelSize(row, QStringLiteral("LABELHEIGHT"));
    s.labelWidth = labelSize(row, QStringLiteral("LABELWIDTH"));
    // A NULL count leaves the optional empty instead of turning into 0, so need can still refuse
    // it.
    if (!row.isNull(QStringLiteral("BARCODESPERROW"))) s.barcodesPerRow = row.integer(QStringLiteral("BARCODESPERROW"));
    s.showBarcode = row.yesNo(QStringLiteral("SHOWBARCODE"));
    s.showPrice = row.yesNo(QStringLiteral("SHOWPRICEONBARCODE"));
    s.printSmallTalkers = row.yesNo(QStringLiteral("PRINTSMALLTALKERS"));
    s.barcodeOnBarcode = row.yesNo(QStringLiteral("BARCODEONBARCODE"));
    s.textLabels = row.yesNo(QStringLiteral("ISTEXTLABEL"));
    return s;
}

QString labelSizeWords(LabelSettingsField field)
{
    switch (field) {
    case LabelSettingsField::BarcodeHeight: return QStringLiteral("Barcode Height (mm)");
    case LabelSettingsField::BarcodeWidth: return QStringLiteral("Barcode Width (mm)");
    case LabelSettingsField::LabelRowsPerPage: return QStringLiteral("Labels Rows Per Page");
    case LabelSettingsField::LabelWidth: return QStringLiteral("Label Width (mm)");
    case LabelSettingsField::LabelsPerRow: return QStringLiteral("Labels Per Row");
    }
    return {};
}

// Works through the sizes in table order and returns at the first bad one, so the operator gets
// one message at a time. Exactly one of the two optionals in the result is filled.
ParsedLabelSettings parseLabelSettings(const LabelSettingsForm& form)
{
    struct Field {
        const QString* text;
        LabelSettingsField field;
        const char* message;
    };
    // The order decides which refusal comes first, and it is also the index by which values is
    // read below. Moving a row here without changing those indexes would put a size into the wrong
    // column.
    const Field fields[] = {
        {&form.barcodeHeight, LabelSettingsField::BarcodeHeight, "Invalid Barcode Height"},
        {&form.barcodeWidth, LabelSettingsField::BarcodeWidth, "Invalid Barcode Width"},
        {&form.labelRowsPerPage, LabelSettingsField::LabelRowsPerPage, "Invalid number of Label rows per page"},
        {&form.labelWidth, LabelSettingsField::LabelWidth, "Invalid Label Width"},
        {&form.labelsPerRow, LabelSettingsField::LabelsPerRow, "Invalid number of Labels Per Row"},
    };
    std::optional<Quantity> values[5];
    for (int i = 0; i < 5; ++i) {
        // A scan in a size's box is none.
        if (typedBeyondLimit(Figure::Count, *fields[i].text))
            return {std::nullopt, LabelSettingsRefusal{beyondLimitText(labelSizeWords(fields[i].field), Figure::Count), fields[i].field}};
        values[i] = Quantity::parse(fields[i].text->trimmed());
        if (!values[i]) return {std::nullopt, LabelSettingsRefusal{QString::fromLatin1(fields[i].message), fields[i].field}};
    }
    LabelSettings s;
    s.barcodeHeight = values[0];
    s.barcodeWidth = values[1];
    // The form's label rows per page are kept as the label height; labelSettingsForm maps them
    // back the same way.
    s.labelHeight = values[2];
    s.labelWidth = values[3];
    // A half goes to the even neighbour: 2.5 typed gives 2 labels per row, 3.5 gives 4. After
    // rounding, the division by the factor drops no fraction.
    const Quantity perRow = values[4]->rounded(0, Rounding::HalfEven);
    const qint64 whole = perRow.units() / Quantity::factor;
    // Checked before the cast, since a value outside 32 bits would not survive the narrowing to
    // int.
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max()) throw AppError::overflow();
    s.barcodesPerRow = int(whole);
    s.showBarcode = form.showBarcode;
    s.showPrice = form.showPrice;
    s.printSmallTalkers = form.printSmallTalkers;
    s.barcodeOnBarcode = form.barcodeOnBarcode;
    s.textLabels = form.textLabels;
    return {s, std::nullopt};
}

LabelSettingsForm labelSettingsForm(const LabelSettings& s)
{
    LabelSettingsForm f;
    f.barcodeHeight = plainSize(s.barcodeHeight);
    f.barcodeWidth = plainSize(s.barcodeWidth);
    f.labelRowsPerPage = plainSize(s.labelHeight);
    f.labelWidth = plainSize(s.labelWidth);
    f.labelsPerRow = s.barcodesPerRow ? QString::number(*s.barcodesPerRow) : QString();
    f.showBarcode = s.showBarcode;
    f.showPrice = s.showPrice;
    f.printSmallTalkers = s.printSmallTalkers;
    f.barcodeOnBarcode = s.barcodeOnBarcode;
    f.textLabels = s.textLabels;
    return f;
}

// Overwrites the whole set, so the caller has to pass complete settings: an empty optional is
// written as NULL and clears what the column held.
bool saveLabelSettings(DbConnection& db, const LabelSettings& s)
{
    const auto value = [](const std::optional<Quantity>& q) { return q ? q->toVariant() : QVariant(); };
    const auto flag = [](bool on) { return on ? 1 : 0; };
    Transaction tx(db);
    // The binds are positional and follow the statement, where the price switch comes before the
    // barcode switch, unlike the order in the struct.
    const int written = db.execute(
        QStringLiteral("UPDATE SETUP SET BARCODEHEIGHT = ?, BARCODEWIDTH = ?, LABELHEIGHT = ?, LABELWIDTH = ?, BARCODESPERROW = ?, "
                       "SHOWPRICEONBARCODE = ?, SHOWBARCODE = ?, PRINTSMALLTALKERS = ?, BARCODEONBARCODE = ?, ISTEXTLABEL = ?"),
        {value(s.barcodeHeight), value(s.barcodeWidth), value(s.labelHeight), value(s.labelWidth),
         s.barcodesPerRow ? QVariant(*s.barcodesPerRow) : QVariant(), flag(s.showPrice), flag(s.showBarcode),
         flag(s.printSmallTalkers), flag(s.barcodeOnBarcode), flag(s.textLabels)});
    tx.commit();
    // Without a SETUP row the update matches nothing, the commit has nothing to keep and the
    // caller gets false.
    return written > 0;
}

}  // namespace qm::reference
