#pragma once
// A sale as the save wrote it: its header, its lines and its tenders as
// typed values. Everything printed or sent after the commit (the text slip,
// the fiscal printer's receipt and the fiscal device's request) reads this
// one value, so they all show the sale exactly as it was stored.

#include "core/money.h"
#include "documents/tilldocument.h"
#include "sale/saleline.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>

namespace qm::pos {

// One stored line: the basket line with what the save looked up and worked
// out for it.
struct WrittenLine {
    SaleLine line;
    QString productName;   // the product's own name, as the slip prints it
    Money exactTotal;      // price x quantity / pack size, not rounded
    Money storedTotal;     // to the cent, the last line taking the rounding
    Money storedDiscount;  // its share of the sale's discount, to the cent
    Money cost;            // cost x quantity / pack size
    Money taxRate;         // percent; 0 when the tax code is unknown
    QString taxStatus = QStringLiteral("NV");  // the tax code's category letters
    QString fiscalCode;    // the tax code's letter on the fiscal printer
};

// One stored tender record.
struct WrittenTender {
    int tender = 0;
    QString name;          // the tender's name
    Rate rate = Rate(1);
    Money amount;          // tendered, in the tender's currency
    Money change;          // given back, in the tender's currency
    Money baseTotal;       // the part of the sale it pays, base currency
    QString ref;
    std::optional<documents::CardDetails> card;  // as the record keeps it
};

struct WrittenSale {
    qint64 transNo = 0;
    qint64 docNo = 0;
    int tranType = 0;            // the sale's type (the tender, or the account or lay-by sale type)
    int tillNo = 0;
    int userId = 0;
    QString userFullName;
    QDateTime writtenAt;         // to the second
    documents::AccountHolder holder;
    Money discountPercent;
    Money salesTotal;            // the lines' total before discount
    Money vat;                   // VAT contained in the lines' totals
    Money discount;
    Money cost;
    QVector<WrittenLine> lines;      // in basket order
    QVector<WrittenTender> tenders;  // in the order taken
    Money amountTendered;        // the amount tendered box as the sale was saved, in the tender's currency
    QString fiscalReference;     // the fiscal device's answer, once it has registered the sale

    // The script the sale pays for: the last line's (0: none).
    int lastScriptNo() const { return lines.isEmpty() ? 0 : lines.last().line.scriptNo; }
    // The VAT percent of each line, in basket order.
    QList<Money> lineTaxRates() const;
};

// The sale as the slip writers take it, as stored: lines with their product
// names and tax codes, the tenders (several make the split-tender list), the
// card, the discount and the fiscal device's answer. What the record does
// not keep (the party as the screen names it, the balance before the sale,
// the delivery address, the highest tax rate) is left for the caller.
documents::TillDocument tillDocumentOf(const WrittenSale& sale);

}  // namespace qm::pos
