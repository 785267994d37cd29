/*
 * Turns the printer operations shared by the driver types into named calls on the type 1 library.
 * Each operation builds a positional argument list, adds empty texts where the library has
 * outputs, and hands back the library's code unjudged; only connecting acts on the codes itself. A
 * receipt is opened, filled with texts, sales, a subtotal and payments, then closed or cancelled,
 * and the caller must keep that order because no operation here checks it.
 */
#include "fiscal/fiscaltype1.h"

#include "fiscal/fiscalconvert.h"

namespace qm::fiscal {

namespace {
QVariantList outTexts(int n)
{
    return QVariantList(n, QString());
}
// Outputs follow the inputs in one list, so three inputs with two outputs make five arguments.
QVariantList with(QVariantList args, int outputs)
{
    args.append(outTexts(outputs));
    return args;
}
}  // namespace

ConnectOutcome FiscalPrinterType1::connect(int port, int baud)
{
    ConnectOutcome o;
    o.code = call(QStringLiteral("Connect"), {port, baud, 0, 0, 2000});
    if (*o.code != 0) {
        o.failure = QStringLiteral("Failed to init connection with printer: ");
        return o;
    }
    o.code = call(QStringLiteral("Open"));
    if (*o.code != 0) {
        o.failure = QStringLiteral("Failed to connect to printer: ");
        return o;
    }
    QVariantList info = outTexts(5);
    o.code = callOut(QStringLiteral("GetDiagnosticInfo"), info);
    // Only this failure closes the port, since Connect and Open have both succeeded by now. The
    // answer of ClosePort is dropped and the diagnostic code stays in the outcome.
    if (*o.code != 0) {
        call(QStringLiteral("ClosePort"));
        o.failure = QStringLiteral("Failed to get diagnostic information: ");
    }
    return o;
}

std::optional<int> FiscalPrinterType1::disconnect()
{
    return call(QStringLiteral("ClosePort"));
}

std::optional<int> FiscalPrinterType1::openFiscal(const QString& password, const QString& till, bool, const ReceiptContext&)
{
    return call(QStringLiteral("OpenFiscalReceipt"), with({QStringLiteral("1"), password, till}, 2));
}

std::optional<int> FiscalPrinterType1::openNonFiscal(const QString&, const QString&, const ReceiptContext&)
{
    return call(QStringLiteral("OpenNonFiscalReceipt"), outTexts(2));
}

std::optional<int> FiscalPrinterType1::printFiscalText(QString& text)
{
    // An empty line goes out as one blank, and since the text is a reference the caller sees the
    // blank too.
    if (text.isEmpty()) text = QStringLiteral(" ");
    return call(QStringLiteral("PrintFiscalText"), {text});
}

std::optional<int> FiscalPrinterType1::printNonFiscalText(QString& text)
{
    if (text.isEmpty()) text = QStringLiteral(" ");
    return call(QStringLiteral("PrintNonFiscalText"), {text});
}

std::optional<int> FiscalPrinterType1::sell(QString& firstText, QString& secondText, QString& taxGroup, const QString& price,
                                            const QString& quantity, const QString& sign, const QString& discountPercent, bool)
{
    if (secondText.isEmpty()) secondText = QStringLiteral(" ");
    // The discount picks the member: a percent that converts to 0 sends Sale with six arguments,
    // while 10 sends SaleWithDiscount with the percent as a seventh.
    if (convert::number(discountPercent) != 0.0)
        return call(QStringLiteral("SaleWithDiscount"), {firstText, secondText, taxGroup, price, quantity, sign, discountPercent});
    return call(QStringLiteral("Sale"), {firstText, secondText, taxGroup, price, quantity, sign});
}

std::optional<int> FiscalPrinterType1::subtotal(const QString& amount, const QString&)
{
    // The type-1 library takes the receipt's discount through its lines; the
    // subtotal carries the amount only.
    return call(QStringLiteral("Subtotal"), with({QStringLiteral("1"), QStringLiteral("1"), amount}, 6));
}

std::optional<int> FiscalPrinterType1::pay(QString& paymentMode, const QString& amount, QString& changeText, QString& tenderText,
                                           bool isForex)
{
    // Whatever mode the caller passed is overwritten with the letter that is sent. In the call the
    // tender text goes before the change text, the reverse of the parameter order here.
    paymentMode = isForex ? QStringLiteral("N") : QStringLiteral("P");
    return call(QStringLiteral("Payment"), {paymentMode, amount, tenderText, changeText});
}

std::optional<int> FiscalPrinterType1::closeFiscal()
{
    return call(QStringLiteral("CloseFiscalReceipt"), outTexts(2));
}

std::optional<int> FiscalPrinterType1::closeNonFiscal()
{
    return call(QStringLiteral("CloseNonFiscalReceipt"), outTexts(2));
}

std::optional<int> FiscalPrinterType1::cancelFiscal()
{
    return call(QStringLiteral("CancelFiscalReceipt"));
}

std::optional<int> FiscalPrinterType1::feed(const QString& count)
{
    return call(QStringLiteral("PaperFeed"), {count});
}

std::optional<int> FiscalPrinterType1::separator(const QString& kind)
{
    return call(QStringLiteral("Separator"), {kind});
}

std::optional<int> FiscalPrinterType1::dailyReport(const QString& option, const QString& text2, const QString& text3)
{
    return call(QStringLiteral("DailyReport"), with({option, text2, text3}, 7));
}

// Returns a plain int because a code comes back from each call; FiscalUsers counts 0 as success
// and stores the new password only then.
int FiscalPrinterType1::changeOperatorPassword(const QString& fiscalUserId, const QString& oldPassword, const QString& newPassword)
{
    return call(QStringLiteral("ChangeOperatorPassword"), {fiscalUserId, oldPassword, newPassword});
}

int FiscalPrinterType1::createOperator(const QString& fiscalUserId, const QString& password, const QString& name)
{
    return call(QStringLiteral("CreateOperator"), {fiscalUserId, password, name});
}

}  // namespace qm::fiscal
