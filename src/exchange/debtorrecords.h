#pragma once
// Debtor accounts (type 8) of the branch exchange: every branch sends the
// accounts changed since the run's since-date; balances never travel. Each
// account's number goes on a line of its own before it (type 13: "13:"
// account id, number), which versions knowing types 0 to 12 only pass over;
// an account new here takes the number sent where no account here has it,
// else a free one, and is named with it (so is one that came without a
// number).
//
// An account is a record a branch both opens and takes in, under ids both
// hand out (the highest plus 1), and it travels as the branch's products and
// suppliers do (branchrecords.h, suppliers/ownrecords.h): the accounts a
// branch opened that the central branch has not yet given an id go to it
// inside type 11 lines ("11:13," and "11:8," with the account's key), never
// as type 8; the central branch takes each in under an id of its own, reads
// the branch's document lines with the branch's ids turned into its own,
// and gives the branch each id back (type 12), to which the branch moves its
// account whole. The central branch's accounts arrive at a branch by id: an
// account opened there under that id moves to a free one first, whole. At
// the central branch a type 8 line (an account of its own sent back, or one
// a branch opened before its accounts travelled) adds or overwrites the
// account of its id, as it always did. Either way an account is written
// over only by a later change than the one it carries here: each line is
// preceded by where and when the sender's account was last changed (type
// 16, changelines.h), and an older copy is passed over and named.

#include "exchange/branchexchange.h"

namespace qm {
class RowReader;
}

namespace qm::debtors {
struct ExchangedDebtor;
struct SavedDebtor;
}

namespace qm::exchange {

void exportDebtorLines(DbConnection& db, const ExportFile& f, LineSink& out);
void importDebtorLine(DbConnection& db, const ImportLine& line);
void importAccountNumberLine(DbConnection& db, const ImportLine& line);

// An account's line from a row of kDebtorColumns (read in that order, each
// with its table's name before it when `alias` is given), and back; its
// number's line (type 13) when it has a number.
QString debtorColumns(const QString& alias = QString());
QStringList debtorFields(const RowReader& r);
std::optional<QStringList> accountNumberFields(const RowReader& r);
debtors::ExchangedDebtor readDebtor(const QString& line);
// A type 13 line: the account id and its number.
std::pair<qint32, QString> readAccountNumber(const QString& line);

// Why an account a file brought took another number here than `sent`:
// ": ACC002 is "Brian Otieno"'s", or " (… is no number an account here can
// have)".
QString numberNotTaken(const QString& sent, const debtors::SavedDebtor& saved);

// An account as Process File names it: "account ACC060 "Alice Moyo"" (its
// id when it has no number, or no account here has the id).
QString accountNamed(DbConnection& db, qint32 accountId);

}  // namespace qm::exchange
