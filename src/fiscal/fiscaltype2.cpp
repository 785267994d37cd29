/*
 * Maps the shared printer operations onto the type 2 library, which has one open, one close and
 * one text member for fiscal and non-fiscal receipts alike; the first argument of the open tells
 * them apart. Amounts, prices and percents arrive as texts and are converted to numbers before
 * they are sent. An operation with no code to give answers an empty optional, which callers must
 * not take for a code of 0.
 */
#include "fiscal/fiscaltype2.h"

#include "core/apperror.h"
#include "core/money.h"
#include "fiscal/fiscalconvert.h"

namespace qm::fiscal {

namespace {
const QString kType2PrintText = QStringLiteral("PrintText");

// The eleven values are matched by position, so the empty ones must stay in place. Kind 2 opens a
// fiscal receipt and kind 1 a non-fiscal one.
QVariantList openArgs(int kind, const QString& op, const QString& docNo, const ReceiptContext& c)
{
    return {kind, 0, op, docNo, QString(), c.vatRegNo, QString(), c.branchCity, c.branchStreet, QStringLiteral("MOL"), QString()};
}
}  // namespace

ConnectOutcome FiscalPrinterType2::connect(int port, int baud)
{
    ConnectOutcome o;
    o.code = call(QStringLiteral("Connect"), {port, baud, 0, 1, 0, QString()});
    // Only a positive code is a failure: 5 closes the connection and sets the text, while 0 or -1
    // goes on to PostConnect. The outcome keeps the code of Connect in both cases.
    if (*o.code > 0) {
        o.failure = QStringLiteral("Failed to init connection with printer: ");
        call(QStringLiteral("Close"));
    } else {
        // A negative answer counts as connected.
        call(QStringLiteral("PostConnect"), {1});
    }
    return o;
}

std::optional<int> FiscalPrinterType2::disconnect()
{
    call(QStringLiteral("Close"));
    return std::nullopt;
}

std::optional<int> FiscalPrinterType2::openFiscal(const QString&, const QString&, bool isForex, const ReceiptContext& c)
{
    // Both currency properties are set before the receipt opens, with the same numbers that pay
    // sends: 2 for forex, 1 otherwise.
    if (c.versionId == 2) {
        const int currency = isForex ? 2 : 1;
        call(QStringLiteral("CurrencyID"), {currency});
        call(QStringLiteral("PLUCurrencyID"), {currency});
    }
    return call(QStringLiteral("OpenReceipt"), openArgs(2, QStringLiteral("1"), QString::number(c.docNo), c));
}

std::optional<int> FiscalPrinterType2::openNonFiscal(const QString& fiscalUser, const QString&, const ReceiptContext& c)
{
    return call(QStringLiteral("OpenReceipt"), openArgs(1, fiscalUser, QStringLiteral("0"), c));
}

std::optional<int> FiscalPrinterType2::printFiscalText(QString& text)
{
    return call(kType2PrintText, {text, QString(), 0});
}

std::optional<int> FiscalPrinterType2::printNonFiscalText(QString& text)
{
    return call(kType2PrintText, {text, QString(), 0});
}

std::optional<int> FiscalPrinterType2::sell(QString&, QString& secondText, QString& taxGroup, const QString& price,
                                            const QString& quantity, const QString&, const QString&, bool)
{
    if (taxGroup.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0) taxGroup = QStringLiteral("1");
    else if (taxGroup.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0) taxGroup = QStringLiteral("2");
    // A text that does not parse as a quantity throws here, before anything of this sale reaches
    // the printer.
    const auto qty = Quantity::parse(quantity.trimmed());
    if (!qty) throw AppError::typeMismatch();
    const QString qtyText = qty->toString(4);
    return call(QStringLiteral("Sale"), {QStringLiteral("1"), secondText, convert::number(price), convert::number(qtyText),
                                         convert::whole(taxGroup)});
}

std::optional<int> FiscalPrinterType2::subtotal(const QString&, const QString& percent)
{
    const double p = convert::number(percent);
    // With no discount there is nothing to send, so no call is made and no code comes back.
    if (p == 0.0) return std::nullopt;
    return call(QStringLiteral("SubtotalDiscount"), {2, p});
}

std::optional<int> FiscalPrinterType2::pay(QString&, const QString& amount, QString& changeText, QString& tenderText, bool isForex)
{
    // The caller's change and tender texts are replaced, and the 1 is also sent as the last number
    // of the payment.
    changeText = QStringLiteral("1");
    tenderText = isForex ? QStringLiteral("USD") : QStringLiteral("ZWL");
    const int currency = isForex ? 2 : 1;
    return call(QStringLiteral("Payment"), {currency, tenderText, convert::number(amount), convert::number(changeText)});
}

std::optional<int> FiscalPrinterType2::closeFiscal()
{
    return call(QStringLiteral("CloseReceipt"));
}

std::optional<int> FiscalPrinterType2::closeNonFiscal()
{
    return call(QStringLiteral("CloseReceipt"));
}

std::optional<int> FiscalPrinterType2::cancelFiscal()
{
    return call(QStringLiteral("CancelReceipt"));
}

std::optional<int> FiscalPrinterType2::feed(const QString& count)
{
    std::optional<int> code;
    const int n = convert::whole(count);
    // Each call prints one empty line, so a count of 3 makes three calls and returns the code of
    // the third. A count of 0 or less prints nothing and gives no code.
    for (int i = 0; i < n; ++i) code = call(kType2PrintText, {QString(), QString(), 0});
    return code;
}

std::optional<int> FiscalPrinterType2::separator(const QString&)
{
    return call(kType2PrintText, {QString(40, QLatin1Char('-')), QString(), 0});
}

std::optional<int> FiscalPrinterType2::dailyReport(const QString& option, const QString& text2, const QString& text3)
{
    // An X report needs option 2 with both texts empty; option 2 with either text filled, or
    // another option, runs the Z report.
    if (option == QLatin1String("2") && text2.isEmpty() && text3.isEmpty()) return call(QStringLiteral("XReport"));
    return call(QStringLiteral("ZReport"));
}

}  // namespace qm::fiscal
