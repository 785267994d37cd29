#pragma once
// The two documents a stock count writes its differences as (a stocktake's
// close, a cycle count's posting): a return document for the losses and a
// receipt document for the gains, each the TRANSACTIONS rows under one
// TRANSNO, with a DOCNO from the counters the stocktakes and the cycle counts
// share. QUANTITY is always positive, in units: the document's transaction
// type gives the direction. Everything here runs inside the caller's
// transaction.

#include "catalogue/stockledger.h"
#include "core/money.h"
#include "transactions/documentrows.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The document counters of the count documents.
inline constexpr const char* kCountReturnsDocCounter = "NEXTSTKTAKERETURNDOCNO";
inline constexpr const char* kCountReceiptDocCounter = "NEXTSTKTAKERECEIVEDOCNO";

// The transaction types of a count's two documents.
struct CountTypes {
    int receiving = 0;  // gains
    int returns = 0;    // losses
};
// The types whose MODULE is the name given (the lowest type first); none
// when either is missing.
std::optional<CountTypes> countTypes(DbConnection& db, const QString& receivingModule, const QString& returnsModule);

// One document of a count: its numbers and the line number its next line
// takes.
struct CountDocument {
    qint64 transNo = 0;  // 0: the document does not exist
    qint64 docNo = 0;    // 0: not taken yet
    int nextLine = 1;
    bool exists() const { return transNo != 0; }
};
// A new document: the next transaction number (its document number comes
// with its first line, takeDocNo).
CountDocument newCountDocument(DbConnection& db);
// A document an earlier close began, of the branch its rows were stamped
// with: its document number and lines as written (no document number yet
// when it has no line).
CountDocument continuedCountDocument(DbConnection& db, qint64 transNo, const QString& branchNo);
// The document number of a loss (return) or gain (receipt) document, taken
// when the document holds none yet.
void takeDocNo(DbConnection& db, CountDocument& doc, bool losses);

// The difference of one counted stock line and the prices its line carries.
struct CountVariance {
    catalogue::StockLineKey line;
    Quantity variance;  // counted less held, in units: below 0 a loss
    Money costInForex;
    Money costPrice;
    Money sellingPrice;
    Money priceB4Tax;
};
struct CountStamp {
    QString branchNo;
    int userId = 0;
    QDate date;
    QTime time;
};
// The columns every variance line of a count carries: branch, document and
// line numbers, account 0, the stock line, the type of its document, the
// prices, the quantity (the variance without its sign), the operator and
// the date and time. A caller adds the columns of its own kind.
pos::DocumentRow varianceRow(const CountVariance& v, const CountDocument& doc, int lineNo, const CountTypes& types,
                             const CountStamp& stamp);

}  // namespace qm::stock
