#pragma once
// The till's fiscal printer operations over the three driver types. Every
// document that prints on a fiscal printer goes through these, in one cycle:
//   ConnectFiscalPrinter(FiscalPort, BaudRate);
//   OpenFiscalReceipt(isForex, docNo) or OpenNonFiscalReceipt(); stop when the
//     receipt did not open (FiscalReceiptOpen());
//   the body (texts, lines, subtotal, payment, feeds, separators);
//   CloseFiscalReceipt() or CloseNonFiscalReceipt(), which disconnect.
// Each operation acts on the printer selected when it runs
// (SelectedFiscalPrinter(): the first with FiscalPort and PrinterTypeID, the
// second with FiscalPort2 and Printer2TypeID), keeps the driver's code in
// FiscalErrorCode() and shows its own warning when the code is not 0; none
// returns a status and a failure never stops the caller. A run-time error
// inside an operation (a text that is no number where the library takes
// one, no driver object) shows the standard error box and ends that
// operation only. With a driver type other
// than 1, 2 or 3 no driver call is made.
//
// Text arguments taken by reference are changed where the driver changes
// them (an empty type-1 line becomes one blank, a type-2 payment's change
// and tender texts, ...), as the caller may rely on.

#include "fiscal/fiscalprinter.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::fiscal {

class FiscalPrinterType1;
class FiscalSimulator;

// The two fiscal printers a till may drive: the first takes the base
// currency's receipts, the second those of foreign-currency tenders.
enum class FiscalPrinterChoice { First, Second };
constexpr FiscalPrinterChoice printerForTender(bool isForex)
{
    return isForex ? FiscalPrinterChoice::Second : FiscalPrinterChoice::First;
}

class FiscalLayer {
public:
    static FiscalLayer& instance();

    // Where a new driver object's calls go, by driver type and serial port.
    using LinkFactory = std::function<FiscalLink(int type, int port)>;
    // The default sends every driver to the given simulator.
    static LinkFactory simulatorLinks(FiscalSimulator& simulator);
    void setLinkFactory(LinkFactory factory) { m_links = std::move(factory); }

    // Back to the start of the program: no driver objects, code 0, no
    // receipt open, the first printer selected.
    void reset();

    int errorCode() const { return m_errorCode; }
    // The type-1 driver object of the last connect to a type-1 printer;
    // nullptr before any.
    FiscalPrinterType1* type1() const;

    // The driver in use under the selector, nullptr for no valid type;
    // throws "Object required" when that type has never been connected.
    FiscalPrinter* active(bool* validType);
    // The port and type the selector names.
    int activeType() const;
    bool printer1() const { return m_selected == FiscalPrinterChoice::First; }
    FiscalPrinterChoice selected() const { return m_selected; }
    void select(FiscalPrinterChoice printer) { m_selected = printer; }
    bool receiptOpen() const { return m_receiptOpen; }
    void setReceiptOpen(bool open) { m_receiptOpen = open; }

    void setErrorCode(std::optional<int> code)
    {
        if (code) m_errorCode = *code;
    }
    void connect(int port, int baud);
    // What kind of receipt the last successful open started (cleared by a close).
    enum class Open { None, Fiscal, NonFiscal };
    Open openKind() const { return m_open; }
    void setOpenKind(Open k) { m_open = k; }
    bool connected() const { return m_connected; }
    void setDisconnected() { m_connected = false; }
    // Frees the printer after a failure (see AbandonFiscalReceipt).
    void abandon();

private:
    FiscalLayer();
    LinkFactory m_links;
    std::unique_ptr<FiscalPrinter> m_drivers[4];
    int m_errorCode = 0;
    Open m_open = Open::None;
    bool m_connected = false;
    FiscalPrinterChoice m_selected = FiscalPrinterChoice::First;
    bool m_receiptOpen = false;
    int m_port = 0;
    int m_baud = 0;
};

// The last driver code; 0 = success.
int FiscalErrorCode();

// The printer the operations act on: the one the tender choice at the till
// (printerForTender) or the daily report selected last, the first before
// either did. Only those two and the sale's fiscal receipt (its own tender)
// select; every other printout goes where the selection stands.
FiscalPrinterChoice SelectedFiscalPrinter();
void SelectFiscalPrinter(FiscalPrinterChoice printer);

// Whether the last open of a receipt succeeded: true after a successful
// open, false after a failed one or a receipt thrown away; a close leaves
// it. The sale's fiscal receipt sets it before it starts.
bool FiscalReceiptOpen();
void SetFiscalReceiptOpen(bool open);

void ConnectFiscalPrinter(int port, int baud);
void DisconnectFiscalPrinter();
// docNo: the number of the document the receipt registers.
void OpenFiscalReceipt(bool isForex, qint64 docNo);
void OpenNonFiscalReceipt();
void PrintFiscalText(QString& text);
void PrintFiscalText(const QString& text);
void PrintNonFiscalText(QString& text);
void PrintNonFiscalText(const QString& text);
void SellFiscalItem(QString& firstText, QString& secondText, QString& taxGroup, QString& price, QString& quantity, QString& sign,
                    QString& discountPercent);
void ApplyFiscalSubtotal(QString& amount, QString& discountPercent);
void PayFiscalReceipt(QString& paymentMode, QString& amount, QString& changeText, QString& tenderText, bool isForex);
void CloseFiscalReceipt();
void CloseNonFiscalReceipt();
void FeedFiscalPaper(const QString& lineCount);
void PrintFiscalSeparator(const QString& separatorKind);
// The X reading passes ("2", "", ""), the Z reading ("0", "", ""): printer 1,
// then printer 2 when there is one; the selection is left on the last.
void PrintFiscalDailyReport(const QString& reportOption, const QString& text2, const QString& text3);
// The fiscal tax letter of a tax code; "B" for a code without a row, "" when
// the read fails (after the standard error box).
QString GetFiscalVatCode(DbConnection& db, int16_t taxCode);

// After a document failed part-way through a receipt, or its close failed:
// throws away a fiscal receipt still open (closes a non-fiscal one),
// connecting again when the close had already disconnected, and disconnects,
// quietly, so the printer is free for the next document. Nothing happens
// when no receipt is open and the printer is not connected.
void AbandonFiscalReceipt();

}  // namespace qm::fiscal
