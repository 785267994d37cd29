#include "pharmacy/scriptlist.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "pharmacy/scriptdue.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace qm::pharmacy {

namespace {

// The lines due on one side, read from that side's partial index alone: the
// kind's condition on what is due is the index's own (scriptdue.h). Lines
// of a script held by an open sale of the same kind (the register) are left
// out. The names come after, for just these lines' keys.
QString dueCondition(ScriptMoney kind)
{
    const bool shortfall = kind == ScriptMoney::Shortfall;
    QString sql = shortfall ? due::shortfallListed() : due::medicalAidListed();
    sql += QStringLiteral(
        " AND S.DISP_FLAG <> 'ND' AND S.PRODUCTCODE > 11"
        " AND NOT EXISTS (SELECT 1 FROM SCRIPTSALESCURRENT R WHERE R.SCRIPTNO = S.SCRIPTNO AND R.ISSHORTFALL ");
    sql += shortfall ? QStringLiteral("<> 0)") : QStringLiteral("= 0)");
    return sql;
}

QString dueLinesSql(ScriptMoney kind)
{
    return QStringLiteral("SELECT S.SCRIPTNO, ") + (kind == ScriptMoney::Shortfall ? QStringLiteral("S.SHORTFALL") : QStringLiteral("S.SELLINGPRICE - S.SHORTFALL"))
           + QStringLiteral(", S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE, S.PRODUCTCODE, S.TIMETRANS, S.SCRIPTLINENO FROM SCRIPT S WHERE ")
           + dueCondition(kind);
}

struct ScriptListLine {
    int scriptNo = 0;
    int lineNo = 0;
    QVariant amount;
    int memberCode = 0;
    int dependentId = 0;
    int societyCode = 0;
    int productCode = 0;
    QVariant dispensed;  // read as a date only for the line a row shows
};

struct ListedPatient {
    QString dependantSurname;
    QString memberSurname;
    QString firstName;
};

struct ListedSociety {
    QString name;
    qint64 accountId = 0;
};

// Runs a look-up by a set of keys in slices, each slice's IN list padded to
// a power of two (repeating its last key) so few statement texts are kept
// prepared. `sql` holds %1 where the list of placeholders goes.
template <typename Row>
void scriptKeyLookUp(DbConnection& db, const QString& sql, const QList<int>& keys, Row&& row)
{
    constexpr int kSlice = 512;
    for (qsizetype from = 0; from < keys.size(); from += kSlice) {
        const qsizetype n = std::min<qsizetype>(kSlice, keys.size() - from);
        int width = 8;
        while (width < n) width *= 2;
        QVariantList slice;
        for (int i = 0; i < width; ++i) slice << keys.at(from + std::min<qsizetype>(i, n - 1));
        QString marks = QStringLiteral("?");
        for (int i = 1; i < width; ++i) marks += QStringLiteral(", ?");
        QSqlQuery& q = db.execPrepared(sql.arg(marks), slice);
        while (q.next()) row(q);
        q.finish();
    }
}

QList<int> distinctScriptKeys(QSet<int> keys)
{
    QList<int> list(keys.begin(), keys.end());
    std::sort(list.begin(), list.end());
    return list;
}

// The due lines of a kind that have their patient, member, society and an
// existing product, in list order, with the names they show.
struct DueScriptLines {
    QList<ScriptListLine> lines;
    QHash<QPair<int, int>, ListedPatient> patients;
    QHash<int, ListedSociety> societies;
};

DueScriptLines readDueLines(DbConnection& db, ScriptMoney kind)
{
    DueScriptLines due;
    QSet<int> members, societies, products;
    {
        QSqlQuery& q = db.execPrepared(dueLinesSql(kind));
        while (q.next()) {
            ScriptListLine l;
            l.scriptNo = q.value(0).toInt();
            l.amount = q.value(1);
            l.memberCode = q.value(2).toInt();
            l.dependentId = q.value(3).toInt();
            l.societyCode = q.value(4).toInt();
            l.productCode = q.value(5).toInt();
            l.dispensed = q.value(6);
            l.lineNo = q.value(7).toInt();
            members << l.memberCode;
            societies << l.societyCode;
            products << l.productCode;
            due.lines << l;
        }
        q.finish();
    }
    if (due.lines.isEmpty()) return due;
    // Sorted here rather than by the database: the index's order is ascending
    // and a sort there costs more than the reading.
    std::stable_sort(due.lines.begin(), due.lines.end(), [](const ScriptListLine& a, const ScriptListLine& b) {
        return a.scriptNo != b.scriptNo ? a.scriptNo > b.scriptNo : a.lineNo < b.lineNo;
    });
    // Members and dependants apart: a join of the two lets PostgreSQL read
    // all members, and SQLite tries every key of a second list per row.
    const QList<int> memberKeys = distinctScriptKeys(members);
    QHash<int, QString> memberSurnames;
    scriptKeyLookUp(db, QStringLiteral("SELECT MEMBERCODE, SURNAME FROM PATIENTS WHERE MEMBERCODE IN (%1)"), memberKeys,
                    [&](QSqlQuery& q) { memberSurnames.insert(q.value(0).toInt(), q.value(1).toString()); });
    scriptKeyLookUp(db,
                    QStringLiteral("SELECT MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME FROM PATIENTDEPENDENTS "
                                   "WHERE MEMBERCODE IN (%1)"),
                    memberKeys, [&](QSqlQuery& q) {
                        const int member = q.value(0).toInt();
                        const auto surname = memberSurnames.constFind(member);
                        if (surname == memberSurnames.cend()) return;
                        due.patients.insert({member, q.value(1).toInt()}, ListedPatient{q.value(2).toString(), *surname, q.value(3).toString()});
                    });
    scriptKeyLookUp(db, QStringLiteral("SELECT MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE IN (%1)"),
           distinctScriptKeys(societies),
           [&](QSqlQuery& q) { due.societies.insert(q.value(0).toInt(), ListedSociety{q.value(1).toString(), q.value(2).toLongLong()}); });
    QSet<int> known;
    scriptKeyLookUp(db, QStringLiteral("SELECT PRODUCTCODE FROM PRODUCTS WHERE PRODUCTCODE IN (%1)"), distinctScriptKeys(products),
           [&](QSqlQuery& q) { known << q.value(0).toInt(); });
    due.lines.removeIf([&](const ScriptListLine& l) {
        return !known.contains(l.productCode) || !due.patients.contains({l.memberCode, l.dependentId}) || !due.societies.contains(l.societyCode);
    });
    return due;
}

}  // namespace

QList<DueScript> dueScripts(DbConnection& db, ScriptMoney kind)
{
    const DueScriptLines due = readDueLines(db, kind);
    QList<DueScript> rows;
    // Lines come per script in line order; the row shows the script's last line.
    for (qsizetype i = 0; i < due.lines.size();) {
        DueScript group;
        group.scriptNo = due.lines.at(i).scriptNo;
        qsizetype j = i;
        for (; j < due.lines.size() && due.lines.at(j).scriptNo == group.scriptNo; ++j)
            if (!due.lines.at(j).amount.isNull()) group.amount += Money::fromVariant(due.lines.at(j).amount);
        const ScriptListLine& last = due.lines.at(j - 1);
        i = j;
        if (!(group.amount > Money())) continue;
        const ListedPatient& p = due.patients.value({last.memberCode, last.dependentId});
        group.patient = (p.dependantSurname.trimmed().isEmpty() ? p.memberSurname : p.dependantSurname) + QLatin1Char(' ') + p.firstName;
        const ListedSociety& m = due.societies.value(last.societyCode);
        group.medicalAid = m.name;
        group.societyAccountId = m.accountId;
        group.dispensed = last.dispensed.toDateTime();
        rows << group;
    }
    return rows;
}

bool HasUnprocessedScripts(DbConnection& db)
{
    // One statement per side that stops at the first line (or script) that
    // counts: the register is looked at before the names, so with every due
    // script held no patient, society or product is read.
    const Dialect& d = db.dialect();
    auto counted = [](ScriptMoney kind) {
        QString sql = QStringLiteral("SELECT S.SCRIPTNO FROM SCRIPT S WHERE ") + dueCondition(kind);
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM PRODUCTS PR WHERE PR.PRODUCTCODE = S.PRODUCTCODE)"
            " AND EXISTS (SELECT 1 FROM PATIENTDEPENDENTS D WHERE D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID)"
            " AND EXISTS (SELECT 1 FROM PATIENTS P WHERE P.MEMBERCODE = S.MEMBERCODE)"
            " AND EXISTS (SELECT 1 FROM MEDICALAIDSOCIETIES M WHERE M.MEDICALAIDCODE = S.MEDICALAIDCODE)");
        return sql;
    };
    if (db.firstRowPrepared(d.limit(counted(ScriptMoney::Shortfall), 1))) return true;
    return db
        .firstRowPrepared(d.limit(counted(ScriptMoney::MedicalAid) + QStringLiteral(" GROUP BY S.SCRIPTNO HAVING SUM(S.SELLINGPRICE - S.SHORTFALL) > 0"), 1))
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

bool AreScriptsSold(DbConnection& db, const QList<QPair<int, Money>>& scripts)
{
    if (scripts.isEmpty()) return false;
    QSet<int> numbers;
    for (const auto& s : scripts) numbers << s.first;
    // Per script, the sum of the operator whose first sale line comes first.
    struct FirstSeller {
        qint64 firstTransNo = 0;
        Money sold;
    };
    QHash<int, FirstSeller> sellers;
    scriptKeyLookUp(db,
                    QStringLiteral("SELECT T.SCRIPTNO, MIN(T.TRANSNO), SUM(T.LINETOTAL) FROM TRANSACTIONS T "
                                   "INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID WHERE T.SCRIPTNO IN (%1) GROUP BY T.SCRIPTNO, T.USERID"),
                    distinctScriptKeys(numbers), [&](QSqlQuery& q) {
                        const FirstSeller s{q.value(1).toLongLong(), q.value(2).isNull() ? Money() : Money::fromVariant(q.value(2))};
                        const auto it = sellers.find(q.value(0).toInt());
                        if (it == sellers.end()) sellers.insert(q.value(0).toInt(), s);
                        else if (s.firstTransNo < it->firstTransNo) *it = s;
                    });
    for (const auto& s : scripts) {
        const auto it = sellers.constFind(s.first);
        if (it == sellers.cend() || !(it->sold >= s.second)) return false;
    }
    return true;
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
