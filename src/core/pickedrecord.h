#pragma once
// Which record a document line was picked from, beside the code it names.
// Process File moves a record made here (a product, a supplier) to another
// code when a received record takes its code, and moves a branch's own
// record to the code the central branch gave it; a document still open then
// names, by the old code, another record or none. A line remembers the
// record as it was picked (whether it was made here, and its key), and the
// document's save, inside its transaction, refuses the line whose code now
// holds another record ("Product 274 was given a new number by Process File:
// choose it again"), with nothing written.

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qm {

class DbConnection;

// The record of `table` whose `keyColumn` is `code`, as a line remembers it:
// a received record (none of this branch's to move) is "", a record made here
// is named by its key (empty for one made before records had keys); none
// when no record holds the code.
std::optional<QString> pickedRecord(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& code);

// Whether the code still holds the record the line was picked from. A line
// that remembers nothing (not picked through a path that remembers) is taken
// as it stands.
bool stillPicked(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& code,
                 const std::optional<QString>& picked);

// "Account A100 was given a new number by Process File: choose it again".
QString movedByProcessFile(const QString& record);

// The words refusing a document on the record of `code` ("Supplier 30 was
// given ..."; `noun` names the kind) when the code no longer holds the record
// it was picked from; none when it does.
std::optional<QString> movedRecord(DbConnection& db, const QString& noun, const QString& table, const QString& keyColumn, qint32 code,
                                   const std::optional<QString>& picked);

// The words refusing a document on the debtor account numbered `accountNo`,
// chosen under the id `accountId`, when that number now names the account
// under another id (Process File moved the account opened here aside for
// the central branch's account of its id); none when it does not, or no
// account has the number (the document's own checks name that).
std::optional<QString> movedAccount(DbConnection& db, const QString& accountNo, int accountId);

// The words refusing the first of a document's lines (each with its
// productCode and picked) whose code holds another product than the one it
// was picked from; none when every line still names its own. Read inside the
// document's transaction.
template <class Line>
std::optional<QString> movedProductLine(DbConnection& db, const QList<Line>& lines)
{
    for (const Line& l : lines)
        if (auto moved = movedRecord(db, QStringLiteral("Product"), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode, l.picked))
            return moved;
    return std::nullopt;
}

}  // namespace qm
