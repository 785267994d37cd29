// Paying for a sale without its window: applying a tender (rate, discount,
// prefilled amount, cheque holder, reference), the amount tendered and its
// change in the base and the tender's currency for cash, foreign-currency,
// account and lay-by sales and payments, the electronic step, and the price
// preview re-rated in another tender.
#include "answering.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "fiscal/fiscallayer.h"
#include "fixture.h"
#include "sale/cheques.h"
#include "sale/tendering.h"
#include "testmain.h"

#include <QtTest>

Q_DECLARE_METATYPE(qm::pos::TenderedCheck)
Q_DECLARE_METATYPE(qm::pos::TenderChoice)

namespace tst_tendering {

using namespace qm;
using namespace qm::pos;
using qm::test::SalesFixture;
using qm::test::shopLine;

Money m(const QString& text) { return *Money::parse(text); }

// The installed tenders this file uses, by name.
const QString kCash = QStringLiteral("Cash");
const QString kDollar = QStringLiteral("US Dollar");
const QString kCard = QStringLiteral("Credit Card");
const QString kCheque = QStringLiteral("Cheque");
const QString kMobile = QStringLiteral("Mobile Money");
const QString kCod = QStringLiteral("COD OUT");

void choose(SalesScreen& s, const QString& tender)
{
    s.state().tenderIndex = s.state().tenders.indexOf(tender);
    QVERIFY2(s.state().tenderIndex >= 0, qPrintable(tender));
}

// Recorded calls of the tendering's windows; each test starts with none.
struct Hooks {
    QList<SplitHandoff> splits;
    QList<EftHandoff> eft;
    QStringList refPrompts;
    std::optional<QString> refAnswer;
    EftAnswer eftAnswer;
    QList<int> electronic;  // tender ids that pay electronically
    QString holderId;       // the holder the cheque dialog hands back
    bool chequeCloseBox = false;  // the cheque dialog closed by its close box: nothing handed back
    int chequePrompts = 0;        // times the cheque dialog was shown

    Hooks()
    {
        TenderingServices& t = tenderingServices();
        t = TenderingServices{};
        t.splitTenders = [this](const SplitHandoff& h) { splits << h; };
        t.askTenderRef = [this](const QString& initial) {
            refPrompts << initial;
            return refAnswer;
        };
        t.isElectronicTender = [this](int id, bool& mobile) {
            mobile = false;
            return electronic.contains(id);
        };
        t.requestElectronicPayment = [this](const EftHandoff& h) {
            eft << h;
            return eftAnswer;
        };
        t.captureChequeHolder = [this] {
            ++chequePrompts;
            if (chequeCloseBox) return std::optional<ChequeDetails>();
            ChequeDetails d;
            if (!holderId.isEmpty()) d.holderId = holderId.toInt();
            d.holderName = QStringLiteral("A Holder");
            return std::optional<ChequeDetails>(d);
        };
    }
    ~Hooks() { tenderingServices() = TenderingServices{}; }
};

// A sale screen open on the installed tenders, with a basket of the given
// lines (prices) and the tender chosen.
struct Till : SalesFixture {
    void open(const QStringList& prices = {})
    {
        s.open();
        for (int i = 0; i < prices.size(); ++i) s.addLine(shopLine(QString::number(100 + i), prices[i]));
    }
    void rate(const QString& tender, const QString& rate)
    {
        env.db().execute("UPDATE TRANTYPE SET TENDEREXCHANGE = ? WHERE TENDERTYPE = ?", {rate, tender});
    }
    SaleState& st() { return s.state(); }
    Hooks hooks;
    SalesScreen s;
};

class TstTendering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Choosing a tender on a sale: the rate box, the sale's rate, the
    // automatic discount and the amount tendered prefilled.
    void applyTender_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("tenderRate");
        QTest::addColumn<QString>("maxDiscount");    // the tender's MAXDISCOUNT, "" = empty
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("account");        // a debtor account number, "L" and a lay-by's id, "" = cash sale
        QTest::addColumn<QString>("accAmountPaid");
        QTest::addColumn<QString>("percentBefore");  // a discount percent already given
        QTest::addColumn<double>("branchMax");       // CONTROLS.MAXDISCOUNT
        QTest::addColumn<bool>("discountGiven");
        QTest::addColumn<bool>("autoFill");
        QTest::addColumn<QString>("keep");           // the amount the save keeps, "" = none
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("rateBox");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("net");
        QTest::addColumn<int>("authorizedBy");

        const QStringList sale10{"10.00"}, sale200{"150.00", "50.00"}, none;
        QTest::newRow("forex tender fills rate x net") << kDollar << "2" << "0" << sale10 << "" << "0.00" << "0" << 0.0 << false
                                                       << true << "" << "20.00" << "2" << "0" << "0.00" << "10.00" << 0;
        QTest::newRow("without autofill the amount is 0.00") << kDollar << "2" << "0" << sale10 << "" << "0.00" << "0" << 0.0 << false
                                                             << false << "" << "0.00" << "2" << "0" << "0.00" << "10.00" << 0;
        QTest::newRow("the save keeps the typed amount") << kDollar << "2" << "0" << sale10 << "" << "0.00" << "0" << 0.0 << false
                                                         << false << "55" << "55" << "2" << "0" << "0.00" << "10.00" << 0;
        QTest::newRow("tender discount on a cash sale") << kCash << "1" << "10" << sale200 << "" << "0.00" << "0" << 5.0 << false
                                                        << true << "" << "180.00" << "1" << "10" << "20.00" << "180.00" << 2;
        QTest::newRow("a discount of 99 or more gives none") << kCash << "1" << "99" << sale200 << "" << "0.00" << "0" << 5.0 << false
                                                             << true << "" << "200.00" << "1" << "0" << "0.00" << "200.00" << 2;
        QTest::newRow("no branch cap resets a given percent") << kCash << "1" << "10" << sale200 << "" << "0.00" << "5" << 0.0 << true
                                                              << true << "" << "200.00" << "1" << "0" << "0.00" << "200.00" << 0;
        QTest::newRow("a given percent is worked out again") << kCash << "1" << "10" << sale200 << "" << "0.00" << "5" << 5.0 << true
                                                             << true << "" << "190.00" << "1" << "5" << "10.00" << "190.00" << 0;
        QTest::newRow("an empty tender discount resets") << kCash << "1" << "" << sale200 << "" << "0.00" << "5" << 5.0 << true
                                                         << true << "" << "200.00" << "1" << "0" << "0.00" << "200.00" << 0;
        QTest::newRow("an account sale gets no discount") << kCash << "1" << "10" << sale200 << "D001" << "0.00" << "5" << 5.0 << false
                                                          << true << "" << "0.00" << "1" << "0" << "0.00" << "200.00" << 0;
        // The save applies the tender again: a discount given by hand on an
        // account or a lay-by stays as the screen shows it, and is charged;
        // the tender still gives none of its own there.
        QTest::newRow("the save keeps a discount given on an account")
            << kCash << "1" << "10" << sale200 << "D001" << "0.00" << "5" << 5.0 << true << true << "0" << "0" << "1" << "5" << "10.00"
            << "190.00" << 0;
        QTest::newRow("the save keeps a discount given on a lay-by")
            << kCash << "1" << "10" << sale200 << "L7" << "0.00" << "5" << 5.0 << true << true << "0" << "0" << "1" << "5" << "10.00"
            << "190.00" << 0;
        QTest::newRow("the save gives an account no tender discount")
            << kCash << "1" << "10" << sale200 << "D001" << "0.00" << "0" << 5.0 << false << true << "0" << "0" << "1" << "0" << "0.00"
            << "200.00" << 0;
        QTest::newRow("a tender chosen on an account takes a given discount away")
            << kCash << "1" << "10" << sale200 << "D001" << "0.00" << "5" << 5.0 << true << true << "" << "0.00" << "1" << "0" << "0.00"
            << "200.00" << 0;
        QTest::newRow("rate 0 is 1 and leaves the discount") << kCash << "0" << "10" << sale200 << "" << "0.00" << "5" << 5.0 << true
                                                             << true << "" << "190.00" << "1" << "5" << "10.00" << "190.00" << 0;
        // A payment without lines: the amount paid is what the screen takes,
        // its net total.
        QTest::newRow("account payment prefills the amount paid") << kDollar << "2" << "0" << none << "D001" << "50" << "0" << 0.0
                                                                  << false << true << "" << "100.00" << "2" << "0" << "0.00"
                                                                  << "50.00" << 0;
        QTest::newRow("account payment without an amount") << kDollar << "2" << "0" << none << "D001" << "x" << "0" << 0.0 << false
                                                           << true << "" << "0.00" << "2" << "0" << "0.00" << "0.00" << 0;
        QTest::newRow("rate x net rounds half away") << kDollar << "0.125" << "0" << QStringList{"0.20"} << "" << "0.00" << "0"
                                                     << 0.0 << false << true << "" << "0.03" << "0.125" << "0" << "0.00" << "0.20"
                                                     << 0;
    }
    void applyTender()
    {
        QFETCH(QString, tender);
        QFETCH(QString, tenderRate);
        QFETCH(QString, maxDiscount);
        QFETCH(QStringList, lines);
        QFETCH(QString, account);
        QFETCH(QString, accAmountPaid);
        QFETCH(QString, percentBefore);
        QFETCH(double, branchMax);
        QFETCH(bool, discountGiven);
        QFETCH(bool, autoFill);
        QFETCH(QString, keep);
        Till t;
        t.rate(tender, tenderRate);
        t.env.db().execute("UPDATE TRANTYPE SET MAXDISCOUNT = ? WHERE TENDERTYPE = ?",
                           {maxDiscount.isEmpty() ? QVariant() : QVariant(maxDiscount), tender});
        t.env.db().execute("UPDATE SETUP SET AUTOFILLAMOUNTTENDERED = ?", {int(autoFill)});
        t.env.db().execute("UPDATE CONTROLS SET MAXDISCOUNT = ?", {branchMax});
        t.open(lines);
        SaleState& s = t.st();
        if (account.startsWith(QLatin1Char('L'))) s.party.laybyAccountId = account.mid(1);
        else s.party.accountNo = account;
        s.accAmountPaid = accAmountPaid;
        if (percentBefore != "0") {
            s.totals.discountPercentText = percentBefore;
            s.totals.discountPercent = *Decimal<4>::parse(percentBefore);
            s.totals.discount = m("10.00");
            t.s.applyDiscountTotals();
        }
        s.manualDiscountGiven = discountGiven;
        if (!keep.isEmpty()) {
            s.keepTendered = true;
            s.tendered = keep;
        }
        choose(t.s, tender);

        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.env.messages().texts(), QStringList());
        QTEST(s.tendered, "tendered");
        QTEST(s.tenderExchange, "rateBox");
        QTEST(s.totals.discountPercentText, "percent");
        QTEST(fmt::money(s.totals.discount), "discount");
        QTEST(fmt::money(s.totals.netTotal), "net");
        QTEST(s.authorizedBy, "authorizedBy");
        QVERIFY(!s.keepTendered);
        QCOMPARE(s.tenderTranType, s.tenderIds.at(s.tenderIndex));
        QCOMPARE(fiscal::SelectedFiscalPrinter(), tender == kDollar ? fiscal::FiscalPrinterChoice::Second : fiscal::FiscalPrinterChoice::First);
    }

    // The rate the sale's prices and documents are expressed in.
    void mainTenderRate()
    {
        Till t;
        t.rate(kDollar, "13.5");
        t.rate(kCash, "1.25");
        t.open({"10"});
        choose(t.s, kDollar);
        SelectTenderType(t.s);
        QCOMPARE(t.st().tenderExchangeRate, Rate(1));
        t.st().applyTenderExchangeRates = true;
        SelectTenderType(t.s);
        QCOMPARE(t.st().tenderExchangeRate, *Rate::parse("1.25"));  // the base-currency tender's
        t.st().applyFirstTenderRate = true;
        SelectTenderType(t.s);
        QCOMPARE(t.st().tenderExchangeRate, *Rate::parse("13.5"));
        QCOMPARE(t.st().tenderExchange, QStringLiteral("13.5"));
    }

    // The tender is the one in the list, found by its id: a name with
    // wildcard characters does not pick another tender whose name it
    // matches as a pattern.
    void tenderByItsId()
    {
        Till t;
        t.env.db().execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE, PRINTCOPIES) "
                           "VALUES (50, 'RAND', 'POS', 1, 'C_sh', 7, 3)");
        t.env.db().execute("UPDATE SETUP SET AUTOFILLAMOUNTTENDERED = 1");
        t.open({"10"});
        choose(t.s, "C_sh");
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.st().tenderTranType, 50);
        QCOMPARE(t.st().tenderPrintCopies, 3);
        QCOMPARE(t.st().tenderExchange, QStringLiteral("7"));
        QCOMPARE(t.st().tendered, QStringLiteral("70.00"));
        choose(t.s, kCash);
        SelectTenderType(t.s);
        QCOMPARE(t.st().tenderTranType, 8);
        QCOMPARE(t.st().tenderExchange, QStringLiteral("1"));

        // The amount check reads the rate of the same id.
        choose(t.s, "C_sh");
        SelectTenderType(t.s);
        t.st().tendered = "77";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(t.st().totals.change, m("1.00"));
        QCOMPARE(t.st().totals.otherChange, QStringLiteral("C_sh : 7.00"));
    }

    // The stops of the tender choice and what each leaves.
    void refusals()
    {
        Till t;
        t.open({"10"});
        SaleState& s = t.st();
        choose(t.s, kDollar);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        const int dollar = s.tenderTranType;

        // A forex-rated item cannot be paid in the base currency; the sale
        // keeps the tender it had.
        s.forexRated = true;
        s.tenderRef = "old";
        choose(t.s, kCash);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::ForexRefused);
        QCOMPARE(t.env.messages().texts(),
                 QStringList{"This tender cannot be used to pay for a forex rated item that is selected in this sale"});
        QCOMPARE(t.env.messages().boxes.last().icon, MsgIcon::Warning);
        QCOMPARE(s.tenderTranType, dollar);
        QCOMPARE(s.tenderRef, QString());
        choose(t.s, kDollar);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        s.forexRated = false;

        // A tender gone from the database since the list was loaded.
        t.env.messages().clear();
        s.authorizeTenderType = true;
        s.tenderExchangeRate = Rate(3);
        t.env.db().execute("DELETE FROM TRANTYPE WHERE TRANTYPE = ?", {dollar});
        QCOMPARE(SelectTenderType(t.s), TenderChoice::NotFound);
        QCOMPARE(t.env.messages().texts(), QStringList{"Tender Type Not Found"});
        QCOMPARE(t.env.messages().titles(), QStringList{"Sales Error"});
        QCOMPARE(t.env.messages().boxes.last().icon, MsgIcon::Stop);
        QCOMPARE(s.tenderIndex, 0);
        QCOMPARE(s.tenderTranType, 0);
        QCOMPARE(s.tenderExchange, QStringLiteral("1"));
        QCOMPARE(s.tenderExchangeRate, Rate(1));
        QVERIFY(!s.authorizeTenderType);

        // No entry chosen: nothing happens.
        t.env.messages().clear();
        s.tenderIndex = -1;
        QCOMPARE(SelectTenderType(t.s), TenderChoice::NoTender);
        QVERIFY(t.env.messages().boxes.isEmpty());

        // A split accepted at rate 1 stays.
        choose(t.s, kCash);
        s.tenderExchange = "1";
        s.splitTenders << SplitTender{kCash, Rate(1), m("5")};
        s.tenderRef = "kept";
        QCOMPARE(SelectTenderType(t.s), TenderChoice::SplitKept);
        QCOMPARE(s.splitTenders.size(), 1);
        QCOMPARE(s.tenderRef, QStringLiteral("kept"));
        // Entering the list drops it.
        TenderListEntered(t.s);
        QVERIFY(s.splitTenders.isEmpty());
    }

    // The cheque holder and the tender reference.
    void holderAndReference()
    {
        Till t;
        t.open({"10"});
        SaleState& s = t.st();
        choose(t.s, kCheque);
        t.hooks.holderId = "";
        QCOMPARE(SelectTenderType(t.s), TenderChoice::HolderMissing);
        QCOMPARE(t.env.messages().texts(), QStringList{"Contact information for this tender was not captured"});
        QCOMPARE(s.tenderTranType, 1);  // set before the stop
        QVERIFY(!s.authorizeTenderType);

        t.env.messages().clear();
        t.hooks.holderId = "12";
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QVERIFY(t.env.messages().boxes.isEmpty());
        QCOMPARE(s.cheque.holderId, std::optional<int>(12));
        QCOMPARE(s.cheque.holderName, QStringLiteral("A Holder"));
        // The dialog closed by its close box hands nothing back: the sale
        // keeps the cheque it had.
        t.hooks.chequeCloseBox = true;
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(s.cheque.holderId, std::optional<int>(12));
        t.hooks.chequeCloseBox = false;
        QVERIFY(s.authorizeTenderType);  // the cheque asks for a supervisor
        // The save applying the tender again keeps the cheque captured and
        // does not show the dialog again, whose boxes the next keys would fill.
        const int shown = t.hooks.chequePrompts;
        t.hooks.holderId = "99";
        s.keepTendered = true;
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.hooks.chequePrompts, shown);
        QCOMPARE(s.cheque.holderId, std::optional<int>(12));
        QVERIFY(t.hooks.refPrompts.isEmpty());

        // A card asks for its reference; the prompt's answer is stored.
        t.hooks.refAnswer = QStringLiteral("R-77");
        choose(t.s, kCard);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.hooks.refPrompts, QStringList{QString()});
        QCOMPARE(s.tenderRef, QStringLiteral("R-77"));
        QVERIFY(!s.authorizeTenderType);
        // Asked again, the prompt opens with the reference given (selected:
        // Enter keeps it); closed without Enter, the reference stays.
        t.hooks.refAnswer.reset();
        SelectTenderType(t.s);
        QCOMPARE(t.hooks.refPrompts, (QStringList{QString(), QStringLiteral("R-77")}));
        QCOMPARE(s.tenderRef, QStringLiteral("R-77"));
        // The save applying the tender again keeps it and does not ask: the
        // next keys (a `72` and Enter, the next customer's scan) would
        // answer the prompt.
        t.hooks.refAnswer = QStringLiteral("72");
        s.keepTendered = true;
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.hooks.refPrompts.size(), 2);
        QCOMPARE(s.tenderRef, QStringLiteral("R-77"));
        // Another tender asking one starts empty: the reference was given
        // for the card.
        t.hooks.refPrompts.clear();
        choose(t.s, kMobile);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(t.hooks.refPrompts, QStringList{QString()});
        QCOMPARE(s.tenderRef, QStringLiteral("72"));
        t.hooks.refAnswer.reset();
        // A tender without the flag empties it.
        s.tenderRef = "x";
        choose(t.s, kCash);
        SelectTenderType(t.s);
        QCOMPARE(s.tenderRef, QString());

        // An account with nothing paid and no lines is not asked.
        t.s.clsScreen();
        s.party.accountNo = "D001";
        s.accAmountPaid = "0.00";
        t.hooks.refPrompts.clear();
        t.hooks.refAnswer = QStringLiteral("never");
        choose(t.s, kCard);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QVERIFY(t.hooks.refPrompts.isEmpty());
        QCOMPARE(s.tenderRef, QString());
        s.accAmountPaid = "20";
        SelectTenderType(t.s);
        QCOMPARE(s.tenderRef, QStringLiteral("never"));
    }

    // Without the screen's own dialogs installed, the tendering opens the
    // cheque, reference and card dialogs through their references and takes
    // what each hands back, typed, into the sale.
    void dialogsThroughTheirReferences()
    {
        Till t;
        tenderingServices() = TenderingServices{};
        tenderingServices().isElectronicTender = [](int id, bool& mobile) {
            mobile = false;
            return id == 2;  // the card
        };
        QStringList opened;
        std::optional<ChequeDetails> cheque;
        test::setAnsweringOpener([&](const QString& name, WindowMode) {
            opened << name;
            if (name == kChequesWindow.name() && cheque) test::handBack(*cheque);
            if (name == kTenderRef.name()) test::handBack(QStringLiteral("R-9"));
            if (name == kEftWindow.name()) test::handBack(EftAnswer{true, QStringLiteral("approved"), QStringLiteral("req")});
        });
        t.open({"10"});
        SaleState& s = t.st();
        choose(t.s, kCheque);
        // The cheque dialog closed without a cheque: none captured.
        QCOMPARE(SelectTenderType(t.s), TenderChoice::HolderMissing);
        QVERIFY(!s.cheque.captured());
        cheque = ChequeDetails{5, QStringLiteral("Jo"), QStringLiteral("100"), QStringLiteral("Bank"), QStringLiteral("55"),
                               QStringLiteral("077")};
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(s.cheque, *cheque);
        choose(t.s, kCard);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        QCOMPARE(s.tenderRef, QStringLiteral("R-9"));
        s.tendered = "10";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(s.eftResponse, QStringLiteral("approved"));
        QCOMPARE(s.eftRequest, QStringLiteral("req"));
        QCOMPARE(opened, (QStringList{"frmSalesCheques", "frmSalesCheques", "frmSalesTenderRef", "frmEft"}));
        setWindowOpener(nullptr);
    }

    // The amount tendered and the change, by kind of sale.
    void amountAndChange_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("tenderRate");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("account");    // "D" debtor, "L" lay-by, "" cash
        QTest::addColumn<QString>("paid");       // amount paid to the account
        QTest::addColumn<bool>("forexRated");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TenderedCheck>("result");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("otherChange");
        QTest::addColumn<QString>("splitTotal");  // the split dialog's sales total, "" = not opened
        QTest::addColumn<QString>("message");

        const QStringList n95{"95.00"}, n100{"60.00", "40.00"}, none;
        const QString below = "Amount tendered is less than total";
        using C = TenderedCheck;
        // Cash sales.
        QTest::newRow("cash with change") << kCash << "1" << n95 << "" << "0" << false << "100" << C::Covered << "100.00" << "5.00"
                                          << "" << "" << "";
        QTest::newRow("exact cash") << kCash << "1" << n95 << "" << "0" << false << "95" << C::Covered << "95.00" << "0.00" << ""
                                    << "" << "";
        // Points give no change: none is shown for them.
        QTest::newRow("more in loyalty points than the sale") << QStringLiteral("Loyalty Points") << "1" << n95 << "" << "0" << false << "100"
                                                            << C::Covered << "100.00" << "0.00" << "" << "" << "";
        QTest::newRow("grouped amount") << kCash << "1" << QStringList{"1234.50"} << "" << "0" << false << "1,300" << C::Covered
                                        << "1,300.00" << "65.50" << "" << "" << "";
        QTest::newRow("forex with change in both") << kDollar << "2" << n100 << "" << "0" << false << "250" << C::Covered << "250.00"
                                                   << "25.00" << "US Dollar : 50.00" << "" << "";
        QTest::newRow("short goes to the split") << kCash << "1" << n100 << "" << "0" << false << "80" << C::Short << "80.00"
                                                 << "0.00" << "" << "100.00" << below;
        QTest::newRow("short with a forex-rated item") << kDollar << "2" << n100 << "" << "0" << true << "150" << C::Short
                                                       << "150.00" << "0.00" << "" << ""
                                                       << "Sales value for forex rated item(s) greater than amount tendered";
        QTest::newRow("letters") << kCash << "1" << n95 << "" << "0" << false << "abc" << C::NotNumeric << "abc" << "0.00" << ""
                                 << "" << "Amount tendered must be numeric";
        QTest::newRow("zero on a cash sale") << kCash << "1" << n95 << "" << "0" << false << "0" << C::ZeroRefused << "0.00"
                                             << "0.00" << "" << "" << "Amount tendered must be above zero";
        QTest::newRow("negative on a cash sale") << kCash << "1" << n95 << "" << "0" << false << "-100" << C::NegativeRefused
                                                 << "0.00" << "0.00" << "" << "" << "Amount tendered must be above zero";
        QTest::newRow("zero on an empty cash sale") << kCash << "1" << none << "" << "0" << false << "0" << C::NothingTendered
                                                    << "0" << "0.00" << "" << "" << "";
        QTest::newRow("zero on COD OUT") << kCod << "1" << n95 << "" << "0" << false << "0" << C::NothingTendered << "0.00"
                                         << "0.00" << "" << "" << "";
        // Half to even: 10.01 at 2 is 5.005, which is 5.00 and short of 5.01:
        // the split dialog opens (here it changes nothing).
        QTest::newRow("rounding half to even is short") << kDollar << "2" << QStringList{"5.01"} << "" << "0" << false << "10.01"
                                                        << C::Covered << "10.01" << "0.00" << "" << "5.01" << "";
        QTest::newRow("rounding half to even covers") << kDollar << "2" << QStringList{"5.02"} << "" << "0" << false << "10.03"
                                                      << C::Covered << "10.03" << "-0.01" << "US Dollar : -0.01" << "" << "";
        // The change in dollars is what the save records and the slip prints:
        // the amount tendered less the sale at the rate, that to the cent
        // (halves to even). 8.78 at 1.25 is 10.975, taken as 10.98: 9.02
        // back, not 9.025 rounded up; 8.82 is 11.025, taken as 11.02: 8.98.
        QTest::newRow("dollar change of a half-cent sale, up") << kDollar << "1.25" << QStringList{"8.78"} << "" << "0" << false << "20"
                                                               << C::Covered << "20.00" << "7.22" << "US Dollar : 9.02" << "" << "";
        QTest::newRow("dollar change of a half-cent sale, down") << kDollar << "1.25" << QStringList{"8.82"} << "" << "0" << false
                                                                 << "20" << C::Covered << "20.00" << "7.18" << "US Dollar : 8.98" << ""
                                                                 << "";
        QTest::newRow("a third of a unit") << kDollar << "3" << QStringList{"10.00"} << "" << "0" << false << "31" << C::Covered
                                           << "31.00" << "0.33" << "US Dollar : 1.00" << "" << "";
        // Account and lay-by payments without lines.
        QTest::newRow("payment with change") << kCash << "1" << none << "D" << "50" << false << "60" << C::Covered << "60.00"
                                             << "10.00" << "" << "" << "";
        // The split left the payment short: it is the amount paid that is not covered.
        QTest::newRow("payment short goes to the split") << kCash << "1" << none << "D" << "50" << false << "40" << C::Short
                                                         << "40.00" << "0.00" << "" << "50.00" << below;
        QTest::newRow("forex payment") << kDollar << "2" << none << "L" << "50" << false << "120" << C::Covered << "120.00"
                                       << "10.00" << "US Dollar : 20.00" << "" << "";
        QTest::newRow("negative payment") << kCash << "1" << none << "D" << "50" << false << "-60" << C::NegativeRefused << "0.00"
                                          << "0.00" << "" << "" << "Amount tendered must be above zero";
        // Account and lay-by sales: the other change is in the tender's
        // currency, the amount tendered less rate x amount paid now.
        QTest::newRow("forex account sale") << kDollar << "2" << n100 << "D" << "50" << false << "150" << C::Covered << "150.00"
                                            << "25.00" << "US Dollar : 50.00" << "" << "";
        QTest::newRow("forex lay-by sale nothing paid") << kDollar << "2" << n100 << "L" << "0" << false << "20" << C::Covered
                                                        << "20.00" << "10.00" << "US Dollar : 20.00" << "" << "";
        QTest::newRow("account sale nothing tendered") << kCash << "1" << n100 << "D" << "0" << false << "0" << C::NothingTendered
                                                       << "0" << "0.00" << "" << "" << "";
        QTest::newRow("negative on an account sale") << kDollar << "2" << n100 << "D" << "0" << false << "-5" << C::NegativeRefused
                                                     << "0.00" << "0.00" << "" << "" << "Amount tendered must be above zero";
    }
    void amountAndChange()
    {
        QFETCH(QString, tender);
        QFETCH(QString, tenderRate);
        QFETCH(QStringList, lines);
        QFETCH(QString, account);
        QFETCH(QString, paid);
        QFETCH(bool, forexRated);
        QFETCH(QString, typed);
        QFETCH(QString, splitTotal);
        QFETCH(QString, message);
        Till t;
        t.rate(tender, tenderRate);
        t.open(lines);
        SaleState& s = t.st();
        choose(t.s, tender);
        QCOMPARE(SelectTenderType(t.s), TenderChoice::Applied);
        if (account == "D") s.party.accountNo = "D001";
        if (account == "L") s.party.laybyAccountId = "7";
        s.accAmountPaid = paid;
        s.forexRated = forexRated;
        s.tendered = typed;
        t.env.messages().clear();

        QTEST(ValidateTendered(t.s), "result");
        QCOMPARE(t.env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(t.env.messages().titles(), QStringList{"Sales Error"});
        QTEST(s.tendered, "tendered");
        QTEST(fmt::money(s.totals.change), "change");
        QTEST(s.totals.otherChange, "otherChange");
        QCOMPARE(t.hooks.splits.size(), splitTotal.isEmpty() ? 0 : 1);
        if (!splitTotal.isEmpty()) {
            QCOMPARE(t.hooks.splits[0].salesTotal, m(splitTotal));
            QCOMPARE(t.hooks.splits[0].tendered, m(typed));
            QCOMPARE(t.hooks.splits[0].tenderId, s.tenderTranType);
        }
    }

    // What the split dialog leaves decides whether the sale is covered.
    void afterTheSplit()
    {
        Till t;
        t.open({"100"});
        SaleState& s = t.st();
        choose(t.s, kCash);
        SelectTenderType(t.s);
        tenderingServices().splitTenders = [&](const SplitHandoff&) {
            s.splitTenders << SplitTender{kCash, Rate(1), m("80")} << SplitTender{kDollar, Rate(2), m("50")};
            s.tenderExchange = "1";
            s.tendered = "105.00";
            s.totals.change = m("5");
        };
        s.tendered = "80";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QVERIFY(t.env.messages().boxes.isEmpty());
        QVERIFY(s.totals.changeShown);
        // Leaving the amount again changes nothing now.
        s.tendered = "1";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::SplitAccepted);
        QCOMPARE(s.tendered, QStringLiteral("1"));
    }

    // What is due after the split is what the split was opened for: the
    // net total of a cash sale, the amount paid now into an account or a
    // lay-by, whatever total the panel still shows from the sale before.
    void theSplitCoversWhatItWasOpenedFor_data()
    {
        QTest::addColumn<QStringList>("before");  // a saved sale's lines still totalled on the panel
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("account");  // "D" debtor, "L" lay-by, "" cash
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("splitTotal");  // what the split's OK leaves tendered, "" = closed without OK
        QTest::addColumn<TenderedCheck>("result");
        QTest::addColumn<QString>("message");
        using C = TenderedCheck;
        const QStringList none, sale30{"30.90"}, sale100{"100.00"};
        const QString below = "Amount tendered is less than total";
        QTest::newRow("cash sale covered") << none << sale100 << "" << "0" << "80" << "105.00" << C::Covered << "";
        QTest::newRow("cash sale left short") << none << sale100 << "" << "0" << "80" << "" << C::Short << below;
        QTest::newRow("lay-by payment after a sale") << sale30 << none << "L" << "10" << "5" << "10.00" << C::Covered << "";
        QTest::newRow("debtor payment after a sale") << sale30 << none << "D" << "15" << "5" << "15.00" << C::Covered << "";
        QTest::newRow("lay-by payment left short") << sale30 << none << "L" << "10" << "5" << "" << C::Short << below;
        QTest::newRow("lay-by sale paying part now") << none << sale100 << "L" << "30" << "20" << "30.00" << C::Covered << "";
        QTest::newRow("account sale paying part now") << none << sale100 << "D" << "30" << "20" << "30.00" << C::Covered << "";
    }
    void theSplitCoversWhatItWasOpenedFor()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, lines);
        QFETCH(QString, account);
        QFETCH(QString, paid);
        QFETCH(QString, typed);
        QFETCH(QString, splitTotal);
        QFETCH(QString, message);
        Till t;
        t.open(before);
        SaleState& s = t.st();
        // The sale before was saved: the screen is cleared, its total left on view.
        t.s.clsScreen();
        for (int i = 0; i < lines.size(); ++i) t.s.addLine(shopLine(QString::number(200 + i), lines[i]));
        choose(t.s, kCash);
        SelectTenderType(t.s);
        if (account == "D") s.party.accountNo = "D001";
        if (account == "L") s.party.laybyAccountId = "7";
        s.accAmountPaid = paid;
        tenderingServices().splitTenders = [&](const SplitHandoff& h) {
            QCOMPARE(h.salesTotal, m(account.isEmpty() ? fmt::plain(s.totals.sum) : paid));
            if (splitTotal.isEmpty()) return;
            s.splitTenders << SplitTender{kCash, Rate(1), m(typed)} << SplitTender{kDollar, Rate(2), m("100")};
            s.tenderExchange = "1";
            s.tendered = splitTotal;
        };
        s.tendered = typed;
        t.env.messages().clear();
        QTEST(ValidateTendered(t.s), "result");
        QCOMPARE(t.env.messages().texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The return's type gets its rate but no change; an overflow offers
    // Retry until Cancel.
    void returnTypeAndOverflow()
    {
        Till t;
        t.open({"10"});
        SaleState& s = t.st();
        choose(t.s, kCash);
        SelectTenderType(t.s);
        s.tenderTranType = 14;
        s.tendered = "50";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::NoChange);
        QCOMPARE(s.totals.change, Money());

        // An amount no till takes (a scan, or 20 digits) is refused in the
        // box's words before anything works on it.
        s.tenderTranType = 8;
        for (const char* typed : {"99999999999999999999", "2000000000268"}) {
            t.env.messages().clear();
            s.tendered = QString::fromLatin1(typed);
            QCOMPARE(ValidateTendered(t.s), TenderedCheck::BeyondLimit);
            QCOMPARE(t.env.messages().texts(), QStringList{"Tendered must not be above 999,999,999.99"});
            QCOMPARE(s.tendered, QString::fromLatin1(typed));
        }
        // An amount within it that the tender's rate takes past the money's
        // range: the overflow offers Retry until Cancel.
        t.env.messages().clear();
        t.rate(kCash, "0.0000000001");
        s.tendered = "999999999";
        t.env.messages().answer(MsgAnswer::Retry);
        t.env.messages().answer(MsgAnswer::Cancel);
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Failed);
        QCOMPARE(t.env.messages().texts(), (QStringList{"6 Overflow", "6 Overflow"}));
        QCOMPARE(t.env.messages().boxes[0].buttons, MsgButtons::RetryCancel);
        QCOMPARE(t.env.messages().boxes[0].icon, MsgIcon::None);
    }

    // The electronic step: the amount asked for, the answer kept, a decline
    // and the request made once per sale.
    void electronicPayment()
    {
        Till t;
        t.rate(kDollar, "2");
        t.open({"60", "40"});
        SaleState& s = t.st();
        const int card = 2, dollar = 3;
        t.hooks.electronic = {card, dollar};

        choose(t.s, kCard);
        SelectTenderType(t.s);
        t.hooks.eftAnswer = EftAnswer{false, QString(), "req"};
        s.tendered = "30";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Declined);
        QCOMPARE(t.hooks.eft.size(), 1);
        QCOMPARE(t.hooks.eft[0].amount, QStringLiteral("100.00"));  // the whole net total
        QCOMPARE(t.hooks.eft[0].currencyCode, QStringLiteral("932"));
        QCOMPARE(t.hooks.eft[0].tenderName, kCard);
        QCOMPARE(s.tendered, QStringLiteral("0.00"));
        QCOMPARE(s.eftTenderId, QStringLiteral("2"));

        t.hooks.eftAnswer = EftAnswer{true, "approved", "req"};
        s.tendered = "30";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(t.hooks.eft.size(), 2);
        QCOMPARE(s.eftResponse, QStringLiteral("approved"));
        QCOMPARE(s.tendered, QStringLiteral("100.00"));
        // Held: no new request.
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(t.hooks.eft.size(), 2);

        // With tender rates a larger amount is lowered to what is due in
        // the tender's currency, a smaller one stays (a part payment).
        s.eftResponse.clear();
        s.applyTenderExchangeRates = true;
        choose(t.s, kDollar);
        SelectTenderType(t.s);
        s.tendered = "500";
        ValidateTendered(t.s);
        QCOMPARE(t.hooks.eft.last().amount, QStringLiteral("200.00"));
        QCOMPARE(t.hooks.eft.last().currencyCode, QStringLiteral("840"));
        s.eftResponse.clear();
        s.tendered = "150";
        ValidateTendered(t.s);
        QCOMPARE(t.hooks.eft.last().amount, QStringLiteral("150.00"));
    }

    // A payment into an account by card, straight after a sale whose total
    // the screen still shows: the card is asked for the amount paid, not
    // for the sale before's total, however the tender list was reached.
    void electronicPaymentIntoAnAccount()
    {
        Till t;
        t.open({"30.90"});
        SaleState& s = t.st();
        t.s.clsScreen();
        const int card = 2;
        t.hooks.electronic = {card};
        t.hooks.eftAnswer = EftAnswer{true, "approved", "req"};
        s.party.accountNo = "D001";
        s.accAmountPaid = "15";
        TenderListEntered(t.s);
        choose(t.s, kCard);
        SelectTenderType(t.s);
        QCOMPARE(fmt::money(s.totals.netTotal), QStringLiteral("15.00"));
        s.tendered = "15";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(t.hooks.eft.size(), 1);
        QCOMPARE(t.hooks.eft[0].amount, QStringLiteral("15.00"));
        QCOMPARE(s.tendered, QStringLiteral("15.00"));
        QCOMPARE(s.totals.change, Money());
    }

    // A decline is not held, so the next try asks again; a payment held for
    // one tender never stands for another tender of the same kind.
    void electronicPaymentHeldForOneTender()
    {
        Till t;
        t.open({"60", "40"});
        SaleState& s = t.st();
        const int card = 2, dollar = 3;
        t.hooks.electronic = {card, dollar};
        choose(t.s, kCard);
        SelectTenderType(t.s);
        t.hooks.eftAnswer = EftAnswer{false, "NOT APPROVED", "req"};
        s.tendered = "100";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Declined);
        QVERIFY(s.eftResponse.isEmpty());
        t.hooks.eftAnswer = EftAnswer{true, "APPROVED", "req"};
        s.tendered = "100";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Covered);
        QCOMPARE(t.hooks.eft.size(), 2);

        choose(t.s, kDollar);
        SelectTenderType(t.s);
        s.tendered = "200";
        QCOMPARE(ValidateTendered(t.s), TenderedCheck::Declined);
        QCOMPARE(t.hooks.eft.size(), 2);
        QCOMPARE(s.tendered, QStringLiteral("0.00"));
        QCOMPARE(t.env.messages().texts().last(), QStringLiteral("Only one electronic payment of this kind can be made for a sale"));
    }

    // Re-rating the price preview.
    void previewRerate()
    {
        Till t;
        t.rate(kDollar, "13.5");
        t.rate(kCash, "1");
        t.env.db().execute("INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDEREXCHANGE) "
                           "VALUES (50, 'RAND', 'POS', 1, 'R%', 0.333)");
        t.open({"20", "1234.5", "0.10"});
        const PricePreview p = t.s.pricePreview();
        QCOMPARE(p.tenderIds.size(), p.tenders.size());
        DbConnection& db = t.env.db();

        PreviewRating r = *rerateTender(db, p, "us DOLLAR");
        QCOMPARE(r.rate, *Rate::parse("13.5"));
        QCOMPARE(r.rateText, QStringLiteral("13.5"));
        QCOMPARE(r.converted, (QList<Money>{m("270.00"), m("16665.75"), m("1.35")}));
        QCOMPARE(r.totalText, QStringLiteral("16,937.10"));

        // Each rating starts from the base line totals.
        r = *rerateTender(db, p, "R%");
        QCOMPARE(r.rateText, QStringLiteral("0.333"));
        QCOMPARE(r.converted, (QList<Money>{m("6.66"), m("411.09"), m("0.03")}));
        QCOMPARE(r.totalText, QStringLiteral("417.78"));

        // A name not in the list is said to be no tender and rates
        // nothing; a pattern matches nothing.
        for (const QString& typed : {QStringLiteral("Nowhere"), QStringLiteral("US%"), QStringLiteral("C_sh"), QString()}) {
            t.env.messages().clear();
            QVERIFY(!rerateTender(db, p, typed));
            QCOMPARE(t.env.messages().texts(), QStringList{"Tender Type Not Found"});
            QCOMPARE(t.env.messages().titles(), QStringList{"Sales Error"});
        }

        // An empty basket: no rows, the total stays "0".
        PricePreview empty = p;
        empty.rows.clear();
        r = *rerateTender(db, empty, kCash);
        QVERIFY(r.converted.isEmpty());
        QCOMPARE(r.totalText, QStringLiteral("0"));
    }
};

}  // namespace tst_tendering

QM_TEST_GUILESS_MAIN(tst_tendering::TstTendering)
#include "tst_tendering.moc"
