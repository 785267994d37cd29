#include "reports/demotrading.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/balancewalk.h"
#include "reference/controlswriter.h"
#include "reference/controlvariables.h"
#include "sale/salesave.h"
#include "suppliers/creditorbalances.h"
#include "stock/stocktables.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace qm::reports {

namespace {

constexpr int kDemoTillOperator = 2;   // "till"
constexpr int kDemoSupervisor = 3;     // "super", who changes prices
constexpr int kSales = 36;             // over the last 90 days
constexpr int kSoldLines = 12;

struct Line {
    int code = 0;
    QString name;
    Money selling;
    Money priceExVat;
    Money cost;
    std::optional<int> taxCode;
};

int tranTypeNamed(DbConnection& db, const char* description)
{
    return db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {QString::fromLatin1(description)}).toInt();
}

// Stock lines of the main warehouse sold by the unit, other than those the
// demo's deliveries brought (their history stays the deliveries').
QList<Line> soldLines(DbConnection& db)
{
    QList<Line> lines;
    QSqlQuery q = db.exec(db.dialect().limit(
        QStringLiteral("SELECT M.PRODUCTCODE, P.PRODUCTNAME, M.SELLINGPRICE, M.PRICEB4TAX, M.COSTPRICE, P.TAXCODE FROM STOCKMAST M "
                       "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "WHERE M.WAREHOUSEID = 1 AND M.PACKSIZE = 1 AND M.PRODUCTCODE >= 12 AND M.QUANTITY >= 20 AND M.SELLINGPRICE > 0 "
                       "AND COALESCE(P.MAINPRODUCTCODE, 0) = 0 "
                       "AND NOT EXISTS (SELECT 1 FROM TRANSACTIONS T WHERE T.PRODUCTCODE = M.PRODUCTCODE) ORDER BY M.PRODUCTCODE"),
        kSoldLines));
    while (q.next()) {
        Line l;
        l.code = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.selling = Money::fromVariant(q.value(2));
        l.priceExVat = q.value(3).isNull() ? l.selling : Money::fromVariant(q.value(3));
        l.cost = q.value(4).isNull() ? Money() : Money::fromVariant(q.value(4));
        if (!q.value(5).isNull()) l.taxCode = q.value(5).toInt();
        lines << l;
    }
    return lines;
}

pos::SaleLine saleLine(const Line& l, int units)
{
    pos::SaleLine s;
    s.productCode = l.code;
    s.description = l.name;
    s.packSize = Quantity(1);
    s.quantity = Quantity(units);
    s.price = l.selling;
    s.priceExVat = l.priceExVat;
    s.cost = l.cost;
    s.vatCode = l.taxCode;
    s.warehouse = 1;
    return s;
}

// The types the past documents are written with.
struct Tenders {
    int cash = 0;
    int accountSale = 0;
    int accountPayment = 0;
};

// The sale state of a sale of `sum` paid in cash, exactly; an account sale
// or an account payment sets the account on it.
pos::SaleState saleState(const Tenders& t, const Money& sum)
{
    pos::SaleState s;
    s.tenders = {QStringLiteral("Cash")};
    s.tenderIds = {t.cash};
    s.tenderIndex = 0;
    s.tenderTranType = t.cash;
    s.tenderExchange = QStringLiteral("1");
    s.tranTypes.accountSale = QString::number(t.accountSale);
    s.tranTypes.accountPayment = QString::number(t.accountPayment);
    s.totals.sum = sum;
    s.totals.netTotal = sum;
    s.tendered = sum.toString(2);
    return s;
}

Money totalOf(const QList<pos::SaleLine>& lines)
{
    Money sum;
    for (const auto& l : lines) sum += l.exactTotal();
    return sum;
}

struct DemoAccount {
    int id = 0;
    QString no;
    int glAccount = 0;
};

void onAccount(pos::SaleState& s, const DemoAccount& a)
{
    s.party.accountId = a.id;
    s.party.accountNo = a.no;
    s.party.glDebtorAccountId = a.glAccount;
    s.party.accountForexRate = Rate(1);
}

// Cash sales on every few days of the last three months, one to three lines
// each.
void addPastSales(DbConnection& db, ScopedClock& clock, const Tenders& tenders, const QList<Line>& lines)
{
    const QDate today = Clock::today();
    for (int i = 0; i < kSales; ++i) {
        const int daysAgo = 90 - i * 5 / 2;
        clock.set(QDateTime(today.addDays(-daysAgo), QTime(9 + i % 8, (i * 13) % 60)));
        QList<pos::SaleLine> basket;
        for (int k = 0; k <= i % 3; ++k) {
            const Line& l = lines.at((i * 5 + k * 7) % lines.size());
            if (std::any_of(basket.cbegin(), basket.cend(), [&](const pos::SaleLine& b) { return b.productCode == l.code; })) continue;
            basket << saleLine(l, 1 + (i + k) % 2);
        }
        pos::writeSale(db, saleState(tenders, totalOf(basket)), basket);
    }
}

// The year before those three months: a cash sale every four days and, in
// its last six months, an account sale every twelve on an account of a
// class that earns neither interest nor discount, so the trading charts have
// a year of months.
void addYearOfSales(DbConnection& db, ScopedClock& clock, const Tenders& tenders, const QList<Line>& lines, const QDate& today)
{
    std::optional<DemoAccount> account;
    {
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT D.ACCOUNTID, D.ACCOUNTNO, D.GLACCOUNTID FROM DEBTORS D LEFT JOIN DEBTOR_CLASSES C ON C.CLASSCODE = D.CLASSCODE "
            "WHERE NOT (COALESCE(C.DISCOUNTPERCENT, 0) > 0 AND COALESCE(C.INTERESTPERCENT, 0) > 0) AND D.ACCOUNTNO <> 'ACC003' "
            "AND D.ACCOUNTID > 1 ORDER BY D.ACCOUNTID"));
        if (q.next()) account = DemoAccount{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    }
    for (int daysAgo = 364, i = 0; daysAgo > 92; daysAgo -= 4, ++i) {
        clock.set(QDateTime(today.addDays(-daysAgo), QTime(9 + i % 8, (i * 17) % 60)));
        QList<pos::SaleLine> basket{saleLine(lines.at((i * 3) % lines.size()), 1 + i % 3)};
        const bool onAccountSale = account && i % 3 == 2 && daysAgo < 190;
        pos::SaleState s = saleState(tenders, totalOf(basket));
        if (onAccountSale) {
            onAccount(s, *account);
            s.tendered = QStringLiteral("0");
        }
        pos::writeSale(db, s, basket);
    }
}

// Two lines dearer 5% within the last month (the selling price alone, as the
// till's change leaves it), the prices they have now.
void addPriceChanges(DbConnection& db, const QList<Line>& lines)
{
    const QDate today = Clock::today();
    for (int i = 0; i < 2 && i < lines.size(); ++i) {
        stock::PriceChange c;
        c.productCode = lines.at(i).code;
        c.packSize = Quantity(1);
        c.newSelling = lines.at(i).selling;
        c.oldSelling = lines.at(i).selling.mul(Rate(100)).div(Money(105)).rounded(2).toVariant();
        c.userId = kDemoSupervisor;
        c.authorisedBy = kDemoSupervisor;
        c.when = QDateTime(today.addDays(-20 + 10 * i), QTime(8, 5));
        stock::recordPriceChange(db, c);
    }
}

// The dispensing program's label printings: dispensary labels of the first
// lines, and one till label that takes its units from a till line.
void addLabelPrintings(DbConnection& db, const QList<Line>& lines)
{
    if (lines.size() < 3) return;
    const QDate today = Clock::today();
    const QString insert = QStringLiteral(
        "INSERT INTO DISPENSINGLABELS (TRANSDATE, LABELSPRINTED, INGREDIENTQUANTITY, DISPPRODCODE, DISPPACKSIZE, DISPLOCATIONID, "
        "OTCPOSCODE, OTCPACKSIZE, POSLOCATIONID) VALUES (?, ?, ?, ?, 1, 1, ?, ?, ?)");
    const struct {
        int daysAgo, printed, ingredient, dispensed, till;
    } rows[] = {{24, 2, 1, 0, -1}, {15, 1, 2, 1, -1}, {6, 3, 1, 0, -1}, {4, 1, 1, 1, 2}};
    for (const auto& r : rows) {
        const bool tillLabel = r.till >= 0;
        db.execute(insert, {QDateTime(today.addDays(-r.daysAgo), QTime(11, 30)), r.printed, r.ingredient, lines.at(r.dispensed).code,
                            tillLabel ? lines.at(r.till).code : 0, tillLabel ? QVariant(1) : QVariant(), tillLabel ? QVariant(1) : QVariant()});
    }
}

// The accounts of the class that earns both interest and settlement
// discount: account sales before the last period's end (carried into the
// period's opening balance, as the close of the period leaves it), a part
// paid after it and a sale after it.
QSet<int> addAccountTrading(DbConnection& db, ScopedClock& clock, const Tenders& tenders, const QList<Line>& lines)
{
    const QDate today = Clock::today();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate lastDay = firstOfMonth.addDays(-1);
    // The last period is last month; the interest percent charged on what
    // is still owed after it.
    reference::ControlVariables::save(db, {{reference::ControlField::PeriodStart, QDate(lastDay.year(), lastDay.month(), 1)},
                                           {reference::ControlField::PeriodEnd, lastDay},
                                           {reference::ControlField::Interest, QStringLiteral("2")}});
    // The last ageing day is moved to that day once the documents are in
    // (addDemoTrading): the sales below fall on both sides of it, so a
    // year-end run or the ageing has movements before and after its day.

    QList<DemoAccount> accounts;
    {
        QSqlQuery q = db.exec(QStringLiteral(
            "SELECT D.ACCOUNTID, D.ACCOUNTNO, D.GLACCOUNTID FROM DEBTORS D INNER JOIN DEBTOR_CLASSES C ON C.CLASSCODE = D.CLASSCODE "
            "WHERE C.DISCOUNTPERCENT > 0 AND C.INTERESTPERCENT > 0 AND D.ACCOUNTID > 1 ORDER BY D.ACCOUNTID"));
        while (q.next()) accounts << DemoAccount{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    }
    if (accounts.isEmpty() || lines.size() < 4) return {};

    const auto sell = [&](const DemoAccount& a, const QDateTime& at, QList<pos::SaleLine> basket) {
        clock.set(at);
        pos::SaleState s = saleState(tenders, totalOf(basket));
        onAccount(s, a);
        s.tendered = QStringLiteral("0");
        pos::writeSale(db, s, basket);
    };
    QSet<int> carried;
    for (int i = 0; i < accounts.size(); ++i) {
        const DemoAccount& a = accounts.at(i);
        sell(a, QDateTime(lastDay.addDays(-20 + i), QTime(10, 15)), {saleLine(lines.at(i), 6), saleLine(lines.at(i + 2), 4)});
        sell(a, QDateTime(lastDay.addDays(-8 + i), QTime(14, 40)), {saleLine(lines.at(i + 1), 5)});
        debtors::carryBalanceForward(db, a.id, lastDay);
        carried << a.id;
    }
    const QDate after = std::min(lastDay.addDays(3), today);
    for (int i = 0; i < accounts.size(); ++i) {
        const DemoAccount& a = accounts.at(i);
        const Money opening = Money::fromVariant(db.scalar(QStringLiteral("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {a.id}));
        const Money part = (opening.mul(Rate(4)) / 10).rounded(2);
        clock.set(QDateTime(after, QTime(9, 20 + i)));
        pos::SaleState p = saleState(tenders, Money());
        onAccount(p, a);
        p.accAmountPaid = part.toString(2);
        p.tendered = part.toString(2);
        pos::writeAccountPayment(db, p);
        sell(a, QDateTime(after, QTime(12, 10 + i)), {saleLine(lines.at(i + 3), 3)});
    }
    return carried;
}

// The ageing's demo: ACC003 (Chloe Banda) bought on account in each of the
// last five months and paid part of it six weeks ago, so the debtor reports'
// ageing at today fills every column.
void addAgedAccount(DbConnection& db, ScopedClock& clock, const Tenders& tenders, const QList<Line>& lines, const QDate& today)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, GLACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'ACC003'"));
    if (!q.next() || lines.size() < 5) return;
    const DemoAccount a{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()};
    q.finish();
    for (int i = 0; i < 5; ++i) {
        clock.set(QDateTime(today.addDays(i == 4 ? -20 : -(145 - 30 * i)), QTime(11, 5 + i)));
        const QList<pos::SaleLine> basket{saleLine(lines.at(i), 2 + i)};
        pos::SaleState s = saleState(tenders, totalOf(basket));
        onAccount(s, a);
        s.tendered = QStringLiteral("0");
        pos::writeSale(db, s, basket);
    }
    clock.set(QDateTime(today.addDays(-45), QTime(9, 40)));
    pos::SaleState p = saleState(tenders, Money());
    onAccount(p, a);
    p.accAmountPaid = QStringLiteral("5.00");
    p.tendered = QStringLiteral("5.00");
    pos::writeAccountPayment(db, p);
}

// Every balance row, debtor or supplier, closed at the last ageing day with
// what its account owed then, as the close of a period leaves it: the account
// windows walk a balance from that day, and the ageing from each row's own
// cut-off, so both show what the account owes. A debtor's row closed at that
// day already (`carried`: the accounts that earn interest) stays as it is;
// the other demo accounts and every supplier, opened with the ageing day of
// their moment as their cut-off, were given trading dated before it: they
// count from their first line.
void closeBalancesAtAgeingDay(DbConnection& db, const QSet<int>& carried)
{
    const QDate ageingDay = debtors::lastAgeingDay(db);
    const QDate firstDay(ageingDay.year(), ageingDay.month(), 1);
    const QDate never(1900, 1, 1);  // a row never closed counts from its first line
    struct Held {
        int key;
        Money opening;
        Money current;
        QDate cutOff;
    };
    // The rows to close, read whole before their lines are summed.
    const auto held = [&](const QString& sql, bool debtorRows) {
        QList<Held> rows;
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QDate cutOff = q.value(3).isNull() ? never : dayOf(q.value(3));
            if (!debtorRows || !carried.contains(q.value(0).toInt())) cutOff = never;
            if (cutOff == ageingDay) continue;
            rows.append({q.value(0).toInt(), q.value(1).isNull() ? Money() : Money::fromVariant(q.value(1)),
                         q.value(2).isNull() ? Money() : Money::fromVariant(q.value(2)), cutOff});
        }
        return rows;
    };

    QList<debtors::BalanceRoll> debtorRolls;
    for (const Held& h : held(QStringLiteral("SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM DEBTOR_BALS ORDER BY ACCOUNTID"), true)) {
        const Money moved = Money::fromVariant(db.scalar(
            QStringLiteral("SELECT COALESCE(SUM(COALESCE(LINETOTAL, 0) - COALESCE(ACC_PAYMENT, 0) - COALESCE(DISCOUNTAMOUNT, 0)), 0) "
                           "FROM TRANSACTIONS WHERE ACCOUNTID = ? AND TIMETRANS >= ? AND TIMETRANS < ?"),
            {h.key, h.cutOff.addDays(1), ageingDay.addDays(1)}));
        debtorRolls << debtors::BalanceRoll{h.key, h.opening, h.opening + moved, h.current};
    }
    debtors::reopenBalances(db, debtorRolls, firstDay, ageingDay);

    QList<catalogue::CreditorRoll> creditorRolls;
    for (const Held& h :
         held(QStringLiteral("SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE"), false)) {
        const Money moved = Money::fromVariant(db.scalar(
            QStringLiteral("SELECT COALESCE(SUM(CASE WHEN Y.CATEGORYID = 3 THEN COALESCE(T.LINETOTAL, 0) "
                           "ELSE 0 - COALESCE(T.ACC_PAYMENT, 0) END), 0) FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                           "WHERE Y.CATEGORYID IN (3, 4, 7) AND T.SUPPLIERCODE = ? AND T.TIMETRANS >= ? AND T.TIMETRANS < ?"),
            {h.key, h.cutOff.addDays(1), ageingDay.addDays(1)}));
        creditorRolls << catalogue::CreditorRoll{h.key, h.opening + moved, h.current};
    }
    catalogue::rollCreditorBalances(db, creditorRolls, firstDay, ageingDay);
}

}  // namespace

void addDemoTrading(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM DISPENSINGLABELS"))) return;
    Tenders tenders;
    tenders.cash = tranTypeNamed(db, "CASH");
    tenders.accountSale = tranTypeNamed(db, "ACCOUNT SALE");
    tenders.accountPayment = tranTypeNamed(db, "ACCOUNT PAYMENT");
    const QList<Line> lines = soldLines(db);
    if (tenders.cash == 0 || lines.isEmpty()) return;
    const QVariant branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"));

    const QDate today = Clock::today();  // before the clock is set back to the past days
    Transaction tx(db);
    QSet<int> carried;  // the debtors' rows closed at the last ageing day
    // Each past document is written as at its day, when the debtors' period
    // was still open; the period is closed to last month's end once they
    // are all in.
    reference::setLastAgeingDay(db, QDate(1900, 1, 1));
    {
        ScopedDocumentStamp stamp({kDemoTillOperator, kDemoTradingTill, branch.isValid() ? branch.toString() : QString(), Rate(1)});
        ScopedClock clock;
        addPastSales(db, clock, tenders, lines);
        carried = addAccountTrading(db, clock, tenders, lines);
        addAgedAccount(db, clock, tenders, lines, today);
        addYearOfSales(db, clock, tenders, lines, today);
    }
    reference::setLastAgeingDay(db, QDate(today.year(), today.month(), 1).addDays(-1));
    closeBalancesAtAgeingDay(db, carried);
    // The past days were cashed up: today's takings start after them.
    const qint64 next = db.scalar(QStringLiteral("SELECT NEXTTRANSACTIONNO FROM CONTROLS")).toLongLong();
    reference::ControlVariables::save(db, {{reference::ControlField::TillCashUp, QString::number(next - 1)}});
    addPriceChanges(db, lines);
    addLabelPrintings(db, lines);
    tx.commit();
}

}  // namespace qm::reports
