#pragma once
// Ledger account numbers as users type them, and the look-ups the journal
// screens and the posting engine need.
//
//   MMM-SSS        main number and sub-number ("000" = the main account)
//   BBB-MMM-SSS    the same led by a branch number
//   BBB-ACCOUNTNO  a debtor or creditor account, or ACCOUNTNO alone
//
// The separator is "-" (or "/" in a text without "-"). Parts are kept exactly
// as typed: no width test, no padding; they are compared as text.

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::ledger {

// Splits a ledger account text into main, sub and branch (the branch defaults
// to the session's branch). Without a separator main and sub are "0".
void SplitGLAccountNo(bool hasBranch, const QString& text, QString& mainNo, QString& subNo, QString& branchNo);
// Splits a debtor or creditor account text into account number and branch.
void SplitLedgerAccountNo(const QString& text, QString& accountNo, QString& branchNo);

// The transaction type of debtor ("AR") or creditor ("AP") payments; 0 after
// the warning "Tender Type Not Found" when there is none.
int GetPaymentTranType(DbConnection& db, const QString& ledgerKind, const QString& unused = {});
// "MMM-SSS" of a ledger account; "" after a warning when there is none.
QString GetGLAccountNo(DbConnection& db, qint64 accountId);
// A debtor's account number; "" after a warning when there is none.
QString GetDebtorAccountNo(DbConnection& db, qint64 debtorAccountId);
// A supplier's ledger account id, 0 when the supplier does not exist.
qint64 GetSupplierGLAccountID(DbConnection& db, qint64 supplierCode);

}  // namespace qm::ledger
