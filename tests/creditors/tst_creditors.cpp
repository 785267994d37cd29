// Creditor payments, creditor journals and the creditor listing, transfer and
// deletion, headless: the checks in order (a refusal writes nothing), the rows
// and journals a save writes, the total owing by category, and a failure part
// way rolling the whole document back.
#include "creditorfixture.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorledger.h"
#include "creditors/creditorpayments.h"
#include "ledger/postingengine.h"
#include "suppliers/creditorbalances.h"
#include "suppliers/suppliers.h"
#include "transactions/documentrows.h"
#include "testmain.h"

#include <QSqlQueryModel>
#include <QtTest>

namespace tst_creditors {

using namespace qm;
using namespace qm::creditors;
using test::CreditorEnv;
using test::kToday;

const QDate kCut(2026, 5, 31);  // CONTROLS.LASTAGEINGDAY in the fixture

QSqlQueryModel* listing() { return DataEnvironment::instance().recordset(QString::fromLatin1(kCreditorBalanceCommand)); }

// What the supplier is owed, as its balance row stores it, as the listing
// totals it (with its grid) and as the totals alone count it.
void owes(CreditorEnv& e, int supplier, const Money& owed)
{
    QCOMPARE(e.balance(supplier), owed);
    QCOMPARE(CreditorLedger::LoadCreditorTransactions(e.db(), supplier, kToday).owing, owed);
    QCOMPARE(CreditorLedger::totals(e.db(), supplier, kToday).owing, owed);
}

class TstCreditors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Total Owing: the opening balance plus goods received (category 3), less
    // the payments of purchase returns (4) and supplier payments (7), of rows
    // strictly after the cut-off; pick-ups (5) listed but not counted; other
    // categories neither.
    void totalOwing_data()
    {
        QTest::addColumn<int>("tranType");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("owing");
        QTest::addColumn<int>("listed");
        QTest::newRow("goods received adds LINETOTAL") << 9 << kToday << "1250.5000" << 1;
        QTest::newRow("purchase return takes ACC_PAYMENT") << 18 << kToday << "960.0000" << 1;
        QTest::newRow("supplier payment takes ACC_PAYMENT") << 21 << kToday << "960.0000" << 1;
        QTest::newRow("cash pick-up listed, not counted") << 17 << kToday << "1000.0000" << 1;
        QTest::newRow("sale neither listed nor counted") << 10 << kToday << "1000.0000" << 0;
        QTest::newRow("creditor debit journal takes ACC_PAYMENT") << 34 << kToday << "960.0000" << 1;
        QTest::newRow("creditor credit journal adds LINETOTAL") << 35 << kToday << "1250.5000" << 1;
        QTest::newRow("type of category 11 neither") << 37 << kToday << "1000.0000" << 0;
        QTest::newRow("cut-off day itself excluded") << 9 << kCut << "1000.0000" << 0;
        QTest::newRow("day after the cut-off counted") << 9 << kCut.addDays(1) << "1250.5000" << 1;
    }
    void totalOwing()
    {
        QFETCH(int, tranType);
        QFETCH(QDate, day);
        QFETCH(QString, owing);
        QFETCH(int, listed);
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "0");
        e.supplier(5, QStringLiteral("Other"), "0", "0");
        e.row(100, 1, 4, tranType, day, "250.50", "40");
        e.row(101, 1, 5, 9, kToday, "99", "0");  // another supplier's
        const CreditorListing l = CreditorLedger::LoadCreditorTransactions(e.db(), 4, kToday);
        QVERIFY(l.hasBalanceRow);
        QCOMPARE(l.opening.toString(), QStringLiteral("1000.0000"));
        QCOMPARE(l.owing.toString(), owing);
        QCOMPARE(listing()->rowCount(), listed);
        // The totals alone (read without the grid) agree.
        const CreditorListing alone = CreditorLedger::totals(e.db(), 4, kToday);
        QCOMPARE(alone.owing, l.owing);
        QCOMPARE(alone.opening, l.opening);
    }

    // The worked example, several rows of one document, and the grid's columns.
    void listingExample()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "0");
        e.row(300, 1, 4, 21, kToday, "0", "300", 12);
        e.row(200, 1, 4, 9, kToday, "250.50", "0", 7);
        e.row(250, 1, 4, 18, kToday, "0", "40", 8);
        const CreditorListing l = CreditorLedger::LoadCreditorTransactions(e.db(), 4, kToday);
        QCOMPARE(l.owing.toString(), QStringLiteral("910.5000"));
        QSqlQueryModel* m = listing();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->data(m->index(0, 1)).toInt(), 200);  // transaction-number order
        QCOMPARE(m->data(m->index(2, 1)).toInt(), 300);
        QCOMPARE(m->data(m->index(2, 2)).toInt(), 12);
        QCOMPARE(m->data(m->index(2, 3)).toString(), QStringLiteral("SUPPLIER PAYMENT"));
        QCOMPARE(Money::fromVariant(m->data(m->index(0, 4))).toString(), QStringLiteral("250.5000"));
        QCOMPARE(Money::fromVariant(m->data(m->index(2, 5))).toString(), QStringLiteral("300.0000"));
        QCOMPARE(m->data(m->index(0, 0)).toDate(), kToday);
    }

    // A supplier without a balance row lists nothing and owes nothing; without
    // an ageing day the cut-off is the last day of the year before.
    void noBalanceRowAndNoAgeingDay()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), nullptr);
        e.row(100, 1, 4, 9, kToday, "250", "0");
        CreditorListing l = CreditorLedger::LoadCreditorTransactions(e.db(), 4, kToday);
        QVERIFY(!l.hasBalanceRow);
        QCOMPARE(l.opening, Money());
        QCOMPARE(l.owing, Money());
        QCOMPARE(listing()->rowCount(), 0);

        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = NULL"));
        QCOMPARE(CreditorLedger::cutOff(e.db(), kToday), QDate(2025, 12, 31));
        e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        QCOMPARE(CreditorLedger::cutOff(e.db(), kToday), QDate(2025, 12, 31));
    }

    // The payment's checks, in order; each refusal writes nothing.
    void paymentRefusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("paymentType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::newRow("not numeric, before the empty code") << "abc" << "" << true << "Amount paid must be numeric" << int(MsgIcon::Warning);
        QTest::newRow("zero") << "0" << "4" << true << "Amount paid must be greater than zero" << int(MsgIcon::Warning);
        QTest::newRow("zero with decimals") << "0.00" << "4" << true << "Amount paid must be greater than zero" << int(MsgIcon::Warning);
        QTest::newRow("negative") << "-5" << "4" << true << "Amount paid must be greater than zero" << int(MsgIcon::Warning);
        QTest::newRow("no supplier") << "10" << "" << true << "Select Creditor" << int(MsgIcon::Warning);
        QTest::newRow("a pattern, not a code") << "10" << "%" << true << "Supplier not found" << int(MsgIcon::Information);
        QTest::newRow("code with a wildcard") << "10" << "4_" << true << "Supplier not found" << int(MsgIcon::Information);
        QTest::newRow("unknown supplier") << "10" << "99" << true << "Supplier not found" << int(MsgIcon::Information);
        QTest::newRow("supplier without balance row") << "10" << "6" << true << "Supplier not found" << int(MsgIcon::Information);
        QTest::newRow("no supplier-payment type") << "10" << "4" << false << "Transaction Type Not Found" << int(MsgIcon::Warning);
    }
    void paymentRefusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, code);
        QFETCH(bool, paymentType);
        QFETCH(QString, text);
        QFETCH(int, icon);
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"));
        e.supplier(6, QStringLiteral("No Balance"), nullptr);
        e.paymentSetup();
        if (!paymentType) e.db().execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = 11 WHERE CATEGORYID = 7"));
        const QString before = e.state();
        const std::optional<Refusal> r = CreditorPayments::SavePayment(e.db(), PaymentForm{amount, code}, CreditorEnv::clerk());
        QVERIFY(r);
        QCOMPARE(e.messages().texts(), QStringList{text});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Creditor Payments")});
        QCOMPARE(int(e.messages().boxes.first().icon), icon);
        QCOMPARE(e.state(), before);
    }

    // A payment: the balance lowered, the money line, the numbers, the
    // journal as the type's setup gives it.
    void paymentStored()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.paymentSetup();
        const qint64 transNo = e.counter("NEXTTRANSACTIONNO");
        const qint64 paymentNo = e.counter("NEXTPAYMENTNO");
        const qint64 journalNo = e.counter("NEXTJOURNALID");
        QVERIFY(!CreditorPayments::SavePayment(e.db(), PaymentForm{QStringLiteral("1,250.5"), QStringLiteral(" 4 ")}, CreditorEnv::clerk()));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Payment Accepted")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Creditor Payment")});
        QCOMPARE(e.balance(4).toString(), QStringLiteral("-250.5000"));
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), transNo + 1);
        QCOMPARE(e.counter("NEXTPAYMENTNO"), paymentNo + 1);
        QCOMPARE(e.counter("NEXTJOURNALID"), journalNo + 1);
        const auto r = e.db().firstRow(QStringLiteral("SELECT BRANCHNO, DOCNO, ACCOUNTID, PRODUCTCODE, PACKSIZE, TRANTYPE, TENDER_TYPE, "
                                                      "SUPPLIERCODE, QUANTITY, LINETOTAL, ACC_PAYMENT, TILLNO, TRANSNO, TRANSLINENO, USERID, "
                                                      "TIMETRANS FROM TRANSACTIONS"));
        QVERIFY(r);
        QCOMPARE(r->value(0).toString(), QStringLiteral("3"));
        QCOMPARE(r->value(1).toLongLong(), paymentNo);
        QCOMPARE(r->value(2).toInt(), 0);
        QCOMPARE(r->value(3).toInt(), 7);
        QCOMPARE(Money::fromVariant(r->value(4)), Money(1));
        QCOMPARE(r->value(5).toInt(), 21);
        QCOMPARE(r->value(6).toInt(), 0);
        QCOMPARE(r->value(7).toInt(), 4);
        QCOMPARE(Money::fromVariant(r->value(8)), Money());
        QCOMPARE(Money::fromVariant(r->value(9)), Money());
        QCOMPARE(Money::fromVariant(r->value(10)).toString(), QStringLiteral("1250.5000"));
        QCOMPARE(r->value(11).toInt(), 2);
        QCOMPARE(r->value(12).toLongLong(), transNo);
        QCOMPARE(r->value(13).toInt(), 1);
        QCOMPARE(r->value(14).toInt(), 7);
        QCOMPARE(r->value(15).toDate(), kToday);
        QSqlQuery gl = e.db().exec(QStringLiteral("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, TRANSNO, JOURNALID FROM ACC_GLTRANSACTIONS "
                                                  "ORDER BY JOURNAL_LINENO"));
        QStringList rows;
        while (gl.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(gl.value(0).toString(), Money::fromVariant(gl.value(1)).toString(),
                                                           Money::fromVariant(gl.value(2)).toString(), gl.value(3).toString(),
                                                           gl.value(4).toString(), QString::number(gl.value(6).toLongLong() == journalNo));
        const QString ref = QStringLiteral("Creditor Payment -") + QString::number(transNo);
        QCOMPARE(rows, (QStringList{QStringLiteral("51 1250.5000 0.0000 %1 Creditor Payment 1").arg(ref),
                                    QStringLiteral("52 0.0000 1250.5000 %1 Creditor Payment 1").arg(ref)}));
    }

    // The payment type: 21 while it has category 7, else the lowest of category 7.
    void paymentType()
    {
        CreditorEnv e;
        QCOMPARE(CreditorPayments::paymentType(e.db()), std::optional<int>(21));
        e.db().execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = 7 WHERE TRANTYPE = 5"));
        QCOMPARE(CreditorPayments::paymentType(e.db()), std::optional<int>(21));
        e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID) VALUES (60, 'LATE', 'System', 7)"));
        e.db().execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = 11 WHERE TRANTYPE = 21"));
        QCOMPARE(CreditorPayments::paymentType(e.db()), std::optional<int>(5));
    }

    // A failure after the journal (the money line cannot be written) leaves
    // nothing: no balance change, no journal, no numbers taken.
    void failureAfterJournalRollsBack()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.paymentSetup();
        const QString before = e.state();
        e.db().execute(QStringLiteral("ALTER TABLE TRANSACTIONS RENAME TO TRANSACTIONS_AWAY"));
        QVERIFY_THROWS_EXCEPTION(AppError, CreditorPayments::store(e.db(), PaymentInput{Money(100), 4}, CreditorEnv::clerk(), Clock::now()));
        e.db().execute(QStringLiteral("ALTER TABLE TRANSACTIONS_AWAY RENAME TO TRANSACTIONS"));
        QCOMPARE(e.state(), before);
        QCOMPARE(e.db().transactionDepth(), 0);
    }

    // The journal's checks in order; a refusal writes nothing (counters included).
    void journalRefusals_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("not numeric") << "abc" << "" << "" << "Amount paid must be numeric" << "Creditor Journals";
        QTest::newRow("zero") << "0" << "4" << "x" << "Amount must be greater than zero" << "Creditor Journals";
        QTest::newRow("negative") << "-5" << "4" << "x" << "Amount must be greater than zero" << "Creditor Journals";
        QTest::newRow("no supplier") << "10" << "" << "x" << "Select Creditor" << "Creditor Journals";
        QTest::newRow("code not a number") << "10" << "4'" << "x" << "Supplier not found" << "Creditor Journals";
        QTest::newRow("no balance row, before the type") << "10" << "6" << "nothing like it" << "Supplier not found" << "Creditor Journals";
        QTest::newRow("type not found") << "10" << "4" << "nothing like it" << "Transaction Type Not Found" << "Journal Capture Error";
        QTest::newRow("empty type") << "10" << "4" << "" << "Transaction Type Not Found" << "Journal Capture Error";
    }
    void journalRefusals()
    {
        QFETCH(QString, amount);
        QFETCH(QString, code);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, title);
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"));
        e.supplier(6, QStringLiteral("No Balance"), nullptr);
        const QString before = e.state();
        QVERIFY(CreditorJournals::SaveJournal(e.db(), JournalForm{amount, code, type}, CreditorEnv::clerk()));
        QCOMPARE(e.messages().texts(), QStringList{text});
        QCOMPARE(e.messages().titles(), QStringList{title});
        QCOMPARE(e.state(), before);
    }

    // A journal by its type's category: its money line (the amount as a line
    // total for the goods received category, else as an amount paid); the
    // supplier's balance moved as the listings count the line; the type's
    // setup journal, and the supplier's own ledger account debited when what
    // it is owed goes down, credited when it goes up (a category no listing
    // counts moves neither the balance nor the own account).
    void journalStored_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("productCode");
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<QString>("ownRow");
        QTest::newRow("goods received: owed raised") << 3 << 5 << "100.0000" << "0.0000" << "1.0000" << "600.0000" << "CR 100.00";
        QTest::newRow("purchase return: owed lowered") << 4 << 6 << "0.0000" << "100.0000" << "0.0000" << "400.0000" << "DR 100.00";
        QTest::newRow("supplier payment: owed lowered") << 7 << 6 << "0.0000" << "100.0000" << "0.0000" << "400.0000" << "DR 100.00";
        QTest::newRow("category 11: nothing owed moves") << 11 << 6 << "0.0000" << "100.0000" << "0.0000" << "500.0000" << "";
    }
    void journalStored()
    {
        QFETCH(int, category);
        QFETCH(int, productCode);
        QFETCH(QString, lineTotal);
        QFETCH(QString, payment);
        QFETCH(QString, quantity);
        QFETCH(QString, balance);
        QFETCH(QString, ownRow);
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "500");
        e.db().execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = 4"), {e.account(60, "2100", "004")});
        e.account(61, QStringLiteral("4200"), QStringLiteral("001"));
        e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE) VALUES (34, 61, 5, ?)"),
                       {category == 3 ? QStringLiteral("DR") : QStringLiteral("CR")});
        e.db().execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = ? WHERE TRANTYPE = 34"), {category});
        QCOMPARE(CreditorJournals::LoadJournalTypes(e.db()),
                 (QStringList{QStringLiteral("CREDITOR DEBIT JOURNAL"), QStringLiteral("CREDITOR CREDIT JOURNAL")}));
        const qint64 transNo = e.counter("NEXTTRANSACTIONNO");
        const qint64 docNo = e.counter("NEXTPURCHASENO");
        QVERIFY(!CreditorJournals::SaveJournal(e.db(), JournalForm{QStringLiteral("100"), QStringLiteral("4"), QStringLiteral("creditor debit%")},
                                               CreditorEnv::clerk()));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Journal Saved")});
        QCOMPARE(e.balance(4).toString(), balance);
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), transNo + 1);
        QCOMPARE(e.counter("NEXTPURCHASENO"), docNo + 1);
        const auto r = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, LINETOTAL, COSTPRICE, SELLINGPRICE, PRICEB4TAX, ACC_PAYMENT, QUANTITY, "
                                                      "TRANTYPE, DOCNO, TRANSNO, SUPPLIERCODE, DISCOUNTAMOUNT FROM TRANSACTIONS"));
        QVERIFY(r);
        QCOMPARE(r->value(0).toInt(), productCode);
        for (int c : {1, 2, 3, 4}) QCOMPARE(Money::fromVariant(r->value(c)).toString(), lineTotal);
        QCOMPARE(Money::fromVariant(r->value(5)).toString(), payment);
        QCOMPARE(Money::fromVariant(r->value(6)).toString(), quantity);
        QCOMPARE(r->value(7).toInt(), 34);
        QCOMPARE(r->value(8).toLongLong(), docNo);
        QCOMPARE(r->value(9).toLongLong(), transNo);
        QCOMPARE(r->value(10).toInt(), 4);
        QCOMPARE(Money::fromVariant(r->value(11)), Money());
        // The ledger: the setup's row (line 2 of the type's journal), then the
        // supplier's own row (line 1 of a journal of its own), both under
        // the journal's reference.
        QStringList rows;
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT ACCOUNTID, JOURNAL_LINENO, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, TRANSNO, BRANCHNO "
                                                 "FROM ACC_GLTRANSACTIONS ORDER BY JOURNALID, JOURNAL_LINENO"));
        while (q.next()) {
            const Money dr = Money::fromVariant(q.value(2)), cr = Money::fromVariant(q.value(3));
            rows << QStringLiteral("%1/%2 %3 %4").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(dr.isZero() ? "CR" : "DR",
                                                                                                    (dr.isZero() ? cr : dr).toString(2));
            QCOMPARE(q.value(4).toString(), QStringLiteral("Creditor Journal -%1").arg(transNo));
            QCOMPARE(q.value(5).toString(), QStringLiteral("Creditor Journal"));
            QCOMPARE(q.value(6).toLongLong(), transNo);
            QCOMPARE(q.value(7).toInt(), 3);
        }
        QStringList expected{QStringLiteral("61/2 %1 100.00").arg(category == 3 ? "DR" : "CR")};
        if (!ownRow.isEmpty()) expected << QStringLiteral("60/1 ") + ownRow;
        QCOMPARE(rows, expected);
        // Creditor Management works out the same balance from the documents.
        QCOMPARE(CreditorLedger::totals(e.db(), 4, kToday).owing, e.balance(4) - Money(500));
    }

    // The journal types as installed: a debit journal lowers the supplier's
    // balance and total owing by its amount, a credit journal raises them,
    // both are listed.
    void installedJournalTypesMoveTheTotal()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "1000", "1000");
        const CreditorListing before = CreditorLedger::LoadCreditorTransactions(e.db(), 4, kToday);
        QCOMPARE(before.owing.toString(), QStringLiteral("1000.0000"));
        QCOMPARE(listing()->rowCount(), 0);
        for (const auto& [amount, type] : {std::pair{"100", "CREDITOR DEBIT JOURNAL"}, std::pair{"30", "CREDITOR CREDIT JOURNAL"}})
            QVERIFY(!CreditorJournals::SaveJournal(e.db(), JournalForm{QString::fromLatin1(amount), QStringLiteral("4"), QString::fromLatin1(type)},
                                                   CreditorEnv::clerk()));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANTYPE = 34 AND PRODUCTCODE = 6 AND ACC_PAYMENT = 100")), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANTYPE = 35 AND PRODUCTCODE = 5 AND LINETOTAL = 30")), 1);
        const CreditorListing after = CreditorLedger::LoadCreditorTransactions(e.db(), 4, kToday);
        QCOMPARE(after.opening.toString(), QStringLiteral("1000.0000"));
        QCOMPARE(after.owing.toString(), QStringLiteral("930.0000"));
        QSqlQueryModel* m = listing();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->data(m->index(0, 3)).toString(), QStringLiteral("CREDITOR DEBIT JOURNAL"));
        QCOMPARE(m->data(m->index(1, 3)).toString(), QStringLiteral("CREDITOR CREDIT JOURNAL"));
        QCOMPARE(e.balance(4).toString(), QStringLiteral("930.0000"));
    }

    // A payment moved: every row to the other supplier, its amount back on
    // the old balance and off the new one. Another document's rows move
    // whole, with their other columns, and what they count in a balance
    // (goods received: their line totals) moves with them.
    void transfer()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.supplier(9, QStringLiteral("Beta"), "0", "500");
        e.row(300, 1, 4, 21, kToday, "0", "300");
        auto r = CreditorLedger::transferDocument(e.db(), 300, 4, 9);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 1);
        QCOMPARE(std::get<LedgerCorrection>(r).amount, Money(300));
        QCOMPARE(e.balance(4), Money(1300));
        QCOMPARE(e.balance(9), Money(200));
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 300")), 9);

        e.row(200, 1, 9, 9, kToday, "40", "0", 77);
        e.row(200, 2, 9, 9, kToday, "60", "0", 77);
        r = CreditorLedger::transferDocument(e.db(), 200, 9, 4);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 2);
        QCOMPARE(std::get<LedgerCorrection>(r).amount, Money(-100));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = 200 AND SUPPLIERCODE = 4 AND DOCNO = 77 "
                                        "AND TRANTYPE = 9 AND QUANTITY = 3")),
                 2);
        QCOMPARE(e.balance(4), Money(1400));
        QCOMPARE(e.balance(9), Money(100));

        // A document no longer on the source moves nothing.
        r = CreditorLedger::transferDocument(e.db(), 300, 4, 9);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 0);
        QCOMPARE(e.balance(9), Money(100));

        // An amount to move and a supplier without a balance row: refused, nothing written.
        e.supplier(11, QStringLiteral("No Balance"), nullptr);
        const QString before = e.state();
        r = CreditorLedger::transferDocument(e.db(), 300, 9, 11);
        QVERIFY(std::holds_alternative<Refusal>(r));
        QCOMPARE(e.state(), before);
        QCOMPARE(e.count(QStringLiteral("SELECT SUPPLIERCODE FROM TRANSACTIONS WHERE TRANSNO = 300")), 9);
    }

    // Every kind of supplier document moved to another supplier, as its
    // writer saves it: what its rows add to what a supplier is owed comes
    // off the source's balance and onto the target's, and the same amount
    // off the source's own ledger account (debited) and onto the target's
    // (credited) in a journal of its own, dated today. Afterwards the stored
    // balance, the listing's total owing and the totals agree on both
    // suppliers and the trial balance is nothing; the source, owing nothing
    // and named by no document, is deleted, the target is not.
    void transferMovesTheWholeDebt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("owed");
        QTest::newRow("goods received") << "goods received" << "120";
        QTest::newRow("purchase return") << "purchase return" << "-35";
        QTest::newRow("supplier payment") << "supplier payment" << "-250";
        QTest::newRow("creditor debit journal") << "CREDITOR DEBIT JOURNAL" << "-100";
        QTest::newRow("creditor credit journal") << "CREDITOR CREDIT JOURNAL" << "75";
    }
    void transferMovesTheWholeDebt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, owed);
        const Money debt = *Money::parse(owed);
        CreditorEnv e;
        DbConnection& db = e.db();
        e.paymentSetup();
        e.supplier(4, QStringLiteral("Acme"));
        e.supplier(9, QStringLiteral("Beta"));
        e.db().execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = 4"), {e.account(60, "2100", "004")});
        e.db().execute(QStringLiteral("UPDATE SUPPLIERS SET GLACCOUNTID = ? WHERE SUPPLIERCODE = 9"), {e.account(61, "2100", "009")});
        qint64 transNo = 500;
        if (kind == QLatin1String("supplier payment")) {
            transNo = std::get<PaymentStored>(CreditorPayments::store(db, PaymentInput{Money(250), 4}, CreditorEnv::clerk(), Clock::now())).transNo;
        } else if (kind.startsWith(QLatin1String("CREDITOR"))) {
            transNo = std::get<JournalStored>(CreditorJournals::store(db, JournalInput{debt.isNegative() ? Money() - debt : debt, 4, kind},
                                                                      CreditorEnv::clerk(), Clock::now()))
                          .transNo;
        } else {
            // The stock documents' lines, as their poster writes them, with the balance they move.
            const bool received = kind == QLatin1String("goods received");
            e.row(transNo, 1, 4, received ? 9 : 18, kToday, received ? "100" : "0", received ? "0" : "20");
            e.row(transNo, 2, 4, received ? 9 : 18, kToday, received ? "20" : "0", received ? "0" : "15");
            QVERIFY(catalogue::changeCreditorBalance(db, 4, debt));
        }
        // A supplier's own account is a liability: what it is owed is its credits less debits.
        const auto ledgerOwed = [&](int account) {
            const QVariant v = db.scalar(QStringLiteral("SELECT SUM(CR_AMOUNT) - SUM(DR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {account});
            return v.isNull() ? Money() : Money::fromVariant(v);
        };
        owes(e, 4, debt);
        const Money sourceLedger = ledgerOwed(60), targetLedger = ledgerOwed(61);
        const qint64 journal = e.counter("NEXTJOURNALID");

        const auto r = CreditorLedger::transferDocument(db, transNo, 4, 9);
        QCOMPARE(std::get<LedgerCorrection>(r).amount, Money() - debt);
        owes(e, 4, Money());
        owes(e, 9, debt);
        QCOMPARE(ledgerOwed(60), sourceLedger - debt);
        QCOMPARE(ledgerOwed(61), targetLedger + debt);
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS"))), Money());
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ? AND TRANSNO = ? AND TRANSDATE = ? "
                                        "AND REF = ?"),
                         {journal, transNo, kToday, QStringLiteral("Creditor Transfer-%1").arg(transNo)}),
                 2);

        QCOMPARE(catalogue::Suppliers::deleteSupplier(db, 9), catalogue::Suppliers::DeleteResult::Refused);
        QCOMPARE(catalogue::Suppliers::deleteSupplier(db, 4), catalogue::Suppliers::DeleteResult::Deleted);
    }

    // A payment deleted: its rows gone, its amount back on the balance, and
    // its journal reversed, so every account's movement is 0 again. Goods
    // received are refused; a second deletion finds nothing.
    void deletion()
    {
        CreditorEnv e;
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.paymentSetup();
        const auto stored = CreditorPayments::store(e.db(), PaymentInput{Money(250), 4}, CreditorEnv::clerk(), Clock::now());
        const PaymentStored p = std::get<PaymentStored>(stored);
        QCOMPARE(e.balance(4), Money(750));
        e.row(200, 1, 4, 9, kToday, "40", "0");

        const QString before = e.state();
        auto r = CreditorLedger::deletePayment(e.db(), 200, 4, kToday);
        QVERIFY(std::holds_alternative<Refusal>(r));
        QCOMPARE(std::get<Refusal>(r).text, QStringLiteral("You cannot delete purchases and supplier returns"));
        QCOMPARE(e.state(), before);

        const qint64 journal = e.counter("NEXTJOURNALID");
        r = CreditorLedger::deletePayment(e.db(), p.transNo, 4, kToday);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 1);
        QCOMPARE(e.balance(4), Money(1000));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?"), {p.transNo}), 0);
        QCOMPARE(e.counter("NEXTJOURNALID"), journal + 1);
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT ACCOUNTID, SUM(DR_AMOUNT), SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS GROUP BY ACCOUNTID "
                                                 "ORDER BY ACCOUNTID"));
        int accounts = 0;
        while (q.next()) {
            ++accounts;
            QCOMPARE(Money::fromVariant(q.value(1)), Money(250));
            QCOMPARE(Money::fromVariant(q.value(2)), Money(250));
        }
        QCOMPARE(accounts, 2);
        const auto rev = e.db().firstRow(QStringLiteral("SELECT PERIODID, TRANSNO, TRANSDATE FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?"), {journal});
        QVERIFY(rev);
        QCOMPARE(rev->value(0).toInt(), ledger::GetAccPeriodID(e.db(), kToday));
        QCOMPARE(rev->value(1).toLongLong(), p.transNo);

        const QString after = e.state();
        r = CreditorLedger::deletePayment(e.db(), p.transNo, 4, kToday);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 0);
        QCOMPARE(e.state(), after);
    }

    // At the central branch (3 here), branch 7's supplier payment of 90.00,
    // which its file brought under its own number (both ends number from
    // 1), stands beside the central's payment of 250.00 to Acme. The
    // listing shows both; its row of the branch's payment is refused in
    // words, the central's is not. Deleting the central's payment, or moving
    // it to Beta, takes the central's alone: 250.00 comes back on Acme's
    // balance (not 340.00) and its journal is reversed, or 250.00 moves; the
    // branch's row stays on Acme as it arrived.
    void aBranchsPaymentOfTheSameNumberStays_data()
    {
        QTest::addColumn<bool>("deletion");
        QTest::newRow("deleted") << true;
        QTest::newRow("moved to Beta") << false;
    }
    void aBranchsPaymentOfTheSameNumberStays()
    {
        QFETCH(bool, deletion);
        CreditorEnv e;
        DbConnection& db = e.db();
        e.supplier(4, QStringLiteral("Acme"), "0", "1000");
        e.supplier(9, QStringLiteral("Beta"), "0", "500");
        e.paymentSetup();
        const auto stored = CreditorPayments::store(db, PaymentInput{Money(250), 4}, CreditorEnv::clerk(), Clock::now());
        const PaymentStored p = std::get<PaymentStored>(stored);
        QCOMPARE(e.balance(4), Money(750));
        pos::DocumentRow branch;
        branch.branchNo = QStringLiteral("7");
        branch.transNo = p.transNo;
        branch.transLineNo = 1;
        branch.productCode = 12;
        branch.packSize = Quantity(1);
        branch.supplierCode = 4;
        branch.tranType = 21;
        branch.accPayment = Money(90);
        branch.timeTrans = kToday;
        pos::saveReceivedDocumentRow(db, branch);

        const CreditorListing listed = CreditorLedger::LoadCreditorTransactions(db, 4, kToday);
        const QSqlQueryModel* rs = DataEnvironment::instance().recordset(QString::fromLatin1(kCreditorBalanceCommand));
        QCOMPARE(rs->rowCount(), 2);
        for (int row = 0; row < rs->rowCount(); ++row) {
            QCOMPARE(rs->data(rs->index(row, 1)).toLongLong(), p.transNo);
            const QVariant branchNo = rs->data(rs->index(row, kListingBranchColumn));
            const auto refusal = CreditorLedger::branchDocumentRefusal(p.transNo, branchNo);
            if (branchNo.toString() == QLatin1String("7")) {
                QVERIFY(refusal);
                QCOMPARE(refusal->text, QStringLiteral("Transaction %1 is branch 7's, taken in from its file: it stays as branch 7 saved "
                                                       "it. To correct the supplier's account here, use Creditor Journals")
                                            .arg(p.transNo));
                QCOMPARE(refusal->title, QStringLiteral("Creditor Management"));
            } else {
                QVERIFY(!refusal);
            }
        }
        QCOMPARE(listed.owing, Money(-340));

        const qint64 journal = e.counter("NEXTJOURNALID");
        const auto r = deletion ? CreditorLedger::deletePayment(db, p.transNo, 4, kToday)
                                : CreditorLedger::transferDocument(db, p.transNo, 4, 9);
        QCOMPARE(std::get<LedgerCorrection>(r).rows, 1);
        QCOMPARE(std::get<LedgerCorrection>(r).amount, Money(250));
        QCOMPARE(e.balance(4), Money(1000));
        QCOMPARE(e.balance(9), deletion ? Money(500) : Money(250));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND BRANCHNO = '7' AND SUPPLIERCODE = 4 "
                                        "AND ACC_PAYMENT = 90"),
                         {p.transNo}),
                 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?"), {p.transNo}), deletion ? 1 : 2);
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE JOURNALID = ?"), {journal})),
                 Money(250));
        QCOMPARE(Money::fromVariant(db.scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS"))), Money());
    }
};

}  // namespace tst_creditors

QM_TEST_GUILESS_MAIN(tst_creditors::TstCreditors)
#include "tst_creditors.moc"
