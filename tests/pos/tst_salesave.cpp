// The sale save: whole sales checked on the rows they write (lines, stock,
// balances, tender records, journals) and on the slip's bytes; the checks
// that refuse a sale with nothing written; a failure part-way that leaves
// nothing; the document decision table; and, with several tills in other
// processes, numbers given once, stock and balances that add up, journals
// that balance, and a till killed in the middle of a save.
#include "catalogue/catalogueschema.h"
#include "stock/stockschema.h"
#include "core/counters.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "debtors/debtorsschema.h"
#include "debtors/ledgerlink.h"
#include "documents/documentloader.h"
#include "documents/documentsschema.h"
#include "documents/reprintdocument.h"
#include "documents/slipwriters.h"
#include "platform/rawprint.h"
#include "ledger/ledgerschema.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscalsimulator.h"
#include "pharmacy/pharmacyschema.h"
#include "pharmacy/scriptregister.h"
#include "transactions/cashondeliveryschema.h"
#include "transactions/deliveryprompt.h"
#include "sale/discountrules.h"
#include "quotations/quotationsschema.h"
#include "sale/saleparties.h"
#include "sale/salefiscal.h"
#include "sale/salesave.h"
#include "customers/customers.h"
#include "customers/customersschema.h"
#include "sale/salesscreen.h"
#include "sale/tendering.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"
#include "security/securityschema.h"
#include "shopseed.h"
#include "othertill.h"
#include "testsession.h"
#include "testsupport.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>
#include <stdexcept>

namespace tst_salesave {

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;

using shop::kShopDay;

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
Money mv(const QVariant& v) { return Money::fromVariant(v); }

// A document's ledger rows as (journal, line, account), in that order.
QList<QList<int>> glJournals(DbConnection& db, qint64 transNo)
{
    QList<QList<int>> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT JOURNALID, JOURNAL_LINENO, ACCOUNTID FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                         "ORDER BY JOURNALID, JOURNAL_LINENO"),
                          {transNo});
    while (q.next()) rows << QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    return rows;
}

// Tender records whose document fields (DOCBRANCHNO, DOCTRANTYPE,
// DOCACCOUNTID) are not those of their document's first line.
int docFieldMismatches(DbConnection& db)
{
    return db.scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM TRANSACTIONTOTALS TT INNER JOIN TRANSACTIONS T ON T.TRANSNO = TT.TRANSNO AND T.TRANSLINENO = "
                         "(SELECT MIN(L.TRANSLINENO) FROM TRANSACTIONS L WHERE L.TRANSNO = TT.TRANSNO) WHERE TT.DOCBRANCHNO IS NULL "
                         "OR TT.DOCBRANCHNO <> T.BRANCHNO OR TT.DOCTRANTYPE IS NULL OR TT.DOCTRANTYPE <> T.TRANTYPE "
                         "OR COALESCE(TT.DOCACCOUNTID, -1) <> COALESCE(T.ACCOUNTID, -1)"))
        .toInt();
}

struct Env;

// The till window as the save sees it: no login asked, no authorisation
// given, the drawer and the slip's print jobs counted (or slipJob run
// instead), the delivery prompt answered as promptAnswer says; the fiscal
// printouts only through the fiscal layer when fiscalLayer is set.
struct SaleTill : SaleWindow {
    explicit SaleTill(Env& env) : e(env) {}
    Env& e;
    bool fiscalLayer = false;
    // The save's tender applied again as the sale screen applies it.
    bool applyTender = false;
    void selectTenderType() override;
    std::function<void(int)> slipJob;
    AuthoriserAnswer authorise() override { return {}; }
    bool posLogin(SalesScreen&) override { return true; }
    // Whether the progress window is on view.
    bool progressUp = false;
    void progress(int, const QString&) override { progressUp = true; }
    void hideProgress() override { progressUp = false; }
    void openCashDrawer() override;
    void printSlip(int copy) override;
    std::optional<DeliveryAddress> deliveryAddress() override;
    void printFiscalSale(DbConnection& db, SalesScreen& screen, const WrittenSale& sale) override
    {
        if (fiscalLayer) SaleWindow::printFiscalSale(db, screen, sale);
    }
    void printFiscalCopy(DbConnection& db, SalesScreen& screen, qint64 transNo) override
    {
        if (fiscalLayer) SaleWindow::printFiscalCopy(db, screen, transNo);
    }
    void printFiscalPaymentReceipt(DbConnection& db, SalesScreen& screen, const WrittenPayment& payment) override
    {
        if (fiscalLayer) SaleWindow::printFiscalPaymentReceipt(db, screen, payment);
    }
};

struct Env {
    std::unique_ptr<test::TestEnv> env;
    SalesScreen screen;
    SaleTill ui{*this};
    int drawerKicks = 0;
    QList<int> copies;
    // `more`: modules beyond the till's (the pharmacy's script records, say).
    explicit Env(const QList<SchemaModule>& more = {})
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::transactionsSchemaModule(),
                                                                 catalogue::schemaModule(), stock::schemaModule(), debtors::schemaModule(),
                                                                 ledger::schemaModule(), documents::schemaModule(),
                                                                 security::schemaModule(), pos::cashOnDeliverySchemaModule(),
                                                                 pos::quotationsSchemaModule(), pos::customersSchemaModule()} +
                                                  more,
                                              test::seedOn(kShopDay, QStringLiteral("shop"), shop::seed));
        Clock::setFixed(QDateTime(kShopDay, QTime(10, 30, 0)));
        shop::tillGlobals();
    }
    ~Env() { Clock::setFixed(QDateTime()); }
    // What the delivery prompt accepts; nothing: it is closed unanswered.
    std::optional<DeliveryAddress> promptAnswer = DeliveryAddress{QStringLiteral("Dube"), {}, QStringLiteral("0772")};
    int prompts = 0;
    DbConnection& db() const { return env->db(); }
    test::ScriptedMessages& messages() { return env->messages(); }

    // Puts a sale on the screen: its lines, then the tender row.
    void load(const QList<SaleLine>& lines, const SaleState& tender)
    {
        screen.clsScreen();
        for (const auto& l : lines) screen.addLine(l);
        SaleState& s = screen.state();
        const Money sum = s.totals.sum;
        const TotalsPanel totals = s.totals;
        s = tender;
        s.totals = totals;
        s.totals.sum = sum;
    }
    SaveResult save() { return ProcessSale(db(), screen, ui); }

    int count(const char* table) const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }
    Money stock(int code) const
    {
        return mv(db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?"), {code}));
    }
    // Debit and credit of the ledger rows of one account for a document.
    Money glNet(qint64 transNo, int account) const
    {
        return mv(db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT - CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"),
                              {transNo, account}));
    }
    Money glImbalance(qint64 transNo) const
    {
        return mv(db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT - CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?"), {transNo}));
    }
    int debtorBalanceRows() const
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}).toInt();
    }
    QList<qint64> written() const
    {
        QList<qint64> v;
        QSqlQuery q = db().exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT TRANSNO), COUNT(DISTINCT DOCNO) FROM TRANSACTIONS"));
        q.next();
        for (int i = 0; i < 3; ++i) v << q.value(i).toLongLong();
        v << Counters::peek(db(), QStringLiteral("NEXTTRANSACTIONNO")) << Counters::peek(db(), QStringLiteral("NEXTSALESINVNO"));
        return v;
    }
};

void SaleTill::openCashDrawer() { ++e.drawerKicks; }
void SaleTill::selectTenderType()
{
    if (applyTender) SelectTenderType(e.screen);
}
void SaleTill::printSlip(int copy)
{
    if (slipJob) slipJob(copy);
    else e.copies << copy;
}
std::optional<DeliveryAddress> SaleTill::deliveryAddress()
{
    ++e.prompts;
    // The prompt stays open on an address it may not accept; closed, it
    // hands back nothing.
    if (e.promptAnswer && deliveryAddressAcceptable(*e.promptAnswer)) return e.promptAnswer;
    return std::nullopt;
}

class tst_SaleSave : public QObject {
    Q_OBJECT
private slots:
    void cashSaleWritesTheWholeDocument();
    void tenderAndChange_data();
    void tenderAndChange();
    void accountSale();
    void accountWithoutABalanceRowChosenAndSold();
    void aDiscountByHandOnAnAccountIsCharged_data();
    void aDiscountByHandOnAnAccountIsCharged();
    void storedLinesAddUpToTheSale_data();
    void storedLinesAddUpToTheSale();
    void refusedSalesWriteNothing_data();
    void refusedSalesWriteNothing();
    void missingStockLineStopsAndNamesTheLine();
    void missingStockLineNamesTheFirstBasketLine_data();
    void missingStockLineNamesTheFirstBasketLine();
    void failurePartWayLeavesNothing();
    void documentDecision_data();
    void documentDecision();
    void slipOfTheSavedSale();
    void slipAndFiscalLinesComeFromTheWrittenSale();
    void printingFailsAfterTheSave_data();
    void printingFailsAfterTheSave();
    void graphicInvoiceOfTheSavedSale();
    void fiscalPrinterDocuments();
    void tillsAtOnce();
    void tillKilledMidSave();
    void splitSaleRecordsEachTenderById_data();
    void splitSaleRecordsEachTenderById();
    void accountPayments_data();
    void accountPayments();
    void paymentToAGoneAccountWritesNothing();
    void paymentJournalsStandWhole_data();
    void paymentJournalsStandWhole();
    void splitPaymentRecordsEachTender();
    void paymentsAtOnceKeepTheBalance();
    void anAccountWithoutItsLedgerAccountGetsOneFromTillsAtOnce();
    void loyaltyTenderPaysThePointsTaken_data();
    void loyaltyTenderPaysThePointsTaken();
    void onlyMoneyPaysADebt_data();
    void onlyMoneyPaysADebt();
    void twoTillsClaimOneCustomersPoints_data();
    void twoTillsClaimOneCustomersPoints();
    void saleLinks_data();
    void saleLinks();
    void scriptPaidMeanwhileRefusesTheSale();
    void saleReleasesOnlyItsOwnClaims();
    void deliveryPrompt_data();
    void deliveryPrompt();
};

void tst_SaleSave::cashSaleWritesTheWholeDocument()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, false);  // the document alone, nothing printed
    // Two lines of 57.00 and 43.00 at 15 % VAT, a split pack of 101, a system code.
    QList<SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "21.50", "2"), shop::line(201, "5.00", "3", "1"),
                          shop::line(10, "0.00", "1", "1", "2")};
    SaleState tender = shop::cashSale(lines);
    tender.tendered = QStringLiteral("120.00");
    e.load(lines, tender);
    const SaveResult r = e.save();
    QCOMPARE(r.outcome, SaveOutcome::SaleSaved);
    QVERIFY(e.messages().boxes.isEmpty());
    const qint64 t = r.sale->transNo;
    QCOMPARE(t, qint64(1000));
    QCOMPARE(r.sale->docNo, qint64(500));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTTRANSACTIONNO")), qint64(1001));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTSALESINVNO")), qint64(501));

    // Lines in basket order with the stock before and after each.
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT TRANSLINENO, PRODUCTCODE, QUANTITY, ORIGINALQTY, QTYLEFT, LINETOTAL, TRANTYPE, "
                                             "TENDER_TYPE, DOCNO, TILLNO, USERID, BRANCHNO, ACCOUNTID, LAYBYACCOUNTID, RETURNID, "
                                             "BASECURRENCYRATE, TIMETRANS FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO"),
                              {t});
    struct Row { int no, code; const char *qty, *orig, *left, *total; };
    const QList<Row> expect{{1, 101, "1", "100000", "99999", "57"},
                            {2, 102, "2", "100000", "99998", "43"},
                            {3, 201, "3", "99999", "99996", "15"},
                            {4, 10, "1", "0", "-1", "0"}};
    for (const Row& x : expect) {
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), x.no);
        QCOMPARE(q.value(1).toInt(), x.code);
        QCOMPARE(mv(q.value(2)), m(x.qty));
        QCOMPARE(mv(q.value(3)), m(x.orig));
        QCOMPARE(mv(q.value(4)), m(x.left));
        QCOMPARE(mv(q.value(5)), m(x.total));
        QCOMPARE(q.value(6).toInt(), int(shop::Cash));
        QCOMPARE(q.value(7).toInt(), int(shop::Cash));
        QCOMPARE(q.value(8).toInt(), 500);
        QCOMPARE(q.value(9).toInt(), 1);
        QCOMPARE(q.value(10).toInt(), 2);
        QCOMPARE(q.value(11).toString(), QStringLiteral("3"));
        QCOMPARE(q.value(12).toInt(), 0);
        QCOMPARE(q.value(13).toInt(), 0);
        QCOMPARE(q.value(14).toInt(), 0);
        QCOMPARE(Rate::fromVariant(q.value(15)), Rate(1));
        QCOMPARE(q.value(16).toDate(), QDate(2026, 6, 15));
    }
    QVERIFY(!q.next());
    // Stock: the split pack came off 101's line; system code 10 did not move.
    QCOMPARE(e.stock(101), m("99996"));
    QCOMPARE(e.stock(102), m("99998"));
    QCOMPARE(e.stock(10), m("0"));

    // One tender record: 115.00 total, 120 tendered, 5 change; cash debited 115.
    auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QVERIFY(tt);
    QCOMPARE(tt->value(0).toInt(), int(shop::Cash));
    QCOMPARE(mv(tt->value(1)), m("115"));
    QCOMPARE(mv(tt->value(2)), m("120"));
    QCOMPARE(mv(tt->value(3)), m("5"));
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 1);
    QCOMPARE(docFieldMismatches(e.db()), 0);
    QCOMPARE(e.glNet(t, shop::GlCash), m("115"));
    // VAT is the VAT inside the VAT-inclusive totals: 57/1.15 -> 7.43,
    // 43/1.15 -> 5.61, 15/1.15 -> 1.96.
    QCOMPARE(e.glNet(t, shop::GlVat), -m("15.00"));
    QCOMPARE(e.glNet(t, shop::GlSales), -m("100.00"));
    QCOMPARE(e.glImbalance(t), Money());
    // The journals and their numbers: the tender's cash book first (its
    // line 2), then the sale type's setup (lines 2 to 5, the discount's
    // zero left out), and the counter moved past both.
    QCOMPARE(glJournals(e.db(), t), (QList<QList<int>>{{1, 2, int(shop::GlCash)},
                                                       {2, 2, int(shop::GlCogs)},
                                                       {2, 3, int(shop::GlStock)},
                                                       {2, 4, int(shop::GlSales)},
                                                       {2, 5, int(shop::GlVat)}}));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTJOURNALID")), qint64(3));
    QCOMPARE(r.plan->rule, DocumentRule::None);
    QCOMPARE(e.screen.lineCount(), 0);
}

void tst_SaleSave::tenderAndChange_data()
{
    QTest::addColumn<QString>("tender");
    QTest::addColumn<int>("tenderId");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("journal");  // debit on the tender's cash-book account
    QTest::addColumn<int>("account");
    // A sale of 100.00 (one line at 100.00).
    QTest::newRow("cash, 10 % discount") << "CASH" << int(shop::Cash) << "1" << "10" << "100" << "10" << "90" << int(shop::GlCash);
    QTest::newRow("cash, exact") << "CASH" << int(shop::Cash) << "1" << "0" << "100" << "0" << "100" << int(shop::GlCash);
    QTest::newRow("forex, rate 2") << "USD" << int(shop::Usd) << "2" << "10" << "200" << "20" << "180" << int(shop::GlUsd);
    QTest::newRow("forex, half to even") << "USD" << int(shop::Usd) << "0.33335" << "0" << "34" << "0.66" << "33.34" << int(shop::GlUsd);
    QTest::newRow("cod, nothing tendered") << "COD OUT" << int(shop::CodOut) << "1" << "0" << "0" << "0" << "0" << 0;
}

void tst_SaleSave::tenderAndChange()
{
    QFETCH(QString, tender);
    QFETCH(int, tenderId);
    QFETCH(QString, rate);
    QFETCH(QString, percent);
    QFETCH(QString, tendered);
    QFETCH(QString, change);
    QFETCH(QString, journal);
    QFETCH(int, account);
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, false);
    const QList<SaleLine> lines{shop::line(101, "100.00")};
    SaleState s = shop::cashSale(lines);
    s.tenderIndex = int(s.tenders.indexOf(tender));
    s.tenderTranType = tenderId;
    s.tenderExchange = rate;
    s.tendered = tendered;
    e.load(lines, s);
    e.screen.state().totals.discountPercent = *Money::parse(percent);
    e.screen.state().totals.discount = (*Money::parse(percent)).mul(m("100")) / 100;
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.sale->transNo;
    auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, DISCOUNTFACTOR, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE "
                                             "FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"),
                              {t});
    QVERIFY(tt);
    QCOMPARE(tt->value(0).toInt(), tenderId);
    QCOMPARE(mv(tt->value(1)), m("100"));
    QCOMPARE(mv(tt->value(2)), *Money::parse(percent));
    QCOMPARE(mv(tt->value(3)), *Money::parse(tendered));
    QCOMPARE(mv(tt->value(4)), *Money::parse(change));
    QCOMPARE(Rate::fromVariant(tt->value(5)), *Rate::parse(rate));
    if (account) QCOMPARE(e.glNet(t, account), *Money::parse(journal));
    // The sale's journal takes the discount at the sale's percentage.
    QCOMPARE(e.glNet(t, shop::GlDiscount), (*Money::parse(percent)).mul(m("100")) / 100);
    QCOMPARE(e.drawerKicks, 0);  // no document printed: PrintTaxInvoice is off
}

void tst_SaleSave::accountSale()
{
    Env e;
    const QList<SaleLine> lines{shop::line(101, "60.00"), shop::line(102, "40.00")};
    SaleState s = shop::cashSale(lines);
    shop::makeAccountSale(s);
    s.party.toSpend = QStringLiteral("5000");
    e.load(lines, s);
    e.screen.state().totals.discountPercent = m("10");
    e.screen.state().totals.discount = m("10");
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.sale->transNo;
    // A new balance row holds the net total.
    auto bal = e.db().firstRow(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    QVERIFY(bal);
    QCOMPARE(mv(bal->value(0)), Money());
    QCOMPARE(mv(bal->value(1)), m("90"));
    // Rows and the tender record carry the account sale type; no change.
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANTYPE = ? AND TENDER_TYPE = ? AND ACCOUNTID = ?"),
                           {t, int(shop::AccountSale), int(shop::AccountSale), shop::kDebtorId}).toInt(),
             2);
    auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QCOMPARE(tt->value(0).toInt(), int(shop::AccountSale));
    QCOMPARE(mv(tt->value(1)), Money());
    // The debtor's ledger account is debited with the net total, so the
    // journal balances and agrees with the debtor's balance.
    QCOMPARE(e.glNet(t, shop::GlDebtors), m("90"));
    auto deb = e.db().firstRow(QStringLiteral("SELECT DETAILS, REF FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlDebtors)});
    QCOMPARE(deb->value(0).toString(), QStringLiteral("Acc-Sale"));
    QCOMPARE(deb->value(1).toString(), QStringLiteral("SLS-%1").arg(t));
    QCOMPARE(e.glImbalance(t), Money());
    // The account tender has no cash book: the sale type's journal takes
    // number 1, the debtor's row (its line 1) the next.
    QCOMPARE(glJournals(e.db(), t), (QList<QList<int>>{{1, 2, int(shop::GlCogs)},
                                                       {1, 3, int(shop::GlStock)},
                                                       {1, 4, int(shop::GlSales)},
                                                       {1, 5, int(shop::GlVat)},
                                                       {1, 6, int(shop::GlDiscount)},
                                                       {2, 1, int(shop::GlDebtors)}}));
    // A second sale adds to the row.
    e.load(lines, s);
    QCOMPARE(e.save().outcome, SaveOutcome::SaleSaved);
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})), m("190"));
    QCOMPARE(docFieldMismatches(e.db()), 0);  // both sales' tender records
    // Without the account sale type's setup the debit would stand alone:
    // the sale posts nothing, its balance rises all the same.
    e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {int(shop::AccountSale)});
    e.load(lines, s);
    const SaveResult third = e.save();
    QCOMPARE(third.outcome, SaveOutcome::SaleSaved);
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?"), {third.sale->transNo}).toInt(), 0);
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})), m("290"));
}

// A discount given by hand (F12) on a sale to a debtor's account or a
// lay-by is what the screen shows when the sale is saved, and the save,
// which applies the tender again, keeps it: the lines carry their shares,
// the account owes the net total, the ledger and the slip carry it. 3 at
// 5.59 is 16.77, less 10 % (1.68) is 15.09.
void tst_SaleSave::aDiscountByHandOnAnAccountIsCharged_data()
{
    QTest::addColumn<bool>("layby");
    QTest::newRow("debtor's account") << false;
    QTest::newRow("lay-by") << true;
}

void tst_SaleSave::aDiscountByHandOnAnAccountIsCharged()
{
    QFETCH(bool, layby);
    Env e;
    e.ui.applyTender = true;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 100)"), {shop::kDebtorId});
    e.db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CURRENTBALANCE) "
                                  "VALUES (7, 'Dube', 'Tom', '9 Vale St', 'Westgate', 'Port Elwin', 100)"));
    // The lay-by sale posts what the lay-by owes on a control account.
    e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 6, 'DR', 1)"),
                   {int(shop::LaybySale), int(shop::GlDebtors)});
    e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 4, 'CR', 1)"),
                   {int(shop::LaybySale), int(shop::GlDebtors)});
    const QList<SaleLine> lines{shop::line(101, "5.59", "3")};
    SaleState s = shop::cashSale(lines);
    if (layby) {
        s.party.laybyAccountId = QStringLiteral("7");
        s.party.toSpend = QStringLiteral("100.00");  // "Layby Bal"
        s.tendered = QStringLiteral("0");
    } else {
        shop::makeAccountSale(s);
        s.party.toSpend = QStringLiteral("5000");
        s.party.currentBalance = QStringLiteral("100.00");
    }
    s.controlsMaxDiscount = 10;
    e.load(lines, s);
    // F12, 10 %: the screen shows the discount and the net total.
    SaleState& shown = e.screen.state();
    shown.totals.discountPercentText = QStringLiteral("10");
    shown.totals.discountPercent = m("10");
    shown.totals.discount = discountAmount(shown.totals.sum, shown.totals.discountPercent);
    shown.manualDiscountGiven = true;
    e.screen.applyDiscountTotals();
    QCOMPARE(shown.totals.discount, m("1.68"));
    QCOMPARE(shown.totals.netTotal, m("15.09"));

    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.sale->transNo;
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT SUM(DISCOUNTAMOUNT) FROM TRANSACTIONS WHERE TRANSNO = ?"), {t})), m("1.68"));
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT DISCOUNTFACTOR FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t})), m("10"));
    const Money balance = layby ? mv(e.db().scalar(QStringLiteral("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 7")))
                                : mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}));
    QCOMPARE(balance, m("115.09"));
    // The account's side of the ledger takes the net total; the sale's
    // journal the discount.
    QCOMPARE(e.glNet(t, shop::GlDebtors), m("15.09"));
    QCOMPARE(e.glNet(t, shop::GlDiscount), m("1.68"));
    QCOMPARE(e.glImbalance(t), Money());
    const QList<QByteArray> slip = e.env->readFile(QStringLiteral("Receipt.txt")).split('\n');
    const auto has = [&](const char* text) {
        return std::any_of(slip.begin(), slip.end(), [&](const QByteArray& l) { return l.trimmed() == QByteArray(text); });
    };
    QVERIFY(has("Invoice Total:                     16.77"));
    QVERIFY(has("Discount @ 10 %"));
    QVERIFY(has("Discount:                           1.68"));
    QVERIFY(has("Net Total:                         15.09"));
    QVERIFY(has("Closing Bal:                      115.09"));
}

// An account without a balance row (the shop's A100, as an import leaves
// one), looked up and handed back by the till's chooser and put on the sale:
// the save makes its balance row with the sale's net total, and the chooser
// then shows that balance.
void tst_SaleSave::accountWithoutABalanceRowChosenAndSold()
{
    Env e;
    e.db().execute(QStringLiteral("UPDATE DEBTORS SET CREDITLIMIT = 500 WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    e.db().execute(QStringLiteral("UPDATE CONTROLS SET LASTAGEINGDAY = ?"), {kShopDay.addDays(-15)});  // the balance counts from then
    QCOMPARE(e.debtorBalanceRows(), 0);
    const debtors::ChosenAccount chosen =
        debtors::chooserAccepted(e.db(), debtors::ChooserMode::Sales, debtors::lookUpChooserAccount(e.db(), QStringLiteral("A100"), true));
    QCOMPARE(chosen.accountId, shop::kDebtorId);
    QCOMPARE(chosen.available, m("500"));
    const QList<SaleLine> lines{shop::line(101, "60.00"), shop::line(102, "40.00")};
    SaleState s = shop::cashSale(lines);
    s.tendered = QStringLiteral("0");
    e.load(lines, s);
    SaleParties parties(e.screen);
    QCOMPARE(parties.takeDebtor(std::optional<debtors::ChosenAccount>(chosen)), SaleParties::BuyingPower::NotAsked);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    auto bal = e.db().firstRow(QStringLiteral("SELECT OPENING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    QVERIFY(bal);
    QCOMPARE(mv(bal->value(0)), Money());
    QCOMPARE(mv(bal->value(1)), m("100"));
    QCOMPARE(e.glNet(r.sale->transNo, shop::GlDebtors), m("100"));
    const auto after = debtors::lookUpChooserAccount(e.db(), QStringLiteral("A100"), true);
    QCOMPARE(after->currentBalance, m("100"));
    QCOMPARE(after->available, m("400"));
}

// An account sale's lines as stored add up exactly to what the debtor's
// balance and ledger account took: each line's total and discount share to
// the cent, the last line taking what the rounding left over (ageing and
// statements read the lines).
void tst_SaleSave::storedLinesAddUpToTheSale_data()
{
    QTest::addColumn<QStringList>("lines");  // price:quantity:pack
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("net");        // what the debtor owes
    QTest::addColumn<QString>("totals");     // the stored line totals
    QTest::addColumn<QString>("discounts");  // the stored discount shares
    QTest::newRow("shares rounded up past the discount") << QStringList{"0.35:1:1", "0.35:1:1", "0.35:1:1"} << "10" << "0.94"
                                                        << "0.35 0.35 0.35" << "0.04 0.04 0.03";
    QTest::newRow("a fractional quantity") << QStringList{"9.99:0.333:1", "0.35:1:1", "0.35:1:1"} << "10" << "3.63" << "3.33 0.35 0.35"
                                           << "0.33 0.04 0.03";
    QTest::newRow("prices of a third, no discount") << QStringList{"3.3333:1:1", "3.3333:1:1", "3.3333:1:1"} << "0" << "9.99" << "3.33 3.33 3.33"
                                                   << "0 0 0";
}

void tst_SaleSave::storedLinesAddUpToTheSale()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, percent);
    QFETCH(QString, net);
    QFETCH(QString, totals);
    QFETCH(QString, discounts);
    Env e;
    QList<SaleLine> basket;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList f = lines.at(i).split(QLatin1Char(':'));
        basket << shop::line(101 + i, qPrintable(f.at(0)), qPrintable(f.at(1)), qPrintable(f.at(2)));
    }
    SaleState s = shop::cashSale(basket);
    shop::makeAccountSale(s);
    s.party.toSpend = QStringLiteral("5000");
    e.load(basket, s);
    TotalsPanel& t = e.screen.state().totals;
    t.discountPercent = *Decimal<4>::parse(percent);
    t.discount = discountAmount(t.sum, t.discountPercent);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 no = r.sale->transNo;
    QStringList storedTotals, storedDiscounts;
    Money owed;
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT LINETOTAL, DISCOUNTAMOUNT FROM TRANSACTIONS WHERE TRANSNO = ? ORDER BY TRANSLINENO"), {no});
    while (q.next()) {
        storedTotals << fmt::plain(mv(q.value(0)));
        storedDiscounts << fmt::plain(mv(q.value(1)));
        owed += mv(q.value(0)) - mv(q.value(1));
    }
    QCOMPARE(storedTotals.join(QLatin1Char(' ')), totals);
    QCOMPARE(storedDiscounts.join(QLatin1Char(' ')), discounts);
    QCOMPARE(owed, m(qPrintable(net)));
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})), owed);
    QCOMPARE(e.glNet(no, shop::GlDebtors), owed);
}

void tst_SaleSave::refusedSalesWriteNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("return in progress") << "returnOnly" << "Sales may not be processed in the middle of a sales Return";
    QTest::newRow("price changed") << "priceChanged" << "You may not process sales once you have changed the price of one of the items";
    QTest::newRow("short payment") << "short" << "Amount tendered is less than total sold";
    QTest::newRow("no tender") << "noTender" << "Select Tender Type";
    QTest::newRow("nothing in the basket") << "noLines" << "No products have been selected for the sale";
    QTest::newRow("nothing tendered, nothing due") << "zero" << "Amount tendered must be more than Zero";
    QTest::newRow("unknown debtor") << "unknownDebtor" << "This is not a valid Debtor account";
    QTest::newRow("debtor typed as a pattern") << "patternDebtor" << "This is not a valid Debtor account";
    QTest::newRow("suspended debtor") << "held" << "Account is suspended. Sales cannot be processed";
    QTest::newRow("over the limit, No") << "overLimit" << "Invoice total exceeds your limit.\rDo you wish to continue ?";
    QTest::newRow("trading day closed") << "dayClosed" << "Invalid Transaction Date. Your Date is outside the trading day(s) range";
    QTest::newRow("no such lay-by account") << "layby" << "This is not a valid Lay-by account";
    // Only a return puts stock back: a line below zero in a sale is refused
    // however it reached the basket.
    QTest::newRow("a line below zero") << "negativeLine" << "Line 2 (102 Product 102): Qty must be above zero. The sale has not been saved.";
    // Typed text a column cannot keep as typed (a NUL would cut it short on
    // PostgreSQL or fail the statement; a longer text fails it): refused,
    // naming the field, before anything is written.
    const QString control = QStringLiteral(" holds a control character (such as a NUL or a line break) that cannot be stored. "
                                           "Type it again without it");
    QTest::newRow("a NUL in a batch number") << "nulBatch" << "Batch No of line 2" + control;
    QTest::newRow("a NUL in the corporate member") << "nulCorporate" << "Corporate member" + control;
    QTest::newRow("a NUL in the cheque's bank name") << "nulBank" << "Bank name" + control;
    QTest::newRow("a NUL in the tender reference") << "nulRef" << "Tender reference" + control;
    QTest::newRow("a tender reference past its column") << "longRef" << "Tender reference is too long: at most 50 characters (51 typed)";
    QTest::newRow("a NUL in the delivery surname") << "nulCodSurname" << "Delivery surname" + control;
    // What the loyalty tender pays is paid in the points claimed: more would
    // give goods for points nobody gave up, less take points for nothing.
    const QString points = QStringLiteral("%1 is tendered in loyalty points, but the customer claims 5.00 points. Tender the points claimed, "
                                          "and the rest in another tender.");
    QTest::newRow("more in loyalty points than is claimed") << "points 7.00" << points.arg(QStringLiteral("7.00"));
    QTest::newRow("less in loyalty points than is claimed") << "points 3.00" << points.arg(QStringLiteral("3.00"));
    QTest::newRow("a claim paid wholly in money") << "points none" << points.arg(QStringLiteral("0.00"));
}

void tst_SaleSave::refusedSalesWriteNothing()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    Env e;
    QList<SaleLine> lines{shop::line(101, "10.00")};
    SaleState s = shop::cashSale(lines);
    if (setup == QLatin1String("returnOnly")) s.returnOnly = true;
    if (setup == QLatin1String("priceChanged")) s.priceChanged = true;
    if (setup == QLatin1String("short")) s.tendered = QStringLiteral("9.99");
    if (setup == QLatin1String("noTender")) s.tenderTranType = 0;
    if (setup == QLatin1String("zero")) {
        lines = {shop::line(101, "0.00")};
        s.tendered = QStringLiteral("0");
    }
    if (setup.endsWith(QLatin1String("Debtor")) || setup == QLatin1String("held") || setup == QLatin1String("overLimit"))
        shop::makeAccountSale(s);
    if (setup == QLatin1String("unknownDebtor")) s.party.accountNo = QStringLiteral("Z999");
    if (setup == QLatin1String("patternDebtor")) s.party.accountNo = QStringLiteral("A%");
    if (setup == QLatin1String("held")) {
        // Chosen as the chooser hands it back: its number and its id.
        s.party.accountNo = QStringLiteral("H200");
        s.party.accountId = 6;
    }
    if (setup == QLatin1String("overLimit")) {
        s.party.toSpend = QStringLiteral("5.00");
        e.messages().answer(MsgAnswer::No);
    }
    if (setup == QLatin1String("dayClosed")) e.db().execute(QStringLiteral("DELETE FROM WORKPLANLOGS"));
    if (setup == QLatin1String("layby")) s.party.laybyAccountId = QStringLiteral("7");
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    if (setup == QLatin1String("nulBatch")) {
        lines = {shop::line(101, "10.00"), shop::line(102, "10.00")};
        lines[1].batchNo = nul;
        s = shop::cashSale(lines);
    }
    if (setup == QLatin1String("nulCorporate")) s.party.corporateMember = nul;
    if (setup == QLatin1String("nulRef")) s.tenderRef = nul;
    if (setup == QLatin1String("longRef")) s.tenderRef = QString(51, QLatin1Char('R'));
    if (setup == QLatin1String("nulCodSurname")) {
        s.tenderIndex = 2;
        s.tenderTranType = shop::CodOut;
        s.tendered = QStringLiteral("0");
        e.promptAnswer = DeliveryAddress{nul, {}, QStringLiteral("0772")};
    }
    if (setup == QLatin1String("negativeLine")) {
        lines = {shop::line(101, "10.00", "5"), shop::line(102, "10.00", "-3")};
        s = shop::cashSale(lines);
    }
    if (setup == QLatin1String("noLines")) {
        lines.clear();
        s = shop::cashSale(lines);
    }
    if (setup.startsWith(QLatin1String("points "))) {
        e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                      "ISDEFAULTTENDER, ISLOYALTY) VALUES (44, 'LOYALTY POINTS', 'POS', 1, 'LOYALTY POINTS', 1, 0, 1)"));
        s.loyaltyPointsClaimed = QStringLiteral("5.00");
        if (const auto inPoints = Money::parse(setup.mid(7)))
            s.splitTenders = {SplitTender{QStringLiteral("LOYALTY POINTS"), Rate(1), *inPoints, 44},
                              SplitTender{QStringLiteral("CASH"), Rate(1), m("10") - *inPoints, shop::Cash}};
    }
    e.load(lines, s);
    if (setup == QLatin1String("nulBank"))  // the cheque dialog's details, kept once the basket is on the screen
        e.screen.state().cheque = ChequeDetails{3, QStringLiteral("Holder"), QStringLiteral("100234"), nul, QStringLiteral("4455"),
                                                QStringLiteral("0772")};
    const auto before = e.written();
    // A refusal's box never comes over the progress window, nor leaves it up.
    QList<bool> progressAtBox;
    e.messages().onShow = [&e, &progressAtBox](const Message&) { progressAtBox << e.ui.progressUp; };
    const SaveResult r = e.save();
    QCOMPARE(r.outcome, SaveOutcome::Stopped);
    QCOMPARE(e.messages().texts().value(0), message);
    QVERIFY(!progressAtBox.contains(true));
    QVERIFY(!e.ui.progressUp);
    QCOMPARE(e.written(), before);
    QCOMPARE(e.stock(101), m("100000"));
    QCOMPARE(e.stock(102), m("100000"));
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
    QCOMPARE(e.count("ACC_GLTRANSACTIONS"), 0);
    QCOMPARE(e.debtorBalanceRows(), 0);
    QCOMPARE(e.screen.lineCount(), int(lines.size()));
}

void tst_SaleSave::missingStockLineStopsAndNamesTheLine()
{
    Env e;
    const QList<SaleLine> lines{shop::line(101, "10.00"), shop::line(999, "5.00"), shop::line(102, "10.00")};
    e.load(lines, shop::cashSale(lines));
    const auto before = e.written();
    QCOMPARE(e.save().outcome, SaveOutcome::Stopped);
    QCOMPARE(e.messages().texts(),
             QStringList{QStringLiteral("Line 2 (999 Product 999, pack size 1) has no stock line in warehouse 1. The sale has not been saved.")});
    QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Sales Error")});
    QCOMPARE(e.written(), before);
    QCOMPARE(e.stock(101), m("100000"));
    QCOMPARE(e.screen.lineCount(), 3);
}

// Of several lines without a stock line, the refusal names the first in the
// basket, whatever order the stock lines are taken in; a script line's stock
// line (any pack size) and a split pack's main product count the same.
void tst_SaleSave::missingStockLineNamesTheFirstBasketLine_data()
{
    QTest::addColumn<QString>("basket");  // product codes; "s" before one: a line of script 5
    QTest::addColumn<QString>("message");
    const QString text = QStringLiteral("Line %1 (%2 Product %2, pack size 1) has no stock line in warehouse 1. The sale has not been saved.");
    QTest::newRow("a later line's stock line comes first") << "101 999 998" << text.arg(2).arg(999);
    QTest::newRow("a script line") << "101 s999" << text.arg(2).arg(999);
    QTest::newRow("a plain line before a script line") << "998 s999" << text.arg(1).arg(998);
    QTest::newRow("a script line before a plain line") << "s999 998" << text.arg(1).arg(999);
    QTest::newRow("a split pack of a product without one") << "101 202" << text.arg(2).arg(202);
}

void tst_SaleSave::missingStockLineNamesTheFirstBasketLine()
{
    QFETCH(QString, basket);
    QFETCH(QString, message);
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, PRODUCTNAME, TAXCODE, MAINPRODUCTCODE, MAINPRODUCTPACKSIZE) "
                                  "VALUES (202, 'Split of 998', 1, 998, 1)"));
    QList<SaleLine> lines;
    for (const QString& item : basket.split(QLatin1Char(' '))) {
        const bool script = item.startsWith(QLatin1Char('s'));
        SaleLine l = shop::line(item.mid(script ? 1 : 0).toInt(), "10.00");
        if (script) l.scriptNo = 5;
        lines << l;
    }
    e.load(lines, shop::cashSale(lines));
    const auto before = e.written();
    QCOMPARE(e.save().outcome, SaveOutcome::Stopped);
    QCOMPARE(e.messages().texts(), QStringList{message});
    QCOMPARE(e.written(), before);
    QCOMPARE(e.stock(101), m("100000"));
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
}

void tst_SaleSave::failurePartWayLeavesNothing()
{
    Env e;
    // The tender record is written after the stock, the balance, the counters
    // and the lines; without its table the save fails there.
    e.db().execute(QStringLiteral("DROP TABLE TRANSACTIONTOTALS"));
    const QList<SaleLine> lines{shop::line(101, "10.00"), shop::line(102, "10.00")};
    SaleState s = shop::cashSale(lines);
    shop::makeAccountSale(s);
    e.load(lines, s);
    const auto before = e.written();
    QCOMPARE(e.save().outcome, SaveOutcome::Failed);
    QCOMPARE(e.messages().titles().value(0), QStringLiteral("Application Error"));
    QCOMPARE(e.written(), before);
    QCOMPARE(e.stock(101), m("100000"));
    QCOMPARE(e.debtorBalanceRows(), 0);
    QCOMPARE(e.count("ACC_GLTRANSACTIONS"), 0);
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTJOURNALID")), qint64(1));
    QCOMPARE(e.screen.lineCount(), 2);
}

void tst_SaleSave::documentDecision_data()
{
    QTest::addColumn<QString>("settings");  // letters: T print invoice, 8 80 columns, F fiscal, G graphic
    QTest::addColumn<QString>("account");   // "", "debtor", "layby"
    QTest::addColumn<QString>("tender");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<int>("accCopies");
    QTest::addColumn<int>("tenderCopies");
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("drawer");
    QTest::addColumn<QList<int>>("extra");
    QTest::addColumn<bool>("cleared");
    using L = QList<int>;
    const int none = int(DocumentRule::None), smallF = int(DocumentRule::SmallFiscal), smallT = int(DocumentRule::SmallText),
              report = int(DocumentRule::Report), fiscal = int(DocumentRule::Fiscal), text = int(DocumentRule::Text);
    QTest::newRow("no invoice") << "" << "" << "CASH" << "100" << 0 << 0 << none << false << L{} << true;
    QTest::newRow("small cash, text") << "T" << "" << "CASH" << "49.99" << 0 << 3 << smallT << true << L{} << true;
    QTest::newRow("minimum exactly") << "T" << "" << "CASH" << "50.00" << 0 << 1 << text << true << L{} << true;
    QTest::newRow("small cash, fiscal") << "TF" << "" << "CASH" << "10" << 0 << 3 << smallF << false << L{} << true;
    QTest::newRow("80 columns") << "T8F" << "" << "CASH" << "100" << 0 << 3 << report << false << L{} << false;
    QTest::newRow("fiscal, tender copies") << "TF" << "" << "CASH" << "100" << 0 << 3 << fiscal << false << L{2, 3} << true;
    QTest::newRow("cod on text") << "T" << "" << "COD OUT" << "100" << 0 << 0 << text << false << L{} << true;
    QTest::newRow("debtor, 3 copies") << "T" << "debtor" << "CASH" << "100" << 3 << 5 << text << false << L{2, 3} << true;
    QTest::newRow("debtor, 1 copy") << "T" << "debtor" << "CASH" << "100" << 1 << 5 << text << false << L{} << true;
    QTest::newRow("layby, tender copies") << "T" << "layby" << "CASH" << "100" << 1 << 2 << text << false << L{2} << true;
    QTest::newRow("graphic") << "TG" << "" << "CASH" << "100" << 0 << 4 << text << true << L{} << true;
}

void tst_SaleSave::documentDecision()
{
    QFETCH(QString, settings);
    QFETCH(QString, account);
    QFETCH(QString, tender);
    QFETCH(QString, sum);
    QFETCH(int, accCopies);
    QFETCH(int, tenderCopies);
    QFETCH(int, rule);
    QFETCH(bool, drawer);
    QFETCH(QList<int>, extra);
    QFETCH(bool, cleared);
    DocumentInputs in;
    in.printTaxInvoice = settings.contains(QLatin1Char('T'));
    in.is80ColPrinter = settings.contains(QLatin1Char('8'));
    in.isFiscalPrinter = settings.contains(QLatin1Char('F'));
    in.graphicTillPrinter = settings.contains(QLatin1Char('G'));
    in.accInvCopies = accCopies;
    in.tenderPrintCopies = tenderCopies;
    if (account == QLatin1String("debtor")) in.accountNo = QStringLiteral("A100");
    if (account == QLatin1String("layby")) in.laybyAccountId = QStringLiteral("7");
    in.tenderName = tender;
    in.sum = *Money::parse(sum);
    in.minInvoicePrintValue = m("50");
    const DocumentPlan p = planDocument(in);
    QCOMPARE(int(p.rule), rule);
    QCOMPARE(p.drawer, drawer);
    QCOMPARE(p.extraCopies, extra);
    QCOMPARE(p.screenCleared, cleared);
}

void tst_SaleSave::slipOfTheSavedSale()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::editSession([&](Session& edited) {
        edited.tillNo = 1;
        edited.user.fullName = QStringLiteral("Sam Clerk");
    });
    const QList<SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "21.50", "2")};
    SaleState s = shop::cashSale(lines);
    s.tendered = QStringLiteral("150.00");
    s.tenderPrintCopies = 2;
    e.load(lines, s);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(r.plan->rule, DocumentRule::Text);
    // The slip was written before the drawer opened and the copies printed.
    QCOMPARE(e.drawerKicks, 1);
    QCOMPARE(e.copies, (QList<int>{1, 2}));
    const QByteArray slip = e.env->readFile(QStringLiteral("Receipt.txt"));
    QVERIFY(!slip.isEmpty());
    // The slip as the writer lays it out from the rows just written.
    const QList<QByteArray> lines40 = slip.split('\n');
    const auto has = [&](const char* text) {
        return std::any_of(lines40.begin(), lines40.end(), [&](const QByteArray& l) { return l.trimmed() == QByteArray(text); });
    };
    QVERIFY(has("Trans No: 1000"));
    QVERIFY(has("Product 101                        57.00 V"));
    QVERIFY(has("Product 102                        43.00 V"));
    QVERIFY(has("Invoice Total:                    100.00"));
    QVERIFY(has("50.00"));  // the change
    QVERIFY(slip.contains("\r\n"));
}

// The sale as written is what the slip and the fiscal documents read: a
// line with a batch and its expiry, a 10 % discount and two tenders. The
// slip printed after the save is the one the stored rows give; the fiscal
// receipt's and the device's lines are the basket's with their stored tax.
void tst_SaleSave::slipAndFiscalLinesComeFromTheWrittenSale()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::editSession([&](Session& edited) {
        edited.tillNo = 1;
        edited.user.fullName = QStringLiteral("Sam Clerk");
    });
    SaleLine batch = shop::line(101, "57.00");
    batch.description = QStringLiteral("Basket text");
    batch.batchNo = QStringLiteral("B7");
    batch.batchExpiry = QDate(2027, 5, 31);
    const QList<SaleLine> lines{batch, shop::line(102, "21.50", "2", "1", "2")};
    SaleState s = shop::cashSale(lines);
    // 100.00 less 10 %: 50 in cash (5 back) and 90 dollars at 2.
    SplitTender cash;
    cash.tenderId = int(shop::Cash);
    cash.tender = QStringLiteral("CASH");
    cash.rate = Rate(1);
    cash.amount = m("50");
    cash.change = m("5");
    SplitTender usd;
    usd.tenderId = int(shop::Usd);
    usd.tender = QStringLiteral("USD");
    usd.rate = Rate(2);
    usd.amount = m("90");
    s.splitTenders = {cash, usd};
    s.tenderExchange = QStringLiteral("1");
    s.tendered = QStringLiteral("95.00");
    e.load(lines, s);
    TotalsPanel& totals = e.screen.state().totals;
    totals.discountPercent = m("10");
    totals.discountPercentText = QStringLiteral("10");
    totals.discount = m("10");
    totals.netTotal = m("90");
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(r.plan->rule, DocumentRule::Text);
    const WrittenSale& w = *r.sale;

    // The batch's expiry is stored as the date it is.
    QCOMPARE(dayOf(e.db().scalar(QStringLiteral("SELECT BATCHEXPIRY FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 1"), {w.transNo})),
             QDate(2027, 5, 31));
    QCOMPARE(w.lines.at(0).line.batchExpiry, QDate(2027, 5, 31));

    // The slip printed is the one the stored document gives, byte for byte.
    std::optional<documents::TillDocument> stored = documents::loadTillDocument(e.db(), w.transNo);
    QVERIFY(stored);
    stored->discountPercentText = QStringLiteral("10");
    const QByteArray expected = documents::WriteSalesINV(*stored, documents::loadSlipSettings(e.db())).bytes;
    QCOMPARE(e.env->readFile(QStringLiteral("Receipt.txt")), expected);
    const documents::TillDocument fromWritten = tillDocumentOf(w);
    QCOMPARE(fromWritten.lines.size(), 2);
    QCOMPARE(fromWritten.lines.at(0).name, QStringLiteral("Product 101"));  // the product's own name
    QCOMPARE(fromWritten.tenders.size(), 2);
    QCOMPARE(fromWritten.tenders.at(1).name, stored->tenders.at(1).name);
    QCOMPARE(fromWritten.discount, m("10.00"));
    QCOMPARE(fromWritten.tendered, stored->tendered);
    QCOMPARE(fromWritten.change, stored->change);
    QCOMPARE(fromWritten.printedAt, stored->printedAt);

    // The fiscal receipt's lines: the basket's texts with the stored tax.
    const QVector<fiscal::FiscalSaleLine> fiscalLines = fiscalLinesOf(w);
    QStringList got;
    for (const fiscal::FiscalSaleLine& l : fiscalLines)
        got << QStringList{l.productCode, l.name, fmt::plain(l.quantity), fmt::plain(l.price), fmt::plain(l.packSize),
                           fmt::plain(l.taxRate), l.taxGroup}
                   .join(QLatin1Char('|'));
    const QVariant rate1 = e.db().scalar(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = 1"));
    const QVariant rate2 = e.db().scalar(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = 2"));
    const QString fiscal1 = e.db().scalar(QStringLiteral("SELECT FISCALVATCODE FROM TAXCODES WHERE TAXCODE = 1")).toString();
    const QString fiscal2 = e.db().scalar(QStringLiteral("SELECT FISCALVATCODE FROM TAXCODES WHERE TAXCODE = 2")).toString();
    QCOMPARE(got, (QStringList{QStringLiteral("101|Basket text|1|57|1|%1|%2").arg(fmt::plain(mv(rate1)), fiscal1),
                               QStringLiteral("102|Product 102|2|21.5|1|%1|%2").arg(fmt::plain(mv(rate2)), fiscal2)}));
    const fiscal::FiscalSale receipt = fiscalSaleOf(e.db(), e.screen, w);
    QCOMPARE(receipt.transNo, w.transNo);
    QCOMPARE(receipt.docNo, w.docNo);
    QCOMPARE(receipt.lines.size(), 2);
    const fiscal::DeviceDocument device = deviceDocumentOf(e.screen, w, Rate(1));
    QCOMPARE(device.lines.size(), 2);
    QCOMPARE(device.lines.at(0).productCode, QStringLiteral("101"));
    QCOMPARE(device.lines.at(1).quantity, Quantity(2));
    QCOMPARE(device.lines.at(1).taxRate, mv(rate2));
}

// Printing that fails once the sale is committed, in any way: the sale
// stands and is reported saved, the screen is cleared for the next sale (a
// second F2 cannot save it again), and the failure shows as printing. The
// same for a payment into an account.
void tst_SaleSave::printingFailsAfterTheSave_data()
{
    QTest::addColumn<bool>("payment");
    QTest::addColumn<bool>("libraryError");  // a std::exception rather than the program's own error
    QTest::newRow("sale, the program's own error") << false << false;
    QTest::newRow("sale, a library's error") << false << true;
    QTest::newRow("payment, a library's error") << true << true;
}

void tst_SaleSave::printingFailsAfterTheSave()
{
    QFETCH(bool, payment);
    QFETCH(bool, libraryError);
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::setBranchSetting(&BranchSettings::accReceiptCopies, 1);
    e.ui.slipJob = [libraryError](int) {
        if (libraryError) throw std::runtime_error("printer jammed");
        throw AppError::deviceIO();
    };
    const QList<SaleLine> lines{shop::line(101, "10.00")};
    SaleState s = shop::cashSale(lines);
    if (payment) {
        shop::makeAccountSale(s);
        s.tendered = QStringLiteral("25.00");
        s.accAmountPaid = QStringLiteral("25.00");
        e.load({}, s);
    } else {
        e.load(lines, s);
    }
    const SaveResult r = e.save();
    QCOMPARE(r.outcome, payment ? SaveOutcome::PaymentSaved : SaveOutcome::SaleSaved);
    const qint64 t = payment ? r.payment->transNo : r.sale->transNo;
    const QString failure = libraryError ? QStringLiteral("printer jammed") : QStringLiteral("57 Device I/O error");
    QCOMPARE(e.messages().texts(),
             QStringList{QStringLiteral("%1 %2 has been saved, but printing failed:\r%3").arg(payment ? "Payment" : "Sale").arg(t).arg(failure)});
    QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Printing Error")});
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt(), 1);
    QCOMPARE(e.screen.lineCount(), 0);
    if (payment) QVERIFY(e.screen.state().party.accountNo.isEmpty());
}

// On a graphic receipt printer the saved sale is drawn as one page, in place
// of the raw copies, with the printed total.
void tst_SaleSave::graphicInvoiceOfTheSavedSale()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::editSession([&](Session& edited) {
        edited.printers.graphicTill = true;
        edited.printers.pos = QStringLiteral("Receipt");
    });
    const QString printed = e.env->file(QStringLiteral("printed"));
    QDir().mkpath(printed);
    platform::setRawPrintFolder(printed);
    const QList<SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "21.50", "2")};
    SaleState s = shop::cashSale(lines);
    s.tendered = QStringLiteral("150.00");
    s.tenderPrintCopies = 2;
    e.load(lines, s);
    const SaveResult r = e.save();
    platform::setRawPrintFolder(QString());
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QVERIFY(e.copies.isEmpty());
    QCOMPARE(e.drawerKicks, 1);
    const QStringList page = test::pdfTextLines(printed + QStringLiteral("/Receipt-1.pdf"));
    QVERIFY2(page.contains(QStringLiteral("Cash Sale")), qPrintable(page.join(QLatin1Char('\n'))));
    QVERIFY(page.contains(QStringLiteral("Trans No: 1000")));
    QVERIFY(page.contains(QStringLiteral("Invoice Total: 100.00")));
    QVERIFY(!QFile::exists(printed + QStringLiteral("/Receipt-2.pdf")));
    // The slip's page is upright, every word of it on the paper.
    const QList<test::PdfPage> drawn = test::pdfPages(printed + QStringLiteral("/Receipt-1.pdf"));
    QVERIFY(!drawn.isEmpty());
    for (const test::PdfPage& p : drawn) QVERIFY2(p.size.height() > p.size.width(), qPrintable(QStringLiteral("%1 x %2").arg(p.size.width()).arg(p.size.height())));
    const QStringList off = test::pdfWordsOffPaper(drawn);
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1String("; "))));
}

// On a fiscal printer the save registers the sale as a fiscal receipt and
// prints the extra copy from the stored rows; a payment prints its receipt
// and copy as non-fiscal text.
void tst_SaleSave::fiscalPrinterDocuments()
{
    Env e;
    Globals& gl = g();
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::setBranchSetting(&BranchSettings::isFiscalPrinter, true);
    gl.PrinterTypeID = 1;
    gl.FiscalPort = 1;
    gl.BaudRate = 9600;
    test::setBranchSetting(&BranchSettings::accReceiptCopies, 2);
    fiscal::FiscalSimulator::shared().reset();
    fiscal::FiscalLayer::instance().reset();
    e.ui.fiscalLayer = true;
    const QList<SaleLine> lines{shop::line(101, "57.00"), shop::line(102, "21.50", "2")};
    SaleState s = shop::cashSale(lines);
    s.tendered = QStringLiteral("150.00");
    s.tenderPrintCopies = 2;
    e.load(lines, s);
    e.screen.state().totals.change = m("50.00");
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(r.plan->rule, DocumentRule::Fiscal);
    fiscal::FiscalSimulator::Device& printer = fiscal::FiscalSimulator::shared().device(1);
    QCOMPARE(printer.fiscalReceipts, 1);
    QCOMPARE(printer.dayTotal, m("100.00"));
    QCOMPARE(printer.nonFiscalReceipts, 1);  // the copy
    QVERIFY(printer.log.contains(QStringLiteral("Sale(101|Product 101|A|57.00|1|-)")));
    QVERIFY(printer.log.contains(QStringLiteral("Sale(102|Product 102|A|21.50|2|-)")));
    QVERIFY(printer.log.contains(QStringLiteral("Payment(P|150|CASH|50.00)")));
    QVERIFY(printer.log.contains(QStringLiteral("PrintNonFiscalText(        ********COPY********)")));
    QCOMPARE(e.drawerKicks, 0);
    QCOMPARE(e.copies, QList<int>());

    // A payment of 80 into the debtor's account.
    printer.log.clear();
    e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE) VALUES "
                                  "(11, 'ACCOUNT PAYMENT', 'System', 6, 'Account Payment')"));
    e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (11, ?, 5, 'CR', 1)"),
                   {int(shop::GlSales)});
    e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"),
                   {shop::kDebtorId});
    SaleState p = shop::cashSale({});
    p.tranTypes.accountPayment = QStringLiteral("11");
    shop::makeAccountSale(p);
    p.tendered = QStringLiteral("100.00");
    p.accAmountPaid = QStringLiteral("80.00");
    p.party.currentBalance = QStringLiteral("500.00");
    e.load({}, p);
    const SaveResult paid = e.save();
    QVERIFY2(paid.outcome == SaveOutcome::PaymentSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(printer.fiscalReceipts, 1);
    QCOMPARE(printer.nonFiscalReceipts, 3);  // the receipt and its copy
    QVERIFY(printer.log.contains(QStringLiteral("PrintNonFiscalText(Amount Paid:%1)").arg(QStringLiteral("80.00").rightJustified(24))));
    QVERIFY(printer.log.contains(QStringLiteral("PrintFiscalText(Closing Bal: %1)").arg(QStringLiteral("420.00").rightJustified(27))));
    QVERIFY(printer.log.contains(QStringLiteral("PrintNonFiscalText(Change:%1)").arg(QStringLiteral("20.00").rightJustified(29))));
}

// Runs helper tills in other processes, each saving `sales` sales; returns
// their processes (started).
QList<QProcess*> startTills(const test::TestEnv& env, int tills, int sales, QObject* parent, const QString& mode = QStringLiteral("save"))
{
    QList<QProcess*> ps;
    for (int i = 0; i < tills; ++i) {
        auto* p = new QProcess(parent);
        p->setProcessEnvironment(env.processEnvironment());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(QM_SALESAVE_WORKER), {mode, QString::number(i + 1), QString::number(sales)});
        ps << p;
    }
    return ps;
}

// Every written document is whole: its lines, its tender record, balanced
// journals; stock and the debtor balance equal the sum of what was written.
void checkConsistent(Env& e, int expectedDocuments)
{
    QList<QSqlRecord> rows;
    {
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT TRANSNO, COUNT(*), MIN(DOCNO), MAX(DOCNO) FROM TRANSACTIONS GROUP BY TRANSNO"));
        while (q.next()) rows << q.record();
    }
    int docs = 0;
    QSet<qint64> docNos;
    for (const QSqlRecord& d : rows) {
        ++docs;
        QCOMPARE(d.value(1).toInt(), 5);
        QCOMPARE(d.value(2).toLongLong(), d.value(3).toLongLong());
        docNos.insert(d.value(2).toLongLong());
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {d.value(0)}).toInt(), 1);
        QCOMPARE(e.glImbalance(d.value(0).toLongLong()), Money());
    }
    if (expectedDocuments >= 0) QCOMPARE(docs, expectedDocuments);
    QCOMPARE(docNos.size(), docs);
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTTRANSACTIONNO")), qint64(1000 + docs));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTSALESINVNO")), qint64(500 + docs));
    // Stock of each product = start - units sold on its lines.
    QSqlQuery s = e.db().exec(QStringLiteral("SELECT S.PRODUCTCODE, S.QUANTITY, COALESCE((SELECT SUM(T.QUANTITY) FROM TRANSACTIONS T "
                                             "WHERE T.PRODUCTCODE = S.PRODUCTCODE), 0) FROM STOCKMAST S WHERE S.PRODUCTCODE > 10"));
    while (s.next()) QCOMPARE(mv(s.value(1)) + mv(s.value(2)), Money(shop::kStartStock));
    // The debtor's balance = the account sales' net totals.
    const Money owed = mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(LINETOTAL - DISCOUNTAMOUNT), 0) FROM TRANSACTIONS WHERE ACCOUNTID = ?"),
                                        {shop::kDebtorId}));
    const Money balance = mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(CURRENT_BALANCE), 0) FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}));
    QCOMPARE(balance, owed);
}

void tst_SaleSave::tillsAtOnce()
{
    if (!test::onPostgres()) QSKIP("Several tills at once are a branch server's case (PostgreSQL)");
    Env e;
    QObject parent;
    const auto tills = startTills(*e.env, 4, 25, &parent);
    for (QProcess* p : tills) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    checkConsistent(e, 100);
}

void tst_SaleSave::tillKilledMidSave()
{
    Env e;
    QObject parent;
    if (test::onPostgres()) {
        // Another session holds the counters' row: the till has written its
        // stock and the debtor's balance and waits for its numbers when it is
        // killed.
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = NEXTJOURNALID"));
        auto tills = startTills(*e.env, 1, 1, &parent);
        QVERIFY(test::waitForLockWaiters(e.db(), 1));
        tills.first()->kill();
        QVERIFY(tills.first()->waitForFinished(10000));
        holder.release();
        checkConsistent(e, 0);
        QCOMPARE(e.stock(101), Money(shop::kStartStock));
    }
    // A till killed at a moment of its own in a run of saves.
    auto tills = startTills(*e.env, 1, 100000, &parent);
    QTRY_VERIFY_WITH_TIMEOUT(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS")).toInt() >= 3, 60000);
    QThread::msleep(37);
    tills.first()->kill();
    QVERIFY(tills.first()->waitForFinished(10000));
    checkConsistent(e, -1);
}

// Split rows are "id:name:rate:amount:change:ref"; records are
// "tender:transtotal:tendered:change:ref" by tender, then the cash and dollar
// journals, then the tenders as the slip and its copies list them: in the
// order taken.
void tst_SaleSave::splitSaleRecordsEachTenderById_data()
{
    QTest::addColumn<QStringList>("split");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("journals");
    QTest::addColumn<QString>("listed");
    // A sale of 100.00.
    QTest::newRow("cash with change and dollars")
        << QStringList{"1:CASH:1:50:5:", "2:USD:2:110:0:"} << "1:45:50:5:; 2:55:110:0:" << "45 110" << "CASH USD";
    QTest::newRow("the dollars give the change")
        << QStringList{"1:CASH:1:55:0:", "2:USD:2:100:10:"} << "1:55:55:0:; 2:45:100:10:" << "55 90" << "CASH USD";
    QTest::newRow("each tender its reference")
        << QStringList{"1:CASH:1:60:0:R-1", "2:USD:2:80:0:R-2"} << "1:60:60:0:R-1; 2:40:80:0:R-2" << "60 80" << "CASH USD";
    QTest::newRow("dollars taken before cash are listed first")
        << QStringList{"2:USD:2:90:0:", "1:CASH:1:60:5:"} << "1:55:60:5:; 2:45:90:0:" << "55 90" << "USD CASH";
    QTest::newRow("the id decides, not the name shown")
        << QStringList{"2:CASH:2:200:0:"} << "2:100:200:0:" << "0 200" << "USD";
    QTest::newRow("a row without a tender id is refused") << QStringList{"0:CASH:1:100:0:"} << "refused" << "" << "";
}

void tst_SaleSave::splitSaleRecordsEachTenderById()
{
    QFETCH(QStringList, split);
    QFETCH(QString, records);
    QFETCH(QString, journals);
    QFETCH(QString, listed);
    Env e;
    const QList<SaleLine> lines{shop::line(101, "100.00")};
    SaleState s = shop::cashSale(lines);
    Money total;
    for (const QString& row : split) {
        const QStringList f = row.split(QLatin1Char(':'));
        SplitTender t;
        t.tenderId = f.at(0).toInt();
        t.tender = f.at(1);
        t.rate = *Rate::parse(f.at(2));
        t.amount = *Money::parse(f.at(3));
        t.change = *Money::parse(f.at(4));
        t.ref = f.at(5);
        s.splitTenders << t;
        total += t.amount.div(t.rate);
    }
    s.tenderExchange = QStringLiteral("1");
    s.tendered = total.toString(2);
    e.load(lines, s);
    const SaveResult r = e.save();
    if (records == QLatin1String("refused")) {
        QCOMPARE(r.outcome, SaveOutcome::Stopped);
        QCOMPARE(e.messages().texts(), QStringList{"Select Tender Type"});
        QCOMPARE(e.count("TRANSACTIONS") + e.count("TRANSACTIONTOTALS") + e.count("ACC_GLTRANSACTIONS"), 0);
        return;
    }
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.sale->transNo;
    QStringList got;
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDERREF FROM TRANSACTIONTOTALS "
                                             "WHERE TRANSNO = ? ORDER BY TENDERTYPE"),
                              {t});
    Money base;
    while (q.next()) {
        got << QStringLiteral("%1:%2:%3:%4:%5").arg(q.value(0).toString(), fmt::plain(mv(q.value(1))), fmt::plain(mv(q.value(2))),
                                                    fmt::plain(mv(q.value(3))), q.value(4).toString());
        base += mv(q.value(1));
    }
    QCOMPARE(got.join(QStringLiteral("; ")), records);
    // The tender records add up to the sale; each cash book gets the money kept.
    QCOMPARE(base, m("100"));
    QCOMPARE(fmt::plain(e.glNet(t, shop::GlCash)) + QLatin1Char(' ') + fmt::plain(e.glNet(t, shop::GlUsd)), journals);
    // The slip and the copy list the tenders in the order taken.
    const auto slip = documents::loadTillDocument(e.db(), t);
    QVERIFY(slip);
    QStringList slipOrder;
    for (const auto& row : slip->tenders) slipOrder << row.name;
    QCOMPARE(slipOrder.isEmpty(), split.size() == 1);
    if (!slipOrder.isEmpty()) QCOMPARE(slipOrder.join(QLatin1Char(' ')), listed);
    const auto copy = documents::loadReprintDocument(e.db(), t);
    QVERIFY(copy);
    QStringList copyOrder;
    for (const auto& row : copy->tenders) copyOrder << row.tenderName;
    QCOMPARE(copyOrder.join(QLatin1Char(' ')), listed);
}

// A payment of `paid` with `tendered` in the tender at its rate; the debtor
// starts with a balance of 500.00 unless told otherwise.
void tst_SaleSave::accountPayments_data()
{
    QTest::addColumn<QString>("kind");  // debtor, debtor without balance row, layby
    QTest::addColumn<int>("tender");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("tendered");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("journal");  // debit on the tender's cash book
    QTest::addColumn<QString>("balance");  // after the payment
    QTest::addColumn<int>("receiptCopies");  // -1: no receipt printed
    // The receipt states the balance stored: the one the screen showed
    // (the debtor's current balance, the lay-by's "Layby Bal") less the
    // amount paid.
    QTest::addColumn<QString>("closing");
    QTest::newRow("debtor pays cash") << "debtor" << int(shop::Cash) << "1" << "100" << "20" << "80" << "420" << 2 << "420.00";
    QTest::newRow("debtor pays dollars") << "debtor" << int(shop::Usd) << "2" << "200" << "40" << "160" << "420" << -1 << "";
    QTest::newRow("debtor without a balance row") << "new" << int(shop::Cash) << "1" << "80" << "0" << "80" << "-80" << 0 << "-80.00";
    QTest::newRow("lay-by") << "layby" << int(shop::Cash) << "1" << "100" << "20" << "80" << "220" << -1 << "";
    QTest::newRow("lay-by with its receipt") << "layby" << int(shop::Cash) << "1" << "100" << "20" << "80" << "220" << 1 << "220.00";
}

void tst_SaleSave::accountPayments()
{
    QFETCH(QString, kind);
    QFETCH(int, tender);
    QFETCH(QString, rate);
    QFETCH(QString, tendered);
    QFETCH(QString, change);
    QFETCH(QString, journal);
    QFETCH(QString, balance);
    QFETCH(int, receiptCopies);
    QFETCH(QString, closing);
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, receiptCopies >= 0);
    test::setBranchSetting(&BranchSettings::accReceiptCopies, receiptCopies);
    e.db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTPAYMENTNO = 70"));
    // The payment types: cost type 5 (the amount paid) on a receipts account.
    e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE) VALUES "
                                  "(11, 'ACCOUNT PAYMENT', 'System', 6, 'Account Payment'), (15, 'LAYBY PAYMENT', 'System', 6, 'Layby Payment')"));
    e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (11, ?, 5, 'CR', 1), "
                                  "(15, ?, 5, 'CR', 1)"),
                   {int(shop::GlSales), int(shop::GlSales)});
    SaleState s = shop::cashSale({});
    s.tranTypes.accountPayment = QStringLiteral("11");
    s.tranTypes.laybyPayment = QStringLiteral("15");
    s.tenderIndex = tender == shop::Cash ? 0 : 1;
    s.tenderTranType = tender;
    s.tenderExchange = rate;
    s.tendered = tendered;
    s.accAmountPaid = QStringLiteral("80.00");
    const bool layby = kind == QLatin1String("layby");
    if (layby) {
        e.db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, CURRENTBALANCE) VALUES (31, 'Dube', 300)"));
        s.party.laybyAccountId = QStringLiteral("31");
        s.party.toSpendCaption = QStringLiteral("Layby Bal");
        s.party.toSpend = QStringLiteral("300.00");
    } else {
        shop::makeAccountSale(s);
        s.tendered = tendered;
        s.party.currentBalance = QStringLiteral("0");
        if (kind == QLatin1String("debtor")) {
            e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"),
                           {shop::kDebtorId});
            s.party.currentBalance = QStringLiteral("500");
        }
    }
    e.load({}, s);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::PaymentSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.payment->transNo;
    QCOMPARE(r.payment->docNo, qint64(70));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTPAYMENTNO")), qint64(71));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTSALESINVNO")), qint64(500));
    // The receipt after the commit: written, the drawer opened, the copies
    // asked for printed (none with no copies; nothing at all without receipts).
    QCOMPARE(e.drawerKicks, receiptCopies >= 0 ? 1 : 0);
    QList<int> copies;
    for (int c = 1; c <= receiptCopies; ++c) copies << c;
    QCOMPARE(e.copies, copies);
    if (receiptCopies >= 0) {
        const QByteArray receipt = e.env->readFile(QStringLiteral("Receipt.txt"));
        QVERIFY2(receipt.contains(layby ? "Layby Payment Receipt" : "Account Payment Receipt") && receipt.contains("80.00"),
                 receipt.constData());
        const QByteArray line = "\r\nClosing Bal: " + closing.rightJustified(27).toLatin1() + "\r\n";
        QVERIFY2(receipt.contains(line), receipt.constData());
    }
    QCOMPARE(e.screen.state().party.accountNo, QString());  // the screen is cleared

    // One money row.
    auto row = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACC_PAYMENT, TRANSLINENO, DOCNO, ACCOUNTID, "
                                              "LAYBYACCOUNTID, LINETOTAL FROM TRANSACTIONS WHERE TRANSNO = ?"),
                               {t});
    QVERIFY(row);
    QCOMPARE(e.count("TRANSACTIONS"), 1);
    QCOMPARE(row->value(0).toInt(), 2);
    QCOMPARE(row->value(1).toInt(), layby ? 15 : 11);
    QCOMPARE(row->value(2).toInt(), tender);
    QCOMPARE(mv(row->value(3)), m("80"));
    QCOMPARE(row->value(4).toInt(), 1);
    QCOMPARE(row->value(5).toLongLong(), qint64(70));
    QCOMPARE(row->value(6).toInt(), layby ? 0 : shop::kDebtorId);
    QCOMPARE(row->value(7).toInt(), layby ? 31 : 0);
    QCOMPARE(mv(row->value(8)), Money());

    // The tender record and journals.
    auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QCOMPARE(tt->value(0).toInt(), tender);
    QCOMPARE(mv(tt->value(1)), m("80"));
    QCOMPARE(mv(tt->value(2)), *Money::parse(tendered));
    QCOMPARE(mv(tt->value(3)), *Money::parse(change));
    QCOMPARE(e.glNet(t, tender == shop::Cash ? shop::GlCash : shop::GlUsd), *Money::parse(journal));
    QCOMPARE(e.glNet(t, shop::GlSales), -m("80"));
    if (layby) {
        QCOMPARE(e.glNet(t, shop::GlDebtors), Money());
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 31"))), *Money::parse(balance));
        return;
    }
    // The debtor's ledger account is credited; no card payment, so the
    // reference is the bare transaction number.
    QCOMPARE(e.glNet(t, shop::GlDebtors), -m("80"));
    auto gl = e.db().firstRow(QStringLiteral("SELECT DETAILS, REF FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlDebtors)});
    QCOMPARE(gl->value(0).toString(), QStringLiteral("Acc-Rec"));
    QCOMPARE(gl->value(1).toString(), QString::number(t));
    auto bal = e.db().firstRow(QStringLiteral("SELECT OPENING_BALANCE, CLOSING_BALANCE, CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"),
                               {shop::kDebtorId});
    QCOMPARE(mv(bal->value(0)), Money());
    QCOMPARE(mv(bal->value(1)), Money());
    QCOMPARE(mv(bal->value(2)), *Money::parse(balance));
}

// A payment's journal stands whole. A debtor's goes by the account payment
// type, beside the credit on the debtor's ledger account; a lay-by's by the
// lay-by payment type, whose setup holds both sides (a lay-by account has
// no ledger account of its own), never by the account payment type's. A
// type without setup rows posts nothing on the ledger's accounts, and then
// the debtor's credit neither: only the tender's cash book keeps its row.
void tst_SaleSave::paymentJournalsStandWhole_data()
{
    QTest::addColumn<bool>("layby");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<QStringList>("rows");  // account:debit:credit, by journal and line
    const QString cashBook = QStringLiteral("%1:80.00:0.00").arg(int(shop::GlCash));
    QTest::newRow("debtor") << false << true
                            << QStringList{cashBook, QStringLiteral("%1:80.00:0.00").arg(int(shop::GlDiscount)),
                                           QStringLiteral("%1:0.00:80.00").arg(int(shop::GlDebtors))};
    QTest::newRow("debtor, no setup: no credit alone") << false << false << QStringList{cashBook};
    QTest::newRow("lay-by") << true << true
                            << QStringList{cashBook, QStringLiteral("%1:80.00:0.00").arg(int(shop::GlDiscount)),
                                           QStringLiteral("%1:0.00:80.00").arg(int(shop::GlStock))};
    QTest::newRow("lay-by, no setup of its own") << true << false << QStringList{cashBook};
}

void tst_SaleSave::paymentJournalsStandWhole()
{
    QFETCH(bool, layby);
    QFETCH(bool, setup);
    QFETCH(QStringList, rows);
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE) VALUES "
                                  "(11, 'ACCOUNT PAYMENT', 'System', 6, 'Account Payment'), (15, 'LAYBY PAYMENT', 'System', 6, 'Layby Payment')"));
    // The account payment type names the cash side only (the debtor's own
    // row is the other); the lay-by payment type names both, the lay-by
    // side here on the stock account.
    if (setup) {
        const int type = layby ? 15 : 11;
        e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, 5, 'DR', 1)"),
                       {type, int(shop::GlDiscount)});
        if (layby)
            e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (15, ?, 5, 'CR', 1)"),
                           {int(shop::GlStock)});
    }
    if (layby) {
        // Never the account payment type's cash side for a lay-by.
        e.db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (11, ?, 5, 'DR', 1)"),
                       {int(shop::GlVat)});
    }
    SaleState s = shop::cashSale({});
    s.tranTypes.accountPayment = QStringLiteral("11");
    s.tranTypes.laybyPayment = QStringLiteral("15");
    s.accAmountPaid = QStringLiteral("80.00");
    if (layby) {
        e.db().execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, CURRENTBALANCE) VALUES (31, 'Dube', 300)"));
        s.party.laybyAccountId = QStringLiteral("31");
        s.party.toSpend = QStringLiteral("300.00");
    } else {
        e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"), {shop::kDebtorId});
        shop::makeAccountSale(s);
        s.party.currentBalance = QStringLiteral("500");
    }
    s.tendered = QStringLiteral("80.00");
    e.load({}, s);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::PaymentSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    QCOMPARE(shop::ledgerRows(e.db(), r.payment->transNo), rows);
}

// A payment of 80.00 split over cash (50.00, giving 5.00 change) and
// dollars (70.00 at 2): one tender record and one cash-book journal per tender.
void tst_SaleSave::splitPaymentRecordsEachTender()
{
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"), {shop::kDebtorId});
    SaleState s = shop::cashSale({});
    shop::makeAccountSale(s);
    s.accAmountPaid = QStringLiteral("80.00");
    SplitTender cash{QStringLiteral("CASH"), Rate(1), m("50"), shop::Cash, m("5")};
    SplitTender usd{QStringLiteral("USD"), Rate(2), m("70"), shop::Usd};
    s.splitTenders = {cash, usd};
    s.tenderExchange = QStringLiteral("1");
    s.tendered = QStringLiteral("85.00");
    s.party.currentBalance = QStringLiteral("500.00");
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    test::setBranchSetting(&BranchSettings::accReceiptCopies, 1);
    e.load({}, s);
    const SaveResult r = e.save();
    QVERIFY2(r.outcome == SaveOutcome::PaymentSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    // The receipt: what was tendered over both tenders in the base currency
    // and the change given, as the screen took them; not 50 cash and 70
    // dollars added up as one currency.
    const QByteArray receipt = e.env->readFile(QStringLiteral("Receipt.txt"));
    for (const QByteArray& line : {QByteArray("\r\nAmount Paid:") + QByteArray("80.00").rightJustified(28) + "\r\n",
                                   QByteArray("85.00").rightJustified(20) + "\r\n",
                                   QByteArray("\r\nChange:") + QByteArray("5.00").rightJustified(33) + "\r\n",
                                   QByteArray("\r\nClosing Bal: ") + QByteArray("420.00").rightJustified(27) + "\r\n"})
        QVERIFY2(receipt.contains(line), (line + "\n" + receipt).constData());
    const qint64 t = r.payment->transNo;
    QStringList got;
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ? "
                                             "ORDER BY TENDERTYPE"),
                              {t});
    while (q.next())
        got << QStringLiteral("%1:%2:%3:%4").arg(q.value(0).toString(), fmt::plain(mv(q.value(1))), fmt::plain(mv(q.value(2))),
                                                 fmt::plain(mv(q.value(3))));
    QCOMPARE(got, (QStringList{QStringLiteral("1:45:50:5"), QStringLiteral("2:35:70:0")}));
    QCOMPARE(e.glNet(t, shop::GlCash), m("45"));
    QCOMPARE(e.glNet(t, shop::GlUsd), m("70"));
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})), m("420"));
    QCOMPARE(docFieldMismatches(e.db()), 0);
}

void tst_SaleSave::paymentToAGoneAccountWritesNothing()
{
    Env e;
    SaleState s = shop::cashSale({});
    shop::makeAccountSale(s);
    s.accAmountPaid = QStringLiteral("80.00");
    s.tendered = QStringLiteral("100");
    // Another till removed the account after the screen's checks.
    s.party.accountNo = QStringLiteral("GONE");
    const QList<qint64> before = e.written();
    const qint64 payments = Counters::peek(e.db(), QStringLiteral("NEXTPAYMENTNO"));
    try {
        writeAccountPayment(e.db(), s);
        QFAIL("the payment was written");
    } catch (const SaveRefused& r) {
        QCOMPARE(r.refusal.text, QStringLiteral("This is not a valid account"));
        QCOMPARE(r.refusal.title, QStringLiteral("Sales Return Error"));
    }
    QCOMPARE(e.written(), before);
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTPAYMENTNO")), payments);
    QCOMPARE(e.count("TRANSACTIONTOTALS") + e.count("ACC_GLTRANSACTIONS") + e.debtorBalanceRows(), 0);
    s.party.accountNo.clear();
    s.party.laybyAccountId = QStringLiteral("77");
    QVERIFY_THROWS_EXCEPTION(SaveRefused, writeAccountPayment(e.db(), s));
    QCOMPARE(e.written(), before);
}

void tst_SaleSave::paymentsAtOnceKeepTheBalance()
{
    if (!test::onPostgres()) QSKIP("Several tills at once are a branch server's case (PostgreSQL)");
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"), {shop::kDebtorId});
    QObject parent;
    {
        // Another session holds the account's balance: both tills have read
        // the account when they queue for it.
        test::LockHolder holder(*e.env);
        holder.db->execute(QStringLiteral("UPDATE DEBTOR_BALS SET CURRENT_BALANCE = CURRENT_BALANCE WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        const auto tills = startTills(*e.env, 2, 1, &parent, QStringLiteral("pay"));
        QVERIFY(test::waitForLockWaiters(e.db(), 2));
        holder.release();
        for (QProcess* p : tills) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
    }
    const auto tills = startTills(*e.env, 3, 10, &parent, QStringLiteral("pay"));
    for (QProcess* p : tills) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId})), m("180"));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT DOCNO) FROM TRANSACTIONS")).toInt(), 32);
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 32);
}

// Tills saving for an account that has no ledger account of its own: it
// gets one sub-account, which carries every till's row. First forced:
// another session is opening the account's sub-account (not yet committed)
// while two tills sell on the account; they wait, then post on that
// account. Then free: the account without one again, four tills sell at
// once, half of it on the account.
void tst_SaleSave::anAccountWithoutItsLedgerAccountGetsOneFromTillsAtOnce()
{
    if (!test::onPostgres()) QSKIP("Several tills at once are a branch server's case (PostgreSQL)");
    Env e;
    DbConnection& db = e.db();
    db.execute(QStringLiteral("UPDATE SETUP SET DEBTORSMAINACCOUNT = '1150', DEBTORSACCOUNTTYPEID = 1"));
    db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 500)"), {shop::kDebtorId});
    const auto ownAccount = [&] { return db.scalar(QStringLiteral("SELECT GLACCOUNTID FROM DEBTORS WHERE ACCOUNTID = ?"), {shop::kDebtorId}).toLongLong(); };
    const auto subAccounts = [&] {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = '1150'")).toInt();
    };
    const auto rowsOn = [&](qint64 account, const char* details) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ? AND DETAILS = ?"),
                         {account, QString::fromLatin1(details)})
            .toInt();
    };
    QObject parent;
    db.execute(QStringLiteral("UPDATE DEBTORS SET GLACCOUNTID = 0 WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    qint64 held = 0;
    {
        test::LockHolder holder(*e.env);
        held = debtors::debtorLedgerAccount(*holder.db, shop::kDebtorId);
        QVERIFY(held != 0);
        const auto tills = startTills(*e.env, 2, 1, &parent);
        QVERIFY(test::waitForLockWaiters(db, 2));
        holder.release();
        for (QProcess* p : tills) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
        }
    }
    QCOMPARE(ownAccount(), held);
    QCOMPARE(subAccounts(), 1);
    QCOMPARE(rowsOn(held, "Acc-Sale"), 2);

    db.execute(QStringLiteral("UPDATE DEBTORS SET GLACCOUNTID = 0 WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    const auto tills = startTills(*e.env, 4, 6, &parent);
    for (QProcess* p : tills) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
    }
    const qint64 made = ownAccount();
    QVERIFY(made != 0 && made != held);
    QCOMPARE(subAccounts(), 2);
    QCOMPARE(rowsOn(made, "Acc-Sale"), 12);
    QCOMPARE(mv(db.scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS"))), Money());
}

// The loyalty customers of the claims below, under client id 9: Rudo Moyo
// (17) with 40 points, Bo Ncube (18) with none; the loyalty tender (44).
constexpr int kRudo = 17, kBo = 18, kPointsTender = 44;
void addLoyaltyCustomers(DbConnection& db)
{
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                              "ISDEFAULTTENDER, ISLOYALTY) VALUES (?, 'LOYALTY POINTS', 'POS', 1, 'LOYALTY POINTS', 1, 0, 1)"),
               {kPointsTender});
    db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME) "
                              "VALUES (9, ?, '600100', 'Moyo', 'Rudo'), (9, ?, '600101', 'Ncube', 'Bo')"),
               {kRudo, kBo});
    db.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, TRANSNO, POINTSEARNED, POINTSUSED) "
                              "VALUES (9, ?, 0, 40, 0), (9, ?, 0, 0, 0)"),
               {kRudo, kBo});
}
// A customer's points under client id 9, as the sale reads them.
Money pointsOf(DbConnection& db, int customerId)
{
    return mv(db.scalar(QStringLiteral("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ? AND CLIENTID = 9"),
                        {customerId}));
}
// A cash sale of the lines with Rudo on it, paid `inPoints` in the loyalty
// tender, her claim `claim` opened for her by the redeem prompt.
SaleState claimSale(const QList<SaleLine>& lines, const char* claim, const char* inPoints)
{
    SaleState s = shop::cashSale(lines);
    s.tenders << QStringLiteral("LOYALTY POINTS");
    s.tenderIds << kPointsTender;
    s.tenderIndex = int(s.tenders.size()) - 1;
    s.tenderTranType = kPointsTender;
    s.tendered = QLatin1String(inPoints);
    s.party.customerId = kRudo;
    s.party.loyaltyClientId = QStringLiteral("9");
    s.party.loyaltyBarcode = QStringLiteral("600100");
    s.party.debtorName = QStringLiteral("Moyo Rudo");
    s.loyaltyClaimShown = true;
    s.loyaltyPointsClaimed = QLatin1String(claim);
    s.loyaltyClaimCustomerId = kRudo;
    s.loyaltyClaimClientId = QStringLiteral("9");
    return s;
}

// A loyalty tender pays exactly the points the save takes from the sale's
// customer: it gives no change, never more than her points as they stand,
// only on a cash sale, and only from the customer the claim was made for,
// who is still on the sale. Refused: the box says why and nothing is
// written; saved: the points taken are what the tender paid, and no
// customer's points go below zero.
void tst_SaleSave::loyaltyTenderPaysThePointsTaken_data()
{
    QTest::addColumn<QString>("sale");
    QTest::addColumn<QString>("refusal");  // empty: saved
    const QString onAccount = QStringLiteral("Loyalty points cannot pay for a sale on an account or a lay-by: the account is charged "
                                             "the whole sale. Claim 0 points, or sell it for cash.");
    QTest::newRow("the points claimed, in the loyalty tender") << "exact" << "";
    QTest::newRow("more tendered in points than claimed: no change in cash")
        << "over" << "10.00 is tendered in loyalty points, but the customer claims 5.59 points. Tender the points claimed, and the rest in "
                     "another tender.";
    QTest::newRow("a discount after the claim: the tender would give change")
        << "discount" << "LOYALTY POINTS gives no change: no money goes back for points. Claim no more points than the sale asks, and tender "
                         "that in LOYALTY POINTS.";
    QTest::newRow("the customer taken off after the claim")
        << "removed" << "The loyalty claim of 5.59 points has no customer: the customer was taken off the sale. Choose the customer and "
                        "claim the points again, or claim 0 points.";
    QTest::newRow("another customer after the claim")
        << "changed" << "The loyalty claim of 5.59 points was made on another customer's points. Claim the points of the customer on the "
                        "sale again, or claim 0 points.";
    QTest::newRow("a claim above her points, read as the save holds them")
        << "above" << "Moyo Rudo has 3.00 points: 5.59 cannot be claimed. Claim at most 3.00 points. The sale has not been saved.";
    QTest::newRow("a claim on a debtor's account") << "account" << onAccount;
    QTest::newRow("a claim on a lay-by") << "layby" << onAccount;
    QTest::newRow("a payment into an account in points")
        << "payment" << "LOYALTY POINTS cannot pay into an account: points pay only for goods on a cash sale, as the points claimed. Choose a "
                        "tender that is money.";
    QTest::newRow("centralised: a claim above the points the service answered")
        << "central above" << "Moyo Rudo has 3.00 points: 5.59 cannot be claimed. Claim at most 3.00 points. The sale has not been saved.";
    QTest::newRow("centralised: a customer without points kept here") << "central exact" << "";
}

void tst_SaleSave::loyaltyTenderPaysThePointsTaken()
{
    QFETCH(QString, sale);
    QFETCH(QString, refusal);
    Env e;
    DbConnection& db = e.db();
    addLoyaltyCustomers(db);
    QList<SaleLine> lines{shop::line(101, "5.59")};
    if (sale == QLatin1String("payment")) lines.clear();
    SaleState s = claimSale(lines, "5.59", sale == QLatin1String("over") ? "10" : "5.59");
    if (sale == QLatin1String("payment")) {
        shop::makeAccountSale(s);
        s.accAmountPaid = QStringLiteral("5.59");
        s.tendered = QStringLiteral("5.59");
    }
    if (sale == QLatin1String("removed")) s.party.customerId = 0;
    if (sale == QLatin1String("changed")) s.party.customerId = kBo;
    if (sale == QLatin1String("above"))
        db.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, TRANSNO, POINTSEARNED, POINTSUSED) "
                                  "VALUES (9, ?, 500, 0, 37)"),
                   {kRudo});
    if (sale == QLatin1String("account")) shop::makeAccountSale(s);
    if (sale == QLatin1String("layby")) {
        db.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, CURRENTBALANCE) VALUES (7, 'Dube', 'Tom', 0)"));
        s.party.laybyAccountId = QStringLiteral("7");
        s.tendered = QStringLiteral("0");
    }
    if (sale.startsWith(QLatin1String("central"))) {
        test::setBranchSetting(&BranchSettings::centralizedLoyalty, true);
        s.party.loyaltyPoints = sale.endsWith(QLatin1String("above")) ? QStringLiteral("3") : QStringLiteral("40");
        // The service keeps her points: none are kept here. The claim goes
        // to the service in its request file.
        if (sale.endsWith(QLatin1String("exact"))) db.execute(QStringLiteral("DELETE FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ?"), {kRudo});
        QVERIFY(QDir().mkpath(loyaltyCompanionFolder()));
    }
    e.load(lines, s);
    if (sale == QLatin1String("discount")) {
        e.screen.state().totals.discountPercent = Decimal<4>(10);
        e.screen.state().totals.discount = m("0.56");
    }
    const QList<qint64> before = e.written();
    const int pointRows = e.count("CUSTOMERLOYALTYPOINTS");
    const Money rudo = pointsOf(db, kRudo), bo = pointsOf(db, kBo);
    const SaveResult r = e.save();
    test::setBranchSetting(&BranchSettings::centralizedLoyalty, false);
    QCOMPARE(e.messages().texts().join(QLatin1Char('|')), refusal);
    // The points the shop keeps never go below zero (with centralised
    // loyalty the service keeps them: what is here is a record of the sales).
    if (!sale.startsWith(QLatin1String("central"))) QVERIFY(pointsOf(db, kRudo) >= Money() && pointsOf(db, kBo) >= Money());
    if (!refusal.isEmpty()) {
        QCOMPARE(r.outcome, SaveOutcome::Stopped);
        QCOMPARE(e.written(), before);
        QCOMPARE(e.count("CUSTOMERLOYALTYPOINTS"), pointRows);
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
        QCOMPARE(pointsOf(db, kRudo), rudo);
        QCOMPARE(pointsOf(db, kBo), bo);
        QCOMPARE(e.debtorBalanceRows(), 0);
        QCOMPARE(e.screen.lineCount(), int(lines.size()));
        return;
    }
    QCOMPARE(r.outcome, SaveOutcome::SaleSaved);
    const qint64 t = r.sale->transNo;
    // One tender record, in points, with no change; the points row took
    // what it paid from her.
    const auto tender = db.firstRow(QStringLiteral("SELECT TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QVERIFY(tender);
    QCOMPARE(tender->value(0).toInt(), kPointsTender);
    QCOMPARE(mv(tender->value(1)), m("5.59"));
    QCOMPARE(mv(tender->value(2)), Money());
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 1);
    const auto row = db.firstRow(QStringLiteral("SELECT CUSTOMERID, CLIENTID, POINTSUSED FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?"), {t});
    QVERIFY(row);
    QCOMPARE(row->value(0).toInt(), kRudo);
    QCOMPARE(row->value(1).toInt(), 9);
    QCOMPARE(mv(row->value(2)), m("5.59"));
    if (sale == QLatin1String("exact")) QCOMPARE(pointsOf(db, kRudo), m("34.41"));
    if (sale.startsWith(QLatin1String("central"))) {
        QFile request(QDir(loyaltyCompanionFolder()).filePath(QStringLiteral("QelLoyaltyRequest.txt")));
        QVERIFY(request.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(request.readAll()).split(QStringLiteral("\r\n")).value(4), QStringLiteral("5.59"));
    }
}

// Only money pays a debt. A payment into an account (owing 115.00) or a
// lay-by (owing 50.00) of 20.00, 30.00 tendered, through the save the till
// runs: in COD OUT, a delivery nobody has paid yet, or with change in a
// tender that gives none, it is refused in words with nothing written (no
// money row, no tender record, no ledger row, no balance moved, no
// change); in cash it is saved, the 10.00 change in cash, and the till's
// takings in cash (tendered less change) are the 20.00 that came in.
void tst_SaleSave::onlyMoneyPaysADebt_data()
{
    QTest::addColumn<QString>("party");
    QTest::addColumn<int>("tender");
    QTest::addColumn<QString>("refusal");  // empty: saved
    const QString why = QStringLiteral("it only marks a cash sale as paid on delivery, and the money comes in through COD IN. Choose a tender "
                                       "that is money.");
    QTest::newRow("an account payment in COD OUT") << "account" << int(shop::CodOut) << QStringLiteral("COD OUT cannot pay into an account: ") + why;
    QTest::newRow("a lay-by payment in COD OUT") << "layby" << int(shop::CodOut) << QStringLiteral("COD OUT cannot pay into a lay-by: ") + why;
    QTest::newRow("change in a tender that gives none")
        << "account" << int(shop::AccountSale)
        << "ACCOUNT gives no change, and 10.00 would be given in it. Tender no more than is paid, or choose a tender that gives change.";
    QTest::newRow("an account payment in cash, with change") << "account" << int(shop::Cash) << "";
    QTest::newRow("a lay-by payment in cash, with change") << "layby" << int(shop::Cash) << "";
}

void tst_SaleSave::onlyMoneyPaysADebt()
{
    QFETCH(QString, party);
    QFETCH(int, tender);
    QFETCH(QString, refusal);
    Env e;
    DbConnection& db = e.db();
    SaleState s = shop::cashSale({});
    s.tenders << QStringLiteral("ACCOUNT");
    s.tenderIds << shop::AccountSale;
    s.tenderIndex = int(s.tenderIds.indexOf(tender));
    s.tenderTranType = tender;
    s.tranTypes.accountPayment = QString::number(shop::AccountSale);
    s.tranTypes.laybyPayment = QString::number(shop::LaybySale);
    const bool layby = party == QLatin1String("layby");
    const auto balance = [&] {
        return mv(layby ? db.scalar(QStringLiteral("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = 7"))
                        : db.scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}));
    };
    if (layby) {
        db.execute(QStringLiteral("INSERT INTO LAYBYACCOUNTS (LAYBYACCOUNTID, SURNAME, FIRSTNAME, CURRENTBALANCE) VALUES (7, 'Dube', 'Tom', 50)"));
        s.party.laybyAccountId = QStringLiteral("7");
    } else {
        shop::makeAccountSale(s);
        db.execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, CURRENT_BALANCE) VALUES (?, 115)"), {shop::kDebtorId});
    }
    s.accAmountPaid = QStringLiteral("20.00");
    s.tendered = QStringLiteral("30.00");
    e.load({}, s);
    const QList<qint64> before = e.written();
    const int ledgerRows = e.count("ACC_GLTRANSACTIONS");
    const Money owing = balance();
    const SaveResult r = e.save();
    QCOMPARE(e.messages().texts().join(QLatin1Char('|')), refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(r.outcome, SaveOutcome::Stopped);
        QCOMPARE(e.written(), before);
        QCOMPARE(e.count("TRANSACTIONTOTALS"), 0);
        QCOMPARE(e.count("ACC_GLTRANSACTIONS"), ledgerRows);
        QCOMPARE(balance(), owing);
        return;
    }
    QCOMPARE(r.outcome, SaveOutcome::PaymentSaved);
    QCOMPARE(balance(), owing - m("20"));
    const auto record = db.firstRow(QStringLiteral("SELECT TENDERTYPE, AMOUNTTENDERED, CHANGEAMOUNT FROM TRANSACTIONTOTALS"));
    QVERIFY(record);
    QCOMPARE(record->value(0).toInt(), int(shop::Cash));
    QCOMPARE(mv(record->value(1)) - mv(record->value(2)), m("20"));
    QCOMPARE(mv(record->value(2)), m("10"));
}

// Two tills claim one customer's points at once, in a forced order on
// PostgreSQL: the first holds her points while it saves, so the second
// waits and then reads what the first left. Her 40 points pay one claim of
// 30, never two: the second is refused in words once the first is saved,
// and saved once the first was given up.
void tst_SaleSave::twoTillsClaimOneCustomersPoints_data()
{
    QTest::addColumn<bool>("firstSaved");
    QTest::newRow("the first till's sale is saved") << true;
    QTest::newRow("the first till's sale is given up") << false;
}

void tst_SaleSave::twoTillsClaimOneCustomersPoints()
{
    QFETCH(bool, firstSaved);
    if (!test::onPostgres()) QSKIP("the interleaving is forced with row locks on PostgreSQL");
    Env e;
    DbConnection& db = e.db();
    addLoyaltyCustomers(db);
    // Other goods on each till: only her points are shared.
    const QList<SaleLine> lines{shop::line(101, "30.00")}, others{shop::line(102, "30.00")};
    const SaleState s = claimSale(lines, "30", "30"), t = claimSale(others, "30", "30");
    auto first = std::make_unique<test::LockHolder>(*e.env);
    const qint64 firstSale = writeSale(*first->db, s, lines).transNo;
    test::OtherTill<QString> second(e.env->settings(), [&t, &others](DbConnection& other) {
        try {
            return QStringLiteral("saved %1").arg(writeSale(other, t, others).transNo);
        } catch (const SaveRefused& r) {
            return r.refusal.text;
        }
    });
    QVERIFY(test::waitForLockWaiters(db, 1));
    if (firstSaved) first->release();
    first.reset();  // given up: rolled back
    second.thread->wait();
    QCOMPARE(second.error, QString());
    if (firstSaved) {
        QCOMPARE(second.result, QStringLiteral("Moyo Rudo has 10.00 points: 30.00 cannot be claimed. Claim at most 10.00 points. "
                                               "The sale has not been saved."));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ?"), {firstSale}).toInt(), 1);
    } else {
        QVERIFY2(second.result.startsWith(QLatin1String("saved ")), qPrintable(second.result));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS WHERE POINTSUSED = 30")).toInt(), 1);
    QCOMPARE(pointsOf(db, kRudo), m("10"));
    QCOMPARE(e.count("TRANSACTIONTOTALS"), 1);
}

// What a saved sale links to. The tables belong to their own subsystems;
// stand-ins hold the columns the till writes.
void tst_SaleSave::saleLinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cash on delivery") << "cod" << "4|300|0|Dube|0772";
    QTest::newRow("cash on delivery with a discount") << "cod discount" << "4|270|0|Dube|0772";
    QTest::newRow("loyalty: points on what is paid in money") << "loyalty" << "9|3|50";
    QTest::newRow("loyalty: a customer without points yet") << "no loyalty" << "";
    // Without a percent the sale earns nothing, stored as 0 (not left empty).
    QTest::newRow("loyalty: no percent earns 0 points") << "percent 0 loyalty" << "9|0|50";
    QTest::newRow("quotation sold") << "quotation" << "sold";
    QTest::newRow("script: the patient pays the shortfall") << "script shortfall" << "1:20:0|2:20:0|3:20:80";
    QTest::newRow("script: the medical aid pays") << "script medaid" << "1:0:80|2:0:80|3:20:80";
    // Only lines still due are paid: a part never charged (Null) is charged,
    // a returned line and a line not dispensed stay as they were.
    QTest::newRow("script: the medical aid pays a part never charged, not a returned line")
        << "script medaid unset" << "1:0:80|2:0:0|3:0:0";
    QTest::newRow("script: the patient pays, not a returned line") << "script shortfall unset" << "1:20:0|2:0:0|3:0:0";
}

void tst_SaleSave::saleLinks()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // With the script records, as the pharmacy's schema lays them out.
    Env e({pharmacy::schemaModule()});
    DbConnection& db = e.db();
    QList<SaleLine> lines{shop::line(101, "100.00"), shop::line(102, "150.00"), shop::line(103, "50.00")};
    QList<qint64> listRefreshedSold;  // SALESTRANSNO of the quotation when the list was told
    SaleState s = shop::cashSale(lines);
    if (kind.startsWith(QLatin1String("cod"))) {
        s.tenderIndex = 2;
        s.tenderTranType = shop::CodOut;
        s.tendered = QStringLiteral("0");
    } else if (kind.endsWith(QLatin1String("loyalty"))) {
        db.execute(QStringLiteral("UPDATE CONTROLS SET LOYALTYPERCENT = ?"), {kind.startsWith(QLatin1String("percent 0")) ? 0 : 2});
        db.execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME) "
                                  "VALUES (9, 17, '600100', 'Moyo', 'Rudo')"));
        if (kind != QLatin1String("no loyalty"))
            db.execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, TRANSNO, POINTSEARNED) VALUES (9, 17, 0, 60)"));
        lines = {shop::line(101, "200.00")};
        s = shop::cashSale(lines);
        s.party.customerId = 17;
        s.party.loyaltyClientId = QStringLiteral("9");
        // 50 of her points claimed and paid in points, the rest in cash; a
        // customer without points claims none.
        if (kind != QLatin1String("no loyalty")) {
            db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                      "ISDEFAULTTENDER, ISLOYALTY) VALUES (44, 'LOYALTY POINTS', 'POS', 1, 'LOYALTY POINTS', 1, 0, 1)"));
            s.loyaltyPointsClaimed = QStringLiteral("50");
            s.loyaltyClaimCustomerId = 17;
            s.loyaltyClaimClientId = QStringLiteral("9");
            s.splitTenders = {SplitTender{QStringLiteral("LOYALTY POINTS"), Rate(1), m("50"), 44},
                              SplitTender{QStringLiteral("CASH"), Rate(1), m("150"), shop::Cash}};
        }
    } else if (kind == QLatin1String("quotation")) {
        db.execute(QStringLiteral("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO) VALUES (9, 1), (9, 2), (10, 1)"));
        s.quoteId = 9;
        // The open quotation list is told once the sale is written.
        saleServices().refreshQuotationList = [&db, &listRefreshedSold] {
            listRefreshedSold << db.scalar(QStringLiteral("SELECT SALESTRANSNO FROM QUOTATIONS WHERE QUOTATIONID = 9")).toLongLong();
        };
    } else if (kind.endsWith(QLatin1String("unset"))) {
        // Script 5: a line whose medical-aid part was never set, a returned
        // line and a line not dispensed.
        db.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID, DELETED, DISP_FLAG) "
                                  "VALUES (5, 1, 100, 20, 0, NULL, 0, 'D'), (5, 2, 100, 20, 0, 0, 1, 'D'), (5, 3, 100, 20, 0, 0, 0, 'ND')"));
        lines = {shop::line(101, "20.00")};
        lines[0].scriptNo = 5;
        lines[0].shortfall = kind.startsWith(QLatin1String("script shortfall"));
        s = shop::cashSale(lines);
    } else {
        // Script 5: two lines pending, one paid already.
        db.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID) "
                                  "VALUES (5, 1, 100, 20, 0, 0), (5, 2, 100, 20, 0, 0), (5, 3, 100, 20, 20, 80)"));
        lines = {shop::line(101, "20.00")};
        lines[0].scriptNo = 5;
        lines[0].shortfall = kind == QLatin1String("script shortfall");
        s = shop::cashSale(lines);
    }
    e.load(lines, s);
    if (kind == QLatin1String("cod discount")) {
        e.screen.state().totals.discountPercent = m("10");
        e.screen.state().totals.discount = m("30");
        e.screen.state().totals.netTotal = m("270");
    }
    const SaveResult r = e.save();
    saleServices().refreshQuotationList = nullptr;
    QVERIFY2(r.outcome == SaveOutcome::SaleSaved, qPrintable(e.messages().texts().join(QLatin1Char('|'))));
    const qint64 t = r.sale->transNo;
    QStringList got;
    if (kind.startsWith(QLatin1String("cod"))) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT TRANSLINENO, TRANSTOTAL, AMOUNTPAID, SURNAME, CELLPHONENO FROM CODTRANS WHERE TRANSNO = ?"), {t});
        while (q.next())
            got << QStringLiteral("%1|%2|%3|%4|%5").arg(q.value(0).toString(), fmt::plain(mv(q.value(1))), fmt::plain(mv(q.value(2))),
                                                        q.value(3).toString(), q.value(4).toString());
    } else if (kind.endsWith(QLatin1String("loyalty"))) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT CLIENTID, POINTSEARNED, POINTSUSED FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?"), {t});
        while (q.next())
            got << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).isNull() ? QStringLiteral("empty") : fmt::plain(mv(q.value(1))),
                                                  fmt::plain(mv(q.value(2))));
    } else if (kind == QLatin1String("quotation")) {
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM QUOTATIONS WHERE SALESTRANSNO = ?"), {t}).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SALESTRANSNO FROM QUOTATIONS WHERE QUOTATIONID = 10")).toInt(), 0);
        QCOMPARE(listRefreshedSold, QList<qint64>{t});
        got << QStringLiteral("sold");
    } else {
        QSqlQuery q = db.exec(QStringLiteral("SELECT SCRIPTLINENO, POS_AMOUNTPAID, POS_MEDAIDPAID FROM SCRIPT ORDER BY SCRIPTLINENO"));
        while (q.next())
            got << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), fmt::plain(mv(q.value(1))), fmt::plain(mv(q.value(2))));
    }
    QCOMPARE(got.join(QLatin1Char('|')), expected);
}

// Another till's sale paid the script's shortfall after this one loaded it:
// the sale is refused with the script's number and nothing is written. Two
// lines of one script in the basket pay it once.
void tst_SaleSave::scriptPaidMeanwhileRefusesTheSale()
{
    Env e({pharmacy::schemaModule()});
    DbConnection& db = e.db();
    db.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID) "
                              "VALUES (5, 1, 100, 30, 0, 0), (5, 2, 100, 30, 0, 0)"));
    QList<SaleLine> lines{shop::line(101, "30.00"), shop::line(102, "30.00")};
    for (SaleLine& l : lines) {
        l.scriptNo = 5;
        l.shortfall = true;
    }
    // Two lines of the script: saved, the script's lines paid once.
    e.load(lines, shop::cashSale(lines));
    QCOMPARE(e.save().outcome, SaveOutcome::SaleSaved);
    QCOMPARE(mv(db.scalar(QStringLiteral("SELECT SUM(POS_AMOUNTPAID) FROM SCRIPT"))), m("60"));
    const QList<qint64> before = e.written();
    // The same script once more: nothing is due on it.
    e.load(lines, shop::cashSale(lines));
    const SaveResult again = e.save();
    QCOMPARE(again.outcome, SaveOutcome::Stopped);
    QCOMPARE(e.messages().texts().last(), QStringLiteral("Script No 5 has already been paid. The sale has not been saved."));
    QCOMPARE(e.messages().boxes.last().title, QStringLiteral("Sales Error"));
    QCOMPARE(e.written(), before);
    QCOMPARE(e.screen.lineCount(), 2);
}

// A sale gives up its own claims only: the script of the kind it sold, held
// by its operator. Another till's claim on the same script (the medical
// aid's part) and on another script stay.
void tst_SaleSave::saleReleasesOnlyItsOwnClaims()
{
    Env e({pharmacy::schemaModule()});
    DbConnection& db = e.db();
    pharmacy::installScriptSaleServices();
    db.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, SELLINGPRICE, SHORTFALL, POS_AMOUNTPAID, POS_MEDAIDPAID) "
                              "VALUES (5, 1, 100, 30, 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO SCRIPTSALESCURRENT (SCRIPTNO, ISSHORTFALL, USERID) VALUES (5, 1, ?), (5, 0, 7), (6, 1, 7)"),
               {session().user.id});
    QList<SaleLine> lines{shop::line(101, "30.00")};
    lines[0].scriptNo = 5;
    lines[0].shortfall = true;
    writeSale(db, shop::cashSale(lines), lines);
    pos::saleServices().resetScriptsInSale = nullptr;
    pos::saleServices().releaseScriptClaim = nullptr;
    QStringList left;
    QSqlQuery q = db.exec(QStringLiteral("SELECT SCRIPTNO, ISSHORTFALL, USERID FROM SCRIPTSALESCURRENT ORDER BY SCRIPTNO, ISSHORTFALL"));
    while (q.next()) left << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    QCOMPARE(left, (QStringList{"5:0:7", "6:1:7"}));
}

void tst_SaleSave::deliveryPrompt_data()
{
    QTest::addColumn<QString>("tender");
    QTest::addColumn<bool>("onAccount");
    QTest::addColumn<bool>("askEverySale");  // GetDeliveryAddress
    QTest::addColumn<bool>("answered");      // the prompt accepts Dube
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("surnameAfter");  // the sale's delivery surname after the save
    QTest::newRow("cod, address accepted") << "COD OUT" << false << false << true << 1 << true << "Dube";
    QTest::newRow("cod, prompt closed: an earlier pick is not taken, not saved") << "COD OUT" << false << false << false << 1 << false << "";
    QTest::newRow("cod on a debtor account, prompt closed: no record, saved") << "COD OUT" << true << false << false << 1 << true << "";
    QTest::newRow("cash, setting off: no prompt, values emptied") << "CASH" << false << false << true << 0 << true << "";
    QTest::newRow("cash, setting on, prompt closed: values emptied") << "CASH" << false << true << false << 1 << true << "";
}

void tst_SaleSave::deliveryPrompt()
{
    QFETCH(QString, tender);
    QFETCH(bool, onAccount);
    QFETCH(bool, askEverySale);
    QFETCH(bool, answered);
    QFETCH(int, prompts);
    QFETCH(bool, saved);
    QFETCH(QString, surnameAfter);
    Env e;
    const QList<SaleLine> lines{shop::line(101, "100.00")};
    SaleState s = shop::cashSale(lines);
    if (tender == QLatin1String("COD OUT")) {
        s.tenderIndex = 2;
        s.tenderTranType = shop::CodOut;
        s.tendered = QStringLiteral("0");
    }
    if (onAccount) shop::makeAccountSale(s);
    test::setBranchSetting(&BranchSettings::getDeliveryAddress, askEverySale);
    // The delivery of an earlier sale.
    s.delivery.surname = QStringLiteral("Earlier");
    s.delivery.street = QStringLiteral("Old Rd");
    if (!answered) e.promptAnswer.reset();
    e.load(lines, s);
    const SaveResult r = e.save();
    QCOMPARE(e.prompts, prompts);
    QCOMPARE(r.outcome == SaveOutcome::SaleSaved, saved);
    QCOMPARE(e.screen.state().delivery.surname, surnameAfter);
    QCOMPARE(e.screen.state().delivery.street, QString());
    const bool record = saved && tender == QLatin1String("COD OUT") && !onAccount;
    QCOMPARE(e.count("CODTRANS"), record ? 1 : 0);
    if (!saved) {
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("A COD OUT sale needs the recipient's name and address")});
        QCOMPARE(e.count("TRANSACTIONS"), 0);
        QCOMPARE(e.screen.lineCount(), 1);
    }
    test::setBranchSetting(&BranchSettings::getDeliveryAddress, false);
}

}  // namespace tst_salesave

QM_TEST_MAIN(tst_salesave::tst_SaleSave)
#include "tst_salesave.moc"
