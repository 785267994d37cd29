// An account without a balance row (as an import or SQL leaves one) taken by
// every document that moves a debtor's balance, at the till and in the back
// office: the document saves with no word, the account's balance row is made
// once, by the balance writer, with the document's amount (nothing owed
// before, cut off at the last ageing day), and every balance window then
// shows what the row keeps.
#include "cod/codconversion.h"
#include "codfixture.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtorwindows.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtormanagement.h"
#include "debtors/debtormessagingschema.h"
#include "debtors/debtorpayments.h"
#include "debtors/debtorperiod.h"
#include "debtors/periodend.h"
#include "debtors/periodruns.h"
#include "platform/rawprint.h"
#include "reports/reportsschema.h"
#include "returnfixture.h"
#include "sale/salesave.h"
#include "testmain.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace tst_newbalancerows {

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;
namespace rt = qm::test::returns;
namespace cod = qm::test::cod;

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

const QDate kAgeingDay = shop::kShopDay.addDays(-15);
// The types the back office's documents and the move name: Debtor Payments'
// document and tender types, a debit journal of the sale category (posting
// to the debtors' control and the sales accounts), and the account sale type
// a moved transaction carries.
enum : int { AccountPayment = 11, Rtgs = 24, DebitJournal = 100, MovedSale = 10 };
// Another debtor, whose account sale of 45.00 is moved onto the account.
constexpr int kOtherDebtor = 8;
constexpr qint64 kOtherSale = 900;

QList<SchemaModule> modules()
{
    QList<SchemaModule> all = rt::modules();
    all << debtors::messagingSchemaModule() << pos::cashOnDeliverySchemaModule() << reports::schemaModule();
    return all;
}

void seed(DbConnection& db)
{
    rt::seed(db);
    Transaction tx(db);
    // The shop's A100: no balance row.
    db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    db.execute(QStringLiteral("UPDATE DEBTORS SET CREDITLIMIT = 1000 WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    db.execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?, NEXTPAYMENTNO = 70"), {kAgeingDay});
    const auto type = [&](int id, const char* desc, const char* module, int category, const char* tender) {
        db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                  "ISDEFAULTTENDER, ISLOYALTY) VALUES (?, ?, ?, ?, ?, 1, 0, 0)"),
                   {id, QString::fromLatin1(desc), QString::fromLatin1(module), category, QString::fromLatin1(tender)});
    };
    type(AccountPayment, "ACCOUNT PAYMENT", "System", 6, "Account Payment");
    type(Rtgs, "RTGS", "POS", 1, "RTGS");
    type(DebitJournal, "DEBTOR DEBIT JOURNAL", "JOURNAL", 1, "Debtor Debit Journal");
    type(MovedSale, "ACCOUNT SALE 10", "POS", 1, "ACCOUNT SALE 10");
    db.execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES "
                              "(?, ?, 5, 'CR', 1), (?, ?, 5, 'DR', 1), (?, ?, 2, 'CR', 1)"),
               {int(AccountPayment), int(shop::GlSales), int(DebitJournal), int(shop::GlDebtors), int(DebitJournal), int(shop::GlSales)});
    db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, ONHOLD, GLACCOUNTID, CREDITLIMIT) "
                              "VALUES (?, 'B300', 'Mr', 'Tom', 'Banda', 0, 0, 1000)"),
               {kOtherDebtor});
    db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (?, 0, 45, ?)"),
               {kOtherDebtor, kAgeingDay});
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, DOCNO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, "
                              "PRICEB4TAX, LINETOTAL, DISCOUNTAMOUNT, ACC_PAYMENT, TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) "
                              "VALUES (?, 1, 1, 101, 1, 1, 45, 45, 45, 0, 0, ?, ?, ?, 1, ?)"),
               {kOtherSale, int(MovedSale), int(MovedSale), kOtherDebtor, shop::kShopDay.addDays(-3)});
    tx.commit();
}

test::Seed seeded() { return test::seedOn(shop::kShopDay, QStringLiteral("new balance rows shop"), seed); }

struct Env {
    std::unique_ptr<test::TestEnv> env;
    Env()
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(modules(), seeded());
        Clock::setFixed(QDateTime(shop::kShopDay, QTime(10, 30, 5)));
        cod::tillValues();
        platform::setRawPrintFolder(env->folder());
    }
    ~Env()
    {
        Clock::setFixed(QDateTime());
        platform::setRawPrintFolder(QString());
    }
    DbConnection& db() const { return env->db(); }
    // The account's balance rows as "opening|current|cut-off".
    QStringList rows(int account = shop::kDebtorId) const
    {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"),
                                {account});
        while (q.next())
            out << QStringLiteral("%1|%2|%3").arg(Money::fromVariant(q.value(0)).toString(2), Money::fromVariant(q.value(1)).toString(2),
                                                  q.value(2).toDate().toString(Qt::ISODate));
        return out;
    }
};

// A sale on account A100 of the lines at the till.
void accountSaleAtTill(DbConnection& db, const QList<SaleLine>& lines)
{
    SaleState s = shop::cashSale(lines);
    shop::makeAccountSale(s);
    writeSale(db, s, lines);
}

// A payment of 80.00 into account A100 at the till.
void tillPaymentOf80(DbConnection& db)
{
    SaleState s = shop::cashSale({});
    shop::makeAccountSale(s);
    s.tranTypes.accountPayment = QString::number(AccountPayment);
    s.accAmountPaid = QStringLiteral("80.00");
    s.tendered = QStringLiteral("80.00");
    writeAccountPayment(db, s);
}

// An account sale of 2 x 10.00 on A100; its transaction number.
qint64 accountSaleOfTwo(DbConnection& db)
{
    return rt::sell(db, {shop::line(101, "10.00", "2")}, [](SaleState& s) { shop::makeAccountSale(s); });
}

// The return of one of the sale's first line onto A100 at the till.
void returnOfOne(DbConnection& db, qint64 sale)
{
    writeReturn(db, rt::accountJob(sale, {rt::returnOfLine(shop::line(101, "10.00"), 1)}, shop::kDebtorId, QStringLiteral("A100")));
}

// A cash-on-delivery sale of 50.00 out, under the types the conversion reads.
void codSaleOut(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'COD OUT' WHERE TRANTYPE = ?"), {int(shop::CodOut)});
    db.execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Account Sale' WHERE TRANTYPE = ?"), {int(shop::AccountSale)});
    cod::addCodOutSale(db, 50);
}

// That sale converted onto A100.
auto convertOntoA100(DbConnection& db)
{
    return ProcessCodConversion(db, ConversionForm{QStringLiteral("50"), QStringLiteral("A100"), QStringLiteral("Moyo")}, {});
}

// A debtor debit journal of 30.00 on A100.
auto debitJournalOf30(DbConnection& db, const debtors::PostingClerk& clerk)
{
    return debtors::DebtorJournals::store(db, debtors::JournalInput{m("30"), shop::kDebtorId, DebitJournal, 0}, clerk, Clock::now());
}

// A debtor payment of 25.00 into A100 under the reference.
auto paymentOf25(DbConnection& db, const debtors::PostingClerk& clerk, const QString& reference)
{
    return debtors::DebtorPayments::store(db, debtors::PaymentInput{m("25"), shop::kDebtorId, reference}, clerk, Clock::now());
}

// The document of the path on the account A100, written as its window or
// the till writes it.
void writeDocument(Env& e, const QString& path)
{
    DbConnection& db = e.db();
    const debtors::PostingClerk clerk{2, 1, QStringLiteral("3")};
    if (path == QLatin1String("sale")) {
        accountSaleAtTill(db, {shop::line(101, "60.00"), shop::line(102, "40.00")});
    } else if (path == QLatin1String("till payment")) {
        tillPaymentOf80(db);
    } else if (path == QLatin1String("return")) {
        // The sale from before the account lost its balance row.
        const qint64 sale = accountSaleOfTwo(db);
        db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        returnOfOne(db, sale);
    } else if (path == QLatin1String("cod conversion")) {
        codSaleOut(db);
        const auto out = convertOntoA100(db);
        if (const auto* r = std::get_if<ConversionRefusal>(&out)) QFAIL(qPrintable(QStringLiteral("refused: ") + r->text));
    } else if (path == QLatin1String("journal")) {
        const auto out = debitJournalOf30(db, clerk);
        if (const auto* r = std::get_if<debtors::PostingRefusal>(&out)) QFAIL(qPrintable(QStringLiteral("refused: ") + r->text));
    } else if (path == QLatin1String("payment")) {
        const auto out = paymentOf25(db, clerk, QStringLiteral("CHQ 1"));
        if (const auto* r = std::get_if<debtors::PostingRefusal>(&out)) QFAIL(qPrintable(QStringLiteral("refused: ") + r->text));
    } else if (path == QLatin1String("move")) {
        const auto move = debtors::authoriseMove(db, kOtherSale, kOtherDebtor);
        QVERIFY(move);
        debtors::moveTransaction(db, *move, shop::kDebtorId);
        QCOMPARE(e.rows(kOtherDebtor), QStringList{QStringLiteral("0.00|0.00|") + kAgeingDay.toString(Qt::ISODate)});
    } else {
        QFAIL("no such path");
    }
}

// Everything a debtor document writes, as text.
QStringList everything(DbConnection& db)
{
    QStringList out;
    for (const char* sql : {"SELECT COUNT(*) FROM TRANSACTIONS", "SELECT COUNT(*) FROM TRANSACTIONTOTALS", "SELECT COUNT(*) FROM ACC_GLTRANSACTIONS",
                            "SELECT NEXTTRANSACTIONNO, NEXTSALESINVNO, NEXTPAYMENTNO, NEXTSALESRETURNNO, NEXTJOURNALID, LASTAGEINGDAY FROM CONTROLS",
                            "SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM DEBTOR_BALS ORDER BY ACCOUNTID",
                            "SELECT * FROM CODTRANS ORDER BY TRANSNO"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out << cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The document of the path, on A100 (the runs on every account), dated on
// the shop's day: the refusal it gave, or "saved".
QString refusalOf(Env& e, const QString& path, const std::function<void()>& close)
{
    DbConnection& db = e.db();
    const debtors::PostingClerk clerk{2, 1, QStringLiteral("3")};
    const QDate today = Clock::today();
    try {
        if (path == QLatin1String("return")) {
            const qint64 sale = accountSaleOfTwo(db);
            close();
            returnOfOne(db, sale);
            return QStringLiteral("saved");
        }
        // What the document needs before the period closes.
        if (path == QLatin1String("cod conversion")) {
            codSaleOut(db);
        } else if (path == QLatin1String("interest")) {
            db.execute(QStringLiteral("UPDATE CONTROLS SET LASTDAY = ?"), {today.addMonths(-1)});
            db.execute(QStringLiteral("UPDATE DEBTOR_BALS SET OPENING_BALANCE = 100 WHERE ACCOUNTID = ?"), {kOtherDebtor});
        }
        close();
        if (path == QLatin1String("sale")) {
            accountSaleAtTill(db, {shop::line(101, "60.00")});
        } else if (path == QLatin1String("till payment")) {
            tillPaymentOf80(db);
        } else if (path == QLatin1String("cod conversion")) {
            const auto out = convertOntoA100(db);
            if (const auto* r = std::get_if<ConversionRefusal>(&out)) return r->title + QStringLiteral(": ") + r->text;
        } else if (path == QLatin1String("journal")) {
            const auto out = debitJournalOf30(db, clerk);
            if (const auto* r = std::get_if<debtors::PostingRefusal>(&out)) return r->title + QStringLiteral(": ") + r->text;
        } else if (path == QLatin1String("payment")) {
            const auto out = paymentOf25(db, clerk, QString());
            if (const auto* r = std::get_if<debtors::PostingRefusal>(&out)) return r->title + QStringLiteral(": ") + r->text;
        } else if (path == QLatin1String("interest")) {
            const debtors::RunResult r = debtors::runInterest(db, debtors::InterestInput{QStringLiteral("2"), today, MovedSale, Rate(1)}, clerk, {}, {});
            if (!r.completed && r.message) return r.message->title + QStringLiteral(": ") + r.message->text;
        } else if (path == QLatin1String("discount")) {
            const debtors::RunResult r = debtors::runDiscount(db, debtors::DiscountInput{1, m("10"), today.addDays(-20), today}, clerk, {}, {});
            if (!r.completed && r.message) return r.message->title + QStringLiteral(": ") + r.message->text;
        } else if (path == QLatin1String("reversal")) {
            const debtors::PeriodEndResult r =
                debtors::reverseOpeningBalances(db, today.addDays(-10), today, [](const debtors::RunMessage&) { return true; }, {});
            if (!r.completed && r.message) return r.message->title + QStringLiteral(": ") + r.message->text;
        }
    } catch (const SaveRefused& r) {
        return r.refusal.title + QStringLiteral(": ") + r.refusal.text;
    } catch (const ReturnRefused& r) {
        return r.title + QStringLiteral(": ") + r.text;
    } catch (const AppError& err) {
        return QStringLiteral("failed: ") + err.text();
    }
    return QStringLiteral("saved");
}

class tst_NewBalanceRows : public QObject {
    Q_OBJECT
private slots:
    void firstDocumentMakesTheRow_data();
    void firstDocumentMakesTheRow();
    void aDocumentInAClosedDebtorsPeriodIsRefused_data();
    void aDocumentInAClosedDebtorsPeriodIsRefused();
};

// After a year-end closed the debtors' period through today, every writer
// of a debtor document refuses the document in the till's words and writes
// nothing (rows, totals, ledger, numbers, balances, the delivery): a row
// dated on or before the last ageing day is counted by no balance window,
// statement, ageing or later year-end.
void tst_NewBalanceRows::aDocumentInAClosedDebtorsPeriodIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a sale on account at the till") << "sale";
    QTest::newRow("a payment into the account at the till") << "till payment";
    QTest::newRow("a return to the account at the till") << "return";
    QTest::newRow("a cash-on-delivery sale converted onto the account") << "cod conversion";
    QTest::newRow("a debtor journal") << "journal";
    QTest::newRow("a debtor payment") << "payment";
    QTest::newRow("the interest run, cut off today") << "interest";
    QTest::newRow("the discount run, to today") << "discount";
    QTest::newRow("the reversal of the opening balances, from a closed day") << "reversal";
}

void tst_NewBalanceRows::aDocumentInAClosedDebtorsPeriodIsRefused()
{
    QFETCH(QString, path);
    Env e;
    QStringList before;
    const QString refusal = refusalOf(e, path, [&] {
        e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {Clock::today()});
        before = everything(e.db());
    });
    QCOMPARE(refusal, QStringLiteral("Debtors Error: Invalid Transaction Date. Your Date Does Not Fall Into The Current Debtors Period"));
    QCOMPARE(everything(e.db()), before);
}

void tst_NewBalanceRows::firstDocumentMakesTheRow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("balance");
    // Whether the balance windows walk to the kept balance: the return's sale
    // was made before its row was lost, which no window can see.
    QTest::addColumn<bool>("windows");
    QTest::newRow("a sale on account at the till") << "sale" << "100.00" << true;
    QTest::newRow("a payment into the account at the till") << "till payment" << "-80.00" << true;
    QTest::newRow("a return to the account at the till") << "return" << "-10.00" << false;
    QTest::newRow("a cash-on-delivery sale converted onto the account") << "cod conversion" << "112.00" << true;
    QTest::newRow("a debtor journal") << "journal" << "30.00" << true;
    QTest::newRow("a debtor payment") << "payment" << "-25.00" << true;
    QTest::newRow("a transaction moved onto the account") << "move" << "45.00" << true;
}

void tst_NewBalanceRows::firstDocumentMakesTheRow()
{
    QFETCH(QString, path);
    QFETCH(QString, balance);
    QFETCH(bool, windows);
    Env e;
    QCOMPARE(e.rows(), QStringList{});
    // Looked up and shown like any other account, owing nothing.
    QCOMPARE(test::balanceWindows(e.db(), QStringLiteral("A100")), test::everyWindowShowing("0.00"));
    try {
        writeDocument(e, path);
    } catch (const AppError& err) {
        QFAIL(qPrintable(QStringLiteral("failed: ") + err.text()));
    } catch (const ReturnRefused& r) {
        QFAIL(qPrintable(QStringLiteral("refused: ") + r.text));
    }
    if (QTest::currentTestFailed()) return;
    QVERIFY2(e.env->messages().boxes.isEmpty(), qPrintable(e.env->messages().texts().join(QLatin1Char('|'))));
    // One row, made with the document's amount, nothing owed before it.
    QCOMPARE(e.rows(), QStringList{QStringLiteral("0.00|%1|%2").arg(balance, kAgeingDay.toString(Qt::ISODate))});
    if (windows) QCOMPARE(test::balanceWindows(e.db(), QStringLiteral("A100")), test::everyWindowShowing(qPrintable(balance)));
}

}  // namespace tst_newbalancerows

QM_TEST_GUILESS_MAIN(tst_newbalancerows::tst_NewBalanceRows)
#include "tst_newbalancerows.moc"
