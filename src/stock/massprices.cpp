/*
 * Applies one percentage to the prices of a chosen set of stock lines, either selling prices alone
 * or cost and selling prices together. processMassChange takes the form through its checks and the
 * question, then hands a MassRun to runMassChange, which does the writing in one transaction. The
 * count shown in the question and the locked selection share choiceCondition, so both follow the
 * same rule, although stock may change between them. The run works out its prices and refusals
 * before its first write, and posts the journals for changed costs at the end. The remaining
 * functions load the window's settings and look up departments and suppliers.
 */
#include "stock/massprices.h"

#include "catalogue/departments.h"
#include "catalogue/lookups.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "ledger/postingengine.h"
#include "stock/pricechange.h"
#include "stock/stocktables.h"
#include "suppliers/suppliers.h"

#include <QSqlQuery>
#include <QVector>

namespace qm::stock {

namespace {

// A null price raises an error instead of being read as zero, which would have the run store a
// price of 0 for that line.
Money moneyOrNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) throw AppError::invalidUseOfNull();
    return Money::fromVariant(v);
}

// value x (percent + 100) / 100, exactly, to four decimals.
Money timesFactor(Money value, Money percent)
{
    // Ten decimals are carried through the product and the division so that rounding happens once,
    // at the end. For 0.0333 and 5 percent the result is 0.034965, stored as 0.0350.
    const Rate r = value.convert<10>().mul((percent + Money(100)).convert<10>()).div(Rate(100));
    return r.convert<4>(Rounding::HalfAwayFromZero);
}

// A stock line as the run reads it under its lock.
struct ChosenLine {
    catalogue::StockLineKey key;
    Quantity units;
    // Cost and selling price stay as raw values so that a null is still visible later. It is then
    // an error only if the run uses that price: a selling price run does not look at the cost.
    QVariant cost;
    QVariant selling;
    Money vat;
};

}  // namespace

PricingWindowSetup loadPricingWindow(DbConnection& db)
{
    PricingWindowSetup s;
    const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("ROUNDOFFPRICE"), QStringLiteral("DISPENSARYSECTIONID")});
    s.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"));
    s.dispensarySection = setup.integer(QStringLiteral("DISPENSARYSECTIONID"));
    // The factor stays 1 when rounding is off or when there is no CONTROLS row.
    s.roundOffFactor = Money(1);
    if (s.roundOffPrice) {
        const SettingsRow controls = SettingsRow::controls(db, {QStringLiteral("ROUNDOFFACTOR")});
        if (controls.exists()) s.roundOffFactor = controls.money(QStringLiteral("ROUNDOFFACTOR"));
    }
    // The first entry stands for no particular department; in a StockChoice that is department 0.
    // The list leaves out the dispensary section, as the selection for department 0 does.
    s.departments << QStringLiteral("All");
    QSqlQuery q = db.exec(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE %1 ORDER BY DEPTNAME")
                              .arg(catalogue::outsideSection(QStringLiteral("SECTIONID"))),
                          {s.dispensarySection});
    while (q.next()) s.departments << q.value(0).toString();
    return s;
}

// The name is matched as a pattern and may fit several departments; the lowest DEPTID is then
// taken.
std::optional<int> departmentIdByName(DbConnection& db, const QString& name)
{
    const Dialect::Condition c = db.dialect().textMatchesPattern(QStringLiteral("DEPTNAME"), name);
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT DEPTID FROM DEPARTMENTS WHERE ") + c.sql +
                                                        QStringLiteral(" ORDER BY DEPTID"),
                                                    1),
                                 c.binds);
    if (!row) return std::nullopt;
    return row->value(0).toInt();
}

// The code column is compared as text, so what the operator typed need not convert to a number. If
// several suppliers match, the first by code is used.
std::optional<QString> supplierNameByCode(DbConnection& db, const QString& code)
{
    const Dialect::Condition c = db.dialect().textMatchesPattern(db.dialect().integerAsText(QStringLiteral("SUPPLIERCODE")), code);
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE ") + c.sql +
                                                        QStringLiteral(" ORDER BY SUPPLIERCODE"),
                                                    1),
                                 c.binds);
    if (!row) return std::nullopt;
    return row->value(0).toString();
}

bool anySupplierNamed(DbConnection& db, const QString& prefix) { return !catalogue::Suppliers::searchByName(db, prefix).isEmpty(); }

// Accepts any mixture of capitals. An empty code does not count as all suppliers;
// processMassChange refuses it before a selection is made.
bool isAllSuppliers(const QString& supplierCode) { return supplierCode.compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0; }

// The percentage comes first and the step second, so the rounding applies to the final price:
// 10.00 with 5 percent is 10.50, and a step of 1 takes it to 11.00. With no step, or one that is
// not above zero, the price stays at 10.50.
Money movedSellingPrice(Money selling, Money percent, std::optional<Money> step)
{
    Money s = timesFactor(selling, percent);
    if (step && *step > Money()) {
        Money st = *step;
        s = RoundUpToStep(s, st);
    }
    return s;
}

// Costs are not rounded to the price step, only to four decimals.
Money movedCost(Money cost, Money percent) { return timesFactor(cost, percent); }

// Takes the VAT out of a price that includes it: 115 with 15 percent gives 115 x 100 / 115 = 100.
// Multiplying before dividing keeps the quotient's rounding from being magnified.
Money priceBeforeVat(Money selling, Money vatPercent)
{
    const Rate r = selling.convert<10>().mul(Rate(100)).div((vatPercent + Money(100)).convert<10>());
    return r.convert<4>(Rounding::HalfAwayFromZero);
}

// Returns the text after WHERE and appends its values to binds. The placeholders are positional,
// so each piece of text and its value must be added in the same order. The statement around it
// must name STOCKMAST S, PRODUCTS P and DEPARTMENTS D, and have no placeholder of its own unless
// its value is placed to match.
QString choiceCondition(const Dialect& d, const StockChoice& choice, QVariantList& binds)
{
    QString where = QStringLiteral("S.PRODUCTCODE >= ? AND P.DISCONTINUEDON IS NULL");
    binds << choice.minimumCode;
    if (!isAllSuppliers(choice.supplierCode)) {
        const Dialect::Condition c = d.textMatchesPattern(d.integerAsText(QStringLiteral("P.SUPPLIERCODE")), choice.supplierCode);
        where += QStringLiteral(" AND ") + c.sql;
        binds += c.binds;
    }
    // Department 0 means every department outside the dispensary section. A department chosen by
    // its id is taken as it is, without the section test.
    if (choice.departmentId == 0) {
        where += QStringLiteral(" AND ") + catalogue::outsideSection(QStringLiteral("D.SECTIONID"));
        binds << choice.dispensarySection;
    } else {
        where += QStringLiteral(" AND P.DEPTID = ?");
        binds << choice.departmentId;
    }
    return where;
}

namespace {

// The chosen lines, locked in key order, with the VAT percent of their
// product (0 when its code has no row).
QVector<ChosenLine> lockChosenLines(DbConnection& db, const StockChoice& choice)
{
    const Dialect& d = db.dialect();
    QVariantList binds;
    const QString where = choiceCondition(d, choice, binds);
    // The dialect supplies the lock as a hint after the table, as a clause at the end, or both,
    // and it is aimed at the stock lines alone. The fixed order lets two overlapping runs meet at
    // the same line first instead of each holding what the other waits for. TAXCODES is an outer
    // join so that a product without a matching tax code is still repriced.
    const QString sql = QStringLiteral("SELECT S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID, S.QUANTITY, S.COSTPRICE, S.SELLINGPRICE, T.TAXAMOUNT "
                                       "FROM STOCKMAST S%1 INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                                       "INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID LEFT JOIN TAXCODES T ON T.TAXCODE = P.TAXCODE "
                                       "WHERE %2 ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID%3")
                            .arg(d.updateLockHint(), where, d.forUpdateOf(QStringLiteral("S")));
    QVector<ChosenLine> lines;
    QSqlQuery q = db.exec(sql, binds);
    while (q.next()) {
        ChosenLine l;
        l.key = {q.value(0).toInt(), Quantity::fromVariant(q.value(1)), q.value(2).toInt()};
        // A null quantity counts as no stock, so the line is repriced but not revalued.
        l.units = q.value(3).isNull() ? Quantity() : Quantity::fromVariant(q.value(3));
        l.cost = q.value(4);
        l.selling = q.value(5);
        l.vat = q.value(6).isNull() ? Money() : Money::fromVariant(q.value(6));
        lines.append(l);
    }
    return lines;
}

// Gives none both for a missing description and for a null type; the run treats either as a
// refusal.
std::optional<int> tranTypeOf(DbConnection& db, const char* description)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION = ?"), {QLatin1String(description)});
    if (!row || row->value(0).isNull()) return std::nullopt;
    return row->value(0).toInt();
}

}  // namespace

// Works in four steps: lock the lines, work out each change, write prices with their history, post
// the journals. A refusal found in the second step can simply end the transaction, as no price has
// been touched by then.
MassRunOutcome runMassChange(DbConnection& db, const MassRun& run)
{
    const bool costs = run.kind == MassKind::CostPrices;
    return writeDocument(db, [&]() -> MassRunOutcome {
        MassRunOutcome out;
        // The selection joins every stock line: planned, not compiled (see
        // Dialect::withoutCompiledPlans).
        Transaction tx(db, {db.dialect().withoutCompiledPlans()});
        const QVector<ChosenLine> lines = lockChosenLines(db, run.choice);
        if (lines.isEmpty()) {
            out.kind = MassRunOutcome::NothingSelected;
            // Nothing was selected, so the commit only closes the transaction.
            tx.commit();
            return out;
        }

        // The new prices of every line, and for costs what the revaluations
        // need, before anything is written.
        struct Change {
            // One entry for each line, at the same index as in lines. A tranType left at 0 marks a
            // line that needs no journal, and the last loop skips it.
            Money oldSelling, selling, b4, oldCost, cost;
            Money revaluation;
            int tranType = 0;
        };
        QVector<Change> changes(lines.size());
        // Each type is looked up once, when a line first needs it. A run without revaluations
        // therefore does not fail because a price change type is missing.
        std::optional<int> up, down;
        bool upRead = false, downRead = false;
        for (int i = 0; i < lines.size(); ++i) {
            const ChosenLine& l = lines[i];
            Change& c = changes[i];
            c.oldSelling = moneyOrNull(l.selling);
            // This happens in a cost run too: the selling price moves by the same percentage as
            // the cost.
            c.selling = movedSellingPrice(c.oldSelling, run.percent, run.priceStep);
            c.b4 = priceBeforeVat(c.selling, l.vat);
            // A selling price run needs nothing further, so null costs and zero pack sizes do not
            // hold it up.
            if (!costs) continue;
            c.oldCost = moneyOrNull(l.cost);
            c.cost = movedCost(c.oldCost, run.percent);
            // Without stock on hand, or with a cost unchanged after rounding, there is no value to
            // post. A cost of 0.0001 raised by 10 percent is 0.00011 and rounds back to 0.0001.
            // The line still gets its price and history written.
            if (l.units <= Quantity() || c.cost == c.oldCost) continue;
            // The direction comes from the two costs, not from the sign of the percentage: a cost
            // of -10 raised by 10 percent becomes -11, which is a fall.
            const bool raised = c.cost > c.oldCost;
            if (raised && !upRead) {
                up = tranTypeOf(db, "PRICECHANGEUP");
                upRead = true;
            } else if (!raised && !downRead) {
                down = tranTypeOf(db, "PRICECHANGEDOWN");
                downRead = true;
            }
            const std::optional<int> type = raised ? up : down;
            // One line without a type refuses the whole run, so prices and journals cannot part
            // company.
            if (!type) {
                out.kind = MassRunOutcome::MissingTranType;
                tx.commit();  // nothing was written
                return out;
            }
            // Tested only for lines that need a revaluation, as the pack size is used in working
            // that out. The key goes back to the caller for its message.
            if (l.key.packSize.isZero()) {
                out.kind = MassRunOutcome::ZeroPackSize;
                out.refusedLine = l.key;
                tx.commit();  // nothing was written
                return out;
            }
            c.tranType = *type;
            c.revaluation = PriceRules::revaluation(l.units, l.key.packSize, c.oldCost, c.cost);
        }

        const catalogue::StockStamp stamp{run.userId, run.when.date(), run.when.time()};
        for (int i = 0; i < lines.size(); ++i) {
            const ChosenLine& l = lines[i];
            const Change& c = changes[i];
            PriceChange history;
            history.productCode = l.key.productCode;
            history.packSize = l.key.packSize;
            // A selling price run leaves the cost fields unset here and in the stock line's prices
            // below, so neither place is given a cost that the run did not work out.
            if (costs) {
                history.oldCost = c.oldCost;
                history.newCost = c.cost;
            }
            history.oldSelling = c.oldSelling.toVariant();
            history.newSelling = c.selling;
            history.userId = run.userId;
            history.when = run.when;
            // The history row shares the transaction with the price it describes, so neither is
            // kept without the other.
            recordPriceChange(db, history);
            catalogue::StockLinePrices prices;
            if (costs) prices.costPrice = c.cost;
            prices.priceB4Tax = c.b4;
            prices.sellingPrice = c.selling;
            catalogue::setStockLinePrices(db, l.key, prices, QVariant(), stamp);
            ++out.lines;
            // Called while the transaction is still open, with a count that starts at 1 and ends
            // at the total. The journals and the commit come after the last call, so a full count
            // does not yet mean the run is finished.
            if (run.progress) run.progress(i + 1, int(lines.size()));
        }

        // The revaluations last (the counters' row is held for the shortest
        // time): one transaction number for the run, a journal per line.
        if (costs) {
            for (int i = 0; i < lines.size(); ++i) {
                const Change& c = changes[i];
                if (c.tranType == 0) continue;
                // Taken at the first line that needs it and used again for the rest. When no line
                // is revalued the counter is not touched and transNo stays 0.
                if (out.transNo == 0) out.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
                ledger::CostAmounts amounts;
                amounts.goodsCost = c.revaluation;
                ledger::postTranTypeJournal(db, c.tranType, amounts, run.when.date(),
                                            {QStringLiteral("Cost Price Change -"), out.transNo, QStringLiteral("Breakages")});
                ++out.revalued;
            }
        }
        tx.commit();
        return out;
    });
}

QString massPercentCaption(MassKind kind)
{
    return kind == MassKind::CostPrices ? QStringLiteral("Mark Up (%)") : QStringLiteral("MarkUp (%)");
}

// Tells the operator what is wrong before returning none, so callers need no message of their own.
// The limit is tested before the text is parsed, so an oversized figure gets the limit message.
std::optional<Money> checkPercent(const QString& text, const QString& title, MassKind kind)
{
    if (typedBeyondLimit(Figure::MarkUp, text)) {
        msgBox(beyondLimitText(massPercentCaption(kind), Figure::MarkUp), title, MsgIcon::Warning);
        return std::nullopt;
    }
    const auto p = Money::parse(text.trimmed());
    if (!p) {
        msgBox(QStringLiteral("   Markup % must be numeric"), title, MsgIcon::Warning);
        return std::nullopt;
    }
    // At -100 the factor is 0 and every price would become 0; below that prices would turn
    // negative. -99.99 still passes, with a factor of 0.0001.
    if (*p <= Money(-100)) {
        msgBox(QStringLiteral("Percentage must be greater than -100"), QStringLiteral("Mass Price Change Error"), MsgIcon::Warning);
        return std::nullopt;
    }
    return p;
}

// Counts with the same joins that can drop a line from the locking query; the tax code join is
// left out because it cannot exclude one. No locks are requested, so the run may find a different
// number later.
int countChosenLines(DbConnection& db, const StockChoice& choice)
{
    QVariantList binds;
    const QString where = choiceCondition(db.dialect(), choice, binds);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM STOCKMAST S INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                                    "INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID WHERE ") +
                         where,
                     binds)
        .toInt();
}

// Produces text such as "All departments, all suppliers, 5%: 1 stock line". The plural is used for
// every count but 1, so also for 0.
QString choiceScope(int departmentId, const QString& departmentName, const QString& supplierCode, const QString& supplierName,
                    Money percent, int lines)
{
    const QString department = departmentId == 0 ? QStringLiteral("All departments") : QStringLiteral("Department %1").arg(departmentName);
    const QString supplier =
        isAllSuppliers(supplierCode) ? QStringLiteral("all suppliers") : QStringLiteral("supplier %1 (%2)").arg(supplierName, supplierCode);
    return QStringLiteral("%1, %2, %3%: %4 stock line%5").arg(department, supplier, fmt::plain(percent)).arg(lines).arg(lines == 1 ? "" : "s");
}

QString massRunScope(const MassPriceForm& form, Money percent, int lines)
{
    return choiceScope(form.departmentId, form.departmentName, form.supplierCode, form.supplierName, percent, lines);
}

// Each check shows its own message and ends the process, so the result tells the caller how it
// went, not what still has to be shown. Nothing is written until the operator has confirmed.
MassProcessResult processMassChange(DbConnection& db, const MassPriceForm& form, const MassRunContext& context)
{
    const bool costs = form.kind == MassKind::CostPrices;
    const QString title = costs ? QStringLiteral("Mass Cost Price Change") : QStringLiteral("Mass Selling Price Change");
    if (form.supplierCode.isEmpty()) {
        msgBox(costs ? QStringLiteral("No Supplier is selected for Cost Price changes")
                     : QStringLiteral("No Supplier is selected for Selling Price changes"),
               title + QStringLiteral("s"), MsgIcon::Warning);
        return MassProcessResult::Refused;
    }
    const auto percent = checkPercent(form.percent, title + QStringLiteral(" Error"), form.kind);
    if (!percent) return MassProcessResult::Refused;
    MassRun run;
    run.kind = form.kind;
    run.choice.supplierCode = form.supplierCode;
    run.choice.departmentId = form.departmentId;
    run.choice.dispensarySection = context.setup.dispensarySection;
    // The window says what the run will take before it asks, and so does
    // the question, whose default is No: the Enter a scanner sends changes
    // nothing over the shop.
    const QString scope = massRunScope(form, *percent, countChosenLines(db, run.choice));
    if (context.showScope) context.showScope(scope);
    const QString question = costs ? QStringLiteral("Are You Sure You Want To Do A Mass Cost Price Change")
                                   : QStringLiteral("Are You Sure You Want To Do A Mass Selling Price Change");
    // The scope goes into the question as well, because showScope is optional.
    if (!askAsKeysRunOn(question + QStringLiteral("\r") + scope, title)) return MassProcessResult::NotConfirmed;

    run.percent = *percent;
    // The step is set only when rounding is switched on and the factor is above zero; otherwise
    // prices keep their four decimals.
    if (context.setup.roundOffPrice && context.setup.roundOffFactor > Money()) run.priceStep = context.setup.roundOffFactor;
    run.userId = context.userId;
    run.when = context.when;
    // Turns the count into a whole percentage, rounded to nearest: 1 of 3 is (200 + 3) / 6 = 33
    // and 2 of 3 is (400 + 3) / 6 = 67. The 64-bit arithmetic leaves room for the multiplication,
    // and total cannot be 0 because the run reports only from inside its loop over the lines.
    if (context.progress)
        run.progress = [&](int done, int total) { context.progress(int((qint64(done) * 200 + total) / (2 * qint64(total)))); };
    MassRunOutcome out;
    try {
        out = runMassChange(db, run);
    } catch (const AppError& e) {
        // The run's transaction is rolled back: no line changed.
        showStandardError(AppError(e.number(), e.description() + QStringLiteral("\nNo prices were changed.")));
        return MassProcessResult::Failed;
    }
    // Refusals come back as values, not exceptions, and each one returns from here; only Done goes
    // on to the success message.
    switch (out.kind) {
    case MassRunOutcome::NothingSelected:
        msgBox(QStringLiteral("No products under this supplier"), title, MsgIcon::Information);
        return MassProcessResult::NothingSelected;
    case MassRunOutcome::MissingTranType:
        msgBox(QStringLiteral("Invalid transaction type for price changes. Call Helpdesk for assistance\nNo prices were changed."),
               QStringLiteral("Price Changes Error"), MsgIcon::Stop);
        return MassProcessResult::Failed;
    case MassRunOutcome::ZeroPackSize:
        msgBox(QStringLiteral("Product %1 (warehouse %2) has stock in a pack size of 0, so its stock cannot be revalued.\n"
                              "No prices were changed.")
                   .arg(out.refusedLine.productCode)
                   .arg(out.refusedLine.warehouse),
               QStringLiteral("Price Changes Error"), MsgIcon::Stop);
        return MassProcessResult::Failed;
    case MassRunOutcome::Done: break;
    }
    // Shows the percentage as it was typed, not the parsed figure.
    msgBox((costs ? QStringLiteral("Cost Prices Changed by ") : QStringLiteral("Selling Prices Changed by ")) + form.percent +
               QStringLiteral("%"),
           title, MsgIcon::Information);
    return MassProcessResult::Done;
}

}  // namespace qm::stock
