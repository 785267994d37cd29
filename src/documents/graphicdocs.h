#pragma once
// The drawn till documents: the sale invoice (with its two card payment
// copies in front when the sale was paid by card) and the sales return's
// credit note, for receipt printers that are driven as graphic printers
// (GRAPHICTILLPRINTER). Both are laid out in millimetres on a MillimetrePage:
// the branch logo strip at the top, "Times New Roman" for titles, header and
// customer texts, "Courier New" for the columned lines (made with blanks), and
// on a fiscal-device workstation the document's QR code. Every type size and
// picture size is the workstation's amplifier times a base size.
//
// The job goes to the receipt printer (PosPrinterName) selected for the job;
// the system's default printer is never changed. With FORCEDPAPERCUT on, the
// paper is cut after each document.
//
// A text longer than its field is cut to the field, as on the text slips; an
// amount is never cut. A failure while drawing (a pack size of 0, no QR image)
// drops the unfinished document, cuts nothing and throws the AppError to the
// caller, which reports it.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVector>
#include <optional>

namespace qm::documents {

class GraphicOutput;

// The workstation's printer settings for the drawn documents.
struct GraphicPrint {
    QString printerName;  // PosPrinterName
    int amplifier = 1;    // PrintFontSizeAmplifier
    bool forcedPaperCut = false;
};
// From the program-wide values. An amplifier below 1 (Printers.ini without
// the key gives 0) is taken as 1: a document of size-0 type prints nothing.
GraphicPrint graphicPrintSettings();

// The program folder's pictures: the branch logo (BranchLogo.bmp) and the
// fiscal device companion's QR image.
QString branchLogoPath();
QString companionQrImagePath();

// The logo strip's canvas (401 x 33 pixels at 96 dpi): the branch logo at its
// top-left corner at its own size, cut to the canvas, or, without a logo
// file, the branch name in "Times New Roman" bold at the given size.
QImage logoStrip(const QString& branchName, double namePoints);

// The QR picture of a document: its fiscal reference encoded, or, when the
// document carries none, the companion's QR image. AppError 53 when there is
// neither.
QImage documentQrCode(const QString& fiscalReference);

struct GraphicResult {
    Money invoiceTotal;  // the sum of the printed line amounts
    Money vatTotal;
    int documents = 0;   // documents completed (card copies and the page)
};

// The sale invoice. Throws AppError on a failure while drawing.
GraphicResult PrintGraphicSalesINV(const TillDocument& doc, const SlipSettings& settings, const GraphicPrint& print);

// ---- The credit note of a sales return ----

struct CreditNoteLine {
    QString productCode;
    QString description;
    Quantity packSize;
    Quantity quantity;  // units returned, positive
    Money unitPrice;    // per pack, base currency, the sale's discount already taken off
    Money taxRate;      // percent
    QString taxStatus;
    // What the line refunds, base currency; none: its price times its quantity.
    std::optional<Money> refund = std::nullopt;
};

struct CreditNote {
    qint64 transNo = 0;          // the return's own number
    QString originalInvoiceNo;   // the sale returned
    QString userFullName;
    int tillNo = 0;
    QDateTime printedAt;
    QString accountNo;
    QString laybyAccountId;
    AccountHolder holder;
    CashCustomer customer;
    DeviceNumbers device;
    QString fiscalReference;
    QString reason;
    QVector<CreditNoteLine> lines;
    Rate rate = Rate(1);              // the refund tender's rate
    bool forexTender = false;
    QString discountPercentText;      // as the screen shows it
    Money discountPercent;
    Money discountInPrices;           // the sale's discount the return prices carry, base currency
    Money refundRecorded;             // the refund as recorded for the tender, tender currency
    Money highestTaxRate;
    // A return of which not all is money: what came off a cash-on-delivery
    // sale's delivery and what went back as loyalty points (base currency;
    // the refund then shown in it), and what was paid back (tender
    // currency).
    Money offDelivery;
    Money pointsBack;
    Money paidBack;

    SaleKind kind() const
    {
        if (!accountNo.isEmpty()) return SaleKind::Account;
        if (!laybyAccountId.isEmpty()) return SaleKind::Layby;
        return SaleKind::Cash;
    }
};

// The credit note. The returned lines print as negative amounts; the
// discount already in the prices is shown for information only, and a cash
// return's "REFUND :" line is the refund as recorded. Throws AppError on a
// failure while drawing.
GraphicResult PrintGraphicRefund(const CreditNote& note, const SlipSettings& settings, const GraphicPrint& print);

}  // namespace qm::documents
