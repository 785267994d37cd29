// Sales returns: whole returns checked on the rows they write (return lines,
// the sale lines marked, restock, balances, tender record, journals, loyalty)
// and on the refund slip's bytes; the picker's look-up, line editor and
// basket; the checks that stop a return with nothing written; a line that
// cannot be returned twice, also not by two tills at once.
#include "core/counters.h"
#include "core/branchsettings.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/dbsettings.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "platform/rawprint.h"
#include "fiscal/fiscaldevice.h"
#include "customers/loyaltyfunding.h"
#include "quotations/quotation.h"
#include "quotations/quotationsschema.h"
#include "returns/returns.h"
#include "sale/basketmodel.h"
#include "sale/discountrules.h"
#include "sale/itemdetail.h"
#include "sale/salesscreen.h"
#include "jobs.h"
#include "returnfixture.h"
#include "processfilemoves.h"
#include "suppliers/ownrecords.h"
#include "transactions/cashondelivery.h"
#include "cod/codconversion.h"
#include "ptypeer.h"
#include "sale/poledisplay.h"
#include "stock/stocktake.h"
#include "testmain.h"
#include "testsupport.h"

#include <QProcess>
#include <cstdio>
#include <QtTest>
#include <stdexcept>

namespace tst_returns {

using namespace qm;
using namespace qm::pos;
namespace shop = qm::test::shop;
namespace rt = qm::test::returns;

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }
Money mv(const QVariant& v) { return Money::fromVariant(v); }

// Every ledger account's balance (debits less credits) over the ledger rows
// `where` picks (all when empty), as "account:balance" in account order,
// those at 0 left out.
QString ledgerBalances(DbConnection& db, const QString& where)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS ") + where +
                          QStringLiteral(" GROUP BY ACCOUNTID ORDER BY ACCOUNTID"));
    while (q.next())
        if (const Money b = mv(q.value(1)); !b.isZero()) out << q.value(0).toString() + QLatin1Char(':') + b.toString(4);
    return out.join(QLatin1Char(' '));
}

struct Env;

// The till window as the return sees it: the supervisor answers, the drawer
// and the printouts are counted (the drawn credit note drawn for real when
// graphicRefund is emptied, the raw job replaced by printRefund when set).
struct ReturnTill : ReturnWindow {
    explicit ReturnTill(Env& env) : e(env) {}
    Env& e;
    std::function<AuthoriserAnswer()> answer = [] { return AuthoriserAnswer{rt::kSupervisor, 1, true, true, false}; };
    std::function<void()> rawJob;
    std::function<void()> graphicRefund;
    AuthoriserAnswer authorise() override { return answer(); }
    void openCashDrawer() override;
    void printRefund() override;
    void printFiscalRefund(const RefundSlip&, const SalesScreen&) override;
    void printGraphicRefund(const RefundSlip& slip, const SalesScreen& screen, const WrittenReturn& written) override
    {
        if (graphicRefund) graphicRefund();
        else ReturnWindow::printGraphicRefund(slip, screen, written);
    }
};

struct Env {
    std::unique_ptr<test::TestEnv> env;
    SalesScreen screen;
    ReturnTill ui{*this};
    int drawerKicks = 0;
    int rawJobs = 0;
    int fiscalRefunds = 0;
    int graphicRefunds = 0;
    explicit Env(const QList<SchemaModule>& extra = {})
    {
        test::resetTestSession();
        env = std::make_unique<test::TestEnv>(rt::modules() + extra, rt::seeded());
        Clock::setFixed(QDateTime(rt::kShopDay, QTime(10, 30, 0)));
        shop::tillGlobals();
        test::editSession([&](Session& edited) {
            edited.user.fullName = QStringLiteral("Till Operator");
            edited.branch.name = QStringLiteral("Quillo Pharmacy");
            edited.branch.street = QStringLiteral("4 Main Rd");
            edited.branch.area = QStringLiteral("Centre");
            edited.branch.city = QStringLiteral("Port Elwin");
            edited.branch.phone = QStringLiteral("0123");
        });
        test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
        test::setBranchSetting(&BranchSettings::seekAuthorisation, true);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, true);
        screen.state().tranTypes.accountReturn = QString::number(rt::AccountReturn);
        screen.state().tranTypes.laybyReturn = QString::number(rt::LaybyReturn);
        screen.state().tenders = {QStringLiteral("CASH"), QStringLiteral("USD"), QStringLiteral("RAND")};
        screen.state().tenderIds = {shop::Cash, shop::Usd, rt::Rand};
        ui.graphicRefund = [this] { ++graphicRefunds; };
    }
    ~Env() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
    test::ScriptedMessages& messages() { return env->messages(); }

    // The picker on a sale: the given lines chosen (row, quantity, price).
    struct Pick {
        int row;
        const char* qty;
        const char* price;
    };
    Money pickerTotal;  // the total the picker showed when Return was pressed
    ReturnPicker::Build pick(qint64 sale, const QList<Pick>& picks, const QString& tender = {})
    {
        ReturnPicker p(db());
        if (p.lookUp(QString::number(sale)) != ReturnPicker::LookUp::Loaded) return ReturnPicker::Build::Refused;
        for (const Pick& x : picks) {
            p.editLine(x.row);
            p.acceptLine(QString::fromLatin1(x.qty), QString::fromLatin1(x.price));
        }
        pickerTotal = p.total();
        if (!tender.isEmpty()) p.tenderIndex = int(p.tenders.indexOf(tender));
        p.reason = QStringLiteral("Damaged");
        screen.voidSale();
        return p.buildRefundBasket(screen);
    }
    ReturnResult process() { return ProcessReturn(db(), screen, ui); }

    Money stock(int code) const { return mv(db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?"), {code})); }
    Money debtorBalance() const
    {
        return mv(db().scalar(QStringLiteral("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId}));
    }
    Money laybyBalance() const
    {
        return mv(db().scalar(QStringLiteral("SELECT CURRENTBALANCE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"), {rt::kLayby}));
    }
    Money gl(qint64 transNo, int account) const
    {
        return mv(db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT - CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? "
                                             "AND ACCOUNTID = ?"),
                              {transNo, account}));
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    // The return types' journal setups: taken away, and one row put back.
    void clearReturnSetups()
    {
        db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE IN (?, ?, ?)"),
                     {int(rt::PosReturn), int(rt::AccountReturn), int(rt::LaybyReturn)});
    }
    void setupRow(int type, int account, int costType, const char* side)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_JOURNALSETUP (TRANTYPE, ACCOUNTID, COSTTYPEID, JOURNALSIDE, USERID) VALUES (?, ?, ?, ?, 1)"),
                     {type, account, costType, QString::fromLatin1(side)});
    }
    // Everything a return writes, counted, to show that nothing was written.
    QList<qint64> footprint() const
    {
        return {count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")),
                count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE RETURNID <> 0")),
                count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")),
                count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")),
                count(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS")),
                Counters::peek(db(), QStringLiteral("NEXTTRANSACTIONNO")),
                Counters::peek(db(), QStringLiteral("NEXTSALESRETURNNO")),
                stock(101).units(),
                debtorBalance().units()};
    }
};

void ReturnTill::openCashDrawer() { ++e.drawerKicks; }
void ReturnTill::printRefund()
{
    if (rawJob) rawJob();
    else ++e.rawJobs;
}
void ReturnTill::printFiscalRefund(const RefundSlip&, const SalesScreen&) { ++e.fiscalRefunds; }

QStringList slipLines(const QByteArray& bytes)
{
    QStringList out;
    for (const QByteArray& l : documents::slip::slipFileLines(bytes)) out << QString::fromLatin1(l);
    return out;
}

// Per tender record of a document, by tender: "branch|type|account" it
// carries, and the same of the document's first line ("-" for empty).
struct Carried {
    QStringList record;
    QStringList firstLine;
};
Carried carried(DbConnection& db, qint64 transNo)
{
    const auto cells = [](const QSqlQuery& q) {
        QStringList c;
        for (int i = 0; i < 3; ++i) c << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
        return c.join(QLatin1Char('|'));
    };
    Carried out;
    QSqlQuery r = db.exec(QStringLiteral("SELECT DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID FROM TRANSACTIONTOTALS WHERE TRANSNO = ? "
                                         "ORDER BY TENDERTYPE"),
                          {transNo});
    while (r.next()) out.record << cells(r);
    QSqlQuery l = db.exec(db.dialect().limit(QStringLiteral("SELECT BRANCHNO, TRANTYPE, ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = ? "
                                                            "ORDER BY TRANSLINENO"),
                                             1),
                          {transNo});
    const QString first = l.next() ? cells(l) : QStringLiteral("none");
    for (int i = 0; i < out.record.size(); ++i) out.firstLine << first;
    return out;
}

class tst_Returns : public QObject {
    Q_OBJECT
private slots:
    void cashReturnWritesTheWholeDocument();
    void accountReturn();
    void laybyReturn();
    void aLaybySaleGoesBackToItsLaybyThroughThePicker_data();
    void aLaybySaleGoesBackToItsLaybyThroughThePicker();
    void aLaybyThatIsGoneTakesNothingBack();
    void aDeliverysGoodsBackSettleItAndPayBackWhatWasPaid_data();
    void aDeliverysGoodsBackSettleItAndPayBackWhatWasPaid();
    void aDeliveryPutOnAnAccountMeanwhileIsNotRefundedInCash();
    void creditNoteByTheReturnsOwnType_data();
    void creditNoteByTheReturnsOwnType();
    void aSaleAndItsReturnsLeaveEverythingAsBefore_data();
    void aSaleAndItsReturnsLeaveEverythingAsBefore();
    void aSetupChangedSinceTheSaleKeepsTheReturnBalanced_data();
    void aSetupChangedSinceTheSaleKeepsTheReturnBalanced();
    void foreignRefundRate();
    void moneyBackInAnotherTenderIsShownAsPaid_data();
    void moneyBackInAnotherTenderIsShownAsPaid();
    void discountedSaleBasket();
    void refundShownIsRefundPaid_data();
    void refundShownIsRefundPaid();
    void pointsGoBackAsPoints_data();
    void pointsGoBackAsPoints();
    void aSaleWithoutItsPointsRowPaysNoMoneyForThem_data();
    void aSaleWithoutItsPointsRowPaysNoMoneyForThem();
    void scriptLines();
    void lineReturnedOnceOnly();
    void aBranchsSaleOfTheSameNumberIsNoneOfIt();
    void twoTillsReturnOneLine();
    void returnAsAnotherTill();
    void stopsBeforeWriting_data();
    void stopsBeforeWriting();
    void anAccountGoneByTheWriteIsRefused();
    void aReturnOpenWhileProcessFileMovesItsRecord_data();
    void aReturnOpenWhileProcessFileMovesItsRecord();
    void pickerLookUp();
    void pickerLineEditor_data();
    void pickerLineEditor();
    void overflowRetryOrCancel_data();
    void overflowRetryOrCancel();
    void fiscalDevice();
    void fiscalDeviceRegistersTheRefund();
    void documentRoute_data();
    void documentRoute();
    void printingFailsAfterTheSave();
    void graphicCreditNote_data();
    void graphicCreditNote();
    void refundSlipBytes_data();
    void refundSlipBytes();
    void tenderRecordsCarryTheFirstLine();
};

void tst_Returns::cashReturnWritesTheWholeDocument()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "57.00", "3"), shop::line(102, "20.00")});
    QCOMPARE(e.stock(101), m("99997"));
    QCOMPARE(e.pick(sale, {{0, "2", "57.00"}}), ReturnPicker::Build::Built);
    QCOMPARE(e.screen.lineCount(), 1);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QVERIFY2(e.messages().boxes.isEmpty(), qPrintable(e.messages().texts().join('|')));
    const qint64 t = r.written->transNo;
    QCOMPARE(t, sale + 1);
    QCOMPARE(r.written->returnNo, qint64(70));
    QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTSALESRETURNNO")), qint64(71));

    // The return line.
    const auto row = e.db().firstRow(
        QStringLiteral("SELECT TRANTYPE, TENDER_TYPE, QUANTITY, ORIGINALQTY, QTYLEFT, SELLINGPRICE, ACC_PAYMENT, DOCNO, AUTHORIZEDBY, "
                       "RETURNID, TRANSLINENO, LINETOTAL, DISCOUNTAMOUNT, ACCOUNTID, FOREXEXCHANGERATE, USERID, TILLNO, TIMETRANS, COSTPRICE "
                       "FROM TRANSACTIONS WHERE TRANSNO = ?"),
        {t});
    QVERIFY(row);
    QCOMPARE(row->value(0).toInt(), int(rt::PosReturn));
    QCOMPARE(row->value(1).toInt(), int(shop::Cash));
    QCOMPARE(mv(row->value(2)), m("2"));
    QCOMPARE(mv(row->value(3)), m("99997"));
    QCOMPARE(mv(row->value(4)), m("99999"));
    QCOMPARE(mv(row->value(5)), m("57"));
    QCOMPARE(mv(row->value(6)), m("114"));
    QCOMPARE(row->value(7).toInt(), 70);
    QCOMPARE(row->value(8).toInt(), int(rt::kSupervisor));
    QCOMPARE(row->value(9).toInt(), 0);
    QCOMPARE(row->value(10).toInt(), 1);
    QCOMPARE(mv(row->value(11)), Money());
    QCOMPARE(mv(row->value(13)), Money());
    QCOMPARE(Rate::fromVariant(row->value(14)), Rate(1));
    QCOMPARE(row->value(15).toInt(), 2);
    QCOMPARE(row->value(17).toDate(), QDate(2026, 6, 15));
    QCOMPARE(mv(row->value(18)), m("34.2"));
    // Only the returned sale line is marked, with the return's number.
    QCOMPARE(e.count(QStringLiteral("SELECT RETURNID FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 1"), {sale}), int(t));
    QCOMPARE(e.count(QStringLiteral("SELECT RETURNID FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANSLINENO = 2"), {sale}), 0);
    QCOMPARE(e.stock(101), m("99999"));

    // The tender record.
    const auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, "
                                                   "DISCOUNTFACTOR, DISCOUNT, AUTHORIZEDBY, RETURNREASON FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"),
                                    {t});
    QVERIFY(tt);
    QCOMPARE(tt->value(0).toInt(), int(shop::Cash));
    QCOMPARE(mv(tt->value(1)), m("114"));
    QCOMPARE(mv(tt->value(2)), m("114"));
    QCOMPARE(mv(tt->value(3)), Money());
    QCOMPARE(mv(tt->value(5)), Money());
    QCOMPARE(mv(tt->value(6)), Money());
    QCOMPARE(tt->value(7).toInt(), int(rt::kSupervisor));
    QCOMPARE(tt->value(8).toString(), QStringLiteral("Damaged"));

    // Journals: the cash goes out; the goods come back at cost; the sale and
    // its VAT are taken back (VAT 14.87 of 114.00).
    QCOMPARE(e.gl(t, shop::GlCash), m("-114"));
    QCOMPARE(e.gl(t, shop::GlStock), m("68.4"));
    QCOMPARE(e.gl(t, shop::GlCogs), m("-68.4"));
    QCOMPARE(e.gl(t, shop::GlVat), m("14.87"));
    QCOMPARE(e.gl(t, rt::GlReturns), m("114") - m("14.87"));
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlSales)}), 0);
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT REF FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlCash)}).toString(),
             QStringLiteral("CR Note%1").arg(t));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT REF FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlStock)}).toString(),
             QStringLiteral("CR Note-%1").arg(t));

    // The drawer, the slip file and its raw job; the screen is ready for a sale.
    QCOMPARE(e.drawerKicks, 1);
    QCOMPARE(e.rawJobs, 1);
    QCOMPARE(e.env->readFile(QStringLiteral("Receipt.txt")), r.slip);
    QVERIFY(slipLines(r.slip).contains(QStringLiteral("REFUND :                          114.00")));
    QCOMPARE(e.screen.lineCount(), 0);
    QVERIFY(!e.screen.state().returnOnly);
}

void tst_Returns::accountReturn()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "3")}, [](SaleState& s) { shop::makeAccountSale(s); });
    const Money before = e.debtorBalance();
    QCOMPARE(e.pick(sale, {{0, "3", "10.00"}}), ReturnPicker::Build::Built);
    QCOMPARE(e.screen.state().party.accountNo, QStringLiteral("A100"));
    QCOMPARE(e.screen.state().tendered, QStringLiteral("0.00"));
    QVERIFY(!e.screen.state().tenderedEnabled);
    test::editSession([&](Session& edited) { edited.printers.is32Columns = true; });
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    QCOMPARE(e.debtorBalance(), before - m("30"));
    const auto row = e.db().firstRow(QStringLiteral("SELECT TRANTYPE, TENDER_TYPE, ACCOUNTID, ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSNO = ?"), {t});
    QCOMPARE(row->value(0).toInt(), int(rt::AccountReturn));
    QCOMPARE(row->value(1).toInt(), int(rt::AccountReturn));
    QCOMPARE(row->value(2).toInt(), shop::kDebtorId);
    QCOMPARE(mv(row->value(3)), m("30"));
    QCOMPARE(e.count(QStringLiteral("SELECT TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t}), int(rt::AccountReturn));
    // The debtor's ledger account is credited; no cash leaves a cash book.
    QCOMPARE(e.gl(t, shop::GlDebtors), m("-30"));
    QCOMPARE(e.gl(t, shop::GlCash), Money());
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT DETAILS FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?"), {t, int(shop::GlDebtors)}).toString(),
             QStringLiteral("Credit-Note"));
    // No drawer; the slip names the account and has no refund line.
    QCOMPARE(e.drawerKicks, 0);
    const QStringList slip = slipLines(r.slip);
    QCOMPARE(slip.first(), QStringLiteral("       Account Sale Return"));
    QVERIFY(slip.contains(QStringLiteral("Account No: A100")));
    QVERIFY(slip.contains(QStringLiteral("Mrs Ann Moyo")));
    QVERIFY(slip.contains(QStringLiteral("Authorized By : Shift Supervisor")));
    QVERIFY(!r.slip.contains("REFUND"));
}

void tst_Returns::laybyReturn()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(103, "25.00", "2")});
    QCOMPARE(e.pick(sale, {{0, "2", "25.00"}}), ReturnPicker::Build::Built);
    e.screen.state().party.laybyAccountId = QString::number(rt::kLayby);
    // The lay-by return type's rate is looked up; a type that is not there counts 1.
    e.db().execute(QStringLiteral("UPDATE TRANTYPE SET TENDEREXCHANGE = 2 WHERE TRANTYPE = ?"), {int(rt::LaybyReturn)});
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    QCOMPARE(e.laybyBalance(), m("250"));
    QCOMPARE(r.written->refundRate, Rate(2));
    const auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QCOMPARE(tt->value(0).toInt(), int(rt::LaybyReturn));
    QCOMPARE(mv(tt->value(1)), m("50"));
    QCOMPARE(mv(tt->value(2)), m("100"));
    QCOMPARE(e.count(QStringLiteral("SELECT LAYBYACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = ?"), {t}), int(rt::kLayby));
    // Only the credit-note journal.
    QCOMPARE(e.gl(t, shop::GlCash), Money());
    QCOMPARE(e.gl(t, shop::GlDebtors), Money());
    QVERIFY(e.gl(t, shop::GlStock) > Money());
    QCOMPARE(e.drawerKicks, 0);
    QCOMPARE(slipLines(r.slip).first(), QStringLiteral("           Layby Sale Return"));
    QVERIFY(slipLines(r.slip).contains(QStringLiteral(" Tom Dube")));

    // Without its type the rate is 1.
    Env f;
    const qint64 sale2 = rt::sell(f.db(), {shop::line(103, "25.00", "2")});
    f.pick(sale2, {{0, "1", "25.00"}});
    f.screen.state().party.laybyAccountId = QString::number(rt::kLayby);
    f.db().execute(QStringLiteral("DELETE FROM TRANTYPE WHERE TRANTYPE = ?"), {int(rt::LaybyReturn)});
    const ReturnResult r2 = f.process();
    QCOMPARE(r2.outcome, ReturnOutcome::Saved);
    QCOMPARE(r2.written->refundRate, Rate(1));
}

// A lay-by sale (two at 10.00, one at 5.00) taken back through the picker:
// the picker finds the sale's lay-by as it finds a debtor's account, and the
// return is the lay-by's own: its type on the rows and the tender record,
// the lay-by's balance lowered, no money (no cash book row, no drawer, no
// "REFUND :" line), the slip naming the lay-by; the screen shows the figure
// as the lay-by's credit, not as a refund. Returned whole, at once or line
// by line, with or without a discount, the lay-by, every ledger account and
// the stock are as before the sale (the lay-by types posting as the demo's
// do, on a lay-by control account). Paid into since, the money paid stays on
// the lay-by as its credit: its balance ends below where it was by the
// payment, and nothing is paid out.
// returns: the returns in turn, each "row:quantity:price" picked (the rows
// of the picker, which lists the lines not yet returned); paid: paid into
// the lay-by between the sale and the returns.
void tst_Returns::aLaybySaleGoesBackToItsLaybyThroughThePicker_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QStringList>("returns");
    QTest::addColumn<QString>("paid");
    QTest::newRow("whole") << "0" << QStringList{"0:2:10.00 1:1:5.00"} << "0";
    QTest::newRow("whole, 10 % off") << "10" << QStringList{"0:2:10.00 1:1:5.00"} << "0";
    QTest::newRow("line by line, 10 % off") << "10" << QStringList{"0:2:10.00", "0:1:5.00"} << "0";
    QTest::newRow("8.00 paid since, whole, 10 % off") << "10" << QStringList{"0:2:10.00 1:1:5.00"} << "8";
    QTest::newRow("paid off since, line by line") << "0" << QStringList{"1:1:5.00", "0:2:10.00"} << "25";
}

void tst_Returns::aLaybySaleGoesBackToItsLaybyThroughThePicker()
{
    QFETCH(QString, percent);
    QFETCH(QStringList, returns);
    QFETCH(QString, paid);
    Env e;
    // The lay-by's side on a control account of its own: the sale charges
    // it with what the lay-by owes, a payment takes the money off it, the
    // return gives the credit back.
    const int control = shop::GlDebtors;
    e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {int(shop::LaybySale)});
    for (const auto& [account, costType, side] : QList<std::tuple<int, int, const char*>>{
             {control, 6, "DR"}, {control, 4, "CR"}, {shop::GlSales, 2, "CR"}, {shop::GlVat, 3, "CR"}, {shop::GlSales, 4, "DR"},
             {shop::GlCogs, 1, "DR"}, {shop::GlStock, 1, "CR"}})
        e.setupRow(shop::LaybySale, account, costType, side);
    e.clearReturnSetups();
    for (const auto& [account, costType, side] : QList<std::tuple<int, int, const char*>>{
             {shop::GlSales, 5, "DR"}, {shop::GlSales, 3, "CR"}, {shop::GlVat, 3, "DR"}, {shop::GlStock, 1, "DR"}, {shop::GlCogs, 1, "CR"},
             {control, 5, "CR"}})
        e.setupRow(rt::LaybyReturn, account, costType, side);
    const auto ledger = [&](const QString& where) { return ledgerBalances(e.db(), where); };
    const QList<SaleLine> basket{shop::line(101, "10.00", "2"), shop::line(102, "5.00")};
    const Money before = e.laybyBalance();
    const QString ledgerBefore = ledger(QString());
    const Money stock101 = e.stock(101), stock102 = e.stock(102);
    const Money rate = m(percent.toLatin1().constData());
    const Money discount = discountAmount(m("25"), rate);
    const qint64 sale = rt::sell(e.db(), basket, [&](SaleState& s) {
        s.party.laybyAccountId = QString::number(rt::kLayby);
        s.tendered = QStringLiteral("0");
        s.totals.discountPercent = rate;
        s.totals.discountPercentText = percent;
        s.totals.discount = discount;
        s.totals.netTotal = m("25") - discount;
    });
    QCOMPARE(e.laybyBalance() - before, m("25") - discount);
    qint64 payment = 0;
    if (const Money p = m(paid.toLatin1().constData()); p > Money()) {
        SaleState pay = shop::cashSale({});
        pay.party.laybyAccountId = QString::number(rt::kLayby);
        e.db().execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, "
                                      "ISDEFAULTTENDER, ISLOYALTY) VALUES (24, 'LAYBY PAYMENT', 'System', 6, 'LAYBY PAYMENT', 1, 0, 0)"));
        pay.tranTypes.laybyPayment = QStringLiteral("24");
        pay.accAmountPaid = p.toString(2);
        pay.tendered = p.toString(2);
        payment = writeAccountPayment(e.db(), pay).transNo;
    }

    Money credited;
    QStringList notes;
    for (const QString& one : returns) {
        QList<QByteArray> texts;  // each pick's quantity and price, held while they are picked
        for (const QString& pick : one.split(QLatin1Char(' ')))
            texts << pick.section(QLatin1Char(':'), 1, 1).toLatin1() << pick.section(QLatin1Char(':'), 2, 2).toLatin1();
        QList<Env::Pick> picks;
        int i = 0;
        for (const QString& pick : one.split(QLatin1Char(' '))) {
            picks << Env::Pick{pick.section(QLatin1Char(':'), 0, 0).toInt(), texts.at(i).constData(), texts.at(i + 1).constData()};
            i += 2;
        }
        e.drawerKicks = 0;
        QCOMPARE(e.pick(sale, picks), ReturnPicker::Build::Built);
        // The lay-by, handed over by the picker; the figure is its credit.
        const SaleState& s = e.screen.state();
        QCOMPARE(s.party.laybyAccountId, QString::number(rt::kLayby));
        QVERIFY(s.party.accountNo.isEmpty());
        QCOMPARE(s.party.debtorName, QStringLiteral("Tom Dube"));
        QCOMPARE(s.totals.sumCaption, QStringLiteral(" Credit"));
        QCOMPARE(s.totals.sum, e.pickerTotal);
        QVERIFY(!s.tenderedEnabled);
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Saved);
        QVERIFY2(e.messages().boxes.isEmpty(), qPrintable(e.messages().texts().join('|')));
        const qint64 t = r.written->transNo;
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND TRANTYPE = ? AND TENDER_TYPE = ? "
                                        "AND LAYBYACCOUNTID = ? AND ACCOUNTID = 0"),
                         {t, int(rt::LaybyReturn), int(rt::LaybyReturn), rt::kLayby}),
                 int(picks.size()));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t}), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT TENDERTYPE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t}), int(rt::LaybyReturn));
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t})), e.pickerTotal);
        // No money: no cash book row, the drawer shut, no refund line.
        QCOMPARE(e.gl(t, shop::GlCash), Money());
        QCOMPARE(e.drawerKicks, 0);
        const QStringList slip = slipLines(r.slip);
        QCOMPARE(slip.first(), QStringLiteral("           Layby Sale Return"));
        QVERIFY(slip.contains(QStringLiteral("Layby Account: 7")));
        QVERIFY(slip.contains(QStringLiteral(" Tom Dube")));
        QVERIFY(slip.filter(QStringLiteral("REFUND")).isEmpty());
        credited += r.written->refundTotal;
        notes << QString::number(t);
    }
    // The lay-by gave back what the sale charged; what was paid in stays on it.
    QCOMPARE(credited, m("25") - discount);
    QCOMPARE(e.laybyBalance(), before - m(paid.toLatin1().constData()));
    QCOMPARE(e.stock(101), stock101);
    QCOMPARE(e.stock(102), stock102);
    const QString paymentOut = payment ? QStringLiteral(" WHERE TRANSNO <> %1").arg(payment) : QString();
    QCOMPARE(ledger(paymentOut), ledgerBefore);
}

// A lay-by sale whose lay-by account is gone: the return has nowhere to put
// the credit, and the lay-by is not turned into money. It is refused with
// nothing written, the drawer shut; the basket stays on the screen.
void tst_Returns::aLaybyThatIsGoneTakesNothingBack()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "2")}, [&](SaleState& s) {
        s.party.laybyAccountId = QString::number(rt::kLayby);
        s.tendered = QStringLiteral("0");
    });
    e.db().execute(QStringLiteral("DELETE FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"), {rt::kLayby});
    QCOMPARE(e.pick(sale, {{0, "2", "10.00"}}), ReturnPicker::Build::Built);
    QCOMPARE(e.screen.state().party.laybyAccountId, QString::number(rt::kLayby));
    QCOMPARE(e.screen.state().totals.sumCaption, QStringLiteral(" Credit"));
    const QList<qint64> before = e.footprint();
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Stopped);
    QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("This is not a valid layby account")});
    QCOMPARE(e.footprint(), before);
    QCOMPARE(e.drawerKicks, 0);
    QCOMPARE(e.screen.lineCount(), 1);
}

// The credit note's journal goes by the type the return's rows carry, as a
// sale's goes by its kind: a cash return's by the return type, a return on
// account's by the account return type beside the credit on the debtor's
// ledger account, a lay-by's by the lay-by return type. A type without
// setup rows posts nothing, and then the debtor's credit neither (it would
// stand alone); a cash refund still leaves its tender's cash book.
// A cash-on-delivery sale of 25.00 (two at 10.00, one at 5.00), its
// delivery open, its goods back through the picker: the picker offers the
// sale's tender "COD OUT" and the till's cash. What the delivery still owed
// of the goods comes off it, a tender record in "COD OUT" where no money
// moves; what was paid for them at COD IN goes back as cash, in the tender
// chosen, or in the till's cash when "COD OUT" is chosen, each with its own
// tender record and the cash book's row, the drawer opened only then. The
// slip says what came off the delivery and what is paid back.
// The sale screen's "Refund" and the pole display show the money handed
// back, not the goods' value. The delivery cannot be put on an account
// afterwards, and the conversion says why: its goods came back (or it was
// written off), not that what came off it was paid.
// paid: what COD IN took, "off" when the delivery was then written off;
// picks: the picker's "row:quantity" chosen; records: the return's tender
// records "tender:total" in their order; owes: what the delivery owes after
// it.
void tst_Returns::aDeliverysGoodsBackSettleItAndPayBackWhatWasPaid_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("tender");
    QTest::addColumn<QString>("picks");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QString>("owes");
    QTest::newRow("nothing paid, whole, in COD OUT") << "0" << "COD OUT" << "0:2 1:1" << "COD OUT:25.00" << "0.00";
    QTest::newRow("nothing paid, one line, in cash: still nothing back") << "0" << "CASH" << "1:1" << "COD OUT:5.00" << "20.00";
    QTest::newRow("10.00 paid, whole, in COD OUT: the 10.00 back in cash") << "10" << "COD OUT" << "0:2 1:1" << "COD OUT:15.00 CASH:10.00"
                                                                              << "0.00";
    QTest::newRow("10.00 paid, 20.00 of goods back: 5.00 of them were paid") << "10" << "CASH" << "0:2" << "COD OUT:15.00 CASH:5.00" << "0.00";
    QTest::newRow("10.00 paid, 5.00 of goods back: the delivery owes less") << "10" << "CASH" << "1:1" << "COD OUT:5.00" << "10.00";
    QTest::newRow("paid, whole, in cash: a cash return") << "25" << "CASH" << "0:2 1:1" << "CASH:25.00" << "0.00";
    QTest::newRow("paid, one line, in COD OUT: back in cash") << "25" << "COD OUT" << "1:1" << "CASH:5.00" << "0.00";
    QTest::newRow("written off, nothing paid, whole") << "0 off" << "COD OUT" << "0:2 1:1" << "COD OUT:25.00" << "0.00";
    QTest::newRow("written off, nothing paid, one line") << "0 off" << "CASH" << "1:1" << "COD OUT:5.00" << "20.00";
    QTest::newRow("written off, 10.00 paid, whole") << "10 off" << "CASH" << "0:2 1:1" << "COD OUT:15.00 CASH:10.00" << "0.00";
    QTest::newRow("written off, 10.00 paid, one line") << "10 off" << "COD OUT" << "1:1" << "COD OUT:5.00" << "10.00";
}

void tst_Returns::aDeliverysGoodsBackSettleItAndPayBackWhatWasPaid()
{
    QFETCH(QString, paid);
    QFETCH(QString, tender);
    QFETCH(QString, picks);
    QFETCH(QString, records);
    QFETCH(QString, owes);
    Env e;
    // The delivery's type described as the till's own is.
    e.db().execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'COD OUT' WHERE TRANTYPE = ?"), {int(shop::CodOut)});
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "2"), shop::line(102, "5.00")}, [](SaleState& s) {
        s.tenderIndex = 2;
        s.tenderTranType = shop::CodOut;
        s.tendered = QStringLiteral("0");
        s.delivery = DeliveryAddress{QStringLiteral("Moyo"), QStringLiteral("Ann"), QStringLiteral("0772 111")};
    });
    QCOMPARE(CashOnDelivery::find(e.db(), sale)->transTotal, m("25"));
    const Money paidIn = m(paid.section(QLatin1Char(' '), 0, 0).toLatin1().constData());
    const bool writtenOff = paid.endsWith(QLatin1String(" off"));
    if (paidIn > Money()) QVERIFY(CashOnDelivery::addPayment(e.db(), sale, paidIn));
    if (writtenOff) QVERIFY(CashOnDelivery::markUnpaid(e.db(), sale, {rt::kOperator, rt::kSupervisor, rt::kShopDay}));
    PtyPeer pty;
    QVERIFY(pty.isValid());
    e.screen.pole().setEnabled(true);
    e.screen.pole().setPortName(pty.slaveName());

    ReturnPicker p(e.db());
    QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::Loaded);
    QCOMPARE(p.tenders, (QStringList{QStringLiteral("CASH"), QStringLiteral("COD OUT")}));
    QList<QByteArray> texts;
    for (const QString& pick : picks.split(QLatin1Char(' '))) texts << pick.section(QLatin1Char(':'), 1, 1).toLatin1();
    QList<Env::Pick> chosen;
    int i = 0;
    for (const QString& pick : picks.split(QLatin1Char(' ')))
        chosen << Env::Pick{pick.section(QLatin1Char(':'), 0, 0).toInt(), texts.at(i++).constData(), pick.section(QLatin1Char(':'), 0, 0) == "0" ? "10.00" : "5.00"};
    QCOMPARE(e.pick(sale, chosen, tender), ReturnPicker::Build::Built);
    const Money refund = e.pickerTotal;
    // What the screen and the pole display show as the refund.
    const Money shown = e.screen.state().totals.sum;
    QCOMPARE(e.screen.state().totals.sumCaption, QStringLiteral(" Refund"));
    const QByteArray pole = pty.readAll();
    QVERIFY2(pole.endsWith(QByteArray(1, 0x0C) + PoleDisplay::totalText(shown).toLatin1()), pole.constData());
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;

    // The tender records, in their order, and the lines' tender: the last.
    QStringList written;
    Money money;
    QSqlQuery q = e.db().exec(QStringLiteral("SELECT Y.TENDERTYPE, T.TRANSTOTAL, T.AMOUNTTENDERED, T.TENDERLINE FROM TRANSACTIONTOTALS T "
                                             "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TENDERTYPE WHERE T.TRANSNO = ? ORDER BY T.TENDERLINE"),
                              {t});
    QStringList lines;
    while (q.next()) {
        written << q.value(0).toString() + QLatin1Char(':') + mv(q.value(1)).toString(2);
        lines << q.value(3).toString();
        QCOMPARE(mv(q.value(2)), mv(q.value(1)));
        if (q.value(0).toString() == QLatin1String("CASH")) money = mv(q.value(1));
    }
    q.finish();
    QCOMPARE(written.join(QLatin1Char(' ')), records);
    QCOMPARE(lines.join(QLatin1Char(' ')), QLatin1String(written.size() > 1 ? "1 2" : "0"));
    QCOMPARE(e.count(QStringLiteral("SELECT MIN(TENDER_TYPE) FROM TRANSACTIONS WHERE TRANSNO = ?"), {t}),
             money.isZero() ? int(shop::CodOut) : int(shop::Cash));
    QCOMPARE(r.written->refundTotal, refund);
    if (!money.isZero()) QCOMPARE(r.written->refundAmount, money);
    QCOMPARE(shown, money);

    // The delivery, the cash book and the drawer.
    const auto d = CashOnDelivery::find(e.db(), sale);
    QCOMPARE(d->outstanding(), m(owes.toLatin1().constData()));
    bool listed = false;
    for (const CodListRow& row : CashOnDelivery::openDeliveries(e.db())) listed = listed || row.transNo == sale;
    QCOMPARE(listed, d->outstanding() > Money() && !writtenOff);
    QCOMPARE(e.gl(t, shop::GlCash), -money);
    QCOMPARE(e.drawerKicks, money.isZero() ? 0 : 1);

    // The slip: what came off the delivery and the money handed back.
    const QStringList slip = slipLines(r.slip);
    const Money off = refund - money;
    QVERIFY(slip.contains(QStringLiteral("REFUND :") + documents::slip::right(fmt::money(refund), 32)));
    QCOMPARE(slip.contains(QStringLiteral("Off COD delivery:") + documents::slip::right(fmt::money(off), 23)), !off.isZero());
    QCOMPARE(slip.contains(QStringLiteral("Paid back:") + documents::slip::right(fmt::money(money), 30)), !off.isZero());

    // Put on an account now, the delivery is refused for what happened to it.
    const QList<qint64> before = e.footprint();
    try {
        debtors::ChooserAccount account;
        account.accountId = shop::kDebtorId;
        account.accountNo = QStringLiteral("A100");
        convertCodToAccount(e.db(), sale, account, shop::AccountSale, rt::kOperator, rt::kShopDay);
        QFAIL("the delivery was put on the account");
    } catch (const ConversionRefused& c) {
        QCOMPARE(c.refusal.text, writtenOff ? QStringLiteral("This delivery cannot be converted: it has been marked unpaid.")
                                            : QStringLiteral("This delivery cannot be converted: goods of its sale have been returned."));
    }
    QCOMPARE(e.footprint(), before);
}

// A delivery put on a debtor's account while its return waited: the sale's
// goods now go back to the account, and a return in cash would pay the
// customer for goods the account is charged for. Nothing is written.
void tst_Returns::aDeliveryPutOnAnAccountMeanwhileIsNotRefundedInCash()
{
    Env e;
    const QList<SaleLine> lines{shop::line(101, "10.00", "2")};
    const qint64 sale = rt::sell(e.db(), lines, [](SaleState& s) {
        s.tenderIndex = 2;
        s.tenderTranType = shop::CodOut;
        s.tendered = QStringLiteral("0");
        s.delivery = DeliveryAddress{QStringLiteral("Moyo"), QStringLiteral("Ann"), QStringLiteral("0772 111")};
    });
    QList<SaleLine> back = lines;
    back[0].returnOfLine = 1;
    ReturnJob job = rt::cashJob(sale, back);
    // The conversion's mark on the sale: its lines on the debtor's account,
    // the delivery settled.
    e.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET ACCOUNTID = ?, TRANTYPE = ? WHERE TRANSNO = ?"),
                   {shop::kDebtorId, int(shop::AccountSale), sale});
    e.db().execute(QStringLiteral("UPDATE CODTRANS SET AMOUNTPAID = TRANSTOTAL WHERE TRANSNO = ?"), {sale});
    const QList<qint64> before = e.footprint();
    try {
        writeReturn(e.db(), job);
        QFAIL("the return was written");
    } catch (const ReturnRefused& r) {
        QCOMPARE(r.text, QStringLiteral("Sale %1 has been put on a debtor's account: its goods are returned to the account. "
                                        "The return has not been saved.")
                             .arg(sale));
    }
    QCOMPARE(e.footprint(), before);
    QCOMPARE(CashOnDelivery::find(e.db(), sale)->amountPaid, m("20"));
}

void tst_Returns::creditNoteByTheReturnsOwnType_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("setup");
    QTest::addColumn<QStringList>("rows");  // account:debit:credit, by journal and line
    const QString sales = QStringLiteral("%1:30.00:0.00").arg(int(rt::GlReturns));
    const QString cashBook = QStringLiteral("%1:0.00:30.00").arg(int(shop::GlCash));
    QTest::newRow("cash") << "cash" << true << QStringList{cashBook, sales};
    QTest::newRow("cash, no setup") << "cash" << false << QStringList{cashBook};
    QTest::newRow("account") << "account" << true << QStringList{sales, QStringLiteral("%1:0.00:30.00").arg(int(shop::GlDebtors))};
    QTest::newRow("account, no setup: no credit alone") << "account" << false << QStringList{};
    QTest::newRow("lay-by") << "layby" << true << QStringList{sales};
    QTest::newRow("lay-by, no setup") << "layby" << false << QStringList{};
}

void tst_Returns::creditNoteByTheReturnsOwnType()
{
    QFETCH(QString, kind);
    QFETCH(bool, setup);
    QFETCH(QStringList, rows);
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "3")}, [&](SaleState& s) {
        if (kind == QLatin1String("account")) shop::makeAccountSale(s);
    });
    // Each return type names a setup row of its own; the kind's own type
    // keeps one (the refund taken off the sales) or none.
    const int own = kind == QLatin1String("cash") ? rt::PosReturn : kind == QLatin1String("account") ? rt::AccountReturn : rt::LaybyReturn;
    e.clearReturnSetups();
    for (const int type : {int(rt::PosReturn), int(rt::AccountReturn), int(rt::LaybyReturn)})
        if (type != own || setup) e.setupRow(type, type == own ? int(rt::GlReturns) : int(shop::GlVat), 5, "DR");
    QCOMPARE(e.pick(sale, {{0, "3", "10.00"}}), ReturnPicker::Build::Built);
    if (kind == QLatin1String("layby")) e.screen.state().party.laybyAccountId = QString::number(rt::kLayby);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QCOMPARE(shop::ledgerRows(e.db(), r.written->transNo), rows);
}

// A sale and its returns, on the ledger, the stock and the account: a sale
// returned whole leaves every ledger account, every stock line's quantity
// and value and the account's balance as they were before it and refunds
// exactly what was paid; a part returned moves each by its share, and the
// lines returned one return at a time add up to the whole to the cent. The
// credit note takes back what the sale posted for each line: the VAT as the
// sale took it (before its discount), the goods at the cost they left at,
// the money paid for the line (its total less its share of the discount),
// and by cost type the share of what the sale passed under it.
//
// The shop's setups (setupsNamed): the demo's (the sale's discount taken
// off the sales, the return's refund off the sales with its VAT put back on
// the sales and off the VAT account, the goods' cost back into stock); the
// discount on an account of its own, which the return credits back; each
// return type its sale type's setup with every side swapped, over every
// cost type the sale passes; and a return that takes its total (cost type
// 6) off the sales, with no discount row, as the refund less nothing. A
// lay-by's sale and return post on a lay-by control account beside.
//
// Lines are "quantity@price" with "/ex" for an exempt line, "/k=pack" for a
// pack size, "/c=cost" for the cost a pack (else 60 % of the price), "/s"
// for a script's line (dispensed before the sale) and "/o=price" for a
// price typed over the stock line's price, of products 101, 102, ... in
// turn (201, sold from 101's stock, for a pack size). The sale is made at
// the till, in US dollars at 2 to the base currency ("usd"), or from a
// quotation of its lines ("quotation"). The main sale: 3 at 5.59 (cost
// 3.354), 20.00 exempt, 2 at 12.35 and 559.00, at 10 %: 620.47 less 62.05
// (the lines' shares 1.68, 2.00, 2.47 and 55.90), 558.42 paid; VAT 2.19 +
// 3.22 + 72.91 = 78.32 before the discount; cost 10.06 + 12.00 + 14.82 +
// 335.40 = 372.28.
struct SetupRow {
    int account = 0;
    int costType = 0;
    const char* side = "DR";
};
using Setups = QMap<int, QList<SetupRow>>;  // by transaction type
constexpr const char* kDollarSetUpAfter = ", the dollar's set up after the sale";
// The sale's type's setup changed between the sale and its returns (the
// shop's setups as named before it): its first row deleted and added again,
// which saves it after the others, or every row moved to accounts of their
// own.
constexpr const char* kReEnteredAfter = ", its setup re-entered after the sale";
constexpr const char* kMovedAfter = ", its setup moved after the sale";

Setups setupsNamed(const QString& name)
{
    for (const char* after : {kReEnteredAfter, kMovedAfter})
        if (name.endsWith(QLatin1String(after))) return setupsNamed(name.left(name.size() - int(qstrlen(after))));
    // A shop that set up only some of its sale types: every type but CASH's
    // without a setup (the dollar's, "COD OUT", the account and lay-by
    // sales), the dollar's passing the goods' cost alone, or the dollar's
    // without a setup when the sale is made (the test sets it up after);
    // the return types as the shop's.
    for (const char* only : {", no setup but CASH's", ", the dollar's setup the cost alone", kDollarSetUpAfter}) {
        if (!name.endsWith(QLatin1String(only))) continue;
        Setups s = setupsNamed(name.left(name.size() - int(qstrlen(only))));
        if (qstrcmp(only, ", no setup but CASH's") == 0)
            for (const int type : {int(shop::Usd), int(shop::CodOut), int(shop::AccountSale), int(shop::LaybySale)}) s[type] = {};
        else if (qstrcmp(only, kDollarSetUpAfter) == 0)
            s[shop::Usd] = {};
        else
            s[shop::Usd] = QList<SetupRow>{{shop::GlCogs, 1, "DR"}, {shop::GlStock, 1, "CR"}};
        return s;
    }
    const int layby = rt::GlReturns;  // the lay-by accounts control
    const SetupRow netSales{shop::GlSales, 2, "CR"}, vatOwed{shop::GlVat, 3, "CR"}, costOfSales{shop::GlCogs, 1, "DR"},
        stockOut{shop::GlStock, 1, "CR"};
    const auto swapped = [](QList<SetupRow> rows) {
        for (SetupRow& r : rows) r.side = qstrcmp(r.side, "DR") == 0 ? "CR" : "DR";
        return rows;
    };
    Setups s;
    if (name == QLatin1String("mirrored")) {
        const QList<SetupRow> cash{{shop::GlSales, 6, "CR"}, {shop::GlSales, 3, "DR"}, vatOwed, {shop::GlDiscount, 4, "DR"}, costOfSales,
                                   stockOut};
        const QList<SetupRow> account{netSales, vatOwed, {shop::GlDiscount, 4, "DR"}, costOfSales, stockOut};
        s[shop::Cash] = s[shop::Usd] = cash;
        s[shop::AccountSale] = account;
        s[shop::LaybySale] = QList<SetupRow>{{layby, 6, "DR"}, {layby, 4, "CR"}} + account;
        s[rt::PosReturn] = swapped(cash);
        s[rt::AccountReturn] = swapped(account);
        s[rt::LaybyReturn] = swapped(s[shop::LaybySale]);
        return s;
    }
    const bool ownAccount = name == QLatin1String("discount account");
    const QList<SetupRow> sale{netSales, vatOwed, {ownAccount ? shop::GlDiscount : shop::GlSales, 4, "DR"}, costOfSales, stockOut};
    s[shop::Cash] = s[shop::Usd] = s[shop::AccountSale] = sale;
    s[shop::LaybySale] = sale + QList<SetupRow>{{layby, 6, "DR"}, {layby, 4, "CR"}};
    const SetupRow stockBack{shop::GlStock, 1, "DR"}, costBack{shop::GlCogs, 1, "CR"};
    QList<SetupRow> back;
    int laybyCostType = 5;
    if (ownAccount) {
        back = {{shop::GlSales, 2, "DR"}, {shop::GlVat, 3, "DR"}, {shop::GlDiscount, 4, "CR"}, stockBack, costBack};
    } else if (name == QLatin1String("refund total")) {
        back = {{shop::GlSales, 6, "DR"}, {shop::GlSales, 3, "CR"}, {shop::GlVat, 3, "DR"}, stockBack, costBack};
        laybyCostType = 6;
    } else {  // the demo's
        back = {{shop::GlSales, 5, "DR"}, {shop::GlSales, 3, "CR"}, {shop::GlVat, 3, "DR"}, stockBack, costBack};
    }
    s[rt::PosReturn] = s[rt::AccountReturn] = back;
    s[rt::LaybyReturn] = back + QList<SetupRow>{{layby, laybyCostType, "CR"}};
    return s;
}

void tst_Returns::aSaleAndItsReturnsLeaveEverythingAsBefore_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("sold");   // "till", "usd" or "quotation"
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QStringList>("returns");  // each return's picks, "row:quantity:price" with the picker's row at the time
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("moved");  // "refund vat cost total" the returns took back in all

    const auto row = [](const QString& setup, const QString& kind, const QString& sold, const QString& what, const QString& lines,
                        const char* percent, const QStringList& returns, bool whole, const char* moved) {
        QTest::newRow(qPrintable(setup + QStringLiteral(", ") + kind + (sold == QLatin1String("till") ? QString() : QStringLiteral(", ") + sold) +
                                 QStringLiteral(", ") + what))
            << setup << kind << sold << lines << QString::fromLatin1(percent) << returns << whole << QString::fromLatin1(moved);
    };
    const QString four = QStringLiteral("3@5.59 1@20.00/ex 2@12.35 1@559.00");
    const QStringList all4{QStringLiteral("0:3:5.59 1:1:20.00 2:2:12.35 3:1:559.00")};
    const QStringList byLine{"3:1:559.00", "0:3:5.59", "1:2:12.35", "0:1:20.00"};
    const char* wholeFour = "558.42 78.32 372.28 620.47";
    const QString demo = QStringLiteral("demo"), mirrored = QStringLiteral("mirrored"), till = QStringLiteral("till");
    for (const char* kind : {"cash", "account", "layby"}) {
        const QString k = QString::fromLatin1(kind);
        row(demo, k, till, "10 %, whole", four, "10", all4, true, wholeFour);
        row(demo, k, till, "10 %, line by line", four, "10", byLine, true, wholeFour);
        row(demo, k, till, "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.73 3.35 5.59");
        row(demo, k, till, "no discount, whole", four, "0", all4, true, "620.47 78.32 372.28 620.47");
        // The discount on an account of its own, each return type its sale
        // type's setup swapped, and a return's total with no discount row.
        for (const char* setup : {"discount account", "mirrored", "refund total"}) {
            const QString s = QString::fromLatin1(setup);
            row(s, k, till, "10 %, whole", four, "10", all4, true, wholeFour);
            row(s, k, till, "10 %, line by line", four, "10", byLine, true, wholeFour);
            row(s, k, till, "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.73 3.35 5.59");
        }
    }
    row(demo, "cash", till, "10 %, the exempt line", four, "10", {"1:1:20.00"}, false, "18.00 0.00 12.00 20.00");
    row(demo, "cash", till, "10 %, three of three", "3@5.59", "10", {"0:3:5.59"}, true, "15.09 2.19 10.06 16.77");
    row(demo, "cash", till, "10 %, two of three: their share", "3@5.59", "10", {"0:2:5.59"}, false, "10.06 1.46 6.71 11.18");
    row(demo, "cash", till, "10 %, one back at a lower price: its part of the money", four, "10", {"0:1:4.00"}, false, "3.60 0.52 3.35 4.00");
    row(mirrored, "cash", till, "10 %, one back at a lower price: its part of the money", four, "10", {"0:1:4.00"}, false,
        "3.60 0.52 3.35 4.00");
    // 5.59 less 10 % is 5.031: ten lines of one each pay 5.03 and the last
    // 5.04 (55.90 less 5.59), 50.31 in all, not ten times 5.03.
    row(demo, "cash", till, "10 %, ten lines at 5.59", "1@5.59 1@5.59 1@5.59 1@5.59 1@5.59 1@5.59 1@5.59 1@5.59 1@5.59 1@5.59", "10",
        {"0:1:5.59 1:1:5.59 2:1:5.59 3:1:5.59 4:1:5.59 5:1:5.59 6:1:5.59 7:1:5.59 8:1:5.59 9:1:5.59"}, true, "50.31 7.30 33.54 55.90");
    // A tender's automatic discount is a percent of the sale like any other.
    row(demo, "cash", till, "a tender's 7.5 %, whole", four, "7.5", all4, true, "573.93 78.32 372.28 620.47");
    // Costs of a fraction of a cent and a split pack whose line value has
    // four decimals: the VAT the sale took on 3.3333 (0.4333) comes back.
    for (const QString& setup : {demo, mirrored})
        row(setup, "cash", till, "10 %, a cost of 12.345 and a third of a pack", "3@20.58/c=12.345 1@10.00/k=3", "10",
            {"0:3:20.58 1:1:10.00"}, true, "58.56 8.4833 39.03 65.07");
    row(demo, "account", till, "10 %, a cost of 12.345, two of three", "3@20.58/c=12.345 1@10.00/k=3", "10", {"0:2:20.58"}, false,
        "37.05 5.37 24.69 41.16");
    // The other ways a sale comes to be returned: paid in a foreign tender
    // and refunded in it; a script's line, whose goods left at the
    // dispensing and come back with the script; a price typed over the
    // stock line's; a quotation sold.
    row(mirrored, "cash", "usd", "10 %, whole", four, "10", all4, true, wholeFour);
    row(mirrored, "cash", "usd", "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.73 3.35 5.59");
    for (const char* kind : {"cash", "account"}) {
        row(mirrored, QString::fromLatin1(kind), till, "10 %, a script's line, whole", "3@5.59 1@40.00/s", "10", {"0:3:5.59 1:1:40.00"}, true,
            "51.09 7.41 34.06 56.77");
        row(mirrored, QString::fromLatin1(kind), till, "10 %, prices typed over, whole", "3@5.59/o=6.10 1@20.00/ex 2@12.35/o=11.99 1@559.00",
            "10", all4, true, wholeFour);
    }
    row(mirrored, "cash", "quotation", "10 %, whole", four, "10", all4, true, wholeFour);
    row(mirrored, "account", "quotation", "10 %, line by line", four, "10", byLine, true, wholeFour);
    // A sale whose type posted nothing, or not every cost type: its returns
    // take back what it posted and no more, under the return types' own
    // setups. In a tender whose type has no setup (dollars, a delivery,
    // dollars with cash beside them: the tender chosen decides the type) its
    // cash book alone moved, and its returns post nothing but the refund;
    // the same split with cash chosen posted the whole sale; on an account
    // or a lay-by whose sale type has no setup nothing, not even the
    // debtor's own row, moved; in dollars passing the cost alone, the cost
    // comes back and nothing else.
    for (const QString& base : {demo, mirrored}) {
        const QString none = base + QStringLiteral(", no setup but CASH's");
        for (const char* sold : {"usd", "cod", "split, USD chosen"}) {
            row(none, "cash", QString::fromLatin1(sold), "10 %, whole", four, "10", all4, true, "558.42 0.00 0.00 620.47");
            row(none, "cash", QString::fromLatin1(sold), "10 %, line by line", four, "10", byLine, true, "558.42 0.00 0.00 620.47");
            row(none, "cash", QString::fromLatin1(sold), "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.00 0.00 5.59");
        }
        row(none, "cash", "split, CASH chosen", "10 %, whole", four, "10", all4, true, wholeFour);
        row(none, "cash", "split, CASH chosen", "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.73 3.35 5.59");
        for (const char* kind : {"account", "layby"}) {
            row(none, QString::fromLatin1(kind), till, "10 %, whole", four, "10", all4, true, "558.42 0.00 0.00 620.47");
            row(none, QString::fromLatin1(kind), till, "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.00 0.00 5.59");
        }
        // The dollar's type set up after the sale: the sale's journal was
        // posted without it, and its returns take nothing back through it.
        const QString setUpAfter = base + QLatin1String(kDollarSetUpAfter);
        row(setUpAfter, "cash", "usd", "10 %, whole", four, "10", all4, true, "558.42 0.00 0.00 620.47");
        row(setUpAfter, "cash", "usd", "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.00 0.00 5.59");
        // The sale's type's setup changed since the sale, the return
        // types' not: the sale's rows say what it posted under each cost
        // type, and its returns take back that, for every kind of sale.
        for (const char* after : {kReEnteredAfter, kMovedAfter}) {
            const QString changed = base + QLatin1String(after);
            for (const char* kind : {"cash", "account", "layby"}) {
                row(changed, QString::fromLatin1(kind), till, "10 %, whole", four, "10", all4, true, wholeFour);
                row(changed, QString::fromLatin1(kind), till, "10 %, line by line", four, "10", byLine, true, wholeFour);
                row(changed, QString::fromLatin1(kind), till, "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false,
                    "5.03 0.73 3.35 5.59");
            }
            for (const char* sold : {"usd", "split, CASH chosen", "quotation"})
                row(changed, "cash", QString::fromLatin1(sold), "10 %, whole", four, "10", all4, true, wholeFour);
            row(changed, "cash", "usd", "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.73 3.35 5.59");
        }
        const QString costAlone = base + QStringLiteral(", the dollar's setup the cost alone");
        row(costAlone, "cash", "usd", "10 %, whole", four, "10", all4, true, "558.42 0.00 372.28 620.47");
        row(costAlone, "cash", "usd", "10 %, line by line", four, "10", byLine, true, "558.42 0.00 372.28 620.47");
        row(costAlone, "cash", "usd", "10 %, one of the three at 5.59", four, "10", {"0:1:5.59"}, false, "5.03 0.00 3.35 5.59");
    }
}

void tst_Returns::aSaleAndItsReturnsLeaveEverythingAsBefore()
{
    QFETCH(QString, setup);
    QFETCH(QString, kind);
    QFETCH(QString, sold);
    QFETCH(QString, lines);
    QFETCH(QString, percent);
    QFETCH(QStringList, returns);
    QFETCH(bool, whole);
    QFETCH(QString, moved);
    Env e({pos::quotationsSchemaModule()});
    const bool usd = sold == QLatin1String("usd");
    const bool cod = sold == QLatin1String("cod");
    const bool split = sold.startsWith(QLatin1String("split"));
    const Setups setups = setupsNamed(setup);
    for (auto it = setups.cbegin(); it != setups.cend(); ++it) {
        e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {it.key()});
        for (const SetupRow& r : it.value()) e.setupRow(it.key(), r.account, r.costType, r.side);
    }
    e.db().execute(QStringLiteral("UPDATE PRODUCTS SET TAXCODE = 2 WHERE PRODUCTCODE = 102"));

    // The sale's lines, each stock line at its cost; the scripts dispensed.
    QList<SaleLine> basket;
    QList<SaleLine> dispensed;
    int code = 101;
    for (const QString& token : lines.split(QLatin1Char(' '))) {
        const QStringList parts = token.split(QLatin1Char('/'));
        SaleLine l = shop::line(code, "1");
        l.quantity = *Quantity::parse(parts[0].section(QLatin1Char('@'), 0, 0));
        l.price = *Money::parse(parts[0].section(QLatin1Char('@'), 1, 1));
        l.priceExVat = l.price;
        l.cost = l.price.mul(Money(6)) / 10;
        for (const QString& flag : parts.mid(1)) {
            if (flag == QLatin1String("ex")) l.vatCode = 2;
            if (flag.startsWith(QLatin1String("c="))) l.cost = *Money::parse(flag.mid(2));
            if (flag.startsWith(QLatin1String("k="))) {
                l.productCode = 201;
                l.packSize = *Quantity::parse(flag.mid(2));
            }
            if (flag == QLatin1String("s")) {
                l.scriptNo = 900 + code;
                dispensed << l;
            }
            if (flag.startsWith(QLatin1String("o="))) {
                // The stock line's price, typed over at the till.
                e.db().execute(QStringLiteral("UPDATE STOCKMAST SET SELLINGPRICE = ? WHERE PRODUCTCODE = ?"),
                               {Money::parse(flag.mid(2))->toVariant(), l.productCode});
                l.priceExVat = linePriceBeforeVat(l.price, l.vatCode == 2 ? Money() : Money(15));
            }
        }
        e.db().execute(QStringLiteral("UPDATE STOCKMAST SET COSTPRICE = ? WHERE PRODUCTCODE = ?"), {l.cost.toVariant(), l.productCode});
        basket << l;
        ++code;
    }

    // Every ledger account's balance (debits less credits) as
    // "account:balance", those at 0 left out; every stock line's quantity and
    // value at its cost; the account's balance.
    const auto balances = [&](const QString& where = QString()) { return ledgerBalances(e.db(), where); };
    const auto stock = [&] {
        QStringList out;
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, QUANTITY, COSTPRICE FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE"));
        while (q.next()) {
            const Quantity qty = Quantity::fromVariant(q.value(2));
            const Money cost = q.value(3).isNull() ? Money() : mv(q.value(3));
            out << QStringLiteral("%1/%2:%3 at %4 = %5")
                       .arg(q.value(0).toString(), plainNumber(Quantity::fromVariant(q.value(1))), plainNumber(qty), cost.toString(4),
                            cost.mul(qty).toString(4));
        }
        return out.join(QLatin1Char(' '));
    };
    const auto accountBalance = [&] {
        return kind == QLatin1String("account") ? e.debtorBalance() : kind == QLatin1String("layby") ? e.laybyBalance() : Money();
    };
    const auto accountOf = [&](int id) {
        return mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT) - SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"),
                                {id}));
    };
    const QString ledgerBefore = balances();
    const QString outsideBooks = QStringLiteral("WHERE ACCOUNTID NOT IN (%1, %2)").arg(int(shop::GlCash)).arg(int(shop::GlUsd));
    const QString ledgerBeforeOutsideBooks = balances(outsideBooks);
    const Money cashBookBefore = accountOf(shop::GlCash), dollarBookBefore = accountOf(shop::GlUsd);
    const QString stockBefore = stock();
    const Money accountBefore = accountBalance();

    // A script's goods leave the shelf when it is dispensed, before its sale.
    for (const SaleLine& l : dispensed) {
        e.db().execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, QUANTITY, PACKSIZE, WAREHOUSEID, SELLINGPRICE, "
                                      "DISP_FLAG) VALUES (?, 1, ?, ?, 1, 1, ?, 'D')"),
                       {l.scriptNo, l.productCode, l.quantity.toVariant(), l.price.toVariant()});
        e.db().execute(QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY - ? WHERE PRODUCTCODE = ?"), {l.quantity.toVariant(), l.productCode});
    }
    // A quotation of the lines, sold: its lines as the sale takes them over.
    int quoteId = 0;
    if (sold == QLatin1String("quotation")) {
        quoteId = 41;
        for (int i = 0; i < basket.size(); ++i) {
            const SaleLine& l = basket.at(i);
            e.db().execute(QStringLiteral("INSERT INTO QUOTATIONS (QUOTATIONID, QUOTLINENO, PRODUCTCODE, PACKSIZE, QUANTITY, SELLINGPRICE, "
                                          "COSTPRICE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {quoteId, i + 1, l.productCode, l.packSize.toVariant(), l.quantity.toVariant(), l.price.toVariant(), l.cost.toVariant()});
        }
        SalesScreen quoted;
        QCOMPARE(transferQuotationToSale(e.db(), QString::number(quoteId), false, quoted), TransferResult::Transferred);
        QCOMPARE(quoted.lineCount(), basket.size());
        QCOMPARE(quoted.state().quoteId, quoteId);
        basket.clear();
        for (int i = 0; i < quoted.lineCount(); ++i) basket << quoted.basket().line(i);
    }

    Money sum;
    for (const SaleLine& l : basket) sum += l.shownTotal();
    const Money rate = *Money::parse(percent);
    const Money discount = discountAmount(sum, rate);
    // A split sale: 100.00 in cash, the rest in dollars at 2.
    const Money cashPart(100), dollarPart = (sum - discount - Money(100)).mul(Money(2));
    const qint64 sale = rt::sell(e.db(), basket, [&](SaleState& s) {
        s.totals.sum = sum;
        s.totals.discountPercent = rate;
        s.totals.discountPercentText = percent;
        s.totals.discount = discount;
        s.totals.netTotal = sum - discount;
        s.tendered = (sum - discount).toString(2);
        s.quoteId = quoteId;
        if (usd || sold == QLatin1String("split, USD chosen")) {
            s.tenderIndex = 1;
            s.tenderTranType = shop::Usd;
            s.tenderExchange = QStringLiteral("2");
            s.tendered = (sum - discount).mul(Money(2)).toString(2);
        }
        if (split) {
            SplitTender inCash{QStringLiteral("CASH"), Rate(1), cashPart, shop::Cash};
            SplitTender inDollars{QStringLiteral("USD"), Rate(2), dollarPart, shop::Usd};
            s.splitTenders = {inCash, inDollars};
        }
        if (cod) {
            s.tenderIndex = 2;
            s.tenderTranType = shop::CodOut;
            s.tendered = QStringLiteral("0");
            s.delivery = DeliveryAddress{QStringLiteral("Moyo"), QStringLiteral("Ann"), QStringLiteral("0772 111")};
        }
        if (kind == QLatin1String("account")) shop::makeAccountSale(s);
        if (kind == QLatin1String("layby")) {
            s.party.laybyAccountId = QString::number(rt::kLayby);
            s.tendered = QStringLiteral("0");
        }
    });
    const Money paid = sum - discount;
    QCOMPARE(accountBalance() - accountBefore, kind == QLatin1String("cash") ? Money() : paid);
    if (setup.endsWith(QLatin1String(kDollarSetUpAfter))) {
        const Setups later = setupsNamed(setup.left(setup.size() - int(qstrlen(kDollarSetUpAfter))));
        for (const SetupRow& r : later.value(shop::Usd)) e.setupRow(shop::Usd, r.account, r.costType, r.side);
    }
    if (quoteId != 0)
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT MIN(SALESTRANSNO) FROM QUOTATIONS WHERE QUOTATIONID = ?"), {quoteId}).toLongLong(), sale);

    // The type the sale posted its journal under (the tender chosen's, or
    // the account or lay-by sale type) and the cost types its setup passes.
    const int saleType = kind == QLatin1String("account") ? int(shop::AccountSale)
                         : kind == QLatin1String("layby") ? int(shop::LaybySale)
                         : cod                            ? int(shop::CodOut)
                         : usd || sold == QLatin1String("split, USD chosen") ? int(shop::Usd)
                                                                              : int(shop::Cash);
    const QList<SetupRow> saleRows = setups.contains(saleType)
                                         ? setups.value(saleType)
                                         : QList<SetupRow>{{shop::GlCogs, 1, "DR"}, {shop::GlStock, 1, "CR"}, {shop::GlSales, 2, "CR"},
                                                           {shop::GlVat, 3, "CR"}, {shop::GlDiscount, 4, "DR"}};
    const auto passed = [&](int costType) {
        return std::any_of(saleRows.cbegin(), saleRows.cend(), [&](const SetupRow& r) { return r.costType == costType; });
    };
    const bool wholeJournal = passed(1) && passed(3) && (passed(2) || passed(6));
    if (setup.endsWith(QLatin1String(kReEnteredAfter))) {
        const QVariant first = e.db().scalar(QStringLiteral("SELECT MIN(SETUPLINE) FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {saleType});
        e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE SETUPLINE = ?"), {first});
        e.setupRow(saleType, saleRows.first().account, saleRows.first().costType, saleRows.first().side);
    } else if (setup.endsWith(QLatin1String(kMovedAfter))) {
        // Each account the setup names has a twin of its own, 100 on.
        for (const SetupRow& r : saleRows)
            if (!e.db().exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"), {r.account + 100}))
                e.db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                              "USERID) VALUES (?, ?, '001', 1, 'Moved', 1)"),
                               {r.account + 100, QString::number(r.account + 9000)});
        e.db().execute(QStringLiteral("UPDATE ACC_JOURNALSETUP SET ACCOUNTID = ACCOUNTID + 100 WHERE TRANTYPE = ?"), {saleType});
    }

    const Money vatSold = accountOf(shop::GlVat);
    const Money stockSold = accountOf(shop::GlStock);
    Money refunded, totalTaken, moneyBack;
    QStringList notes;  // the returns' transaction numbers
    for (const QString& one : returns) {
        const QStringList picked = one.split(QLatin1Char(' '));
        QList<QByteArray> texts;  // each pick's quantity and price, held while they are picked
        for (const QString& pick : picked) texts << pick.section(QLatin1Char(':'), 1, 1).toLatin1() << pick.section(QLatin1Char(':'), 2, 2).toLatin1();
        QList<Env::Pick> picks;
        for (int i = 0; i < picked.size(); ++i)
            picks << Env::Pick{picked[i].section(QLatin1Char(':'), 0, 0).toInt(), texts[2 * i].constData(), texts[2 * i + 1].constData()};
        const QString tender = usd ? QStringLiteral("USD") : cod ? QStringLiteral("COD OUT") : split ? QStringLiteral("CASH") : QString();
        QCOMPARE(e.pick(sale, picks, tender), ReturnPicker::Build::Built);
        if (kind == QLatin1String("layby")) e.screen.state().party.laybyAccountId = QString::number(rt::kLayby);
        // What the screen's lines show is what the return refunds, line by
        // line; its "Refund" the money handed back (of a delivery's goods,
        // what was paid for them).
        Money shownLines;
        for (int i = 0; i < e.screen.lineCount(); ++i)
            shownLines += *Money::parse(BasketModel::cellText(e.screen.basket().line(i), ColLineTotal).remove(QLatin1Char(',')));
        if (!cod) QCOMPARE(shownLines, e.screen.state().totals.sum);
        const Money shown = shownLines;
        const Money shownBack = e.screen.state().totals.sum;
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Saved);
        const qint64 t = r.written->transNo;
        QCOMPARE(shownBack, cod ? r.written->paidBack() : r.written->refundTotal);
        QCOMPARE(r.written->refundTotal, shown);
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TRANSNO = ?"), {t})), shown);
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t})), shown);
        // Each credit note of a sale that posted its whole journal balances
        // on its own.
        if (wholeJournal)
            QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?"), {t})),
                     usd ? -shown : Money());  // but a dollar refund, which leaves its cash book in dollars
        // The returned goods come back at the cost they left at.
        QSqlQuery c = e.db().exec(QStringLiteral("SELECT R.COSTPRICE, S.COSTPRICE FROM TRANSACTIONS R INNER JOIN TRANSACTIONS S "
                                                 "ON S.TRANSNO = ? AND S.RETURNID = R.TRANSNO AND S.PRODUCTCODE = R.PRODUCTCODE WHERE R.TRANSNO = ?"),
                                  {sale, t});
        while (c.next()) QCOMPARE(mv(c.value(0)), mv(c.value(1)));
        refunded += shown;
        totalTaken += r.written->saleTotalTaken;
        // The money handed back, in the refund's tender; a delivery with
        // nothing paid for it gives none.
        moneyBack += cod ? r.written->paidBack() : r.written->refundAmount;
        notes << QString::number(t);
    }
    const Money vatBack = accountOf(shop::GlVat) - vatSold;
    const QString took = QStringList{refunded.toString(2), vatBack.toString(vatBack.units() % 100 ? 4 : 2),
                                     (accountOf(shop::GlStock) - stockSold).toString(2), totalTaken.toString(2)}
                             .join(QLatin1Char(' '));
    QCOMPARE(took, moved);

    // Every account the returns moved, each by what the return type's setup
    // posts for the shares taken back (the refund, the VAT, the cost and
    // the total before the discount; the discount is what the refund is
    // short of the total, the total of a setup without a discount row the
    // refund), of each cost type the sale passed and nothing of the others
    // (the refund, 5, the money the sale's journal took in: its total or
    // its sales and VAT, less its discount), beside the refund leaving the
    // tender's cash book or the debtor's ledger account, where the sale
    // debited it.
    const QStringList share = moved.split(QLatin1Char(' '));
    const Money refund = *Money::parse(share[0]), vat = *Money::parse(share[1]), cost = *Money::parse(share[2]), total = *Money::parse(share[3]);
    const int returnType = kind == QLatin1String("cash") ? rt::PosReturn : kind == QLatin1String("account") ? rt::AccountReturn : rt::LaybyReturn;
    const QList<SetupRow> noteRows = setups.value(returnType);
    const bool discountRow = std::any_of(noteRows.cbegin(), noteRows.cend(), [](const SetupRow& r) { return r.costType == 4; });
    const auto ifPassed = [&](int costType, Money amount) { return passed(costType) ? amount : Money(); };
    const Money takenIn = (passed(6) ? total : ifPassed(2, total - vat) + ifPassed(3, vat)) - ifPassed(4, total - refund);
    const QHash<int, Money> byCostType{{1, ifPassed(1, cost)}, {2, ifPassed(2, total - vat)},          {3, ifPassed(3, vat)},
                                       {4, ifPassed(4, total - refund)}, {5, takenIn}, {6, discountRow ? ifPassed(6, total) : takenIn}};
    QMap<int, Money> expected;
    for (const SetupRow& r : noteRows) expected[r.account] += qstrcmp(r.side, "DR") == 0 ? byCostType.value(r.costType) : -byCostType.value(r.costType);
    if (kind == QLatin1String("cash")) expected[usd ? shop::GlUsd : shop::GlCash] -= moneyBack;
    if (kind == QLatin1String("account") && !saleRows.isEmpty()) expected[shop::GlDebtors] -= refund;
    QStringList expectedText;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (!it.value().isZero()) expectedText << QString::number(it.key()) + QLatin1Char(':') + it.value().toString(4);
    QCOMPARE(balances(QStringLiteral("WHERE TRANSNO IN (") + notes.join(QLatin1Char(',')) + QLatin1Char(')')), expectedText.join(QLatin1Char(' ')));

    // The account gave back what the returns refunded.
    if (kind != QLatin1String("cash")) QCOMPARE(accountBefore + paid - accountBalance(), refunded);
    if (whole) {
        QCOMPARE(refunded, paid);
        // A split sale refunded in cash: the cash book paid out what both
        // tenders took in, the dollars stay in theirs; every other account
        // as before.
        if (split) {
            QCOMPARE(accountOf(shop::GlCash) - cashBookBefore, cashPart - refunded);
            QCOMPARE(accountOf(shop::GlUsd) - dollarBookBefore, dollarPart);
            QCOMPARE(balances(outsideBooks), ledgerBeforeOutsideBooks);
        } else {
            QCOMPARE(balances(), ledgerBefore);
        }
        QCOMPARE(stock(), stockBefore);
        QCOMPARE(accountBalance(), accountBefore);
    }
}

// The sale type's setup changed to other accounts after the sale. The
// sale's rows keep the cost types it posted under, and its return takes
// back those; a sale posted before its rows kept them cannot say, and its
// return takes back every cost type through the return type's setup, as
// before; taking back only some of them would leave it unbalanced. Either
// way the ledger's accounts are as before the sale.
void tst_Returns::aSetupChangedSinceTheSaleKeepsTheReturnBalanced_data()
{
    QTest::addColumn<bool>("keptCostTypes");
    QTest::newRow("its rows keep their cost types") << true;
    QTest::newRow("posted before rows kept their cost types") << false;
}

void tst_Returns::aSetupChangedSinceTheSaleKeepsTheReturnBalanced()
{
    QFETCH(bool, keptCostTypes);
    Env e;
    const Setups setups = setupsNamed(QStringLiteral("demo"));
    for (auto it = setups.cbegin(); it != setups.cend(); ++it) {
        e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {it.key()});
        for (const SetupRow& r : it.value()) e.setupRow(it.key(), r.account, r.costType, r.side);
    }
    const QString books = QStringLiteral("WHERE ACCOUNTID <> %1").arg(int(shop::GlCash));
    const QString before = ledgerBalances(e.db(), books);
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "3")});
    if (!keptCostTypes) e.db().execute(QStringLiteral("UPDATE ACC_GLTRANSACTIONS SET COSTTYPEID = NULL WHERE TRANSNO = ?"), {sale});
    e.db().execute(QStringLiteral("UPDATE ACC_JOURNALSETUP SET ACCOUNTID = ? WHERE TRANTYPE = ? AND COSTTYPEID = 2"),
                   {int(shop::GlDiscount), int(shop::Cash)});
    QCOMPARE(e.pick(sale, {{0, "3", "10.00"}}), ReturnPicker::Build::Built);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    // The return's rows, its refund's cash book and its credit note,
    // balance.
    const auto sum = [&](const char* column) {
        return mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?").arg(QLatin1String(column)),
                                {r.written->transNo}));
    };
    QVERIFY(!sum("DR_AMOUNT").isZero());
    QCOMPARE(sum("DR_AMOUNT"), sum("CR_AMOUNT"));
    // The goods' cost came back into stock.
    QVERIFY(e.gl(r.written->transNo, shop::GlStock) > Money());
    QCOMPARE(ledgerBalances(e.db(), books), before);
}

void tst_Returns::foreignRefundRate()
{
    // A cash refund in a tender at 0.5: 10.25 in the base currency is 5.12
    // (an exact half goes to the even digit) in the tender's.
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(104, "10.25")}, [](SaleState& s) {
        s.splitTenders.clear();
        s.tenderTranType = rt::Rand;
    });
    QCOMPARE(e.pick(sale, {{0, "1", "10.25"}}, QStringLiteral("RAND")), ReturnPicker::Build::Built);
    QCOMPARE(e.screen.state().reprintTenderId, int(rt::Rand));
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    const auto tt = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, AMOUNTTENDERED, TENDEREXCHANGE FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QCOMPARE(tt->value(0).toInt(), int(rt::Rand));
    QCOMPARE(mv(tt->value(1)), m("10.25"));
    QCOMPARE(mv(tt->value(2)), m("5.12"));
    QCOMPARE(Rate::fromVariant(tt->value(3)), *Rate::parse(QStringLiteral("0.5")));
    QCOMPARE(e.gl(t, rt::GlRand), m("-5.12"));
    QCOMPARE(Rate::fromVariant(e.db().scalar(QStringLiteral("SELECT FOREXEXCHANGERATE FROM TRANSACTIONS WHERE TRANSNO = ?"), {t})),
             *Rate::parse(QStringLiteral("0.5")));
}

// Money handed back in a tender at a rate other than 1 shows beside the
// refund, from the picker on and after the save, in that tender's money with
// its name, on the screen and the pole display, as the refund's tender record
// keeps it and the tender's cash book pays it: the refund at the tender's
// rate to the cent, halves to even. A 10.25 sale paid in RAND (at 0.5):
// 5.125 goes back as 5.12; paid 5.25 in cash and 10.00 in USD (at 2) and
// refunded in USD: 20.50; the same refunded in cash: the shop's money alone.
void tst_Returns::moneyBackInAnotherTenderIsShownAsPaid_data()
{
    QTest::addColumn<QString>("paidIn");  // RAND, or CASH and USD
    QTest::addColumn<QString>("tender");  // the refund's, chosen in the picker
    QTest::addColumn<QString>("beside");  // lblOtherChange; "" none
    QTest::addColumn<QString>("amount");  // AMOUNTTENDERED of the refund
    QTest::addColumn<int>("book");        // the tender's cash book
    QTest::newRow("RAND at 0.5: half a cent to the even cent below") << "RAND" << "RAND" << "RAND : 5.12" << "5.12" << int(rt::GlRand);
    QTest::newRow("part USD, refunded in USD at 2") << "CASH USD" << "USD" << "USD : 20.50" << "20.50" << int(shop::GlUsd);
    QTest::newRow("part USD, refunded in cash") << "CASH USD" << "CASH" << "" << "10.25" << int(shop::GlCash);
}

void tst_Returns::moneyBackInAnotherTenderIsShownAsPaid()
{
    QFETCH(QString, paidIn);
    QFETCH(QString, tender);
    QFETCH(QString, beside);
    QFETCH(QString, amount);
    QFETCH(int, book);
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(104, "10.25")}, [&](SaleState& s) {
        s.splitTenders.clear();
        if (paidIn == QLatin1String("RAND")) {
            s.tenderTranType = rt::Rand;
        } else {
            s.splitTenders = {SplitTender{QStringLiteral("CASH"), Rate(1), m("5.25"), shop::Cash},
                              SplitTender{QStringLiteral("USD"), Rate(2), m("10.00"), shop::Usd}};
            s.tendered = QStringLiteral("10.25");
        }
    });
    PtyPeer pty;
    QVERIFY(pty.isValid());
    e.screen.pole().setEnabled(true);
    e.screen.pole().setPortName(pty.slaveName());
    QCOMPARE(e.pick(sale, {{0, "1", "10.25"}}, tender), ReturnPicker::Build::Built);
    const Money paid = m(amount.toLatin1().constData());
    const QString onPole = beside.isEmpty() ? PoleDisplay::totalText(m("10.25")) : PoleDisplay::inTenderText(tender, paid);
    const SaleState& s = e.screen.state();
    QCOMPARE(s.totals.sumCaption, QStringLiteral(" Refund"));
    QCOMPARE(s.totals.sum, m("10.25"));
    QCOMPARE(s.totals.otherChange, beside);
    QVERIFY(pty.readAll().endsWith(QByteArray(1, 0x0C) + onPole.toLatin1()));

    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    const auto record = e.db().firstRow(QStringLiteral("SELECT Y.TENDERTYPE, T.TRANSTOTAL, T.AMOUNTTENDERED FROM TRANSACTIONTOTALS T "
                                                       "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TENDERTYPE WHERE T.TRANSNO = ?"),
                                        {t});
    QCOMPARE(record->value(0).toString(), tender);
    QCOMPARE(mv(record->value(1)), m("10.25"));
    QCOMPARE(mv(record->value(2)), paid);
    QCOMPARE(e.gl(t, book), -paid);
    // The screen keeps it after the save; the pole display was not told
    // anything else.
    QCOMPARE(s.totals.otherChange, beside);
    QCOMPARE(s.totals.sum, m("10.25"));
    QCOMPARE(pty.readAll(), QByteArray());
}

void tst_Returns::discountedSaleBasket()
{
    // A sale at 10 % discount: the basket's prices lose the discount, the
    // goods come back at the cost they left at, the return records no
    // discount of its own.
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(105, "50.00", "2")}, [](SaleState& s) {
        s.totals.discountPercent = m("10");
        s.totals.discount = m("10");
        s.tendered = QStringLiteral("90.00");
    });
    QCOMPARE(e.pick(sale, {{0, "2", "50.00"}}), ReturnPicker::Build::Built);
    const SaleState& s = e.screen.state();
    QCOMPARE(s.totals.sum, m("90"));
    QCOMPARE(s.totals.discount, m("10"));
    QCOMPARE(s.totals.discountPercentText, QStringLiteral("10"));
    const SaleLine& l = e.screen.basket().line(0);
    QCOMPARE(l.price, m("45"));
    QCOMPARE(l.exactTotal(), m("90"));
    QCOMPARE(l.priceExVat, m("39.13"));
    QCOMPARE(l.cost, m("30"));
    QCOMPARE(BasketModel::cellText(l, ColPrice), QStringLiteral("45.00"));
    QCOMPARE(BasketModel::cellText(l, ColLineTotal), QStringLiteral("90.00"));
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    const auto tt = e.db().firstRow(QStringLiteral("SELECT TRANSTOTAL, DISCOUNTFACTOR, DISCOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
    QCOMPARE(mv(tt->value(0)), m("90"));
    QCOMPARE(mv(tt->value(1)), Money());
    QCOMPARE(mv(tt->value(2)), Money());
    QCOMPARE(e.gl(t, shop::GlCash), m("-90"));
    // The slip shows the discount the prices carry and refunds the total.
    const QStringList slip = slipLines(r.slip);
    QVERIFY(slip.contains(QStringLiteral("Discount @ 10 %")));
    QVERIFY(slip.contains(QStringLiteral("Discount:                          10.00")));
    QVERIFY(slip.contains(QStringLiteral("Net Total:                         90.00")));
    QVERIFY(slip.contains(QStringLiteral("REFUND :                           90.00")));
}

// The return window, the sale screen, the slip and the tender record all
// give the one amount refunded: what was paid for the lines, their totals
// less their shares of the sale's discount (1.65 less 10 %, 0.17, is 1.48).
void tst_Returns::refundShownIsRefundPaid_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("refund");
    QTest::newRow("10 % off one item at 1.65") << "1.65" << "1" << "10" << "1.48";
    QTest::newRow("10 % off two items at 50.00") << "50.00" << "2" << "10" << "90.00";
    QTest::newRow("no discount") << "10.25" << "3" << "0" << "30.75";
}

void tst_Returns::refundShownIsRefundPaid()
{
    QFETCH(QString, price);
    QFETCH(QString, qty);
    QFETCH(QString, percent);
    QFETCH(QString, refund);
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(105, price.toLatin1().constData(), qty.toLatin1().constData())}, [&](SaleState& s) {
        s.totals.discountPercent = *Money::parse(percent);
        s.totals.discount = discountAmount(s.totals.sum, s.totals.discountPercent);
        s.tendered = QStringLiteral("200.00");
    });
    QCOMPARE(e.pick(sale, {{0, qty.toLatin1().constData(), price.toLatin1().constData()}}), ReturnPicker::Build::Built);
    const Money amount = *Money::parse(refund);
    QCOMPARE(e.pickerTotal, amount);
    const SaleState& s = e.screen.state();
    QCOMPARE(s.totals.sum, amount);
    QCOMPARE(s.totals.sumCaption, QStringLiteral(" Refund"));
    QVERIFY(!s.totals.discountShown);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const qint64 t = r.written->transNo;
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t})), amount);
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS WHERE TRANSNO = ?"), {t})), amount);
    const QStringList refundLine = slipLines(r.slip).filter(QStringLiteral("REFUND :"));
    QCOMPARE(refundLine.size(), 1);
    QVERIFY2(refundLine.first().endsWith(QLatin1Char(' ') + fmt::money(amount)), qPrintable(refundLine.first()));
    // Once the screen is cleared it totals a sale again.
    QCOMPARE(e.screen.state().totals.sumCaption, QStringLiteral(" Total"));
}

// A cash customer's sale of Product 101 at 5.59 and Product 102 at 2.64
// (8.23), paid wholly in loyalty points, or 5.00 in points beside money
// (3.23 in cash, or 6.46 dollars at 2), or in money alone, or put on an
// account or a lay-by; returned through the picker whole, line by line or
// in part. What was paid in points goes back as points, to the customer
// under the client id the sale's points row names; what was paid in money
// goes back in the money tender chosen (the picker offers no loyalty
// tender); the drawer opens only when money goes back; the screen's
// "Refund" and the slip's "Paid back" are that money, the slip's "Points
// back" the points. Each return takes back its share of what the sale
// earned (5 % of what was not paid in points: 0.16 of 3.23), not 5 % of
// what comes back. Points are shared out over the lines by what was paid
// for each (5.00: 3.40 and 1.60; 0.16: 0.11 and 0.05), so returns line by
// line add up to the whole. Returned whole, the customer's points and the
// cash books are as before the sale. An account's or a lay-by's return
// credits the account with the whole refund and gives no points back.
void tst_Returns::pointsGoBackAsPoints_data()
{
    QTest::addColumn<QString>("paidIn");        // points, points+cash, points+usd, cash, account, layby
    QTest::addColumn<QStringList>("returns");   // each return's picks, "row:quantity:price"
    QTest::addColumn<QStringList>("expected");  // each return's "refund points-back earned-taken-back"
    QTest::addColumn<bool>("whole");
    const QStringList whole{"0:1:5.59 1:1:2.64"};
    const QStringList byLine{"0:1:5.59", "0:1:2.64"};
    QTest::newRow("wholly in points, whole") << "points" << whole << QStringList{"8.23 8.23 0.00"} << true;
    QTest::newRow("wholly in points, line by line") << "points" << byLine << QStringList{"5.59 5.59 0.00", "2.64 2.64 0.00"} << true;
    QTest::newRow("wholly in points, one back at a lower price") << "points" << QStringList{"0:1:4.00"} << QStringList{"4.00 4.00 0.00"} << false;
    QTest::newRow("points and cash, whole") << "points+cash" << whole << QStringList{"8.23 5.00 0.16"} << true;
    QTest::newRow("points and cash, line by line") << "points+cash" << byLine << QStringList{"5.59 3.40 0.11", "2.64 1.60 0.05"} << true;
    QTest::newRow("points and cash, one back at half its price")
        << "points+cash" << QStringList{"1:1:1.32"} << QStringList{"1.32 0.80 0.02"} << false;
    QTest::newRow("points and dollars, whole, the dollars back") << "points+usd" << whole << QStringList{"8.23 5.00 0.16"} << true;
    QTest::newRow("points and dollars, line by line") << "points+usd" << byLine << QStringList{"5.59 3.40 0.11", "2.64 1.60 0.05"} << true;
    QTest::newRow("cash, whole") << "cash" << whole << QStringList{"8.23 0.00 0.41"} << true;
    QTest::newRow("cash, line by line") << "cash" << byLine << QStringList{"5.59 0.00 0.28", "2.64 0.00 0.13"} << true;
    QTest::newRow("account, whole") << "account" << whole << QStringList{"8.23 0.00 0.41"} << true;
    QTest::newRow("lay-by, line by line") << "layby" << byLine << QStringList{"5.59 0.00 0.28", "2.64 0.00 0.13"} << true;
}

void tst_Returns::pointsGoBackAsPoints()
{
    QFETCH(QString, paidIn);
    QFETCH(QStringList, returns);
    QFETCH(QStringList, expected);
    QFETCH(bool, whole);
    Env e;
    constexpr int kClient = 4;
    e.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (?, ?, 40, 0)"),
                   {kClient, int(rt::kCustomer)});
    const auto points = [&] {
        return mv(e.db().scalar(QStringLiteral("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ? AND CLIENTID = ?"),
                                {int(rt::kCustomer), kClient}));
    };
    const auto book = [&](int account) {
        return mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT) - SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"),
                                {account}));
    };
    const Money pointsBefore = points(), cashBefore = book(shop::GlCash), dollarsBefore = book(shop::GlUsd);
    const bool cash = paidIn != QLatin1String("account") && paidIn != QLatin1String("layby");
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "5.59"), shop::line(102, "2.64")}, [&](SaleState& s) {
        rt::claimPoints(s, rt::kCustomer, kClient, QString());
        if (paidIn == QLatin1String("points")) {
            s.loyaltyPointsClaimed = QStringLiteral("8.23");
            s.tenderTranType = rt::Points;
        } else if (paidIn.startsWith(QLatin1String("points+"))) {
            s.loyaltyPointsClaimed = QStringLiteral("5.00");
            s.tenderTranType = rt::Points;
            const bool usd = paidIn.endsWith(QLatin1String("usd"));
            s.splitTenders = {SplitTender{QStringLiteral("LOYALTY POINTS"), Rate(1), m("5.00"), rt::Points},
                              SplitTender{usd ? QStringLiteral("USD") : QStringLiteral("CASH"), Rate(usd ? 2 : 1), usd ? m("6.46") : m("3.23"),
                                          usd ? int(shop::Usd) : int(shop::Cash)}};
        } else if (paidIn == QLatin1String("account")) {
            shop::makeAccountSale(s);
        } else if (paidIn == QLatin1String("layby")) {
            s.party.laybyAccountId = QString::number(rt::kLayby);
            s.tendered = QStringLiteral("0");
        }
    });
    QVERIFY(points() != pointsBefore);
    for (int i = 0; i < returns.size(); ++i) {
        const QStringList picked = returns.at(i).split(QLatin1Char(' '));
        QList<QByteArray> texts;
        for (const QString& pick : picked) texts << pick.section(QLatin1Char(':'), 1, 1).toLatin1() << pick.section(QLatin1Char(':'), 2, 2).toLatin1();
        QList<Env::Pick> picks;
        for (int k = 0; k < picked.size(); ++k)
            picks << Env::Pick{picked[k].section(QLatin1Char(':'), 0, 0).toInt(), texts[2 * k].constData(), texts[2 * k + 1].constData()};
        // The picker offers the tenders of money the sale was paid in.
        ReturnPicker picker(e.db());
        QCOMPARE(picker.lookUp(QString::number(sale)), ReturnPicker::LookUp::Loaded);
        QVERIFY2(!picker.tenders.contains(QStringLiteral("LOYALTY POINTS")), qPrintable(picker.tenders.join(QLatin1Char(','))));
        QCOMPARE(e.pick(sale, picks), ReturnPicker::Build::Built);
        if (paidIn == QLatin1String("layby")) e.screen.state().party.laybyAccountId = QString::number(rt::kLayby);
        const QStringList figures = expected.at(i).split(QLatin1Char(' '));
        const Money refund = m(figures[0].toLatin1().constData()), back = m(figures[1].toLatin1().constData()),
                    earned = m(figures[2].toLatin1().constData());
        const Money money = refund - back;
        // The screen: the money handed back, or the account's credit.
        QCOMPARE(e.screen.state().totals.sum, cash ? money : refund);
        const int kicks = e.drawerKicks;
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Saved);
        const qint64 t = r.written->transNo;
        const QString at = QStringLiteral("return %1").arg(i + 1);
        QCOMPARE(r.written->refundTotal, refund);
        QCOMPARE(r.written->pointsBack, back);
        QCOMPARE(e.drawerKicks > kicks, cash && money > Money());
        // The tender records: the points in the loyalty tender, the money in
        // the tender chosen (dollars at 2).
        QMap<int, Money> records;
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t});
        while (q.next()) records[q.value(0).toInt()] += mv(q.value(1));
        q.finish();
        QMap<int, Money> tenders;
        if (!cash) tenders[paidIn == QLatin1String("account") ? int(rt::AccountReturn) : int(rt::LaybyReturn)] = refund;
        if (cash && back > Money()) tenders[rt::Points] = back;
        if (cash && money > Money()) tenders[paidIn == QLatin1String("points+usd") ? int(shop::Usd) : int(shop::Cash)] = money;
        QVERIFY2(records == tenders, qPrintable(at));
        // The customer's points row: what goes back, what is taken back.
        const auto row = e.db().firstRow(QStringLiteral("SELECT CUSTOMERID, CLIENTID, POINTSEARNED, POINTSUSED FROM CUSTOMERLOYALTYPOINTS "
                                                        "WHERE TRANSNO = ?"),
                                         {t});
        QVERIFY2(row, qPrintable(at));
        QCOMPARE(row->value(0).toInt(), int(rt::kCustomer));
        QCOMPARE(row->value(1).toInt(), kClient);
        QCOMPARE(mv(row->value(2)), back);
        QCOMPARE(mv(row->value(3)), earned);
        // The slip says how the refund goes back.
        if (cash) {
            const QStringList slip = slipLines(r.slip);
            QVERIFY2(slip.contains(QStringLiteral("REFUND :") + documents::slip::right(fmt::money(refund), 32)), qPrintable(slip.join('\n')));
            QCOMPARE(slip.contains(QStringLiteral("Points back:") + documents::slip::right(fmt::money(back), 28)), back > Money());
            if (back > Money())
                QVERIFY2(slip.contains(QStringLiteral("Paid back:") + documents::slip::right(fmt::money(money), 30)), qPrintable(slip.join('\n')));
        }
    }
    if (whole) {
        QCOMPARE(points(), pointsBefore);
        QCOMPARE(book(shop::GlCash), cashBefore);
        QCOMPARE(book(shop::GlUsd), dollarsBefore);
    }
}

// A sale paid partly or wholly in loyalty points that has no points row
// behind it (an earlier version saved it so when the customer was taken off
// the sale after the claim): nobody gave the points up, so what the loyalty
// tender took goes back as neither money nor points. Only what was paid in
// money is paid back, out of the drawer and the cash book; no points row is
// written for anyone.
void tst_Returns::aSaleWithoutItsPointsRowPaysNoMoneyForThem_data()
{
    QTest::addColumn<QString>("paidIn");
    QTest::addColumn<QString>("money");  // paid back in cash
    QTest::newRow("wholly in points") << "points" << "0.00";
    QTest::newRow("points and cash") << "points+cash" << "3.23";
}

void tst_Returns::aSaleWithoutItsPointsRowPaysNoMoneyForThem()
{
    QFETCH(QString, paidIn);
    QFETCH(QString, money);
    Env e;
    e.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (4, ?, 40, 0)"),
                   {int(rt::kCustomer)});
    const bool cash = paidIn == QLatin1String("points+cash");
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "5.59"), shop::line(102, "2.64")}, [&](SaleState& s) {
        rt::claimPoints(s, rt::kCustomer, 4, cash ? QStringLiteral("5.00") : QStringLiteral("8.23"));
        s.tenderTranType = rt::Points;
        if (cash)
            s.splitTenders = {SplitTender{QStringLiteral("LOYALTY POINTS"), Rate(1), m("5.00"), rt::Points},
                              SplitTender{QStringLiteral("CASH"), Rate(1), m("3.23"), shop::Cash}};
    });
    e.db().execute(QStringLiteral("DELETE FROM CUSTOMERLOYALTYPOINTS WHERE TRANSNO = ?"), {sale});
    const int pointRows = e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS")).toInt();
    const Money cashBefore = mv(e.db().scalar(
        QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT) - SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {int(shop::GlCash)}));
    QCOMPARE(e.pick(sale, {{0, "1", "5.59"}, {1, "1", "2.64"}}), ReturnPicker::Build::Built);
    // The screen shows the money paid back alone.
    QCOMPARE(e.screen.state().totals.sum, m(qPrintable(money)));
    const int kicks = e.drawerKicks;
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QCOMPARE(r.written->refundTotal, m("8.23"));
    QCOMPARE(r.written->paidBack(), m(qPrintable(money)));
    QCOMPARE(e.drawerKicks > kicks, cash);
    // The cash book gives back the cash the sale took in, no more.
    QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT COALESCE(SUM(DR_AMOUNT) - SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"),
                              {int(shop::GlCash)})),
             cashBefore - m(qPrintable(money)));
    QCOMPARE(e.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMERLOYALTYPOINTS")).toInt(), pointRows);
}

void tst_Returns::scriptLines()
{
    // Whole-script mode: the line stands for the script; every dispensed
    // line goes back to its own stock line and the script is deleted.
    {
        Env e;
        e.db().execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY) VALUES (108, 30, 1, 50)"));
        int lineNo = 0;
        for (auto [code, qty, pack, flag] : {std::tuple{107, 10, 1, "D"}, {108, 30, 30, "D"}, {109, 5, 1, "P"}})
            e.db().execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, QUANTITY, PACKSIZE, WAREHOUSEID, "
                                          "SELLINGPRICE, DISP_FLAG) VALUES (900, ?, ?, ?, ?, 1, 10, ?)"),
                           {++lineNo, code, qty, pack, QString::fromLatin1(flag)});
        SaleLine l = shop::line(107, "40.00", "10");
        l.scriptNo = 900;
        const qint64 sale = rt::sell(e.db(), {l});
        QCOMPARE(e.pick(sale, {{0, "1", "40.00"}}), ReturnPicker::Build::Built);
        QCOMPARE(e.screen.basket().line(0).quantity, m("10"));  // a script line comes back whole
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Saved);
        const auto row = e.db().firstRow(QStringLiteral("SELECT ORIGINALQTY, QTYLEFT, ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSNO = ?"), {r.written->transNo});
        QCOMPARE(mv(row->value(0)), Money());
        QCOMPARE(mv(row->value(1)), Money());
        QCOMPARE(mv(row->value(2)), m("400"));
        QCOMPARE(e.stock(107), m("100010"));  // the sale took none: a script line moves no stock at the sale
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 108 AND PACKSIZE = 30"))), m("80"));
        QCOMPARE(e.stock(109), m("100000"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SCRIPT WHERE SCRIPTNO = 900 AND DELETED = 1 AND DEL_REASON = 'Sales Return'")), 3);
    }
    // Detailed mode: the script's line of that product and quantity is
    // deleted (not one whose quantity equals the pack size).
    {
        Env e;
        e.db().execute(QStringLiteral("UPDATE SETUP SET DETAILEDSCRIPTPROD = 1"));
        for (int qty : {12, 1})
            e.db().execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, PRODUCTCODE, QUANTITY, PACKSIZE, WAREHOUSEID, "
                                          "SELLINGPRICE, DISP_FLAG) VALUES (901, ?, 110, ?, 1, 1, 10, 'D')"),
                           {qty == 12 ? 1 : 2, qty});
        SaleLine l = shop::line(110, "5.00", "12");
        l.scriptNo = 901;
        const qint64 sale = rt::sell(e.db(), {l});
        QCOMPARE(e.pick(sale, {{0, "12", "5.00"}}), ReturnPicker::Build::Built);
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Saved);
        QCOMPARE(mv(e.db().scalar(QStringLiteral("SELECT QUANTITY FROM SCRIPT WHERE SCRIPTNO = 901 AND DELETED = 1"))), m("12"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SCRIPT WHERE SCRIPTNO = 901 AND DELETED = 0")), 1);
        QCOMPARE(e.stock(110), m("100012"));
    }
}

void tst_Returns::lineReturnedOnceOnly()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00"), shop::line(101, "10.00")});
    // A basket built from the sale, kept aside as a second till would hold it.
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    const SaleLine stale = e.screen.basket().line(0);
    QCOMPARE(e.process().outcome, ReturnOutcome::Saved);
    // The same product at the same price on the sale's other line is not taken.
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND RETURNID <> 0"), {sale}), 1);
    // The picker offers only the other line now.
    {
        ReturnPicker p(e.db());
        QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::Loaded);
        QCOMPARE(p.lines().size(), 1);
        QCOMPARE(p.lines().first().lineNo, 2);
    }
    // The stale basket is refused whole, nothing written.
    const QList<qint64> before = e.footprint();
    e.messages().clear();
    e.pick(sale, {{0, "1", "10.00"}});  // puts the header of the sale back on the screen
    e.screen.basket().clear();
    e.screen.basket().append(stale);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Refused);
    QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Line 1 (101 Product 101) of sale %1 has already been returned. The return has not "
                                                              "been saved.").arg(sale)});
    QCOMPARE(e.footprint(), before);
    QCOMPARE(e.screen.lineCount(), 1);  // the basket stays
    // Returning the second line still works.
    e.screen.voidSale();
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    QCOMPARE(e.process().outcome, ReturnOutcome::Saved);
    ReturnPicker p(e.db());
    QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::NotFound);
}

// At the central branch (3 here), branch 7's account sale of the central's
// cash sale's number (its file brought it under its own number: both ends
// number from 1) holds a line of the same line number and product and a
// second line of 15.00 on A100. F10's picker offers the central's line
// alone, in the cash sale's tender, with no account; the return marks the
// central's line alone; the branch's lines stay as they arrived (never
// offered, never refunded in cash). A basket naming the branch's line is
// refused whole.
void tst_Returns::aBranchsSaleOfTheSameNumberIsNoneOfIt()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00")});
    const QString branchLine = QStringLiteral("INSERT INTO TRANSACTIONS (BRANCHNO, TRANSNO, TRANSLINENO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, "
                                              "QUANTITY, SELLINGPRICE, LINETOTAL, TRANTYPE, TENDER_TYPE, ACCOUNTID, USERID, TIMETRANS) "
                                              "VALUES ('7', ?, ?, ?, 1, 1, 1, ?, ?, ?, ?, ?, 4, ?)");
    for (const auto& [lineNo, code, price] : {std::tuple{1, 101, "10"}, {2, 102, "15"}})
        e.db().execute(branchLine, {sale, lineNo, code, price, price, int(shop::AccountSale), int(shop::AccountSale), shop::kDebtorId,
                                    rt::kShopDay});
    const auto branchReturned = [&] {
        return e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE BRANCHNO = '7' AND RETURNID <> 0"));
    };
    {
        ReturnPicker p(e.db());
        QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::Loaded);
        QCOMPARE(p.lines().size(), 1);
        QCOMPARE(p.lines().first().productCode, QStringLiteral("101"));
        QCOMPARE(p.header().accountNo, QString());
        QCOMPARE(p.tenders.value(0), QStringLiteral("CASH"));
    }
    // A basket naming the branch's second line: refused, nothing written.
    const QList<qint64> before = e.footprint();
    try {
        writeReturn(e.db(), rt::cashJob(sale, {rt::returnOfLine(shop::line(102, "15.00"), 2)}));
        QFAIL("the return was written");
    } catch (const ReturnRefused& r) {
        QCOMPARE(r.text, QStringLiteral("Line 1 (102 Product 102) of sale %1 has already been returned. The return has not been saved.")
                             .arg(sale));
    }
    QCOMPARE(e.footprint(), before);
    // The central's line, returned.
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND BRANCHNO <> '7' AND RETURNID <> 0"), {sale}), 1);
    QCOMPARE(branchReturned(), 0);
    ReturnPicker p(e.db());
    QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::NotFound);
}

void tst_Returns::twoTillsReturnOneLine()
{
    if (!test::onPostgres()) QSKIP("Two tills at once are a branch server's case (PostgreSQL)");
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "4")});
    const QList<qint64> before = e.footprint();
    const Money startStock = e.stock(101);
    // The two tills serve both rounds, each on its one session.
    std::vector<std::unique_ptr<test::JobHelper>> tills;
    for (int till = 1; till <= 2; ++till)
        tills.push_back(test::startTillJobs(*e.env, QStringLiteral("returnAsAnotherTill"), {{QStringLiteral("QM_RETURN_TILL"), QString::number(till)}}));
    for (int round = 0; round < 2; ++round) {
        // Round 0: another session holds the sale line until both tills wait
        // on it; round 1: the tills run free.
        std::unique_ptr<test::LockHolder> holder;
        if (round == 0) {
            holder = std::make_unique<test::LockHolder>(*e.env);
            holder->db->exec(QStringLiteral("SELECT RETURNID FROM TRANSACTIONS WHERE TRANSNO = ? FOR UPDATE"), {sale});
        } else {
            e.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET RETURNID = 0 WHERE TRANSNO = ?"), {sale});
        }
        test::sendRound(tills, {{QString::number(sale)}, {QString::number(sale)}}, round);
        if (holder) {
            QVERIFY(test::waitForLockWaiters(e.db(), 2));
            holder->release();
        }
        int saved = 0, refused = 0;
        for (auto& till : tills) {
            const test::JobHelper::Done done = till->finish(60000);
            QVERIFY2(done.code == 0, qPrintable(done.output));
            saved += done.output.contains(QLatin1String("RETURN SAVED"));
            refused += done.output.contains(QLatin1String("RETURN REFUSED"));
        }
        QCOMPARE(saved, 1);
        QCOMPARE(refused, 1);
        // One return's stock and one return row; the counters moved once.
        QCOMPARE(e.stock(101), startStock + m(round == 0 ? "4" : "8"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO <> ?"), {sale}), round + 1);
        QCOMPARE(Counters::peek(e.db(), QStringLiteral("NEXTSALESRETURNNO")), before.at(6) + round + 1);
    }
}

void tst_Returns::returnAsAnotherTill()
{
    // Runs only as the helper process of twoTillsReturnOneLine: a till that
    // returns the whole first line of each sale it is sent.
    const QString till = qEnvironmentVariable("QM_RETURN_TILL");
    if (till.isEmpty()) QSKIP("helper only");
    auto db = DbConnection::open(DbSettings::load());
    shop::tillGlobals(till.toInt());
    test::serveJobs([&](const QStringList& job) {
        SaleLine l = shop::line(101, "10.00", "4");
        l.returnOfLine = 1;
        try {
            writeReturn(*db, rt::cashJob(job.value(0).toLongLong(), {l}));
            printf("RETURN SAVED\n");
        } catch (const ReturnRefused& r) {
            printf("RETURN REFUSED %s\n", qPrintable(r.text));
        }
        return 0;
    });
}

void tst_Returns::stopsBeforeWriting_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("linesLeft");  // basket lines on the screen afterwards
    QTest::newRow("no return type") << "noReturnType" << "Transaction type not found" << 1;
    QTest::newRow("authoriser is the operator") << "sameUser"
                                                << "The person authorizing the return may not be the same as the till operator" << 1;
    QTest::newRow("authorisation cancelled") << "cancelled" << "Invalid authorization credentials" << 0;
    QTest::newRow("account that is no longer there") << "badAccount" << "This is not a valid account" << 1;
    QTest::newRow("lay-by account that is not there") << "badLayby" << "This is not a valid layby account" << 1;
    QTest::newRow("refund tender not a till tender: skipped, screen cleared") << "foreignTender" << "" << 0;
    QTest::newRow("stock line gone: whole return undone") << "noStockLine"
                                                          << "Line 1 (101 Product 101, pack size 1) has no stock line in warehouse 1. The "
                                                             "return has not been saved."
                                                          << 1;
    QTest::newRow("no counters row: whole return undone") << "noControls" << "" << 1;
    // Only units a line sold come back (the picker lets no more through).
    QTest::newRow("more units than the line sold") << "tooMany"
                                                   << "Line 1 (101 Product 101) cannot return 3 of the 2 units sold. The return has not "
                                                      "been saved."
                                                   << 1;
    // A reason its column cannot keep as typed: refused, naming the field.
    QTest::newRow("a NUL in the reason") << "nulReason"
                                         << "Return reason holds a control character (such as a NUL or a line break) that cannot be "
                                            "stored. Type it again without it"
                                         << 1;
    QTest::newRow("a reason past its column") << "longReason" << "Return reason is too long: at most 255 characters (256 typed)" << 1;
}

void tst_Returns::stopsBeforeWriting()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(int, linesLeft);
    Env e;
    const bool account = setup == QLatin1String("badAccount");
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "2")}, [&](SaleState& s) {
        if (account) shop::makeAccountSale(s);
    });
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    SaleState& s = e.screen.state();
    if (setup == QLatin1String("noReturnType")) e.db().execute(QStringLiteral("DELETE FROM TRANTYPE WHERE TRANTYPE = ?"), {int(rt::PosReturn)});
    if (setup == QLatin1String("sameUser"))
        e.ui.answer = [] {
            nameAuthoriser(2, 0);  // as the dialog leaves it for the session
            return AuthoriserAnswer{2, 1, true, true, false};
        };
    if (setup == QLatin1String("cancelled")) e.ui.answer = [] { return AuthoriserAnswer{}; };
    if (setup == QLatin1String("badAccount")) e.db().execute(QStringLiteral("UPDATE DEBTORS SET ACCOUNTNO = 'Z9' WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    if (setup == QLatin1String("badLayby")) s.party.laybyAccountId = QStringLiteral("99");
    if (setup == QLatin1String("foreignTender")) s.reprintTenderId = rt::AccountReturn + 100;
    if (setup == QLatin1String("noStockLine")) e.db().execute(QStringLiteral("DELETE FROM STOCKMAST WHERE PRODUCTCODE = 101"));
    if (setup == QLatin1String("noControls")) e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
    if (setup == QLatin1String("tooMany")) {
        SaleLine more = e.screen.basket().line(0);
        more.quantity = Quantity(3);
        e.screen.basket().clear();
        e.screen.basket().append(more);
    }
    if (setup == QLatin1String("nulReason")) s.returnReason = QStringLiteral("Bro") + QChar(0) + QStringLiteral("ken");
    if (setup == QLatin1String("longReason")) s.returnReason = QString(256, QLatin1Char('r'));
    const QList<qint64> before = e.footprint();
    e.messages().clear();
    const ReturnResult r = e.process();
    QVERIFY(r.outcome != ReturnOutcome::Saved);
    if (!message.isEmpty()) QCOMPARE(e.messages().texts(), QStringList{message});
    if (setup == QLatin1String("noControls")) QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Application Error")});
    QCOMPARE(e.footprint(), before);
    QCOMPARE(e.screen.lineCount(), linesLeft);
    QCOMPARE(e.drawerKicks + e.rawJobs, 0);
    if (setup == QLatin1String("sameUser")) QCOMPARE(givenWithoutAsking().by, 0);
}

// The account of a return on account deleted after it was looked up: the
// write refuses it with nothing written and makes it no balance row.
void tst_Returns::anAccountGoneByTheWriteIsRefused()
{
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "2")}, [](SaleState& s) { shop::makeAccountSale(s); });
    e.db().execute(QStringLiteral("DELETE FROM DEBTOR_BALS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    e.db().execute(QStringLiteral("DELETE FROM DEBTORS WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    const ReturnJob job = rt::accountJob(sale, {rt::returnOfLine(shop::line(101, "10.00"), 1)}, shop::kDebtorId, QStringLiteral("A100"));
    const QList<qint64> before = e.footprint();
    try {
        writeReturn(e.db(), job);
        QFAIL("written");
    } catch (const ReturnRefused& r) {
        QCOMPARE(r.text, QStringLiteral("Account not found"));
    }
    QCOMPARE(e.footprint(), before);
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM DEBTOR_BALS WHERE ACCOUNTID = 5")), 0);
}

// A return of a sale on account, built in the picker on a product made
// here and an account opened here (A100), while Process File moves the
// product or the account aside for the central branch's record of its code
// (the sale's rows follow it). The product: the return is refused in words
// with nothing written, and the sale looked up again takes the goods back to
// the product under its new code, never to the product that arrived. The
// account: the return finds A100 by its number and credits it under its new
// id; a return written on the old id is refused in words, nothing written.
void tst_Returns::aReturnOpenWhileProcessFileMovesItsRecord_data()
{
    QTest::addColumn<bool>("product");  // else the account
    QTest::newRow("the product") << true;
    QTest::newRow("the account") << false;
}

void tst_Returns::aReturnOpenWhileProcessFileMovesItsRecord()
{
    QFETCH(bool, product);
    Env e;
    DbConnection& db = e.db();
    db.execute(QStringLiteral("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '3-made-here' WHERE PRODUCTCODE = 101"));
    db.execute(QStringLiteral("UPDATE DEBTORS SET MADEHERE = 1, OWNKEY = '3-till' WHERE ACCOUNTID = ?"), {shop::kDebtorId});
    const qint64 sale = rt::sell(db, {shop::line(101, "10.00", "2")}, [](SaleState& s) { shop::makeAccountSale(s); });
    const QString stock101 = QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ?");
    const Money sold = mv(db.scalar(stock101, {101}));
    QCOMPARE(e.pick(sale, {{0, "2", "10.00"}}), ReturnPicker::Build::Built);

    int movedTo = 0;
    if (product) {
        movedTo = test::centralProductTakesCode(db, 101, 1);
    } else {
        // The central branch's account of id 5 (C100) arrives: A100 moves to a
        // free id, its balance and the sale with it.
        Transaction tx(db);
        const auto moved = catalogue::OwnRecords::moveAside(db, catalogue::OwnRecordKind::Account, shop::kDebtorId, shop::kDebtorId);
        QVERIFY(moved);
        movedTo = moved->newCode;
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, SURNAME, DEFAULTTENDERTYPE) VALUES (?, 'C100', 'Central', ?)"),
                   {shop::kDebtorId, int(shop::AccountSale)});
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE) VALUES (?, 0, 0)"), {shop::kDebtorId});
        tx.commit();
    }
    QVERIFY(movedTo != 0 && movedTo != 101 && movedTo != shop::kDebtorId);
    const auto balanceOf = [&](const char* accountNo) {
        return mv(db.scalar(QStringLiteral("SELECT B.CURRENT_BALANCE FROM DEBTOR_BALS B INNER JOIN DEBTORS D ON D.ACCOUNTID = B.ACCOUNTID "
                                           "WHERE D.ACCOUNTNO = ?"),
                            {QString::fromLatin1(accountNo)}));
    };
    const auto rows = [&](const QString& sql, const QVariantList& binds = {}) {
        QStringList out;
        QSqlQuery q = db.exec(sql, binds);
        while (q.next()) out << q.value(0).toString() + QLatin1Char('|') + fmt::plain(mv(q.value(1)));
        return out;
    };
    const Money owed = balanceOf("A100");
    const QString arrivedStock = QStringLiteral("SELECT PACKSIZE, QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = 101 ORDER BY PACKSIZE, WAREHOUSEID");
    const QStringList arrived = rows(arrivedStock);
    const QList<qint64> before = e.footprint();
    e.messages().clear();

    if (product) {
        const ReturnResult r = e.process();
        QCOMPARE(r.outcome, ReturnOutcome::Refused);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Product 101 was given a new number by Process File: choose it again")});
        QCOMPARE(e.footprint(), before);
        QCOMPARE(balanceOf("A100"), owed);
        // The sale looked up again names the product by its new code.
        e.screen.voidSale();
        QCOMPARE(e.pick(sale, {{0, "2", "10.00"}}), ReturnPicker::Build::Built);
        QCOMPARE(e.screen.basket().line(0).productCode, movedTo);
    } else {
        // Written on the id the account had, it is refused.
        const QList<SaleLine> lines{e.screen.basket().line(0)};
        try {
            writeReturn(db, rt::accountJob(sale, lines, shop::kDebtorId, QStringLiteral("A100")));
            QFAIL("the return was written to the account's old id");
        } catch (const ReturnRefused& r) {
            QCOMPARE(r.text, QStringLiteral("Account A100 was given a new number by Process File: choose it again"));
        }
        QCOMPARE(e.footprint(), before);
        QCOMPARE(balanceOf("A100"), owed);
        QCOMPARE(balanceOf("C100"), Money());
    }
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    // A100 is credited, under its id now; the account that arrived is not.
    QCOMPARE(rows(QStringLiteral("SELECT DISTINCT ACCOUNTID, 0 FROM TRANSACTIONS WHERE TRANSNO = ?"), {r.written->transNo}),
             QStringList{QStringLiteral("%1|0").arg(product ? shop::kDebtorId : movedTo)});
    QCOMPARE(balanceOf("A100"), owed - m("20"));
    if (!product) QCOMPARE(balanceOf("C100"), Money());
    // The goods are back on the product sold, under its code now; the
    // product that arrived has what it had.
    const int code = product ? movedTo : 101;
    QCOMPARE(rows(QStringLiteral("SELECT DISTINCT PRODUCTCODE, 0 FROM TRANSACTIONS WHERE TRANSNO = ?"), {r.written->transNo}),
             QStringList{QStringLiteral("%1|0").arg(code)});
    QCOMPARE(mv(db.scalar(stock101, {code})), sold + m("2"));
    if (product) QCOMPARE(rows(arrivedStock), arrived);
}

void tst_Returns::pickerLookUp()
{
    Env e;
    const qint64 cash = rt::sell(e.db(), {shop::line(101, "10.00"), shop::line(102, "12.00", "2")}, [](SaleState& s) {
        s.party.customerId = rt::kCustomer;
    });
    e.db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, TRANSTOTAL) VALUES (?, ?, 0)"), {cash, int(shop::Usd)});
    const qint64 account = rt::sell(e.db(), {shop::line(103, "10.00")}, [](SaleState& s) { shop::makeAccountSale(s); });
    ReturnPicker p(e.db());

    // Text that is not a number: nothing happens.
    QCOMPARE(p.lookUp(QStringLiteral("12a")), ReturnPicker::LookUp::NotNumeric);
    // A cash sale of a customer paid in two tenders.
    QCOMPARE(p.lookUp(QString::number(cash)), ReturnPicker::LookUp::Loaded);
    QCOMPARE(p.lines().size(), 2);
    QCOMPARE(p.lines().at(1).productName, QStringLiteral("Product 102"));
    QCOMPARE(p.lines().at(1).quantitySold, m("2"));
    QCOMPARE(p.header().transDate, QStringLiteral("15/06/2026"));
    QCOMPARE(p.header().tillOperator, QStringLiteral("Till Operator"));
    QCOMPARE(p.header().customerId, int(rt::kCustomer));
    QCOMPARE(p.header().debtorName, QStringLiteral("Rita Ncube"));
    QCOMPARE(p.header().address, QStringLiteral("2 Oak Ave, Southend, Port Elwin"));
    QCOMPARE(p.header().vatRegNo, QStringLiteral("V77"));
    QCOMPARE(p.tenders, (QStringList{QStringLiteral("CASH"), QStringLiteral("USD")}));
    QCOMPARE(p.tenderIndex, 0);
    QVERIFY(p.tenderEnabled);
    p.tenderIndex = 1;
    p.resolveTender();
    QCOMPARE(p.tenderTypeId, int(shop::Usd));
    QCOMPARE(p.tenderExchange, Rate(2));
    // An account sale: only the debtor's default tender.
    QCOMPARE(p.lookUp(QString::number(account)), ReturnPicker::LookUp::Loaded);
    QCOMPARE(p.tenders, QStringList{QStringLiteral("ACCOUNT")});
    QCOMPARE(p.header().accountNo, QStringLiteral("A100"));
    QCOMPARE(p.header().debtorName, QStringLiteral("Ann Moyo"));
    QCOMPARE(p.header().customerId, 0);
    // A number no sale has: the message, the header emptied.
    e.messages().clear();
    QCOMPARE(p.lookUp(QStringLiteral("99999")), ReturnPicker::LookUp::NotFound);
    QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Transaction Not found. It way have been returned previously")});
    QVERIFY(p.lines().isEmpty());
    QVERIFY(p.header().accountNo.isEmpty());
    QVERIFY(p.transNoText.isEmpty());
    // A product whose shelf is in an open bin of the running stock-take is held back.
    e.db().execute(QStringLiteral("UPDATE PRODUCTS SET LOCATIONID = 4 WHERE PRODUCTCODE = 101"));
    stock::Preparation prep;
    prep.stocktakeId = 6;
    prep.newStocktake = true;
    prep.bins = {4};
    prep.today = QDate(2026, 3, 10);
    QCOMPARE(stock::prepareStocktake(e.db(), prep).opened, QList<int>{4});
    // The tills hold the stocktake the preparation set running from the next sale screen.
    refreshBranchSettings(e.db());
    QCOMPARE(p.lookUp(QString::number(cash)), ReturnPicker::LookUp::Loaded);
    QCOMPARE(p.lines().size(), 1);
    QCOMPARE(p.lines().first().productCode, QStringLiteral("102"));
    // A document that is not a sale is not offered.
    e.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET TRANTYPE = ? WHERE TRANSNO = ?"), {int(rt::PosReturn), account});
    QCOMPARE(p.lookUp(QString::number(account)), ReturnPicker::LookUp::NotFound);
}

void tst_Returns::pickerLineEditor_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("returned");  // quantity of the line afterwards
    QTest::addColumn<QString>("atPrice");
    QTest::addColumn<QString>("total");
    QTest::newRow("accepted") << "2" << "8.50" << "" << "2" << "8.5" << "17";
    QTest::newRow("more than sold falls back to the sold quantity") << "5" << "10.00"
                                                                    << "Invalid quantity. Quantity must not be greater than quantity originally sold"
                                                                    << "3" << "10" << "30";
    QTest::newRow("not numeric quantity") << "x" << "10.00" << "Invalid quantity. Quantity must be numeric" << "3" << "10" << "30";
    QTest::newRow("a scanned code is past the till's limit") << "2000000001920" << "10.00" << "Qty must not be above 99,999" << "3"
                                                             << "10" << "30";
    QTest::newRow("a number past any quantity") << "99999999999999999999" << "10.00" << "Qty must not be above 99,999" << "3" << "10"
                                                << "30";
    QTest::newRow("negative quantity") << "-1" << "10.00" << "Invalid quantity. Quantity must be greater than zero" << "0" << "10" << "0";
    QTest::newRow("price above the sold price") << "1" << "11.00" << "Invalid price. Price must not be greater than original price" << "1"
                                                << "10" << "10";
    QTest::newRow("price 0") << "1" << "0" << "Invalid price. Price must be greater than zero" << "1" << "10" << "10";
    QTest::newRow("price not numeric") << "1" << "abc" << "Invalid price. Price must be numeric" << "1" << "10" << "10";
    QTest::newRow("grouped price") << "3" << "1,000.00" << "Invalid price. Price must not be greater than original price" << "3" << "10"
                                   << "30";
}

void tst_Returns::pickerLineEditor()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, returned);
    QFETCH(QString, atPrice);
    QFETCH(QString, total);
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "3")});
    ReturnPicker p(e.db());
    QCOMPARE(p.lookUp(QString::number(sale)), ReturnPicker::LookUp::Loaded);
    const auto ed = p.editLine(0);
    QVERIFY(ed);
    QCOMPARE(ed->quantityText, QStringLiteral("0.00"));
    QCOMPARE(ed->priceText, QStringLiteral("10.00"));
    QVERIFY(!ed->quantityLocked);
    e.messages().clear();
    const QString checked = p.checkReturnQuantity(qty);
    p.acceptLine(checked, price);
    QCOMPARE(e.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(p.lines().first().returnQuantity, *Quantity::parse(returned));
    QCOMPARE(p.lines().first().returnPrice, *Money::parse(atPrice));
    QCOMPARE(p.total(), *Money::parse(total));
    // Opening the line again takes its amount out; Esc leaves it out at 0.
    p.editLine(0);
    QCOMPARE(p.total(), Money());
    p.dropEditedLine();
    QCOMPARE(p.lines().first().returnQuantity, Quantity());
    QCOMPARE(p.total(), Money());
}

void tst_Returns::overflowRetryOrCancel_data()
{
    QTest::addColumn<int>("retries");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Retry twice, then Cancel") << 2;
}

void tst_Returns::overflowRetryOrCancel()
{
    // A sale line whose cost is beyond the amounts' range overflows inside
    // the return's transaction: the box offers Retry and Cancel without an
    // icon; Retry writes the return again from the start (and meets the
    // same overflow), Cancel ends it with nothing written, counters included.
    QFETCH(int, retries);
    Env e;
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00", "2")});
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    e.db().execute(QStringLiteral("UPDATE TRANSACTIONS SET COSTPRICE = 500000000000000 WHERE TRANSNO = ?"), {sale});
    const QList<qint64> before = e.footprint();
    e.messages().clear();
    for (int i = 0; i < retries; ++i) e.messages().answer(MsgAnswer::Retry);
    e.messages().answer(MsgAnswer::Cancel);
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Stopped);
    QCOMPARE(e.messages().boxes.size(), retries + 1);
    for (const Message& box : e.messages().boxes) {
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.text, QStringLiteral("6 Overflow"));
        QCOMPARE(box.icon, MsgIcon::None);
        QCOMPARE(box.buttons, MsgButtons::RetryCancel);
    }
    QCOMPARE(e.footprint(), before);
}

void tst_Returns::fiscalDevice()
{
    // With the fiscal device in use the return is registered after it is
    // saved: its request says SALESRETURN, the previous document's numbers
    // are gone before the wait, and the device's answer lands on its tender
    // record.
    Env e;
    g().IsRevMax = true;
    g().RevMaxLoopOnce = false;
    g().RevMaxFilePath = e.env->folder();
    SaleState& s = e.screen.state();
    QStringList seen;
    qint64 returnNo = 0;  // the number the return takes
    fiscal::setAnswerWaiter([&](const fiscal::DeviceSettings& settings, const fiscal::DeviceBoxes& before) {
        QFile request(fiscal::exchangePath(settings, fiscal::files::Request));
        if (request.open(QIODevice::ReadOnly)) seen << QString::fromLatin1(request.readAll()).split(QStringLiteral("\r\n")).value(0);
        seen << before.deviceId + QLatin1Char('|') + before.revmax;
        // Registered after the commit: the return is already there.
        seen << QString::number(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {returnNo}));
        fiscal::DeviceBoxes b = before;
        b.revmax = QString(250, QLatin1Char('m'));
        b.deviceId = QStringLiteral("77");
        b.fiscalDay = QStringLiteral("12");
        b.invoiceNo = QStringLiteral("INV'9");
        b.receiptNo = QStringLiteral("R1");
        return b;
    });
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00")});
    returnNo = Counters::peek(e.db(), QStringLiteral("NEXTTRANSACTIONNO"));
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    s.revMaxDeviceId = QStringLiteral("66");  // the previous document's
    s.revmax = QStringLiteral("old");
    const ReturnResult r = e.process();
    fiscal::setAnswerWaiter({});
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QCOMPARE(r.written->transNo, returnNo);
    QCOMPARE(seen, (QStringList{QStringLiteral("SALESRETURN"), QStringLiteral("|"), QStringLiteral("1")}));
    const auto tt = e.db().firstRow(QStringLiteral("SELECT REVMAXDEVICEID, FISCALDAYCOUNT, FISCALTRANSREF, ZIMRARECEIPTNO, ZIMRAINVOICENO "
                                                   "FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"),
                                    {r.written->transNo});
    QCOMPARE(tt->value(0).toString(), QStringLiteral("77"));
    QCOMPARE(tt->value(1).toString(), QStringLiteral("12"));
    QCOMPARE(tt->value(2).toString(), QString(200, QLatin1Char('m')));
    QCOMPARE(tt->value(3).toString(), QStringLiteral("R1"));
    QCOMPARE(tt->value(4).toString(), QStringLiteral("INV'9"));
}

// The fiscal device registers the return of a discounted sale as it
// refunds: what was paid for the lines, the discount not taken off the
// return's prices a second time. 3 at 1.65 less 10 % (0.50) paid 4.45.
void tst_Returns::fiscalDeviceRegistersTheRefund()
{
    Env e;
    g().IsRevMax = true;
    g().RevMaxLoopOnce = false;
    g().RevMaxFilePath = e.env->folder();
    QStringList request;
    fiscal::setAnswerWaiter([&](const fiscal::DeviceSettings& settings, const fiscal::DeviceBoxes& before) {
        QFile f(fiscal::exchangePath(settings, fiscal::files::Request));
        if (f.open(QIODevice::ReadOnly)) request = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        return before;
    });
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "1.65", "3")}, [](SaleState& s) {
        s.totals.discountPercent = m("10");
        s.totals.discountPercentText = QStringLiteral("10");
        s.totals.discount = discountAmount(s.totals.sum, s.totals.discountPercent);
        s.tendered = QStringLiteral("4.45");
    });
    QCOMPARE(e.pick(sale, {{0, "3", "1.65"}}), ReturnPicker::Build::Built);
    const ReturnResult r = e.process();
    fiscal::setAnswerWaiter({});
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QCOMPARE(r.written->refundTotal, m("4.45"));
    QCOMPARE(request.value(0), QStringLiteral("SALESRETURN"));
    QCOMPARE(request.value(9), QStringLiteral("-4.45"));
    QVERIFY2(request.value(12).contains(QStringLiteral("<AMT>-4.45</AMT>")), qPrintable(request.value(12)));
}

void tst_Returns::documentRoute_data()
{
    QTest::addColumn<bool>("printTaxInvoice");
    QTest::addColumn<bool>("fiscal");
    QTest::addColumn<bool>("report80");
    QTest::addColumn<bool>("graphic");
    QTest::addColumn<int>("drawer");
    QTest::addColumn<int>("raw");
    QTest::addColumn<int>("fiscalPrints");
    QTest::addColumn<int>("graphicPrints");
    QTest::addColumn<bool>("slipFile");
    QTest::newRow("no documents") << false << false << false << false << 0 << 0 << 0 << 0 << false;
    QTest::newRow("fiscal printer: no drawer, no slip file") << true << true << false << false << 0 << 0 << 1 << 0 << false;
    QTest::newRow("fiscal and 80 columns: the slip route") << true << true << true << false << 1 << 1 << 0 << 0 << true;
    QTest::newRow("80 columns without fiscal printer: the slip") << true << false << true << false << 1 << 1 << 0 << 0 << true;
    QTest::newRow("graphic: slip written, no raw job") << true << false << false << true << 1 << 0 << 0 << 1 << true;
}

void tst_Returns::documentRoute()
{
    QFETCH(bool, printTaxInvoice);
    QFETCH(bool, fiscal);
    QFETCH(bool, report80);
    QFETCH(bool, graphic);
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, printTaxInvoice);
    test::setBranchSetting(&BranchSettings::isFiscalPrinter, fiscal);
    test::editSession([&](Session& edited) {
        edited.printers.is80Columns = report80;
        edited.printers.graphicTill = graphic;
    });
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00")});
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    QCOMPARE(e.process().outcome, ReturnOutcome::Saved);
    QTEST(e.drawerKicks, "drawer");
    QTEST(e.rawJobs, "raw");
    QTEST(e.fiscalRefunds, "fiscalPrints");
    QTEST(e.graphicRefunds, "graphicPrints");
    QTEST(QFile::exists(documents::receiptFilePath()), "slipFile");
    QCOMPARE(e.screen.lineCount(), 0);
}

// A refund slip that fails once the return is committed: the return stands
// and is reported saved, the screen is ready for the next sale, and the
// failure shows as printing (so the return is not keyed in again).
void tst_Returns::printingFailsAfterTheSave()
{
    Env e;
    test::setBranchSetting(&BranchSettings::printTaxInvoice, true);
    const qint64 sale = rt::sell(e.db(), {shop::line(101, "10.00")});
    QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    e.messages().clear();
    e.ui.rawJob = [] { throw std::runtime_error("printer answered nonsense"); };
    const ReturnResult r = e.process();
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    QVERIFY(r.written);
    QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Return %1 has been saved, but printing failed:\rprinter answered nonsense")
                                                   .arg(r.written->transNo)});
    QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Printing Error")});
    QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE RETURNID <> 0")), 1);
    QCOMPARE(e.screen.lineCount(), 0);
}

// On a graphic receipt printer the return is drawn as its credit note; the
// refund shown is the one recorded.
// The drawn credit note: a cash sale's, a delivery's of 25.00 with 10.00
// paid at COD IN, and a sale of 25.00 paid 15.00 in loyalty points and the
// rest in cash, returned whole: what came off the delivery or went back as
// points, and what was paid back.
void tst_Returns::graphicCreditNote_data()
{
    QTest::addColumn<QString>("sold");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("a cash sale") << "cash" << QStringList{"TOTAL INCL: -10.00", "REFUND : 10.00"};
    QTest::newRow("a delivery, 10.00 of it paid") << "delivery"
                                                  << QStringList{"TOTAL INCL: -25.00", "REFUND : 25.00", "Off COD delivery: 15.00",
                                                                 "Paid back: 10.00"};
    QTest::newRow("15.00 of it paid in points") << "points"
                                                << QStringList{"TOTAL INCL: -25.00", "REFUND : 25.00", "Points back: 15.00",
                                                               "Paid back: 10.00"};
}

void tst_Returns::graphicCreditNote()
{
    QFETCH(QString, sold);
    QFETCH(QStringList, shown);
    const bool delivery = sold == QLatin1String("delivery"), points = sold == QLatin1String("points");
    Env e;
    test::editSession([&](Session& edited) {
        edited.printers.graphicTill = true;
        edited.printers.pos = QStringLiteral("Receipt");
    });
    e.ui.graphicRefund = nullptr;
    const QString printed = e.env->file(QStringLiteral("printed"));
    QDir().mkpath(printed);
    platform::setRawPrintFolder(printed);
    if (points)
        e.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (1, ?, 40, 0)"),
                       {int(rt::kCustomer)});
    const qint64 sale = delivery ? rt::sell(e.db(), {shop::line(101, "10.00", "2"), shop::line(102, "5.00")},
                                            [](SaleState& s) {
                                                s.tenderIndex = 2;
                                                s.tenderTranType = shop::CodOut;
                                                s.tendered = QStringLiteral("0");
                                                s.delivery = DeliveryAddress{QStringLiteral("Moyo"), QStringLiteral("Ann"), QStringLiteral("0772 111")};
                                            })
                        : points ? rt::sell(e.db(), {shop::line(101, "10.00", "2"), shop::line(102, "5.00")},
                                            [](SaleState& s) {
                                                rt::claimPoints(s, rt::kCustomer, 1, QStringLiteral("15"));
                                                s.tenderTranType = rt::Points;
                                                s.splitTenders = {SplitTender{QStringLiteral("LOYALTY POINTS"), Rate(1), m("15"), rt::Points},
                                                                  SplitTender{QStringLiteral("CASH"), Rate(1), m("10"), shop::Cash}};
                                            })
                                 : rt::sell(e.db(), {shop::line(101, "10.00")});
    if (delivery) {
        QVERIFY(CashOnDelivery::addPayment(e.db(), sale, m("10")));
        QCOMPARE(e.pick(sale, {{0, "2", "10.00"}, {1, "1", "5.00"}}, QStringLiteral("COD OUT")), ReturnPicker::Build::Built);
    } else if (points) {
        QCOMPARE(e.pick(sale, {{0, "2", "10.00"}, {1, "1", "5.00"}}), ReturnPicker::Build::Built);
    } else {
        QCOMPARE(e.pick(sale, {{0, "1", "10.00"}}), ReturnPicker::Build::Built);
    }
    const ReturnResult r = e.process();
    platform::setRawPrintFolder(QString());
    QCOMPARE(r.outcome, ReturnOutcome::Saved);
    const QStringList page = test::pdfTextLines(printed + QStringLiteral("/Receipt-1.pdf"));
    QVERIFY2(page.contains(QStringLiteral("Sales Return / Credit Note")), qPrintable(page.join(QLatin1Char('\n'))));
    QVERIFY(page.contains(QStringLiteral("Trans No: ") + QString::number(r.written->transNo)));
    for (const QString& line : shown) QVERIFY2(page.contains(line), qPrintable(line + QLatin1Char('\n') + page.join(QLatin1Char('\n'))));
    QCOMPARE(page.contains(QStringLiteral("Paid back: 10.00")), delivery || points);
}

void tst_Returns::refundSlipBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QStringList>("lines");
    const QString cut = QStringLiteral("\x1dV1");
    QTest::newRow("cash, 40 columns") << 40 << "cash"
                                      << QStringList{
                                             "              Sales Return",
                                             "----------------------------------------",
                                             "            Quillo Pharmacy",
                                             "               4 Main Rd",
                                             "                 Centre",
                                             "               Port Elwin",
                                             "               Tel : 0123",
                                             "----------------------------------------",
                                             "Date:15/06/2026Time: 10:30:00",
                                             "Till Operator : Till Operator",
                                             "Till Number : 1",
                                             "Trans No: 1002",
                                             "----------------------------------------",
                                             "102        2 @           30.00",
                                             "Product 102                       -10.00 V",
                                             "----------------------------------------",
                                             "SUB TOTAL EXCL:                    -8.70",
                                             "Tax Total     15.0%                -1.30",
                                             "TOTAL INCL:                       -10.00",
                                             "",
                                             "----------------------------------------",
                                             "REFUND :                           10.00",
                                             "----------------------------------------",
                                             "",
                                             "",
                                             "",
                                             "",
                                             cut};
    QTest::newRow("cash, 32 columns") << 32 << "cash"
                                      << QStringList{
                                             "          Sales Return",
                                             "--------------------------------",
                                             "        Quillo Pharmacy",
                                             "           4 Main Rd",
                                             "             Centre",
                                             "           Port Elwin",
                                             "           Tel : 0123",
                                             "--------------------------------",
                                             "Date:15/06/2026Time: 10:30:00",
                                             "Till Operator : Till Operator",
                                             "Authorized By : Shift Supervisor",
                                             "Till Number : 1",
                                             "Trans No: 1002",
                                             "--------------------------------",
                                             "102        2 @             30.00",
                                             "Product 102                10.00 ",
                                             "",
                                             "--------------------------------",
                                             "TOTAL :                    10.00",
                                             "--------------------------------",
                                             "REFUND :                   10.00",
                                             "--------------------------------",
                                             "",
                                             "",
                                             "",
                                             "",
                                             cut};
    QTest::newRow("lay-by with discount and message, 32 columns")
        << 32 << "layby"
        << QStringList{
               "        Layby Sale Return",
               "--------------------------------",
               "        Quillo Pharmacy",
               "A street longer than the whole slip width",
               "             Centre",
               "           Port Elwin",
               "           Tel : 0123",
               "--------------------------------",
               "",
               "Layby Account: 7",
               " Tom Dube",
               "9 Vale St",
               "Westgate",
               "Port Elwin",
               "",
               "Date:15/06/2026Time: 10:30:00",
               "Till Operator : Till Operator",
               "Authorized By : Shift Supervisor",
               "Till Number : 1",
               "Trans No: 1002",
               "--------------------------------",
               "102        2 @             30.00",
               "Product 102                10.00 ",
               "",
               "--------------------------------",
               "TOTAL :                    10.00",
               "Discount @ 10 %",
               "Discount:                   1.11",
               "Net Total:                 10.00",
               "--------------------------------",
               "           Thank you",
               "                ",
               "           Call again",
               "",
               "",
               "",
               cut};
    QTest::newRow("account with organisation, 40 columns")
        << 40 << "account"
        << QStringList{
               "           Account Sale Return",
               "----------------------------------------",
               "               Quillo Ltd",
               "               Trading As",
               "            Quillo Pharmacy",
               "               4 Main Rd",
               "                 Centre",
               "               Port Elwin",
               "               Tel : 0123",
               "----------------------------------------",
               "",
               "Account No: A100",
               "Mrs Ann Moyo",
               "4 Hill Rd",
               "Northend",
               "Port Elwin",
               "",
               "Date:15/06/2026Time: 10:30:00",
               "Till Operator : Till Operator",
               "Till Number : 1",
               "Trans No: 1002",
               "----------------------------------------",
               "102        2 @           30.00",
               "Product 102                       -10.00 V",
               "----------------------------------------",
               "SUB TOTAL EXCL:                    -8.70",
               "Tax Total     15.0%                -1.30",
               "TOTAL INCL:                       -10.00",
               "",
               "----------------------------------------",
               "",
               "",
               "",
               cut};
}

void tst_Returns::refundSlipBytes()
{
    QFETCH(int, width);
    QFETCH(QString, variant);
    QFETCH(QStringList, lines);
    RefundSlip s;
    s.branch.localBranchName = QStringLiteral("Quillo Pharmacy");
    s.branch.branchStreet = QStringLiteral("4 Main Rd");
    s.branch.branchArea = QStringLiteral("Centre");
    s.branch.branchCity = QStringLiteral("Port Elwin");
    s.branch.branchPhone = QStringLiteral("0123");
    s.printedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0));
    s.operatorName = QStringLiteral("Till Operator");
    s.authoriserName = QStringLiteral("Shift Supervisor");
    s.tillNo = 1;
    s.transNo = 1002;
    // 2 units of a pack of 6 at 30.00: 10.00.
    s.lines << RefundSlipLine{QStringLiteral("102"), QStringLiteral("Product 102"), m("2"), m("6"), m("30"), m("15"), QStringLiteral("V")};
    s.discountPercentText = QStringLiteral("0");
    s.highestTaxRate = m("15");
    if (variant == QLatin1String("layby")) {
        s.kind = ReturnKind::Layby;
        s.laybyAccountId = QStringLiteral("7");
        s.holder = {QString(), QStringLiteral("Tom"), QStringLiteral("Dube"), QStringLiteral("9 Vale St"), QStringLiteral("Westgate"),
                    QStringLiteral("Port Elwin")};
        s.branch.branchStreet = QStringLiteral("A street longer than the whole slip width");
        s.discountPercentText = QStringLiteral("10");
        s.discountPercent = m("10");
        s.discount = m("1.11");
        s.branch.printTillSlipMessage = true;
        s.branch.tillSlipMessage = QStringLiteral("Thank you,,Call again");
    } else if (variant == QLatin1String("account")) {
        s.kind = ReturnKind::Account;
        s.accountNo = QStringLiteral("A100");
        s.holder = {QStringLiteral("Mrs"), QStringLiteral("Ann"), QStringLiteral("Moyo"), QStringLiteral("4 Hill Rd"), QStringLiteral("Northend"),
                    QStringLiteral("Port Elwin")};
        s.branch.organisationName = QStringLiteral("Quillo Ltd");
    }
    const QByteArray bytes = refundSlip(s, width);
    QCOMPARE(bytes, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// Every tender record carries its document's branch, type and account as
// the first line holds them, for each kind of till document that writes
// tender records: a sale split over two tenders, an account sale, a return,
// an account payment and a loyalty funding.
void tst_Returns::tenderRecordsCarryTheFirstLine()
{
    Env e;
    DbConnection& db = e.db();
    db.execute(QStringLiteral("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE) VALUES "
                              "(11, 'ACCOUNT PAYMENT', 'System', 6, 'Account Payment'), (40, 'CUSTOMER LOYALTY', 'POS', 6, 'Loyalty')"));
    const QString debtor = QString::number(shop::kDebtorId);

    const qint64 split = rt::sell(db, {shop::line(101, "10.00"), shop::line(102, "12.00")}, [](SaleState& s) {
        const auto split = [](const char* name, int rate, const char* amount, int tender) {
            SplitTender t;
            t.tender = QString::fromLatin1(name);
            t.rate = Rate(rate);
            t.amount = m(amount);
            t.tenderId = tender;
            return t;
        };
        s.splitTenders = {split("CASH", 1, "12", shop::Cash), split("USD", 2, "20", shop::Usd)};
    });
    const qint64 accountSale = rt::sell(db, {shop::line(103, "10.00")}, [](SaleState& s) { shop::makeAccountSale(s); });
    SaleLine back = shop::line(101, "10.00");
    back.returnOfLine = 1;
    const qint64 refund = writeReturn(db, rt::cashJob(split, {back})).transNo;
    SaleState pay = shop::cashSale({});
    shop::makeAccountSale(pay);
    pay.tranTypes.accountPayment = QStringLiteral("11");
    pay.accAmountPaid = QStringLiteral("80.00");
    pay.tendered = QStringLiteral("80.00");
    const qint64 payment = writeAccountPayment(db, pay).transNo;
    Funding f;
    f.customerId = rt::kCustomer;
    f.tenderId = int(shop::Cash);
    f.prefund = m("10");
    const FundingResult funded = fundLoyaltyPoints(db, f);
    QCOMPARE(funded.outcome, FundingOutcome::Funded);

    const QList<std::pair<qint64, QStringList>> documents{
        {split, {"3|1|0", "3|1|0"}},
        {accountSale, {"3|3|" + debtor}},
        {refund, {QStringLiteral("3|%1|0").arg(int(rt::PosReturn))}},
        {payment, {"3|11|" + debtor}},
        {funded.transNo, {"3|40|0"}},
    };
    for (const auto& [transNo, expected] : documents) {
        const tst_returns::Carried c = tst_returns::carried(db, transNo);
        QCOMPARE(c.record, c.firstLine);
        QCOMPARE(c.record, expected);
    }
}

}  // namespace tst_returns

QM_TEST_MAIN(tst_returns::tst_Returns)
#include "tst_returns.moc"
