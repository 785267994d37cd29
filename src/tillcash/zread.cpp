#include "tillcash/zread.h"

#include "transactions/documentrows.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/upsert.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/debtoraccounts.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorperiod.h"
#include "debtors/ledgerlink.h"
#include "documents/transactiontotals.h"
#include "ledger/postingengine.h"
#include "pharmacy/scriptwrites.h"
#include "reference/controlswriter.h"
#include "tillcash/cashup.h"
#include "tillcash/tilltakings.h"
#include "tillcash/tradingperiods.h"

#include <QHash>
#include <algorithm>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace qm::tillcash {

namespace {


bool isDayEnd(ZReadMode mode) { return mode == ZReadMode::DayEnd; }

QString errorTitle(ZReadMode mode)
{
    return isDayEnd(mode) ? QStringLiteral("Z-Read Error") : QStringLiteral("Shift End Error");
}

QString pointColumn(ZReadMode mode)
{
    return isDayEnd(mode) ? QStringLiteral("LASTTILLCASHUP_POINT") : QStringLiteral("LASTSHIFTCASHUP_POINT");
}

qint64 orZero(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toLongLong() : 0; }

// What the save found, to be told once its transaction has ended.
struct Outcome {
    ZRead::SaveResult result = ZRead::SaveResult::Saved;
    QString refusal;  // who has not cashed up
    int totalsStored = 0;
    bool silent = false;  // the CONTROLS row vanished meanwhile
    PostingResult medicalAids;  // what the medical-aid charge did and left
};

QString scriptNumbers(const QList<int>& scripts)
{
    QStringList numbers;
    for (const int n : scripts) numbers << QString::number(n);
    return QStringLiteral("Script No ") + numbers.join(QStringLiteral(", "));
}

// What the day end's medical-aid charge left due, told once it has saved.
void tellScriptsLeft(const PostingResult& r)
{
    if (!r.closedPeriodScripts.isEmpty())
        msgBox(debtors::closedPeriodText()
                   + QStringLiteral("\r\n\r\nThese medical-aid scripts were not charged and stay due for a day end in the open period:\r\n")
                   + scriptNumbers(r.closedPeriodScripts),
               QStringLiteral("Z-Read"), MsgIcon::Warning);
    if (!r.goneAccountScripts.isEmpty())
        msgBox(QStringLiteral("These medical-aid scripts were not charged: the debtor account of their medical aid no longer exists.\r\n")
                   + scriptNumbers(r.goneAccountScripts)
                   + QStringLiteral("\r\nThey stay due until their medical aid is given an account."),
               QStringLiteral("Z-Read"), MsgIcon::Warning);
}

// What the day end's medical-aid charge may write, taken before its CONTROLS
// row: the balance rows of the societies it charges and the lines of the
// scripts it marks.
struct HeldForCharge {
    QSet<int> accounts;
    QSet<int> scripts;
};

// Every document takes its balance rows, then its script lines, before the
// counters: a till's sale of a script's medical-aid part on the society's
// account holds (or adds) the balance row and the script's lines and then
// asks for the CONTROLS row. So the charge takes them first, in the same
// order (a missing balance row added here, not after CONTROLS), and waits
// for such a sale here rather than in a circle.
HeldForCharge holdWhatTheChargeWrites(DbConnection& db)
{
    HeldForCharge held;
    for (const pharmacy::MedAidScriptLine& l : pharmacy::MedicalAidAccountScripts(db)) {
        if (!l.accountId || *l.accountId < 1) continue;
        held.accounts.insert(int(*l.accountId));
        held.scripts.insert(l.scriptNo);
    }
    // Each society's own ledger account first (opened for one without it),
    // as a till's sale of a part on the society's account takes it before
    // the balance.
    // An account whose record is gone (its balance row stays behind) is
    // charged nothing: neither its ledger account nor a balance row is made
    // for it, and the charge leaves its scripts due (postMedAidWorkList).
    QList<int> accounts = debtors::existingAccounts(db, held.accounts.values());
    for (const int account : accounts) debtors::debtorLedgerAccount(db, account);
    debtors::holdBalances(db, accounts, debtors::MissingBalance::Create);
    const QList<int> scripts = held.scripts.values();
    pharmacy::holdScriptLines(db, std::span(scripts.constData(), std::size_t(scripts.size())));
    return held;
}

// The lines still due (read again once the rows are held: a sale of a
// part meanwhile has paid it) of the held scripts all of whose charged
// lines name a held account. A script that came, or changed its society,
// after the rows were taken stays due for the next day end.
QList<pharmacy::MedAidScriptLine> heldLines(const QList<pharmacy::MedAidScriptLine>& due, const HeldForCharge& held)
{
    QSet<int> later;
    for (const pharmacy::MedAidScriptLine& l : due) {
        const bool charged = l.accountId && *l.accountId >= 1;
        if (!held.scripts.contains(l.scriptNo) || (charged && !held.accounts.contains(int(*l.accountId)))) later.insert(l.scriptNo);
    }
    QList<pharmacy::MedAidScriptLine> lines;
    for (const pharmacy::MedAidScriptLine& l : due)
        if (!later.contains(l.scriptNo)) lines << l;
    return lines;
}

Outcome saveInTransaction(DbConnection& db, const ZRead::SaveInput& in, qint64 pointRead)
{
    Outcome out;
    const bool chargeMedicalAids = isDayEnd(in.mode) && medAidPostingRuns(db, in.medAidTranType);
    HeldForCharge held;
    if (chargeMedicalAids) held = holdWhatTheChargeWrites(db);
    // The CONTROLS row is held from here to the end: a second save waits and
    // then finds the point moved, and every till that took a document number
    // before has committed its document, so the period holds all of them.
    const auto row = db.firstRow(db.dialect().selectForUpdate(
        QStringLiteral("LASTTILLCASHUP_POINT, LASTSHIFTCASHUP_POINT, NEXTTRANSACTIONNO"), QStringLiteral("CONTROLS"), QStringLiteral("1 = 1")));
    if (!row) {
        out.result = ZRead::SaveResult::NoControls;
        out.silent = true;
        return out;
    }
    const qint64 dayPoint = orZero(row->value(0));
    const qint64 shiftPoint = orZero(row->value(1));
    if ((isDayEnd(in.mode) ? dayPoint : shiftPoint) != pointRead) {
        out.result = ZRead::SaveResult::PointMoved;
        return out;
    }
    // A shift ended after a Z reading starts after it: the documents before
    // are the closed day's, counted and cashed up there.
    const qint64 from = periodStart(in.mode, dayPoint, shiftPoint);
    const qint64 to = orZero(row->value(2)) - 1;
    if (!reference::moveCashUpPoint(db, isDayEnd(in.mode) ? reference::CashUpPoint::DayEnd : reference::CashUpPoint::Shift, pointRead, to)) {
        out.result = ZRead::SaveResult::PointMoved;
        return out;
    }

    if (isDayEnd(in.mode)) CopyShiftTotalsToDayEnd(db, from, in.stamp);
    if (!anyTillDocuments(db, from, to, in.stamp.branchNo)) {
        out.result = ZRead::SaveResult::NoDocuments;
        return out;
    }
    const QList<int> notCashedUp = operatorsNotCashedUp(db, from, to, in.stamp.branchNo);
    if (!notCashedUp.isEmpty()) {
        out.refusal = notCashedUpText(db, notCashedUp);
        out.result = ZRead::SaveResult::NotCashedUp;
        return out;
    }

    // The totals land on the open rows before they are closed, in both modes.
    out.totalsStored = ComputeZReadTotals(db, in.mode, QStringLiteral("ALL"), from, to, in.stamp);
    if (in.totalsComputed) in.totalsComputed();
    CloseZRead(db, in.mode, from, to, in.stamp);
    if (chargeMedicalAids)
        out.medicalAids =
            postMedAidWorkList(db, heldLines(pharmacy::MedicalAidAccountScripts(db), held), MedAidPosting{in.medAidTranType, in.stamp, in.progress});
    out.result = ZRead::SaveResult::Saved;
    return out;
}

}  // namespace

qint64 periodStart(ZReadMode mode, qint64 dayPoint, qint64 shiftPoint)
{
    return (isDayEnd(mode) ? dayPoint : std::max(dayPoint, shiftPoint)) + 1;
}

// The documents that close with a period: of the till's categories (sale,
// return, pick-up, account payment) and paid in a money tender. An empty
// branch number takes every branch's.
bool anyTillDocuments(DbConnection& db, qint64 from, qint64 to, const QString& branchNo)
{
    const bool oneBranch = !branchNo.isEmpty();
    QVariantList values;
    if (oneBranch) values << branchNo.trimmed();
    values << from << to;
    // In number order, so the search starts at the period's first document
    // rather than wherever the table's rows happen to lie (the history).
    return db.exists(db.dialect().limit(
                         QStringLiteral("SELECT T.TRANSNO FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                        "WHERE %1T.TRANSNO BETWEEN ? AND ? AND Y.CATEGORYID IN %2 "
                                        "AND T.TENDER_TYPE IN (SELECT TENDERTYPE FROM TENDERS) ORDER BY T.TRANSNO")
                             .arg(oneBranch ? QStringLiteral("T.BRANCHNO = ? AND ") : QString(), tillCategoriesSql()),
                         1),
                     values);
}

int medAidSalesTranType(DbConnection& db)
{
    const auto row = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE LIKE 'MedAidSales' ORDER BY TRANTYPE"), 1));
    return row ? row->value(0).toInt() : 0;
}

QList<int> operatorsNotCashedUp(DbConnection& db, qint64 transFrom, qint64 transTo, const QString& branchNo)
{
    // The operators are few and the day's lines many: the operators of all
    // documents are walked on the operator index, one probe each, and each
    // one without an open day-end row is asked for one till document of the
    // period, so the day's lines are never read one by one. A till document
    // stores its tender as its transaction type: the type must itself be a
    // money tender. Only this branch's documents count: at the central
    // branch a branch's sales taken in stand under the operator who took its
    // file in, and are cashed up at that branch. (The period's end keeps
    // the probe of that operator off the branch's rows numbered above it,
    // its whole history where that branch numbers ahead of this one.)
    const Dialect::Condition own = pos::branchRows(branchNo, QStringLiteral("T.BRANCHNO"));
    QSqlQuery q = db.exec(
        QStringLiteral("WITH RECURSIVE U(USERID) AS (SELECT MIN(USERID) FROM TRANSACTIONS UNION ALL "
                       "SELECT (SELECT MIN(L.USERID) FROM TRANSACTIONS L WHERE L.USERID > U.USERID) FROM U WHERE U.USERID IS NOT NULL) "
                       "SELECT U.USERID FROM U WHERE U.USERID IS NOT NULL "
                       "AND U.USERID NOT IN (SELECT D.OPERATORID FROM DAYENDTOTALS D WHERE D.BRANCHNO = ? AND D.ZREADID = 0) "
                       "AND (%1) IS NOT NULL ORDER BY U.USERID")
            .arg(// A probe per operator (a subquery the planner keeps as such,
                 // not a join over every line of the day).
                 db.dialect().limit(QStringLiteral("SELECT T.TRANSNO FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                                   "INNER JOIN TENDERS N ON N.TENDERTYPE = T.TENDER_TYPE "
                                                   "WHERE T.USERID = U.USERID AND T.TRANSNO BETWEEN ? AND ? AND %2 AND Y.CATEGORYID IN %1 "
                                                   "AND T.TRANTYPE IN (SELECT TENDERTYPE FROM TENDERS) ORDER BY T.TRANSNO")
                                        .arg(tillCategoriesSql(), own.sql),
                                    1)),
        QVariantList{branchValue(branchNo), transFrom, transTo} + own.binds);
    QList<int> ids;
    while (q.next()) ids << q.value(0).toInt();
    return ids;
}

QHash<int, QString> operatorNames(DbConnection& db, const QList<int>& userIds)
{
    QHash<int, QString> names;
    if (userIds.isEmpty()) return names;
    // The names in one statement.
    QVariantList binds;
    for (int id : userIds) binds << id;
    QSqlQuery q = db.exec(QStringLiteral("SELECT USERID, FULLNAME FROM SYSTEMUSERS WHERE USERID IN (%1)")
                              .arg(DbConnection::placeholders(userIds.size())),
                          binds);
    while (q.next()) names.insert(q.value(0).toInt(), q.value(1).toString());
    return names;
}

QString notCashedUpText(DbConnection& db, const QList<int>& userIds)
{
    QString text = QStringLiteral("The following Operator(s) have not yet cashed up:\r\n");
    // An operator without a user row is left out.
    const QHash<int, QString> names = operatorNames(db, userIds);
    for (int id : userIds)
        if (names.contains(id)) text += QStringLiteral("\r\n") + names.value(id);
    return text;
}

bool CheckOperatorsCashedUp(DbConnection& db, qint64 transFrom, qint64 transTo, const QString& branchNo)
{
    QString refusal;
    try {
        const QList<int> ids = operatorsNotCashedUp(db, transFrom, transTo, branchNo);
        if (ids.isEmpty()) return true;
        refusal = notCashedUpText(db, ids);
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
    msgBox(refusal, QStringLiteral("Z-Read Error"), MsgIcon::Warning);
    return false;
}

void CopyShiftTotalsToDayEnd(DbConnection& db, qint64 transFrom, const ZReadStamp& stamp)
{
    const QDate today = Clock::today();
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.OPERATORID, S.TENDERTYPEID, SUM(S.ACTUALTOTAL), MAX(Y.TENDEREXCHANGE) "
                                         "FROM DAYENDSHIFTTOTALS S LEFT OUTER JOIN TRANTYPE Y ON Y.TRANTYPE = S.TENDERTYPEID "
                                         "WHERE S.TRANSFROM >= ? AND S.SHIFTENDID <> ? GROUP BY S.OPERATORID, S.TENDERTYPEID "
                                         "ORDER BY S.OPERATORID, S.TENDERTYPEID"),
                          {transFrom, kClosedWithoutReading});
    struct Sum {
        int operatorId;
        int tenderId;
        QVariant actual;
        QVariant rate;
    };
    QList<Sum> sums;
    while (q.next())
        sums << Sum{q.value(0).toInt(), q.value(1).toInt(), q.value(2).isNull() ? QVariant(0) : q.value(2),
                    q.value(3).isNull() ? QVariant(0) : q.value(3)};
    q.finish();
    for (const Sum& s : sums) {
        if (db.exists(QStringLiteral("SELECT 1 FROM DAYENDTOTALS WHERE OPERATORID = ? AND TENDERTYPEID = ? AND ZREADID = 0"),
                      {s.operatorId, s.tenderId}))
            continue;
        // A cash-up saved meanwhile at another workstation takes the open
        // row first (the partial unique index answers): it stays as it is.
        try {
            Savepoint sp(db);
            db.execute(QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, TENDEREXCHANGE, "
                                      "BANKEDBY, FORDAY, TIMETRANS, ZREADID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       {branchValue(stamp.branchNo), s.operatorId, s.tenderId, s.actual, s.rate, stamp.userId, today,
                        QDateTime(today, QTime(0, 0))});
            sp.release();
        } catch (const AppError& e) {
            if (!isKeyConflict(e)) throw;
        }
    }
}

int ComputeZReadTotals(DbConnection& db, ZReadMode mode, const QString& operatorText, qint64 transFrom, qint64 transTo,
                       const ZReadStamp& stamp)
{
    TakingsRange range;
    range.branchNo = stamp.branchNo;
    range.first = transFrom;
    range.last = transTo;
    if (!allOperators(operatorText))
        range.operatorId = CashUp::operatorIdOf(db, operatorText).value_or(0);
    const bool pickupsReported = SettingsRow::setupSwitch(db, QStringLiteral("REPORTCASHPICKUPS"), true);
    const QList<TenderTakings> takings = tillTakings(db, range, pickupsReported);
    for (const TenderTakings& t : takings) SaveTenderTotal(db, mode, t.operatorId, t.tenderId, t.total, stamp);
    return int(takings.size());
}

void SaveTenderTotal(DbConnection& db, ZReadMode mode, int operatorId, int tenderId, Money total, const ZReadStamp& stamp)
{
    const QDateTime now = Clock::now();
    if (isDayEnd(mode)) {
        const QDate today = Clock::today();
        insertOrUpdate(db,
                       QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, SYSTEMTOTAL, AUTHORIZEDBY, USERID, "
                                      "FORDAY, TIMETRANS, ZREADID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       {branchValue(stamp.branchNo), operatorId, tenderId, total.toVariant(), stamp.authoriserId, stamp.userId, today,
                        now},
                       QStringLiteral("UPDATE DAYENDTOTALS SET SYSTEMTOTAL = ?, AUTHORIZEDBY = ?, USERID = ?, FORDAY = ?, TIMETRANS = ? "
                                      "WHERE OPERATORID = ? AND TENDERTYPEID = ? AND ZREADID = 0"),
                       {total.toVariant(), stamp.authoriserId, stamp.userId, today, now, operatorId, tenderId});
        return;
    }
    // An operator may hold several open shift rows of a tender (one per shift
    // cash-up): the total goes on those of the earliest shift.
    const int updated = db.execute(
        QStringLiteral("UPDATE DAYENDSHIFTTOTALS SET SYSTEMTOTAL = ?, AUTHORIZEDBY = ?, USERID = ?, TIMETRANS = ? "
                       "WHERE OPERATORID = ? AND TENDERTYPEID = ? AND SHIFTENDID = 0 AND TRANSFROM = (SELECT MIN(M.TRANSFROM) "
                       "FROM DAYENDSHIFTTOTALS M WHERE M.OPERATORID = ? AND M.TENDERTYPEID = ? AND M.SHIFTENDID = 0)"),
        {total.toVariant(), stamp.authoriserId, stamp.userId, now, operatorId, tenderId, operatorId, tenderId});
    if (updated > 0) return;
    db.execute(QStringLiteral("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, SYSTEMTOTAL, AUTHORIZEDBY, USERID, "
                              "TIMETRANS, SHIFTENDID) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
               {branchValue(stamp.branchNo), operatorId, tenderId, total.toVariant(), stamp.authoriserId, stamp.userId, now});
}

int CloseZRead(DbConnection& db, ZReadMode mode, qint64 transFrom, qint64 transTo, const ZReadStamp& stamp)
{
    const QDate today = Clock::today();
    if (isDayEnd(mode)) {
        // The key refuses a second row of the same id outright.
        const int id = int(orZero(db.scalar(QStringLiteral("SELECT MAX(ZREADID) FROM ZREADHISTORY")))) + 1;
        db.execute(QStringLiteral("INSERT INTO ZREADHISTORY (ZREADID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TRANSDATE) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, transFrom, transTo, stamp.userId, stamp.authoriserId, today});
        // Every open row of every operator and branch.
        db.execute(QStringLiteral("UPDATE DAYENDTOTALS SET ZREADID = ? WHERE ZREADID = 0"), {id});
        db.execute(QStringLiteral("UPDATE DAYENDDENOMINATIONS SET ZREADID = ? WHERE ZREADID = 0"), {id});
        TradingPeriods::closeNewest(db, id, today);
        return id;
    }
    const int id = int(orZero(db.scalar(QStringLiteral("SELECT MAX(SHIFTENDID) FROM SHIFTENDHISTORY")))) + 1;
    db.execute(QStringLiteral("INSERT INTO SHIFTENDHISTORY (SHIFTENDID, TRANSFROM, TRANSTO, USERID, AUTHORIZEDBY, TIMETRANS) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {id, transFrom, transTo, stamp.userId, stamp.authoriserId, today});
    db.execute(QStringLiteral("UPDATE DAYENDSHIFTTOTALS SET SHIFTENDID = ? WHERE SHIFTENDID = 0"), {id});
    return id;
}

bool medAidPostingRuns(DbConnection& db, int medAidTranType)
{
    // Without the medical-aid sales type the documents would have no type to
    // be read by: the scripts stay due for the next day end.
    return medAidTranType != 0 && SettingsRow::setupSwitch(db, QStringLiteral("AUTOPROCESSMEDAIDSALES"));
}

PostingResult PostMedicalAidScripts(DbConnection& db, const MedAidPosting& posting)
{
    if (!medAidPostingRuns(db, posting.medAidTranType)) return {};
    return postMedAidWorkList(db, pharmacy::MedicalAidAccountScripts(db), posting);
}

PostingResult postMedAidWorkList(DbConnection& db, const QList<pharmacy::MedAidScriptLine>& due, const MedAidPosting& posting)
{
    PostingResult result;
    if (due.isEmpty()) return result;
    if (posting.progress) posting.progress(0);
    const Rate baseRate = GetDefaultTenderRate();
    const int type = posting.medAidTranType;
    // A line is charged on its script's day, unless that day lies on or
    // before the last ageing day: the balance at that day was closed without
    // it, and every balance window walks only the rows after it. Such a line
    // is charged on the Z reading's own day, in the open period, as the
    // till's sale of the part would be that day (its journals too).
    const QDate ageingDay = debtors::lastAgeingDay(db);
    const QDateTime now = Clock::now();
    const auto chargedOn = [&](const QDateTime& scriptTime) {
        return scriptTime.date().isValid() && scriptTime.date() > ageingDay ? scriptTime : now;
    };

    // Left due, whole scripts at a time: one with a line on an account whose
    // record is gone (nothing is charged to an account that does not exist),
    // and one that would be charged in a closed debtors period (the day end
    // falls in a period a year-end has closed: a row dated there is counted
    // nowhere). Both are named once the day end has saved.
    // (The period is read once for the whole list, not once a line.)
    QList<int> named;
    for (const pharmacy::MedAidScriptLine& l : due)
        if (l.accountId && *l.accountId >= 1) named << int(*l.accountId);
    const QList<int> live = debtors::existingAccounts(db, named);
    const QDate openFrom = debtors::openPeriodFirstDay(db);
    QSet<int> gone, closed;
    for (const pharmacy::MedAidScriptLine& l : due) {
        if (!l.accountId || *l.accountId < 1) continue;
        if (!live.contains(int(*l.accountId))) gone.insert(l.scriptNo);
        else if (debtors::inClosedPeriod(chargedOn(l.timeTrans).date(), openFrom)) closed.insert(l.scriptNo);
    }
    QList<pharmacy::MedAidScriptLine> list;
    for (const pharmacy::MedAidScriptLine& l : due)
        if (!gone.contains(l.scriptNo) && !closed.contains(l.scriptNo)) list << l;
    result.goneAccountScripts = gone.values();
    std::sort(result.goneAccountScripts.begin(), result.goneAccountScripts.end());
    result.closedPeriodScripts = closed.values();
    std::sort(result.closedPeriodScripts.begin(), result.closedPeriodScripts.end());
    const int count = int(list.size());

    // The documents first, worked out from the list: a script's run of lines
    // is one document when at least one of its lines has an account; its
    // posted lines keep their places (a skipped line between two posted ones
    // leaves a gap in the line numbers).
    struct PlannedLine {
        const pharmacy::MedAidScriptLine* line;
        int document;
        int lineNo;
        QDateTime charged;  // the day and time the line is charged on
    };
    struct Owed {
        qint64 glAccount = 0;  // the account's own ledger account; 0 when its record is gone
        Money amount;
    };
    struct PlannedDocument {
        int scriptNo;
        Money total;
        int firstAccount;  // the account of its first line
        QDate day;         // its first line's charge day: the day its journals are posted on
        Money net;         // its lines without their VAT
        Money cost;        // the cost that goes with them
        QMap<int, Owed> owed;  // what each account it charges owes by it
        bool posts = false;    // its type's journal setup posts on its day
    };
    QList<PlannedLine> lines;
    QList<PlannedDocument> documents;
    QMap<int, Money> balances;  // what each account's balance grows by, in account order
    for (int first = 0; first < count;) {
        // One run of a script's lines; a script ends where its number changes.
        const int scriptNo = list.at(first).scriptNo;
        int end = first;
        while (end < count && list.at(end).scriptNo == scriptNo) ++end;
        int lineNo = 0;
        for (int i = first; i < end; ++i) {
            const pharmacy::MedAidScriptLine& l = list.at(i);
            if (l.accountId && *l.accountId >= 1) {
                const QDateTime charged = chargedOn(l.timeTrans);
                if (lineNo == 0) {
                    documents << PlannedDocument{scriptNo, Money(), int(*l.accountId), charged.date(), Money(), Money(), {}, false};
                    lineNo = 1;
                }
                lines << PlannedLine{&l, int(documents.size()) - 1, lineNo, charged};
                PlannedDocument& d = documents.last();
                d.total += l.shortfallAmt;
                d.net += l.priceB4Tax;
                d.cost += l.costPrice;
                Owed& owed = d.owed[int(*l.accountId)];
                owed.amount += l.shortfallAmt;
                balances[int(*l.accountId)] += l.shortfallAmt;
            }
            if (lineNo > 0) ++lineNo;
        }
        first = end;
    }
    if (documents.isEmpty()) {
        if (posting.progress) posting.progress(100);
        return result;
    }

    // Many rows to a statement, the same statements for every block:
    // planned once, not for every run.
    OnePlanScope onePlan(db);

    // The journal setup of the type on each document's day, read before
    // anything is written: a document posts its journal through it and the
    // debit on each account's own ledger account, as a sale on account does.
    QMap<QDate, ledger::JournalSetup> setups;
    for (PlannedDocument& d : documents) {
        auto setup = setups.find(d.day);
        if (setup == setups.end()) setup = setups.insert(d.day, ledger::readTranTypeSetup(db, type, d.day));
        d.posts = setup->posts();
    }

    // What the documents charge, on each account's balance, in account
    // order, each after the account's own ledger account, the one its debit
    // goes on (opened now for one without it, unless the day end did so
    // before it held the counters); the balances before the counters. Only
    // accounts whose record is there come this far.
    QMap<int, qint64> ownAccounts;
    for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
        ownAccounts.insert(it.key(), debtors::debtorLedgerAccount(db, it.key()));
        debtors::changeBalance(db, it.key(), it.value(), debtors::MissingBalance::Create);
    }
    int journals = 0;
    for (PlannedDocument& d : documents) {
        if (!d.posts) continue;
        ++journals;
        for (auto it = d.owed.begin(); it != d.owed.end(); ++it) {
            it->glAccount = ownAccounts.value(it.key());
            if (it->glAccount != 0 && !it->amount.isZero()) ++journals;
        }
    }

    // The numbers of all of them at once, in the order the scripts come.
    QStringList counters{QStringLiteral("NEXTSALESINVNO"), QStringLiteral("NEXTTRANSACTIONNO")};
    QList<int> counts{int(documents.size()), int(documents.size())};
    if (journals > 0) {
        counters << QStringLiteral("NEXTJOURNALID");
        counts << journals;
    }
    const QList<qint64> numbers = Counters::take(db, counters, counts);
    const qint64 firstDocNo = numbers.at(0);
    const qint64 firstTransNo = numbers.at(1);
    qint64 nextJournal = journals > 0 ? numbers.at(2) : 0;

    // The lines, many to a statement (the document writer keeps the
    // repeating statements prepared on the connection).
    constexpr int kChunk = 25;
    std::vector<pos::DocumentRow> rows;
    rows.reserve(kChunk);
    for (int from = 0; from < lines.size(); from += kChunk) {
        const int n = std::min(kChunk, int(lines.size()) - from);
        rows.clear();
        for (int i = from; i < from + n; ++i) {
            const pharmacy::MedAidScriptLine& l = *lines.at(i).line;
            pos::DocumentRow r;
            r.branchNo = posting.stamp.branchNo.trimmed();
            r.userId = posting.stamp.userId;
            r.tillNo = 1;
            r.tranType = type;
            r.tenderType = type;
            r.productCode = l.productCode;
            r.packSize = l.quantity;
            r.warehouse = l.warehouseId;
            r.accountId = int(*l.accountId);
            r.forexExchangeRate = pos::Col<Rate>::orNull(l.tenderExchangeRate);
            r.quantity = l.quantity;
            r.costPrice = l.costPrice;
            r.priceB4Tax = l.priceB4Tax;
            r.sellingPrice = l.shortfallAmt;
            r.lineTotal = l.shortfallAmt;
            r.discountAmount = Money();
            r.accPayment = Money();
            r.docNo = firstDocNo + lines.at(i).document;
            r.transNo = firstTransNo + lines.at(i).document;
            r.transLineNo = lines.at(i).lineNo;
            r.scriptNo = l.scriptNo;
            r.taxCode = pos::Col<int>::orNull(l.taxCode);  // the VAT of the medicine charged
            r.authorizedBy = posting.stamp.authoriserId;
            r.baseCurrencyRate = baseRate;
            r.timeTrans = lines.at(i).charged.date();
            r.tTime = lines.at(i).charged.time();
            rows.push_back(r);
        }
        pos::writeDocumentRows(db, rows);
        if (posting.progress) posting.progress(int(qint64(from + n) * 90 / lines.size()));
    }
    result.lines = int(lines.size());

    // One tender record a document, with its first line's account, then the
    // scripts marked charged.
    QList<documents::TenderTotal> totals;
    for (int d = 0; d < documents.size(); ++d) {
        documents::TenderTotal t;
        t.head = documents::DocumentHead{posting.stamp.branchNo.trimmed(), type, documents.at(d).firstAccount};
        t.transNo = firstTransNo + d;
        t.tenderType = type;
        t.transTotal = documents.at(d).total;
        t.amountTendered = documents.at(d).total;
        t.authorisedBy = posting.stamp.authoriserId;
        t.tenderExchange = Rate(1);
        totals << t;
    }
    documents::WriteTransactionTotals(db, totals);

    // The journals: the sale's through its type (the part without its VAT,
    // the VAT, the cost that goes with it), and each account's own ledger
    // account debited with what it owes, so that account, the kept balance
    // and the lines agree and every document's rows balance.
    if (journals > 0) {
        bool numeric = false;
        const int branch = posting.stamp.branchNo.trimmed().toInt(&numeric);
        QVector<ledger::GLRow> glRows;
        for (int d = 0; d < documents.size(); ++d) {
            const PlannedDocument& doc = documents.at(d);
            if (!doc.posts) continue;
            const ledger::JournalSetup& setup = setups[doc.day];
            ledger::JournalRef ref{QStringLiteral("Med Aid Sale-"), firstTransNo + d, QStringLiteral("Medical Aid Sale")};
            if (numeric) ref.branchNo = branch;
            ledger::CostAmounts amounts;
            amounts.goodsCost = doc.cost.rounded(2, Rounding::HalfAwayFromZero);
            amounts.netOfVat = doc.net;
            amounts.vat = doc.total - doc.net;
            amounts.grossTotal = doc.total;
            glRows += ledger::tranTypeJournalRows(setup, nextJournal++, amounts, ref);
            for (const Owed& o : doc.owed) {
                if (o.glAccount == 0 || o.amount.isZero()) continue;
                ledger::GLRow row = ledger::debtorRow(nextJournal++, o.glAccount, ref.transNo, doc.day, setup.period,
                                                      QStringLiteral("Acc-Sale"), ref.ref(), o.amount, Money());
                if (numeric) row.branchNo = branch;
                glRows << row;
            }
        }
        ledger::WriteGLTransactions(db, glRows);
    }

    std::vector<int> scripts;
    scripts.reserve(documents.size());
    for (const auto& d : documents) scripts.push_back(d.scriptNo);
    pharmacy::markMedicalAidPaid(db, scripts);
    onePlan.end();
    result.documents = int(documents.size());
    if (posting.progress) posting.progress(100);
    return result;
}

void SetScriptMedAidPaid(DbConnection& db, int scriptNo)
{
    pharmacy::markMedicalAidPaid(db, std::span(&scriptNo, 1));
}

ZRead::SaveResult ZRead::save(DbConnection& db, const SaveInput& in)
{
    const bool dayEnd = isDayEnd(in.mode);
    if (!askYesNo(dayEnd ? QStringLiteral("Do you want to save the Z-Read") : QStringLiteral("Do you want to end the Shift"),
                  dayEnd ? QStringLiteral("Z-Read") : QStringLiteral("Shift End"), MsgIcon::Question, in.noByDefault))
        return SaveResult::Cancelled;
    Outcome out;
    try {
        const SettingsRow controls = SettingsRow::controls(db, {pointColumn(in.mode)});
        if (!controls.exists()) {
            msgBox(QStringLiteral("Invalid last cash up point"), errorTitle(in.mode), MsgIcon::Stop);
            return SaveResult::NoControls;
        }
        const qint64 pointRead = orZero(controls.value(pointColumn(in.mode)));
        Transaction tx(db);
        out = saveInTransaction(db, in, pointRead);
        if (out.result == SaveResult::Saved) tx.commit();
    } catch (const AppError& e) {
        showStandardError(e);
        return SaveResult::Failed;
    }
    switch (out.result) {
    case SaveResult::NoControls: break;  // the row vanished meanwhile: nothing to say
    case SaveResult::PointMoved:
        msgBox(QStringLiteral("The cash-up point was moved by another workstation. Nothing was saved."), errorTitle(in.mode),
               MsgIcon::Stop);
        break;
    case SaveResult::NoDocuments:
        msgBox(QStringLiteral("Not transactions found"), QStringLiteral("Shift Closing Error"), MsgIcon::Warning);
        break;
    case SaveResult::NotCashedUp:
        msgBox(out.refusal, QStringLiteral("Z-Read Error"), MsgIcon::Warning);
        break;
    case SaveResult::Saved:
        tellScriptsLeft(out.medicalAids);
        if (out.totalsStored == 0)
            msgBox(QStringLiteral("No Transactions were found"),
                   dayEnd ? QStringLiteral("Z-Read (Day-End) Error") : QStringLiteral("Shift Error"), MsgIcon::Warning);
        if (dayEnd)
            msgBox(QStringLiteral("Z-Read Till balances saved successfully"), QStringLiteral("Z-Read"), MsgIcon::Information);
        else
            msgBox(QStringLiteral("Shift balances saved successfully"), QStringLiteral("Shift End"), MsgIcon::Information);
        break;
    case SaveResult::Cancelled:
    case SaveResult::Failed: break;
    }
    return out.result;
}

}  // namespace qm::tillcash
