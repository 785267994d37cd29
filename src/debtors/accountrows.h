#pragma once
// The rows that are a debtor account's own (its account row, its balance
// row, its closed periods and the log of documents moved to or from it),
// moved to a new id and marked as received. On core alone, so that the
// moves of a branch's own records (suppliers/ownrecords.h), below this
// folder, move an account made here as they move a product or a supplier.

#include <QtGlobal>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// The account of id `from` becomes the account of the free id `to`: its
// DEBTORS row first (the key that may refuse the id), then its balance row,
// its closed periods and its log rows. The rows of other folders' tables
// that name it follow through their own writers (suppliers/codereferences.h).
// Inside the caller's transaction.
void renumberAccount(DbConnection& db, qint32 from, qint32 to);

// The account is no longer one this branch made: the central branch's
// files write over it from now on.
void markAccountReceived(DbConnection& db, qint32 accountId);

}  // namespace qm::debtors
