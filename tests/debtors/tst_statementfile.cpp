// The e-mailed statement page, compared byte for byte.
#include "debtors/statementfile.h"
#include "messagingfixture.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlRecord>
#include <QtTest>

namespace tst_statementfile {

using namespace qm;

// Writes statement pages to the test folder and compares them with expected text. The first test
// holds the whole page, built from the helpers below: this one pads with non-breaking spaces and
// tableLine makes one transaction row. The later tests look for single lines, the padding of
// amounts or an error. init builds a new database with products, a branch and account 7 before
// each test, and debtorRow reads that account as the row handed to the writer, so a test that
// alters the debtor must do so before calling it.
QString N(int k) { return QStringLiteral("&nbsp;").repeated(k); }

// The account must exist, since the result is dereferenced without a check. All columns are
// selected because the writer takes the debtor's details from this row.
QSqlRecord debtorRow(DbConnection& db, int id)
{
    return *db.firstRow(QStringLiteral("SELECT * FROM DEBTORS WHERE ACCOUNTID = ?"), {id});
}

// Callers pass cells already padded: 9 places for the number, 25 for the description and 11 for
// each amount. The text must equal the page byte for byte, so the entities around the description
// that lack a semicolon are part of what is expected.
QString tableLine(const QString& date, const QString& transNo, const QString& desc, const QString& charges, const QString& payments)
{
    return "<PRE>|" + date + "|&nbsp;" + transNo + "&nbsp|&nbsp" + desc + "&nbsp;|&nbsp;" + charges + "&nbsp;|&nbsp;" + payments
           + "&nbsp;|&nbsp;</PRE><PRE></PRE>";
}

class TstStatementFile : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<test::TestEnv>(dm::modules());
        dm::addTypes(env->db());
        // The product's name becomes the description of a statement line, so payments, interest
        // and discounts need products as well as sales do.
        dm::addProduct(env->db(), 2, "PAYMENT");
        dm::addProduct(env->db(), 1, "Interest Charge");
        dm::addProduct(env->db(), 4, "Debtor Discount");
        dm::addProduct(env->db(), 12, "Aspirin 100mg");
        // Thirty characters, five more than the description column holds; the expected page shows
        // it cut after the Y.
        dm::addProduct(env->db(), 13, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
        // The ampersand checks that the heading is escaped.
        dm::setBranch("Quill & Co");
        dm::addDebtor(env->db(), 7, "A007", "Smith");
    }
    void cleanup() { env.reset(); }

    void wholeDocumentByteForByte()
    {
        DbConnection& db = env->db();
        using dm::Txn;
        // The opening balance passed to the writer already stands for everything up to the cut-off
        // day, so this sale must neither be listed nor be added again.
        dm::addTxn(db, Txn{7, QDate(2024, 3, 31), dm::Sale, 1000, 12, "55"});                 // on the cut-off day
        // Charged 100 with 10 taken off: the line shows 100.00 under charges and 10.00 under
        // payments, and the balance rises by 90.
        dm::addTxn(db, Txn{7, QDate(2024, 4, 2), dm::Sale, 1001, 12, "100", "0", "10"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 5), dm::Return, 1002, 13, "0", "40"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 6), dm::Payment, 1003, 2, "0", "50"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 7), dm::Interest, 1005, 2, "9"});               // an adjustment: not listed
        dm::addTxn(db, Txn{7, QDate(2024, 4, 8), dm::InterestCharge, 1008, 1, "9"});
        dm::addTxn(db, Txn{7, QDate(2024, 4, 9), dm::DebtorDiscount, 1009, 4, "0", "2.5"});
        // The end date itself belongs to the statement; the sale of the following day does not.
        dm::addTxn(db, Txn{7, QDate(2024, 4, 30), dm::Sale, 1004, 12, "12.34"});
        dm::addTxn(db, Txn{7, QDate(2024, 5, 1), dm::Sale, 1006, 12, "77"});                 // after the end
        dm::addTxn(db, Txn{8, QDate(2024, 4, 3), dm::Sale, 1007, 12, "66"});                 // another account

        const QString path = env->file("Acc1.html");
        // After the opening balance come the cut-off day, the first and last day of the statement,
        // and the note printed at the foot. The forward line is dated with the first day, not the
        // cut-off day.
        debtors::WriteStatementFile(db, path, debtorRow(db, 7), dm::m("100"), QDate(2024, 3, 31), QDate(2024, 4, 1),
                                    QDate(2024, 4, 30), "Pay by <Friday>");

        const QStringList lines = {
            "<HTML>",
            "<HEAD><TITLE></TITLE></HEAD>",
            "<BODY>",
            "<PRE>" + N(20) + "Quill &amp; Co&nbsp;Statement</PRE><PRE></PRE>",
            "<PRE>&nbsp;</PRE><PRE></PRE>",
            "<PRE><SPAN></SPAN>ACCOUNT NUMBER:" + N(5) + "7</PRE><PRE></PRE>",
            "<PRE>TRANSACTIONS TO:" + N(4) + "30/04/24</PRE><PRE></PRE>",
            "<PRE>&nbsp;</PRE><PRE></PRE>",
            "<PRE>" + N(50) + "ADDRESS QUERIES TO</PRE><PRE></PRE>",
            "<PRE>Mr J Smith" + N(40) + "1 Market St</PRE><PRE></PRE>",
            "<PRE>2 Hill Rd" + N(41) + "Centre</PRE><PRE></PRE>",
            "<PRE>Westside" + N(42) + "Harbour</PRE><PRE></PRE>",
            "<PRE>Town</PRE><PRE></PRE>",
            "<PRE>" + QString(80, '_') + "</PRE>",
            "<PRE>|" + N(3) + "DATE" + N(3) + "|" + N(1) + "TRANS NO." + N(1) + "|" + N(12) + "DESCRIPTION" + N(4) + "|" + N(3)
                + "CHARGES" + N(3) + "|" + N(2) + "PAYMENTS" + N(3) + "|</PRE><PRE></PRE>",
            "<PRE>" + QString(68, '_') + "CREDITS" + QString(5, '_') + "</PRE>",
            tableLine("01/04/2024", N(9), "BALANCE FORWARD" + N(10), N(5) + "100.00", N(7) + "0.00"),
            // Every line that moves the balance, with what the history
            // shows: what it charged, and what was paid or taken off.
            tableLine("02/04/2024", "1001" + N(5), "Aspirin 100mg" + N(12), N(5) + "100.00", N(6) + "10.00"),
            tableLine("05/04/2024", "1002" + N(5), "ABCDEFGHIJKLMNOPQRSTUVWXY", N(7) + "0.00", N(6) + "40.00"),
            tableLine("06/04/2024", "1003" + N(5), "PAYMENT" + N(18), N(7) + "0.00", N(6) + "50.00"),
            tableLine("08/04/2024", "1008" + N(5), "Interest Charge" + N(10), N(7) + "9.00", N(7) + "0.00"),
            tableLine("09/04/2024", "1009" + N(5), "Debtor Discount" + N(10), N(7) + "0.00", N(7) + "2.50"),
            tableLine("30/04/2024", "1004" + N(5), "Aspirin 100mg" + N(12), N(6) + "12.34", N(7) + "0.00"),
            "<PRE>" + QString(80, '_') + "</PRE>",
            "<PRE>|" + N(2) + "INSTALMENT" + N(2) + "|" + N(3) + "ARREARS" + N(4) + "|" + N(3) + "CREDIT TO" + N(3) + "|" + N(3)
                + "ACCOUNT" + N(3) + "|" + N(1) + "MINIMUM NOW DUE" + N(2) + "|</PRE><PRE></PRE>",
            "<PRE>" + QString(35, '_') + "SPEND" + QString(10, '_') + "BALANCE" + QString(23, '_') + "</PRE>",
            // 100 + 90 - 40 - 50 + 9 - 2.50 + 12.34: what the account owes.
            "<PRE>|&nbsp;" + N(6) + "118.84&nbsp;|&nbsp;" + N(6) + "100.00&nbsp;|&nbsp;" + N(6) + "381.16&nbsp;|&nbsp;" + N(6)
                + "118.84&nbsp|&nbsp" + N(10) + "118.84&nbsp;|</PRE><PRE></PRE>",
            "<PRE>" + QString(80, '_') + "</PRE>",
            "</PRE><PRE></PRE>",
            "<PRE></PRE><PRE></PRE>",
            "<PRE></PRE><PRE></PRE>",
            "</PRE><PRE></PRE>",
            "<PRE>NOTE:</PRE><PRE></PRE>",
            "<PRE>Pay by &lt;Friday&gt;</PRE><PRE></PRE>",
            "<P></P></BODY></HTML>",
        };
        // Every line ends in CR LF, the last one too, so the join needs one more at the end.
        const QByteArray expected = (lines.join("\r\n") + "\r\n").toLatin1();
        const QByteArray actual = env->readFile("Acc1.html");
        // Comparing line by line first makes a failure name the first line that differs instead of
        // two whole pages.
        if (actual != expected) {
            const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
            for (int i = 0; i < std::min(a.size(), e.size()); ++i)
                QCOMPARE(QString::fromLatin1(a[i]), QString::fromLatin1(e[i]));
        }
        // Still needed after the loop, which stops at the shorter page and so would pass over
        // missing or extra lines at the end.
        QCOMPARE(actual, expected);
    }

    void creditBalanceSummary()
    {
        // No rows: only the balance-forward line; a credit opening balance.
        DbConnection& db = env->db();
        const QString path = env->file("Acc2.html");
        debtors::WriteStatementFile(db, path, debtorRow(db, 7), dm::m("-25.50"), QDate(2024, 3, 31), QDate(2024, 4, 1),
                                    QDate(2024, 4, 30), QString());
        const QString text = QString::fromLatin1(env->readFile("Acc2.html"));
        // An opening credit goes under payments with its minus sign, and charges show 0.00. A
        // debit opening, as in the test above, goes under charges instead.
        QVERIFY(text.contains(tableLine("01/04/2024", N(9), "BALANCE FORWARD" + N(10), N(7) + "0.00", N(5) + "-25.50")));
        // Credit to spend grows with the credit: 500 + 25.50 = 525.50, just as 500 - 118.84 gave
        // 381.16 on the full page. Instalment, arrears and minimum due stay at zero rather than
        // turn negative.
        QVERIFY(text.contains("<PRE>|&nbsp;" + N(8) + "0.00&nbsp;|&nbsp;" + N(8) + "0.00&nbsp;|&nbsp;" + N(6) + "525.50&nbsp;|&nbsp;"
                              + N(6) + "-25.50&nbsp|&nbsp" + N(12) + "0.00&nbsp;|</PRE><PRE></PRE>\r\n"));
        // Without a note its line stays on the page as an empty one.
        QVERIFY(text.contains("<PRE>NOTE:</PRE><PRE></PRE>\r\n<PRE></PRE><PRE></PRE>\r\n<P></P></BODY></HTML>\r\n"));
        QCOMPARE(text.count("BALANCE FORWARD"), 1);
    }

    void amountCell_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cap");
        QTest::addColumn<QString>("cell");
        // In each of these rows the padding is width + 1 less the length of the amount: 10 + 1 - 4
        // = 7 here, which just reaches the cap, and 10 + 1 - 6 = 5 for 123.45.
        QTest::newRow("zero capped") << "0" << 10 << 7 << N(7) + "0.00";
        QTest::newRow("credit") << "-25.5" << 10 << 7 << N(5) + "-25.50";
        QTest::newRow("hundreds") << "123.45" << 10 << 7 << N(5) + "123.45";
        QTest::newRow("summary credit") << "-12" << 11 << 8 << N(6) + "-12.00";
        QTest::newRow("millions") << "1234567.89" << 10 << 7 << N(1) + "1234567.89";
        // Eleven characters use up the whole cell, so no padding is left; the amount is printed in
        // full and not cut.
        QTest::newRow("no room") << "12345678.9" << 10 << 7 << "12345678.90";
        QTest::newRow("minimum due") << "5" << 15 << 12 << N(12) + "5.00";
    }
    void amountCell()
    {
        QFETCH(QString, amount);
        QFETCH(int, width);
        QFETCH(int, cap);
        QFETCH(QString, cell);
        QCOMPARE(debtors::statementAmountCell(*Money::parse(amount), width, cap), cell);
    }

    void nameLineWithoutFirstNameAndEscapedBranchStreet()
    {
        DbConnection& db = env->db();
        db.execute("UPDATE DEBTORS SET FIRSTNAME = '' WHERE ACCOUNTID = 7");
        // The euro sign cannot be written as a Latin-1 byte, so it is expected as a numeric
        // reference: U+20AC is 8364 in decimal. The angle brackets check the escaping of the
        // address.
        test::editSession([&](Session& edited) { edited.branch.street = QString::fromUtf8("<b>\xe2\x82\xac"); });
        debtors::WriteStatementFile(db, env->file("Acc3.html"), debtorRow(db, 7), Money(), QDate(2024, 3, 31), QDate(2024, 4, 1),
                                    QDate(2024, 4, 30), "x");
        const QString text = QString::fromLatin1(env->readFile("Acc3.html"));
        // Both blanks around the empty first name remain, hence two between title and surname.
        QVERIFY(text.contains("<PRE>Mr  Smith" + N(40) + "&lt;b&gt;&#8364;</PRE><PRE></PRE>\r\n"));
    }

    void missingTitleStopsTheStatement()
    {
        DbConnection& db = env->db();
        db.execute("UPDATE DEBTORS SET TITLE = NULL WHERE ACCOUNTID = 7");
        // The error must reach the caller. QFAIL is reached when nothing is thrown, and an
        // exception of a type other than AppError passes this handler and fails the test as well.
        try {
            debtors::WriteStatementFile(db, env->file("Acc4.html"), debtorRow(db, 7), Money(), QDate(2024, 3, 31), QDate(2024, 4, 1),
                                        QDate(2024, 4, 30), "x");
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QString("94"));
        }
    }

private:
    std::unique_ptr<test::TestEnv> env;
};

}  // namespace tst_statementfile

QM_TEST_GUILESS_MAIN(tst_statementfile::TstStatementFile)
#include "tst_statementfile.moc"
