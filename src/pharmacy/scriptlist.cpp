#include "pharmacy/scriptlist.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "pharmacy/patientname.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptkeys.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace qm::pharmacy {

namespace {

// The dispensed lines due on one side, read from that side's partial
// index: the kind's condition on what is due is the index's own
// (scriptdue.h).
// `t` is SCRIPT's alias with its dot.
QString dueLine(ScriptMoney kind, const QString& t = QStringLiteral("S."))
{
    return (kind == ScriptMoney::Shortfall ? due::shortfallListed(t) : due::medicalAidListed(t)) +
           QStringLiteral(" AND %1DISP_FLAG <> 'ND' AND %1PRODUCTCODE > 11").arg(t);
}

// A due line's part on the kind's side.
QString duePart(ScriptMoney kind)
{
    return kind == ScriptMoney::Shortfall ? QStringLiteral("S.SHORTFALL") : QStringLiteral("S.SELLINGPRICE - S.SHORTFALL");
}

// The script in `scriptNo` is not held by an open sale of the same kind
// (the register).
QString notHeld(ScriptMoney kind, const QString& scriptNo)
{
    return QStringLiteral("NOT EXISTS (SELECT 1 FROM SCRIPTSALESCURRENT R WHERE R.SCRIPTNO = %1 AND R.ISSHORTFALL %2)")
        .arg(scriptNo, kind == ScriptMoney::Shortfall ? QStringLiteral("<> 0") : QStringLiteral("= 0"));
}

// The due lines of the scripts not held.
QString dueCondition(ScriptMoney kind) { return dueLine(kind) + QStringLiteral(" AND ") + notHeld(kind, QStringLiteral("S.SCRIPTNO")); }

// The joins that make a due line count: its product exists, and so do its
// patient, member and society (each by its key). `t` is SCRIPT's alias.
QString listedJoins(const QString& t)
{
    return QStringLiteral("INNER JOIN PRODUCTS %1PR ON %1PR.PRODUCTCODE = %1.PRODUCTCODE "
                          "INNER JOIN PATIENTS %1P ON %1P.MEMBERCODE = %1.MEMBERCODE "
                          "INNER JOIN PATIENTDEPENDENTS %1D ON %1D.MEMBERCODE = %1.MEMBERCODE AND %1D.DEPENDENTID = %1.DEPENDENTID "
                          "INNER JOIN MEDICALAIDSOCIETIES %1M ON %1M.MEDICALAIDCODE = %1.MEDICALAIDCODE ")
        .arg(t);
}

// The form for SQLite: one row per script with lines that count: the sum of
// their parts due, and the last of them (its line number, then the order of
// the list's index on a tie) with the names it shows. One statement; only
// the shown lines' names come back. Each line's keys are looked up as it is
// read: SQLite probes the keys' indexes, where grouping by the keys first
// costs a sort of the lines.
QString perLineRowsSql(ScriptMoney kind)
{
    const QString part = duePart(kind);
    return QStringLiteral("SELECT G.SCRIPTNO, G.AMOUNT, L.TIMETRANS, LD.DEPENDENTSURNAME, LP.SURNAME, LD.DEPENDENTFIRSTNAME, "
                          "LM.MEDICALAIDNAME, LM.ACCOUNTID FROM (SELECT S.SCRIPTNO, SUM(") +
           part + QStringLiteral(") AS AMOUNT, MAX(S.SCRIPTLINENO) AS LASTLINE FROM SCRIPT S ") + listedJoins(QStringLiteral("S")) +
           QStringLiteral("WHERE ") + dueCondition(kind) +
           QStringLiteral(" GROUP BY S.SCRIPTNO) G INNER JOIN SCRIPT L ON L.SCRIPTNO = G.SCRIPTNO AND L.SCRIPTLINENO = G.LASTLINE ") +
           listedJoins(QStringLiteral("L")) + QStringLiteral("WHERE ") + dueLine(kind, QStringLiteral("L.")) +
           QStringLiteral(" ORDER BY G.SCRIPTNO DESC, L.MEMBERCODE, L.DEPENDENTID, "
                          "L.MEDICALAIDCODE, L.PRODUCTCODE, L.DISP_FLAG, L.SELLINGPRICE, L.SHORTFALL, L.TIMETRANS");
}

// The form for PostgreSQL: one row per script and member, dependant and
// society of its lines that count, with the sum of their parts due and
// their last line number. The lines are grouped by their keys first, so each
// key (and the register) is looked up once per group rather than once per
// line; a group whose patient, dependant or society is missing drops out with
// its lines. Each
// row brings the names of its keys and the time of its last line (the last
// of several at that line number in the order of the list's index; when
// every line of the group has the same time, that time without looking).
// Rows come highest script first, then the group of the script's last line
// first: the script's row shows that group.
QString groupedRowsSql(const Dialect& d, ScriptMoney kind)
{
    const QString part = duePart(kind);
    const QString lastTime =
        d.limit(QStringLiteral("SELECT L.TIMETRANS FROM SCRIPT L INNER JOIN PRODUCTS LPR ON LPR.PRODUCTCODE = L.PRODUCTCODE "
                               "WHERE L.SCRIPTNO = G.SCRIPTNO AND L.SCRIPTLINENO = G.LASTLINE AND L.MEMBERCODE = G.MEMBERCODE "
                               "AND L.DEPENDENTID = G.DEPENDENTID AND L.MEDICALAIDCODE = G.MEDICALAIDCODE AND ") +
                    dueLine(kind, QStringLiteral("L.")) +
                    QStringLiteral(" ORDER BY L.PRODUCTCODE DESC, L.DISP_FLAG DESC, "
                                   "L.SELLINGPRICE DESC, L.SHORTFALL DESC, L.TIMETRANS DESC"),
                1);
    return QStringLiteral("SELECT G.SCRIPTNO, G.AMOUNT, CASE WHEN G.FIRSTTIME = G.LASTTIME AND G.TIMED = G.LINES THEN G.LASTTIME ELSE (") +
           lastTime +
           QStringLiteral(") END, D.DEPENDENTSURNAME, P.SURNAME, D.DEPENDENTFIRSTNAME, M.MEDICALAIDNAME, M.ACCOUNTID "
                          "FROM (SELECT S.SCRIPTNO, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE, SUM(") +
           part +
           QStringLiteral(") AS AMOUNT, MAX(S.SCRIPTLINENO) AS LASTLINE, MIN(S.TIMETRANS) AS FIRSTTIME, MAX(S.TIMETRANS) AS LASTTIME, "
                          "COUNT(S.TIMETRANS) AS TIMED, COUNT(*) AS LINES FROM SCRIPT S INNER JOIN PRODUCTS PR ON PR.PRODUCTCODE = S.PRODUCTCODE "
                          "WHERE ") +
           dueLine(kind) +
           QStringLiteral(" GROUP BY S.SCRIPTNO, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE) G "
                          "INNER JOIN PATIENTS P ON P.MEMBERCODE = G.MEMBERCODE "
                          "INNER JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = G.MEMBERCODE AND D.DEPENDENTID = G.DEPENDENTID "
                          "INNER JOIN MEDICALAIDSOCIETIES M ON M.MEDICALAIDCODE = G.MEDICALAIDCODE WHERE ") +
           notHeld(kind, QStringLiteral("G.SCRIPTNO")) +
           QStringLiteral(" ORDER BY G.SCRIPTNO DESC, G.LASTLINE DESC, G.MEMBERCODE DESC, G.DEPENDENTID DESC, G.MEDICALAIDCODE DESC");
}

}  // namespace

QList<DueScript> dueScripts(DbConnection& db, ScriptMoney kind)
{
    // PostgreSQL hashes whole patient tables to look the keys up line by
    // line; grouped by the keys first, it probes them once per group.
    const bool grouped = db.engine() != Engine::SQLite;
    QList<DueScript> rows;
    QSqlQuery& q = db.execPrepared(grouped ? groupedRowsSql(db.dialect(), kind) : perLineRowsSql(kind));
    while (q.next()) {
        const int scriptNo = q.value(0).toInt();
        const bool sameScript = !rows.isEmpty() && rows.last().scriptNo == scriptNo;
        if (grouped && sameScript) {
            // A later group of the script: its sum adds to the row of the first.
            rows.last().amount += Money::fromVariant(q.value(1));
            continue;
        }
        // Several last lines of one script (a mixture's ingredients): the
        // row shows the one that comes last.
        if (!sameScript) rows << DueScript();
        DueScript& row = rows.last();
        row.scriptNo = scriptNo;
        row.amount = Money::fromVariant(q.value(1));
        row.patient = patientSurname(q.value(3).toString(), q.value(4).toString()) + QLatin1Char(' ') + q.value(5).toString();
        row.medicalAid = q.value(6).toString();
        row.societyAccountId = q.value(7).toLongLong();
        row.dispensed = q.value(2).toDateTime();
    }
    q.finish();
    rows.removeIf([](const DueScript& r) { return !(r.amount > Money()); });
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

bool IsScriptSold(DbConnection& db, int scriptNo, Money amount) { return AreScriptsSold(db, {{scriptNo, amount}}); }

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
