#pragma once
// Loyalty points funding: a customer's change from an earlier sale, or an
// amount paid in advance, turned into points (one point per unit of the base
// currency). Each funding is a small document of its own: a points row, a
// money line (product code 8), a tender record and a ledger journal through
// the loyalty transaction type, under new transaction and payment numbers,
// all in one database transaction.

#include "core/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// Points for money paid in a tender: amount / rate, to 2 decimals with a
// half going to the even digit. A rate of 0 throws "Division by zero".
Money pointsFor(Money amount, Rate rate);

// The till tenders that the sale's tender records were paid in and that may
// fund points (core/tenderuse.h: money only), in name order.
QStringList saleTenders(DbConnection& db, qint64 saleTransNo);

// The tender of a name (the first type whose TENDERTYPE is like it): its id
// and rate; id 0 and rate 1 when there is none.
struct NamedTender {
    int id = 0;
    Rate rate = Rate(1);
};
NamedTender tenderByName(DbConnection& db, const QString& name);

// The loyalty transaction type: the first whose DESCRIPTION begins with
// "CUSTOMER LOYALTY", in description order; nothing when there is none.
std::optional<int> loyaltyTranType(DbConnection& db);

// A sale's change still to be funded for this customer: its first tender
// record with change, not yet funded, of a sale with lines of the customer.
struct SaleChange {
    QDateTime date;
    int userId = 0;
    QString operatorName;  // the till operator's full name
    Money change;          // tender currency
    Rate rate = Rate(1);
};
std::optional<SaleChange> loadSaleChange(DbConnection& db, qint64 saleTransNo, int customerId);

// The funding window's amounts. A box holds an amount as shown or typed
// (group separators allowed); text that is no number counts as 0.
Money fundingAmount(const QString& text);
// The change box on leaving: the change can only be lowered, so a higher
// amount, or text that is no number, gives back what the box held when it
// was entered (0 when that was no number either).
Money loweredChange(const QString& typed, const QString& whenEntered);
// What a command given from the change box says of a change the rule would
// put back (one that is no number, or above the change it had): it stops on
// the change as typed. Nothing for a change taken as it stands.
std::optional<QString> changeRefusal(const QString& typed, const QString& whenEntered);

// What a funding saves. saleTransNo is the sale whose change is funded (0
// for a prefund). The points are worked out from the money and the rate:
// pointsFor(change + prefund, rate).
struct Funding {
    int customerId = 0;
    int clientId = 0;
    qint64 saleTransNo = 0;
    std::optional<int> tenderId;  // the chosen tender; none refuses the save
    Rate rate = Rate(1);
    Money change;   // tender currency
    Money prefund;  // tender currency
};

enum class FundingOutcome { Funded, NoMoney, NegativeAmount, BeyondLimit, NoTender, TenderRefused, AlreadyFunded, ChangeTooHigh };
struct FundingResult {
    // Funded: the funding's transaction and payment numbers.
    FundingOutcome outcome = FundingOutcome::NoMoney;
    qint64 transNo = 0;
    qint64 paymentNo = 0;
};

// Saves the funding: refuses both amounts zero ("There is no money specified
// to fund the customer loyalty account"), a negative amount and one beyond
// the amounts' limit (core/figures.h) and no tender chosen ("Select Tender")
// with their warnings; a tender that may not fund points (only money does:
// core/tenderuse.h) in words; a change already funded, or more than the
// sale's change, with a
// warning too. Otherwise, in one transaction: the numbers (NEXTPAYMENTNO,
// NEXTTRANSACTIONNO), the sale's tender records marked with the funding's
// number (LOYALTYCHANGETRANSNO), the points row, the journal, the money line
// and the tender record; then "Loyalty Points Credited". A missing loyalty type, or any failing step,
// throws AppError and leaves nothing written.
FundingResult fundLoyaltyPoints(DbConnection& db, const Funding& funding);

}  // namespace qm::pos
