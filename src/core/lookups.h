#pragma once
// Shared lookups that windows all over the program ask before they act: four
// switches of the settings row, the open trading period, the tender name and
// rate of a transaction type, the base-currency rate, whether a money tender
// exists, the open stocktake and another branch's name.
//
// Each runs its own statement on the program connection every time and keeps
// nothing, so a change made at another till counts from the next call. On an
// error each shows the standard "Application Error" box and returns its error
// value (false, 0, an empty text, or for GetTradingDate 30/12/1899), which is
// not always its no-row answer; the trading-day check answers that it could
// not read the day, which is not "closed".

#include "core/money.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <optional>

namespace qm {

// SETUP.STOCKTAKERUNNING; false without a row.
bool IsStocktakeRunning();
// SETUP.REPORTCASHPICKUPS; true without a row (false on an error).
bool IsCashPickupReported();
// SETUP.DETAILEDSCRIPTPROD; false without a row.
bool IsDetailedScriptSale();
// SETUP.AUTOMATEDAYMETHODS; false without a row.
bool IsAutomatedDayMethods();
// What the trading-day check found: today lies in the newest open trading
// period (both ends included), it does not, or the period could not be read
// (the database out of reach, a day left Null). Unread has shown the error
// box; a command that asked stops there and says nothing more, since the day
// is not known to be closed.
enum class TradingDay { Open, Closed, Unread };
TradingDay IsTradingDayOpen();
// The last day of the newest open trading period, at midnight; the current
// date and time when no period is open.
QDateTime GetTradingDate();
// TRANTYPE.TENDERTYPE of a type; empty when there is none.
QString GetTranTypeTender(int16_t tranType);
// TRANTYPE.TENDEREXCHANGE of a type; 0 when there is none.
Rate GetTranTypeExchangeRate(int16_t tranType);
// TENDEREXCHANGE of the first base-currency tender; 1 when there is none.
Rate GetDefaultTenderRate();
// Whether TENDERS holds the tender type (a number, or a text that reads as one).
bool TenderExists(const QVariant& tenderType);
// STOCKTAKEID of the newest stocktake with an open bin; 0 when none.
int32_t GetOpenStocktakeId();
// The name of another branch; empty for an unknown number and for the local
// branch's own number.
QString GetRemoteBranchName(int16_t branchNo);

class DbConnection;
class Dialect;

// The newest open trading period: its first and last day (time of day
// dropped). A day lies in it when it lies between them, both included.
struct TradingDayRange {
    QDate from, to;
    bool covers(const QDate& day) const { return from <= day && day <= to; }
};
// The newest open trading period on the connection given; none when no
// period is open. A Null day throws "Invalid use of Null".
std::optional<TradingDayRange> newestOpenTradingPeriod(DbConnection& db);

// Values that windows keep from the settings row, the control row and the
// open trading period are read again when this count has moved: every save
// of them made on this workstation (the system setup, the control values,
// a start of day, a Z reading) moves it.
std::uint64_t settingsSaveCount();
void noteSettingsSaved();
// Runs `step` on `owner`'s thread after each such save, once the work that
// made it is back in the event loop, for as long as `owner` lives: a window
// that shows what they decide follows them (the sale screen's word on the
// trading day as a start of day opens it or a Z reading closes it).
void afterSettingsSaved(QObject* owner, std::function<void()> step);
// The names of the till's tenders: the TENDERTYPE of every transaction type
// of the module "POS" (in any letter case) that names one, in name order
// letter case aside (alike on every engine: "Cash" before "COD OUT"); a type
// without a tender name (Null) adds no empty item. The cash-up's tender box
// lists these; a window that takes a tender to pay something lists those of
// them that may pay it (core/tenderuse.h). Unlike the lookups above it asks
// the connection it is given and lets a database error go to the caller.
QStringList tillTenderNames(DbConnection& db);
// The order of every list of tenders, as tillTenderNames has it: the
// ORDER BY terms (tender name letter case aside, then type) for the
// TRANTYPE row named `alias` (none: the statement's only TRANTYPE).
QString tenderListOrder(const Dialect& d, const QString& alias = {});

// A tender type (TRANTYPE row) found by its tender name.
struct NamedTenderType {
    int tranType = 0;
    std::optional<Rate> exchange;  // TENDEREXCHANGE; none when Null
    bool seekAuthorisation = false;
    bool holderDetails = false;  // GETHOLDERDETAILS
};
// The tender type of exactly that name, whatever the letter case (no pattern:
// "C%" names nothing); of several types of that name, the lowest. Asks the
// connection it is given and lets a database error go to the caller.
std::optional<NamedTenderType> tenderTypeNamed(DbConnection& db, const QString& name);
// The same look-up's text for a caller that reads it within a statement of
// its own: `columns` of the TRANTYPE row (named `alias`, when given) and of
// the tables `joins` adds; the name is the last value it binds.
QString tenderTypeNamedSql(const Dialect& d, const QString& columns, const QString& alias = {}, const QString& joins = {});

}  // namespace qm
