// The dispensary's shop section keeps its products off the till and out of
// the pricing runs; a department in another section, or in none (as the
// central branch's exchange file brings a department), is sold, found,
// listed and priced like any other. One product of each kind through every
// reader that tests the section: the till's code and barcode look-up, the
// finder, the extended product search, the product window's find and its
// department list, the mass price change with its department list, and the
// sales promotions. (The direct enquiry on another branch has the same three
// kinds of department in tst_otherbranch.)
#include "catalogue/productlookups.h"
#include "catalogue/products.h"
#include "core/branchsettings.h"
#include "finderfixture.h"
#include "pos/productlists.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/productfinder.h"
#include "stock/massprices.h"
#include "stock/promotions.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_departmentsections {

using namespace qm;
using namespace qm::pos;

constexpr int kDispensary = 2;  // the finder shop's dispensary section

// The finder's shop (department 1 in section 1, 2 in the dispensary's, 4 in
// none), a supplier, and the till's look-up function.
struct Shop : test::FinderFixture {
    Shop() : FinderFixture({QStringLiteral("finder shop"), test::finderShop}, {itemEntrySchemaModule()})
    {
        env.db().execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME) VALUES (7, 'Wholesaler')");
        refreshBranchSettings(env.db());
    }
};

struct Kind {
    const char* name;
    int department;
    bool sold;  // rings up, found, listed and priced
};
const Kind kKinds[] = {
    {"another section", 1, true},
    {"no section", 4, true},
    {"the dispensary's section", 2, false},
};

// Product 20 + i in the i-th kind's department, with a barcode of its own.
QString barcodeOf(int code) { return QStringLiteral("60010000000%1").arg(code); }

class TstDepartmentSections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachReaderKeepsOnlyTheDispensarysSectionOut_data()
    {
        QTest::addColumn<int>("kind");
        for (int i = 0; i < int(std::size(kKinds)); ++i) QTest::newRow(kKinds[i].name) << i;
    }
    void eachReaderKeepsOnlyTheDispensarysSectionOut()
    {
        QFETCH(int, kind);
        const Kind& k = kKinds[kind];
        Shop shop;
        DbConnection& db = shop.env.db();
        const int code = 20 + kind;
        test::finderProduct(db, code, QStringLiteral("Soap %1").arg(QLatin1String(k.name)), k.department, barcodeOf(code));
        test::finderLine(db, code);
        db.execute("UPDATE PRODUCTS SET SUPPLIERCODE = 7");
        const QString deptName = db.scalar("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?", {k.department}).toString();
        const std::optional<int> sold = k.sold ? std::optional<int>(code) : std::nullopt;

        // The till: by code and by barcode.
        const LookupScope scope{kDispensary, 0};
        QCOMPARE(findProductByCode(db, QString::number(code), scope), sold);
        QCOMPARE(findProductByCode(db, barcodeOf(code), scope), sold);
        // The finder, by name and by barcode.
        QList<int> listed;
        const FinderSettings settings = loadFinderSettings(db);
        for (const QString& text : {QStringLiteral("soap"), barcodeOf(code)})
            for (const FinderRow& r : ProductFinder(db, settings, FinderSearch::parse(text)).page(nullptr, 100)) listed << r.productCode;
        QCOMPARE(listed, k.sold ? (QList<int>{code, code}) : QList<int>{});
        // The extended product search.
        QStringList searched;
        for (const StockLineRow& r : extendedProductSearch(db, QStringLiteral("soap")).rows) searched << r.cells.value(0);
        QCOMPARE(searched, k.sold ? QStringList{QString::number(code)} : QStringList{});
        // The product window: its find by code and barcode, and the
        // departments it offers.
        for (const QString& text : {QString::number(code), barcodeOf(code)}) {
            const auto found = catalogue::Products::find(db, text, kDispensary);
            QCOMPARE(found ? found->value(QStringLiteral("PRODUCTCODE")).toInt() : 0, k.sold ? code : 0);
        }
        QCOMPARE(catalogue::ProductLookups::departmentNames(db, kDispensary).contains(deptName), k.sold);

        // The mass price change over every department, and its list.
        QCOMPARE(stock::loadPricingWindow(db).departments.contains(deptName), k.sold);
        stock::MassRun run;
        run.kind = stock::MassKind::SellingPrices;
        run.choice.dispensarySection = kDispensary;
        run.percent = Money(10);
        run.userId = 2;
        run.when = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        const stock::MassRunOutcome changed = stock::runMassChange(db, run);
        QCOMPARE(changed.lines, k.sold ? 1 : 0);
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SELLINGPRICE FROM STOCKMAST WHERE PRODUCTCODE = ?", {code})),
                 k.sold ? *Money::parse("13.75") : *Money::parse("12.50"));
        // The sales promotions over every department.
        stock::PromotionRun promotion;
        promotion.choice.dispensarySection = kDispensary;
        promotion.choice.minimumCode = 11;
        promotion.discount = Money(10);
        promotion.from = QDate(2026, 3, 10);
        promotion.to = QDate(2026, 3, 20);
        promotion.userId = 2;
        promotion.authorisedBy = 3;
        promotion.now = run.when;
        QCOMPARE(stock::runPromotions(db, promotion), k.sold ? 1 : 0);
    }
};

}  // namespace tst_departmentsections

QM_TEST_GUILESS_MAIN(tst_departmentsections::TstDepartmentSections)
#include "tst_departmentsections.moc"
