#pragma once
// The records a branch both makes itself and takes in from the central
// branch's exchange files under codes it also hands out: products,
// suppliers, departments, stock locations and debtor accounts (whose code
// is their id, which no window shows: they are found by their numbers). One
// rule holds for all five:
//
// - Add never proposes a code in use (each kind's number taking passes over
//   the codes held, Counters::takeFree), and the save of a new record only
//   adds it, refused naming the record that holds its code.
// - A record made here is marked (MADEHERE). When a file brings another
//   record under its code, the record made here moves to a new code first,
//   whole: its row, its balance row and ledger account (a supplier, an
//   account), its stock lines (a product), an account's closed periods, and
//   every row of other tables that names it, through each table's owner
//   (suppliers/codereferences.h). The received record then
//   takes the code as the central branch sent it, since its later records
//   (products naming a supplier, a department, a location) mean the central
//   branch's codes.
// - The kind's counter moves past every code a file brought, and past the
//   new codes, at the end of the import (the counter's row is then held only
//   to the commit).
// - A record made here by this version carries a key (OWNKEY,
//   Counters::newRecordKey) that names it wherever its code moves. The
//   branch's file carries its records under their keys to the central
//   branch, which takes each in under a code of its own (freeCode) and says
//   which in its next file; the branch's record then moves to that code,
//   whole, and is the central branch's from then on (takeCentralCode).
//   Records made before have no key and keep their codes.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

enum class OwnRecordKind { Product, Supplier, Department, Location, Account };

// A record made here that a received one of the same code moved aside.
struct MovedRecord {
    OwnRecordKind kind = OwnRecordKind::Product;
    qint32 code = 0;     // the code it had, the received record's now
    qint32 newCode = 0;  // the code it has now
    QString name;        // its name (an account's number)
};

class OwnRecords {
public:
    // "Product", "Supplier", "Department", "Stock location", "Account".
    static QString noun(OwnRecordKind kind);

    // When a record this branch made holds `code`, moves it with everything
    // that names it to a free code above `above` (the highest code of its
    // kind that the file brings) and above the kind's counter (for suppliers,
    // above the highest code held), and says so; nothing when no record
    // holds the code, or a received one does (it is the sender's to
    // overwrite). The record's row is locked first. Inside the caller's
    // transaction.
    static std::optional<MovedRecord> moveAside(DbConnection& db, OwnRecordKind kind, qint32 code, qint32 above);

    // Moves the kind's counter (NEXTPRODUCTNO, NEXTDEPTNO, NEXTLOCATIONNO;
    // suppliers have none) past `highest` in one update; a counter already
    // past it stays.
    static void codesArrived(DbConnection& db, OwnRecordKind kind, qint32 highest);

    // A new code of the kind as Add would give it, read without taking it:
    // the first code from the kind's counter on that no record holds, or for
    // a supplier (an account) the highest code plus 1 passing over the
    // balance rows of deleted suppliers (accounts); above `above` (the
    // highest code of the kind a file being read brings). The counters' row every till needs is not held: a
    // record another workstation adds under the code meanwhile refuses the
    // caller's (whose key waits for it), and the caller moves the counter
    // past the codes it gave with codesArrived at the end of its
    // transaction.
    static qint32 freeCode(DbConnection& db, OwnRecordKind kind, qint32 above = 0);

    // The central branch gave the record this branch made under `key` the
    // code `code`: the record moves there, whole, and is the central
    // branch's from then on (a later file's record of the code overwrites
    // it). A record that holds the code first moves to a free code above
    // `above` and the kind's counter, whole (it is named in `moved` with the
    // code it had). Nothing moves when the record has the code already, and
    // nothing at all happens when no record has the key. The record moved,
    // if it moved, comes back with its old code. Inside the caller's
    // transaction.
    struct CodeTaken {
        QString name;                       // the record's name (an account's number)
        std::optional<qint32> movedFrom;    // the code it had, when it moved
        std::optional<MovedRecord> holder;  // the record that held the code, moved aside
    };
    static std::optional<CodeTaken> takeCentralCode(DbConnection& db, OwnRecordKind kind, const QString& key, qint32 code, qint32 above);
};

}  // namespace qm::catalogue
