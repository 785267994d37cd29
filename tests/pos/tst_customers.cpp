// The till's people without windows: points from money and rate, the
// loyalty funding document (its rows, numbers and journal, a change funded
// once, failures that leave nothing), the record saves of customers, lay-by
// accounts and sales people (checks in order, new numbers, what an update
// keeps), and the pick lists' rows and hand-back.
#include "answering.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/formats.h"
#include "customersfixture.h"
#include "othertill.h"
#include "core/windows.h"
#include "sale/customerparty.h"
#include "customers/customerpicklists.h"
#include "customers/customers.h"
#include "customers/layby.h"
#include "customers/loyaltyfunding.h"
#include "customers/salespersons.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_customers {

using namespace qm;
using namespace qm::pos;
using qm::test::CustomersFixture;

// Dereferences the parse result without a check, so it takes only literals that are known to
// parse.
Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
// Reads a database value as money, so that the checks compare amounts and not the type or the
// number of decimals in which the driver returns the column.
Money mv(const QVariant& v) { return Money::fromVariant(v); }

// What a funding leaves behind, to compare before and after.
struct Written {
    // Row counts of the tables a funding writes to. A row added to one of them makes two snapshots
    // differ.
    int points, lines, totals, journals;
    // The next numbers are part of the snapshot, so a refused funding that used up a number fails
    // the comparison even when it left no row.
    qint64 nextTrans, nextPayment;
    bool operator==(const Written&) const = default;
};
// The values fill the struct by position, so their order must follow the order of its members. The
// counters are peeked at and not drawn from, otherwise taking a snapshot would itself change the
// next one.
Written written(const CustomersFixture& f)
{
    return {f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS")), f.count(QStringLiteral("TRANSACTIONS")),
            f.count(QStringLiteral("TRANSACTIONTOTALS")), f.count(QStringLiteral("ACC_GLTRANSACTIONS")),
            Counters::peek(f.db(), QStringLiteral("NEXTTRANSACTIONNO")), Counters::peek(f.db(), QStringLiteral("NEXTPAYMENTNO"))};
}

// Builds a funding with money handed over and no sale behind it: saleTransNo and change stay at
// their defaults. Customer 17 of client 7 is the same one changeOfSale uses. An amount of 100 at
// rate 2 should give 50 points.
Funding prefund(const char* amount, int tender = CustomersFixture::Cash, const char* rate = "1")
{
    Funding f;
    f.customerId = 17;
    f.clientId = 7;
    f.tenderId = tender;
    f.rate = *Rate::parse(QString::fromLatin1(rate));
    f.prefund = m(amount);
    return f;
}

// Builds a funding from the change of the fixture's sale. It sets no rate and no prefund, so these
// keep the defaults of Funding. The amount may be lower than the sale's change of 3.50, but not
// higher.
Funding changeOfSale(const char* amount)
{
    Funding f;
    f.customerId = 17;
    f.clientId = 7;
    f.saleTransNo = CustomersFixture::Sale;
    f.tenderId = CustomersFixture::Cash;
    f.change = m(amount);
    return f;
}

// Adds a customer of client 7 with a fixed first name and address. Without the points argument no
// points row is written, which the pick list tests use for a customer that must not be listed.
void addCustomer(DbConnection& db, int id, const QString& surname, const QString& barcode, const QString& points = {})
{
    db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, CITY, "
                              "CELLPHONENO, EMAIL) VALUES (7, ?, ?, ?, 'Ann', 'Main St', 'Avondale', 'Harare', '0772', 'a@b.zw')"),
               {id, barcode, surname});
    // Tests for null and not for empty: the default argument is a null string and means no row,
    // while "0" would still write one.
    if (!points.isNull())
        db.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (7, ?, ?, 0)"),
                   {id, points});
}

// Each slot whose name ends in _data supplies the rows for the slot of the same name without that
// ending. The tests that need a database build their own fixture or environment, so none relies on
// what an earlier one left behind.
class tst_Customers : public QObject {
    Q_OBJECT
private slots:
    void pointsFromAmountAndRate_data();
    void pointsFromAmountAndRate();
    void pointsNeedARate();
    void changeCanOnlyBeLowered_data();
    void changeCanOnlyBeLowered();

    void prefundWritesTheDocument();
    void changeFundedOnce();
    void saleChangeOffered_data();
    void saleChangeOffered();
    void fundingRefusals_data();
    void fundingRefusals();
    void failedFundingLeavesNothing_data();
    void failedFundingLeavesNothing();
    void twoTillsFundOneChange();
    void twoTillsAddCustomers();

    void customerChecks_data();
    void customerChecks();
    void newCustomersAndTheirOpeningRows_data();
    void newCustomersAndTheirOpeningRows();
    void customerUpdateKeepsClientAndPoints();
    void failedCustomerLeavesNoPointsRow();

    void laybyAndSalesPersonChecks_data();
    void laybyAndSalesPersonChecks();
    void laybySaveKeepsBalance();
    void salesPersonSaveMarksActive();

    void pickListRows_data();
    void pickListRows();
    void pickListFormatsAndCap();
    void handBack_data();
    void handBack();
    void theSaleTakesTheChoice_data();
    void theSaleTakesTheChoice();
};

// Points are the amount divided by the rate, rounded to two decimals, with an exact half going to
// the even digit.
void tst_Customers::pointsFromAmountAndRate_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("points");
    QTest::newRow("base currency") << "12.34" << "1" << "12.34";
    QTest::newRow("a rate of 2 halves the money") << "100.00" << "2" << "50.00";
    // 0.25 / 2 is exactly 0.125, a tie between 0.12 and 0.13, and the even 2 wins.
    QTest::newRow("half to the even digit, down") << "0.25" << "2" << "0.12";
    // 0.35 / 2 is exactly 0.175, a tie between 0.17 and 0.18, and the even 8 wins. Together with
    // the row before, this tells half-to-even from both plain half-up and half-down.
    QTest::newRow("half to the even digit, up") << "0.35" << "2" << "0.18";
    QTest::newRow("a third") << "1.00" << "3" << "0.33";
    QTest::newRow("two thirds") << "2.00" << "3" << "0.67";
    QTest::newRow("a rate below 1") << "10.00" << "0.5" << "20.00";
    // 0.125 / 0.99999 is about 0.12500125, which is over the half and must go up to 0.13. A
    // quotient first cut to four decimals would read 0.1250, look like a tie and wrongly end as
    // 0.12.
    QTest::newRow("just over a half beyond the fourth decimal") << "0.125" << "0.99999" << "0.13";
    // 0.125 / 1.00001 is about 0.12499875, just under the half, so it goes down. Rounding to four
    // decimals first and then half-up would give 0.13.
    QTest::newRow("just under a half beyond the fourth decimal") << "0.125" << "1.00001" << "0.12";
    QTest::newRow("nothing") << "0" << "2" << "0.00";
}

void tst_Customers::pointsFromAmountAndRate()
{
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(QString, points);
    // Compares the formatted text, so the two decimals are checked as well: nothing funded must
    // show as 0.00.
    QCOMPARE(fmt::money(pointsFor(*Money::parse(amount), *Rate::parse(rate))), points);
}

void tst_Customers::pointsNeedARate()
{
    // A default-built rate holds no usable divisor, so pointsFor must throw rather than return
    // some number of points.
    QVERIFY_THROWS_EXCEPTION(AppError, pointsFor(m("5"), Rate()));
}

// The amount in the box on entering it is the ceiling. A typed amount replaces it only when it is
// a number and not above it.
void tst_Customers::changeCanOnlyBeLowered_data()
{
    QTest::addColumn<QString>("whenEntered");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("change");
    QTest::newRow("lowered") << "25.00" << "10" << "10.00";
    QTest::newRow("the same") << "25.00" << "25" << "25.00";
    QTest::newRow("raised: the amount it held") << "25.00" << "30" << "25.00";
    QTest::newRow("grouped figures are amounts") << "2,500.00" << "1,200.50" << "1,200.50";
    QTest::newRow("no number: the amount it held") << "25.00" << "ten" << "25.00";
    // The typed text is no number, so the amount held on entering is used. That is empty and no
    // number either, which leaves zero.
    QTest::newRow("no number on entering either: 0") << "" << "ten" << "0.00";
    // An empty box on entering sets no ceiling, so 40 stands. Reading the empty text as a ceiling
    // of 0 would turn every typed amount into 0.
    QTest::newRow("nothing on entering: any amount stands") << "" << "40" << "40.00";
}

void tst_Customers::changeCanOnlyBeLowered()
{
    QFETCH(QString, whenEntered);
    QFETCH(QString, typed);
    QFETCH(QString, change);
    // The typed text is the first argument and the earlier text the second, the reverse of the
    // order of the data columns. Both are strings, so swapping them would still compile.
    QCOMPARE(fmt::money(loweredChange(typed, whenEntered)), change);
    // Blanks around the number and thousands separators are accepted. This check and the next
    // don't depend on the data row and simply run again with each one.
    QCOMPARE(fundingAmount(QStringLiteral(" 1,234.5 ")), m("1234.5"));
    // Text that is no number counts as zero money here and is not an error.
    QCOMPARE(fundingAmount(QStringLiteral("n/a")), Money());
}

// Follows one prefund of 100 US dollars at rate 2 through the tables it touches. The points row,
// the money line and the journal hold 50 points, while the tender record holds the 100 that was
// handed over.
void tst_Customers::prefundWritesTheDocument()
{
    CustomersFixture f;
    const FundingResult r = fundLoyaltyPoints(f.db(), prefund("100.00", CustomersFixture::UsDollar, "2"));
    QCOMPARE(r.outcome, FundingOutcome::Funded);
    QCOMPARE(f.env.messages().texts(), QStringList{"Loyalty Points Credited"});
    QCOMPARE(f.env.messages().titles(), QStringList{"Customer Loyalty Points"});
    // Numbers from both counters, in one go.
    QCOMPARE(r.transNo, qint64(900));
    QCOMPARE(r.paymentNo, qint64(40));
    // Each counter has moved by exactly one, from 900 to 901 and from 40 to 41, so the one funding
    // took one transaction number and one payment number.
    QCOMPARE(Counters::peek(f.db(), QStringLiteral("NEXTTRANSACTIONNO")), qint64(901));
    QCOMPARE(Counters::peek(f.db(), QStringLiteral("NEXTPAYMENTNO")), qint64(41));

    auto p = f.db().firstRow(QStringLiteral("SELECT CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED, LOYALTYSENT, USERID, TIMETRANS "
                                            "FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = 900"));
    // Stops the test when there is no row, since the lines below dereference p.
    QVERIFY(p);
    QCOMPARE(p->value(0).toInt(), 7);
    QCOMPARE(p->value(1).toInt(), 17);
    // 100.00 at rate 2 gives 50 points.
    QCOMPARE(mv(p->value(2)), m("50"));
    QCOMPARE(mv(p->value(3)), Money());
    // A funding writes 0 here, whereas the opening row of a new customer leaves the same column
    // null.
    QCOMPARE(p->value(4).toInt(), 0);
    QCOMPARE(p->value(5).toInt(), 2);
    // The row keeps the time of day, unlike a new customer's opening row, which is stamped at
    // midnight of the same day.
    QCOMPARE(p->value(6).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(10, 30)));

    auto line = f.db().firstRow(QStringLiteral("SELECT BRANCHNO, DOCNO, ACCOUNTID, PRODUCTCODE, PACKSIZE, TRANTYPE, TENDER_TYPE, "
                                               "ACC_PAYMENT, TILLNO, TRANSLINENO, USERID, TIMETRANS, CUSTOMERID, LINETOTAL "
                                               "FROM TRANSACTIONS WHERE TRANSNO = 900"));
    QVERIFY(line);
    QCOMPARE(line->value(0).toString(), QStringLiteral("1"));
    // The document number of the line is the payment number 40, not the transaction number 900 by
    // which the row is found.
    QCOMPARE(line->value(1).toInt(), 40);
    QCOMPARE(line->value(2).toInt(), 0);
    QCOMPARE(line->value(3).toInt(), 8);
    QCOMPARE(mv(line->value(4)), m("1"));
    QCOMPARE(line->value(5).toInt(), CustomersFixture::LoyaltyType);
    QCOMPARE(line->value(6).toInt(), CustomersFixture::UsDollar);
    // The points go into ACC_PAYMENT, while LINETOTAL below stays zero, so the line doesn't count
    // as goods sold.
    QCOMPARE(mv(line->value(7)), m("50"));
    QCOMPARE(line->value(8).toInt(), 3);
    QCOMPARE(line->value(9).toInt(), 1);
    QCOMPARE(line->value(10).toInt(), 2);
    // Only the date is compared here, so this check says nothing about the time of day on the
    // line.
    QCOMPARE(line->value(11).toDate(), QDate(2026, 6, 15));
    // The line itself names no customer. The link to customer 17 is in the points row with the
    // same TRANSNO.
    QCOMPARE(line->value(12).toInt(), 0);
    QCOMPARE(mv(line->value(13)), Money());

    // The tender record holds the money in the tender's currency.
    auto t = f.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, SALESPERSONID, "
                                            "LOYALTYCHANGETRANSNO FROM TRANSACTIONTOTALS WHERE TRANSNO = 900"));
    QVERIFY(t);
    QCOMPARE(t->value(0).toInt(), CustomersFixture::UsDollar);
    // The total is zero although 100 was tendered, as no goods were sold.
    QCOMPARE(mv(t->value(1)), Money());
    // The 100 as handed over, not the 50 points. Together with the rate of 2 checked below, it
    // still gives the points: 100 / 2 = 50.
    QCOMPARE(mv(t->value(2)), m("100"));
    QCOMPARE(mv(t->value(3)), Money());
    QCOMPARE(Rate::fromVariant(t->value(4)), *Rate::parse(QStringLiteral("2")));
    QCOMPARE(t->value(5).toInt(), 0);
    // The funding's own tender record stays at 0. The number goes into this column only on the
    // records of a sale whose change was funded.
    QCOMPARE(t->value(6).toInt(), 0);

    // The journal: the points on both sides of the loyalty setup.
    QSqlQuery gl = f.db().exec(QStringLiteral("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, REF, DETAILS, JOURNALID, JOURNAL_LINENO "
                                              "FROM ACC_GLTRANSACTIONS WHERE TRANSNO = 900 ORDER BY JOURNAL_LINENO"));
    // Each journal row becomes one line of text: account, debit, credit, reference, details, then
    // journal id and line number. One comparison then covers the number of rows, their order and
    // their contents.
    QStringList rows;
    while (gl.next())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6/%7")
                    .arg(gl.value(0).toString(), fmt::plain(mv(gl.value(1))), fmt::plain(mv(gl.value(2))), gl.value(3).toString(),
                         gl.value(4).toString(), gl.value(5).toString(), gl.value(6).toString());
    // Account 700 is debited and 701 credited with the same 50, so the journal balances. The lines
    // are numbered 2 and 3 within journal 60, and the reference carries the transaction number.
    QCOMPARE(rows, (QStringList{"700 50 0 Loyalty Funding -900 Creditor Payment 60/2", "701 0 50 Loyalty Funding -900 Creditor Payment 60/3"}));
    // The sale's change is untouched by a prefund.
    QCOMPARE(f.count(QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("TRANSNO = ? AND LOYALTYCHANGETRANSNO <> 0"), {CustomersFixture::Sale}), 0);
}

// Funds part of a sale's change and checks that this closes the whole change, both for the offer
// (loadSaleChange) and for the funding itself.
void tst_Customers::changeFundedOnce()
{
    CustomersFixture f;
    // The change must be on offer first. Otherwise the refusal further down could have a cause
    // other than the funding.
    QVERIFY(loadSaleChange(f.db(), CustomersFixture::Sale, 17));
    // A lowered change is funded.
    const FundingResult r = fundLoyaltyPoints(f.db(), changeOfSale("3.00"));
    QCOMPARE(r.outcome, FundingOutcome::Funded);
    // The points follow the lowered 3.00 and not the sale's full change of 3.50.
    QCOMPARE(mv(f.db().scalar(QStringLiteral("SELECT POINTSEARNED FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?"), {r.transNo})), m("3"));
    QCOMPARE(mv(f.db().scalar(QStringLiteral("SELECT AMOUNTTENDERED FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {r.transNo})), m("3"));
    // Every tender record of the sale carries the funding's number.
    QCOMPARE(f.count(QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("TRANSNO = ? AND LOYALTYCHANGETRANSNO = ?"),
                     {CustomersFixture::Sale, r.transNo}),
             2);
    // The change is no longer offered, and a second funding of it is refused
    // with nothing written.
    QVERIFY(!loadSaleChange(f.db(), CustomersFixture::Sale, 17));
    // Drops the message of the first funding, so that the list below holds only what the second
    // attempt showed.
    f.env.messages().clear();
    // Taken after the first funding, so the comparison at the end covers the second attempt alone.
    const Written before = written(f);
    // 0.50 is just what the first funding left over (3.50 - 3.00). It is still refused: what was
    // not taken the first time can't be funded later.
    QCOMPARE(fundLoyaltyPoints(f.db(), changeOfSale("0.50")).outcome, FundingOutcome::AlreadyFunded);
    QCOMPARE(f.env.messages().texts(), QStringList{"The change of this sale has already been funded"});
    QCOMPARE(written(f), before);
}

// A change is offered only when the sale exists, belongs to the customer, has change and has not
// been funded. Each row after the first breaks one of these conditions.
void tst_Customers::saleChangeOffered_data()
{
    QTest::addColumn<int>("transNo");
    QTest::addColumn<int>("customer");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("offered");
    QTest::newRow("the customer's sale with change") << 500 << 17 << "" << true;
    QTest::newRow("another customer's sale") << 500 << 18 << "" << false;
    QTest::newRow("no such sale") << 501 << 17 << "" << false;
    QTest::newRow("a sale without change") << 500 << 17 << "nochange" << false;
    QTest::newRow("a change funded before") << 500 << 17 << "funded" << false;
}

void tst_Customers::saleChangeOffered()
{
    QFETCH(int, transNo);
    QFETCH(int, customer);
    QFETCH(QString, setup);
    QFETCH(bool, offered);
    CustomersFixture f;
    // There is no WHERE clause, so both tender records of the sale lose their change.
    if (setup == QLatin1String("nochange")) f.db().execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET CHANGEAMOUNT = 0"));
    // 77 belongs to no funding here. A number other than 0 in the column is enough to mark the
    // change as taken.
    if (setup == QLatin1String("funded")) f.db().execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET LOYALTYCHANGETRANSNO = 77"));
    const auto sale = loadSaleChange(f.db(), transNo, customer);
    QCOMPARE(bool(sale), offered);
    // The checks below read the sale, which is there only when the change is offered.
    if (!sale) return;
    QCOMPARE(sale->change, m("3.5"));
    // The change is offered at rate 1, so 3.50 of change is worth 3.50 points.
    QCOMPARE(sale->rate, *Rate::parse(QStringLiteral("1")));
    QCOMPARE(sale->operatorName, QStringLiteral("Tendai Moyo"));
    // The date is that of the sale, a day before the 15 June on which the fixture's fundings are
    // dated, so it can't have come from the till's clock.
    QCOMPARE(sale->date.date(), QDate(2026, 6, 14));
    // Both tenders are listed by name, although the change itself is a single amount.
    QCOMPARE(saleTenders(f.db(), transNo), (QStringList{"Cash", "US Dollar"}));
}

// Each row is a funding turned down in words: an outcome comes back, one message is shown and
// nothing is thrown. Technical failures behave differently, see failedFundingLeavesNothing.
void tst_Customers::fundingRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("no money") << "zero" << int(FundingOutcome::NoMoney)
                              << "There is no money specified to fund the customer loyalty account";
    QTest::newRow("a negative prefund") << "negative prefund" << int(FundingOutcome::NegativeAmount) << "A negative amount cannot be funded";
    QTest::newRow("a negative change") << "negative change" << int(FundingOutcome::NegativeAmount) << "A negative amount cannot be funded";
    // The test asks for 3.51 against a change of 3.50, so a single cent over the limit is enough
    // for the refusal.
    QTest::newRow("more than the sale's change") << "too much" << int(FundingOutcome::ChangeTooHigh)
                                                 << "The amount is more than the change of the sale";
    // Customer 18 asks for the change of customer 17's sale and gets the same outcome and text as
    // for a change already funded. The two cases are not told apart.
    QTest::newRow("another customer's change") << "other customer" << int(FundingOutcome::AlreadyFunded)
                                               << "The change of this sale has already been funded";
    // A tender the window never took (its list left untouched) is asked
    // for in words, not a coded error.
    QTest::newRow("no tender chosen") << "no tender" << int(FundingOutcome::NoTender) << "Select Tender";
    // Only money turns into points: points nobody gave up, or a delivery
    // nobody has paid yet, would be points made from nothing.
    QTest::newRow("a prefund in loyalty points")
        << "in points" << int(FundingOutcome::TenderRefused)
        << "Loyalty Points cannot fund loyalty points: points pay only for goods on a cash sale, as the points claimed. Choose a tender "
           "that is money.";
    QTest::newRow("a prefund in COD OUT")
        << "in cod out" << int(FundingOutcome::TenderRefused)
        << "COD OUT cannot fund loyalty points: it only marks a cash sale as paid on delivery, and the money comes in through COD IN. "
           "Choose a tender that is money.";
}

void tst_Customers::fundingRefusals()
{
    QFETCH(QString, kind);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    CustomersFixture f;
    // The row named zero has no branch of its own below: it runs with this prefund of 0.
    Funding fund = prefund("0");
    if (kind == QLatin1String("negative prefund")) fund.prefund = m("-5");
    if (kind == QLatin1String("negative change")) fund = changeOfSale("-1");
    if (kind == QLatin1String("too much")) fund = changeOfSale("3.51");
    if (kind == QLatin1String("other customer")) {
        fund = changeOfSale("1");
        // Only the customer is changed; the sale and the amount are ones that customer 17 could
        // fund.
        fund.customerId = 18;
    }
    if (kind == QLatin1String("no tender")) {
        fund = changeOfSale("1");
        // An empty tenderId means that no tender was chosen, which is not the same as a tender
        // with the number 0.
        fund.tenderId.reset();
    }
    // Tender 5 is the one the message calls Loyalty Points, and tender 6 below is COD OUT. Amount
    // and rate are valid, so the tender alone causes the refusal.
    if (kind == QLatin1String("in points")) fund = prefund("10", 5);
    if (kind == QLatin1String("in cod out")) fund = prefund("10", 6);
    // Taken just before the call, so that it holds the state the refusal must leave unchanged,
    // counters included.
    const Written before = written(f);
    QCOMPARE(int(fundLoyaltyPoints(f.db(), fund).outcome), outcome);
    // Exactly one message: a refused funding must not go on and report a second problem.
    QCOMPARE(f.env.messages().texts(), QStringList{message});
    QCOMPARE(f.env.messages().titles(), QStringList{"Loyalty Funding Error"});
    QCOMPARE(written(f), before);
}

// Each row breaks something the funding needs in the database. The failure surfaces as an
// AppError, and the rows and numbers written up to then must be rolled back.
void tst_Customers::failedFundingLeavesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no loyalty transaction type") << "type";
    QTest::newRow("the journal cannot be written") << "journal";
    QTest::newRow("the money line cannot be written") << "line";
}

void tst_Customers::failedFundingLeavesNothing()
{
    QFETCH(QString, fault);
    CustomersFixture f;
    Funding fund = changeOfSale("3.50");
    // Type 41 stays in the table and only its description changes. That is enough to make the
    // funding fail, so it depends on the description and not on the number alone.
    if (fault == QLatin1String("type")) f.db().execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'POINTS' WHERE TRANTYPE = 41"));
    if (fault == QLatin1String("journal")) f.db().execute(QStringLiteral("DROP TABLE ACC_GLTRANSACTIONS"));
    // A prefund without its line table: the counters, points row and
    // journal are written before the line fails.
    if (fault == QLatin1String("line")) {
        // This case funds with new money in place of the sale's change.
        fund = prefund("10");
        f.db().execute(QStringLiteral("DROP TABLE TRANSACTIONS"));
    }
    // Taken after the fault is in place, so both snapshots are read from the same damaged database
    // and differ only by what the funding did.
    const Written before = written(f);
    // The call must throw. An outcome returned here would present a technical fault as an ordinary
    // refusal.
    QVERIFY_THROWS_EXCEPTION(AppError, fundLoyaltyPoints(f.db(), fund));
    QCOMPARE(written(f), before);
    // The change is still there to be funded.
    if (fault != QLatin1String("line")) QVERIFY(loadSaleChange(f.db(), CustomersFixture::Sale, 17));
}

using test::OtherTill;

// Forces two tills onto the same change at the same moment. The first keeps its transaction open
// until the second is seen waiting for a lock, and only then commits.
void tst_Customers::twoTillsFundOneChange()
{
    // On other databases the test is skipped, since the waiting it relies on is seen through
    // PostgreSQL's row locks.
    if (!test::onPostgres()) QSKIP("the interleaving is forced with row locks on PostgreSQL");
    CustomersFixture f;
    // This till funds the change and holds its transaction open...
    auto holder = f.env.openSecond();
    // Held through a pointer so that it can be destroyed at a chosen point. It is declared after
    // the connection it works on, so on an early return it goes away first.
    auto tx = std::make_unique<Transaction>(*holder);
    // Funds on the connection with the open transaction. The rows are written but not yet
    // committed, so their locks stay in place.
    const FundingResult first = fundLoyaltyPoints(*holder, changeOfSale("3.50"));
    QCOMPARE(first.outcome, FundingOutcome::Funded);
    // ...while another till funds the same change: it waits, then finds it taken.
    OtherTill<FundingResult> other(f.env.settings(), [](DbConnection& db) { return fundLoyaltyPoints(db, changeOfSale("3.50")); });
    // Goes on only when one session is really waiting for a lock. Without this the commit could
    // come before the other till has started, and the test would pass without any overlap.
    QVERIFY(test::waitForLockWaiters(f.db(), 1));
    // Ends the transaction and so releases the locks the other till is waiting for.
    tx->commit();
    tx.reset();
    // The thread must be finished before its error and result are read.
    other.thread->wait();
    // The till that came second must get a normal refusal, not a database error from the clash.
    QCOMPARE(other.error, QString());
    QCOMPARE(other.result.outcome, FundingOutcome::AlreadyFunded);
    // One points row for the customer: the second till added none.
    QCOMPARE(f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS"), QStringLiteral("CUSTOMERID = 17")), 1);
    QCOMPARE(f.count(QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("TRANSNO = ? AND LOYALTYCHANGETRANSNO = ?"),
                     {CustomersFixture::Sale, first.transNo}),
             2);
    // The counter moved from 900 to 901 only, so the refused till used up no transaction number.
    QCOMPARE(Counters::peek(f.db(), QStringLiteral("NEXTTRANSACTIONNO")), qint64(901));
}

// Two tills add a customer at the same moment and start from the same highest number. The one that
// waits must end up with a number of its own and not with an error.
void tst_Customers::twoTillsAddCustomers()
{
    if (!test::onPostgres()) QSKIP("the interleaving is forced with row locks on PostgreSQL");
    CustomersFixture f;
    // Makes 4 the highest number, so both tills would choose 5.
    addCustomer(f.db(), 4, QStringLiteral("Ncube"), QStringLiteral("44"), QStringLiteral("1"));
    auto holder = f.env.openSecond();
    auto tx = std::make_unique<Transaction>(*holder);
    // The empty first field means a new customer. The barcode comes after five empty address and
    // contact fields, and the fields are filled by position, so an added or moved field must be
    // followed here.
    CustomerForm a{QString(), QStringLiteral("Dube"), QStringLiteral("Ann"), {}, {}, {}, {}, {}, QStringLiteral("1"), {}, {}};
    // The number is returned while the transaction is still open, so 5 is taken but not yet
    // visible to the other till.
    QCOMPARE(saveCustomer(*holder, a, m("25"), 7, 2).id, 5);
    // The other till reads the same highest number, waits on the key, and
    // takes the next number once the first customer is in.
    OtherTill<int> other(f.env.settings(), [](DbConnection& db) {
        // The barcode differs from the first customer's, so the two records share nothing but the
        // number they try to take.
        CustomerForm b{QString(), QStringLiteral("Banda"), QStringLiteral("Bo"), {}, {}, {}, {}, {}, QStringLiteral("2"), {}, {}};
        return saveCustomer(db, b, m("25"), 7, 2).id;
    });
    // Makes sure the other till has reached the clash before the first one commits.
    QVERIFY(test::waitForLockWaiters(f.db(), 1));
    tx->commit();
    tx.reset();
    other.thread->wait();
    QCOMPARE(other.error, QString());
    // 5 was taken while it waited, so it saved under 6.
    QCOMPARE(other.result, 6);
    QCOMPARE(f.db().scalar(QStringLiteral("SELECT SURNAME FROM CUSTOMERS WHERE CUSTOMERID = 6")).toString(), QStringLiteral("Banda"));
    // Each new customer has its own opening row.
    QCOMPARE(f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS"), QStringLiteral("CUSTOMERID IN (5, 6)")), 2);
}

// The checks run in a fixed order: surname, first name, then barcode. Only the first one that
// fails is reported.
void tst_Customers::customerChecks_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("focus");
    // All three fields are empty, yet only the surname is asked for.
    QTest::newRow("no surname") << "" << "" << "" << "Enter Customer Surname" << int(PersonField::Surname);
    QTest::newRow("a surname of blanks") << "   " << "Ann" << "123" << "Enter Customer Surname" << int(PersonField::Surname);
    QTest::newRow("no first name, before the barcode") << "Dube" << " " << "" << "Enter Customer firstname" << int(PersonField::FirstName);
    // Blanks alone count as no barcode. The messages about the barcode move the focus to the first
    // name.
    QTest::newRow("no barcode") << "Dube" << "Ann" << "  " << "Barcode is needed for each Loyalty Customer" << int(PersonField::FirstName);
    // Shared by the rows below: the barcode must consist of digits alone, so text that could be
    // read as a number, such as 123.4 or -1234, is refused too.
    const char* invalid = "Invalid Barcode. Barcode must consist on only digits";
    QTest::newRow("a decimal point") << "Dube" << "Ann" << "123.4" << invalid << int(PersonField::FirstName);
    QTest::newRow("a sign") << "Dube" << "Ann" << "-1234" << invalid << int(PersonField::FirstName);
    QTest::newRow("a thousands separator") << "Dube" << "Ann" << "1,234" << invalid << int(PersonField::FirstName);
    QTest::newRow("a blank inside") << "Dube" << "Ann" << "12 34" << invalid << int(PersonField::FirstName);
    // The barcode is not trimmed before the check: a leading blank makes it invalid, although the
    // digits are fine.
    QTest::newRow("a blank around") << "Dube" << "Ann" << " 1234" << invalid << int(PersonField::FirstName);
    QTest::newRow("a letter") << "Dube" << "Ann" << "12a4" << invalid << int(PersonField::FirstName);
    // Typed text its column cannot keep: refused, naming the box, nothing written.
    QTest::newRow("a NUL in the surname") << QStringLiteral("Du") + QChar(0) + QStringLiteral("be") << "Ann" << "123"
                                          << "Surname holds a control character (such as a NUL or a line break) that cannot be stored. "
                                             "Type it again without it"
                                          << int(PersonField::Surname);
    // 21 characters against a limit of 20, one more than fits. The message gives both numbers.
    QTest::newRow("a first name past its column") << "Dube" << QString(21, QLatin1Char('A')) << "123"
                                                   << "First name is too long: at most 20 characters (21 typed)" << int(PersonField::FirstName);
}

void tst_Customers::customerChecks()
{
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, barcode);
    QFETCH(QString, message);
    QFETCH(int, focus);
    CustomersFixture f;
    // The other fields stay at their defaults, so the save is for a new customer and only the
    // three tested fields can cause the refusal.
    CustomerForm form;
    form.surname = surname;
    form.firstName = firstName;
    form.barcode = barcode;
    const RecordSave r = saveCustomer(f.db(), form, m("25"), 7, 2);
    QVERIFY(!r.saved);
    // The data row carries the field as an int, so it is turned back into PersonField here. An
    // empty focus would fail the comparison.
    QCOMPARE(r.focus, std::optional<PersonField>(PersonField(focus)));
    // A single text in the list shows that the save stopped at its first failed check.
    QCOMPARE(f.env.messages().texts(), QStringList{message});
    QCOMPARE(f.env.messages().titles(), QStringList{"Customer Error"});
    // Neither the customer nor its opening points row may exist after a refusal.
    QCOMPARE(f.count(QStringLiteral("CUSTOMERS")), 0);
    QCOMPARE(f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS")), 0);
}

// A new customer gets the highest number plus one and, unless points rows already exist under that
// number, one opening row with the initial points.
void tst_Customers::newCustomersAndTheirOpeningRows_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("openingRows");  // POINTSEARNED of the new number's rows
    QTest::newRow("the first customer is number 1") << "" << "25" << 1 << "25";
    // An opening row is written even for 0 points. The pick list never shows a customer without
    // points rows, so leaving it out would hide the customer.
    QTest::newRow("initial points of 0 still give a row") << "" << "0" << 1 << "0";
    // 9 + 1 = 10. The gaps below 9 are not filled.
    QTest::newRow("the highest number plus one") << "customers 4 and 9" << "25" << 10 << "25";
    // A points row with 3 points already sits under number 1. The new customer takes number 1, the
    // row stays as it is and the initial 25 are not added: the result is 3, not 3,25.
    QTest::newRow("rows left under the new number: no second row") << "orphan points" << "25" << 1 << "3";
    // The form carries number 55, but no such customer exists. The save therefore adds a new one
    // under the next number, 1, and not under 55.
    QTest::newRow("a hidden number of no customer is a new one") << "hidden 55" << "25" << 1 << "25";
}

void tst_Customers::newCustomersAndTheirOpeningRows()
{
    QFETCH(QString, setup);
    QFETCH(QString, initial);
    QFETCH(int, id);
    QFETCH(QString, openingRows);
    CustomersFixture f;
    if (setup == QLatin1String("customers 4 and 9")) {
        addCustomer(f.db(), 4, QStringLiteral("Ncube"), QStringLiteral("44"), QStringLiteral("1"));
        addCustomer(f.db(), 9, QStringLiteral("Banda"), QStringLiteral("99"), QStringLiteral("1"));
    }
    if (setup == QLatin1String("orphan points"))
        f.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED) VALUES (7, 1, 3)"));
    // The other rows pass "x" as the number: text that is no number also means a new customer.
    CustomerForm form{setup == QLatin1String("hidden 55") ? QStringLiteral("55") : QStringLiteral("x"),
                      QStringLiteral(" Dube "), QStringLiteral("Ann"), QString(), QString(), QString(), QString(), QString(),
                      QStringLiteral("007123"), QStringLiteral("V1"), QStringLiteral("T1")};
    const RecordSave r = saveCustomer(f.db(), form, *Money::parse(initial), 7, 2);
    QVERIFY(r.saved);
    QCOMPARE(r.id, id);
    QCOMPARE(f.env.messages().texts(), QStringList{"Customer saved successfully"});
    QCOMPARE(f.env.messages().titles(), QStringList{"Cash Customer"});
    auto c = f.db().firstRow(QStringLiteral("SELECT CLIENTID, LOYALTYBARCODE, SURNAME, STREET, VATREGNO, TINNO FROM CUSTOMERS WHERE CUSTOMERID = ?"),
                             {id});
    QVERIFY(c);
    QCOMPARE(c->value(0).toInt(), 7);
    QCOMPARE(c->value(1).toString(), QStringLiteral("007123"));  // leading zeros kept
    QCOMPARE(c->value(2).toString(), QStringLiteral(" Dube "));  // as typed
    QCOMPARE(c->value(3).toString(), QString());                 // empty, not null
    // An empty QString equals a null one in QCOMPARE, so the line above can't tell them apart and
    // null needs its own check.
    QVERIFY(!c->value(3).isNull());
    QCOMPARE(c->value(4).toString(), QStringLiteral("V1"));
    QCOMPARE(c->value(5).toString(), QStringLiteral("T1"));
    QSqlQuery q = f.db().exec(QStringLiteral("SELECT POINTSEARNED, POINTSUSED, TRANSNO, LOYALTYSENT, USERID, TIMETRANS, CLIENTID "
                                             "FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ?"),
                              {id});
    QStringList earned;
    while (q.next()) {
        earned << fmt::plain(mv(q.value(0)));
        // The leftover row was inserted with only client, customer and points, so the checks below
        // would not fit it.
        if (setup == QLatin1String("orphan points")) continue;
        QCOMPARE(mv(q.value(1)), Money());
        // An opening row belongs to no transaction, so its number stays null.
        QVERIFY(q.value(2).isNull());
        QVERIFY(q.value(3).isNull());
        QCOMPARE(q.value(4).toInt(), 2);
        // Stamped with the date alone: the time is midnight, not the till's 10:30.
        QCOMPARE(q.value(5).toDateTime(), QDateTime(QDate(2026, 6, 15), QTime(0, 0)));
        QCOMPARE(q.value(6).toInt(), 7);
    }
    // The joined text also fails on an extra row, as two rows would read "25,25".
    QCOMPARE(earned.join(QLatin1Char(',')), openingRows);
}

// Saving with the number of an existing customer replaces its details but leaves its client and
// its points alone.
void tst_Customers::customerUpdateKeepsClientAndPoints()
{
    CustomersFixture f;
    // The stored client is 3, unlike the 7 passed to the save below, so the result shows which of
    // the two was kept.
    f.db().execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME) VALUES (3, 12, '5', 'Old', 'Ann')"));
    CustomerForm form{QStringLiteral("12"), QStringLiteral("Dube"), QStringLiteral("Ann"), QStringLiteral("1 Main"), QString(), QString(),
                      QString(), QString(), QStringLiteral("777"), QString(), QString()};
    const RecordSave r = saveCustomer(f.db(), form, m("25"), 7, 2);
    QVERIFY(r.saved);
    QCOMPARE(r.id, 12);
    QCOMPARE(f.count(QStringLiteral("CUSTOMERS")), 1);
    // The customer had no points rows and still has none: the 25 initial points passed in are used
    // only for a new customer.
    QCOMPARE(f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS")), 0);
    auto c = f.db().firstRow(QStringLiteral("SELECT CLIENTID, SURNAME, STREET, LOYALTYBARCODE FROM CUSTOMERS WHERE CUSTOMERID = 12"));
    QCOMPARE(c->value(0).toInt(), 3);
    QCOMPARE(c->value(1).toString(), QStringLiteral("Dube"));
    QCOMPARE(c->value(2).toString(), QStringLiteral("1 Main"));
    QCOMPARE(c->value(3).toString(), QStringLiteral("777"));
    QCOMPARE(customerTaxNumbers(f.db(), 12).vatRegNo, QString());
}

// Makes the insert into CUSTOMERS fail inside the database, after the save's own checks have
// passed, and looks for leftovers in both tables.
void tst_Customers::failedCustomerLeavesNoPointsRow()
{
    // The customer and its opening row are one unit: a customer row that
    // cannot be written leaves no points row behind.
    CustomersFixture f;
    // The last field is the TINNO value that the rule set up below refuses. The rest is valid, so
    // nothing stops the save earlier.
    CustomerForm form{QString(), QStringLiteral("Dube"), QStringLiteral("Ann"), QString(), QString(), QString(), QString(), QString(),
                      QStringLiteral("123"), QString(), QStringLiteral("REFUSED")};
    // The table refuses that row (typed text it cannot hold never gets this
    // far: the save's own check refuses it first).
    if (test::onPostgres())
        f.db().execute(QStringLiteral("ALTER TABLE CUSTOMERS ADD CONSTRAINT NO_REFUSED_TIN CHECK (TINNO <> 'REFUSED')"));
    else
        f.db().execute(QStringLiteral("CREATE TRIGGER NO_REFUSED_TIN BEFORE INSERT ON CUSTOMERS WHEN NEW.TINNO = 'REFUSED' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The refusal by the table must reach the caller as an AppError and not as an unsaved
    // RecordSave.
    QVERIFY_THROWS_EXCEPTION(AppError, saveCustomer(f.db(), form, m("25"), 7, 2));
    QCOMPARE(f.count(QStringLiteral("CUSTOMERS")), 0);
    // This must hold whichever of the two rows is written first, as both belong to one
    // transaction.
    QCOMPARE(f.count(QStringLiteral("CUSTOMERLOYALTYPOINTS")), 0);
}

// The two records share most of their checks but differ in their texts and titles. A lay-by
// account needs a cellphone, a sales person doesn't.
void tst_Customers::laybyAndSalesPersonChecks_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("cellPhone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("focus");
    QTest::newRow("lay-by: no surname") << "layby" << " " << "" << "" << "Enter Customer Surname" << "Layby Error" << int(PersonField::Surname);
    QTest::newRow("lay-by: no first name") << "layby" << "Dube" << "" << "" << "Enter Customer firstname" << "Layby Error" << int(PersonField::FirstName);
    QTest::newRow("lay-by: no cellphone, focus on the first name")
        << "layby" << "Dube" << "Ann" << "  " << "Cellphone is needed for each Customer" << "Customer Error" << int(PersonField::FirstName);
    // Three different texts ask for a surname or sales rep name across the records, so the title
    // and wording are checked for each kind.
    QTest::newRow("sales rep: no surname") << "rep" << "" << "Ann" << "" << "Enter Sales Rep Surname" << "Sales Rep Error" << int(PersonField::Surname);
    QTest::newRow("sales rep: no first name") << "rep" << "Dube" << " " << "" << "Enter Sales Rep Firstname" << "Sales Rep Error"
                                              << int(PersonField::FirstName);
    // The shared end of the message. Each row puts the name of the box in front of it.
    const QString control = QStringLiteral(" holds a control character (such as a NUL or a line break) that cannot be stored. "
                                           "Type it again without it");
    QTest::newRow("lay-by: a NUL in the surname") << "layby" << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "Ann" << "0772"
                                                  << "Surname" + control << "Layby Error" << int(PersonField::Surname);
    QTest::newRow("lay-by: a surname past its column") << "layby" << QString(21, QLatin1Char('D')) << "Ann" << "0772"
                                                       << "Surname is too long: at most 20 characters (21 typed)" << "Layby Error"
                                                       << int(PersonField::Surname);
    // Here the focus goes to the cellphone itself, whereas an empty cellphone puts it on the first
    // name.
    QTest::newRow("lay-by: a line break in the cellphone") << "layby" << "Dube" << "Ann" << "0772\n1"
                                                           << "Cellphone" + control << "Layby Error" << int(PersonField::CellPhone);
    // The NUL comes last in the text. It is added as a QChar, since a plain C string would end at
    // that point and lose it.
    QTest::newRow("sales rep: a NUL in the first name") << "rep" << "Dube" << QStringLiteral("A") + QChar(0) << ""
                                                        << "First name" + control << "Sales Rep Error" << int(PersonField::FirstName);
}

void tst_Customers::laybyAndSalesPersonChecks()
{
    QFETCH(QString, record);
    QFETCH(QString, surname);
    QFETCH(QString, firstName);
    QFETCH(QString, cellPhone);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, focus);
    CustomersFixture f;
    RecordSave r;
    if (record == QLatin1String("layby")) {
        LaybyForm form;
        form.surname = surname;
        form.firstName = firstName;
        form.cellPhone = cellPhone;
        // Both branches store into the same RecordSave, so one set of checks serves the two kinds
        // of record.
        r = saveLaybyAccount(f.db(), form);
    } else {
        SalesPersonForm form;
        form.surname = surname;
        form.firstName = firstName;
        form.cellPhone = cellPhone;
        r = saveSalesPerson(f.db(), form, 2);
    }
    QVERIFY(!r.saved);
    QCOMPARE(r.focus, std::optional<PersonField>(PersonField(focus)));
    QCOMPARE(f.env.messages().texts(), QStringList{message});
    QCOMPARE(f.env.messages().titles(), QStringList{title});
    // Counts can't be negative, so a sum of 0 means that both tables are empty.
    QCOMPARE(f.count(QStringLiteral("LAYBYACCOUNTS")) + f.count(QStringLiteral("SALESPERSONS")), 0);
}

// Saves one lay-by account twice, first as new and then under its number, with the balance changed
// by hand in between.
void tst_Customers::laybySaveKeepsBalance()
{
    CustomersFixture f;
    // A number of 0 means a new account, just as an empty number does on the other forms. The last
    // field is the active tick.
    LaybyForm form{QStringLiteral("0"), QStringLiteral("Dube"), QStringLiteral("Ann"), QString(), QString(), QString(),
                   QStringLiteral("0772"), QString(), false};
    RecordSave r = saveLaybyAccount(f.db(), form);
    QVERIFY(r.saved);
    QCOMPARE(r.id, 1);
    QCOMPARE(f.env.messages().texts(), QStringList{"Customer saved successfully"});
    auto a = f.db().firstRow(QStringLiteral("SELECT ACTIVE, CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1"));
    QCOMPARE(a->value(0).toInt(), 0);  // new and not ticked: inactive
    // A new account starts with a balance of zero.
    QCOMPARE(mv(a->value(1)), Money());
    // A sale raised the balance; saving the account found again changes
    // its details and activity but not the balance.
    f.db().execute(QStringLiteral("UPDATE LAYBYACCOUNTS SET CURRENTBALANCE = 1500 WHERE LAYBYACCOUNTID = 1"));
    // The number returned by the first save turns the same form into an update.
    form.idText = QStringLiteral("1");
    form.active = true;
    form.city = QStringLiteral("Bulawayo");
    r = saveLaybyAccount(f.db(), form);
    QCOMPARE(r.id, 1);
    // Still one account: the second save changed the row and added none.
    QCOMPARE(f.count(QStringLiteral("LAYBYACCOUNTS")), 1);
    a = f.db().firstRow(QStringLiteral("SELECT ACTIVE, CURRENTBALANCE, CITY FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 1"));
    QCOMPARE(a->value(0).toInt(), 1);
    // The form holds no balance, so the 1500 must survive the save. A save that wrote its starting
    // zero again would lose what the customer has paid in.
    QCOMPARE(mv(a->value(1)), m("1500"));
    QCOMPARE(a->value(2).toString(), QStringLiteral("Bulawayo"));
}

// Covers both paths of the save: a new sales person, and an inactive one who becomes active again
// by being saved.
void tst_Customers::salesPersonSaveMarksActive()
{
    CustomersFixture f;
    // Inactive and with user 9, so that a change of either column by the save can be seen.
    f.db().execute(QStringLiteral("INSERT INTO SALESPERSONS (SALESPERSONID, SURNAME, FIRSTNAME, ACTIVE, USERID) VALUES (4, 'Old', 'Bo', 0, 9)"));
    // A new sales person needs no cellphone or address.
    RecordSave r = saveSalesPerson(f.db(), {QString(), QStringLiteral("Dube"), QStringLiteral("Ann"), {}, {}, {}, {}}, 2);
    // The highest number is 4, so the new one is 5.
    QCOMPARE(r.id, 5);
    QCOMPARE(f.env.messages().texts(), QStringList{"Sales Rep saved successfully"});
    QCOMPARE(f.env.messages().titles(), QStringList{"Sales Rep Error"});
    // The names match the stored ones and only the cellphone is new, so the changes to ACTIVE and
    // USERID below come from the save itself.
    r = saveSalesPerson(f.db(), {QStringLiteral("4"), QStringLiteral("Old"), QStringLiteral("Bo"), {}, {}, {}, QStringLiteral("0772")}, 2);
    QCOMPARE(r.id, 4);
    auto p = f.db().firstRow(QStringLiteral("SELECT ACTIVE, USERID, CELLPHONE FROM SALESPERSONS WHERE SALESPERSONID = 4"));
    // The form has no active field: saving alone turns 0 into 1.
    QCOMPARE(p->value(0).toInt(), 1);
    // The user who saved, 2, replaces the 9 stored before.
    QCOMPARE(p->value(1).toInt(), 2);
    QCOMPARE(p->value(2).toString(), QStringLiteral("0772"));
    QCOMPARE(f.count(QStringLiteral("SALESPERSONS")), 2);
}

// The expected ids refer to the people in seedPeople. The text is a surname prefix in any case,
// and for customers also a whole barcode.
void tst_Customers::pickListRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("ids");
    const int customers = int(PickListKind::Customers);
    QTest::newRow("customers by surname prefix, any case") << customers << "mo" << QStringList{"1", "2"};
    QTest::newRow("a customer by the whole barcode") << customers << "600123" << QStringList{"3"};
    // "60" is the start of the surname 60 Trust, so customer 4 is found. Customer 3 has a barcode
    // starting with 60 but is not, because a barcode must match as a whole.
    QTest::newRow("digits find surnames and the barcode") << customers << "60" << QStringList{"4"};
    QTest::newRow("not by part of a barcode") << customers << "6001" << QStringList{};
    // Customer 6 exists under this surname but was added without a points row.
    QTest::newRow("no points rows, never listed") << customers << "Banda" << QStringList{};
    // Taken as a LIKE wildcard, this would list every customer with points.
    QTest::newRow("a typed wildcard is a plain character") << customers << "%" << QStringList{};
    // Taken as a wildcard, the underscore would match the "o" of Moyo and find customer 1.
    QTest::newRow("an underscore too") << customers << "M_yo" << QStringList{};
    // The apostrophe must not end the string in the SQL.
    QTest::newRow("an apostrophe") << customers << "O'B" << QStringList{"5"};
    QTest::newRow("nothing matches") << customers << "Zulu" << QStringList{};
    // Sales person 9 is a Moyo and must stay out.
    QTest::newRow("sales people by surname") << int(PickListKind::SalesPersons) << "SI" << QStringList{"8"};
    QTest::newRow("lay-by accounts, inactive ones too") << int(PickListKind::LaybyAccounts) << "mo" << QStringList{"21", "22"};
}

// The rows depend on each other's details: similar surnames in upper and lower case, barcodes
// sharing the digits 60, and a Moyo in each of the three tables, so a list that reads the wrong
// table gives the wrong ids.
void seedPeople(DbConnection& db)
{
    addCustomer(db, 1, QStringLiteral("Moyo"), QStringLiteral("111"), QStringLiteral("10"));
    addCustomer(db, 2, QStringLiteral("MOYANA"), QStringLiteral("222"), QStringLiteral("5"));
    addCustomer(db, 3, QStringLiteral("Ncube"), QStringLiteral("600123"), QStringLiteral("1"));
    addCustomer(db, 4, QStringLiteral("60 Trust"), QStringLiteral("60999"), QStringLiteral("1"));
    addCustomer(db, 5, QStringLiteral("O'Brien"), QStringLiteral("555"), QStringLiteral("1"));
    // No points argument, so this customer has no points row.
    addCustomer(db, 6, QStringLiteral("Banda"), QStringLiteral("666"));
    db.execute(QStringLiteral("INSERT INTO SALESPERSONS (SALESPERSONID, SURNAME, FIRSTNAME, CELLPHONE) VALUES (8, 'Sibanda', 'Jo', '0711'), "
                              "(9, 'Moyo', 'Kay', '')"));
    // Account 22 is inactive and has a negative balance. The columns not named here, such as the
    // street, must come out as empty text.
    db.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, ACTIVE, CURRENTBALANCE, EMAIL) VALUES "
                              "(21, 'Moyo', 'Ann', 1, 1500, 'a@b'), (22, 'Mora', 'Bo', 0, -20.5, ''), (23, 'Dube', 'Cy', 1, 0, '')"));
}

void tst_Customers::pickListRows()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, ids);
    CustomersFixture f;
    seedPeople(f.db());
    QStringList got;
    // The pos:: is needed: inside the class the plain name means the test slot, not the function
    // under test. The first column of a row is the id.
    for (const PickRow& r : pos::pickListRows(f.db(), PickListKind(kind), text)) got << r.first();
    // The order of the list is not part of this check. The ids are sorted as text, so the expected
    // lists must be in text order too.
    got.sort();
    QCOMPARE(got, ids);
}

void tst_Customers::pickListFormatsAndCap()
{
    CustomersFixture f;
    seedPeople(f.db());
    // With the 10 from seedPeople, customer 1 has earned 10 + 2.5 + nothing = 12.5 and used 0 + 4
    // + 1 = 5, which leaves 7.5. A null must count as 0, otherwise the 1 used in that row could be
    // lost.
    f.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (7, 1, 2.5, 4), "
                                  "(7, 1, NULL, 1)"));
    QList<PickRow> rows = pos::pickListRows(f.db(), PickListKind::Customers, QStringLiteral("Moyo"));
    // Three points rows still make one line in the list.
    QCOMPARE(rows.size(), 1);
    // The points left come before the barcode and the client id. pickedOf reads the columns by
    // position, so this order must match what it expects.
    QCOMPARE(rows[0], (PickRow{"1", "Moyo", "Ann", "Main St", "Avondale", "Harare", "0772", "a@b.zw", "7.5", "111", "7"}));
    rows = pos::pickListRows(f.db(), PickListKind::LaybyAccounts, QStringLiteral("Mo"));
    // Rows compare column by column as text, so sorting puts 21 before 22.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows[0], (PickRow{"21", "Moyo", "Ann", "", "", "", "", "a@b", "1,500.00", "True"}));
    // From column 8 on: the balance with two decimals and its sign, then the activity as a word.
    QCOMPARE(rows[1].mid(8), (QStringList{"-20.50", "False"}));
    rows = pos::pickListRows(f.db(), PickListKind::SalesPersons, QStringLiteral("Sib"));
    QCOMPARE(rows[0], (PickRow{"8", "Sibanda", "Jo", "", "", "", "0711"}));
    // The list holds no more than its cap.
    QCOMPARE(pos::pickListRows(f.db(), PickListKind::Customers, QStringLiteral(""), 3).size(), 3);
}

// Each kind of list has its own columns, so the same position can hold different values. The
// expected lists use one common order, with empty text, 0, none or false for what a kind doesn't
// supply.
void tst_Customers::handBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<bool>("picked");
    // id, surname, first name, street, area, city, cellphone, e-mail, barcode,
    // client id, lay-by balance ("none" when there is none), active
    QTest::addColumn<QStringList>("values");
    // The points left, 7.5, are shown in the list but not handed back.
    QTest::newRow("a customer") << int(PickListKind::Customers)
                                << QStringList{"1", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "7.5", "111", "7"} << true
                                << QStringList{"1", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "111", "7", "none", "false"};
    // An empty client id becomes 0 and does not stop the customer from being picked.
    QTest::newRow("a customer without client id") << int(PickListKind::Customers)
                                                  << QStringList{"2", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "", "111", ""} << true
                                                  << QStringList{"2", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "111", "0", "none", "false"};
    // The row has seven columns, so nothing may be read beyond the cellphone.
    QTest::newRow("a sales person hands back its own columns alone")
        << int(PickListKind::SalesPersons) << QStringList{"8", "Sib", "Jo", "St", "Ar", "Ci", "0711"} << true
        << QStringList{"8", "Sib", "Jo", "St", "Ar", "Ci", "0711", "", "", "0", "none", "false"};
    // "1,500.25" is read as an amount, with the separator removed.
    QTest::newRow("a lay-by account: the balance an amount") << int(PickListKind::LaybyAccounts)
                                      << QStringList{"21", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "1,500.25", "True"} << true
                                      << QStringList{"21", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "", "0", "1500.25", "true"};
    // An empty balance stays empty and doesn't become zero. For the sale a zero balance has a
    // meaning of its own: it needs authorising.
    QTest::newRow("a lay-by account without a balance, inactive") << int(PickListKind::LaybyAccounts)
                                      << QStringList{"22", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "", "False"} << true
                                      << QStringList{"22", "Moyo", "Ann", "St", "Ar", "Ci", "07", "e@", "", "0", "none", "false"};
    // Without an id there is no person, so nothing is handed back.
    QTest::newRow("the empty row of an empty list") << int(PickListKind::Customers) << QStringList{"", "", ""} << false << QStringList{};
    QTest::newRow("a row without a numeric id, lay-by") << int(PickListKind::LaybyAccounts) << QStringList{"x1", "Moyo"} << false
                                                        << QStringList{};
}

// Flattens the person handed back into one list of texts, in the order given above the data, so
// that a value that landed in the wrong field shows.
void tst_Customers::handBack()
{
    QFETCH(int, kind);
    QFETCH(QStringList, row);
    QFETCH(bool, picked);
    QFETCH(QStringList, values);
    const std::optional<PickedPerson> p = pickedOf(PickListKind(kind), row);
    QCOMPARE(p.has_value(), picked);
    // With nothing picked there are no fields to compare.
    if (!p) return;
    const QStringList got{QString::number(p->id), p->surname,     p->firstName, p->street,
                          p->area,                p->city,        p->cellPhoneNo, p->email,
                          p->loyaltyBarcode,      QString::number(p->clientId),
                          p->laybyBalance ? p->laybyBalance->toString(2) : QStringLiteral("none"),
                          p->laybyActive ? QStringLiteral("true") : QStringLiteral("false")};
    QCOMPARE(got, values);
}

// The party text holds the fields read back after the choice, joined with "|". Which fields these
// are depends on the list.
void tst_Customers::theSaleTakesTheChoice_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("picked");  // the id picked, barcode or balance, active
    QTest::addColumn<bool>("grant");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("party");  // the fields the choice sets
    QTest::addColumn<QStringList>("messages");
    // The name puts the surname first, and the address joins street and area.
    QTest::newRow("a loyalty customer") << "customer" << QStringList{"17", "600123"} << false << true
                                        << "17|7|600123|Moyo Ann|Main St Avondale" << QStringList{};
    // The choice counts as taken, but only the customer number is set. Client, barcode, name and
    // address stay as they were, and the message asks for the barcode.
    QTest::newRow("a customer without barcode: the number alone")
        << "customer" << QStringList{"17", " "} << false << true << "17|0|||"
        << QStringList{"You can no longer process Customer Loyalty without barcode. Please capture barcode first"};
    // An empty id hands back no person: nothing is taken and, unlike for a lay-by account, nothing
    // is said.
    QTest::newRow("no customer chosen") << "customer" << QStringList{"", "1"} << false << false << "0|0|||" << QStringList{};
    // The last three fields start as "x" and must come out empty, so choosing a sales person
    // clears the phone and tax numbers.
    QTest::newRow("a sales person") << "rep" << QStringList{"8"} << false << true << "8|Moyo Ann|Main St Avondale|||" << QStringList{};
    QTest::newRow("an active lay-by account") << "layby" << QStringList{"21", "1,500.00", "True"} << false << true << "21|Layby Bal|1,500.00"
                                              << QStringList{};
    // Authorisation would be granted, yet the account is refused: an inactive account can't be
    // opened that way.
    QTest::newRow("an inactive lay-by account") << "layby" << QStringList{"21", "1,500.00", "False"} << true << false << "||"
                                                << QStringList{"Layby account is not activated. Call Supervisor for Assistance"};
    QTest::newRow("a zero balance, authorised") << "layby" << QStringList{"21", "0.00", "True"} << true << true << "21|Layby Bal|0.00"
                                                << QStringList{"Layby account has a balance of zero.\r\nAuthorize in order to re-open it"};
    // The lower-case "true" also counts as active, as the message is the one about the balance and
    // not the one about activation. Without authorisation the party stays untouched.
    QTest::newRow("a zero balance, refused") << "layby" << QStringList{"21", "0.00", "true"} << false << false << "||"
                                             << QStringList{"Layby account has a balance of zero.\r\nAuthorize in order to re-open it"};
    QTest::newRow("no lay-by account chosen") << "layby" << QStringList{"", "5", "True"} << true << false << "||"
                                              << QStringList{"No Layby account was selected for processing"};
}

void tst_Customers::theSaleTakesTheChoice()
{
    QFETCH(QString, list);
    QFETCH(QStringList, picked);
    QFETCH(bool, grant);
    QFETCH(bool, taken);
    QFETCH(QString, party);
    QFETCH(QStringList, messages);
    test::TestEnv env;
    test::resetTestSession();
    // The row the list showed, as the list hands it back.
    const auto chosen = [&picked](PickListKind kind) {
        const QString id = picked[0];
        switch (kind) {
        case PickListKind::Customers:
            // The barcode is the tenth column and the client id, 7, the eleventh, the same places
            // as in the customer rows of handBack_data.
            return pickedOf(kind, {id, "Moyo", "Ann", "Main St", "Avondale", "", "", "", "", picked[1], "7"});
        case PickListKind::SalesPersons: return pickedOf(kind, {id, "Moyo", "Ann", "Main St", "Avondale", "", ""});
        case PickListKind::LaybyAccounts:
            return pickedOf(kind, {id, "Moyo", "Ann", "Main St", "Avondale", "", "", "", picked[1], picked[2]});
        }
        return std::optional<PickedPerson>();
    };
    // Answers the authorisation window in place of a person, with the result the data row asks
    // for. A request to open another window goes unanswered.
    test::setAnsweringOpener([grant](const QString& name, WindowMode) {
        if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(0, grant);
    });
    SaleParty p;
    // Marks the three fields, so that it shows whether the choice cleared them.
    p.customerPhoneNo = p.vatRegNo = p.tinNo = QStringLiteral("x");
    bool got = false;
    QString fields;
    if (list == QLatin1String("customer")) {
        got = takeChosenCustomer(p, chosen(PickListKind::Customers));
        fields = QStringList{QString::number(p.customerId), p.loyaltyClientId, p.loyaltyBarcode, p.debtorName, p.debtorAddress}.join('|');
    } else if (list == QLatin1String("rep")) {
        got = takeChosenSalesPerson(p, chosen(PickListKind::SalesPersons));
        fields = QStringList{QString::number(p.salesRepId), p.debtorName, p.debtorAddress, p.customerPhoneNo, p.vatRegNo, p.tinNo}.join('|');
    } else {
        got = takeChosenLaybyAccount(p, chosen(PickListKind::LaybyAccounts));
        fields = QStringList{p.laybyAccountId, p.toSpendCaption, p.toSpend}.join('|');
    }
    // Removes the opener before the checks. A failed QCOMPARE leaves the function at once, and the
    // opener would otherwise stay in place for the next row.
    setWindowOpener(nullptr);
    QCOMPARE(got, taken);
    QCOMPARE(fields, party);
    // Also covers the silent cases: an empty list means that no message may appear.
    QCOMPARE(env.messages().texts(), messages);
}

}  // namespace tst_customers

// The class with Q_OBJECT is defined in a source file and not in a header, so the generated moc
// code has to be included after it.
QM_TEST_GUILESS_MAIN(tst_customers::tst_Customers)
#include "tst_customers.moc"
