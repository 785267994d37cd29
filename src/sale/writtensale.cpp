/*
 * Turns a written sale into the document for its till slip. The lines give the goods and their
 * sum, then the tenders give the payment details, and the discount and net total come last because
 * they need both.
 */
#include "sale/writtensale.h"

#include "documents/sliptext.h"
#include "documents/transactiontotals.h"

namespace qm::pos {

QList<Money> WrittenSale::lineTaxRates() const
{
    QList<Money> rates;
    rates.reserve(lines.size());
    for (const WrittenLine& l : lines) rates << l.taxRate;
    return rates;
}

documents::TillDocument tillDocumentOf(const WrittenSale& sale)
{
    documents::TillDocument doc;
    doc.transNo = sale.transNo;
    doc.userFullName = sale.userFullName;
    doc.tillNo = sale.tillNo;
    doc.printedAt = sale.writtenAt;
    for (const WrittenLine& w : sale.lines) {
        // Stands before the product test so that a row without a product can still give its script
        // number; the last one that is not 0 counts.
        if (w.line.scriptNo != 0) doc.scriptNo = w.line.scriptNo;
        // A row without a product is no line of goods.
        if (w.line.productCode == 0) continue;
        documents::SlipLine l;
        l.productCode = QString::number(w.line.productCode);
        l.name = w.productName;
        l.quantity = w.line.quantity;
        l.quantityText = documents::slip::plainNumber(l.quantity);
        l.sellingPrice = w.line.price;
        l.packSize = w.line.packSize;
        l.taxRate = w.taxRate;
        l.taxStatus = w.taxStatus;
        doc.sum += w.storedTotal;
        doc.lines << l;
    }
    QVector<documents::TenderRow> rows;
    Money baseTotals;
    for (const WrittenTender& t : sale.tenders) {
        const documents::TenderRow row{t.name, t.amount, t.change, t.rate};
        // The first tender alone gives the heading its name, rate and discount, so a sale without
        // tenders gets no discount. A rate of 0 is shown as 1 here but stays 0 in its row.
        if (rows.isEmpty()) {
            doc.tenderName = t.name;
            doc.rate = t.rate.isZero() ? Rate(1) : t.rate;
            doc.discountPercent = sale.discountPercent;
            doc.revmaxText = sale.fiscalReference;
        }
        rows << row;
        baseTotals += t.baseTotal;
        doc.tendered += t.amount;
        doc.change += t.change;
        // With several cards the last one with a reference is kept.
        if (t.card && !t.card->reference.isEmpty()) {
            documents::CardDetails c = *t.card;
            c.approvedAmount = documents::slip::longMoney(t.amount);
            doc.card = c;
        }
    }
    // A single tender is already told by the heading fields.
    if (rows.size() > 1) doc.tenders = rows;
    if (doc.lines.isEmpty()) {
        doc.accAmountPaid = baseTotals;
        doc.sum = Money();
    }
    doc.discount = documents::discountOf(doc.discountPercent.value_or(Money()), doc.sum);
    doc.netTotal = doc.sum - doc.discount;
    return doc;
}

}  // namespace qm::pos
