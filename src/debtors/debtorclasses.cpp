#include "debtors/debtorclasses.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSqlRecord>

namespace qm::debtors {

namespace {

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
    c.periodDays = days.isNull() ? QString() : QString::number(days.toLongLong());
    c.discount = amountText(r.value(QStringLiteral("DISCOUNTPERCENT")));
    c.interest = amountText(r.value(QStringLiteral("INTERESTPERCENT")));
    return c;
}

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
    if (!code) return std::nullopt;
    auto r = db.firstRow(QStringLiteral("SELECT * FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code});
    if (!r) return std::nullopt;
    return classFromRecord(*r);
}

std::optional<DebtorClass> findClassByName(DbConnection& db, const QString& name)
{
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
    const qint64 n = Counters::take(db, QStringLiteral("NEXTACCCLASSNO"));
    tx.commit();
    return n;
}

void normaliseClassTerms(QString& discount, QString& interest)
{
    const auto d = Money::parse(discount);
    if (!isNumeric(discount) || !d)
        discount = QStringLiteral("0");
    else if (d->rounded(0, Rounding::HalfEven) > Money(30))
        discount = QStringLiteral("30");
    if (!isNumeric(interest) || !Money::parse(interest)) interest = QStringLiteral("0");
}

void saveClass(DbConnection& db, const QString& codeText, const QString& name, const QString& periodText,
               const QString& discount, const QString& interest, int userId)
{
    const auto code = wholeNumber(codeText);
    if (!code) throw AppError::typeMismatch();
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
    if (!db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code}))
        db.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE) VALUES (?)"), {*code});
    db.execute(QStringLiteral("UPDATE DEBTOR_CLASSES SET CLASSNAME = ?, ACCOUNTPERIODDAYS = ?, DISCOUNTPERCENT = ?, "
                              "INTERESTPERCENT = ?, USERID = ?, TIMETRANS = ? WHERE CLASSCODE = ?"),
               {name.left(20), period, d->toVariant(), i->toVariant(), userId, Clock::now(), *code});
    tx.commit();
}

bool deleteClass(DbConnection& db, const QString& codeText)
{
    const auto code = wholeNumber(codeText);
    if (!code) throw AppError::typeMismatch();
    return db.execute(QStringLiteral("DELETE FROM DEBTOR_CLASSES WHERE CLASSCODE = ?"), {*code}) > 0;
}

}  // namespace qm::debtors
