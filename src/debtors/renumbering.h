#pragma once
// The debtor accounts of a database upgraded from the previous version
// numbered 1 to N: the system account ("SYS00001") 1, every other account
// from 2 in the order of its old id, with its balance row and its closed
// periods following; an account without a number is given a free one
// (freeAccountNumber). The old and new ids are kept in a map table for the
// other tables whose rows name an account (see kAccountMapTable), which the
// caller drops with dropAccountMap once they have followed. All inside the
// caller's transaction.

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// The map of the renumbering: OLDID (the old id as text) and NEWID.
inline const QString kAccountMapTable = QStringLiteral("QM_ACCOUNTMAP");

// `temporaryTextOrder`: the accounts are numbered in the text order of the
// temporary ids "00QEL1", "00QEL2", ... that their old order gives them
// (00QEL1, 00QEL10, 00QEL11, ..., 00QEL2): the order of a database whose
// numeric ids were first moved out of the way. Returns the number of
// accounts renumbered (the system account not counted).
int renumberAccountsForUpgrade(DbConnection& db, bool temporaryTextOrder);
void dropAccountMap(DbConnection& db);

// Makes sure the account ids of the debtor tables are whole numbers (see
// ensureIntegerColumn).
void ensureIntegerAccountIds(DbConnection& db);

}  // namespace qm::debtors
