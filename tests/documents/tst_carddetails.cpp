// The card block: cutting the values out of the card terminal's and the bank
// interface's texts, the terminal id of a tender, and the card number kept
// and printed only with its last four digits.
#include "documents/carddetails.h"
#include "testsupport.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QtTest>

namespace tst_carddetails {

using namespace qm;
using namespace qm::documents;

// Holds the six outputs of one parse. Each starts with a marker that no test text contains, so a
// field still showing "?r" was never written, while an empty one was written as empty. The
// expected lists below depend on that difference.
struct Parsed {
    QString accountType = QStringLiteral("?a");
    QString cardNumber = QStringLiteral("?c");
    QString merchant = QStringLiteral("?m");
    QString reference = QStringLiteral("?r");
    QString amount = QStringLiteral("?x");
    QString retrieval = QStringLiteral("?t");
};

// Hands the markers over as the parser's in-and-out arguments and returns what became of them. The
// order of the arguments is the order of the expected lists.
Parsed parse(const QString& request, const QString& response)
{
    Parsed p;
    ParseEftResponse(request, response, p.accountType, p.cardNumber, p.merchant, p.reference, p.amount, p.retrieval);
    return p;
}

class TstCardDetails : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;

private Q_SLOTS:
    // Runs before every data row, so the message boxes counted in a test come from that row alone.
    void init() { m_env = std::make_unique<test::TestEnv>(); }
    void cleanup() { m_env.reset(); }

    void parsing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QStringList>("expected");  // account type, card, merchant, reference, amount, retrieval
        // The amount is a whole number of cents: 1250 is expected back as 12.50. transactionId
        // supplies the reference.
        const QString termReq = QStringLiteral("choice=3#terminalId=T9#transactionId=57#transactionAmount=1250#init=0#CurrencyCode=840");
        // The two sides treat a missing key differently. Values from the answer become empty,
        // whereas reference and amount, which come from the request, keep what the caller passed.
        QTest::newRow("no keys: answer values empty, request values kept")
            << "" << "nothing here" << QStringList{"", "", "", "?r", "?x", ""};
        // The account type is cut at the next blank and so keeps its closing quote, "VISA'". The
        // card number, merchant and retrieval number lose theirs.
        QTest::newRow("card terminal, quoted values")
            << termReq << "CardProductName='VISA' CardNumber='1234' MerchantId='M1' RetrievalRefNr='9' done"
            << QStringList{"VISA'", "1234", "M1", "57", "12.50", "9"};
        QTest::newRow("key in lower case is not found")
            << "" << "cardnumber='1234' " << QStringList{"", "", "", "?r", "?x", ""};
        // The cut falls on the blank inside the quotes, so DEBIT and the closing quote are both
        // left behind.
        QTest::newRow("account type cut at its blank")
            << "" << "CardProductName='VISA DEBIT' x" << QStringList{"VISA", "", "", "?r", "?x", ""};
        // Here the currency fills the account type, ref the merchant and rrn the retrieval number;
        // TransRef and saleAmount come from the request.
        QTest::newRow("bank interface")
            << "{\"saleAmount\":\"1250\",\"TransRef\":\"57\",\"cashBack\":\"0\"}"
            << "{\"Currency\":\"USD\",\"pan\":\"1234\",\"ref\":\"R7\",\"rrn\":\"88\"}"
            << QStringList{"USD", "1234", "R7", "57", "12.50", "88"};
        // "baseCurrency" counts as a hit because it ends in the text searched for. The search is
        // thus for text, not for a whole member name, and X is taken before Y is seen.
        QTest::newRow("first occurrence of the member wins")
            << "" << "{\"baseCurrency\":\"X\",\"Currency\":\"Y\"}" << QStringList{"X", "", "", "?r", "?x", ""};
        // Fewer than three digits are filled up with zeros: 5 cents give 0.05.
        QTest::newRow("small amount") << "transactionAmount=5#" << "" << QStringList{"", "", "", "?r", "0.05", ""};
        QTest::newRow("thousands grouped") << "transactionAmount=123456789#" << "" << QStringList{"", "", "", "?r", "1,234,567.89", ""};
        QTest::newRow("a full card number from the terminal is masked")
            << "" << "CardNumber='4111111111111111' " << QStringList{"", "************1111", "", "?r", "?x", ""};
        // The X characters are not turned into asterisks, unlike the digits in the row above.
        QTest::newRow("a masked card number stays")
            << "" << "{\"pan\":\"XXXXXXXXXXXX4242\"}" << QStringList{"", "XXXXXXXXXXXX4242", "", "?r", "?x", ""};
    }
    void parsing()
    {
        QFETCH(QString, request);
        QFETCH(QString, response);
        QFETCH(QStringList, expected);
        const Parsed p = parse(request, response);
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE((QStringList{p.accountType, p.cardNumber, p.merchant, p.reference, p.amount, p.retrieval}), expected);
        // A key that is absent is a normal case and must not raise a box.
        QVERIFY(m_env->messages().boxes.isEmpty());
    }

    // A text that cannot be cut stops at that value: earlier values are set,
    // later ones stay as passed, and the standard box (two blanks) shows.
    void failures_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("response");
        QTest::addColumn<QStringList>("expected");
        // The reference is already 57 while the answer's fields still hold their markers, which
        // shows that the request is read before the answer.
        QTest::newRow("amount not a number") << "transactionId=57#transactionAmount=12a#" << "CardNumber='1' "
                                             << QStringList{"?a", "?c", "?m", "57", "?x", "?t"};
        QTest::newRow("request key without #") << "transactionId=57" << "" << QStringList{"?a", "?c", "?m", "?r", "?x", "?t"};
        // The account type ends at the blank and is set; the card number has no blank after it, so
        // the parse stops there.
        QTest::newRow("answer key without a blank") << "" << "CardProductName='V' CardNumber='1234'"
                                                    << QStringList{"V'", "?c", "?m", "?r", "?x", "?t"};
        // The account type ends up empty here, not at its marker, although its value could not be
        // cut.
        QTest::newRow("member without closing quote") << "" << "{\"Currency\":\"USD" << QStringList{"", "?c", "?m", "?r", "?x", "?t"};
    }
    void failures()
    {
        QFETCH(QString, request);
        QFETCH(QString, response);
        QFETCH(QStringList, expected);
        const Parsed p = parse(request, response);
        QCOMPARE((QStringList{p.accountType, p.cardNumber, p.merchant, p.reference, p.amount, p.retrieval}), expected);
        // Exactly one box: the first fault ends the parse, so no second value can report its own.
        QCOMPARE(m_env->messages().boxes.size(), 1);
        QCOMPARE(m_env->messages().titles().first(), QStringLiteral("Application Error"));
        QVERIFY(m_env->messages().texts().first().contains(QRegularExpression(QStringLiteral("^\\d+  \\S"))));
    }

    void masking_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("masked");
        // Sixteen digits become twelve asterisks and the last four digits. The rows below keep the
        // length and any blanks, and a number of four digits has nothing left to hide.
        QTest::newRow("full number") << "5105105105105100" << "************5100";
        QTest::newRow("grouped number keeps its blanks") << "5105 1051 0510 5100" << "**** **** **** 5100";
        QTest::newRow("first six and last four shown") << "510510******5100" << "************5100";
        QTest::newRow("already masked") << "************5100" << "************5100";
        QTest::newRow("four digits") << "5100" << "5100";
        QTest::newRow("empty") << "" << "";
    }
    void masking()
    {
        QFETCH(QString, number);
        QFETCH(QString, masked);
        QCOMPARE(MaskCardNumber(number), masked);
    }

    void terminalId()
    {
        // The lookup runs before the table is created, and a missing table has to give an empty id
        // without a box, as line by line does a tender with no row. Only the NULL id of tender 4
        // raises one.
        QCOMPARE(GetEftTerminalID(m_env->db(), 2), QString());  // no table yet
        m_env->db().execute(QStringLiteral("CREATE TABLE ELECTRONICFUNDS (TENDERTYPE INTEGER, TERMINALID VARCHAR(50), "
                                           "REQUESTMEDTHODID INTEGER)"));
        m_env->db().execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS VALUES (2, 'T0042', 1), (4, NULL, 3)"));
        QCOMPARE(GetEftTerminalID(m_env->db(), 2), QStringLiteral("T0042"));
        QCOMPARE(GetEftTerminalID(m_env->db(), 9), QString());
        QVERIFY(m_env->messages().boxes.isEmpty());
        QCOMPARE(GetEftTerminalID(m_env->db(), 4), QString());
        QCOMPARE(m_env->messages().texts(), QStringList{"94  Invalid use of Null"});
        // The whole block of a payment in hand.
        m_env->messages().clear();
        // The request has no amount and the answer only a card number, which is allowed. The blank
        // after the closing quote is needed, since a key without one fails the parse.
        const CardDetails c = cardDetailsOf(m_env->db(), {QStringLiteral("2"), QStringLiteral("transactionId=57#"),
                                                          QStringLiteral("CardNumber='4111111111111111' ")});
        QCOMPARE(c.terminalId, QStringLiteral("T0042"));
        QCOMPARE(c.reference, QStringLiteral("57"));
        QCOMPARE(c.cardNumber, QStringLiteral("************1111"));
        // Tender 2 has a terminal in the table, yet the block stays empty when both texts are
        // empty.
        QVERIFY(cardDetailsOf(m_env->db(), {QStringLiteral("2"), QString(), QString()}).terminalId.isEmpty());
    }
};

}  // namespace tst_carddetails

// The test class is declared in a .cpp, so the generated moc code has to be included after it;
// without that its meta-object would be undefined at link time.
QM_TEST_GUILESS_MAIN(tst_carddetails::TstCardDetails)
#include "tst_carddetails.moc"
