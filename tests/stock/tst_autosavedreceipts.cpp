// The auto-save store of the receiving window: line numbers that stay
// unique as lines come and go, the store following deletions and new
// quantities, the Fetch list and its lines (lines of a removed product or
// supplier left out), the claim that moves a receipt under a new number
// once only, and a note that takes its stored lines with it or, when another
// workstation took them, is refused with nothing written.
#include "core/counters.h"
#include "receivefixture.h"
#include "stock/autosavedreceipts.h"
#include "testmain.h"

#include <QtTest>

namespace tst_autosavedreceipts {

using namespace qm;
using namespace qm::stock;
using namespace receivefixture;

const TempLineStamp kStamp{QStringLiteral("1"), 4, QDateTime(kToday, QTime(9, 0))};

struct Env {
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        seed(db());
        for (int code : {10, 11, 12}) {
            product(db(), code);
            line(db(), code, 1, "5", "10");
        }
    }
    // Stores a line of the product; its line number.
    int park(qint64 receipt, int code, const char* units = "3", const TempLineStamp& stamp = kStamp)
    {
        return TempSaveReceiptLine(db(), receipt, kSupplier, receivingType(db()), received(code, 1, units, "10"), invoice(), stamp);
    }
    QList<int> lineNos(qint64 receipt)
    {
        QList<int> out;
        QSqlQuery q = db().exec("SELECT LINENO FROM TEMPTRANS WHERE TEMPTRANSNO = ? ORDER BY LINENO", {receipt});
        while (q.next()) out << q.value(0).toInt();
        return out;
    }
    int rows(qint64 receipt) { return db().scalar("SELECT COUNT(*) FROM TEMPTRANS WHERE TEMPTRANSNO = ?", {receipt}).toInt(); }
};

class TstAutoSavedReceipts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each stored line takes the receipt's highest number plus one: after a
    // deletion the next line does not take a number a stored line holds.
    void lineNumbersStayUnique()
    {
        Env e;
        QCOMPARE(e.park(7, 10), 1);
        QCOMPARE(e.park(7, 11), 2);
        QCOMPARE(e.park(7, 12), 3);
        TempRemoveReceiptLine(e.db(), 7, 2, "1");
        QCOMPARE(e.park(7, 10), 4);
        QCOMPARE(e.lineNos(7), (QList<int>{1, 3, 4}));
        // Closing the gap renumbers in order and says what comes next.
        QCOMPARE(TempReOrderReceiptLines(e.db(), 7, 2), 4);
        QCOMPARE(e.lineNos(7), (QList<int>{1, 2, 3}));
        QCOMPARE(TempReOrderReceiptLines(e.db(), 7, 3), 3);
        // Another receipt numbers its lines from 1.
        QCOMPARE(e.park(8, 10), 1);
    }

    // What a stored line holds, the new quantity written over it, and the
    // deletes touching only this branch's rows.
    void storeFollowsTheTable()
    {
        Env e;
        ReceiptLine l = received(10, 12, "27", "60.5", "80", 2, "69.57");
        l.expiry = QDate(2028, 3, 31);
        TempSaveReceiptLine(e.db(), 9, kSupplier, receivingType(e.db()), l, invoice(55), kStamp);
        TempChangeReceiptLineQuantity(e.db(), 9, 1, Quantity(30));
        const auto row = e.db().firstRow("SELECT BRANCHNO, SUPPLIERCODE, INVOICENO, INVOICEDATE, GRNO, IBT_BRANCH, PRODUCTCODE, PACKSIZE, "
                                         "WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY, TAXCODE, "
                                         "TRANTYPE, USERID FROM TEMPTRANS WHERE TEMPTRANSNO = 9");
        QVERIFY(row);
        QCOMPARE(row->value(0).toString(), QStringLiteral("1"));
        QCOMPARE(row->value(1).toInt(), kSupplier);
        QCOMPARE(row->value(2).toString(), QStringLiteral("INV-77"));
        QCOMPARE(row->value(3).toDate(), QDate(2026, 6, 12));
        QCOMPARE(row->value(4).toInt(), 55);
        QCOMPARE(row->value(5).toInt(), 0);
        QCOMPARE(row->value(6).toInt(), 10);
        QCOMPARE(Quantity::fromVariant(row->value(7)), Quantity(12));
        QCOMPARE(row->value(8).toInt(), 2);
        QCOMPARE(Quantity::fromVariant(row->value(9)), Quantity(30));
        QCOMPARE(Money::fromVariant(row->value(10)), m("60.5"));
        QCOMPARE(Money::fromVariant(row->value(11)), m("69.57"));
        QCOMPARE(Money::fromVariant(row->value(12)), m("80"));
        QCOMPARE(row->value(13).toString(), QStringLiteral("B-1"));
        QCOMPARE(row->value(14).toDate(), QDate(2028, 3, 31));
        QCOMPARE(row->value(15).toInt(), 1);
        QCOMPARE(row->value(16).toInt(), receivingType(e.db()));
        QCOMPARE(row->value(17).toInt(), 4);
        // No expiry keyed: none stored.
        e.park(9, 11);
        QVERIFY(e.db().scalar("SELECT BATCHEXPIRY FROM TEMPTRANS WHERE TEMPTRANSNO = 9 AND LINENO = 2").isNull());
        // Another branch's row of the same receipt stays.
        e.park(9, 12, "1", TempLineStamp{QStringLiteral("2"), 4, kStamp.at});
        QCOMPARE(TempRemoveReceiptAllLines(e.db(), 9, "1"), 2);
        QCOMPARE(e.lineNos(9), (QList<int>{3}));
    }

    // No CONTROLS row: no number; otherwise one number after another.
    void temporaryNumbers()
    {
        Env e;
        Counters::set(e.db(), "NEXTTEMPTRANSNO", 40);
        QCOMPARE(TakeTempTransNo(e.db()), std::optional<qint64>(40));
        QCOMPARE(TakeTempTransNo(e.db()), std::optional<qint64>(41));
        e.db().execute("DELETE FROM CONTROLS");
        QCOMPARE(TakeTempTransNo(e.db()), std::nullopt);
    }

    // The list: the highest number first, a page at a time; the lines of one
    // receipt, without those whose product or supplier has gone.
    void fetchListAndLines()
    {
        Env e;
        for (qint64 n : {3, 5, 4, 9}) e.park(n, 10);
        QCOMPARE(parkedReceipts(e.db(), std::nullopt, 2), (QList<qint64>{9, 5}));
        QCOMPARE(parkedReceipts(e.db(), 5, 10), (QList<qint64>{4, 3}));
        e.park(9, 11, "7");
        e.park(9, 12);
        e.db().execute("UPDATE TEMPTRANS SET SUPPLIERCODE = 999 WHERE TEMPTRANSNO = 9 AND PRODUCTCODE = 12");
        product(e.db(), 13);
        e.park(9, 13);
        e.db().execute("DELETE FROM PRODUCTS WHERE PRODUCTCODE = 13");
        const auto lines = parkedReceiptLines(e.db(), 9, std::nullopt, 100);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].productName, QStringLiteral("Product 11"));
        QCOMPARE(lines[1].supplierName, QStringLiteral("Acme Wholesale"));
        QCOMPARE(lines[1].quantity, Quantity(7));
        QCOMPARE(lines[1].supplierCode, kSupplier);
        QCOMPARE(parkedReceiptLines(e.db(), 9, 1, 100).size(), 1);
    }

    // Fetching claims the receipt: its rows under a new number, the lines
    // whose product is still there read back; a second claim of the old
    // number moves nothing.
    void claimOnce()
    {
        Env e;
        Counters::set(e.db(), "NEXTTEMPTRANSNO", 100);
        e.park(12, 10, "27");
        e.park(12, 11);
        product(e.db(), 13);
        e.park(12, 13);
        e.db().execute("DELETE FROM PRODUCTS WHERE PRODUCTCODE = 13");
        const auto claimed = claimParkedReceipt(e.db(), 12);
        QVERIFY(claimed);
        QCOMPARE(claimed->tempTransNo, qint64(100));
        QCOMPARE(claimed->rowsMoved, 3);
        QCOMPARE(claimed->lines.size(), 2);
        QCOMPARE(claimed->lines[0].quantity, Quantity(27));
        QCOMPARE(claimed->lines[0].supplierName, QStringLiteral("Acme Wholesale"));
        QCOMPARE(claimed->lines[0].invoiceNo, QStringLiteral("INV-77"));
        QCOMPARE(claimed->lines[1].lineNo, 2);
        QCOMPARE(e.rows(12), 0);
        QCOMPARE(e.rows(100), 3);
        QVERIFY(!claimParkedReceipt(e.db(), 12));
    }

    // A note takes its stored lines with it; a note whose stored lines
    // another workstation took is refused with nothing written.
    void noteTakesItsStoredLines_data()
    {
        QTest::addColumn<bool>("takenElsewhere");
        QTest::newRow("the window's own lines: posted, their copies gone") << false;
        QTest::newRow("lines fetched elsewhere meanwhile: refused, nothing written") << true;
    }
    void noteTakesItsStoredLines()
    {
        QFETCH(bool, takenElsewhere);
        Env e;
        QList<ReceiptLine> lines{received(10, 1, "4", "10"), received(11, 1, "2", "10")};
        for (int i = 0; i < lines.size(); ++i) {
            lines[i].storedTransNo = 20;
            lines[i].storedLineNo = e.park(20, lines[i].productCode);
        }
        if (takenElsewhere) QVERIFY(claimParkedReceipt(e.db(), 20));
        const qint64 nextTrans = Counters::peek(e.db(), "NEXTTRANSACTIONNO");
        GoodsReceivedNote n = note(e.db(), lines);
        n.parkedReceipts = {20};
        const auto out = postGoodsReceived(e.db(), n);
        if (takenElsewhere) {
            QCOMPARE(std::get<ReceiptRefusal>(out).text, QStringLiteral("This receipt has been fetched on another workstation."));
            QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
            QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), nextTrans);
            QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TEMPTRANS").toInt(), 2);
            return;
        }
        QVERIFY(std::holds_alternative<GoodsReceived>(out));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 2);
        QCOMPARE(e.rows(20), 0);
    }
};

}  // namespace tst_autosavedreceipts

QM_TEST_GUILESS_MAIN(tst_autosavedreceipts::TstAutoSavedReceipts)
#include "tst_autosavedreceipts.moc"
