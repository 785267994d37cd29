/*
 * Passes each of the till's printer operations to the driver object of the selected printer. The
 * printing functions go through onDriver, which finds the driver from FiscalLayer's selection and
 * turns an AppError into a message box. A connect has to come first, because it creates the driver
 * object that the later calls look up. What links the separate calls is the state in the single
 * FiscalLayer: the last code, the kind of receipt open, the connection and the selection. abandon
 * reads that state to free the printer after a document broke off.
 */
#include "fiscal/fiscallayer.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/money.h"
#include "fiscal/fiscalsimulator.h"
#include "fiscal/fiscaltype1.h"

#include <QSqlDatabase>

namespace qm::fiscal {

namespace {

const QString kNonFiscalError = QStringLiteral("Non-Fiscal Printer Error");
const QString kFiscalPrinterError = QStringLiteral("Fiscal Printer Error: ");

// Runs one operation; a run-time error shows the standard box and ends it.
template <typename F>
void guarded(F&& f)
{
    // Only AppError is handled; another type of exception passes through to the caller.
    try {
        f();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

// Reads the layer's code at the time of the call, so setErrorCode must come first: with code 7,
// "Fiscal Printer Error: " becomes "Fiscal Printer Error: 7".
QString withCode(const QString& text)
{
    return text + QString::number(FiscalErrorCode());
}

void warnOnCode(const QString& text, const QString& title)
{
    if (FiscalErrorCode() != 0) msgBox(withCode(text), title, MsgIcon::Warning);
}

// The logged-in operator's fiscal number and password ("" each without a row).
std::pair<QString, QString> operatorCredentials()
{
    const auto row = db().firstRow(QStringLiteral("SELECT FISCALUSERID, FISCALPASSWORD FROM SYSTEMUSERS WHERE USERID = ?"), {session().user.id});
    if (!row) return {};
    return {row->value(0).toString(), row->value(1).toString()};
}

ReceiptContext receiptContext(qint64 docNo = 0)
{
    const BranchIdentity& branch = session().branch;
    ReceiptContext c;
    c.docNo = docNo;
    c.vatRegNo = branchSettings(db()).vatRegNo;
    c.branchCity = branch.city;
    c.branchStreet = branch.street;
    c.versionId = g().PrinterVersionID;
    return c;
}

// The operation on the driver the selector names; nothing without a valid type.
template <typename F>
void onDriver(F&& f)
{
    guarded([&] {
        bool valid = false;
        // active() throws when the type is valid but was never connected; guarded turns that into
        // a message box and f does not run.
        FiscalPrinter* p = FiscalLayer::instance().active(&valid);
        if (!valid) return;
        f(*p);
    });
}

}  // namespace

FiscalLayer::FiscalLayer() : m_links(simulatorLinks(FiscalSimulator::shared())) {}

FiscalLayer& FiscalLayer::instance()
{
    static FiscalLayer layer;
    return layer;
}

FiscalLayer::LinkFactory FiscalLayer::simulatorLinks(FiscalSimulator& simulator)
{
    // The factory fixes type and port for one driver, and the link it returns forwards each member
    // call with them. Both are copied, but the simulator is held by reference and must outlive
    // every link.
    return [&simulator](int type, int port) -> FiscalLink {
        return [&simulator, type, port](const QString& member, QVariantList& args) { return simulator.call(port, type, member, args); };
    };
}

void FiscalLayer::reset()
{
    // m_links, m_port and m_baud are kept, so a factory given to setLinkFactory stays in force
    // after a reset.
    for (auto& d : m_drivers) d.reset();
    m_errorCode = 0;
    m_open = Open::None;
    m_connected = false;
    m_selected = FiscalPrinterChoice::First;
    m_receiptOpen = false;
}

FiscalPrinterType1* FiscalLayer::type1() const
{
    // The cast holds because slot 1 is filled only through makeFiscalPrinter with type 1. The
    // index is the type number, so slot 0 stays empty.
    return static_cast<FiscalPrinterType1*>(m_drivers[1].get());
}

int FiscalLayer::activeType() const
{
    return printer1() ? g().PrinterTypeID : g().Printer2TypeID;
}

FiscalPrinter* FiscalLayer::active(bool* validType)
{
    const int type = activeType();
    *validType = type >= 1 && type <= 3;
    if (!*validType) return nullptr;
    if (!m_drivers[type]) throw AppError(AppError::ObjectRequired, QStringLiteral("Object required"));
    return m_drivers[type].get();
}

void FiscalLayer::connect(int port, int baud)
{
    const int type = activeType();
    if (type < 1 || type > 3) return;
    // Printer 2 always answers on its own port.
    if (!printer1()) port = g().FiscalPort2;
    // Each connect replaces the type's driver object, and any state in the old one is gone. Two
    // printers of the same type share this slot, so a change of selection needs a new connect
    // before the next operation.
    m_drivers[type] = makeFiscalPrinter(type, m_links(type, port));
    m_open = Open::None;
    // Stored after the change for printer 2, so that abandon reconnects on the port really used.
    m_port = port;
    m_baud = baud;
    const ConnectOutcome o = m_drivers[type]->connect(port, baud);
    // Success is judged by an empty failure text, not by the code. The code may be absent:
    // setErrorCode then keeps the earlier value and the box shows 0.
    m_connected = o.failure.isEmpty();
    setErrorCode(o.code);
    if (!o.failure.isEmpty()) msgBox(o.failure + QString::number(o.code.value_or(0)));
}

int FiscalErrorCode()
{
    return FiscalLayer::instance().errorCode();
}

FiscalPrinterChoice SelectedFiscalPrinter()
{
    return FiscalLayer::instance().selected();
}

void SelectFiscalPrinter(FiscalPrinterChoice printer)
{
    FiscalLayer::instance().select(printer);
}

bool FiscalReceiptOpen()
{
    return FiscalLayer::instance().receiptOpen();
}

void SetFiscalReceiptOpen(bool open)
{
    FiscalLayer::instance().setReceiptOpen(open);
}

void ConnectFiscalPrinter(int port, int baud)
{
    guarded([&] { FiscalLayer::instance().connect(port, baud); });
}

void DisconnectFiscalPrinter()
{
    onDriver([](FiscalPrinter& p) {
        // A driver may return no code. The earlier one then stays in the layer, and testing code
        // itself keeps that old value from being reported as a failed disconnect.
        const auto code = p.disconnect();
        FiscalLayer::instance().setErrorCode(code);
        FiscalLayer::instance().setDisconnected();
        if (code && *code != 0) msgBox(withCode(QStringLiteral("Failed to close connection with printer: ")));
    });
}

void OpenFiscalReceipt(bool isForex, qint64 docNo)
{
    onDriver([&](FiscalPrinter& p) {
        const QString password = operatorCredentials().second;
        const QString till = QString::number(session().tillNo).trimmed();
        FiscalLayer& l = FiscalLayer::instance();
        l.setErrorCode(p.openFiscal(password, till, isForex, receiptContext(docNo)));
        l.setReceiptOpen(l.errorCode() == 0);
        // A connect has reset the kind to None, so after a failed open it is still None and
        // abandon disconnects without cancelling a receipt.
        l.setOpenKind(l.receiptOpen() ? FiscalLayer::Open::Fiscal : l.openKind());
        if (!l.receiptOpen())
            msgBox(withCode(QStringLiteral("Failed to open fiscal receipt: ")), QStringLiteral("Fiscal Printer Opening Error"),
                   MsgIcon::Warning);
    });
}

void OpenNonFiscalReceipt()
{
    onDriver([&](FiscalPrinter& p) {
        const auto [user, password] = operatorCredentials();
        FiscalLayer& l = FiscalLayer::instance();
        l.setErrorCode(p.openNonFiscal(user, password, receiptContext()));
        l.setReceiptOpen(l.errorCode() == 0);
        l.setOpenKind(l.receiptOpen() ? FiscalLayer::Open::NonFiscal : l.openKind());
        if (!l.receiptOpen()) msgBox(withCode(QStringLiteral("Failed to open non fiscal receipt: ")), kNonFiscalError, MsgIcon::Warning);
    });
}

void PrintFiscalText(QString& text)
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer::instance().setErrorCode(p.printFiscalText(text));
        warnOnCode(kFiscalPrinterError, QStringLiteral("Fiscal Text Error"));
    });
}

void PrintFiscalText(const QString& text)
{
    QString t = text;
    // t must stay non-const: a const argument would choose this same overload again and the call
    // would never end.
    PrintFiscalText(t);
}

void PrintNonFiscalText(QString& text)
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer::instance().setErrorCode(p.printNonFiscalText(text));
        warnOnCode(QStringLiteral("Failed to print non fiscal text: "), kNonFiscalError);
    });
}

void PrintNonFiscalText(const QString& text)
{
    QString t = text;
    PrintNonFiscalText(t);
}

void SellFiscalItem(QString& firstText, QString& secondText, QString& taxGroup, QString& price, QString& quantity, QString& sign,
                    QString& discountPercent)
{
    // This guard is for the price check; onDriver already catches the driver's own errors. A price
    // that is no number leaves the caller's strings untouched, while a valid one changes price and
    // sign even if no driver runs.
    guarded([&] {
        const auto value = Money::parse(price.trimmed());
        if (!value) throw AppError::typeMismatch();
        price = value->toString(2);
        sign = QStringLiteral("-");
        onDriver([&](FiscalPrinter& p) {
            FiscalLayer& l = FiscalLayer::instance();
            l.setErrorCode(p.sell(firstText, secondText, taxGroup, price, quantity, sign, discountPercent, l.printer1()));
            warnOnCode(kFiscalPrinterError, QStringLiteral("Fiscal Line Error"));
        });
    });
}

void ApplyFiscalSubtotal(QString& amount, QString& discountPercent)
{
    // Text that does not parse becomes "0" in the caller's string too, whereas SellFiscalItem
    // throws for such a price.
    if (!Money::parse(discountPercent.trimmed())) discountPercent = QStringLiteral("0");
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer::instance().setErrorCode(p.subtotal(amount, discountPercent));
        warnOnCode(kFiscalPrinterError, QStringLiteral("Fiscal Subtotal Error"));
    });
}

void PayFiscalReceipt(QString& paymentMode, QString& amount, QString& changeText, QString& tenderText, bool isForex)
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer::instance().setErrorCode(p.pay(paymentMode, amount, changeText, tenderText, isForex));
        warnOnCode(kFiscalPrinterError, QStringLiteral("Fiscal Total Error"));
    });
}

void CloseFiscalReceipt()
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer& l = FiscalLayer::instance();
        const auto code = p.closeFiscal();
        l.setErrorCode(code);
        // Cleared only on code 0. After a failed close the kind is still Fiscal, which tells
        // AbandonFiscalReceipt to reconnect and cancel the receipt although the line below has
        // disconnected.
        if (code == 0) l.setOpenKind(FiscalLayer::Open::None);
        DisconnectFiscalPrinter();
        warnOnCode(QStringLiteral("Fiscal printer Error: "), QStringLiteral("Close Fiscal Printer Error"));
    });
}

void CloseNonFiscalReceipt()
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer& l = FiscalLayer::instance();
        const auto code = p.closeNonFiscal();
        l.setErrorCode(code);
        if (code == 0) l.setOpenKind(FiscalLayer::Open::None);
        DisconnectFiscalPrinter();
        warnOnCode(QStringLiteral("Failed to close non fiscal receipt: "), kNonFiscalError);
    });
}

void FeedFiscalPaper(const QString& lineCount)
{
    onDriver([&](FiscalPrinter& p) {
        FiscalLayer::instance().setErrorCode(p.feed(lineCount));
        warnOnCode(QStringLiteral("Failed to Feed Paper: "), QStringLiteral("Fiscal Printer Error"));
    });
}

void PrintFiscalSeparator(const QString& separatorKind)
{
    onDriver([&](FiscalPrinter& p) { FiscalLayer::instance().setErrorCode(p.separator(separatorKind)); });
}

void PrintFiscalDailyReport(const QString& reportOption, const QString& text2, const QString& text3)
{
    const Globals& gl = g();
    const auto onePrinter = [&](FiscalPrinterChoice printer, int port) {
        // The selection comes first because connect takes the driver type from it and, for the
        // second printer, the port as well.
        SelectFiscalPrinter(printer);
        ConnectFiscalPrinter(port, gl.BaudRate);
        onDriver([&](FiscalPrinter& p) { FiscalLayer::instance().setErrorCode(p.dailyReport(reportOption, text2, text3)); });
        DisconnectFiscalPrinter();
        if (FiscalErrorCode() != 0) msgBox(withCode(QStringLiteral("Fiscal Z-X Read Error: ")));
    };
    onePrinter(FiscalPrinterChoice::First, gl.FiscalPort);
    // With FiscalPort 1, a FiscalPort2 of 2 gives a second report, while 0 or 1 gives none, so the
    // same port is not read twice.
    if (gl.FiscalPort2 != 0 && gl.FiscalPort2 != gl.FiscalPort) onePrinter(FiscalPrinterChoice::Second, gl.FiscalPort2);
}

QString GetFiscalVatCode(DbConnection& db, int16_t taxCode)
{
    try {
        // Touches only the database, so it needs no connected printer and leaves FiscalErrorCode()
        // alone.
        const auto row = db.firstRow(QStringLiteral("SELECT FISCALVATCODE FROM TAXCODES WHERE TAXCODE = ?"), {taxCode});
        return row ? row->value(0).toString() : QStringLiteral("B");
    } catch (const AppError& e) {
        showStandardError(e);
        return QString();
    }
}

void AbandonFiscalReceipt()
{
    FiscalLayer::instance().abandon();
}

void FiscalLayer::abandon()
{
    // After a normal close both are already clear, so a document may call this every time it ends.
    if (m_open == Open::None && !m_connected) return;
    const Open kind = m_open;
    try {
        const int type = activeType();
        if (type < 1 || type > 3) return;
        if (!m_connected || !m_drivers[type]) {
            m_drivers[type] = makeFiscalPrinter(type, m_links(type, m_port));
            // The outcome here and the codes of the calls below are dropped, so no box appears and
            // FiscalErrorCode() keeps the value it had before.
            m_drivers[type]->connect(m_port, m_baud);
        }
        FiscalPrinter& p = *m_drivers[type];
        if (kind == Open::Fiscal) p.cancelFiscal();
        else if (kind == Open::NonFiscal) p.closeNonFiscal();
        p.disconnect();
    } catch (const AppError&) {
        // A driver that cannot be reached: nothing more to free.
    }
    m_open = Open::None;
    m_connected = false;
    m_receiptOpen = false;
}

}  // namespace qm::fiscal
