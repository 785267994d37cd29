#pragma once
// The one writer of document rows (TRANSACTIONS): every document's lines,
// money rows and journal lines are typed DocumentRow values written here, and
// the marks set on them later (a line returned, a document put on another
// account or re-typed) go through the functions below. Other folders never
// write the table with SQL of their own.

#include "core/dialect.h"
#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include <span>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// One column of a row: not written (the table's default), written empty
// (NULL) or written with a value.
template <class T>
class Col {
public:
    Col() = default;
    Col(T v) : m_state(State::Value), m_value(std::move(v)) {}  // NOLINT: implicit by design
    static Col null()
    {
        Col c;
        c.m_state = State::Null;
        return c;
    }
    // The value, or NULL when there is none.
    static Col orNull(const std::optional<T>& v) { return v ? Col(*v) : null(); }
    bool written() const { return m_state != State::Unset; }
    bool isNull() const { return m_state == State::Null; }
    const T& value() const { return m_value; }

private:
    enum class State { Unset, Null, Value };
    State m_state = State::Unset;
    T m_value{};
};

struct DocumentRow {
    Col<QString> branchNo;
    Col<int> productCode;
    Col<Quantity> packSize;
    Col<int> warehouse;
    Col<QString> batchNo;
    Col<QDate> batchExpiry;
    Col<int> tranType;
    Col<int> tenderType;
    Col<Rate> forexExchangeRate;
    Col<int> accountId;
    Col<int> laybyAccountId;
    Col<QString> corporateMember;
    Col<int> chequeHolderId;
    Col<QString> chequeNumber;
    Col<QString> bankName;
    Col<QString> bankAccountNo;
    Col<Quantity> quantity;
    Col<Quantity> qtyLeft;
    Col<Quantity> originalQty;
    Col<int> scriptNo;
    Col<Money> priceB4Tax;
    Col<Money> costPrice;
    Col<Money> sellingPrice;
    Col<Money> lineTotal;
    Col<Money> discountAmount;
    Col<int> customerId;
    Col<int> taxCode;
    Col<Money> accPayment;
    Col<int> tillNo;
    Col<qint64> transNo;
    Col<int> transLineNo;
    Col<qint64> docNo;
    Col<Rate> baseCurrencyRate;
    Col<int> userId;
    Col<QDate> timeTrans;
    Col<QTime> tTime;
    Col<int> returnId;
    Col<int> ibtBranch;
    Col<int> grNo;
    Col<int> supplierCode;
    Col<QString> invoiceNo;
    Col<QDate> invoiceDate;
    Col<int> supplierCurrencyId;
    Col<Rate> supplierCurrencyExchangeRate;
    Col<Money> costInForex;
    Col<int> confirmedBy;
    Col<int> disconfirmedBy;
    Col<int> periodId;
    Col<Rate> tenderExchangeRate;
    Col<Money> shortfallAmt;
    Col<QString> comment;
    Col<QString> reference;
    Col<QDate> effectiveDate;
    Col<int> authorizedBy;
    Col<int> authorizerTwo;
};

// Writes the rows in the order given, inside the caller's transaction
// (neighbouring rows that write the same columns go in one statement).
void writeDocumentRows(DbConnection& db, std::span<const DocumentRow> rows);
inline void writeDocumentRow(DbConnection& db, const DocumentRow& row) { writeDocumentRows(db, std::span(&row, 1)); }

// A document line received from another branch (the branch exchange): the
// row of its key is overwritten, or added when there is none. The key is
// the branch, the document and the line number when the row carries a line
// number other than 0, else the branch, document, product and pack size.
// Columns the row does not write keep what the found row holds (a new row:
// the table's defaults). Returns true when the row was added.
bool saveReceivedDocumentRow(DbConnection& db, const DocumentRow& row);

// This branch's own rows. At the central branch the rows a branch's file
// brought stand beside its own under the sending branch's number (BRANCHNO)
// and that branch's document numbers, and both ends number their documents
// from 1: a number alone names one of this branch's documents and, as
// often, a branch's document of the same number. A document is its branch
// and its number. Whatever finds one of this branch's documents by its
// number (to correct, convert, return, pay, reprint or export it) keeps to
// the rows of this branch's number (and those written without a branch),
// so a branch's rows here are read and never changed by this branch's own
// documents. `column` is BRANCHNO as the statement names it ("T.BRANCHNO").
Dialect::Condition ownBranchRows(const QString& column = QStringLiteral("BRANCHNO"));
// The same rule for the branch whose number is given (a reading or a day end
// stamped with its branch): its rows and those written without a branch.
Dialect::Condition branchRows(const QString& branchNo, const QString& column = QStringLiteral("BRANCHNO"));
// This branch's document of that number: "TRANSNO = ? AND" the condition
// above, each column with `alias` and a point before it when one is given.
Dialect::Condition ownDocument(qint64 transNo, const QString& alias = QString());
// The document of that branch and number, as a writer that stamps its rows
// with the branch it is given names it: "TRANSNO = ? AND" BRANCHNO that
// branch's (none for an empty one).
Dialect::Condition documentOf(qint64 transNo, const QString& branchNo, const QString& alias = QString());
// Whether a row's BRANCHNO, as a listing read it, is this branch's (or none).
bool isOwnBranchNo(const QVariant& branchNo);

// What a stored row names and moves on a party's account.
struct AccountRow {
    QDate day;                    // TIMETRANS's day; invalid when the row has none
    std::optional<int> category;  // its type's CATEGORYID, none when the type names none
    int supplierCode = 0;         // 0 when empty
    int accountId = 0;            // 0 when empty
    Money lineTotal, payment, discount;  // LINETOTAL, ACC_PAYMENT, DISCOUNTAMOUNT; 0 when empty
};
// The rows that saveReceivedDocumentRow would overwrite with `row` (those of
// its key), locked until the caller commits.
QList<AccountRow> receivedRowsOfKey(DbConnection& db, const DocumentRow& row);
// This branch's document's rows charged to the debtor account, locked until
// the caller commits (a correction holds them first, before the accounting
// periods and the balances).
QList<AccountRow> lockDocumentRowsOnAccount(DbConnection& db, qint64 transNo, int accountId);

// A sale line taken back by a return: marks it with the return's document
// number while no return holds it. False when another return took it first
// (or the line is not there).
struct SoldLine {
    qint64 transNo = 0;
    int transLineNo = 0;
    int productCode = 0;
};
bool markLineReturned(DbConnection& db, const SoldLine& line, qint64 returnTransNo);

// A waiting stock exit decided by a second person: CONFIRMEDBY (confirmed)
// or DISCONFIRMEDBY set to the user on every row of the document, only while
// both marks are still 0. Returns the rows marked: 0 when another
// workstation decided the document first (or it has no rows).
int markStockExitDecided(DbConnection& db, qint64 transNo, int userId, bool confirmed);

// A document put on a debtor's account as a sale of `tranType` (its tender
// type too): rows of this month keep their day, older ones (and, with
// `keepFrom`, those before it: a closed debtors period's) are dated `today`.
// Returns the rows changed.
int putDocumentOnAccount(DbConnection& db, qint64 transNo, int tranType, int accountId, int userId, const QDate& today,
                         const QDate& keepFrom = {});

// A document's rows charged to one account moved to another; the rows moved.
int moveDocumentToAccount(DbConnection& db, qint64 transNo, int fromAccountId, int toAccountId);

// A row of a supplier's document as a move, a deletion or a rejection found it.
struct SupplierRow {
    int tranType = 0;
    Money accPayment;  // ACC_PAYMENT, 0 when empty
    Money lineTotal;   // LINETOTAL, 0 when empty
    int supplierCode = 0;
    int category = 0;  // its type's CATEGORYID, 0 when the type names none
    QDate day;         // TIMETRANS's day; invalid when the row has none
};

// A waiting stock exit rejected by a second person: DISCONFIRMEDBY set to the
// user on every row of the document, only while both marks are still 0, and
// on its rows that name a supplier the amounts a supplier's balance counts
// (ACC_PAYMENT, LINETOTAL) set to 0: the goods never left, so no listing or
// rebuild of the balance counts them again. The rows marked (0 when another
// workstation decided the document first) and the supplier rows as they
// stood before.
struct RejectedExit {
    int marked = 0;
    QList<SupplierRow> supplierRows;
};
RejectedExit markStockExitRejected(DbConnection& db, qint64 transNo, int userId);

// Whether the document has a row of another type than `tranType` (any supplier).
bool documentHasOtherType(DbConnection& db, qint64 transNo, int tranType);
// Every row of the document on `fromSupplier` put on `toSupplier`, its other
// columns as they are; the rows moved (locked until the caller commits).
QList<SupplierRow> moveDocumentToSupplier(DbConnection& db, qint64 transNo, int fromSupplier, int toSupplier);
// Deletes the document's rows of `tranType` still on `supplierCode`; the rows
// deleted (none when another workstation deleted or moved them first).
QList<SupplierRow> deleteSupplierDocumentRows(DbConnection& db, qint64 transNo, int supplierCode, int tranType);

// The merges' writers (registered with suppliers/codereferences.h), inside
// the merge's transaction: every row naming the stock line (fromCode,
// fromPack) names (toCode, toPack) instead; every row naming the supplier
// `fromSupplier` names `toSupplier`.
void rekeyStockLine(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack);
void rekeySupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier);
// A debtor account made here that moves to a new id (suppliers/ownrecords.h):
// every row naming the account `fromAccount` names `toAccount`.
void rekeyAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount);
// The upgrade from the previous version. Every row naming a debtor account
// takes the account's new id from the debtors' renumbering map (a table of
// OLDID, the old id as text, and NEWID); rows of other accounts stay as
// they are. Returns the rows changed.
int renumberDocumentAccounts(DbConnection& db, const QString& mapTable);
// Every row's PERIODID becomes the accounting period holding its date, as
// the posting engine finds it (the lowest id whose dates hold it), 0 when no
// period does: one update for all rows.
void stampDocumentPeriods(DbConnection& db);
// Makes sure the rows' account ids are whole numbers (ensureIntegerColumn).
void ensureIntegerDocumentAccountIds(DbConnection& db);

}  // namespace qm::pos
