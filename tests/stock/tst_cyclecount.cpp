// Cycle counts without their windows: the save, the posting on both paths
// (documents, numbers, stock, journals), the guards that post a count once,
// the confirmation's rules on who, the waiting list and its lines, and the
// printout.
#include "core/counters.h"
#include "cyclecountfixture.h"
#include "platform/reporttemplate.h"
#include "testmain.h"

#include <QDir>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSqlQuery>
#include <QtTest>

namespace tst_cyclecount {

using namespace qm;
using namespace qm::stock;
using namespace cyclecountfixture;

// A fresh environment for one test, with its own seeded tables and its own list of message boxes.
// Tests build it as a local, so stock, counters and marks written by one test or data row are not
// there for the next.
struct Shop {
    test::TestEnv env{modules(), shopSeed()};
    DbConnection& db() { return env.db(); }
};

// The count's marks as "confirmed disconfirmed" over its rows.
QString marks(DbConnection& db, qint64 id)
{
    // MIN and MAX of each mark show whether all rows of the count agree: a posting by operator 4
    // reads "4-4 0-0", while a count marked on only some of its rows would read "0-4 0-0". An
    // aggregate without GROUP BY yields a row even when nothing matches, so an unknown id gives "-
    // -" and not a missing row.
    const auto r = db.firstRow("SELECT MIN(CONFIRMEDBY), MAX(CONFIRMEDBY), MIN(DISCONFIRMEDBY), MAX(DISCONFIRMEDBY) FROM STOCKCYCLECOUNT "
                               "WHERE CYCLECOUNTID = ?",
                               {id});
    return QStringLiteral("%1-%2 %3-%4").arg(r->value(0).toString(), r->value(1).toString(), r->value(2).toString(), r->value(3).toString());
}

// Builds the answer an authoriser dialog would give, so the confirmation rules run without a
// window. With `authorised` false the answer still carries who was asked, which lets a test tell a
// failed authorisation from a rule about the person.
AuthoriserAnswer answerBy(int by, bool authorised = true)
{
    AuthoriserAnswer a;
    a.by = by;
    a.authorised = authorised;
    return a;
}

// Each test works on its own Shop in the same order: stock the shelf, set the counters whose
// numbers matter, save a count, then post, confirm or dis-confirm it and read the tables back.
// postCycleCount hands back an outcome to inspect, while PostCycleCount, confirmCycleCount and
// disconfirmCycleCount answer yes or no and tell the operator why in message boxes, which the
// tests read from the environment.
class TstCycleCount : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Follows one count from its save to its posting: 50 in stock, 47 counted, so 3 are lost. The
    // stock must still be 50 after the save and 47 after the posting, which shows that only the
    // posting moves it.
    void fortySevenAgainstFifty()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50", "25.00");
        // Fixed counters make the expected numbers literal: the count takes 12 and leaves 13, and
        // the variance document takes 300.
        Counters::set(db, "NEXTTRANSACTIONNO", 300);
        Counters::set(db, "NEXTCYCLECOUNTNO", 12);
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        QCOMPARE(id, 12);
        QCOMPARE(Counters::peek(db, "NEXTCYCLECOUNTNO"), 13);
        // Saved, nothing moves yet.
        QCOMPARE(stockOf(db, 20, 10), Quantity(50));
        QCOMPARE(marks(db, id), QStringLiteral("0-0 0-0"));

        const CycleCountPosted p = postCycleCount(db, posting(id));
        QCOMPARE(int(p.outcome), int(PostOutcome::Posted));
        QCOMPARE(p.returns.transNo, 300);
        // The count holds only a loss, so no receipt is made; a receipt here would mean that an
        // empty document had taken a number.
        QVERIFY(!p.receipt.exists());
        // The cost is per pack, so the value is 3 / 10 x 25.00 = 7.50. Multiplying the units by
        // the cost without dividing by the pack size would give 75.00.
        QCOMPARE(varianceLines(db), QStringList{"300/1/1 loss: 20 3 7.50"});
        QCOMPARE(stockOf(db, 20, 10), Quantity(47));
        // The two rows carry the same 7.50 in opposite columns, so the journal balances. For a
        // loss the amount stands in the first column on account 600 and in the second on 500; a
        // gain swaps the two accounts, as journalIsTheRoundedSumOfTheLines shows.
        QCOMPARE(ledgerRows(db), (QStringList{"Stock Adjust - 300 600 7.50 0.00 p41 Cycle Count Return",
                                              "Stock Adjust - 300 500 0.00 7.50 p41 Cycle Count Return"}));
        // The line as the posting writes it.
        const auto row = db.firstRow("SELECT COMMENT, AUTHORIZEDBY, USERID, BRANCHNO, ACCOUNTID, COSTPRICE, SELLINGPRICE, "
                                     "FOREXEXCHANGERATE, TIMETRANS, TTIME, TENDER_TYPE FROM TRANSACTIONS");
        QCOMPARE(row->value(0).toString(), QStringLiteral("shelf"));
        QCOMPARE(row->value(1).toInt(), kSupervisor);
        QCOMPARE(row->value(2).toInt(), kOperator);
        QCOMPARE(row->value(3).toString(), QStringLiteral("1"));
        QCOMPARE(row->value(4).toInt(), 0);
        QCOMPARE(Money::fromVariant(row->value(5)), Money(25));
        QCOMPARE(Money::fromVariant(row->value(6)), Money());  // the count's default, copied
        QCOMPARE(Rate::fromVariant(row->value(7)), Rate(1));
        QCOMPARE(row->value(8).toDateTime().date(), QDate(2026, 3, 9));
        QVERIFY(row->value(10).isNull());
        // Marked posted by the counting operator: never offered for confirmation.
        QCOMPARE(marks(db, id), QStringLiteral("4-4 0-0"));
        QVERIFY(waitingCycleCounts(db).isEmpty());
    }

    // Every row starts from the same shelf (product 20: 50, product 21: 8, product 22: 5) and from
    // transaction number 300, both set up in postingsAsATable. The prior quantities of those
    // products in the rows must match that shelf, or the expected stock no longer follows from the
    // counted difference.
    void postingsAsATable_data()
    {
        QTest::addColumn<QList<CycleCountLine>>("lines");
        QTest::addColumn<int>("path");
        QTest::addColumn<QStringList>("documents");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<int>("journals");
        QTest::addColumn<int>("nextTransNo");
        // The path travels through the table as an int and is cast back to CycleCountPath when the
        // count is posted.
        const int capture = int(CycleCountPath::Capture), confirm = int(CycleCountPath::Confirmation);
        // Both losses share one document: 3 / 10 x 25.00 = 7.50 and 2 / 1 x 2.40 = 4.80. One
        // document takes one number and one journal, so the counter ends at 301.
        QTest::newRow("losses only: the return takes t, t+1 next")
            << QList<CycleCountLine>{counted(20, 10, "50", "47"), counted(21, 1, "8", "6", "2.40")} << capture
            << QStringList{"300/1/1 loss: 20 3 7.50", "300/1/2 loss: 21 2 4.80"} << QStringList{"20: 47", "21: 6", "22: 5"} << 1 << 301;
        QTest::newRow("gains only: the receipt takes t, not t+1")
            << QList<CycleCountLine>{counted(21, 1, "8", "11", "2.40")} << capture << QStringList{"300/1/1 gain: 21 3 7.20"}
            << QStringList{"20: 50", "21: 11", "22: 5"} << 1 << 301;
        // Losses and gains never share a document. The gain is the second line of the count and
        // keeps place 2 in document 301 although it stands there alone, because the capture path
        // numbers lines by their place in the count.
        QTest::newRow("both: the return t, the receipt t+1")
            << QList<CycleCountLine>{counted(20, 10, "50", "47"), counted(21, 1, "8", "11", "2.40")} << capture
            << QStringList{"300/1/1 loss: 20 3 7.50", "301/1/2 gain: 21 3 7.20"} << QStringList{"20: 47", "21: 11", "22: 5"} << 2 << 302;
        QTest::newRow("capture path: loss, gain, loss numbered by place")
            << QList<CycleCountLine>{counted(20, 10, "50", "47"), counted(21, 1, "8", "11", "2.40"), counted(22, 1, "5", "4", "1")}
            << capture << QStringList{"300/1/1 loss: 20 3 7.50", "300/1/3 loss: 22 1 1.00", "301/1/2 gain: 21 3 7.20"}
            << QStringList{"20: 47", "21: 11", "22: 4"} << 2 << 302;
        QTest::newRow("confirmation path: loss, gain, loss numbered per document")
            << QList<CycleCountLine>{counted(20, 10, "50", "47"), counted(21, 1, "8", "11", "2.40"), counted(22, 1, "5", "4", "1")}
            << confirm << QStringList{"300/1/1 loss: 20 3 7.50", "300/1/2 loss: 22 1 1.00", "301/1/1 gain: 21 3 7.20"}
            << QStringList{"20: 47", "21: 11", "22: 4"} << 2 << 302;
        // Product 23 has a product record but no stock row. Its gain of 9 - 4 = 5 at 1 is still
        // documented as 5.00 and gets its journal, but the posting creates no stock row to hold
        // it.
        QTest::newRow("a missing stock line: its variance line, no stock moved")
            << QList<CycleCountLine>{counted(20, 10, "50", "47"), counted(23, 1, "4", "9", "1")} << capture
            << QStringList{"300/1/1 loss: 20 3 7.50", "301/1/2 gain: 23 5 5.00"} << QStringList{"20: 47", "21: 8", "22: 5"} << 2 << 302;
        // A count that agrees with the stock is still posted and marked, so it leaves the waiting
        // list, yet it takes no transaction number: the counter stays at 300.
        QTest::newRow("no difference: no number, no line, no journal")
            << QList<CycleCountLine>{counted(20, 10, "50", "50")} << confirm << QStringList{} << QStringList{"20: 50", "21: 8", "22: 5"}
            << 0 << 300;
        // The document exists and the stock moves from 5 to 3, so number 300 is used up; only the
        // journal is left out, since 2 x 0 leaves no amount to book.
        QTest::newRow("cost 0: the lines at 0.00 but no journal")
            << QList<CycleCountLine>{counted(22, 1, "5", "3", "0")} << capture << QStringList{"300/1/1 loss: 22 2 0.00"}
            << QStringList{"20: 50", "21: 8", "22: 3"} << 0 << 301;
    }
    void postingsAsATable()
    {
        QFETCH(QList<CycleCountLine>, lines);
        QFETCH(int, path);
        QFETCH(QStringList, documents);
        QFETCH(QStringList, stock);
        QFETCH(int, journals);
        QFETCH(int, nextTransNo);
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        stocked(db, 21, 1, "8", "2.40");
        stocked(db, 22, 1, "5", "1");
        db.execute("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME) VALUES (23, 'No stock line')");
        Counters::set(db, "NEXTTRANSACTIONNO", 300);
        // The return and the receipt also draw numbers from a counter of their own. The starting
        // values are read and not set, because the checks below only ask whether each counter
        // moved by one when its document exists and stood still when it does not.
        const qint64 returnsDoc = Counters::peek(db, "NEXTSTKTAKERETURNDOCNO"), receiptDoc = Counters::peek(db, "NEXTSTKTAKERECEIVEDOCNO");
        const qint64 id = save(db, lines);
        // On the capture path the poster is the operator who counted; on the confirmation path it
        // is someone else.
        const CycleCountPosted p = postCycleCount(db, posting(id, CycleCountPath(path), path == int(CycleCountPath::Capture) ? kOperator : kOther));
        QCOMPARE(int(p.outcome), int(PostOutcome::Posted));
        QCOMPARE(varianceLines(db), documents);
        QStringList held;
        // Product 23 is left out of this list, as it has no stock row to read.
        for (const auto& [code, pack] : {std::pair{20, 10}, std::pair{21, 1}, std::pair{22, 1}})
            held << QStringLiteral("%1: %2").arg(code).arg(stockOf(db, code, pack).toString(0));
        QCOMPARE(held, stock);
        // A journal is several ledger rows under one JOURNALID, so counting rows would give 2 for
        // a single journal; the distinct ids give the number of journals.
        QCOMPARE(db.scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), journals);
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), nextTransNo);
        QCOMPARE(Counters::peek(db, "NEXTSTKTAKERETURNDOCNO"), returnsDoc + (p.returns.exists() ? 1 : 0));
        QCOMPARE(Counters::peek(db, "NEXTSTKTAKERECEIVEDOCNO"), receiptDoc + (p.receipt.exists() ? 1 : 0));
        // Posted either way: the count is off the list.
        QVERIFY(waitingCycleCounts(db).isEmpty());
    }

    // The journal total is summed from unrounded line values and rounded once. Rounding first
    // would book 3 x 0.33 = 0.99, a cent short of the 1.00 the three thirds make together, so the
    // ledger amount may differ from the sum of the printed lines.
    void journalIsTheRoundedSumOfTheLines()
    {
        Shop s;
        DbConnection& db = s.db();
        // Three lines of 1/3 pack at 1.00: 0.3333 each, 1.00 together, 0.33 a line.
        for (int code : {20, 21, 22}) stocked(db, code, 3, "9", "1");
        Counters::set(db, "NEXTTRANSACTIONNO", 40);
        const qint64 id = save(db, {counted(20, 3, "9", "10", "1"), counted(21, 3, "9", "10", "1"), counted(22, 3, "9", "10", "1")});
        const CycleCountPosted p = postCycleCount(db, posting(id));
        QCOMPARE(p.receiptTotal.rounded(2), Money(1));
        QCOMPARE(varianceLines(db), (QStringList{"40/1/1 gain: 20 1 0.33", "40/1/2 gain: 21 1 0.33", "40/1/3 gain: 22 1 0.33"}));
        QCOMPARE(ledgerRows(db), (QStringList{"Stock Adjust - 40 500 1.00 0.00 p41 Cycle Count Receipt",
                                              "Stock Adjust - 40 600 0.00 1.00 p41 Cycle Count Receipt"}));
    }

    // Posting and dis-confirming exclude each other, and each happens at most once. Both the
    // posting and markDisconfirmed are tried on a count that already carries a mark, and the
    // marks, lines and stock must stay as the first one left them.
    void aCountIsPostedOnce()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        QVERIFY(PostCycleCount(db, posting(id)));
        // Kept to compare with after the second attempt: a repeat that wrote its lines again would
        // show here even if the stock happened to look right.
        const QStringList written = varianceLines(db);
        // Confirmed afterwards (it would have been listed before the guard).
        QVERIFY(!PostCycleCount(db, posting(id, CycleCountPath::Confirmation, kOther)));
        QCOMPARE(s.env.messages().texts(), QStringList{"This cycle count has already been posted."});
        QCOMPARE(varianceLines(db), written);
        QCOMPARE(stockOf(db, 20, 10), Quantity(47));
        QCOMPARE(marks(db, id), QStringLiteral("4-4 0-0"));

        // A dis-confirmed count is never posted, and a posted one never dis-confirmed.
        const qint64 other = save(db, {counted(20, 10, "47", "40")});
        QVERIFY(markDisconfirmed(db, other, kOther));
        // The second attempt comes from a different user, so the final marks "0-0 6-6" also prove
        // that it did not overwrite the first name.
        QVERIFY(!markDisconfirmed(db, other, kSupervisor));
        // A dis-confirmed count gives the same outcome as a posted one: AlreadyPosted means that
        // the count is no longer open, not that its stock moved. The stock stays 47 and does not
        // drop to the 40 counted here.
        QCOMPARE(int(postCycleCount(db, posting(other)).outcome), int(PostOutcome::AlreadyPosted));
        QVERIFY(!markDisconfirmed(db, id, kOther));
        QCOMPARE(stockOf(db, 20, 10), Quantity(47));
        QCOMPARE(marks(db, other), QStringLiteral("0-0 6-6"));
    }

    void aMissingTypeWritesNothing()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        // Renaming the module hides the transaction type a loss needs while leaving the rest of
        // the table in place, so the posting fails on that lookup and on nothing else.
        db.execute("UPDATE TRANTYPE SET MODULE = 'Retired' WHERE MODULE = 'CycleCountReturns'");
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        const qint64 next = Counters::peek(db, "NEXTTRANSACTIONNO");
        QVERIFY(!PostCycleCount(db, posting(id)));
        QCOMPARE(s.env.messages().texts(), QStringList{"Transaction Type Not Found\nCall Helpdesk For Assistance "});
        QCOMPARE(s.env.messages().titles(), QStringList{"Receiving Error"});
        QVERIFY(varianceLines(db).isEmpty());
        // The number must not be used up by a refused posting, or the transaction numbers would
        // have a gap.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), next);
        // Still waiting: it can be confirmed once the type is back.
        QCOMPARE(marks(db, id), QStringLiteral("0-0 0-0"));
        QCOMPARE(waitingCycleCounts(db).size(), 1);
    }

    // A posting is all or nothing. The first line is valid on its own and the second cannot be
    // valued, so stock still at 50, no variance line and an unmoved counter show that nothing of
    // the first line remains.
    void aFailingLineWritesNothing()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        // The line with pack size 0 gets its own stock row, so the posting fails on the pack size
        // and not on a missing row, which by itself would be tolerated.
        db.execute("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE) VALUES (20, 0, 1, 5, 1)");
        const qint64 id = save(db, {counted(20, 10, "50", "47"), counted(20, 0, "5", "4", "1")});
        const qint64 next = Counters::peek(db, "NEXTTRANSACTIONNO");
        // A pack size of 0 cannot be valued: the posting is refused whole.
        QVERIFY_THROWS_EXCEPTION(AppError, postCycleCount(db, posting(id)));
        QCOMPARE(stockOf(db, 20, 10), Quantity(50));
        QVERIFY(varianceLines(db).isEmpty());
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), next);
        QCOMPARE(marks(db, id), QStringLiteral("0-0 0-0"));
    }

    void saveTakesANumberAndWritesTheLines()
    {
        Shop s;
        DbConnection& db = s.db();
        Counters::set(db, "NEXTCYCLECOUNTNO", 3);
        // Nothing captured: no number taken.
        QCOMPARE(save(db, {}), 0);
        QCOMPARE(s.env.messages().texts(), QStringList{"Nothing has been captured"});
        QCOMPARE(Counters::peek(db, "NEXTCYCLECOUNTNO"), 3);
        // A line without a product is not saved; the same line twice is two rows.
        CycleCountLine longComment = counted(20, 10, "49.995", "47");
        // Longer than the column takes: the save cuts it to 100 characters, which the expected
        // rows check by its length.
        longComment.comment = QString(120, QLatin1Char('c'));
        CycleCountLine noProduct;
        // A quantity alone does not make a line; without a product code this entry is dropped, and
        // the two lines around it are saved.
        noProduct.actualQty = Quantity(5);
        const qint64 id = save(db, {longComment, noProduct, counted(20, 10, "49.995", "48")}, kOperator, 0);
        QCOMPARE(id, 3);
        // Two of the rows share product, pack and prior quantity, so ordering by the counted
        // quantity is what makes their sequence certain: 47 before 48.
        QSqlQuery q = db.exec("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, COSTPRICE, COMMENT, USERID, AUTHORIZEDBY, "
                              "CONFIRMEDBY, DISCONFIRMEDBY, SELLINGPRICE, PRICEB4TAX, COSTINFOREX FROM STOCKCYCLECOUNT "
                              "WHERE CYCLECOUNTID = 3 ORDER BY ACTUALQTY");
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13 %14")
                        .arg(q.value(0).toString(), Quantity::fromVariant(q.value(1)).toString(0), q.value(2).toString(),
                             Quantity::fromVariant(q.value(3)).toString(3), Quantity::fromVariant(q.value(4)).toString(0),
                             Money::fromVariant(q.value(5)).toString(2), QString::number(q.value(6).toString().size()),
                             q.value(7).toString(), q.value(8).toString())
                        .arg(q.value(9).toString(), q.value(10).toString(), Money::fromVariant(q.value(11)).toString(0),
                             Money::fromVariant(q.value(12)).toString(0), Money::fromVariant(q.value(13)).toString(0));
        // The prior quantity keeps its three decimals (49.995, not 50.00), and the seventh figure
        // is the length of the comment: 100 for the cut one, 5 for the default. The zeros after
        // operator 4 are the absent authoriser, the two open marks and the three amounts the save
        // leaves at their default.
        QCOMPARE(rows, (QStringList{"20 10 1 49.995 47 25.00 100 4 0 0 0 0 0 0", "20 10 1 49.995 48 25.00 5 4 0 0 0 0 0 0"}));

        // Without a CONTROLS row nothing is written.
        s.env.messages().clear();
        db.execute("DELETE FROM CONTROLS");
        QCOMPARE(save(db, {counted(20, 10, "1", "2")}), 0);
        QCOMPARE(s.env.messages().texts(), QStringList{"Failed To Set Cycle Count ID"});
        // Still the two rows of the first save: the failed one returned 0 before writing its line.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT").toInt(), 2);
    }

    // The logged-in operator is kSupervisor and the count was captured by kOperator. `elsewhere`
    // is the SETUP switch that demands an authoriser other than the logged-in operator; the rule
    // against the operator who captured the count holds even with that switch off, as its row
    // shows.
    void confirmationRules_data()
    {
        QTest::addColumn<int>("authoriser");
        QTest::addColumn<bool>("authorised");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("posted");
        QTest::newRow("refused") << kOther << false << true << QStringList{"User failed to authorize"} << false;
        QTest::newRow("the count's own operator")
            << kOperator << true << false << QStringList{"A cycle count cannot be authorized by the operator who captured it"} << false;
        QTest::newRow("the logged-in operator, authorisers from elsewhere")
            << kSupervisor << true << true << QStringList{"Authorization cannot be done by the logged in operator"} << false;
        QTest::newRow("the logged-in operator otherwise") << kSupervisor << true << false << QStringList{} << true;
        QTest::newRow("another supervisor") << kOther << true << true << QStringList{} << true;
    }
    void confirmationRules()
    {
        QFETCH(int, authoriser);
        QFETCH(bool, authorised);
        QFETCH(bool, elsewhere);
        QFETCH(QStringList, messages);
        QFETCH(bool, posted);
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        db.execute("UPDATE SETUP SET AUTHORIZEDSTELSEWHERE = ?", {elsewhere ? 1 : 0});
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        ConfirmContext c{id, kSupervisor, QStringLiteral("1"), QStringLiteral("Main Street"), QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
        int asked = 0;
        QCOMPARE(confirmCycleCount(db, c, [&] { ++asked; return answerBy(authoriser, authorised); }), posted);
        QCOMPARE(asked, 1);
        QCOMPARE(s.env.messages().texts(), messages);
        QCOMPARE(stockOf(db, 20, 10), posted ? Quantity(47) : Quantity(50));
        // A refused confirmation leaves the count open, so it can be confirmed later by someone
        // allowed to. "%1-%1" takes the one argument in both places.
        QCOMPARE(marks(db, id), posted ? QStringLiteral("%1-%1 0-0").arg(authoriser) : QStringLiteral("0-0 0-0"));
        if (posted) {
            // The lines carry the confirmer as authoriser and the operator who pressed Confirm.
            QCOMPARE(db.scalar("SELECT AUTHORIZEDBY FROM TRANSACTIONS").toInt(), authoriser);
            QCOMPARE(db.scalar("SELECT USERID FROM TRANSACTIONS").toInt(), kSupervisor);
        }
    }

    // With count id 0 both actions stop at their first check: no authoriser is asked, and the
    // dis-confirmation does not even put its "Are you sure" question, since only the two selection
    // messages appear.
    void confirmAndDisconfirmNeedACount()
    {
        Shop s;
        DbConnection& db = s.db();
        int asked = 0;
        const AskAuthoriser ask = [&] { ++asked; return answerBy(kOther); };
        ConfirmContext none{0, kSupervisor, QStringLiteral("1"), QString(), QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
        QVERIFY(!confirmCycleCount(db, none, ask));
        QVERIFY(!disconfirmCycleCount(db, none, ask));
        QCOMPARE(s.env.messages().texts(), (QStringList{"Select the cycle count to confirm", "Select the cycle count to dis-confirm"}));
        QCOMPARE(asked, 0);
    }

    // Dis-confirming closes a count without posting it: the rows get the authoriser's mark, the
    // count leaves the waiting list, and neither stock nor variance lines change. The steps run in
    // order on the same count, first declined, then accepted, then repeated.
    void disconfirmChangesNoStock()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        ConfirmContext c{id, kSupervisor, QStringLiteral("1"), QString(), QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
        const AskAuthoriser ask = [] { return answerBy(kOther); };
        // No to the question: nothing asked, nothing marked.
        s.env.messages().answer(MsgAnswer::No);
        QVERIFY(!disconfirmCycleCount(db, c, ask));
        QCOMPARE(s.env.messages().boxes.at(0).defaultButton, 1);
        QCOMPARE(marks(db, id), QStringLiteral("0-0 0-0"));
        s.env.messages().clear();
        s.env.messages().answer(MsgAnswer::Yes);
        QVERIFY(disconfirmCycleCount(db, c, ask));
        QCOMPARE(s.env.messages().texts(),
                 (QStringList{"Are you sure you want to Dis-Confirm this Cycle Count", "Cycle count Dis-Confirmed successfully"}));
        QCOMPARE(marks(db, id), QStringLiteral("0-0 6-6"));
        QCOMPARE(stockOf(db, 20, 10), Quantity(50));
        QVERIFY(varianceLines(db).isEmpty());
        QVERIFY(waitingCycleCounts(db).isEmpty());
        // Twice, or a confirm after it: refused, nothing written.
        s.env.messages().clear();
        s.env.messages().answer(MsgAnswer::Yes);
        QVERIFY(!disconfirmCycleCount(db, c, ask));
        QVERIFY(!confirmCycleCount(db, c, ask));
        // The repeat still asks its question before it finds the mark, whereas the confirmation
        // goes straight to its refusal. That refusal speaks of a posted count although this one
        // was dis-confirmed, because both states end in the same outcome.
        QCOMPARE(s.env.messages().texts(),
                 (QStringList{"Are you sure you want to Dis-Confirm this Cycle Count", "This cycle count has already been dis-confirmed.",
                              "This cycle count has already been posted."}));
        QCOMPARE(stockOf(db, 20, 10), Quantity(50));
    }

    void waitingListAndLines()
    {
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        // One unit of a pack of 4 at 0.10 is worth 0.025, exactly half a cent, which is the value
        // that tells the two ways of rounding apart.
        stocked(db, 21, 4, "8", "0.10");
        // Two lines whose values round on a half: list (away from zero)
        // and lines (to the even digit) differ by a cent each.
        const qint64 a = save(db, {counted(20, 10, "50", "47"), counted(21, 4, "8", "9", "0.10")});
        const qint64 b = save(db, {counted(21, 4, "8", "7", "0.10")}, kOperator, 0);  // no authoriser
        const qint64 gone = save(db, {counted(20, 10, "50", "49")}, 99);               // an operator who is no user
        const qint64 posted = save(db, {counted(20, 10, "50", "51")});
        QVERIFY(postCycleCount(db, posting(posted)).outcome == PostOutcome::Posted);
        // A count written over midnight is listed once per day.
        db.execute("UPDATE STOCKCYCLECOUNT SET TIMETRANS = ? WHERE CYCLECOUNTID = ? AND PRODUCTCODE = 21",
                   {QDateTime(QDate(2026, 3, 10), QTime(0, 1)), a});
        // Proves that this count was really saved under a number of its own, so its absence from
        // the list below comes from the list and not from a failed save.
        QVERIFY(gone > b);
        const QList<WaitingCount> list = waitingCycleCounts(db);
        QStringList shown;
        for (const WaitingCount& w : list)
            shown << QStringLiteral("%1 %2 %3 [%4] %5")
                         .arg(QString::number(w.cycleCountId), w.totalCost.toString(2), w.doneBy, w.authorisedBy, w.date.toString(Qt::ISODate));
        // The newest count comes first, and within a count the earlier day. Count b is -0.025,
        // listed as -0.03; count a is split into -7.50 on the 9th and 0.025, listed as 0.03, on
        // the 10th. The count of the unknown operator and the posted one are missing.
        QCOMPARE(shown, (QStringList{QStringLiteral("%1 -0.03 Till Operator [] 2026-03-09").arg(b),
                                     QStringLiteral("%1 -7.50 Till Operator [Shift Supervisor] 2026-03-09").arg(a),
                                     QStringLiteral("%1 0.03 Till Operator [Shift Supervisor] 2026-03-10").arg(a)}));
        // A page after a count: the counts below it.
        QCOMPARE(waitingCycleCounts(db, b, 1).size(), 2);
        // The page size counts cycle counts and not rows: a page of 1 brings both days of count a.
        // Cutting by rows would lose its second day, as the next page starts below its number.
        QCOMPARE(waitingCycleCounts(db, b, 1).first().cycleCountId, a);
        QCOMPARE(waitingCycleCounts(db, std::nullopt, 1).size(), 1);

        QStringList lines;
        for (const CycleCountDetail& d : cycleCountDetail(db, a))
            lines << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(d.productName, d.packSize.toString(0), d.variance.toString(0), d.unitCost.toString(2), d.totalCost.toString(2));
        // The detail goes by count number alone, so the line dated the next day is here as well.
        // Its 0.025 goes to the even digit, 0.02, where the list shows 0.03.
        QCOMPARE(lines, (QStringList{"Product 20 10 -3 25.00 -7.50", "Product 21 4 1 0.10 0.02"}));
    }

    void printout()
    {
        QCOMPARE(cycleCountReportParameters(12, "Main Street", true, *Rate::parse("1.25")),
                 (QStringList{"CYCLECOUNTID;12;true", "BranchName;Main Street;true", "ISWAREHOUSE;False;true", "COSTINFOREX;True;true",
                              "EXCHANGERATE;1.25;true"}));
        Shop s;
        DbConnection& db = s.db();
        stocked(db, 20, 10, "50");
        // With this switch on, posting a count asks whether to print it; the other tests leave it
        // off and see no such question.
        db.execute("UPDATE SETUP SET AUTOPRINTCYCLECOUNT = 1");
        QString printed;
        ReportTemplate::setPreviewHandler([&](const QString&, const QString& html) { printed = html; });
        const qint64 id = save(db, {counted(20, 10, "50", "47")});
        // The workstation prints its reports to a folder, as the demo does.
        const QString printouts = QDir(s.env.folder()).filePath(QStringLiteral("Printouts"));
        qputenv("QUILLOMART_REPORT_PRINT_FOLDER", printouts.toLocal8Bit());
        // The variable belongs to the whole process, so the guard removes it on every way out of
        // the test, including a failed check that returns early.
        const auto noFolder = qScopeGuard([] { qunsetenv("QUILLOMART_REPORT_PRINT_FOLDER"); });
        // No: nothing printed; the count is posted all the same.
        s.env.messages().answer(MsgAnswer::No);
        CycleCountPrintout printout;
        QVERIFY(PostCycleCount(db, posting(id), &printout));
        QCOMPARE(s.env.messages().texts(), QStringList{"Do you want a printout"});
        QCOMPARE(s.env.messages().boxes.at(0).defaultButton, 1);
        QVERIFY(printed.isEmpty());
        QVERIFY(!printout.printed);
        QVERIFY(QDir(printouts).isEmpty());
        // Yes: the shipped template with the count's lines, printed (written
        // to the folder) and shown.
        const qint64 second = save(db, {counted(20, 10, "47", "45")});
        s.env.messages().clear();
        s.env.messages().answer(MsgAnswer::Yes);
        QVERIFY(PostCycleCount(db, posting(second), &printout));
        QVERIFY(printout.printed);
        QVERIFY2(printout.file.startsWith(printouts) && QFileInfo(printout.file).size() > 0, qPrintable(printout.file));
        QCOMPARE(QDir(printouts).entryList(QDir::Files).size(), 1);
        QVERIFY2(printed.contains(QStringLiteral("Product 20")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Main Street")));
        // The value of this count's loss: 47 - 45 = 2 units, 2 / 10 x 25.00 = 5.00.
        QVERIFY(printed.contains(QStringLiteral("5.00")));
        // A printout that fails after the commit is told; the count stays posted.
        printed.clear();
        QDir(s.env.folder()).mkpath(QStringLiteral("KvorReps"));
        // This template asks for a parameter that the count's report does not pass, so the
        // printout fails only once the posting is done.
        s.env.writeFile("KvorReps/CycleCount.rpt", "#title: broken\n#param: MISSINGPARAM integer\n#query:\nSELECT 1\n#body:\nx");
        const qint64 third = save(db, {counted(20, 10, "45", "44")});
        s.env.messages().clear();
        s.env.messages().answer(MsgAnswer::Yes);
        QVERIFY(PostCycleCount(db, posting(third)));
        // The last box is the one that matters, since the printout question comes before it.
        // PostCycleCount still returns true: its answer is about the posting, and the stock of 44
        // confirms it.
        QCOMPARE(s.env.messages().titles().last(), QStringLiteral("Application Error"));
        QCOMPARE(stockOf(db, 20, 10), Quantity(44));
        // The handler refers to the local `printed`, so it is taken away before that variable goes
        // out of scope.
        ReportTemplate::setPreviewHandler({});
    }
};

}  // namespace tst_cyclecount

QM_TEST_MAIN(tst_cyclecount::TstCycleCount)
#include "tst_cyclecount.moc"
