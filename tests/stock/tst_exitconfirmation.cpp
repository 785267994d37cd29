// Stock exits confirmed by a second person: which documents wait (a table of
// documents of every exit category and of the kinds that never wait), what
// confirming one moves and marks, dis-confirming one's journals netting to
// zero, and the refusals that change nothing.
#include "core/counters.h"
#include "stock/exitconfirmation.h"
#include "testmain.h"
#include "writeofffixture.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_exitconfirmation {

using namespace qm;
using namespace qm::stock;
using namespace writeofffixture;
using receivefixture::m;

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        test::editSession([&](Session& edited) { edited.branch.branchNo = QStringLiteral("1"); });
        seed(db());
    }
    // One line of a document, as the exit saves (or others) leave it.
    void row(qint64 transNo, const char* module, int code, int pack, int warehouse, const char* qty, const char* cost, int line = 1,
             QVariant confirmed = 0, QVariant disconfirmed = 0, int user = kOperator, int authoriser = kSupervisor, int ibt = 0)
    {
        db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, QUANTITY, "
                     "COSTPRICE, SELLINGPRICE, USERID, AUTHORIZEDBY, TIMETRANS, CONFIRMEDBY, DISCONFIRMEDBY, IBT_BRANCH) "
                     "VALUES ('1', ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?, ?)",
                     {transNo, line, transNo, code, pack, warehouse, typeOf(db(), module), QString::fromLatin1(qty), QString::fromLatin1(cost),
                      user, authoriser, kToday, confirmed, disconfirmed, ibt});
    }
    // A journal of the document: its cost from the stock account to another.
    void journal(qint64 transNo, const char* amount)
    {
        const qint64 j = Counters::take(db(), "NEXTJOURNALID");
        db().execute("INSERT INTO ACC_GLTRANSACTIONS (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, DETAILS, REF, "
                     "DR_AMOUNT, CR_AMOUNT) VALUES (1, ?, 2, ?, ?, 6, ?, 'Exit', 'X', ?, 0), (1, ?, 3, ?, ?, 6, ?, 'Exit', 'X', 0, ?)",
                     {j, transNo, kToday, kWriteOffAccount, QString::fromLatin1(amount), j, transNo, kToday, receivefixture::kStockAccount,
                      QString::fromLatin1(amount)});
    }
    Quantity stock(int code, int pack, int warehouse = 1)
    {
        return Quantity::fromVariant(db().scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?",
                                                 {code, pack, warehouse}));
    }
    ExitDecision decision(qint64 transNo, int authoriser = kSupervisor)
    {
        ExitDecision d;
        d.transNo = transNo;
        d.authoriser = authoriser;
        d.operatorId = kOperator;
        d.authoriseElsewhere = true;
        d.today = kToday;
        return d;
    }
    // What a decision may change.
    QString snapshot()
    {
        return QStringLiteral("%1/%2/%3/%4/%5")
            .arg(db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE CONFIRMEDBY <> 0 OR DISCONFIRMEDBY <> 0").toInt())
            .arg(db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toInt())
            .arg(stock(10, 24).toString(), stock(11, 3).toString(), stock(10, 24, 2).toString());
    }
};

class TstExitConfirmation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The saves' marks and the rule the list reads, alike.
    void waitingRule_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QVariant>("confirmed");
        QTest::addColumn<QVariant>("disconfirmed");
        QTest::addColumn<bool>("waits");
        QTest::newRow("write-off, both 0") << 10 << "Breakages" << QVariant(0) << QVariant(0) << true;
        QTest::newRow("purchase return") << 4 << "Returns" << QVariant(0) << QVariant(0) << true;
        QTest::newRow("despatch") << 9 << "IBT Despatch" << QVariant(0) << QVariant(0) << true;
        QTest::newRow("category 12") << 12 << "StocktakeReturns" << QVariant(0) << QVariant(0) << true;
        QTest::newRow("cycle count loss") << 12 << "CycleCountReturns" << QVariant(0) << QVariant(0) << false;
        QTest::newRow("confirmed") << 10 << "Breakages" << QVariant(4) << QVariant(0) << false;
        QTest::newRow("dis-confirmed") << 10 << "Breakages" << QVariant(0) << QVariant(5) << false;
        QTest::newRow("NULL marks") << 10 << "Breakages" << QVariant() << QVariant() << false;
        QTest::newRow("goods received") << 3 << "Receiving" << QVariant(0) << QVariant(0) << false;
    }
    void waitingRule()
    {
        QFETCH(int, category);
        QFETCH(QString, module);
        QFETCH(QVariant, confirmed);
        QFETCH(QVariant, disconfirmed);
        QFETCH(bool, waits);
        const auto mark = [](const QVariant& v) { return v.isValid() ? std::optional<int>(v.toInt()) : std::nullopt; };
        QCOMPARE(isWaitingExit(category, module, mark(confirmed), mark(disconfirmed)), waits);
        const ExitMarks waiting = exitMarksAtSave(true, kOperator), left = exitMarksAtSave(false, kOperator);
        QVERIFY(isWaitingExit(10, "Breakages", waiting.confirmedBy, waiting.disconfirmedBy));
        QVERIFY(!isWaitingExit(10, "Breakages", left.confirmedBy, left.disconfirmedBy));
    }

    // A table of documents against what is listed: each exit category
    // waiting, and none of the others; the lines' costs rounded each, the
    // authoriser empty where it is 0 or no user.
    void listedDocuments()
    {
        Env e;
        e.row(101, "Breakages", 10, 24, 1, "12", "10", 1);
        e.row(101, "Breakages", 11, 3, 1, "1", "1", 2);
        e.row(101, "Breakages", 11, 3, 1, "0", "1", 3);          // a zero-quantity line
        e.row(102, "Returns", 11, 3, 1, "2", "1");
        e.row(103, "IBT Despatch", 10, 24, 2, "6", "10", 1, 0, 0, kOperator, 0, 3);  // authoriser 0
        e.row(104, "CycleCountReturns", 10, 24, 1, "1", "10");  // its own confirmation
        e.row(105, "StocktakeReturns", 10, 24, 1, "1", "10", 1, kOperator);  // marked at its save
        e.row(106, "Breakages", 10, 24, 1, "1", "10", 1, QVariant(), QVariant());  // from a branch, no marks
        e.row(107, "Expired Drugs", 10, 24, 1, "1", "10", 1, kSupervisor);  // confirmed
        e.row(108, "Expired Drugs", 11, 3, 1, "1", "1", 1, 0, 0, 77);  // captured by no user
        e.row(109, "Receiving", 10, 24, 1, "1", "10");  // no exit
        e.row(110, "Expired Drugs", 11, 3, 1, "1", "1", 1, 0, 0, kOperator, 88);  // authoriser no user
        QStringList got;
        for (const WaitingExit& x : WaitingExits(e.db()))
            got << QStringLiteral("%1 %2 %3 %4 %5").arg(x.transNo).arg(x.totalCost.toString(2), x.doneBy, x.authorisedBy, x.docType);
        QCOMPARE(got, (QStringList{"110 0.33 Counter Clerk  EXPIRED DRUGS", "103 2.50 Counter Clerk  IBT DESPATCH",
                                   "102 0.67 Counter Clerk Shop Supervisor PURCHASE RETURN",
                                   "101 5.33 Counter Clerk Shop Supervisor BREAKAGES"}));
        const QList<WaitingExitLine> lines = waitingExitLines(e.db(), 101);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1].totalCost, m("0.33"));
        QCOMPARE(lines[2].quantity, Quantity());
    }

    // Confirming: the rows marked (zero-quantity ones too), the stock of each
    // line with a quantity taken off, a line without a stock line moving
    // nothing; the type and other branch of the first line for its document.
    void confirmMovesStockOnce()
    {
        Env e;
        e.row(101, "IBT Despatch", 11, 3, 1, "2", "1", 1, 0, 0, kOperator, kSupervisor, 3);
        e.row(101, "IBT Despatch", 10, 24, 1, "0", "10", 2, 0, 0, kOperator, kSupervisor, 3);
        e.row(101, "IBT Despatch", 11, 3, 2, "5", "1", 3, 0, 0, kOperator, kSupervisor, 3);  // no stock line in warehouse 2
        e.row(101, "IBT Despatch", 10, 24, 1, "4", "10", 4, 0, 0, kOperator, kSupervisor, 3);
        const auto out = ConfirmStockExit(e.db(), e.decision(101));
        const ConfirmedExit& c = std::get<ConfirmedExit>(out);
        QCOMPARE(c.tranType, typeOf(e.db(), "IBT Despatch"));
        QCOMPARE(c.otherBranch, 3);
        QCOMPARE(c.linesMoved, 2);
        QCOMPARE(e.stock(10, 24), Quantity(96));
        QCOMPARE(e.stock(11, 3), Quantity(28));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 101 AND CONFIRMEDBY = ? AND DISCONFIRMEDBY = 0", {kSupervisor})
                     .toInt(),
                 4);
        QVERIFY(WaitingExits(e.db()).isEmpty());
        // Again, or dis-confirmed after: already decided, nothing changes.
        const QString before = e.snapshot();
        QCOMPARE(std::get<ExitRefusal>(ConfirmStockExit(e.db(), e.decision(101))).text,
                 QStringLiteral("This document was already confirmed or dis-confirmed"));
        QVERIFY(std::get<ExitRefusal>(DisConfirmStockExit(e.db(), e.decision(101))).reload);
        QCOMPARE(e.snapshot(), before);
    }

    // Refusals change nothing: no document, the capturer, the operator
    // (when authorisation must come from elsewhere).
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<qint64>("transNo");
        QTest::addColumn<int>("authoriser");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("nothing selected") << qint64(0) << kSupervisor << "No stock exit selected" << "Confimation Error";
        QTest::newRow("the capturer") << qint64(101) << 6 << "Authorization cannot be done by the logged in operator" << "Authorization Error";
        QTest::newRow("the operator") << qint64(101) << kOperator << "Authorization cannot be done by the logged in operator"
                                      << "Authorization Error";
    }
    void refusalsChangeNothing()
    {
        QFETCH(qint64, transNo);
        QFETCH(int, authoriser);
        QFETCH(QString, text);
        QFETCH(QString, title);
        Env e;
        e.row(101, "Breakages", 10, 24, 1, "12", "10", 1, 0, 0, 6);
        e.journal(101, "5.00");
        const QString before = e.snapshot();
        for (bool confirm : {true, false}) {
            const ExitRefusal r = confirm ? std::get<ExitRefusal>(ConfirmStockExit(e.db(), e.decision(transNo, authoriser)))
                                          : std::get<ExitRefusal>(DisConfirmStockExit(e.db(), e.decision(transNo, authoriser)));
            QCOMPARE(r.text, text);
            QCOMPARE(r.title, title);
            QCOMPARE(e.snapshot(), before);
        }
    }

    // Dis-confirming a write-off, a return and a despatch: no stock moves,
    // and each document's journals net to zero (the reversal under a new
    // journal number in the day's period).
    void disConfirmReversesTheJournal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("write-off") << "writeoff";
        QTest::newRow("purchase return") << "Returns";
        QTest::newRow("despatch") << "IBT Despatch";
    }
    void disConfirmReversesTheJournal()
    {
        QFETCH(QString, kind);
        Env e;
        qint64 transNo = 101;
        if (kind == "writeoff") {
            WriteOffDocument d = document(e.db(), {writeOffLine(10, 24, "12", "10"), writeOffLine(11, 3, "1", "1")});
            d.reauthorize = true;
            d.authorisedBy = kSupervisor;
            transNo = std::get<SavedWriteOff>(postWriteOff(e.db(), d)).transNo;
        } else {
            e.row(101, qPrintable(kind), 10, 24, 1, "12", "10");
            e.journal(101, "5.00");
        }
        const qint64 journals = e.db().scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toLongLong();
        const auto out = DisConfirmStockExit(e.db(), e.decision(transNo, 6));
        const DisConfirmedExit& x = std::get<DisConfirmedExit>(out);
        QVERIFY(x.journalId != 0);
        QCOMPARE(e.stock(10, 24), Quantity(100));
        QCOMPARE(e.db().scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toLongLong(), journals + 1);
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                                  "AND ACCOUNTID = ?",
                                                  {transNo, receivefixture::kStockAccount})),
                 Money());
        QCOMPARE(Money::fromVariant(e.db().scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                                  "AND ACCOUNTID = ?",
                                                  {transNo, kWriteOffAccount})),
                 Money());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? AND PERIODID = ?", {x.journalId, receivefixture::kPeriod})
                     .toInt(),
                 2);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND DISCONFIRMEDBY = 6 AND CONFIRMEDBY = 0", {transNo}).toInt(),
                 e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?", {transNo}).toInt());
    }

    // At the central branch (1 here), branch 3's goods received note 101 of
    // 250.00 from supplier 4 (its file brought it under its own number:
    // both ends number from 1; taken in by user 6, with no marks) stands
    // beside the central's purchase return 101 waiting. Confirming the
    // return moves its own stock alone; rejecting it (by user 6, who is not
    // the return's capturer) marks it alone and leaves the branch's note as
    // it arrived: 250.00 on supplier 4, unmarked, its stock unmoved.
    void aBranchsDocumentOfTheSameNumberStays_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("rejected") << false;
    }
    void aBranchsDocumentOfTheSameNumberStays()
    {
        QFETCH(bool, confirm);
        Env e;
        e.db().execute("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, TRANTYPE, "
                       "QUANTITY, COSTPRICE, LINETOTAL, SUPPLIERCODE, USERID, TIMETRANS) VALUES ('3', 101, 1, 101, 11, 3, 1, ?, 5, 50, 250, 4, 6, ?)",
                       {typeOf(e.db(), "Receiving"), kToday});
        e.row(101, "Returns", 10, 24, 1, "12", "10", 2);
        const auto branchNote = [&] {
            const auto r = e.db().firstRow("SELECT LINETOTAL, SUPPLIERCODE, CONFIRMEDBY, DISCONFIRMEDBY FROM TRANSACTIONS WHERE BRANCHNO = '3'");
            const auto mark = [&](int c) { return r->value(c).isNull() ? QStringLiteral("none") : r->value(c).toString(); };
            return QStringList{Money::fromVariant(r->value(0)).toString(2), r->value(1).toString(), mark(2), mark(3)};
        };
        const QStringList note = branchNote();
        QCOMPARE(note, (QStringList{"250.00", "4", "none", "none"}));
        QCOMPARE(waitingExitLines(e.db(), 101).size(), 1);
        const Quantity branchStock = e.stock(11, 3);
        if (confirm) {
            const auto out = ConfirmStockExit(e.db(), e.decision(101, 6));
            QVERIFY(std::holds_alternative<ConfirmedExit>(out));
            QCOMPARE(std::get<ConfirmedExit>(out).linesMoved, 1);
            QCOMPARE(e.stock(10, 24), Quantity(88));
        } else {
            const auto out = DisConfirmStockExit(e.db(), e.decision(101, 6));
            QVERIFY(std::holds_alternative<DisConfirmedExit>(out));
            QCOMPARE(e.stock(10, 24), Quantity(100));
        }
        QCOMPARE(e.stock(11, 3), branchStock);
        QCOMPARE(branchNote(), note);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '1' AND TRANSNO = 101 AND "
                               + QString(confirm ? "CONFIRMEDBY" : "DISCONFIRMEDBY") + " = 6")
                     .toInt(),
                 1);
    }
};

}  // namespace tst_exitconfirmation

QM_TEST_GUILESS_MAIN(tst_exitconfirmation::TstExitConfirmation)
#include "tst_exitconfirmation.moc"
