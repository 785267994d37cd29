/*
 * Writes the statement of one debtor account as an HTML file of fixed-width lines, whose columns
 * are held in place by counted non-breaking spaces. The transactions are queried first; then the
 * address block, the opening balance, the rows that count and the summary are written strictly
 * from top to bottom. A running balance starts at the opening amount and is moved by each printed
 * row, and the summary is worked out from it, so printing and adding up must keep to the same
 * rows. A required value that is null, or a failed write, throws and ends the writing.
 */
#include "debtors/statementfile.h"

#include "core/valueconv.h"
#include "core/markup.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/session.h"
#include "debtors/balancewalk.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>

namespace qm::debtors {

namespace {

const QString kNbsp = QStringLiteral("&nbsp;");
const QString kCrLf = QStringLiteral("\r\n");


// A count of zero or less gives no padding, so callers may subtract a text's length from the
// column width unchecked; a text that is too long pushes the rest of the line to the right.
QString nbsp(int n) { return n > 0 ? kNbsp.repeated(n) : QString(); }
QString underscores(int n) { return QString(n, QLatin1Char('_')); }

// Only null is refused; an empty text passes and prints as blanks.
QString requiredText(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return v.toString();
}

Money requiredMoney(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return Money::fromVariant(v);
}

// The workstation's short date, with the time of day unless it is midnight.
QString dateCell(const QVariant& v)
{
    // Only a value that arrives as a date with time can show a time, and exact midnight is taken
    // to mean that none was recorded.
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        if (t.time() != QTime(0, 0)) return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        return t.date().toString(QStringLiteral("dd/MM/yyyy"));
    }
    return dayOf(v).toString(QStringLiteral("dd/MM/yyyy"));
}

// Pads to nine characters, the width of the blank cell in the opening line: 12345 gets four
// spaces.
QString transNoCell(const QString& number) { return number + nbsp(9 - int(number.size())); }

QString descriptionCell(const QString& name)
{
    // Cut before escaping, so that an entity such as &amp; is never split. The padding is counted
    // on the plain text for the same reason: an escaped character takes several places in the file
    // but one on the page. "Widget" gets 19 spaces.
    const QString cut = name.size() > 25 ? name.left(25) : name;
    return statementHtmlText(cut) + nbsp(25 - int(cut.trimmed().size()));
}

QString tableLine(const QString& date, const QString& transNo, const QString& description, Money charges, Money payments)
{
    return QStringLiteral("<PRE>|") + date + QStringLiteral("|&nbsp;") + transNo + QStringLiteral("&nbsp|&nbsp") + description
           + QStringLiteral("&nbsp;|&nbsp;") + statementAmountCell(charges, 10, 7) + QStringLiteral("&nbsp;|&nbsp;")
           + statementAmountCell(payments, 10, 7) + QStringLiteral("&nbsp;|&nbsp;") + QStringLiteral("</PRE><PRE></PRE>");
}

Money positive(Money m) { return m > Money() ? m : Money(); }

}  // namespace

QString statementHtmlText(const QString& text) { return escapeMarkup(text, Markup::LatinHtml); }

QString statementAmountCell(Money amount, int width, int cap)
{
    // The length of the amount in cents written as a plain number.
    const QString cents = fmt::plain(Money::fromUnits(amount.units() * 100));
    // Leaving out the decimal point makes the cell one wider than the width given: 12.50 is
    // "1250", so width 10 gives 6 spaces and 11 characters in all. The cap serves amounts below
    // 1.00, whose cents have fewer digits than they print: 0.00 is "0", which would give 9 spaces,
    // but 7 plus "0.00" again makes 11.
    int k = width - int(cents.size());
    if (k > cap) k = cap;
    return nbsp(k) + amount.toString(2, Rounding::HalfAwayFromZero);
}

void WriteStatementFile(DbConnection& db, const QString& path, const QSqlRecord& debtor, Money opening,
                        const QDate& cutoff, const QDate& start, const QDate& end, const QString& message)
{
    const BranchIdentity& branch = session().branch;
    const QVariant accountId = debtor.value(QStringLiteral("ACCOUNTID"));
    // The inner join means that an account without a balance row gets no transaction lines. The
    // left joins keep a transaction whose type or product is not on file, with null in those
    // columns. The order by time, number and line is the order in which the balance is walked.
    QSqlQuery q = db.exec(QStringLiteral(
                              "SELECT T.TIMETRANS, T.TRANSNO, P.PRODUCTNAME, TT.CATEGORYID, T.LINETOTAL, T.DISCOUNTAMOUNT, "
                              "T.ACC_PAYMENT FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON T.ACCOUNTID = B.ACCOUNTID "
                              "LEFT JOIN TRANTYPE TT ON TT.TRANTYPE = T.TRANTYPE "
                              "LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                              "WHERE T.TIMETRANS BETWEEN ? AND ? AND T.ACCOUNTID = ? "
                              "ORDER BY T.TIMETRANS, T.TRANSNO, T.TRANSLINENO"),
                          {start, end, accountId.toLongLong()});

    QFile file(path);
    // Opening empties an existing file, so it happens only after the query has been run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError::pathFileAccess();
    keepToOwner(file);
    auto line = [&file](const QString& text) {
        // Each character goes out as one Latin-1 byte, and the write is checked line by line so
        // that a failure stops the statement at once.
        if (file.write((text + kCrLf).toLatin1()) < 0) throw AppError::pathFileAccess();
    };

    line(QStringLiteral("<HTML>"));
    line(QStringLiteral("<HEAD><TITLE></TITLE></HEAD>"));
    line(QStringLiteral("<BODY>"));
    line(QStringLiteral("<PRE>") + nbsp(20) + statementHtmlText(branch.name) + QStringLiteral("&nbsp;Statement</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>&nbsp;</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE><SPAN></SPAN>ACCOUNT NUMBER:") + nbsp(5) + statementHtmlText(accountId.toString())
         + QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>TRANSACTIONS TO:") + nbsp(4) + end.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>&nbsp;</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + nbsp(50) + QStringLiteral("ADDRESS QUERIES TO</PRE><PRE></PRE>"));

    const QString title = requiredText(debtor.value(QStringLiteral("TITLE"))).trimmed();
    const QString surname = requiredText(debtor.value(QStringLiteral("SURNAME"))).trimmed();
    const QVariant first = debtor.value(QStringLiteral("FIRSTNAME"));
    const QString name = first.isNull() ? QString() : title + QLatin1Char(' ') + first.toString().trimmed().left(1) + QLatin1Char(' ') + surname;
    // The 3 stands for the initial and the two blanks around it: "Mr J Smith" is 2 + 5 + 3 = 10
    // characters, so 40 spaces bring the branch's street to column 51. The lines below pad to the
    // same column.
    line(QStringLiteral("<PRE>") + statementHtmlText(name) + nbsp(50 - int(title.size() + surname.size() + 3))
         + statementHtmlText(branch.street.trimmed()) + QStringLiteral("</PRE><PRE></PRE>"));
    const QString street = requiredText(debtor.value(QStringLiteral("STREET"))).trimmed();
    line(QStringLiteral("<PRE>") + statementHtmlText(street) + nbsp(50 - int(street.size())) + statementHtmlText(branch.area.trimmed())
         + QStringLiteral("</PRE><PRE></PRE>"));
    const QString area = requiredText(debtor.value(QStringLiteral("AREA"))).trimmed();
    line(QStringLiteral("<PRE>") + statementHtmlText(area) + nbsp(50 - int(area.size())) + statementHtmlText(branch.city.trimmed())
         + QStringLiteral("</PRE><PRE></PRE>"));
    // The city may be null and then leaves the line blank, unlike the title, surname, street and
    // area, which must have a value. Nothing stands to its right, so it needs no padding.
    line(QStringLiteral("<PRE>") + statementHtmlText(debtor.value(QStringLiteral("CITY")).toString().trimmed())
         + QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + underscores(80) + QStringLiteral("</PRE>"));
    line(QStringLiteral("<PRE>|") + nbsp(3) + QStringLiteral("DATE") + nbsp(3) + QStringLiteral("|") + nbsp(1) + QStringLiteral("TRANS NO.")
         + nbsp(1) + QStringLiteral("|") + nbsp(12) + QStringLiteral("DESCRIPTION") + nbsp(4) + QStringLiteral("|") + nbsp(3)
         + QStringLiteral("CHARGES") + nbsp(3) + QStringLiteral("|") + nbsp(2) + QStringLiteral("PAYMENTS") + nbsp(3)
         + QStringLiteral("|</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + underscores(68) + QStringLiteral("CREDITS") + underscores(5) + QStringLiteral("</PRE>"));
    // The opening balance goes under charges when the account owes and under payments, with its
    // minus sign, when it is in credit; the other cell shows zero. The label is 15 characters and
    // takes 10 spaces to fill the 25 of the description column.
    line(tableLine(start.toString(QStringLiteral("dd/MM/yyyy")), nbsp(9), QStringLiteral("BALANCE FORWARD") + nbsp(10),
                   opening >= Money() ? opening : Money(), opening <= Money() ? opening : Money()));

    // Every line that moves the account's balance, as the account's history
    // lists it: a charge (a sale, interest, a debit journal) with what it
    // charged and what was paid and taken off it, a return or a payment
    // (a discount, a credit journal too) with what it paid. The balance is
    // walked as the account's windows walk it, so ACCOUNT BALANCE is what the
    // account owes at the end date.
    Money running = opening;
    while (q.next()) {
        const QDate day = dayOf(q.value(0));
        // Whole days are compared, so the time of a transaction does not matter here. The cutoff
        // day itself is left out: with a cutoff of 31/05/2024 the first day that counts is
        // 01/06/2024. An invalid cutoff sets no lower limit beyond that of the query.
        if ((cutoff.isValid() && day <= cutoff) || day > end) continue;
        const QString date = dateCell(q.value(0));
        const QString transNo = transNoCell(QString::number(q.value(1).toLongLong()));
        const QString description = descriptionCell(requiredText(q.value(2)));
        std::optional<int> category;
        // A null category stays unset instead of becoming 0, so that the row is classified as
        // having none.
        if (!q.value(3).isNull()) category = q.value(3).toInt();
        const DebtorRowKind kind = debtorRowKind(category);
        // Skipped before the amounts are read, so such a row neither prints nor moves the balance,
        // and null amounts in it do no harm.
        if (kind == DebtorRowKind::Other) continue;
        const Money payment = requiredMoney(q.value(6));
        if (kind == DebtorRowKind::Charge) {
            const Money total = requiredMoney(q.value(4));
            const Money discount = requiredMoney(q.value(5));
            // The balance and the printed line are fed from the same three amounts; a change to
            // one has to be made in the other, or the closing balance will no longer follow from
            // the lines above it.
            running += movementOf(category, total, payment, discount);
            line(tableLine(date, transNo, description, total, payment + discount));
        } else {
            // The line total and the discount are not read for these rows, so they may be null;
            // zeros are passed in their place.
            running += movementOf(category, Money(), payment, Money());
            line(tableLine(date, transNo, description, Money(), payment));
        }
    }

    const Money creditLimit = requiredMoney(debtor.value(QStringLiteral("CREDITLIMIT")));
    line(QStringLiteral("<PRE>") + underscores(80) + QStringLiteral("</PRE>"));
    line(QStringLiteral("<PRE>|") + nbsp(2) + QStringLiteral("INSTALMENT") + nbsp(2) + QStringLiteral("|") + nbsp(3) + QStringLiteral("ARREARS")
         + nbsp(4) + QStringLiteral("|") + nbsp(3) + QStringLiteral("CREDIT TO") + nbsp(3) + QStringLiteral("|") + nbsp(3)
         + QStringLiteral("ACCOUNT") + nbsp(3) + QStringLiteral("|") + nbsp(1) + QStringLiteral("MINIMUM NOW DUE") + nbsp(2)
         + QStringLiteral("|</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + underscores(35) + QStringLiteral("SPEND") + underscores(10) + QStringLiteral("BALANCE") + underscores(23)
         + QStringLiteral("</PRE>"));
    // Only the account balance may print as negative. With an opening of 100.00, a closing balance
    // of 250.00 and a limit of 1000.00 the cells are 250.00, 100.00, 750.00, 250.00 and 250.00.
    // With a closing balance of -50.00 the instalment and the minimum due become 0.00, and the
    // credit to spend rises to 1050.00.
    line(QStringLiteral("<PRE>|&nbsp;") + statementAmountCell(positive(running), 11, 8) + QStringLiteral("&nbsp;|&nbsp;")
         + statementAmountCell(positive(opening), 11, 8) + QStringLiteral("&nbsp;|&nbsp;")
         + statementAmountCell(positive(creditLimit - running), 11, 8) + QStringLiteral("&nbsp;|&nbsp;")
         + statementAmountCell(running, 11, 8) + QStringLiteral("&nbsp|&nbsp") + statementAmountCell(positive(running), 15, 12)
         + QStringLiteral("&nbsp;|</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + underscores(80) + QStringLiteral("</PRE>"));
    line(QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE></PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE></PRE><PRE></PRE>"));
    line(QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>NOTE:</PRE><PRE></PRE>"));
    line(QStringLiteral("<PRE>") + statementHtmlText(message) + QStringLiteral("</PRE><PRE></PRE>"));
    line(QStringLiteral("<P></P></BODY></HTML>"));
    file.close();
}

}  // namespace qm::debtors
