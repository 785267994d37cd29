#pragma once
// COD IN: the money for a cash-on-delivery sale taken at the till, as a
// payment document of its own (one money row, its tender record and the
// tender type's journal), or a delivery closed with "COD RETURN" (goods
// back, no money moves); and the delivery written off as unpaid.
//
// Process checks everything first and refuses with the window's message;
// then, in ONE transaction, it locks the delivery, reads its outstanding
// amount afresh (the number in the Trans No box may have been typed, and
// another till may have paid meanwhile), caps the amount paying by it, adds
// the payment under a guard that keeps AMOUNTPAID within TRANSTOTAL, takes
// the document numbers and writes the rows. The slip prints after the
// commit.

#include "core/messages.h"
#include "core/money.h"
#include "transactions/cashondelivery.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// "First Select the COD Transaction": a step that needs a delivery chosen
// from the list (Enter on the list, To Acc, the payment platform's
// requests), asked while none is.
void sayNoDeliveryChosen();

// ---- Tenders -----------------------------------------------------------------

// "COD RETURN" (any case): closes a delivery without money.
bool isCodReturn(const QString& tender);
// The type of COD payments: the first TRANTYPE whose tender begins with
// "COD IN"; 0 when there is none.
int codPaymentType(DbConnection& db);
struct CodTender {
    int tranType = 0;
    Rate rate = Rate(1);
};
// The tender of exactly that name (letter case aside); nullopt when none.
std::optional<CodTender> findCodTender(DbConnection& db, const QString& name);

// The tender named in the window, decided once per change of the name: a
// tender's type and rate; "COD RETURN" (unless a tender has that name) with
// no type and rate 1; any other name is not found ("Tender Type Not Found")
// and leaves no type and rate 1 too. A tender that may not pay a delivery
// (core/tenderuse.h: only money does) is refused in its words, and leaves
// no type and rate 1 as well.
struct CodTenderChoice {
    QString name;           // as named in the window
    int tranType = 0;       // TRANTYPE
    Rate rate = Rate(1);    // txtTenderExchange
    bool notFound = false;
    std::optional<QString> refusal;  // the tender may not pay a delivery
};
CodTenderChoice chooseCodTender(DbConnection& db, const QString& name);

// ---- The window's amount rules -----------------------------------------------

// Tendered in the base currency: Tendered / rate, two decimals, halves to even.
Money convertTendered(Money tendered, Rate rate);
// Paying as the box is left: a text that is no amount becomes the
// outstanding amount, an amount above it is cut down to it.
Money payingRule(const QString& payingText, Money outstanding);
// What the cashier is told when the amount typed is above the outstanding
// amount and the rule cuts it; nothing otherwise.
std::optional<QString> payingCutNotice(const QString& payingText, Money outstanding);
// What a command given from the Paying box says of an amount the rule would
// put back (no amount, or one above the outstanding amount): it stops on the
// amount as typed. Nothing for an amount the rule takes as it stands.
std::optional<QString> payingRefusal(const QString& payingText, Money outstanding);
struct CodChange {
    Money change;       // base currency
    Money otherChange;  // the tender's currency (rate other than 1)
    bool foreign = false;
};
CodChange codChange(Money tendered, Rate rate, Money paying);

// ---- Process -------------------------------------------------------------------

// The window's values as Process reads them.
struct CodPaymentForm {
    QString tender;        // cboTType
    int tenderType = 0;    // the tender's type once the tender was applied
    Rate rate = Rate(1);   // txtTenderExchange
    int codType = 0;       // txtTtype
    QString paying;        // txtPaying
    QString tendered;      // txtTendered
    QString transNo;       // txtTransNo
};

// A check that refused: the box and the control to go back to (no text: the
// box that stopped it has been shown).
struct CodRefusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
};
struct CodRefused {
    CodRefusal refusal;
};

// A payment that passed the checks.
struct CodPayment {
    qint64 deliveryNo = 0;
    QString tender;
    int tenderType = 0;
    Rate rate = Rate(1);
    int codType = 0;
    Money paying;    // base currency, capped by the outstanding amount
    Money tendered;  // the tender's currency
    bool codReturn = false;
};

// Checks 1-7 of Process in their order, then the amounts against the
// delivery as it stands (no lock), then the tender: only money pays a
// delivery, and change is given only in a tender that gives it. A Paying
// text that is no amount throws AppError (the standard box) after the checks.
std::variant<CodRefusal, CodPayment> checkCodPayment(DbConnection& db, const CodPaymentForm& form);

// What Process wrote.
struct CodPosted {
    CodPayment payment;      // paying as finally taken
    Money change;            // base currency
    Money changeInTender;    // CHANGEAMOUNT
    qint64 transNo = 0;      // 0 for a "COD RETURN"
    qint64 docNo = 0;
};

// Writes the payment in one transaction (joining the caller's). A delivery
// that is no longer open, a capped amount that no longer passes, or a tender
// that may not pay it or give its change, throws CodRefused with nothing
// written; a database failure throws AppError and
// the whole payment rolls back. `returnBy` is who closes a "COD RETURN".
CodPosted postCodPayment(DbConnection& db, const CodPayment& payment, const CodActor& returnBy);

// The authorisation a write-off or a "COD RETURN" asks: the dialog when
// branch seeks authorisation, else granted; the authoriser is 0 when nobody
// authorised (an authoriser of an earlier command is never recorded).
struct CodAuthorisation {
    bool granted = false;
    int authoriserId = 0;
};
CodAuthorisation askCodAuthorisation(DbConnection& db);

// Process as the window runs it: the checks (a refusal shows its box), the
// authorisation of a "COD RETURN", the payment in one transaction, then,
// after the commit, the documents.
// `outstandingShown` is the window's outstanding box (the slip prints it).
// Nothing when Process stopped; a database failure throws AppError with
// nothing written.
std::optional<CodPosted> ProcessCodPayment(DbConnection& db, const CodPaymentForm& form, Money outstandingShown);

// ---- Mark unpaid ---------------------------------------------------------------

enum class MarkUnpaid { NotAuthorised, NoNumber, NotFound, NotOpen, Marked };
// Writes off the delivery of that number after the authorisation has been
// given or refused; "Invalid COD Transaction" for a number without a row.
MarkUnpaid markCodUnpaid(DbConnection& db, const QString& transNoText, bool authorised, const CodActor& by);
// Delete on the list: the authorisation, then the write-off of the row's
// delivery by the operator. False when the list is not to be loaded again
// (a number without a row, after its box).
bool MarkCodUnpaid(DbConnection& db, const QString& transNoText);

// ---- The slip --------------------------------------------------------------------

// The branch lines of the COD slips' heading.
struct CodBranchLines {
    QString branchName, branchStreet, branchArea, branchCity, branchPhone;
};
// The till's branch, from the program-wide values.
CodBranchLines tillBranchLines();

struct CodSlipValues : CodBranchLines {
    QDate date;
    QTime time;
    qint64 transNo = 0;
    QString operatorName;
    int tillNo = 0;
    QString tender;
    Money tendered;
    Money paying;
    Money outstanding;
    Money change;
};
// The values of a posted payment: the branch, operator and till from the
// program-wide values, the workstation's clock.
CodSlipValues codSlipValues(const CodPosted& posted, Money outstanding);

// The branch heading of the COD slips: name, street, area and city centred,
// then "Tel : " and the phone centred as a whole.
QStringList codHeading(const CodBranchLines& v, int width);
// The 40-column slip text as Receipt.txt holds it.
QByteArray codSlipText(const CodSlipValues& v);
// The raw job: drawer kick, each slip line, paper cut, each followed by CR LF.
QList<QByteArray> codSlipJob(const QByteArray& slipFile);
// Writes Receipt.txt.
void WriteCodSlip(const CodSlipValues& v);
// Sends Receipt.txt to the receipt printer as the job "COD Copy".
void PrintCodSlip();
// The 36-column slip as non-fiscal text on the fiscal printer; a slip that
// fails part-way is closed so the printer is free for the next document.
void PrintFiscalCodSlip(const CodSlipValues& v);
// After the commit: nothing without PrintTaxInvoice; the fiscal slip on a
// fiscal till; otherwise the drawer, the slip file and its job.
void printCodDocuments(DbConnection& db, const CodSlipValues& v);

// ---- The list ----------------------------------------------------------------------

// The COD IN list: a fixed empty column 0, then Trans No, Surname,
// Firstname, Contact, Total (outstanding), Date and Request ID.
class CodListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QVector<CodListRow> rows);
    const QVector<CodListRow>& rows() const { return m_rows; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<CodListRow> m_rows;
};

}  // namespace qm::pos
