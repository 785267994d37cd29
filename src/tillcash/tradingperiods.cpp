#include "tillcash/tradingperiods.h"

#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/messages.h"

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
            db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, ?, 0)"),
                       {d.from, d.to, authoriserId});
            tx.commit();
            noteSettingsSaved();
            opened = true;
        }
    }
    if (!opened) {
        refuse(QStringLiteral("Previous day-end has not yet been executed"));
        return SaveResult::Refused;
    }
    msgBox(QStringLiteral("Start of day prepared successfully"), QStringLiteral("Start of day"), MsgIcon::Information);
    return SaveResult::Saved;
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
