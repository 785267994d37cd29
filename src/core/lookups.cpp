/*
 * Answers small questions about settings, tenders, stocktakes and trading days from the database.
 * The lookups that take no connection use db(), catch an AppError, show it and return a fixed
 * value, while those handed a connection let the error reach the caller. The open trading period
 * comes from one shared query, so the trading-day check and the trading date look at the same row.
 * Apart from that the file holds a count of settings saves and a list of followers, which a noted
 * save raises and notifies.
 */
#include "core/lookups.h"
#include "core/tenderuse.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QPointer>
#include <vector>

namespace qm {

namespace {


// A date column as the engines hand it back (a date, a timestamp or ISO text).
QDate dateValue(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // Only the first ten characters count: "2024-03-05 00:00:00" gives 5 March 2024, and text that
    // does not start with such a date is a type mismatch.
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) throw AppError::typeMismatch();
    return d;
}

// A yes/no switch of the settings row, read afresh.
bool setupSwitch(const char* column, bool noRow)
{
    return SettingsRow::setupSwitch(db(), QLatin1String(column), noRow);
}

// The callers read the columns by position: 0 is the first day, 1 the last. With several open
// periods the highest WORKPLANID wins.
std::optional<QSqlRecord> newestOpenPeriod(DbConnection& c)
{
    return c.firstRowPrepared(c.dialect().limit(
        QStringLiteral("SELECT VALIDDAYFROM, VALIDDAYTO FROM WORKPLANLOGS WHERE ZREADID = 0 ORDER BY WORKPLANID DESC"), 1));
}

// Lives in this process alone, so a save made at another till does not move it.
std::uint64_t g_settingsSaves = 0;

// The QPointer turns null when the owner is destroyed, so a window need not take itself off the
// list.
struct SettingsFollower {
    QPointer<QObject> owner;
    std::function<void()> step;
};
std::vector<SettingsFollower>& settingsFollowers()
{
    static std::vector<SettingsFollower> followers;
    return followers;
}

// Value 0 is the tender name and value 1 its rate; both callers rely on that order.
std::optional<QSqlRecord> tranTypeRow(int16_t tranType)
{
    return db().firstRow(QStringLiteral("SELECT TENDERTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {int(tranType)});
}

// A switch of the settings row read at each call; an error shows the error
// box (in one of its two forms) and answers false.
enum class ErrorBox { Standard, TwoBlanks };
// noRow is the answer when there is no settings row, while an error answers false whatever noRow
// says. For REPORTCASHPICKUPS, where noRow is true, the two outcomes therefore differ.
bool switchLookup(const char* column, bool noRow, ErrorBox box)
{
    try {
        return setupSwitch(column, noRow);
    } catch (const AppError& e) {
        if (box == ErrorBox::TwoBlanks) showStandardErrorTwoBlanks(e);
        else showStandardError(e);
        return false;
    }
}

}  // namespace

bool IsStocktakeRunning() { return switchLookup("STOCKTAKERUNNING", false, ErrorBox::Standard); }

bool IsCashPickupReported() { return switchLookup("REPORTCASHPICKUPS", true, ErrorBox::TwoBlanks); }

bool IsDetailedScriptSale() { return switchLookup("DETAILEDSCRIPTPROD", false, ErrorBox::TwoBlanks); }

bool IsAutomatedDayMethods() { return switchLookup("AUTOMATEDAYMETHODS", false, ErrorBox::TwoBlanks); }

std::optional<TradingDayRange> newestOpenTradingPeriod(DbConnection& c)
{
    const auto row = newestOpenPeriod(c);
    if (!row) return std::nullopt;
    // A Null or unreadable day throws here, which IsTradingDayOpen turns into Unread and not
    // Closed.
    const QDate from = dateValue(row->value(0));
    return TradingDayRange{from, dateValue(row->value(1))};
}

std::uint64_t settingsSaveCount() { return g_settingsSaves; }

void noteSettingsSaved()
{
    // Raised before the steps are queued, so a step that compares the count already sees the new
    // one.
    ++g_settingsSaves;
    auto& followers = settingsFollowers();
    // Entries whose owner is gone leave the list here, so the loop below meets living owners only.
    std::erase_if(followers, [](const SettingsFollower& f) { return f.owner.isNull(); });
    // Queued even on the same thread, so a step cannot run in the middle of the save or change the
    // list during this loop.
    for (const SettingsFollower& f : followers) QMetaObject::invokeMethod(f.owner.data(), f.step, Qt::QueuedConnection);
}

// Nothing looks for duplicates: an owner registered twice has both steps run after a save.
void afterSettingsSaved(QObject* owner, std::function<void()> step) { settingsFollowers().push_back({owner, std::move(step)}); }

TradingDay IsTradingDayOpen()
{
    try {
        const auto period = newestOpenTradingPeriod(db());
        // With a period from 1 to 3 March, 3 March is Open and 4 March is Closed; having no open
        // period is Closed as well.
        return period && period->covers(Clock::today()) ? TradingDay::Open : TradingDay::Closed;
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return TradingDay::Unread;
    }
}

QDateTime GetTradingDate()
{
    try {
        const auto row = newestOpenPeriod(db());
        if (!row) return Clock::now();
        // Only the last day is converted, so a Null first day, which makes IsTradingDayOpen answer
        // Unread, does not disturb this answer.
        return QDateTime(dateValue(row->value(1)), QTime(0, 0));
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    }
}

QString GetTranTypeTender(int16_t tranType)
{
    try {
        const auto row = tranTypeRow(tranType);
        if (!row) return {};
        // A type without a row gives empty text silently, a row with a Null name gives it after
        // the error box.
        if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
        return row->value(0).toString();
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

Rate GetTranTypeExchangeRate(int16_t tranType)
{
    try {
        const auto row = tranTypeRow(tranType);
        if (!row) return Rate(0);
        if (row->value(1).isNull()) throw AppError::invalidUseOfNull();
        return Rate::fromVariant(row->value(1));
    } catch (const AppError& e) {
        showStandardError(e);
        return Rate(0);
    }
}

Rate GetDefaultTenderRate()
{
    try {
        auto& c = db();
        const auto row = c.firstRow(
            c.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TRANTYPE"), 1));
        // No default tender gives 1 but an error gives 0, so a caller that divides by the rate
        // must allow for 0.
        if (!row) return Rate(1);
        if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
        return Rate::fromVariant(row->value(0));
    } catch (const AppError& e) {
        showStandardError(e);
        return Rate(0);
    }
}

bool TenderExists(const QVariant& tenderType)
{
    try {
        // The tender is a type number; anything that does not read as one is
        // an error, as a statement with such a value always was.
        const int32_t type = toInt32(tenderType.toString());
        return db().exists(QStringLiteral("SELECT 1 FROM TENDERS WHERE TENDERTYPE = ?"), {type});
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return false;
    }
}

int32_t GetOpenStocktakeId()
{
    try {
        auto& c = db();
        const auto row = c.firstRow(c.dialect().limit(
            QStringLiteral("SELECT STOCKTAKEID FROM STOCKTAKELOGS WHERE CLOSEDBY = 0 ORDER BY STOCKTAKEID DESC"), 1));
        if (!row) return 0;
        if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
        return int32_t(row->value(0).toLongLong());
    } catch (const AppError& e) {
        showStandardError(e);
        return 0;
    }
}

QString GetRemoteBranchName(int16_t branchNo)
{
    try {
        const auto row = db().firstRow(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE LOCAL = 0 AND BRANCHNO = ?"),
                                       {int(branchNo)});
        if (!row) return {};
        if (row->value(0).isNull()) throw AppError::invalidUseOfNull();
        return row->value(0).toString();
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

QStringList tillTenderNames(DbConnection& db) { return tillTenderNames(db, TenderUse::Sale); }

// With the alias "T" the terms are the folded T.TENDERTYPE and then T.TRANTYPE, which settles the
// order of names that differ in letter case alone.
QString tenderListOrder(const Dialect& d, const QString& alias)
{
    const QString of = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return d.folded(of + QStringLiteral("TENDERTYPE")) + QStringLiteral(", ") + of + QStringLiteral("TRANTYPE");
}

QString tenderTypeNamedSql(const Dialect& d, const QString& columns, const QString& alias, const QString& joins)
{
    // The columns, alias and joins become part of the statement as they stand, so they must be SQL
    // written in the program; only the name is bound. One arg call fills in all five texts, so a
    // "%1" within one of them is not replaced again.
    const QString of = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return d.limit(QStringLiteral("SELECT %1 FROM TRANTYPE %2 %3 WHERE %4 ORDER BY %5TRANTYPE")
                       .arg(columns, alias, joins, d.textEquals(of + QStringLiteral("TENDERTYPE")), of),
                   1);
}

std::optional<NamedTenderType> tenderTypeNamed(DbConnection& db, const QString& name)
{
    const auto r = db.firstRow(
        tenderTypeNamedSql(db.dialect(), QStringLiteral("TRANTYPE, TENDEREXCHANGE, SEEKAUTHORIZATION, GETHOLDERDETAILS")), {name});
    if (!r) return std::nullopt;
    NamedTenderType t;
    // The positions follow the column list in the call above, so the two must change together.
    t.tranType = r->value(0).toInt();
    // Null leaves the rate empty, which keeps it apart from a stored rate of 0.
    if (!r->value(1).isNull()) t.exchange = Rate::fromVariant(r->value(1));
    t.seekAuthorisation = yesNo(r->value(2));
    t.holderDetails = yesNo(r->value(3));
    return t;
}

}  // namespace qm
