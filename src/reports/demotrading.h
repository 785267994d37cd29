#pragma once
// The demo shop's trading history: a year of cash and account sales at the
// till (a few dozen cash sales in its last three months), price changes and
// dispensing label printings within the last month, and account sales and
// payments of the class that earns both interest and settlement discount
// around the end of the last period, so the trading reports, the trading
// charts and the debtor runs have figures on a new demo database. Written
// through the till's own save and the folders' own writers, as of the past
// days they bear; the clock and the till's stamp are put back after.

namespace qm {
class DbConnection;
}

namespace qm::reports {

// The till the past trading was rung up on (not the demo workstation's own,
// so its drawer and readings start empty).
constexpr int kDemoTradingTill = 2;

void addDemoTrading(DbConnection& db);

}  // namespace qm::reports
