#include "pharmacy/scriptlist.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"

#include <QSqlRecord>

namespace qm::pharmacy {

namespace {

// The lines of a list: what both kinds share, the kind's own condition on
// what is due (word for word the condition of its partial index, so the list
// reads that index alone), and the register's exclusion of held scripts.
QString dueLines(ScriptMoney kind)
{
    const bool shortfall = kind == ScriptMoney::Shortfall;
    QString sql = QStringLiteral(
        " FROM SCRIPT S INNER JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID"
        " INNER JOIN PATIENTS P ON P.MEMBERCODE = S.MEMBERCODE"
        " INNER JOIN MEDICALAIDSOCIETIES M ON M.MEDICALAIDCODE = S.MEDICALAIDCODE WHERE ");
    sql += shortfall ? QStringLiteral("DELETED = 0 AND UNPAID = 0 AND POS_AMOUNTPAID = 0 AND SHORTFALL <> 0")
                     : QStringLiteral("DELETED = 0 AND UNPAID = 0 AND COALESCE(POS_MEDAIDPAID <> SELLINGPRICE - SHORTFALL, TRUE)");
    sql += QStringLiteral(
        " AND S.DISP_FLAG <> 'ND' AND S.PRODUCTCODE > 11"
        " AND EXISTS (SELECT 1 FROM PRODUCTS PR WHERE PR.PRODUCTCODE = S.PRODUCTCODE)"
        " AND NOT EXISTS (SELECT 1 FROM SCRIPTSALESCURRENT R WHERE R.SCRIPTNO = S.SCRIPTNO AND R.ISSHORTFALL ");
    sql += shortfall ? QStringLiteral("<> 0)") : QStringLiteral("= 0)");
    return sql;
}

QString amountOf(ScriptMoney kind)
{
    return kind == ScriptMoney::Shortfall ? QStringLiteral("S.SHORTFALL") : QStringLiteral("S.SELLINGPRICE - S.SHORTFALL");
}

}  // namespace

QList<DueScript> dueScripts(DbConnection& db, ScriptMoney kind)
{
    // Kept prepared: the window lists often, and the plan of the joins is
    // made once per connection.
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT S.SCRIPTNO, ") + amountOf(kind)
                                   + QStringLiteral(", D.DEPENDENTSURNAME, P.SURNAME, D.DEPENDENTFIRSTNAME, M.MEDICALAIDNAME, S.TIMETRANS, "
                                                    "M.ACCOUNTID")
                                   + dueLines(kind) + QStringLiteral(" ORDER BY S.SCRIPTNO DESC, S.SCRIPTLINENO"));
    QList<DueScript> rows;
    DueScript group;
    bool open = false;
    QSqlRecord last;  // the group's last line: the row shows it
    auto close = [&] {
        if (open && group.amount > Money()) {
            const QString dependantSurname = last.value(2).toString();
            group.patient = (dependantSurname.trimmed().isEmpty() ? last.value(3).toString() : dependantSurname) + QLatin1Char(' ')
                            + last.value(4).toString();
            group.medicalAid = last.value(5).toString();
            group.dispensed = last.value(6).toDateTime();
            group.societyAccountId = last.value(7).toLongLong();
            rows << group;
        }
        open = false;
    };
    while (q.next()) {
        const int scriptNo = q.value(0).toInt();
        if (!open || scriptNo != group.scriptNo) {
            close();
            group = DueScript{};
            group.scriptNo = scriptNo;
            open = true;
        }
        const QVariant amount = q.value(1);
        if (!amount.isNull()) group.amount += Money::fromVariant(amount);
        last = q.record();
    }
    close();
    q.finish();
    return rows;
}

bool HasUnprocessedScripts(DbConnection& db)
{
    const Dialect& d = db.dialect();
    if (db.firstRowPrepared(d.limit(QStringLiteral("SELECT S.SCRIPTNO") + dueLines(ScriptMoney::Shortfall), 1))) return true;
    return db
        .firstRowPrepared(d.limit(QStringLiteral("SELECT S.SCRIPTNO") + dueLines(ScriptMoney::MedicalAid)
                                      + QStringLiteral(" GROUP BY S.SCRIPTNO HAVING SUM(S.SELLINGPRICE - S.SHORTFALL) > 0"),
                                  1))
        .has_value();
}

std::optional<QString> scriptSoldBy(DbConnection& db, int scriptNo)
{
    QSqlQuery q = db.exec(db.dialect().limit(QStringLiteral("SELECT U.FULLNAME FROM TRANSACTIONS T INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID "
                                                            "WHERE T.SCRIPTNO = ? ORDER BY T.TRANSNO, T.TRANSLINENO"),
                                             1),
                          {scriptNo});
    if (!q.next()) return std::nullopt;
    return q.value(0).toString();
}

bool IsScriptSold(DbConnection& db, int scriptNo, Money amount)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.USERID, U.FULLNAME, SUM(T.LINETOTAL) AS TOTALAMOUNT FROM TRANSACTIONS T "
                                         "INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID WHERE T.SCRIPTNO = ? "
                                         "GROUP BY T.USERID, U.FULLNAME ORDER BY MIN(T.TRANSNO)"),
                          {scriptNo});
    if (!q.next()) return false;
    const Money sold = q.value(2).isNull() ? Money() : Money::fromVariant(q.value(2));
    return sold >= amount;
}

void takeOffUnpaidList(DbConnection& db, const QList<int>& scriptNos, int authoriserId)
{
    Transaction tx(db);
    for (int n : scriptNos) db.execute(QStringLiteral("UPDATE SCRIPT SET UNPAID = 1, UNPAIDBY = ? WHERE SCRIPTNO = ?"), {authoriserId, n});
    tx.commit();
}

std::optional<int> scannedScriptNo(const QString& scan)
{
    const QString t = scan.trimmed();
    if (t.size() != 15) return std::nullopt;
    bool ok = false;
    const int n = t.mid(5, 7).trimmed().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    return n;
}

}  // namespace qm::pharmacy
