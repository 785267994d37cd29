#pragma once
// The cash-on-delivery record (CODTRANS): one row per "COD OUT" sale, never
// deleted. Its columns alone decide its state:
//   open         UNPAIDBY = 0 and AMOUNTPAID < TRANSTOTAL  (listed in COD IN)
//   settled      UNPAIDBY = 0 and AMOUNTPAID >= TRANSTOTAL
//   written off  UNPAIDBY <> 0, whatever AMOUNTPAID holds
// Every change goes through this class and is guarded in its statement, so
// two tills working on one delivery can neither pay it beyond its total nor
// write off a row that is no longer open.
//
// Goods of a delivery's sale that come back settle the delivery for what
// they are worth: closed at COD IN with "COD RETURN" (no goods go back on
// the shelf; RETURNCREDIT keeps what that settled), or taken back by a
// return at the till, which settles the delivery for what it still owed of
// the goods and pays back in money what was paid for them (takeBack).

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

enum class CodState { Open, Settled, WrittenOff };
CodState codStateOf(Money transTotal, Money amountPaid, int unpaidBy);

// The delivery's name and address, as the delivery prompt hands it over.
struct DeliveryAddress {
    QString surname;
    QString firstName;
    QString cellPhoneNo;
    QString street{};
    QString area{};
    QString city{};
};

struct CodDelivery {
    qint64 transNo = 0;
    int transLineNo = 0;
    DeliveryAddress address;
    Money transTotal;
    Money amountPaid;
    QDate timeTrans;
    int unpaidBy = 0;
    QDate unpaidDate;
    int authorizedBy = 0;
    qint64 zymPayRequestId = 0;
    int returnedBy = 0;
    int returnAuthorizedBy = 0;
    QDate returnDate;
    Money returnCredit;  // what a "COD RETURN" settled for goods no return has taken back yet
    Money outstanding() const { return transTotal - amountPaid; }
    CodState state() const { return codStateOf(transTotal, amountPaid, unpaidBy); }
};

// What a return at the till of goods of a delivery's sale, refunding
// `refund` for them, does to the delivery. The goods first meet the credit a
// "COD RETURN" gave for goods said to have come back (they are taken to be
// those goods), then what the delivery still owes, written off or not (the
// customer no longer owes for goods that are back); what is left of the
// refund the customer paid for the goods, and is paid back as money.
struct DeliveryTakeBack {
    Money matched;  // off the credit of a "COD RETURN"
    Money owed;     // off what the delivery still owed
    Money money;    // paid back
    Money offDelivery() const { return matched + owed; }
};
DeliveryTakeBack takeBackShare(const CodDelivery& d, Money refund);

// One line of the COD IN list.
struct CodListRow {
    qint64 transNo = 0;
    QString surname;
    QString firstName;
    QString cellPhoneNo;
    Money outstanding;
    QDate timeTrans;
    qint64 requestId = 0;
};

// Who closes a delivery, and when.
struct CodActor {
    int userId = 0;
    int authoriserId = 0;  // 0: nobody authorised
    QDate date;
};

class CashOnDelivery {
public:
    // Opens the record of a sale (inside the sale's transaction).
    static void create(DbConnection& db, qint64 transNo, int transLineNo, const DeliveryAddress& to, Money transTotal,
                       const QDate& saleDay);
    // The open deliveries, by surname.
    static QVector<CodListRow> openDeliveries(DbConnection& db);
    static std::optional<CodDelivery> find(DbConnection& db, qint64 transNo);
    // The same, locking the row until the caller's transaction ends.
    static std::optional<CodDelivery> findForUpdate(DbConnection& db, qint64 transNo);
    // Adds a payment to an open delivery, never beyond its total. False when
    // no row changed (no such row, written off, or the amount is more than
    // is outstanding now).
    static bool addPayment(DbConnection& db, qint64 transNo, Money amount);
    // The same for a "COD RETURN": also records who closed it and when, and
    // keeps the amount as credit for goods still to be taken back.
    static bool addReturn(DbConnection& db, qint64 transNo, Money amount, const CodActor& by);
    // Settles the delivery for goods a return at the till took back, as
    // takeBackShare worked it out on the row locked by findForUpdate. False
    // when the row is missing or no longer holds what the share takes off.
    static bool takeBack(DbConnection& db, qint64 transNo, const DeliveryTakeBack& share);
    // Writes an open delivery off. False when the row is missing or no
    // longer open.
    static bool markUnpaid(DbConnection& db, qint64 transNo, const CodActor& by);
    // Records the payment platform's id of an accepted invoice. False when
    // the row is missing.
    static bool linkRequest(DbConnection& db, qint64 transNo, qint64 requestId);
    // The delivery put on a debtor's account whole: settled at its total,
    // only while nothing is paid on it and it is not written off. False when
    // no row changed.
    static bool settleOnAccount(DbConnection& db, qint64 transNo);
};

}  // namespace qm::pos
