// The mass selling and cost price changes and the sales promotions: which
// stock lines a choice takes, the new prices with the price step, the cost
// run's revaluation, the refusals, a failure half-way (nothing changed), and
// the promotion rows the till reads.
#include "catalogue/lookups.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "pricefixture.h"
#include "stock/massprices.h"
#include "stock/promotions.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_massprices {

using namespace qm;
using namespace qm::stock;
using namespace pricefixture;

// The text must parse, as the optional is dereferenced without a check. It is meant for amounts
// the tests write out themselves.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

// Products of the choice tests: code, department, supplier, discontinued.
// Department 5 and 7 lie in the front shop, 6 in the dispensary (section 2).
struct Product {
    // The order of the four fields matters: the tests fill them by position, as in {10, 5, 1,
    // false}.
    int code;
    int dept;
    int supplier;
    bool discontinued;
};
// The first row is the plain case, and the others depart from it in what their notes name, so a
// filter that stops working shows up in choice() as a particular code too many.
const Product kProducts[] = {
    {10, 5, 1, false},   // an ordinary product of supplier 1
    {11, 6, 1, false},   // a dispensary product of supplier 1
    {12, 5, 1, true},    // discontinued
    {5, 5, 1, false},    // a system code
    {13, 7, 12, false},  // supplier 12 (matched by "1%")
    {14, 5, 2, false},   // supplier 2
};

// One test's shop, thrown away with the test. Members are built in the order they are declared, so
// the session is reset before the database environment is set up, and both are ready when the
// constructor body edits the session and seeds the tables.
struct Env {
    // A type whose constructor does nothing but make the call. A call in Env's constructor body
    // would come too late, after TestEnv has been built.
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    // One fixed moment per test. The history date in prices() and the accounting period in
    // costRevaluation() are checked against it, not against a second reading of the clock.
    const QDateTime when{Clock::today(), QTime(10, 30)};
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        seed(db());
        // This is an UPDATE, so it needs the SETUP row to be there after seed(). lookUps() reads
        // the 2 back through loadPricingWindow(), and run() gives the same section to the engine.
        db().execute("UPDATE SETUP SET DISPENSARYSECTIONID = 2");
        // The name is the one that "S%" finds in lookUps(), and the section is not the
        // dispensary's, so a run over all departments takes this department's lines.
        db().execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (7, 'Snacks', 1)");
        // Codes 1 and 12 begin with the same digit and 2 does not, so the pattern "1%" has two
        // suppliers to find and one to leave out.
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Acme'), (2, 'Bolt'), (12, 'Crest')");
    }
    // Supplier and department must exist in the shop for the choices to make sense; the tax code
    // need not, and prices() passes one without a row on purpose.
    void addProduct(const Product& p, int taxCode = 1)
    {
        // A product still on sale gets a null that carries the date type, so the parameter is
        // bound as a date in both cases and DISCONTINUEDON becomes NULL.
        db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, DEPTID, SUPPLIERCODE, TAXCODE, MARKUP, DISCONTINUEDON) "
                     "VALUES (?, ?, ?, ?, ?, 25, ?)",
                     {p.code, QStringLiteral("Product %1").arg(p.code), p.dept, p.supplier, taxCode,
                      p.discontinued ? QVariant(QDate(2025, 1, 1)) : QVariant(QMetaType(QMetaType::QDate))});
    }
    // The defaults take the whole shop: supplier "ALL" and department 0, which stands for all
    // departments. The price step and the progress callback stay at their own defaults, and a test
    // that needs them sets them on the returned run.
    MassRun run(MassKind kind, const char* percent, const QString& supplier = "ALL", int dept = 0)
    {
        MassRun r;
        r.kind = kind;
        r.choice.supplierCode = supplier;
        r.choice.departmentId = dept;
        r.choice.dispensarySection = 2;
        r.percent = m(percent);
        // The user that prices() expects to find again, both on the changed stock line and in its
        // history row.
        r.userId = 4;
        r.when = when;
        return r;
    }
    // Gives quantity, cost, price before tax and selling price as one text, so two states of a
    // line compare as strings. It looks up by product code alone and dereferences the row, so the
    // product needs a line, and tests that use it keep to one line per product.
    QString lineRow(int code)
    {
        const auto r = db().firstRow("SELECT QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {code});
        return QStringLiteral("%1 %2 %3 %4")
            .arg(Quantity::fromVariant(r->value(0)).toString(), Money::fromVariant(r->value(1)).toString(),
                 Money::fromVariant(r->value(2)).toString(), Money::fromVariant(r->value(3)).toString());
    }
    // A snapshot of the stock lines in a fixed order. nothingChanged() takes one before and one
    // after the run and compares the two lists.
    QStringList allLines()
    {
        QStringList out;
        QSqlQuery q = db().exec("SELECT PRODUCTCODE FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
        // The codes are read to the end before lineRow() sends its own queries, so these do not
        // run in the middle of fetching from the first one.
        QList<int> codes;
        while (q.next()) codes << q.value(0).toInt();
        for (int c : codes) out << lineRow(c);
        return out;
    }
    int count(const char* sql) { return db().scalar(sql).toInt(); }
};

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// _data where there is one. The tests that use a database build their own Env, so no row sees the
// prices or messages another one left.
class TstMassPrices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Which lines each of the four choices takes: never a discontinued
    // product or a system code; over all departments never the dispensary,
    // a department by name whatever its section; the supplier code typed as
    // a LIKE pattern against the code as text.
    void choice_data()
    {
        // An empty list under "changed" also tells choice() to expect the outcome NothingSelected
        // instead of Done.
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<int>("dept");
        QTest::addColumn<QList<int>>("changed");
        // Of the six products, 11 drops out as dispensary stock, 12 as discontinued and 5 as a
        // system code, which leaves 10, 13 and 14.
        QTest::newRow("all suppliers, all departments") << "ALL" << 0 << QList<int>{10, 13, 14};
        QTest::newRow("'all' in lower case") << "all" << 0 << QList<int>{10, 13, 14};
        QTest::newRow("all suppliers, the dispensary by name") << "ALL" << 6 << QList<int>{11};
        // Products 12 and 5 lie in department 5 too, but naming the department does not bring back
        // a discontinued product or a system code.
        QTest::newRow("all suppliers, one department") << "ALL" << 5 << QList<int>{10, 14};
        QTest::newRow("a supplier, all departments") << "1" << 0 << QList<int>{10};
        // The pattern fits the codes "1" and "12". Product 11 has supplier 1 as well, but stays
        // out because the run is over all departments.
        QTest::newRow("a supplier pattern, all departments") << "1%" << 0 << QList<int>{10, 13};
        QTest::newRow("a supplier in the dispensary") << "1" << 6 << QList<int>{11};
        QTest::newRow("a supplier in one department") << "2" << 5 << QList<int>{14};
        QTest::newRow("a supplier with no products") << "99" << 0 << QList<int>{};
        // The quote neither ends a string in the SQL nor matches a code, so the run finds nothing
        // instead of failing.
        QTest::newRow("an apostrophe is only text") << "1'" << 0 << QList<int>{};
    }
    void choice()
    {
        QFETCH(QString, supplier);
        QFETCH(int, dept);
        QFETCH(QList<int>, changed);
        // Both kinds must take the same lines. Each gets a new Env, since the first run would
        // already have moved the prices that the second one is checked against.
        for (MassKind kind : {MassKind::SellingPrices, MassKind::CostPrices}) {
            Env e;
            for (const Product& p : kProducts) {
                e.addProduct(p);
                // With quantity 0 the cost run has nothing to revalue, so this test depends on the
                // choice of lines alone.
                line(e.db(), p.code, 1, "0", "10", "20");
            }
            const MassRunOutcome out = runMassChange(e.db(), e.run(kind, "10", supplier, dept));
            QCOMPARE(out.kind, changed.isEmpty() ? MassRunOutcome::NothingSelected : MassRunOutcome::Done);
            QCOMPARE(out.lines, changed.size());
            // Goes through the products not chosen as well: a line taken by mistake fails here
            // even if the count of lines happens to agree.
            for (const Product& p : kProducts) {
                const bool moved = changed.contains(p.code);
                const Money selling = Money::fromVariant(e.db().scalar("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {p.code}));
                // Both kinds end at 20 x 1.10 = 22, because a cost run moves the selling price by
                // the same factor as the cost.
                QCOMPARE(selling, moved ? Money(22) : Money(20));
                // One history row shows that the line was changed once; a choice that met the same
                // line twice would leave two.
                QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRICEHISTORY WHERE PRODUCTCODE = ?", {p.code}).toInt(), moved ? 1 : 0);
            }
        }
    }

    // The look-ups behind the choice boxes.
    void lookUps()
    {
        Env e;
        // The name is matched without regard to case. The fallback 0 is no department's number
        // here, so a failed look-up cannot pass.
        QCOMPARE(departmentIdByName(e.db(), "toiletries").value_or(0), 5);
        QCOMPARE(departmentIdByName(e.db(), "S%").value_or(0), 7);
        // "All" is an entry of the choice box and not a department, so the look-up has no number
        // for it.
        QVERIFY(!departmentIdByName(e.db(), "All"));
        QVERIFY(!departmentIdByName(e.db(), "Toi'"));
        QCOMPARE(supplierNameByCode(e.db(), "12").value_or(""), QStringLiteral("Crest"));
        // The pattern fits suppliers 1 and 12, and the answer is the name of the first.
        QCOMPARE(supplierNameByCode(e.db(), "1%").value_or(""), QStringLiteral("Acme"));
        QVERIFY(!supplierNameByCode(e.db(), "3"));
        const PricingWindowSetup s = loadPricingWindow(e.db());
        // "All" stands first and the departments follow by name, not by number: Snacks is 7 and
        // Toiletries 5. Department 6 of the dispensary is not offered in the list.
        QCOMPARE(s.departments, (QStringList{"All", "Snacks", "Toiletries"}));
        QCOMPARE(s.dispensarySection, 2);
    }

    // New prices: the percentage, then up to the price step; the price
    // before VAT from the new selling price (a product whose tax code has no
    // row takes VAT 0).
    void prices_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("step");  // empty: rounding off
        QTest::addColumn<int>("taxCode");
        QTest::addColumn<QString>("newSelling");
        QTest::addColumn<QString>("b4");
        // 4.50 x 1.10 = 4.95, which goes up to the next multiple of 0.50. The price before tax
        // comes from the rounded price: 5.00 / 1.15 = 4.3478.
        QTest::newRow("+10% at step 0.50: 4.95 up to 5.00") << "4.50" << "10" << "0.5" << 1 << "5.00" << "4.3478";
        // 4.50 is already a multiple of 0.50, and rounding up must not carry it on to 5.00.
        QTest::newRow("0% at step 0.50 stays") << "4.50" << "0" << "0.5" << 1 << "4.50" << "3.913";
        QTest::newRow("-10% without a step") << "100" << "-10" << "" << 1 << "90" << "78.2609";
        // The step rounds up on a reduction too, so here it takes back the whole cut. The line
        // still counts as changed and gets its history row, with 4.50 as both old and new price.
        QTest::newRow("-10% at step 0.50: 4.05 up to 4.50") << "4.50" << "-10" << "0.5" << 1 << "4.50" << "3.913";
        QTest::newRow("zero-rated") << "10" << "10" << "" << 2 << "11" << "11";
        QTest::newRow("tax code without a row: VAT 0") << "10" << "10" << "" << 9 << "11" << "11";
        // 3.33 x 1.125 = 3.74625, exactly half-way at the fourth decimal, and it goes up to
        // 3.7463. Promotion prices treat a half differently, as promotionPrices_data() shows.
        QTest::newRow("to four decimals") << "3.33" << "12.5" << "" << 2 << "3.7463" << "3.7463";
    }
    void prices()
    {
        QFETCH(QString, selling);
        QFETCH(QString, percent);
        QFETCH(QString, step);
        QFETCH(int, taxCode);
        QFETCH(QString, newSelling);
        QFETCH(QString, b4);
        Env e;
        e.addProduct({10, 5, 1, false}, taxCode);
        line(e.db(), 10, 1, "5", "1", selling);
        MassRun r = e.run(MassKind::SellingPrices, percent.toLatin1().constData());
        // An empty text leaves the run's step as it was made, which means no rounding.
        if (!step.isEmpty()) r.priceStep = *Money::parse(step);
        QCOMPARE(runMassChange(e.db(), r).kind, MassRunOutcome::Done);
        // The query needs no WHERE, as the line added above is the only one in the table.
        const auto row = e.db().firstRow("SELECT SELLINGPRICE, PRICEB4TAX, COSTPRICE, QUANTITY, USERID, TIMETRANS, TTIME FROM STOCKMAST");
        QCOMPARE(Money::fromVariant(row->value(0)), *Money::parse(newSelling));
        QCOMPARE(Money::fromVariant(row->value(1)), *Money::parse(b4));
        QCOMPARE(Money::fromVariant(row->value(2)), Money(1));  // the cost stays
        QCOMPARE(Quantity::fromVariant(row->value(3)), Quantity(5));
        QCOMPARE(row->value(4).toInt(), 4);
        // The history row: old and new selling price, the defaults elsewhere.
        const auto h = e.db().firstRow("SELECT OLDSELLING, NEWSELLING, OLDCOST, NEWCOST, AUTHORIZEDBY, AUTHORIZERTWO, USERID, TIMETRANS "
                                       "FROM PRICEHISTORY");
        QCOMPARE(Money::fromVariant(h->value(0)), *Money::parse(selling));
        QCOMPARE(Money::fromVariant(h->value(1)), *Money::parse(newSelling));
        // A selling price run leaves both cost columns NULL, so its history rows can be told from
        // those of a cost run.
        QVERIFY(h->value(2).isNull() && h->value(3).isNull());
        QCOMPARE(h->value(4).toInt(), 0);
        QCOMPARE(h->value(5).toInt(), 0);
        QCOMPARE(h->value(6).toInt(), 4);
        QCOMPARE(h->value(7).toDate(), e.when.date());
        // Stock is valued at cost, and this run leaves the cost alone, so there is nothing to post
        // although the line has 5 units.
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
    }

    // The cost run: cost and selling price by the factor, and each line with
    // stock revalued on its own quantity (units / pack size x the change),
    // its journal on the 'PRICECHANGEUP' or 'PRICECHANGEDOWN' setup, all the
    // run's journals under one transaction number, in the period of the day.
    void costRevaluation_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("newCost");
        QTest::addColumn<QString>("type");
        // 24 units at pack size 12 are 2 packs, and the cost of a pack goes from 10 to 11, so each
        // stocked line gains 2 x 1.00 = 2.00.
        QTest::newRow("raised by 10%: 2.00 up") << "10" << "11" << "PRICECHANGEUP";
        // The amount is again a positive 2.00. The direction shows in the transaction type and in
        // which account is debited, not in a minus sign.
        QTest::newRow("lowered by 10%: 2.00 down") << "-10" << "9" << "PRICECHANGEDOWN";
    }
    void costRevaluation()
    {
        QFETCH(QString, percent);
        QFETCH(QString, newCost);
        QFETCH(QString, type);
        Env e;
        e.addProduct({10, 5, 1, false});
        e.addProduct({13, 7, 12, false});
        e.addProduct({14, 5, 2, false});
        line(e.db(), 10, 12, "24", "10.00", "20");
        line(e.db(), 13, 12, "24", "10.00", "20");
        line(e.db(), 14, 1, "0", "10.00", "20");   // no stock: no journal
        const MassRunOutcome out = runMassChange(e.db(), e.run(MassKind::CostPrices, percent.toLatin1().constData()));
        QCOMPARE(out.kind, MassRunOutcome::Done);
        QCOMPARE(out.lines, 3);
        // All three lines change their prices, but the one without stock has no value to adjust,
        // so "revalued" is one less than "lines".
        QCOMPARE(out.revalued, 2);
        QVERIFY(out.transNo > 0);
        for (int code : {10, 13, 14}) {
            const auto r = e.db().firstRow("SELECT COSTPRICE, SELLINGPRICE, QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?", {code});
            QCOMPARE(Money::fromVariant(r->value(0)), *Money::parse(newCost));
            // The selling price keeps its ratio to the cost: 20 x 11 / 10 = 22 when raised and 20
            // x 9 / 10 = 18 when lowered.
            QCOMPARE(Money::fromVariant(r->value(1)), Money(20) * *Money::parse(newCost) / Money(10));
            QCOMPARE(Quantity::fromVariant(r->value(2)), code == 14 ? Quantity() : Quantity(24));
        }
        const auto h = e.db().firstRow("SELECT OLDCOST, NEWCOST FROM PRICEHISTORY WHERE PRODUCTCODE = 10");
        QCOMPARE(Money::fromVariant(h->value(0)), Money(10));
        QCOMPARE(Money::fromVariant(h->value(1)), *Money::parse(newCost));
        const bool up = type == "PRICECHANGEUP";
        const int period = ledger::GetAccPeriodID(e.db(), e.when.date());
        // Checked first, so that the comparison of periods further down rests on a period that was
        // really found.
        QVERIFY(period > 0);
        QSqlQuery q = e.db().exec("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, TRANSNO, PERIODID, JOURNALID FROM ACC_GLTRANSACTIONS "
                                  "ORDER BY JOURNALID, JOURNAL_LINENO");
        int rows = 0;
        QSet<qint64> journals;
        while (q.next()) {
            const bool stockSide = q.value(0).toInt() == kStockAccount;
            const Money dr = Money::fromVariant(q.value(1)), cr = Money::fromVariant(q.value(2));
            // When costs rise, the stock account is debited and the other account credited; when
            // they fall, the two change places. The comparison with "up" covers all four cases: it
            // is true for stock when rising and for the other account when falling, and there the
            // debit holds the 2.00.
            QCOMPARE(stockSide == up ? dr : cr, Money(2));
            // The opposite side of the same entry must be zero, so no entry carries both a debit
            // and a credit.
            QCOMPARE(stockSide == up ? cr : dr, Money());
            // The run's number is part of the reference, so a run with number 17 would give "Cost
            // Price Change -17".
            QCOMPARE(q.value(3).toString(), QStringLiteral("Cost Price Change -%1").arg(out.transNo));
            QCOMPARE(q.value(4).toString(), QStringLiteral("Breakages"));
            QCOMPARE(q.value(5).toLongLong(), out.transNo);
            QCOMPARE(q.value(6).toInt(), period);
            journals << q.value(7).toLongLong();
            ++rows;
        }
        // Two stocked lines with a debit and a credit entry each. Without this count the loop
        // above would also pass on an empty ledger.
        QCOMPARE(rows, 4);
        QCOMPARE(journals.size(), 2);  // one journal per line
    }

    // Refusals and failures change nothing: a missing transaction type, a
    // stocked line of pack size 0 (named), a selling price that is empty, a
    // failure half-way through the lines.
    void nothingChanged_data()
    {
        // The kind is the expected outcome as a number, or -1 where runMassChange() has to throw
        // an AppError instead of returning.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("no PRICECHANGEUP type") << "type" << int(MassRunOutcome::MissingTranType);
        QTest::newRow("pack size 0 with stock") << "pack" << int(MassRunOutcome::ZeroPackSize);
        QTest::newRow("empty selling price") << "null" << -1;
        QTest::newRow("failure half-way") << "halfway" << -1;
        QTest::newRow("journal failure") << "journal" << -1;
    }
    void nothingChanged()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        Env e;
        for (int code : {10, 13, 14}) e.addProduct({code, 5, 1, false});
        line(e.db(), 10, 1, "24", "10.00", "20");
        // The revaluation divides the units by the pack size, so a line with stock and pack size 0
        // has no value that could be worked out.
        line(e.db(), 13, fault == "pack" ? 0 : 1, "24", "10.00", "20");
        line(e.db(), 14, 1, "24", "10.00", "20");
        // The engine finds the transaction type by its description, so renaming the row is enough
        // to make it missing.
        if (fault == "type") e.db().execute("UPDATE TRANTYPE SET DESCRIPTION = 'GONE' WHERE DESCRIPTION = 'PRICECHANGEUP'");
        if (fault == "null") e.db().execute("UPDATE STOCKMAST SET SELLINGPRICE = NULL WHERE PRODUCTCODE = 14");
        // With the table out of the way the journal cannot be written, and price changes of the
        // same run must not remain without it.
        if (fault == "journal") e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        // Taken after the fault is planted, so that the NULL price or the pack size 0 belongs to
        // the state the run has to leave behind.
        const QStringList before = e.allLines();
        MassRun r = e.run(MassKind::CostPrices, "10");
        if (fault == "halfway")
            r.progress = [](int done, int) {
                // The callback is told how many lines are done. Throwing at the second of three
                // leaves the engine with work already written that it has to undo.
                if (done == 2) throw AppError(3021, QStringLiteral("injected"));
            };
        bool threw = false;
        try {
            const MassRunOutcome out = runMassChange(e.db(), r);
            QCOMPARE(int(out.kind), kind);
            // The refusal names the line by its whole key, pack size 0 included, so that the user
            // can find it.
            if (fault == "pack") QVERIFY(out.refusedLine == (catalogue::StockLineKey{13, Quantity(0), 1}));
        } catch (const AppError&) {
            threw = true;
        }
        // The table gets its name back before the checks, because the last one counts its rows.
        if (fault == "journal") e.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        // Holds in both directions: a row with -1 must have thrown, and a row with an outcome must
        // not.
        QCOMPARE(threw, kind == -1);
        QCOMPARE(e.allLines(), before);
        QCOMPARE(e.count("SELECT COUNT(*) FROM PRICEHISTORY"), 0);
        QCOMPARE(e.count("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS"), 0);
    }

    // The window's Process: its refusals and messages, in order.
    void process_data()
    {
        // Kind 0 is a selling price run and 1 a cost price run. The texts and titles list all the
        // boxes shown, in order, so a box too many fails as surely as a missing one.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("result");
        // The question names what the run takes.
        const QString q = "Are You Sure You Want To Do A Mass Selling Price Change\rAll departments, all suppliers, 10%: 1 stock line";
        QTest::newRow("no supplier") << 0 << "" << "10" << true << QStringList{"No Supplier is selected for Selling Price changes"}
                                     << QStringList{"Mass Selling Price Changes"} << int(MassProcessResult::Refused);
        // Texts are compared exactly, with the three leading spaces of this message.
        QTest::newRow("not numeric") << 0 << "ALL" << "ten" << true << QStringList{"   Markup % must be numeric"}
                                     << QStringList{"Mass Selling Price Change Error"} << int(MassProcessResult::Refused);
        // At -100% the factor would be 0 and would wipe out the prices. No later change by
        // percentage could bring them back, since 0 times any factor stays 0.
        QTest::newRow("-100% refused") << 0 << "ALL" << "-100" << true << QStringList{"Percentage must be greater than -100"}
                                       << QStringList{"Mass Price Change Error"} << int(MassProcessResult::Refused);
        // A scan in the box is no mark-up (once "6 Overflow" and no prices
        // changed): refused in the box's words before the question.
        QTest::newRow("a scan as the mark-up") << 0 << "ALL" << "2000000000268" << true << QStringList{"MarkUp (%) must not be above 999.99"}
                                               << QStringList{"Mass Selling Price Change Error"} << int(MassProcessResult::Refused);
        // A number of 26 digits still gets the message about the range and not the one about
        // numeric input. The two kinds spell the word differently, "MarkUp" for selling prices and
        // "Mark Up" for costs.
        QTest::newRow("costs: a scan as the mark-up") << 1 << "ALL" << "20000000002686001234567890" << true
                                                      << QStringList{"Mark Up (%) must not be above 999.99"}
                                                      << QStringList{"Mass Cost Price Change Error"} << int(MassProcessResult::Refused);
        QTest::newRow("answered No") << 0 << "ALL" << "10" << false << QStringList{q} << QStringList{"Mass Selling Price Change"}
                                     << int(MassProcessResult::NotConfirmed);
        // The question is put even when it counts 0 lines, and the refusal follows the Yes. There
        // is no supplier 99, so the name is empty and two spaces stand before the code.
        QTest::newRow("nothing chosen") << 0 << "99" << "10" << true
                                        << QStringList{"Are You Sure You Want To Do A Mass Selling Price Change\rAll departments, supplier  (99), 10%: 0 stock lines",
                                                       "No products under this supplier"}
                                        << QStringList{"Mass Selling Price Change", "Mass Selling Price Change"}
                                        << int(MassProcessResult::NothingSelected);
        // The question shows the percentage as a number, 10%, while the closing message repeats
        // the text as it was typed, 10.0%.
        QTest::newRow("done") << 0 << "ALL" << "10.0" << true << QStringList{q, "Selling Prices Changed by 10.0%"}
                              << QStringList{"Mass Selling Price Change", "Mass Selling Price Change"} << int(MassProcessResult::Done);
        QTest::newRow("costs done") << 1 << "all" << "-5" << true
                                    << QStringList{"Are You Sure You Want To Do A Mass Cost Price Change\rAll departments, all suppliers, -5%: 1 stock line",
                                                   "Cost Prices Changed by -5%"}
                                    << QStringList{"Mass Cost Price Change", "Mass Cost Price Change"} << int(MassProcessResult::Done);
        QTest::newRow("costs: no supplier") << 1 << "" << "10" << true << QStringList{"No Supplier is selected for Cost Price changes"}
                                            << QStringList{"Mass Cost Price Changes"} << int(MassProcessResult::Refused);
    }
    void process()
    {
        QFETCH(int, kind);
        QFETCH(QString, supplier);
        QFETCH(QString, percent);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, titles);
        QFETCH(int, result);
        Env e;
        e.addProduct({10, 5, 1, false});
        line(e.db(), 10, 1, "24", "10.00", "20");
        // The answer is set before the call, since the question comes up inside
        // processMassChange(). Rows refused earlier do not use it.
        e.env.messages().answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        MassPriceForm f;
        f.kind = kind ? MassKind::CostPrices : MassKind::SellingPrices;
        f.supplierCode = supplier;
        f.percent = percent;
        MassRunContext c;
        c.userId = 4;
        c.when = e.when;
        c.setup = loadPricingWindow(e.db());
        QList<int> bar;
        // The window's callback gets a percentage, unlike the engine's, which gets lines done and
        // a second number. With a single stock line the bar therefore goes to 100 in one step.
        c.progress = [&](int p) { bar << p; };
        QCOMPARE(int(processMassChange(e.db(), f, c)), result);
        QCOMPARE(e.env.messages().texts(), texts);
        QCOMPARE(e.env.messages().titles(), titles);
        // A run over the shop is asked about with No as the default, and a
        // letter typed on answers nothing.
        for (const Message& box : e.env.messages().boxes)
            if (box.buttons == MsgButtons::YesNo) {
                // Buttons count from 0, so 1 is the No of a Yes/No box.
                QCOMPARE(box.defaultButton, 1);
                QVERIFY(box.keysRunOn);
            }
        // The shop has one line, so a finished run leaves one history row and the other results
        // leave none.
        QCOMPARE(e.count("SELECT COUNT(*) FROM PRICEHISTORY"), result == int(MassProcessResult::Done) ? 1 : 0);
        if (result == int(MassProcessResult::Done)) QCOMPARE(bar, QList<int>{100});
    }

    // A failure during the run says that nothing changed.
    void processFailure()
    {
        Env e;
        e.addProduct({10, 5, 1, false});
        line(e.db(), 10, 1, "24", "10.00", "20");
        // The same fault as the "type" row of nothingChanged(), this time seen from the window:
        // the engine's outcome has to become a message and the result Failed.
        e.db().execute("UPDATE TRANTYPE SET DESCRIPTION = 'GONE' WHERE DESCRIPTION = 'PRICECHANGEUP'");
        e.env.messages().answer(MsgAnswer::Yes);
        MassPriceForm f;
        f.kind = MassKind::CostPrices;
        f.supplierCode = "ALL";
        f.percent = "10";
        // The setup and the progress callback are left at their defaults, so the window code has
        // to manage without a progress bar.
        MassRunContext c;
        c.when = e.when;
        QCOMPARE(processMassChange(e.db(), f, c), MassProcessResult::Failed);
        // The last text is checked because the question to the user comes before it.
        QCOMPARE(e.env.messages().texts().last(),
                 QStringLiteral("Invalid transaction type for price changes. Call Helpdesk for assistance\nNo prices were changed."));
        QCOMPARE(e.env.messages().titles().last(), QStringLiteral("Price Changes Error"));
        QCOMPARE(e.count("SELECT COUNT(*) FROM PRICEHISTORY"), 0);
    }

    // The promotion price: less the discount, to two decimals, a half to
    // the even digit.
    void promotionPrices_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("price");
        // 10.05 x 0.50 = 5.025 is exactly half-way, and 2 is already even, so the price goes down.
        QTest::newRow("5.025 to 5.02") << "10.05" << "50" << "5.02";
        // 5.075 is half-way as well, but 7 is odd, so this one goes up to 8. Together with the row
        // above it rules out both plain rounding up and cutting off.
        QTest::newRow("5.075 to 5.08") << "10.15" << "50" << "5.08";
        QTest::newRow("10% off 4.99: 4.491") << "4.99" << "10" << "4.49";
        QTest::newRow("no discount") << "7.77" << "0" << "7.77";
        // 100 is still within the allowed discounts and gives a price of zero.
        QTest::newRow("all off") << "7.77" << "100" << "0";
    }
    void promotionPrices()
    {
        QFETCH(QString, selling);
        QFETCH(QString, discount);
        QFETCH(QString, price);
        // A plain calculation on two amounts, so this test needs no Env.
        QCOMPARE(promotionPrice(*Money::parse(selling), *Money::parse(discount)), *Money::parse(price));
    }

    // The promotion run: its refusals, the authorisation, and the rows the
    // till then reads today: the chosen days without a time, the
    // authoriser, one row per stock line priced from the product's first
    // line, code 10 never; a later run wins where they overlap.
    void promotionRun()
    {
        Env e;
        for (int code : {10, 11, 13, 14}) e.addProduct({code, code == 11 ? 6 : 5, 1, false});
        line(e.db(), 10, 1, "5", "1", "10.00");
        line(e.db(), 11, 1, "5", "1", "10.00");
        line(e.db(), 13, 1, "5", "1", "10.05");
        // Its own price of 12.00 must not appear in the promotion: both rows of product 13 start
        // from the 10.05 of the first line.
        line(e.db(), 13, 1, "5", "1", "12.00", 2);  // a second warehouse
        line(e.db(), 14, 1, "5", "1", "20.00");
        const QDate today = Clock::today();
        PromotionForm f;
        f.supplierCode = "ALL";
        f.discount = "50";
        f.from = today;
        f.to = today.addDays(6);
        PromotionContext c;
        c.userId = 4;
        // A time with odd minutes and seconds, so the checks can tell the run's time stamp from
        // the start and end days, which are stored at midnight.
        c.now = QDateTime(today, QTime(9, 41, 7));
        c.dispensarySection = 2;
        int asked = 0;
        AuthoriserAnswer answer;
        // The callback holds "answer" and "asked" by reference, so the test can change the
        // authoriser's reply between runs without setting the callback again.
        c.authorise = [&] {
            ++asked;
            return answer;
        };
        const auto rows = [&] { return e.count("SELECT COUNT(*) FROM PRODUCTPROMOTIONPRICES"); };

        // Refused before the authorisation.
        // A scan is out of the range in the same words, also one beyond
        // what the money type holds.
        for (const char* d : {"-1", "100.01", "x", "2000000000268", "20000000002686001234567890"}) {
            f.discount = d;
            QCOMPARE(processSalesPromotions(e.db(), f, c), PromotionResult::Refused);
        }
        QCOMPARE(e.env.messages().texts(), (QStringList{"Discount % must be between 0 and 100", "Discount % must be between 0 and 100",
                                                        "   Discount % must be numeric", "Discount % must be between 0 and 100",
                                                        "Discount % must be between 0 and 100"}));
        // The discount is checked before anyone is called to authorise, so a typing mistake costs
        // no authorisation.
        QCOMPARE(asked, 0);
        // Not an administrator: nothing, without a word.
        e.env.messages().clear();
        f.discount = "50";
        // An authoriser's number alone is not enough: "authorised" is still false, and the run has
        // to stop without writing a row.
        answer.by = 3;
        QCOMPARE(processSalesPromotions(e.db(), f, c), PromotionResult::NotAuthorised);
        QCOMPARE(asked, 1);
        QVERIFY(e.env.messages().texts().isEmpty());
        QCOMPARE(rows(), 0);

        answer.authorised = true;
        e.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(processSalesPromotions(e.db(), f, c), PromotionResult::Done);
        QCOMPARE(e.env.messages().texts(),
                 (QStringList{"Are You Sure You Want To Do A Mass Promotion\rAll departments, all suppliers, 50%: 3 stock lines, from "
                                  + fmt::date(f.from) + " to " + fmt::date(f.to),
                              "Promotion Prices Discounted by 50%"}));
        QCOMPARE(e.env.messages().boxes.at(0).defaultButton, 1);
        QCOMPARE(rows(), 3);  // 13 twice, 14; 10 and the dispensary's 11 not
        // Ordered by row number, the order of insertion, so the result can be compared as a list.
        QSqlQuery q = e.db().exec("SELECT PRODUCTCODE, ORIGINALSELLINGPRICE, PROMOSELLINGPRICE, STARTDATE, ENDDATE, USERID, AUTHORIZEDBY, "
                                  "TIMETRANS FROM PRODUCTPROMOTIONPRICES ORDER BY PROMOROWID");
        QStringList got;
        while (q.next())
            got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2), Money::fromVariant(q.value(2)).toString(2),
                            q.value(3).toDateTime().toString(Qt::ISODate), q.value(4).toDateTime().toString(Qt::ISODate),
                            q.value(5).toString(), q.value(6).toString(), q.value(7).toDateTime().toString(Qt::ISODate));
        // The start is stored as midnight although the run is made at 9:41:07, so the promotion
        // covers the whole of today.
        const QString from = QDateTime(today, QTime(0, 0)).toString(Qt::ISODate);
        const QString to = QDateTime(today.addDays(6), QTime(0, 0)).toString(Qt::ISODate);
        const QString stamp = c.now.toString(Qt::ISODate);
        // The 4 and the 3 are the user and the authoriser. The first two entries are alike because
        // the second warehouse's line is priced from the first.
        QCOMPARE(got, (QStringList{QStringLiteral("13 10.05 5.02 %1 %2 4 3 %3").arg(from, to, stamp),
                                   QStringLiteral("13 10.05 5.02 %1 %2 4 3 %3").arg(from, to, stamp),
                                   QStringLiteral("14 20.00 10.00 %1 %2 4 3 %3").arg(from, to, stamp)}));
        // "From today" applies today, through the till's look-up.
        QCOMPARE(GetPromotionPrice(13, 1), m("5.02"));
        // A zero amount means that no promotion applies. Product 10 was in the choice by
        // department and supplier, but has no row.
        QCOMPARE(GetPromotionPrice(10, 1), Money());
        QCOMPARE(e.env.messages().texts().size(), 2);

        // A later run over one department wins there; the stock lines keep
        // their prices.
        e.env.messages().answer(MsgAnswer::Yes);
        // The supplier is still "ALL", and products 13 and 14 both lie in department 5, so this
        // run overlaps the first on all of its lines.
        f.departmentId = 5;
        f.discount = "10";
        QCOMPARE(processSalesPromotions(e.db(), f, c), PromotionResult::Done);
        // 10.05 x 0.90 = 9.045. The discount starts from the stock line's price again and not from
        // the 5.02 of the running promotion.
        QCOMPARE(GetPromotionPrice(13, 1), m("9.04"));  // 9.045 to the even digit
        QCOMPARE(GetPromotionPrice(14, 1), m("18"));
        // Promotions live in their own table, and the shelf price is untouched after two runs.
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 14")), Money(20));
        QVERIFY(e.db().scalar("SELECT MIN(PROMOROWID) FROM PRODUCTPROMOTIONPRICES WHERE PROMOSELLINGPRICE IN (9.04, 18)").toLongLong() >
                e.db().scalar("SELECT MAX(PROMOROWID) FROM PRODUCTPROMOTIONPRICES WHERE PROMOSELLINGPRICE IN (5.02, 10)").toLongLong());  // the second run's rows all come after the first's
        // Nothing chosen.
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::Yes);
        // No product has this supplier, so the run is authorised and confirmed but finds nothing
        // to discount.
        f.supplierCode = "77";
        QCOMPARE(processSalesPromotions(e.db(), f, c), PromotionResult::NothingSelected);
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("No products under this supplier"));
        QCOMPARE(e.env.messages().titles().last(), QStringLiteral("Sales Promotional Discounts"));
    }
};

}  // namespace tst_massprices

// The test needs no window system, as the message boxes are answered and recorded by the test
// environment. The class with Q_OBJECT is defined in a .cpp file, so its moc output is included
// after it.
QM_TEST_GUILESS_MAIN(tst_massprices::TstMassPrices)
#include "tst_massprices.moc"
