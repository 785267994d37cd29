#include "pharmacy/scriptlist.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/rowreader.h"
#include "pharmacy/patientname.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptkeys.h"
#include "pharmacy/scriptlistsql.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace qm::pharmacy {

using namespace listsql;

namespace listsql {

// The dispensed lines due on one side, read from that side's partial
// index: the kind's condition on what is due is the index's own
// (scriptdue.h).
// `t` is SCRIPT's alias with its dot.
QString dueLine(ScriptMoney kind, const QString& t)
{
    return (kind == ScriptMoney::Shortfall ? due::shortfallListed(t) : due::medicalAidListed(t)) +
           QStringLiteral(" AND %1DISP_FLAG <> 'ND' AND %1PRODUCTCODE > 11").arg(t);
}

// A due line's part on the kind's side.
QString duePart(ScriptMoney kind, const QString& t)
{
    return kind == ScriptMoney::Shortfall ? QStringLiteral("%1SHORTFALL").arg(t) : QStringLiteral("%1SELLINGPRICE - %1SHORTFALL").arg(t);
}

// Whether a due line's part may differ from its expression (duePart): when
// a column it is made of is not a whole number of cents, each is taken to
// the cent on its own (scriptpart.h). A whole-cent column that SQLite holds
// in binary may count too: a caller works such a part out exactly from its
// line.
QString finerThanACent(ScriptMoney kind, const QString& t)
{
    const auto finer = [&](const char* column) { return QStringLiteral("CAST(%1%2 * 100 AS BIGINT) <> %1%2 * 100").arg(t, QLatin1String(column)); };
    return kind == ScriptMoney::Shortfall ? finer("SHORTFALL")
                                          : QStringLiteral("(%1 OR %2)").arg(finer("SELLINGPRICE"), finer("SHORTFALL"));
}

}  // namespace listsql

namespace {

// The register's rows of this kind of money (the test of ISSHORTFALL).
QString heldOfKind(ScriptMoney kind) { return kind == ScriptMoney::Shortfall ? QStringLiteral("<> 0") : QStringLiteral("= 0"); }

// The scripts the register holds for open sales of this kind of money.
QString heldScripts(ScriptMoney kind) { return QStringLiteral("SELECT SCRIPTNO FROM SCRIPTSALESCURRENT WHERE ISSHORTFALL ") + heldOfKind(kind); }

// The script in `scriptNo` is not held by an open sale of the same kind: the
// register's scripts of the kind are read once into a hashed set (NOT IN on a
// key that is never Null) rather than looked up again for every line or
// group.
QString notHeld(ScriptMoney kind, const QString& scriptNo) { return scriptNo + QStringLiteral(" NOT IN (") + heldScripts(kind) + QLatin1Char(')'); }

// The due lines of the scripts not held.
QString dueCondition(ScriptMoney kind) { return dueLine(kind) + QStringLiteral(" AND ") + notHeld(kind, QStringLiteral("S.SCRIPTNO")); }

}  // namespace

namespace listsql {

// The form for SQLite, in two steps, each key looked up once rather than
// once per line (SQLite would probe each table for every line, and read the
// names of every line, shown or not). First every due line with its product
// found and its keys, with its part due, from the kind's partial index
// backwards in its own order: highest script first, and within a script the
// line its row shows first (the highest line number, then the index's order:
// member, dependant, society, product, ...). Then, in one statement, the
// patients and societies of just the distinct keys of those lines, and the
// scripts held (the register holds a few open sales' scripts). A line counts
// when its script is not held and its patient, member and society are found;
// a script's row shows its first line that counts and sums the parts of all
// of them.
QString dueLinesSql(ScriptMoney kind)
{
    // The line's price and the patient's part come apart (the second last):
    // the part due is worked out from them line by line (scriptpart.h).
    return QStringLiteral("SELECT S.SCRIPTNO, S.SELLINGPRICE, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE, S.TIMETRANS, S.SHORTFALL "
                          "FROM SCRIPT S INNER JOIN PRODUCTS PR ON PR.PRODUCTCODE = S.PRODUCTCODE WHERE ") +
           dueLine(kind) +
           QStringLiteral(" ORDER BY S.SCRIPTNO DESC, S.SCRIPTLINENO DESC, S.MEMBERCODE DESC, S.DEPENDENTID DESC, "
                          "S.MEDICALAIDCODE DESC, S.PRODUCTCODE DESC, S.DISP_FLAG DESC, S.SELLINGPRICE DESC, S.SHORTFALL DESC, "
                          "S.TIMETRANS DESC");
}

// The names of the keys of the lines, and the register: the dependants
// with their members of the members in the first list bound, the societies
// in the second (each list bound as one value, so one statement serves any
// number of keys), and the scripts the register holds for open sales of this
// kind of money. The first column tells which row is which: 0 a dependant
// (member, dependant, dependant's surname, member's surname, first name), 1 a
// society (code, account, name), 2 a script held (number).
QString keysSql(const Dialect& d, ScriptMoney kind)
{
    return QStringLiteral("SELECT 0, D.MEMBERCODE, D.DEPENDENTID, D.DEPENDENTSURNAME, P.SURNAME, D.DEPENDENTFIRSTNAME FROM ") +
           d.integerTable(QStringLiteral("K")) +
           QStringLiteral(" CROSS JOIN PATIENTDEPENDENTS D CROSS JOIN PATIENTS P WHERE D.MEMBERCODE = K.VALUE AND P.MEMBERCODE = D.MEMBERCODE "
                          "UNION ALL SELECT 1, M.MEDICALAIDCODE, M.ACCOUNTID, M.MEDICALAIDNAME, NULL, NULL FROM ") +
           d.integerTable(QStringLiteral("K")) +
           QStringLiteral(" CROSS JOIN MEDICALAIDSOCIETIES M WHERE M.MEDICALAIDCODE = K.VALUE "
                          "UNION ALL SELECT 2, H.SCRIPTNO, NULL, NULL, NULL, NULL FROM (") +
           heldScripts(kind) + QStringLiteral(") H");
}

}  // namespace listsql

namespace {

std::optional<Money> moneyOrNone(const RowReader& r, int column) { return r.isNull(column) ? std::nullopt : std::optional(r.money(column)); }

QList<DueScript> dueScriptsByKeys(DbConnection& db, ScriptMoney kind)
{
    struct Line {
        int scriptNo = 0;
        int member = 0;
        int dependant = 0;
        int society = 0;
        Money part;  // to the cent; an empty part adds nothing, as SUM leaves it out
        // Read for the first line of the script with its keys only: a later
        // line with the same keys counts only when that one does, and then
        // that one is shown.
        QDateTime time;
    };
    std::vector<Line> lines;
    std::vector<int> members;
    std::vector<int> societies;
    {
        std::size_t firstOfScript = 0;  // in `lines`
        // (The texts are made once: the connection finds its kept statement by text.)
        static const QString sql[] = {dueLinesSql(ScriptMoney::Shortfall), dueLinesSql(ScriptMoney::MedicalAid)};
        RowReader q(db, sql[kind == ScriptMoney::MedicalAid], {}, RowReader::Kept);
        while (q.next()) {
            Line l;
            l.scriptNo = q.int32(0);
            l.part = linePart(kind, moneyOrNone(q, 1), moneyOrNone(q, 6));
            l.member = q.int32(2);
            l.dependant = q.int32(3);
            l.society = q.int32(4);
            // A line without all its keys never counts (an empty key reads as 0).
            if ((l.member == 0 && q.isNull(2)) || (l.dependant == 0 && q.isNull(3)) || (l.society == 0 && q.isNull(4))) continue;
            if (lines.empty() || lines.back().scriptNo != l.scriptNo) firstOfScript = lines.size();
            const bool keysSeen = std::any_of(lines.begin() + firstOfScript, lines.end(), [&](const Line& o) {
                return o.member == l.member && o.dependant == l.dependant && o.society == l.society;
            });
            if (!keysSeen) {
                l.time = q.dateTime(5);
                members.push_back(l.member);
                societies.push_back(l.society);
            }
            lines.push_back(std::move(l));
        }
    }
    if (lines.empty()) return {};
    QHash<QPair<int, int>, QString> patients;  // (member, dependant): the name shown
    struct Society {
        QString name;
        qint64 accountId = 0;
    };
    QHash<int, Society> named;
    QSet<int> held;
    {
        // (This form serves SQLite alone, so its texts are made once too.)
        static const QString sql[] = {keysSql(Dialect(Engine::SQLite), ScriptMoney::Shortfall),
                                      keysSql(Dialect(Engine::SQLite), ScriptMoney::MedicalAid)};
        const QList<int> distinctMembers = distinctScriptKeys(members);
        patients.reserve(distinctMembers.size());
        RowReader r(db, sql[kind == ScriptMoney::MedicalAid],
                    {Dialect::integerList(distinctMembers), Dialect::integerList(distinctScriptKeys(societies))}, RowReader::Kept);
        while (r.next()) {
            switch (r.int32(0)) {
            case 0: patients.insert({r.int32(1), r.int32(2)}, patientSurname(r.text(3), r.text(4)) + QLatin1Char(' ') + r.text(5)); break;
            case 1: named.insert(r.int32(1), {r.text(3), r.int64(2)}); break;
            default: held << r.int32(1); break;  // 2
            }
        }
    }

    QList<DueScript> rows;
    bool shown = false;  // whether the last row has its line
    // The keys' names of the last line looked up (a script's lines mostly share them).
    const Line* looked = nullptr;
    auto patient = patients.cend();
    auto society = named.cend();
    for (const Line& l : lines) {
        if (!held.isEmpty() && held.contains(l.scriptNo)) continue;
        if (rows.isEmpty() || rows.last().scriptNo != l.scriptNo) {
            if (!rows.isEmpty() && !shown) rows.removeLast();
            rows.emplace_back().scriptNo = l.scriptNo;
            shown = false;
        }
        if (!looked || looked->member != l.member || looked->dependant != l.dependant || looked->society != l.society) {
            patient = patients.constFind({l.member, l.dependant});
            society = named.constFind(l.society);
            looked = &l;
        }
        if (patient == patients.cend() || society == named.cend()) continue;
        DueScript& row = rows.last();
        if (!shown) {
            row.patient = *patient;
            row.medicalAid = society->name;
            row.societyAccountId = society->accountId;
            row.dispensed = l.time;
            shown = true;
        }
        row.amount += l.part;
    }
    if (!rows.isEmpty() && !shown) rows.removeLast();
    rows.removeIf([](const DueScript& r) { return scriptOwes(r.amount).isZero(); });
    return rows;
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
// first: the script's row shows that group. The register is read once for
// all groups (notHeld). A group with a line whose part may not be its
// expression (finerThanACent) says so (FINE) with its keys: its sum is then
// made again from its lines, each to the cent (fineGroupSql).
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
           QStringLiteral(") END, D.DEPENDENTSURNAME, P.SURNAME, D.DEPENDENTFIRSTNAME, M.MEDICALAIDNAME, M.ACCOUNTID, "
                          "G.FINE, G.MEMBERCODE, G.DEPENDENTID, G.MEDICALAIDCODE "
                          "FROM (SELECT S.SCRIPTNO, S.MEMBERCODE, S.DEPENDENTID, S.MEDICALAIDCODE, SUM(") +
           part + QStringLiteral(") AS AMOUNT, MAX(CASE WHEN ") + finerThanACent(kind) +
           QStringLiteral(" THEN 1 ELSE 0 END) AS FINE, MAX(S.SCRIPTLINENO) AS LASTLINE, MIN(S.TIMETRANS) AS FIRSTTIME, MAX(S.TIMETRANS) AS LASTTIME, "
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

// The prices and patients' parts of one group's lines (script, member,
// dependant, society).
QString fineGroupSql(ScriptMoney kind)
{
    return QStringLiteral("SELECT S.SELLINGPRICE, S.SHORTFALL"
                          " FROM SCRIPT S INNER JOIN PRODUCTS PR ON PR.PRODUCTCODE = S.PRODUCTCODE WHERE ") + dueLine(kind) +
           QStringLiteral(" AND S.SCRIPTNO = ? AND S.MEMBERCODE = ? AND S.DEPENDENTID = ? AND S.MEDICALAIDCODE = ?");
}

}  // namespace

QList<DueScript> dueScripts(DbConnection& db, ScriptMoney kind)
{
    if (db.engine() == Engine::SQLite) return dueScriptsByKeys(db, kind);
    // PostgreSQL hashes whole patient tables to look the keys up line by
    // line; grouped by the keys first, it probes them once per group. The
    // statement binds nothing: kept, it is planned once.
    QList<DueScript> rows;
    // The groups with parts finer than a cent: their row, the keys, and the sum as added.
    struct FineGroup {
        qsizetype row;
        QVariantList keys;
        Money sum;
    };
    QList<FineGroup> fine;
    Rows q = db.keptRows(groupedRowsSql(db.dialect(), kind));
    while (q.next()) {
        const int scriptNo = q.value(0).toInt();
        const Money sum = q.value(1).isNull() ? Money() : Money::fromVariant(q.value(1));
        const bool newRow = rows.isEmpty() || rows.last().scriptNo != scriptNo;
        if (newRow) rows.emplace_back();
        if (q.value(8).toInt() == 1) fine.append({rows.size() - 1, {scriptNo, q.value(9), q.value(10), q.value(11)}, sum});
        if (!newRow) {
            // A later group of the script: its sum adds to the row of the first.
            rows.last().amount += sum;
            continue;
        }
        DueScript& row = rows.last();
        row.scriptNo = scriptNo;
        row.amount = sum;
        row.patient = patientSurname(q.value(3).toString(), q.value(4).toString()) + QLatin1Char(' ') + q.value(5).toString();
        row.medicalAid = q.value(6).toString();
        row.societyAccountId = q.value(7).toLongLong();
        row.dispensed = q.value(2).toDateTime();
    }
    // Each line's part to the cent, as the till sells it and the day end
    // charges it (seldom needed: parts are mostly whole cents).
    for (const FineGroup& g : fine) {
        Money toTheCent;
        QSqlQuery lines = db.exec(fineGroupSql(kind), g.keys);
        while (lines.next()) toTheCent += linePart(kind, lines.value(0), lines.value(1));
        rows[g.row].amount += toTheCent - g.sum;
    }
    rows.removeIf([](const DueScript& r) { return scriptOwes(r.amount).isZero(); });
    return rows;
}

bool HasUnprocessedScripts(DbConnection& db)
{
    // One statement, one side after the other, each stopping at the first
    // line (or script) that counts: with every due script held no patient,
    // society or product is read. A medical-aid script counts as the list
    // shows it, by its lines' parts each to the cent: the statement adds them
    // itself where each line's price and shortfall are whole numbers of
    // cents (then the sum is the same), and otherwise (2) says that such
    // lines wait, whose scripts are then added up line by line here.
    auto counted = [](ScriptMoney kind, const QString& columns) {
        QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM SCRIPT S WHERE ") + dueCondition(kind);
        sql += QStringLiteral(
            " AND EXISTS (SELECT 1 FROM PRODUCTS PR WHERE PR.PRODUCTCODE = S.PRODUCTCODE)"
            " AND EXISTS (SELECT 1 FROM PATIENTDEPENDENTS D WHERE D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID)"
            " AND EXISTS (SELECT 1 FROM PATIENTS P WHERE P.MEMBERCODE = S.MEMBERCODE)"
            " AND EXISTS (SELECT 1 FROM MEDICALAIDSOCIETIES M WHERE M.MEDICALAIDCODE = S.MEDICALAIDCODE)");
        return sql;
    };
    const QString part = duePart(ScriptMoney::MedicalAid);
    const QString medicalAid = counted(ScriptMoney::MedicalAid, QStringLiteral("S.SCRIPTNO"));
    const std::optional<QSqlRecord> r = db.firstRowPrepared(
        QStringLiteral("SELECT CASE WHEN EXISTS (") + counted(ScriptMoney::Shortfall, QStringLiteral("S.SCRIPTNO")) + QStringLiteral(") OR EXISTS (") +
        medicalAid + QStringLiteral(" GROUP BY S.SCRIPTNO HAVING ") + db.dialect().exactDecimal(QStringLiteral("SUM(") + part + QLatin1Char(')')) +
        QStringLiteral(" > 0 AND MAX(CASE WHEN ") + finerThanACent(ScriptMoney::MedicalAid) +
        QStringLiteral(" THEN 1 ELSE 0 END) = 0) THEN 1 WHEN EXISTS (") + medicalAid + QStringLiteral(" AND ") +
        finerThanACent(ScriptMoney::MedicalAid) + QStringLiteral(") THEN 2 ELSE 0 END"));
    if (!r || r->value(0).toInt() == 0) return false;
    if (r->value(0).toInt() == 1) return true;
    // The scripts with a line finer than a cent, each line's part to the cent.
    QSqlQuery q = db.exec(counted(ScriptMoney::MedicalAid, QStringLiteral("S.SCRIPTNO, S.SELLINGPRICE, S.SHORTFALL")) +
                          QStringLiteral(" AND S.SCRIPTNO IN (SELECT F.SCRIPTNO FROM SCRIPT F WHERE ") + dueLine(ScriptMoney::MedicalAid, QStringLiteral("F.")) +
                          QStringLiteral(" AND ") + finerThanACent(ScriptMoney::MedicalAid, QStringLiteral("F.")) +
                          QStringLiteral(") ORDER BY S.SCRIPTNO"));
    int script = 0;
    Money sum;
    bool any = false;
    while (q.next()) {
        if (any && q.value(0).toInt() != script) {
            if (sum > Money()) return true;
            sum = Money();
        }
        any = true;
        script = q.value(0).toInt();
        sum += linePart(ScriptMoney::MedicalAid, q.value(1), q.value(2));
    }
    return any && sum > Money();
}

std::optional<QString> scriptSoldBy(DbConnection& db, int scriptNo)
{
    // Sold here: at the central branch a branch's lines of its own script of
    // the same number stand beside this branch's.
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
    QSqlQuery q = db.exec(db.dialect().limit(QStringLiteral("SELECT U.FULLNAME FROM TRANSACTIONS T INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID "
                                                            "WHERE T.SCRIPTNO = ? AND ") + own.sql +
                                                 QStringLiteral(" ORDER BY T.TRANSNO, T.TRANSLINENO"),
                                             1),
                          QVariantList{scriptNo} + own.binds);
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
    // This branch's own sale lines, as scriptSoldBy reads them.
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
    scriptKeyRows(
        db,
        QStringLiteral("SELECT T.SCRIPTNO, MIN(T.TRANSNO), SUM(T.LINETOTAL) FROM TRANSACTIONS T "
                       "INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID WHERE ") +
            own.sql + QStringLiteral(" AND T.SCRIPTNO IN (%1) GROUP BY T.SCRIPTNO, T.USERID"),
        distinctScriptKeys(numbers),
        [&](const RowReader& r) {
            const FirstSeller s{r.int64(1), r.money(2)};
            const auto it = sellers.find(r.int32(0));
            if (it == sellers.end()) sellers.insert(r.int32(0), s);
            else if (s.firstTransNo < it->firstTransNo) *it = s;
        },
        own.binds);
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
