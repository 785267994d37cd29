// The till's cash movements, headless: a pick-up's document, tender record
// and balanced journal under one transaction; its slip at both widths and on
// the fiscal printer; the till float and its receipt; the no-sale drawer and
// its log; and every refusal, none of which writes a row or prints.
#include "cashmovesfixture.h"
#include "core/formats.h"
#include "documents/sliptext.h"
#include "testmain.h"
#include "tillcash/cashpickup.h"
#include "tillcash/cashpickupslip.h"
#include "tillcash/nosaledrawer.h"
#include "tillcash/tillfloat.h"
#include "tillcash/tilltakings.h"

#include <QProcess>
#include <QtTest>

namespace tst_cashmoves {

using namespace qm;
using namespace qm::test;
using namespace qm::tillcash;

QString sp(int n) { return QString(n, QLatin1Char(' ')); }

// Lines joined as the slip files hold them.
QByteArray crlf(const QStringList& lines)
{
    QByteArray out;
    for (const QString& l : lines) out += l.toLatin1() + "\r\n";
    return out;
}

const QString kCut = QStringLiteral("\x1d" "V1");
const QByteArray kKick("\x1b" "p" "\x00" "\x19" "\xfa", 5);
// The one box of a statement the database refused, whatever its words.
const QString kDatabaseError = QStringLiteral("(the database's error box)");

// "account:dr:cr:rate:line:journal:period:ref:details:branch:transno" of the
// ledger rows, by journal and line.
QStringList journal(DbConnection& db)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT ACCOUNTID, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, JOURNAL_LINENO, JOURNALID, PERIODID, REF, DETAILS, "
                          "BRANCHNO, TRANSNO FROM ACC_GLTRANSACTIONS ORDER BY JOURNALID, JOURNAL_LINENO");
    while (q.next())
        out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9:%10:%11")
                   .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(2), Money::fromVariant(q.value(2)).toString(2),
                        fmt::plain(Rate::fromVariant(q.value(3))), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                        q.value(7).toString(), q.value(8).toString())
                   .arg(q.value(9).toString(), q.value(10).toString());
    return out;
}

PickUpForm form(const QString& tender, const QString& amount, const QString& docNo = QStringLiteral("0"),
                const QString& comment = QStringLiteral("To bank"))
{
    return PickUpForm{tender, 0, amount, docNo, comment, QStringLiteral("400"), 3};  // Sue authorised the opening
}

PickUpSlip sampleSlip(Money amount, const QString& comment, const QString& docNo = QStringLiteral("0"))
{
    PickUpSlip s;
    s.branchName = QStringLiteral("Main Street");
    s.branchStreet = QStringLiteral("12 Long Road");
    s.branchArea = QStringLiteral("Northend");
    s.branchCity = QStringLiteral("Port Elwin");
    s.branchPhone = QStringLiteral("555 0101");
    s.printedAt = QDateTime(QDate(2026, 3, 10), QTime(18, 30));
    s.docNo = docNo;
    s.transNo = 200;
    s.operatorName = QStringLiteral("Anna Banda");
    s.tillNo = 4;
    s.amount = amount;
    s.comment = comment;
    return s;
}

// The pick-up slip of 1,250.00 "To bank", document 0, number 200.
QStringList pickUpLines(bool narrow)
{
    const int w = narrow ? 32 : 40;
    const QString dashes(w, QLatin1Char('-'));
    QStringList l;
    l << (narrow ? sp(9) : sp(13)) + "Cash Pick Up" << "" << "Main Street" << "12 Long Road" << "Northend" << "Port Elwin"
      << "Tel : 555 0101" << "" << "10-Mar-2026 Time: 18:30:00" << "Doc No:   0" << "Trans No: 200" << "Till Operator : Anna Banda"
      << "Till Number : 4" << dashes << "";
    if (narrow) l << "Cash:" + sp(4) + sp(15) + "1,250.00" << dashes << "TOTAL: " + sp(17) + "1,250.00";
    else l << "Cash Picked :" + sp(4) + sp(15) + "1,250.00" << dashes << "TOTAL :" + sp(25) + "1,250.00";
    l << "To bank" << "" << dashes << "" << "" << "" << kCut;
    return l;
}

QStringList floatLines(bool narrow, const QString& name, const QString& amount)
{
    const int w = narrow ? 32 : 40;
    const QString indent = sp(narrow ? 7 : 11);
    const QString dashes(w, QLatin1Char('-'));
    return {indent + "Till Float Receipt", indent + QString(18, QLatin1Char('=')), "", "Received on: 10/03/2026", "", dashes, "",
            "I " + name, "Accept " + amount + " As Float", "", QStringLiteral("Signature:").leftJustified(w, QLatin1Char('_')), "", "",
            dashes, "", "", "", kCut};
}

// Two workstations doing the same at once, each a helper process of this
// test; their printed results ("RESULT ..." lines), sorted.
QStringList runTwoWorkers(CashMovesFixture& f, const QString& job, test::LockHolder& holder)
{
    QList<QProcess*> workers;
    QObject parent;
    for (int i = 0; i < 2; ++i)
        workers << test::startTill(f.env, "worker", {{"QM_CASHMOVES_WORKER", job}, {"QM_CASHMOVES_AMOUNT", QString::number(100 * (i + 1))}},
                                   &parent);
    const bool waited = test::waitForLockWaiters(f.db(), 2);
    holder.release();
    QStringList results;
    for (QProcess* p : workers) results << test::tillResult(*p);
    if (!waited) results << "the workers never waited for the lock";
    std::sort(results.begin(), results.end());
    return results;
}

// The actions the refusal table drives, each against a fresh till.
enum class Action { PickUp, Float, NoSale };

}  // namespace tst_cashmoves

Q_DECLARE_METATYPE(tst_cashmoves::Action)

namespace tst_cashmoves {

class TstCashMoves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One pick-up: its document line, its tender record, the counters taken
    // and its journals, then its slip after the drawer. The money leaves the
    // tender's cash book and, beside it, the cash control account; the
    // pick-up type's setup names where it goes. Without that setup (or a
    // control account) the control line would stand alone: the cash book's
    // row is all that is written, and nothing at all for a tender without one.
    void pickUpWritesDocumentAndBalancedJournal_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("tenderType");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("setup");  // "": as the fixture has it; "no destination", "no control account"
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<int>("nextJournal");
        // account:dr:cr:rate:line:journal:period:ref:details:branch:transno
        QTest::newRow("cash with its cash book") << "Cash" << "1,250.00" << kCashTender << "1" << ""
                                                 << QStringList{"400:0.00:1250.00:1:1:50:7:Cash-P-up-200:To bank:1:200",
                                                                "501:0.00:1250.00:1:2:50:7:Cash Pick Up200:To bank:1:200",
                                                                "410:1250.00:0.00:1:2:51:7:Cash-P-up-200:To bank:1:200"}
                                                 << 52;
        QTest::newRow("foreign tender: base value on the control line")
            << "us dollar" << "100" << kDollarTender << "2" << ""
            << QStringList{"400:0.00:50.00:1:1:50:7:Cash-P-up-200:To bank:1:200", "503:0.00:100.00:2:2:50:7:Cash Pick Up200:To bank:1:200",
                           "410:50.00:0.00:1:2:51:7:Cash-P-up-200:To bank:1:200"}
            << 52;
        QTest::newRow("base value halves to even") << "US DOLLAR" << "0.05" << kDollarTender << "2" << ""
                                                   << QStringList{"400:0.00:0.02:1:1:50:7:Cash-P-up-200:To bank:1:200",
                                                                  "503:0.00:0.05:2:2:50:7:Cash Pick Up200:To bank:1:200",
                                                                  "410:0.02:0.00:1:2:51:7:Cash-P-up-200:To bank:1:200"}
                                                   << 52;
        QTest::newRow("tender without a cash book: no tender line")
            << "Credit Card" << "30" << kCardTender << "1" << ""
            << QStringList{"400:0.00:30.00:1:1:50:7:Cash-P-up-200:To bank:1:200", "410:30.00:0.00:1:2:51:7:Cash-P-up-200:To bank:1:200"}
            << 52;
        QTest::newRow("no setup for the pick-up type: the cash book's row alone")
            << "Cash" << "1,250.00" << kCashTender << "1" << "no destination"
            << QStringList{"501:0.00:1250.00:1:2:50:7:Cash Pick Up200:To bank:1:200"} << 51;
        QTest::newRow("no cash control account: the cash book's row alone")
            << "Cash" << "1,250.00" << kCashTender << "1" << "no control account"
            << QStringList{"501:0.00:1250.00:1:2:50:7:Cash Pick Up200:To bank:1:200"} << 51;
        QTest::newRow("neither a setup nor a cash book: no rows") << "Credit Card" << "30" << kCardTender << "1" << "no destination"
                                                                  << QStringList{} << 50;
    }
    void pickUpWritesDocumentAndBalancedJournal()
    {
        QFETCH(QString, tender);
        QFETCH(QString, amount);
        QFETCH(int, tenderType);
        QFETCH(QString, rate);
        QFETCH(QString, setup);
        QFETCH(QStringList, journal);
        QFETCH(int, nextJournal);
        CashMovesFixture f;
        if (setup == "no destination") f.db().execute("DELETE FROM ACC_JOURNALSETUP");
        PickUpForm entered = form(tender, amount);
        if (setup == "no control account") entered.controlAccountId = "0";
        QStringList calls;
        PickUpTender state;
        PickUpHooks hooks;
        hooks.openCashDrawer = [&] { calls << "drawer:" + f.db().scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS").toString(); };
        const auto saved = CashPickUp::save(f.db(), entered, state, hooks);
        QVERIFY(saved);
        QCOMPARE(f.env.messages().texts(), QStringList());
        QCOMPARE(saved->transNo, qint64(200));
        QCOMPARE(saved->tranType, 17);
        QCOMPARE(state.tenderType, tenderType);
        // The drawer opens once everything is committed.
        QCOMPARE(calls, QStringList{"drawer:" + QString::number(journal.size())});
        QCOMPARE(f.footprint(), QStringLiteral("TRANSACTIONS=1 TRANSACTIONTOTALS=1 ACC_GLTRANSACTIONS=%1 TILLFLOAT=0 CASHDRAWER_LOG=0 "
                                               "next=201/%2")
                                    .arg(journal.size())
                                    .arg(nextJournal));
        const Money typed = *typedAmount(amount);
        const auto t = f.db().firstRow("SELECT BRANCHNO, PRODUCTCODE, PACKSIZE, TRANTYPE, TENDER_TYPE, QUANTITY, LINETOTAL, ACC_PAYMENT, "
                                       "CORPORATEMEMBER, COMMENT, TILLNO, TRANSNO, TRANSLINENO, DOCNO, USERID, AUTHORIZEDBY, TIMETRANS, TTIME "
                                       "FROM TRANSACTIONS");
        QCOMPARE(t->value(0).toString(), "1");
        QCOMPARE(t->value(1).toInt(), 7);
        QCOMPARE(Quantity::fromVariant(t->value(2)), Quantity(1));
        QCOMPARE(t->value(3).toInt(), 17);
        QCOMPARE(t->value(4).toInt(), tenderType);
        QVERIFY(Quantity::fromVariant(t->value(5)).isZero());
        QVERIFY(Money::fromVariant(t->value(6)).isZero());
        QCOMPARE(Money::fromVariant(t->value(7)), typed);
        QCOMPARE(t->value(8).toString(), "To bank");
        QCOMPARE(t->value(9).toString(), "To bank");
        QCOMPARE(t->value(10).toInt(), 4);
        QCOMPARE(t->value(11).toInt(), 200);
        QCOMPARE(t->value(12).toInt(), 1);
        QCOMPARE(t->value(13).toInt(), 0);
        QCOMPARE(t->value(14).toInt(), 1);
        QCOMPARE(t->value(15).toInt(), 3);
        QCOMPARE(t->value(16).toDate(), QDate(2026, 3, 10));
        QCOMPARE(t->value(17).toTime(), QTime(18, 30));
        const auto tt = f.db().firstRow("SELECT TRANSNO, TENDERTYPE, TRANSTOTAL, DISCOUNT, DISCOUNTFACTOR, AMOUNTTENDERED, TENDEREXCHANGE, "
                                        "CHANGEAMOUNT, USERID, AUTHORIZEDBY FROM TRANSACTIONTOTALS");
        QCOMPARE(tt->value(0).toInt(), 200);
        QCOMPARE(tt->value(1).toInt(), tenderType);
        QCOMPARE(Money::fromVariant(tt->value(2)), typed);
        QVERIFY(Money::fromVariant(tt->value(3)).isZero());
        QVERIFY(Money::fromVariant(tt->value(4)).isZero());
        QCOMPARE(Money::fromVariant(tt->value(5)), typed);
        QCOMPARE(fmt::plain(Rate::fromVariant(tt->value(6))), rate);
        QVERIFY(Money::fromVariant(tt->value(7)).isZero());
        QCOMPARE(tt->value(8).toInt(), 1);
        QCOMPARE(tt->value(9).toInt(), 3);
        QCOMPARE(tst_cashmoves::journal(f.db()), journal);
        // The ledger's accounts balance, the cash books (501, 503) left
        // aside: the control line's credit is the debit where the money went.
        const auto ledgerSums = f.db().firstRow("SELECT COALESCE(SUM(DR_AMOUNT), 0), COALESCE(SUM(CR_AMOUNT), 0) FROM ACC_GLTRANSACTIONS "
                                                "WHERE ACCOUNTID NOT IN (501, 503)");
        QCOMPARE(Money::fromVariant(ledgerSums->value(0)), Money::fromVariant(ledgerSums->value(1)));
        QCOMPARE(f.jobs(), QStringList{"CashOut"});
    }

    // The cash-up counts a saved pick-up as money out of its tender, in the
    // tender's own currency, unless pick-ups are reported.
    void cashUpCountsThePickUp()
    {
        CashMovesFixture f;
        PickUpTender state;
        PickUpHooks hooks;
        hooks.openCashDrawer = [] {};
        QVERIFY(CashPickUp::save(f.db(), form("Cash", "1250"), state, hooks));
        QVERIFY(CashPickUp::save(f.db(), form("US Dollar", "40"), state, hooks));
        const TakingsRange range{"1", 200, 201, 1};
        QStringList totals;
        for (const TenderTakings& t : tillTakings(f.db(), range, false)) totals << QString::number(t.tenderId) + ":" + t.total.toString(2);
        QCOMPARE(totals, (QStringList{"3:-40.00", "8:-1250.00"}));
        totals.clear();
        for (const TenderTakings& t : tillTakings(f.db(), range, true)) totals << QString::number(t.tenderId) + ":" + t.total.toString(2);
        QCOMPARE(totals, (QStringList{"3:0.00", "8:0.00"}));
    }

    // The document number taken by two pick-ups in a row, and the journal
    // numbers: nothing taken twice.
    void consecutivePickUpsTakeTheirOwnNumbers()
    {
        CashMovesFixture f;
        PickUpTender state;
        PickUpHooks hooks;
        hooks.openCashDrawer = [] {};
        QCOMPARE(CashPickUp::save(f.db(), form("Cash", "10"), state, hooks)->transNo, qint64(200));
        QCOMPARE(CashPickUp::save(f.db(), form("Cash", "20", "17"), state, hooks)->transNo, qint64(201));
        QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 4);
        QCOMPARE(f.db().scalar("SELECT DOCNO FROM TRANSACTIONS WHERE TRANSNO = 201").toInt(), 17);
        QCOMPARE(f.footprint(), "TRANSACTIONS=2 TRANSACTIONTOTALS=2 ACC_GLTRANSACTIONS=6 TILLFLOAT=0 CASHDRAWER_LOG=0 next=202/54");
    }

    // The slip files at both widths and the job that prints them: the kick
    // and CR LF first, then every line with CR LF.
    void pickUpSlipFileAndJob_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::newRow("40 columns") << false;
        QTest::newRow("32 columns") << true;
    }
    void pickUpSlipFileAndJob()
    {
        QFETCH(bool, narrow);
        CashMovesFixture f;
        editSession([&](Session& edited) { edited.printers.is32Columns = narrow; });
        PickUpTender state;
        QVERIFY(CashPickUp::save(f.db(), form("cash", "1250"), state));
        const QByteArray file = crlf(pickUpLines(narrow));
        QCOMPARE(f.env.readFile("CashOut.txt"), file);
        // The drawer's own job, then the slip's with its second kick.
        QCOMPARE(f.jobs(), (QStringList{"OpenDrawer", "CashOut"}));
        QCOMPARE(f.printed(), kKick + kKick + "\r\n" + file);
        for (const QString& l : pickUpLines(narrow)) QVERIFY2(l.size() <= (narrow ? 32 : 40) || l == "To bank", qPrintable(l));
    }

    // The writers' fields: amounts right-aligned to the last column and never
    // cut, the document number as typed, the comment whole.
    void pickUpSlipFields_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<QString>("docNo");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("narrow");
        QTest::newRow("amount ends in the last column") << "1250" << "" << "0" << 15 << "Cash Picked :" + sp(19) + "1,250.00"
                                                        << "Cash:" + sp(19) + "1,250.00";
        QTest::newRow("twelve-digit amount")
            << "999999999999.99" << "" << "0" << 17 << "TOTAL :" + sp(15) + "999,999,999,999.99" << "TOTAL: " + sp(7) + "999,999,999,999.99";
        QTest::newRow("document number as typed") << "1" << "" << "00042" << 9 << "Doc No:   00042" << "Doc No:   00042";
        QTest::newRow("empty comment, empty line") << "1" << "" << "0" << 18 << "" << "";
        const QString longComment = QStringLiteral("Taken to the bank by the supervisor before closing time");
        QTest::newRow("long comment whole") << "1" << longComment << "0" << 18 << longComment << longComment;
    }
    void pickUpSlipFields()
    {
        QFETCH(QString, amount);
        QFETCH(QString, comment);
        QFETCH(QString, docNo);
        QFETCH(int, line);
        QFETCH(QString, wide);
        QFETCH(QString, narrow);
        const PickUpSlip s = sampleSlip(*Money::parse(amount), comment, docNo);
        QCOMPARE(QString::fromLatin1(documents::slip::slipFileLines(WriteCashPickUpSlip(s)).at(line)), wide);
        QCOMPARE(QString::fromLatin1(documents::slip::slipFileLines(WriteCashPickUpSlip_32Cols(s)).at(line)), narrow);
    }

    // On a fiscal printer (also with the 32-column switch on) the slip is
    // non-fiscal text in the 40-column form: no file, no job, no drawer.
    void fiscalPickUpSlip()
    {
        CashMovesFixture f;
        setBranchSetting(&BranchSettings::isFiscalPrinter, true);
        editSession([&](Session& edited) { edited.printers.is32Columns = true; });
        PickUpTender state;
        bool drawer = false;
        PickUpHooks hooks;
        hooks.openCashDrawer = [&] { drawer = true; };
        QVERIFY(CashPickUp::save(f.db(), form("Cash", "1250", "0", ""), state, hooks));
        QVERIFY(!drawer);
        QVERIFY(!QFile::exists(f.env.file("CashOut.txt")));
        QCOMPARE(f.jobs(), QStringList());
        QStringList lines = pickUpLines(false);
        lines[19 - 1] = " ";  // the empty comment prints as one blank
        // The type-3 driver's calls: a separator is a line of 34 dashes, a
        // feed of n lines n line feeds; the close disconnects.
        const QString separator = "PrintText(" + QString(34, QLatin1Char('-')) + "|0)";
        QStringList expected{"SetUp(1|9600|3|1000)", "OpenBon(|)"};
        auto text = [&](int line) { expected << "PrintText(" + lines.at(line - 1) + "|0)"; };
        text(1);
        expected << "LineFeed()";
        for (int l = 3; l <= 7; ++l) text(l);
        expected << "LineFeed()";
        for (int l = 9; l <= 13; ++l) text(l);
        expected << separator << "LineFeed()";
        text(16);
        expected << separator;
        text(18);
        text(19);
        expected << "LineFeed()" << separator << "LineFeed()" << "LineFeed()" << "LineFeed()" << "CloseBon()" << "CloseSerialPort()";
        QCOMPARE(fiscal::FiscalSimulator::shared().device(1).log, expected);
    }

    // A fiscal receipt that does not open: its one warning, nothing printed,
    // the printer freed, and the pick-up stays saved.
    void fiscalSlipThatDoesNotOpen()
    {
        CashMovesFixture f;
        setBranchSetting(&BranchSettings::isFiscalPrinter, true);
        fiscal::FiscalSimulator::shared().failOn(1, "OpenBon", fiscal::FiscalSimulator::AlreadyOpen);
        PickUpTender state;
        QVERIFY(CashPickUp::save(f.db(), form("Cash", "10"), state));
        QCOMPARE(f.env.messages().texts(), QStringList{"Failed to open non fiscal receipt: 3"});
        QCOMPARE(fiscal::FiscalSimulator::shared().device(1).log, (QStringList{"SetUp(1|9600|3|1000)", "OpenBon(|)", "CloseSerialPort()"}));
        QCOMPARE(f.footprint(), "TRANSACTIONS=1 TRANSACTIONTOTALS=1 ACC_GLTRANSACTIONS=3 TILLFLOAT=0 CASHDRAWER_LOG=0 next=201/52");
    }

    // The float: one row per operator, replaced by the next save, and its
    // receipt at the workstation's width printed as "Till Float".
    void floatSaveAndReceipt_data()
    {
        QTest::addColumn<bool>("narrow");
        QTest::newRow("40 columns") << false;
        QTest::newRow("32 columns") << true;
    }
    void floatSaveAndReceipt()
    {
        QFETCH(bool, narrow);
        CashMovesFixture f;
        editSession([&](Session& edited) { edited.printers.is32Columns = narrow; });
        QCOMPARE(TillFloat::save(f.db(), {2, "Ben Phiri", "1500"}), TillFloat::Refusal::None);
        Clock::setFixed(QDateTime(QDate(2026, 3, 11), QTime(8, 0)));
        editSession([&](Session& edited) { edited.user.id = 3; });
        const QString longName = QStringLiteral("Benjamin Phiri-Mwanza of the Night Shift");
        QCOMPARE(TillFloat::save(f.db(), {2, longName, "0"}), TillFloat::Refusal::None);
        QSqlQuery q = f.db().exec("SELECT TILLOPERATOR, AMOUNT, USERID, TIMETRANS FROM TILLFLOAT");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        QVERIFY(Money::fromVariant(q.value(1)).isZero());
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toDate(), QDate(2026, 3, 11));
        QVERIFY(!q.next());
        QVERIFY(TillFloat::floatOf(f.db(), 2) == Money());
        QVERIFY(!TillFloat::floatOf(f.db(), 1));
        // The last receipt is the one in the file; each job is the file's
        // lines, each after CR LF, ending with the cut.
        QStringList second = floatLines(narrow, longName.left(30), "0.00");
        second[3] = "Received on: 11/03/2026";
        QCOMPARE(f.env.readFile("Receipt.txt"), crlf(second));
        QCOMPARE(f.jobs(), (QStringList{"Till Float", "Till Float"}));
        QByteArray jobs;
        for (const QStringList& r : {floatLines(narrow, "Ben Phiri", "1,500.00"), second})
            for (const QString& l : r) jobs += "\r\n" + l.toLatin1();
        QCOMPARE(f.printed(), jobs);
        QVERIFY(f.printed().endsWith(kCut.toLatin1()));
    }

    // A supervisor's opening: one log row committed before the drawer.
    void noSaleOpensAndLogs()
    {
        CashMovesFixture f;
        QStringList calls;
        NoSaleHooks hooks;
        hooks.openCashDrawer = [&] { calls << "drawer:" + f.db().scalar("SELECT COUNT(*) FROM CASHDRAWER_LOG").toString(); };
        QCOMPARE(NoSaleDrawer::open(f.db(), "sue", "secret1", hooks), NoSaleOutcome::Opened);
        QCOMPARE(calls, QStringList{"drawer:1"});
        const auto r = f.db().firstRow("SELECT USERID, AUTHORIZEDBY, TILLNO, TIMETRANS, TTIME FROM CASHDRAWER_LOG");
        QCOMPARE(r->value(0).toInt(), 1);
        QCOMPARE(r->value(1).toInt(), 3);
        QCOMPARE(r->value(2).toInt(), 4);
        QCOMPARE(r->value(3).toDate(), QDate(2026, 3, 10));
        QCOMPARE(r->value(4).toTime(), QTime(18, 30));
        QCOMPARE(f.env.messages().texts(), QStringList());
        // Without a hook the receipt printer's drawer kick is the job.
        QCOMPARE(NoSaleDrawer::open(f.db(), "SUE", "SECRET1"), NoSaleOutcome::Opened);
        QCOMPARE(f.jobs(), QStringList{"OpenDrawer"});
        QCOMPARE(f.printed(), kKick);
    }

    // Every refusal shows its message (in order) and writes nothing: no row,
    // no counter, no file, no job, no drawer.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("input");  // pick-up: tender, amount, doc no; float: operator id, amount; no-sale: name, password
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("messages");
        const QString day = QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range");
        const QString noTender = QStringLiteral("System failed to get Tender Type");
        QTest::newRow("pick-up: document number not numeric") << Action::PickUp << QStringList{"Cash", "10", "12a"} << "" << QStringList{"Document No Must be Numeric"};
        QTest::newRow("pick-up: document number past its column") << Action::PickUp << QStringList{"Cash", "10", "99999999999"} << "" << QStringList{"Document No Must be Numeric"};
        QTest::newRow("pick-up: amount not numeric") << Action::PickUp << QStringList{"Cash", "ten", "0"} << "" << QStringList{"Amount Out Must be Numeric"};
        QTest::newRow("pick-up: day closed, tested before the amount") << Action::PickUp << QStringList{"Cash", "0", "0"} << "closed" << QStringList{day};
        // A day that cannot be read says so in the database's own box alone.
        QTest::newRow("pick-up: day unread") << Action::PickUp << QStringList{"Cash", "10", "0"} << "unread" << QStringList{kDatabaseError};
        QTest::newRow("pick-up: zero amount") << Action::PickUp << QStringList{"Cash", "0.00", "0"} << "" << QStringList{"Amount Out Must Be Greater Than Zero"};
        QTest::newRow("pick-up: negative amount") << Action::PickUp << QStringList{"Cash", "-5", "0"} << "" << QStringList{"Amount Out Must Be Greater Than Zero"};
        QTest::newRow("pick-up: no pick-up type") << Action::PickUp << QStringList{"Cash", "10", "0"} << "no type" << QStringList{"System failed to get Transaction Type"};
        QTest::newRow("pick-up: unknown tender") << Action::PickUp << QStringList{"Bitcoin", "10", "0"} << "" << QStringList{"Tender Type Not Found", noTender};
        // Points and a delivery still to be paid are no money in the drawer.
        QTest::newRow("pick-up: loyalty points") << Action::PickUp << QStringList{"Loyalty Points", "10", "0"} << ""
                                                 << QStringList{"Loyalty Points cannot be picked up from the drawer: points pay only for "
                                                                "goods on a cash sale, as the points claimed. Choose a tender that is money."};
        QTest::newRow("pick-up: COD OUT") << Action::PickUp << QStringList{"cod out", "10", "0"} << ""
                                          << QStringList{"COD OUT cannot be picked up from the drawer: it only marks a cash sale as paid on "
                                                         "delivery, and the money comes in through COD IN. Choose a tender that is money."};
        QTest::newRow("pick-up: COD RETURN, no tender, no first box") << Action::PickUp << QStringList{"cod Return", "10", "0"} << "" << QStringList{noTender};
        QTest::newRow("pick-up: tender named with a wildcard") << Action::PickUp << QStringList{"C%", "10", "0"} << "" << QStringList{"Tender Type Not Found", noTender};
        QTest::newRow("pick-up: no tender resolved yet") << Action::PickUp << QStringList{"", "10", "0"} << "" << QStringList{noTender};
        QTest::newRow("pick-up: tender rate 0") << Action::PickUp << QStringList{"Cash", "10", "0"} << "rate 0" << QStringList{"The tender's exchange rate is not set"};
        QTest::newRow("pick-up: no counters row") << Action::PickUp << QStringList{"Cash", "10", "0"} << "no controls" << QStringList{"System failed to get Transaction Number"};
        // A scan, or four run together, in the amount box: no amount (a
        // pick-up of 2,000,000,000,268.00 was saved once its document number fitted).
        QTest::newRow("pick-up: a scan as the amount") << Action::PickUp << QStringList{"Cash", "2000000000268", "10"} << ""
                                                       << QStringList{"Amount Out must not be above 999,999,999.99"};
        QTest::newRow("pick-up: four scans as the amount")
            << Action::PickUp << QStringList{"Cash", "2000000000268200000000123420000000017846001234567890", "10"} << ""
            << QStringList{"Amount Out must not be above 999,999,999.99"};
        QTest::newRow("float: a scan as the amount") << Action::Float << QStringList{"2", "2,000,000,000,862.00"} << ""
                                                     << QStringList{"Amount must not be above 999,999,999.99"};
        QTest::newRow("float: amount not numeric") << Action::Float << QStringList{"2", "lots"} << "" << QStringList{"Invalid amount entered"};
        QTest::newRow("float: negative amount") << Action::Float << QStringList{"2", "-0.01"} << "" << QStringList{"Amount must not be less than zero"};
        QTest::newRow("float: no operator found") << Action::Float << QStringList{"0", "100"} << "" << QStringList{"Till Operator not found"};
        QTest::newRow("no-sale: no password") << Action::NoSale << QStringList{"", ""} << "" << QStringList{};
        QTest::newRow("no-sale: no user name") << Action::NoSale << QStringList{"", "SECRET1"} << "" << QStringList{};
        QTest::newRow("no-sale: day closed, credentials not read") << Action::NoSale << QStringList{"nobody", "x"} << "closed" << QStringList{day};
        QTest::newRow("no-sale: day unread") << Action::NoSale << QStringList{"SUE", "SECRET1"} << "unread" << QStringList{kDatabaseError};
        QTest::newRow("no-sale: wrong password") << Action::NoSale << QStringList{"SUE", "SECRET2"} << "" << QStringList{"Invalid Password, try again"};
        QTest::newRow("no-sale: four-character password") << Action::NoSale << QStringList{"SUE", "SECR"} << "" << QStringList{"Invalid Password, try again"};
        QTest::newRow("no-sale: not a supervisor") << Action::NoSale << QStringList{"BEN", "SECRET1"} << "" << QStringList{"No Access right"};
        QTest::newRow("no-sale: deactivated supervisor") << Action::NoSale << QStringList{"MAX", "SECRET1"} << "" << QStringList{"No Access right"};
        QTest::newRow("no-sale: wildcard user name") << Action::NoSale << QStringList{"S%", "SECRET1"} << "" << QStringList{"No Access right"};
        QTest::newRow("no-sale: unknown user") << Action::NoSale << QStringList{"ZED", "SECRET1"} << "" << QStringList{"No Access right"};
    }
    void refusalsWriteNothing()
    {
        QFETCH(Action, action);
        QFETCH(QStringList, input);
        QFETCH(QString, setup);
        QFETCH(QStringList, messages);
        CashMovesFixture f;
        if (setup == "closed") f.closeTradingDay();
        if (setup == "unread") f.db().execute("DROP TABLE WORKPLANLOGS");
        if (setup == "no type") f.db().execute("UPDATE TRANTYPE SET CATEGORYID = 1 WHERE CATEGORYID = 5");
        if (setup == "rate 0") f.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 0 WHERE TRANTYPE = ?", {kCashTender});
        if (setup == "no controls") f.db().execute("DELETE FROM CONTROLS");
        const QString before = f.footprint();
        bool drawer = false;
        switch (action) {
        case Action::PickUp: {
            PickUpTender state;
            PickUpHooks hooks;
            hooks.openCashDrawer = [&] { drawer = true; };
            QVERIFY(!CashPickUp::save(f.db(), form(input[0], input[1], input[2]), state, hooks));
            break;
        }
        case Action::Float:
            QVERIFY(TillFloat::save(f.db(), {input[0].toInt(), "Ben Phiri", input[1]}) != TillFloat::Refusal::None);
            break;
        case Action::NoSale: {
            NoSaleHooks hooks;
            hooks.openCashDrawer = [&] { drawer = true; };
            QVERIFY(NoSaleDrawer::open(f.db(), input[0], input[1], hooks) != NoSaleOutcome::Opened);
            break;
        }
        }
        if (messages == QStringList{kDatabaseError}) QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        else QCOMPARE(f.env.messages().texts(), messages);
        QCOMPARE(f.footprint(), before);
        QVERIFY(!drawer);
        QCOMPARE(f.jobs(), QStringList());
        QVERIFY(!QFile::exists(f.env.file("CashOut.txt")));
        QVERIFY(!QFile::exists(f.env.file("Receipt.txt")));
    }

    // A drawer or slip that fails once the document is committed: the
    // document stands and is reported saved (so the window clears and a
    // second press cannot save it again); the failure shows as printing.
    void printingThatFailsAfterTheSave_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("footprint");
        QTest::newRow("pick-up") << Action::PickUp << "Cash pick-up 200 has been saved, but printing failed:\r57 Device I/O error"
                                 << "TRANSACTIONS=1 TRANSACTIONTOTALS=1 ACC_GLTRANSACTIONS=3 TILLFLOAT=0 CASHDRAWER_LOG=0 next=201/52";
        QTest::newRow("no-sale opening") << Action::NoSale << "The no-sale opening has been saved, but printing failed:\r57 Device I/O error"
                                         << "TRANSACTIONS=0 TRANSACTIONTOTALS=0 ACC_GLTRANSACTIONS=0 TILLFLOAT=0 CASHDRAWER_LOG=1 next=200/50";
    }
    void printingThatFailsAfterTheSave()
    {
        QFETCH(Action, action);
        QFETCH(QString, box);
        QFETCH(QString, footprint);
        CashMovesFixture f;
        const auto failingDrawer = [] { throw AppError::deviceIO(); };
        if (action == Action::PickUp) {
            PickUpTender state;
            PickUpHooks hooks;
            hooks.openCashDrawer = failingDrawer;
            const auto saved = CashPickUp::save(f.db(), form("Cash", "10"), state, hooks);
            QVERIFY(saved);
            QCOMPARE(saved->transNo, qint64(200));
        } else {
            NoSaleHooks hooks;
            hooks.openCashDrawer = failingDrawer;
            QCOMPARE(NoSaleDrawer::open(f.db(), "sue", "secret1", hooks), NoSaleOutcome::Opened);
        }
        QCOMPARE(f.env.messages().texts(), QStringList{box});
        QCOMPARE(f.env.messages().titles(), QStringList{"Printing Error"});
        QCOMPARE(f.footprint(), footprint);
    }

    // Titles and icons of the pick-up's boxes.
    void pickUpMessageBoxes()
    {
        CashMovesFixture f;
        PickUpTender state;
        QVERIFY(!CashPickUp::save(f.db(), form("Bitcoin", "10"), state));
        QCOMPARE(f.env.messages().titles(), (QStringList{"Cash Out Error", "Cash Pick Up Error"}));
        QCOMPARE(f.env.messages().boxes.at(0).icon, MsgIcon::Stop);
        f.closeTradingDay();
        f.env.messages().clear();
        QVERIFY(!CashPickUp::save(f.db(), form("Cash", "10"), state));
        QCOMPARE(f.env.messages().titles(), QStringList{"Receiving Error"});
        QCOMPARE(f.env.messages().boxes.at(0).icon, MsgIcon::Warning);
    }

    // Tender resolution: an empty text is no tender (the last one is not
    // taken again); a list entry is taken by its id; a typed name matches
    // exactly, in any case.
    void tenderResolution()
    {
        CashMovesFixture f;
        PickUpTender t;
        QVERIFY(CashPickUp::resolveTender(f.db(), "us DOLLAR", 0, t));
        QCOMPARE(t.tenderType, kDollarTender);
        QCOMPARE(t.rate, Rate(2));
        QVERIFY(CashPickUp::resolveTender(f.db(), "", 0, t));
        QCOMPARE(t.tenderType, 0);
        QCOMPARE(t.rate, Rate(1));
        QVERIFY(CashPickUp::resolveTender(f.db(), "Cash", kCashTender, t));
        QCOMPARE(t.tenderType, kCashTender);
        QVERIFY(!CashPickUp::resolveTender(f.db(), "US", 0, t));
        QCOMPARE(t.tenderType, 0);
        QCOMPARE(t.rate, Rate(1));
        QStringList names;
        for (const PickUpTenderChoice& c : CashPickUp::tenders(f.db())) names << c.name;
        QCOMPARE(names.first(), "Cash");
        QVERIFY(!names.contains("CASH PICKUP"));
        QVERIFY(!names.contains("Loyalty Points"));
        QVERIFY(!names.contains("COD OUT"));
        QCOMPARE(CashPickUp::controlAccountId(f.db()), "400");
        f.db().execute("DELETE FROM SETUP");
        QCOMPARE(CashPickUp::controlAccountId(f.db()), "0");
    }

    // A failure inside the save (here the ledger refusing its row) leaves
    // nothing: no number taken, no document, no tender record, no slip.
    void pickUpIsOneTransaction()
    {
        CashMovesFixture f;
        const QString before = f.footprint();
        PickUpTender state;
        bool drawer = false;
        PickUpHooks hooks;
        hooks.openCashDrawer = [&] { drawer = true; };
        QVERIFY_THROWS_EXCEPTION(AppError, CashPickUp::save(f.db(), {"Cash", 0, "10", "0", "x", "99999"}, state, hooks));
        QCOMPARE(f.footprint(), before);
        // The ledger table refuses every row: the journal fails after the
        // number, the document line and the tender record were written.
        f.db().execute("ALTER TABLE ACC_GLTRANSACTIONS RENAME TO ACC_GLTRANSACTIONS_OFF");
        QVERIFY_THROWS_EXCEPTION(AppError, CashPickUp::save(f.db(), form("Cash", "10"), state, hooks));
        f.db().execute("ALTER TABLE ACC_GLTRANSACTIONS_OFF RENAME TO ACC_GLTRANSACTIONS");
        QCOMPARE(f.footprint(), before);
        QVERIFY(!drawer);
        QCOMPARE(f.jobs(), QStringList());
    }

    // Two tills take a pick-up while a third holds the counters row: once it
    // lets go, each has its own document number and journal, nothing lost.
    void twoPickUpsAtOnce()
    {
        if (!onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        CashMovesFixture f;
        test::LockHolder holder(f.env);
        holder.db->exec(holder.db->dialect().selectForUpdate("NEXTTRANSACTIONNO", "CONTROLS", "1 = 1")).finish();
        QCOMPARE(runTwoWorkers(f, "pickup", holder), (QStringList{"200", "201"}));
        QCOMPARE(f.footprint(), "TRANSACTIONS=2 TRANSACTIONTOTALS=2 ACC_GLTRANSACTIONS=6 TILLFLOAT=0 CASHDRAWER_LOG=0 next=202/54");
        QCOMPARE(f.db().scalar("SELECT COUNT(DISTINCT JOURNALID) FROM ACC_GLTRANSACTIONS").toInt(), 4);
        QCOMPARE(Money::fromVariant(f.db().scalar("SELECT SUM(ACC_PAYMENT) FROM TRANSACTIONS")), Money(300));
    }

    // Two tills save the same operator's float while a third is adding that
    // operator's row: both saves go through and the operator keeps one row.
    void twoFloatsAtOnce()
    {
        if (!onPostgres()) QSKIP("Two workstations at once are a branch server's case (PostgreSQL)");
        CashMovesFixture f;
        test::LockHolder holder(f.env);
        holder.db->execute("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (2, 50, 1, ?)", {QDate(2026, 3, 10)});
        QCOMPARE(runTwoWorkers(f, "float", holder), (QStringList{"0", "0"}));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TILLFLOAT WHERE TILLOPERATOR = 2").toInt(), 1);
        const Money held = Money::fromVariant(f.db().scalar("SELECT AMOUNT FROM TILLFLOAT"));
        QVERIFY2(held == Money(100) || held == Money(200), qPrintable(held.toString()));
    }

    void worker()
    {
        // Runs only as a helper process of the tests above: one workstation.
        const QString job = qEnvironmentVariable("QM_CASHMOVES_WORKER");
        if (job.isEmpty()) QSKIP("helper only");
        auto messages = std::make_shared<ScriptedMessages>();
        setMessageService(messages);
        security::useFastPasswordHashing(true);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(18, 30)));
        Workstation::setProgramFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        platform::setRawPrintFolder(qEnvironmentVariable("QUILLOMART_HOME"));
        g().DbConnection = DbConnection::open(DbSettings::load());
        editSession([&](Session& edited) {
            edited.user.id = 1;
            edited.tillNo = 4;
            edited.branch.branchNo = "1";
            edited.printers.pos = "POS";
        });
        const QString amount = qEnvironmentVariable("QM_CASHMOVES_AMOUNT");
        QString result;
        if (job == "pickup") {
            PickUpTender state;
            PickUpHooks hooks;
            hooks.openCashDrawer = [] {};
            const auto saved = CashPickUp::save(*g().DbConnection, form("Cash", amount), state, hooks);
            result = saved ? QString::number(saved->transNo) : messages->texts().join("; ");
        } else {
            result = QString::number(int(TillFloat::save(*g().DbConnection, {2, "Ben Phiri", amount})));
        }
        printf("RESULT %s\n", qPrintable(result));
        fflush(stdout);
        g().DbConnection->close();
        g().DbConnection.reset();
    }

    void amountTexts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "1250" << "1,250.00";
        QTest::newRow("grouped") << "1,250.5" << "1,250.50";
        QTest::newRow("negative") << "-3" << "-3.00";
        QTest::newRow("not a number") << "12a" << "12a";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("past the money range") << "99999999999999999999" << "99999999999999999999";
    }
    void amountTexts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(formatAmountText(typed), shown);
    }
};

}  // namespace tst_cashmoves

QM_TEST_GUILESS_MAIN(tst_cashmoves::TstCashMoves)
#include "tst_cashmoves.moc"
