/*
 * Works out how much of each debtor or supplier balance falls in each of five monthly periods and
 * stores the figures for one till. runAgeing reads the balances and the transaction lines, both
 * sorted by key, and merges them in one pass; each key's lines go to ageBalance, which uses the
 * period table from SetAgeingPeriods. The results replace the till's rows in TEMP_ACCAGEING inside
 * the same transaction. previewAgeingReport is a separate step that hands the till number and
 * dates to the report template.
 */
#include "reports/ageinganalysis.h"

#include "core/apperror.h"
#include "core/blockwrite.h"
#include "core/dbconnection.h"
#include "core/rowreader.h"
#include "debtors/balancewalk.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <optional>
#include <vector>

namespace qm::reports {

AgeingPeriodTable SetAgeingPeriods(const QDate& reportingDate)
{
    AgeingPeriodTable table;
    if (!reportingDate.isValid()) throw AppError::typeMismatch();
    // The day on which each period should start: for 15 March it is 16, giving 16 February to 15
    // March, then 16 January to 15 February. It is kept from the reporting date, so a short month
    // does not shift the periods before it.
    const int aim = reportingDate.addDays(1).day();
    QDate d = reportingDate;
    for (AgeingPeriod& p : table) {
        p.last = d;
        // A period that ends on a month's last day is that calendar month, so from 31 March the
        // table runs back over whole months whatever their length.
        if (d.day() == d.daysInMonth()) {
            p.first = QDate(d.year(), d.month(), 1);
        } else {
            const QDate lastOfPrevious = QDate(d.year(), d.month(), 1).addDays(-1);
            // Cut to the length of the month: 30 March 2023 aims at 31, so the first period starts
            // on 28 February and the next one on 31 January.
            p.first = QDate(lastOfPrevious.year(), lastOfPrevious.month(), std::min(aim, lastOfPrevious.daysInMonth()));
        }
        // Each period ends the day before the newer one starts, so the table runs from newest to
        // oldest without gaps or overlaps.
        d = p.first.addDays(-1);
    }
    return table;
}

// Lines after the cut-off are added to the closing balance, and those up to it are taken back out
// of the opening one. The closing balance is then spread over the periods from the newest, so
// whatever has been paid comes off the oldest debt first.
AgeingFigures ageBalance(Money openingBalance, const QDate& cutOff, const QDate& reportingDate,
                         const AgeingPeriodTable& periods, std::span<const AgeingLine> lines)
{
    AgeingFigures f;
    f.opening = f.closing = openingBalance.rounded(2, Rounding::HalfAwayFromZero);
    std::array<Money, 5> moved{};
    const auto periodOf = [&](const QDate& day) -> int {
        for (int k = 0; k < 5; ++k)
            if (periods[k].first <= day && day <= periods[k].last) return k;
        // The day lies outside all five periods; the line still moves the closing balance but no
        // period.
        return -1;
    };
    for (const AgeingLine& l : lines) {
        if (l.kind == AgeingKind::Other) continue;
        // What the line adds to what is owed (a charge), or takes off it.
        const Money effect = l.kind == AgeingKind::Charge ? l.total - l.payment - l.discount : -l.payment;
        if (l.day > cutOff) {
            f.closing += effect;
            // A payment lowers the closing balance only. Counted in its own period as well, it
            // would settle new charges before old ones. A return does lower the period it falls
            // in.
            if (l.kind != AgeingKind::Payment)
                if (const int k = periodOf(l.day); k >= 0) moved[k] += effect;
        } else {
            // Already in the opening balance: taken out again. A charge's
            // discount is subtracted on this side as well, as the ageing
            // always has done.
            const Money back = l.kind == AgeingKind::Charge ? -l.total + l.payment - l.discount : l.payment;
            f.opening += back;
            // When the report is dated before the cut-off, the closing balance still contains the
            // lines that came after the reporting date, so they are taken out of it too.
            if (reportingDate < cutOff && l.day > reportingDate) f.closing += back;
        }
    }
    if (!lines.empty()) {
        f.opening = f.opening.rounded(2, Rounding::HalfAwayFromZero);
        f.closing = f.closing.rounded(2, Rounding::HalfAwayFromZero);
    }
    // An account in credit is aged from zero, while its closing figure stays negative.
    Money rest = f.closing < Money() ? Money() : f.closing;
    for (int k = 0; k < 4; ++k) {
        // A closing balance of 150 with 100 moved in the newest period and 80 in the next gives
        // 100, then 50, then zeros. Returns can make a period negative; it is then shown so and
        // the rest grows by it, which keeps the sum of the columns equal to the starting rest.
        if (rest >= moved[k]) {
            f.columns[k] = moved[k];
            rest -= moved[k];
        } else {
            f.columns[k] = rest;
            rest = Money();
        }
    }
    // The last column takes all that is left, however old it is.
    f.columns[4] = rest;
    return f;
}

namespace {

struct AgeingBalanceRecord {
    int key = 0;
    Money opening;
    QDate cutOff;
};

// The first five columns of `lines` mean the same for both ledgers. From the sixth on they differ,
// and `creditor` tells the reader whether to take a line total or work it out from cost, quantity
// and pack size.
struct AgeingLedgerSql {
    QString balances;      // key, opening balance, cut-off date; in key order
    QString lines;         // key, day, type, then the amounts; in key and day order, two bound days
    AgeingKind (*kindOf)(int category);
    bool creditor;
};

AgeingKind debtorAgeingKind(int category)
{
    // A debtor's charges and credits (interest, discounts, journals) age as
    // its sales and payments do.
    switch (debtors::debtorRowKind(category)) {
    case debtors::DebtorRowKind::Charge: return AgeingKind::Charge;
    case debtors::DebtorRowKind::Return: return AgeingKind::Return;
    case debtors::DebtorRowKind::Payment: return AgeingKind::Payment;
    case debtors::DebtorRowKind::Other: break;
    }
    return AgeingKind::Other;
}

AgeingKind creditorAgeingKind(int category)
{
    // Other categories, such as sales, do not move a supplier's balance.
    switch (category) {
    case 3: return AgeingKind::Charge;
    case 4: return AgeingKind::Return;
    case 7: return AgeingKind::Payment;
    default: return AgeingKind::Other;
    }
}

AgeingLedgerSql ageingLedgerSql(AgeingLedger ledger)
{
    if (ledger == AgeingLedger::Debtors) {
        // The system account (SYS00001, always account 1) is left out.
        return {QStringLiteral("SELECT B.ACCOUNTID, B.OPENING_BALANCE, B.CUTOFF_DATE FROM DEBTOR_BALS B WHERE B.ACCOUNTID <> 1 "
                               "ORDER BY B.ACCOUNTID"),
                QStringLiteral("SELECT T.ACCOUNTID, T.TIMETRANS, T.TRANTYPE, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.LINETOTAL "
                               "FROM TRANSACTIONS T WHERE T.ACCOUNTID IS NOT NULL AND T.TIMETRANS >= ? AND T.TIMETRANS <= ? "
                               "ORDER BY T.ACCOUNTID, T.TIMETRANS"),
                debtorAgeingKind, false};
    }
    // Both queries of a ledger must sort by the same key, since the merge in runAgeing only moves
    // forward.
    return {QStringLiteral("SELECT B.SUPPLIERCODE, B.OPENING_BALANCE, B.CUTOFF_DATE FROM CREDITOR_BALS B ORDER BY B.SUPPLIERCODE"),
            QStringLiteral("SELECT T.SUPPLIERCODE, T.TIMETRANS, T.TRANTYPE, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.COSTPRICE, "
                           "T.QUANTITY, T.PACKSIZE FROM TRANSACTIONS T WHERE T.SUPPLIERCODE IS NOT NULL AND T.TIMETRANS >= ? "
                           "AND T.TIMETRANS <= ? ORDER BY T.SUPPLIERCODE, T.TIMETRANS"),
            creditorAgeingKind, true};
}

std::vector<AgeingBalanceRecord> readAgeingBalances(DbConnection& db, const AgeingLedgerSql& sql)
{
    std::vector<AgeingBalanceRecord> records;
    // A row without a cut-off (as the account and supplier windows made
    // them once) was made since the last month-end, which sets every row's:
    // its opening balance is as at the last ageing day.
    QDate noCutOff;
    RowReader r(db, sql.balances);
    while (r.next()) {
        if (r.isNull(1)) throw AppError::invalidUseOfNull();
        if (r.isNull(2)) {
            // Looked up at the first row that needs it and used again for the rest.
            if (!noCutOff.isValid()) noCutOff = debtors::lastAgeingDay(db);
            records.push_back({r.int32(0), r.money(1), noCutOff});
            continue;
        }
        records.push_back({r.int32(0), r.money(1), r.day(2)});
    }
    return records;
}

QHash<int, int> ageingCategories(DbConnection& db)
{
    QHash<int, int> categories;
    RowReader r(db, QStringLiteral("SELECT TRANTYPE, CATEGORYID FROM TRANTYPE"));
    while (r.next())
        if (!r.isNull(0)) categories.insert(r.int32(0), r.int32(1));
    return categories;
}

struct AgeingOutRow {
    int key;
    AgeingFigures figures;
};

void writeAgeingRows(DbConnection& db, AgeingLedger ledger, int tillNo, const std::vector<AgeingOutRow>& rows)
{
    const QString keyColumn = ledger == AgeingLedger::Debtors ? QStringLiteral("ACCOUNTID") : QStringLiteral("SUPPLIERCODE");
    writeInBlocks(db, std::span<const AgeingOutRow>(rows), QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QStringLiteral("INSERT INTO TEMP_ACCAGEING (TILLNO, ROWNO, %1, OPENINGBALANCE, CLOSINGBALANCE, ARREARSCURRENT, "
                                 "ARREARS30DAYS, ARREARS60DAYS, ARREARS90DAYS, ARREARS120DAYS) VALUES ")
                      .arg(keyColumn),
                  QString(), {}, [tillNo, n = 0](const AgeingOutRow& r, QVariantList& binds) mutable {
                      // The values follow the column list: till, row number, key, two balances and
                      // five periods, which makes the ten markers of a row.
                      binds << tillNo << ++n << r.key << r.figures.opening.toVariant() << r.figures.closing.toVariant();
                      for (const Money& m : r.figures.columns) binds << m.toVariant();
                  });
}

}  // namespace

int runAgeing(DbConnection& db, AgeingLedger ledger, int tillNo, const QDate& reportingDate)
{
    // Comes before the transaction, so an invalid date fails without touching the database.
    const AgeingPeriodTable periods = SetAgeingPeriods(reportingDate);
    const AgeingLedgerSql sql = ageingLedgerSql(ledger);
    Transaction tx(db);
    const std::vector<AgeingBalanceRecord> balances = readAgeingBalances(db, sql);
    if (balances.empty()) {
        tx.commit();
        return 0;
    }
    const QHash<int, int> categories = ageingCategories(db);

    // Every balance's lines lie between its cut-off day and the later of that
    // day and the reporting date: one pass over the widest such window, in
    // key and day order, merged with the balances (also in key order).
    QDate from = balances.front().cutOff, to = std::max(reportingDate, balances.front().cutOff);
    for (const AgeingBalanceRecord& b : balances) {
        from = std::min(from, b.cutOff);
        to = std::max(to, std::max(reportingDate, b.cutOff));
    }

    std::vector<AgeingOutRow> out;
    out.reserve(balances.size());
    std::vector<AgeingLine> lines;
    size_t next = 0;  // the first balance not yet aged
    // `lines` holds only the lines of balances[next]. Ageing that balance empties the list for the
    // next one; a balance without lines is aged with an empty list.
    const auto ageUpTo = [&](size_t end) {
        for (; next < end; ++next) {
            const AgeingBalanceRecord& b = balances[next];
            out.push_back({b.key, ageBalance(b.opening, b.cutOff, reportingDate, periods, lines)});
            lines.clear();
        }
    };
    {
        RowReader r(db, sql.lines, {from, to});
        while (r.next()) {
            const int key = r.int32(0);
            // Balances of lower keys are complete: age them.
            while (next < balances.size() && balances[next].key < key) ageUpTo(next + 1);
            // Every balance has been aged, and the lines still to come belong to higher keys.
            if (next == balances.size()) break;
            const AgeingBalanceRecord& b = balances[next];
            // The key has no balance record. With balances 2, 5 and 9, a line of key 7 first
            // completes 2 and 5, then is passed over here, and 9 goes on waiting for its own
            // lines.
            if (b.key != key) continue;
            const QDate day = r.day(1);
            // The query used the widest window of all balances, so each line is checked against
            // its own balance's window. A line on the cut-off day itself belongs to it.
            if (day < b.cutOff || day > std::max(reportingDate, b.cutOff)) continue;
            AgeingLine l;
            l.day = day;
            const auto category = categories.constFind(r.int32(2));
            // A line with no type, or a type that is not on file, counts as Other and moves no
            // figure.
            l.kind = r.isNull(2) || category == categories.constEnd() ? AgeingKind::Other : sql.kindOf(*category);
            if (l.kind == AgeingKind::Other) {
                lines.push_back(l);  // selected all the same: the figures are rounded
                continue;
            }
            if (r.isNull(3)) throw AppError::invalidUseOfNull();
            l.payment = r.money(3);
            // Only charges need a discount and a total. Returns and payments work with the payment
            // alone, so nulls in their other columns are no error.
            if (l.kind == AgeingKind::Charge) {
                if (r.isNull(4)) throw AppError::invalidUseOfNull();
                l.discount = r.money(4);
                if (!sql.creditor) {
                    if (r.isNull(5)) throw AppError::invalidUseOfNull();
                    l.total = r.money(5);
                } else {
                    if (r.isNull(5) || r.isNull(6) || r.isNull(7)) throw AppError::invalidUseOfNull();
                    const Money cost = r.money(5);
                    // Quantity and pack size have the same four decimals, which cancel in the
                    // division: a cost of 12.50 for 30 in packs of 10 is 125000 x 300000 / 100000
                    // = 375000 units, or 37.50.
                    const Quantity qty = r.decimal<4>(6), pack = r.decimal<4>(7);
                    if (pack.isZero()) throw AppError::divisionByZero();
                    // The cost of the packs, exact to the fourth decimal.
                    l.total = Money::fromUnits(detail::divRound(__int128(cost.units()) * qty.units(), pack.units(), Rounding::HalfEven));
                }
            }
            lines.push_back(l);
        }
    }
    // The last balance with lines is still open when the reading ends, and balances with higher
    // keys had no lines at all.
    ageUpTo(balances.size());

    // Hundreds of rows to a statement: planned once, not for every block.
    OnePlanScope onePlan(db);
    // Other tills keep their rows. Delete and insert share the transaction, so a failure leaves
    // the till's earlier figures in place.
    db.execute(QStringLiteral("DELETE FROM TEMP_ACCAGEING WHERE TILLNO = ?"), {tillNo});
    writeAgeingRows(db, ledger, tillNo, out);
    onePlan.end();
    tx.commit();
    return int(out.size());
}

QString ageingTemplatePath() { return QStringLiteral("Reports/GL/CreditorArrearsAgeingAnalysis.rpt"); }

void previewAgeingReport(DbConnection& db, int tillNo, const QDate& from, const QDate& reportingDate, const QString& branchName)
{
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::placed());
    report.setReportFileName(ReportTemplate::locate(ageingTemplatePath()));
    // Writes the day as a date expression for the template: 5 March 2024 becomes "
    // date(2024,03,05)".
    const auto date = [](const QDate& d) { return QStringLiteral(" date(") + d.toString(QStringLiteral("yyyy,MM,dd")) + QLatin1Char(')'); };
    report.setParameterField(0, QStringLiteral("From;") + date(from) + QStringLiteral(";true"));
    report.setParameterField(1, QStringLiteral("TO;") + date(reportingDate) + QStringLiteral(";true"));
    report.setParameterField(2, QStringLiteral("BRANCHNAME;") + branchName + QStringLiteral(";true"));
    // Must be the till that runAgeing was called with, as its rows are stored under that number.
    report.setParameterField(3, QStringLiteral("TILLNO;") + QString::number(tillNo) + QStringLiteral(";true"));
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
}

}  // namespace qm::reports
