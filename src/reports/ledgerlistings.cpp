/*
 * Builds two sets of report figures, account balances over a period and a profit and loss
 * statement, as rows of work tables, and previews them through report templates. Both builders
 * follow one path inside a transaction: they read grouped sums of the postings into memory, work
 * out the figures there, then delete the till's old rows and insert the new ones. The preview
 * functions calculate nothing. They bind the till number as key and pass on the slot texts made
 * here, so a build for the same till has to come first. The remaining functions supply the report
 * windows with a default period and with help and checks for account numbers.
 */
#include "reports/ledgerlistings.h"

#include "core/apperror.h"
#include "core/blockwrite.h"
#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "core/workstation.h"
#include "ledger/accountnumbers.h"
#include "ledger/monthtotals.h"
#include "platform/reportcontrol.h"

#include <QHash>
#include <span>
#include <vector>

namespace qm::reports {

namespace {

// The leading space and the two-digit month and day are part of the result: 5 March 2024 gives "
// date(2024,03,05)".
QString slotDate(const QDate& d) { return QStringLiteral(" date(") + d.toString(QStringLiteral("yyyy,MM,dd")) + QLatin1Char(')'); }

// The accounts of a range: the display number compared in byte order, both
// ends included, and the cash-book switch.
QString rangeCondition(const DbConnection& db, const QString& alias, bool cashBook)
{
    // The range ends stay as two placeholders, so each query using this text must bind the from
    // number and then the to number at that point. The cash-book switch becomes an operator, <> 0
    // or = 0; an account whose ISCASHACC is null matches neither and is in no listing.
    const QString number = db.dialect().byteOrder(alias + QStringLiteral(".ACCOUNTNO"));
    return QStringLiteral("%1 >= ? AND %1 <= ? AND %2.ISCASHACC %3 0").arg(number, alias, cashBook ? QStringLiteral("<>") : QStringLiteral("="));
}

// The closing pair begins as a copy of the opening pair, and the period's sums are then added to
// each side separately.
struct BalanceRow {
    int accountId = 0;
    DebitCredit opening;
    DebitCredit closing;
};

}  // namespace

// With a stored credit of 100 and no debit, a movement of -30 gives credit 130, while +30 gives
// debit 30 beside credit 100. With no stored credit, -30 gives debit -30. A stored debit of 50
// beside the credit of 100 and a movement of -50 meet at exactly 0, which is not below it, so the
// debit side takes the movement and becomes 0.
DebitCredit placeEarlierMovement(const DebitCredit& stored, Money earlierMovement)
{
    DebitCredit out = stored;
    if (stored.credit > Money() && earlierMovement + stored.debit < Money()) out.credit = stored.credit - earlierMovement;
    else out.debit = stored.debit + earlierMovement;
    return out;
}

// Works in four steps that depend on their order: collect the accounts with their stored balances,
// lay the earlier movement on the openings, copy the openings to the closings and add the period's
// sums, then replace the till's rows. The month closing ahead of this is skipped when the caller
// already holds a transaction, because each month needs one of its own; the split date below then
// leaves more postings to be summed directly.
int BuildAccountBalances(DbConnection& db, int tillNo, const AccountBalancesRequest& request)
{
    const QString range = rangeCondition(db, QStringLiteral("V"), request.cashBook);
    const QVariantList rangeBinds{request.accNoFrom, request.accNoTo};

    // The months before the period that are old enough close first (each in
    // a short transaction of its own), so that the movement before the
    // period reads their totals instead of every posting.
    if (request.from.isValid() && db.transactionDepth() == 0)
        ledger::closeLedgerMonths(db, qMin(QDate(request.from.year(), request.from.month(), 1), ledger::firstMonthKeptOpen(Clock::today())));

    Transaction tx(db);
    std::vector<BalanceRow> rows;
    // Maps an account number to its index in rows, as the sums below come back in no set order. An
    // index stays right while the vector grows, which a pointer would not.
    QHash<int, size_t> rowOf;
    {
        // The left join keeps accounts that have no stored balance; their null columns leave both
        // opening sides at zero.
        RowReader r(db,
                    QStringLiteral("SELECT V.ACCOUNTID, B.OPENINGBALANCE_DR, B.OPENINGBALANCE_CR FROM VIEW_ACCACCOUNTNAMES V "
                                   "LEFT JOIN ACC_ACCOUNTBALS B ON B.ACCOUNTID = V.ACCOUNTID WHERE ") +
                        range,
                    rangeBinds);
        while (r.next()) {
            BalanceRow row;
            row.accountId = r.int32(0);
            if (!r.isNull(1)) row.opening.debit = r.money(1);
            if (!r.isNull(2)) row.opening.credit = r.money(2);
            rowOf.insert(row.accountId, rows.size());
            rows.push_back(row);
        }
    }
    // The transaction ends before the message appears, so it is not held open while the operator
    // reads it. The DELETE comes further down, so the till's earlier rows are still there.
    if (rows.empty()) {
        tx.commit();
        msgBox(QStringLiteral("The selected range does not have accounts"), QStringLiteral("General Ledger Account Error"), MsgIcon::Warning);
        return 0;
    }

    // The movement before the period (every earlier posting, whatever its
    // year), then the period's debits and credits: each one grouped sum per
    // account of the range. The earlier movement is the closed months'
    // totals before the period's month (or before the first open month,
    // whichever is earlier) and the postings from there to the day before
    // the period.
    const QString accounts = QStringLiteral(" AND T.ACCOUNTID IN (SELECT V.ACCOUNTID FROM VIEW_ACCACCOUNTNAMES V WHERE %1) GROUP BY T.ACCOUNTID").arg(range);
    {
        const QDate openFrom = ledger::ledgerOpenFrom(db);
        // For a period from 15 March with the ledger open from 1 February, the split is 1
        // February: totals serve the months before it, postings 1 February to 14 March. Open from
        // 1 May, the split is 1 March and only 1 to 14 March is read from postings. March's own
        // total cannot be used, as it would include days of the period.
        const QDate split = openFrom.isValid() && request.from.isValid()
                                ? qMin(openFrom, QDate(request.from.year(), request.from.month(), 1))
                                : QDate();
        // UNION ALL matters: a plain UNION would merge equal movements of one account and lose
        // amounts. The idle 1 = 1 is there so that the account condition, which starts with AND,
        // can follow either form, and both forms name their source T because that condition uses
        // the alias.
        const QString sql =
            split.isValid() ? QStringLiteral("SELECT T.ACCOUNTID, SUM(T.MOVEMENT) FROM (SELECT ACCOUNTID, MOVEMENT FROM ACC_GLMONTHTOTALS "
                                             "WHERE MONTHSTART < ? UNION ALL SELECT ACCOUNTID, DR_AMOUNT - CR_AMOUNT FROM "
                                             "ACC_GLTRANSACTIONS WHERE TRANSDATE >= ? AND TRANSDATE < ?) T WHERE 1 = 1")
                            : QStringLiteral("SELECT T.ACCOUNTID, SUM(T.DR_AMOUNT - T.CR_AMOUNT) FROM ACC_GLTRANSACTIONS T WHERE T.TRANSDATE < ?");
        // The binds follow the placeholders from left to right: the split ends the totals and
        // starts the postings, the period's first day ends them, and the account range comes last.
        const QVariantList binds = split.isValid() ? QVariantList{split, split, request.from} : QVariantList{request.from};
        RowReader r(db, sql + accounts, binds + rangeBinds);
        while (r.next()) {
            const auto it = rowOf.constFind(r.int32(0));
            // Without a sum the stored opening balance stands as it is.
            if (it == rowOf.constEnd() || r.isNull(1)) continue;
            BalanceRow& row = rows[*it];
            row.opening = placeEarlierMovement(row.opening, r.money(1));
        }
    }
    // This has to stand between the two sums: the openings are final only now, and an account
    // without postings in the period must still close at its opening figures.
    for (BalanceRow& row : rows) row.closing = row.opening;
    {
        // The operator decides whether postings dated on the last day count; the first day is
        // included either way.
        const QString end = request.endIncluded ? QStringLiteral("<=") : QStringLiteral("<");
        RowReader r(db,
                    QStringLiteral("SELECT T.ACCOUNTID, SUM(T.DR_AMOUNT), SUM(T.CR_AMOUNT) FROM ACC_GLTRANSACTIONS T "
                                   "WHERE T.TRANSDATE >= ? AND T.TRANSDATE %1 ?")
                            .arg(end) +
                        accounts,
                    QVariantList{request.from, request.to} + rangeBinds);
        while (r.next()) {
            const auto it = rowOf.constFind(r.int32(0));
            if (it == rowOf.constEnd()) continue;
            BalanceRow& row = rows[*it];
            // The sides are not set off against each other: an opening debit of 200 with period
            // debits of 50 and credits of 80 closes at debit 250 and credit 80.
            if (!r.isNull(1)) row.closing.debit = row.opening.debit + r.money(1);
            if (!r.isNull(2)) row.closing.credit = row.opening.credit + r.money(2);
        }
    }

    db.execute(QStringLiteral("DELETE FROM TEMP_ACC_BALANCES WHERE TILLNO = ?"), {tillNo});
    // The six placeholders, the column list and the values streamed below must keep the same
    // number and order.
    writeInBlocks(db, std::span<const BalanceRow>(rows), QStringLiteral("(?, ?, ?, ?, ?, ?)"),
                  QStringLiteral("INSERT INTO TEMP_ACC_BALANCES (TILLNO, ACCOUNTID, OPENINGBALANCE_DR, OPENINGBALANCE_CR, "
                                 "CLOSINGBALANCE_DR, CLOSINGBALANCE_CR) VALUES "),
                  QString(), {}, [tillNo](const BalanceRow& row, QVariantList& binds) {
                      binds << tillNo << row.accountId << row.opening.debit.toVariant() << row.opening.credit.toVariant()
                            << row.closing.debit.toVariant() << row.closing.credit.toVariant();
                  });
    tx.commit();
    return int(rows.size());
}

// Both ends of an accounting period count, so its first and last day find it too. When none holds
// the day, 10 May 2024 gives 1 January 2024 to 10 May 2024.
ReportPeriod defaultReportPeriod(DbConnection& db, const QDate& today)
{
    RowReader r(db, QStringLiteral("SELECT STARTDATE, ENDDATE FROM ACC_ACCOUNTINGPERIODS WHERE STARTDATE <= ? AND ENDDATE >= ?"),
                {today, today});
    if (r.next() && !r.isNull(0) && !r.isNull(1)) return {r.day(0), r.day(1)};
    return {QDate(today.year(), 1, 1), today};
}

QString listingAccountNumberForm(DbConnection& db)
{
    // Accounts with sub number 000 are passed over, and only the first row of the sorted result is
    // read.
    RowReader r(db, QStringLiteral("SELECT MAINACCOUNTNO, SUBACCOUNTNO FROM ACC_ACCOUNTNAMES WHERE SUBACCOUNTNO <> '000' "
                                   "ORDER BY MAINACCOUNTNO, SUBACCOUNTNO"));
    if (r.next() && !r.isNull(0) && !r.isNull(1))
        return QStringLiteral("as ") + r.text(0).trimmed() + QLatin1Char('-') + r.text(1).trimmed();
    return QStringLiteral("as main-sub");
}

// Only a truly empty text skips the lookup; one of blanks is split and looked up. The split also
// fills a branch number, which plays no part in the search.
bool checkListingAccountNumber(DbConnection& db, const QString& text)
{
    if (text.isEmpty()) return true;
    QString mainNo, subNo, branchNo;
    ledger::SplitGLAccountNo(false, text, mainNo, subNo, branchNo);
    if (db.exists(QStringLiteral("SELECT ACCOUNTID FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = ? AND SUBACCOUNTNO = ?"), {mainNo, subNo}))
        return true;
    msgBox(QStringLiteral("Account number not found"), QStringLiteral("Journal Creation Error"), MsgIcon::Warning);
    return false;
}

QString accountListingTemplate(bool cashBook)
{
    return cashBook ? QStringLiteral("KvorReps/AccCashAccListing.rpt") : QStringLiteral("KvorReps/AccGLAccListing.rpt");
}

// Each text has the form name;value;true. The preview hands them over by their position in this
// list, so changing the order changes the index each value is set under.
QStringList accountListingSlots(const QString& branchName, const AccountBalancesRequest& request)
{
    return {QStringLiteral("BranchName;") + branchName + QStringLiteral(";true"),
            QStringLiteral("From;") + slotDate(request.from) + QStringLiteral(";true"),
            QStringLiteral("TO;") + slotDate(request.to) + QStringLiteral(";true"),
            QStringLiteral("ACCRANGEFROM;") + request.accNoFrom + QStringLiteral(";true"),
            QStringLiteral("ACCRANGETO;") + request.accNoTo + QStringLiteral(";true")};
}

// The till must be the one the balances were built for, since the TILLNO key picks the rows
// printed. The slot texts are set by index, counted from 0.
void previewAccountListing(DbConnection& db, int tillNo, const QString& templatePath, const QStringList& slotTexts)
{
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::placed());
    report.setReportFileName(ReportTemplate::locate(templatePath));
    for (int i = 0; i < slotTexts.size(); ++i) report.setParameterField(i, slotTexts[i]);
    report.bindKey(QStringLiteral("TILLNO"), tillNo);
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
}

namespace {

// One line of the statement as written.
struct StatementLine {
    int order = 0;
    QString detailsOne;
    QString detailsTwo;
    // Single expense accounts show their amount here; the totals and results use amountThree.
    Money amountTwo;
    Money amountThree;
    bool bold = false;
    bool underlineBottom = false;
};

// One account's figures over the statement's days.
struct StatementAccount {
    int id = 0;
    int type = 0;
    QString name;
    Money debits, credits;                    // both days included
    // Kept apart for cost of goods sold, the one figure that leaves out the end day.
    Money debitsBeforeEnd, creditsBeforeEnd;  // the end day left out
};

}  // namespace

// Reads and checks all postings first, then derives the totals, lays out the lines in memory and
// only at the end replaces the till's rows.
void BuildProfitAndLoss(DbConnection& db, int tillNo, const QDate& start, const QDate& end, bool detailed)
{
    Transaction tx(db);
    // One pass over the days' postings of the three account types, grouped
    // per account in account order. A posting without an amount the
    // statement reads (either one of a sale or cost of goods, the debit of
    // an expense) is counted apart, so it fails the build.
    std::vector<StatementAccount> accounts;
    {
        // The end day is bound first, twice, because the two CASE sums stand before the WHERE
        // clause in the text; start and end for the date range follow.
        RowReader r(db,
                    QStringLiteral(
                        "SELECT AN.ACCOUNTID, AN.ACCOUNTYPEID, AN.ACCOUNTNAME, SUM(T.DR_AMOUNT), SUM(T.CR_AMOUNT), "
                        "SUM(CASE WHEN T.TRANSDATE < ? THEN T.DR_AMOUNT ELSE 0 END), SUM(CASE WHEN T.TRANSDATE < ? THEN T.CR_AMOUNT ELSE 0 END), "
                        "SUM(CASE WHEN T.DR_AMOUNT IS NULL OR (T.CR_AMOUNT IS NULL AND AN.ACCOUNTYPEID <> 4) THEN 1 ELSE 0 END) "
                        "FROM ACC_GLTRANSACTIONS T INNER JOIN ACC_ACCOUNTNAMES AN ON AN.ACCOUNTID = T.ACCOUNTID "
                        "WHERE T.TRANSDATE >= ? AND T.TRANSDATE <= ? AND AN.ACCOUNTYPEID IN (1, 4, 11) "
                        "GROUP BY AN.ACCOUNTID, AN.ACCOUNTYPEID, AN.ACCOUNTNAME ORDER BY AN.ACCOUNTID"),
                    {end, end, start, end});
        while (r.next()) {
            // Thrown ahead of the DELETE below, so the earlier statement has not been touched at
            // this point.
            if (r.int64(7) > 0) throw AppError::invalidUseOfNull();
            StatementAccount a;
            a.id = r.int32(0);
            a.type = r.int32(1);
            a.name = r.text(2);
            a.debits = r.isNull(3) ? Money() : r.money(3);
            // An expense account may have no credit amounts at all, as the null count lets them
            // pass; its null sum then reads as zero.
            a.credits = r.isNull(4) ? Money() : r.money(4);
            a.debitsBeforeEnd = r.isNull(5) ? Money() : r.money(5);
            a.creditsBeforeEnd = r.isNull(6) ? Money() : r.money(6);
            accounts.push_back(a);
        }
    }

    Money sales, cost, expenses;
    // These point into accounts, so that vector must not grow or be reordered from here until the
    // lines are written out.
    std::vector<const StatementAccount*> expenseAccounts;
    for (const StatementAccount& a : accounts) {
        // Sales credits of 1000 and debits of 50 add 950. The query lets in types 1, 4 and 11
        // only, so the last branch is type 4; its credits do not reduce the expenses.
        if (a.type == 1) sales += a.credits - a.debits;
        else if (a.type == 11) cost += a.debitsBeforeEnd - a.creditsBeforeEnd;
        else {
            expenses += a.debits;
            expenseAccounts.push_back(&a);
        }
    }

    std::vector<StatementLine> lines;
    lines.push_back({1, QStringLiteral("SALES"), QString(), Money(), sales, true, true});
    // Cost and total expenses are written with their sign turned, while the single expense lines
    // keep theirs.
    lines.push_back({7, QString(), QStringLiteral("Cost Of Goods Sold"), Money(), -cost, true, true});
    lines.push_back({8, QStringLiteral("GROSS PROFIT"), QString(), Money(), sales - cost, true, false});
    lines.push_back({9, QStringLiteral("LESS EXPENSES"), QString(), Money(), Money(), true, false});
    int k = 0;
    if (detailed) {
        // Every expense account keeps its number; those whose debits are not
        // above 0 get no line, so the numbers may leave gaps.
        for (size_t i = 0; i < expenseAccounts.size(); ++i)
            if (expenseAccounts[i]->debits > Money())
                lines.push_back({int(9 + i + 1), QString(), expenseAccounts[i]->name, expenseAccounts[i]->debits, Money(), false, false});
        // Leaves room for the numbers used above. With three expense accounts their lines take 10
        // to 12, k is 4, the total gets 14 and the net result 15; without detail k stays 0 and
        // these two get 10 and 11.
        k = int(expenseAccounts.size()) + 1;
    }
    lines.push_back({k + 10, QString(), QStringLiteral("Total Expenses"), Money(), -expenses, false, true});
    // Sales of 950, cost of 600 and expenses of 200 leave 150, captioned NET PROFIT. The net line
    // keeps its sign, so a loss shows as a negative amount.
    const Money net = sales - cost - expenses;
    const QString caption = net > Money()   ? QStringLiteral("NET PROFIT")
                            : net < Money() ? QStringLiteral("NET LOSS")
                                            : QStringLiteral("BREAK EVEN");
    lines.push_back({k + 11, caption, QString(), Money(), net, true, false});

    db.execute(QStringLiteral("DELETE FROM ACC_REPORTING WHERE TILLNO = ?"), {tillNo});
    // AMOUNTONE is written as zero, and UNDERLINECOLTWO and UNDERLINEBOTTOM's neighbour
    // UNDERLINETOP as 0, on every line; the other columns come from the line itself.
    writeInBlocks(db, std::span<const StatementLine>(lines), QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  QStringLiteral("INSERT INTO ACC_REPORTING (TILLNO, REPORTORDERID, DETAILSONE, DETAILSTWO, AMOUNTONE, AMOUNTTWO, "
                                 "AMOUNTTHREE, BOLDTEXT, UNDERLINECOLTWO, UNDERLINEBOTTOM, UNDERLINETOP) VALUES "),
                  QString(), {}, [tillNo](const StatementLine& l, QVariantList& binds) {
                      binds << tillNo << l.order << l.detailsOne << l.detailsTwo << Money().toVariant() << l.amountTwo.toVariant()
                            << l.amountThree.toVariant() << (l.bold ? 1 : 0) << 0 << (l.underlineBottom ? 1 : 0) << 0;
                  });
    tx.commit();
}

QString profitAndLossTemplate() { return QStringLiteral("KvorReps/ProfitAndLoss.rpt"); }

QStringList profitAndLossSlots(const QString& branchName, const QDate& start, const QDate& end)
{
    return {QStringLiteral("BranchName;") + branchName + QStringLiteral(";true"),
            QStringLiteral("FROM;") + slotDate(start) + QStringLiteral(";true"),
            QStringLiteral("TO;") + slotDate(end) + QStringLiteral(";true")};
}

// Prints what BuildProfitAndLoss last wrote for this till, so the build has to be committed before
// this call.
void previewProfitAndLoss(DbConnection& db, int tillNo, const QStringList& slotTexts)
{
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    // Maximised at the left edge, 520 high when restored.
    ReportTemplate::PreviewWindow window = ReportControl::maximised();
    window.left = 1;
    window.height = 520;
    report.setPreviewWindow(window);
    report.setReportFileName(ReportTemplate::locate(profitAndLossTemplate()));
    for (int i = 0; i < slotTexts.size(); ++i) report.setParameterField(i, slotTexts[i]);
    report.bindKey(QStringLiteral("TILLNO"), tillNo);
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
}

}  // namespace qm::reports
