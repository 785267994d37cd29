/*
 * Builds a debtor's account history and the data for its printed statement. The history starts
 * from the balance row, walks it to the asked period through CalcDebtorPeriodBalances, and then
 * reads the transaction lines of the same days on their own. Whether amounts are converted depends
 * on both the caller's wish and a setup switch. The statement parameters are made from balances
 * the caller passes in, and the template refers to them by name.
 */
#include "debtors/accounthistory.h"

#include "core/valueconv.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "debtors/balancewalk.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::debtors {

namespace {

// The names in the #param lines, the query and the body must match the keys that
// statementPreviewParameters inserts, including letter case. The payment column adds the discount
// to the payment, as the history query does.
const char* kStatementTemplate = R"(#title: Real Time Statement
#param: From date
#param: TO date
#param: BRANCHNAME text
#param: ACCFROM text
#param: ACCTO text
#param: STMTMSG text
#param: USEACCRANGE integer
#param: OPBAL_DR money
#param: OPBAL_CR money
#param: CLOSING_BAL money
#param: SHOWACTUALVALUES text
#query:
SELECT T.TIMETRANS, T.TRANSNO, P.PRODUCTNAME, T.LINETOTAL, T.ACC_PAYMENT + T.DISCOUNTAMOUNT AS PAYMENT, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME
FROM TRANSACTIONS T INNER JOIN DEBTORS D ON D.ACCOUNTID = T.ACCOUNTID LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE
WHERE T.TIMETRANS BETWEEN :From AND :TO AND D.ACCOUNTNO >= :ACCFROM AND D.ACCOUNTNO <= :ACCTO
ORDER BY D.ACCOUNTNO, T.TIMETRANS, T.TRANSNO
#body:
<h2>{{BRANCHNAME}}</h2>
<h3>{{STMTMSG}}</h3>
<p>Account {{ACCFROM}} from {{From|date}} to {{TO|date}}</p>
<p>Opening balance: debit {{OPBAL_DR}} credit {{OPBAL_CR}}</p>
<table border="1" cellspacing="0" cellpadding="2">
<tr><th>Date</th><th>Trans No</th><th>Description</th><th>Invoice</th><th>Receipt</th></tr>
{{#ROWS}}<tr><td>{{TIMETRANS|date}}</td><td>{{TRANSNO}}</td><td>{{PRODUCTNAME}}</td><td align="right">{{LINETOTAL|money}}</td><td align="right">{{PAYMENT|money}}</td></tr>
{{/ROWS}}</table>
<p>Closing balance: {{CLOSING_BAL}}</p>
)";

}  // namespace

bool priceBasedOnTenderRate(DbConnection& db)
{
    const QString column = QStringLiteral("PRICEBASEDONTENDEREXCHANGERATE");
    return SettingsRow::setup(db, {column}).integer(column) != 0;
}

AccountHistory loadAccountHistory(DbConnection& db, int accountId, const QDate& from, const QDate& to, bool rated)
{
    AccountHistory h;
    const bool switchOn = priceBasedOnTenderRate(db);
    // From here on rated means both that the caller asked for it and that the switch is on; the
    // lines below rely on that.
    rated = rated && switchOn;
    const QDate ageingDay = lastAgeingDay(db);
    // The walk gets two ranges: the days to fetch, worked out from the period and the last ageing
    // day, and the period asked for.
    const FetchRange range = fetchRangeFor(from, to, ageingDay);

    Rate r(1);
    const auto bal = db.firstRow(QStringLiteral("SELECT OPENING_BALANCE, BASECURRENCYRATE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"),
                                 {accountId});
    // Without a balance row both balances stay at their zero default, but the lines are still
    // loaded.
    if (bal) {
        if (switchOn) r = Rate::fromVariant(bal->value(1));
        Money opening = Money::fromVariant(bal->value(0)).mul(r);
        Money closing;
        CalcDebtorPeriodBalances(db, accountId, range.from, range.to, from, to, ageingDay, opening, closing);
        h.opening = opening;
        h.closing = closing;
        if (rated) {
            h.opening = h.opening.mul(r);
            h.closing = h.closing.mul(GetDefaultTenderRate());
        }
    }

    // The left join keeps lines whose product code has no product, which an inner join would drop
    // from the history. Line number comes last in the order, so the lines of one transaction stay
    // in a fixed sequence. The loop reads the columns by position, so a new column belongs at the
    // end.
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TIMETRANS, T.TRANSNO, P.PRODUCTNAME, T.LINETOTAL, T.ACC_PAYMENT + T.DISCOUNTAMOUNT, "
                                         "T.BASECURRENCYRATE FROM TRANSACTIONS T LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                                         "WHERE T.TIMETRANS BETWEEN ? AND ? AND T.ACCOUNTID = ? "
                                         "ORDER BY T.TIMETRANS, T.TRANSNO, T.TRANSLINENO"),
                          {from, to, accountId});
    while (q.next()) {
        HistoryLine l;
        l.date = dayOf(q.value(0));
        l.transNo = q.value(1).toLongLong();
        l.description = q.value(2).toString();
        // Each line is converted at the rate stored on it, not at one rate for the whole period.
        // With a stored rate of 1.5, a line total of 200 becomes an invoice of 300; when not rated
        // the rate is 1 and the amounts stay as stored.
        l.rate = rated ? Rate::fromVariant(q.value(5)) : Rate(1);
        l.invoice = Money::fromVariant(q.value(3)).mul(l.rate);
        l.receipt = Money::fromVariant(q.value(4)).mul(l.rate);
        h.lines.append(l);
    }
    return h;
}

QMap<QString, QVariant> statementPreviewParameters(const QDate& from, const QDate& to, const QString& branchName,
                                                   const QString& accountNo, Money opening, Money closing, bool rated)
{
    QMap<QString, QVariant> p;
    p.insert(QStringLiteral("From"), from);
    p.insert(QStringLiteral("TO"), to);
    p.insert(QStringLiteral("BRANCHNAME"), branchName);
    p.insert(QStringLiteral("ACCFROM"), accountNo);
    // Both ends of the account range are the same number, which narrows the template's range query
    // to this one account.
    p.insert(QStringLiteral("ACCTO"), accountNo);
    p.insert(QStringLiteral("STMTMSG"), QStringLiteral("REAL TIME STATEMENT"));
    p.insert(QStringLiteral("USEACCRANGE"), 1);
    // The opening balance goes to one side only: 120 is a debit with credit 0, a balance below
    // zero goes to the credit side with debit 0, and zero gives 0 on both.
    p.insert(QStringLiteral("OPBAL_DR"), opening > Money() ? fmt::plain(opening) : QStringLiteral("0"));
    p.insert(QStringLiteral("OPBAL_CR"), opening >= Money() ? QStringLiteral("0") : fmt::plain(opening));
    p.insert(QStringLiteral("CLOSING_BAL"), fmt::plain(closing));
    // The flag is the reverse of rated: actual values are the unconverted ones.
    p.insert(QStringLiteral("SHOWACTUALVALUES"), rated ? QStringLiteral("False") : QStringLiteral("True"));
    return p;
}

QString statementTemplatePath() { return Workstation::path(QStringLiteral("KvorReps/StatementRealTime.rpt")); }

QString builtInStatementTemplate() { return QString::fromUtf8(kStatementTemplate); }

}  // namespace qm::debtors
