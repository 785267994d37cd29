#include "debtors/periodend.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorperiod.h"
#include "reference/controlswriter.h"
#include "suppliers/creditorbalances.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::debtors {

namespace {

const QString kPrepareError = QStringLiteral("Month-End Prepare Error");
const QString kPrepareTitle = QStringLiteral("Month-End Prepare");
const QString kYearEndError = QStringLiteral("Year End Error");
const QString kOpeningError = QStringLiteral("Opening Balances Error");

// A refusal found inside the run's transaction: nothing is written.
struct Refused {
    RunMessage message;
};

// A debtor's movement: what it charged less what it paid and was given off.
const QString kMovement = QStringLiteral("(COALESCE(T.LINETOTAL, 0) - COALESCE(T.ACC_PAYMENT, 0) - COALESCE(T.DISCOUNTAMOUNT, 0))");
// A supplier's: goods received add their total, returns and payments take
// off what they paid.
const QString kSupplierMovement =
    QStringLiteral("(CASE WHEN Y.CATEGORYID = 3 THEN COALESCE(T.LINETOTAL, 0) ELSE 0 - COALESCE(T.ACC_PAYMENT, 0) END)");

Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// Sums per account (or supplier): the first two SUMs of the query, and
// whether it had rows.
struct Sums {
    Money first;
    Money second;
};
QHash<int, Sums> groupedSums(DbConnection& db, const QString& sql, const QVariantList& binds)
{
    QHash<int, Sums> sums;
    QSqlQuery q = db.exec(sql, binds);
    const bool two = q.record().count() > 2;
    while (q.next()) sums.insert(q.value(0).toInt(), Sums{moneyOf(q.value(1)), two ? moneyOf(q.value(2)) : Money()});
    return sums;
}

// What the documents dated from `from` to `to` moved, by supplier (goods
// received, returns and payments) or by debtor account (every row), inside
// the caller's transaction; those without one are left out.
QHash<int, Sums> supplierMovementsBetween(DbConnection& db, const QDate& from, const QDate& to)
{
    return groupedSums(db,
                       QStringLiteral("SELECT T.SUPPLIERCODE, SUM(") + kSupplierMovement
                           + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN CREDITOR_BALS C ON C.SUPPLIERCODE = T.SUPPLIERCODE "
                                            "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                            "WHERE Y.CATEGORYID IN (3, 4, 7) AND T.TIMETRANS >= ? AND T.TIMETRANS < ? GROUP BY T.SUPPLIERCODE"),
                       {from, to.addDays(1)});
}
QHash<int, Sums> debtorMovementsBetween(DbConnection& db, const QDate& from, const QDate& to)
{
    return groupedSums(db,
                       QStringLiteral("SELECT T.ACCOUNTID, SUM(") + kMovement
                           + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID "
                                            "WHERE T.TIMETRANS >= ? AND T.TIMETRANS < ? GROUP BY T.ACCOUNTID"),
                       {from, to.addDays(1)});
}

// Calls the progress only when the bar moves.
class Bar {
public:
    Bar(const RunProgress& progress, QString message, int from, int span)
        : m_progress(progress), m_message(std::move(message)), m_from(from), m_span(span)
    {
    }
    void at(int done, int total)
    {
        if (!m_progress) return;
        const int p = periodProgress(done, total, m_from, m_span);
        if (p == m_last) return;
        m_last = p;
        m_progress(m_message, p);
    }

private:
    const RunProgress& m_progress;
    QString m_message;
    int m_from;
    int m_span;
    int m_last = -1;
};

// Other workstations wait for a run on a SQLite database: told first.
void warnWhenOthersWait(DbConnection& db, const QString& title)
{
    if (db.engine() == Engine::SQLite)
        msgBox(QStringLiteral("Other workstations cannot save anything until this run has finished."), title, MsgIcon::Information);
}

QDate lastDayOf(DbConnection& db)
{
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("LASTDAY")});
    if (!controls.exists()) throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                                "Requested operation requires a current record."));
    return controls.date(QStringLiteral("LASTDAY"));
}

}  // namespace

PeriodQuestion askOperator()
{
    return [](const RunMessage& q) { return askYesNo(q.text, q.title, q.icon); };
}

int periodProgress(int done, int total, int from, int span)
{
    if (total <= 0) return from;
    return from + int(detail::divRound(__int128(done) * span, total, Rounding::HalfEven));
}

// ---- The month-end preparation ----

QDate lastDayOfMonth(const QDate& day) { return QDate(day.year(), day.month(), day.daysInMonth()); }

PrepareSetup loadPrepareSetup(DbConnection& db)
{
    const QDate first = runStartDay(lastDayOf(db), lastAgeingDay(db));
    return PrepareSetup{first, lastDayOfMonth(first)};
}

namespace {

void prepareBalances(DbConnection& db, const QDate& cutOff, const RunProgress& progress, const RunMessage& invalid)
{
    Transaction tx(db);
    // Both ledgers' balance rows held before their lines are read, the
    // debtors' first as every run takes them.
    const QList<HeldBalance> debtors = lockBalances(db);
    const QList<QPair<int, Money>> suppliers = catalogue::lockCreditorBalances(db);
    // Holding them, the period as a year-end or a reversal committed
    // meanwhile left it: the cut-off lies in the month's period, and the
    // walk starts where the opening balances hold, the day after the last
    // ageing day (after a year-end, the days it carried are not walked
    // again; before the debtor period's last day, none is left out).
    const QDate ageingDay = lastAgeingDay(db);
    if (runStartDay(lastDayOf(db), ageingDay) > cutOff) throw Refused{invalid};

    const QHash<int, Sums> bought = supplierMovementsBetween(db, ageingDay.addDays(1), cutOff);
    Bar supplierBar(progress, QStringLiteral("Creditors Month-End Prepare"), 0, 50);
    QList<QPair<int, Money>> supplierBalances;
    int done = 0;
    for (const auto& [code, opening] : suppliers) {
        // A supplier without movements in the range keeps its balance.
        if (const auto it = bought.constFind(code); it != bought.constEnd()) supplierBalances.append({code, opening + it->first});
        supplierBar.at(++done, int(suppliers.size()));
    }
    catalogue::setCreditorCurrentBalances(db, supplierBalances);

    const QHash<int, Sums> moved = debtorMovementsBetween(db, ageingDay.addDays(1), cutOff);
    Bar debtorBar(progress, QStringLiteral("Debtors Month-End Prepare"), 50, 50);
    QList<CurrentBalance> debtorBalances;
    done = 0;
    for (const HeldBalance& b : debtors) {
        const auto it = moved.constFind(b.accountId);
        const bool hadRows = it != moved.constEnd();
        const Money total = b.opening + (hadRows ? it->first : Money());
        if (hadRows || total != Money()) debtorBalances.append({b.accountId, total});
        debtorBar.at(++done, int(debtors.size()));
    }
    setCurrentBalances(db, debtorBalances);
    tx.commit();
}

}  // namespace

PeriodEndResult prepareMonthEnd(DbConnection& db, const QDate& cutOff, const RunProgress& progress, const std::function<void()>& started)
{
    PeriodEndResult result;
    const RunMessage invalid{QStringLiteral("Your Cut Off Date is invalid"), kPrepareError, MsgIcon::Stop};
    if (!cutOff.isValid() || loadPrepareSetup(db).firstDay > cutOff) {
        result.message = invalid;
        result.refusedDate = PeriodDate::To;
        return result;
    }
    warnWhenOthersWait(db, kPrepareTitle);
    if (started) started();
    try {
        writeDocument(db, [&] {
            prepareBalances(db, cutOff, progress, invalid);
        });
    } catch (const Refused& refused) {
        result.message = refused.message;
        return result;
    }
    result.message = RunMessage{QStringLiteral("End of Month-End Prepare"), kPrepareTitle, MsgIcon::Information};
    result.completed = true;
    return result;
}

// ---- The year-end run ----

QDate nextYearDate(const QDate& day)
{
    if (!day.isValid()) return {};
    const int year = day.year() + 1;
    if (day.month() == 2 && day.day() >= 28) return QDate(year, 2, QDate(year, 2, 1).daysInMonth());
    return QDate(year, day.month(), day.day());
}

QString nextYearText(const QDate& day) { return nextYearDate(day).toString(QStringLiteral("dd/MM/yyyy")); }

YearEndSetup loadYearEnd(DbConnection& db, const QDate& today)
{
    YearEndSetup s;
    const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("LASTAGEINGDAY")});
    s.from = controls.exists() ? controls.date(QStringLiteral("LASTAGEINGDAY")).addDays(1) : today;
    const std::optional<debtors::FiscalYear> year = debtors::openFiscalYear(db);
    if (year) {
        s.to = year->end;
        s.nextFrom = nextYearDate(year->start);
        s.nextTo = nextYearDate(year->end);
    } else {
        s.to = today;
        s.warnings.append(RunMessage{QStringLiteral("Invalid Fiscal Period. Contact Helpdesk for help"), kYearEndError, MsgIcon::Warning});
    }
    const QList<debtors::AccountingPeriod> periods = debtors::accountingPeriods(db);
    if (periods.isEmpty())
        s.warnings.append(RunMessage{QStringLiteral("Invalid Accounting Periods. Contact Helpdesk for help"), kYearEndError, MsgIcon::Warning});
    for (const debtors::AccountingPeriod& p : periods) s.nextPeriods.append({p.id, nextYearDate(p.start), nextYearDate(p.end)});
    s.runnable = year.has_value() && periods.size() == 13;
    return s;
}

void RollDebtorBalances(DbConnection& db, const QDate& S, const QDate& E, int userId, const QDate& today, const RunProgress& progress)
{
    const QList<HeldBalance> held = lockBalances(db);
    if (held.isEmpty()) return;
    // Per account: the movements of the closed period, and all since S.
    const QHash<int, Sums> moved = groupedSums(
        db,
        QStringLiteral("SELECT T.ACCOUNTID, SUM(CASE WHEN T.TIMETRANS < ? THEN ") + kMovement + QStringLiteral(" ELSE 0 END), SUM(")
            + kMovement
            + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN DEBTOR_BALS B ON B.ACCOUNTID = T.ACCOUNTID WHERE T.TIMETRANS >= ? "
                             "GROUP BY T.ACCOUNTID"),
        {E.addDays(1), S});
    Bar bar(progress, QStringLiteral("Debtors Year - End Run"), 0, 50);
    QList<BalanceRoll> rolls;
    rolls.reserve(held.size());
    int done = 0;
    for (const HeldBalance& b : held) {
        const Sums m = moved.value(b.accountId);
        rolls.append(BalanceRoll{b.accountId, b.opening, b.opening + m.first, b.opening + m.second});
        bar.at(++done, int(held.size()));
    }
    rollBalances(db, rolls, S, E, userId, today);
}

void RollCreditorBalances(DbConnection& db, const QDate& S, const QDate& E, const RunProgress& progress)
{
    const QList<QPair<int, Money>> held = catalogue::lockCreditorBalances(db);
    if (held.isEmpty()) return;
    const QHash<int, Sums> moved = groupedSums(
        db,
        QStringLiteral("SELECT T.SUPPLIERCODE, SUM(CASE WHEN T.TIMETRANS < ? THEN ") + kSupplierMovement
            + QStringLiteral(" ELSE 0 END), SUM(") + kSupplierMovement
            + QStringLiteral(") FROM TRANSACTIONS T INNER JOIN CREDITOR_BALS C ON C.SUPPLIERCODE = T.SUPPLIERCODE "
                             "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                             "WHERE Y.CATEGORYID IN (3, 4, 7) AND T.TIMETRANS >= ? GROUP BY T.SUPPLIERCODE"),
        {E.addDays(1), S});
    Bar bar(progress, QString(), 50, 50);
    QList<catalogue::CreditorRoll> rolls;
    QList<QPair<int, Money>> unmoved;
    int done = 0;
    for (const auto& [code, opening] : held) {
        if (const auto it = moved.constFind(code); it != moved.constEnd())
            rolls.append(catalogue::CreditorRoll{code, opening + it->first, opening + it->second});
        else unmoved.append({code, opening});
        bar.at(++done, int(held.size()));
    }
    catalogue::rollCreditorBalances(db, rolls, S, E);
    // A supplier without movements since S keeps its balance brought forward
    // and its cut-off; what it owes now is that balance, as Creditor
    // Management shows it (a current balance out of step, as an earlier
    // run may have left it, is put right, as every debtor's is).
    catalogue::setCreditorCurrentBalances(db, unmoved);
}

namespace {

// The period a year-end closes starts right after the last one closed and
// ends on or after its first day. Without a controls row there is no last
// ageing day to keep to (the run then moves none).
struct DateRefused {
    RunMessage message;
    PeriodDate date = PeriodDate::None;
};
std::optional<DateRefused> periodToCloseRefused(DbConnection& db, const QDate& from, const QDate& to)
{
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    const QDate first = openPeriodFirstDay(db);
    if (from != first)
        return DateRefused{{QStringLiteral("The period to close must start on %1, the day after the last ageing day").arg(fmt::date(first)),
                            kYearEndError, MsgIcon::Warning},
                           PeriodDate::From};
    if (to < from)
        return DateRefused{{QStringLiteral("The period to close must end on or after the day it starts, %1").arg(fmt::date(from)),
                            kYearEndError, MsgIcon::Warning},
                           PeriodDate::To};
    return std::nullopt;
}

}  // namespace

PeriodEndResult runYearEnd(DbConnection& db, const YearEndInput& in, const PeriodQuestion& confirm, const RunProgress& progress,
                           const std::function<void()>& started)
{
    PeriodEndResult result;
    if (!in.from.isValid() || !in.to.isValid()) {
        result.message = RunMessage{QStringLiteral("System Fiscal Periods not configured correctly. call helpdesk for assistance"),
                                    kOpeningError, MsgIcon::Warning};
        return result;
    }
    if (in.periods.size() != 13 || !in.nextFrom.isValid() || !in.nextTo.isValid()) {
        result.message = RunMessage{QStringLiteral("Invalid Accounting Periods. Contact Helpdesk for help"), kYearEndError, MsgIcon::Warning};
        return result;
    }
    if (const std::optional<DateRefused> refused = periodToCloseRefused(db, in.from, in.to)) {
        result.message = refused->message;
        result.refusedDate = refused->date;
        return result;
    }
    warnWhenOthersWait(db, QStringLiteral("Year-End Run"));
    if (!confirm || !confirm(RunMessage{QStringLiteral("Are you Sure you want to\rRun Year End Procedures"), QStringLiteral("Year-End Run"),
                                        MsgIcon::Question}))
        return result;
    if (started) started();
    try {
        writeDocument(db, [&] {
            Transaction tx(db);
            // The periods held first: a second run waits here and then finds
            // the year this one added.
            const debtors::FiscalYear next{in.nextFrom, in.nextTo};
            if (debtors::holdPeriodsAndFindOverlap(db, next))
                throw Refused{{QStringLiteral("The next fiscal year already exists"), kYearEndError, MsgIcon::Warning}};
            // Holding them: a reversal committed meanwhile has moved the
            // last ageing day.
            if (const std::optional<DateRefused> refused = periodToCloseRefused(db, in.from, in.to)) throw Refused{refused->message};
            RollDebtorBalances(db, in.from, in.to, in.userId, in.today, progress);
            RollCreditorBalances(db, in.from, in.to, progress);
            // The controls row last: the tills take their numbers from it
            // before they move a balance.
            debtors::openNextFiscalYear(db, next, in.periods, in.userId, in.authorisedBy, in.today);
            reference::setLastAgeingDay(db, in.to);
            tx.commit();
        });
    } catch (const Refused& refused) {
        result.message = refused.message;
        return result;
    }
    result.message = RunMessage{QStringLiteral("Opening Balances Created"), QStringLiteral("Month-End Run"), MsgIcon::Information};
    result.completed = true;
    return result;
}

// ---- The reversal of the opening balances ----

QDate reversedCutOff() { return QDate(2009, 10, 31); }

namespace {

// The days from `first` to `last` closed without a year-end, inside the
// run's transaction: every debtor other than the `reworked` and every
// supplier with a document in them has what those documents moved carried
// into its opening balance, which then holds at `last`. The balance rows
// are held first, the debtors' before the suppliers'.
void carryClosedDays(DbConnection& db, const QList<HeldBalance>& reworked, const QDate& first, const QDate& last)
{
    if (last < first) return;
    QSet<int> skip;
    for (const HeldBalance& b : reworked) skip.insert(b.accountId);
    const QList<HeldBalance> debtors = lockBalances(db);
    const QList<QPair<int, Money>> suppliers = catalogue::lockCreditorBalances(db);

    const QHash<int, Sums> moved = debtorMovementsBetween(db, first, last);
    QList<CarriedBalance> carried;
    for (const HeldBalance& b : debtors)
        if (const auto it = moved.constFind(b.accountId); it != moved.constEnd() && !skip.contains(b.accountId))
            carried.append({b.accountId, it->first});
    carryIntoOpenings(db, carried, first, last);

    const QHash<int, Sums> bought = supplierMovementsBetween(db, first, last);
    QList<QPair<int, Money>> carriedSuppliers;
    for (const QPair<int, Money>& supplier : suppliers)
        if (const auto it = bought.constFind(supplier.first); it != bought.constEnd()) carriedSuppliers.append({supplier.first, it->first});
    catalogue::carryIntoCreditorOpenings(db, carriedSuppliers, first, last);
}

}  // namespace

ReverseSetup loadReverseSetup(DbConnection& db)
{
    const QDate from = runStartDay(lastDayOf(db), lastAgeingDay(db));
    // Shared with the interest charge: the next month's last day after a
    // month's last day, else the same day a month on (clamped).
    return ReverseSetup{from, defaultCutOff(from.addDays(-1))};
}

PeriodEndResult reverseOpeningBalances(DbConnection& db, const QDate& from, const QDate& to, const PeriodQuestion& confirm,
                                       const RunProgress& progress, const std::function<void()>& started)
{
    PeriodEndResult result;
    // A To before From would move the last ageing day back over days the
    // opening balances carry.
    if (!from.isValid() || !to.isValid() || to < from) {
        result.message = RunMessage{QStringLiteral("Enter a valid dates"), kOpeningError, MsgIcon::Warning};
        result.refusedDate = !from.isValid() ? PeriodDate::From : PeriodDate::To;
        return result;
    }
    // The reworked period begins in the open one: a From on or before the
    // last ageing day would take the balances back into a period the
    // year-end has closed, and the last ageing day back with them.
    const RunMessage closedPeriod{closedPeriodText(), closedPeriodTitle(), MsgIcon::Stop};
    if (inClosedPeriod(db, from)) {
        result.message = closedPeriod;
        result.refusedDate = PeriodDate::From;
        return result;
    }
    const QDate cutOff = reversedCutOff();
    const RunMessage nothingToReverse{
        QStringLiteral("No debtor balance was closed at %1: there are no opening balances to reverse").arg(fmt::date(cutOff)), kOpeningError,
        MsgIcon::Warning};
    if (!db.exists(db.dialect().limit(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE CUTOFF_DATE >= ? AND CUTOFF_DATE < ?"), 1),
                   {cutOff, cutOff.addDays(1)})) {
        result.message = nothingToReverse;
        return result;
    }
    warnWhenOthersWait(db, QStringLiteral("Debtors Opening Balances"));
    if (!confirm || !confirm(RunMessage{QStringLiteral("Are you Sure you want to\nReverse Debtors Opening Balances"),
                                        QStringLiteral("Debtors Opening Balances"), MsgIcon::Question}))
        return result;
    if (started) started();
    try {
        writeDocument(db, [&] {
            Transaction tx(db);
            // The accounting periods first, as the year-end takes them: the
            // documents in flight are waited for and counted, and those
            // that come meanwhile wait and then find the period as this
            // run leaves it.
            holdAccountingPeriods(db);
            const QList<HeldBalance> held = lockBalancesClosedAt(db, cutOff);
            // Holding them: a year-end committed meanwhile is seen, and so
            // is another reversal.
            if (inClosedPeriod(db, from)) throw Refused{closedPeriod};
            if (held.isEmpty()) throw Refused{nothingToReverse};
            // The movements after To taken back out: those up to To from the
            // opening balance, all from From on from the current one. The few
            // accounts closed at the day lead (SQLite keeps a CROSS JOIN's
            // order), each read through its account and date index.
            QHash<int, Sums> moved;
            if (!held.isEmpty())
                moved = groupedSums(db,
                                    QStringLiteral("SELECT T.ACCOUNTID, SUM(CASE WHEN T.TIMETRANS >= ? AND T.TIMETRANS < ? THEN ") + kMovement
                                        + QStringLiteral(" ELSE 0 END), SUM(CASE WHEN T.TIMETRANS >= ? THEN ") + kMovement
                                        + QStringLiteral(" ELSE 0 END) FROM DEBTOR_BALS B CROSS JOIN TRANSACTIONS T "
                                                         "WHERE T.ACCOUNTID = B.ACCOUNTID AND B.CUTOFF_DATE >= ? AND B.CUTOFF_DATE < ? "
                                                         "AND T.TIMETRANS >= ? GROUP BY T.ACCOUNTID"),
                                    {from, to.addDays(1), from, cutOff, cutOff.addDays(1), to.addDays(1)});
            Bar bar(progress, QStringLiteral("Debtors Month-end Run"), 0, 100);
            QList<BalanceRoll> rolls;
            int done = 0;
            for (const HeldBalance& b : held) {
                bar.at(++done, int(held.size()));
                const Sums m = moved.value(b.accountId);
                rolls.append(BalanceRoll{b.accountId, b.opening, b.opening - m.first, b.opening - m.second});
            }
            reopenBalances(db, rolls, from, to);
            carryClosedDays(db, held, openPeriodFirstDay(db), to);
            reference::setDebtorPeriod(db, from, to);
            reference::setLastAgeingDay(db, to);
            tx.commit();
        });
    } catch (const Refused& refused) {
        result.message = refused.message;
        return result;
    }
    result.message = RunMessage{QStringLiteral("Opening Balances Created"), QStringLiteral("Month-End Run"), MsgIcon::Information};
    result.completed = true;
    return result;
}

}  // namespace qm::debtors
