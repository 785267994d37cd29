#include "pharmacy/scriptloader.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/pickedrecord.h"
#include "core/dialect.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "debtors/balancewalk.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptpart.h"
#include "pharmacy/scriptregister.h"
#include "sale/itemdetail.h"
#include "sale/salesscreen.h"

namespace qm::pharmacy {

namespace {

// One row of a script's line query.
struct ScriptRow {
    int productCode = 0;
    QString productName;
    QString mixtureName;
    Quantity quantity;
    Money cost, sellingPrice;
    Money due;       // the part due, to the cent, as the day end charges it and every list and claim reads it
    Money exactDue;  // the part as stored, which shares out the line's cost
    int lineNo = 0;
    std::optional<int> warehouse;
    std::optional<int> taxCode;  // the product's VAT code; none when it names none
    Money taxRate;               // its percent; 0 when the code has no row
};

Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// A product's VAT code and its percent (0 when the code has no row).
struct LineTax {
    std::optional<int> code;
    Money rate;
};

// The tax of a line sold under the mixture product; none when the product
// is not on file.
LineTax mixtureTax(DbConnection& db, int mixtureProdCode)
{
    LineTax t;
    if (auto r = db.firstRowPrepared(QStringLiteral("SELECT P.TAXCODE, X.TAXAMOUNT FROM PRODUCTS P LEFT OUTER JOIN TAXCODES X "
                                                    "ON X.TAXCODE = P.TAXCODE WHERE P.PRODUCTCODE = ?"),
                                     {mixtureProdCode})) {
        t.code = pos::wholeNumberOf(r->value(0));
        t.rate = moneyOf(r->value(1));
    }
    return t;
}

// The script's lines whose part of the kind is not yet paid in full, in line
// order; the amount due is the whole part.
QList<ScriptRow> scriptRows(DbConnection& db, int scriptNo, ScriptMoney kind)
{
    const bool shortfall = kind == ScriptMoney::Shortfall;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT S.PRODUCTCODE, P.PRODUCTNAME, S.MIXTURENAME, S.QUANTITY, S.COSTPRICE, S.SELLINGPRICE, S.SHORTFALL, "
                       "S.SCRIPTLINENO, S.WAREHOUSEID, P.TAXCODE, X.TAXAMOUNT FROM SCRIPT S INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                       "LEFT OUTER JOIN TAXCODES X ON X.TAXCODE = P.TAXCODE WHERE S.SCRIPTNO = ? AND %1 AND %2 AND S.DELETED = 0 ORDER BY S.SCRIPTLINENO, S.INGREDIENTID")
            .arg(due::withParts(QStringLiteral("S.")),
                 shortfall ? QStringLiteral("S.POS_AMOUNTPAID <> S.SHORTFALL")
                           : QStringLiteral("(S.POS_MEDAIDPAID IS NULL OR S.POS_MEDAIDPAID <> (S.SELLINGPRICE - S.SHORTFALL))")),
        {scriptNo});
    QList<ScriptRow> rows;
    while (q.next()) {
        ScriptRow r;
        r.productCode = q.value(0).toInt();
        r.productName = q.value(1).toString();
        r.mixtureName = q.value(2).toString().trimmed();
        r.quantity = q.value(3).isNull() ? Quantity() : Quantity::fromVariant(q.value(3));
        r.cost = moneyOf(q.value(4));
        r.sellingPrice = moneyOf(q.value(5));
        // The part as stored (an empty column gives none) and to the cent.
        const std::optional<Money> price = q.value(5).isNull() ? std::nullopt : std::optional(r.sellingPrice);
        const std::optional<Money> patientsPart = q.value(6).isNull() ? std::nullopt : std::optional(moneyOf(q.value(6)));
        r.exactDue = !patientsPart || (!shortfall && !price) ? Money() : shortfall ? *patientsPart : *price - *patientsPart;
        r.due = linePart(kind, price, patientsPart);
        r.lineNo = q.value(7).toInt();
        r.warehouse = pos::wholeNumberOf(q.value(8));
        r.taxCode = pos::wholeNumberOf(q.value(9));
        r.taxRate = moneyOf(q.value(10));
        rows << r;
    }
    return rows;
}

// The society's debtor account of the script, with its balance as its rows
// make it (as the account chooser shows it), onto the sale; the tendered box
// as the account chooser leaves it. An account without a balance row yet
// (one from an import or the dispensing side) is put on the sale all the
// same, owing nothing: the sale's save makes its row through the balance
// writer as it charges it, as the day end's charge does. Only a society
// without a debtor account leaves the sale's account as it was.
void pickSocietyAccount(DbConnection& db, pos::SalesScreen& sale, int scriptNo)
{
    QSqlQuery q = db.exec(db.dialect().limit(
                              QStringLiteral("SELECT D.ACCOUNTID, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.STREET, D.AREA, D.GLACCOUNTID, D.CREDITLIMIT "
                                             "FROM DEBTORS D "
                                             "WHERE D.ACCOUNTID IN (SELECT ACCOUNTID FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE IN "
                                             "(SELECT MEDICALAIDCODE FROM SCRIPT WHERE SCRIPTNO = ?)) ORDER BY D.ACCOUNTID"),
                              1),
                          {scriptNo});
    pos::SaleState& s = sale.state();
    if (q.next()) {
        pos::SaleParty& p = s.party;
        p.accountId = q.value(0).toInt();
        p.glDebtorAccountId = q.value(6).toInt();
        p.accountNo = q.value(1).toString();
        p.debtorName = q.value(2).toString() + QStringLiteral("  ") + q.value(3).toString();
        p.debtorAddress = q.value(4).toString() + QStringLiteral("    ") + q.value(5).toString();
        const Money creditLimit = moneyOf(q.value(7));
        q.finish();
        const Money balance = debtors::balanceByRows(db, p.accountId);
        p.toSpend = fmt::money(creditLimit - balance);
        p.currentBalance = fmt::plain(balance);
        p.toSpendCaption = QStringLiteral("To Spend");
    }
    s.tenderedEnabled = sale.lineCount() == 0;
}

// The totals area as a script load shows it.
void resetSaleScreenTotals(pos::SalesScreen& sale)
{
    pos::SaleState& s = sale.state();
    s.totals.change = Money();
    s.totals.changeShown = false;
    s.totals.sumShown = true;
    s.totals.discountShown = false;
    s.revmax.clear();
    s.revmaxShown = false;
    s.tenderedTyped = false;
}

void markForex(pos::SalesScreen& sale, int productCode)
{
    if (!sale.state().forexRated && IsForexRatedProduct(productCode)) sale.state().forexRated = true;
}

bool addLine(pos::SalesScreen& sale, const pos::SaleLine& line)
{
    if (sale.addLine(line) != pos::SalesScreen::AddResult::Added) return false;
    return true;
}

// The product a loaded line names, as the line remembers it: the sale
// refuses the line if Process File gives its code to another before it is
// saved.
std::optional<QString> pickedProductOf(DbConnection& db, const pos::SaleLine& line)
{
    return pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), line.productCode);
}

// One sale line per script line; the rows of a mixture's ingredients merge
// into one line with their amounts and costs summed, the rest from the last.
// A line carries the VAT of what it sells: its product's code, or the
// mixture product's for a compounded line, and its price without that VAT.
bool loadDetailed(DbConnection& db, pos::SalesScreen& sale, int scriptNo, const QList<ScriptRow>& rows, bool shortfall)
{
    const int mixtureProdCode = branchSettings(db).mixtureProdCode;
    std::optional<LineTax> mixture;
    for (int i = 0; i < rows.size();) {
        pos::SaleLine line;
        LineTax tax;
        const int lineNo = rows.at(i).lineNo;
        for (; i < rows.size() && rows.at(i).lineNo == lineNo; ++i) {
            const ScriptRow& r = rows.at(i);
            markForex(sale, r.productCode);
            line.productCode = r.mixtureName.isEmpty() ? r.productCode : mixtureProdCode;
            line.description = r.mixtureName.isEmpty() ? r.productName : r.mixtureName;
            line.packSize = r.quantity;
            line.quantity = r.quantity;
            line.price += r.due;
            line.cost += costShare(r.cost, r.exactDue, r.sellingPrice);
            line.warehouse = r.warehouse;
            if (r.mixtureName.isEmpty()) {
                tax = LineTax{r.taxCode, r.taxRate};
            } else {
                if (!mixture) mixture = mixtureTax(db, mixtureProdCode);
                tax = *mixture;
            }
        }
        line.priceExVat = pos::linePriceBeforeVat(line.price, tax.rate);
        line.scriptNo = scriptNo;
        line.vatCode = tax.code;
        line.shortfall = shortfall;
        line.picked = pickedProductOf(db, line);
        if (!addLine(sale, line)) return false;
        sale.state().tenderedEnabled = true;
    }
    return true;
}

// One sale line for the whole script under the mixture product's stock
// line; none (and no message) when the product has no stock line.
bool loadSummary(DbConnection& db, pos::SalesScreen& sale, int scriptNo, const QList<ScriptRow>& rows, bool shortfall)
{
    Money selling, cost, due, exactDue;
    for (const ScriptRow& r : rows) {
        markForex(sale, r.productCode);
        selling += r.sellingPrice;
        cost += r.cost;
        due += r.due;
        exactDue += r.exactDue;
    }
    QSqlQuery q = db.exec(db.dialect().limit(QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, STOCKMAST.PACKSIZE, PRODUCTS.PRODUCTNAME, PRODUCTS.TAXCODE, "
                                                            "STOCKMAST.WAREHOUSEID, TAXCODES.TAXAMOUNT FROM STOCKMAST INNER JOIN PRODUCTS ON "
                                                            "STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE LEFT OUTER JOIN TAXCODES ON "
                                                            "TAXCODES.TAXCODE = PRODUCTS.TAXCODE WHERE STOCKMAST.PRODUCTCODE = ? "
                                                            "ORDER BY STOCKMAST.WAREHOUSEID, STOCKMAST.PACKSIZE"),
                                             1),
                          {branchSettings(db).mixtureProdCode});
    pos::SaleState& s = sale.state();
    if (q.next()) {
        pos::SaleLine line;
        line.productCode = q.value(0).toInt();
        line.description = q.value(2).toString() + QStringLiteral(" [") + QString::number(scriptNo) + QLatin1Char(']');
        line.packSize = q.value(1).isNull() ? Quantity(1) : Quantity::fromVariant(q.value(1));
        // One pack of the mixture product: the line's total is the amount due.
        line.quantity = line.packSize;
        line.price = due;
        line.priceExVat = pos::linePriceBeforeVat(due, moneyOf(q.value(5)));
        line.cost = costShare(cost, exactDue, selling);
        line.scriptNo = scriptNo;
        line.vatCode = pos::wholeNumberOf(q.value(3));
        line.shortfall = shortfall;
        line.warehouse = pos::wholeNumberOf(q.value(4));
        line.picked = pickedProductOf(db, line);
        if (!addLine(sale, line)) return false;
    }
    if (s.party.hasAccountOrLayby()) {
        s.tendered = QStringLiteral("0.00");
        s.tenderedEnabled = false;
    } else {
        s.tenderedEnabled = true;
    }
    return true;
}

}  // namespace

Money costShare(Money cost, Money due, Money sellingPrice)
{
    if (sellingPrice.isZero() || due == sellingPrice) return cost;
    return cost.mul(due).div(sellingPrice);
}

LoadOutcome LoadChosenScripts(DbConnection& db, pos::SalesScreen& sale, const QList<std::optional<int>>& rows, const ScriptLoadOptions& o)
{
    const bool shortfall = o.kind == ScriptMoney::Shortfall;
    pos::SaleState& s = sale.state();
    if (!shortfall) s.isMedAidSale = true;
    bool accountPicked = false;
    try {
        for (int r = 0; r < rows.size(); ++r) {
            if (const std::optional<int> n = rows.at(r)) {
                if (AddScriptToSale(db, *n, shortfall) == ClaimResult::Claimed) {
                    if (!accountPicked && !shortfall && o.autoPickMedAidAccount) {
                        accountPicked = true;
                        pickSocietyAccount(db, sale, *n);
                    }
                    const bool detailed = IsDetailedScriptSale();
                    const QList<ScriptRow> lines = scriptRows(db, *n, o.kind);
                    if (lines.isEmpty()) {
                        msgBox(QStringLiteral("Either Script is already paid up, or the Script does not exist."), QStringLiteral("Script Error"),
                               MsgIcon::Warning);
                    } else {
                        resetSaleScreenTotals(sale);
                        const bool loaded = detailed ? loadDetailed(db, sale, *n, lines, shortfall) : loadSummary(db, sale, *n, lines, shortfall);
                        if (!loaded) return LoadOutcome::Failed;
                        if (detailed && o.hideProgress) o.hideProgress();
                        sale.pole().message(pos::PoleDisplay::totalText(s.totals.sum), false);
                    }
                }
            }
            if (o.showProgress) o.showProgress(int(rows.size()), r + 1, QStringLiteral("Loading Scripts"));
        }
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        emit sale.changed();
        return LoadOutcome::Failed;
    }
    emit sale.changed();
    return LoadOutcome::Finished;
}

}  // namespace qm::pharmacy
