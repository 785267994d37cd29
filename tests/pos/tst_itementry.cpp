// Item entry at the till without windows: what the code box makes of an
// entry (barcode forms, the in-store sticker barcode), the product look-up,
// the derivation of a line's price, Accept's checks and the negative-stock
// rule, the supervised price override and the stored price change.
#include "core/branchsettings.h"
#include "core/barcodes.h"
#include "core/lookups.h"
#include "core/formats.h"
#include "core/windows.h"
#include "itemfixture.h"
#include "sale/itementry.h"
#include "reference/systemsetup.h"
#include "tillcash/tradingperiods.h"
#include "testmain.h"

#include <QSqlRecord>
#include <QtTest>
#include <thread>

namespace tst_itementry {

using namespace qm;
using namespace qm::pos;
using qm::test::ItemFixture;
using qm::test::StockLine;
using qm::test::Supervisor;

Money m(const char* s) { return *Money::parse(QString::fromLatin1(s)); }

// The branch's mixture product, as the system setup saves it.
void setMixture(DbConnection& db, int code)
{
    db.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = ?"), {code});
    forgetBranchSettings();
}

const QString kNotBarcode = QStringLiteral("Barcode not valid. Search Using Supplier's Barcode");
const QString kMedAid = QStringLiteral("Medical Aid Scripts cannot be processed with Non-Script items");

class TstItemEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { test::resetTestSession(); }

    void codeEntry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("medAid");
        QTest::addColumn<bool>("barcodesOnly");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const QString sticker = MakeStickerBarcode(12345);
        QCOMPARE(sticker.size(), 15);
        QTest::newRow("code") << "12345" << false << false << int(CodeEntry::Lookup) << "12345" << "";
        QTest::newRow("word opens the finder") << "aspirin" << false << false << int(CodeEntry::Finder) << "aspirin" << "";
        QTest::newRow("short code, barcodes only") << "12345" << false << true << int(CodeEntry::Refused) << "" << kNotBarcode;
        QTest::newRow("six digits are no barcode") << "123456" << false << true << int(CodeEntry::Refused) << "" << kNotBarcode;
        QTest::newRow("seven digits are") << "1234567" << false << true << int(CodeEntry::Lookup) << "1234567" << "";
        QTest::newRow("blanks around seven digits") << " 1234567 " << false << true << int(CodeEntry::Lookup) << " 1234567 " << "";
        QTest::newRow("word, barcodes only") << "aspirin" << false << true << int(CodeEntry::Refused) << "" << kNotBarcode;
        QTest::newRow("sticker becomes its code") << sticker << false << true << int(CodeEntry::Lookup) << "12345" << "";
        QTest::newRow("sticker with blanks") << "  " + sticker + " " << false << true << int(CodeEntry::Lookup) << "12345" << "";
        QTest::newRow("sticker as typed without the switch") << sticker << false << false << int(CodeEntry::Lookup) << sticker << "";
        QTest::newRow("EAN-13 stays a barcode") << "6001234567890" << false << true << int(CodeEntry::Lookup) << "6001234567890" << "";
        QTest::newRow("medical aid, code") << "12345" << true << false << int(CodeEntry::Refused) << "" << kMedAid;
        QTest::newRow("medical aid, word") << "aspirin" << true << true << int(CodeEntry::Refused) << "" << kMedAid;
        QTest::newRow("empty ends the entry") << "" << false << false << int(CodeEntry::Empty) << "" << "";
        QTest::newRow("empty, barcodes only") << "  " << false << true << int(CodeEntry::Empty) << "" << "";
    }
    void codeEntry()
    {
        QFETCH(QString, text);
        QFETCH(bool, medAid);
        QFETCH(bool, barcodesOnly);
        QFETCH(int, action);
        QFETCH(QString, code);
        QFETCH(QString, message);
        test::TestEnv env;
        const CodeEntry e = decideCodeEntry(text, medAid, barcodesOnly);
        QCOMPARE(int(e.action), action);
        QCOMPARE(e.code, code);
        QCOMPARE(env.messages().texts().join('|'), message);
    }

    // The look-up finds what may be sold, by code as a number or by the
    // whole barcode, and nothing else.
    void lookup()
    {
        ItemFixture f;
        f.product({12345, "6001234567890"});
        f.product({20001, "2000100000001"});
        f.env.db().execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 20001", {QDateTime(QDate(2020, 1, 1), QTime())});
        f.product({20002, "", "1", "115", "10", "0", 2});          // dispensary section
        f.product({20003, "", "1", "115", "10", "0", 1, 1, "25", 7});  // bin 7 counted
        f.product({20004}, false);                                  // no stock line
        f.product({5});                                             // a money row's code
        f.product({30001, "1234567"});
        DbConnection& db = f.env.db();
        db.execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (9, 1, 7, 0)");
        // A bin row without a location must not freeze every product.
        db.execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (9, 1, NULL, 0)");
        const LookupScope scope{1, 9};
        const QList<QPair<QString, std::optional<int>>> cases{
            {"12345", 12345},
            {" 12345 ", 12345},
            {"012345", 12345},  // a code is a number
            {"6001234567890", 12345},
            {" 6001234567890 ", 12345},
            {"600123456789", std::nullopt},  // no partial barcodes
            {"1234567", 30001},
            {"20001", std::nullopt},
            {"2000100000001", std::nullopt},
            {"20002", std::nullopt},
            {"20003", std::nullopt},
            {"20004", std::nullopt},
            {"5", std::nullopt},
            {"99999999999", std::nullopt},  // past any code, still a barcode to try
            {"", std::nullopt},
        };
        for (const auto& [entry, expected] : cases) QVERIFY2(findProductByCode(db, entry, scope) == expected, qPrintable(entry));
        // The stocktake closed: bin 7 sells again; another stocktake does not count.
        QCOMPARE(findProductByCode(db, "20003", LookupScope{1, 8}), std::optional<int>(20003));
        // The dispensary product is found where the dispensary is another section.
        QCOMPARE(findProductByCode(db, "20002", LookupScope{5, 9}), std::optional<int>(20002));
        // The sticker barcode end to end.
        const CodeEntry e = decideCodeEntry(MakeStickerBarcode(12345), false, true);
        QCOMPARE(findProductByCode(db, e.code, scope), std::optional<int>(12345));
    }

    void priceDerivation_data()
    {
        QTest::addColumn<PriceInputs>("in");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("exVat");
        QTest::addColumn<QString>("step");
        auto base = [] {
            PriceInputs in;
            in.sellingPrice = m("115");
            in.vat = m("15");
            return in;
        };
        auto forex = [&](const char* step) {
            PriceInputs in = base();
            in.useForexFactor = true;
            in.costInForex = m("2");
            in.exchangeRate = Rate(10);
            in.markup = m("25");
            in.roundOffFactor = m(step);
            return in;
        };
        QTest::newRow("stored price") << base() << "115" << "115" << "100" << "1";
        PriceInputs acc = base();
        acc.accountMarkup = m("10");
        QTest::newRow("account markup") << acc << "126.5" << "126.5" << "110" << "1";
        acc.accountMarkup = m("-5");
        QTest::newRow("negative account markup applies nothing") << acc << "115" << "115" << "100" << "1";
        QTest::newRow("forex rounded up to the step") << forex("0.5") << "29" << "29" << "25.2174" << "0.5";
        QTest::newRow("forex step 0 is 1") << forex("0") << "29" << "29" << "25.2174" << "1";
        QTest::newRow("forex step 0.05 already met") << forex("0.05") << "28.75" << "28.75" << "25" << "0.05";
        PriceInputs noCost = forex("0.5");
        noCost.costInForex = Money();
        QTest::newRow("forex without a forex cost") << noCost << "115" << "115" << "100" << "0.5";
        PriceInputs rate = forex("0.5");
        rate.exchangeRate = *Rate::parse("10.5");
        QTest::newRow("forex at a fractional rate") << rate << "30.5" << "30.5" << "26.5217" << "0.5";
        PriceInputs forexAcc = forex("0.01");
        forexAcc.accountMarkup = m("10");
        QTest::newRow("forex and account markup") << forexAcc << "31.625" << "31.63" << "27.5" << "0.01";
        PriceInputs promo = base();
        promo.promotionPrice = m("99.99");
        QTest::newRow("promotion") << promo << "99.99" << "99.99" << "100" << "1";
        PriceInputs promoAcc = acc;
        promoAcc.accountMarkup = m("10");
        promoAcc.promotionPrice = m("80");
        QTest::newRow("promotion over account markup") << promoAcc << "80" << "80" << "110" << "1";
        PriceInputs rounding = base();
        rounding.sellingPrice = m("10.01");
        rounding.accountMarkup = m("12.5");
        QTest::newRow("reference price in cents") << rounding << "11.2612" << "11.26" << "9.7923" << "1";
    }
    void priceDerivation()
    {
        QFETCH(PriceInputs, in);
        QFETCH(QString, price);
        QFETCH(QString, reference);
        QFETCH(QString, exVat);
        QFETCH(QString, step);
        const DerivedPrice d = derivePrice(in);
        QCOMPARE(fmt::plain(d.price), price);
        QCOMPARE(fmt::plain(d.lineSellingPrice), reference);
        QCOMPARE(fmt::plain(d.linePriceB4Tax), exVat);
        QCOMPARE(fmt::plain(d.roundOffFactor), step);
    }

    // The load end to end: settings, the account sale, the forex switch and
    // a promotion on an open trading day.
    void load()
    {
        ItemFixture f;
        f.product({12345, "6001234567890", "1", "115", "7", "40"});
        f.product({12346, "", "30", "60", "4", "0", 3});
        DbConnection& db = f.env.db();
        SalesScreen sale;
        ItemDetail d(sale);

        d.load(db, "12345", "");
        QCOMPARE(d.boxes().description, QStringLiteral("Item 12345"));
        QCOMPARE(d.boxes().price, QStringLiteral("115.00"));
        QCOMPARE(d.boxes().qty, QStringLiteral("1"));
        QCOMPARE(d.boxes().inStock, QStringLiteral("7"));
        QCOMPARE(d.boxes().binLocation, QStringLiteral("Main Warehouse"));
        QCOMPARE(d.lineSellingPrice(), m("115"));
        QCOMPARE(d.linePriceB4Tax(), m("100"));
        QCOMPARE(d.lineCost(), m("40"));
        QVERIFY(!d.boxes().forexRated);

        sale.state().party.accountNo = "AB1";
        sale.state().accMarkUpPercent = "10";
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().price, QStringLiteral("126.50"));
        QCOMPARE(d.linePriceB4Tax(), m("110"));
        sale.state().party.accountNo.clear();

        // Forex switch on: 2 x 10 x 1.25 x 1.15 = 28.75, up to 29.
        db.execute("UPDATE SETUP SET USEFOREXFACTOR = 1");
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 10, ROUNDOFFACTOR = 0.5");
        noteSettingsSaved();  // as their windows save them
        db.execute("UPDATE STOCKMAST SET COSTINFOREX = 2 WHERE PRODUCTCODE = 12345");
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().price, QStringLiteral("29.00"));
        QVERIFY(d.settings().useForexFactor);
        // A rate of 0: rate and step become 1.
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 0");
        noteSettingsSaved();
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().price, QStringLiteral("3.00"));
        QCOMPARE(d.roundOffFactor(), m("1"));
        db.execute("UPDATE SETUP SET USEFOREXFACTOR = 0");
        noteSettingsSaved();

        // A promotion counts only while a trading day is open.
        const QDate today = Clock::today();
        db.execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) VALUES (12345, 1, 99.5, ?, ?)",
                   {QDateTime(today.addDays(-1), QTime()), QDateTime(today.addDays(1), QTime())});
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().price, QStringLiteral("115.00"));
        db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {today.addDays(-2), today.addDays(2)});
        noteSettingsSaved();  // a start of day
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().price, QStringLiteral("99.50"));
        QCOMPARE(d.lineSellingPrice(), m("99.5"));

        // The pack size handed over picks the line; a forex-rated department.
        d.load(db, "12346", "30");
        QCOMPARE(d.boxes().packSize, QStringLiteral("30"));
        QCOMPARE(d.boxes().qty, QStringLiteral("30"));
        QVERIFY(d.boxes().forexRated);
        d.load(db, "12346", "6");
        QCOMPARE(d.boxes().description, QString());
        QCOMPARE(d.boxes().price, QStringLiteral("0.00"));
        // The same handed over typed, as the finder's pick hands it.
        d.load(db, 12346, Quantity(30));
        QCOMPARE(d.boxes().productCode, QStringLiteral("12346"));
        QCOMPARE(d.boxes().packSize, QStringLiteral("30"));
        QVERIFY(d.boxes().forexRated);
        d.load(db, 12346, Quantity(6));
        QCOMPARE(d.boxes().description, QString());

        // A product sharing a main product's stock shows the main product's.
        db.execute("UPDATE PRODUCTS SET MAINPRODUCTCODE = 12346, MAINPRODUCTPACKSIZE = 30 WHERE PRODUCTCODE = 12345");
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().inStock, QStringLiteral("4"));
        db.execute("UPDATE PRODUCTS SET MAINPRODUCTPACKSIZE = 12 WHERE PRODUCTCODE = 12345");
        d.load(db, "12345", "");
        QCOMPARE(d.boxes().inStock, QString());

        // No product: an empty dialog.
        d.load(db, "", "");
        QCOMPARE(d.boxes().price, QStringLiteral("0.00"));
        QCOMPARE(f.env.messages().texts().join('|'), QString());
    }

    void acceptChecks_data()
    {
        QTest::addColumn<QString>("inStock");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("message");
        QTest::newRow("no stock line") << "" << "x" << "x" << "" << "" << "Invalid stock quantity";
        QTest::newRow("price") << "5" << "abc" << "1" << "12345" << "Item" << "Price must be numeric";
        QTest::newRow("qty") << "5" << "10.00" << "one" << "12345" << "Item" << "Qty must be numeric";
        QTest::newRow("qty zero") << "5" << "10.00" << "0" << "12345" << "Item" << "Qty must be above zero";
        QTest::newRow("qty negative") << "5" << "10.00" << "-1" << "12345" << "Item" << "Qty must be above zero";
        QTest::newRow("qty a scanned code") << "5" << "10.00" << "2000000001920" << "12345" << "Item" << "Qty must not be above 99,999";
        QTest::newRow("qty one past the till's limit") << "5" << "10.00" << "100000" << "12345" << "Item" << "Qty must not be above 99,999";
        QTest::newRow("qty past any quantity") << "5" << "10.00" << "99999999999999999999" << "12345" << "Item"
                                               << "Qty must not be above 99,999";
        QTest::newRow("no code") << "5" << "10.00" << "1" << "" << "Item" << "Invalid Product Code";
        QTest::newRow("no description") << "5" << "10.00" << "1" << "12345" << "" << "Invalid Product Code";
        QTest::newRow("zero price") << "5" << "0.00" << "1" << "12345" << "Item"
                                    << "You are not allowed to process items with zero selling price";
    }
    void acceptChecks()
    {
        QFETCH(QString, inStock);
        QFETCH(QString, price);
        QFETCH(QString, qty);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, message);
        ItemFixture f;
        SalesScreen sale;
        ItemDetail d(sale);
        // A pack of 30: no quantity is raised to one pack of 1.
        d.boxes() = ItemDetailBoxes{description, code, "30", inStock, "", qty, price};
        QCOMPARE(d.accept(f.env.db()), ItemDetail::AcceptResult::Stay);
        QCOMPARE(f.env.messages().texts(), QStringList{message});
        QCOMPARE(sale.lineCount(), 0);
    }

    // The worked example: pack 30 at 60.00, VAT 15 %, markup 25 %, no cost,
    // 10 units sold, twice.
    void acceptAddsTheLine()
    {
        ItemFixture f;
        f.product({12346, "", "30", "60", "100", "0"});
        SalesScreen sale;
        ItemDetail d(sale);
        d.load(f.env.db(), "12346", "");
        d.boxes().qty = "10";
        d.qtyLeft();
        QCOMPARE(d.boxes().total, QStringLiteral("20.00"));
        QCOMPARE(d.accept(f.env.db()), ItemDetail::AcceptResult::Added);
        QCOMPARE(sale.lineCount(), 1);
        const SaleLine& l = sale.basket().line(0);
        QCOMPARE(l.price, m("60"));
        QCOMPARE(l.shownTotal(), m("20"));
        QCOMPARE(l.priceExVat, m("52.17"));
        QCOMPARE(l.cost, m("41.74"));
        QCOMPARE(l.warehouse, std::optional<int>(1));
        QCOMPARE(sale.state().totals.sum, m("20"));
        QVERIFY(sale.state().tenderedEnabled);

        // A cost below the price stays; the same product is a second row.
        f.env.db().execute("UPDATE STOCKMAST SET COSTPRICE = 50");
        d.load(f.env.db(), "12346", "");
        d.boxes().qty = "10";
        QCOMPARE(d.accept(f.env.db()), ItemDetail::AcceptResult::Added);
        QCOMPARE(sale.lineCount(), 2);
        QCOMPARE(sale.basket().line(1).cost, m("50"));
        QCOMPARE(sale.state().totals.sum, m("40"));

        // No VAT row: without VAT is the price; the cost the price / 1.2.
        f.env.db().execute("UPDATE PRODUCTS SET TAXCODE = 9");
        f.env.db().execute("UPDATE STOCKMAST SET COSTPRICE = 0");
        d.load(f.env.db(), "12346", "");
        QCOMPARE(d.accept(f.env.db()), ItemDetail::AcceptResult::Added);
        QCOMPARE(sale.basket().line(2).priceExVat, m("60"));
        QCOMPARE(sale.basket().line(2).cost, m("50"));

        // An account sale tenders nothing at the till.
        sale.state().party.accountNo = "AB1";
        d.load(f.env.db(), "12346", "");
        QCOMPARE(d.accept(f.env.db()), ItemDetail::AcceptResult::Added);
        QVERIFY(!sale.state().tenderedEnabled);
        QCOMPARE(sale.state().tendered, QStringLiteral("0.00"));
        QCOMPARE(f.env.messages().texts().join('|'), QString());
    }

    void negativeStock()
    {
        ItemFixture f;
        f.product({12345, "", "1", "10", "2"});
        f.product({12350, "", "1", "10", "0"});
        DbConnection& db = f.env.db();
        db.execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 1");
        SalesScreen sale;
        ItemDetail d(sale);
        auto offer = [&](const QString& code, const char* qty) {
            d.load(db, code, "");
            d.boxes().qty = QString::fromLatin1(qty);
            return d.accept(db);
        };
        QCOMPARE(offer("12345", "2"), ItemDetail::AcceptResult::Added);  // exactly the stock
        QCOMPARE(f.env.messages().texts(), QStringList{});
        f.env.messages().answer(MsgAnswer::No);
        QCOMPARE(offer("12345", "3"), ItemDetail::AcceptResult::Stay);
        QCOMPARE(f.env.messages().texts(), QStringList{"You may not sell into negative.\rDo you want to process a sales return"});
        // The next scan's Enter, typed on, answers No: the basket stays a sale.
        QVERIFY(f.env.messages().boxes.constLast().keysRunOn);
        QCOMPARE(f.env.messages().boxes.constLast().defaultButton, 1);
        QCOMPARE(sale.lineCount(), 1);
        QVERIFY(!sale.state().returnOnly);
        f.env.messages().clear();
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(offer("12345", "3"), ItemDetail::AcceptResult::Added);
        QVERIFY(sale.state().returnOnly);
        QCOMPARE(sale.lineCount(), 2);
        // The mixture product is never asked; with the rule off nobody is.
        f.env.messages().clear();
        setMixture(db, 12350);
        QCOMPARE(offer("12350", "5"), ItemDetail::AcceptResult::Added);
        setMixture(db, 0);
        // The switch is read at a sale's first line: the next sale goes by it.
        db.execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 0");
        SalesScreen next;
        ItemDetail d2(next);
        d2.load(db, "12345", "");
        d2.boxes().qty = "50";
        QCOMPARE(d2.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(f.env.messages().texts(), QStringList{});
    }

    // An overflow ends Accept at the step that failed, with the steps before
    // it done; running on from the failed step (Retry) does them no second
    // time: the negative-stock question is not asked again and the stored
    // price change is recorded once.
    void overflowRunsOnFromTheFailedStep()
    {
        ItemFixture f;
        f.product({12345, "", "1", "115", "10"});
        DbConnection& db = f.env.db();
        db.execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 1, ALLOWPRICECHANGEONPOS = 1");
        // Packs of a ten-thousandth of a unit: 99,999 units are a billion packs.
        db.execute("UPDATE STOCKMAST SET SELLINGPRICE = 1000000, PACKSIZE = 0.0001 WHERE PRODUCTCODE = 12345");
        SalesScreen sale;
        ItemDetail d(sale);
        d.load(db, "12345", "");
        d.boxes().price = "1000001";
        d.boxes().qty = "99999";  // the line total is beyond the amounts' range
        auto errorOf = [&](bool fromFailedStep) {
            try {
                d.accept(db, fromFailedStep);
            } catch (const AppError& e) {
                return e.text();
            }
            return QString();
        };
        const QString question = QStringLiteral("You may not sell into negative.\rDo you want to process a sales return");
        auto history = [&] { return db.scalar("SELECT COUNT(*) FROM PRICEHISTORY").toInt(); };
        f.env.messages().answer(MsgAnswer::Yes);
        QCOMPARE(errorOf(false), QStringLiteral("6 Overflow"));
        QCOMPARE(f.env.messages().texts(), QStringList{question});
        QVERIFY(sale.state().returnOnly);
        QCOMPARE(history(), 1);
        for (int retry = 0; retry < 2; ++retry) {
            QCOMPARE(errorOf(true), QStringLiteral("6 Overflow"));
            QCOMPARE(f.env.messages().texts(), QStringList{question});
            QCOMPARE(history(), 1);
            QCOMPARE(sale.lineCount(), 0);
            QCOMPARE(sale.state().totals.sum, Money());
        }
        // Corrected and accepted afresh, the line goes in from the checks on.
        d.boxes().qty = "2";
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(sale.lineCount(), 1);
        QCOMPARE(sale.basket().line(0).price, m("1000001"));
        QCOMPARE(sale.state().totals.sum, m("20000020000"));

        // A basket total beyond the range stops before the row is written:
        // the rows and the line count stay equal.
        db.execute("UPDATE SETUP SET DISABLESALEINTONEGATIVE = 0, ALLOWPRICECHANGEONPOS = 0");
        SalesScreen big;
        ItemDetail b(big);
        auto offer = [&] {
            b.load(db, "12345", "");
            b.boxes().price = "5000000";
            b.boxes().qty = "100";
        };
        offer();
        QCOMPARE(b.accept(db), ItemDetail::AcceptResult::Added);
        offer();
        try {
            b.accept(db);
            QFAIL("the basket total did not overflow");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("6 Overflow"));
        }
        QCOMPARE(big.lineCount(), 1);
        QCOMPARE(big.state().totals.sum, m("5000000000000"));
    }

    // A scan is one statement whose row the item-detail load opens from: the
    // line it gives is the line of the look-up followed by the load of the
    // code found (the path a code takes without a scan's row), and the line
    // expected.
    void scanGivesTheLoadedLine_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("barcodesOnly");
        QTest::addColumn<bool>("forex");
        QTest::addColumn<bool>("tradingDay");
        QTest::addColumn<int>("code");  // 0: "Product not found"
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("inStock");
        QTest::addColumn<QString>("pack");
        QTest::newRow("plain product by code") << "12345" << false << false << false << 12345 << "115.00" << "7" << "1";
        QTest::newRow("code with blanks") << " 12345 " << false << false << false << 12345 << "115.00" << "7" << "1";
        QTest::newRow("barcode of 13") << "6001234567890" << true << false << false << 12345 << "115.00" << "7" << "1";
        QTest::newRow("barcode of 14") << "16001234567897" << true << false << false << 12346 << "60.00" << "4" << "6";
        QTest::newRow("barcode of 16") << "9312345678901234" << true << false << false << 12347 << "20.00" << "9" << "1";
        QTest::newRow("shop's own sticker barcode") << MakeStickerBarcode(12347) << true << false << false << 12347 << "20.00" << "9" << "1";
        QTest::newRow("promotion in its dates") << "12348" << false << false << true << 12348 << "99.50" << "3" << "1";
        QTest::newRow("promotion, no trading day") << "12348" << false << false << false << 12348 << "115.00" << "3" << "1";
        QTest::newRow("promotion ended yesterday") << "12349" << false << false << true << 12349 << "115.00" << "3" << "1";
        QTest::newRow("promotion from tomorrow") << "12350" << false << false << true << 12350 << "115.00" << "3" << "1";
        QTest::newRow("forex pricing") << "12351" << false << true << false << 12351 << "29.00" << "5" << "1";
        QTest::newRow("forex switch off") << "12351" << false << false << false << 12351 << "115.00" << "5" << "1";
        QTest::newRow("shares a main product's stock") << "12352" << false << false << false << 12352 << "115.00" << "4" << "1";
        QTest::newRow("main product's line missing") << "12353" << false << false << false << 12353 << "115.00" << "" << "1";
        QTest::newRow("lines in no known warehouse") << "12354" << false << false << false << 12354 << "0.00" << "" << "";
        QTest::newRow("frozen bin in the stocktake") << "12355" << false << false << false << 0 << "" << "" << "";
        QTest::newRow("no stock line") << "12356" << false << false << false << 0 << "" << "" << "";
        QTest::newRow("discontinued") << "12357" << false << false << false << 0 << "" << "" << "";
        QTest::newRow("dispensary section") << "12358" << false << false << false << 0 << "" << "" << "";
        QTest::newRow("unknown code") << "99999" << false << false << false << 0 << "" << "" << "";
        QTest::newRow("unknown barcode") << "7000000000001" << true << false << false << 0 << "" << "" << "";
    }
    void scanGivesTheLoadedLine()
    {
        QFETCH(QString, entry);
        QFETCH(bool, barcodesOnly);
        QFETCH(bool, forex);
        QFETCH(bool, tradingDay);
        QFETCH(int, code);
        QFETCH(QString, price);
        QFETCH(QString, inStock);
        QFETCH(QString, pack);
        ItemFixture f;
        DbConnection& db = f.env.db();
        const QDate today = Clock::today();
        f.product({12345, "6001234567890", "1", "115", "7", "40"});
        f.product({12346, "16001234567897", "6", "60", "4", "30"});
        f.product({12346, "", "12", "110", "2", "55"});  // the larger pack comes second
        f.product({12347, "9312345678901234", "1", "20", "9", "12"});
        for (int c : {12348, 12349, 12350}) f.product({c, "", "1", "115", "3"});
        const auto promotion = [&](int c, QDate from, QDate to) {
            db.execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) "
                       "VALUES (?, 1, 99.5, ?, ?)",
                       {c, QDateTime(from, QTime()), QDateTime(to, QTime())});
        };
        promotion(12348, today, today);
        promotion(12349, today.addDays(-5), today.addDays(-1));
        promotion(12350, today.addDays(1), today.addDays(5));
        f.product({12351, "", "1", "115", "5", "10", 3});
        db.execute("UPDATE STOCKMAST SET COSTINFOREX = 2 WHERE PRODUCTCODE = 12351");
        f.product({12352, "", "1", "115", "8"});
        f.product({12360, "", "30", "300", "4"});
        db.execute("UPDATE PRODUCTS SET MAINPRODUCTCODE = 12360, MAINPRODUCTPACKSIZE = 30 WHERE PRODUCTCODE = 12352");
        f.product({12353, "", "1", "115", "8"});
        db.execute("UPDATE PRODUCTS SET MAINPRODUCTCODE = 12360, MAINPRODUCTPACKSIZE = 12 WHERE PRODUCTCODE = 12353");
        f.product({12354, "", "1", "115", "8"});
        db.execute("UPDATE STOCKMAST SET WAREHOUSEID = 77 WHERE PRODUCTCODE = 12354");
        f.product({12355, "", "1", "115", "8", "0", 1, 1, "25", 7});
        db.execute("INSERT INTO STOCKTAKELOGS (STOCKTAKEID, WAREHOUSEID, LOCATIONID, CLOSEDBY) VALUES (9, 1, 7, 0)");
        f.product({12356}, false);
        f.product({12357});
        db.execute("UPDATE PRODUCTS SET DISCONTINUEDON = ? WHERE PRODUCTCODE = 12357", {QDateTime(QDate(2020, 1, 1), QTime())});
        f.product({12358, "", "1", "115", "10", "0", 2});
        if (forex) {
            db.execute("UPDATE SETUP SET USEFOREXFACTOR = 1");
            db.execute("UPDATE CONTROLS SET EXCHANGERATE = 10, ROUNDOFFACTOR = 0.5");
        }
        if (tradingDay)
            db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {today.addDays(-1), today.addDays(1)});

        // The sale screen as it opens: its section, the tills' stocktake and
        // the readings.
        SalesScreen sale;
        sale.state().dispensarySectionId = 1;
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 9");
        refreshBranchSettings(db);
        sale.state().itemEntryReadings = std::make_shared<ItemEntryReadings>(readItemEntryReadings(db));

        const CodeEntry e = decideCodeEntry(entry, false, barcodesOnly);
        QCOMPARE(int(e.action), int(CodeEntry::Lookup));
        const auto found = scanIntoSale(db, sale, e.code);
        QCOMPARE(found.value_or(0), code);
        // The look-up alone agrees.
        QCOMPARE(findProductByCode(db, e.code, LookupScope{1, 9}).value_or(0), code);
        if (!code) {
            QVERIFY(!sale.state().scannedItem);
            return;
        }
        QVERIFY(sale.state().scannedItem);

        const auto line = [](const ItemDetail& d) {
            const ItemDetailBoxes& b = d.boxes();
            return QStringList{b.description, b.productCode, b.packSize, b.inStock, b.binLocation, b.qty, b.price, b.total,
                               b.taxCode, b.binLocationId, b.batchNo, b.batchExpiry, b.forexRated ? "forex" : "",
                               fmt::plain(d.lineSellingPrice()), fmt::plain(d.linePriceB4Tax()), fmt::plain(d.lineCost()),
                               fmt::plain(d.roundOffFactor()), fmt::plain(d.exchangeRate())};
        };
        // From the scan's row, with no statement of its own: the tables it
        // would read are away meanwhile.
        ItemDetail scanned(sale);
        db.ddl("ALTER TABLE STOCKMAST RENAME TO STOCKMAST_AWAY");
        scanned.load(db, QString::number(code), "");
        db.ddl("ALTER TABLE STOCKMAST_AWAY RENAME TO STOCKMAST");
        QVERIFY(!sale.state().scannedItem);
        const QStringList fromScan = line(scanned);
        // The code alone, as the finder hands it over.
        ItemDetail loaded(sale);
        loaded.load(db, QString::number(code), "");
        QCOMPARE(fromScan, line(loaded));
        QCOMPARE(scanned.boxes().price, price);
        QCOMPARE(scanned.boxes().inStock, inStock);
        QCOMPARE(scanned.boxes().packSize, pack);
        QCOMPARE(scanned.boxes().forexRated, code == 12351);
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // The settings, rate and trading period a scan uses are read as the sale
    // screen opens and kept: a change made behind the screen's back (another
    // till) counts from its next opening, and a save of the system setup,
    // the control values or a start of day on this workstation has the next
    // scan read them again. No sale reads them per line.
    void settingsKeptUntilSaved_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the next sale") << "next sale" << "115.00";
        QTest::newRow("the screen opened again") << "screen reopened" << "99.50";
        QTest::newRow("the system setup saved here") << "setup saved" << "99.50 no negative sales";
        QTest::newRow("a start of day here") << "start of day" << "99.50";
    }
    void settingsKeptUntilSaved()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        ItemFixture f;
        f.product({12345, "", "1", "115", "10"});
        DbConnection& db = f.env.db();
        const QDate today = Clock::today();
        db.execute("INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, PROMOSELLINGPRICE, STARTDATE, ENDDATE) VALUES (12345, 1, 99.5, ?, ?)",
                   {QDateTime(today.addDays(-1), QTime()), QDateTime(today.addDays(1), QTime())});
        auto sale = std::make_unique<SalesScreen>();
        sale->open();
        sale->state().dispensarySectionId = 1;
        auto scan = [&] {
            const auto code = scanIntoSale(db, *sale, "12345");
            if (!code) return QStringLiteral("not found");
            ItemDetail d(*sale);
            d.load(db, QString::number(*code), "");
            const QString price = d.boxes().price;
            const bool noNegative = d.settings().disableSaleIntoNegative;
            if (d.accept(db) != ItemDetail::AcceptResult::Added) return QStringLiteral("refused");
            return price + (noNegative ? QStringLiteral(" no negative sales") : QString());
        };
        QCOMPARE(scan(), QStringLiteral("115.00"));
        // Another till opens a trading day: no scan reads the period again.
        if (how != "start of day")
            db.execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, ZREADID) VALUES (?, ?, 0)", {today.addDays(-2), today.addDays(2)});
        QCOMPARE(scan(), QStringLiteral("115.00"));
        if (how == "next sale") {
            sale->clsScreen();
        } else if (how == "screen reopened") {
            sale = std::make_unique<SalesScreen>();
            sale->open();
            sale->state().dispensarySectionId = 1;
        } else if (how == "setup saved") {
            reference::SetupForm form;
            QVERIFY(reference::SystemSetup::loadSetup(db, form));
            form.checks[reference::SetupField::DisableSaleIntoNegative] = true;
            QCOMPARE(reference::SystemSetup::save(db, form, 2).result, reference::SystemSetup::SaveResult::Saved);
        } else {
            QCOMPARE(tillcash::TradingPeriods::save(db, tillcash::TradingPeriods::opening(db, today), 2, today),
                     tillcash::TradingPeriods::SaveResult::Saved);
        }
        f.env.messages().clear();
        QCOMPARE(scan(), expected);
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // Parts of a unit of a single-unit line are the branch's call: a change
    // of the switch saved on this workstation counts from the next quantity
    // typed, on the sale screen already open as on the next one.
    void microSaleSwitchFollowsTheBranch()
    {
        ItemFixture f;
        f.product({12345, "", "1", "115", "10"});
        DbConnection& db = f.env.db();
        db.execute("UPDATE SETUP SET MicroSaleLocked = 0");
        noteSettingsSaved();
        SalesScreen sale;
        sale.open();
        f.env.messages().clear();  // the printer file this fixture leaves out
        ItemDetail d(sale);
        const auto typed = [&](const char* qty) {
            d.load(db, "12345", "");
            d.boxes().qty = QString::fromLatin1(qty);
            d.qtyLeft();
            return d.boxes().qty;
        };
        QCOMPARE(typed("0.5"), QStringLiteral("0.5"));
        db.execute("UPDATE SETUP SET MicroSaleLocked = 1");
        QCOMPARE(typed("0.5"), QStringLiteral("0.5"));  // not saved here: the screen keeps what it read
        noteSettingsSaved();
        QCOMPARE(typed("0.5"), QStringLiteral("1"));
        QCOMPARE(typed("2"), QStringLiteral("2"));
        db.execute("UPDATE SETUP SET MicroSaleLocked = 0");
        noteSettingsSaved();
        QCOMPARE(typed("0.25"), QStringLiteral("0.25"));
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // A quantity that is no number (a letter, nothing) is refused in words as
    // its box is left, never a coded error, and no total is made of it.
    void quantityNoNumberRefusedInWords()
    {
        ItemFixture f;
        f.product({12345, "", "1", "115", "10"});
        DbConnection& db = f.env.db();
        SalesScreen sale;
        sale.open();
        ItemDetail d(sale);
        for (const QString typed : {"x", "1O", ""}) {
            d.load(db, "12345", "");
            d.boxes().qty = typed;
            f.env.messages().clear();
            QVERIFY(!d.qtyLeft());
            QCOMPARE(f.env.messages().texts(), QStringList{"Qty must be numeric"});
            QCOMPARE(f.env.messages().titles(), QStringList{"Sales Error"});
        }
        d.boxes().qty = QStringLiteral("2");
        f.env.messages().clear();
        QVERIFY(d.qtyLeft());
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // Accept takes the quantity as leaving its box does, however it is given
    // (its key, its letter, a click, straight from the box): with parts of a
    // unit locked, below one unit of a single-unit line is one; a larger
    // pack, or the switch off, keeps what was typed.
    void acceptTakesTheQuantityAsLeavingItsBox_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("taken");
        QTest::newRow("half a unit, locked") << true << "1" << "0.5" << "1";
        QTest::newRow("nothing, locked") << true << "1" << "0" << "1";
        QTest::newRow("below nothing, locked") << true << "1" << "-1" << "1";
        QTest::newRow("two units, locked") << true << "1" << "2" << "2";
        QTest::newRow("half a unit of a pack of 30, locked") << true << "30" << "0.5" << "0.5";
        QTest::newRow("half a unit, not locked") << false << "1" << "0.5" << "0.5";
    }
    void acceptTakesTheQuantityAsLeavingItsBox()
    {
        QFETCH(bool, locked);
        QFETCH(QString, pack);
        QFETCH(QString, qty);
        QFETCH(QString, taken);
        ItemFixture f;
        f.product({12345, "", pack, "115", "10"});
        DbConnection& db = f.env.db();
        db.execute(QStringLiteral("UPDATE SETUP SET MicroSaleLocked = %1").arg(locked ? 1 : 0));
        noteSettingsSaved();
        SalesScreen sale;
        sale.open();
        f.env.messages().clear();
        ItemDetail d(sale);
        d.load(db, "12345", "");
        d.boxes().qty = qty;
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(sale.lineCount(), 1);
        QCOMPARE(sale.basket().line(0).quantity, *Quantity::parse(taken));
        QCOMPARE(f.env.messages().texts(), QStringList());
    }

    // A changed price without the stored-change switch: a supervisor
    // authorises it and the override is recorded; refused, the price goes
    // back and the cashier stays in the price box.
    void priceOverride()
    {
        ItemFixture f;
        f.product({12345, "", "1", "115"});
        DbConnection& db = f.env.db();
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        SalesScreen sale;
        ItemDetail d(sale);
        d.load(db, "12345", "");
        auto overrides = [&] { return db.scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(); };
        {
            Supervisor s(7);
            d.boxes().price = "115";  // unchanged: nobody is asked
            QVERIFY(d.validatePrice(db));
            QCOMPARE(s.shown, QStringList{});
            QCOMPARE(d.boxes().price, QStringLiteral("115.00"));
            d.boxes().price = "92";
            QVERIFY(d.validatePrice(db));
            QCOMPARE(s.shown, QStringList{"frmAuthorise"});
            QCOMPARE(d.boxes().price, QStringLiteral("92.00"));
            QCOMPARE(d.boxes().total, QStringLiteral("92.00"));
            const auto row = db.firstRow("SELECT PRODUCTCODE, PACKSIZE, SELLINGPRICE, CHANGEDTO, AUTHORIZEDBY, USERID FROM PRICEOVERRIDES");
            QVERIFY(row);
            QCOMPARE(row->value(0).toInt(), 12345);
            QCOMPARE(Money::fromVariant(row->value(2)), m("115"));
            QCOMPARE(Money::fromVariant(row->value(3)), m("92"));
            QCOMPARE(row->value(4).toInt(), 7);
            QCOMPARE(row->value(5).toInt(), 2);
            // Higher counts as much; each granted validation is a row.
            d.boxes().price = "130";
            QVERIFY(d.validatePrice(db));
            QCOMPARE(overrides(), 2);
            // Accepting keeps the stock line's price.
            QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
            QCOMPARE(sale.basket().line(0).price, m("130"));
            QCOMPARE(Money::fromVariant(db.scalar("SELECT SELLINGPRICE FROM STOCKMAST")), m("115"));
        }
        {
            Supervisor s(0);  // refused
            d.load(db, "12345", "");
            d.boxes().price = "92";
            QVERIFY(!d.validatePrice(db));
            QCOMPARE(d.boxes().price, QStringLiteral("115.00"));
            QCOMPARE(overrides(), 2);
            QCOMPARE(f.env.messages().texts(), QStringList{});
        }
        {
            Supervisor s(2);  // the operator himself, elsewhere required
            test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
            d.boxes().price = "92";
            QVERIFY(!d.validatePrice(db));
            QCOMPARE(f.env.messages().texts(),
                     QStringList{"The person authorizing the return may not be the same as the till operator"});
            QCOMPARE(givenWithoutAsking().by, 0);
            test::setBranchSetting(&BranchSettings::authoriseElsewhere, false);
            d.boxes().price = "92";
            QVERIFY(d.validatePrice(db));
            QCOMPARE(db.scalar("SELECT AUTHORIZEDBY FROM PRICEOVERRIDES ORDER BY OVERIDEID DESC").toInt(), 2);
            // The mixture product asks but records nothing.
            setMixture(db, 12345);
            d.boxes().price = "93";
            QVERIFY(d.validatePrice(db));
            QCOMPARE(s.shown.size(), 3);
            QCOMPARE(overrides(), 3);
            setMixture(db, 0);
        }
        {
            Supervisor s(7);  // no authorisation asked: the price is simply taken
            test::setBranchSetting(&BranchSettings::seekAuthorisation, false);
            d.boxes().price = "80";
            QVERIFY(d.validatePrice(db));
            QCOMPARE(s.shown, QStringList{});
            QCOMPARE(overrides(), 3);
        }
    }

    // With the switch on, accepting a changed price rewrites the stock line
    // and records the change: both or neither.
    void storedPriceChange()
    {
        ItemFixture f;
        f.product({12345, "", "1", "115", "10", "70"});
        f.product({12360, "", "1", "115", "10", "70"});
        DbConnection& db = f.env.db();
        db.execute("UPDATE SETUP SET ALLOWPRICECHANGEONPOS = 1");
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        Supervisor s(7);
        SalesScreen sale;
        ItemDetail d(sale);
        d.load(db, "12345", "");
        d.boxes().price = "92";
        QVERIFY(d.validatePrice(db));
        QCOMPARE(s.shown, QStringList{});  // no supervisor for a stored change
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(f.env.messages().texts().join('|'), QString());
        auto line = db.firstRow("SELECT SELLINGPRICE, PRICEB4TAX, COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 12345");
        QCOMPARE(Money::fromVariant(line->value(0)), m("92"));
        QCOMPARE(Money::fromVariant(line->value(1)), m("80"));
        QCOMPARE(Money::fromVariant(line->value(2)), m("70"));
        auto hist = db.firstRow("SELECT PRODUCTCODE, PACKSIZE, OLDSELLING, NEWSELLING, USERID FROM PRICEHISTORY");
        QVERIFY(hist);
        QCOMPARE(Money::fromVariant(hist->value(2)), m("115"));
        QCOMPARE(Money::fromVariant(hist->value(3)), m("92"));
        QCOMPARE(hist->value(4).toInt(), 2);
        QCOMPARE(sale.basket().line(0).price, m("92"));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRICEOVERRIDES").toInt(), 0);

        // Unchanged: nothing written.
        d.load(db, "12345", "");
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRICEHISTORY").toInt(), 1);

        // The mixture product's cost follows: 92 / 1.15 / 1.25 = 64.
        setMixture(db, 12360);
        d.load(db, "12360", "");
        d.boxes().price = "92";
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT COSTPRICE FROM STOCKMAST WHERE PRODUCTCODE = 12360")), m("64"));
        QCOMPARE(d.lineCost(), m("64"));
        setMixture(db, 0);

        // The history row cannot be written: the stock line keeps its price,
        // the error is shown, and the line is still accepted at the typed price.
        db.execute("UPDATE STOCKMAST SET SELLINGPRICE = 115 WHERE PRODUCTCODE = 12345");
        db.ddl("DROP TABLE PRICEHISTORY");
        d.load(db, "12345", "");
        d.boxes().price = "90";
        QCOMPARE(d.accept(db), ItemDetail::AcceptResult::Added);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = 12345")), m("115"));
        QCOMPARE(f.env.messages().titles().join('|'), QStringLiteral("Application Error"));
        QCOMPARE(sale.basket().line(sale.lineCount() - 1).price, m("90"));
    }

    // Two tills change one stock line's price at once: the second waits for
    // the first and records the price it replaced, not the one it loaded.
    void storedPriceChangeWaitsForTheOtherTill()
    {
        ItemFixture f;
        if (f.env.db().engine() != Engine::PostgreSQL) QSKIP("row locks are PostgreSQL's");
        f.product({12345, "", "1", "115"});
        f.env.db().execute("UPDATE SETUP SET ALLOWPRICECHANGEONPOS = 1");
        SalesScreen sale;
        ItemDetail d(sale);
        d.load(f.env.db(), "12345", "");
        d.boxes().price = "92";
        test::LockHolder other(f.env);
        other.db->firstRow(other.db->dialect().selectForUpdate("SELLINGPRICE", "STOCKMAST", "PRODUCTCODE = 12345"));
        other.db->execute("UPDATE STOCKMAST SET SELLINGPRICE = 120 WHERE PRODUCTCODE = 12345");
        const DbSettings settings = f.env.settings();
        std::thread till([&] {
            auto mine = DbConnection::open(settings);
            d.changeStoredPrice(*mine);
        });
        const bool waited = test::waitForLockWaiters(f.env.db(), 1);
        other.release();
        till.join();
        QVERIFY(waited);
        QCOMPARE(Money::fromVariant(f.env.db().scalar("SELECT OLDSELLING FROM PRICEHISTORY")), m("120"));
        QCOMPARE(Money::fromVariant(f.env.db().scalar("SELECT SELLINGPRICE FROM STOCKMAST")), m("92"));
    }
};

}  // namespace tst_itementry

QM_TEST_GUILESS_MAIN(tst_itementry::TstItemEntry)
#include "tst_itementry.moc"
