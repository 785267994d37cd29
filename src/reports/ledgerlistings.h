#pragma once
// The ledger listings: the balances of a range of general-ledger or cash-book
// accounts over a period (opening, period and closing figures, each as a
// debit and a credit column) in the work table TEMP_ACC_BALANCES, and the
// profit and loss statement, line by line, in ACC_REPORTING.
//
// Each workstation builds and reads only its own rows (its till number): a
// build replaces them in one transaction, and the templates read them by a
// key the report control binds, so two workstations never print each
// other's figures. Every build is a few grouped sums over the postings of
// its dates, never a query per account. The movement before a period reads
// the ledger's closed months' totals (ledger/monthtotals.h); a build first
// closes, each in a short transaction of its own, the months before the
// period that ended before last month.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace qm {
class DbConnection;
}

namespace qm::reports {

// One side pair of a balance.
struct DebitCredit {
    Money debit;
    Money credit;
    bool operator==(const DebitCredit&) const = default;
};

// The opening balance before the period: the account's stored opening
// balance with the earlier movement (debits less credits) laid on one side.
// The credit side takes it (as a credit: OC - P) only when the account
// opened in credit (OC > 0) and the movement leaves the debit side below 0
// (P + OD < 0); otherwise the debit side takes it (OD + P). Both tests are
// strict.
DebitCredit placeEarlierMovement(const DebitCredit& stored, Money earlierMovement);

// What a balances build covers. The account range is compared as text in
// byte order with the display number (100-000), both ends included, as
// typed. cashBook: cash-book accounts only, else every other account.
// endIncluded: postings dated on the last day belong to the period (the
// general-ledger listing) or are left out of it (the cash-book reports).
struct AccountBalancesRequest {
    QDate from;
    QDate to;
    QString accNoFrom;
    QString accNoTo;
    bool cashBook = false;
    bool endIncluded = true;
};

// Rebuilds this workstation's rows of TEMP_ACC_BALANCES: one row per
// account of the range. With no account in the range it warns "The
// selected range does not have accounts" ("General Ledger Account Error")
// and leaves the rows as they were. Gives the number of accounts written
// (0 after the warning).
int BuildAccountBalances(DbConnection& db, int tillNo, const AccountBalancesRequest& request);

// The default period of the ledger report windows: the first accounting
// period that holds the day, else 1 January of its year up to the day.
struct ReportPeriod {
    QDate from;
    QDate to;
    bool operator==(const ReportPeriod&) const = default;
};
ReportPeriod defaultReportPeriod(DbConnection& db, const QDate& today);

// The check of an account number box as the operator leaves it: an empty
// text passes; any other is split into main and sub number (the text
// without a separator is main "0", sub "0") and, when the chart holds no
// such account, warns "Account number not found" ("Journal Creation
// Error"). It only warns: gives whether the account was found.
bool checkListingAccountNumber(DbConnection& db, const QString& text);

// How an account number is typed, shown beside the number boxes: "as " and
// the chart's first posting account written main-sub (1110-001); the
// form alone when the chart holds none.
QString listingAccountNumberForm(DbConnection& db);

// The template of a listing: the cash-book one or the general-ledger one,
// under the program folder.
QString accountListingTemplate(bool cashBook);
// The five parameter slots of a listing: BranchName, From, TO, ACCRANGEFROM
// and ACCRANGETO (the range as typed).
QStringList accountListingSlots(const QString& branchName, const AccountBalancesRequest& request);
// Previews a listing template over this workstation's rows, at the ledger
// windows' place.
void previewAccountListing(DbConnection& db, int tillNo, const QString& templatePath, const QStringList& slotTexts);

// Rebuilds this workstation's statement in ACC_REPORTING from the postings
// between the two days: sales (type 1 accounts, credits less debits, both
// days included), cost of goods sold (type 11, debits less credits, the end
// day left out), expenses (type 4, debits only, both days included), the
// gross profit and the net result ("NET PROFIT", "NET LOSS" or "BREAK
// EVEN"). detailed adds one line per expense account whose debits are above
// 0. Every line is written or none: a posting of the statement without its
// amount is "94 Invalid use of Null" and leaves the rows as they were.
void BuildProfitAndLoss(DbConnection& db, int tillNo, const QDate& start, const QDate& end, bool detailed);

// The three slots of the statement (BranchName, FROM, TO) and its preview,
// maximised, over this workstation's rows.
QString profitAndLossTemplate();
QStringList profitAndLossSlots(const QString& branchName, const QDate& start, const QDate& end);
void previewProfitAndLoss(DbConnection& db, int tillNo, const QStringList& slotTexts);

}  // namespace qm::reports
