#pragma once
// The holder of a cheque, without widgets: finding holders by the beginning
// of their name, taking one from the list (a barred holder cannot be taken),
// barring a holder and clearing the bar with an administrator's
// authorisation, and saving the cheque's particulars. A save creates the
// holder with a number taken from the counters in the same transaction, and
// hands the particulars back only for a holder who may pay by cheque.

#include "core/windowref.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The cheque a sale or a payment is paid with: its holder and particulars.
// No holder: none captured (or the holder may not pay by cheque).
struct ChequeDetails {
    std::optional<int> holderId;
    QString holderName, chequeNo, bank, bankAccountNo, contact;
    bool captured() const { return holderId.has_value(); }
    friend bool operator==(const ChequeDetails&, const ChequeDetails&) = default;
};

// The cheque details dialog. Save hands back the cheque (no holder when the
// holder is barred), Close hands back an empty one; the close box hands back
// nothing, and the caller keeps the cheque it had.
inline constexpr WindowRef<ChequeDetails> kChequesWindow{"frmSalesCheques"};

struct ChequeHolderRow {
    int holderId = 0;
    QString fullName;
    bool barred = false;
    QString contact;
};

// The holders whose name begins with the text typed (taken literally), by name.
QList<ChequeHolderRow> findChequeHolders(DbConnection& db, const QString& namePrefix);

// Bars or clears a holder.
void setHolderBarred(DbConnection& db, int holderId, bool barred);

struct ChequeEntry {
    QString holderId;   // txtHolderID: the holder taken from the list, or ""
    QString name, contact, chequeNo, bank, bankAccountNo;
    bool blocked = false;  // cheBlocked: the holder last taken was barred
};

// The check of a save that failed, with its message; none when all is there.
std::optional<QString> missingChequeField(const ChequeEntry& e);
// The first box whose text its column cannot hold (the holder's name and
// contact, and the cheque's number, bank and account the sale stores): a
// control character such as a NUL, or more than the column takes. Its
// message names the box; none when every text fits.
std::optional<QString> unstorableChequeField(DbConnection& db, const ChequeEntry& e);

// Saves the holder (creating one when none was taken) and returns the
// cheque's details; no holder in them when the holder may not pay by cheque.
// A holder barred meanwhile by another till counts as barred.
ChequeDetails saveChequeHolder(DbConnection& db, ChequeEntry& e, int userId, const QDate& today);

}  // namespace qm::pos
