/*
 * Compares what one operator banked with what the system recorded, over the transactions numbered
 * since the last cash-up point. firstOfDay gives the lower bound for operatorTenders, whose list
 * comes back edited to save; verify then puts the system totals beside the saved amounts. The
 * state they share is the operator's DAYENDTOTALS rows with ZREADID 0, the open rows: save writes
 * ACTUALTOTAL there, SaveTenderTotal only updates, so the save has to come first. A VERIFIEDBY
 * other than 0 on one of them closes the day-end save. Shift cash-ups go to DAYENDSHIFTTOTALS,
 * which the verification does not touch.
 */
#include "tillcash/cashup.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/upsert.h"
#include "core/workstation.h"
#include "security/users.h"
#include "tillcash/tilltakings.h"
#include "tillcash/tradingperiods.h"

namespace qm::tillcash {

namespace {

const QString kTillCashUpError = QStringLiteral("Till Cash-up Error");

// Neither opens a transaction nor shows a message: verify and ComputeCashUpTotals call it inside
// their own transaction and pass the result to tellComputeResult after the commit. Both early
// returns come before the first write.
ComputeResult computeTotals(DbConnection& db, const QString& operatorUserName, int verifierId, const QString& branchNo)
{
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("LASTTILLCASHUP_POINT"), QStringLiteral("NEXTTRANSACTIONNO")});
    if (!controls.exists()) return ComputeResult::NoControls;
    TakingsRange range;
    range.branchNo = branchNo;
    // The range lies strictly between the two counters: a cash-up point of 100 and a next number
    // of 181 give 101 to 180.
    range.first = controls.value(QStringLiteral("LASTTILLCASHUP_POINT")).toLongLong() + 1;
    range.last = controls.value(QStringLiteral("NEXTTRANSACTIONNO")).toLongLong() - 1;
    const auto user = security::findUser(operatorUserName);
    // A name that matches no user is carried on as operator 0, not refused here.
    range.operatorId = user ? user->value(QStringLiteral("USERID")).toInt() : 0;
    const QList<TenderTakings> takings = tillTakings(db, range, IsCashPickupReported());
    if (takings.isEmpty()) return ComputeResult::NoTransactions;
    // The false that SaveTenderTotal returns for a tender without an open row is ignored on
    // purpose of the update: such a tender has no banked amount to compare with.
    for (const TenderTakings& t : takings) SaveTenderTotal(db, t.operatorId, t.tenderId, t.total, verifierId);
    return ComputeResult::Stored;
}

// Stored has no message of its own. Call it after the transaction has ended, as the box waits for
// the operator.
void tellComputeResult(ComputeResult r)
{
    if (r == ComputeResult::NoControls)
        msgBox(QStringLiteral("Invalid last cash up point"), kTillCashUpError, MsgIcon::Stop);
    else if (r == ComputeResult::NoTransactions)
        msgBox(QStringLiteral("No Transactions were found"), kTillCashUpError, MsgIcon::Warning);
}

}  // namespace

// Blanks around the number are dropped, so " 12 " becomes 12, while "A1" and an empty text become
// a Null that still has the integer type for binding.
QVariant branchValue(const QString& branchNo)
{
    bool ok = false;
    const int n = branchNo.trimmed().toInt(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::Int));
}

// Adds the row, or, when another workstation added the same open row first
// (the partial unique index answers), updates it instead.
Rate shownRate(Rate rate) { return rate.rounded(4, Rounding::HalfAwayFromZero); }

// The rate counts tender units per base unit, hence a division: 50.00 at rate 4 is 12.50, and
// 100.00 at rate 3 is 33.33.
Money equivalentOf(Money amount, Rate rate)
{
    return amount.div(rate, Rounding::HalfAwayFromZero).rounded(2, Rounding::HalfAwayFromZero);
}

// The banked sum adds the tenders' amounts as they stand, whatever their currency; only the rated
// sum is in one currency. Each row is rounded before it is added, so the total agrees with the
// rows: two tenders of 10.00 at rate 3 give 3.33 + 3.33 = 6.66, where dividing their sum would
// give 6.67.
BankedTotals bankedTotals(const QList<CashUpTender>& tenders, int leaveOut)
{
    BankedTotals out;
    for (int i = 0; i < tenders.size(); ++i) {
        if (i == leaveOut) continue;
        out.banked += tenders.at(i).banked;
        out.rated += equivalentOf(tenders.at(i).banked, tenders.at(i).rate);
    }
    return out;
}

// Three pieces of 100.00 and five of 20.00 give 400.00; with leaveOut at the second row, 300.00.
Money countedTotal(const QList<DenominationCount>& counts, int leaveOut)
{
    Money out;
    for (int i = 0; i < counts.size(); ++i)
        if (i != leaveOut) out += counts.at(i).total();
    return out;
}

std::optional<qint64> CashUp::firstOfDay(DbConnection& db)
{
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("LASTTILLCASHUP_POINT")});
    if (!controls.exists()) return std::nullopt;
    return controls.value(QStringLiteral("LASTTILLCASHUP_POINT")).toLongLong() + 1;
}

// With the day starting at 101, a highest saved end of 150 and a next number of 181, the shift is
// 151 to 180. A highest end of 90 belongs to an earlier day, so 101 stands. When nothing was
// numbered since the last shift, from is one above to (181 and 180) and the range is empty.
ShiftRange CashUp::shiftRange(DbConnection& db, qint64 firstOfDay)
{
    ShiftRange r;
    r.from = firstOfDay;
    const QVariant highest = db.scalar(QStringLiteral("SELECT MAX(TRANSTO) FROM DAYENDSHIFTTOTALS"));
    if (highest.isValid() && !highest.isNull()) r.from = std::max(highest.toLongLong() + 1, firstOfDay);
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("NEXTTRANSACTIONNO")});
    r.to = controls.exists() ? controls.value(QStringLiteral("NEXTTRANSACTIONNO")).toLongLong() - 1 : 0;
    return r;
}

// The conditions on D belong to the join: in the WHERE they would drop the tenders that have no
// open row yet. A tender without a TRANTYPE row is not listed, because that join is an inner one.
// The operator is bound twice, for the open row and for the documents, with `first` between them.
QList<CashUpTender> CashUp::operatorTenders(DbConnection& db, int operatorId, qint64 first, CashUpMode mode)
{
    // Every tender the operator used since `first`, whatever the document's
    // kind; the banked amount of the open row beside it.
    QList<CashUpTender> list;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT N.TENDERTYPE, N.TENDERNAME, Y.TENDEREXCHANGE, D.ACTUALTOTAL FROM TENDERS N "
                       "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = N.TENDERTYPE "
                       "LEFT OUTER JOIN DAYENDTOTALS D ON D.TENDERTYPEID = N.TENDERTYPE AND D.OPERATORID = ? AND D.ZREADID = 0 "
                       "WHERE N.TENDERTYPE IN (SELECT V.TENDER_TYPEID FROM VIEW_ZREADVALUES V WHERE V.TRANSNO >= ? AND V.USERID = ?) "
                       "ORDER BY N.TENDERNAME, N.TENDERTYPE"),
        {operatorId, first, operatorId});
    while (q.next()) {
        CashUpTender t;
        t.tenderId = q.value(0).toInt();
        t.name = q.value(1).toString();
        t.rate = q.value(2).isNull() ? Rate() : Rate::fromVariant(q.value(2));
        // A Null means no open row or no amount in it, which stays uncounted; a stored 0.00 is a
        // counted amount. Shift mode ignores the day-end figure although the query reads it.
        if (mode == CashUpMode::DayEnd && !q.value(3).isNull()) {
            t.banked = Money::fromVariant(q.value(3));
            t.counted = true;
        }
        list << t;
    }
    return list;
}

// One verified open row is enough to lock the whole cash-up, all its tenders included. A Null in
// VERIFIEDBY does not satisfy the comparison and so counts as not verified.
bool CashUp::isVerified(DbConnection& db, int operatorId)
{
    return db.exists(QStringLiteral("SELECT 1 FROM DAYENDTOTALS WHERE OPERATORID = ? AND ZREADID = 0 AND VERIFIEDBY <> 0"),
                     {operatorId});
}

bool CashUp::verificationAllowed(DbConnection& db)
{
    return SettingsRow::setupSwitch(db, QStringLiteral("ALLOWDAYENDVERIFICATION"));
}

// A newest period without a valid end date falls back to today as well.
QDate CashUp::cashUpDay(DbConnection& db, const QDate& today)
{
    const auto p = TradingPeriods::newest(db);
    return p && p->to.isValid() ? p->to : today;
}

CashUp::OperatorNames CashUp::operatorNames(DbConnection& db, int userId)
{
    const auto row = db.firstRow(QStringLiteral("SELECT USERNAME, FULLNAME FROM SYSTEMUSERS WHERE USERID = ?"), {userId});
    if (!row) return {};
    return {row->value(0).toString(), row->value(1).toString()};
}

std::optional<int> CashUp::operatorIdOf(DbConnection& db, const QString& userName)
{
    Q_UNUSED(db);
    const auto row = security::findUser(userName);
    if (!row) return std::nullopt;
    return row->value(QStringLiteral("USERID")).toInt();
}

// As in operatorTenders, the conditions on the stored counts sit in the join, so a denomination
// nobody has counted still gets its row.
QList<DenominationCount> CashUp::denominationCounts(DbConnection& db, int tenderId, int operatorId, const QString& branchNo)
{
    QList<DenominationCount> list;
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.DENOMINATIONID, T.DENOMINATIONNAME, T.DENOMINATIONVALUE, C.NOOFCOPIES "
                                         "FROM TENDERDENOMINATIONS T LEFT OUTER JOIN DAYENDDENOMINATIONS C "
                                         "ON C.DENOMINATIONID = T.DENOMINATIONID AND C.OPERATORID = ? AND C.ZREADID = 0 "
                                         "AND C.BRANCHNO = ? WHERE T.TENDERTYPE = ? ORDER BY T.DENOMINATIONID"),
                          {operatorId, branchValue(branchNo), tenderId});
    while (q.next()) {
        DenominationCount d;
        d.denominationId = q.value(0).toInt();
        d.name = q.value(1).toString();
        d.value = q.value(2).isNull() ? Money() : Money::fromVariant(q.value(2));
        // The count alone cannot tell a missing row from a stored 0, so the flag beside it is
        // taken from the Null.
        d.count = q.value(3).isNull() ? 0 : q.value(3).toInt();
        d.counted = !q.value(3).isNull();
        list << d;
    }
    return list;
}

bool CashUp::storeDenominationCounts(DbConnection& db, int operatorId, const QList<DenominationCount>& rows, const Stamp& stamp)
{
    // All rows are checked before the transaction opens, so a refusal at the last row leaves
    // nothing of the earlier ones stored.
    for (const DenominationCount& d : rows)
        if (beyondLimit(Figure::Count, Money(d.count))) {
            msgBox(d.name + QStringLiteral(": ") + beyondLimitText(QStringLiteral("Count"), Figure::Count), kDenominationError, MsgIcon::Warning);
            return false;
        }
    // One time for the whole set, so the rows of one save carry the same stamp.
    const QDateTime now = Clock::now();
    Transaction tx(db);
    for (const DenominationCount& d : rows) {
        if (d.count <= 0) continue;
        insertOrUpdate(db,
                       QStringLiteral("INSERT INTO DAYENDDENOMINATIONS (BRANCHNO, DENOMINATIONID, DENOMINATIONVALUE, NOOFCOPIES, "
                                      "OPERATORID, BANKEDBY, AUTHORIZEDBY, TIMETRANS, ZREADID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       {branchValue(stamp.branchNo), d.denominationId, d.value.toVariant(), d.count, operatorId, stamp.userId,
                        stamp.authoriserId, now},
                       QStringLiteral("UPDATE DAYENDDENOMINATIONS SET DENOMINATIONVALUE = ?, NOOFCOPIES = ?, BANKEDBY = ?, "
                                      "AUTHORIZEDBY = ?, TIMETRANS = ? WHERE DENOMINATIONID = ? AND OPERATORID = ? AND ZREADID = 0"),
                       {d.value.toVariant(), d.count, stamp.userId, stamp.authoriserId, now, d.denominationId, operatorId});
    }
    tx.commit();
    return true;
}

// The checks come first and write nothing. The two modes then differ: day end keeps one open row
// per tender and may be saved again until it is verified, while a shift save adds new rows each
// time and is not held back by a verification. Message boxes stand outside the transaction's
// block, so no row stays locked while a box waits for the operator.
CashUp::SaveResult CashUp::save(DbConnection& db, const SaveInput& in, const Stamp& stamp)
{
    if (in.tenders.isEmpty()) {
        msgBox(QStringLiteral("Operator has no transactions to cash up"), QStringLiteral("Cash Up Error"), MsgIcon::Warning);
        return SaveResult::NothingToSave;
    }
    for (const CashUpTender& t : in.tenders)
        if (beyondLimit(Figure::Amount, t.banked)) {
            msgBox(t.name + QStringLiteral(": ") + beyondLimitText(QStringLiteral("Banked Amount"), Figure::Amount), QStringLiteral("Cash Up Error"),
                   MsgIcon::Warning);
            return SaveResult::BeyondLimit;
        }
    const QDate today = Clock::today();
    bool locked = false;
    {
        Transaction tx(db);
        if (in.mode == CashUpMode::DayEnd) {
            // The operator's open rows, held until the save ends: a verification
            // on another workstation waits, and one that came first is seen.
            db.exec(db.dialect().selectForUpdate(QStringLiteral("VERIFIEDBY"), QStringLiteral("DAYENDTOTALS"),
                                                 QStringLiteral("OPERATORID = ? AND ZREADID = 0")),
                    {in.operatorId})
                .finish();
            // Has to follow the locking select: asked earlier, the answer could be out of date by
            // the time the rows are written.
            locked = isVerified(db, in.operatorId);
        }
        if (!locked) {
            for (const CashUpTender& t : in.tenders) {
                // Stored at the four decimals the grid shows, so 3.14159 goes in as 3.1416; the
                // equivalents in bankedTotals use the rate as read.
                const QVariant rate = shownRate(t.rate).toVariant();
                if (in.mode == CashUpMode::DayEnd) {
                    // The insert names no ZREADID, so the column's default has to make the row an
                    // open one (0) for isVerified and the update to find it. The update leaves
                    // SYSTEMTOTAL and VERIFIEDBY alone; those belong to the verification.
                    insertOrUpdate(
                        db,
                        QStringLiteral("INSERT INTO DAYENDTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, ACTUALTOTAL, TENDEREXCHANGE, "
                                       "BANKEDBY, FORDAY, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {branchValue(stamp.branchNo), in.operatorId, t.tenderId, t.banked.toVariant(), rate, stamp.authoriserId,
                         in.forDay, QDateTime(today, QTime(0, 0))},
                        QStringLiteral("UPDATE DAYENDTOTALS SET BRANCHNO = ?, ACTUALTOTAL = ?, TENDEREXCHANGE = ?, BANKEDBY = ?, "
                                       "FORDAY = ?, TIMETRANS = ? WHERE OPERATORID = ? AND TENDERTYPEID = ? AND ZREADID = 0"),
                        {branchValue(stamp.branchNo), t.banked.toVariant(), rate, stamp.authoriserId, in.forDay,
                         QDateTime(today, QTime(0, 0)), in.operatorId, t.tenderId});
                } else {
                    // TRANSTO is what shiftRange reads next time: after a save of 101 to 150 the
                    // following shift starts at 151.
                    db.execute(QStringLiteral("INSERT INTO DAYENDSHIFTTOTALS (BRANCHNO, OPERATORID, TENDERTYPEID, TRANSFROM, TRANSTO, "
                                              "ACTUALTOTAL, TENDEREXCHANGE, BANKEDBY, FORDAY, TIMETRANS, SHIFTENDID) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                               {branchValue(stamp.branchNo), in.operatorId, t.tenderId, in.shift.from, in.shift.to,
                                t.banked.toVariant(), rate, stamp.authoriserId, in.forDay, QDateTime(today, QTime(0, 0))});
                }
            }
            tx.commit();
        }
    }
    if (locked) {
        msgBox(QStringLiteral("The cash-up of this operator has been verified and can no longer be changed"),
               QStringLiteral("Cash Up Error"), MsgIcon::Warning);
        return SaveResult::Locked;
    }
    msgBox(QStringLiteral("Operator Cashed Up Successfully"), QStringLiteral("Day-End Banking"), MsgIcon::Warning);
    return SaveResult::Saved;
}

// The question is asked before the transaction opens, so declining it changes nothing.
// operatorUserName and operatorId have to mean the same user: the totals are worked out from the
// name, the rows marked by the id.
CashUp::VerifyResult CashUp::verify(DbConnection& db, const QString& operatorUserName, int operatorId, int verifierId,
                                    const QString& branchNo, bool noByDefault)
{
    if (!askYesNo(QStringLiteral("Once you view the validation report,\r\nthe system will not allow you to edit banked amounts.\r\n"
                                 "DO YOU WANT TO VIEW IT"),
                  QStringLiteral("Bank Verification"), MsgIcon::Question, noByDefault))
        return VerifyResult::Cancelled;
    ComputeResult r;
    {
        Transaction tx(db);
        r = computeTotals(db, operatorUserName, verifierId, branchNo);
        // SaveTenderTotal stamps only tenders that have takings; this reaches the operator's other
        // open rows too, such as an amount banked in a tender without takings.
        db.execute(QStringLiteral("UPDATE DAYENDTOTALS SET VERIFIEDBY = ? WHERE ZREADID = 0 AND OPERATORID = ?"),
                   {verifierId, operatorId});
        tx.commit();
    }
    tellComputeResult(r);
    return VerifyResult::Verified;
}

// Does the computing of verify without its question and without marking the remaining rows. It
// still stamps the rows it updates, so a verifierId other than 0 locks the operator's cash-up for
// save.
ComputeResult ComputeCashUpTotals(DbConnection& db, const QString& operatorUserName, int verifierId, const QString& branchNo)
{
    ComputeResult r;
    {
        Transaction tx(db);
        r = computeTotals(db, operatorUserName, verifierId, branchNo);
        tx.commit();
    }
    tellComputeResult(r);
    return r;
}

// Updates and never adds. Total and verifier go in with one statement, and TIMETRANS, which save
// set to midnight of its day, becomes the actual time.
bool SaveTenderTotal(DbConnection& db, int operatorId, int tenderId, Money total, int verifierId)
{
    return db.execute(QStringLiteral("UPDATE DAYENDTOTALS SET SYSTEMTOTAL = ?, VERIFIEDBY = ?, TIMETRANS = ? "
                                     "WHERE OPERATORID = ? AND TENDERTYPEID = ? AND ZREADID = 0"),
                      {total.toVariant(), verifierId, Clock::now(), operatorId, tenderId}) > 0;
}

QString CashUp::verificationReportPath() { return Workstation::path(QStringLiteral("KvorReps/CashupVerification.rpt")); }

// DIFFERENCE is banked less system: 480.00 banked against 500.00 gives -20.00, a shortage. A row
// without a system total counts it as 0, so its whole banked amount shows as the difference. The
// outer joins keep a row whose tender or user no longer exists, with the name empty. It reads open
// rows only, so it has nothing to show once their ZREADID is no longer 0.
QString CashUp::verificationReportTemplate()
{
    return QString::fromUtf8(R"(#title: Cash-Up Verification
#param: BranchName text
#param: TILLOPERATOR integer
#param: SHIFTSUPERVISOR text
#query:
SELECT N.TENDERNAME AS TENDERNAME, D.FORDAY AS FORDAY, D.ACTUALTOTAL AS ACTUALTOTAL, D.SYSTEMTOTAL AS SYSTEMTOTAL,
       D.ACTUALTOTAL - COALESCE(D.SYSTEMTOTAL, 0) AS DIFFERENCE, D.TENDEREXCHANGE AS TENDEREXCHANGE,
       U.FULLNAME AS OPERATORNAME
FROM DAYENDTOTALS D LEFT OUTER JOIN TENDERS N ON N.TENDERTYPE = D.TENDERTYPEID
LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = D.OPERATORID
WHERE D.OPERATORID = :TILLOPERATOR AND D.ZREADID = 0
ORDER BY N.TENDERNAME, D.TENDERTYPEID
#body:
<html><body>
<h2>Cash-Up Verification</h2>
<p>{{BranchName}}</p>
<p>Supervisor: {{SHIFTSUPERVISOR}}</p>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th>Operator</th><th>Day</th><th>Tender</th><th>Rate</th><th>Banked</th><th>System</th><th>Difference</th></tr>
{{#ROWS}}<tr><td>{{OPERATORNAME}}</td><td>{{FORDAY|date}}</td><td>{{TENDERNAME}}</td><td align="right">{{TENDEREXCHANGE|plain}}</td><td align="right">{{ACTUALTOTAL|money}}</td><td align="right">{{SYSTEMTOTAL|money}}</td><td align="right">{{DIFFERENCE|money}}</td></tr>
{{/ROWS}}</table>
</body></html>
)");
}

}  // namespace qm::tillcash
