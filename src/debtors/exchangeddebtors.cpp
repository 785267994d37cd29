#include "debtors/exchangeddebtors.h"

#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/dbconnection.h"
#include "debtors/debtoraccounts.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::debtors {

namespace {

QVariant dateOrNull(const QVariant& v) { return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(v.toDate()); }

constexpr int kNumberLength = 8;  // DEBTORS.ACCOUNTNO
constexpr int kAttempts = 5;

const QString kNoNumber = QStringLiteral("(ACCOUNTNO IS NULL OR TRIM(ACCOUNTNO) = '')");

// The name of the account that holds the number (letter case aside), if any.
std::optional<QString> holderOf(DbConnection& db, const QString& number)
{
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT FIRSTNAME, SURNAME FROM DEBTORS WHERE %1 ORDER BY ACCOUNTID")
                                                        .arg(db.dialect().textEquals(QStringLiteral("ACCOUNTNO"))),
                                                    1),
                                 {number});
    if (!row) return std::nullopt;
    return QStringLiteral("%1 %2").arg(row->value(0).toString().trimmed(), row->value(1).toString().trimmed()).trimmed();
}

bool usableNumber(const QString& number) { return !number.isEmpty() && number.size() <= kNumberLength && !isSystemAccountNo(number); }

// Writes a number to the account of `id`, which has none: the one sent when
// it is free, else a free one. Another workstation giving the same number
// meanwhile sends this one to the next free number.
void numberAccount(DbConnection& db, qint32 id, const QString& wanted, SavedDebtor& out)
{
    for (int attempt = 1;; ++attempt) {
        const QString number = freeAccountNumber(db, wanted, id);
        try {
            Savepoint sp(db);
            if (db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTNO = ? WHERE ACCOUNTID = ? AND %1").arg(kNoNumber), {number, id}) < 1)
                throw AppError(AppError::InvalidArgument, QStringLiteral("Account %1 was given a number by another workstation").arg(id));
            sp.release();
            out.accountNo = number;
            out.numbered = true;
            if (usableNumber(wanted) && number != wanted) out.numberHeldBy = holderOf(db, wanted);
            return;
        } catch (const AppError& e) {
            if (!isKeyConflict(e) || attempt >= kAttempts) throw;
        }
    }
}

}  // namespace

QString freeAccountNumber(DbConnection& db, const QString& wanted, qint32 accountId)
{
    const QString sent = wanted.trimmed();
    if (usableNumber(sent) && !holderOf(db, sent)) return sent;
    if (accountId > 0)
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const QString candidate = QLatin1Char(letter) + QStringLiteral("%1").arg(accountId, 5, 10, QLatin1Char('0'));
            if (candidate.size() > kNumberLength) break;
            if (!holderOf(db, candidate)) return candidate;
        }
    // Those all taken (or an id of more than seven digits): the first free
    // of "X0000001" on.
    for (int n = 1; n <= 9999999; ++n) {
        const QString candidate = QStringLiteral("X%1").arg(n, 7, 10, QLatin1Char('0'));
        if (!holderOf(db, candidate)) return candidate;
    }
    throw AppError(AppError::InvalidArgument, QStringLiteral("Account %1 cannot be given a free account number").arg(accountId));
}

int numberAccountsWithoutNumber(DbConnection& db)
{
    QList<qint32> ids;
    {
        // Not the system account (1), which is numbered SYS00001 as it is made.
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTID <> 1 AND %1 ORDER BY ACCOUNTID").arg(kNoNumber));
        while (q.next()) ids << q.value(0).toInt();
    }
    for (const qint32 id : ids)
        db.execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTNO = ? WHERE ACCOUNTID = ?"), {freeAccountNumber(db, QString(), id), id});
    return int(ids.size());
}

namespace {

// The columns sent, then the sender's stamp of the change.
QVariantList detailsOf(const ExchangedDebtor& d, int userId)
{
    return {d.classCode, d.firstName, d.surname, d.idNo, d.title, d.street, d.area, d.city, d.tel, d.creditLimit.toVariant(), d.employer,
            d.onHold, d.email, userId, d.changed.isValid() ? QVariant(d.changed) : QVariant(QMetaType(QMetaType::QDate)), d.stamp.atValue(),
            d.stamp.branchValue()};
}

const QString kKnown = QStringLiteral("SELECT ACCOUNTNO, TIMETRANS, CHANGEDAT, CHANGEDBRANCH FROM DEBTORS WHERE ACCOUNTID = ?");

// Whether the change sent is written over the account here (its row
// `here`); `out.kept` says when the account's own later change stands.
bool takesChange(const ExchangedDebtor& d, bool onlyNewer, const QSqlRecord& here, SavedDebtor& out)
{
    out.kept = changeThatStands(ChangeStamp::fromColumns(here.value(2), here.value(3)), d.stamp, d.changed);
    if (out.kept) return false;
    // A line without a stamp in a file older than one taken in already:
    // only a later day than the account's own.
    const QDate day = here.value(1).isNull() ? QDate() : here.value(1).toDate();
    return d.stamp.known() || !onlyNewer || !day.isValid() || (d.changed.isValid() && d.changed > day);
}

// A known account (its row `here`): written over by a later change, and
// numbered when it has no number.
SavedDebtor overwrite(DbConnection& db, const ExchangedDebtor& d, int userId, bool onlyNewer, const QSqlRecord& here)
{
    SavedDebtor out;
    if (takesChange(d, onlyNewer, here, out)) {
        db.execute(QStringLiteral("UPDATE DEBTORS SET CLASSCODE = ?, FIRSTNAME = ?, SURNAME = ?, IDNO = ?, TITLE = ?, STREET = ?, AREA = ?, "
                                  "CITY = ?, TEL = ?, CREDITLIMIT = ?, EMP_NAME = ?, ONHOLD = ?, EMAIL = ?, USERID = ?, TIMETRANS = ?, "
                                  "CHANGEDAT = ?, CHANGEDBRANCH = ?, "
                                  "EMP_STREET = '', EMP_AREA = '', EMP_CITY = '', EMP_TEL = '', REF_NAME = '', REF_STREET = '', REF_AREA = '', "
                                  "REF_CITY = '', REF_TEL = '' WHERE ACCOUNTID = ?"),
                   detailsOf(d, userId) + QVariantList{d.accountId});
        out.written = true;
    }
    out.accountNo = here.value(0).toString().trimmed();
    if (out.accountNo.isEmpty()) numberAccount(db, d.accountId, d.accountNo, out);
    return out;
}

}  // namespace

std::optional<SavedDebtor> addExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId)
{
    Transaction tx(db);
    if (db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ?"), {d.accountId})) {
        tx.commit();
        return std::nullopt;
    }
    SavedDebtor out;
    for (int attempt = 1;; ++attempt) {
        const QString number = freeAccountNumber(db, d.accountNo, d.accountId);
        try {
            Savepoint sp(db);
            db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, IDNO, TITLE, STREET, AREA, CITY, "
                                      "TEL, CREDITLIMIT, EMP_NAME, ONHOLD, EMAIL, USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH, EMP_STREET, EMP_AREA, "
                                      "EMP_CITY, EMP_TEL, REF_NAME, REF_STREET, REF_AREA, REF_CITY, REF_TEL) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '')"),
                       QVariantList{d.accountId, number} + detailsOf(d, userId));
            sp.release();
            out.added = true;
            out.written = true;
            out.accountNo = number;
            out.numbered = true;
            if (usableNumber(d.accountNo.trimmed()) && number != d.accountNo.trimmed()) out.numberHeldBy = holderOf(db, d.accountNo.trimmed());
            break;
        } catch (const AppError& e) {
            if (!isKeyConflict(e)) throw;
            // Another workstation added an account of the id first: it is
            // a known one. Else it gave the number to another account
            // meanwhile: the next free number.
            if (db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = ?"), {d.accountId})) {
                tx.commit();
                return std::nullopt;
            }
            if (attempt >= kAttempts) throw;
        }
    }
    // A deleted account's balance row is still there: it stays as it is.
    if (!db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {d.accountId})) {
        const auto period = db.firstRow(QStringLiteral("SELECT FIRSTDAY, LASTDAY FROM CONTROLS"));
        const QVariant firstDay = dateOrNull(period ? period->value(0) : QVariant());
        const QVariant lastDay = dateOrNull(period ? period->value(1) : QVariant());
        try {
            Savepoint sp(db);
            db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, ARREARS_30DAYS, ARREARS_60DAYS, "
                                      "ARREARS_90DAYS, ARREARS_120DAYS, CUTOFF_DATE, FIRST_DAY) VALUES (?, 0, 0, 0, 0, 0, 0, ?, ?)"),
                       {d.accountId, lastDay, firstDay});
            sp.release();
        } catch (const AppError& e) {
            if (!isKeyConflict(e)) throw;  // another workstation's row: it stays
        }
    }
    tx.commit();
    return out;
}

SavedDebtor overwriteExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId, bool onlyNewer)
{
    Transaction tx(db);
    const auto here = db.firstRow(kKnown, {d.accountId});
    if (!here) throw AppError(AppError::InvalidArgument, QStringLiteral("Account %1 is not on file here").arg(d.accountId));
    const SavedDebtor out = overwrite(db, d, userId, onlyNewer, *here);
    tx.commit();
    return out;
}

SavedDebtor saveExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId, bool onlyNewer)
{
    Transaction tx(db);
    if (auto added = addExchangedDebtor(db, d, userId)) {
        tx.commit();
        return *added;
    }
    const SavedDebtor out = overwriteExchangedDebtor(db, d, userId, onlyNewer);
    tx.commit();
    return out;
}

}  // namespace qm::debtors
