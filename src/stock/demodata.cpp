#include "stock/demodata.h"

#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"
#include "reference/controlswriter.h"
#include "reference/labelsettings.h"
#include "stock/autosavedreceipts.h"
#include "stock/goodsreceived.h"
#include "stock/ibtreceipt.h"
#include "stock/massprices.h"
#include "stock/promotions.h"
#include "stock/stocktables.h"
#include "suppliers/suppliers.h"
#include "stock/stocktake.h"
#include "stock/compounds.h"
#include "stock/manufacture.h"
#include "catalogue/stockledger.h"
#include "stock/writeoffs.h"
#include "stock/purchasereturns.h"
#include "stock/cyclecount.h"
#include "stock/ibtdespatch.h"
#include "stock/setoffs.h"
#include "stock/mnuorders.h"
#include "stock/orderissues.h"
#include "stock/mnupostings.h"

#include <QMap>

#include <QSqlQuery>
#include <algorithm>

namespace qm::stock {

namespace {

using namespace ledger::demotypes;

// Two deliveries of the first demo supplier, received through the poster:
// the first three stock lines it supplies, then two of them again with a
// line in the back store.
void receiveDemoDeliveries(DbConnection& db, int stockAccount, int vatAccount)
{
    const ReceivingSettings settings = loadReceivingSettings(db);
    if (settings.tranType == 0) return;
    const auto line = [](int account, int costType, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = costType;
        l.side = side;
        return l;
    };
    // The note's value goes to stock; the VAT within it to the VAT account.
    ledger::saveTranTypeSetup(db, settings.tranType,
                              {line(stockAccount, 1, QStringLiteral("DR")), line(vatAccount, 3, QStringLiteral("DR")),
                               line(stockAccount, 3, QStringLiteral("CR"))});
    const QVariant supplierCode = db.scalar(db.dialect().limit(
        QStringLiteral("SELECT S.SUPPLIERCODE FROM SUPPLIERS S INNER JOIN CREDITOR_BALS B ON B.SUPPLIERCODE = S.SUPPLIERCODE "
                       "ORDER BY S.SUPPLIERCODE"),
        1));
    if (!supplierCode.isValid() || supplierCode.isNull()) return;
    // The supplier's own creditor account, where the branch names the control account.
    if (const auto creditorSettings = catalogue::Suppliers::creditorSettings(db))
        catalogue::Suppliers::linkLedgerAccounts(db, *creditorSettings);
    struct Stocked {
        int code;
        Quantity pack;
        Money cost;
        Money selling;
        Money b4;
        int taxCode;
        Money taxPercent;
        QString name;
    };
    QList<Stocked> stocked;
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, M.PRICEB4TAX, P.TAXCODE, T.TAXAMOUNT, P.PRODUCTNAME "
                           "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                           "LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE "
                           "WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 AND P.SUPPLIERCODE = ? "
                           "ORDER BY M.PRODUCTCODE, M.PACKSIZE"),
            3),
            {supplierCode});
        while (q.next())
            stocked.append({q.value(0).toInt(), Quantity::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                            Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), q.value(5).toInt(),
                            q.value(6).isNull() ? Money() : Money::fromVariant(q.value(6)), q.value(7).toString()});
    }
    if (stocked.isEmpty()) return;
    const QVariant branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"));
    const auto receive = [&](const QList<std::pair<Stocked, std::pair<int, int>>>& lines, const QString& invoice, const QDate& day) {
        GoodsReceivedNote n;
        n.tranType = settings.tranType;
        n.supplierCode = supplierCode.toInt();
        n.currencyId = settings.currencyId.value_or(0);
        n.userId = 1;
        n.tillNo = 1;
        n.branchNo = branch.isValid() ? branch.toString() : QString();
        n.at = QDateTime(day, QTime(8, 40));
        n.invoice = {invoice, n.at.date()};
        for (const auto& [s, where] : lines) {
            ReceiptLine l;
            l.productCode = s.code;
            l.description = s.name;
            l.packSize = s.pack;
            l.units = s.pack * Quantity(where.first);
            // A delivery a little dearer than the stock on hand.
            l.cost = s.cost.mul(Rate(21)).div(Money(20)).rounded(2);
            l.selling = s.selling;
            l.priceB4Tax = s.b4;
            l.taxCode = s.taxCode;
            l.taxPercent = s.taxPercent;
            l.batchNo = QStringLiteral("%1-%2").arg(invoice).arg(s.code);
            l.expiry = n.at.date().addYears(2);
            l.warehouse = where.second;
            n.lines.append(l);
        }
        postGoodsReceived(db, n);
    };
    QList<std::pair<Stocked, std::pair<int, int>>> first;
    for (const Stocked& s : stocked) first.append({s, {12, 1}});
    // The demo's last ageing day is the end of last month (the trading demo
    // sets it): the first delivery falls before it, the second after it, so
    // the creditor ageing and the period-end runs have movements on both
    // sides of the day.
    const QDate today = Clock::today();
    const QDate firstOfMonth(today.year(), today.month(), 1);
    receive(first, QStringLiteral("INV-2041"), firstOfMonth.addDays(-7));
    QList<std::pair<Stocked, std::pair<int, int>>> second{{stocked.first(), {6, 1}}, {stocked.last(), {4, 2}}};
    receive(second, QStringLiteral("INV-2107"), std::max(firstOfMonth, today.addDays(-2)));

    // A third delivery keyed this morning and never saved: its lines wait in
    // the auto-save store for Fetch.
    const auto parked = TakeTempTransNo(db);
    if (!parked) return;
    const TempLineStamp stamp{branch.isValid() ? branch.toString() : QString(), 1, QDateTime(Clock::today(), QTime(8, 5))};
    const DocumentInvoice parkedInvoice{QStringLiteral("INV-2150"), Clock::today()};
    for (const Stocked& s : stocked) {
        ReceiptLine l;
        l.productCode = s.code;
        l.description = s.name;
        l.packSize = s.pack;
        l.units = s.pack * Quantity(3);
        l.cost = s.cost;
        l.selling = s.selling;
        l.priceB4Tax = s.b4;
        l.taxCode = s.taxCode;
        l.taxPercent = s.taxPercent;
        l.batchNo = QStringLiteral("INV-2150-%1").arg(s.code);
        l.warehouse = 1;
        TempSaveReceiptLine(db, *parked, supplierCode.toInt(), settings.tranType, l, parkedInvoice, stamp);
    }
}

// The 'Returns' type takes the value returned off stock and the VAT within
// it back from the VAT account, the goods received note's setup the other
// way round; the return itself debits its supplier's own account, as the
// note credits it. Yesterday one pack of the demo supplier's last product
// went back to it, its stock taken off at once.
void addDemoPurchaseReturn(DbConnection& db, int stockAccount, int vatAccount)
{
    const PurchaseReturnSetup setup = loadPurchaseReturnSetup(db);
    if (setup.tranType == 0) return;
    const auto line = [](int account, int costType, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = costType;
        l.side = side;
        return l;
    };
    ledger::saveTranTypeSetup(db, setup.tranType,
                              {line(stockAccount, 1, QStringLiteral("CR")), line(vatAccount, 3, QStringLiteral("CR")),
                               line(stockAccount, 3, QStringLiteral("DR"))});
    const auto row = db.firstRowPrepared(db.dialect().limit(
        QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, P.PRODUCTNAME, P.SUPPLIERCODE, P.TAXCODE "
                       "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                       "INNER JOIN CREDITOR_BALS B ON B.SUPPLIERCODE = P.SUPPLIERCODE "
                       "WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 AND M.QUANTITY >= M.PACKSIZE AND M.PACKSIZE > 0 "
                       "ORDER BY P.SUPPLIERCODE, M.PRODUCTCODE DESC, M.PACKSIZE"),
        1));
    if (!row) return;
    ReturnLine l;
    l.productCode = row->value(0).toInt();
    l.packSize = Quantity::fromVariant(row->value(1));
    l.cost = Money::fromVariant(row->value(2)).rounded(2, Rounding::HalfAwayFromZero);
    l.selling = Money::fromVariant(row->value(3));
    l.description = row->value(4).toString();
    l.supplierCode = row->value(5).toInt();
    l.taxCode = row->value(6).toInt();
    l.units = l.packSize;
    PurchaseReturnDocument d;
    d.tranType = setup.tranType;
    d.supplierCode = l.supplierCode;
    d.invoice = {QStringLiteral("INV-2041"), Clock::today().addDays(-9), 1};
    d.lines = {l};
    d.userId = 1;
    d.tillNo = 1;
    d.branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO")).toString();
    d.at = QDateTime(Clock::today().addDays(-1), QTime(11, 20));
    postPurchaseReturn(db, d);
}

std::optional<int> tranTypeOf(DbConnection& db, const QString& description)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {description});
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toInt();
}

// A stocktake of the back store's bin three days ago, counted as the stock
// stood but for two lines (one short by two units, one over by one) and
// closed: its variances are the stocktake's return and receipt documents.
void addClosedStocktake(DbConnection& db)
{
    const QVariant bin = db.scalar(QStringLiteral("SELECT LOCATIONID FROM STOCKLOCATIONS WHERE LOCATIONNAME = 'Back Store'"));
    if (!bin.isValid() || bin.isNull()) return;
    const QString branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    const QDate day = Clock::today().addDays(-3);
    const std::optional<int> id = takeStocktakeId(db);
    if (!id) return;
    Preparation p;
    p.stocktakeId = *id;
    p.newStocktake = true;
    p.warehouse = 1;
    p.bins = {bin.toInt()};
    p.branchNo = branchNo;
    p.userId = 1;
    p.today = day;
    prepareStocktake(db, p);

    CaptureBatch counts;
    counts.stocktakeId = *id;
    counts.warehouse = 1;
    counts.userId = 1;
    counts.when = QDateTime(day, QTime(11, 0));
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, PRIORQTY FROM STOCKTAKES WHERE STOCKTAKEID = ? "
                                         "ORDER BY PRODUCTCODE, PACKSIZE"),
                          {*id});
    while (q.next()) {
        CaptureLine l;
        l.productCode = q.value(0).toInt();
        l.packSize = Quantity::fromVariant(q.value(1));
        l.loose = Quantity::fromVariant(q.value(2));
        if (counts.lines.size() == 0 && l.loose >= Quantity(2)) l.loose -= Quantity(2);
        else if (counts.lines.size() == 1) l.loose += Quantity(1);
        counts.lines.append(l);
    }
    q.finish();
    saveCaptureBatch(db, counts);

    Closing c;
    c.warehouse = 1;
    c.bins = {bin.toInt()};
    c.endsStocktake = true;
    c.branchNo = branchNo;
    c.userId = 1;
    c.now = QDateTime(day, QTime(17, 30));
    closeStocktake(db, c);
}

// Two compounds the shop makes from its own stock (their ingredients by
// the unit in the main warehouse, stocked up where they run low), and one
// batch of the first made this morning.
void addDemoCompounds(DbConnection& db)
{
    struct Wanted {
        const char* compound;
        QList<QPair<const char*, int>> ingredients;  // name prefix, units a compound
    };
    const QList<Wanted> wanted{
        {"Vitamin Gift Box", {{"Vitamin C", 1}, {"Zinc", 1}, {"Multivitamin", 1}}},
        {"Baby Care Bundle", {{"Baby Lotion", 1}, {"Nappy Cream", 2}, {"Baby Wipes", 1}}},
    };
    const QString branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    const QDate today = Clock::today();
    QList<QPair<Recipe, RecipeSaved>> made;
    for (const Wanted& w : wanted) {
        Recipe r;
        r.name = QString::fromLatin1(w.compound);
        for (const auto& [prefix, units] : w.ingredients) {
            const auto row = db.firstRow(db.dialect().limit(
                QStringLiteral("SELECT P.PRODUCTNAME, S.PRODUCTCODE, S.PACKSIZE, S.COSTPRICE, S.QUANTITY FROM STOCKMAST S "
                               "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE WHERE S.WAREHOUSEID = 1 AND S.PACKSIZE = 1 "
                               "AND P.PRODUCTNAME LIKE ? ORDER BY S.PRODUCTCODE"),
                1), {QString::fromLatin1(prefix) + QLatin1Char('%')});
            if (!row) continue;
            RecipeLine l;
            l.ingredient = row->value(0).toString();
            l.productCode = row->value(1).toInt();
            l.packSize = Quantity::fromVariant(row->value(2));
            l.cost = row->value(3).isNull() ? Money() : Money::fromVariant(row->value(3));
            l.quantity = Quantity(units);
            l.lineCost = lineCostOf(l.cost, l.quantity, l.packSize);
            r.lines << l;
            const Quantity held = row->value(4).isNull() ? Quantity() : Quantity::fromVariant(row->value(4));
            if (held < Quantity(20)) {
                catalogue::StockMovement m;
                m.line = {l.productCode, l.packSize, 1};
                m.units = Quantity(20) - held;
                m.kind = catalogue::MovementKind::Adjustment;
                catalogue::postStock(db, std::span(&m, 1));
            }
        }
        if (r.lines.isEmpty()) continue;
        const RecipeSaved saved = saveRecipe(db, r, 1, today);
        // What its ingredients cost is the compound's supplier cost, as the
        // receiving window brings it.
        catalogue::StockLinePrices bought;
        bought.supplierCost = saved.productCost;
        catalogue::setStockLinePrices(db, {saved.productCode, saved.packSize, 1}, bought);
        made.append({r, saved});
    }
    const std::optional<ManufactureTypes> types = manufactureTypes(db);
    if (made.isEmpty() || !types) return;
    const auto& [recipe, saved] = made.first();
    ProductionRun run;
    run.kind = RunKind::Manufacture;
    run.units = Quantity(3);
    run.compound = {recipe.name, saved.productCode, saved.packSize, saved.productCost, saved.productSelling};
    run.lines = recipe.lines;
    run.types = *types;
    run.branchNo = branchNo;
    run.userId = 1;
    run.today = today;
    run.time = QTime(9, 30);
    runProduction(db, run);
}

// The write-off types post the cost of what leaves to an expense account
// against stock; one breakage and one expired-stock write-off of last week,
// their stock taken off.
void addDemoWriteOffs(DbConnection& db, int stockAccount)
{
    const int writtenOff = ledger::ensurePostingAccount(db, QStringLiteral("5200"), QStringLiteral("001"), kCostOfSales,
                                                        QStringLiteral("Stock Written Off"));
    const auto line = [](int account, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = 1;
        l.side = side;
        return l;
    };
    QMap<WriteOffKind, int> types;
    for (const WriteOffKind kind : writeOffKinds()) {
        const int type = loadWriteOffSetup(db, kind).tranType;
        if (type == 0) return;
        types.insert(kind, type);
        ledger::saveTranTypeSetup(db, type, {line(writtenOff, QStringLiteral("DR")), line(stockAccount, QStringLiteral("CR"))});
    }
    QList<WriteOffLine> stocked;
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, P.PRODUCTNAME, P.SUPPLIERCODE "
                           "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                           "WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 AND M.QUANTITY > 2 "
                           "ORDER BY M.PRODUCTCODE DESC, M.PACKSIZE"),
            3));
        while (q.next()) {
            WriteOffLine l;
            l.productCode = q.value(0).toInt();
            l.packSize = Quantity::fromVariant(q.value(1));
            l.cost = Money::fromVariant(q.value(2)).rounded(2, Rounding::HalfAwayFromZero);
            l.selling = Money::fromVariant(q.value(3));
            l.description = q.value(4).toString();
            l.supplierCode = q.value(5).toInt();
            l.units = Quantity(1);
            stocked.append(l);
        }
    }
    if (stocked.size() < 3) return;
    const QString branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO")).toString();
    const auto writeOff = [&](WriteOffKind kind, QList<WriteOffLine> lines, int daysAgo) {
        WriteOffDocument d;
        d.kind = kind;
        d.tranType = types.value(kind);
        d.lines = std::move(lines);
        d.userId = 1;
        d.tillNo = 1;
        d.branchNo = branch;
        d.at = QDateTime(Clock::today().addDays(-daysAgo), QTime(16, 10));
        postWriteOff(db, d);
    };
    WriteOffLine dropped = stocked[0];
    dropped.units = Quantity(2);
    writeOff(WriteOffKind::Breakages, {dropped, stocked[1]}, 6);
    writeOff(WriteOffKind::ExpiredStock, {stocked[2]}, 4);
    // Yesterday's breakage captured by the till operator and authorised by
    // the supervisor, saved while exits waited for a second person: it is
    // listed under Confirm Stock Exits, its stock still on hand.
    WriteOffDocument waiting;
    waiting.kind = WriteOffKind::Breakages;
    waiting.tranType = types.value(WriteOffKind::Breakages);
    waiting.reauthorize = true;
    waiting.lines = {stocked[1]};
    waiting.userId = 2;
    waiting.authorisedBy = 3;
    waiting.tillNo = 1;
    waiting.branchNo = branch;
    waiting.at = QDateTime(Clock::today().addDays(-1), QTime(15, 40));
    postWriteOff(db, waiting);
}

// The despatch type's journal (the goods' cost moves from the stock on hand
// to the goods in transit to other branches), a despatch of two lines sent
// to the second branch two days ago, and a set-off against that branch.
void addDemoDespatches(DbConnection& db, int stockAccount)
{
    const DespatchSetup setup = loadDespatchSetup(db);
    if (setup.tranType == 0) return;
    const int transit = ledger::ensurePostingAccount(db, QStringLiteral("1350"), QStringLiteral("001"), kCurrentAssets,
                                                     QStringLiteral("Stock In Transit"));
    ledger::SetupLine dr;
    dr.accountId = transit;
    dr.costTypeId = 1;
    dr.side = QStringLiteral("DR");
    ledger::SetupLine cr = dr;
    cr.accountId = stockAccount;
    cr.side = QStringLiteral("CR");
    ledger::saveTranTypeSetup(db, setup.tranType, {dr, cr});
    const QVariant other = db.scalar(db.dialect().limit(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE COALESCE(LOCAL, 0) = 0 ORDER BY BRANCHNO"), 1));
    if (!other.isValid() || other.isNull()) return;
    const QString branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO")).toString();
    DespatchDocument d;
    d.tranType = setup.tranType;
    d.destination = other.toString();
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, P.PRODUCTNAME, P.TAXCODE "
                           "FROM STOCKMAST M INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE "
                           "WHERE M.PRODUCTCODE > 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 AND M.QUANTITY > 4 "
                           "AND NOT EXISTS (SELECT 1 FROM TRANSACTIONS X WHERE X.PRODUCTCODE = M.PRODUCTCODE) "
                           "ORDER BY M.PRODUCTCODE DESC, M.PACKSIZE"),
            2));
        while (q.next()) {
            DespatchLine l;
            l.productCode = q.value(0).toInt();
            l.packSize = Quantity::fromVariant(q.value(1));
            l.packCost = Money::fromVariant(q.value(2)).rounded(2, Rounding::HalfAwayFromZero);
            l.packSelling = Money::fromVariant(q.value(3));
            l.description = q.value(4).toString();
            l.taxCode = q.value(5).isNull() ? 0 : q.value(5).toInt();
            l.units = Quantity(2);
            d.lines.append(l);
        }
    }
    if (d.lines.isEmpty()) return;
    d.userId = 1;
    d.authorisedBy = 3;
    d.tillNo = 1;
    d.branchNo = branch;
    d.at = QDateTime(Clock::today().addDays(-2), QTime(10, 30));
    postDespatch(db, d);

    const QStringList setOffTypes = setOffTypeNames(db);
    if (setOffTypes.isEmpty()) return;
    SetOffEntry e;
    e.branch = other.toString();
    e.type = setOffTypes.first();
    e.effective = Clock::today().addDays(-1);
    e.amount = QStringLiteral("1250.00");
    e.userId = 1;
    e.tillNo = 1;
    e.branchNo = branch;
    e.at = QDateTime(e.effective, QTime(11, 0));
    SaveSetOff(db, e, {});
}

// The cycle counts' journals (a gain adds to the stock, a loss takes from
// it; the other side is the count adjustments account), a count of two
// lines posted yesterday and one of two lines waiting for confirmation.
// Both were counted by the till operator (2) and authorised by the
// supervisor (3).
void addCycleCounts(DbConnection& db, int stockAccount)
{
    const std::optional<CountTypes> types = countTypes(db, QStringLiteral("CycleCountReceiving"), QStringLiteral("CycleCountReturns"));
    if (!types) return;
    const int adjustments = ledger::ensurePostingAccount(db, QStringLiteral("5120"), QStringLiteral("001"), kCostOfSales,
                                                         QStringLiteral("Stock Count Adjustments"));
    const auto line = [](int account, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = 1;
        l.side = side;
        return l;
    };
    ledger::saveTranTypeSetup(db, types->receiving, {line(stockAccount, QStringLiteral("DR")), line(adjustments, QStringLiteral("CR"))});
    ledger::saveTranTypeSetup(db, types->returns, {line(adjustments, QStringLiteral("DR")), line(stockAccount, QStringLiteral("CR"))});

    QList<CycleCountLine> stocked;
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT M.PRODUCTCODE, P.PRODUCTNAME, M.PACKSIZE, M.QUANTITY, M.COSTPRICE FROM STOCKMAST M INNER JOIN PRODUCTS P "
                           "ON P.PRODUCTCODE = M.PRODUCTCODE WHERE M.PRODUCTCODE >= 10 AND M.WAREHOUSEID = 1 AND M.COSTPRICE > 0 "
                           "AND M.QUANTITY >= 5 ORDER BY M.PRODUCTCODE DESC, M.PACKSIZE"),
            4));
        while (q.next()) {
            CycleCountLine l;
            l.productCode = q.value(0).toInt();
            l.productName = q.value(1).toString();
            l.packSize = Quantity::fromVariant(q.value(2));
            l.warehouseId = 1;
            l.systemQty = Quantity::fromVariant(q.value(3));
            l.costPrice = Money::fromVariant(q.value(4));
            stocked << l;
        }
    }
    if (stocked.size() < 4) return;
    const QString branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    const auto count = [&](int first, const QDateTime& when, const QString& comment) {
        CycleCountCapture c;
        c.userId = 2;
        c.authorisedBy = 3;
        c.when = when;
        for (int i = first; i < first + 2; ++i) {
            CycleCountLine l = stocked[i];
            // The first line two units short, the second one over.
            l.actualQty = l.systemQty + Quantity(i == first ? -2 : 1);
            l.comment = comment;
            c.lines << l;
        }
        return saveCycleCount(db, c).cycleCountId;
    };
    const QDateTime yesterday(Clock::today().addDays(-1), QTime(10, 15));
    CycleCountPosting p;
    p.cycleCountId = count(0, yesterday, QStringLiteral("Shelf check"));
    p.path = CycleCountPath::Capture;
    p.authorisedBy = 3;
    p.markedBy = 2;
    p.userId = 2;
    p.branchNo = branchNo;
    p.now = yesterday.addSecs(2);
    postCycleCount(db, p);
    count(2, QDateTime(Clock::today(), QTime(8, 5)), QStringLiteral("Recount after delivery"));
}

// Materials posted for the first line of an order (the stock of its other
// lines' products used to make it): the order stays open for the rest.
void addDemoMnuMaterials(DbConnection& db, qint32 orderNo, const QList<MnuOrderLine>& lines, const QString& branchNo)
{
    if (orderNo == 0 || lines.size() < 2) return;
    ManufacturingPosting p;
    p.orderNo = orderNo;
    p.branchNo = branchNo;
    p.userId = 1;
    p.today = Clock::today().addDays(-1);
    p.time = QTime(14, 40);
    for (const MnuOrderLine& l : lines.mid(1)) {
        ManufacturingMaterial m;
        m.productCode = l.productCode;
        m.name = l.description;
        m.packSize = l.packSize;
        m.units = l.packSize;
        m.cost = l.cost;
        m.unitPrice = l.selling;
        m.lineTotal = materialLineTotal(m.units, m.packSize, m.unitPrice).value_or(Money());
        m.orderLineNo = 1;
        p.materials << m;
    }
    ManufacturingPostings::manufacture(db, p);
}

// Three manufacturing orders on the first demo debtors, priced from their
// stock lines: two still open (the materials of the first line of one of
// them posted), the oldest closed.
void addDemoMnuOrders(DbConnection& db)
{
    QList<int> accounts;
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO NOT LIKE 'Sys%' ORDER BY ACCOUNTID"), 2));
        while (q.next()) accounts << q.value(0).toInt();
    }
    QList<MnuOrderLine> lines;
    {
        QSqlQuery q = db.exec(db.dialect().limit(
            QStringLiteral("SELECT P.PRODUCTCODE, P.PRODUCTNAME, S.PACKSIZE, S.COSTPRICE, S.PRICEB4TAX, S.SELLINGPRICE, P.TAXCODE "
                           "FROM STOCKMAST S INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE WHERE S.WAREHOUSEID = 1 "
                           "AND P.PRODUCTCODE >= 10 AND S.PACKSIZE > 0 AND S.COSTPRICE > 0 AND S.SELLINGPRICE > S.COSTPRICE "
                           "ORDER BY P.PRODUCTCODE, S.PACKSIZE"),
            3));
        while (q.next()) {
            MnuOrderLine l;
            l.productCode = q.value(0).toInt();
            l.description = q.value(1).toString();
            l.packSize = Quantity::fromVariant(q.value(2));
            l.cost = Money::fromVariant(q.value(3));
            l.priceB4Tax = q.value(4).isNull() ? Money() : Money::fromVariant(q.value(4));
            l.selling = Money::fromVariant(q.value(5));
            l.taxCode = q.value(6).toInt();
            l.quantity = l.packSize;
            lines << l;
        }
    }
    if (accounts.isEmpty() || lines.isEmpty()) return;
    const QString branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    const QDate today = Clock::today();
    const auto orderOf = [&](int account, int days, QList<MnuOrderLine> l) {
        MnuOrderDocument d;
        d.accountId = QString::number(account);
        d.userId = 1;
        d.branchNo = branchNo;
        d.at = QDateTime(today.addDays(-days), QTime(11, 15));
        d.orderDate = d.at;
        for (MnuOrderLine& line : l) line.accountId = account;
        d.lines = l;
        const auto out = postMnuOrder(db, d);
        return std::holds_alternative<qint32>(out) ? std::get<qint32>(out) : 0;
    };
    const qint32 closed = orderOf(accounts.first(), 9, lines.mid(0, 1));
    if (closed) closeMnuOrder(db, closed, 1);
    addDemoMnuMaterials(db, orderOf(accounts.first(), 2, lines), lines, branchNo);
    orderOf(accounts.last(), 0, lines.mid(lines.size() > 1 ? 1 : 0));
}

// The oldest open order of more than one line, part handed over: its first
// line in full, the rest still outstanding.
void addDemoMnuOrderIssue(DbConnection& db)
{
    const QVariant orderNo = db.scalar(db.dialect().limit(
        QStringLiteral("SELECT O.ORDERNO FROM MNU_ORDERS O WHERE O.ORDERLINENO = 2 AND NOT EXISTS "
                       "(SELECT 1 FROM MNU_ORDERSCLOSED C WHERE C.ORDERNO = O.ORDERNO) ORDER BY O.ORDERNO"),
        1));
    if (!orderNo.isValid()) return;
    OrderIssue issue;
    issue.orderNo = orderNo.toInt();
    issue.lines = LoadOrderLines(db, issue.orderNo);
    for (qsizetype i = 1; i < issue.lines.size(); ++i) issue.lines[i].toIssue = Quantity();
    issue.userId = 1;
    issue.branchNo = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0")).toString();
    issue.at = QDateTime(Clock::today().addDays(-1), QTime(15, 40));
    IssueOrder(db, issue);
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    // A raised cost adds to the stock's value, a lowered one takes from it;
    // the other side is the revaluation account.
    // Every setup names accounts that take postings: the ledger's stock
    // account, and sub-accounts of their own for the rest.
    const int stock = ledger::ensurePostingAccount(db, QStringLiteral("1400"), QStringLiteral("001"), kCurrentAssets,
                                                   QStringLiteral("Stock on Hand"));
    const int revaluation = ledger::ensurePostingAccount(db, QStringLiteral("5100"), QStringLiteral("001"), kCostOfSales,
                                                         QStringLiteral("Stock Revaluation"));
    const auto line = [](int account, const QString& side) {
        ledger::SetupLine l;
        l.accountId = account;
        l.costTypeId = 1;
        l.side = side;
        return l;
    };
    if (const auto up = tranTypeOf(db, QStringLiteral("PRICECHANGEUP")))
        ledger::saveTranTypeSetup(db, *up, {line(stock, QStringLiteral("DR")), line(revaluation, QStringLiteral("CR"))});
    if (const auto down = tranTypeOf(db, QStringLiteral("PRICECHANGEDOWN")))
        ledger::saveTranTypeSetup(db, *down, {line(revaluation, QStringLiteral("DR")), line(stock, QStringLiteral("CR"))});

    // The last few weeks' changes of three lines: each 5% dearer than before.
    QSqlQuery q = db.exec(db.dialect().limit(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, COSTPRICE, SELLINGPRICE FROM STOCKMAST "
                                                            "WHERE PRODUCTCODE >= 10 AND COSTPRICE > 0 ORDER BY PRODUCTCODE, PACKSIZE"),
                                             3));
    int weeksAgo = 3;
    QList<PriceChange> changes;
    while (q.next()) {
        PriceChange c;
        c.productCode = q.value(0).toInt();
        c.packSize = Quantity::fromVariant(q.value(1));
        c.newCost = Money::fromVariant(q.value(2));
        c.oldCost = c.newCost->mul(Rate(100)).div(Money(105)).rounded(2);
        c.newSelling = Money::fromVariant(q.value(3));
        c.oldSelling = c.newSelling.mul(Rate(100)).div(Money(105)).rounded(2).toVariant();
        c.userId = 1;
        c.when = QDateTime(Clock::today().addDays(-7 * weeksAgo--), QTime(9, 15));
        changes << c;
    }
    q.finish();
    for (const PriceChange& c : changes) recordPriceChange(db, c);

    const int vat = ledger::ensurePostingAccount(db, QStringLiteral("1450"), QStringLiteral("001"), kCurrentAssets, QStringLiteral("VAT Input"));
    // The past deliveries and the return are written as at their days, when
    // the creditors' period was still open; the period stands as it was
    // once they are in (the trading demo closes it at last month's end and
    // carries what came before into the suppliers' opening balances).
    const QDate lastAgeingDay = SettingsRow::lastAgeingDay(db);
    reference::setLastAgeingDay(db, QDate(1900, 1, 1));
    receiveDemoDeliveries(db, stock, vat);
    addDemoTransferReceipt(db, stock, vat);
    addDemoPurchaseReturn(db, stock, vat);
    reference::setLastAgeingDay(db, lastAgeingDay);
    addClosedStocktake(db);
    addDemoCompounds(db);
    addDemoWriteOffs(db, stock);
    addCycleCounts(db, stock);
    addDemoDespatches(db, stock);
    addDemoMnuOrders(db);
    addDemoMnuOrderIssue(db);

    // Shelf labels: three 64 mm labels a row, eight rows a page, with the
    // price and a drawn barcode of the product's own barcode.
    reference::LabelSettings labels;
    labels.barcodeHeight = Quantity(10);
    labels.barcodeWidth = Quantity(40);
    labels.labelHeight = Quantity(8);
    labels.labelWidth = Quantity(64);
    labels.barcodesPerRow = 3;
    labels.showBarcode = true;
    labels.showPrice = true;
    labels.barcodeOnBarcode = true;
    reference::saveLabelSettings(db, labels);

    // This week's promotion: the snacks 10% off from Monday to Sunday.
    if (const auto snacks = departmentIdByName(db, QStringLiteral("Snacks"))) {
        PromotionRun promotion;
        promotion.choice.departmentId = *snacks;
        promotion.choice.minimumCode = 11;
        promotion.discount = Money(10);
        const QDate today = Clock::today();
        promotion.from = today.addDays(1 - today.dayOfWeek());
        promotion.to = promotion.from.addDays(6);
        promotion.userId = 1;
        promotion.authorisedBy = 1;
        promotion.now = QDateTime(promotion.from, QTime(8, 0));
        runPromotions(db, promotion);
    }
    tx.commit();
}

}  // namespace qm::stock
