#pragma once
// The e-mailed statement of one debtor account: a small HTML page of fixed
// width in which every visible line is a <PRE> block and the blanks that keep
// the columns aligned are written as "&nbsp;". The page is single-byte text
// (Latin-1, anything else written as a numeric character reference), every
// line ended by CR LF; every value taken from the database or typed by the
// user is escaped for HTML.

#include "core/money.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// Text made safe for the statement page: &, <, >, " escaped and characters
// outside Latin-1 written as "&#N;".
QString statementHtmlText(const QString& text);

// The amount cell: padding of "&nbsp;" then the amount with two decimals.
// `width` and `cap` are the cell's W and C (10/7 for table cells, 11/8 and
// 15/12 in the summary row).
QString statementAmountCell(Money amount, int width, int cap);

// Writes the statement of `debtor` (a DEBTORS row: ACCOUNTID, TITLE,
// FIRSTNAME, SURNAME, STREET, AREA, CITY, CREDITLIMIT) for start..end into
// `path`, replacing any file there: the balance brought forward (`opening`,
// the balance at the end of `cutoff`), one line for each of the period's
// rows that moves the balance (sales and returns, payments, journals,
// interest, discounts; those dated on or before `cutoff` left out) and the
// balance they come to. The branch texts are the local branch's (program-wide values). Throws
// AppError on a database or file error, or a missing value the page needs
// (94 Invalid use of Null), leaving the file as far as it was written.
void WriteStatementFile(DbConnection& db, const QString& path, const QSqlRecord& debtor, Money opening,
                        const QDate& cutoff, const QDate& start, const QDate& end, const QString& message);

}  // namespace qm::debtors
