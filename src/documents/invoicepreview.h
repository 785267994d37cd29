#pragma once
// The invoice preview behind frmInvoicePreview: the list of the newest
// sales, sales returns and account payments, the navigation through it, the
// tender and exchange rate the copies are shown in, the drawing of the shown
// number and the print dispatch. Widget-free; the window shows what this
// holds and calls it from its handlers.

#include "core/money.h"
#include "core/windowref.h"
#include "documents/reprintdocument.h"
#include "documents/reprintslips.h"
#include "documents/tilldocument.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::documents {

// The invoice preview window: nothing is handed to it or back (it reads the
// newest documents itself).
inline constexpr WindowRef<void> kInvoicePreview{"frmInvoicePreview"};

// Which navigation buttons are on. Prev and First are off at the oldest
// slot, Next and Last at the newest, all four with an empty list.
struct NavButtons {
    bool first = false, prev = false, next = false, last = false;
    bool operator==(const NavButtons&) const = default;
};
NavButtons navButtons(int arrayIndex, int noInvoices);

// The number in the number box: any number, rounded half to even; empty
// when the text is no number or beyond a document's number (a scan).
std::optional<qint64> parseTransNo(const QString& text);
// What is said of a number box whose text parseTransNo finds no number in:
// "Trans No must not be above 999,999,999" for one beyond a document's
// number, else "Invalid Transaction Number".
QString transNoRefusal(const QString& text);

// Where Print sends the copy, in the order the workstation's switches are
// tested: a report, a non-fiscal copy on the fiscal printer, or a text slip
// of 32 or 40 columns.
enum class PrintRoute { Report, Fiscal, Slip32, Slip40 };
struct PrintPlan {
    PrintRoute route = PrintRoute::Slip40;
    bool reRate = false;     // the tender's rate is read again first
    bool requestQr = false;  // the fiscal device's QR image is asked for first
};
PrintPlan planPrint(bool is80ColPrinter, bool isFiscalPrinter, bool is32ColPrinter, bool isRevMax, const QString& qrText);

class InvoicePreview;

// The copy forms that live outside this file (the report, the graphic page,
// the fiscal device's QR picture, the fiscal printer's copy); the documents
// module sets them. Unset, Print says the form is not available on this
// workstation and prints nothing of that form.
struct InvoicePreviewHooks {
    std::function<void(InvoicePreview& preview)> PrintCrystalReprint;  // the report reprint
    std::function<void(InvoicePreview& preview, const ReprintDocument& doc, Rate tenderRate)> PrintGraphicReprint;
    // Asks the fiscal device for the QR picture of the shown document and
    // waits for it, leaving the picture (when it came) and the wait's outcome
    // in the preview; false stops the print.
    std::function<bool(InvoicePreview& preview)> RequestRevMaxQRCode;
    // The non-fiscal copy on the fiscal printer.
    std::function<void(qint64 transNo, Rate tenderRate)> PrintFiscalTransactionSlip;
};
InvoicePreviewHooks& invoicePreviewHooks();

class InvoicePreview {
public:
    static constexpr int Slots = 100;
    // The list starts this far below the next transaction number.
    static constexpr int Reach = 101;
    // The load reads this many of the newest numbers: the first page's and
    // whether an older one follows.
    static constexpr int Opening = 2;

    explicit InvoicePreview(DbConnection& db);

    // The load: tender names, the list's lower bound (lowerBound()), the SETUP switches and the newest numbers of the list.
    // The number box shows the newest; nothing when the list is empty.
    void load();
    // The window's opening: the load, and the first page's document read for
    // the reRateAndDraw() that follows, the two under one plan per statement
    // (see Dialect::withOnePlan). When that fails in the opening's own
    // transaction, the load runs again without it and the document is left
    // to reRateAndDraw(), which reads it and reports.
    void open();
    // The whole list, newest first (slot 1 first): the numbers below the
    // newest, from the load's bound on, are read the first time they are
    // needed (a step back, or here), once per load.
    const QVector<qint64>& list();
    int noInvoices() { return int(list().size()); }
    bool anyInvoices() const { return !m_list.isEmpty(); }

    QStringList tenderNames() const { return m_tenderNames; }
    int arrayIndex() const { return m_index; }
    // Right after the load the list may hold only its newest numbers, which
    // is all the buttons at the newest slot depend on.
    NavButtons buttons() const { return navButtons(m_index, int(m_list.size())); }
    qint64 lowerBound() const { return m_lowerBound; }

    // The number box and the tender box, as the window shows them.
    QString transNoText;
    QString tenderText;

    // Re-rating: the chosen tender's rate for the shown number. An empty
    // tender leaves the rate; an unknown tender, or a number box that holds
    // no document's number, makes it 1 (the drawing or the print says what
    // is wrong with the number).
    void reRate();
    Rate tenderRate() const { return m_rate; }
    void setTenderRate(Rate r) { m_rate = r; }

    // The tender's row of the transaction as the re-rating reads it: whether
    // TRANSACTIONTOTALS holds one, its TENDEREXCHANGE, and the first line's
    // BASECURRENCYRATE.
    struct TenderRateRow {
        bool stored = false;
        QVariant storedExchange;
        QVariant firstLineBaseRate;
    };
    // The exchange rate stored with the transaction for the tender, 0 when
    // it was not paid in it (or neither rate setting is on).
    Rate GetTransactionRate(const TenderRateRow& row) const;
    // Whether the tender in the tender box is a foreign-currency tender.
    bool IsForexTender();

    // Navigation; each moves the slot and puts its number into the number
    // box. False when nothing is to be drawn. Prev adopts the tender of the
    // transaction's own type and re-rates.
    bool first();
    bool last();
    bool next();
    bool prev();

    // Re-rates and draws (Refresh, the timer, leaving the number box, the
    // opening): with a tender and a number, the tender's row comes with the
    // document's read instead of a statement of its own; a failed re-rating
    // shows its box and the drawing goes on with the rate as far as it was
    // set.
    std::optional<QStringList> reRateAndDraw();
    // Draws the shown number at the workstation's width (messages shown);
    // nothing when the drawing did not start, so the page stays as it was.
    // The document is read again, except right after prev(), which read it.
    std::optional<QStringList> drawPage();
    // The same, drawn from the document last read while the number box still
    // names it (a click into the page).
    std::optional<QStringList> redrawPage();

    // Print: the plan for this workstation, carried out.
    void print();

    // What the last drawing or reprint left for the window.
    QString qrCode;  // FISCALTRANSREF of the shown document
    QString revMaxDeviceId, fiscalDayCount, zimraInvoiceNo, zimraReceiptNo;
    ReprintSums sums;
    QString operatorName;
    // The type the last page or copy was made for: the page's tender box
    // names it; 0 after "Tender Type Not Found".
    int tranType = 0;

    // The fiscal device's QR picture for the print under way (null when it
    // did not come) and the outcome of its wait, for txtRevmax.
    QImage qrPicture;
    QString revmaxText;
    bool revmaxShown = false;

    // What the copies are drawn with.
    DbConnection& db() const { return m_db; }
    SlipSettings slipSettings();
    ReprintOptions options() const;
    void showMissingProducts(int n) const;

    // Switches read at the load.
    bool tillSlipCompressed = false;
    bool printTenderedAmount = false;
    bool useTenderRate = false;
    bool useFirstTenderRate = false;
    bool printBranchName = false;  // the branch's when there is no SETUP row

private:
    std::optional<ReprintDocument> loadChecked(const QString& notFoundTitle, bool& numeric);
    // The rate from the tender's row (its current rate) and the document's
    // stored rows for it.
    void applyRate(const QVariant& tenderExchange, const TenderRateRow& stored);
    void reRateGuarded();
    void writeReprint(bool narrow);

    DbConnection& m_db;
    QStringList m_tenderNames;
    QVector<qint64> m_list;
    bool m_listWhole = true;  // the numbers below the newest are read
    int m_index = 0;
    qint64 m_lowerBound = 0;
    Rate m_rate = Rate(1);
    std::optional<ReprintDocument> m_doc;  // the document last read
    bool m_reuseDoc = false;               // the next drawing may use m_doc
    // The document open() read, for the first reRateAndDraw() while the boxes
    // still name its number and tender.
    struct Opened {
        qint64 transNo;
        QString tenderText;
        std::optional<ReprintDocument> doc;
    };
    std::optional<Opened> m_opened;
    std::optional<SlipSettings> m_slipSettings;  // the workstation's part, once per window
    std::optional<bool> m_tenderDiscount;        // read with the tender names
};

}  // namespace qm::documents
