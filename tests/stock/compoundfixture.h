/*
 * Sets up a database holding two ingredients, turns a recipe of them into a saved compound and a
 * production run, and reads back the stock and transaction rows. The result of save() feeds
 * runOf(), which builds the run without touching the database. runOintment() looks up compound 1
 * instead, so a compound must have been saved first. Saves and runs share one user and the fixed
 * day 9 March 2026, independent of the clock.
 */
#pragma once
// A small shop for the compound tests: the manufacturing transaction types
// as delivered, two ingredients with stock lines in warehouse 1 (product 20
// in packs of 10 at 12.00 a pack, product 21 by the unit at 2.00), and
// helpers to build recipes, run them and read back what they wrote.
#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "reference/referenceschema.h"
#include "stock/compounds.h"
#include "stock/manufacture.h"
#include "stock/stockschema.h"
#include "testsupport.h"
#include "tillcash/tillcashschema.h"
#include "transactions/transactionsschema.h"

#include <QSqlQuery>

namespace compoundfixture {

inline QList<qm::SchemaModule> modules()
{
    return {qm::reference::schemaModule(), qm::tillcash::tradingPeriodsSchemaModule(), qm::pos::transactionsSchemaModule(),
            qm::catalogue::schemaModule(), qm::stock::schemaModule()};
}

constexpr int kUser = 4;
constexpr int kA = 20, kB = 21;

inline void product(qm::DbConnection& db, int code, const QString& name)
{
    db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, LOCATIONID, STRENGTH, FORMCODE) VALUES (?, ?, 1, '', '')", {code, name});
}
// One cost fills the cost, pre-tax and selling columns, so product 20 carries 12 in all three.
inline void line(qm::DbConnection& db, int code, int pack, const QString& qty, const QString& cost, int warehouse = 1)
{
    db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {code, pack, warehouse, qty, cost, cost, cost});
}

inline void seed(qm::DbConnection& db)
{
    product(db, kA, QStringLiteral("Aqueous Cream"));
    line(db, kA, 10, "100", "12");
    product(db, kB, QStringLiteral("Salicylic Acid"));
    line(db, kB, 1, "5", "2");
    // Starts the counter well clear of codes 20 and 21, which are inserted above without drawing
    // on it.
    qm::Counters::set(db, "NEXTPRODUCTNO", 5000);
}
inline qm::test::Seed shopSeed() { return {QStringLiteral("compound shop"), seed}; }

inline qm::stock::RecipeLine ingredient(const QString& name, int code, int pack, const QString& qty, const QString& cost)
{
    qm::stock::RecipeLine l;
    l.ingredient = name;
    l.productCode = code;
    l.packSize = qm::Quantity(pack);
    // The parse results are dereferenced unchecked, so callers must pass text that is a valid
    // number. The quantity is in units but the cost is for a whole pack, so the line cost needs
    // the pack size too.
    l.quantity = *qm::Quantity::parse(qty);
    l.cost = *qm::Money::parse(cost);
    l.lineCost = qm::stock::lineCostOf(l.cost, l.quantity, l.packSize);
    return l;
}

// A recipe of the two ingredients: 4 units of A and 2 of B a unit.
inline qm::stock::Recipe ointment()
{
    qm::stock::Recipe r;
    r.name = QStringLiteral("Salicylic Ointment");
    // B runs out first: 100 units of A cover 25 units of ointment at 4 each, but 5 units of B
    // cover two whole ones at 2 each and leave 1.
    r.lines = {ingredient("Aqueous Cream", kA, 10, "4", "12"), ingredient("Salicylic Acid", kB, 1, "2", "2")};
    return r;
}

inline qm::stock::RecipeSaved save(qm::DbConnection& db, const qm::stock::Recipe& r)
{
    return qm::stock::saveRecipe(db, r, kUser, QDate(2026, 3, 9));
}

// The default pack finds B; A is stocked in tens and needs "10".
inline qm::Quantity stockOf(qm::DbConnection& db, int code, const QString& pack = "1", int warehouse = 1)
{
    return qm::Quantity::fromVariant(db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                               {code, pack, warehouse}));
}

inline qm::stock::ProductionRun runOf(const qm::stock::Recipe& r, const qm::stock::RecipeSaved& saved, qm::stock::RunKind kind,
                                      const QString& units)
{
    qm::stock::ProductionRun run;
    run.kind = kind;
    run.units = *qm::Quantity::parse(units);
    // The last four values come from what the save returned, not from the recipe.
    run.compound = {r.name, saved.productCode, saved.packSize, saved.productCost, saved.productSelling};
    run.lines = r.lines;
    run.types = {29, 30};
    run.branchNo = QStringLiteral("1");
    run.userId = kUser;
    run.today = QDate(2026, 3, 9);
    run.time = QTime(10, 15);
    // A test of any other trading day state must replace this callback on the returned run.
    run.tradingDayOpen = [] { return qm::TradingDay::Open; };
    return run;
}

// Runs the ointment as saved (compound 1), as a workstation does from the
// compound it picked.
inline qm::stock::RunResult runOintment(qm::DbConnection& db, qm::stock::RunKind kind, const QString& units)
{
    qm::stock::RecipeSaved saved;
    saved.compoundId = 1;
    // Of the fields runOf() reads from `saved`, only the code is filled in; the pack size and
    // prices keep their defaults. A null result turns into code 0.
    saved.productCode = db.scalar("SELECT COMPOUNDPRODUCTCODE FROM COMPOUNDS WHERE COMPOUNDID = 1 AND COMPOUNDLINENO = 1").toInt();
    return qm::stock::runProduction(db, runOf(ointment(), saved, kind, units));
}

// The rows written, in number order, as
// "transno/docno/line code qty type/tender cost/selling/b4 confirmed/disconfirmed".
inline QStringList rows(qm::DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT TRANSNO, DOCNO, TRANSLINENO, PRODUCTCODE, QUANTITY, TRANTYPE, TENDER_TYPE, COSTPRICE, SELLINGPRICE, "
                          "PRICEB4TAX, CONFIRMEDBY, DISCONFIRMEDBY FROM TRANSACTIONS ORDER BY TRANSNO, TRANSLINENO");
    const auto n = [](const QVariant& v) { return qm::Quantity::fromVariant(v).toString(2); };
    // The first arg() call fills %1 to %9 and leaves %10 to %12 for the second. A null confirmer
    // or disconfirmer becomes empty text, so a row with neither ends in a bare slash.
    while (q.next())
        out << QStringLiteral("%1/%2/%3 %4 %5 %6/%7 %8/%9/%10 %11/%12")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), n(q.value(4)),
                        q.value(5).toString(), q.value(6).toString(), n(q.value(7)), n(q.value(8)))
                   .arg(n(q.value(9)), q.value(10).toString(), q.value(11).toString());
    return out;
}

}  // namespace compoundfixture
