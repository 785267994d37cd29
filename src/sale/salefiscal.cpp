/*
 * Gathers a written sale or payment and the sale screen's state into the values that the fiscal
 * receipt and the fiscal device take. The receipt builders read numbers and lines from the written
 * document but party and tender from the screen, so the screen must still hold that sale when they
 * run. For the device, a document is built first and handed to registerWithFiscalDevice, which
 * runs the device cycle and puts its results back on the screen.
 */
#include "sale/salefiscal.h"

#include "core/dbconnection.h"
#include "core/apperror.h"
#include "core/session.h"
#include "core/messages.h"
#include "documents/carddetails.h"
#include "documents/documentloader.h"
#include "fiscal/fiscalcopy.h"
#include "sale/salesave.h"
#include "sale/salesscreen.h"

namespace qm::pos {

namespace {

// Text that holds no number counts as zero here, so an empty box does not stop the receipt.
Money moneyOf(const QString& text)
{
    return Money::parse(text.trimmed()).value_or(Money());
}

// The index is checked at both ends because it may be negative or lie past the end of the list;
// either gives an empty name.
QString chosenTender(const SaleState& s)
{
    return s.tenderIndex >= 0 && s.tenderIndex < s.tenders.size() ? s.tenders.at(s.tenderIndex) : QString();
}

documents::AccountHolder debtorHolder(DbConnection& db, int accountId)
{
    documents::AccountHolder h;
    // Account 0 means no debtor: the holder stays blank and no query is run. An account without a
    // row ends blank too.
    if (accountId == 0) return h;
    if (const auto d = db.firstRow(QStringLiteral("SELECT TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY FROM DEBTORS WHERE ACCOUNTID = ?"),
                                   {accountId}))
        h = {d->value(0).toString(), d->value(1).toString(), d->value(2).toString(),
             d->value(3).toString(), d->value(4).toString(), d->value(5).toString()};
    return h;
}

std::optional<documents::CardDetails> cardOf(DbConnection& db, const SaleState& s)
{
    // Without an EFT response there was no card answer to read, so the receipt gets no card part.
    if (s.eftResponse.isEmpty()) return std::nullopt;
    return documents::cardDetailsOf(db, documents::EftTexts{s.eftTenderId, s.eftRequest, s.eftResponse});
}

}  // namespace

QVector<fiscal::FiscalSaleLine> fiscalLinesOf(const WrittenSale& sale)
{
    QVector<fiscal::FiscalSaleLine> lines;
    lines.reserve(sale.lines.size());
    // The tax rate and fiscal code come from the written line, the other values from the basket
    // line inside it.
    for (const WrittenLine& w : sale.lines)
        lines << fiscal::FiscalSaleLine{QString::number(w.line.productCode), w.line.description, w.line.quantity, w.line.price,
                                        w.line.packSize, w.taxRate, w.fiscalCode};
    return lines;
}

fiscal::FiscalSale fiscalSaleOf(DbConnection& db, const SalesScreen& screen, const WrittenSale& sale)
{
    const SaleState& s = screen.state();
    fiscal::FiscalSale f;
    f.transNo = sale.transNo;
    f.docNo = sale.docNo;
    f.scriptNo = sale.lastScriptNo();
    f.userFullName = session().user.fullName;
    f.tillNo = sale.tillNo;
    f.lines = fiscalLinesOf(sale);
    f.accountNo = s.party.accountNo;
    f.holder = debtorHolder(db, s.party.accountId);
    f.corporateMember = s.party.corporateMember;
    f.delivery = {s.delivery.surname, s.delivery.street, s.delivery.area, s.delivery.city};
    f.sum = s.totals.sum;
    f.discount = s.totals.discount;
    f.discountPercentText = s.totals.discountPercentText;
    f.currentBalance = moneyOf(s.party.currentBalance);
    f.tenderName = chosenTender(s);
    f.isForex = screen.isForexTender();
    f.tendered = moneyOf(s.tendered);
    // The rate typed in the box wins; the stored tender rate serves when the box holds no number.
    if (const auto r = Rate::parse(s.tenderExchange.trimmed())) f.tenderExchange = *r;
    else f.tenderExchange = s.tenderExchangeRate;
    f.change = s.totals.change;
    if (s.totals.otherChangeInTender) f.otherChange = s.totals.otherChangeInTender->amount;
    f.amountTendered = sale.amountTendered;
    for (const SplitTender& t : s.splitTenders) f.tenders << documents::TenderRow{t.tender, t.amount, t.change, t.rate};
    f.card = cardOf(db, s);
    return f;
}

fiscal::FiscalPayment fiscalPaymentOf(DbConnection& db, const SalesScreen& screen, const WrittenPayment& payment)
{
    const SaleState& s = screen.state();
    fiscal::FiscalPayment p;
    p.transNo = payment.transNo;
    p.docNo = payment.docNo;
    p.userFullName = session().user.fullName;
    // The till number comes from the session here, whereas a sale's receipt takes it from the
    // written sale.
    p.tillNo = session().tillNo;
    p.accountNo = s.party.accountNo;
    p.holder = debtorHolder(db, s.party.accountId);
    p.amountPaid = moneyOf(s.accAmountPaid);
    p.currentBalance = moneyOf(s.party.currentBalance);
    p.tenderName = chosenTender(s);
    p.tendered = moneyOf(s.tendered);
    p.card = cardOf(db, s);
    return p;
}

fiscal::DeviceDocument deviceDocumentOf(const SalesScreen& screen, const WrittenSale& sale, Rate rate)
{
    QList<SaleLine> lines;
    lines.reserve(sale.lines.size());
    for (const WrittenLine& w : sale.lines) lines << w.line;
    // The tax rates travel in a list of their own and are paired with the lines by index, so both
    // must keep the order of sale.lines.
    return deviceDocumentOf(screen, sale.transNo, rate, true, lines, sale.lineTaxRates());
}

fiscal::DeviceDocument deviceDocumentOf(const SalesScreen& screen, qint64 transNo, Rate rate, bool isSale,
                                        const QList<SaleLine>& lines, const QList<Money>& lineTaxRates)
{
    const SaleState& s = screen.state();
    fiscal::DeviceDocument d;
    d.isSale = isSale;
    d.transNo = transNo;
    d.rate = rate;
    d.forexTender = screen.isForexTender();
    d.branchName = session().branch.name;
    d.onAccount = s.party.hasAccountOrLayby();
    d.customerName = s.party.debtorName;
    d.vatRegNo = s.party.vatRegNo;
    d.customerAddress = s.party.debtorAddress;
    d.customerPhone = s.party.customerPhoneNo;
    d.tinNo = s.party.tinNo;
    if (!isSale) d.returnTransId = s.returnTransId;
    // A return's prices and refunds already carry the sale's discount: it is
    // not taken off them a second time.
    if (isSale) d.discountPercent = Money::parse(s.totals.discountPercentText.trimmed()).value_or(Money());
    for (int i = 0; i < lines.size(); ++i) {
        const SaleLine& l = lines.at(i);
        // With fewer rates than lines, value(i) gives a zero rate instead of reading past the end.
        // Only a return passes a refund, because its price and quantity need not give that amount
        // exactly.
        d.lines << fiscal::DeviceLine{QString::number(l.productCode), l.description, l.quantity, l.packSize, l.price, lineTaxRates.value(i),
                                      isSale ? std::nullopt : l.refund};
    }
    return d;
}

std::optional<QString> registerWithFiscalDevice(DbConnection& db, SalesScreen& screen, const fiscal::DeviceDocument& doc)
{
    SaleState& s = screen.state();
    // The cycle works on a copy of the screen's boxes, declared outside the try so that it
    // outlives a failure. The values are given by position.
    fiscal::DeviceBoxes boxes{s.revmax, s.revmaxShown, s.revMaxDeviceId, s.fiscalDay, s.zimraInvoiceNo, s.zimraReceiptNo};
    std::optional<QString> reference;
    try {
        reference = fiscal::RunRevMaxCycle(db, fiscal::currentSettings(), doc, boxes);
    } catch (const AppError& e) {
        // The error stops here and goes no further, since the document is already saved; reference
        // stays empty.
        showStandardError(e);
    }
    // Copied back after a failure as well, so the screen shows whatever the cycle had set before
    // it stopped.
    s.revmax = boxes.revmax;
    s.revmaxShown = boxes.revmaxShown;
    s.revMaxDeviceId = boxes.deviceId;
    s.fiscalDay = boxes.fiscalDay;
    s.zimraInvoiceNo = boxes.invoiceNo;
    s.zimraReceiptNo = boxes.receiptNo;
    return reference;
}

}  // namespace qm::pos
