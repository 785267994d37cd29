// A bin taken into the stocktake running at the tills freezes its products:
// the sale screen's code and barcode look-up, the product finder and the
// dispensary drug list leave them out while the bin is open (the drug list's
// stocktake mode lists only them), and they come back once the close takes
// the bin off.
#include "core/branchsettings.h"
#include "finderfixture.h"
#include "pos/productlists.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/productfinder.h"
#include "stock/stocktake.h"
#include "testmain.h"

#include <QtTest>

namespace tst_stocktakefreeze {

using namespace qm;
using namespace qm::pos;

// The finder's shop, with the till's look-up function beside it.
struct Shop : test::FinderFixture {
    Shop() : FinderFixture({QStringLiteral("finder shop"), test::finderShop}, {itemEntrySchemaModule()}) {}
};

QList<int> finderCodes(const QString& text)
{
    QList<int> out;
    const FinderSettings s = loadFinderSettings(db());
    for (const FinderRow& r : ProductFinder(db(), s, FinderSearch::parse(text)).page(nullptr, 100)) out << r.productCode;
    return out;
}

QList<int> drugCodes(const DrugList& list)
{
    QList<int> out;
    for (const QStringList& row : list.rows) out << row.value(0).toInt();
    return out;
}

class TstStocktakeFreeze : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPreparedBinHidesItsProducts()
    {
        Shop shop;
        DbConnection& db = shop.env.db();
        test::finderProduct(db, 20, "Soap in bin 1", 1, "6001", 1);
        test::finderProduct(db, 21, "Soap in bin 2", 1, "6002", 2);
        for (int c : {20, 21}) test::finderLine(db, c);
        stock::Preparation p;
        p.stocktakeId = 7;
        p.newStocktake = true;
        p.bins = {1};
        p.branchNo = QStringLiteral("1");
        p.userId = 2;
        p.today = QDate(2026, 3, 10);
        QCOMPARE(stock::prepareStocktake(db, p).opened, QList<int>{1});
        // The tills hold the stocktake the preparation set running.
        const int tills = db.scalar("SELECT CURRENTPOSSTOCKTAKEID FROM SETUP").toInt();
        QCOMPARE(tills, 7);
        refreshBranchSettings(db);

        const LookupScope scope{2, tills};
        QCOMPARE(findProductByCode(db, "20", scope), std::nullopt);
        QCOMPARE(findProductByCode(db, "6001", scope), std::nullopt);
        QCOMPARE(findProductByCode(db, "21", scope), std::optional<int>(21));
        QCOMPARE(finderCodes("soap"), QList<int>{21});
        QCOMPARE(drugCodes(dispensaryDrugList(db, "soap")), QList<int>{21});
        // The capture's list: only the open bin's lines, with their count.
        QCOMPARE(drugCodes(dispensaryDrugList(db, "soap", StocktakeCount{tills, 1})), QList<int>{20});

        // Counted as it stands, the close takes the bin off (no variance to
        // write): the product sells again.
        stock::CaptureBatch count;
        count.stocktakeId = tills;
        count.when = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        count.lines.append({0, 20, QStringLiteral("Soap in bin 1"), Quantity(1), Quantity(10), Quantity()});
        QVERIFY(stock::saveCaptureBatch(db, count).isEmpty());
        stock::Closing c;
        c.bins = {1};
        c.endsStocktake = true;
        c.userId = 2;
        c.now = QDateTime(QDate(2026, 3, 10), QTime(18, 0));
        QCOMPARE(stock::closeStocktake(db, c).posted, QList<int>{1});
        QCOMPARE(findProductByCode(db, "20", scope), std::optional<int>(20));
        QCOMPARE(finderCodes("soap"), (QList<int>{20, 21}));
        QCOMPARE(drugCodes(dispensaryDrugList(db, "soap")), (QList<int>{20, 21}));
    }
};

}  // namespace tst_stocktakefreeze

QM_TEST_GUILESS_MAIN(tst_stocktakefreeze::TstStocktakeFreeze)
#include "tst_stocktakefreeze.moc"
