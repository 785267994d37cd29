#pragma once
// A stored transaction printed as non-fiscal text on the fiscal printer: the
// copies after a sale's fiscal receipt, the reprint key and the invoice
// preview's print. For each card payment of the transaction a merchant and a
// customer copy marked as reprints, then one receipt with the whole
// transaction marked as a copy. Amounts of the lines are multiplied by the
// rate passed in; the tender records' amounts print as stored. Nothing is
// registered in the fiscal memory.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::fiscal {

struct StoredLine {
    int productCode = 0;
    std::optional<QString> productName;  // nothing when the product is gone
    Quantity quantity;
    Money sellingPrice;
    Quantity packSize;
    int scriptNo = 0;
    Money lineTotal;
    Money accPayment;
    Money discountAmount;
    Money taxRate;  // percent of the line's tax code, 0 without a code
};

struct StoredCard {
    QString accountType, terminalId, merchant, accountNo, transNo, referenceNo;
    Money amountTendered;
};

struct StoredChange {
    Money tendered;
    Money change;
    QString tenderName;
};

struct StoredDebtor {
    int accountId = 0;
    QString title, surname, street, area, city;
};

struct StoredTransaction {
    qint64 transNo = 0;
    int tranType = 0;
    bool typeFound = false;
    QString description;  // TRANTYPE.DESCRIPTION
    QString tenderName;   // TRANTYPE.TENDERTYPE
    int userId = 0;
    QString operatorName;
    int authorizedBy = 0;
    QString authoriserName;
    int accountId = 0;      // of the first line
    int lastAccountId = 0;  // of the last line
    QString corporateMember;
    QDate date;
    QTime time;
    QVector<StoredLine> lines;  // in line order
    QVector<StoredCard> cards;
    std::optional<StoredChange> changeRecord;
    std::optional<StoredDebtor> debtor;
};

// The transaction as the copy prints it; nothing when it has no lines.
std::optional<StoredTransaction> loadStoredTransaction(DbConnection& db, qint64 transNo);

// Prints an already loaded transaction (g().CurrentTranType is set to its type).
void printStoredTransaction(const StoredTransaction& t, const documents::SlipSettings& settings, Rate tenderRate);

// PrintFiscalTransactionSlip: loads and prints; "Transaction not found" or
// "Tender Type Not Found" when there is nothing to print.
void PrintFiscalTransactionSlip(DbConnection& db, qint64 transNo, Rate tenderRate);

}  // namespace qm::fiscal
