// A cash-on-delivery sale put on a debtor's account: the rows it changes,
// the refusals that leave every row as it was, the slip's bytes and its raw
// job, and two tills converting one delivery at once.
#include "core/globals.h"
#include "core/workstation.h"
#include "platform/rawprint.h"
#include "transactions/cashondelivery.h"
#include "cod/codconversion.h"
#include "sale/discountrules.h"
#include "sale/salesave.h"
#include "codfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

namespace tst_codconversion {

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;
namespace cod = qm::test::cod;

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

constexpr qint64 kSale = 50;

struct Env : cod::Shop {
    Env() { cod::conversionSetup(db()); }
    void sale(qint64 no = kSale) { cod::addCodOutSale(db(), no); }
    Money balance(int id = shop::kDebtorId) const
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {id}));
    }
    Money paid(qint64 no = kSale) const
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ?"), {no}));
    }
    // Every line as "type|tender|account|user|day".
    QStringList lines(qint64 no = kSale) const
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS FROM TRANSACTIONS "
                                               "WHERE TRANSNO = ? ORDER BY TRANSLINENO"),
                                {no});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toInt())
                       .arg(q.value(4).toDate().toString(Qt::ISODate));
        return out;
    }
    // The ledger rows as "account|debit|credit|details|ref|transno".
    QStringList ledgerRows() const
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, DETAILS, REF, TRANSNO FROM ACC_GLTRANSACTIONS "
                                               "ORDER BY JOURNALID, JOURNAL_LINENO"));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2), Money::fromVariant(q.value(2)).toString(2),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        return out;
    }
    // What a ledger account holds (debits less credits).
    Money ledgerNet(int account) const
    {
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT - CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS "
                                                             "WHERE ACCOUNTID = ?"),
                                              {account}));
    }
    // What the debtor's own ledger account holds.
    Money debtorLedger() const { return ledgerNet(shop::GlDebtors); }
    ConversionForm form(const char* account = "a100", qint64 no = kSale)
    {
        ConversionForm f;
        f.transNo = QString::number(no);
        f.accountNo = QString::fromLatin1(account);
        if (const auto a = findConversionAccount(db(), f.accountNo)) f.surname = a->surname;
        return f;
    }
};

class tst_CodConversion : public QObject {
    Q_OBJECT
private slots:
    void accountLookUp_data();
    void accountLookUp();
    void transNoCheck_data();
    void transNoCheck();
    void convertsOnRows();
    void theLedgerFollowsTheLines_data();
    void theLedgerFollowsTheLines();
    void postsWhatTheSaleOnAccountPosts_data();
    void postsWhatTheSaleOnAccountPosts();
    void refusals_data();
    void refusals();
    void aBranchsSaleOfTheSameNumberStays_data();
    void aBranchsSaleOfTheSameNumberStays();
    void slipBytes();
    void twoTillsConvertOneDelivery();
    void twoTillsMakeTheAccountsFirstBalanceRow();
    void convertAsAnotherTill();
};

// The account box: the exact number in any letter case, never the system
// account nor a pattern.
void tst_CodConversion::accountLookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("exact") << "A100" << "A100";
    QTest::newRow("letter case aside") << "a100" << "A100";
    QTest::newRow("a pattern is no number") << "A%" << "";
    QTest::newRow("the system account") << "SYS1" << "";
    QTest::newRow("unknown") << "Z999" << "";
}

void tst_CodConversion::accountLookUp()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, ONHOLD) VALUES (7, 'SYS1', 'System', 0)"));
    e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (7, 0, 0)"));
    const auto a = findConversionAccount(e.db(), typed);
    QCOMPARE(a ? a->accountNo : QString(), found);
    if (a) QCOMPARE(a->title + QLatin1Char(' ') + a->surname + QLatin1Char(' ') + a->city, QStringLiteral("Mrs Moyo Port Elwin"));
}

// The Trans No box as it is left: only a sale with a "COD OUT" line passes;
// an empty box says nothing.
void tst_CodConversion::transNoCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("a COD OUT sale, blanks around") << " 50 " << false;
    QTest::newRow("a cash sale") << "51" << true;
    QTest::newRow("no such sale") << "99" << true;
    QTest::newRow("no number") << "5O" << true;
}

void tst_CodConversion::transNoCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    Env e;
    e.sale();
    e.sale(kSale + 1);
    e.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET TRANTYPE = ? WHERE TRANSNO = ?"), {int(shop::Cash), kSale + 1});
    const auto r = checkConversionTransNo(e.db(), typed);
    QCOMPARE(bool(r), refused);
    if (r) {
        QCOMPARE(r->text, QStringLiteral("Invalid Transaction Type"));
        QCOMPARE(r->title, QStringLiteral("COD Conversion Error"));
        QVERIFY(!r->clear);
    }
}

// The delivery is settled at its total, every line becomes the debtor's
// account sale by this operator (a line of another month dated today), the
// balance rises by the net amount; the slip prints as "DrawerOpen" without
// a drawer kick, and a line whose product is gone is said and printed
// without its name.
void tst_CodConversion::convertsOnRows()
{
    Env e;
    e.sale();
    e.sale(kSale + 1);  // another delivery stays as it is
    // This month a year ago is another month too; its product is gone.
    cod::addSaleLine(e.db(), kSale, 3, 999, "1", "0", "0", "0", "0", cod::kToday.addYears(-1));
    const auto out = ProcessCodConversion(e.db(), e.form(), {});
    QVERIFY2(std::holds_alternative<Conversion>(out), qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Failed getting product description\r       Click OK to Continue")});
    QCOMPARE(e.paid(), m("112"));
    QVERIFY(CashOnDelivery::openDeliveries(e.db()).size() == 1);
    const QString today = cod::kToday.toString(Qt::ISODate);
    QCOMPARE(e.lines(), (QStringList{QStringLiteral("3|3|5|2|") + cod::kToday.addDays(-2).toString(Qt::ISODate),
                                     QStringLiteral("3|3|5|2|") + today, QStringLiteral("3|3|5|2|") + today}));
    QCOMPARE(e.lines(kSale + 1).first(), QStringLiteral("4|4|0|1|") + cod::kToday.addDays(-2).toString(Qt::ISODate));
    QCOMPARE(e.balance(), m("212"));  // 100 + 120 - 8
    QCOMPARE(e.paid(kSale + 1), Money());
    QCOMPARE(std::get<Conversion>(out).accountSaleType, int(shop::AccountSale));
    // The sale posts as an account sale would (the sale posted nothing as a
    // cash-on-delivery sale: these lines were never saved through the
    // till): the account sale type's journal of its amounts (the sales, its
    // discount; no VAT code, no cost) and the debtor's ledger account
    // debited with what the balance rose by; no new transaction.
    QCOMPARE(e.ledgerRows(), (QStringList{QStringLiteral("12|0.00|120.00|Sale|SLS-50|50"), QStringLiteral("14|8.00|0.00|Sale|SLS-50|50"),
                                          QStringLiteral("17|112.00|0.00|Acc-Sale|SLS-50|50")}));
    QCOMPARE(e.debtorLedger(), e.balance() - m("100"));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), 2);
    QCOMPARE(platform::rawPrintJobNames(QStringLiteral("POS")), QStringList{QStringLiteral("DrawerOpen")});
    QFile job(platform::rawPrintFile(QStringLiteral("POS")));
    QVERIFY(job.open(QIODevice::ReadOnly));
    const QByteArray printed = job.readAll();
    QVERIFY(printed.startsWith("\r\n       COD-To-Account Conversion\r\n"));
    QVERIFY(printed.contains("\r\n999  1   @           0.00           0.00\r\n" + QByteArray(40, '-')));
    QVERIFY(!printed.contains(QByteArray("\x1bp", 2)));
    QVERIFY(printed.endsWith(QByteArray("\x1dV1\r\n")));
}

// A cash-on-delivery sale saved at the till, then put on the account: what
// it posted as a cash-on-delivery sale is taken back and it posts as an
// account sale does, so each account ends as if it had been sold on
// account (the debtor's account debited, the sales and VAT credited, its
// cost moved), whatever the two types' setups. Without the account sale
// type's setup the debtor's debit would stand alone: the conversion posts
// nothing and the sale's own journal stays.
void tst_CodConversion::theLedgerFollowsTheLines_data()
{
    QTest::addColumn<bool>("codJournal");    // the COD OUT type has its setup
    QTest::addColumn<bool>("accountSetup");  // the account sale type has its setup
    QTest::newRow("a sale that posted its journal") << true << true;
    QTest::newRow("a sale that posted nothing") << false << true;
    QTest::newRow("no account sale setup: nothing posted") << true << false;
}

void tst_CodConversion::theLedgerFollowsTheLines()
{
    QFETCH(bool, codJournal);
    QFETCH(bool, accountSetup);
    Env e;
    if (!codJournal) e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {int(shop::CodOut)});
    // Two lines of 57.00 and 23.00 at 15 % VAT, cost 60 % of the price.
    QList<SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "23.00")};
    SaleState s = shop::cashSale(lines);
    s.tenderIndex = 2;
    s.tenderTranType = shop::CodOut;
    s.tendered = QStringLiteral("0");
    s.delivery = DeliveryAddress{QStringLiteral("Moyo"), {}, QStringLiteral("0772")};
    const qint64 sale = writeSale(e.db(), s, lines).transNo;
    const QStringList sold = e.ledgerRows();
    QCOMPARE(sold.isEmpty(), !codJournal);
    if (!accountSetup) e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {int(shop::AccountSale)});
    const auto out = ProcessCodConversion(e.db(), e.form("a100", sale), {});
    QVERIFY2(std::holds_alternative<Conversion>(out), qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(e.balance(), m("180"));
    if (!accountSetup) {
        QCOMPARE(e.ledgerRows(), sold);
        return;
    }
    // VAT within 57.00 is 7.43 and within 23.00 3.00.
    QCOMPARE(e.ledgerNet(shop::GlDebtors), m("80"));
    QCOMPARE(e.ledgerNet(shop::GlSales), -m("69.57"));
    QCOMPARE(e.ledgerNet(shop::GlVat), -m("10.43"));
    QCOMPARE(e.ledgerNet(shop::GlCogs), m("48"));
    QCOMPARE(e.ledgerNet(shop::GlStock), -m("48"));
    QCOMPARE(Money::fromVariant(e.db().scalar(QStringLiteral("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS"))), Money());
    // What the sale posted is taken back under its reference, as the
    // conversion's first journal.
    if (codJournal)
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE DETAILS = 'COD To Account' AND REF = ?"),
                               {QStringLiteral("SLS-%1").arg(sale)}).toInt(),
                 sold.size());
}

// A delivery put on an account posts what the same sale made on the
// account posts, to the fraction of a cent: the VAT the sale takes within
// each line's value before it is rounded to the cent (a third of a pack
// at 10.00 is 3.3333, its VAT 0.4333, not the 0.43 within the 3.33 the
// line keeps), the goods' cost to the cent and the discount its lines
// carry; so a return of it takes back exactly what it posted.
void tst_CodConversion::postsWhatTheSaleOnAccountPosts_data()
{
    QTest::addColumn<QString>("percent");
    QTest::newRow("no discount") << "0";
    QTest::newRow("10 %") << "10";
}

void tst_CodConversion::postsWhatTheSaleOnAccountPosts()
{
    QFETCH(QString, percent);
    Env e;
    SaleLine third = shop::line(201, "10.00", "1", "3");
    third.cost = m("6.1725");
    QList<SaleLine> lines{shop::line(101, "5.59", "3"), third, shop::line(103, "20.58", "2")};
    lines[2].cost = m("12.345");
    const auto saleOf = [&](bool delivery) {
        SaleState s = shop::cashSale(lines);
        Money sum;
        for (const SaleLine& l : lines) sum += l.shownTotal();
        const Money rate = *Money::parse(percent);
        s.totals.sum = sum;
        s.totals.discountPercent = rate;
        s.totals.discountPercentText = percent;
        s.totals.discount = discountAmount(sum, rate);
        s.totals.netTotal = sum - s.totals.discount;
        if (delivery) {
            s.tenderIndex = 2;
            s.tenderTranType = shop::CodOut;
            s.tendered = QStringLiteral("0");
            s.delivery = DeliveryAddress{QStringLiteral("Moyo"), {}, QStringLiteral("0772")};
        } else {
            shop::makeAccountSale(s);
        }
        return writeSale(e.db(), s, lines).transNo;
    };
    const qint64 delivered = saleOf(true);
    const auto out = ProcessCodConversion(e.db(), e.form("a100", delivered), {});
    QVERIFY2(std::holds_alternative<Conversion>(out), qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 onAccount = saleOf(false);
    // What each sale left on each account, the delivery's journal taken back.
    const auto left = [&](qint64 transNo) {
        QStringList out;
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT ACCOUNTID, SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                                 "GROUP BY ACCOUNTID ORDER BY ACCOUNTID"),
                                  {transNo});
        while (q.next())
            if (const Money b = Money::fromVariant(q.value(1)); !b.isZero()) out << q.value(0).toString() + QLatin1Char(':') + b.toString(4);
        return out.join(QLatin1Char(' '));
    };
    QCOMPARE(left(delivered), left(onAccount));
    QVERIFY(left(delivered).contains(QStringLiteral("%1:-").arg(int(shop::GlVat))));
    QCOMPARE(Money::fromVariant(e.db().scalar(QStringLiteral("SELECT SUM(DR_AMOUNT - CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?"),
                                              {delivered})),
             Money());
}

// Every refusal leaves the delivery, the lines and the balance as they were.
void tst_CodConversion::refusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("text");
    // Each says why, and a delivery partly paid what to do instead.
    QTest::newRow("partly paid") << "paid 40" << "A100"
                                 << "This delivery cannot be converted: 40.00 of it has already been paid, and the conversion puts the "
                                    "whole sale on the account.\rTake the remaining 72.00 here as a COD IN payment.";
    QTest::newRow("converted twice") << "converted" << "A100"
                                     << "This delivery cannot be converted: it has been paid or put on an account already.";
    QTest::newRow("written off") << "unpaid" << "A100" << "This delivery cannot be converted: it has been marked unpaid.";
    QTest::newRow("a line no longer COD OUT") << "cash line" << "A100"
                                              << "This delivery cannot be converted: its sale is no longer a cash-on-delivery sale.";
    // The goods of a line came back: the account would be charged for them
    // and the sale they were taken back from posted again.
    QTest::newRow("a line returned") << "returned line" << "A100"
                                     << "This delivery cannot be converted: goods of its sale have been returned.";
    QTest::newRow("on hold") << "" << "H200" << "Account is suspended. Sales cannot be processed";
    QTest::newRow("over the limit, not carried on") << "limit 50" << "A100" << "Invoice total exceeds your limit.\rDo you wish to continue ?";
    QTest::newRow("no delivery record") << "no delivery" << "A100" << "Invalid COD Transaction";
    QTest::newRow("no account") << "" << "" << "Invalid Account Number";
    QTest::newRow("no account-sale type") << "no account type" << "A100" << "Tender Type Not Found";
    QTest::newRow("trading day closed") << "closed" << "A100" << "Invalid Transaction Date. Your Date is outside the trading day(s) range";
}

void tst_CodConversion::refusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, account);
    QFETCH(QString, text);
    Env e;
    e.sale();
    DbConnection& db = e.db();
    if (setup == QLatin1String("paid 40")) db.execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = 40"));
    if (setup == QLatin1String("unpaid")) db.execute(QStringLiteral("UPDATE CODTRANS SET UNPAIDBY = 3"));
    if (setup == QLatin1String("cash line")) db.execute(QStringLiteral("UPDATE TRANSACTIONS SET TRANTYPE = ? WHERE TRANSLINENO = 2"), {int(shop::Cash)});
    if (setup == QLatin1String("returned line")) db.execute(QStringLiteral("UPDATE TRANSACTIONS SET RETURNID = 999 WHERE TRANSLINENO = 2"));
    if (setup == QLatin1String("limit 50")) {
        db.execute(QStringLiteral("UPDATE DEBTORS SET CREDITLIMIT = 50"));
        e.messages().answer(MsgAnswer::No);
    }
    if (setup == QLatin1String("no delivery")) db.execute(QStringLiteral("DELETE FROM CODTRANS"));
    if (setup == QLatin1String("no account type")) db.execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'ON ACCOUNT' WHERE TRANTYPE = 3"));
    if (setup == QLatin1String("closed")) db.execute(QStringLiteral("DELETE FROM WORKPLANLOGS"));
    if (setup == QLatin1String("converted")) QVERIFY(std::holds_alternative<Conversion>(ProcessCodConversion(db, e.form(), {})));
    const Money paid = e.paid();
    const QStringList lines = e.lines();
    const Money balance = e.balance();
    const Money held = e.balance(6);
    const QStringList ledger = e.ledgerRows();
    const auto out = ProcessCodConversion(db, e.form(qPrintable(account)), {});
    QVERIFY(std::holds_alternative<ConversionRefusal>(out));
    const ConversionRefusal r = std::get<ConversionRefusal>(out);
    const QString shown = r.text.isEmpty() ? e.messages().texts().value(0) : r.text;
    QCOMPARE(shown, text);
    QCOMPARE(e.paid(), paid);
    QCOMPARE(e.lines(), lines);
    QCOMPARE(e.balance(), balance);
    QCOMPARE(e.balance(6), held);
    QCOMPARE(e.ledgerRows(), ledger);
}

// At the central branch (3 here), branch 7's sale 50 of 55.00, which its
// file brought under its own number (both ends number from 1), stands
// beside the central's delivery 50 (120.00 less 8.00): a cash-on-delivery
// sale of its own, or a cash sale. The conversion puts the central's sale
// alone on A100, which owes 212.00 (not 267.00), and posts it alone; the
// branch's line stays as it arrived. A branch's cash sale is no line of the
// central's delivery: it converts as ever (it was refused as "no longer a
// cash-on-delivery sale", for good). A number only the branch's COD OUT sale
// has is no delivery of the central's.
void tst_CodConversion::aBranchsSaleOfTheSameNumberStays_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("the branch's cash-on-delivery sale") << int(shop::CodOut);
    QTest::newRow("the branch's cash sale") << int(shop::Cash);
}

void tst_CodConversion::aBranchsSaleOfTheSameNumberStays()
{
    QFETCH(int, type);
    Env e;
    e.sale();
    DbConnection& db = e.db();
    const QString branchLine = QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, QUANTITY, SELLINGPRICE, "
                                              "PRICEB4TAX, LINETOTAL, DISCOUNTAMOUNT, TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) "
                                              "VALUES ('7', ?, 1, 101, 1, 55, 47.83, 55, 0, ?, ?, 0, 4, ?)");
    db.execute(branchLine, {kSale, type, type, cod::kToday.addDays(-1)});
    db.execute(branchLine, {kSale + 7, int(shop::CodOut), int(shop::CodOut), cod::kToday.addDays(-1)});
    QVERIFY(!checkConversionTransNo(db, QString::number(kSale)));
    QCOMPARE(checkConversionTransNo(db, QString::number(kSale + 7))->text, QStringLiteral("Invalid Transaction Type"));
    const auto out = ProcessCodConversion(db, e.form(), {});
    QVERIFY2(std::holds_alternative<Conversion>(out), qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(std::get<Conversion>(out).lines.size(), 2);
    QCOMPARE(std::get<Conversion>(out).totals.net(), m("112"));
    QCOMPARE(e.balance(), m("212"));  // 100 + 120 - 8
    QCOMPARE(e.paid(), m("112"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '7' AND TRANTYPE = ? AND USERID = 4 "
                                      "AND ACCOUNTID = 0"),
                       {type})
                 .toInt(),
             type == int(shop::CodOut) ? 2 : 1);
    QCOMPARE(e.ledgerRows(), (QStringList{QStringLiteral("12|0.00|120.00|Sale|SLS-50|50"), QStringLiteral("14|8.00|0.00|Sale|SLS-50|50"),
                                          QStringLiteral("17|112.00|0.00|Acc-Sale|SLS-50|50")}));
}

// The slip of a fixed conversion, byte for byte: the heading centred, the
// debtor's address, a line per item with its name (none for a product that
// is gone), the discount block and the cut.
void tst_CodConversion::slipBytes()
{
    Conversion c;
    c.transNo = 1042;
    c.account.accountId = 5;
    c.account.accountNo = QStringLiteral("A100");
    c.account.surname = QStringLiteral("Moyo");
    c.account.firstName = QStringLiteral("Ann");
    c.account.title = QStringLiteral("Mrs");
    c.account.street = QStringLiteral("4 Hill Rd");
    c.account.area = QStringLiteral("Northend");
    c.account.city = QStringLiteral("Harare");
    ConversionLine a;
    a.productCode = QStringLiteral("101");
    a.quantity = Quantity(2);
    a.sellingPrice = m("40");
    a.priceB4Tax = m("34.78");
    a.lineTotal = m("80");
    a.discount = m("8");
    a.productName = QStringLiteral("Paracetamol 500");
    ConversionLine b = a;
    b.productCode = QStringLiteral("123456");
    b.quantity = Quantity(12);
    b.lineTotal = m("480");
    b.discount = Money();
    b.productName.reset();
    c.lines = {a, b};
    c.totals = conversionTotals(c.lines);
    QCOMPARE(c.totals.vat, m("73.08"));
    const ConversionSlipValues v{{QStringLiteral("Centre"), QStringLiteral("12 Fife Avenue"), QStringLiteral("Avondale"), QStringLiteral("Harare"),
                                  QStringLiteral("024 2700")},
                                 QStringLiteral("Tendai Moyo"),
                                 QDateTime(QDate(2026, 6, 15), QTime(10, 30, 5))};
    const QByteArray dashes(40, '-');
    const QList<QByteArray> expected{
        "       COD-To-Account Conversion",
        dashes,
        "                 Centre",
        "             12 Fife Avenue",
        "                Avondale",
        "                 Harare",
        "             Tel : 024 2700",
        dashes,
        "",
        "Account No: A100",
        "Mrs Moyo",
        "4 Hill Rd",
        "Northend",
        "Harare",
        "",
        "Trans No :1042",
        "Operator : Tendai Moyo",
        "15/06/2026 10:30:05",
        dashes,
        "101  2   @          40.00          80.00",
        "Paracetamol 500",
        "12345612  @          40.00         480.00",
        dashes,
        "TOTAL :                           560.00",
        "Discount @ 1.4285714286 %",
        "Discount:                           8.00",
        "Net Total:                        552.00",
        "VAT   :                            73.08",
        dashes,
        "",
        "",
        "",
        "\x1dV1",
    };
    const QByteArray text = conversionSlipText(c, v);
    QVERIFY(text.endsWith("\r\n"));
    QCOMPARE(text.chopped(2).split('\n'), QByteArray(expected.join("\r\n")).split('\n'));
    const QList<QByteArray> job = conversionSlipJob(conversionSlipText(c, v));
    QCOMPARE(job.first(), QByteArray("\r\n"));
    QCOMPARE(job.size(), expected.size() + 1);
}

// Two tills convert one delivery while a third session holds its row: one
// converts, the other is refused, and the balance rises once.
void tst_CodConversion::twoTillsConvertOneDelivery()
{
    if (!test::onPostgres()) QSKIP("Two tills at once are a branch server's case (PostgreSQL)");
    Env e;
    e.sale();
    auto holder = std::make_unique<test::LockHolder>(*e.env);
    holder->db->exec(QStringLiteral("SELECT AMOUNTPAID FROM CODTRANS WHERE TRANSNO = ? FOR UPDATE"), {kSale});
    QObject parent;
    QList<QProcess*> tills;
    for (int till = 1; till <= 2; ++till)
        tills << test::startTill(*e.env, QStringLiteral("convertAsAnotherTill"), {{QStringLiteral("QM_CONVERT_TILL"), QString::number(till)}},
                                 &parent, true);
    QVERIFY(test::waitForLockWaiters(e.db(), 2));
    holder->release();
    QStringList outcomes;
    for (QProcess* p : tills) {
        QVERIFY(p->waitForFinished(60000));
        for (const QString& l : QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("CONVERTED")) || l.startsWith(QLatin1String("REFUSED "))) outcomes << l.trimmed();
    }
    outcomes.sort();
    QCOMPARE(outcomes, (QStringList{QStringLiteral("CONVERTED"),
                                    QStringLiteral("REFUSED This delivery cannot be converted: it has been paid or put on an account already.")}));
    QCOMPARE(e.balance(), m("212"));
    QCOMPARE(e.debtorLedger(), m("112"));
    QCOMPARE(e.paid(), m("112"));
}

// Two tills convert two deliveries onto one account that has no balance
// row yet, while a third session adds that row and takes it back: both wait
// on it, then one makes the row and the other, waiting on that till's row,
// adds to it. Both convert; the account has one row with both sales.
void tst_CodConversion::twoTillsMakeTheAccountsFirstBalanceRow()
{
    if (!test::onPostgres()) QSKIP("Two tills at once are a branch server's case (PostgreSQL)");
    Env e;
    e.sale(kSale);
    e.sale(kSale + 1);
    e.db().execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    auto holder = std::make_unique<test::LockHolder>(*e.env);
    holder->db->execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)"),
                        {shop::kDebtorId});
    QObject parent;
    QList<QProcess*> tills;
    for (int till = 1; till <= 2; ++till)
        tills << test::startTill(*e.env, QStringLiteral("convertAsAnotherTill"),
                                 {{QStringLiteral("QM_CONVERT_TILL"), QString::number(till)},
                                  {QStringLiteral("QM_CONVERT_SALE"), QString::number(kSale + till - 1)}},
                                 &parent, true);
    QVERIFY(test::waitForLockWaiters(e.db(), 2));
    holder.reset();  // the row taken back: the tills make it
    QStringList outcomes;
    for (QProcess* p : tills) {
        QVERIFY(p->waitForFinished(60000));
        for (const QString& l : QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n')))
            if (l.startsWith(QLatin1String("CONVERTED")) || l.startsWith(QLatin1String("REFUSED "))) outcomes << l.trimmed();
    }
    QCOMPARE(outcomes, (QStringList{QStringLiteral("CONVERTED"), QStringLiteral("CONVERTED")}));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}).toInt(), 1);
    QCOMPARE(e.balance(), m("224"));
    QCOMPARE(e.paid(kSale), m("112"));
    QCOMPARE(e.paid(kSale + 1), m("112"));
}

void tst_CodConversion::convertAsAnotherTill()
{
    // Runs only as the helper process of twoTillsConvertOneDelivery.
    const QString till = qEnvironmentVariable("QM_CONVERT_TILL");
    if (till.isEmpty()) QSKIP("helper only");
    auto db = DbConnection::open(DbSettings::load());
    g().DbConnection = db;
    Clock::setFixed(QDateTime(cod::kToday, QTime(10, 30, 5)));
    cod::tillValues();
    test::editSession([&](Session& edited) { edited.tillNo = till.toInt(); });
    const auto account = findConversionAccount(*db, QStringLiteral("A100"));
    try {
        const qint64 sale = qEnvironmentVariableIsSet("QM_CONVERT_SALE") ? qEnvironmentVariable("QM_CONVERT_SALE").toLongLong() : kSale;
        convertCodToAccount(*db, sale, *account, shop::AccountSale, 2, cod::kToday);
        printf("CONVERTED\n");
    } catch (const ConversionRefused& r) {
        printf("REFUSED %s\n", qPrintable(r.refusal.text));
    }
    fflush(stdout);
}

}  // namespace tst_codconversion

QM_TEST_GUILESS_MAIN(tst_codconversion::tst_CodConversion)
#include "tst_codconversion.moc"
