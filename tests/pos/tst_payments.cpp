// Paying at the till without windows: the split over several tenders (which
// tender gives the change, capping, taking a row back, what OK hands the
// sale), electronic tenders inside the split, the exchange files of the card
// terminal, mobile money and the bank interface (formats, escaping, which
// answer counts, clean-up) with a fake card terminal started as a program,
// and the cheque holder rules.
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "platform/companion.h"
#include "sale/cheques.h"
#include "sale/eftexchange.h"
#include "sale/paymentsschema.h"
#include "sale/salesscreen.h"
#include "sale/salestate.h"
#include "sale/splittenders.h"
#include "reference/referenceschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <thread>

namespace tst_payments {

using namespace qm;
using namespace qm::pos;

// The parse result is dereferenced unchecked, so pass only literals that parse as an amount, such
// as "95" or "12.50".
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// These ids key both TRANTYPE and TENDERS, and ELECTRONICFUNDS refers to them. SQL parameters cast
// them with int(...). Ids 8 and 9 are used by splitListsWhatMayPay for the rows it adds, so a new
// tender here needs another number.
enum : int { Cash = 1, Dollar = 2, Card = 3, Voucher = 4, Cod = 5, EcoCash = 6, Bank = 7 };

// A database and folder of its own for the test that builds it. Request numbers and tenders
// therefore start from the same values in every data row, and the literal 41, 42 or 901 in a test
// depends on that.
struct Shop {
    test::TestEnv env{{reference::schemaModule(), paymentsSchemaModule()}};
    Shop()
    {
        DbConnection& db = env.db();
        // Rows the schema modules may have put in are removed first. The tests compare complete
        // lists of tender names and use fixed ids, so a leftover row would change the lists or
        // clash with an id.
        db.execute(QStringLiteral("DELETE FROM TRANTYPE"));
        db.execute(QStringLiteral("DELETE FROM TENDERS"));
        // Writes one tender to both tables under the same id and name. TRANTYPE gets the exchange
        // rate and the reference flag, TENDERS gets whether the tender can give change. TENDERTYPE
        // means different things in the two: the name in TRANTYPE, the number in TENDERS.
        const auto tender = [&](int id, const char* name, const char* rate, bool changeable, bool ref) {
            db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                      "REQUESTREF) VALUES (?, ?, 'POS', 1, ?, ?, ?)"),
                       {id, QString::fromLatin1(name) + QStringLiteral(" SALE"), QString::fromLatin1(name), QString::fromLatin1(rate),
                        ref ? 1 : 0});
            db.execute(QStringLiteral("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, ISCHANGEABLE) VALUES (?, ?, ?)"),
                       {id, QString::fromLatin1(name), changeable ? 1 : 0});
        };
        // Cash and US Dollar are the two that can give change. The rate is units of the tender per
        // unit of the sale, so at rate 2 an amount of 110 dollars is worth 55.
        tender(Cash, "Cash", "1", true, false);
        tender(Dollar, "US Dollar", "2", true, false);
        tender(Card, "Card", "1", false, false);
        tender(Voucher, "Voucher", "1", false, true);
        tender(Cod, "COD OUT", "1", false, false);
        tender(EcoCash, "EcoCash", "1", false, false);
        tender(Bank, "Bank", "1", false, false);
        // The electronic tenders start from numbers far apart (41, 7 and 900), so a request shows
        // which row it was numbered from. Terminal T9 is what the card request must replace with
        // the workstation's own name.
        db.execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, TERMINALID, MERCHANTNO, "
                                  "MERCHANTCODE, MERCHANTPIN, CURRENCYNAME, CHANNELNAME, CLIENTCORELATION, USERNAME, PASSWORD) "
                                  "VALUES (?, 1, 41, 'T9', NULL, 'MC', NULL, NULL, NULL, NULL, NULL, NULL)"),
                   {int(Card)});
        // Code, PIN, correlation and password hold characters that have a meaning in XML.
        // requestsEscapeEveryValue relies on them to show that each value is escaped, so do not
        // tidy them.
        db.execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, MERCHANTNO, MERCHANTCODE, "
                                  "MERCHANTPIN, CURRENCYNAME, CHANNELNAME, CLIENTCORELATION, USERNAME, PASSWORD) "
                                  "VALUES (?, 2, 7, '263771000000', 'M<1>', '12&34', 'USD', 'WEB', 'c\"x', 'eco', 'p\"w<')"),
                   {int(EcoCash)});
        // The user name holds a quote and a backslash, the two characters that would break out of
        // a JSON string if they were written as they stand.
        db.execute(QStringLiteral("INSERT INTO ELECTRONICFUNDS (TENDERTYPE, REQUESTMEDTHODID, NEXTETRANSNO, MERCHANTNO, MERCHANTCODE, "
                                  "USERNAME) VALUES (?, 3, 900, '840', 'DEBIT', 'a\"b\\c')"),
                   {int(Bank)});
        db.execute(QStringLiteral("INSERT INTO EFTRESPONSES (EFTRESPONSECODE, EFTRESPONSEDESCRIPTION) VALUES ('51', 'Insufficient funds')"));
    }
    // Finds a row by name because its index depends on which tenders are listed. The result is -1
    // for a tender that is not listed, and callers pass it on unchecked, so the name has to be one
    // the split offers.
    int row(const SplitTenders& s, const QString& name) const
    {
        for (int i = 0; i < s.rows.size(); ++i)
            if (s.rows.at(i).name == name) return i;
        return -1;
    }
    // Opens the split as the sale does, with one tender and its amount already entered against the
    // total due. The handoff's use keeps its default; splitListsWhatMayPay builds its own handoff
    // to vary it.
    SplitTenders open(int tender, const char* amount, const char* due)
    {
        SplitTenders s;
        SplitHandoff h;
        h.tenderId = tender;
        h.tendered = m(amount);
        h.salesTotal = m(due);
        s.load(env.db(), h);
        return s;
    }
};

// Puts the used rows into one comparable line; rows with a zero amount are left out. The order is
// that of the split's list, not of entry, so a card entered after cash still comes first.
QString rowsText(const SplitTenders& s)
{
    QStringList out;
    for (const SplitRow& r : s.rows)
        if (r.amount > Money())
            out << QStringLiteral("%1 %2/%3/%4").arg(r.name, fmt::money(r.amount), fmt::money(r.equivalent), fmt::money(r.change));
    return out.join(QStringLiteral("; "));
}

// Polls until done() is true or the time is up, and does not say which, so the caller must check
// the state afterwards. done() runs again on each round, which lets a caller drive work from it,
// and qWait keeps the event loop running in between.
void waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QTest::qWait(50);
}

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The test body runs once per row, so a Shop built inside it is new each
// time.
class tst_Payments : public QObject {
    Q_OBJECT
private slots:
    void splitTenders_data();
    void splitTenders();
    void splitListsWhatMayPay();
    void electronicInsideTheSplit();
    void cardRequestNamesTheWorkstationsTerminal_data();
    void cardRequestNamesTheWorkstationsTerminal();
    void requestTexts_data();
    void requestTexts();
    void requestsEscapeEveryValue();
    void phoneNumbers_data();
    void phoneNumbers();
    void whichAnswerCounts_data();
    void whichAnswerCounts();
    void cardTerminalCompanion_data();
    void cardTerminalCompanion();
    void cardAnswers_data();
    void cardAnswers();
    void staleFilesAfterAKill();
    void bankAndMobileRequests();
    void requestNumbersAtOnce();
    void cleanUpKeepsOnlyWhatItShould();
    void chequeHolders_data();
    void chequeHolders();
    void chequeTextsThatCannotBeStored_data();
    void chequeTextsThatCannotBeStored();
    void chequeSearchTakesTheNameLiterally();
};

// Steps are "Tender=amount" entries in order; rows are "name amount/equivalent/change".
void tst_Payments::splitTenders_data()
{
    // The first tender and its amount open the split, then the steps are entered. "covered" is
    // what OK must return, and "messages" is the complete list of messages shown, so an unexpected
    // one fails the row too.
    QTest::addColumn<int>("opening");
    QTest::addColumn<QString>("openingAmount");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<QStringList>("messages");

    // Card 45 leaves 50 of 95 owed, so cash 60 is 10 too much. Cash can give change, so its own
    // row carries the 10.00 and keeps its full equivalent of 60. A negative balance is change due.
    QTest::newRow("cash overpays: its own change") << int(Card) << "45" << "95" << QStringList{"Cash=60"}
                                                   << "Card 45.00/45.00/0.00; Cash 60.00/60.00/10.00" << "-10.00" << true
                                                   << QStringList{};
    // Cash 50 leaves 45, so card 55 is 10 over. A card gives no change, so the cash row gives it:
    // its amount stays 50, its equivalent drops to 40, and 55 + 40 makes up the 95.
    QTest::newRow("card overpays: change from the cash entered before")
        << int(Cash) << "50" << "95" << QStringList{"Card=55"} << "Card 55.00/55.00/0.00; Cash 50.00/40.00/10.00" << "-10.00" << true
        << QStringList{};
    // After cash 5 there is 90 owed, so card 100 would need 10 in change, more than the 5 of cash
    // taken. The card is cut to the 90 owed, and the message names the cash value as the limit.
    QTest::newRow("change beyond the cash's value: card capped")
        << int(Cash) << "5" << "95" << QStringList{"Card=100"} << "Card 90.00/90.00/0.00; Cash 5.00/5.00/0.00" << "0.00" << true
        << QStringList{"The maximum change must be less than : 5.00"};
    // Card 45 leaves 50, and neither tender can give change, so voucher 60 is cut to 50. Unlike
    // the capped card in the row before, this shows no message.
    QTest::newRow("no changeable tender: silently capped")
        << int(Card) << "45" << "95" << QStringList{"Voucher=60"} << "Card 45.00/45.00/0.00; Voucher 50.00/50.00/0.00" << "0.00"
        << true << QStringList{};
    // 110 dollars at rate 2 are worth 55 against the 50 owed, 5 too much. The balance states that
    // as -5.00 in the sale's currency, while the row's change is 5 x 2 = 10.00 dollars.
    QTest::newRow("foreign tender: change in its currency")
        << int(Cash) << "45" << "95" << QStringList{"US Dollar=110"} << "Cash 45.00/45.00/0.00; US Dollar 110.00/55.00/10.00"
        << "-5.00" << true << QStringList{};
    // With 95 due and 10 paid, 85 is still owed, so OK returns false.
    QTest::newRow("short: OK hands nothing over") << int(Cash) << "10" << "95" << QStringList{} << "Cash 10.00/10.00/0.00" << "85.00"
                                                  << false << QStringList{};
    // Cash 45 and card 50 make up the 95, so choosing the voucher is turned down with the message
    // and its amount is never applied.
    QTest::newRow("nothing owed: an empty row is refused")
        << int(Cash) << "45" << "95" << QStringList{"Card=50", "Voucher=5"} << "Card 50.00/50.00/0.00; Cash 45.00/45.00/0.00"
        << "0.00" << true << QStringList{"Enough money has been paid for this sale"};
    // After card 50 the balance is zero, which would refuse an empty row. Choosing the card row
    // again first gives its 50 back, so 50 is owed once more and the new 30 leaves 20.
    QTest::newRow("a row chosen again is taken back first")
        << int(Cash) << "45" << "95" << QStringList{"Card=50", "Card=30"} << "Card 30.00/30.00/0.00; Cash 45.00/45.00/0.00"
        << "20.00" << false << QStringList{};
    // COD OUT is not in the list, so its 95 lands on no row. The balance still reads zero, which
    // refuses the cash, yet OK fails: a zero balance without any used row does not cover the sale.
    QTest::newRow("an opening tender not listed counts nothing")
        << int(Cod) << "95" << "95" << QStringList{"Cash=20"} << "" << "0.00" << false
        << QStringList{"Enough money has been paid for this sale"};
}

void tst_Payments::splitTenders()
{
    QFETCH(int, opening);
    QFETCH(QString, openingAmount);
    QFETCH(QString, due);
    QFETCH(QStringList, steps);
    QFETCH(QString, rows);
    QFETCH(QString, balance);
    QFETCH(bool, covered);
    QFETCH(QStringList, messages);
    Shop shop;
    SplitTenders s = shop.open(opening, qPrintable(openingAmount), qPrintable(due));
    for (const SplitRow& r : s.rows) QVERIFY2(!r.name.startsWith(QLatin1String("COD")), "cash-on-delivery tenders are not offered");
    // A step whose row cannot be chosen is skipped, and its message is checked further down. Once
    // a row is chosen, apply must report Applied even if it cuts the amount, as it does for the
    // capped card.
    for (const QString& step : steps) {
        const QStringList parts = step.split(QLatin1Char('='));
        if (s.choose(shop.row(s, parts.at(0))) != SplitTenders::Choice::Chosen) continue;
        QCOMPARE(s.apply(parts.at(1)), SplitTenders::Applied::Applied);
    }
    QCOMPARE(rowsText(s), rows);
    QCOMPARE(fmt::money(s.balance), balance);
    QCOMPARE(shop.env.messages().texts(), messages);

    // The sale starts with leftovers of an earlier split. They show that a failed OK still empties
    // the list of split tenders but leaves the tendered amount alone, and that a successful OK
    // replaces the old entry instead of adding to it.
    SaleState sale;
    sale.tendered = QStringLiteral("12.00");
    sale.splitTenders << SplitTender{QStringLiteral("stale"), Rate(1), m("1")};
    QCOMPARE(s.ok(sale), covered);
    if (!covered) {
        QVERIFY(sale.splitTenders.isEmpty());
        QCOMPARE(sale.tendered, QStringLiteral("12.00"));
        return;
    }
    // The sale gets each used tender by its id, with its change and rate 1.
    QCOMPARE(sale.tenderExchange, QStringLiteral("1"));
    QCOMPARE(sale.tendered, fmt::money(s.tenderedTotal));
    // The balance is negative when the customer overpaid, so -10.00 reaches the sale as a change
    // of 10.00.
    QCOMPARE(sale.totals.change, s.balance.abs());
    // The handed tenders are written in the format of rowsText and compared with the same column.
    // This fixes their order and shows that rows without an amount are not handed over.
    QStringList handed;
    for (const SplitTender& t : sale.splitTenders) {
        QVERIFY(t.tenderId != 0);
        // Looks the tender up again by name, so that an id taken from a neighbouring row would be
        // noticed.
        QCOMPARE(s.rows.at(shop.row(s, t.tender)).id, t.tenderId);
        handed << QStringLiteral("%1 %2/%3/%4").arg(t.tender, fmt::money(t.amount), fmt::money(t.equivalent), fmt::money(t.change));
    }
    QCOMPARE(handed.join(QStringLiteral("; ")), rows);
}

// The split lists the tenders that may pay what is split: a sale takes
// points; a payment into an account or a lay-by only money; none takes COD
// OUT, a delivery still to be paid, nor a till type that names no tender.
void tst_Payments::splitListsWhatMayPay()
{
    Shop shop;
    shop.env.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                         "ISLOYALTY) VALUES (8, 'LOYALTY POINTS', 'POS', 1, 'Loyalty Points', 1, 1)"));
    // The TENDERTYPE of this row is NULL, so it must not turn up under any of the three uses, not
    // even as a row with an empty name.
    shop.env.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                                         "VALUES (9, 'TILL ADJUSTMENT', 'POS', 11, NULL, 1)"));
    // The same rows are loaded for each use, so any difference between the lists comes from h.use
    // alone.
    for (const TenderUse use : {TenderUse::Sale, TenderUse::AccountPayment, TenderUse::LaybyPayment}) {
        SplitTenders s;
        SplitHandoff h;
        h.tenderId = Cash;
        h.tendered = m("10");
        h.salesTotal = m("95");
        h.use = use;
        s.load(shop.env.db(), h);
        QStringList names;
        for (const SplitRow& r : s.rows) names << r.name;
        QStringList expected{"Bank", "Card", "Cash", "EcoCash", "US Dollar", "Voucher"};
        // The names are listed alphabetically, so Loyalty Points belongs at index 4, between
        // EcoCash and US Dollar.
        if (use == TenderUse::Sale) expected.insert(4, QStringLiteral("Loyalty Points"));
        QCOMPARE(names, expected);
    }
}

// Follows one approved card payment through the split, the sale and a reopened split. The payment
// service is replaced by prepared answers, so no exchange files or terminal are involved and each
// request can be counted.
void tst_Payments::electronicInsideTheSplit()
{
    Shop shop;
    QList<EftHandoff> requests;
    QList<bool> answers;
    SplitTenders s = shop.open(Cash, "20", "100");
    // The mobile flag is an output that is set for EcoCash and otherwise left as the caller passed
    // it. It separates mobile money from the card kind, to which Card and Bank belong here.
    s.services.isElectronic = [](int id, bool& mobile) {
        if (id == EcoCash) mobile = true;
        return id == Card || id == Bank || id == EcoCash;
    };
    // Records each request and hands out the next prepared answer. takeFirst needs a filled list,
    // so an answer must be queued for every request the test expects. The text's 3000 is 30.00 in
    // cents and is used again when the split is reopened.
    s.services.requestPayment = [&](const EftHandoff& h) {
        requests << h;
        const bool ok = answers.takeFirst();
        return EftAnswer{ok, ok ? QStringLiteral("APPROVED TransactionId='41'") : QStringLiteral("NOT APPROVED"),
                         QStringLiteral("choice=3#terminalId=T9#transactionId=41#transactionAmount=3000#init=0#CurrencyCode=")};
    };

    // A decline applies nothing and is not held: the next card tender asks again.
    answers << false << true;
    // The first answer is a decline: the tender's amount goes back to 0.00 and the held payment
    // stays empty, which is what allows the same row to be chosen and asked for again straight
    // away.
    QVERIFY(s.choose(shop.row(s, "Card")) == SplitTenders::Choice::Chosen);
    QCOMPARE(s.apply("30"), SplitTenders::Applied::Declined);
    QCOMPARE(s.tenderAmount, QStringLiteral("0.00"));
    QVERIFY(s.eft.empty());
    QVERIFY(s.choose(shop.row(s, "Card")) == SplitTenders::Choice::Chosen);
    QCOMPARE(s.apply("30"), SplitTenders::Applied::Applied);
    // Both attempts reached the service: the declined one and the approved one. This count is the
    // base for showing below that the bank tender sends none.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.last().amount, QStringLiteral("30.00"));
    QVERIFY(requests.last().currencyCode.isEmpty());
    QCOMPARE(s.eft.tenderId, QString::number(Card));

    // The approved tender cannot be entered again; another card-kind tender
    // would be taken unverified and is refused without a request.
    QVERIFY(s.choose(shop.row(s, "Card")) == SplitTenders::Choice::UsedOnline);
    // Choosing the bank row is still allowed; the refusal comes when an amount is applied. The
    // request count stays at 2, so the customer's account is not touched for a payment the sale
    // could not hold.
    QVERIFY(s.choose(shop.row(s, "Bank")) == SplitTenders::Choice::Chosen);
    QCOMPARE(s.apply("10"), SplitTenders::Applied::Refused);
    QCOMPARE(requests.size(), 2);
    QVERIFY(shop.env.messages().texts().contains("Only one electronic payment of this kind can be made for a sale"));

    // Cancel (and OK while short) still hands the approved payment to the sale.
    SaleState sale;
    s.cancel(sale);
    QCOMPARE(sale.eftTenderId, QString::number(Card));
    QVERIFY(sale.eftResponse.contains("APPROVED"));
    // 20 in cash and 30 by card leave 50 of 100 open, so OK fails. The card has already been
    // charged by then, so its details must reach the sale even so.
    SaleState shortSale;
    QVERIFY(!s.ok(shortSale));
    QCOMPARE(shortSale.eftTenderId, QString::number(Card));

    // Opening again, the held card payment keeps its row and amount.
    SplitHandoff again;
    // The handoff names the cash amount but no amount for the card. The 30.00 expected below
    // therefore has to come from transactionAmount=3000 in the kept request text, and 100 - 20 -
    // 30 leaves the balance of 50.00.
    again.tenderId = Cash;
    again.tendered = m("20");
    again.salesTotal = m("100");
    again.eftTenderId = sale.eftTenderId;
    again.eftResponse = sale.eftResponse;
    again.eftRequest = sale.eftRequest;
    SplitTenders s2;
    s2.load(shop.env.db(), again);
    QCOMPARE(rowsText(s2), QStringLiteral("Card 30.00/30.00/0.00; Cash 20.00/20.00/0.00"));
    QCOMPARE(fmt::money(s2.balance), QStringLiteral("50.00"));
}

// Each till asks its own card terminal: the request names the workstation's
// terminal (Tillno.ini), whatever terminal the tender's row names (T9).
void tst_Payments::cardRequestNamesTheWorkstationsTerminal_data()
{
    QTest::addColumn<QString>("workstation");
    QTest::newRow("till 3") << "TILL-3";
    QTest::newRow("till 4") << "TILL-4";
}

void tst_Payments::cardRequestNamesTheWorkstationsTerminal()
{
    QFETCH(QString, workstation);
    Shop shop;
    // The exchange files live below the program folder. Pointing it at this test's own folder
    // keeps them apart from those of other tests, so it has to come before any call that writes or
    // reads them.
    Workstation::setProgramFolder(shop.env.folder());
    // The number 41 comes from the tender's row, as the next one due, and 30 is written as 3000
    // cents. The workstation name takes the place of the row's T9.
    const eft::Request req = eft::writeRequest(shop.env.db(), Card, m("30"), {}, {}, workstation);
    const QString expected = QStringLiteral("choice=3#terminalId=") + workstation + QStringLiteral("#transactionId=41#transactionAmount=3000#init=0#CurrencyCode=");
    QCOMPARE(req.text, expected);
    QFile f(eft::exchangePath(QStringLiteral("EftRequest.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file has to hold the same text as the returned request; trimmed() takes off the line
    // ending.
    QCOMPARE(QString::fromLatin1(f.readAll()).trimmed(), expected);
}

void tst_Payments::requestTexts_data()
{
    // One amount in its two written forms: cents, used in the card and bank requests, and units
    // without trailing zeros, used in the mobile one. So 12.50 becomes 1250 and 12.5.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("cents");
    QTest::addColumn<QString>("units");
    QTest::newRow("12.50") << "12.50" << "1250" << "12.5";
    QTest::newRow("19.99") << "19.99" << "1999" << "19.99";
    QTest::newRow("whole") << "20" << "2000" << "20";
    // Nothing is rounded: 0.125 is 12.5 cents and keeps its fraction.
    QTest::newRow("fraction of a cent") << "0.125" << "12.5" << "0.125";
}

void tst_Payments::requestTexts()
{
    QFETCH(QString, amount);
    QFETCH(QString, cents);
    QFETCH(QString, units);
    const Money a = *Money::parse(amount);
    QCOMPARE(eft::centsText(a), cents);
    QCOMPARE(eft::unitsText(a), units);
    QCOMPARE(eft::cardRequestLine(QStringLiteral("T9"), 41, a, QStringLiteral("932")),
             QStringLiteral("choice=3#terminalId=T9#transactionId=41#transactionAmount=") + cents + QStringLiteral("#init=0#CurrencyCode=932"));
    // Reads the amount back out of the finished line, which must undo the conversion to cents
    // exactly, 12.5 giving 0.125 again. A reopened split depends on this to restore the card's
    // row.
    QCOMPARE(eft::requestAmount(eft::cardRequestLine(QStringLiteral("T9"), 41, a, {})), a);
}

void tst_Payments::requestsEscapeEveryValue()
{
    Shop shop;
    // The row is dereferenced unchecked; it exists because Shop configures EcoCash. Reading it and
    // building the text write no file, so the number 7 is passed in by hand.
    const eft::FundsRow mobile = *eft::fundsRow(shop.env.db(), EcoCash);
    QCOMPARE(eft::mobileRequest(mobile, QStringLiteral("0771234567"), 7, m("12.50")),
             QStringLiteral("<PaymentRequest><EndUser>0771234567</EndUser><SaleAmount>12.5</SaleAmount><Currency>USD</Currency>"
                            "<MerchantNo>M&lt;1&gt;</MerchantNo><MerchantPswd>12&amp;34</MerchantPswd>"
                            "<MerchantCellNo>263771000000</MerchantCellNo><Channel>WEB</Channel><Corelation>c&quot;x</Corelation>"
                            "<TransRef>7</TransRef><EcoUser>eco</EcoUser><EcoPswd>p&quot;w&lt;</EcoPswd></PaymentRequest>"));
    const eft::FundsRow bank = *eft::fundsRow(shop.env.db(), Bank);
    // The last argument decides whether TransRef is written: true puts the number 900 in, false
    // leaves the pair out and changes nothing else. The amount goes out as the string 1250, in
    // cents.
    QCOMPARE(eft::bankRequest(bank, 900, m("12.50"), true),
             QStringLiteral("{\"saleAmount\":\"1250\",\"TransRef\":\"900\",\"cashBack\":\"0\",\"posUser\":\"a\\\"b\\\\c\",\"tenderType\":\"DEBIT\",\"currency\":\"840\"}"));
    QCOMPARE(eft::bankRequest(bank, 900, m("12.50"), false),
             QStringLiteral("{\"saleAmount\":\"1250\",\"cashBack\":\"0\",\"posUser\":\"a\\\"b\\\\c\",\"tenderType\":\"DEBIT\",\"currency\":\"840\"}"));
    // A terminal id cannot add a pair of its own to the card line.
    QCOMPARE(eft::cardRequestLine(QStringLiteral("T#init=1"), 1, m("1"), {}),
             QStringLiteral("choice=3#terminalId=T%23init%3D1#transactionId=1#transactionAmount=100#init=0#CurrencyCode="));
    // The euro sign does not exist in Latin-1, so it is written as its code point in plain ASCII:
    // 8364 in decimal for XML, and the same value as 20ac in hexadecimal for JSON.
    QCOMPARE(eft::xmlEscaped(QStringLiteral("\u20ac")), QStringLiteral("&#8364;"));
    QCOMPARE(eft::jsonEscaped(QStringLiteral("\u20ac\n")), QStringLiteral("\\u20ac\\n"));
}

void tst_Payments::phoneNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digits");  // "-" for refused
    QTest::newRow("digits") << "0771234567" << "0771234567";
    // Blanks are dropped within the number as well as around it. Other characters are not filtered
    // out: the next rows show markup and a plus sign refusing the whole entry, so no altered
    // number is charged.
    QTest::newRow("blanks dropped") << " 077 123 4567 " << "0771234567";
    QTest::newRow("markup refused") << "077</EndUser><X>" << "-";
    QTest::newRow("plus sign refused") << "+263771234567" << "-";
    QTest::newRow("empty refused") << "" << "-";
}

void tst_Payments::phoneNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, digits);
    const auto got = eft::phoneDigits(typed);
    // A dash can stand for "refused" because an accepted number consists of digits and can never
    // equal it.
    QCOMPARE(got.value_or(QStringLiteral("-")), digits);
}

void tst_Payments::whichAnswerCounts_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("approved");
    // Every row is judged against request 41, the first number a new Shop gives out. An approval
    // needs that number and either the status or the code saying so, with the other not
    // contradicting it.
    QTest::newRow("approved, this request") << "ResponseCode=\"00\" TransactionId='41' Status='APPROVED' " << true;
    // Names and values are compared without regard to case.
    QTest::newRow("approved in lower case") << "transactionid='41' status='approved'" << true;
    // Code 00 is enough if no Status is given; a Status that is given has to agree.
    QTest::newRow("code 00 alone") << "ResponseCode=\"00\" TransactionId='41' " << true;
    // Number 40 belongs to an earlier request, so even a complete approval does not pay for this
    // one.
    QTest::newRow("approved, another request") << "ResponseCode=\"00\" TransactionId='40' Status='APPROVED' " << false;
    // The status is compared as a whole value. A search for the word APPROVED would find it here
    // and in DISAPPROVED below and take a decline for money received.
    QTest::newRow("NOT APPROVED is a decline") << "TransactionId='41' Status='NOT APPROVED' " << false;
    QTest::newRow("DISAPPROVED is a decline") << "TransactionId='41' Status='DISAPPROVED'" << false;
    QTest::newRow("declined, approve in its text")
        << "ResponseCode=\"61\" TransactionId='41' Status='DECLINED' Message='Pre-approved limit exceeded' " << false;
    QTest::newRow("refer") << "ResponseCode=\"01\" TransactionId='41' Status='REFER' Message='Call bank to approve' " << false;
    // Status and code contradict each other, and the code wins: anything but 00 stops the
    // approval.
    QTest::newRow("approved status, referral code") << "ResponseCode=\"01\" TransactionId='41' Status='APPROVED' " << false;
    // The word stands alone here, not as the value of Status, so it carries no weight.
    QTest::newRow("approve only in free text") << "TransactionId='41' APPROVED" << false;
    // The second Status= lies inside the quoted message. Quoted values must be read as a unit, or
    // the text of a message could turn a decline into an approval.
    QTest::newRow("a message quoting an approval") << "TransactionId='41' Status='DECLINED' Message='was Status=APPROVED' " << false;
    QTest::newRow("names no request") << "Status='APPROVED' " << false;
    // One of the two numbers is right, but an answer naming two requests cannot be tied to either
    // and is refused.
    QTest::newRow("two requests named") << "TransactionId='41' TransactionId='42' Status='APPROVED'" << false;
}

void tst_Payments::whichAnswerCounts()
{
    QFETCH(QString, answer);
    QFETCH(bool, approved);
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    // The request is written first because the answer is judged against the request on disk.
    const eft::Request req = eft::writeRequest(shop.env.db(), Card, m("30"), {}, {}, {});
    QCOMPARE(req.number, qint64(41));
    QFile f(eft::exchangePath(QStringLiteral("EFTResponse.xml")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(answer.toLatin1() + "\r\n");
    f.close();
    // The flag starts with the opposite of the expected result, so the row fails if
    // readEftResponse leaves it unset. The returned text equals the answer without the line
    // ending; a blank at its end is kept.
    bool ok = !approved;
    QCOMPARE(eft::readEftResponse(ok), answer);
    QCOMPARE(ok, approved);
}

void tst_Payments::cardTerminalCompanion_data()
{
    // The mode tells the fake terminal how to behave. State and outcome are those of the request
    // once the wait is over; for the last two rows that means still waiting, with no outcome text.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("approved");
    using S = eft::PaymentRequest::State;
    QTest::newRow("approve") << "approve" << int(S::Approved) << "Approved" << true;
    // The reason after the colon is the description Shop stores in EFTRESPONSES for code 51.
    QTest::newRow("decline") << "decline" << int(S::Declined) << "Declined : Insufficient funds" << false;
    QTest::newRow("error file") << "error" << int(S::Declined) << "Error. Retry or call supervisor for assistance" << false;
    QTest::newRow("answer to another request") << "other" << int(S::Waiting) << "" << false;
    QTest::newRow("never answers") << "silent" << int(S::Waiting) << "" << false;
}

void tst_Payments::cardTerminalCompanion()
{
    QFETCH(QString, mode);
    QFETCH(int, state);
    QFETCH(QString, outcome);
    QFETCH(bool, approved);
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    // The settings file names the program to start as companion. Here QM_FAKE_TERMINAL is a macro
    // holding the fake terminal's path; the environment variable of the same name set below
    // carries the mode to the started program.
    shop.env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\nEFTCOMPANION=" + QByteArray(QM_FAKE_TERMINAL) + "\r\n");
    platform::installCompanionStarter();
    qputenv("QM_FAKE_TERMINAL", mode.toLatin1());
    // A stale answer of an earlier sale never counts for this one.
    eft::exchangeFolder();
    // The old answer names 41, the very number the new request will get, so the number cannot tell
    // them apart. It has to be deleted when the request is made, and the check after request()
    // looks for that before the companion starts.
    shop.env.writeFile(QStringLiteral("EftExchange/EFTResponse.xml"), "TransactionId='41' APPROVED\r\n");

    eft::PaymentRequest r;
    r.tenderType = Card;
    r.salesAmount = QStringLiteral("30.00");
    r.currencyCode = QStringLiteral("932");
    QVERIFY(r.request(shop.env.db()));
    QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EFTResponse.xml"))));
    // While a card request is out, the dialog allows neither cancel, OK nor another request, since
    // the terminal may already be charging the card.
    QVERIFY(!r.canCancel() && !r.canOk() && !r.canRequest());
    // Others on the machine must not get at the folder, because the answers in it hold full card
    // numbers.
    QVERIFY(!(QFileInfo(eft::exchangeFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
    r.startCompanion();
    // tick() is what looks for an answer and moves the state on, so it has to be called on every
    // round. The two modes that never lead to a result use up their whole time, hence the short
    // 1.5 seconds; for the others 10 seconds is just a limit.
    waitFor([&] {
        r.tick(shop.env.db());
        return !r.waiting();
    }, mode == QLatin1String("silent") || mode == QLatin1String("other") ? 1500 : 10000);
    QCOMPARE(int(r.state()), state);
    QCOMPARE(r.outcome, outcome);
    // The answer (with the full card number) is not left on disk; the
    // dialog keeps its own approval.
    QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EFTResponse.xml"))));
    QCOMPARE(r.approval().has_value(), approved);
    QCOMPARE(r.canOk(), approved);
    // The approval keeps the request and its answer together, since both files may be gone by the
    // time the sale stores them.
    if (approved) {
        QCOMPARE(r.approval()->request, r.lastRequest().text);
        QVERIFY(r.approval()->answer.contains(QStringLiteral("CardNumber='4111111111111111'")));
    }
    if (r.waiting()) {
        // Closing while waiting withdraws the request: a late answer cannot
        // be read as this sale's.
        r.close();
        QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EftRequest.xml"))));
    } else if (!approved) {
        // After a decline the dialog is open again for a new attempt. Taking number 42 means that
        // a late answer to 41 cannot settle it.
        QVERIFY(r.canRequest() && r.canCancel());
        QVERIFY(r.request(shop.env.db()));  // a new request, a new number
        QCOMPARE(r.lastRequest().number, qint64(42));
        r.close();
    }
    qunsetenv("QM_FAKE_TERMINAL");
}

void tst_Payments::cardAnswers_data()
{
    // %1 is this request's number. The request is for 30.00 (3000 cents).
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("outcome");
    using S = eft::PaymentRequest::State;
    // TransactionAmount is in cents, so 3000 matches the 30.00 requested.
    QTest::newRow("approved")
        << "ResponseCode=\"00\" TransactionId='%1' Status='APPROVED' TransactionAmount='3000' CardNumber='4111111111111111' "
        << int(S::Approved) << "Approved";
    QTest::newRow("declined, approve in its text")
        << "ResponseCode=\"51\" TransactionId='%1' Status='DECLINED' Message='Pre-approved limit exceeded' " << int(S::Declined)
        << "Declined : Insufficient funds";
    // Shop adds a description for code 51 and none for 01, so the outcome falls back to "Reason
    // Unknown".
    QTest::newRow("refer") << "ResponseCode=\"01\" TransactionId='%1' Status='REFER' Message='Call bank to approve' "
                           << int(S::Declined) << "Declined : Reason Unknown";
    // Number, code and status are all right, but 1000 cents are 10.00 and not 30.00. Taking it
    // would book 20.00 that was never charged.
    QTest::newRow("amount differing") << "ResponseCode=\"00\" TransactionId='%1' Status='APPROVED' TransactionAmount='1000' "
                                      << int(S::Declined) << "Declined : The amount approved is not the amount requested (30.00)";
    // The amount may also come under the name Amount. A value that cannot be read as a number
    // counts as a differing one; it is not treated as if no amount had been given.
    QTest::newRow("an amount that is no number")
        << "ResponseCode=\"00\" TransactionId='%1' Status='APPROVED' Amount='30.00USD' " << int(S::Declined)
        << "Declined : The amount approved is not the amount requested (30.00)";
    // This test's request is number 41, so an approval of 40 is neither taken nor counted as a
    // decline: the dialog goes on waiting for its own answer.
    QTest::newRow("an approval of the request before") << "ResponseCode=\"00\" TransactionId='40' Status='APPROVED' "
                                                       << int(S::Waiting) << "";
    // Whatever it says, an answer longer than 64 KiB or holding what no
    // text holds is not read: it approves nothing and ends the wait.
    const QString approval = "ResponseCode=\"00\" TransactionId='%1' Status='APPROVED' TransactionAmount='3000' ";
    // The text starts with a complete approval, and the 65536 blanks after it push the file past
    // 64 KiB. Reading just the first part would approve it, so the size has to be checked before
    // the content.
    QTest::newRow("an approval longer than an answer can be")
        << approval + QString(64 * 1024, ' ') << int(S::Declined)
        << "Declined : The answer file EFTResponse.xml is longer than an answer can be (64 KiB): it is not read";
    // Again a complete approval comes first, followed by a NUL and a control character, so the
    // file as a whole is refused.
    QTest::newRow("an approval that is not text") << approval + QChar(0) + QChar(0x01) << int(S::Declined)
                                                  << "Declined : The answer file EFTResponse.xml is not text: it is not read";
}

// What each answer of the card terminal makes of the dialog's request: only
// an approval of this request, for its amount, enables OK and is handed
// back; the answer file is gone once read, whatever it said.
void tst_Payments::cardAnswers()
{
    QFETCH(QString, answer);
    QFETCH(int, state);
    QFETCH(QString, outcome);
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    eft::PaymentRequest r;
    r.open();
    r.tenderType = Card;
    r.salesAmount = QStringLiteral("30.00");
    QVERIFY(!r.canOk());
    QVERIFY(r.request(shop.env.db()));
    // The answer is written after the request because making a request deletes any answer lying
    // there. No companion is started, so the test plays the terminal and a single tick is enough.
    shop.env.writeFile(QStringLiteral("EftExchange/EFTResponse.xml"), answer.arg(r.lastRequest().number).toLatin1() + "\r\n");
    r.tick(shop.env.db());
    QCOMPARE(int(r.state()), state);
    QCOMPARE(r.outcome, outcome);
    const bool approved = state == int(eft::PaymentRequest::State::Approved);
    QCOMPARE(r.canOk(), approved);
    QCOMPARE(r.approval().has_value(), approved);
    // This holds in the waiting row too: an answer to another request is removed as well and does
    // not stay behind to be read again.
    QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EFTResponse.xml"))));
    r.close();
}

// A till killed while a card payment was approved leaves the request and
// the terminal's approval of it on disk. The next sale's dialog opens with
// them deleted and OK disabled, so closing it hands back nothing.
void tst_Payments::staleFilesAfterAKill()
{
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    eft::exchangeFolder();
    shop.env.writeFile(QStringLiteral("EftExchange/EftRequest.xml"),
                       "choice=3#terminalId=T9#transactionId=40#transactionAmount=3000#init=0#CurrencyCode=932\r\n");
    shop.env.writeFile(QStringLiteral("EftExchange/EFTResponse.xml"), "ResponseCode=\"00\" TransactionId='40' Status='APPROVED' \r\n");
    shop.env.writeFile(QStringLiteral("EftExchange/EcocashRequest.xml"), "<PaymentRequest><MerchantPswd>1234</MerchantPswd>\r\n");
    // Request and answer both name 40, so matching the numbers cannot reveal that they are stale.
    // Deleting them on opening is the protection, and this read shows that it is needed.
    bool approved = false;
    eft::readEftResponse(approved);
    QVERIFY(approved);  // on disk the pair still reads as an approval
    eft::PaymentRequest r;
    r.open();
    // Nothing at all may be left, including the mobile request with the merchant's PIN, although
    // the next payment may be of another kind.
    QVERIFY(QDir(eft::exchangeFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!r.canOk() && r.canRequest() && r.canCancel());
    r.close();
    QVERIFY(!r.approval());
}

void tst_Payments::bankAndMobileRequests()
{
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    eft::PaymentRequest bank;
    bank.tenderType = Bank;
    bank.salesAmount = QStringLiteral("12.50");
    QVERIFY(bank.request(shop.env.db()));
    // The bank's request can be read back through the same function as a card request, besides
    // going out as FbcRequest.json.
    QCOMPARE(eft::readEftRequest(), bank.lastRequest().text);
    QVERIFY(QFile::exists(eft::exchangePath(QStringLiteral("FbcRequest.json"))));
    // The file closes when the lambda returns, so the text is on disk before the next tick reads
    // it.
    const auto answer = [&](const QByteArray& text) {
        QFile f(eft::exchangePath(QStringLiteral("FBCResponse.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // A line break between the pairs and escaped quotes inside a value must not upset the reading:
    // the outcome shows the description with plain quotes.
    answer("{\"TransRef\":\"900\",\n\"status\":\"Declined\",\"description\":\"Card \\\"blocked\\\"\"}");
    bank.tick(shop.env.db());
    QCOMPARE(bank.outcome, QStringLiteral("Declined : Card \"blocked\""));
    // The decline ended request 900, so asking again takes 901, and the answer has to name the new
    // number to count.
    QVERIFY(bank.request(shop.env.db()));
    QCOMPARE(bank.lastRequest().number, qint64(901));
    answer("{\"TransRef\":\"901\",\"status\":\"Approved\"}");
    bank.tick(shop.env.db());
    QCOMPARE(int(bank.state()), int(eft::PaymentRequest::State::Approved));

    // Mobile money: a digits-only number; the wait can always be cancelled.
    eft::PaymentRequest mobile;
    mobile.tenderType = EcoCash;
    mobile.salesAmount = QStringLiteral("5.00");
    mobile.phone = QStringLiteral("077<1>");
    // The number is checked before anything is written, so a refused one leaves no request file
    // that a payment program could pick up.
    QVERIFY(!mobile.request(shop.env.db()));
    QVERIFY(shop.env.messages().texts().contains("Enter the customer's cellphone number, digits only"));
    QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EcocashRequest.xml"))));
    mobile.phone = QStringLiteral(" 0771234567 ");
    QVERIFY(mobile.request(shop.env.db()));
    QVERIFY(mobile.waiting() && mobile.canCancel());
    QVERIFY(eft::readJoined(eft::exchangePath(QStringLiteral("EcocashRequest.xml"))).contains("<EndUser>0771234567</EndUser>"));
    // The request with the merchant's PIN and password goes when the dialog closes.
    mobile.close();
    QVERIFY(!QFile::exists(eft::exchangePath(QStringLiteral("EcocashRequest.xml"))));

    // A tender without configuration.
    eft::PaymentRequest none;
    // Cash has no row in ELECTRONICFUNDS, so no request can be built. NoSetup is a state of its
    // own, apart from a decline.
    none.tenderType = Cash;
    none.salesAmount = QStringLiteral("5.00");
    QVERIFY(!none.request(shop.env.db()));
    QCOMPARE(int(none.state()), int(eft::PaymentRequest::State::NoSetup));
    QVERIFY(shop.env.messages().texts().contains("Invalid Electronic Fund Setup. Call Helpdesk For Assistance"));
}

// Two tills sharing a configuration row never send one request number:
// another till holds the row (it has just taken number 41) while this till
// asks for one; this till waits and gets 42.
void tst_Payments::requestNumbersAtOnce()
{
    if (!test::onPostgres()) QSKIP("Several tills at once are a branch server's case (PostgreSQL)");
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    eft::exchangeFolder();
    // Plays the other till on a connection of its own. Its update takes the counter from 41 to 42
    // and keeps the row locked until release().
    test::LockHolder holder(shop.env);
    holder.db->execute(QStringLiteral("UPDATE ELECTRONICFUNDS SET NEXTETRANSNO = NEXTETRANSNO + 1 WHERE TENDERTYPE = ?"), {int(Card)});
    qint64 number = 0;
    QString failure;
    // The till under test needs a thread because its request blocks on the locked row, and it
    // opens its own connection there. The error is caught inside, since an exception leaving a
    // std::thread ends the program; its text is checked after the join.
    std::thread till([&] {
        try {
            auto db = shop.env.openSecond();
            number = eft::writeRequest(*db, Card, m("1"), {}, {}, {}).number;
        } catch (const AppError& e) {
            failure = e.text();
        }
    });
    // Releasing before the other till is really waiting would prove nothing about the lock. The
    // result is kept and checked after join(), because a failing QVERIFY returns at once and
    // destroying a thread that is not joined ends the program.
    const bool waited = test::waitForLockWaiters(shop.env.db(), 1);
    holder.release();
    till.join();
    QVERIFY(waited);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(number, qint64(42));
    // The other till took 41 and this one 42, so the next number is 43. A lost update would leave
    // 42 here.
    QCOMPARE(shop.env.db().scalar(QStringLiteral("SELECT NEXTETRANSNO FROM ELECTRONICFUNDS WHERE TENDERTYPE = ?"), {int(Card)}).toLongLong(), qint64(43));
}

void tst_Payments::cleanUpKeepsOnlyWhatItShould()
{
    Shop shop;
    Workstation::setProgramFolder(shop.env.folder());
    const QStringList all{"EftRequest.xml", "EFTResponse.xml", "EFTResponseError.xml", "FbcRequestRead.json", "FbcRequest.json",
                          "FBCResponse.json", "FBCResponseError.json", "EcocashRequest.xml"};
    eft::exchangeFolder();
    // The files are created with lower-case names although the list spells them in mixed case, so
    // the clean-up has to find them whatever the case of the name.
    const auto writeAll = [&] {
        for (const QString& f : all) shop.env.writeFile(QStringLiteral("EftExchange/") + f.toLower(), "x\r\n");
    };
    const auto present = [&] {
        QStringList out;
        for (const QString& f : all)
            if (QFile::exists(eft::exchangePath(f.toLower()))) out << f;
        return out;
    };
    writeAll();
    eft::deleteEftFiles();
    // This clean-up leaves the two request files of the bank and mobile money in place; the next
    // one removes all eight.
    QCOMPARE(present(), (QStringList{"FbcRequest.json", "EcocashRequest.xml"}));
    // The end of a sale also removes the requests carrying credentials.
    writeAll();
    eft::deleteRequestFiles();
    QCOMPARE(present(), QStringList{});
    // ... when the sale screen is cleared with the till's clean-up installed.
    writeAll();
    // The clean-up is a hook shared by the whole program and is called from clsScreen. It is set
    // back to null before the check, because a failing check returns at once and the hook would
    // then act on later tests.
    saleServices().deleteEftFiles = &eft::deleteRequestFiles;
    SalesScreen screen;
    screen.clsScreen();
    saleServices().deleteEftFiles = nullptr;
    QCOMPARE(present(), QStringList{});
}

void tst_Payments::chequeHolders_data()
{
    QTest::addColumn<QString>("taken");  // "", "good", "barred" (taken while barred), "barredMeanwhile"
    QTest::addColumn<bool>("detailsKept");
    QTest::addColumn<int>("holders");
    QTest::addColumn<QString>("holderId");
    // The table starts with holders 10 and 11, and the next number is 50. An entry without an id
    // therefore adds holder 50 and makes three; a holder taken from the list is updated in place
    // and leaves two.
    QTest::newRow("new holder") << "" << true << 3 << "50";
    QTest::newRow("holder taken from the list") << "good" << true << 2 << "10";
    // The entry is marked blocked and has no id. It is saved as new holder 50, but the sale gets
    // no cheque details.
    QTest::newRow("barred holder taken") << "barred" << false << 3 << "50";
    // Holder 10 was fine when chosen and is barred before the save. The row is still updated, but
    // the details come back empty, so the cheque is not accepted.
    QTest::newRow("holder barred by another till meanwhile") << "barredMeanwhile" << false << 2 << "10";
}

void tst_Payments::chequeHolders()
{
    QFETCH(QString, taken);
    QFETCH(bool, detailsKept);
    QFETCH(int, holders);
    QFETCH(QString, holderId);
    Shop shop;
    DbConnection& db = shop.env.db();
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTCHEQUEHOLDERNO = 50"));
    db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, CONTACT, BADACCOUNT) VALUES (10, 'Tariro Moyo', '0771', 0)"));
    db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, CONTACT, BADACCOUNT) VALUES (11, 'Tom Bad', '0772', 1)"));

    // A complete entry without a holder id, which stands for someone typed in and not taken from
    // the list. The id is filled in below for the rows that take holder 10.
    ChequeEntry e{QString(), QStringLiteral("Tariro M"), QStringLiteral("0779"), QStringLiteral("000123"), QStringLiteral("Bank A"),
                  QStringLiteral("ACC9"), false};
    QVERIFY(!missingChequeField(e));
    if (taken == QLatin1String("good") || taken == QLatin1String("barredMeanwhile")) e.holderId = QStringLiteral("10");
    if (taken == QLatin1String("barred")) e.blocked = true;  // the list refused holder 11 and left no id
    // Changes the holder over a second connection after the entry was filled, so the entry itself
    // still looks unbarred. The save has to look at the database to notice.
    if (taken == QLatin1String("barredMeanwhile")) shop.env.openSecond()->execute(QStringLiteral("UPDATE CHEQUEHOLDER SET BADACCOUNT = 1 WHERE HOLDERID = 10"));

    const ChequeDetails details = saveChequeHolder(db, e, 2, QDate(2026, 5, 4));
    QCOMPARE(details.captured(), detailsKept);
    if (detailsKept)
        QCOMPARE(details, (ChequeDetails{holderId.toInt(), "Tariro M", "000123", "Bank A", "ACC9", "0779"}));
    else
        QCOMPARE(details, ChequeDetails{});
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CHEQUEHOLDER")).toInt(), holders);
    const auto row = db.firstRow(QStringLiteral("SELECT FULLNAME, CONTACT, USERID, TIMETRANS, BADACCOUNT FROM CHEQUEHOLDER WHERE HOLDERID = ?"),
                                 {holderId.toInt()});
    QVERIFY(row);
    // The stored name was Tariro Moyo for holder 10, so this shows that the typed name overwrites
    // it. User 2 and the date are those passed to saveChequeHolder.
    QCOMPARE(row->value(0).toString(), QStringLiteral("Tariro M"));
    QCOMPARE(row->value(2).toInt(), 2);
    QCOMPARE(row->value(3).toDate(), QDate(2026, 5, 4));
    // Saving must not lift a bar: the flag set by the other till is still 1 afterwards. A new
    // holder starts with 0, even where the entry was blocked.
    QCOMPARE(row->value(4).toInt(), taken == QLatin1String("barredMeanwhile") ? 1 : 0);
}

// Cheque details its columns cannot keep as typed are refused in the dialog,
// naming the box, before the holder is saved.
void tst_Payments::chequeTextsThatCannotBeStored_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");  // empty: none
    // The NUL is put in as a character between "a" and "b", so the text goes on after it. Code
    // that stopped at the NUL would see a harmless "a".
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString control = QStringLiteral(" holds a control character (such as a NUL or a line break) that cannot be stored. "
                                           "Type it again without it");
    QTest::newRow("all fit") << "bank" << "Bank A" << "";
    QTest::newRow("a NUL in the bank name") << "bank" << nul << "Bank name" + control;
    QTest::newRow("a NUL in the holder's name") << "name" << nul << "Cheque holder name" + control;
    QTest::newRow("a NUL in the cheque number") << "chequeNo" << nul << "Cheque number" + control;
    // One character more than the 40 the column takes, and the message gives both numbers.
    QTest::newRow("a holder's name past its column") << "name" << QString(41, QLatin1Char('n'))
                                                     << "Cheque holder name is too long: at most 40 characters (41 typed)";
}

void tst_Payments::chequeTextsThatCannotBeStored()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    Shop shop;
    ChequeEntry e{QString(), QStringLiteral("Tariro M"), QStringLiteral("0779"), QStringLiteral("000123"), QStringLiteral("Bank A"),
                  QStringLiteral("ACC9"), false};
    // One box is replaced in an entry that otherwise fits, so a reported problem can come from
    // that box alone. A box name not handled here would leave the entry unchanged and test
    // nothing.
    if (box == QLatin1String("bank")) e.bank = value;
    if (box == QLatin1String("name")) e.name = value;
    if (box == QLatin1String("chequeNo")) e.chequeNo = value;
    QCOMPARE(unstorableChequeField(shop.env.db(), e).value_or(QString()), problem);
}

void tst_Payments::chequeSearchTakesTheNameLiterally()
{
    Shop shop;
    DbConnection& db = shop.env.db();
    db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, BADACCOUNT) VALUES (1, '100% Cotton', 0)"));
    db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, BADACCOUNT) VALUES (2, '100 Acres', 1)"));
    db.execute(QStringLiteral("INSERT INTO CHEQUEHOLDER (HOLDERID, FULLNAME, BADACCOUNT) VALUES (3, 'O''Brien', 0)"));
    // In an SQL LIKE pattern the percent sign stands for any text, so an unescaped "100%" would
    // also find "100 Acres". Taken literally it finds holder 1 alone, while "100" finds both.
    QCOMPARE(findChequeHolders(db, QStringLiteral("100%")).size(), 1);
    QCOMPARE(findChequeHolders(db, QStringLiteral("100")).size(), 2);
    // Upper and lower case do not matter, and the apostrophe is an ordinary character. value(0)
    // gives a default entry if nothing is found, so a miss fails the comparison instead of reading
    // past the list.
    QCOMPARE(findChequeHolders(db, QStringLiteral("o'b")).value(0).holderId, 3);
    QVERIFY(findChequeHolders(db, QStringLiteral("100 A")).value(0).barred);
    QCOMPARE(findChequeHolders(db, QStringLiteral("Nobody")).size(), 0);
    // Barred holders stay in the search results and carry a flag, so the till can see why a holder
    // is refused.
    setHolderBarred(db, 1, true);
    QVERIFY(findChequeHolders(db, QStringLiteral("100%")).value(0).barred);
}

}  // namespace tst_payments

// The test class is declared in this source file, so the code moc generates for it has to be
// included here, after the class.
QM_TEST_GUILESS_MAIN(tst_payments::tst_Payments)
#include "tst_payments.moc"
