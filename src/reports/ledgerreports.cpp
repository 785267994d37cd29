/*
 * Prepares and previews the debtor and supplier ledger reports, and supplies their window with
 * settings, branch names and period dates. A run fills in blank or unusable account limits, finds
 * the template by the report's title and asks it which parameters it declares. Those names decide
 * which slot texts are made and whether the ageing figures are recalculated first. When they are,
 * recalculation and preview share one transaction, so the order of steps in the run matters.
 */
#include "reports/ledgerreports.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/reportcatalogue.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "debtors/ageing.h"
#include "debtors/periods.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"

#include <optional>

namespace qm::reports {

// Without a setup row the defaults of the settings type are returned. User group class 1 gets a
// limit of 0, which limitEndDate takes as no limit, and its MAXHISTORYDAYS is not read, so an
// empty one does not stop that class.
LedgerReportsSettings loadLedgerReportsSettings(DbConnection& db, int userGroupClass)
{
    LedgerReportsSettings s;
    const SettingsRow row = SettingsRow::setup(db, {QStringLiteral("PRICEBASEDONTENDEREXCHANGERATE"), QStringLiteral("MAXHISTORYDAYS")});
    if (!row.exists()) return s;
    s.rateChoiceEnabled = row.yesNo(QStringLiteral("PRICEBASEDONTENDEREXCHANGERATE"));
    // An empty limit stops the load, as the window always has.
    s.maxHistoryDays = userGroupClass == 1 ? 0 : toInt32(row.notNull(QStringLiteral("MAXHISTORYDAYS")).toString());
    return s;
}

QStringList localBranchNames(DbConnection& db, const QString& localBranchNo)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNAME FROM BRANCHES WHERE BRANCHNO = ? ORDER BY BRANCHNAME"), {toInt32(localBranchNo)});
    while (q.next()) names << q.value(0).toString();
    return names;
}

// The name is compared through the dialect's own text test; a name that finds no branch falls back
// to the local number.
QString branchNumberOf(DbConnection& db, const QString& localBranchNo, const QString& branchName)
{
    const QVariant no = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE ") + db.dialect().textEquals(QStringLiteral("BRANCHNAME")),
                                  {branchName});
    return no.isValid() ? no.toString() : localBranchNo;
}

// With 30 days and a trading date of 30 June the earliest end date is 31 May: 1 May is moved up to
// it, while 31 May and later dates stay. A limit of 0 or less changes nothing.
QDate limitEndDate(const QDate& endDate, int maxHistoryDays, const QDate& tradingDate)
{
    if (maxHistoryDays <= 0) return endDate;
    const QDate earliest = tradingDate.addDays(-maxHistoryDays);
    return endDate < earliest ? earliest : endDate;
}

QDate ledgerStartDate(const QDate& endDate) { return debtors::GetPeriodStartDate(endDate); }

namespace {

// A supplier code taken as a whole number above 0, else the default.
QString ledgerSupplierCodeOr(const QString& code, const QString& fallback)
{
    // The numeric test comes first, so text such as "abc" never reaches the conversion. A code
    // that passes is returned as typed, not rewritten as a number.
    if (!isNumeric(code) || toInt32(code) <= 0) return fallback;
    return code;
}

QString ledgerSlot(const QString& name, const QString& value) { return name + QLatin1Char(';') + value + QStringLiteral(";true"); }

QString ledgerDateValue(const QDate& d) { return QStringLiteral(" date(") + d.toString(QStringLiteral("yyyy,MM,dd")) + QLatin1Char(')'); }

}  // namespace

// Works on a copy and fills only the limits of the chosen frame. Blank debtor limits become 000 to
// ZZZ, unusable supplier codes 1 to 9999999.
LedgerReportRequest completeLedgerRequest(const LedgerReportRequest& request)
{
    LedgerReportRequest r = request;
    if (r.frame == LedgerFrame::Debtors) {
        if (r.accNoFrom.trimmed().isEmpty()) r.accNoFrom = QStringLiteral("000");
        if (r.accNoTo.trimmed().isEmpty()) r.accNoTo = QStringLiteral("ZZZ");
    } else {
        r.supplierFromCode = ledgerSupplierCodeOr(r.supplierFromCode, QStringLiteral("1"));
        r.supplierToCode = ledgerSupplierCodeOr(r.supplierToCode, QStringLiteral("9999999"));
    }
    return r;
}

// Walks backwards: each period ends the day before the later one starts, so the five join without
// gap or overlap, newest first.
std::array<QDate, 5> ledgerAgeingStarts(const QDate& endDate)
{
    std::array<QDate, 5> starts;
    QDate end = endDate;
    for (QDate& start : starts) {
        start = debtors::GetPeriodStartDate(end);
        end = start.addDays(-1);
    }
    return starts;
}

// The slots follow the declared order, but not one for one: a name not handled here adds none, and
// ACCFROM adds two.
QStringList ledgerParameterSlots(const QStringList& declared, const LedgerReportRequest& r,
                                 const std::function<void(int slotsSoFar)>& onAgeing)
{
    const bool debtors = r.frame == LedgerFrame::Debtors;
    const QDate start = ledgerStartDate(r.endDate);
    QStringList fields;
    for (const QString& parameter : declared) {
        const QString name = parameter.toUpper();
        if (name == QLatin1String("BRANCH")) {
            fields << ledgerSlot(QStringLiteral("BRANCH"), QString::number(toInt16(r.branchNo)));
        } else if (name == QLatin1String("BRANCHNAME")) {
            fields << ledgerSlot(QStringLiteral("BRANCHNAME"), r.branchName);
        } else if (name == QLatin1String("FROM")) {
            fields << ledgerSlot(QStringLiteral("FROM"), ledgerDateValue(start));
        } else if (name == QLatin1String("TO")) {
            fields << ledgerSlot(QStringLiteral("TO"), ledgerDateValue(r.endDate));
        } else if (name == QLatin1String("STMTMSG")) {
            fields << ledgerSlot(QStringLiteral("STMTMSG"), r.statementMessage);
        } else if (name == QLatin1String("SHOWACTUALVALUES") && debtors) {
            // The slot carries the opposite of rated, the same turn the debtor recalculation gets
            // as its last argument.
            fields << ledgerSlot(QStringLiteral("SHOWACTUALVALUES"), r.rated ? QStringLiteral("False") : QStringLiteral("True"));
        } else if (name == QLatin1String("ACCFROM") && !debtors) {
            // Both names are needed; with either one empty, both slots get 0.
            const bool both = !r.supplierFromName.isEmpty() && !r.supplierToName.isEmpty();
            fields << ledgerSlot(QStringLiteral("ACCFROM"), both ? r.supplierFromName : QStringLiteral("0"));
            fields << ledgerSlot(QStringLiteral("ACCTO"), both ? r.supplierToName : QStringLiteral("0"));
        } else if (name == QLatin1String("AGEING")) {
            fields << ledgerSlot(QStringLiteral("AGEING"), QStringLiteral("AGED"));
            // The recalculation runs at this point, while the slots are still being collected.
            if (onAgeing) onAgeing(int(fields.size()));
        }
    }
    return fields;
}

void RunLedgerReport(DbConnection& db, const LedgerReportRequest& request)
{
    const LedgerReportRequest r = completeLedgerRequest(request);
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());

    const QString file = GetReportSetting(r.title);
    const QString path = ReportTemplate::locate(catalogueTemplatePath(file));
    if (file.isEmpty()) throw AppError::fileNotFound();
    const QStringList declared = ReportControl::declaredParameters(path);
    const bool ageing = std::any_of(declared.begin(), declared.end(),
                                    [](const QString& n) { return n.toUpper() == QLatin1String("AGEING"); });

    // The recalculation and the preview's read of its figures are one
    // transaction under the ageing lock: another workstation's ageing report
    // waits for this one's preview to have read them.
    std::optional<Transaction> tx;
    // The update changes the lock row, and the database holds that row for this transaction until
    // the commit at the end of the run.
    if (ageing) {
        tx.emplace(db);
        db.execute(QStringLiteral("UPDATE REP_AGEINGLOCK SET TAKEN = TAKEN + 1 WHERE LOCKID = 1"));
    }
    // The current period's start and the end date go first, then the starts of the four earlier
    // periods from newest to oldest.
    const auto refresh = [&](int) {
        const std::array<QDate, 5> s = ledgerAgeingStarts(r.endDate);
        if (r.frame == LedgerFrame::Debtors)
            debtors::RecalcDebtorAgeing(db, r.accNoFrom, r.accNoTo, s[0], r.endDate, s[1], s[2], s[3], s[4], !r.rated);
        else
            debtors::RecalcCreditorAgeing(db, r.supplierFromCode, r.supplierToCode, s[0], r.endDate, s[1], s[2], s[3], s[4]);
    };
    // This call also triggers the recalculation, so it must come before report.run, which reads
    // the figures.
    const QStringList fields = ledgerParameterSlots(declared, r, refresh);
    for (int i = 0; i < fields.size(); ++i) report.setParameterField(i, fields[i]);
    report.setReportFileName(path);
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
    // Committing any earlier would release the lock before the preview had read its figures.
    if (tx) tx->commit();
}

// Gives five start and end texts, newest first, and moves the caller's date to the day before the
// oldest start. From 20 March 2024 the first pair is 21/02/2024 to 20/03/2024 and the next one
// ends on 20/02/2024. A date at a month's end gives whole calendar months instead.
std::array<std::pair<QString, QString>, 5> FillPeriodDates(QDate& date)
{
    std::array<std::pair<QString, QString>, 5> periods;
    const int aim = date.addDays(1).day();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    for (auto& [start, end] : periods) {
        end = date.toString(QStringLiteral("dd/MM/yyyy"));
        if (date.day() == date.daysInMonth()) {
            start = QStringLiteral("01/") + two(date.month()) + QLatin1Char('/') + QString::number(date.year());
            date = QDate(date.year(), date.month(), 1).addDays(-1);
        } else {
            date = QDate(date.year(), date.month(), 1).addDays(-1);
            // Shorter months cap the start day. From 30 March 2024 the aim is 31, so the first
            // period starts on 29/02/2024; the next ends on 28/02/2024 and starts on 31/01/2024,
            // as the aim itself is kept.
            const int day = std::min(aim, date.daysInMonth());
            start = two(day) + QLatin1Char('/') + two(date.month()) + QLatin1Char('/') + QString::number(date.year());
            date = QDate(date.year(), date.month(), day).addDays(-1);
        }
    }
    return periods;
}

}  // namespace qm::reports
