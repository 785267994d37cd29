#pragma once
// The till's takings by operator and tender, as the cash-up verification and
// the Z reading count them from VIEW_ZREADVALUES. The money of a tender record
// is AMOUNTTENDERED - CHANGEAMOUNT, in the tender's own currency (no rate is
// applied); the row rules say whether a record adds it, takes it away or
// counts nothing.

#include "core/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// The transaction categories the takings look at, and the one transaction
// type the rules name by number.
namespace category {
constexpr int Sale = 1;
constexpr int SalesReturn = 2;
constexpr int CashPickup = 5;
constexpr int AccountPayment = 6;
}  // namespace category
constexpr int kPosReturnType = 14;
// Those four categories as an SQL list, "(1, 2, 5, 6)": the documents the
// takings count and a period closes over.
QString tillCategoriesSql();

// The categories of the till's types (those of tillCategoriesSql) and the
// names of the tenders of TENDERS: few rows, read once before the records
// are walked or summed, so that the records carry neither.
struct TillLookups {
    QHash<int, int> categories;
    QHash<int, QString> tenderNames;
};
TillLookups tillLookups(DbConnection& db);

// What a tender record's document is, as far as the rules look: its category,
// its transaction type and its debtor account (nothing when it is empty: an
// empty account is not 0).
struct TakingsRow {
    int category = 0;
    int tranType = 0;
    std::optional<int> accountId;
};

// A debtor account in SQL as the rules tell accounts apart: -1 empty, 0
// none, 1 any other; so records can be summed by it. accountOfClass gives
// back the account the rules take for each.
QString accountClassSql(const QString& column);
std::optional<int> accountOfClass(int accountClass);

enum class TakingsEffect { Add, Subtract, None };

// The row rules, first match wins:
//   a sale not on account and not of type 14 adds its money;
//   a cash pick-up subtracts it, unless pick-ups are reported;
//   an account payment adds it, whatever its account;
//   a return of type 14 not on account subtracts it;
//   anything else counts nothing.
TakingsEffect takingsEffect(const TakingsRow& row, bool pickupsReported);
// Whether the X reading counts a row: a sale, a cash pick-up or an account
// payment; a return only without an account.
bool countsCategory(const TakingsRow& row);

// The operator box asks for every operator ("ALL", any case, blanks around it).
bool allOperators(const QString& operatorText);

// Which tender records to count: this branch's documents numbered from
// `first` to `last`, of one operator or of all of them, in the tenders of
// TENDERS only.
struct TakingsRange {
    QString branchNo;
    qint64 first = 0;
    qint64 last = 0;
    std::optional<int> operatorId;
};

struct TenderTakings {
    int operatorId = 0;
    int tenderId = 0;
    Money total;
    int records = 0;  // tender records read, counting ones that change nothing
};

// One grouped query over the view; a pair of operator and tender with records
// in the range is listed even when its total is 0. Ordered by operator and
// tender id.
QList<TenderTakings> tillTakings(DbConnection& db, const TakingsRange& range, bool pickupsReported);

}  // namespace qm::tillcash
