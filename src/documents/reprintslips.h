#pragma once
// The invoice preview's drawings of a stored document and its text reprints,
// each 40 or 32 columns wide: the preview page (lines shown in a monospace
// view) and the COPY slip (the bytes of Receipt.txt, with the card copies of
// every electronic payment in front). All four are pure functions of the
// loaded document, the slip settings and the exchange rate chosen in the
// window: prices, line amounts and the sums are re-rated by it; tendered
// amounts, change, approved amounts and stored exchange rates are not.
//
// A value wider than its field is cut to the field and the document goes on;
// values that fit keep the exact layout. Card numbers print with their last
// four digits only. A pack size of 0, or a discount on a total of 0, stops
// the document there: the result carries the error and what was written so
// far.

#include "core/apperror.h"
#include "documents/reprintdocument.h"
#include "documents/tilldocument.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <optional>

namespace qm::documents {

// What the window holds beside the slip settings.
struct ReprintOptions {
    // SETUP.PRICEBASEDONTENDEREXCHANGERATE: amounts are already priced in
    // the tender's rate, so no exchange-rate block is printed.
    bool applyTenderExchangeRates = false;
    int workstationTill = 0;  // the till that reprints (card copies)
    QString transNoText;      // the number as typed (card copies)
    QDateTime now;            // the moment of the reprint (card copies)
};

// The three running sums of a drawing (re-rated).
struct ReprintSums {
    Money total;
    Money vat;
    Money discount;
    // The discount percent the document was sold at, once its lines are
    // summed (storedDiscount); nothing for a document without tender rows.
    std::optional<Money> discountPercent;
};

struct ReprintResult {
    QStringList lines;  // the page, or the slip's lines
    ReprintSums sums;
    int missingProducts = 0;  // items whose product is gone (no name line)
    std::optional<AppError> error;
    // The slip file's bytes: every line ended by CR LF, in the slip code page.
    QByteArray bytes() const;
};

// The running sums grow by one line, re-rated. A pack size of 0 throws.
void addToReprintSums(ReprintSums& sums, const ReprintLine& line, Rate tenderRate);

// A copy shows the discount the sale stored: its percent and the amount
// that percent gives on the total, as the sale worked it out, in place of
// the sum of the lines' rounded discounts. A document without tender rows
// keeps the lines' sum.
void storedDiscount(ReprintSums& sums, const ReprintDocument& doc);

// The total, the discount lines (when there is a discount) and the VAT line
// with its label, in a width, appended to the lines. A discount on a total
// of 0 throws after the total line.
void appendReprintTotals(QStringList& lines, const ReprintSums& sums, int width, const QString& vatLabel, int vatField);

// One copy of an electronic payment's slip (copy 1 the merchant's, 2 the
// customer's), without a paper cut; the card number shows its last four
// digits only.
QStringList reprintCardCopy(const ReprintDocument& doc, const ReprintTender& tender, int copy, const SlipSettings& s,
                            const ReprintOptions& o, int width = 40);

// The 40-column tender lines of a document (tendered amounts as stored), the
// lines of its exchange-rate block and the change line of the last tender
// that gave change (empty when none did).
struct ReprintTenderBlock {
    QStringList tenders;
    QStringList rates;
    Money change;
    QString changeLine;
};
ReprintTenderBlock reprintTenderBlock(const ReprintDocument& doc);

// The name a line prints: the product's name, and a script's number in
// brackets after scriptOpen (" [", or " Rx#[" on the 32-column page and
// slip); empty for a line whose product is gone.
QString reprintLineName(const ReprintLine& line, const QString& scriptOpen = QStringLiteral(" ["));

// The title of the document: its type's description, or the account words.
QString reprintTitle(const ReprintDocument& doc);

ReprintResult PreviewInvoice(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate);
ReprintResult PreviewInvoice_32Cols(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate);
ReprintResult WriteReprintINV(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate);
ReprintResult WriteReprintINV_32Cols(const ReprintDocument& doc, const SlipSettings& s, const ReprintOptions& o, Rate tenderRate);

}  // namespace qm::documents
