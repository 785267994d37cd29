// Cash on delivery: the record's states and open list, the COD IN amount
// rules, Process (checks, part payments, foreign tenders, "COD RETURN",
// printing), the write-off, the slip's bytes and the fiscal slip, and two
// tills paying one delivery at once.
#include "core/counters.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"
#include "transactions/cashondelivery.h"
#include "cod/codpayment.h"
#include "codfixture.h"
#include "jobs.h"
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <QSet>
#include <QtTest>


namespace tst_cod {

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;
namespace cod = qm::test::cod;

// Dereferences the parse result unchecked, so the text must be a valid amount: fit for literals in
// the tests, not for input that may fail.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
Money mv(const QVariant& v) { return Money::fromVariant(v); }

using cod::kCodIn;
using cod::kToday;
using cod::seedCod;
using cod::tillValues;

// The test shop with the helpers the tests share. A test makes its own Env, adds deliveries,
// builds a form as the window would, runs the code, and then reads the tables, the message boxes
// and the print files back through it.
struct Env : cod::Shop {

    // The defaults give a fresh open delivery: nothing paid, nobody who wrote it off (0) and no
    // platform request (0).
    void delivery(qint64 no, const char* surname, const char* total, const char* paid = "0", int unpaidBy = 0, qint64 request = 0)
    {
        cod::addDelivery(db(), no, surname, total, paid, unpaidBy, request);
    }
    // The window's values for a payment of a delivery in a tender.
    CodPaymentForm form(qint64 no, const char* tender, const char* paying, const char* tendered)
    {
        // The form is filled from the database as it stands now, so a test that alters TRANTYPE
        // must do so before calling. A tender name without a row, such as COD RETURN, leaves
        // tenderType and rate at the form's defaults; codReturn relies on the type being 0.
        CodPaymentForm f;
        f.tender = QString::fromLatin1(tender);
        if (const auto t = findCodTender(db(), f.tender)) {
            f.tenderType = t->tranType;
            f.rate = t->rate;
        }
        f.codType = codPaymentType(db());
        f.paying = QString::fromLatin1(paying);
        f.tendered = QString::fromLatin1(tendered);
        // Number 0 stands for no delivery chosen and gives an empty text, not "0".
        f.transNo = no ? QString::number(no) : QString();
        return f;
    }
    Money paid(qint64 no) const { return mv(db().scalar(QStringLiteral("SELECT AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ?"), {no})); }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    // Everything a payment writes, to prove that a refusal wrote nothing.
    QList<qint64> footprint() const
    {
        // The sum of AMOUNTPAID must stay last: codReturn drops it with removeLast and compares
        // the rest. The counters are in the list because a refusal must not use up a transaction
        // or invoice number either.
        return {count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")),
                count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), Counters::peek(db(), QStringLiteral("NEXTTRANSACTIONNO")),
                Counters::peek(db(), QStringLiteral("NEXTSALESINVNO")),
                mv(db().scalar(QStringLiteral("SELECT SUM(AMOUNTPAID) FROM CODTRANS"))).units()};
    }
    // The tests take an empty result as nothing having been sent to the printer.
    QByteArray printed() const { return env->readFile(QStringLiteral("POS.prn")); }
};

// The authorisation dialog's answer, as security's check would give it.
void authorisation(bool granted, int authoriser)
{
    // The authoriser is named even when the answer is no, so the refused rows show that the code
    // goes by the answer and not by a name left behind.
    setCheckAuthorisation([granted, authoriser] {
        nameAuthoriser(authoriser, 0);
        return granted;
    });
}


// Qt Test runs the private slots in the order declared, and a slot with a _data partner once per
// row. The tests build an Env of their own, and the numbers they expect, such as 1000 for the
// first transaction, hold only because of that fresh start. payAsAnotherTill is the exception: it
// is the other end of twoTillsPayOneDelivery.
class tst_Cod : public QObject {
    Q_OBJECT
private slots:
    void states_data();
    void states();
    void openList();
    void amountRules_data();
    void amountRules();
    void tenderChoice_data();
    void tenderChoice();
    void refusals_data();
    void refusals();
    void thePostingTakesOnlyMoney();
    void partPayments();
    void theTenderRecordIsThePayments();
    void foreignTender();
    void typedNumberIsCapped();
    void codReturn_data();
    void codReturn();
    void goodsBackSettleTheDelivery_data();
    void goodsBackSettleTheDelivery();
    void markUnpaid_data();
    void markUnpaid();
    void textSlip();
    void slipFields_data();
    void slipFields();
    void fiscalSlip();
    void twoTillsPayOneDelivery();
    // A private slot like the others, so an ordinary run calls it too; without QM_COD_TILL in the
    // environment it skips itself.
    void payAsAnotherTill();
};

// The listed column is the total less what is paid, as in 100 - 40 = 60. An empty value means that
// the list has no row at all, not a row showing 0.
void tst_Cod::states_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<int>("unpaidBy");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("listed");  // the outstanding amount in the list; "" when not listed
    QTest::newRow("new: open at its full total") << "100" << "0" << 0 << int(CodState::Open) << "100";
    QTest::newRow("part paid: the rest outstanding") << "100" << "40" << 0 << int(CodState::Open) << "60";
    QTest::newRow("paid in full: settled") << "100" << "100" << 0 << int(CodState::Settled) << "";
    // 0 - 0 leaves nothing outstanding, so the delivery counts as settled though no payment was
    // made.
    QTest::newRow("total of nothing: settled from the start") << "0" << "0" << 0 << int(CodState::Settled) << "";
    // 60 is still unpaid here, yet a user number in unpaidBy outranks the amounts.
    QTest::newRow("written off: gone whatever was paid") << "100" << "40" << 3 << int(CodState::WrittenOff) << "";
}

void tst_Cod::states()
{
    QFETCH(QString, total);
    QFETCH(QString, paid);
    QFETCH(int, unpaidBy);
    QFETCH(int, state);
    QFETCH(QString, listed);
    Env e;
    e.delivery(50, "Moyo", qPrintable(total), qPrintable(paid), unpaidBy);
    const auto d = CashOnDelivery::find(e.db(), 50);
    QVERIFY(d);
    // The same delivery is judged twice, by state() on the record and by openDeliveries for the
    // window. The two must agree on what is open, or the list would offer a delivery that cannot
    // be paid.
    QCOMPARE(int(d->state()), state);
    const QVector<CodListRow> rows = CashOnDelivery::openDeliveries(e.db());
    QCOMPARE(rows.size(), listed.isEmpty() ? 0 : 1);
    if (!listed.isEmpty()) QCOMPARE(rows.first().outstanding, *Money::parse(listed));
}

// The list: open rows by surname (letter case aside), with the platform's
// request id or 0; a new row has nobody recorded as closing it.
void tst_Cod::openList()
{
    Env e;
    e.delivery(52, "moyo", "30");
    e.delivery(50, "Banda", "100", "40", 0, 8812);
    e.delivery(51, "chari", "75.5");
    // Adams would head the list by surname, but 10 of 10 is paid, so the row must be left out.
    e.delivery(53, "Adams", "10", "10");
    QStringList got;
    for (const CodListRow& r : CashOnDelivery::openDeliveries(e.db()))
        got << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(r.transNo).arg(r.surname, r.cellPhoneNo, fmt::plain(r.outstanding),
                                                                        r.timeTrans.toString(Qt::ISODate)).arg(r.requestId);
    // The amounts are what is outstanding, not the totals: Banda's 100 less the 40 paid shows as
    // 60.
    QCOMPARE(got, (QStringList{QStringLiteral("50|Banda|0772 111|60|2026-06-13|8812"), QStringLiteral("51|chari|0772 111|75.5|2026-06-13|0"),
                               QStringLiteral("52|moyo|0772 111|30|2026-06-13|0")}));
    // Delivery 52 has been closed by nobody: the four user numbers are 0 and the return date is
    // invalid, which arg() prints as the last 0.
    const auto d = CashOnDelivery::find(e.db(), 52);
    QCOMPARE(QStringLiteral("%1|%2|%3|%4|%5").arg(d->unpaidBy).arg(d->authorizedBy).arg(d->returnedBy).arg(d->returnAuthorizedBy)
                 .arg(d->returnDate.isValid()),
             QStringLiteral("0|0|0|0|0"));
}

void tst_Cod::amountRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("expected");
    // paying: text, outstanding -> Paying
    QTest::newRow("paying above outstanding is cut") << "paying" << "300" << "250" << "" << "250";
    QTest::newRow("paying not a number becomes outstanding") << "paying" << "abc" << "250" << "" << "250";
    QTest::newRow("paying with separators") << "paying" << "1,200.50" << "2000" << "" << "1200.5";
    // change: tendered, rate, paying -> change|other change|foreign
    QTest::newRow("rate 1") << "change" << "120" << "1" << "100" << "20|0|0";
    // 250 at rate 2 is 125 in the base currency; 125 - 100 = 25 is the change, and 25 x 2 = 50 the
    // same change in the tender.
    QTest::newRow("rate 2: converted 125") << "change" << "250" << "2" << "100" << "25|50|1";
    // 150 / 2 = 75 is less than the 100 paying. The change stops at 0 instead of going negative,
    // and the foreign mark stays off although the rate is not 1.
    QTest::newRow("rate 2: converted below paying") << "change" << "150" << "2" << "100" << "0|0|0";
    // 0.25 / 2 = 0.125 lies halfway and goes to the even cent, 0.12. The other change is made from
    // the rounded figure, 0.12 x 2 = 0.24, so it need not equal what was tendered.
    QTest::newRow("conversion halves to even, down") << "change" << "0.25" << "2" << "0" << "0.12|0.24|1";
    // 0.75 / 2 = 0.375 goes up to the even 0.38, and 0.38 x 2 = 0.76 is a cent more than was
    // tendered.
    QTest::newRow("conversion halves to even, up") << "change" << "0.75" << "2" << "0" << "0.38|0.76|1";
}

void tst_Cod::amountRules()
{
    QFETCH(QString, rule);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, expected);
    // Returns before c is parsed: the paying rows leave it empty, and the change branch
    // dereferences its parse results unchecked.
    if (rule == QLatin1String("paying")) {
        QCOMPARE(fmt::plain(payingRule(a, *Money::parse(b))), expected);
        return;
    }
    const CodChange r = codChange(*Money::parse(a), *Rate::parse(b), *Money::parse(c));
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(fmt::plain(r.change), fmt::plain(r.otherChange)).arg(int(r.foreign)), expected);
}

// The tender named in the window: a tender's type and rate in any letter
// case, "COD RETURN" without a type, anything else not found; a tender that
// happens to be called "COD RETURN" is taken as that tender.
void tst_Cod::tenderChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("returnTender");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("notFound");
    QTest::addColumn<bool>("refused");  // a tender that is not money
    QTest::newRow("cash") << "CASH" << false << int(shop::Cash) << "1" << false << false;
    QTest::newRow("foreign, lower case") << "usd" << false << int(shop::Usd) << "2" << false << false;
    // The name alone is enough, in mixed letter case and without a TRANTYPE row, so notFound stays
    // false while the type is 0 and the rate 1.
    QTest::newRow("cod return") << "Cod Return" << false << 0 << "1" << false << false;
    QTest::newRow("unknown") << "BITCOIN" << false << 0 << "1" << true << false;
    // Type 77 and rate 3 differ from the 0 and 1 that the built-in name gives, so the row shows
    // which of the two was taken.
    QTest::newRow("a tender called cod return") << "COD RETURN" << true << 77 << "3" << false << false;
    // Refused is not the same as not found: notFound stays false, so a caller can tell a tender
    // that exists but is not money from a misspelt one. The type and rate fall back to 0 and 1.
    QTest::newRow("COD OUT pays no delivery") << "cod out" << false << 0 << "1" << false << true;
}

void tst_Cod::tenderChoice()
{
    QFETCH(QString, name);
    QFETCH(bool, returnTender);
    QFETCH(int, type);
    QFETCH(QString, rate);
    QFETCH(bool, notFound);
    QFETCH(bool, refused);
    Env e;
    // Added for this one row only and before the choice is made; in the other rows it would take
    // the place of the plain COD RETURN.
    if (returnTender)
        e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                      "ISDEFAULTTENDER, ISLOYALTY) VALUES (77, 'RETURNS', 'POS', 1, 'COD RETURN', 3, 0, 0)"));
    const CodTenderChoice c = chooseCodTender(e.db(), name);
    // The name comes back as typed, so "usd" stays in lower case; foreignTender finds it like that
    // on the slip.
    QCOMPARE(c.name, name);
    QCOMPARE(c.tranType, type);
    QCOMPARE(c.rate, *Rate::parse(rate));
    QCOMPARE(c.notFound, notFound);
    QCOMPARE(c.refusal.has_value(), refused);
}

// The setup column names what the test changes before the payment; an empty one means a plain open
// delivery of 250. What must stay untouched (rows, numbers, slip file, printer) is the same for
// all rows, so a new check needs no more than a row here.
void tst_Cod::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("tender");
    QTest::addColumn<QString>("paying");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<qlonglong>("delivery");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("tender not applied") << "noTender" << "CASH" << "50" << "50" << 50LL << "Select tender type" << "COD IN Error";
    QTest::newRow("no COD payment type") << "noCodType" << "CASH" << "50" << "50" << 50LL
                                         << "Transaction type is Invalid\rExit and rerun the program" << "COD In Error";
    // The second character is the letter O, not a zero, so the text does not parse as a number.
    QTest::newRow("tendered not a number") << "" << "CASH" << "50" << "5O" << 50LL << "Invalid Amount Paid" << "COD IN Error";
    QTest::newRow("tendered nothing") << "" << "CASH" << "50" << "0" << 50LL << "Amount must be more than zero" << "COD In Error";
    QTest::newRow("tendered below zero") << "" << "CASH" << "50" << "-5" << 50LL << "Amount must be more than zero" << "COD In Error";
    QTest::newRow("no delivery chosen") << "" << "CASH" << "50" << "50" << 0LL << "Select transaction" << "COD Error";
    QTest::newRow("outside the trading days") << "closedDay" << "CASH" << "50" << "50" << 50LL
                                              << "Invalid Transaction Date. Your Date is outside the trading day(s) range" << "COD In Error";
    // A day that cannot be read says so in the database's own box alone
    // (its words the engine's: no text to compare).
    QTest::newRow("trading day unread") << "unreadDay" << "CASH" << "50" << "50" << 50LL << "" << "Application Error";
    // A number that does not exist, a delivery written off and one already settled share one text
    // and title.
    QTest::newRow("no such delivery") << "" << "CASH" << "50" << "50" << 99LL << "Invalid COD Transaction" << "COD Error";
    QTest::newRow("delivery written off") << "writtenOff" << "CASH" << "50" << "50" << 50LL << "Invalid COD Transaction" << "COD Error";
    QTest::newRow("delivery settled") << "settled" << "CASH" << "50" << "50" << 50LL << "Invalid COD Transaction" << "COD Error";
    QTest::newRow("paying nothing") << "" << "CASH" << "0" << "50" << 50LL << "Amount must be more than zero" << "COD In Error";
    QTest::newRow("paying below zero") << "" << "CASH" << "-10" << "50" << 50LL << "Amount must be more than zero" << "COD In Error";
    QTest::newRow("tendered below paying") << "" << "CASH" << "50" << "49.99" << 50LL << "Amount tendered is less than the amount paying"
                                           << "COD IN Error";
    // 150 USD at rate 2 is 75, below the 100 paying. Compared without conversion, 150 would pass.
    QTest::newRow("converted tendered below paying") << "" << "USD" << "100" << "150" << 50LL
                                                     << "Amount tendered is less than the amount paying" << "COD IN Error";
    // Only money pays a delivery, and change only in a tender that gives it.
    QTest::newRow("paid in COD OUT") << "" << "COD OUT" << "50" << "50" << 50LL
                                     << "COD OUT cannot pay for a delivery: it only marks a cash sale as paid on delivery, and the money "
                                        "comes in through COD IN. Choose a tender that is money."
                                     << "COD IN Error";
    // 60 tendered on 50 paying would leave 10.00 to hand back. It is this change that is refused,
    // not the tender as such, and so the message offers tendering no more than is paid as a way
    // out.
    QTest::newRow("change in a tender that gives none")
        << "" << "ACCOUNT" << "50" << "60" << 50LL
        << "ACCOUNT gives no change, and 10.00 would be given in it. Tender no more than is paid, or choose a tender that gives change."
        << "COD IN Error";
}

void tst_Cod::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, tender);
    QFETCH(QString, paying);
    QFETCH(QString, tendered);
    QFETCH(qlonglong, delivery);
    QFETCH(QString, text);
    QFETCH(QString, title);
    Env e;
    // "settled" has the full 250 paid; "writtenOff" names user 4 as the one who wrote it off, with
    // nothing paid.
    e.delivery(50, "Moyo", "250", setup == QLatin1String("settled") ? "250" : "0", setup == QLatin1String("writtenOff") ? 4 : 0);
    // The changes to the tables must come before e.form(), which looks up the COD IN type itself.
    // Done afterwards, the form would still carry the valid type and the check would not be
    // reached.
    if (setup == QLatin1String("noCodType")) e.db().execute(QStringLiteral("DELETE FROM TRANTYPE WHERE TRANTYPE = ?"), {kCodIn});
    // The trading day ends yesterday, so today's payment falls outside it.
    if (setup == QLatin1String("closedDay")) e.db().execute(QStringLiteral("UPDATE WORKPLANLOGS SET VALIDDAYTO = ?"), {kToday.addDays(-1)});
    // Without the table the query itself fails, which must be told apart from a day that was read
    // and is closed.
    if (setup == QLatin1String("unreadDay")) e.db().execute(QStringLiteral("DROP TABLE WORKPLANLOGS"));
    CodPaymentForm f = e.form(delivery, qPrintable(tender), qPrintable(paying), qPrintable(tendered));
    // The form has already looked up CASH; clearing the type imitates a tender that was named but
    // not applied.
    if (setup == QLatin1String("noTender")) f.tenderType = 0;
    // Printing is on so that the missing slip file and the empty printer file below are due to the
    // refusal and not to the setting.
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    // Taken after the setup, whose own changes must not count as the payment's.
    const QList<qint64> before = e.footprint();
    QVERIFY(!ProcessCodPayment(e.db(), f, m("250")));
    if (!text.isEmpty()) QCOMPARE(e.messages().texts(), QStringList{text});
    QCOMPARE(e.messages().titles(), QStringList{title});
    QCOMPARE(e.footprint(), before);
    QVERIFY(!QFile::exists(e.env->file(QStringLiteral("Receipt.txt"))));
    QVERIFY(e.printed().isEmpty());
}

// The writer itself, for any caller that skips the window's checks: a
// payment in COD OUT, or one whose change a tender that gives none would
// hand over, is refused in words with nothing written.
void tst_Cod::thePostingTakesOnlyMoney()
{
    Env e;
    e.delivery(50, "Moyo", "250");
    struct Case {
        int tender;
        const char* tendered;
        const char* saidFirst;
    };
    for (const Case& c : {Case{shop::CodOut, "50", "COD OUT cannot pay for a delivery: "},
                          Case{shop::AccountSale, "60", "ACCOUNT gives no change, and 10.00 would be given in it."}}) {
        const int tender = c.tender;
        const char* tendered = c.tendered;
        // Built by hand and not by checkCodPayment, so only the writer's own checks stand in the
        // way. The rate keeps its default, at which 60 tendered on 50 paying gives the 10.00 named
        // in the second message.
        CodPayment p;
        p.deliveryNo = 50;
        p.tenderType = tender;
        p.codType = codPaymentType(e.db());
        p.paying = m("50");
        p.tendered = m(tendered);
        const QList<qint64> before = e.footprint();
        // Stays empty when nothing is thrown, and then the startsWith check fails, so a payment
        // that goes through is caught as well.
        QString said;
        try {
            postCodPayment(e.db(), p, {});
        } catch (const CodRefused& r) {
            said = r.refusal.text;
        }
        QVERIFY2(said.startsWith(QLatin1String(c.saidFirst)), qPrintable(said));
        // The counters are part of this comparison: a refused payment leaves no gap in the
        // numbers.
        QCOMPARE(e.footprint(), before);
    }
}

// 40.00 and then 60.00 on 100.00: each payment its own document (money
// row, tender record, journal, numbers), the delivery settled by the second.
// At the central branch (3 here), branch 7's account sale 1000, which its
// file brought under its own number (both ends number from 1), stands
// where the next COD IN payment's number falls. The payment's tender record
// names the payment itself, its own branch and the COD IN type (not branch
// 7 and the branch's type, read back by the number), so the cash-up and the
// Z reading, which count this branch's records, count its cash.
void tst_Cod::theTenderRecordIsThePayments()
{
    Env e;
    e.delivery(50, "Moyo", "100");
    // Peeked and not taken: the row inserted next borrows this number for branch 7, and the
    // payment must then draw the same one.
    const qint64 next = Counters::peek(e.db(), QStringLiteral("NEXTTRANSACTIONNO"));
    // Branch 7, the account sale type and account 45 all differ from what the payment's record
    // should hold, so a value read back from this row by number alone would show up below.
    e.db().execute(QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, "
                                  "LINETOTAL, USERID, TIMETRANS) VALUES ('7', ?, 1, 101, ?, ?, 45, 15, 2, ?)"),
                   {next, int(shop::AccountSale), int(shop::AccountSale), cod::kToday});
    const auto posted = ProcessCodPayment(e.db(), e.form(50, "CASH", "40.00", "50.00"), m("100"));
    QVERIFY2(posted, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    // Proves that the two numbers really met. Without this the test could pass with no clash at
    // all.
    QCOMPARE(posted->transNo, next);
    // TRANSNO alone is enough to find the payment's record, since branch 7's sale was put into
    // TRANSACTIONS only.
    const auto record = e.db().firstRow(QStringLiteral("SELECT DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID, TENDERTYPE, TRANSTOTAL "
                                                       "FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"),
                                        {next});
    QVERIFY(record);
    // The expected amount is the 40 paid, not the 50.00 tendered, and the account is 0, not branch
    // 7's 45.
    QCOMPARE(QStringList({record->value(0).toString(), record->value(1).toString(), record->value(2).toString(), record->value(3).toString(),
                          fmt::plain(mv(record->value(4)))}),
             (QStringList{"3", QString::number(kCodIn), "0", QString::number(int(shop::Cash)), "40"}));
    // Branch 7's own row must still be there with its account after the payment.
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND BRANCHNO = '7' AND ACCOUNTID = 45"), {next}), 1);
}

void tst_Cod::partPayments()
{
    Env e;
    e.delivery(50, "Moyo", "100");
    // A second open delivery, which the payments on 50 must leave in the list.
    e.delivery(51, "Banda", "20");
    std::optional<CodPosted> posted;
    for (const char* amount : {"40.00", "60.00"}) {
        // The outstanding amount handed over stays at 100 for the second payment, though only 60
        // is left by then. 60.00 fits both figures, so no cap is at work here; typedNumberIsCapped
        // covers that.
        posted = ProcessCodPayment(e.db(), e.form(50, "CASH", amount, "100.00"), m("100"));
        QVERIFY2(posted, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    }
    QCOMPARE(e.paid(50), m("100"));
    QCOMPARE(CashOnDelivery::openDeliveries(e.db()).size(), 1);  // Banda's
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT TRANSNO, DOCNO, TRANTYPE, TENDER_TYPE, PRODUCTCODE, PACKSIZE, ACC_PAYMENT, TILLNO, "
                                             "TRANSLINENO, TAXCODE, USERID, BRANCHNO, ACCOUNTID, LINETOTAL, TIMETRANS FROM TRANSACTIONS "
                                             "ORDER BY TRANSNO"));
    // The first arg() call fills %1 to %9, the second the lowest markers left, %10 to %15.
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10|%11|%12|%13|%14|%15")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                         fmt::plain(mv(q.value(5))), fmt::plain(mv(q.value(6))), q.value(7).toString(), q.value(8).toString())
                    .arg(q.value(9).toString(), q.value(10).toString(), q.value(11).toString(), q.value(12).toString(),
                         fmt::plain(mv(q.value(13))), q.value(14).toDate().toString(Qt::ISODate));
    // The money stands in ACC_PAYMENT (40 and 60) while LINETOTAL is 0, so a sum over LINETOTAL
    // does not see it. The transaction numbers run 1000, 1001 and the document numbers 500, 501,
    // two series that advance together.
    QCOMPARE(rows, (QStringList{QStringLiteral("1000|500|6|1|3|1|40|1|1|1|2|3|0|0|2026-06-15"),
                                QStringLiteral("1001|501|6|1|3|1|60|1|1|1|2|3|0|0|2026-06-15")}));
    QSqlQuery t = e.db().exec(QStringLiteral("SELECT TRANSNO, TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, DISCOUNT "
                                             "FROM TRANSACTIONTOTALS ORDER BY TRANSNO"));
    QStringList totals;
    while (t.next())
        totals << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                      .arg(t.value(0).toString(), t.value(1).toString(), fmt::plain(mv(t.value(2))), fmt::plain(mv(t.value(3))),
                           fmt::plain(mv(t.value(4))), fmt::plain(Rate::fromVariant(t.value(5))), fmt::plain(mv(t.value(6))));
    // TRANSTOTAL is what was paid, and the change makes up the rest of the 100 tendered: 100 - 40
    // = 60, then 100 - 60 = 40.
    QCOMPARE(totals, (QStringList{QStringLiteral("1000|1|40|100|60|1|0"), QStringLiteral("1001|1|60|100|40|1|0")}));
    QSqlQuery j = e.db().exec(QStringLiteral("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS FROM ACC_GLTRANSACTIONS ORDER BY REF"));
    QStringList journal;
    while (j.next())
        journal << QStringLiteral("%1|%2|%3|%4|%5").arg(j.value(0).toString(), fmt::plain(mv(j.value(1))), fmt::plain(mv(j.value(2))),
                                                       j.value(3).toString(), j.value(4).toString());
    // The debit is the amount paid, not the amount tendered: 40 and not 100. REF carries the
    // transaction number, which ties a journal row to its payment.
    QCOMPARE(journal, (QStringList{QStringLiteral("15|40|0|COD-IN-1000|COD In"), QStringLiteral("15|60|0|COD-IN-1001|COD In")}));
    // posted was overwritten in the loop, so it holds the second payment's numbers.
    QCOMPARE(posted->transNo, 1001);
    QCOMPARE(posted->docNo, 501);
    // Printing off: posted, nothing printed, no drawer.
    QVERIFY(!QFile::exists(e.env->file(QStringLiteral("Receipt.txt"))));
    QVERIFY(e.printed().isEmpty());
}

// USD at 2 per base unit: 100.00 paid with 250.00 USD, change 25.00 in the
// base currency, 50.00 USD recorded; and the slip printed with the drawer.
void tst_Cod::foreignTender()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    e.delivery(50, "Moyo", "250");
    // 250 USD / 2 = 125, less the 100 paying, leaves 25 in the base currency, which is 25 x 2 = 50
    // in USD. The tender is typed in lower case and must still find its type and rate.
    const auto posted = ProcessCodPayment(e.db(), e.form(50, "usd", "100", "250"), m("250"));
    QVERIFY2(posted, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(posted->change, m("25"));
    QCOMPARE(posted->changeInTender, m("50"));
    QCOMPARE(e.paid(50), m("100"));
    const auto r = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE FROM TRANSACTIONTOTALS"));
    QVERIFY(r);
    QCOMPARE(r->value(0).toInt(), int(shop::Usd));
    // The record mixes two currencies: TRANSTOTAL is in the base currency, AMOUNTTENDERED and
    // CHANGEAMOUNT are in the tender's. TENDEREXCHANGE joins them: (250 - 50) / 2 = 100.
    QCOMPARE(mv(r->value(1)), m("100"));
    QCOMPARE(mv(r->value(2)), m("250"));
    QCOMPARE(mv(r->value(3)), m("50"));
    QCOMPARE(Rate::fromVariant(r->value(4)), Rate(2));
    // The debit goes to the USD account but is kept in the base currency: 100, not 200.
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT DR_AMOUNT FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {int(shop::GlUsd)})), m("100"));
    // The drawer's own job, then the slip job (which kicks it again).
    const QByteArray job = e.printed();
    // The length 7 is given because the bytes contain a zero; built from the literal alone, the
    // array would end there.
    QVERIFY(job.startsWith(documents::codes::drawerKick() + QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7)));
    // 3 letters, 31 blanks and 6 characters of amount fill the 40 columns. This line is in USD,
    // while the CHANGE line checked next is in the base currency.
    QVERIFY(job.contains(QByteArray("usd") + QByteArray(31, ' ') + "250.00\r\n"));
    QVERIFY(job.contains("CHANGE :                           25.00\r\n"));
    QVERIFY(job.endsWith(QByteArray("\x1d\x56\x31\r\n")));
}

// A number typed into Trans No is paid by its own outstanding amount, not by
// the one chosen in the list.
void tst_Cod::typedNumberIsCapped()
{
    Env e;
    e.delivery(50, "Moyo", "250");
    e.delivery(51, "Banda", "100", "70");
    // Delivery 51 owes 100 - 70 = 30. The last argument is 250, as if delivery 50 were the row
    // chosen in the list, so a cap taken from the window alone would let the whole 250.00 through.
    const auto posted = ProcessCodPayment(e.db(), e.form(51, "CASH", "250.00", "250.00"), m("250"));
    QVERIFY(posted);
    QCOMPARE(posted->payment.paying, m("30"));
    // The change follows the capped amount: 250 - 30 = 220.
    QCOMPARE(posted->change, m("220"));
    QCOMPARE(e.paid(51), m("100"));
    // The delivery whose outstanding amount the window passed along must not receive any of the
    // money.
    QCOMPARE(e.paid(50), m("0"));
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT ACC_PAYMENT FROM TRANSACTIONS"))), m("30"));
}

void tst_Cod::codReturn_data()
{
    QTest::addColumn<bool>("seek");       // SeekAuthorisation
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("paid");    // AMOUNTPAID afterwards
    QTest::addColumn<QString>("closed");  // RETURNEDBY|RETURNAUTHORIZEDBY|RETURNDATE
    // User 2 is the one at the till; 9 is the authoriser that the replaced check names.
    QTest::newRow("authorised by a supervisor") << true << true << "250" << "2|9|2026-06-15";
    QTest::newRow("authorisation refused: nothing") << true << false << "0" << "0|0|";
    // Neither the 9 of the replaced check nor the 7 named before the test may be recorded: with no
    // authorisation asked for, the authoriser is 0.
    QTest::newRow("no authorisation asked: authoriser 0") << false << true << "250" << "2|0|2026-06-15";
}

// "COD RETURN" closes the delivery without money: no rows, no numbers, no
// journal, no print; who closed it is recorded.
void tst_Cod::codReturn()
{
    QFETCH(bool, seek);
    QFETCH(bool, granted);
    QFETCH(QString, paid);
    QFETCH(QString, closed);
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::setBranchSetting(&BranchSettings::seekAuthorisation, seek);
    nameAuthoriser(7, 0);  // an earlier authorisation
    authorisation(granted, 9);
    e.delivery(50, "Moyo", "250");
    const QList<qint64> before = e.footprint();
    // 1 tendered on 250 paying would be refused for a money tender, so a pass shows that the
    // tendered amount plays no part here.
    CodPaymentForm f = e.form(50, "COD RETURN", "250", "1");
    // For CASH a type of 0 is refused as a tender not applied, so COD RETURN has to be recognised
    // by its name before that check stops it.
    QCOMPARE(f.tenderType, 0);
    const auto posted = ProcessCodPayment(e.db(), f, m("250"));
    QCOMPARE(posted.has_value(), granted);
    QCOMPARE(e.paid(50), *Money::parse(paid));
    // The last entry, the sum of AMOUNTPAID, may move, since closing the delivery raises it to the
    // total; the other entries must not.
    QList<qint64> after = e.footprint();
    after.removeLast();
    QList<qint64> unchanged = before;
    unchanged.removeLast();
    QCOMPARE(after, unchanged);
    const auto d = CashOnDelivery::find(e.db(), 50);
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(d->returnedBy).arg(d->returnAuthorizedBy).arg(d->returnDate.toString(Qt::ISODate)), closed);
    QVERIFY(!QFile::exists(e.env->file(QStringLiteral("Receipt.txt"))));
    QVERIFY(e.printed().isEmpty());
    // A refused authorisation is silent here: no box of its own is shown.
    QVERIFY(e.messages().texts().isEmpty());
}

// Goods of a delivery of 100.00 returned at the till, as the delivery
// stands when they come back: what is paid in money at COD IN, what a "COD
// RETURN" settled (goods said to be back, none on the shelf), written off
// or not. The goods first meet that credit, then what the delivery still
// owes; the rest was paid for them and goes back as money, never more than
// was paid and never twice for goods a "COD RETURN" settled.
// history: "pay:x", "codreturn:x", "writeoff" in turn; refunds: what each
// return refunds; share: "matched owed money" of the last; after:
// AMOUNTPAID, RETURNCREDIT, listed in COD IN.
void tst_Cod::goodsBackSettleTheDelivery_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QStringList>("refunds");
    QTest::addColumn<QString>("share");
    QTest::addColumn<QString>("after");
    // The 30 comes off what is owed by raising AMOUNTPAID to 30, so that column does not hold
    // received money alone.
    QTest::newRow("open: 30.00 of goods owed no more") << "" << QStringList{"30"} << "0.00 30.00 0.00" << "30.00 0.00 listed";
    QTest::newRow("open, returned whole: settled") << "" << QStringList{"100"} << "0.00 100.00 0.00" << "100.00 0.00 settled";
    QTest::newRow("40.00 paid, 70.00 back: 10.00 of them paid") << "pay:40" << QStringList{"70"} << "0.00 60.00 10.00" << "100.00 0.00 settled";
    // First return: 60 is owed, so all 30 comes off it and AMOUNTPAID goes from 40 to 70. Second
    // return: 30 is still owed, so 30 of the 70 comes off and the other 40 is money.
    QTest::newRow("40.00 paid, 30.00 back, then 70.00: the 40.00 back in all") << "pay:40" << QStringList{"30", "70"} << "0.00 30.00 40.00"
                                                                                 << "100.00 0.00 settled";
    QTest::newRow("paid: all of it back") << "pay:100" << QStringList{"100"} << "0.00 0.00 100.00" << "100.00 0.00 settled";
    // The COD RETURN raised both AMOUNTPAID and RETURNCREDIT by 30, and the 70 paid leaves nothing
    // owed. The refund of 30 uses up the credit, and no money goes back.
    QTest::newRow("30.00 closed with COD RETURN, 70.00 paid: those goods pay nothing") << "codreturn:30 pay:70" << QStringList{"30"}
                                                                                        << "30.00 0.00 0.00" << "100.00 0.00 settled";
    QTest::newRow("30.00 closed with COD RETURN, 10.00 back: 20.00 of those goods still to come") << "codreturn:30" << QStringList{"10"}
                                                                                                  << "10.00 0.00 0.00" << "30.00 20.00 listed";
    // The credit of 30 goes first and the other 20 comes off the 70 still owed. AMOUNTPAID ends at
    // 30 + 20 = 50: the matched part is already in it and is not added again.
    QTest::newRow("30.00 closed with COD RETURN, 50.00 back: 20.00 more owed no more") << "codreturn:30" << QStringList{"50"}
                                                                                         << "30.00 20.00 0.00" << "50.00 0.00 listed";
    QTest::newRow("closed with COD RETURN whole: nothing back") << "codreturn:100" << QStringList{"100"} << "100.00 0.00 0.00"
                                                                << "100.00 0.00 settled";
    // Written off or not, 100 - 40 = 60 still counts as owed when goods come back, so 70 - 60 = 10
    // is what was paid for them.
    QTest::newRow("40.00 paid, written off, 70.00 back: 10.00 paid for them") << "pay:40 writeoff" << QStringList{"70"}
                                                                                 << "0.00 60.00 10.00" << "100.00 0.00 written off";
    QTest::newRow("written off, 30.00 back: the loss the smaller") << "writeoff" << QStringList{"30"} << "0.00 30.00 0.00"
                                                                   << "30.00 0.00 written off";
}

void tst_Cod::goodsBackSettleTheDelivery()
{
    QFETCH(QString, history);
    QFETCH(QStringList, refunds);
    QFETCH(QString, share);
    QFETCH(QString, after);
    Env e;
    e.delivery(50, "Moyo", "100");
    for (const QString& step : history.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "writeoff" has no colon and so no amount; value_or keeps an empty parse result from
        // being dereferenced.
        const Money amount = Money::parse(step.section(QLatin1Char(':'), 1)).value_or(Money());
        if (step.startsWith(QLatin1String("pay"))) QVERIFY(CashOnDelivery::addPayment(e.db(), 50, amount));
        // The braces hold who closed the delivery, who authorised it and the day.
        if (step.startsWith(QLatin1String("codreturn"))) QVERIFY(CashOnDelivery::addReturn(e.db(), 50, amount, {2, 9, kToday}));
        if (step == QLatin1String("writeoff")) QVERIFY(CashOnDelivery::markUnpaid(e.db(), 50, {2, 9, kToday}));
    }
    DeliveryTakeBack last;
    Money paidBack;
    for (const QString& refund : refunds) {
        // Read again for each refund, because the split depends on what the one before left on the
        // row.
        const auto d = CashOnDelivery::findForUpdate(e.db(), 50);
        QVERIFY(d);
        // takeBackShare works out the split and takeBack writes it to the row. The check in
        // between makes sure that the parts add up to the refund, with no cent lost or made up.
        last = takeBackShare(*d, *Money::parse(refund));
        QCOMPARE(last.offDelivery() + last.money, *Money::parse(refund));
        QVERIFY(CashOnDelivery::takeBack(e.db(), 50, last));
        paidBack += last.money;
    }
    // last is the split of the final return alone, while paidBack adds up the money over the
    // returns for the limit checked below.
    QCOMPARE(QStringList({last.matched.toString(2), last.owed.toString(2), last.money.toString(2)}).join(QLatin1Char(' ')), share);
    const auto d = CashOnDelivery::find(e.db(), 50);
    bool listed = false;
    for (const CodListRow& r : CashOnDelivery::openDeliveries(e.db())) listed = listed || r.transNo == 50;
    // The write-off is asked about first: such a delivery is not in the list either and would
    // otherwise pass for settled.
    const QString state = d->unpaidBy != 0 ? QStringLiteral("written off") : listed ? QStringLiteral("listed") : QStringLiteral("settled");
    QCOMPARE(QStringList({d->amountPaid.toString(2), d->returnCredit.toString(2), state}).join(QLatin1Char(' ')), after);
    // Never more back than was paid in money.
    Money money;
    // The money is added up from the history and not read from AMOUNTPAID, which also holds what a
    // COD RETURN settled and what came off for returned goods.
    for (const QString& step : history.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (step.startsWith(QLatin1String("pay"))) money += *Money::parse(step.section(QLatin1Char(':'), 1));
    QVERIFY(paidBack <= money);
    // A share the row no longer holds is refused, and changes nothing.
    DeliveryTakeBack tooMuch;
    // One more than the credit left, with the other parts at zero, so the refusal can have only
    // this cause.
    tooMuch.matched = d->returnCredit + Money(1);
    QVERIFY(!CashOnDelivery::takeBack(e.db(), 50, tooMuch));
    // Cleared first, or the oversized credit would bring about the refusal again and the limit on
    // the owed part would go untested.
    tooMuch = DeliveryTakeBack{};
    tooMuch.owed = d->outstanding() + Money(1);
    QVERIFY(!CashOnDelivery::takeBack(e.db(), 50, tooMuch));
    QCOMPARE(CashOnDelivery::find(e.db(), 50)->amountPaid, d->amountPaid);
}

void tst_Cod::markUnpaid_data()
{
    QTest::addColumn<bool>("seek");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<QString>("row");       // the list row's Trans No
    QTest::addColumn<QString>("paid");      // AMOUNTPAID of delivery 50 before
    QTest::addColumn<QString>("marked");    // UNPAIDBY|AUTHORIZEDBY|UNPAIDDATE of 50 afterwards
    QTest::addColumn<bool>("reload");
    QTest::addColumn<QString>("message");
    QTest::newRow("authorised") << true << true << "50" << "0" << "2|9|2026-06-15" << true << "";
    QTest::newRow("authorisation refused: nothing, list reloaded") << true << false << "50" << "0" << "0|0|" << true << "";
    QTest::newRow("no authorisation asked: authoriser 0") << false << true << "50" << "0" << "2|0|2026-06-15" << true << "";
    // The full 250 was paid before the write-off reached the row. Nothing is marked and no box is
    // shown, but the list is reloaded.
    QTest::newRow("settled meanwhile: stays settled") << true << true << "50" << "250" << "0|0|" << true << "";
    // Delivery 50 exists, but the row names 77. This is the one case in the table where the list
    // is left as it is.
    QTest::newRow("no such row: box, no reload") << true << true << "77" << "0" << "0|0|" << false << "Invalid COD Transaction";
    // With no row chosen, delivery 50 must stay unmarked though it is open; no box is shown.
    QTest::newRow("no row chosen") << true << true << "" << "0" << "0|0|" << true << "";
}

void tst_Cod::markUnpaid()
{
    QFETCH(bool, seek);
    QFETCH(bool, granted);
    QFETCH(QString, row);
    QFETCH(QString, paid);
    QFETCH(QString, marked);
    QFETCH(bool, reload);
    QFETCH(QString, message);
    Env e;
    test::setBranchSetting(&BranchSettings::seekAuthorisation, seek);
    nameAuthoriser(7, 0);
    authorisation(granted, 9);
    e.delivery(50, "Moyo", "250", qPrintable(paid));
    // The return value is not a sign of success: it says whether the list should be read again,
    // and it is true after a refused authorisation too.
    QCOMPARE(MarkCodUnpaid(e.db(), row), reload);
    QCOMPARE(e.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    const auto d = CashOnDelivery::find(e.db(), 50);
    QCOMPARE(QStringLiteral("%1|%2|%3").arg(d->unpaidBy).arg(d->authorizedBy).arg(d->unpaidDate.toString(Qt::ISODate)), marked);
    // The write-off leaves AMOUNTPAID alone, so what was already paid can still be told from what
    // is lost.
    QCOMPARE(d->amountPaid, *Money::parse(paid));
}

// The 40-column slip, byte for byte, for a four-letter tender: 120.00
// tendered on 100.00 outstanding.
void tst_Cod::textSlip()
{
    CodSlipValues v;
    v.branchName = QStringLiteral("Centre ");  // 7 characters: 16 blanks before it
    // 14 characters are centred behind (40 - 14) / 2 = 13 blanks.
    v.branchStreet = QStringLiteral("12 Fife Avenue");
    // Exactly as wide as the slip: no blanks before it and nothing cut. slipFields covers wider
    // values.
    v.branchArea = QString(40, QLatin1Char('A'));
    v.branchCity = QStringLiteral("Harare");
    v.branchPhone = QStringLiteral("024 2700");
    v.date = kToday;
    v.time = QTime(10, 30, 5);
    v.transNo = 1000;
    v.operatorName = QStringLiteral("Tendai Moyo");
    v.tillNo = 1;
    v.tender = QStringLiteral("CASH");
    v.tendered = m("120");
    v.paying = m("100");
    v.outstanding = m("100");
    // Set by hand to match 120 - 100, since the slip is handed the change as a value.
    v.change = m("20");
    const QString dash(40, QLatin1Char('-'));
    // The tender line is two fields of 20 columns: the name padded with 16 blanks, then the amount
    // pushed to the right edge by 14. The empty entries are real lines and count in the byte
    // comparison.
    const QStringList lines{QStringLiteral("                COD IN"),
                            dash,
                            QStringLiteral("                Centre "),
                            QStringLiteral("             12 Fife Avenue"),
                            QString(40, QLatin1Char('A')),
                            QStringLiteral("                 Harare"),
                            QStringLiteral("             Tel : 024 2700"),
                            dash,
                            QStringLiteral("15-Jun-2026 Time: 10:30:05"),
                            QStringLiteral("Trans No: 1000"),
                            QStringLiteral("Till Operator : Tendai Moyo"),
                            QStringLiteral("Till Number : 1"),
                            dash,
                            QString(),
                            QStringLiteral("CASH") + QString(16, QLatin1Char(' ')) + QString(14, QLatin1Char(' ')) + QStringLiteral("120.00"),
                            dash,
                            QStringLiteral("TOTAL :") + QString(27, QLatin1Char(' ')) + QStringLiteral("100.00"),
                            QStringLiteral("CHANGE :") + QString(27, QLatin1Char(' ')) + QStringLiteral("20.00"),
                            dash,
                            QString(),
                            QString(),
                            QString()};
    const QByteArray text = codSlipText(v);
    // join() puts CR LF between the lines only, so the one after the last line is added
    // separately.
    QCOMPARE(text, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    // The job: drawer kick, every line, the cut, each followed by CR LF.
    const QList<QByteArray> job = codSlipJob(text);
    // 22 lines, with the drawer kick before and the cut after them, make 24 entries.
    QCOMPARE(job.size(), lines.size() + 2);
    QCOMPARE(job.first(), QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7));
    QCOMPARE(job.at(15), QByteArray("CASH                              120.00\r\n"));
    QCOMPARE(job.last(), QByteArray("\x1d\x56\x31\r\n"));
}

void tst_Cod::slipFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("line");  // 0-based line of the text slip
    QTest::addColumn<QString>("expected");
    // 80 is less than the 100 paying, so TOTAL shows 80.00. 7 characters, 28 blanks and 5
    // characters of amount keep the 40 columns.
    QTest::newRow("TOTAL is the tendered amount when less") << "tendered" << "80" << 16 << QStringLiteral("TOTAL :") + QString(28, QLatin1Char(' ')) + QStringLiteral("80.00");
    // The wider amount takes its room from the blanks and not from the edge: 4 + 28 + 8 = 40.
    QTest::newRow("thousands separated") << "tendered" << "1234.5" << 14 << "CASH                            1,234.50";
    // The name is cut at the end of its 20 columns, so the amount keeps its place at the right
    // edge.
    QTest::newRow("tender too wide is cut") << "tender" << "A VERY LONG TENDER NAME" << 14 << "A VERY LONG TENDER N              120.00";
    QTest::newRow("branch too wide is cut") << "branch" << QString(45, QLatin1Char('B')) << 2 << QString(40, QLatin1Char('B'));
    // The caption takes 6 of the 40 columns, which leaves room for 34 of the 36 digits.
    QTest::newRow("telephone too wide is cut") << "phone" << QString(36, QLatin1Char('9')) << 6
                                               << QStringLiteral("Tel : ") + QString(34, QLatin1Char('9'));
}

void tst_Cod::slipFields()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, line);
    QFETCH(QString, expected);
    // The branch fields stay empty unless the row sets one. Empty ones still take up a line on the
    // slip, so the line numbers in the table are the same as on the full slip in textSlip.
    CodSlipValues v;
    v.tender = QStringLiteral("CASH");
    v.tendered = m("120");
    v.paying = m("100");
    v.outstanding = m("100");
    if (field == QLatin1String("tendered")) v.tendered = *Money::parse(value);
    if (field == QLatin1String("tender")) v.tender = value;
    if (field == QLatin1String("branch")) v.branchName = value;
    if (field == QLatin1String("phone")) v.branchPhone = value;
    const QList<QByteArray> lines = documents::slip::slipFileLines(codSlipText(v));
    QCOMPARE(QString::fromLatin1(lines.at(line)), expected);
}

// On a fiscal till the slip is non-fiscal text on the fiscal printer, with
// the amount paid as TOTAL and the tendered amount on a second tender line;
// no drawer, no slip file.
void tst_Cod::fiscalSlip()
{
    Env e;
    Globals& gl = g();
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::setBranchSetting(&BranchSettings::isFiscalPrinter, true);
    gl.PrinterTypeID = 2;
    gl.FiscalPort = 1;
    gl.BaudRate = 9600;
    // The simulator and the layer are shared by the whole process, so what an earlier test left in
    // them has to go before receipts are counted.
    fiscal::FiscalSimulator::shared().reset();
    fiscal::FiscalLayer::instance().reset();
    e.delivery(50, "Moyo", "100");
    // 80 on 100 is refused before anything reaches the printer: the single receipt counted below
    // and its Trans No 1000 show that this attempt opened no receipt and used no number.
    QVERIFY(ProcessCodPayment(e.db(), e.form(50, "CASH", "100", "80"), m("100")) == std::nullopt);  // tendered too little
    e.messages().clear();
    QVERIFY(ProcessCodPayment(e.db(), e.form(50, "CASH", "100", "120"), m("100")));
    const fiscal::FiscalSimulator::Device& printer = fiscal::FiscalSimulator::shared().device(1);
    QCOMPARE(printer.nonFiscalReceipts, 1);
    // No receipt may be left open on the printer once the slip is done.
    QCOMPARE(int(printer.receipt), int(fiscal::FiscalSimulator::Receipt::None));
    // A copy, because the separators and feeds are removed from it below.
    QStringList texts = printer.printed;
    // The lines are 36 columns wide here, not 40: TOTAL takes 7 + 23 + 6 and CHANGE 8 + 23 + 5.
    // The first CASH line is the 100.00 paid, the second the 120.00 tendered.
    const QStringList expected{QStringLiteral("              COD IN"),
                               QStringLiteral("               Centre"),
                               QStringLiteral("           12 Fife Avenue"),
                               QStringLiteral("              Avondale"),
                               QStringLiteral("               Harare"),
                               QStringLiteral("           Tel : 024 2700"),
                               QStringLiteral("15-Jun-2026 Time: 10:30:05"),
                               QStringLiteral("Trans No: 1000"),
                               QStringLiteral("Till Operator : Tendai Moyo"),
                               QStringLiteral("Till Number : 1"),
                               QStringLiteral("CASH                          100.00"),
                               QStringLiteral("TOTAL :") + QString(23, QLatin1Char(' ')) + QStringLiteral("100.00"),
                               QStringLiteral("CASH                          120.00"),
                               QStringLiteral("CHANGE :") + QString(23, QLatin1Char(' ')) + QStringLiteral("20.00")};
    // The separators and feeds between the texts are the driver's own.
    texts.removeIf([](const QString& t) { return t.trimmed().isEmpty() || t.count(QLatin1Char('-')) == t.size(); });
    QCOMPARE(texts, expected);
    QVERIFY(!QFile::exists(e.env->file(QStringLiteral("Receipt.txt"))));
    QVERIFY(e.printed().isEmpty());
}

// Two tills pay 70.00 each on one delivery of 100.00 at once: the second
// takes only what the first left (30.00), never more than the total, and
// each document has numbers of its own. Round 0 holds the delivery's row
// until both tills wait on it; the later rounds run free. The two tills
// serve every round, each on its one session.
void tst_Cod::twoTillsPayOneDelivery()
{
    if (!test::onPostgres()) QSKIP("Two tills at once are a branch server's case (PostgreSQL)");
    Env e;
    // The tills are helper processes started to run the slot payAsAnotherTill, told apart by the
    // number in QM_COD_TILL. Separate processes give each till its own session and globals, as on
    // two real tills.
    std::vector<std::unique_ptr<test::JobHelper>> tills;
    for (int till = 1; till <= 2; ++till)
        tills.push_back(test::startTillJobs(*e.env, QStringLiteral("payAsAnotherTill"), {{QStringLiteral("QM_COD_TILL"), QString::number(till)}}));
    for (int round = 0; round < 6; ++round) {
        // A new delivery for each round, 50 to 55, so that no round starts with a balance left by
        // the one before.
        const qint64 no = 50 + round;
        e.delivery(no, "Moyo", "100");
        std::unique_ptr<test::LockHolder> holder;
        // Left to themselves, one till could finish before the other began. Holding the row makes
        // sure that the two really clash at least once.
        if (round == 0) {
            holder = std::make_unique<test::LockHolder>(*e.env);
            holder->db->exec(QStringLiteral("SELECT AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ? FOR UPDATE"), {no});
        }
        test::sendRound(tills, {{QString::number(no)}, {QString::number(no)}}, round);
        if (holder) {
            // Waits until both sessions are blocked on the row. Released any earlier, the first
            // till could be through before the second arrived.
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            holder->release();
        }
        QStringList outcomes;
        for (auto& till : tills) {
            // The code is 0 for a refused payment too, so it shows only that the helper did not
            // break; what became of the payment is in its output.
            const test::JobHelper::Done done = till->finish(60000);
            QVERIFY2(done.code == 0, qPrintable(done.output));
            // The helper's own line among what it printed.
            for (const QString& l : done.output.split(QLatin1Char('\n')))
                if (l.startsWith(QLatin1String("PAID ")) || l.startsWith(QLatin1String("REFUSED "))) outcomes << l.trimmed();
        }
        // Either till may win, so the order in which the results come in means nothing.
        outcomes.sort();
        // The later till asked for 70 and is cut to 100 - 70 = 30, not refused.
        QCOMPARE(outcomes, (QStringList{QStringLiteral("PAID 30"), QStringLiteral("PAID 70")}));
        QCOMPARE(e.paid(no), m("100"));
    }
    // Twelve payments, twelve numbers of each kind, and the money adds up.
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")), 12);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS")), 12);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONTOTALS")), 12);
    // The counter started at 1000 and moved by exactly 12, so no number was skipped.
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTTRANSACTIONNO")), 1012);
    // 6 deliveries of 100, each paid by 70 + 30.
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS"))), m("600"));
}

void tst_Cod::payAsAnotherTill()
{
    // Runs only as the helper process of twoTillsPayOneDelivery: pays 70.00
    // in cash on each delivery number it is sent.
    const QString till = qEnvironmentVariable("QM_COD_TILL");
    if (till.isEmpty()) QSKIP("helper only");
    // This process has no Env, so it opens the connection and fills in the globals, the clock and
    // the till values itself before the first job.
    auto db = DbConnection::open(DbSettings::load());
    g().DbConnection = db;
    // The clock must show the shop's day, or the payments would be judged against the trading days
    // with the real date.
    Clock::setFixed(QDateTime(kToday, QTime(10, 30, 5)));
    tillValues();
    // Both helpers run the same setup; the number from the environment is what tells their
    // payments apart.
    test::editSession([&](Session& edited) { edited.tillNo = till.toInt(); });
    test::serveJobs([&](const QStringList& job) {
        CodPaymentForm f;
        f.tender = QStringLiteral("CASH");
        f.tenderType = shop::Cash;
        f.codType = kCodIn;
        f.paying = QStringLiteral("70");
        f.tendered = QStringLiteral("70");
        f.transNo = job.value(0);
        // Check and posting are two steps, and the other till can pay in between. The amount
        // checked here is therefore provisional: postCodPayment has to go by what is open when it
        // writes, and its result carries the final amount.
        auto checked = checkCodPayment(*db, f);
        if (auto* r = std::get_if<CodRefusal>(&checked)) {
            printf("REFUSED %s\n", qPrintable(r->text));
        } else {
            try {
                const CodPosted p = postCodPayment(*db, std::get<CodPayment>(checked), {});
                // Prints what was posted and not the 70 asked for. The parent process picks this
                // line out by its first word, so PAID and REFUSED must match the texts it looks
                // for.
                printf("PAID %s\n", qPrintable(fmt::plain(p.payment.paying)));
            } catch (const CodRefused& r) {
                printf("REFUSED %s\n", qPrintable(r.refusal.text));
            }
        }
        return 0;
    });
}

}  // namespace tst_cod

// The test class is declared in this .cpp, so the moc output is included below; without it the
// parts that Q_OBJECT declares would be missing at link time.
QM_TEST_GUILESS_MAIN(tst_cod::tst_Cod)
#include "tst_cod.moc"
