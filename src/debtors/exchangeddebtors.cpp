#include "debtors/exchangeddebtors.h"

#include "core/apperror.h"
#include "core/dbconnection.h"

namespace qm::debtors {

namespace {

QVariant dateOrNull(const QVariant& v) { return v.isNull() || !v.isValid() ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(v.toDate()); }

}  // namespace

void saveExchangedDebtor(DbConnection& db, const ExchangedDebtor& d, int userId)
{
    Transaction tx(db);
    const QVariantList details{d.classCode, d.firstName, d.surname, d.idNo, d.title, d.street, d.area, d.city, d.tel,
                               d.creditLimit.toVariant(), d.employer, d.onHold, d.email, userId,
                               d.changed.isValid() ? QVariant(d.changed) : QVariant(QMetaType(QMetaType::QDate))};
    const QString update = QStringLiteral(
        "UPDATE DEBTORS SET CLASSCODE = ?, FIRSTNAME = ?, SURNAME = ?, IDNO = ?, TITLE = ?, STREET = ?, AREA = ?, CITY = ?, TEL = ?, "
        "CREDITLIMIT = ?, EMP_NAME = ?, ONHOLD = ?, EMAIL = ?, USERID = ?, TIMETRANS = ?, EMP_STREET = '', EMP_AREA = '', "
        "EMP_CITY = '', EMP_TEL = '', REF_NAME = '', REF_STREET = '', REF_AREA = '', REF_CITY = '', REF_TEL = '' WHERE ACCOUNTID = ?");
    const QVariantList updateBinds = details + QVariantList{d.accountId};
    if (db.execute(update, updateBinds) > 0) {
        tx.commit();
        return;
    }
    bool added = true;
    try {
        Savepoint sp(db);
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, CLASSCODE, FIRSTNAME, SURNAME, IDNO, TITLE, STREET, AREA, CITY, TEL, "
                                  "CREDITLIMIT, EMP_NAME, ONHOLD, EMAIL, USERID, TIMETRANS, EMP_STREET, EMP_AREA, EMP_CITY, EMP_TEL, "
                                  "REF_NAME, REF_STREET, REF_AREA, REF_CITY, REF_TEL) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '')"),
                   QVariantList{d.accountId} + details);
        sp.release();
    } catch (const AppError& e) {
        // Another workstation added the account first: it is a known one.
        if (!isKeyConflict(e) || db.execute(update, updateBinds) < 1) throw;
        added = false;
    }
    // A deleted account's balance row is still there: it stays as it is.
    if (added && !db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {d.accountId})) {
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
}

}  // namespace qm::debtors
