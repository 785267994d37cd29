#include "tillcash/tradingperiods.h"

#include "tillcash/zread.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"

#include <QHash>
#include <QSqlQuery>

namespace qm::tillcash {

namespace {

const QString kStartError = QStringLiteral("Start of day Error");

QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

bool periodStartsAfter(DbConnection& db, const QDate& day)
{
    return db.exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS WHERE VALIDDAYFROM > ?"), {day});
}

// Keeps every other writer of the periods waiting until the transaction ends
// (readers go on), so the check that no period is open and the insert are one
// step. SQLite's write transaction already holds the whole file.
void lockPeriodsForWrites(DbConnection& db)
{
    switch (db.engine()) {
    case Engine::PostgreSQL: db.exec(QStringLiteral("LOCK TABLE WORKPLANLOGS IN SHARE ROW EXCLUSIVE MODE")).finish(); break;
    case Engine::SqlServer: db.exec(QStringLiteral("SELECT COUNT(*) FROM WORKPLANLOGS WITH (TABLOCKX, HOLDLOCK)")).finish(); break;
    case Engine::SQLite: break;
    }
}

void refuse(const QString& text)
{
    msgBox(text, kStartError, MsgIcon::Warning);
}

void insertPeriod(DbConnection& db, const StartOfDayDates& d, int authoriserId)
{
    db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, ?, 0)"),
               {d.from, d.to, authoriserId});
}

// What a till writes for the next day end besides its numbered documents:
// the cash-ups of the day, their counted notes and the shift cash-ups (open
// until the day end or the shift end closes them). Locked after the
// counters' row, as the day end takes its locks, so the two never wait for
// each other.
const QLatin1String kCashUpTables[] = {QLatin1String("DAYENDTOTALS"), QLatin1String("DAYENDDENOMINATIONS"),
                                       QLatin1String("DAYENDSHIFTTOTALS")};

// The operators of the cash-ups an empty period holds, one a line: the full
// name, or the user id of an operator who has no user.
QString operatorLines(DbConnection& db, const QList<int>& ids)
{
    const QHash<int, QString> names = operatorNames(db, ids);
    QString out;
    for (int id : ids) {
        const QString name = names.value(id).trimmed();
        out += (name.isEmpty() ? QString::number(id) : name) + QStringLiteral("\r\n");
    }
    return out;
}

QString replaceQuestion(DbConnection& db, const TradingPeriods::Replaceable& empty)
{
    QString text = QStringLiteral("The trading period from %1 to %2 was never closed by a Z reading and holds no till transaction.\r\n")
                       .arg(fmt::date(empty.period.from), fmt::date(empty.period.to));
    if (!empty.cashedUp.isEmpty())
        text += QStringLiteral("The cash-ups made in it are closed with it and count in no Z reading:\r\n") +
                operatorLines(db, empty.cashedUp);
    return text + QStringLiteral("Do you want the new period to replace it?");
}

// Replaces the open period the supervisor was asked about with the new one,
// when it is still that period, still holds nothing and the same operators'
// cash-ups; false otherwise, with nothing written. The cash-ups made in it
// are closed with it: the next day end neither finds them open nor sums
// those shift cash-ups into the new day.
bool replaceEmptyPeriod(DbConnection& db, const TradingPeriods::Replaceable& asked, const StartOfDayDates& d, int authoriserId,
                        const QString& branchNo, const QDate& today)
{
    Transaction tx(db);
    const auto found = TradingPeriods::replaceable(db, today, branchNo, true);
    if (!found) return false;
    const TradingPeriod& p = found->period;
    if (p.id != asked.period.id || p.from != asked.period.from || p.to != asked.period.to || found->cashedUp != asked.cashedUp)
        return false;
    db.execute(QStringLiteral("DELETE FROM WORKPLANLOGS WHERE WORKPLANID = ? AND ZREADID = 0"), {p.id});
    db.execute(QStringLiteral("UPDATE DAYENDTOTALS SET ZREADID = ? WHERE ZREADID = 0"), {kClosedWithoutReading});
    db.execute(QStringLiteral("UPDATE DAYENDDENOMINATIONS SET ZREADID = ? WHERE ZREADID = 0"), {kClosedWithoutReading});
    db.execute(QStringLiteral("UPDATE DAYENDSHIFTTOTALS SET SHIFTENDID = ? WHERE SHIFTENDID = 0 AND TRANSFROM > ?"),
               {kClosedWithoutReading, found->cashUpPoint});
    insertPeriod(db, d, authoriserId);
    tx.commit();
    return true;
}

}  // namespace

std::optional<TradingPeriod> TradingPeriods::newest(DbConnection& db)
{
    const auto row = db.firstRow(db.dialect().limit(
        QStringLiteral("SELECT WORKPLANID, VALIDDAYFROM, VALIDDAYTO, ZREADID FROM WORKPLANLOGS ORDER BY WORKPLANID DESC"), 1));
    if (!row) return std::nullopt;
    return TradingPeriod{row->value(0).toInt(), dateOf(row->value(1)), dateOf(row->value(2)), row->value(3).toInt()};
}

StartOfDayDates TradingPeriods::opening(DbConnection& db, const QDate& today)
{
    StartOfDayDates d;
    if (const auto p = newest(db)) {
        d.prevFrom = p->from;
        d.prevTo = p->to;
    } else {
        d.prevFrom = d.prevTo = today.addDays(-1);
    }
    d.from = d.to = today;
    return d;
}

bool TradingPeriods::checkStartDay(DbConnection& db, const StartOfDayDates& d, const QDate& today)
{
    if (d.from != d.prevTo) return true;
    if (d.prevTo != today) return false;
    return !periodStartsAfter(db, d.from);
}

StartOfDayDates TradingPeriods::leaveFrom(DbConnection& db, StartOfDayDates d, const QDate& today)
{
    if (d.from < d.prevTo) {
        msgBox(QStringLiteral("Invalid Trading Day. It should be generally later than previous trading day"),
               QStringLiteral("Sart of day Error"), MsgIcon::Warning);
        d.from = d.prevTo;
    } else if (d.to < d.from) {
        msgBox(QStringLiteral("Current trading date has an end date that is earlier than the start date"), kStartError,
               MsgIcon::Warning);
        d.to = d.from;
    } else if (d.from == d.prevTo) {
        if (d.prevTo != today || periodStartsAfter(db, d.from)) d.from = d.prevTo.addDays(1);
    }
    return d;
}

StartOfDayDates TradingPeriods::keyInTo(StartOfDayDates d)
{
    if (d.to < d.from) {
        msgBox(QStringLiteral("Last trading date cannot be earlier than first trading date"), kStartError, MsgIcon::Warning);
        d.to = d.from;
    }
    return d;
}

TradingPeriods::SaveResult TradingPeriods::save(DbConnection& db, const StartOfDayDates& d, int authoriserId,
                                                const QDate& today)
{
    if (!checkStartDay(db, d, today)) {
        refuse(QStringLiteral("The current starting day may be the same as the end day of the previous period except when "
                              "the enddate of the previous period is today"));
        return SaveResult::Refused;
    }
    if (d.from > d.to) {
        refuse(QStringLiteral("The starting Day cannot be later than the end date"));
        return SaveResult::Refused;
    }
    if (d.from.daysTo(d.to) > 2) {
        refuse(QStringLiteral("Error! Trading Period Too long"));
        return SaveResult::Refused;
    }
    bool opened = false;
    {
        Transaction tx(db);
        lockPeriodsForWrites(db);
        if (!db.exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS WHERE ZREADID = 0"))) {
            insertPeriod(db, d, authoriserId);
            tx.commit();
            opened = true;
        }
    }
    if (!opened) {
        // An open period that is over and holds nothing could never be
        // closed: the supervisor may replace it. The question is asked with
        // nothing held; the replacement looks again under the locks.
        const QString branchNo = session().branch.branchNo;
        if (const auto empty = replaceable(db, today, branchNo, false);
            empty && askYesNo(replaceQuestion(db, *empty), QStringLiteral("Start of day"), MsgIcon::Question, true))
            opened = replaceEmptyPeriod(db, *empty, d, authoriserId, branchNo, today);
    }
    if (!opened) {
        refuse(QStringLiteral("Previous day-end has not yet been executed"));
        return SaveResult::Refused;
    }
    noteSettingsSaved();
    msgBox(QStringLiteral("Start of day prepared successfully"), QStringLiteral("Start of day"), MsgIcon::Information);
    return SaveResult::Saved;
}

std::optional<TradingPeriods::Replaceable> TradingPeriods::replaceable(DbConnection& db, const QDate& today,
                                                                        const QString& branchNo, bool holdWriters)
{
    // The counters' row first, as the day end takes it: every till that took
    // a document number has committed its document once the row is ours.
    const QString counters = QStringLiteral("NEXTTRANSACTIONNO, LASTTILLCASHUP_POINT");
    const auto controls = db.firstRow(holdWriters ? db.dialect().selectForUpdate(counters, QStringLiteral("CONTROLS"), QStringLiteral("1 = 1"))
                                                  : QStringLiteral("SELECT ") + counters + QStringLiteral(" FROM CONTROLS"));
    if (holdWriters) {
        for (const QLatin1String table : kCashUpTables)
            if (const QString lock = db.dialect().lockTableAgainstWriters(table); !lock.isEmpty()) db.exec(lock).finish();
        lockPeriodsForWrites(db);
    }
    if (!controls) return std::nullopt;
    // A counter holding no value gives 1; no cash-up point, 0.
    const qint64 nextNo = controls->value(0).isNull() ? 1 : controls->value(0).toLongLong();
    const qint64 point = controls->value(1).isNull() ? 0 : controls->value(1).toLongLong();
    // A document the Z reading closes keeps the period: it can be closed.
    // The Z reading counts this branch's alone: another branch's documents
    // received here keep their own numbers, which may fall in this branch's
    // range. Other documents (receipts, journals, price changes, the last
    // day end's own medical-aid postings) name no period and are left in the
    // numbers the next day end reads.
    if (nextNo - 1 > point && anyTillDocuments(db, point + 1, nextNo - 1, branchNo)) return std::nullopt;

    QSqlQuery q = db.exec(QStringLiteral("SELECT WORKPLANID, VALIDDAYFROM, VALIDDAYTO FROM WORKPLANLOGS WHERE ZREADID = 0"));
    std::optional<TradingPeriod> open;
    int openCount = 0;
    while (q.next()) {
        open = TradingPeriod{q.value(0).toInt(), dateOf(q.value(1)), dateOf(q.value(2)), 0};
        ++openCount;
    }
    if (openCount != 1 || !open->to.isValid() || open->to >= today) return std::nullopt;
    if (const auto p = newest(db); !p || p->id != open->id) return std::nullopt;

    // The cash-ups made since the last day end: every open day-end row (the
    // day end closes them all) and the shift cash-ups the next day end would
    // sum, those of the numbers after it. Open shift rows of earlier numbers
    // (a shift cash-up, then a day end with no shift end) are of no period.
    Replaceable r{*open, {}, point};
    QSqlQuery ops = db.exec(QStringLiteral("SELECT OPERATORID FROM DAYENDTOTALS WHERE ZREADID = 0 "
                                           "UNION SELECT OPERATORID FROM DAYENDDENOMINATIONS WHERE ZREADID = 0 "
                                           "UNION SELECT OPERATORID FROM DAYENDSHIFTTOTALS WHERE SHIFTENDID = 0 AND TRANSFROM > ? "
                                           "ORDER BY 1"),
                            {point});
    while (ops.next()) r.cashedUp << ops.value(0).toInt();
    return r;
}

void TradingPeriods::closeNewest(DbConnection& db, int zReadId, const QDate& today)
{
    // The first day's date part against today: before tomorrow, whatever
    // time of day it may carry.
    db.execute(QStringLiteral("UPDATE WORKPLANLOGS SET ZREADID = ?, VALIDDAYTO = CASE WHEN VALIDDAYFROM < ? THEN ? ELSE VALIDDAYTO END "
                              "WHERE WORKPLANID = (SELECT MAX(WORKPLANID) FROM WORKPLANLOGS)"),
               {zReadId, today.addDays(1), today});
    noteSettingsSaved();
}

}  // namespace qm::tillcash
