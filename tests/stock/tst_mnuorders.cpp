// Manufacturing orders, headless: prices from cost and markup, the selling
// price check, Accept's checks in their order, the save's rows and refusals
// (all or nothing), the settings read on opening, the stock line and debtor
// look-ups, the reprint's look-up, the printout, and the open/closed rule
// with the order control list.
#include "mnuorderfixture.h"
#include "platform/reporttemplate.h"
#include "processfilemoves.h"
#include "stock/mnutypes.h"
#include "testmain.h"

#include <QtTest>

namespace tst_mnuorders {

using namespace qm;
using namespace qm::stock;
using namespace mnuorderfixture;

// QVariant::toInt() turns a NULL or non-numeric result into 0, so a 0 from here can mean no rows
// or no usable value; the callers below use it on COUNT(*), which gives a number even on an empty
// table.
int count(DbConnection& db, const char* sql, const QVariantList& binds = {}) { return db.scalar(sql, binds).toInt(); }

// Folds both outcomes of parsing an entry into one string, so a data row can expect either a
// refusal's words or the marker LINE. A refusal with empty text comes back as "", which still
// differs from LINE.
QString refusalText(const std::variant<MnuOrderLine, MnuOrderRefusal>& v)
{
    return std::holds_alternative<MnuOrderRefusal>(v) ? std::get<MnuOrderRefusal>(v).text : QStringLiteral("LINE");
}

// An entry that passes every check, so a test can spoil one field and know which check answered.
// It is 6 units of a pack of 12; 20.69 is 24.00 with 16 percent VAT taken out (24 / 1.16 =
// 20.6897). The full packs field is left as constructed, and the quantity then comes to the 6
// units alone. Changing a figure here shifts what acceptChecks and lineCapacity expect.
MnuOrderEntry goodEntry()
{
    MnuOrderEntry e;
    e.accountId = QString::number(kMoyo);
    e.productCode = QStringLiteral("11");
    e.description = QStringLiteral("Vitamin C Tablets");
    e.packSize = QStringLiteral("12");
    e.vatCode = QStringLiteral("1");
    e.vatPercent = QStringLiteral("16");
    e.cost = QStringLiteral("8.00");
    e.selling = QStringLiteral("24.00");
    e.priceB4Tax = QStringLiteral("20.69");
    e.units = QStringLiteral("6");
    return e;
}

// QtTest runs each private slot as a test, calling the slot with the same name plus _data first
// and then the test once per row. The tests that touch the database build their own TestEnv from
// shopSeed(), so order numbers start at 57 in each and no test leans on another's orders. The
// pricing, entry and line model tests need no database at all.
class TstMnuOrders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An order open on a product made here, for an account opened here
    // (ACC001), when Process File gives the product's code or the account's
    // id to the central branch's record: refused in words with nothing
    // written and no number taken; the product picked again (the account
    // chosen again), the order names it under its new code, never the
    // record that arrived.
    void anOrderOnARecordProcessFileMovedNamesTheRecordChosen_data()
    {
        // One flag picks which of the two records is moved; the test body is otherwise shared, and
        // each check on a moved record branches on it.
        QTest::addColumn<bool>("product");  // else the account
        QTest::newRow("the product") << true;
        QTest::newRow("the account") << false;
    }
    void anOrderOnARecordProcessFileMovedNamesTheRecordChosen()
    {
        QFETCH(bool, product);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // Marks the product as one made at this shop with a key of its own, before it is picked,
        // so that it is the record that has to give way when the central branch's product arrives
        // under the same code.
        db.execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-made-here' WHERE PRODUCTCODE = ?", {kTablets});
        // Builds a line as the screen would after a look-up: the picked member keeps which record
        // stood behind the code at that moment. The code alone could not show later that it has
        // come to mean another product.
        const auto pick = [&](int code) {
            MnuOrderLine l = orderLine(code, "6", "12", "8", "24", "20.69");
            l.picked = lookedUpProduct(db, code, 12);
            return l;
        };
        // Builds the document from a fresh look-up of ACC001, so its account id is the one in
        // force at the time of the call. The result is dereferenced without a check, so the
        // account must exist whenever this is called.
        const auto chosen = [&](const MnuOrderLine& line) {
            const auto account = lookUpMnuOrderAccount(db, QStringLiteral("ACC001"));
            MnuOrderDocument d = order({line}, QString::number(account->accountId));
            d.accountNo = account->accountNo;
            return d;
        };
        // The line and the document are made before the move and kept unchanged through it, as an
        // order left open on screen would be.
        const MnuOrderLine before = pick(kTablets);
        QVERIFY(before.picked);
        const MnuOrderDocument open = chosen(before);
        int movedTo = 0;
        if (product) {
            movedTo = test::centralProductTakesCode(db, kTablets, kSupplier);
        } else {
            // Here the product keeps its code and the account's id changes, while the number
            // ACC001 stays with the account; that is why looking up the number again finds the
            // right debtor.
            movedTo = centralAccountTakesMoyosId(db);
        }
        // Guards the rest of the test: if nothing had really moved, the new code or id would equal
        // the old one and the checks below would prove nothing.
        QVERIFY(movedTo != kTablets && movedTo != kMoyo && movedTo > 0);

        // The open order still carries the old code or id, which now belongs to the record that
        // arrived. Saving on the number alone would succeed and charge the wrong account or make
        // the wrong product, so a refusal is the only right outcome. std::get throws if the order
        // was saved instead, which also fails the test.
        const auto refused = postMnuOrder(db, open);
        QCOMPARE(std::get<MnuOrderRefusal>(refused).text,
                 product ? QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(kTablets)
                         : QStringLiteral("Account ACC001 was given a new number by Process File: choose it again"));
        // No row and an unmoved counter together show the refusal came without side effects: a
        // number taken and then dropped would leave a gap at 57.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS"), 0);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 57);

        // For a moved product the new code is picked; for a moved account the product is picked
        // under its old code, and chosen() below fetches the account's new id.
        const MnuOrderLine again = pick(product ? movedTo : kTablets);
        QVERIFY(again.picked);
        // The number is 57, the very one the refused attempt would have had, so the refusal used
        // nothing up.
        QCOMPARE(std::get<qint32>(postMnuOrder(db, chosen(again))), 57);
        const auto row = db.firstRow("SELECT ACCOUNTID, PRODUCTCODE FROM MNU_ORDERS");
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS"), 1);
        // Exactly one of the two values changes per data row: the account id is the new one only
        // when the account moved, the product code only when the product moved.
        QCOMPARE(row->value(0).toInt(), product ? kMoyo : movedTo);
        QCOMPARE(row->value(1).toInt(), product ? movedTo : kTablets);
    }

    // The target before VAT is cost plus markup, and VAT goes on top: 10 with 25 percent is 12.50,
    // and with 16 percent VAT 14.50. Rounding works on the selling price, upwards to the next
    // multiple of the step, and the price before VAT is then worked back from it: 14.50 goes up to
    // 15.00, and 15 / 1.16 gives 12.93.
    void priceFromCost_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("roundOff");
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QString>("step");
        // Both prices travel in one string, always with four decimals, so a row fails if either of
        // them is off.
        QTest::addColumn<QString>("expected");  // "price before VAT / selling", or "unchanged"
        QTest::newRow("cost 10, markup 25, VAT 16") << "10" << "25" << "16" << "0" << false << false << "1" << "12.5000/14.5000";
        QTest::newRow("rounded up to a step of 1.00") << "10" << "25" << "16" << "0" << true << false << "1" << "12.9300/15.0000";
        QTest::newRow("14.50 is already a multiple of 0.50") << "10" << "25" << "16" << "0" << true << false << "0.5" << "12.5000/14.5000";
        QTest::newRow("no rounding with the forex factor on") << "10" << "25" << "16" << "0" << true << true << "1" << "12.5000/14.5000";
        QTest::newRow("no rounding with a step of 0") << "10" << "25" << "16" << "0" << true << false << "0" << "12.5000/14.5000";
        QTest::newRow("rounding off keeps the exact price") << "10" << "25" << "16" << "0" << false << false << "1" << "12.5000/14.5000";
        // 10.01 with 10 percent is 11.011, and with 15 percent VAT 12.66; the next multiple of
        // 0.05 is 12.70, and 12.70 / 1.15 gives 11.04. Taking the price before VAT from the
        // unrounded figures would give 11.01 instead.
        QTest::newRow("a step of 0.05, the price before VAT from the rounded price")
            << "10.01" << "10" << "15" << "0" << true << false << "0.05" << "11.0400/12.7000";
        // 0.30 with 25 percent is 0.375, exactly half a cent, which becomes 0.38. With VAT at 0
        // both prices are the same.
        QTest::newRow("halves of a cent go up") << "0.3" << "25" << "0" << "0" << false << false << "1" << "0.3800/0.3800";
        // The current price is held against the target before VAT, 12.50 here, not against the
        // selling price of 14.50: the next two rows show 12.50 staying and 12.49 being replaced. A
        // calculation therefore never lowers a price in these cases.
        QTest::newRow("a price already above the target stays") << "10" << "25" << "16" << "20" << true << false << "1" << "unchanged";
        QTest::newRow("a price at the target stays") << "10" << "25" << "16" << "12.50" << true << false << "1" << "unchanged";
        QTest::newRow("a price a cent below the target is replaced") << "10" << "25" << "16" << "12.49" << false << false << "1"
                                                                      << "12.5000/14.5000";
    }
    // An empty result means the current price is to be left alone; it is turned into the word
    // "unchanged" so that one comparison covers both outcomes. The parsed values are dereferenced
    // directly, so the texts in the data rows must be valid numbers.
    void priceFromCost()
    {
        QFETCH(QString, cost);
        QFETCH(QString, markup);
        QFETCH(QString, vat);
        QFETCH(QString, current);
        QFETCH(bool, roundOff);
        QFETCH(bool, forex);
        QFETCH(QString, step);
        QFETCH(QString, expected);
        const auto p = PriceFromCost(*Money::parse(cost), *Money::parse(markup), *Money::parse(vat), *Money::parse(current),
                                     MnuOrderPricing{roundOff, forex, *Money::parse(step)});
        QCOMPARE(p ? p->priceB4Tax.toString() + "/" + p->selling.toString() : QStringLiteral("unchanged"), expected);
    }

    // The cost shows at least two decimals and up to four, with thousands grouped. Cutting it to
    // two would show 0.125 as a different cost from the one the prices are worked out from.
    void costText_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << "10" << "10.00";
        QTest::newRow("a third decimal shows") << "0.125" << "0.125";
        QTest::newRow("four decimals, grouped") << "1234.5678" << "1,234.5678";
        QTest::newRow("one decimal gets two") << "8.5" << "8.50";
        QTest::newRow("zero") << "0" << "0.00";
    }
    void costText()
    {
        QFETCH(QString, cost);
        QFETCH(QString, shown);
        QCOMPARE(mnuOrderCostText(*Money::parse(cost)), shown);
    }

    // The selling price is typed with VAT included and must be strictly above the cost; equality
    // is refused as well. When it passes, the price before VAT is worked back from it: 14.50 /
    // 1.16 = 12.50, and 1,160.00 / 1.16 = 1,000.00.
    void sellingCheck_data()
    {
        QTest::addColumn<QString>("selling");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("expected");
        QTest::newRow("letters") << "abc" << "10" << "Selling price must be numeric";
        QTest::newRow("a price equal to the cost") << "10" << "10" << "Selling price cannot be less than the cost price";
        QTest::newRow("a price below the cost") << "9.99" << "10" << "Selling price cannot be less than the cost price";
        QTest::newRow("above the cost, VAT 16 taken out") << "14.50" << "10" << "12.5000/14.5000";
        QTest::newRow("grouped text reads as a number") << "1,160.00" << "10" << "1000.0000/1160.0000";
    }
    void sellingCheck()
    {
        QFETCH(QString, selling);
        QFETCH(QString, cost);
        QFETCH(QString, expected);
        // VAT is fixed at 16 percent for every row. The answer is a variant holding either a
        // refusal or the pair of prices, so both branches below must compare against the same
        // expected text.
        const auto out = checkMnuOrderSelling(selling, *Money::parse(cost), Money(16));
        if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
            QCOMPARE(r->text, expected);
            QCOMPARE(r->title, QStringLiteral("Order Processing Error"));
        } else {
            const MnuOrderPrices& p = std::get<MnuOrderPrices>(out);
            QCOMPARE(p.priceB4Tax.toString() + "/" + p.selling.toString(), expected);
        }
    }

    // Many rows spoil two fields at once to pin the order of the checks: with both wrong, the
    // message must be that of the earlier check. The order shown is product, quantity, cost,
    // selling price, price before VAT, VAT, then description. Moving a check changes which message
    // the user gets first, and these rows catch it.
    void acceptChecks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("second");  // a second field "name=value", checked first in order
        QTest::addColumn<QString>("expected");
        QTest::newRow("no product looked up") << "code" << "" << "" << "Enter Product Code and Description";
        QTest::newRow("the product before the quantity") << "code" << "" << "units=x" << "Enter Product Code and Description";
        QTest::newRow("full packs no number") << "full" << "x" << "" << "Enter valid quantity figures";
        QTest::newRow("units no number") << "units" << "abc" << "" << "Enter valid quantity figures";
        QTest::newRow("quantity 0") << "units" << "0" << "" << "Enter valid quantity figure";
        QTest::newRow("the quantity before the cost") << "units" << "0" << "cost=0" << "Enter valid quantity figure";
        QTest::newRow("cost 0") << "cost" << "0" << "" << "Enter Valid cost price";
        QTest::newRow("the cost before the selling price") << "cost" << "0" << "selling=0" << "Enter Valid cost price";
        QTest::newRow("selling price 0") << "selling" << "0.00" << "" << "Invalid Selling Price";
        QTest::newRow("the selling price before the price before VAT") << "selling" << "0" << "b4=0" << "Invalid Selling Price";
        QTest::newRow("price before VAT 0") << "b4" << "0" << "" << "Invalid Price before VAT";
        QTest::newRow("the price before VAT before the VAT") << "b4" << "0" << "vat=" << "Invalid Price before VAT";
        QTest::newRow("an empty VAT percent") << "vat" << "" << "" << "Invalid VAT code";
        QTest::newRow("a VAT code that is no number") << "vatCode" << "A" << "" << "Invalid VAT code";
        QTest::newRow("the VAT before the description") << "vat" << "" << "description=" << "Invalid VAT code";
        // Expected is an empty text, not LINE: the entry is still refused, but the refusal carries
        // no words to show.
        QTest::newRow("an erased description: nothing said") << "description" << "" << "" << "";
        QTest::newRow("pack size 0") << "pack" << "0" << "" << "Invalid pack size";
        QTest::newRow("an empty pack size") << "pack" << "" << "" << "Invalid pack size";
        QTest::newRow("a good line") << "units" << "6" << "" << "LINE";
        // Full packs are multiplied by the pack size and the loose units added: 2 packs of 12 plus
        // 0 units is 24. The quantity check looks at that sum, so units of 0 are fine when there
        // are packs.
        QTest::newRow("full packs count with the units") << "full" << "2" << "units=0" << "LINE";
        // Figures beyond their limits, before any other check, the line's
        // quantity and totals worked out before it is taken.
        QTest::newRow("15 digits as the quantity") << "units" << "200000000123456" << "" << "Quantity must not be above 9,999,999";
        QTest::newRow("the product before the limit") << "units" << "200000000123456" << "code=" << "Enter Product Code and Description";
        QTest::newRow("a scan as the selling price") << "selling" << "2000000001784" << "" << "Selling Price must not be above 9,999,999.9999";
        // Each figure is within its own limit here; only the product of them is not. 9,999,999
        // units in packs of 12 at 9,999,999 a pack comes to about 8.3 million million, far over
        // the limit for a total.
        QTest::newRow("a line worth more than the amounts' limit") << "units" << "9999999" << "selling=9999999"
                                                                    << "Total must not be above 999,999,999.99";
    }
    void acceptChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        MnuOrderEntry e = goodEntry();
        // Maps the short names used in the data rows to the entry's fields. A name not listed here
        // is silently ignored and the entry stays good, so a new row needs its field added in this
        // list.
        const auto set = [&e](const QString& f, const QString& v) {
            if (f == "code") e.productCode = v;
            if (f == "full") e.fullPacks = v;
            if (f == "units") e.units = v;
            if (f == "cost") e.cost = v;
            if (f == "selling") e.selling = v;
            if (f == "b4") e.priceB4Tax = v;
            if (f == "vat") e.vatPercent = v;
            if (f == "vatCode") e.vatCode = v;
            if (f == "description") e.description = v;
            if (f == "pack") e.packSize = v;
        };
        set(field, value);
        // The part after the first equals sign is the value, so "vat=" blanks the VAT percent. It
        // is set after the first field and would win if both named the same one.
        if (!second.isEmpty()) set(second.section('=', 0, 0), second.section('=', 1));
        const auto out = parseMnuOrderEntry(e, 0);
        QCOMPARE(refusalText(out), expected);
        // A bad percent and a bad code both point at the VAT code field, since that is where the
        // user has to correct either of them.
        if (expected == "Invalid VAT code") QCOMPARE(int(std::get<MnuOrderRefusal>(out).field), int(MnuOrderField::VatCode));
        // Refused entries have no line to look at; std::get below would throw on them.
        if (expected != "LINE") return;
        const MnuOrderLine& l = std::get<MnuOrderLine>(out);
        // The row with full packs expects 2 x 12 + 0 = 24, the plain one its 6 loose units. The
        // code and account id arrive as text in the entry and must come out as numbers.
        QCOMPARE(l.quantity, field == "full" ? Quantity(24) : Quantity(6));
        QCOMPARE(l.productCode, 11);
        QCOMPARE(l.accountId, kMoyo);
    }

    // The second argument is how many lines the order already holds. With 49,999 the entry becomes
    // the 50,000th and last line; with 50,000 the same good entry is refused, so the limit counts
    // the line being added.
    void lineCapacity()
    {
        QCOMPARE(refusalText(parseMnuOrderEntry(goodEntry(), 49999)), QStringLiteral("LINE"));
        const auto full = parseMnuOrderEntry(goodEntry(), 50000);
        QCOMPARE(refusalText(full), QStringLiteral("Maximum number of lines reached"));
        QCOMPARE(std::get<MnuOrderRefusal>(full).title, QStringLiteral("Order Processing Error"));
    }

    void lineTotalsAndModel()
    {
        MnuOrderLineModel model;
        // Quantity 6 of a pack of 12 at 24.00: 12.00; its cost value from 8.00 is 4.00.
        QVERIFY(model.append(orderLine(kTablets, "6", "12", "8", "24")));
        // 3 units of a pack of 1 at 14.50 add 43.50, which brings the order to 55.50.
        QVERIFY(model.append(orderLine(kCream, "3", "1", "10", "14.50")));
        QCOMPARE(model.at(0).sellingTotal(), m("12"));
        QCOMPARE(model.at(0).costTotal(), m("4"));
        QCOMPARE(model.total(), m("55.50"));
        // Column 1 is left out of the comparison. The money columns show two decimals, while
        // quantity and pack size show none when whole.
        const QStringList row0{model.data(model.index(0, 0)).toString(), model.data(model.index(0, 2)).toString(),
                               model.data(model.index(0, 3)).toString(), model.data(model.index(0, 4)).toString(),
                               model.data(model.index(0, 5)).toString(), model.data(model.index(0, 6)).toString()};
        QCOMPARE(row0, (QStringList{"11", "6", "24.00", "12.00", "12", "11"}));
        // The same quantity or none changes nothing; a new one reprices the line.
        QVERIFY(!model.changeQuantity(0, Quantity(6)));
        // A quantity of 0 is turned down rather than taken as a way to delete the line; removeAt
        // is the way to do that.
        QVERIFY(!model.changeQuantity(0, Quantity(0)));
        // 18 of a pack of 12 at 24.00 is 36.00, and with the cream's 43.50 the total is 79.50. The
        // total has to follow both a changed quantity and a removed row, down to zero on an empty
        // model.
        QVERIFY(model.changeQuantity(0, Quantity(18)));
        QCOMPARE(model.total(), m("79.50"));
        model.removeAt(1);
        QCOMPARE(model.total(), m("36"));
        model.removeAt(0);
        QCOMPARE(model.count(), 0);
        QCOMPARE(model.total(), Money());
    }

    // With the factor on, the document's prices are taken as foreign currency and multiplied by
    // the rate: cost 8 x 2.5 = 20, before VAT 20.69 x 2.5 = 51.725, selling 24 x 2.5 = 60, and the
    // original cost is kept beside them. With it off, the foreign cost is 0. The line total is the
    // cost value, 6 / 12 x 8 = 4, and is not multiplied.
    void savedRows_data()
    {
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QStringList>("expected");  // cost in forex, cost, before VAT, selling, rate, line total
        QTest::newRow("forex factor off") << false << "1"
                                          << QStringList{"0", "8", "20.69", "24", "1", "4"};
        QTest::newRow("forex factor on, rate 2.5: the line total stays in the cost's currency")
            << true << "2.5" << QStringList{"8", "20", "51.725", "60", "2.5", "4"};
    }
    void savedRows()
    {
        QFETCH(bool, forex);
        QFETCH(QString, rate);
        QFETCH(QStringList, expected);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // Tablets appear twice, in packs of 12 and of 1. They must stay two lines, numbered 1 and
        // 3 in the order entered, and not be merged by product code.
        MnuOrderDocument d = order({orderLine(kTablets, "6", "12", "8", "24", "20.69"), orderLine(kCream, "3", "1", "10", "14.50", "12.50"),
                                    orderLine(kTablets, "1", "1", "0.70", "2.50", "2.16")});
        d.useForexFactor = forex;
        d.exchangeRate = *Rate::parse(rate);
        // The counter holds the next free number: the save returns its value, 57, and leaves it at
        // 58.
        QCOMPARE(save(db, d), 57);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 58);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS WHERE ORDERNO = 57"), 3);
        QSqlQuery q = db.exec("SELECT ORDERLINENO, PRODUCTCODE, QUANTITY, QTYGIVEN, ACCOUNTID, BRANCHNO, USERID, TAXCODE FROM MNU_ORDERS "
                              "ORDER BY ORDERLINENO");
        QStringList lines;
        while (q.next())
            lines << QStringList{q.value(0).toString(), q.value(1).toString(), fmt::plain(Quantity::fromVariant(q.value(2))),
                                 fmt::plain(Quantity::fromVariant(q.value(3))), q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toString(), q.value(7).toString()}
                         .join(' ');
        // Each text reads line number, product, quantity, quantity given, account, branch, user
        // and tax code. The quantity given starts at 0 on a new order.
        QCOMPARE(lines, (QStringList{"1 11 6 0 101 1 4 1", "2 10 3 0 101 1 4 1", "3 11 1 0 101 1 4 1"}));
        // The first line is enough for the money columns, as it is the one whose pack size differs
        // from 1 and so shows that the line total divides by it.
        const auto row = db.firstRow("SELECT COSTINFOREX, COSTPRICE, PRICEB4TAX, SELLINGPRICE, FOREXEXCHANGERATE, LINETOTAL, ORDERDATE "
                                     "FROM MNU_ORDERS WHERE ORDERLINENO = 1");
        QVERIFY(row);
        QStringList values;
        // The first four columns are amounts, the fifth is the rate and the sixth an amount again,
        // so they are read through different types in the order of the expected list.
        for (int i = 0; i < 4; ++i) values << fmt::plain(Money::fromVariant(row->value(i)));
        values << fmt::plain(Rate::fromVariant(row->value(4))) << fmt::plain(Money::fromVariant(row->value(5)));
        QCOMPARE(values, expected);
        QCOMPARE(row->value(6).toDateTime(), QDateTime(kToday, QTime(9, 30)));
        // The second order takes the next number.
        QCOMPARE(save(db, order({orderLine(kCream, "1", "1", "10", "14.50")}, QString::number(kCollege))), 58);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 59);
    }

    // Rows with two faults fix the order of the checks: debtor first, then lines, then the trading
    // day. The number of lines also picks the content: 1 is a good line, 2 adds one with a
    // quantity far over the limit.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("dayOpen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no debtor") << "" << 1 << true << "Select the account to be charged for the job" << "Order Error";
        QTest::newRow("a debtor id of 0") << "0" << 1 << true << "Select the account to be charged for the job" << "Order Error";
        QTest::newRow("the debtor before the lines") << "" << 0 << true << "Select the account to be charged for the job" << "Order Error";
        QTest::newRow("no lines") << "1" << 0 << true << "No products captured" << "Order Processing Error";
        QTest::newRow("the lines before the trading day") << "1" << 0 << false << "No products captured" << "Order Processing Error";
        QTest::newRow("outside the trading day")
            << "1" << 1 << false << "Invalid Transaction Date. Your Date is outside the trading day(s) range" << "Order Processing Error";
        // The first line is good and only the second breaks the limit, so this also shows that the
        // good line is not written on its own. The message names the product because the order may
        // have many lines.
        QTest::newRow("a line of 200,000,000,123,456 units") << "1" << 2 << true << "Product 10: Quantity must not be above 9,999,999"
                                                             << "Order Processing Error";
    }
    void refusedSaves()
    {
        QFETCH(QString, account);
        QFETCH(int, lines);
        QFETCH(bool, dayOpen);
        QFETCH(QString, text);
        QFETCH(QString, title);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // Moves the trading window to start tomorrow, which leaves today just before it.
        if (!dayOpen) db.execute("UPDATE WORKPLANLOGS SET VALIDDAYFROM = ?, VALIDDAYTO = ?", {kToday.addDays(1), kToday.addDays(2)});
        QList<MnuOrderLine> l;
        if (lines) l << orderLine(kCream, "1", "1", "10", "14.50");
        if (lines > 1) l << orderLine(kCream, "200000000123456", "1", "10", "14.50");
        const auto out = SaveMnuOrder(db, order(l, account));
        QVERIFY(std::holds_alternative<MnuOrderRefusal>(out));
        QCOMPARE(std::get<MnuOrderRefusal>(out).text, text);
        QCOMPARE(std::get<MnuOrderRefusal>(out).title, title);
        // Checked for every row: whatever the reason, a refusal leaves the table empty and the
        // counter where it was.
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS"), 0);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 57);
    }

    // A refusal is a returned value, but a database failure comes out as an AppError. By the time
    // the third insert fails, two lines and the new counter value may already be in the
    // transaction; all of it has to be rolled back together, or the number would be lost or half
    // an order left behind.
    void failedSaveWritesNothing()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // A row already holding line 3 of order 57 makes the last line's insert fail.
        db.execute("INSERT INTO MNU_ORDERS (ORDERNO, ORDERLINENO, QUANTITY) VALUES (57, 3, 1)");
        const MnuOrderDocument d = order({orderLine(kCream, "1", "1", "10", "14.50"), orderLine(kCream, "2", "1", "10", "14.50"),
                                          orderLine(kTablets, "6", "12", "8", "24")});
        QVERIFY_THROWS_EXCEPTION(AppError, SaveMnuOrder(db, d));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS"), 1);
        QCOMPARE(Counters::peek(db, "NEXTMNUORDERNO"), 57);
        // Once the way is clear the same order saves whole under that number.
        db.execute("DELETE FROM MNU_ORDERS");
        QCOMPARE(save(db, d), 57);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERS WHERE ORDERNO = 57"), 3);
    }

    // Each row is a list of statements run before loading. The expected text gives the three
    // switches as 0 or 1, then the rounding step and the exchange rate.
    void settings_data()
    {
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("expected");  // print, round, forex, step, rate
        QTest::newRow("forex factor off: rate 1 whatever the control row says")
            << "UPDATE SETUP SET PRINTGRNS = 1, ROUNDOFFPRICE = 1, USEFOREXFACTOR = 0; UPDATE CONTROLS SET ROUNDOFFACTOR = 0.5, EXCHANGERATE = 2.5"
            << "1 1 0 0.5 1";
        QTest::newRow("forex factor on: the control row's rate")
            << "UPDATE SETUP SET PRINTGRNS = 0, ROUNDOFFPRICE = 0, USEFOREXFACTOR = 1; UPDATE CONTROLS SET ROUNDOFFACTOR = 1, EXCHANGERATE = 2.5"
            << "0 0 1 1 2.5";
        QTest::newRow("no control row: step and rate 1")
            << "UPDATE SETUP SET PRINTGRNS = 0, ROUNDOFFPRICE = 0, USEFOREXFACTOR = 1; DELETE FROM CONTROLS" << "0 0 1 1 1";
        // Without a setup row the forex factor counts as off, so the rate is 1 even though the
        // control row says 3.
        QTest::newRow("no setup row: all switches off") << "DELETE FROM SETUP; UPDATE CONTROLS SET EXCHANGERATE = 3" << "0 0 0 1 1";
    }
    void settings()
    {
        QFETCH(QString, prepare);
        QFETCH(QString, expected);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // The updates in the data rows change nothing on an empty table, so a row is put in first
        // if the seed has none.
        if (!db.exists("SELECT 1 FROM SETUP")) db.execute("INSERT INTO SETUP (PRINTGRNS) VALUES (0)");
        for (const QString& s : prepare.split("; ")) db.execute(s);
        const MnuOrderSettings s = loadMnuOrderSettings(db);
        QCOMPARE(QStringList({QString::number(s.printOrders), QString::number(s.roundOffPrice), QString::number(s.useForexFactor),
                              fmt::plain(s.roundOffFactor), fmt::plain(s.exchangeRate)})
                     .join(' '),
                 expected);
    }

    // The rows cover how the text is matched and which records count as sellable. The same code
    // gives a different cost, price and pack depending on the pack size asked for: product 11
    // costs 0.70 in packs of 1 and 8.00 in packs of 12.
    void stockLineLookUp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<bool>("forex");
        QTest::addColumn<QString>("expected");  // code pack cost selling tax, or "none"
        QTest::newRow("by code, the first pack size") << "11" << "" << false << "11 1 0.7 2.5 1";
        QTest::newRow("by code in the pack size") << "11" << "12" << false << "11 12 8 24 1";
        QTest::newRow("by code with blanks around it") << " 11 " << "12" << false << "11 12 8 24 1";
        QTest::newRow("by barcode") << "6000000011" << "12" << false << "11 12 8 24 1";
        QTest::newRow("a pack size it does not have") << "11" << "6" << false << "none";
        // The same product gives its foreign cost of 4 or its ordinary cost of 6 depending on the
        // switch; nothing else in the line changes. A selling price of 0 does not keep the product
        // from being found.
        QTest::newRow("the forex cost with the factor on") << "14" << "" << true << "14 1 4 0 2";
        QTest::newRow("the cost with the factor off") << "14" << "" << false << "14 1 6 0 2";
        QTest::newRow("a discontinued product") << "12" << "" << false << "none";
        QTest::newRow("a product whose supplier is missing") << "13" << "" << false << "none";
        QTest::newRow("a code below 10") << "5" << "" << false << "none";
        QTest::newRow("a wildcard is no code") << "1%" << "" << false << "none";
        QTest::newRow("a quote is no code") << "11'" << "" << false << "none";
    }
    void stockLineLookUp()
    {
        QFETCH(QString, text);
        QFETCH(QString, pack);
        QFETCH(bool, forex);
        QFETCH(QString, expected);
        test::TestEnv env(modules(), shopSeed(), test::DbUse::SharedReadOnly);
        // An empty pack text becomes no pack size at all, which lets the look-up choose one; that
        // is different from asking for a size the product does not have, which finds nothing.
        const auto l = lookUpMnuOrderStockLine(env.db(), text, pack.isEmpty() ? std::nullopt : std::optional<Quantity>(*Quantity::parse(pack)),
                                               forex);
        QCOMPARE(l ? QStringList({QString::number(l->productCode), fmt::plain(l->packSize), fmt::plain(l->cost), fmt::plain(l->sellingPrice),
                                  QString::number(l->taxCode)})
                         .join(' ')
                   : QStringLiteral("none"),
                 expected);
    }

    void taxAndAccountLookUps()
    {
        test::TestEnv env(modules(), shopSeed(), test::DbUse::SharedReadOnly);
        DbConnection& db = env.db();
        QCOMPARE(mnuOrderTaxPercent(db, 1), std::optional<Money>(Money(16)));
        // A tax code of 0 percent is a real answer, while an unknown code gives no value. Callers
        // must test for a value and not for zero, or goods at 0 percent would be treated as having
        // no tax code.
        QCOMPARE(mnuOrderTaxPercent(db, 2), std::optional<Money>(Money()));
        QVERIFY(!mnuOrderTaxPercent(db, 9));
        // Letter case does not matter for an account number, but the rest must match exactly: a
        // shorter number, a trailing blank or a wildcard finds nothing. Unlike the stock line
        // look-up, blanks are not trimmed here.
        const auto a = lookUpMnuOrderAccount(db, "acc001");
        QVERIFY(a);
        QCOMPARE(a->accountId, kMoyo);
        QCOMPARE(a->accountNo, QStringLiteral("ACC001"));
        QCOMPARE(a->name, QStringLiteral("Moyo Tendai"));
        for (const char* other : {"ACC00", "ACC001 ", "ACC%", "'", ""}) QVERIFY2(!lookUpMnuOrderAccount(db, other), other);
    }

    // Two kinds of refusal: text that is not a whole number within 32 bits is an invalid order
    // number, while a proper number without a printable order is not found. 99999999999 is all
    // digits but above 2,147,483,647, so it belongs to the first kind.
    void reprintLookUp_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a saved order") << "57" << "57";
        QTest::newRow("blanks around the number") << " 57 " << "57";
        QTest::newRow("letters") << "abc" << "Invalid order no";
        QTest::newRow("a number with decimals") << "57.5" << "Invalid order no";
        QTest::newRow("a number too large") << "99999999999" << "Invalid order no";
        QTest::newRow("SQL text is no number") << "57 OR 1=1" << "Invalid order no";
        QTest::newRow("a number no order has") << "999" << "Transaction NOT FOUND";
        QTest::newRow("an order of a branch not in BRANCHES") << "58" << "Transaction NOT FOUND";
    }
    void reprintLookUp()
    {
        QFETCH(QString, entry);
        QFETCH(QString, expected);
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        QCOMPARE(save(db, order({orderLine(kCream, "1", "1", "10", "14.50")})), 57);
        // Order 58 is saved normally under branch 7, so its rows do exist; the look-up still
        // refuses it because that branch has no record.
        MnuOrderDocument other = order({orderLine(kCream, "1", "1", "10", "14.50")});
        other.branchNo = QStringLiteral("7");
        QCOMPARE(save(db, other), 58);
        const auto out = findMnuOrderForReprint(db, entry);
        if (const auto* r = std::get_if<MnuOrderRefusal>(&out)) {
            QCOMPARE(r->text, expected);
            QCOMPARE(r->title, QStringLiteral("Order Reprints"));
        } else {
            QCOMPARE(QString::number(std::get<qint32>(out)), expected);
        }
    }

    void printout()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        QCOMPARE(save(db, order({orderLine(kTablets, "6", "12", "8", "24"), orderLine(kCream, "3", "1", "10", "14.50")})), 57);
        QCOMPARE(mnuOrderReportParameters(57, "1"), (QStringList{"paraTransNo;57;true", "paraBranch;1;true"}));
        QStringList printed;
        // The handler catches the title and the HTML in place of a printer. It holds a reference
        // to the local list, so it has to be taken off again before this function ends, or a later
        // print would write to a list that is gone.
        ReportTemplate::setPrintHandler([&printed](const QString& title, const QString& html) { printed << title << html; });
        PrintOrder(db, 57, "1");
        ReportTemplate::setPrintHandler({});
        // Two strings are one print job: a title and a page. The page is then searched for the
        // line totals 6 / 12 x 24 = 12.00 and 3 x 14.50 = 43.50, besides the names and numbers.
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed[0], QStringLiteral("Manufacturing Order"));
        for (const char* text : {"Order No: 57", "Moyo Tendai", "Vitamin C Tablets", "Aqueous Cream", "12.00", "43.50", "Branch 1"})
            QVERIFY2(printed[1].contains(QLatin1String(text)), text);
    }

    void listFarApartOrders()
    {
        // Open orders thousands of numbers apart, and every one closed between them.
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // Rows are inserted directly because the save hands out numbers one after the other and
        // could not make such gaps.
        for (const int n : {100, 2999, 3000, 9000, 9001})
            db.execute("INSERT INTO MNU_ORDERS (ORDERNO, ORDERLINENO, ACCOUNTID, QUANTITY, PACKSIZE, SELLINGPRICE, USERID, TIMETRANS) "
                       "VALUES (?, 1, ?, 1, 1, 10, ?, ?)",
                       {n, kMoyo, kUser, QDateTime(kToday, QTime(9, 0))});
        close(db, 2999);
        close(db, 9001);
        // Reduces a page of the list to its order numbers. The first argument is the upper bound,
        // not included itself; without one the list starts from the highest order.
        const auto numbers = [&](std::optional<qint32> before, int rows) {
            QList<qint32> out;
            for (const MnuOrderListRow& r : openMnuOrders(db, before, rows)) out << r.orderNo;
            return out;
        };
        // 9001 and 2999 are closed and must not use up places on the page: asking for 2 rows gives
        // two open orders, however far down the second one lies.
        QCOMPARE(numbers(std::nullopt, 2), (QList<qint32>{9000, 3000}));
        QCOMPARE(numbers(3000, 2), (QList<qint32>{100}));
        QCOMPARE(numbers(std::nullopt, 200), (QList<qint32>{9000, 3000, 100}));
        // The bound may be a closed order, or one that has been closed since the last page was
        // shown; the list simply goes on below it.
        QCOMPARE(numbers(9001, 1), (QList<qint32>{9000}));
        QCOMPARE(numbers(100, 5), QList<qint32>{});
        QCOMPARE(numbers(std::nullopt, 0), QList<qint32>{});
    }

    void typeTables()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        // Delivered rows, offered by name.
        QCOMPARE(mnuMaterialTypes(db), (QList<MnuType>{{3, "Consumable"}, {2, "Packaging"}, {1, "Raw Material"}}));
        QCOMPARE(mnuItemTypes(db), (QList<MnuType>{{1, "Finished Goods"}, {2, "Service"}}));
        // Letter case is ignored, but the whole name must match: part of a name, a trailing blank
        // or a wildcard gives no id.
        QCOMPARE(mnuMaterialTypeId(db, "packaging"), std::optional<int>(2));
        QCOMPARE(mnuItemTypeId(db, "Service"), std::optional<int>(2));
        for (const char* other : {"Pack", "Packaging ", "%", "' OR '1'='1", ""}) {
            QVERIFY2(!mnuMaterialTypeId(db, other), other);
            QVERIFY2(!mnuItemTypeId(db, other), other);
        }
        // With the table emptied the list is empty and no error is raised.
        db.execute("DELETE FROM MNU_ITEMTYPES");
        QVERIFY(mnuItemTypes(db).isEmpty());
    }

    void openOrdersAndTheList()
    {
        test::TestEnv env(modules(), shopSeed());
        DbConnection& db = env.db();
        QCOMPARE(save(db, order({orderLine(kTablets, "6", "12", "8", "24")})), 57);
        QCOMPARE(save(db, order({orderLine(kCream, "1", "1", "10", "14.50")}, QString::number(kCollege))), 58);
        // Two lines, 2 x 617 = 1,234.00 and 1 x 0.50, so the list's amount of 1,234.50 is only
        // right if it sums all lines of the order and still shows it as one row.
        QCOMPARE(save(db, order({orderLine(kCream, "2", "1", "10", "617"), orderLine(kCream, "1", "1", "10", "0.50")})), 59);
        QCOMPARE(save(db, order({orderLine(kCream, "1", "1", "10", "14.50")})), 60);
        QVERIFY(openMnuOrders(db, std::nullopt, 10).size() == 4);
        // An order closed twice is simply closed; its lines stay. The closing
        // writer adds no second row.
        close(db, 58);
        close(db, 58);
        // The return value tells whether this call did the closing, so the second call gives
        // false. The row it wrote carries reason 1, the user and a time.
        QVERIFY(closeMnuOrder(db, 60, kUser));
        QVERIFY(!closeMnuOrder(db, 60, kUser));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM MNU_ORDERSCLOSED WHERE ORDERNO = 60 AND REASONID = 1 AND USERID = ?", {kUser}), 1);
        QVERIFY(!db.scalar("SELECT TIMETRANS FROM MNU_ORDERSCLOSED WHERE ORDERNO = 60").isNull());
        QVERIFY(isMnuOrderOpen(db, 57));
        QVERIFY(!isMnuOrderOpen(db, 58));
        QVERIFY(!isMnuOrderOpen(db, 60));
        const QList<MnuOrderListRow> rows = openMnuOrders(db, std::nullopt, 10);
        QStringList shown;
        for (const MnuOrderListRow& r : rows)
            shown << QStringList{QString::number(r.orderNo), r.customerName, r.tel, fmt::money(r.amount), fmt::date(r.timeTrans.date()),
                                 r.fullName}
                         .join('|');
        // 58 and 60 are closed, which leaves 59 and 57, highest first. The customer, telephone and
        // user's full name are joined in from other tables by the ids on the order.
        QCOMPARE(shown, (QStringList{"59|Moyo Tendai|0772 100 200|1,234.50|15/06/2026|Counter Clerk",
                                     "57|Moyo Tendai|0772 100 200|12.00|15/06/2026|Counter Clerk"}));
        // A page at a time, highest first.
        const QList<MnuOrderListRow> first = openMnuOrders(db, std::nullopt, 1);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].orderNo, 59);
        // The last number shown is the bound for the next page. 58 is closed, so the page after 59
        // gives 57, and the page after that is empty.
        const QList<MnuOrderListRow> next = openMnuOrders(db, first[0].orderNo, 1);
        QCOMPARE(next.size(), 1);
        QCOMPARE(next[0].orderNo, 57);
        QVERIFY(openMnuOrders(db, 57, 1).isEmpty());
        // With every order closed the list is empty.
        close(db, 57);
        close(db, 59);
        QVERIFY(openMnuOrders(db, std::nullopt, 10).isEmpty());
    }
};

}  // namespace tst_mnuorders

// The class declares Q_OBJECT in a .cpp file, so the code generated by moc has to be included
// after the class definition, at the very end.
QM_TEST_GUILESS_MAIN(tst_mnuorders::TstMnuOrders)
#include "tst_mnuorders.moc"
