// Materials used for manufacturing orders, headless: the calls a posting
// makes, Manu's and D-Manu's rows, marks and stock, the order closing once
// every line has its materials (net of D-Manu), D-Manu's limit, refusals and
// failures that leave nothing behind, D-Manu's authorisation and the note.
#include "core/apperror.h"
#include "core/settingsrow.h"
#include "mnupostingfixture.h"
#include "platform/reporttemplate.h"
#include "processfilemoves.h"
#include "testmain.h"

#include <QtTest>

namespace tst_mnupostings {

using namespace qm;
using namespace qm::stock;
using namespace mnupostingfixture;

// Returns the first column of the first row as an int, so it also serves to read one stored value,
// as authoriserStandsOnTheRows does with AUTHORIZEDBY.
int count(DbConnection& db, const char* sql, const QVariantList& binds = {}) { return db.scalar(sql, binds).toInt(); }

// Folds both outcomes into one string, so a single comparison checks that a posting went through
// or was refused in the right words, and a failing test prints the refusal itself.
QString refusalText(const ManufacturingPostings::Outcome& out)
{
    return std::holds_alternative<PostingRefusal>(out) ? std::get<PostingRefusal>(out).text : QStringLiteral("POSTED");
}

// Dereferences the lookup without checking it, so the test's TRANTYPE rows must still be in place.
// A test that retires one of them, as missingTransactionTypeRefuses does, cannot call this
// afterwards.
ManufactureTypes types(DbConnection& db) { return *manufactureTypes(db); }

// One posting step of a case: Manu (+) or D-Manu (-) of a material for a line.
struct Step {
    // True takes stock out through manufacture, false puts it back through demanufacture. The
    // units stay positive either way.
    bool manu = true;
    int code = 0;
    // Held as a bare pointer, so give it string literals, which outlive the data rows that copy
    // the step.
    const char* units = "1";
    int line = 1;
};

}  // namespace tst_mnupostings

// The macro specialises a Qt template and has to stand at global scope, after Step is complete and
// before the first addColumn or QFETCH of the list. That is why the namespace is closed here and
// opened again below.
Q_DECLARE_METATYPE(QList<tst_mnupostings::Step>)
Q_DECLARE_METATYPE(QList<qm::stock::ManufacturingMaterial>)

namespace tst_mnupostings {

using namespace qm;
using namespace qm::stock;
using namespace mnupostingfixture;

// Posts the steps in turn, one posting each; the refusals' texts.
QStringList run(DbConnection& db, const QList<Step>& steps)
{
    // A refusal does not end the run: the steps after it are still posted, and the list keeps the
    // refusals in step order. An empty list therefore means that every step was posted.
    QStringList refused;
    for (const Step& s : steps) {
        // Each step is a posting of its own with one material, so each accepted step takes its own
        // transaction number: the first gets 845, the next 846.
        const ManufacturingPosting p = posting({material(s.code, s.units, s.line)});
        const auto out = s.manu ? ManufacturingPostings::manufacture(db, p) : ManufacturingPostings::demanufacture(db, p);
        if (std::holds_alternative<PostingRefusal>(out)) refused << std::get<PostingRefusal>(out).text;
    }
    return refused;
}

// Qt Test runs a slot once for each row of the _data slot of the same name. Slots that touch the
// database build their own TestEnv, so each run starts again from stock 100 and next transaction
// number 845, and no test relies on another having run before it.
class TstMnuPostings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the step from posting to calls on its own. The transaction number and the two types
    // are passed in, so no database is needed.
    void callsCarryTheFifteenValues()
    {
        // Three rows of two order lines, the second without a product: it is
        // skipped but still counts in the line numbers after it.
        ManufacturingPosting p = posting({material(kCream, "30", 1, "20"), material(0, "1", 1), material(kTablets, "5", 2)});
        // The first material gets values that differ from one another, so that a cost, price or
        // total landing in the wrong place of the call shows up in the comparison.
        p.materials[0].cost = m("12.3456");
        p.materials[0].unitPrice = m("15.00");
        // 30 units of a pack of 20 at 15.00 come to 30 / 20 * 15 = 22.5, the total expected in the
        // call below.
        p.materials[0].lineTotal = *materialLineTotal(p.materials[0].units, p.materials[0].packSize, p.materials[0].unitPrice);
        // The types go in as 29, 30 and are expected in the call as 30, 29. Two different numbers
        // are needed here, or a swap of the two would go unnoticed.
        const QList<ManufacturingCall> calls = ManufacturingPostings::calls(p, 845, ManufactureTypes{29, 30});
        QCOMPARE(calls.size(), 2);
        // The transaction number stands in the call twice, second and again next to last. A change
        // to the order of the call's values has to be made here as well.
        const ManufacturingCall first{"1", 845, 1, kCream, m("20"), kOrder, 1, m("30"), m("12.3456"), m("15"), m("22.5"), 30, 29, 845, kUser};
        QCOMPARE(calls[0], first);
        // Three rows give two calls, numbered 1 and 3: the row without a product leaves a gap at 2
        // and the numbers do not close up.
        QCOMPARE(calls[1].lineNo, 3);
        // The order line comes from the material itself and has nothing to do with its place among
        // the rows, which is 3 for the same call.
        QCOMPARE(calls[1].orderLineNo, 2);
        QCOMPARE(calls[1].transNo, calls[1].transNoAgain);
    }

    // The total is units / pack * price, rounded to whole cents and shown with four decimals. 1 /
    // 3 * 0.01 is 0.0033 and becomes 0.0000, while 1 / 2 * 0.01 is exactly 0.005 and goes up to
    // 0.0100. A pack size of 0 has no quotient and gives an empty result instead of a number.
    void lineTotals_data()
    {
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("total");  // "none": no total
        QTest::newRow("30 of a pack of 20 at 10.00") << "30" << "20" << "10" << "15.0000";
        QTest::newRow("one pack") << "12" << "12" << "24" << "24.0000";
        QTest::newRow("a third of a cent rounds") << "1" << "3" << "0.01" << "0.0000";
        QTest::newRow("half a cent goes up") << "1" << "2" << "0.01" << "0.0100";
        QTest::newRow("pack size 0") << "1" << "0" << "5" << "none";
    }
    void lineTotals()
    {
        QFETCH(QString, units);
        QFETCH(QString, pack);
        QFETCH(QString, price);
        QFETCH(QString, total);
        // The texts are parsed and dereferenced unchecked, so a new data row must hold numbers
        // that parse. Only the total may be missing.
        const auto t = materialLineTotal(*Quantity::parse(units), *Quantity::parse(pack), *Money::parse(price));
        QCOMPARE(t ? t->toString() : QStringLiteral("none"), total);
    }

    void manuAndDeManuRowsMarksAndStock()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        const ManufactureTypes t = types(db);

        // Line 1's materials: the order stays open while line 2 has none.
        auto out = ManufacturingPostings::manufacture(db, posting({material(kCream, "3", 1), material(kTablets, "5", 1)}));
        QVERIFY(std::holds_alternative<PostedMaterials>(out));
        QCOMPARE(std::get<PostedMaterials>(out).transNo, 845);
        QCOMPARE(std::get<PostedMaterials>(out).rows, 2);
        QVERIFY(!std::get<PostedMaterials>(out).orderClosed);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 846);
        QCOMPARE(stockOf(db, kCream), "97");
        QCOMPARE(stockOf(db, kTablets), "95");
        // The tablets have a second stock line, read here with 12. It has to keep its 100 while
        // the other one drops to 95.
        QCOMPARE(stockOf(db, kTablets, 12), "100");
        // The sort by line number is needed because the rows are compared as an ordered list, and
        // without it the database may return them in either order.
        QSqlQuery q = db.exec("SELECT TRANSNO, TRANSLINENO, DOCNO, REFERENCE, PRODUCTCODE, QUANTITY, TRANTYPE, CONFIRMEDBY, DISCONFIRMEDBY, "
                               "WAREHOUSEID, LINETOTAL, USERID FROM TRANSACTIONS ORDER BY TRANSLINENO");
        QStringList rows;
        while (q.next()) {
            QStringList r;
            // Columns 5 and 10 are QUANTITY and LINETOTAL. They go through Money and are printed
            // plainly, so that 3 reads the same whichever number of decimals the database driver
            // hands back.
            for (int i = 0; i < 12; ++i) r << (i == 5 || i == 10 ? fmt::plain(Money::fromVariant(q.value(i))) : q.value(i).toString());
            rows << r.join(' ');
        }
        // Manu's rows carry the returns type and D-Manu's the receiving type, seen from the stock:
        // materials used leave the shelf.
        const QString manu = QString::number(t.returns);
        QCOMPARE(rows, (QStringList{"845 1 57 1 10 3 " + manu + " 4 0 1 12 4", "845 2 57 1 11 5 " + manu + " 4 0 1 20 4"}));
        QCOMPARE(closings(db), 0);

        // Line 2's material completes the order: one closing row.
        out = ManufacturingPostings::manufacture(db, posting({material(kCream, "2", 2)}));
        QVERIFY(std::get<PostedMaterials>(out).orderClosed);
        QCOMPARE(closings(db), 1);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERSCLOSED WHERE ORDERNO = ? AND REASONID = 1 AND USERID = ?", {kOrder, kUser}), 1);

        // D-Manu of line 2's cream: back in stock, rows without marks; the
        // order stays closed and gets no second closing row.
        out = ManufacturingPostings::demanufacture(db, posting({material(kCream, "2", 2)}));
        // The two Manus used 845 and 846. D-Manu draws from the same counter and gets 847.
        QCOMPARE(std::get<PostedMaterials>(out).transNo, 847);
        QVERIFY(!std::get<PostedMaterials>(out).orderClosed);
        QCOMPARE(stockOf(db, kCream), "97");
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 847 AND TRANTYPE = ? AND CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0 "
                           "AND DOCNO = 57 AND REFERENCE = '2'",
                       {t.receiving}),
                 1);
        QCOMPARE(closings(db), 1);
        QVERIFY(!ManufacturingPostings::complete(db, kOrder, t));
        // Nothing of the exit confirmation's waiting list.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANTYPE = ? AND CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0", {t.returns}), 0);
    }

    // The complete column is what the net postings say after the last step, and closed is what was
    // written along the way. They differ when the order was complete for a moment and then lost a
    // material again.
    void completeness_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("closed");  // closing rows: a posting that completed the order closed it for good
        QTest::newRow("every line has a material") << QList<Step>{{true, kCream, "1", 1}, {true, kTablets, "1", 2}} << true << 1;
        QTest::newRow("two materials on line 1, none on line 2") << QList<Step>{{true, kCream, "1", 1}, {true, kTablets, "1", 1}} << false
                                                                 << 0;
        QTest::newRow("line 2's only material taken back")
            << QList<Step>{{true, kCream, "1", 1}, {true, kTablets, "4", 2}, {false, kTablets, "4", 2}} << false << 1;
        QTest::newRow("line 2's material taken back before line 1 has any")
            << QList<Step>{{true, kTablets, "4", 2}, {false, kTablets, "4", 2}, {true, kCream, "1", 1}} << false << 0;
        QTest::newRow("line 2's material partly taken back")
            << QList<Step>{{true, kCream, "1", 1}, {true, kTablets, "4", 2}, {false, kTablets, "3", 2}} << true << 1;
        QTest::newRow("line 2 keeps its second material")
            << QList<Step>{{true, kTablets, "4", 2}, {true, kCream, "1", 2}, {false, kTablets, "4", 2}, {true, kCream, "1", 1}} << true << 1;
        QTest::newRow("nothing posted") << QList<Step>{} << false << 0;
    }
    void completeness()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, complete);
        QFETCH(int, closed);
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        // Requires that no step was refused. Otherwise a refused D-Manu could leave the order
        // complete and the next two checks would be about a different case.
        QCOMPARE(run(db, steps), QStringList());
        QCOMPARE(ManufacturingPostings::complete(db, kOrder, types(db)), complete);
        QCOMPARE(closings(db), closed);
    }

    // Order 99 has no lines, so "every line has its materials" would hold for want of any line.
    // The posting itself is accepted, but it must not close the order.
    void orderWithoutLinesNeverCloses()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        const auto out = ManufacturingPostings::manufacture(db, posting({material(kCream, "1", 1)}, 99));
        QVERIFY(!std::get<PostedMaterials>(out).orderClosed);
        QCOMPARE(closings(db, 99), 0);
    }

    void deManufactureLimit_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<QString>("creamStock");
        // %1 is what the order's postings still hold of the product, net of earlier returns, and
        // %2 is what this posting asks back.
        const QString over = QStringLiteral("Aqueous Cream: this order's postings took %1 units; %2 cannot be returned");
        QTest::newRow("all of it back") << QList<Step>{{true, kCream, "5", 1}, {false, kCream, "5", 1}} << QStringList() << "100";
        QTest::newRow("one unit more than taken") << QList<Step>{{true, kCream, "5", 1}, {false, kCream, "6", 1}} << QStringList{over.arg("5", "6")}
                                                  << "95";
        // The first D-Manu leaves 5 - 3 = 2 to return, so the second request for 3 is refused with
        // 2 as the figure taken. Stock ends at 100 - 5 + 3 = 98.
        QTest::newRow("twice half and a bit") << QList<Step>{{true, kCream, "5", 1}, {false, kCream, "3", 1}, {false, kCream, "3", 1}}
                                              << QStringList{over.arg("2", "3")} << "98";
        QTest::newRow("never taken for this order") << QList<Step>{{false, kCream, "1", 1}} << QStringList{over.arg("0", "1")} << "100";
        QTest::newRow("taken for one line, returned for another")
            << QList<Step>{{true, kCream, "5", 1}, {false, kCream, "5", 2}} << QStringList() << "100";
        // Other products do not count towards the limit, so 5 tablets taken allow no cream to be
        // returned.
        QTest::newRow("only another material taken")
            << QList<Step>{{true, kTablets, "5", 1}, {false, kCream, "1", 1}} << QStringList{over.arg("0", "1")} << "100";
    }
    void deManufactureLimit()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, refused);
        QFETCH(QString, creamStock);
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QCOMPARE(run(db, steps), refused);
        QCOMPARE(stockOf(db, kCream), creamStock);
    }

    // Rows of 3 and 2 would each fit within the 4 taken. The posting has to add them up by product
    // before comparing, and then refuses 5 against 4 as a whole.
    void deManufactureLimitCountsAllRowsOfOnePosting()
    {
        // Two rows of cream in one D-Manu together ask for more than was taken.
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QCOMPARE(run(db, {{true, kCream, "4", 1}}), QStringList());
        const auto out = ManufacturingPostings::demanufacture(db, posting({material(kCream, "3", 1), material(kCream, "2", 2)}));
        QCOMPARE(refusalText(out), QStringLiteral("Aqueous Cream: this order's postings took 4 units; 5 cannot be returned"));
        // The Manu used 845, and the refused D-Manu took no number, so 846 is still the next one.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 846);
        QCOMPARE(stockOf(db, kCream), "96");
    }

    // Where a case has several materials the faulty one stands last, so a posting that wrote row
    // by row before checking them all would leave the earlier ones behind.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QList<ManufacturingMaterial>>("materials");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no materials") << QList<ManufacturingMaterial>{} << "No materials captured" << "Order Processing";
        // Rows without a product are dropped first, which makes this posting as empty as the one
        // above and gives the same text.
        QTest::newRow("only rows without a product") << QList<ManufacturingMaterial>{material(0, "1", 1)} << "No materials captured"
                                                     << "Order Processing";
        QTest::newRow("pack size 0 on the last material")
            << QList<ManufacturingMaterial>{material(kCream, "1", 1), material(kTablets, "1", 2, "0")} << "Invalid pack size for Vitamin C Tablets"
            << "Order Processing";
        QTest::newRow("a quantity below 0") << QList<ManufacturingMaterial>{material(kCream, "-2", 1)} << "Invalid quantity for Aqueous Cream"
                                            << "Order Processing";
        // The gel posts normally in failureOnTheLastMaterialChangesNothing with the default pack
        // size. Here it is given pack size 6, for which no stock line is found.
        QTest::newRow("the last material has no stock line in warehouse 1")
            << QList<ManufacturingMaterial>{material(kCream, "1", 1), material(kTablets, "1", 2), material(kImported, "2", 2, "6")}
            << "Imported Gel has no stock line in warehouse 1" << "Order Processing";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QList<ManufacturingMaterial>, materials);
        QFETCH(QString, text);
        QFETCH(QString, title);
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        // Both directions share one database, which works because the first leaves it unchanged.
        // D-Manu must give the same texts although nothing was taken for the order, so these
        // checks come before the limit on returns.
        for (const bool manu : {true, false}) {
            const auto out = manu ? ManufacturingPostings::manufacture(db, posting(materials))
                                  : ManufacturingPostings::demanufacture(db, posting(materials));
            QVERIFY(std::holds_alternative<PostingRefusal>(out));
            QCOMPARE(std::get<PostingRefusal>(out).text, text);
            QCOMPARE(std::get<PostingRefusal>(out).title, title);
            QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS"), 0);
            QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 845);
            QCOMPARE(stockOf(db, kCream), "100");
            QCOMPARE(stockOf(db, kTablets), "100");
        }
    }

    // A material looked up on a product made here (the cream) when Process
    // File gives its code to the central branch's product (the order's
    // earlier postings follow the product): Manu or D-Manu is refused in
    // words with nothing written and no number taken; looked up again, the
    // material is posted on the product under its new code, never on the
    // product that arrived.
    void aMaterialOnAProductProcessFileMovedIsPostedOnTheProductChosen_data()
    {
        // The two directions differ in their start: D-Manu first needs a Manu of 3 to have
        // something to give back, so it begins with one row written and one number used.
        QTest::addColumn<bool>("manu");
        QTest::newRow("Manu") << true;
        QTest::newRow("D-Manu") << false;
    }
    void aMaterialOnAProductProcessFileMovedIsPostedOnTheProductChosen()
    {
        QFETCH(bool, manu);
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        // Marks the cream as a product made here, with a key of its own, which is the state the
        // move below is about.
        db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-cream' WHERE PRODUCTCODE = ?", {kCream});
        // Builds the material as a lookup on screen would: picked keeps what the product was when
        // chosen, and the posting compares it with the product that has the code now.
        const auto lookedUp = [&](int code) {
            ManufacturingMaterial x = material(code, "2", 1);
            x.picked = lookedUpProduct(db, code, 1);
            return x;
        };
        const auto post = [&](const ManufacturingMaterial& x) {
            return manu ? ManufacturingPostings::manufacture(db, posting({x})) : ManufacturingPostings::demanufacture(db, posting({x}));
        };
        // D-Manu gives back what an earlier Manu took.
        if (!manu) QCOMPARE(refusalText(ManufacturingPostings::manufacture(db, posting({material(kCream, "3", 1)}))), QStringLiteral("POSTED"));
        // Has to be looked up before the code moves, since the test is about a choice that has
        // gone stale in the meantime.
        const ManufacturingMaterial before = lookedUp(kCream);
        QVERIFY(before.picked);
        // From here on kCream is the code of the central branch's product, and movedTo is the new
        // code of the cream chosen above.
        const int movedTo = test::centralProductTakesCode(db, kCream, kSupplier);
        QVERIFY(movedTo != kCream && movedTo > 0);
        // The baselines are read after the move and after D-Manu's preparatory Manu, so the checks
        // below measure the refused posting alone.
        const int rows = count(db, "SELECT COUNT(*) FROM TRANSACTIONS");
        const qint64 next = Counters::peek(db, "NEXTTRANSACTIONNO");
        const QString stock = stockOf(db, movedTo);

        // The refusal names the old code, the one the user picked.
        QCOMPARE(refusalText(post(before)), QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(kCream));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS"), rows);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), next);
        QCOMPARE(stockOf(db, movedTo), stock);

        const ManufacturingMaterial again = lookedUp(movedTo);
        QVERIFY(again.picked);
        QCOMPARE(refusalText(post(again)), QStringLiteral("POSTED"));
        // The posting gets exactly the number read before the refusal, which shows that the
        // refusal did not use one up.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND PRODUCTCODE = ?", {next, movedTo}), 1);
        // Zero holds for D-Manu too, because the row of its preparatory Manu went with the cream
        // to the new code.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS WHERE PRODUCTCODE = ?", {kCream}), 0);
        // Quantity() - Quantity(2) is minus two, so the expected stock is the earlier one less 2
        // for Manu and plus 2 for D-Manu.
        QCOMPARE(stockOf(db, movedTo), fmt::plain(*Quantity::parse(stock) + (manu ? Quantity() - Quantity(2) : Quantity(2))));
    }

    // Unlike the refusals above, this fails in the middle of writing: a trigger rejects the third
    // row when two have gone in. Rows, stock, counter and closing row must all roll back together.
    void failureOnTheLastMaterialChangesNothing()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        if (test::onPostgres()) {
            // PostgreSQL triggers run a separate function, so one is created first. The other
            // engine takes the body inside the trigger statement.
            db.execute("CREATE FUNCTION refuse_gel() RETURNS trigger AS $$ BEGIN IF NEW.PRODUCTCODE = 14 THEN "
                       "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
            db.execute("CREATE TRIGGER refuse_gel BEFORE INSERT ON TRANSACTIONS FOR EACH ROW EXECUTE FUNCTION refuse_gel()");
        } else {
            db.execute("CREATE TRIGGER refuse_gel BEFORE INSERT ON TRANSACTIONS WHEN NEW.PRODUCTCODE = 14 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        // Line 1 and 2 have materials: the posting would close the order.
        const auto p = posting({material(kCream, "1", 1), material(kTablets, "1", 2), material(kImported, "2", 2)});
        // A database failure comes out as an AppError, not as a PostingRefusal, so callers have
        // both ways of failing to deal with.
        QVERIFY_THROWS_EXCEPTION(AppError, ManufacturingPostings::manufacture(db, p));
        // PostgreSQL wants the table named when a trigger is dropped, and the function can go only
        // after the trigger that uses it.
        db.execute("DROP TRIGGER refuse_gel" + QString(test::onPostgres() ? " ON TRANSACTIONS" : ""));
        if (test::onPostgres()) db.execute("DROP FUNCTION refuse_gel()");
        QCOMPARE(count(db, "SELECT COUNT(*) FROM TRANSACTIONS"), 0);
        // The transaction number is part of the same rollback: had it been kept, the next posting
        // would leave a gap after 844.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 845);
        QCOMPARE(stockOf(db, kCream), "100");
        QCOMPARE(stockOf(db, kTablets), "100");
        QCOMPARE(stockOf(db, kImported), "100");
        QCOMPARE(closings(db), 0);
        // The same posting goes through once nothing refuses it.
        QVERIFY(std::get<PostedMaterials>(ManufacturingPostings::manufacture(db, p)).orderClosed);
        // 100 less the 2 gel of the third material, the row the trigger had rejected before.
        QCOMPARE(stockOf(db, kImported), "98");
    }

    void missingTransactionTypeRefuses()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        // Retires the receiving type and then posts a Manu, whose own rows carry the returns type.
        // It is refused all the same, so both types must exist before either direction can post.
        db.execute("UPDATE TRANTYPE SET MODULE = 'Retired' WHERE MODULE = 'ManufactureReceiving'");
        const auto out = ManufacturingPostings::manufacture(db, posting({material(kCream, "1", 1)}));
        // Compares text, title and icon together. The carriage return and the trailing space
        // belong to the text and have to match.
        QCOMPARE(std::get<PostingRefusal>(out),
                 (PostingRefusal{"Transaction Type Not Found\rCall Helpdesk For Assistance ", "Manufacturing Error", MsgIcon::Stop}));
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 845);
    }

    void deManufactureAuthorisation_data()
    {
        QTest::addColumn<bool>("seek");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("answerBy");  // 0: the dialog gave no authorisation
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("authorisedBy");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QStringList>("shown");
        const QStringList self{"Authorization cannot be done by the logged in operator"};
        // With authorisation switched off the grant is given with authoriser 0, and the callback's
        // answer is not asked for, so the operator's number in this row must not turn up in the
        // result.
        QTest::newRow("not sought: nobody asked, no earlier authoriser weighed") << false << true << kUser << true << 0 << false << QStringList();
        QTest::newRow("sought, another administrator") << true << true << 9 << true << 9 << true << QStringList();
        // AUTHORIZEDSTELSEWHERE decides whether operators may authorise themselves: when it is
        // set, the operator's own number is turned down with a message, and when it is clear, as
        // in the next row, it is accepted.
        QTest::newRow("sought, the operator himself, given elsewhere") << true << true << kUser << false << 0 << true << self;
        QTest::newRow("sought, the operator himself, not given elsewhere") << true << false << kUser << true << kUser << true << QStringList();
        // A dialog left without authorisation ends in no grant and no message, unlike the
        // operator's own number above.
        QTest::newRow("sought, refused") << true << true << 0 << false << 0 << true << QStringList();
    }
    void deManufactureAuthorisation()
    {
        QFETCH(bool, seek);
        QFETCH(bool, elsewhere);
        QFETCH(int, answerBy);
        QFETCH(bool, granted);
        QFETCH(int, authorisedBy);
        QFETCH(bool, asked);
        QFETCH(QStringList, shown);
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        // An UPDATE on an empty SETUP table would change no row and raise no error, leaving the
        // switches unset, so a row is put in first.
        if (!db.exists("SELECT 1 FROM SETUP")) db.execute("INSERT INTO SETUP (PRINTGRNS) VALUES (0)");
        db.execute("UPDATE SETUP SET SEEKAUTHORIZATION = ?, AUTHORIZEDSTELSEWHERE = ?", {seek ? 1 : 0, elsewhere ? 1 : 0});
        bool wasAsked = false;
        // Stands in for the authorisation dialog and notes that it was called, which is how the
        // test tells a grant without asking from one that was answered.
        const DeManufactureGrant g = authoriseDeManufacture(db, kUser, [&] {
            wasAsked = true;
            AuthoriserAnswer a;
            a.by = answerBy;
            a.authorised = answerBy != 0;
            a.admin = a.authorised;
            return a;
        });
        QCOMPARE(g.granted, granted);
        QCOMPARE(g.authorisedBy, authorisedBy);
        QCOMPARE(wasAsked, asked);
        QCOMPARE(env.messages().texts(), shown);
    }

    void authoriserStandsOnTheRows()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QCOMPARE(run(db, {{true, kCream, "2", 1}}), QStringList());
        // Asks back exactly the 2 units just taken, so the limit on returns does not get in the
        // way of what is tested.
        ManufacturingPosting p = posting({material(kCream, "2", 1)});
        p.authorisedBy = 9;
        QVERIFY(std::holds_alternative<PostedMaterials>(ManufacturingPostings::demanufacture(db, p)));
        // The Manu took 845, so 846 holds the D-Manu's one row, and its authoriser is read as a
        // plain value.
        QCOMPARE(count(db, "SELECT AUTHORIZEDBY FROM TRANSACTIONS WHERE TRANSNO = 846"), 9);
    }

    // The three steps become transactions 845, 846 and 847. The note has to show the return as
    // well, with its 2 tablets as -2.
    void materialsNote()
    {
        test::TestEnv env(modules(), orderSeed());
        DbConnection& db = env.db();
        QCOMPARE(run(db, {{true, kCream, "3", 1}, {true, kTablets, "5", 2}, {false, kTablets, "2", 2}}), QStringList());
        // Each parameter is one text of name, value and true, parted by semicolons.
        QCOMPARE(materialsNoteParameters(kOrder, "1"), (QStringList{"paraORDERNO;57;true", "paraBranch;1;true"}));
        QStringList printed;
        // Catches the finished page in place of a printer. The handler refers to the local list,
        // so it must be taken out again before the test returns.
        ReportTemplate::setPrintHandler([&printed](const QString& title, const QString& html) { printed << title << html; });
        printMaterialsNote(db, kOrder, "1");
        ReportTemplate::setPrintHandler({});
        // Title and page are added for each print, so two entries mean that exactly one note was
        // printed.
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0], QStringLiteral("Order Collection"));
        for (const char* text : {"Order No: 57", "Moyo Tendai", "Aqueous Cream", "Vitamin C Tablets", "845", "847", "-2", "Branch 1"})
            QVERIFY2(printed[1].contains(QLatin1String(text)), text);
    }

    void materialEntries_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("expected");  // "code units pack total", or "none"
        // 30 / 20 * 4.00 = 6. The entry's 2.50 plays no part in the total: with it the result
        // would be 3.75.
        QTest::newRow("a material") << "10" << "30" << "20" << "10 30 20 6";
        // The comma is read as a thousands separator, so 1,000 units at 4.00 give 4000.
        QTest::newRow("grouped prices read back") << "11" << "1,000" << "1" << "11 1000 1 4000";
        QTest::newRow("no product") << "" << "3" << "1" << "none";
        QTest::newRow("no quantity") << "10" << "abc" << "1" << "none";
        // An unreadable pack size does not drop the row, as a missing product or quantity does. It
        // becomes 0 with a total of 0, and a pack size of 0 is what a posting then refuses as
        // invalid.
        QTest::newRow("a pack size that is no number") << "10" << "3" << "x" << "10 3 0 0";
    }
    void materialEntries()
    {
        QFETCH(QString, code);
        QFETCH(QString, units);
        QFETCH(QString, pack);
        QFETCH(QString, expected);
        const auto x = materialFromEntry(MaterialEntry{code, "Cream", pack, units, "2.50", "4.00", 3});
        QCOMPARE(x ? QStringLiteral("%1 %2 %3 %4").arg(x->productCode).arg(fmt::plain(x->units), fmt::plain(x->packSize), fmt::plain(x->lineTotal))
                   : QStringLiteral("none"),
                 expected);
        // The order line passes through unchanged. It is checked apart from the text above, and
        // only where a material came out.
        if (x) QCOMPARE(x->orderLineNo, 3);
    }
};

}  // namespace tst_mnupostings

// The test class sits in a namespace, so it is named in full here. The .moc include after it is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QM_TEST_GUILESS_MAIN(tst_mnupostings::TstMnuPostings)
#include "tst_mnupostings.moc"
