// The posting engine: which amount each setup row posts, sides and line
// numbers, journal numbers, tender rows, periods, account-number splitting,
// the debtor/creditor journal line, and that a failing posting takes the
// caller's whole document with it.
#include "core/counters.h"
#include "ledger/accountnumbers.h"
#include "ledger/postingengine.h"
#include "ledgerfixture.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_posting {

using namespace qm;
using namespace qm::ledger;

// One ledger row as a test reads it back. The amounts are held as text with two decimals, so a
// comparison also shows the sign and a plain zero reads "0.00".
struct Row {
    int line;
    int account;
    QString dr;
    QString cr;
};

// Reads one journal back in line-number order, so a test may index the rows directly. An unused
// journal number gives an empty list, which is how tests see that nothing was posted.
QList<Row> journalRows(DbConnection& db, qint64 journal)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT JOURNAL_LINENO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT FROM ACC_GLTRANSACTIONS "
                                         "WHERE JOURNALID = ? ORDER BY JOURNAL_LINENO"),
                          {journal});
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), Money::fromVariant(q.value(2)).toString(2),
                     Money::fromVariant(q.value(3)).toString(2)});
    return rows;
}

// Dereferences the parse result without checking it, so pass text that is a valid amount. Cases
// that take their amount from a data row call Money::parse themselves.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

// Only the goods' cost set: enough for tests about numbers, periods and rollback.
CostAmounts goodsCost(Money cost)
{
    CostAmounts a;
    a.goodsCost = cost;
    return a;
}

// Prefix and number are stored joined in REF, with nothing put between them: sale(1234) gives
// "SLS-1234".
JournalRef sale(qint64 transNo) { return {QStringLiteral("SLS-"), transNo, QStringLiteral("Sale")}; }

// Qt Test runs the private slots; a slot with a _data partner runs once per row of that table.
// Tests set up their own environment or reset the session themselves, so no journal number, setup
// row or message passes from one case to the next and the order of the slots doesn't matter.
class TstPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each cost type posts its own named amount.
    void costTypeAmounts_data()
    {
        // The expected amount equals the cost type's own number, so a type wired to the wrong
        // amount shows at once. Empty text stands for "no row expected".
        QTest::addColumn<int>("costType");
        QTest::addColumn<QString>("amount");
        QTest::newRow("1 cost of the goods") << 1 << "1.00";
        QTest::newRow("2 before VAT") << 2 << "2.00";
        QTest::newRow("3 VAT") << 3 << "3.00";
        QTest::newRow("4 discount") << 4 << "4.00";
        QTest::newRow("5 paid") << 5 << "5.00";
        QTest::newRow("6 gross") << 6 << "6.00";
        QTest::newRow("7 posts nothing") << 7 << "";
    }
    void costTypeAmounts()
    {
        QFETCH(int, costType);
        QFETCH(QString, amount);
        test::LedgerEnv e;
        // One setup row on account 500 with the cost type under test, so the journal can hold one
        // row at most.
        e.setup(10, 500, costType, "DR");
        // Six different amounts, all present at the same time: with type 3 only the VAT of 3 may
        // come out, while a mix-up with the discount would give 4.00.
        const CostAmounts a{.goodsCost = m("1"), .netOfVat = m("2"), .vat = m("3"), .discount = m("4"), .tendered = m("5"),
                            .grossTotal = m("6")};
        const qint64 j = postTranTypeJournal(e.db(), 10, a, QDate(2026, 6, 15), sale(1234));
        const auto rows = journalRows(e.db(), j);
        if (amount.isEmpty()) {
            // Type 7 matches none of the six amounts. The journal stays empty, yet the returned
            // number is the first one of a fresh ledger.
            QCOMPARE(rows.size(), 0);
            QCOMPARE(j, 1);  // the type has a setup, so a journal number is used
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].dr, amount);
        QCOMPARE(rows[0].cr, QStringLiteral("0.00"));
    }

    // The routines under their classic names: the six amounts stand in the
    // order of cost types 1, 2, 6, 3, 4, 5; sides as text.
    void classicNamesForward()
    {
        test::LedgerEnv e;
        // Cost type t goes to account 500 + t, so the account in the result tells which cost type
        // posted it.
        for (int t = 1; t <= 6; ++t) e.setup(10, 500 + t, t, "DR");
        e.tenderSetup(2, 900);
        // The amounts are passed in the classic order, not by ascending cost type: the third one,
        // 6, belongs to cost type 6 and must land on account 506, and the fourth, 3, on account
        // 503. Swapping arguments here would still compile, as they share one type.
        const qint64 j = PostTranTypeJournal(e.db(), 10, m("1"), m("2"), m("6"), m("3"), m("4"), m("5"), QDate(2026, 6, 15),
                                             "SLS-", 1234, "Sale");
        QStringList got;
        for (const Row& r : journalRows(e.db(), j)) got << QStringLiteral("%1:%2").arg(r.account).arg(r.dr);
        QCOMPARE(got, (QStringList{"501:1.00", "502:2.00", "503:3.00", "504:4.00", "505:5.00", "506:6.00"}));
        // Both variables are filled in by the call. They start at 0 so that the checks below can
        // only pass on values the routine wrote.
        qint64 journal = 0;
        int line = 0;
        QVERIFY(PostTenderJournal(e.db(), journal, line, 2, m("7"), Rate(1), QDate(2026, 6, 15), "SLS-", "", 1234, "Sale", "cr"));
        QCOMPARE(journal, j + 1);
        QCOMPARE(line, 2);
        QCOMPARE(journalRows(e.db(), journal)[0].cr, QStringLiteral("7.00"));
    }

    // Sides in any case, unknown sides and zero amounts: each setup row uses a
    // line number whether or not it posts.
    void sidesAndLines_data()
    {
        QTest::addColumn<QStringList>("sides");      // one setup row per side, accounts 501.., cost types 1..
        QTest::addColumn<QList<int>>("costTypes");
        QTest::addColumn<QStringList>("expected");   // "line:account:dr:cr"
        QTest::newRow("three rows, zero amount in the middle")
            << QStringList{"DR", "CR", "CR"} << QList<int>{1, 4, 3}
            << QStringList{"2:501:10.00:0.00", "4:503:0.00:3.00"};
        // Sides are read without regard to case: "dr" puts the gross 20 on the debit side, "Cr"
        // the net 17 on the credit side.
        QTest::newRow("small letters")
            << QStringList{"dr", "Cr"} << QList<int>{6, 2} << QStringList{"2:501:20.00:0.00", "3:502:0.00:17.00"};
        QTest::newRow("unknown side posts nothing, keeps its line")
            << QStringList{"XX", "DR"} << QList<int>{1, 1} << QStringList{"3:502:10.00:0.00"};
        // A negative amount is neither skipped like a zero nor turned into a positive amount on
        // the other side: -2.5 on a CR row stays a credit of -2.50.
        QTest::newRow("negative amount posted as given")
            << QStringList{"CR"} << QList<int>{5} << QStringList{"2:501:0.00:-2.50"};
    }
    void sidesAndLines()
    {
        QFETCH(QStringList, sides);
        QFETCH(QList<int>, costTypes);
        QFETCH(QStringList, expected);
        test::LedgerEnv e;
        // Setup rows go in one by one, and the expected line numbers rely on that order. Account
        // 501 + i ties a result row back to its entry in the list of sides.
        for (int i = 0; i < sides.size(); ++i) e.setup(20, 501 + i, costTypes[i], sides[i]);
        const CostAmounts a{.goodsCost = m("10"), .netOfVat = m("17"), .vat = m("3"), .discount = m("0"), .tendered = m("-2.5"),
                            .grossTotal = m("20")};
        const qint64 j = postTranTypeJournal(e.db(), 20, a, QDate(2026, 6, 15), sale(1234));
        QStringList got;
        for (const Row& r : journalRows(e.db(), j)) got << QStringLiteral("%1:%2:%3:%4").arg(r.line).arg(r.account).arg(r.dr, r.cr);
        QCOMPARE(got, expected);
    }

    // Checks the columns that don't depend on the setup. The posting date, 31 March, differs on
    // purpose from the test clock's 15 June 10:30: TRANSDATE and PERIODID must follow the first,
    // TIMETRANS the second.
    void rowValues()
    {
        test::LedgerEnv e;
        e.setup(10, 500, 6, "DR");
        postTranTypeJournal(e.db(), 10, CostAmounts{.grossTotal = m("99.99")}, QDate(2026, 3, 31),
                            {"CR Note", 1234, "Sales Return"});
        const auto r = e.db().firstRow("SELECT BRANCHNO, TRANSNO, TRANSDATE, PERIODID, DEBTORACCOUNTID, CREDITORID, DETAILS, REF, "
                                       "EXCHANGERATE, USERID, TIMETRANS FROM ACC_GLTRANSACTIONS");
        QVERIFY(r);
        QCOMPARE(r->value("BRANCHNO").toInt(), 3);
        QCOMPARE(r->value("TRANSNO").toInt(), 1234);
        QCOMPARE(r->value("TRANSDATE").toDate(), QDate(2026, 3, 31));
        QCOMPARE(r->value("PERIODID").toInt(), 3);
        QCOMPARE(r->value("DEBTORACCOUNTID").toInt(), 0);
        QCOMPARE(r->value("CREDITORID").toInt(), 0);
        QCOMPARE(r->value("DETAILS").toString(), QStringLiteral("Sales Return"));
        // The reference text is joined without a separator, so a prefix that lacks a dash runs
        // straight into the number.
        QCOMPARE(r->value("REF").toString(), QStringLiteral("CR Note1234"));
        QCOMPARE(Rate::fromVariant(r->value("EXCHANGERATE")), Rate(1));
        QCOMPARE(r->value("USERID").toInt(), 7);
        QCOMPARE(r->value("TIMETRANS").toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));
    }

    // The counter holds the next number to hand out: starting from 500, two postings get 500 and
    // 501 and leave 502 behind.
    void journalNumbers()
    {
        test::LedgerEnv e;
        e.db().execute("UPDATE CONTROLS SET NEXTJOURNALID = 500");
        e.setup(10, 500, 1, "DR");
        QCOMPARE(postTranTypeJournal(e.db(), 10, goodsCost(m("1")), QDate(2026, 6, 1), sale(1)), 500);
        QCOMPARE(postTranTypeJournal(e.db(), 10, goodsCost(m("1")), QDate(2026, 6, 1), sale(2)), 501);
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 502);
        // No setup: nothing posted, no number used; the same for a tender.
        QCOMPARE(postTranTypeJournal(e.db(), 11, goodsCost(m("1")), QDate(2026, 6, 1), sale(3)), 0);
        // Without a tender setup the result is an empty optional, where the transaction type's
        // posting returns 0. Callers have to test for the one or the other.
        QVERIFY(!postTenderJournal(e.db(), 1, m("10"), Rate(1), QDate(2026, 6, 1), sale(3), Side::Debit));
        // Peek reads the counter without moving it. Still 502 after both calls, so a posting
        // without a setup leaves no gap in the journal numbers.
        QCOMPARE(Counters::peek(e.db(), "NEXTJOURNALID"), 502);
        QCOMPARE(e.glCount(), 2);
    }

    void noControlsRowRefuses()
    {
        test::LedgerEnv e;
        // The setup row is needed to reach the refusal: a type without one returns 0 and never
        // asks for a journal number.
        e.setup(10, 500, 1, "DR");
        // The next journal number is kept in CONTROLS. With its row gone no number can be given,
        // and the posting must raise an error and show a message rather than write rows under a
        // made-up number.
        e.db().execute("DELETE FROM CONTROLS");
        QVERIFY_THROWS_EXCEPTION(AppError, postTranTypeJournal(e.db(), 10, goodsCost(m("1")), QDate(2026, 6, 1), sale(1)));
        QCOMPARE(e.messages().texts(), QStringList{"Invalid journal ID"});
        QCOMPARE(e.messages().boxes[0].title, QStringLiteral("Journal Creation Error"));
        QCOMPARE(e.glCount(), 0);
    }

    void tenderJournal_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("dr");
        QTest::addColumn<QString>("cr");
        QTest::newRow("DR") << "DR" << "25.50" << "25.50" << "0.00";
        QTest::newRow("cr in small letters") << "cr" << "25.50" << "0.00" << "25.50";
        // A tender differs from a transaction type's journal here: a zero amount still writes its
        // row, and so does an unknown side, with both amounts 0.00.
        QTest::newRow("zero still writes") << "DR" << "0" << "0.00" << "0.00";
        QTest::newRow("unknown side writes zeros") << "XY" << "25.50" << "0.00" << "0.00";
    }
    void tenderJournal()
    {
        QFETCH(QString, side);
        QFETCH(QString, amount);
        QFETCH(QString, dr);
        QFETCH(QString, cr);
        test::LedgerEnv e;
        // Starts the counter away from its initial value, so 40 in the result can only come from
        // CONTROLS.
        e.db().execute("UPDATE CONTROLS SET NEXTJOURNALID = 40");
        e.tenderSetup(2, 900, "CR");  // the setup's side is not read
        e.tenderSetup(2, 901);        // only the first row posts
        // The side comes from the caller's argument. The first setup row says "CR", yet the "DR"
        // case must end up as a debit.
        const auto posted = postTenderJournal(e.db(), 2, *Money::parse(amount), *Rate::parse("1.25"), QDate(2026, 6, 15),
                                              sale(1234), sideFromText(side));
        QVERIFY(posted);
        QCOMPARE(posted->journalId, 40);
        QCOMPARE(posted->lineNo, 2);
        const auto rows = journalRows(e.db(), 40);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].line, 2);
        QCOMPARE(rows[0].account, 900);
        QCOMPARE(rows[0].dr, dr);
        QCOMPARE(rows[0].cr, cr);
        // The rate is stored beside the amount and not applied to it: 25.50 at 1.25 is still
        // posted as 25.50.
        QCOMPARE(Rate::fromVariant(e.db().scalar("SELECT EXCHANGERATE FROM ACC_GLTRANSACTIONS")), *Rate::parse("1.25"));
        QCOMPARE(e.db().scalar("SELECT REF FROM ACC_GLTRANSACTIONS").toString(), QStringLiteral("SLS-1234"));
        QCOMPARE(e.db().scalar("SELECT PERIODID FROM ACC_GLTRANSACTIONS").toInt(), 6);
    }

    // Periods hold both their start and their end date.
    void periodEdges_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("period");
        QTest::newRow("first day of the year") << QDate(2026, 1, 1) << 1;
        QTest::newRow("last day of January") << QDate(2026, 1, 31) << 1;
        QTest::newRow("first day of February") << QDate(2026, 2, 1) << 2;
        QTest::newRow("28 February") << QDate(2026, 2, 28) << 2;
        QTest::newRow("31 December") << QDate(2026, 12, 31) << 12;
        // The periods run past the calendar year: January 2027 is period 13, not period 1 again.
        // The day after its end belongs to no period, which reads as 0.
        QTest::newRow("thirteenth period") << QDate(2027, 1, 31) << 13;
        QTest::newRow("after the last period") << QDate(2027, 2, 1) << 0;
        QTest::newRow("before the first period") << QDate(2025, 12, 31) << 0;
    }
    void periodEdges()
    {
        QFETCH(QDate, date);
        QFETCH(int, period);
        test::LedgerEnv e;
        // The look-up and the posted row are checked against the same expected number, so the two
        // can't drift apart.
        QCOMPARE(GetAccPeriodID(e.db(), date), period);
        e.setup(10, 500, 1, "DR");
        // A date outside the periods does not stop the posting: 1 February 2027 still writes its
        // row, with PERIODID 0.
        postTranTypeJournal(e.db(), 10, goodsCost(m("1")), date, sale(1));
        QCOMPARE(e.db().scalar("SELECT PERIODID FROM ACC_GLTRANSACTIONS").toInt(), period);
    }

    void splitGLAccountNo_data()
    {
        QTest::addColumn<bool>("hasBranch");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mainNo");
        QTest::addColumn<QString>("subNo");
        QTest::addColumn<QString>("branch");
        // With the flag set and three parts, the first part is the branch: "002-100-001" gives
        // branch 002, main 100, sub 001. With two parts the flag has no effect and the session's
        // branch is used.
        QTest::newRow("branch form") << true << "002-100-001" << "100" << "001" << "002";
        QTest::newRow("flagged, no branch") << true << "100-001" << "100" << "001" << "3";
        QTest::newRow("unflagged") << false << "100-001" << "100" << "001" << "3";
        // Without the flag the text is cut at the first separator only, so everything after it,
        // further dashes included, becomes the sub number.
        QTest::newRow("unflagged branch form") << false << "002-100-001" << "002" << "100-001" << "3";
        // Text without a separator is not taken as a main number: both parts become "0", flagged
        // or not. A trailing separator is a different case, which keeps the main number and leaves
        // the sub number empty.
        QTest::newRow("no separator") << false << "100" << "0" << "0" << "3";
        QTest::newRow("flagged, no separator") << true << "100" << "0" << "0" << "3";
        QTest::newRow("trailing separator") << false << "100-" << "100" << "" << "3";
        QTest::newRow("slash") << false << "100/001" << "100" << "001" << "3";
        QTest::newRow("slash with branch") << true << "002/100/001" << "100" << "001" << "002";
        // A slash counts as separator when there is no dash. Here the dash does the split and the
        // slash stays in the sub number as an ordinary character.
        QTest::newRow("dash wins over slash") << false << "100-001/5" << "100" << "001/5" << "3";
        QTest::newRow("kept as typed") << false << " 10-1 " << " 10" << "1 " << "3";
    }
    void splitGLAccountNo()
    {
        QFETCH(bool, hasBranch);
        QFETCH(QString, text);
        QFETCH(QString, mainNo);
        QFETCH(QString, subNo);
        QFETCH(QString, branch);
        test::resetTestSession();
        // Sets the session's branch to 3, the value expected in the rows whose text gives no
        // branch to use.
        test::editSession([&](Session& edited) { edited.branch.branchNo = "3"; });
        // The outputs start as "x", a value no row expects, so an output the routine leaves
        // untouched fails the comparison.
        QString a = "x", b = "x", c = "x";
        SplitGLAccountNo(hasBranch, text, a, b, c);
        QCOMPARE(a, mainNo);
        QCOMPARE(b, subNo);
        QCOMPARE(c, branch);
    }

    void splitLedgerAccountNo_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("branch");
        QTest::newRow("branch and account") << "3-1045" << "1045" << "3";
        QTest::newRow("slash") << "3/1045" << "1045" << "3";
        // Spaces are stripped just when the text has no separator. Once it is split, as in " 3-
        // 1045", both parts keep theirs, so a caller comparing them must trim them itself.
        QTest::newRow("account alone, trimmed") << "  1045 " << "1045" << "7";
        QTest::newRow("parts not trimmed") << " 3- 1045" << " 1045" << " 3";
    }
    void splitLedgerAccountNo()
    {
        QFETCH(QString, text);
        QFETCH(QString, account);
        QFETCH(QString, branch);
        test::resetTestSession();
        test::editSession([&](Session& edited) { edited.branch.branchNo = "7"; });
        QString a, b;
        // The outputs come back as account first, branch second, the reverse of the typed order:
        // "3-1045" gives a = "1045" and b = "3".
        SplitLedgerAccountNo(text, a, b);
        QCOMPARE(a, account);
        QCOMPARE(b, branch);
    }

    void lookups()
    {
        test::LedgerEnv e;
        e.account(12, "100", "001", "Bank");
        QCOMPARE(GetGLAccountNo(e.db(), 12), QStringLiteral("100-001"));
        // An unknown account gives an empty string and a message box, not an exception, so the
        // caller goes on and must check the result.
        QCOMPARE(GetGLAccountNo(e.db(), 99), QString());
        QCOMPARE(e.messages().texts(), QStringList{"General Ledger account not found"});
        QCOMPARE(e.messages().boxes[0].title, QStringLiteral("GL Account Error"));
        // Messages pile up until cleared. Without this the next check would find the account
        // message as well as its own.
        e.messages().clear();
        // Asked before the payment types exist: the result is 0 plus a message. The same call
        // gives 30 once the type is entered, so a missing type is not remembered.
        QCOMPARE(GetPaymentTranType(e.db(), "ar"), 0);
        QCOMPARE(e.messages().texts(), QStringList{"Tender Type Not Found"});
        e.tranType(30, "Account Payment", "Account Payment");
        e.tranType(31, "Supplier Payment", "Supplier Payment");
        QCOMPARE(GetPaymentTranType(e.db(), "ar"), 30);
        QCOMPARE(GetPaymentTranType(e.db(), "AP"), 31);
    }

    // Debtor and supplier look-ups, on the two columns they read (the tables
    // belong to the debtor and catalogue subsystems).
    void debtorAndSupplierLookups()
    {
        test::LedgerEnv e;
        auto& db = e.db();
        // Creates the table only if the environment's schema has not brought it, so the test works
        // either way. The inserts name their columns, as a full table may hold more than these
        // two.
        if (!db.tableExists("DEBTORS")) db.ddl("CREATE TABLE DEBTORS (ACCOUNTID INTEGER, ACCOUNTNO VARCHAR(20))");
        if (!db.tableExists("SUPPLIERS")) db.ddl("CREATE TABLE SUPPLIERS (SUPPLIERCODE INTEGER, GLACCOUNTID INTEGER)");
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO) VALUES (5, 'D1045')");
        db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, GLACCOUNTID) VALUES (8, 44)");
        db.execute("INSERT INTO SUPPLIERS (SUPPLIERCODE, GLACCOUNTID) VALUES (9, NULL)");
        QCOMPARE(GetDebtorAccountNo(db, 5), QStringLiteral("D1045"));
        QCOMPARE(GetDebtorAccountNo(db, 6), QString());
        QCOMPARE(e.messages().texts(), QStringList{"Debtor account not found"});
        QCOMPARE(e.messages().boxes[0].title, QStringLiteral("GL Account Error"));
        QCOMPARE(GetSupplierGLAccountID(db, 8), 44);
        // An unknown supplier gives 0, while a known supplier whose ledger account is NULL raises
        // an AppError. The two cases are kept apart on purpose in the checks: 0 can be tested by
        // the caller, the error interrupts it.
        QCOMPARE(GetSupplierGLAccountID(db, 7), 0);
        QVERIFY_THROWS_EXCEPTION(AppError, GetSupplierGLAccountID(db, 9));
    }

    void ledgerJournalLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("account");
        QTest::addColumn<int>("supplier");
        QTest::addColumn<int>("tranType");
        // The kind decides where party 55 is stored: "AR" in any case puts it in ACCOUNTID with
        // product 2 and type 30, other kinds put it in SUPPLIERCODE with product 7 and type 31.
        // The column not used holds 0.
        QTest::newRow("debtor, small letters") << "ar" << 2 << 55 << 0 << 30;
        QTest::newRow("creditor") << "AP" << 7 << 0 << 55 << 31;
        QTest::newRow("anything else is a creditor line") << "GL" << 7 << 0 << 55 << 31;
    }
    void ledgerJournalLine()
    {
        QFETCH(QString, kind);
        QFETCH(int, product);
        QFETCH(int, account);
        QFETCH(int, supplier);
        QFETCH(int, tranType);
        test::LedgerEnv e;
        e.tranType(30, "Account Payment", "Account Payment");
        e.tranType(31, "Supplier Payment", "Supplier Payment");
        // Several neighbouring arguments are plain integers, so each has its own value: 88 must
        // arrive as DOCNO, 4 as TRANSLINENO and 900 as TRANSNO. A swapped pair would then show.
        WriteLedgerJournalTransaction(e.db(), kind, 3, 88, 4, 900, QDate(2026, 6, 1), 6, 55, "Comment", "Ref", m("10"), m("5"));
        const auto r = e.db().firstRow("SELECT * FROM TRANSACTIONS");
        QVERIFY(r);
        QCOMPARE(r->value("PRODUCTCODE").toInt(), product);
        QCOMPARE(r->value("ACCOUNTID").toInt(), account);
        QCOMPARE(r->value("SUPPLIERCODE").toInt(), supplier);
        QCOMPARE(r->value("TRANTYPE").toInt(), tranType);
        QCOMPARE(r->value("TENDER_TYPE").toInt(), tranType);
        // The two amounts are added, not set off against each other: 10 and 5 give 15, where a
        // difference would give 5. LINETOTAL stays 0, so the payment does not count as a line's
        // sales value.
        QCOMPARE(Money::fromVariant(r->value("ACC_PAYMENT")), m("15"));
        QCOMPARE(Money::fromVariant(r->value("LINETOTAL")), m("0"));
        QCOMPARE(r->value("TRANSNO").toInt(), 900);
        QCOMPARE(r->value("TRANSLINENO").toInt(), 4);
        QCOMPARE(r->value("DOCNO").toInt(), 88);
        QCOMPARE(r->value("PERIODID").toInt(), 6);
        // The effective date is the one passed in, 1 June; the time stamp comes from the test
        // clock, 15 June.
        QCOMPARE(r->value("EFFECTIVEDATE").toDate(), QDate(2026, 6, 1));
        QCOMPARE(r->value("TIMETRANS").toDate(), QDate(2026, 6, 15));
        QCOMPARE(r->value("COMMENT").toString(), QStringLiteral("Comment"));
        QCOMPARE(r->value("REFERENCE").toString(), QStringLiteral("Ref"));
        QCOMPARE(r->value("USERID").toInt(), 7);
    }

    void ledgerJournalLineBothZero()
    {
        test::LedgerEnv e;
        QVERIFY_THROWS_EXCEPTION(AppError, WriteLedgerJournalTransaction(e.db(), "AR", 3, 1, 1, 1, QDate(2026, 6, 1), 6, 55, "",
                                                                       "", m("0"), m("0")));
        // This environment has no payment types, yet "Tender Type Not Found" does not appear: the
        // amounts are refused first, and no row is written.
        QCOMPARE(e.messages().texts(), QStringList{"Invalid journal with both debit and credit equal to zero"});
        QCOMPARE(e.messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    }

    // A posting that fails takes the document with it: the caller's own rows
    // and the journal number are rolled back, also when the caller swallows
    // the error and tries to commit anyway.
    void failingPostingRollsBackTheDocument_data()
    {
        QTest::addColumn<bool>("swallow");
        QTest::newRow("error passed on") << false;
        QTest::newRow("error swallowed, commit refused") << true;
    }
    void failingPostingRollsBackTheDocument()
    {
        QFETCH(bool, swallow);
        test::LedgerEnv e;
        auto& db = e.db();
        e.setup(10, 500, 1, "DR");
        e.tenderSetup(1, 900);
        db.execute("UPDATE CONTROLS SET NEXTJOURNALID = 100");
        // The ledger table refuses every row: the posting fails after it took its journal number.
        db.execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        bool failed = false;
        try {
            // The transaction lives inside the try block, so an AppError that leaves the block
            // destroys it without a commit. The rollback is therefore done before the checks below
            // read the tables.
            Transaction tx(db);
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, LINETOTAL) VALUES (1, 1, 100, 10)");
            Counters::take(db, "NEXTTRANSACTIONNO");
            postTenderJournal(db, 1, m("10"), Rate(1), QDate(2026, 6, 15), sale(1), Side::Debit);
            try {
                postTranTypeJournal(db, 10, goodsCost(m("10")), QDate(2026, 6, 15), sale(1));
            } catch (const AppError&) {
                if (!swallow) throw;
            }
            tx.commit();
        } catch (const AppError&) {
            failed = true;
        }
        QVERIFY(failed);
        db.execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        // The ledger table has its name back by now, but what counts here is the caller's own row,
        // inserted before the posting was tried.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        // This number was taken by the caller, not by the posting. Had it been kept, the counter
        // would read 2.
        QCOMPARE(Counters::peek(db, "NEXTTRANSACTIONNO"), 1);
        QCOMPARE(Counters::peek(db, "NEXTJOURNALID"), 100);
    }

    // No row is written on account 0 or, for a party's own row, on an
    // account the chart does not hold: the posting is refused with the
    // ledger's message, takes no journal number and writes nothing (a
    // journal of several rows with one such row writes none of them), and
    // the document it belongs to rolls back. A party's row on an account of
    // the chart posts.
    void noRowOnAnAccountTheChartDoesNotHold_data()
    {
        QTest::addColumn<QString>("posting");
        QTest::addColumn<int>("account");
        QTest::addColumn<bool>("posts");
        QTest::newRow("own row on account 0") << "own" << 0 << false;
        QTest::newRow("own row on an account no one has") << "own" << 77 << false;
        QTest::newRow("own row on an account of the chart") << "own" << 44 << true;
        QTest::newRow("a journal with a row on account 0") << "rows" << 0 << false;
        QTest::newRow("a journal with a row on account -1") << "rows" << -1 << false;
    }
    void noRowOnAnAccountTheChartDoesNotHold()
    {
        QFETCH(QString, posting);
        QFETCH(int, account);
        QFETCH(bool, posts);
        test::LedgerEnv e;
        auto& db = e.db();
        // Account 44 is entered in the chart for the one case that must post; 77 is left out so
        // that it can be refused.
        e.account(44, "800", "001", "Moyo Alice");
        e.setup(10, 500, 6, "DR");
        db.execute("UPDATE CONTROLS SET NEXTJOURNALID = 100");
        QString refusal;
        try {
            Transaction tx(db);
            db.execute("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, PRODUCTCODE, LINETOTAL) VALUES (1, 1, 100, 10)");
            if (posting == QLatin1String("own")) {
                // The type's journal is posted before the own row and takes number 100, so a
                // refusal of the own row comes when the document already has ledger rows and a
                // used number to undo.
                const qint64 j = postTranTypeJournal(db, 10, CostAmounts{.grossTotal = m("10")}, QDate(2026, 6, 15), sale(1));
                postOwnAccountRow(db, j, account, QDate(2026, 6, 15), {"SLS-", 1, "Acc-Sale"}, Money(), m("10"));
            } else {
                GLRow good = ownAccountRow(3, 100, 44, 1, QDate(2026, 6, 15), 6, "Acc-Sale", "SLS-1", m("10"), Money());
                GLRow bad = good;
                // The second row is a copy that balances the first, 10 debit against 10 credit,
                // and differs otherwise just in line and account. The account is thus the one
                // reason for the refusal, and the good row before it must not remain either.
                bad.lineNo = 2;
                bad.accountId = account;
                bad.debit = Money();
                bad.credit = m("10");
                WriteGLTransactions(db, {good, bad});
            }
            tx.commit();
        } catch (const AppError& error) {
            refusal = error.text();
        }
        if (posts) {
            QCOMPARE(refusal, QString());
            const QList<Row> rows = journalRows(db, 101);
            QCOMPARE(rows.size(), 1);
            QCOMPARE(QStringLiteral("%1:%2:%3:%4").arg(rows[0].line).arg(rows[0].account).arg(rows[0].dr, rows[0].cr), QStringLiteral("1:44:0.00:10.00"));
            return;
        }
        QCOMPARE(refusal, QStringLiteral("5 General Ledger account %1 not found: nothing is posted on it").arg(account));
        QCOMPARE(e.glCount(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        // Back at 100 also in the "own" cases, where the type's journal had already taken that
        // number inside the transaction.
        QCOMPARE(Counters::peek(db, "NEXTJOURNALID"), 100);
    }

    // The sale's postings: its journal, one journal per tender, one own row.
    void saleJournals()
    {
        test::LedgerEnv e;
        auto& db = e.db();
        e.setup(10, 501, 1, "DR");   // cost of sales
        e.setup(10, 502, 1, "CR");   // stock
        e.setup(10, 503, 2, "CR");   // sales
        e.setup(10, 504, 3, "CR");   // VAT
        e.setup(10, 505, 4, "DR");   // discount
        e.tenderSetup(1, 900);
        e.tenderSetup(2, 901);
        Transaction tx(db);
        // Net 100 and VAT 15 make the gross 115. The discount is left out, so its setup row posts
        // nothing and four of the five rows are written.
        const CostAmounts a{.goodsCost = m("60"), .netOfVat = m("100"), .vat = m("15"), .grossTotal = m("115")};
        const qint64 j = postTranTypeJournal(db, 10, a, QDate(2026, 6, 15), sale(42));
        const auto t1 = postTenderJournal(db, 1, m("100"), Rate(1), QDate(2026, 6, 15), sale(42), Side::Debit);
        const auto t2 = postTenderJournal(db, 2, m("15"), Rate(1), QDate(2026, 6, 15), sale(42), Side::Debit);
        tx.commit();
        QVERIFY(t1 && t2);
        // Numbers follow the order of the calls: the sale's journal, then one for each tender.
        QCOMPARE(QList<qint64>({j, t1->journalId, t2->journalId}), QList<qint64>({1, 2, 3}));
        QCOMPARE(journalRows(db, j).size(), 4);
        // Debits are the cost 60 plus the tenders 100 and 15; credits are stock 60, sales 100 and
        // VAT 15. Both come to 175, so the document balances over its three journals, though none
        // of them has to balance alone.
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(DR_AMOUNT) FROM ACC_GLTRANSACTIONS")), m("175"));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), m("175"));
    }

    // Each row of a transaction type's journal keeps the cost type of the
    // setup row it was posted by, also once that setup has changed; a
    // tender's row and a party's own row keep none; the rows that take a
    // journal back keep the cost types of the rows they reverse.
    void rowsKeepTheCostTypesTheyWerePostedBy()
    {
        test::LedgerEnv e;
        auto& db = e.db();
        e.account(501, "5000", "001", "Cost of sales");
        e.account(502, "1400", "001", "Stock");
        e.account(503, "4000", "001", "Sales");
        e.setup(10, 501, 1, "DR");
        e.setup(10, 502, 1, "CR");
        e.setup(10, 503, 6, "CR");
        e.tenderSetup(1, 503);
        const CostAmounts a{.goodsCost = m("60"), .grossTotal = m("115")};
        const qint64 j = postTranTypeJournal(db, 10, a, QDate(2026, 6, 15), sale(42));
        postTenderJournal(db, 1, m("115"), Rate(1), QDate(2026, 6, 15), sale(42), Side::Debit);
        postOwnAccountRow(db, j, 502, QDate(2026, 6, 15), {QStringLiteral("SLS-"), 42, QStringLiteral("Acc-Sale")}, m("1"), Money());
        // Changes all three setup rows after the posting. Reading the cost type through the setup
        // would now give 2 and account 502 throughout, so the original values below can only come
        // from the ledger rows.
        db.execute("UPDATE ACC_JOURNALSETUP SET COSTTYPEID = 2, ACCOUNTID = 502 WHERE TRANTYPE = 10");
        // Lists line, account and cost type of the matching rows, with NULL written as "none" so
        // that it can't be taken for a cost type 0.
        const auto kept = [&](const QString& where) {
            QStringList out;
            QSqlQuery q = db.exec("SELECT JOURNAL_LINENO, ACCOUNTID, COSTTYPEID FROM ACC_GLTRANSACTIONS WHERE " + where +
                                  " ORDER BY JOURNALID, JOURNAL_LINENO");
            while (q.next())
                out << QStringLiteral("%1:%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).isNull() ? "none" : q.value(2).toString());
            return out;
        };
        QCOMPARE(kept(QStringLiteral("JOURNALID = %1").arg(j)), QStringList({"2:501:1", "3:502:1", "4:503:6"}));
        QCOMPARE(kept(QStringLiteral("JOURNALID <> %1").arg(j)), QStringList({"2:503:none", "1:502:none"}));
        QStringList reversed;
        // Reversal swaps the sides: the stock credit of 60 returns as a debit of 60, while the
        // cost debit of 60 shows debit 0.00. Number 42 with "SLS-42" finds the rows of all three
        // journals. A row without a cost type carries 0 in GLRow, where the table holds NULL.
        for (const GLRow& r : reversedLedgerRows(db, 42, QStringLiteral("SLS-42")))
            reversed << QStringLiteral("%1:%2:%3").arg(r.accountId).arg(r.costType).arg(r.debit.toString(2));
        QCOMPARE(reversed, QStringList({"501:1:0.00", "502:1:60.00", "503:6:115.00", "503:0:0.00", "502:0:0.00"}));
    }

    // A database whose ledger was laid out before its rows kept their cost
    // types: the upgrade adds the column, the rows posted before keep
    // none, and rows posted after keep theirs.
    void theUpgradeKeepsOlderRowsWithoutCostTypes()
    {
        test::resetTestSession();
        // Lays out the ledger with just the schema steps before step 6, so the cost type column is
        // not there yet.
        test::TestEnv env({reference::schemaModule(), pos::transactionsSchemaModule(), test::stepsBefore(ledger::schemaModule(), 6),
                           debtors::schemaModule()});
        test::editSession([](Session& edited) { edited.branch.branchNo = QStringLiteral("3"); });
        auto& db = env.db();
        // Must be inserted before the upgrade: this is the older row whose cost type has to come
        // out as NULL rather than as a default value.
        db.execute("INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, ACCOUNTID, DR_AMOUNT, CR_AMOUNT) "
                   "VALUES (1, 1, 2, 41, 501, 10, 0)");
        // A second registry with the complete ledger module runs on the same database, so the
        // upgrade applies the steps left out above to a table that already holds a row.
        SchemaRegistry later;
        later.add(ledger::schemaModule());
        later.upgrade(db);
        // Compares with the module's last step instead of a fixed number, so the check still holds
        // when further steps are added.
        QCOMPARE(SchemaRegistry::installedVersion(db, QStringLiteral("ledger")), ledger::schemaModule().steps.last().version);
        QVERIFY(db.scalar("SELECT COSTTYPEID FROM ACC_GLTRANSACTIONS WHERE TRANSNO = 41").isNull());
        // Entered after the upgrade, with cost type 3, so the new row must show that the posting
        // fills the added column.
        db.execute("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (10, 501, 3, 'DR', 1)");
        postTranTypeJournal(db, 10, CostAmounts{.vat = m("2")}, QDate(2026, 6, 15), sale(42));
        QCOMPARE(db.scalar("SELECT COSTTYPEID FROM ACC_GLTRANSACTIONS WHERE TRANSNO = 42").toInt(), 3);
    }
};

}  // namespace tst_posting

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included here as
// well, after the class definition. Without that include the test does not link.
QM_TEST_MAIN(tst_posting::TstPosting)
#include "tst_posting.moc"
