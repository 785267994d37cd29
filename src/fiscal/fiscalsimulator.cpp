/*
 * Stands in for the printers behind all three driver types, with one simulated device per port.
 * call() writes each library call to the device's log, returns a scripted failure if one is
 * queued, and otherwise hands over to apply(). There the type and member name are looked up as a
 * common operation, which checks and changes the device's connection, receipt, operators and day
 * counters. Devices keep their state between calls until reset(), so a sequence of calls behaves
 * like one session on the printer.
 */
#include "fiscal/fiscalsimulator.h"

#include <QHash>
#include <QRegularExpression>

namespace qm::fiscal {

namespace {

// What a library member does on the device, whatever the driver type calls it.
enum class Op {
    // OpenEither and CloseEither serve type 2, which has a single open and a single close for both
    // kinds of receipt. Subtotal only checks the state, while Discount changes the receipt's
    // total.
    Connect, Open, Diagnostics, Disconnect, PostConnect, SetProperty, OpenFiscal, OpenNonFiscal, OpenEither, Text, Sell,
    Subtotal, Discount, Pay, CloseFiscal, CloseNonFiscal, CloseEither, Feed, Separator, DailyReport, XReport, ZReport,
    CancelFiscal, ChangePassword, CreateOperator
};

// Keys join the driver type and the member name, because the types share names with different
// argument orders: "1:Payment", "2:Payment" and "3:Payment" each hold the amount in another place.
// A member missing from the table is answered with UnknownMember, so a new driver call needs an
// entry here.
const QHash<QString, Op>& members()
{
    static const QHash<QString, Op> m{
        // Type 1.
        {QStringLiteral("1:Connect"), Op::Connect},
        {QStringLiteral("1:Open"), Op::Open},
        {QStringLiteral("1:GetDiagnosticInfo"), Op::Diagnostics},
        {QStringLiteral("1:ClosePort"), Op::Disconnect},
        {QStringLiteral("1:OpenFiscalReceipt"), Op::OpenFiscal},
        {QStringLiteral("1:OpenNonFiscalReceipt"), Op::OpenNonFiscal},
        {QStringLiteral("1:PrintFiscalText"), Op::Text},
        {QStringLiteral("1:PrintNonFiscalText"), Op::Text},
        {QStringLiteral("1:Sale"), Op::Sell},
        {QStringLiteral("1:SaleWithDiscount"), Op::Sell},
        {QStringLiteral("1:Subtotal"), Op::Subtotal},
        {QStringLiteral("1:Payment"), Op::Pay},
        {QStringLiteral("1:CloseFiscalReceipt"), Op::CloseFiscal},
        {QStringLiteral("1:CloseNonFiscalReceipt"), Op::CloseNonFiscal},
        {QStringLiteral("1:PaperFeed"), Op::Feed},
        {QStringLiteral("1:Separator"), Op::Separator},
        {QStringLiteral("1:DailyReport"), Op::DailyReport},
        {QStringLiteral("1:CancelFiscalReceipt"), Op::CancelFiscal},
        {QStringLiteral("1:ChangeOperatorPassword"), Op::ChangePassword},
        {QStringLiteral("1:CreateOperator"), Op::CreateOperator},
        // Type 2.
        {QStringLiteral("2:Connect"), Op::Connect},
        {QStringLiteral("2:PostConnect"), Op::PostConnect},
        {QStringLiteral("2:Close"), Op::Disconnect},
        {QStringLiteral("2:CurrencyID"), Op::SetProperty},
        {QStringLiteral("2:PLUCurrencyID"), Op::SetProperty},
        {QStringLiteral("2:OpenReceipt"), Op::OpenEither},
        {QStringLiteral("2:PrintText"), Op::Text},
        {QStringLiteral("2:Sale"), Op::Sell},
        {QStringLiteral("2:SubtotalDiscount"), Op::Discount},
        {QStringLiteral("2:Payment"), Op::Pay},
        {QStringLiteral("2:CloseReceipt"), Op::CloseEither},
        {QStringLiteral("2:XReport"), Op::XReport},
        {QStringLiteral("2:ZReport"), Op::ZReport},
        {QStringLiteral("2:CancelReceipt"), Op::CancelFiscal},
        // Type 3.
        {QStringLiteral("3:SetUp"), Op::Connect},
        {QStringLiteral("3:OpenFiscalBon"), Op::OpenFiscal},
        {QStringLiteral("3:OpenBon"), Op::OpenNonFiscal},
        {QStringLiteral("3:SellFree"), Op::Sell},
        {QStringLiteral("3:AddDiscount"), Op::Discount},
        {QStringLiteral("3:Payment"), Op::Pay},
        {QStringLiteral("3:PrintText"), Op::Text},
        {QStringLiteral("3:LineFeed"), Op::Feed},
        {QStringLiteral("3:ReportDaily"), Op::DailyReport},
        {QStringLiteral("3:CloseFiscalBon"), Op::CloseFiscal},
        {QStringLiteral("3:CloseBon"), Op::CloseNonFiscal},
        {QStringLiteral("3:CloseSerialPort"), Op::Disconnect},
        {QStringLiteral("3:CancelBon"), Op::CancelFiscal},
    };
    return m;
}

// Doubles are logged with at most four decimals and no trailing zeros, so 2.5 shows as "2.5" and
// 3.0 as "3". This keeps log lines stable for comparison.
QString argText(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'f', 4).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return v.toString();
}

// Accepts amounts as doubles or as text, since the driver types pass both. Text that does not
// parse counts as zero and raises no error.
Money number(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) return Money::fromDouble(v.toDouble());
    return Money::parse(v.toString().trimmed()).value_or(Money());
}

}  // namespace

// Creates the device on first use, so no port has to be set up beforehand. The reference must not
// be kept across reset(), which removes the device.
FiscalSimulator::Device& FiscalSimulator::device(int port)
{
    auto it = m_devices.find(port);
    if (it == m_devices.end()) {
        it = m_devices.insert(port, Device());
        it->port = port;
    }
    return *it;
}

// Looks without creating: a port that was never used gives nullptr and stays absent.
const FiscalSimulator::Device* FiscalSimulator::find(int port) const
{
    auto it = m_devices.constFind(port);
    return it == m_devices.constEnd() ? nullptr : &*it;
}

// Drops the devices whole, including their logs, operators, counters and any failures still
// queued.
void FiscalSimulator::reset()
{
    m_devices.clear();
}

// Queues one outcome per coming call of the member, with Ok meaning that the call runs normally. A
// skip of 2 lets two calls through and makes the third return the code. Further calls to failOn
// add behind what is already queued.
void FiscalSimulator::failOn(int port, const QString& member, int code, int skip)
{
    QList<int>& codes = device(port).failures[member];
    for (int i = 0; i < skip; ++i) codes << Ok;
    codes << code;
}

// One instance for the whole process, so state left by one user is seen by the next unless reset()
// is called between them.
FiscalSimulator& FiscalSimulator::shared()
{
    static FiscalSimulator s;
    return s;
}

int FiscalSimulator::call(int port, int type, const QString& member, QVariantList& args)
{
    Device& d = device(port);
    QStringList shown;
    for (const QVariant& a : args) shown << argText(a);
    // Logged before anything can fail, so refused and unknown calls appear too, and the arguments
    // are shown as passed in, before any output values overwrite them.
    d.log << member + QLatin1Char('(') + shown.join(QLatin1Char('|')) + QLatin1Char(')');
    auto f = d.failures.find(member);
    if (f != d.failures.end() && !f->isEmpty()) {
        // The entry is used up even when it is Ok. A failure code returns before apply(), so the
        // device's state stays as it was.
        const int code = f->takeFirst();
        if (code != Ok) return code;
    }
    return apply(d, type, member, args);
}

int FiscalSimulator::apply(Device& d, int type, const QString& member, QVariantList& args)
{
    const auto op = members().constFind(QString::number(type) + QLatin1Char(':') + member);
    if (op == members().constEnd()) return UnknownMember;
    // An argument the driver did not pass reads as an invalid QVariant, which avoids an index past
    // the end of the list.
    const auto arg = [&](int i) { return i < args.size() ? args.at(i) : QVariant(); };
    // Checks the connection first, then that no receipt is open, then the password. An operator
    // the device does not know is let in; only a known one with a different password is refused.
    // The printed text is cleared here and not at the close, so a finished receipt can still be
    // read until the next one opens.
    const auto openReceipt = [&](Receipt kind, const QString& op, const QString& password) {
        if (!d.connected) return int(NotConnected);
        if (d.receipt != Receipt::None) return int(AlreadyOpen);
        auto known = d.operators.constFind(op);
        if (known != d.operators.constEnd() && *known != password) return int(WrongPassword);
        d.receipt = kind;
        d.operatorId = op;
        d.receiptTotal = Money();
        d.receiptPaid = Money();
        d.printed.clear();
        return int(Ok);
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// GCC's optimiser takes an optional's value behind its has-value test for unset (a known false positive).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    // Without a kind, either sort of open receipt will do. Callers return the result when it is
    // non-zero, which relies on Ok being 0.
    const auto needOpen = [&](std::optional<Receipt> kind) {
        if (!d.connected) return int(NotConnected);
        if (d.receipt == Receipt::None) return int(NotOpen);
        if (kind && d.receipt != *kind) return int(WrongKind);
        return int(Ok);
    };
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    switch (*op) {
    case Op::Connect:
        d.connected = true;
        return Ok;
    case Op::Open:
    case Op::PostConnect:
    case Op::SetProperty:
        return d.connected ? int(Ok) : int(NotConnected);
    case Op::Diagnostics:
        if (!d.connected) return NotConnected;
        // Output values go back through the argument list: the first becomes the serial text,
        // "SIM3" for port 3, and the rest are blanked.
        for (int i = 0; i < args.size(); ++i) args[i] = i == 0 ? QStringLiteral("SIM%1").arg(d.port) : QString();
        return Ok;
    case Op::Disconnect:
        // An open receipt survives the disconnect. After reconnecting, a new opening is answered
        // with AlreadyOpen until the old receipt is closed or cancelled.
        d.connected = false;
        return Ok;
    case Op::OpenFiscal:
        return openReceipt(Receipt::Fiscal, arg(0).toString(), arg(1).toString());
    case Op::OpenNonFiscal:
        return openReceipt(Receipt::NonFiscal, type == 3 ? arg(0).toString() : QString(), arg(1).toString());
    case Op::OpenEither:
        // Type 2 passes the kind as its first argument: 2 opens a fiscal receipt and other values
        // a non-fiscal one.
        return openReceipt(arg(0).toInt() == 2 ? Receipt::Fiscal : Receipt::NonFiscal, arg(2).toString(), QString());
    case Op::Text:
        if (const int c = needOpen(std::nullopt)) return c;
        d.printed << arg(0).toString();
        return Ok;
    case Op::Sell: {
        if (const int c = needOpen(Receipt::Fiscal)) return c;
        Money price, qty, pct;
        // Price, quantity and percentage sit at different positions in each type. Type 1 has a
        // percentage only when more than six arguments arrive, and type 2 has none here, which
        // leaves it at zero.
        if (type == 1) { price = number(arg(3)); qty = number(arg(4)); pct = args.size() > 6 ? number(arg(6)) : Money(); }
        else if (type == 2) { price = number(arg(2)); qty = number(arg(3)); }
        else { price = number(arg(2)); qty = number(arg(3)); pct = number(arg(4)); }
        Money amount = price * qty;
        // The percentage is signed, so a discount is negative: 3 at 10.00 with -5 gives 30.00 -
        // 1.50 = 28.50.
        if (!pct.isZero()) amount += (amount * pct / 100).rounded(2);
        d.receiptTotal += amount.rounded(2);
        return Ok;
    }
    case Op::Subtotal:
        return needOpen(Receipt::Fiscal);
    case Op::Discount: {
        if (const int c = needOpen(Receipt::Fiscal)) return c;
        const Money pct = number(type == 2 ? arg(1) : arg(4));
        // Works on the total so far, so lines sold afterwards are not discounted: 200.00 with -10
        // becomes 180.00.
        d.receiptTotal += (d.receiptTotal * pct / 100).rounded(2);
        return Ok;
    }
    case Op::Pay: {
        if (const int c = needOpen(Receipt::Fiscal)) return c;
        // Payments add up, so a receipt can be paid in several parts.
        d.receiptPaid += number(type == 1 ? arg(1) : type == 2 ? arg(2) : arg(0));
        return Ok;
    }
    case Op::CloseEither:
    case Op::CloseFiscal:
    case Op::CloseNonFiscal: {
        const std::optional<Receipt> kind = *op == Op::CloseFiscal      ? std::optional(Receipt::Fiscal)
                                            : *op == Op::CloseNonFiscal ? std::optional(Receipt::NonFiscal)
                                                                        : std::nullopt;
        if (const int c = needOpen(kind)) return c;
        if (d.receipt == Receipt::Fiscal) {
            // Only a receipt with a value and no payment at all is refused; a part payment is
            // enough to close. The refused receipt stays open, so the driver can still pay or
            // cancel it.
            if (d.receiptPaid.isZero() && !d.receiptTotal.isZero()) return NotPaid;
            d.dayTotal += d.receiptTotal;
            ++d.fiscalReceipts;
        } else {
            ++d.nonFiscalReceipts;
        }
        d.receipt = Receipt::None;
        return Ok;
    }
    case Op::CancelFiscal:
        if (!d.connected) return NotConnected;
        if (d.receipt == Receipt::None) return NotOpen;
        // Ends either kind of receipt. The day total is untouched, because a receipt is added to
        // it only at a successful close.
        d.receipt = Receipt::None;
        ++d.cancelledReceipts;
        return Ok;
    case Op::Feed:
    case Op::Separator:
        return needOpen(std::nullopt);
    case Op::DailyReport:
    case Op::XReport:
    case Op::ZReport: {
        if (!d.connected) return NotConnected;
        if (d.receipt != Receipt::None) return AlreadyOpen;
        // The daily report's option reads differently by type: for type 1 the text "0" asks for
        // the Z report, for type 3 any non-zero number does.
        const bool z = *op == Op::ZReport || (*op == Op::DailyReport && (type == 1 ? arg(0).toString() == QLatin1String("0")
                                                                                    : arg(0).toInt() != 0));
        if (z) {
            ++d.zReports;
            // A Z report starts a new day by clearing the total and the fiscal receipt count. The
            // counts of non-fiscal and cancelled receipts run on, and an X report clears nothing.
            d.dayTotal = Money();
            d.fiscalReceipts = 0;
        } else {
            ++d.xReports;
        }
        return Ok;
    }
    case Op::ChangePassword: {
        if (!d.connected) return NotConnected;
        // The arguments are operator, current password and new password; the new one is stored
        // only when the current one matches.
        auto known = d.operators.find(arg(0).toString());
        if (known == d.operators.end()) return UnknownOperator;
        if (*known != arg(1).toString()) return WrongPassword;
        *known = arg(2).toString();
        return Ok;
    }
    case Op::CreateOperator:
        if (!d.connected) return NotConnected;
        // Creating an operator that already exists replaces its password without asking for the
        // old one.
        d.operators.insert(arg(0).toString(), arg(1).toString());
        return Ok;
    }
    // Each case above returns, so this is reached only by an Op that has no case yet.
    return UnknownMember;
}

}  // namespace qm::fiscal
