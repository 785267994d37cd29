#pragma once
// The debtor and creditor reports of the catalogue ("[GLDEBTORS]",
// "[GLCREDITORS]"): the window's settings, its checks, and the runner that
// gives each parameter a template declares its value and refreshes the
// balances' ageing columns when the template asks for AGEING.
//
// A report that asks for AGEING recalculates and reads the ageing columns in
// one transaction under the ageing lock (REP_AGEINGLOCK): a second
// workstation's report waits until the first one's preview has read its
// figures, so neither shows the other's recalculation.

#include "core/menuwindows.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <utility>

namespace qm {
class DbConnection;
}

namespace qm::reports {

// The window opens through kLedgerReports (core/menuwindows.h).
using LedgerFrame = LedgerReportFrame;

// The window's settings, read as it loads.
struct LedgerReportsSettings {
    bool rateChoiceEnabled = false;  // SETUP.PRICEBASEDONTENDEREXCHANGERATE
    int maxHistoryDays = 0;          // 0: no limit (users of group class 1 always)
};
LedgerReportsSettings loadLedgerReportsSettings(DbConnection& db, int userGroupClass);

// The names of the local branch's rows of BRANCHES, in name order.
QStringList localBranchNames(DbConnection& db, const QString& localBranchNo);
// The number of the branch of that name (case ignored, taken literally), or
// the local branch's number when no branch has it.
QString branchNumberOf(DbConnection& db, const QString& localBranchNo, const QString& branchName);

// The end date held back to the trading date less the history limit (no
// limit at 0).
QDate limitEndDate(const QDate& endDate, int maxHistoryDays, const QDate& tradingDate);

// One frame's values at Preview. The supplier codes are the hidden ones the
// pick list set; the names are what the boxes show.
struct LedgerReportRequest {
    LedgerFrame frame = LedgerFrame::Debtors;
    QString title;
    QString branchNo;
    QString branchName;
    QString accNoFrom, accNoTo;
    QString supplierFromName, supplierToName;
    QString supplierFromCode, supplierToCode;
    QDate endDate;
    bool rated = false;  // the "Rated" reporting currency
    QString statementMessage;
};

// The ranges completed ("000" to "ZZZ"; supplier codes 1 to 9999999) and the
// start date moved to the start of the one-month period that ends on the end
// date: what the window shows after a run.
LedgerReportRequest completeLedgerRequest(const LedgerReportRequest& request);
QDate ledgerStartDate(const QDate& endDate);

// The parameter slots of a (completed) request for the declared parameters,
// in order: a known name takes its slot(s), an unknown one none; at AGEING
// `onAgeing` runs once its slot is set (handed the number of slots so far),
// before the later ones.
QStringList ledgerParameterSlots(const QStringList& declared, const LedgerReportRequest& request,
                                 const std::function<void(int slotsSoFar)>& onAgeing = {});

// The start of each of the five one-month ageing periods that end on the end
// date, newest first.
std::array<QDate, 5> ledgerAgeingStarts(const QDate& endDate);

// Runs the report of a completed request: the template the catalogue names
// for its title, its parameters given their slots, the frame's ageing
// recalculated where AGEING is declared, and the preview shown. Throws
// AppError (an unknown title: "53 File not found").
void RunLedgerReport(DbConnection& db, const LedgerReportRequest& request);

// The five periods (start, end) counted back from a date, in the short date
// form, by the rule of the period routines; the date becomes the day before
// the fifth start. Nothing in the program calls it.
std::array<std::pair<QString, QString>, 5> FillPeriodDates(QDate& date);

}  // namespace qm::reports
