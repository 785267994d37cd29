#pragma once
// The save of a sale at the till (F2): the ordered checks, then every write of
// the document in ONE database transaction (account balance, document
// numbers, lines and stock, tender records and tender journals, the sale's
// journal and the debtor's ledger row), then, after the commit, the document
// and the cash drawer. A check that fails stops before anything is written; a
// failure while writing rolls the whole document back, counters included.
//
// The window hands in what only it can do (modal dialogs, the progress
// window, focus, the devices) as a SaleWindow; everything else is here.

#include "core/money.h"
#include "documents/tilldocument.h"
#include "sale/saleline.h"
#include "sale/salestate.h"
#include "sale/salewindow.h"
#include "sale/writtensale.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;

// A check of the save that refused the sale: its box and where the focus goes.
struct SaveRefusal {
    QString text;
    QString title;
    int icon = 0;  // MsgIcon
    SaleField focus = SaleField::None;
    bool hideProgress = false;
};

// What decides the document of a saved sale.
struct DocumentInputs {
    bool printTaxInvoice = false;
    bool is80ColPrinter = false;
    bool isFiscalPrinter = false;
    bool is32ColPrinter = false;
    bool graphicTillPrinter = false;
    int accInvCopies = 0;
    int tenderPrintCopies = 0;
    QString accountNo;
    QString laybyAccountId;
    QString tenderName;
    Money sum;
    Money minInvoicePrintValue;
};

// The row of the decision table that applies and what it does.
enum class DocumentRule { None = 1, SmallFiscal, SmallText, Report, Fiscal, Text };
struct DocumentPlan {
    DocumentRule rule = DocumentRule::None;
    bool writeText = false;        // the text slip is written to the slip file
    bool drawer = false;           // the cash drawer opens (after the slip is written)
    bool printFirst = false;       // copy 1 on the receipt printer (or the graphic print)
    bool graphic = false;          // one graphic print instead of the raw copies
    QList<int> extraCopies;        // copy numbers from 2
    bool screenCleared = true;     // false: the report timer clears it
};
DocumentPlan planDocument(const DocumentInputs& in);

// The writing phase on its own: checks the account and every stock line
// first (a refusal throws SaveRefused and nothing is written), then writes
// the whole document in one transaction (joining the caller's, if any), its
// rows taken in the order of every document (core/documentwrite.h). A
// script line whose script has nothing left to pay (another sale paid it)
// refuses the sale the same way. Throws AppError on a database failure; the
// document is then rolled back. When the server gives the transaction up
// (a broken deadlock), the document is written again from the start.
struct SaveRefused {
    SaveRefusal refusal;
};
WrittenSale writeSale(DbConnection& db, const SaleState& state, const QList<SaleLine>& lines);

// The debtor checks of a sale put on an account (also one put there later):
// a suspended account is refused ...
SaveRefusal suspendedAccountRefusal();
// ... and a total above what the account may still spend asks "Invoice total
// exceeds your limit." and, when the operator goes on, the authorisation (the
// dialog through `authorise` when SeekAuthorisation is set); a debtor whose
// class asks for it is authorised whatever the total. False: stop.
bool confirmDebtorCredit(Money net, Money toSpend, bool classAsksAuthorisation, const std::function<bool()>& authorise);

// A payment into a debtor or lay-by account at the till (no basket lines):
// its numbers, one money row, the tender records, the tender, payment-type
// and debtor ledger postings and the account's balance, in one transaction.
// An account that is no longer there refuses the payment (SaveRefused) and
// nothing is written.
struct WrittenPayment {
    qint64 transNo = 0;
    qint64 docNo = 0;
    Money paid;
    documents::AccountHolder holder;
};
WrittenPayment writeAccountPayment(DbConnection& db, const SaleState& state);

enum class SaveOutcome { Stopped, SaleSaved, PaymentRouted, NothingWritten, Failed, PaymentSaved };
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Stopped;
    std::optional<WrittenSale> sale;
    std::optional<DocumentPlan> plan;
    std::optional<WrittenPayment> payment;  // a payment into an account
};

// frmSales.ProcessSale: the whole save on the screen's sale. Messages go
// through the message service; a database failure shows the standard error
// box and leaves the basket on the screen with nothing written.
SaveResult ProcessSale(DbConnection& db, SalesScreen& screen, SaleWindow& window);

}  // namespace qm::pos
