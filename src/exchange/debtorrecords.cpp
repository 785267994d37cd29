#include "exchange/debtorrecords.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"
#include "debtors/exchangeddebtors.h"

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

void exportDebtorLines(DbConnection& db, const ExportFile& f, LineSink& out)
{
    RowReader r(db,
                QStringLiteral("SELECT ACCOUNTID, CLASSCODE, FIRSTNAME, SURNAME, IDNO, TITLE, STREET, AREA, CITY, TEL, CREDITLIMIT, EMP_NAME, "
                               "ONHOLD, EMAIL, TIMETRANS, ACCOUNTNO FROM DEBTORS WHERE %1 ORDER BY ACCOUNTID")
                    .arg(db.dialect().fewRows(QStringLiteral("TIMETRANS >= ?"))),
                {f.since});
    while (r.next()) {
        // The account's number first, on a line of its own that versions
        // knowing types 0 to 12 only pass over.
        if (!r.isNull(15) && !textField(r.value(15)).isEmpty())
            out.write(RecordType::AccountNumber, {columnWhole(r, 0), textField(r.value(15))});
        out.write(RecordType::Debtor,
                  {columnWhole(r, 0), columnWhole(r, 1), columnText(r, 2), columnText(r, 3), columnText(r, 4), columnText(r, 5), columnText(r, 6), columnText(r, 7), columnText(r, 8),
                   columnText(r, 9), r.isNull(10) ? QString() : plainNumber(r.money(10).toString()), columnText(r, 11),
                   // Blocked (any value but 0) or free.
                   !r.isNull(12) && r.int64(12) != 0 ? QStringLiteral("1") : QStringLiteral("0"), columnText(r, 13),
                   r.isNull(14) ? QString() : dayText(r.day(14))});
    }
}

void importDebtorLine(DbConnection& db, const ImportLine& line)
{
    FieldReader r(line.text);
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
    ImportNotes* notes = line.notes;
    if (notes) d.accountNo = notes->accountNumbers.take(d.accountId);
    const debtors::SavedDebtor saved = debtors::saveExchangedDebtor(db, d, line.userId, notes && notes->late);
    if (!notes) return;
    // Taken in under another number than the one sent, or without one sent:
    // named, so that both ends know it by its number here.
    if (!saved.numbered || saved.accountNo == d.accountNo) return;
    const QString name = QStringLiteral("%1 %2").arg(d.firstName, d.surname).trimmed();
    if (d.accountNo.isEmpty())
        notes->taken << QStringLiteral("Branch %1's account %2 \"%3\", sent without its number, is account %4 here")
                            .arg(QString::number(line.source), QString::number(d.accountId), name, saved.accountNo);
    else
        notes->taken << QStringLiteral("Branch %1's account %2 \"%3\" is account %4 here%5")
                            .arg(QString::number(line.source), d.accountNo, name, saved.accountNo,
                                 saved.numberHeldBy ? QStringLiteral(": %1 is \"%2\"'s").arg(d.accountNo, *saved.numberHeldBy)
                                                    : QStringLiteral(" (%1 is no number an account here can have)").arg(d.accountNo));
}

void importAccountNumberLine(DbConnection&, const ImportLine& line)
{
    FieldReader r(line.text);
    const qint32 id = accountId(r.text());
    const QString number = r.rest();
    if (line.notes) line.notes->accountNumbers.insert(id, number);
}

}  // namespace qm::exchange
