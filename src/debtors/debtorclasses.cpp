/*
 * Reads and writes the rows of DEBTOR_CLASSES for two kinds of caller: the entry boxes, which deal
 * in texts, and the branch exchange, which deals in typed values. A row is loaded into texts, and
 * saveClass checks those texts, converts them and writes them in one transaction. A discount or
 * interest that is no number makes saveClass throw, so normaliseClassTerms has to run before it
 * where such input is possible. Class numbers come from the counter NEXTACCCLASSNO, which
 * takeNextClassNo draws on and classesArrived raises after an exchange.
 */
#include "debtors/debtorclasses.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/messages.h"
#include "core/formats.h"
#include "core/upsert.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::debtors {

namespace {

// NULL becomes a blank text, which keeps a term that was never set apart from one that is zero.
QString amountText(const QVariant& v)
{
    if (v.isNull()) return {};
    return fmt::plain(Money::fromVariant(v));
}

DebtorClass classFromRecord(const QSqlRecord& r)
{
    DebtorClass c;
    c.code = r.value(QStringLiteral("CLASSCODE")).toInt();
    c.name = r.value(QStringLiteral("CLASSNAME")).toString();
    const QVariant days = r.value(QStringLiteral("ACCOUNTPERIODDAYS"));
    // A NULL period loads as a blank text, and saveClass stores a blank as NULL, so "no period"
    // survives a load and a save.
    c.periodDays = days.isNull() ? QString() : QString::number(days.toLongLong());
    c.discount = amountText(r.value(QStringLiteral("DISCOUNTPERCENT")));
    c.interest = amountText(r.value(QStringLiteral("INTERESTPERCENT")));
    return c;
}

// Parses in 64 bits first, so that a number too large for int is caught by the range test and not
// cut down. " 12 " gives 12; "12.5", a blank and "3000000000" (above 2147483647) give nothing.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n < INT_MIN || n > INT_MAX) return std::nullopt;
    return int(n);
}

}  // namespace

std::optional<DebtorClass> findClassByCode(DbConnection& db, const QString& codeText)
{
    const auto code = wholeNumber(codeText);
    // The caller gets the same empty result for a text that is no whole number as for a class that
    // does not exist, and no query is run.
    if (!code) return std::nullopt;
    auto r = db.firstRow(QStringLiteral("SELECT * FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code});
    if (!r) return std::nullopt;
    return classFromRecord(*r);
}

std::optional<DebtorClass> findClassByName(DbConnection& db, const QString& name)
{
    // Names need not be unique here: with the order by CLASSCODE and the limit of 1, the lowest
    // class number wins.
    auto r = db.firstRow(db.dialect().limit(QStringLiteral("SELECT * FROM DEBTOR_CLASSES WHERE %1 ORDER BY CLASSCODE")
                                                .arg(db.dialect().textEquals(QStringLiteral("CLASSNAME"))),
                                            1),
                         {name});
    if (!r) return std::nullopt;
    return classFromRecord(*r);
}

std::optional<qint64> takeNextClassNo(DbConnection& db)
{
    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    // Only the counter is changed in this transaction, no class row is written, so a number whose
    // class is never saved leaves a gap.
    const qint64 n = Counters::take(db, QStringLiteral("NEXTACCCLASSNO"));
    tx.commit();
    return n;
}

std::optional<ClassRefusal> classEntryRefusal(const QString& codeText, const QString& periodText, const QString& discount,
                                              const QString& interest)
{
    if (const auto refused = wholeNumberRefusal(QStringLiteral("Class ID"), Figure::DocumentNo, codeText))
        return ClassRefusal{ClassField::Code, *refused};
    // A blank period skips the check because it is a valid entry, meaning no period.
    if (!periodText.trimmed().isEmpty())
        if (const auto refused = wholeNumberRefusal(QStringLiteral("Acc Period"), Figure::Days, periodText))
            return ClassRefusal{ClassField::Period, *refused};
    if (typedBeyondLimit(Figure::Percent, discount))
        return ClassRefusal{ClassField::Discount, beyondLimitText(QStringLiteral("Discount %"), Figure::Percent)};
    if (typedBeyondLimit(Figure::Percent, interest))
        return ClassRefusal{ClassField::Interest, beyondLimitText(QStringLiteral("Interest %"), Figure::Percent)};
    return std::nullopt;
}

// Changes the caller's texts in place. The cap tests the rounded value but leaves the text alone
// when it passes: "30.5" rounds to 30 and stays "30.5", while "30.6" rounds to 31 and becomes
// "30". Interest has no cap.
void normaliseClassTerms(QString& discount, QString& interest)
{
    const auto d = Money::parse(discount);
    if (!isNumeric(discount) || !d)
        discount = QStringLiteral("0");
    else if (d->rounded(0, Rounding::HalfEven) > Money(30))
        discount = QStringLiteral("30");
    if (!isNumeric(interest) || !Money::parse(interest)) interest = QStringLiteral("0");
}

bool saveClass(DbConnection& db, const QString& codeText, const QString& name, const QString& periodText,
               const QString& discount, const QString& interest, int userId)
{
    // Entry errors end in a message and false; a text that still fails to convert below throws.
    // Both happen before the transaction opens, so neither leaves anything written.
    if (const auto refused = classEntryRefusal(codeText, periodText, discount, interest)) {
        msgBox(refused->text, QStringLiteral("Classes Error"), MsgIcon::Warning);
        return false;
    }
    const auto code = wholeNumber(codeText);
    if (!code) throw AppError::typeMismatch();
    // Left unset for a blank box, so that NULL is stored and not a period of 0 days.
    QVariant period;
    if (!periodText.trimmed().isEmpty()) {
        const auto p = wholeNumber(periodText);
        if (!p) throw AppError::typeMismatch();
        period = *p;
    }
    const auto d = Money::parse(discount);
    const auto i = Money::parse(interest);
    if (!d || !i) throw AppError::typeMismatch();
    Transaction tx(db);
    // A new class first gets a row with only its number, then the same UPDATE fills new and
    // existing rows alike. The shared transaction keeps a bare row from staying behind if the
    // UPDATE fails. SEEKAUTHORIZATION is not in the list, so saving here leaves an existing
    // class's value alone.
    if (!db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code}))
        db.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE) VALUES (?)"), {*code});
    db.execute(QStringLiteral("UPDATE DEBTOR_CLASSES SET CLASSNAME = ?, ACCOUNTPERIODDAYS = ?, DISCOUNTPERCENT = ?, "
                              "INTERESTPERCENT = ?, USERID = ?, TIMETRANS = ? WHERE CLASSCODE = ?"),
               {name.left(20), period, d->toVariant(), i->toVariant(), userId, Clock::now(), *code});
    tx.commit();
    return true;
}

bool deleteClass(DbConnection& db, const QString& codeText)
{
    const auto code = wholeNumber(codeText);
    // Unlike the look-ups, this throws on a text that is no whole number, so false means only that
    // no row had the number.
    if (!code) throw AppError::typeMismatch();
    return db.execute(QStringLiteral("DELETE FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code}) > 0;
}

QList<ExchangedClass> exchangedClasses(DbConnection& db)
{
    QList<ExchangedClass> classes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT, SEEKAUTHORIZATION "
                                         "FROM DEBTOR_CLASSES ORDER BY CLASSCODE"));
    while (q.next()) {
        ExchangedClass c;
        c.code = q.value(0).toInt();
        c.name = q.value(1).toString().trimmed();
        // The period stays unset for NULL, which addExchangedClass turns back into NULL on the
        // receiving side.
        if (!q.value(2).isNull()) c.periodDays = q.value(2).toInt();
        c.discount = Money::fromVariant(q.value(3));
        c.interest = Money::fromVariant(q.value(4));
        c.seekAuthorisation = yesNo(q.value(5));
        classes << c;
    }
    return classes;
}

bool addExchangedClass(DbConnection& db, const ExchangedClass& c, int userId)
{
    // The values follow the column list by position, so the two must change together. A missing
    // period is passed as a null of type Int, which gives the NULL a type when it is bound.
    return insertUnlessTaken(db,
                                         QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, "
                                                        "INTERESTPERCENT, SEEKAUTHORIZATION, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                         {c.code, c.name.left(20), c.periodDays ? QVariant(*c.periodDays) : QVariant(QMetaType(QMetaType::Int)),
                                          c.discount.toVariant(), c.interest.toVariant(), c.seekAuthorisation ? 1 : 0, userId, Clock::now()},
                                         QStringLiteral("CLASSCODE"));
}

// With a highest class of 41 the counter is raised to 42. The widening to qint64 comes before the
// addition, as adding 1 to the largest int would overflow.
void classesArrived(DbConnection& db, int highest) { Counters::raiseTo(db, QStringLiteral("NEXTACCCLASSNO"), qint64(highest) + 1); }

}  // namespace qm::debtors
