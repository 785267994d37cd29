#pragma once
// Which tender may pay what: the one rule every window and routine that takes
// a tender asks, headless, so that a save refuses what its window's list
// leaves out.
//
//   - A tender that is money (cash, cheque, card, mobile money, a foreign
//     currency at its rate) pays anything: a sale, a delivery coming in, a
//     payment into an account or a lay-by, a loyalty funding, and is what a
//     pick-up takes out of the drawer.
//   - A loyalty tender (TRANTYPE.ISLOYALTY) pays only a sale, as the points
//     claimed from the sale's customer (the sale's save checks the claim).
//   - "COD OUT" only marks a cash sale as paid on delivery (the sale's save
//     keeps it to cash sales): the money comes in later, through COD IN.
//   - Change is given only in a tender that may give it (TENDERS.ISCHANGEABLE
//     set); a tender without a TENDERS row gives none.
//
//   if (const auto no = tenderPaymentRefusal(db, tranType, TenderUse::Delivery, change))
//       -> refuse in *no's words, nothing written

#include "core/money.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

class DbConnection;

// "COD OUT" (letter case and blanks around it aside): the one marker of the
// tender, by its name or by its type's description.
bool isCodOutTender(const QString& name);

// What a tender is to the rule.
enum class TenderKind {
    Money,    // paid now, in money
    Loyalty,  // paid out of the customer's loyalty points
    CodOut,   // paid later, on delivery
};
TenderKind tenderKindOf(const QString& name, bool isLoyalty);

// What a tender is asked to pay.
enum class TenderUse {
    Sale,            // goods sold at the till
    Delivery,        // a cash-on-delivery sale's money coming in (COD IN)
    AccountPayment,  // a payment into a debtor's account
    LaybyPayment,    // a payment into a lay-by account
    PointsFunding,   // money turned into loyalty points
    PickUp,          // money taken out of the drawer
};

bool tenderMayPay(TenderKind kind, TenderUse use);

// One tender type as the rule reads it.
struct TenderFacts {
    int tranType = 0;
    QString name;                          // TENDERTYPE
    TenderKind kind = TenderKind::Money;
    bool givesChange = false;              // TENDERS.ISCHANGEABLE
};
// The tender type of that id; none when there is no such type.
std::optional<TenderFacts> tenderFacts(DbConnection& db, int tranType);
// The ids of the tenders that may give change.
QSet<int> changeGivingTenders(DbConnection& db);

// Why the tender may not pay that use, in the words the cashier is shown;
// nothing when it may.
std::optional<QString> tenderUseRefusal(const TenderFacts& tender, TenderUse use);
// Why that change may not be given in the tender; nothing when there is no
// change, or the tender gives change.
std::optional<QString> tenderChangeRefusal(const TenderFacts& tender, Money change);

// The check a save makes before it writes anything: the tender of that id
// may pay the use and give the change (in the tender's currency). A type
// that does not exist is refused as "Tender Type Not Found".
std::optional<QString> tenderPaymentRefusal(DbConnection& db, int tranType, TenderUse use, Money change = Money());

// The till's tenders (core's tillTenderNames) that may pay the use, in the
// same order: the list a window offers for it.
struct TillTender {
    int tranType = 0;
    QString name;
};
QList<TillTender> tillTenders(DbConnection& db, TenderUse use);
QStringList tillTenderNames(DbConnection& db, TenderUse use);

}  // namespace qm
