#pragma once
// The cash-on-delivery record (CODTRANS): one row per "COD OUT" sale, never
// deleted. Its columns alone decide its state:
//   open         UNPAIDBY = 0 and AMOUNTPAID < TRANSTOTAL  (listed in COD IN)
//   settled      UNPAIDBY = 0 and AMOUNTPAID >= TRANSTOTAL
//   written off  UNPAIDBY <> 0, whatever AMOUNTPAID holds
// Every change goes through this class and is guarded in its statement, so
// two tills working on one delivery can neither pay it beyond its total nor
// write off a row that is no longer open.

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
    Money outstanding() const { return transTotal - amountPaid; }
    CodState state() const { return codStateOf(transTotal, amountPaid, unpaidBy); }
};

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
    // The same for a "COD RETURN": also records who closed it and when.
    static bool addReturn(DbConnection& db, qint64 transNo, Money amount, const CodActor& by);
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
