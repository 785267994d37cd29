// The sale without its window: running totals, line editing, the whole-sale
// discount and its authorisation, change, clearing and voiding, the opening's
// settings, the price preview and the pole display's bytes on a real
// pseudo-terminal.
#include "answering.h"
#include "core/gates.h"
#include "core/lookups.h"
#include "core/windows.h"
#include "fixture.h"
#include "sale/quantityrule.h"
#include "ptypeer.h"
#include "testmain.h"

#include <QtTest>

namespace tst_sales {

using namespace qm;
using namespace qm::pos;
using qm::test::SalesFixture;
using qm::test::shopLine;

Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

QByteArray poleBytes(const QString& text) { return QByteArray(1, 0x0C) + text.toLatin1(); }

// Opens the sale with the pole display on the pseudo-terminal.
void openWithPole(SalesFixture& f, PtyPeer& pty, SalesScreen& s)
{
    f.env.db().execute("UPDATE SETUP SET USEPOLEDISPLAY = 1");
    s.pole().setPortName(pty.slaveName());
    s.open();
}

class TstSales : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void poleTexts()
    {
        // A change of 5.50: the caption fills the upper line, the amount
        // stands at the right edge of the lower one.
        const QString change = PoleDisplay::changeText(m("5.50"));
        QCOMPARE(change, QStringLiteral("CHANGE:") + QString(13, ' ') + QString(16, ' ') + "5.50");
        QCOMPARE(change.size(), 40);
        QCOMPARE(PoleDisplay::changeText(m("1234.5")), QStringLiteral("CHANGE:") + QString(13 + 12, ' ') + "1,234.50");
        QCOMPARE(PoleDisplay::totalText(m("20")), QStringLiteral("TOTAL:") + QString(14 + 15, ' ') + "20.00");
        // An amount of 20 characters fills the lower line.
        QCOMPARE(PoleDisplay::totalText(m("1234567890123")),
                 QStringLiteral("TOTAL:") + QString(14, ' ') + "1,234,567,890,123.00");
        QCOMPARE(PoleDisplay::payText("180.00"), QStringLiteral("PAY:  180.00"));
        // Money in another tender's currency: the tender's name on the upper
        // line, a name too long for it cut so the amount keeps the lower one.
        QCOMPARE(PoleDisplay::inTenderText("US Dollar", m("10.98")), QStringLiteral("US Dollar :") + QString(9 + 15, ' ') + "10.98");
        QCOMPARE(PoleDisplay::inTenderText("Botswana Pula Notes", m("3.02")),
                 QStringLiteral("Botswana Pula Notes ") + QString(16, ' ') + "3.02");
        QCOMPARE(PoleDisplay::bytes(QString(), false), QByteArray("\x0C"));
        QCOMPARE(PoleDisplay::bytes(QString(), true), QByteArray("\x0C\x1B\x51\x44\x0D"));
        QCOMPARE(PoleDisplay::bytes("Hi, there", true), QByteArray("\x0C\x1B\x51\x44Hi, there\x0D"));
    }

    void poleOnThePort()
    {
        SalesFixture f;
        PtyPeer pty;
        QVERIFY(pty.isValid());
        PoleDisplay pole;
        pole.setPortName(pty.slaveName());
        // Off: nothing is sent and no box, even on a port that does not exist.
        pole.message("TOTAL", false);
        QCOMPARE(pty.readAll(), QByteArray());
        pole.setPortName("/dev/quillomart-no-such-port");
        pole.message("TOTAL", false);
        QVERIFY(f.env.messages().boxes.isEmpty());

        pole.setEnabled(true);
        pole.setPortName(pty.slaveName());
        pole.message("Welcome, friends", true);
        QCOMPARE(pty.readAll(), QByteArray("\x0C\x1B\x51\x44Welcome, friends\x0D"));
        pole.message(PoleDisplay::totalText(m("20")), false);
        QCOMPARE(pty.readAll(), poleBytes(PoleDisplay::totalText(m("20"))));
        QVERIFY(f.env.messages().boxes.isEmpty());

        // A missing port: the standard box with two blanks, the caller goes on.
        pole.setPortName("/dev/quillomart-no-such-port");
        pole.message("TOTAL", false);
        QCOMPARE(f.env.messages().boxes.size(), 1);
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        QVERIFY(f.env.messages().texts().first().startsWith("8002  "));
    }

    void runningTotals()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        // A line of 2 units at 30.00 per pack of 10 comes to 6.00.
        QCOMPARE(s.addLine(shopLine("100", "30.00", "2", "10")), SalesScreen::AddResult::Added);
        QCOMPARE(s.state().totals.sum, m("6.00"));
        QCOMPARE(s.lineCount(), 1);
        // 10 of a pack of 30 at 60.00: the exact third is added, the sum is
        // rounded as shown.
        s.addLine(shopLine("200", "60.00", "10", "30"));
        QCOMPARE(s.state().totals.sum, m("26.00"));
        s.addLine(shopLine("300", "1.00", "1", "3"));
        QCOMPARE(s.state().totals.sum, m("26.33"));
        QCOMPARE(BasketModel::cellText(s.basket().line(2), ColLineTotal), QStringLiteral("0.33"));

        // Changing 2 units to 5: the line is 15.00 and the total grows by 9.00.
        QCOMPARE(s.checkQuantityChange(0), SalesScreen::QuantityCheck::Allowed);
        QVERIFY(s.changeQuantity(0, 5));
        QCOMPARE(BasketModel::cellText(s.basket().line(0), ColLineTotal), QStringLiteral("15.00"));
        QCOMPARE(BasketModel::cellText(s.basket().line(0), ColQuantity), QStringLiteral("5"));
        QCOMPARE(s.state().totals.sum, m("35.33"));
        // The same quantity, or 0, changes nothing.
        QVERIFY(!s.changeQuantity(0, 5));
        QVERIFY(!s.changeQuantity(0, 0));
        QVERIFY(s.changeQuantity(0, *Quantity::parse("2.5")));
        QCOMPARE(BasketModel::cellText(s.basket().line(0), ColQuantity), QStringLiteral("2.5"));
        QCOMPARE(s.state().totals.sum, m("27.83"));

        // Deleting the second of three lines: the third moves up with all its
        // values; the total loses the shown line total.
        QCOMPARE(s.deleteLine(1), SalesScreen::DeleteResult::Deleted);
        QCOMPARE(s.lineCount(), 2);
        QCOMPARE(s.basket().line(1).productCode, 300);
        QCOMPARE(s.state().totals.sum, m("7.83"));
        QCOMPARE(s.deleteLine(5), SalesScreen::DeleteResult::NoLine);
    }

    // Opening the sale removes the payment files an earlier sale may have
    // left (a till stopped during a card payment): they are never read as
    // this sale's.
    void openingRemovesPaymentFiles()
    {
        SalesFixture f;
        int removed = 0;
        saleServices().deleteEftFiles = [&removed] { ++removed; };
        SalesScreen s;
        s.open();
        saleServices().deleteEftFiles = nullptr;
        QCOMPARE(removed, 1);
    }

    void lastLineOfAnAccountSale()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        s.state().party.accountNo = "A100";
        s.addLine(shopLine("100", "5"));
        s.state().priceChanged = true;
        s.state().returnOnly = true;
        s.deleteLine(0);
        QCOMPARE(s.state().totals.sum, Money());
        QVERIFY(!s.state().priceChanged);
        QVERIFY(!s.state().returnOnly);
        QVERIFY(s.state().tenderedEnabled);
        QVERIFY(s.state().accAmountPaidEnabled);
        QCOMPARE(s.state().accAmountPaid, QStringLiteral("0.00"));
    }

    void guardedLines()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        // The line gives up its own claim only: its script, of its kind.
        QString released;
        saleServices().releaseScriptClaim = [&](DbConnection&, int no, bool shortfall) {
            released = QStringLiteral("%1:%2").arg(no).arg(shortfall ? "shortfall" : "medical aid");
        };
        s.addLine(shopLine("100", "5"));
        s.addLine(shopLine("900", "12", "1", "1", 77));
        QCOMPARE(s.checkQuantityChange(1), SalesScreen::QuantityCheck::ScriptLine);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("You cannot change quantities of prescription items"));
        s.state().returnTransId = "15";
        QCOMPARE(s.checkQuantityChange(0), SalesScreen::QuantityCheck::ReturnLoaded);
        QCOMPARE(f.env.messages().titles().last(), QStringLiteral("Sales Return Eror"));

        f.env.db().execute("UPDATE SETUP SET DETAILEDSCRIPTPROD = 1");
        QCOMPARE(s.deleteLine(1), SalesScreen::DeleteResult::DetailedScriptRefused);
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("Detailed script lines cannot be deleted"));
        QCOMPARE(s.lineCount(), 2);
        QCOMPARE(released, QString());
        f.env.db().execute("UPDATE SETUP SET DETAILEDSCRIPTPROD = 0");
        QCOMPARE(s.deleteLine(1), SalesScreen::DeleteResult::Deleted);
        QCOMPARE(released, QStringLiteral("77:medical aid"));
        saleServices().releaseScriptClaim = nullptr;
    }

    void lineLimit()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        for (int i = 0; i < SalesScreen::MaxLines; ++i) s.addLine(shopLine(QString::number(i), "1"));
        QCOMPARE(s.state().totals.sum, m("50000"));
        QCOMPARE(s.addLine(shopLine("x", "1")), SalesScreen::AddResult::LimitReached);
        QCOMPARE(f.env.messages().texts().join("|"), QString("You have reached Max items per transaction"));
        QCOMPARE(s.lineCount(), SalesScreen::MaxLines);
    }

    void discountVerdicts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::newRow("within the cap") << "5" << int(DiscountVerdict::Apply);
        QTest::newRow("10.5 rounds to 10") << "10.5" << int(DiscountVerdict::Apply);
        QTest::newRow("11.5 rounds to 12") << "11.5" << int(DiscountVerdict::OverCap);
        QTest::newRow("10.6 rounds to 11") << "10.6" << int(DiscountVerdict::OverCap);
        QTest::newRow("0 removes") << "0" << int(DiscountVerdict::Remove);
        QTest::newRow("negative removes") << "-3" << int(DiscountVerdict::Remove);
        QTest::newRow("0.4 is a discount") << "0.4" << int(DiscountVerdict::Apply);
    }
    void discountVerdicts()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QCOMPARE(int(judgeDiscount(typed, 10).kind), kind);
    }

    void quantityPrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("verdict");
        QTest::newRow("0.5 locked") << "0.5" << true << int(QuantityVerdict::Invalid);
        QTest::newRow("1.5 locked") << "1.5" << true << int(QuantityVerdict::Accept);
        QTest::newRow("0.5 unlocked") << "0.5" << false << int(QuantityVerdict::Accept);
        QTest::newRow("0 unlocked") << "0" << false << int(QuantityVerdict::Invalid);
        QTest::newRow("negative") << "-2" << false << int(QuantityVerdict::Invalid);
        QTest::newRow("letters") << "abc" << false << int(QuantityVerdict::NotNumeric);
        QTest::newRow("empty") << "" << true << int(QuantityVerdict::NotNumeric);
        QTest::newRow("the till's limit") << "99999" << true << int(QuantityVerdict::Accept);
        QTest::newRow("a scanned code") << "2000000001920" << true << int(QuantityVerdict::TooMany);
        QTest::newRow("just past the limit") << "99999.5" << false << int(QuantityVerdict::TooMany);
        QTest::newRow("past any quantity") << "99999999999999999999" << false << int(QuantityVerdict::TooMany);
    }
    void quantityPrompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(int, verdict);
        Quantity q = 7;
        QCOMPARE(int(judgeQuantity(typed, locked, q)), verdict);
        if (verdict != int(QuantityVerdict::Accept)) QCOMPARE(q, Quantity(7));
        else QCOMPARE(q, *Quantity::parse(typed));
    }

    void discountFaults()
    {
        try {
            judgeDiscount("abc", 10);
            QFAIL("text accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("13"));
        }
        try {
            judgeDiscount("40000", 10);
            QFAIL("overflow accepted");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), QStringLiteral("6"));
        }
        QCOMPARE(overCapText(10), QStringLiteral("Maximum discount allowed is 10%"));
    }

    void discountCapFromSettings()
    {
        SalesFixture f;
        f.env.db().execute("UPDATE CONTROLS SET MAXDISCOUNT = 12.5");
        QCOMPARE(discountCap(f.env.db()), 12);
        f.env.db().execute("UPDATE CONTROLS SET MAXDISCOUNT = 13.5");
        QCOMPARE(discountCap(f.env.db()), 14);
        f.env.db().execute("DELETE FROM CONTROLS");
        QCOMPARE(discountCap(f.env.db()), 10);
    }

    void discountFollowsTheBasket()
    {
        SalesFixture f;
        PtyPeer pty;
        SalesScreen s;
        openWithPole(f, pty, s);
        pty.readAll();
        s.addLine(shopLine("100", "150"));
        s.addLine(shopLine("200", "50"));
        pty.readAll();
        s.setDiscount(judgeDiscount("10", 10));
        s.applyDiscountTotals();
        QCOMPARE(s.state().totals.discount, m("20.00"));
        QCOMPARE(s.state().totals.netTotal, m("180.00"));
        QVERIFY(s.state().totals.discountShown);
        QCOMPARE(pty.readAll(), poleBytes("PAY:  180.00"));

        // A line deleted after the discount: the amount and the net total
        // follow the new total instead of keeping 20.00 off 150.00.
        s.deleteLine(1);
        QCOMPARE(s.state().totals.discount, m("15.00"));
        QCOMPARE(s.state().totals.netTotal, m("135.00"));
        s.changeQuantity(0, 2);
        QCOMPARE(s.state().totals.discount, m("30.00"));
        QCOMPARE(s.state().totals.netTotal, m("270.00"));
        s.addLine(shopLine("300", "10"));
        QCOMPARE(s.state().totals.discount, m("31.00"));
        QCOMPARE(s.state().totals.netTotal, m("279.00"));

        // Removing the discount hides the rows; the net total equals the total.
        s.setDiscount(judgeDiscount("0", 10));
        s.applyDiscountTotals();
        QVERIFY(!s.state().totals.discountShown);
        QCOMPARE(s.state().totals.netTotal, s.state().totals.sum);
    }

    void discountAuthorisation_data()
    {
        QTest::addColumn<bool>("seek");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("authoriser");  // who the dialog names; 0: refused
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("operatorMessage");
        QTest::newRow("no authorisation asked") << false << true << -1 << true << false;
        QTest::newRow("supervisor") << true << true << 1 << true << false;
        QTest::newRow("refused") << true << true << 0 << false << false;
        QTest::newRow("operator himself, rule on") << true << true << 2 << false << true;
        QTest::newRow("operator himself, rule off") << true << false << 2 << true << false;
    }
    void discountAuthorisation()
    {
        QFETCH(bool, seek);
        QFETCH(bool, elsewhere);
        QFETCH(int, authoriser);
        QFETCH(bool, granted);
        QFETCH(bool, operatorMessage);
        SalesFixture f;
        SalesScreen s;
        test::setBranchSetting(&BranchSettings::seekAuthorisation, seek);
        test::setBranchSetting(&BranchSettings::authoriseElsewhere, elsewhere);
        QStringList opened;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            opened << name;
            test::answerAuthorisation(authoriser > 0 ? authoriser : 0, authoriser > 0);
        });
        const std::optional<Authorisation> a = s.authoriseDiscount();
        QCOMPARE(a.has_value(), granted);
        setWindowOpener(nullptr);
        QCOMPARE(opened, seek ? QStringList{"frmAuthorise"} : QStringList{});
        QCOMPARE(f.env.messages().texts().contains("Authorization cannot be done by the logged in operator"), operatorMessage);
        // The discount's authoriser is the one handed back: the dialog's, or
        // the operator's own when none was asked.
        if (granted) QCOMPARE(a->by, seek ? authoriser : 2);
    }

    // What the pole says is to pay as the net total is worked out (the
    // tender chosen): what is paid now, never the last sale's total left on
    // view. A payment into an account without lines is also the panel's
    // total.
    void thePoleSaysWhatIsPaidNow_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("party");  // "D" debtor, "L" lay-by, "" cash
        QTest::addColumn<QString>("paid");   // To Acc
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("pole");
        QTest::addColumn<QString>("sum");    // the panel's total afterwards
        const QStringList none, sale{"2.64", "6.18"};
        const QString total = PoleDisplay::totalText(m("8.82"));
        QTest::newRow("cash sale") << sale << "" << "0.00" << "Cash" << "PAY:  8.82" << "8.82";
        QTest::newRow("cash on delivery") << sale << "" << "0.00" << "COD OUT" << total << "8.82";
        QTest::newRow("account sale, nothing paid") << sale << "D" << "0.00" << "Cash" << total << "8.82";
        QTest::newRow("lay-by sale, nothing paid") << sale << "L" << "0.00" << "Cash" << total << "8.82";
        QTest::newRow("lay-by sale paying part now") << sale << "L" << "3" << "Cash" << "PAY:  3.00" << "8.82";
        QTest::newRow("account payment") << none << "D" << "10" << "Cash" << "PAY:  10.00" << "10.00";
        QTest::newRow("lay-by payment") << none << "L" << "5.00" << "Cash" << "PAY:  5.00" << "5.00";
        QTest::newRow("empty screen") << none << "" << "0.00" << "Cash" << "PAY:  0.00" << "15.06";
    }
    void thePoleSaysWhatIsPaidNow()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, party);
        QFETCH(QString, paid);
        QFETCH(QString, tender);
        QFETCH(QString, sum);
        SalesFixture f;
        PtyPeer pty;
        SalesScreen s;
        openWithPole(f, pty, s);
        // The sale before, 15.06, saved: its total and change left on view.
        s.addLine(shopLine("100", "15.06"));
        s.state().totals.change = m("4.94");
        s.showChange();
        s.clsScreen();
        for (int i = 0; i < lines.size(); ++i) s.addLine(shopLine(QString::number(200 + i), lines[i]));
        SaleState& st = s.state();
        if (party == "D") st.party.accountNo = "D001";
        if (party == "L") st.party.laybyAccountId = "7";
        st.accAmountPaid = paid;
        st.tenderIndex = st.tenders.indexOf(tender);
        QVERIFY(st.tenderIndex >= 0);
        pty.readAll();
        s.applyDiscountTotals();
        QFETCH(QString, pole);
        QCOMPARE(pty.readAll(), poleBytes(pole));
        QCOMPARE(SalesScreen::shown(st.totals.sum), sum);
        if (lines.isEmpty() && !party.isEmpty()) {
            QVERIFY(st.totals.sumShown);
            QVERIFY(!st.totals.changeShown);
            QCOMPARE(st.totals.netTotal, st.totals.sum);
        }
    }

    void changeAndTenders()
    {
        SalesFixture f;
        PtyPeer pty;
        SalesScreen s;
        openWithPole(f, pty, s);
        s.addLine(shopLine("100", "4.50"));
        pty.readAll();
        s.state().totals.change = m("5.50");
        s.showChange();
        QVERIFY(s.state().totals.changeShown);
        QVERIFY(!s.state().totals.sumShown);
        QCOMPARE(pty.readAll(), poleBytes(PoleDisplay::changeText(m("5.50"))));

        s.state().splitTenders = {{"CASH", Rate(1), m("10")}, {"US DOLLAR", *Rate::parse("2.5"), m("5")}};
        QCOMPARE(s.tendersBaseTotal(), m("12.00"));
        s.state().splitTenders << SplitTender{"BAD", Rate(), m("1")};
        QCOMPARE(s.tendersBaseTotal(), Money());
        QCOMPARE(f.env.messages().titles().last(), QStringLiteral("Application Error"));
        QVERIFY(f.env.messages().texts().last().startsWith("11  "));

        // Foreign tender by the chosen entry; an entry without a type is not foreign.
        s.state().tenderIndex = s.state().tenders.indexOf("US Dollar");
        QVERIFY(s.isForexTender());
        s.state().tenderIndex = s.state().tenders.indexOf("Cheque");
        QVERIFY(!s.isForexTender());
        s.state().tenders << "NO SUCH TENDER";
        s.state().tenderIndex = s.state().tenders.size() - 1;
        QVERIFY(!s.isForexTender());
    }

    void voidAndClear()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        SaleState& st = s.state();
        s.addLine(shopLine("100", "10"));
        s.setDiscount(judgeDiscount("5", 10));
        s.applyDiscountTotals();
        st.manualDiscountGiven = true;
        st.party.accountNo = "A1";
        st.party.accountId = 4;
        st.party.customerButtonEnabled = false;
        st.quoteId = 9;
        st.returnTransId = "12";
        st.isMedAidSale = true;
        st.totals.change = m("3");
        st.totals.changeShown = true;
        st.totals.otherChange = "US Dollar : 6.00";
        st.splitTenders << SplitTender{"CASH", Rate(1), m("10")};
        st.tenderRef = "REF";
        st.tenderIndex = 2;

        // The clear leaves the total and the change on view.
        s.clsScreen();
        QCOMPARE(s.lineCount(), 0);
        QCOMPARE(st.party.accountId, 0);
        QVERIFY(st.party.accountNo.isEmpty());
        QCOMPARE(st.totals.sum, m("10"));
        QVERIFY(st.totals.changeShown);
        QCOMPARE(st.totals.change, m("3"));
        QCOMPARE(st.totals.otherChange, QStringLiteral("US Dollar : 6.00"));
        QVERIFY(!st.totals.discountShown);
        QCOMPARE(st.totals.discount, Money());
        QVERIFY(!st.manualDiscountGiven);
        QCOMPARE(st.splitTenders.size(), 1);
        QCOMPARE(st.tenderIndex, 0);
        // The customer it clears leaves the Customer button open for the
        // next sale (a return of a customer's sale shut it while it stood).
        QVERIFY(st.party.customerButtonEnabled);

        // The next sale's first line puts the panel back: no change of the
        // last sale is left to be shown again (a COD OUT sale shows its own,
        // none).
        s.addLine(shopLine("100", "10"));
        QVERIFY(!st.totals.changeShown);
        QCOMPARE(st.totals.change, Money());
        QVERIFY(st.totals.otherChange.isEmpty());
        st.tenderRef = "REF";
        s.voidSale();
        QCOMPARE(s.lineCount(), 0);
        QCOMPARE(st.totals.sum, Money());
        QVERIFY(!st.totals.changeShown);
        QVERIFY(st.totals.sumShown);
        QCOMPARE(st.entryQuantity, QStringLiteral("0"));
        QVERIFY(st.code.isEmpty());
        QCOMPARE(st.returnTransId, QStringLiteral("0"));
        QVERIFY(!st.isMedAidSale);
        QCOMPARE(st.quoteId, 0);
        QVERIFY(st.party.customerButtonEnabled);
        QVERIFY(st.splitTenders.isEmpty());
        QVERIFY(st.tenderRef.isEmpty());
        QCOMPARE(st.tenderTranType, 8);
        QVERIFY(st.accAmountPaid.isEmpty());
        QCOMPARE(f.env.messages().texts().join("|"), QString());
    }

    // The copy counts of the settings row: an empty invoice count keeps the
    // screen shut at that step; an empty receipt count reads as none.
    void openingCopyCounts_data()
    {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("openedOn");
        QTest::newRow("both set") << "ACCINVCOPIES = 2, ACCRECEIPTCOPIES = 3" << "" << true;
        QTest::newRow("invoice copies empty") << "ACCINVCOPIES = NULL" << "94 Invalid use of Null" << false;
        QTest::newRow("receipt copies empty") << "ACCRECEIPTCOPIES = NULL" << "" << true;
    }
    void openingCopyCounts()
    {
        QFETCH(QString, update);
        QFETCH(QString, messages);
        QFETCH(bool, openedOn);
        SalesFixture f;
        DbConnection& db = f.env.db();
        db.execute("UPDATE SETUP SET PROFESSIONALCODE = '', " + update);
        SalesScreen s;
        s.open();
        QCOMPARE(f.env.messages().texts().join("|"), messages);
        QCOMPARE(s.state().scriptsAllowed, !openedOn);  // a later step of the opening
    }

    void openingSettings()
    {
        SalesFixture f;
        DbConnection& db = f.env.db();
        const QDate today = Clock::today();
        db.execute("UPDATE CONTROLS SET LASTAGEINGDAY = ?, EXCHANGERATE = 0, MININVPRINTVAL = '5', TILLSLIPMESSEGE = 'Thank you, come again'",
                   {today});
        db.execute("UPDATE SETUP SET PROFESSIONALCODE = 'qel2871', USEPOLEDISPLAY = 0");
        f.env.writeFile("Tillno.ini", "TILLNO=1\r\nrevmaxfilepath=c:\\fiscal\\out\r\nREVMAXSERIALNO =X\r\nREVMAXLOOPONCE=True\r\n");
        g().RevMaxFilePath = "old";
        SalesScreen s;
        s.open();
        QCOMPARE(f.env.messages().texts().join("|"), QString());
        QCOMPARE(s.state().periodStart, today.addDays(1));
        QCOMPARE(documentExchangeRate(db), Rate(1));
        QCOMPARE(s.state().minInvPrintVal, QStringLiteral("5"));
        QVERIFY(s.state().scriptsAllowed);
        // The fiscal device's folder keeps its case (names are case-sensitive here).
        QCOMPARE(g().RevMaxFilePath, QStringLiteral("c:\\fiscal\\out"));
        QVERIFY(s.state().revMaxSerialNo.isEmpty());  // "REVMAXSERIALNO " is another key
        QVERIFY(g().RevMaxLoopOnce);
        QCOMPARE(s.state().tenderIndex, 0);
        QVERIFY(!s.state().tenders.isEmpty());
        QCOMPARE(s.state().tranTypes.accountSale.isEmpty(), false);
        QVERIFY(branchSettings(db).microSaleLocked);

        db.execute("UPDATE SETUP SET PROFESSIONALCODE = ''");
        s.open();
        QVERIFY(!s.state().scriptsAllowed);

        // A Null in a number column ends the load at that step with the box.
        db.execute("UPDATE SETUP SET MIXTUREPRODCODE = NULL, PROFESSIONALCODE = NULL");
        s.open();
        QCOMPARE(f.env.messages().texts(), QStringList{"94 Invalid use of Null"});
        QVERIFY(!s.state().scriptsAllowed);  // the step after it did not run
    }

    void openingWithoutSettingsRows()
    {
        SalesFixture f;
        f.env.db().execute("DELETE FROM SETUP");
        f.env.db().execute("DELETE FROM CONTROLS");
        SalesScreen s;
        s.open();
        QVERIFY(f.env.messages().boxes.isEmpty());
        QCOMPARE(s.state().dispensarySectionId, 1);
        QVERIFY(branchSettings(f.env.db()).microSaleLocked);
        QVERIFY(s.state().scriptsAllowed);
        QCOMPARE(s.state().periodStart, Clock::today());
        QCOMPARE(documentExchangeRate(f.env.db()), Rate(1));
        QCOMPARE(s.state().accMarkUpPercent, QStringLiteral("0"));
    }

    void openingGreetsOnThePole()
    {
        SalesFixture f;
        PtyPeer pty;
        f.env.db().execute("UPDATE CONTROLS SET TILLSLIPMESSEGE = 'Welcome, to the shop'");
        SalesScreen s;
        openWithPole(f, pty, s);
        QCOMPARE(f.env.messages().texts().join("|"), QString());
        QCOMPARE(pty.readAll(), QByteArray("\x0C\x1B\x51\x44Welcome, to the shop\x0D"));
        s.addLine(shopLine("1", "1234.5"));
        QCOMPARE(pty.readAll(), poleBytes("TOTAL:" + QString(14 + 12, ' ') + "1,234.50"));
    }

    void openingWithoutTenders()
    {
        SalesFixture f;
        f.env.db().execute("UPDATE TRANTYPE SET MODULE = 'BACK' WHERE MODULE = 'POS'");
        f.env.writeFile("Tillno.ini", "REVMAXLOOPONCE=True\r\n");
        SalesScreen s;
        s.open();
        QCOMPARE(f.env.messages().titles(), QStringList{"Application Error"});
        QVERIFY(!g().RevMaxLoopOnce);  // the load stopped before Tillno.ini
    }

    void pricePreview()
    {
        SalesFixture f;
        DbConnection& db = f.env.db();
        db.execute("UPDATE TRANTYPE SET TENDEREXCHANGE = 13.5 WHERE MODULE = 'POS'");
        SalesScreen s;
        s.open();
        s.addLine(shopLine("1", "20"));
        s.addLine(shopLine("2", "1234.5"));
        const PricePreview p = s.pricePreview();
        QCOMPARE(p.tenders, s.state().tenders);
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0].converted, m("270.00"));
        QCOMPARE(p.rows[1].converted, m("16665.75"));
        QCOMPARE(p.rows[1].lineTotal, QStringLiteral("1,234.50"));
        QCOMPARE(p.total, m("16935.75"));
    }

    // Every tender list of the till is in one order, the same on every
    // engine: by name letter case aside, so Cash leads and is the screen's
    // first tender (not COD OUT, as plain byte order has it).
    void tenderListsLeadWithCash()
    {
        SalesFixture f;
        DbConnection& db = f.env.db();
        SalesScreen s;
        s.open();
        const QStringList expected{"Cash", "Cheque", "COD OUT", "Credit Card", "Loyalty Points", "Mobile Money", "US Dollar"};
        QCOMPARE(s.state().tenders, expected);
        QCOMPARE(s.state().tenderIndex, 0);
        QCOMPARE(s.pricePreview().tenders, expected);
        QCOMPARE(tillTenderNames(db), expected);
    }

    void scriptKeys()
    {
        SalesFixture f;
        SalesScreen s;
        s.open();
        s.state().scriptFrameShown = true;
        QVERIFY(s.medAidKey());  // empty basket
        QVERIFY(s.shortfallKey());
        s.addLine(shopLine("1", "1"));
        QVERIFY(!s.medAidKey());
        QVERIFY(f.env.messages().texts().last().endsWith("You cannot process medical aid sales"));
        s.state().isMedAidSale = true;
        QVERIFY(s.medAidKey());
        QVERIFY(!s.shortfallKey());
        QVERIFY(f.env.messages().texts().last().endsWith("You cannot process patient shortfall sales"));
        s.resetRxKey();
        QCOMPARE(f.env.messages().texts().last(), QStringLiteral("This function can only be used when there are no lines on the sales window"));
        QVERIFY(!s.state().scriptFrameShown);
    }
};

}  // namespace tst_sales

QM_TEST_GUILESS_MAIN(tst_sales::TstSales)
#include "tst_sales.moc"
