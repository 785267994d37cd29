// The pricing structure: the four CONTROLS values as the window shows and
// saves them, the markup of section 2's products, and the refusals that
// write nothing.
#include "core/dbconnection.h"
#include "pricefixture.h"
#include "stock/pricingstructureform.h"
#include "testmain.h"

#include <QtTest>

namespace tst_pricingstructure {

using namespace qm;
using namespace qm::stock;
using namespace pricefixture;

// Each test, and each data row, builds its own, so what one run saves or deletes can't reach the
// next. The constructor leaves two products in section 2, under different departments, beside one
// in section 1 and one whose department has no row.
struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        seed(db());
        // A second department in section 2, so that the markup reset has to reach products through
        // more than one department.
        db().execute("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID) VALUES (7, 'Vitamins', 2)");
        product(db(), 10, {}, 5, "30");  // section 1
        product(db(), 11, {}, 6, "10");  // section 2
        product(db(), 12, {}, 7, "12");  // section 2
        product(db(), 13, {}, 99, "40");  // a department that is gone
        // The rate has three decimals on purpose: loading shows it rounded to 13.46, and a refused
        // save must leave 13.456 behind, so even a write of the rounded figure would be noticed.
        db().execute("UPDATE CONTROLS SET DEFAULTMARKUP_POS = 20, ROUNDOFFACTOR = 0.05, EXCHANGERATE = 13.456, ACC_MARKUPPERCENT = 7.5");
    }
    // The markups of products 10 to 13 in that order, without decimals, as one string: "30 10 12
    // 40" after the constructor. One comparison then covers the products that change and those
    // that must not.
    QString markups()
    {
        QStringList out;
        for (int code : {10, 11, 12, 13})
            out << Money::fromVariant(db().scalar("SELECT MARKUP FROM PRODUCTS WHERE PRODUCTCODE = ?", {code})).toString(0);
        return out.join(' ');
    }
    // Valid input as a user would type it, in the order default markup, round-up factor, exchange
    // rate, account markup. Each value differs from the stored one, so a save shows in every
    // column.
    PricingStructureForm form(bool updateAll = false)
    {
        return {"25", "1,500.00", "13.46", "8", updateAll};
    }
};

class TstPricingStructure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadShowsTheFields()
    {
        Env e;
        const auto f = loadPricingStructureForm(e.db());
        QVERIFY(f);
        QCOMPARE(f->defaultMarkup, QStringLiteral("20"));
        QCOMPARE(f->roundOff, QStringLiteral("0.05"));
        QCOMPARE(f->exchangeRate, QStringLiteral("13.46"));
        QCOMPARE(f->accountMarkup, QStringLiteral("7.5"));
        // A number gets its thousands separator and two decimals; text that is no number comes
        // back as typed.
        QCOMPARE(reformatPricingField("1500"), QStringLiteral("1,500.00"));
        QCOMPARE(reformatPricingField("abc"), QStringLiteral("abc"));
    }

    // Ticked, the products of section 2 take the default markup; the others
    // (and one whose department is gone) keep theirs.
    void saveStoresTheValues_data()
    {
        QTest::addColumn<bool>("updateAll");
        QTest::addColumn<QString>("markups");
        // The expected string follows the product order of markups(): products 11 and 12 go from
        // 10 and 12 to 25, the default markup being saved, not the 20 stored before.
        QTest::newRow("unticked") << false << "30 10 12 40";
        QTest::newRow("ticked") << true << "30 25 25 40";
    }
    void saveStoresTheValues()
    {
        QFETCH(bool, updateAll);
        QFETCH(QString, markups);
        Env e;
        const auto out = savePricingStructureForm(e.db(), e.form(updateAll));
        QVERIFY(out.saved);
        QCOMPARE(e.env.messages().texts(), QStringList{"Pricing Structure updated successfully"});
        const auto r = e.db().firstRow("SELECT DEFAULTMARKUP_POS, ROUNDOFFACTOR, EXCHANGERATE, ACC_MARKUPPERCENT FROM CONTROLS");
        QCOMPARE(Money::fromVariant(r->value(0)), Money(25));
        // The form held "1,500.00": the thousands separator is accepted and doesn't cut the number
        // short.
        QCOMPARE(Money::fromVariant(r->value(1)), Money(1500));
        QCOMPARE(Rate::fromVariant(r->value(2)), *Rate::parse("13.46"));
        QCOMPARE(Money::fromVariant(r->value(3)), Money(8));
        QCOMPARE(e.markups(), markups);
    }

    // The first field that is no number is named; nothing is written. A
    // scan in a field (a figure beyond its kind's limit, also one beyond
    // what the money type holds) is refused in the field's words before any
    // other check. No CONTROLS row: nothing is written, the markups neither.
    void refusalsWriteNothing_data()
    {
        // The enum travels as an int and is cast back in the test; the same number is also the
        // field expected to get the focus.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("default markup") << int(PricingField::DefaultMarkup) << "x" << "Invalid default markup factor";
        // An empty box is refused, not read as zero.
        QTest::newRow("round-up factor") << int(PricingField::RoundOff) << "" << "Invalid roundup factor";
        QTest::newRow("exchange rate") << int(PricingField::ExchangeRate) << "1.2.3" << "Invalid exchange rate";
        QTest::newRow("account markup") << int(PricingField::AccountMarkup) << "7%" << "Invalid account markup";
        // With None all four fields stay valid and the typed text goes unused; the test deletes
        // the CONTROLS row instead.
        QTest::newRow("no CONTROLS row") << int(PricingField::None) << "" << "Record not found";
        QTest::newRow("a scan as the default markup") << int(PricingField::DefaultMarkup) << "2000000000268"
                                                       << "Default Markup must not be above 999.99";
        QTest::newRow("a scan as the round-up factor") << int(PricingField::RoundOff) << "2000000001234"
                                                        << "Round Up Factor must not be above 9,999,999.9999";
        QTest::newRow("a scan as the exchange rate") << int(PricingField::ExchangeRate) << "2000000001784"
                                                      << "Exchange Rate must not be above 100,000";
        QTest::newRow("scans run together as the exchange rate") << int(PricingField::ExchangeRate) << "20000000017846001234567890"
                                                                  << "Exchange Rate must not be above 100,000";
        QTest::newRow("a scan as the account markup") << int(PricingField::AccountMarkup) << "6001234567890"
                                                       << "Account Mark UP % must not be above 999.99";
    }
    void refusalsWriteNothing()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Env e;
        // Ticked, so that a refusal which still reset the markups would show as 25 for products 11
        // and 12.
        PricingStructureForm f = e.form(true);
        const auto bad = PricingField(field);
        if (bad == PricingField::DefaultMarkup) f.defaultMarkup = typed;
        if (bad == PricingField::RoundOff) f.roundOff = typed;
        if (bad == PricingField::ExchangeRate) f.exchangeRate = typed;
        if (bad == PricingField::AccountMarkup) f.accountMarkup = typed;
        if (bad == PricingField::None) e.db().execute("DELETE FROM CONTROLS");
        PricingSaveOutcome out;
        // A refusal has to come back as an outcome with a message. An AppError that escapes fails
        // the row with its own text.
        try {
            out = savePricingStructureForm(e.db(), f);
        } catch (const AppError& x) {
            QFAIL(x.what());
        }
        QVERIFY(!out.saved);
        QCOMPARE(int(out.focus), field);
        QCOMPARE(e.env.messages().texts(), QStringList{message});
        QCOMPARE(e.env.messages().titles(), QStringList{QStringLiteral("Tariffs Error")});
        QCOMPARE(e.markups(), QStringLiteral("30 10 12 40"));
        // Without the CONTROLS row there is nothing to read back. In the other rows the fields
        // that weren't replaced are valid, so these checks also show that no good value is stored
        // on its own beside a bad one.
        if (bad != PricingField::None) {
            QCOMPARE(Money::fromVariant(e.db().scalar("SELECT DEFAULTMARKUP_POS FROM CONTROLS")), Money(20));
            QCOMPARE(Money::fromVariant(e.db().scalar("SELECT ACC_MARKUPPERCENT FROM CONTROLS")), *Money::parse("7.5"));
            QCOMPARE(Rate::fromVariant(e.db().scalar("SELECT EXCHANGERATE FROM CONTROLS")), *Rate::parse("13.456"));
        }
    }
};

}  // namespace tst_pricingstructure

QM_TEST_GUILESS_MAIN(tst_pricingstructure::TstPricingStructure)
#include "tst_pricingstructure.moc"
