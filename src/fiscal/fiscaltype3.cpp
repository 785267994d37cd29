/*
 * Maps the shared printer operations onto the type 3 library's members. Texts that hold numbers
 * are converted just before each call, and the library's code is returned without being judged,
 * even on connecting. Fiscal and non-fiscal receipts have their own open and close members but
 * share one text member, so the receipt that is open decides where a line lands.
 */
#include "fiscal/fiscaltype3.h"

#include "fiscal/fiscalconvert.h"

namespace qm::fiscal {

namespace {
const QString kType3PrintText = QStringLiteral("PrintText");
}

ConnectOutcome FiscalPrinterType3::connect(int port, int baud)
{
    // The set-up's answer is kept but not judged: a port that does not answer
    // shows at the first call after it.
    ConnectOutcome o;
    o.code = call(QStringLiteral("SetUp"), {port, baud, 3, 1000});
    return o;
}

std::optional<int> FiscalPrinterType3::disconnect()
{
    call(QStringLiteral("CloseSerialPort"));
    return std::nullopt;
}

std::optional<int> FiscalPrinterType3::openFiscal(const QString& password, const QString&, bool, const ReceiptContext&)
{
    return call(QStringLiteral("OpenFiscalBon"), {QStringLiteral("1"), password, 0, 1});
}

std::optional<int> FiscalPrinterType3::openNonFiscal(const QString& fiscalUser, const QString& password, const ReceiptContext&)
{
    return call(QStringLiteral("OpenBon"), {fiscalUser, password});
}

std::optional<int> FiscalPrinterType3::printFiscalText(QString& text)
{
    return call(kType3PrintText, {text, 0});
}

std::optional<int> FiscalPrinterType3::printNonFiscalText(QString& text)
{
    return call(kType3PrintText, {text, 0});
}

// For printer 1 the tax group "1" becomes "3" in the caller's own string, so passing the same
// string to a second sale would add 2 again.
std::optional<int> FiscalPrinterType3::sell(QString&, QString& secondText, QString& taxGroup, const QString& price,
                                            const QString& quantity, const QString&, const QString& discountPercent, bool printer1)
{
    // Printer 1 numbers its tax groups two above the codes kept for them.
    if (printer1) taxGroup = QString::number(convert::whole(taxGroup) + 2);
    return call(QStringLiteral("SellFree"), {secondText, convert::whole(taxGroup), convert::number(price),
                                             convert::number(quantity), convert::number(discountPercent)});
}

std::optional<int> FiscalPrinterType3::subtotal(const QString&, const QString& percent)
{
    // The call is made even for a percent of 0, where type 2 makes none.
    return call(QStringLiteral("AddDiscount"), {0, 0, 0, 0, convert::number(percent)});
}

std::optional<int> FiscalPrinterType3::pay(QString&, const QString& amount, QString&, QString&, bool isForex)
{
    // Forex is 1 and the other currency 2 here, the reverse of the numbers type 2 sends.
    return call(QStringLiteral("Payment"), {convert::number(amount), isForex ? 1 : 2, 0});
}

std::optional<int> FiscalPrinterType3::closeFiscal()
{
    return call(QStringLiteral("CloseFiscalBon"));
}

std::optional<int> FiscalPrinterType3::closeNonFiscal()
{
    return call(QStringLiteral("CloseBon"));
}

std::optional<int> FiscalPrinterType3::cancelFiscal()
{
    return call(QStringLiteral("CancelBon"));
}

std::optional<int> FiscalPrinterType3::feed(const QString& count)
{
    std::optional<int> code;
    const int n = convert::whole(count);
    // One call feeds one line and the last code wins; a count of 0 or less makes no call and gives
    // no code.
    for (int i = 0; i < n; ++i) code = call(QStringLiteral("LineFeed"));
    return code;
}

std::optional<int> FiscalPrinterType3::separator(const QString&)
{
    return call(kType3PrintText, {QString(34, QLatin1Char('-')), 0});
}

std::optional<int> FiscalPrinterType3::dailyReport(const QString& option, const QString& text2, const QString& text3)
{
    // The first argument is 0 for the X report and 1 for the Z report, so option 2 with a text
    // filled in still runs the Z report.
    const bool x = option == QLatin1String("2") && text2.isEmpty() && text3.isEmpty();
    return call(QStringLiteral("ReportDaily"), {x ? 0 : 1, 0});
}

}  // namespace qm::fiscal
