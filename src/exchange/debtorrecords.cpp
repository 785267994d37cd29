#include "exchange/debtorrecords.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/counters.h"
#include "core/rowreader.h"
#include "debtors/exchangeddebtors.h"
#include "exchange/changelines.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace qm::exchange {

namespace {

// The account id: the key every branch shares, a whole number of the
// column's range (1 and up).
qint32 accountId(const QString& field)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    if (!digits.match(field).hasMatch())
        throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 1, \"%1\", is not an account id)").arg(field));
    const qint64 id = field.toLongLong();
    if (id < 1 || id > std::numeric_limits<qint32>::max())
        throw AppError(AppError::Overflow, QStringLiteral("Overflow (field 1, \"%1\", is not an account id in range)").arg(field));
    return static_cast<qint32>(id);
}

}  // namespace

QString numberNotTaken(const QString& sent, const debtors::SavedDebtor& saved)
{
    return saved.numberHeldBy ? QStringLiteral(": %1 is \"%2\"'s").arg(sent, *saved.numberHeldBy)
                              : QStringLiteral(" (%1 is no number an account here can have)").arg(sent);
}

QString debtorColumns(const QString& alias)
{
    QStringList columns{QStringLiteral("ACCOUNTID"), QStringLiteral("CLASSCODE"), QStringLiteral("FIRSTNAME"), QStringLiteral("SURNAME"),
                        QStringLiteral("IDNO"),      QStringLiteral("TITLE"),     QStringLiteral("STREET"),    QStringLiteral("AREA"),
                        QStringLiteral("CITY"),      QStringLiteral("TEL"),       QStringLiteral("CREDITLIMIT"), QStringLiteral("EMP_NAME"),
                        QStringLiteral("ONHOLD"),    QStringLiteral("EMAIL"),     QStringLiteral("TIMETRANS"), QStringLiteral("ACCOUNTNO")};
    if (!alias.isEmpty())
        for (QString& c : columns) c.prepend(alias + QLatin1Char('.'));
    return columns.join(QStringLiteral(", "));
}

QStringList debtorFields(const RowReader& r)
{
    return {columnWhole(r, 0), columnWhole(r, 1), columnText(r, 2), columnText(r, 3), columnText(r, 4), columnText(r, 5), columnText(r, 6),
            columnText(r, 7), columnText(r, 8), columnText(r, 9), r.isNull(10) ? QString() : plainNumber(r.money(10).toString()),
            columnText(r, 11),
            // Blocked (any value but 0) or free.
            !r.isNull(12) && r.int64(12) != 0 ? QStringLiteral("1") : QStringLiteral("0"), columnText(r, 13),
            r.isNull(14) ? QString() : dayText(r.day(14))};
}

std::optional<QStringList> accountNumberFields(const RowReader& r)
{
    if (r.isNull(15) || textField(r.value(15)).isEmpty()) return std::nullopt;
    return QStringList{columnWhole(r, 0), textField(r.value(15))};
}

void exportDebtorLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    // At a branch, the accounts it opened that the central branch has not
    // yet given an id go inside its own records' lines instead.
    const bool ownCarried = !f.central && db.columnExists(QStringLiteral("DEBTORS"), QStringLiteral("OWNKEY"));
    RowReader r(db,
                QStringLiteral("SELECT %1, CHANGEDAT, CHANGEDBRANCH FROM DEBTORS WHERE %2%3 ORDER BY ACCOUNTID")
                    .arg(debtorColumns(), db.dialect().fewRows(QStringLiteral("TIMETRANS >= ?")),
                         ownCarried ? QStringLiteral(" AND NOT (MADEHERE <> 0 AND COALESCE(OWNKEY, '') LIKE ?)") : QString()),
                ownCarried ? QVariantList{f.since, Counters::recordKeyPrefix(f.localBranch) + QLatin1Char('%')} : QVariantList{f.since});
    while (r.next()) {
        // The account's number first, on a line of its own that versions
        // knowing types 0 to 12 only pass over.
        if (const auto number = accountNumberFields(r)) out.write(RecordType::AccountNumber, *number);
        // Where and when it was last changed: the other end keeps a later
        // change of its own.
        writeChanged(out, RecordType::Debtor, r.int32(0), ChangeStamp::fromColumns(r.value(16), r.value(17)));
        out.write(RecordType::Debtor, debtorFields(r));
    }
}

debtors::ExchangedDebtor readDebtor(const QString& line)
{
    FieldReader r(line);
    debtors::ExchangedDebtor d;
    d.accountId = accountId(r.text());
    d.classCode = r.wholeNumber();
    d.firstName = r.text();
    d.surname = r.text();
    d.idNo = r.text();
    d.title = r.text();
    d.street = r.text();
    d.area = r.text();
    d.city = r.text();
    d.tel = r.text();
    const double limit = r.number();
    if (!std::isfinite(limit) || std::fabs(limit) > 1e14)
        throw AppError(AppError::Overflow, QStringLiteral("Overflow (field 11, %1, is not in range)").arg(limit));
    d.creditLimit = Money::fromDouble(limit);
    d.employer = r.text();
    // Stored as minus the flag sent: a blocked account is -1 here.
    const qint16 blocked = r.smallWholeNumber();
    if (blocked == std::numeric_limits<qint16>::min()) throw AppError::overflow();
    d.onHold = static_cast<qint16>(-blocked);
    d.email = r.text();
    const QString changed = r.rest();
    const auto day = FieldReader::parseDate(changed);
    if (!day) throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 15, \"%1\", is not a date)").arg(changed));
    d.changed = *day;
    return d;
}

std::pair<qint32, QString> readAccountNumber(const QString& line)
{
    FieldReader r(line);
    const qint32 id = accountId(r.text());
    return {id, r.rest()};
}

QString accountNamed(DbConnection& db, qint32 accountId)
{
    const auto account = db.firstRow(QStringLiteral("SELECT ACCOUNTNO, FIRSTNAME, SURNAME FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
    const QString number = account ? account->value(0).toString().trimmed() : QString();
    const QString name = account ? QStringLiteral("%1 %2").arg(account->value(1).toString().trimmed(), account->value(2).toString().trimmed()).trimmed()
                                 : QString();
    return QStringLiteral("account %1 \"%2\"").arg(number.isEmpty() ? QString::number(accountId) : number, name);
}

void importDebtorLine(DbConnection& db, const ImportLine& line)
{
    debtors::ExchangedDebtor d = readDebtor(line.text);
    ImportNotes* notes = line.notes;
    if (notes) d.accountNo = notes->accountNumbers.take(d.accountId);
    d.stamp = changeSent(line, RecordType::Debtor, d.accountId);
    const bool late = notes && notes->late;
    debtors::SavedDebtor saved;
    if (line.localBranch == line.central) {
        // At the central branch: one of its own accounts a branch sends
        // back, or one a branch opened before its accounts travelled.
        saved = debtors::saveExchangedDebtor(db, d, line.userId, late);
    } else {
        // At a branch: the central branch's account, under its id; an
        // account opened here under the id moves to a free one first.
        takeInRecord(
            db, line, catalogue::OwnRecordKind::Account, d.accountId, QString(),
            [&] {
                const auto added = debtors::addExchangedDebtor(db, d, line.userId);
                if (added) saved = *added;
                return added.has_value();
            },
            [&] { saved = debtors::overwriteExchangedDebtor(db, d, line.userId, late); });
    }
    if (!notes) return;
    if (saved.kept) notes->kept << keptNote(line, saved.accountNo, *saved.kept, d.stamp, d.changed);
    // Taken in under another number than the one sent, or without one sent:
    // named, so that both ends know it by its number here.
    if (!saved.numbered || saved.accountNo == d.accountNo) return;
    const QString name = QStringLiteral("%1 %2").arg(d.firstName, d.surname).trimmed();
    if (d.accountNo.isEmpty())
        notes->taken << QStringLiteral("Branch %1's account %2 \"%3\", sent without its number, is account %4 here")
                            .arg(QString::number(line.source), QString::number(d.accountId), name, saved.accountNo);
    else
        notes->taken << QStringLiteral("Branch %1's account %2 \"%3\" is account %4 here%5")
                            .arg(QString::number(line.source), d.accountNo, name, saved.accountNo, numberNotTaken(d.accountNo, saved));
}

void importAccountNumberLine(DbConnection&, const ImportLine& line)
{
    const auto [id, number] = readAccountNumber(line.text);
    if (line.notes) line.notes->accountNumbers.insert(id, number);
}

}  // namespace qm::exchange
