// Quotations without windows: the look-up's price (forex and rounding step),
// the product search, the price check with its supervisor, Accept's checks,
// saving, reopening and saving again (one transaction, one number from the
// counter), the transfer into the sale screen's basket, the printed report's
// template and parameters, and the list of open quotations.
#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/dbsettings.h"
#include "core/lookups.h"
#include "core/pickedrecord.h"
#include "core/formats.h"
#include "core/branchsettings.h"
#include "core/windows.h"
#include "itemfixture.h"
#include "processfilemoves.h"
#include "platform/reporttemplate.h"
#include "quotations/quotation.h"
#include "quotations/quotationsschema.h"
#include "sale/saleline.h"
#include "sale/salesscreen.h"
#include "testmain.h"

#include <QDir>
#include <QProcess>
#include <QSqlRecord>
#include <QtTest>

namespace tst_quotation {

using namespace qm;
using namespace qm::pos;
using qm::test::ItemFixture;
using qm::test::StockLine;
using qm::test::Supervisor;

// The parsed result is dereferenced without a check, so the literal must be a valid amount. Text
// from a box such as "1,250.00" goes through fmt::parseMoney instead.
Money m(const char* s) { return *Money::parse(QString::fromLatin1(s)); }

// The catalogue with quotations: shop goods at 15 % VAT, supplier 1.
struct QuoteFixture : ItemFixture {
    // The quotations module is handed to the base fixture so that its tables are there before the
    // rows below are written. Tests that save rely on the counter's start: the first quotation
    // saved is 41 and leaves the counter at 42.
    QuoteFixture() : ItemFixture({pos::quotationsSchemaModule()})
    {
        // The row has to exist because a look-up with a pack size finds a product only when its
        // supplier does; goods() ties its products to it.
        db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (1, 'Acme')");
        db().execute("UPDATE CONTROLS SET NEXTQUOTATIONNO = 41");
    }
    DbConnection& db() { return env.db(); }
    // A product of supplier 1.
    void goods(const StockLine& l, bool withStock = true)
    {
        // Without stock the product has no stock line of its own, which lets transferStock lay out
        // its warehouses itself.
        product(l, withStock);
        db().execute("UPDATE PRODUCTS SET SUPPLIERCODE = 1 WHERE PRODUCTCODE = ?", {l.code});
    }
    // Puts a looked-up product into the entry and accepts it.
    void addLine(QuotationCapture& q, int code, const QString& qty = QString())
    {
        // Takes the same path as the window: code in, look-up, then accept. An empty qty keeps the
        // quantity the look-up filled in, which is one pack (12 for a pack of 12); a given qty
        // counts units, so "1" of a pack of 3 at 10 comes to 3.33.
        q.entry().code = QString::number(code);
        // A pack size left from an earlier pick would bring in the stricter look-up rules and
        // could miss the product, so the search goes by code alone.
        q.entry().packSize.clear();
        QVERIFY(q.lookUp(db()));
        if (!qty.isEmpty()) q.entry().qty = qty;
        QCOMPARE(q.accept(db()), QuotationCapture::AcceptResult::Added);
    }
    // A quotation for Mr Smith of 2 of a product made here, `code`.
    void madeHereQuoted(QuotationCapture& q, int code)
    {
        // Leaves the quotation filled in but unsaved, so that the caller can save it, or first let
        // the product's code move. The product is marked as made here before the look-up, so the
        // line is picked from a product that already carries its own key.
        goods({code, "", "1", "115", "10", "70"});
        db().execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-made-here' WHERE PRODUCTCODE = ?", {code});
        q.open(db(), 5);
        addLine(q, code, "2");
        q.header().customerName = "Mr Smith";
    }
    // Counts stored lines, not quotations: a quotation of three lines counts 3. The condition is
    // put into the SQL as it stands, so only literals of this file belong in it.
    int rows(const QString& where = "1 = 1") { return db().scalar("SELECT COUNT(*) FROM QUOTATIONS WHERE " + where).toInt(); }
    // The next number to be given out, not the last one used: after quotation 41 is saved it reads
    // 42.
    qint64 counter() { return db().scalar("SELECT NEXTQUOTATIONNO FROM CONTROLS").toLongLong(); }
};

// Fails the insert of a quotation's second line, on either engine.
void failSecondLine(DbConnection& db)
{
    if (db.engine() == Engine::SQLite) {
        db.ddl("CREATE TRIGGER TR_FAIL BEFORE INSERT ON QUOTATIONS WHEN NEW.QUOTLINENO = 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    } else {
        // RETURN NEW lets the other lines through: a BEFORE row trigger that returned null would
        // drop the insert silently instead of failing it.
        db.ddl("CREATE FUNCTION FAIL_LINE() RETURNS trigger AS $$ BEGIN IF NEW.QUOTLINENO = 2 THEN RAISE EXCEPTION 'disk full'; END IF; "
               "RETURN NEW; END $$ LANGUAGE plpgsql");
        db.ddl("CREATE TRIGGER TR_FAIL BEFORE INSERT ON QUOTATIONS FOR EACH ROW EXECUTE FUNCTION FAIL_LINE()");
    }
}

// Tests that touch the database build their own QuoteFixture, so none depends on the rows or the
// counter another one left. A slot whose name ends in _data fills the table from which the slot of
// the same name fetches by column name, so the names and types in both must agree.
class TstQuotation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before each test and before each row of a data table, so a session or
    // setting edited for one row does not reach the next.
    void init() { test::resetTestSession(); }
    // Runs after a failed row too. A failed check returns from the test at once, so restoring the
    // clock at the end of a test's body would be skipped and later tests would run on the fixed
    // date.
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        setWindowOpener(nullptr);
    }

    // The looked-up price: from the forex cost at the rate and markup with
    // VAT, rounded up to the step (and the cost at the rate), or the stored
    // price; a pack of 12 comes as a quantity of 12, one pack.
    void forexPrice_data()
    {
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QString>("costInForex");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        // With a markup of 50 % and VAT of 15 %: 12 x 1 x 1.5 x 1.15 = 20.70, raised to 21.00. The
        // cost is the forex cost at the rate, without markup or VAT.
        QTest::newRow("20.70 up to the next 0.50") << true << "12" << "1" << "0.5" << "21.00" << "12";
        // 10 x 2 x 1.5 x 1.15 = 34.50 is a whole number of steps already, so rounding up must not
        // add another 0.50.
        QTest::newRow("34.50 already on a step") << true << "10" << "2" << "0.5" << "34.50" << "20";
        QTest::newRow("no rate: rate and step are 1") << true << "12" << "0" << "0.5" << "21.00" << "12";
        // This row tells the step as well as the rate: 10 x 1 x 1.5 x 1.15 = 17.25 becomes 18.00
        // with a step of 1, where the stored step of 5 would give 20.00. In the row above both
        // steps lead to 21.00.
        QTest::newRow("negative rate as none") << true << "10" << "-2" << "5" << "18.00" << "10";
        QTest::newRow("step of 5") << true << "10" << "2" << "5" << "35.00" << "20";
        // The price and the cost round differently. 10.125 x 1.5 x 1.15 = 17.465625 goes up to
        // 17.47, while the cost of 10.125 lies halfway and goes to the even 10.12, not 10.13.
        QTest::newRow("cost at the rate, half to even") << true << "10.125" << "1" << "0.01" << "17.47" << "10.12";
        QTest::newRow("no forex cost: stored price") << true << "0" << "2" << "0.5" << "115.00" << "70";
        QTest::newRow("switch off: stored price") << false << "12" << "2" << "0.5" << "115.00" << "70";
    }
    // Sets the forex figures directly in the tables, looks the product up and compares the boxes.
    // Product, quantity and total are checked in each row, so they must not depend on whether the
    // price came from the forex cost or from the stock line.
    void forexPrice()
    {
        QFETCH(bool, forex);
        QFETCH(QString, costInForex);
        QFETCH(QString, rate);
        QFETCH(QString, step);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QuoteFixture f;
        f.goods({12345, "", "12", "115", "10", "70"});
        f.db().execute("UPDATE PRODUCTS SET MARKUP = 50");
        f.db().execute("UPDATE STOCKMAST SET COSTINFOREX = ?", {costInForex});
        f.db().execute("UPDATE CONTROLS SET EXCHANGERATE = ?, ROUNDOFFACTOR = ?", {rate, step});
        f.db().execute("UPDATE SETUP SET USEFOREXFACTOR = ?", {forex ? 1 : 0});
        // The settings were changed by direct SQL, not through the program, so the change has to
        // be announced before the quotation opens and reads them.
        noteSettingsSaved();
        QuotationCapture q;
        q.open(f.db(), 0);
        q.entry().code = "12345";
        QVERIFY(q.lookUp(f.db()));
        QCOMPARE(q.entry().price, price);
        QCOMPARE(q.entry().cost, cost);
        QCOMPARE(q.entry().product, QStringLiteral("Item 12345"));
        QCOMPARE(q.entry().qty, QStringLiteral("12"));
        QCOMPARE(q.entry().total, price);  // one pack
        // Half the pack is half the price.
        q.entry().qty = "6";
        // The price is for a whole pack, so the total is price x quantity / pack size: at 21.00
        // for 12, a quantity of 6 gives 10.50. The total follows a typed quantity when the box is
        // left.
        q.qtyLeft();
        QCOMPARE(q.entry().total, fmt::money(Money::parse(price)->div(Money(2))));
    }

    // With a pack size from the pick list the product must still be sold and
    // have its supplier; without one, neither matters. Codes compare as
    // numbers, barcodes whole.
    void lookUpRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("found");
        QTest::newRow("by code with its pack") << "12345" << "1" << "" << true;
        QTest::newRow("code with leading zeros") << "0012345" << "" << "" << true;
        QTest::newRow("by barcode") << "6001234567890" << "" << "" << true;
        QTest::newRow("wrong pack size") << "12345" << "6" << "" << false;
        // Supplier 9 does not exist. The same change stands in the next row without a pack size,
        // where the product is found: the pair shows that the pack size alone brings the supplier
        // into the search.
        QTest::newRow("no supplier row, with pack") << "12345" << "1" << "UPDATE PRODUCTS SET SUPPLIERCODE = 9" << false;
        QTest::newRow("no supplier row, without pack") << "12345" << "" << "UPDATE PRODUCTS SET SUPPLIERCODE = 9" << true;
        QTest::newRow("discontinued, with pack") << "12345" << "1" << "UPDATE PRODUCTS SET DISCONTINUEDON = CURRENT_TIMESTAMP" << false;
        QTest::newRow("discontinued, without pack") << "12345" << "" << "UPDATE PRODUCTS SET DISCONTINUEDON = CURRENT_TIMESTAMP" << true;
        // The code box is no wildcard search: the percent sign neither matches 12345 nor is
        // dropped to leave 1234.
        QTest::newRow("a pattern is no code") << "1234%" << "" << "" << false;
        // Product 7 gets a stock line, a price and a valid supplier, so nothing but its low code
        // can be the reason it is not found.
        QTest::newRow("system code") << "7" << "" << "INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, SELLINGPRICE) VALUES (7, 1, 1)" << false;
    }
    // A found product must fill the entry silently, with the code in its plain form (0012345
    // becomes 12345). A miss is told in one box and resets the entry.
    void lookUpRules()
    {
        QFETCH(QString, code);
        QFETCH(QString, pack);
        QFETCH(QString, setUp);
        QFETCH(bool, found);
        QuoteFixture f;
        f.goods({12345, "6001234567890", "1", "115"});
        f.db().execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, SUPPLIERCODE) VALUES (7, 'System', 1, 1)");
        if (!setUp.isEmpty()) f.db().execute(setUp);
        QuotationCapture q;
        q.open(f.db(), 0);
        // Put in before the look-up to show what a miss leaves alone: the description typed by the
        // user survives while the other boxes are reset.
        q.entry().product = "typed";
        q.entry().code = code;
        q.entry().packSize = pack;
        QCOMPARE(q.lookUp(f.db()), found);
        if (found) {
            QCOMPARE(q.entry().code, QStringLiteral("12345"));
            QCOMPARE(q.entry().price, QStringLiteral("115.00"));
            QCOMPARE(f.env.messages().texts(), QStringList{});
        } else {
            QCOMPARE(f.env.messages().texts(), QStringList{"Product not found"});
            QCOMPARE(f.env.messages().titles(), QStringList{"Print Quotation"});
            const QuotationEntry& e = q.entry();
            // After a miss the quantity goes back to 1, unlike after an accepted line or a cancel,
            // where it goes to 0.
            QCOMPARE(QStringList({e.product, e.code, e.packSize, e.cost, e.price, e.qty, e.total}),
                     QStringList({"typed", "", "", "0", "0.00", "1", "0.00"}));
        }
    }

    // Leaving the product box: what is searched for, and what is refused.
    void productSearch_data()
    {
        QTest::addColumn<QString>("onEntry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("barcodesOnly");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("message");
        QTest::newRow("a name") << "" << " aspirin " << false << "aspirin" << "";
        // The text is compared, regardless of case, with what the box held on entering it, so
        // passing through an unchanged box does not open the pick list again.
        QTest::newRow("unchanged, other case") << "Aspirin" << "ASPIRIN" << false << "" << "";
        QTest::newRow("emptied") << "aspirin" << "  " << false << "" << "";
        QTest::newRow("a word, barcodes only") << "" << "soap" << true << "" << "Barcode not valid. Search Using Supplier's Barcode";
        // With the barcode switch on, digits alone are not enough: a product code of five digits
        // is refused just as a word is.
        QTest::newRow("a short code, barcodes only") << "" << "12345" << true << "" << "Barcode not valid. Search Using Supplier's Barcode";
        QTest::newRow("a barcode") << "" << "6001234567890" << true << "6001234567890" << "";
        // A sticker printed in the shop carries the product code inside it, so the search is for
        // the code 1234 and not for the barcode's digits.
        QTest::newRow("in-store barcode") << "" << MakeStickerBarcode(1234) << true << "1234" << "";
        // Digits are not taken apart here: with the switch off they are searched for just as
        // typed.
        QTest::newRow("15 digits without the switch") << "" << "200000012340001" << false << "200000012340001" << "";
    }
    // An expected search of "" means that no pick list was asked for, whether the text was
    // unchanged, emptied or refused; the message column tells a refusal from the other two.
    void productSearch()
    {
        QFETCH(QString, onEntry);
        QFETCH(QString, text);
        QFETCH(bool, barcodesOnly);
        QFETCH(QString, search);
        QFETCH(QString, message);
        QuoteFixture f;
        test::setBranchSetting(&BranchSettings::searchByBarcode, barcodesOnly);
        QuotationCapture q;
        q.entry().product = onEntry;
        // Must come between the two texts: it remembers what the box held, and productLeft
        // compares the new text with that.
        q.productEntered();
        q.entry().product = text;
        const ProductSearch s = q.productLeft();
        QCOMPARE(s.action == ProductSearch::PickList ? s.text : QString(), search);
        QCOMPARE(f.env.messages().texts().join('|'), message);
    }

    // Leaving the price box with a changed price: who is asked, what is
    // recorded, what the box shows and who the quotation names.
    void priceCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allowChange");
        QTest::addColumn<bool>("seek");
        // The person who answers the authorisation window; 0 stands for a refusal.
        QTest::addColumn<int>("supervisor");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("mixture");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("overrides");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("authoriser");
        const QString self = QStringLiteral("The person authorizing the return may not be the same as the till operator");
        // Prices are compared as amounts, not as text: 12.5 is the stored price, so nobody is
        // asked, though the box is still rewritten as 12.50. The quotation goes on naming
        // supervisor 3, who let the user in.
        QTest::newRow("same price, other form") << "12.5" << false << true << 7 << false << 0 << true << "12.50" << 0 << 0 << "" << 3;
        QTest::newRow("granted") << "10" << false << true << 7 << false << 0 << true << "10.00" << 1 << 1 << "" << 7;
        QTest::newRow("higher, granted") << "1,250" << false << true << 7 << false << 0 << true << "1,250.00" << 1 << 1 << "" << 7;
        // A refusal puts the old price back and leaves supervisor 3 as the authoriser; no override
        // is recorded.
        QTest::newRow("refused") << "10" << false << true << 0 << false << 0 << false << "12.5" << 1 << 0 << "" << 3;
        // The operator is user 2, so this answer comes from the same person. With the switch on it
        // counts as a refusal, but with a message of its own; in the next row, with the switch
        // off, the same answer is granted and recorded under his number.
        QTest::newRow("operator himself, elsewhere on") << "10" << false << true << 2 << true << 0 << false << "12.5" << 1 << 0 << self << 3;
        QTest::newRow("operator himself, elsewhere off") << "10" << false << true << 2 << false << 0 << true << "10.00" << 1 << 1 << "" << 2;
        // For the product set as the mixture the supervisor is still asked and still becomes the
        // quotation's authoriser, but no row goes into the price overrides.
        QTest::newRow("mixture product") << "10" << false << true << 7 << false << 12345 << true << "10.00" << 1 << 0 << "" << 7;
        QTest::newRow("changes allowed") << "10" << true << true << 7 << false << 0 << true << "10.00" << 0 << 0 << "" << 3;
        QTest::newRow("no authorisation asked") << "10" << false << false << 7 << false << 0 << true << "10.00" << 0 << 0 << "" << 3;
        // The number check comes before the supervisor: nobody is asked, and the text stays in the
        // box for the user to correct.
        QTest::newRow("not a number") << "ten" << false << true << 7 << false << 0 << false << "ten" << 0 << 0 << "Price must be numeric" << 3;
    }
    // Operator 2, opening supervisor 3 and answering supervisor 7 are three different numbers, so
    // the final authoriser shows which of them the quotation took. The return value says whether
    // the typed price stands.
    void priceCheck()
    {
        QFETCH(QString, typed);
        QFETCH(bool, allowChange);
        QFETCH(bool, seek);
        QFETCH(int, supervisor);
        QFETCH(bool, elsewhere);
        QFETCH(int, mixture);
        QFETCH(bool, kept);
        QFETCH(QString, shown);
        QFETCH(int, asked);
        QFETCH(int, overrides);
        QFETCH(QString, message);
        QFETCH(int, authoriser);
        QuoteFixture f;
        f.goods({12345, "", "1", "12.5"});
        test::editSession([&](Session& edited) { edited.user.id = 2; });
        f.db().execute("UPDATE SETUP SET ALLOWPRICECHANGEONPOS = ?", {allowChange ? 1 : 0});
        test::setBranchSetting(&BranchSettings::seekAuthorisation, seek);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, elsewhere);
        f.db().execute("UPDATE SETUP SET MIXTUREPRODCODE = ?", {mixture});
        // The mixture product and the switch for price changes were written straight to SETUP, so
        // settings read earlier are dropped before the quotation opens.
        forgetBranchSettings();
        QuotationCapture q;
        q.open(f.db(), 3);  // let in by supervisor 3
        q.entry().code = "12345";
        QVERIFY(q.lookUp(f.db()));
        Supervisor s(supervisor);
        q.entry().price = typed;
        QCOMPARE(q.priceCheck(f.db()), kept);
        QCOMPARE(q.entry().price, shown);
        QCOMPARE(int(s.shown.size()), asked);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(), overrides);
        QCOMPARE(f.env.messages().texts().join('|'), message);
        if (overrides) {
            const auto row = f.db().firstRow("SELECT PRODUCTCODE, PACKSIZE, SELLINGPRICE, CHANGEDTO, AUTHORIZEDBY, USERID FROM PRICEOVERRIDES");
            QCOMPARE(row->value(0).toInt(), 12345);
            QCOMPARE(Quantity::fromVariant(row->value(1)), Quantity(1));
            QCOMPARE(Money::fromVariant(row->value(2)), m("12.5"));
            // The expected text may hold a thousands separator (1,250.00), so it is read back by
            // the formatter's own parser. SELLINGPRICE keeps the price before the change and
            // CHANGEDTO the new one.
            QCOMPARE(Money::fromVariant(row->value(3)), *fmt::parseMoney(shown));
            QCOMPARE(row->value(4).toInt(), supervisor);
            QCOMPARE(row->value(5).toInt(), 2);
        }
        QCOMPARE(q.authoriser(), authoriser);
    }

    // Accept (F3) with a price typed over and never checked (the focus never
    // left the box): the check runs first, so the change is authorised and
    // recorded, or no line is added.
    void acceptChecksTypedPrice()
    {
        QuoteFixture f;
        f.goods({12345, "", "1", "12.5"});
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        QuotationCapture q;
        q.open(f.db(), 0);
        {
            Supervisor s(0);
            q.entry().code = "12345";
            QVERIFY(q.lookUp(f.db()));
            q.entry().price = "1";
            // The refused line stays in the entry with its old price restored, which is why the
            // next block can type another price without a new look-up.
            QCOMPARE(q.accept(f.db()), QuotationCapture::AcceptResult::Refused);
            QCOMPARE(q.lineCount(), 0);
            QCOMPARE(q.entry().price, QStringLiteral("12.5"));
        }
        {
            Supervisor s(7);
            q.entry().price = "11";
            QCOMPARE(q.accept(f.db()), QuotationCapture::AcceptResult::Added);
            QCOMPARE(s.shown, QStringList{"frmAuthorise"});
            QCOMPARE(q.lines().at(0).price, m("11"));
            QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(), 1);
            // A checked price is not asked about again.
            q.entry().code = "12345";
            QVERIFY(q.lookUp(f.db()));
            q.entry().price = "10";
            // Asks the supervisor for the second time in this block. Accept then finds the price
            // already checked, so the count stays at 2 and does not reach 3.
            QVERIFY(q.priceCheck(f.db()));
            QCOMPARE(q.accept(f.db()), QuotationCapture::AcceptResult::Added);
            QCOMPARE(s.shown.size(), 2);
        }
        q.header().customerName = "Mr Smith";
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        // The smallest and the largest value are both 7, so both lines carry the supervisor who
        // allowed the change, not the 0 the quotation was opened with.
        QCOMPARE(f.db().scalar("SELECT MIN(AUTHORIZEDBY) FROM QUOTATIONS").toInt(), 7);
        QCOMPARE(f.db().scalar("SELECT MAX(AUTHORIZEDBY) FROM QUOTATIONS").toInt(), 7);
    }

    // Accept's checks in their order, each with its box; a line that passes
    // them joins the grid and the total, and the entry starts again.
    void acceptChecks_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("message");
        // Price, quantity, code and description are all wrong here, yet only the price is told:
        // the checks stop at the first failure. The rows below put one box right at a time to
        // reach the next check.
        QTest::newRow("price") << "abc" << "x" << "" << "" << "1" << "Price must be numeric";
        QTest::newRow("quantity") << "10" << "x" << "" << "" << "1" << "Qty must be numeric";
        QTest::newRow("a scanned code as the quantity") << "10" << "2000000001920" << "12345" << "Item" << "3" << "Qty must not be above 99,999";
        // 99,999 is the largest quantity allowed. The limit also catches a barcode scanned into
        // the quantity box, as in the row above, since its digits do form a number.
        QTest::newRow("one past the till's limit") << "10" << "100000" << "12345" << "Item" << "3" << "Qty must not be above 99,999";
        QTest::newRow("code") << "10" << "1" << "" << "Item" << "1" << "Invalid Product Code";
        QTest::newRow("description") << "10" << "1" << "12345" << "" << "1" << "Invalid Product Code";
        // A bad pack size is not told in a box by accept: it comes out as an AppError whose text
        // starts with the error number, and so does a pack size of 0 in the next row.
        QTest::newRow("no pack size") << "10" << "1" << "12345" << "Item" << "" << "13 Type mismatch";
        QTest::newRow("pack size 0") << "10" << "1" << "12345" << "Item" << "0" << "11 Division by zero";
        QTest::newRow("accepted") << "10" << "1" << "12345" << "Item" << "3" << "";
    }
    // The entry is filled by hand with no look-up before it, so each wrong value reaches accept
    // unchanged. A refused line must leave the grid empty.
    void acceptChecks()
    {
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(QString, code);
        QFETCH(QString, product);
        QFETCH(QString, pack);
        QFETCH(QString, message);
        QuoteFixture f;
        QuotationCapture q;
        q.open(f.db(), 0);
        QuotationEntry& e = q.entry();
        e.price = price;
        e.qty = qty;
        e.code = code;
        e.product = product;
        e.packSize = pack;
        e.cost = "4";
        QString error;
        try {
            q.accept(f.db(), false);
        } catch (const AppError& err) {
            error = err.text();
        }
        // A row fails either by an exception or by a box, never by both, so whichever occurred is
        // held against the one expected text.
        QCOMPARE(error.isEmpty() ? f.env.messages().texts().join('|') : error, message);
        if (!f.env.messages().boxes.isEmpty()) QCOMPARE(f.env.messages().titles(), QStringList{"Print Quotation Error"});
        QCOMPARE(q.lineCount(), message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            // 10 for a pack of 3 and a quantity of 1: 10 x 1 / 3 = 3.33.
            QCOMPARE(q.sumText(), QStringLiteral("3.33"));
            const QStringList cells = [&] {
                QStringList c;
                for (int col = 0; col < 7; ++col) c << q.model().index(0, col).data().toString();
                return c;
            }();
            QCOMPARE(cells, QStringList({"12345", "Item", "3", "1", "10.00", "3.33", "4"}));
            // Accept resets the entry except for the cost, which keeps its 4 until the next
            // look-up or cancel writes it.
            QCOMPARE(QStringList({e.code, e.packSize, e.product, e.price, e.qty, e.total, e.cost}),
                     QStringList({"", "", "", "0.00", "0", "0.00", "4"}));
        }
    }

    // The 50,000th line is the last one accepted.
    void lineLimit()
    {
        QuoteFixture f;
        QuotationCapture q;
        q.open(f.db(), 0);
        // Fills every box it needs on each call, because an accepted line empties the entry.
        const auto fill = [&] {
            QuotationEntry& e = q.entry();
            e.code = "12345";
            e.product = "Item";
            e.packSize = "1";
            e.qty = "1";
            e.price = "1";
            return q.accept(f.db(), false);
        };
        for (int i = 0; i < QuotationCapture::MaxLines; ++i) QCOMPARE(fill(), QuotationCapture::AcceptResult::Added);
        QCOMPARE(q.sumText(), QStringLiteral("50,000.00"));
        // The limit has a result of its own, apart from Refused. The line that is turned away must
        // change neither the lines nor the grid's rows, which are counted separately below.
        QCOMPARE(fill(), QuotationCapture::AcceptResult::LimitReached);
        QCOMPARE(f.env.messages().texts(), QStringList{"You have reached Max items per transaction"});
        QCOMPARE(f.env.messages().titles(), QStringList{"Sales Error"});
        QCOMPARE(q.lineCount(), QuotationCapture::MaxLines);
        QCOMPARE(q.model().rowCount(), QuotationCapture::MaxLines);
    }

    // A quotation open on a product made here when Process File gives its
    // code to the central branch's product, typed fresh or a stored one
    // reopened (its stored line follows the product to its new code): the
    // save is refused in words with nothing written; the product picked
    // again, the quotation names it under its new code, never the product
    // that arrived.
    void aQuotationOnAProductProcessFileMovedNamesTheProductChosen_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("typed fresh") << false;
        QTest::newRow("stored and reopened") << true;
    }
    // Both rows end alike, with quotation 41 holding the product under its new code and the
    // counter at 42, but they get there differently: the fresh quotation takes its number at the
    // last save, the reopened one took it before the move.
    void aQuotationOnAProductProcessFileMovedNamesTheProductChosen()
    {
        QFETCH(bool, reopened);
        QuoteFixture f;
        QuotationCapture typed, stored41;
        f.madeHereQuoted(typed, 12345);
        if (reopened) {
            QCOMPARE(typed.save(f.db()), QuotationCapture::SaveResult::Saved);
            stored41.open(f.db(), 0);
            stored41.LoadQuotation(f.db(), 41);
            QCOMPARE(stored41.lineCount(), 1);
        }
        QuotationCapture& q = reopened ? stored41 : typed;
        // A refused save must not use up a number, so the counter is expected where it stood: 41
        // when nothing was saved yet, 42 when the quotation had been stored first.
        const int counter = reopened ? 42 : 41;
        // Gives back the code the product made here was moved to; 12345 now belongs to the central
        // branch's product. The quotation in hand was filled before this and still says 12345.
        const int movedTo = test::centralProductTakesCode(f.db(), 12345, 1);
        QVERIFY(movedTo != 12345 && movedTo > 0);
        // Turns the stored lines into text of the form number|line|product|quantity, so that one
        // comparison before and after the refused save shows any line written, lost or changed.
        const auto stored = [&] {
            QStringList out;
            QSqlQuery r = f.db().exec("SELECT QUOTATIONID, QUOTLINENO, PRODUCTCODE, QUANTITY FROM QUOTATIONS ORDER BY QUOTATIONID, QUOTLINENO");
            while (r.next()) out << QStringLiteral("%1|%2|%3|%4").arg(r.value(0).toInt()).arg(r.value(1).toInt()).arg(r.value(2).toInt()).arg(fmt::plain(Money::fromVariant(r.value(3))));
            return out;
        };
        const QStringList before = stored();
        // The stored line already follows the product to its new code, while the open quotation
        // does not: that difference is what the save has to notice.
        QCOMPARE(before, reopened ? QStringList{QStringLiteral("41|1|%1|2").arg(movedTo)} : QStringList());

        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Refused);
        QCOMPARE(f.env.messages().texts(), QStringList{"Product 12345 was given a new number by Process File: choose it again"});
        QCOMPARE(stored(), before);
        QCOMPARE(f.counter(), counter);

        // The customer's name stays in the header when the line goes, so replacing the line is all
        // that is needed for the save to pass.
        q.deleteLine(0);
        f.addLine(q, movedTo, "2");
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        QCOMPARE(stored(), QStringList{QStringLiteral("41|1|%1|2").arg(movedTo)});
        QCOMPARE(f.counter(), 42);
    }

    // A new quotation of three lines takes NEXTQUOTATIONNO; reopened, its
    // lines keep their stored prices and costs and show today's names;
    // saved again without its middle line it keeps its number, its lines
    // renumbered.
    void saveReopenResave()
    {
        QuoteFixture f;
        // The stored date is compared further down, so the clock must not be the computer's own.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(14, 30)));
        f.goods({12345, "", "1", "115", "10", "70"});
        f.goods({12346, "", "3", "10", "10", "6"});
        f.goods({12347, "", "1", "2.50", "10", "1"});
        test::editSession([&](Session& edited) { edited.user.id = 2; });
        QuotationCapture q;
        q.open(f.db(), 5);
        f.addLine(q, 12345, "2");
        f.addLine(q, 12346, "1");
        f.addLine(q, 12347);
        // The fields follow the header's order, with the e-mail before the phone. The query below
        // reads PHONE before EMAIL, so the expected list there has those two the other way round.
        q.header() = {"Mr Smith", "1 Main Rd", "Avondale", "Harare", "ACC01", "smith@example.com", "0772"};
        // 115 x 2 = 230.00, 10 x 1 / 3 = 3.33 and one at 2.50 make 235.83.
        QCOMPARE(q.sumText(), QStringLiteral("235.83"));
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        QCOMPARE(q.quoteNo(), 41);
        QCOMPARE(f.counter(), 42);
        QCOMPARE(f.rows("QUOTATIONID = 41"), 3);
        const auto first = f.db().firstRow("SELECT CUSTOMERNAME, CUSTOMERSTREET, CUSTOMERAREA, CUSTOMERCITY, CONTACTPERSON, PHONE, EMAIL, "
                                           "AUTHORIZEDBY, USERID, TIMETRANS, SALESTRANSNO FROM QUOTATIONS WHERE QUOTLINENO = 1");
        QStringList header;
        for (int i = 0; i < 7; ++i) header << first->value(i).toString();
        QCOMPARE(header, QStringList({"Mr Smith", "1 Main Rd", "Avondale", "Harare", "ACC01", "0772", "smith@example.com"}));
        QCOMPARE(first->value(7).toInt(), 5);
        QCOMPARE(first->value(8).toInt(), 2);
        QCOMPARE(first->value(9).toDate(), QDate(2026, 3, 10));
        // A sales number of 0 marks the quotation as not yet sold; the transfer refuses one that
        // has a sale's number, and the list leaves it out.
        QCOMPARE(first->value(10).toInt(), 0);
        QCOMPARE(f.rows("QUOTLINENO > 1 AND CUSTOMERNAME IS NULL AND EMAIL IS NULL"), 2);

        // Prices and names move on; the quotation keeps its prices.
        f.db().execute("UPDATE STOCKMAST SET SELLINGPRICE = 999, COSTPRICE = 500");
        f.db().execute("UPDATE PRODUCTS SET PRODUCTNAME = 'Renamed' WHERE PRODUCTCODE = 12347");
        QuotationCapture again;
        again.open(f.db(), 0);
        again.LoadQuotation(f.db(), 41);
        QVERIFY(again.quotationLoaded());
        QCOMPARE(again.quoteIdText(), QStringLiteral("41"));
        // The loaded number shows in the quotation box, while quoteNo stays 0 until this window
        // has itself saved.
        QCOMPARE(again.quoteNo(), 0);
        QCOMPARE(again.header().customerName, QStringLiteral("Mr Smith"));
        QCOMPARE(again.header().phone, QStringLiteral("0772"));
        QCOMPARE(again.lineCount(), 3);
        QCOMPARE(again.lines().at(2).description, QStringLiteral("Renamed"));
        QCOMPARE(again.lines().at(0).price, m("115"));
        QCOMPARE(again.lines().at(1).packSize, Quantity(3));
        QCOMPARE(again.sumText(), QStringLiteral("235.83"));
        // The stored prices now differ from the 999 on the stock lines, but loading them is not a
        // price change and must not leave overrides behind.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(), 0);

        // Positions count from 0, so this removes the middle line; the total drops by its 3.33 to
        // 232.50.
        again.deleteLine(1);
        QCOMPARE(again.lineCount(), 2);
        QCOMPARE(again.model().index(1, 0).data().toString(), QStringLiteral("12347"));
        QCOMPARE(again.model().index(1, 2).data().toString(), QStringLiteral("1"));
        QCOMPARE(again.sumText(), QStringLiteral("232.50"));
        QCOMPARE(again.save(f.db()), QuotationCapture::SaveResult::Saved);
        QCOMPARE(again.quoteNo(), 41);
        QCOMPARE(f.counter(), 42);
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.db().scalar("SELECT PRODUCTCODE FROM QUOTATIONS WHERE QUOTATIONID = 41 AND QUOTLINENO = 2").toInt(), 12347);
        // 70 + 1 = 71: the costs are those of the first save, not the 500 that has since been set
        // on the stock lines.
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT SUM(COSTPRICE) FROM QUOTATIONS")), m("71"));
        // Nobody authorised anything this time.
        QCOMPARE(f.db().scalar("SELECT MAX(AUTHORIZEDBY) FROM QUOTATIONS").toInt(), 0);

        // Deleting the only lines leaves an empty grid and no total.
        again.deleteLine(0);
        again.deleteLine(0);
        QCOMPARE(again.sumText(), QStringLiteral("0.00"));
        QCOMPARE(again.model().rowCount(), 0);
    }

    // A stored line that can no longer be accepted (its product gone, a pack
    // size of 0) is told and left out; the other lines load.
    void loadLeavesOutBadLines()
    {
        QuoteFixture f;
        f.goods({12345, "", "1", "10"});
        f.db().execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE, "
                       "CUSTOMERNAME) VALUES (41, 1, 12345, 1, 1, 10, 5, 'A'), (41, 2, 99999, 1, 1, 7, 5, NULL), "
                       "(41, 3, 12345, 0, 1, 8, 5, NULL), (41, 4, 12345, 1, 2, 9, 5, NULL)");
        QuotationCapture q;
        q.open(f.db(), 0);
        q.LoadQuotation(f.db(), 41);
        // While loading, the division by zero is told as a message and does not end the load,
        // unlike in accept, where it is thrown to the caller.
        QCOMPARE(f.env.messages().texts(), QStringList({"Invalid Product Code", "11 Division by zero"}));
        QCOMPARE(q.lineCount(), 2);
        QCOMPARE(q.lines().at(1).price, m("9"));
        // Only the two good lines count: 1 x 10 + 2 x 9 = 28.00.
        QCOMPARE(q.sumText(), QStringLiteral("28.00"));
        QCOMPARE(q.quoteIdText(), QStringLiteral("41"));
    }

    // A save that cannot be completed writes nothing: not the number, not a
    // line, and a stored quotation keeps its old lines.
    void saveIsOneTransaction_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("refused without a name") << "name";
        QTest::newRow("refused without lines") << "lines";
        QTest::newRow("no counters row") << "controls";
        QTest::newRow("new quotation, second line fails") << "insert";
        QTest::newRow("stored quotation, second line fails") << "resave";
        QTest::newRow("refused: a NUL in the customer's name") << "nul";
        QTest::newRow("refused: an e-mail past its column") << "long";
    }
    // Quotation 41 with two lines under the name Old is stored first, which moves the counter to
    // 42. Whatever the fault, the database must look the same after the failed save.
    void saveIsOneTransaction()
    {
        QFETCH(QString, fault);
        QuoteFixture f;
        f.goods({12345, "", "1", "10"});
        QuotationCapture stored;
        stored.open(f.db(), 0);
        f.addLine(stored, 12345);
        f.addLine(stored, 12345);
        stored.header().customerName = "Old";
        QCOMPARE(stored.save(f.db()), QuotationCapture::SaveResult::Saved);
        f.env.messages().clear();

        QuotationCapture q;
        q.open(f.db(), 0);
        // With a stored quotation, the old lines must come back when the new second line fails, so
        // this also covers the removal of old lines.
        if (fault == "resave") q.LoadQuotation(f.db(), 41);
        if (fault != "lines") {
            f.addLine(q, 12345, "5");
            f.addLine(q, 12345, "6");
        }
        q.header().customerName = fault == "name" ? "" : "New";
        if (fault == "nul") q.header().customerName = QStringLiteral("Ne") + QChar(0) + QStringLiteral("w");
        // One character more than the 100 the column takes, the smallest length that must be
        // refused.
        if (fault == "long") q.header().email = QString(101, QLatin1Char('e'));
        if (fault == "controls") f.db().execute("DELETE FROM CONTROLS");
        // The trigger may only be set now: set before the first save it would have failed that
        // quotation's own second line.
        if (fault == "insert" || fault == "resave") failSecondLine(f.db());
        QString error;
        // A refusal comes back as a result, a database fault as an exception. In the second case
        // the comparison is never reached, and the check for a non-empty error below takes its
        // place.
        try {
            QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Refused);
        } catch (const AppError& e) {
            error = e.description();
        }
        if (fault == "name") QCOMPARE(f.env.messages().texts(), QStringList{"Specify customer name"});
        if (fault == "lines") QCOMPARE(f.env.messages().texts(), QStringList{"No products were specified for this quotation"});
        if (fault == "nul")
            QCOMPARE(f.env.messages().texts(), QStringList{"Customer name holds a control character (such as a NUL or a line break) that "
                                                           "cannot be stored. Type it again without it"});
        if (fault == "long") QCOMPARE(f.env.messages().texts(), QStringList{"Email is too long: at most 100 characters (101 typed)"});
        if (fault == "name" || fault == "lines" || fault == "nul" || fault == "long")
            QCOMPARE(f.env.messages().titles(), QStringList{"Quotation"});
        else QVERIFY(!error.isEmpty());
        QCOMPARE(q.quoteNo(), 0);
        QCOMPARE(f.rows(), 2);
        // One row, not two, because only the first line of a quotation holds the customer's name.
        QCOMPARE(f.rows("QUOTATIONID = 41 AND CUSTOMERNAME = 'Old'"), 1);
        // When the counters row itself was deleted there is nothing left to read; otherwise the
        // number must still be free.
        if (fault != "controls") QCOMPARE(f.counter(), 42);
    }

    // Cancel empties every box but the pack size, and the quotation in hand.
    void clearing()
    {
        QuoteFixture f;
        f.goods({12345, "", "1", "10"});
        QuotationCapture q;
        q.open(f.db(), 0);
        f.addLine(q, 12345);
        q.header() = {"A", "B", "C", "D", "E", "F", "G"};
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        q.LoadQuotation(f.db(), 41);
        // Set just before the clearing, since accepting the line had emptied it: only a filled box
        // can show that it is kept.
        q.entry().packSize = "6";
        q.clear();
        QCOMPARE(q.quoteIdText(), QString());
        QCOMPARE(q.quoteNo(), 0);
        QCOMPARE(q.lineCount(), 0);
        QCOMPARE(q.sumText(), QStringLiteral("0.00"));
        QCOMPARE(q.header().customerName + q.header().email + q.header().phone, QString());
        const QuotationEntry& e = q.entry();
        QCOMPARE(QStringList({e.product, e.code, e.packSize, e.price, e.cost, e.qty, e.total}),
                 QStringList({"", "", "6", "0.00", "0", "0", "0.00"}));
        QVERIFY(q.quotationLoaded());  // the clearing keeps it
    }

    // Which quotation Reprint prints.
    void reprintNumber()
    {
        QuoteFixture f;
        f.goods({12345, "", "1", "10"});
        QuotationCapture q;
        q.open(f.db(), 0);
        // Nothing saved and nothing loaded: there is no number to print, and no default takes its
        // place.
        QCOMPARE(q.reprintNumber(), std::nullopt);
        f.addLine(q, 12345);
        q.header().customerName = "A";
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        QCOMPARE(q.reprintNumber(), std::optional<qint32>(41));
        q.clear();  // the print's clearing
        QCOMPARE(q.reprintNumber(), std::optional<qint32>(41));
        f.addLine(q, 12345);
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Refused);  // no name: nothing saved
        q.LoadQuotation(f.db(), 41);
        q.header().customerName = "A";
        // Makes the next new quotation number 77, so that the last one saved (77) and the one
        // shown (41) can be told apart at the end.
        f.db().execute("UPDATE CONTROLS SET NEXTQUOTATIONNO = 77");
        QuotationCapture other;
        other.open(f.db(), 0);
        f.addLine(other, 12345);
        other.header().customerName = "B";
        QCOMPARE(other.save(f.db()), QuotationCapture::SaveResult::Saved);
        other.clear();
        other.LoadQuotation(f.db(), 41);
        QCOMPARE(other.reprintNumber(), std::optional<qint32>(41));  // the one shown, not the last saved
    }

    // The customer pick's hand-over overwrites name, area, city, contact
    // and e-mail; street and phone keep what was typed.
    void customerPick()
    {
        QuotationCapture q;
        q.header() = {"typed", "street", "area", "city", "contact", "mail", "phone"};
        // The arguments are name, address, city, contact and e-mail. The address goes whole into
        // the area box, inner blanks included, and an empty e-mail still wipes the typed one.
        q.takeAccount("Moyo  Tendai", "5 Hill Rd    Borrowdale", "Harare", "ACC9", "");
        const QuotationHeader& h = q.header();
        QCOMPARE(QStringList({h.customerName, h.street, h.area, h.city, h.contact, h.email, h.phone}),
                 QStringList({"Moyo  Tendai", "street", "5 Hill Rd    Borrowdale", "Harare", "ACC9", "", "phone"}));
    }
    // The transfer into the sale: one basket line per quotation line, its
    // cells as item entry writes them, the link and the total.
    void transferCells()
    {
        QuoteFixture f;
        f.goods({12346, "", "3", "10", "10", "6"});
        f.goods({12347, "", "1", "2.50", "10", "1"});
        f.db().execute("UPDATE STOCKMAST SET BATCHNO = 'B7', BATCHEXPIRY = ? WHERE PRODUCTCODE = 12346", {QDate(2027, 5, 31)});
        // A batch number of blanks only must arrive in the basket as an empty cell, which the
        // second line's cells check.
        f.db().execute("UPDATE STOCKMAST SET BATCHNO = '   ' WHERE PRODUCTCODE = 12347");
        QuotationCapture q;
        q.open(f.db(), 0);
        f.addLine(q, 12346, "1");
        f.addLine(q, 12347, "2");
        q.header().customerName = "A";
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);

        SalesScreen sale;
        sale.state().party.customerId = 9;  // a sale in progress is discarded
        // Takes the number as text, as the window shows it, and reads the stored quotation, not
        // the one in hand: that is why the save has to come first.
        QCOMPARE(transferQuotationToSale(f.db(), "41", false, sale), TransferResult::Transferred);
        QCOMPARE(sale.lineCount(), 2);
        QCOMPARE(sale.state().quoteId, 41);
        QCOMPARE(sale.state().party.customerId, 0);
        QVERIFY(sale.state().tenderedEnabled);
        QVERIFY(!sale.state().forexRated);
        // 10 x 1 / 3 = 3.33 and 2 x 2.50 = 5.00 make 8.33.
        QCOMPARE(sale.state().totals.sum, m("8.33"));
        QStringList cells;
        for (int c = 0; c < BasketColumnCount; ++c) cells << sale.basket().index(0, c).data().toString();
        // The 8.70 is the pack's price without VAT: 10.00 / 1.15. The cost of 6 and the batch
        // cells come from the product's stock line, the date written day first.
        QCOMPARE(cells, QStringList({"12346", "Item 12346", "3", "1", "10.00", "3.33", "8.70", "6", "", "1", "", "1", "B7", "31/05/2027"}));
        cells.clear();
        for (int c = ColWarehouse; c < BasketColumnCount; ++c) cells << sale.basket().index(1, c).data().toString();
        QCOMPARE(cells, QStringList({"1", "", ""}));
        QCOMPARE(sale.lineCount(), 2);
    }

    // A quotation put into the sale on a product made here, which Process
    // File then moves to another code before the sale is saved: the sale's
    // line remembers the product and is refused in words, never sold as the
    // product that arrived under the code.
    void aTransferredLineRemembersItsProduct()
    {
        QuoteFixture f;
        QuotationCapture q;
        f.madeHereQuoted(q, 12346);
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        SalesScreen sale;
        QCOMPARE(transferQuotationToSale(f.db(), "41", false, sale), TransferResult::Transferred);
        // Holds a copy of the line as the transfer made it, so both checks look at the same line
        // and only the database changes between them.
        const QList<SaleLine> lines{sale.basket().line(0)};
        QCOMPARE(movedProductLine(f.db(), lines), std::nullopt);

        // The message that follows names 12346, the code the line was sold under, since that is
        // the number the operator sees in the basket.
        QVERIFY(test::centralProductTakesCode(f.db(), 12346, 1) > 0);
        QCOMPARE(movedProductLine(f.db(), lines),
                 std::optional<QString>("Product 12346 was given a new number by Process File: choose it again"));
    }

    // Which lines the transfer takes: the negative-stock test on the stock
    // line drawn, one stock line per quotation line, the forex flag.
    void transferStock_data()
    {
        QTest::addColumn<bool>("noNegative");
        QTest::addColumn<QString>("stock");   // quantity on the stock lines of warehouses 1, 2, 3 ("-": none)
        QTest::addColumn<int>("workstation");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("warehouse");
        QTest::newRow("stock equal to the quote") << true << "5,-,-" << 1 << 1 << "1";
        QTest::newRow("one unit short, refused") << true << "4,-,-" << 1 << 0 << "";
        QTest::newRow("one unit short, allowed") << false << "4,-,-" << 1 << 1 << "1";
        QTest::newRow("below zero, allowed") << false << "-3,-,-" << 1 << 1 << "1";
        QTest::newRow("three stock lines, one basket line") << false << "9,9,9" << 1 << 1 << "1";
        QTest::newRow("the workstation's warehouse first") << true << "9,9,9" << 3 << 1 << "3";
        QTest::newRow("else the first with stock") << true << "0,7,9" << 5 << 1 << "2";
        // The stock line is chosen first and tested afterwards: the workstation's own line is
        // drawn even with 0 on it, and the 9 in warehouse 1 do not help, so the line is left out.
        QTest::newRow("workstation's line without stock") << true << "9,0,-" << 2 << 0 << "";
        // With no stock anywhere and negative stock allowed, the first stock line is drawn, so
        // that the sale still has a warehouse to take from.
        QTest::newRow("none with stock: the first") << false << "0,0,0" << 5 << 1 << "1";
    }
    // The quotation asks for 5 at 10, so the total is 50 when its line is taken and 0 when it is
    // not. A line left out is not told in a message, and the transfer still counts as done and
    // links the quotation.
    void transferStock()
    {
        QFETCH(bool, noNegative);
        QFETCH(QString, stock);
        QFETCH(int, workstation);
        QFETCH(int, lines);
        QFETCH(QString, warehouse);
        QuoteFixture f;
        f.db().execute("UPDATE DEPARTMENTS SET ITEMSFOREXRATED = 1 WHERE DEPTID = 1");
        f.goods({12345, "", "1", "10"}, false);
        const QStringList perWarehouse = stock.split(',');
        // A dash means no stock line for that warehouse, which differs from 0: a line with 0 on it
        // can still be drawn.
        for (int w = 0; w < perWarehouse.size(); ++w)
            if (perWarehouse[w] != "-")
                f.db().execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE) "
                               "VALUES (12345, 1, ?, ?, 5, 10)",
                               {w + 1, perWarehouse[w]});
        f.db().execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE) "
                       "VALUES (41, 1, 12345, 1, 5, 10, 5)");
        // The stock lines above are numbered from warehouse 1; a workstation of 5 therefore has
        // none of its own and falls back on the others.
        g().StockLocationId = QString::number(workstation);
        SalesScreen sale;
        QCOMPARE(transferQuotationToSale(f.db(), "41", noNegative, sale), TransferResult::Transferred);
        QCOMPARE(sale.lineCount(), lines);
        if (lines) {
            QCOMPARE(textOf(sale.basket().line(0).warehouse), warehouse);
            QCOMPARE(sale.basket().line(0).quantity, Quantity(5));
        }
        QCOMPARE(sale.state().totals.sum, lines ? m("50") : Money());
        QCOMPARE(sale.state().quoteId, 41);
        QVERIFY(sale.state().forexRated);  // ticked also for a skipped line
        QCOMPARE(f.env.messages().texts(), QStringList{});
    }

    // What the transfer refuses, leaving the sale as it was.
    void transferRefused_data()
    {
        QTest::addColumn<QString>("quoteId");
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        // An empty number is turned down silently; the other refusals each show a message.
        QTest::newRow("nothing stored in the window") << "" << "" << int(TransferResult::NothingToTransfer) << "";
        QTest::newRow("sold") << "41" << "UPDATE QUOTATIONS SET SALESTRANSNO = 1200" << int(TransferResult::AlreadySold)
                              << "This quotation has already been sold";
        QTest::newRow("no such quotation") << "42" << "" << int(TransferResult::NotFound) << "Quotation not found";
        QTest::newRow("stock line gone") << "41" << "DELETE FROM STOCKMAST" << int(TransferResult::NotFound) << "Quotation not found";
        QTest::newRow("product gone") << "41" << "DELETE FROM PRODUCTS" << int(TransferResult::NotFound) << "Quotation not found";
    }
    // A successful transfer throws away the sale in progress, so the refusals have to be decided
    // before that point. The sale starts here with one line and a link to quotation 7, and both
    // must survive.
    void transferRefused()
    {
        QFETCH(QString, quoteId);
        QFETCH(QString, setUp);
        QFETCH(int, result);
        QFETCH(QString, message);
        QuoteFixture f;
        f.goods({12345, "", "1", "10"});
        f.db().execute("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, COSTPRICE) "
                       "VALUES (41, 1, 12345, 1, 1, 10, 5)");
        if (!setUp.isEmpty()) f.db().execute(setUp);
        SalesScreen sale;
        sale.state().quoteId = 7;
        SaleLine inProgress;
        inProgress.productCode = 999;
        inProgress.price = m("4");
        QCOMPARE(sale.addLine(inProgress), SalesScreen::AddResult::Added);
        // Compared as whole numbers because the data table keeps the result in an int column.
        QCOMPARE(int(transferQuotationToSale(f.db(), quoteId, false, sale)), result);
        QCOMPARE(f.env.messages().texts().join('|'), message);
        if (!message.isEmpty()) QCOMPARE(f.env.messages().titles(), QStringList{"Quotation Sale Error"});
        QCOMPARE(sale.lineCount(), 1);
        QCOMPARE(sale.state().quoteId, 7);
    }

    // The printed quotation: the personalised template when it is there,
    // with the quotation's number and the branch's name.
    void reportTemplate_data()
    {
        QTest::addColumn<bool>("personalised");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("both") << true << true << "KvorReps/QuotationPersonalized.rpt";
        QTest::newRow("only the personalised one") << true << false << "KvorReps/QuotationPersonalized.rpt";
        QTest::newRow("only the standard one") << false << true << "KvorReps/Quotation.rpt";
        // With neither template there, the standard path is still returned, and standardExists
        // tells the caller that no file stands behind it.
        QTest::newRow("neither") << false << false << "KvorReps/Quotation.rpt";
    }
    // The files hold only an x: the choice depends on which of them exist, not on what is in them.
    // standardExists speaks of the standard file alone, even when the personalised one is chosen.
    void reportTemplate()
    {
        QFETCH(bool, personalised);
        QFETCH(bool, standard);
        QFETCH(QString, chosen);
        QuoteFixture f;
        QDir(f.env.folder()).mkpath("KvorReps");
        if (personalised) f.env.writeFile("KvorReps/QuotationPersonalized.rpt", "x");
        if (standard) f.env.writeFile("KvorReps/Quotation.rpt", "x");
        const QuotationReport r = quotationReport(41, "Avondale");
        QCOMPARE(QDir(f.env.folder()).relativeFilePath(r.templatePath), chosen);
        QCOMPARE(r.standardExists, standard);
        QCOMPARE(r.parameters.keys(), QStringList({"BRANCHNAME", "quotationno"}));
        QCOMPARE(r.parameters.value("quotationno").toInt(), 41);
        QCOMPARE(r.parameters.value("BRANCHNAME").toString(), QStringLiteral("Avondale"));
    }

    // The layout the program carries runs on the quotation's rows.
    void standardReport()
    {
        QuoteFixture f;
        f.goods({12346, "", "3", "10"});
        QuotationCapture q;
        q.open(f.db(), 0);
        f.addLine(q, 12346, "1");
        q.header().customerName = "Mr Smith";
        QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        const QuotationReport r = quotationReport(41, "Avondale");
        // The layout comes as text from the program itself, so no template file is needed. It is
        // given the same parameters as a template file would get, and its rows are read from the
        // database.
        const QString html = ReportTemplate::fromText(standardQuotationTemplate()).renderHtml(f.db(), r.parameters);
        for (const char* shown : {"Quotation 41", "Avondale", "Item 12346", "3.33", "Mr Smith", "Total 3.33"})
            QVERIFY2(html.contains(QString::fromLatin1(shown)), qPrintable(html));
    }

    // The list: unsold quotations of the range, newest number first, with
    // their header and total.
    void list()
    {
        QuoteFixture f;
        f.goods({12346, "", "3", "10"});
        f.goods({12347, "", "1", "2.50"});
        // Saves at one minute to midnight, so that a range ending on that day must take in the
        // whole day and not stop at its start.
        const auto save = [&](const QDate& day, const QString& name) {
            Clock::setFixed(QDateTime(day, QTime(23, 59)));
            QuotationCapture q;
            q.open(f.db(), 0);
            f.addLine(q, 12346, "1");
            f.addLine(q, 12347, "3");
            q.header() = {name, "Street " + name, "Area " + name, "", "", "", "077" + name};
            QCOMPARE(q.save(f.db()), QuotationCapture::SaveResult::Saved);
        };
        save(QDate(2026, 3, 9), "A");   // 41
        save(QDate(2026, 3, 10), "B");  // 42
        save(QDate(2026, 3, 10), "C");  // 43
        save(QDate(2026, 3, 11), "D");  // 44
        // Quotation 42 now counts as sold and has to disappear, though 43 of the same day stays.
        f.db().execute("UPDATE QUOTATIONS SET SALESTRANSNO = 900 WHERE QUOTATIONID = 42");
        const auto ids = [&](const QDate& from, const QDate& to) {
            QList<int> out;
            for (const QuotationListRow& r : quotationList(f.db(), from, to)) out << r.quotationId;
            return out;
        };
        QCOMPARE(ids(QDate(2026, 3, 10), QDate(2026, 3, 10)), QList<int>({43}));
        QCOMPARE(ids(QDate(2026, 3, 9), QDate(2026, 3, 11)), QList<int>({44, 43, 41}));
        // A range whose start is after its end gives an empty list; the two dates are not swapped.
        QCOMPARE(ids(QDate(2026, 3, 11), QDate(2026, 3, 9)), QList<int>());
        // value(0) gives an empty row when the list is empty, so a missing quotation shows up as a
        // failed comparison below and not as a crash.
        const QuotationListRow r = quotationList(f.db(), QDate(2026, 3, 9), QDate(2026, 3, 9)).value(0);
        QCOMPARE(r.day, QDate(2026, 3, 9));
        QCOMPARE(QStringList({r.customerName, r.street, r.area, r.phone}), QStringList({"A", "Street A", "Area A", "077A"}));
        // 10 x 1 / 3 = 3.33 and 3 x 2.50 = 7.50 make 10.83, added up over both lines of the
        // quotation.
        QCOMPARE(r.amount, std::optional<Money>(m("10.83")));
    }
    // Two tills saving new quotations at once: while another session holds
    // the counters row both wait; then each quotation gets its own number
    // and keeps its own lines.
    void twoTillsTakeDistinctNumbers()
    {
        QuoteFixture f;
        test::LockHolder holder(f.env);
        // Writes the value it already has: the counter stays at 41, but the row is locked until
        // the holder releases it.
        holder.db->execute("UPDATE CONTROLS SET NEXTQUOTATIONNO = NEXTQUOTATIONNO");
        QList<QProcess*> tills;
        // Each till is a process of its own that runs only the helper slot below, with its name in
        // the environment, so the two have separate connections as real tills do.
        for (const char* till : {"A", "B"})
            tills << test::startTill(f.env, "saveAsAnotherTill", {{"QM_QUOTATION_TILL", QString::fromLatin1(till)}}, this);
        // The lock may be released only once both tills wait for it; released sooner, one could be
        // finished before the other began and nothing would have met.
        QVERIFY(test::waitForLockWaiters(f.db(), 2));
        holder.release();
        for (QProcess* p : tills) {
            QVERIFY(p->waitForFinished(60000));
            // The exit code alone is not enough, because a skipped helper also ends with 0; the
            // word SAVED shows that all its quotations went through.
            QVERIFY2(p->exitCode() == 0 && p->readAllStandardOutput().contains("SAVED"), p->readAllStandardError().constData());
        }
        // Two tills with five quotations each make ten numbers. With the lowest at 41 and the
        // counter at 51 they are exactly 41 to 50, with none given twice and none lost.
        QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT QUOTATIONID) FROM QUOTATIONS").toInt(), 10);
        QCOMPARE(f.db().scalar("SELECT MIN(QUOTATIONID) FROM QUOTATIONS").toInt(), 41);
        QCOMPARE(f.counter(), 51);
        // Each number holds one till's two lines, its name on line 1.
        QCOMPARE(f.rows("QUOTLINENO = 1 AND CUSTOMERNAME IN ('Till A', 'Till B')"), 10);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM (SELECT QUOTATIONID FROM QUOTATIONS GROUP BY QUOTATIONID "
                               "HAVING COUNT(*) = 2 AND MIN(QUOTLINENO) = 1 AND MAX(QUOTLINENO) = 2) X").toInt(),
                 10);
    }

    // QtTest also calls this slot in an ordinary run of the class, where the variable is not set
    // and the test is skipped.
    void saveAsAnotherTill()
    {
        // Runs only as the helper process of twoTillsTakeDistinctNumbers.
        const QString till = qEnvironmentVariable("QM_QUOTATION_TILL");
        if (till.isEmpty()) QSKIP("helper only");
        // Opens its own connection from the stored settings, since the fixture lives in the
        // process that started this one.
        auto db = DbConnection::open(DbSettings::load());
        for (int i = 0; i < 5; ++i) {
            QuotationCapture q;
            // Two lines for each quotation, so that lines of the two tills would show up mixed
            // under one number if the counter were ever shared.
            for (const char* qty : {"1", "2"}) {
                QuotationEntry& e = q.entry();
                e = QuotationEntry{};
                e.code = "12345";
                e.product = "Item";
                e.packSize = "1";
                e.qty = QString::fromLatin1(qty);
                e.price = "10";
                QCOMPARE(q.accept(*db, false), QuotationCapture::AcceptResult::Added);
            }
            q.header().customerName = "Till " + till;
            QCOMPARE(q.save(*db), QuotationCapture::SaveResult::Saved);
        }
        printf("SAVED\n");
        // The starting process reads this word from a pipe, so it is pushed out at once and not
        // left in the buffer.
        fflush(stdout);
    }
};

}  // namespace tst_quotation

// Supplies the program's main function without a window system. The generated file is included
// after it because the class with Q_OBJECT stands in this source file and not in a header.
QM_TEST_GUILESS_MAIN(tst_quotation::TstQuotation)
#include "tst_quotation.moc"
