// The party of a sale (debtor, lay-by account, sales person, cash customer)
// with its checks and authorisations, the loyalty claim, and the loyalty
// balance exchange with a fake online companion and with request rows.
#include "answering.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/branchsettings.h"
#include "core/mainwindow.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "ledger/ledgerschema.h"
#include "platform/companion.h"
#include "customers/customers.h"
#include "customers/customersschema.h"
#include "sale/loyaltyexchange.h"
#include "sale/saleparties.h"
#include "sale/salesscreen.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// Runs SaleParties and LoyaltyExchange against a real sale screen and a test database, and checks
// what they leave in the sale state, the tables and the message boxes. A test seeds the party held
// in the screen's state, calls one operation and compares the fields joined with "|", so one
// string shows both what changed and what was left alone. In the loyalty tests, loyaltyCheck
// either evaluates the branch's own points or says the service must be asked. An exchange then
// sends the request and its ticks bring the balance back into the same party. Branch settings and
// box answers have to be in place before the call that uses them.
Q_DECLARE_METATYPE(qm::pos::SaleParties::BuyingPower)
Q_DECLARE_METATYPE(qm::pos::LaybyChoice)

namespace tst_parties {

using namespace qm;
using namespace qm::pos;

// The branch's customers' loyalty kept by the central companion.
void centraliseLoyalty(DbConnection& db)
{
    // The table is changed first and the settings forgotten second, because settings read again
    // between the two steps would still hold the old value. The tests here call this before
    // test::setBranchSetting.
    db.execute(QStringLiteral("UPDATE SETUP SET CentralizedLoyalty = 1"));
    forgetBranchSettings();
}

// A sale screen over a database with the customers' and debtors' tables and
// the loyalty request rows; customer 17 (barcode 600100) of client 7 holds
// points under the branch's own client id.
struct FreshGlobals {
    // This is a base class, not a member, because C++ builds bases before members: the session is
    // already reset when Till's environment and sale screen are constructed.
    FreshGlobals() { test::resetTestSession(); }
};

// The fixture most tests build afresh, so no party, basket or table row carries over from one data
// row to the next.
struct Till : FreshGlobals {
    Till()
        : env({reference::schemaModule(), ledger::schemaModule(), debtors::schemaModule(), customersSchemaModule(),
               loyaltyRequestsSchemaModule()})
    {
        // Operator 2 and client 7 are the fixed points of the tests: newRecordPermission compares
        // authorisers with user 2, and the customer and most loyalty points are registered under
        // client 7.
        test::editSession([&](Session& edited) {
            edited.user.id = 2;
            edited.branch.clientId = 7;
        });
        // The phone, VAT and TIN numbers stand only in this row, not in the pick list rows the
        // tests build, so finding them in the party proves that the customer was read from the
        // database.
        env.db().execute(QStringLiteral("INSERT INTO CUSTOMERS (CLIENTID, CUSTOMERID, LOYALTYBARCODE, SURNAME, FIRSTNAME, STREET, AREA, "
                                        "CELLPHONENO, VATREGNO, TINNO) VALUES (7, 17, '600100', 'Moyo', 'Ann', 'Main St', 'Avondale', "
                                        "'0772', 'V-9', 'T-4')"));
        // A least balance of 0 lets every balance above zero be offered, so tests that don't care
        // about the threshold need not set it.
        awardPoints(0);
    }
    // Openers installed by the tests can hold references to a test's local variables, so none may
    // stay installed once the test is over.
    ~Till() { setWindowOpener(nullptr); }
    // Adds points for customer 17 under a client id of the test's choice. With nothing used, the
    // balance equals the earned amount, and passing it as text keeps values such as 49.99 exact.
    void points(int clientId, const QString& earned)
    {
        env.db().execute(QStringLiteral("INSERT INTO CUSTOMERLOYALTYPOINTS (CLIENTID, CUSTOMERID, POINTSEARNED, POINTSUSED) VALUES (?, 17, ?, 0)"),
                         {clientId, earned});
    }
    // Takes a QVariant so that a test can store an empty setting as well as a number.
    void awardPoints(const QVariant& least) { env.db().execute(QStringLiteral("UPDATE SETUP SET LOYALTYAWARDPOINTS = ?"), {least}); }
    // The authorisation dialog grants or refuses, as `grant` says.
    void supervisor(bool grant)
    {
        // The opener runs after this method has returned, so the grant is captured by value.
        // Windows other than frmAuthorise are left without an answer.
        test::setAnsweringOpener([grant](const QString& name, WindowMode) {
            if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(0, grant);
        });
    }
    // Only the presence of a line matters to the tests, so the line carries no price. Totals,
    // where needed, are written straight into the state.
    void addLine()
    {
        SaleLine l;
        l.productCode = 101;
        l.description = QStringLiteral("Soap");
        screen.addLine(l);
    }
    // The order of these members matters: each is built after the one above it and destroyed
    // before it. The parties object works on the screen, so the screen has to be declared first.
    test::TestEnv env;
    SalesScreen screen;
    SaleParties parties{screen};
    // Returns a reference into the screen's state, so a test that keeps it sees later changes made
    // by SaleParties without fetching the party again.
    SaleParty& party() { return screen.state().party; }
};

// Builds the account a debtor list would hand back. Only the available credit varies; the text
// must be a valid amount because the parse result is dereferenced unchecked. The current balance
// stays at 40, so a to-spend amount of 0.00 can only come from the available credit.
debtors::ChosenAccount account(const QString& available)
{
    debtors::ChosenAccount a;
    a.accountId = 31;
    a.glAccountId = 610;
    a.accountNo = QStringLiteral("D031");
    a.surname = QStringLiteral("Banda");
    a.firstName = QStringLiteral("Joe");
    a.street = QStringLiteral("1 Kopje");
    a.area = QStringLiteral("Mbare");
    a.available = *Money::parse(available);
    a.currentBalance = Money(40);
    return a;
}


// Qt Test calls the private slots by itself. A slot ending in _data fills a table, and the slot of
// the same name then runs once for each row, fetching the columns by name. The names and column
// types on both sides must therefore match.
class tst_Parties : public QObject {
    Q_OBJECT
private slots:
    void debtorChoice_data();
    void debtorChoice();
    void medicalAidSalePicksItsOwnDebtor();
    void debtorClassAsksForSupervisor();
    void laybyContinue_data();
    void laybyContinue();
    void newRecordPermission_data();
    void newRecordPermission();
    void cancelKeysForgetOnlyTheirParty_data();
    void cancelKeysForgetOnlyTheirParty();
    void customerContinue();
    void eachListKeepsItsOwnPick();
    void loadCashCustomer();
    void branchLoyaltyCheck_data();
    void branchLoyaltyCheck();
    void claimKey_data();
    void claimKey();
    void aClaimTakesTheDeliveredLoyaltyTender();
    void accountAmountLeavesAsAmount_data();
    void accountAmountLeavesAsAmount();
    void accountPaymentFollowsBasket_data();
    void accountPaymentFollowsBasket();
    void answerFileIsReadStrictly_data();
    void answerFileIsReadStrictly();
    void companionExchange_data();
    void companionExchange();
    void companionThatCannotStart();
    void requestRowExchange();
    void answerAwaitedWhereTheRequestWent();
    void refreshRequestRow();
};

// The rows cover the three outcomes of the debtor list (an account, OK without one, cancel) and,
// for an account without credit, both answers to the question. The basket size matters because a
// chosen debtor opens the amount tendered only while the basket is empty.
void tst_Parties::debtorChoice_data()
{
    QTest::addColumn<QString>("chosen");  // "cancel", "none" or the credit still available
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("yes");
    // The enum can serve as a column type because it is declared as a metatype at the top.
    QTest::addColumn<SaleParties::BuyingPower>("asked");
    QTest::addColumn<QString>("party");  // account no | lay-by | name | to spend
    QTest::addColumn<bool>("tenderedEnabled");
    QTest::addColumn<bool>("amountToAccount");
    using B = SaleParties::BuyingPower;
    // Traced: credit 150 is above zero, so no box appears; the to-spend text becomes 150.00; with
    // no lines the amount tendered, closed beforehand, is opened. A debtor's name is joined with
    // two spaces, unlike the single space in customer and lay-by names.
    QTest::newRow("credit left, empty basket: nothing asked, tendered open")
        << "150" << 0 << false << B::NotAsked << "D031|21|Banda  Joe|150.00" << true << false;
    // One cent is enough to count as credit, so the question is not asked.
    QTest::newRow("credit left with lines: tendered closed") << "0.01" << 2 << false << B::NotAsked << "D031|21|Banda  Joe|0.01" << false
                                                            << false;
    QTest::newRow("no credit, Yes: the amount-to-account box opens")
        << "0" << 0 << true << B::Continued << "D031|21|Banda  Joe|0.00" << true << true;
    // Declining forgets more than the new debtor: the lay-by that was on the sale beforehand goes
    // as well, and the amount tendered opens although the basket has two lines.
    QTest::newRow("no credit, No: debtor and lay-by forgotten") << "0" << 2 << false << B::Declined << "|||" << true << false;
    // An account object without an account number still counts as a choice, so it overwrites the
    // previous name. Cancel, in the next row, leaves that name standing.
    QTest::newRow("OK without an account (on hold refused): the debtor emptied, the lay-by kept") << "none" << 2 << false << B::NotAsked << "|21||" << false << false;
    QTest::newRow("cancel keeps the lay-by and asks nothing") << "cancel" << 2 << false << B::NotAsked << "|21|Lay Person|" << false << false;
}

void tst_Parties::debtorChoice()
{
    QFETCH(QString, chosen);
    QFETCH(int, lines);
    QFETCH(bool, yes);
    QFETCH(SaleParties::BuyingPower, asked);
    QFETCH(QString, party);
    QFETCH(bool, tenderedEnabled);
    QFETCH(bool, amountToAccount);
    Till t;
    for (int i = 0; i < lines; ++i) t.addLine();
    // The sale starts with a lay-by and a name on it, so the comparison can tell fields that were
    // cleared from fields that were left alone.
    t.party().laybyAccountId = QStringLiteral("21");
    t.party().debtorName = QStringLiteral("Lay Person");
    // Starts closed, so a row expecting true proves that takeDebtor opened it.
    t.screen.state().tenderedEnabled = false;
    // The answer is set before the call because takeDebtor has its reply by the time it returns.
    // Rows that ask nothing simply leave it unused.
    t.env.messages().answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
    // An empty optional means the list was cancelled, a default-constructed account means OK with
    // nothing usable chosen, and a filled one is a real choice. takeDebtor has to keep the first
    // two apart.
    std::optional<debtors::ChosenAccount> c;
    if (chosen == QLatin1String("none")) c = debtors::ChosenAccount{};
    else if (chosen != QLatin1String("cancel")) c = account(chosen);
    QCOMPARE(t.parties.takeDebtor(c), asked);
    const SaleParty& p = t.party();
    QCOMPARE(QStringList({p.accountNo, p.laybyAccountId, p.debtorName, p.toSpend}).join('|'), party);
    QCOMPARE(t.screen.state().tenderedEnabled, tenderedEnabled);
    QCOMPARE(t.screen.state().accAmountPaidEnabled, amountToAccount);
    QCOMPARE(t.env.messages().texts(), asked == SaleParties::BuyingPower::NotAsked
                                           ? QStringList{}
                                           : QStringList{"No Buying Power is Available.\rDo you wish to continue ?"});
    // The box list is indexed only when a question was asked; in the other rows it is empty.
    if (asked != SaleParties::BuyingPower::NotAsked) {
        QCOMPARE(t.env.messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(t.env.messages().boxes[0].defaultButton, 1);  // No
    }
}

// Choosing a debtor by hand is refused only when both conditions hold: the sale is a medical aid
// sale and the branch picks such accounts automatically. The flags are switched on one after the
// other to show that the first alone is not enough.
void tst_Parties::medicalAidSalePicksItsOwnDebtor()
{
    Till t;
    QVERIFY(!t.parties.debtorRefusedForMedAid());
    t.screen.state().isMedAidSale = true;
    QVERIFY(!t.parties.debtorRefusedForMedAid());  // the branch picks none automatically
    t.screen.state().autoPickMedAidAccount = true;
    QVERIFY(t.parties.debtorRefusedForMedAid());
    QCOMPARE(t.env.messages().texts(), QStringList{"System is configured to pick Medical Aid Debtors Accounts Automatically"});
    QCOMPARE(t.env.messages().titles(), QStringList{"Debtor Accounts"});
}

// The question goes from the debtor to his class and reads the class's flag. Whatever breaks that
// chain, a missing class or a missing debtor, counts as no authorisation needed.
void tst_Parties::debtorClassAsksForSupervisor()
{
    Till t;
    DbConnection& d = t.env.db();
    // Class 9, used by account 33 below, is deliberately left out of this insert.
    d.execute(QStringLiteral("INSERT INTO DEBTOR_CLASSES (CLASSCODE, CLASSNAME, SEEKAUTHORIZATION) VALUES (1, 'Staff', 1), (2, 'Retail', 0)"));
    d.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, SURNAME) VALUES (31, 'D031', 1, 'Banda'), "
                             "(32, 'D032', 2, 'Phiri'), (33, 'D033', 9, 'Zulu')"));
    QVERIFY(SaleParties::needsDebtorAuthorization(d, 31));
    QVERIFY(!SaleParties::needsDebtorAuthorization(d, 32));
    QVERIFY(!SaleParties::needsDebtorAuthorization(d, 33));  // class missing: no row
    // Account 99 has no debtor row at all and gives the same answer as a missing class.
    QVERIFY(!SaleParties::needsDebtorAuthorization(d, 99));
    // The check only answers yes or no; telling the operator is not its job, so no box may appear.
    QVERIFY(t.env.messages().texts().isEmpty());
}

// The active flag is spelt True, true and TRUE across the rows because it arrives as list text and
// its case must not matter. The balance is text too, and may hold a thousands separator.
void tst_Parties::laybyContinue_data()
{
    QTest::addColumn<QString>("picked");  // the id of the row picked, "" for none
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("grant");
    QTest::addColumn<LaybyChoice>("choice");
    QTest::addColumn<QString>("party");  // lay-by | name | address | caption | to spend
    QTest::addColumn<QString>("message");
    // A grouped 1,500.00 is recognised as a balance above zero, so no supervisor is asked, and the
    // to-spend text shows the same amount.
    QTest::newRow("active with a balance") << "21" << "1,500.00" << "True" << false << LaybyChoice::Taken
                                           << "21|Moyo Ann|Main St Avondale|Layby Bal|1,500.00" << "";
    QTest::newRow("zero balance re-opened by the supervisor")
        << "21" << "0.00" << "true" << true << LaybyChoice::Taken << "21|Moyo Ann|Main St Avondale|Layby Bal|0.00"
        << "Layby account has a balance of zero.\r\nAuthorize in order to re-open it";
    // Without the grant only the lay-by id that laybyPicked stored remains. Name, address, caption
    // and amount stay empty because they are filled only when the lay-by is taken.
    QTest::newRow("zero balance refused: the pick from the search stays unchecked")
        << "21" << "0" << "TRUE" << false << LaybyChoice::NotAuthorised << "21||||"
        << "Layby account has a balance of zero.\r\nAuthorize in order to re-open it";
    // The supervisor would grant here, yet the lay-by is refused: authorisation reopens a zero
    // balance but does not help an inactive account.
    QTest::newRow("inactive: the pick is forgotten") << "21" << "80.00" << "False" << true << LaybyChoice::Refused << "||||"
                                                     << "Layby account is not activated. Call Supervisor for Assistance";
    QTest::newRow("nothing picked") << "" << "80.00" << "True" << true << LaybyChoice::Refused << "||||"
                                    << "No Layby account was selected for processing";
}

void tst_Parties::laybyContinue()
{
    QFETCH(QString, picked);
    QFETCH(QString, balance);
    QFETCH(QString, active);
    QFETCH(bool, grant);
    QFETCH(LaybyChoice, choice);
    QFETCH(QString, party);
    QFETCH(QString, message);
    Till t;
    t.supervisor(grant);
    // One line in the basket is needed for the tendered check below, since it is a basket with
    // lines that closes the amount tendered.
    t.addLine();
    // The row the lay-by list handed back.
    const std::optional<PickedPerson> account =
        pickedOf(PickListKind::LaybyAccounts, {picked, "Moyo", "Ann", "Main St", "Avondale", "", "", "", balance, active});
    // Picking and continuing are two steps. A pick with an id returns the display name, surname
    // first; a row with an empty id counts as no pick and returns nothing.
    QCOMPARE(t.parties.laybyPicked(account), picked.isEmpty() ? std::nullopt : std::optional<QString>(QStringLiteral("Moyo Ann")));
    // Opened by hand so that the closing done by laybyContinue can be seen.
    t.screen.state().tenderedEnabled = true;
    QCOMPARE(t.parties.laybyContinue(), choice);
    const SaleParty& p = t.party();
    QCOMPARE(QStringList({p.laybyAccountId, p.debtorName, p.debtorAddress, p.toSpendCaption, p.toSpend}).join('|'), party);
    // A lay-by taken while the basket has lines closes the amount tendered.
    QCOMPARE(t.screen.state().tenderedEnabled, choice != LaybyChoice::Taken);
    QCOMPARE(t.env.messages().texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    // Only the refusals are checked for the error title; the zero balance question belongs to the
    // authorisation path.
    if (choice == LaybyChoice::Refused) QCOMPARE(t.env.messages().titles(), QStringList{"Layby Account Error"});
}

// The operator is user 2, so an authoriser of 2 means he approved his own action. That is refused
// only when the branch wants authorisation from elsewhere, and it has a message of its own.
void tst_Parties::newRecordPermission_data()
{
    QTest::addColumn<bool>("seek");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("grant");
    QTest::addColumn<int>("authoriser");
    QTest::addColumn<bool>("permitted");
    QTest::addColumn<bool>("operatorRefused");
    QTest::newRow("no authorisation asked") << false << false << false << 0 << true << false;
    // The operator himself grants here and it counts, because authoriseElsewhere is off.
    QTest::newRow("supervisor grants") << true << false << true << 2 << true << false;
    // A refused dialog ends the matter without the operator message, since nobody authorised
    // anything.
    QTest::newRow("supervisor refuses") << true << true << false << 5 << false << false;
    QTest::newRow("granted by someone else") << true << true << true << 5 << true << false;
    QTest::newRow("granted by the operator himself") << true << true << true << 2 << false << true;
    // The check on the authoriser does not depend on the dialog: with seekAuthorisation off, the
    // name left from an earlier authorisation is still compared with the operator.
    QTest::newRow("no dialog, last authoriser was the operator") << false << true << false << 2 << false << true;
}

void tst_Parties::newRecordPermission()
{
    QFETCH(bool, seek);
    QFETCH(bool, elsewhere);
    QFETCH(bool, grant);
    QFETCH(int, authoriser);
    QFETCH(bool, permitted);
    QFETCH(bool, operatorRefused);
    Till t;
    test::setBranchSetting(&BranchSettings::seekAuthorisation, seek);
    test::setBranchSetting(&BranchSettings::authoriseElsewhere, elsewhere);
    // Seeds the last authoriser. The row without a dialog relies on this value alone.
    nameAuthoriser(authoriser, 0);
    QStringList opened;
    // Recording the window names shows that the dialog opened exactly once when authorisation is
    // sought and not at all otherwise.
    test::setAnsweringOpener([&](const QString& name, WindowMode) {
        opened << name;
        // The dialog names the authoriser whose password it accepted.
        test::answerAuthorisation(grant ? authoriser : 0, grant);
    });
    // A static call that takes no till: it works from the session, the branch settings and the
    // last authoriser, which is why all of them are prepared above.
    QCOMPARE(SaleParties::newRecordPermission(), permitted);
    QCOMPARE(opened, seek ? QStringList{"frmAuthorise"} : QStringList{});
    QCOMPARE(t.env.messages().texts(),
             operatorRefused ? QStringList{"Authorization cannot be done by the logged in operator"} : QStringList{});
}

// The frames share one name, phone and VAT number on the sale, so cancelling a frame clears its
// own id and also shared details. The debtor account survives each of these keys.
void tst_Parties::cancelKeysForgetOnlyTheirParty_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("fromSearchBox");
    QTest::addColumn<QString>("after");  // account | lay-by | rep | customer | client | name | phone | vat
    QTest::newRow("lay-by frame") << "layby" << false << "D031||8|17|7|||";
    // The search box and the button of the same frame differ in one field: the search box leaves
    // the phone number 0772 in place, while the button clears it.
    QTest::newRow("sales person search box keeps the phone") << "rep" << true << "D031|21|0|17|7||0772|";
    QTest::newRow("sales person button") << "rep" << false << "D031|21|0|17|7|||";
    // Here the difference is the loyalty client id: the search box sets it to the text 0, the
    // button leaves it at 7. The customer id becomes 0 either way.
    QTest::newRow("customer search box resets the client id") << "customer" << true << "D031|21|8|0|0|||";
    QTest::newRow("customer button") << "customer" << false << "D031|21|8|0|7|||";
}

void tst_Parties::cancelKeysForgetOnlyTheirParty()
{
    QFETCH(QString, frame);
    QFETCH(bool, fromSearchBox);
    QFETCH(QString, after);
    Till t;
    SaleParty& p = t.party();
    // Every compared field gets a value first; a field that started empty could not show that a
    // key had cleared too much.
    p.accountNo = QStringLiteral("D031");
    p.laybyAccountId = QStringLiteral("21");
    p.salesRepId = 8;
    p.customerId = 17;
    p.loyaltyClientId = QStringLiteral("7");
    p.debtorName = QStringLiteral("Moyo Ann");
    p.customerPhoneNo = QStringLiteral("0772");
    p.vatRegNo = QStringLiteral("V-9");
    // The lay-by frame has a single way to cancel, so its row's fromSearchBox value is not used.
    if (frame == QLatin1String("layby")) t.parties.cancelLayby();
    else if (frame == QLatin1String("rep")) t.parties.cancelSalesRep(fromSearchBox);
    else t.parties.cancelCustomer(fromSearchBox);
    QCOMPARE(QStringList({p.accountNo, p.laybyAccountId, QString::number(p.salesRepId), QString::number(p.customerId), p.loyaltyClientId,
                          p.debtorName, p.customerPhoneNo, p.vatRegNo})
                 .join('|'),
             after);
}

void tst_Parties::customerContinue()
{
    Till t;
    // The row the customer list handed back.
    const auto customer = [](const QString& barcode) {
        // The columns are positional: id, surname, first name, street and area come first, the
        // barcode is the tenth and the client id the eleventh. The empty columns between them must
        // stay, or the barcode would be read from the wrong place.
        return pickedOf(PickListKind::Customers, {"17", "Moyo", "Ann", "Main St", "Avondale", "", "", "", "", barcode, "7"});
    };
    QCOMPARE(t.parties.customerPicked(customer(QStringLiteral("600100"))), std::optional<QString>(QStringLiteral("Moyo Ann")));
    QCOMPARE(t.parties.customerContinue(t.env.db()), SaleParties::CustomerChoice::Taken);
    SaleParty& p = t.party();
    // Id, client, barcode, name and address agree with the picked row; phone, VAT and TIN were
    // empty columns there, so they have to come from the CUSTOMERS table.
    QCOMPARE(QStringList({QString::number(p.customerId), p.loyaltyClientId, p.loyaltyBarcode, p.debtorName, p.debtorAddress,
                          p.customerPhoneNo, p.vatRegNo, p.tinNo})
                 .join('|'),
             QStringLiteral("17|7|600100|Moyo Ann|Main St Avondale|0772|V-9|T-4"));

    // Without a barcode the customer stays without loyalty: no balance is
    // asked, no claim offered.
    t.parties.customerPicked(customer(QStringLiteral(" ")));
    // A barcode of blanks counts as none. The customer id stays on the sale, but the name, phone
    // and VAT number left by the first customer are removed.
    QCOMPARE(t.parties.customerContinue(t.env.db()), SaleParties::CustomerChoice::NoBarcode);
    QCOMPARE(QStringList({QString::number(p.customerId), p.loyaltyBarcode, p.debtorName, p.customerPhoneNo, p.vatRegNo}).join('|'),
             QStringLiteral("17||||"));
    // The customer is given 90 points on purpose: the claim must stay hidden because the barcode
    // is missing, not because there is nothing to redeem.
    t.points(7, QStringLiteral("90"));
    QCOMPARE(t.parties.loyaltyCheck(t.env.db()), SaleParties::LoyaltyCheck::Hidden);
    QCOMPARE(t.env.messages().texts(),
             QStringList{"You can no longer process Customer Loyalty without barcode. Please capture barcode first"});

    // An empty pick replaces the earlier one, so the continue after it finds nobody and does not
    // fall back on customer 17.
    QCOMPARE(t.parties.customerPicked(std::nullopt), std::nullopt);  // nothing picked
    QCOMPARE(t.parties.customerContinue(t.env.db()), SaleParties::CustomerChoice::NothingPicked);
}

// A lay-by account or a sales person picked after the customer is never
// taken for the customer (nor for the Fund button), and a customer search
// that picked nothing leaves no customer to continue with.
void tst_Parties::eachListKeepsItsOwnPick()
{
    Till t;
    const auto customer = pickedOf(PickListKind::Customers, {"17", "Moyo", "Ann", "Main St", "Avondale", "", "", "", "", "600100", "7"});
    const auto layby = pickedOf(PickListKind::LaybyAccounts, {"21", "Dube", "Bo", "", "", "", "", "", "50.00", "True"});
    const auto rep = pickedOf(PickListKind::SalesPersons, {"8", "Phiri", "Joe", "", "", "", ""});
    // All three rows must have produced a pick, otherwise the checks below would prove nothing
    // about keeping them apart.
    QVERIFY(customer && layby && rep);
    t.parties.customerPicked(customer);
    QCOMPARE(t.parties.laybyPicked(layby), std::optional<QString>(QStringLiteral("Dube Bo")));
    QVERIFY(t.parties.salesPersonPicked(rep));
    // The lay-by and the sales person were picked later, yet the customer pick is still 17: each
    // list remembers its own choice.
    QCOMPARE(t.parties.chosenCustomer()->id, 17);
    QCOMPARE(t.parties.customerContinue(t.env.db()), SaleParties::CustomerChoice::Taken);
    QCOMPARE(t.party().customerId, 17);
    // The lay-by and sales person ids reach the party at the pick itself; no continue was called
    // for either of them here.
    QCOMPARE(t.party().laybyAccountId, QStringLiteral("21"));
    QCOMPARE(t.party().salesRepId, 8);

    // Clearing the id first means that a customer wrongly taken over from the lay-by pick, or from
    // the earlier customer pick, would show up as a value other than 0.
    t.party().customerId = 0;
    QCOMPARE(t.parties.customerPicked(std::nullopt), std::nullopt);
    t.parties.laybyPicked(layby);
    QVERIFY(!t.parties.chosenCustomer());
    QCOMPARE(t.parties.customerContinue(t.env.db()), SaleParties::CustomerChoice::NothingPicked);
    QCOMPARE(t.party().customerId, 0);
}

// The result tells whether the sale has a customer id, not whether that customer was found.
void tst_Parties::loadCashCustomer()
{
    Till t;
    SaleParty& p = t.party();
    // The table holds 600100 for this customer, so the marker surviving shows that the load leaves
    // the loyalty barcode alone.
    p.loyaltyBarcode = QStringLiteral("kept");
    QVERIFY(!t.parties.loadCashCustomer(t.env.db()));  // no customer on the sale
    p.customerId = 17;
    QVERIFY(t.parties.loadCashCustomer(t.env.db()));
    QCOMPARE(QStringList({p.debtorName, p.debtorAddress, p.customerPhoneNo, p.vatRegNo, p.tinNo, p.loyaltyBarcode}).join('|'),
             QStringLiteral("Moyo Ann|Main St Avondale|0772|V-9|T-4|kept"));
    // An id without a row still returns true, and it empties the details of the customer loaded
    // before, so they can't be mistaken for the new one's.
    p.customerId = 404;
    QVERIFY(t.parties.loadCashCustomer(t.env.db()));
    QCOMPARE(QStringList({p.debtorName, p.debtorAddress, p.customerPhoneNo, p.vatRegNo, p.tinNo}).join('|'), QStringLiteral("||||"));
}

// A balance is offered when it is above zero and at least the setting, with both client ids
// agreeing. The client that holds the points and the client that registered the customer are
// separate columns so that a mismatch can be tried in each direction.
void tst_Parties::branchLoyaltyCheck_data()
{
    QTest::addColumn<int>("clientId");  // whose points the customer holds
    QTest::addColumn<int>("customerClient");  // the client that registered the customer
    QTest::addColumn<QString>("points");
    QTest::addColumn<QVariant>("least");  // SETUP.LOYALTYAWARDPOINTS
    QTest::addColumn<bool>("offered");
    // The limit is inclusive: 50 against 50 is offered, while 49.99 in the next row is one cent
    // short.
    QTest::newRow("exactly the least balance is offered") << 7 << 7 << "50" << QVariant(50) << true;
    QTest::newRow("just below it is not") << 7 << 7 << "49.99" << QVariant(50) << false;
    QTest::newRow("any balance with the setting at 0") << 7 << 7 << "0.5" << QVariant(0) << true;
    // A plain "balance at least the setting" test would let 80 pass against -1; a negative value
    // has to be treated as switching the offer off.
    QTest::newRow("a negative setting offers nothing") << 7 << 7 << "80" << QVariant(-1) << false;
    // An empty setting is no setting: as without the settings row, not an
    // error box at every complete basket.
    QTest::newRow("an empty setting: any balance offered") << 7 << 7 << "0.5" << QVariant(QMetaType::fromType<QString>()) << true;
    // Zero meets a least balance of 0, but there is nothing to redeem, so it is not offered.
    QTest::newRow("no balance") << 7 << 7 << "0" << QVariant(0) << false;
    // A customer registered at another client earns and spends under that
    // client's id: the balance there is the one checked and offered.
    QTest::newRow("a customer of another client: that client's points are offered") << 9 << 9 << "80" << QVariant(50) << true;
    QTest::newRow("another client's points are not this customer's") << 9 << 7 << "80" << QVariant(0) << false;
    QTest::newRow("the branch's points are not another client's customer's") << 7 << 9 << "80" << QVariant(0) << false;
}

void tst_Parties::branchLoyaltyCheck()
{
    QFETCH(int, clientId);
    QFETCH(int, customerClient);
    QFETCH(QString, points);
    QFETCH(QVariant, least);
    QFETCH(bool, offered);
    Till t;
    t.points(clientId, points);
    t.awardPoints(least);
    SaleParty& p = t.party();
    p.customerId = 17;
    p.loyaltyClientId = QString::number(customerClient);
    p.loyaltyBarcode = QStringLiteral("600100");
    // Set to true beforehand so that the rows without an offer prove that the check hides a claim
    // left from before.
    t.screen.state().loyaltyClaimShown = true;  // an earlier claim
    t.env.messages().answer(MsgAnswer::Yes);
    // Evaluated means that the branch's own tables gave the answer. It is returned whether or not
    // an offer follows, so the offer has to be read from loyaltyClaimShown.
    QCOMPARE(t.parties.loyaltyCheck(t.env.db()), SaleParties::LoyaltyCheck::Evaluated);
    QCOMPARE(t.screen.state().loyaltyClaimShown, offered);
    if (offered) {
        QCOMPARE(t.env.messages().titles(), QStringList{"Customer Loyalty Program"});
        QCOMPARE(t.env.messages().texts(),
                 QStringList{QStringLiteral("Customer has $%1 worth of Loyalty points. Redeem them?").arg(fmt::money(*Money::parse(points)))});
        // The redeemed balance becomes the claim with two decimals: points of 0.5 are claimed as
        // 0.50.
        QCOMPARE(t.screen.state().loyaltyPointsClaimed, Money::parse(points)->toString(2));
    } else {
        QVERIFY(t.env.messages().texts().isEmpty());
        QCOMPARE(t.screen.state().loyaltyPointsClaimed, QString());
    }
}

// The totals set in the test are 1200 less 10 discount, so the most that can be claimed is 1190.
// The tender column is an index into the list, where 1 is the loyalty tender and 0 the tender
// shown before.
void tst_Parties::claimKey_data()
{
    QTest::addColumn<QString>("claim");
    QTest::addColumn<QStringList>("tenders");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("tender");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QStringList>("messages");
    const QStringList withLoyalty{"CASH", "Loyalty Points", "US DOLLAR"};
    QTest::newRow("within the net total: the loyalty tender chosen") << "40.00" << withLoyalty << "40.00" << 1 << false << QStringList{};
    // 5000 is above 1190, so the claim is replaced by 1,190.00 and the key reports the cut. A
    // claim within the limit keeps the text as typed.
    QTest::newRow("above the net total: cut to it, shown grouped") << "5000" << withLoyalty << "1,190.00" << 1 << true << QStringList{};
    // Zero and empty claims need no loyalty tender, so neither the choice nor the text is touched,
    // and no warning appears.
    QTest::newRow("a claim of 0 leaves the tender") << "0" << withLoyalty << "0" << 0 << false << QStringList{};
    QTest::newRow("an empty claim leaves the tender") << "" << withLoyalty << "" << 0 << false << QStringList{};
    // A claim never leaves the box on a tender it did not choose.
    QTest::newRow("no tender begins LOYALTY: the tender shown stays")
        << "10" << QStringList{"CASH", "Customer Loyalty", "CARD"} << "10" << 0 << false << QStringList{};
    QTest::newRow("no tender type mentions loyalty: the setup warning, the tender shown stays")
        << "10" << QStringList{"CASH", "CARD"} << "10" << 0 << false
        << QStringList{"Customer Loyalty Not Set Correctly. Call Helpdesk for assistance"};
}

void tst_Parties::claimKey()
{
    QFETCH(QString, claim);
    QFETCH(QStringList, tenders);
    QFETCH(QString, after);
    QFETCH(int, tender);
    QFETCH(bool, cut);
    QFETCH(QStringList, messages);
    Till t;
    DbConnection& d = t.env.db();
    // First every tender type mentioning loyalty is renamed, whatever the new database delivered.
    // Appending the TRANTYPE keeps the new names distinct from each other.
    d.execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Other ' || TRANTYPE WHERE LOWER(TENDERTYPE) LIKE '%loyalty%'"));
    // Puts one loyalty type back unless the row is about the missing setup. The setup warning
    // depends on this table, while the tender chosen comes from the list in the sale state, so the
    // two can disagree, as in the row with "Customer Loyalty".
    if (tenders.join(' ').contains(QLatin1String("Loyalty")))
        d.execute(QStringLiteral("UPDATE TRANTYPE SET TENDERTYPE = 'Customer Loyalty' WHERE TRANTYPE = (SELECT MIN(TRANTYPE) FROM TRANTYPE)"));
    SaleState& s = t.screen.state();
    s.totals.sum = Money(1200);
    s.totals.discount = Money(10);
    s.tenders = tenders;
    s.tenderIndex = 0;
    s.loyaltyPointsClaimed = claim;
    // The return value tells whether the claim was cut, not whether a tender was chosen.
    QCOMPARE(t.parties.claimKey(d), cut);
    QCOMPARE(s.loyaltyPointsClaimed, after);
    QCOMPARE(s.tenderIndex, tender);
    QCOMPARE(t.env.messages().texts(), messages);
}

// A new database's tenders, as the till lists them: a claim takes the
// delivered loyalty tender, without the setup warning.
void tst_Parties::aClaimTakesTheDeliveredLoyaltyTender()
{
    Till t;
    DbConnection& d = t.env.db();
    SaleState& s = t.screen.state();
    s.totals.sum = Money(100);
    // Unlike in claimKey, both the TRANTYPE table and the list are left as delivered, so this
    // catches a delivered tender name that the claim would not recognise.
    s.tenders = tillTenderNames(d);
    s.tenderIndex = 0;
    s.loyaltyPointsClaimed = QStringLiteral("10");
    QVERIFY(!t.parties.claimKey(d));
    QCOMPARE(s.tenders.value(s.tenderIndex), QStringLiteral("Loyalty Points"));
    QVERIFY(t.env.messages().texts().isEmpty());
}

// Leaving the box turns whatever was typed into an amount with two decimals and thousands
// separators. Text that is no number becomes 0.00 without a message.
void tst_Parties::accountAmountLeavesAsAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a number") << "1234.5" << "1,234.50";
    QTest::newRow("grouped already") << "1,000" << "1,000.00";
    QTest::newRow("not a number") << "abc" << "0.00";
    QTest::newRow("empty") << "" << "0.00";
}

void tst_Parties::accountAmountLeavesAsAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Till t;
    // Set beforehand to show that leaving the box clears the flag.
    t.screen.state().keepTendered = true;
    t.screen.state().accAmountPaid = typed;
    t.parties.accountAmountLeft();
    QCOMPARE(t.screen.state().accAmountPaid, shown);
    QVERIFY(!t.screen.state().keepTendered);
}

// An empty basket with an account opens the box even when keepWithLines is set; that flag only
// matters while lines remain, where it leaves an open box open.
void tst_Parties::accountPaymentFollowsBasket_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("onAccount");  // a debtor account on the sale
    QTest::addColumn<bool>("keepWithLines");
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("openAfter");
    // The result reports that the box was opened by this call, so the fourth row, where it was
    // open already and stays open, expects false.
    QTest::newRow("an empty basket opens the box") << 0 << true << false << false << true << true;
    QTest::newRow("an empty basket without an account leaves it closed") << 0 << false << false << false << false << false;
    QTest::newRow("a basket with lines closes it") << 2 << true << false << true << false << false;
    QTest::newRow("lines left after a delete keep it open") << 1 << true << true << true << false << true;
    QTest::newRow("the last line deleted opens it") << 0 << true << true << false << true << true;
}

void tst_Parties::accountPaymentFollowsBasket()
{
    QFETCH(int, lines);
    QFETCH(bool, onAccount);
    QFETCH(bool, keepWithLines);
    QFETCH(bool, openBefore);
    QFETCH(bool, opened);
    QFETCH(bool, openAfter);
    Till t;
    for (int i = 0; i < lines; ++i) t.addLine();
    if (onAccount) t.party().accountNo = QStringLiteral("D031");
    SaleState& s = t.screen.state();
    s.accAmountPaidEnabled = openBefore;
    // A leftover amount from before. Opening the box must reset it to 0.00, otherwise the old
    // payment would be offered for the new one.
    s.accAmountPaid = QStringLiteral("12.00");
    QCOMPARE(t.parties.accountPaymentFollowsBasket(keepWithLines), opened);
    QCOMPARE(s.accAmountPaidEnabled, openAfter);
    if (opened) QCOMPARE(s.accAmountPaid, QStringLiteral("0.00"));
}

// The answer is what follows the first "=" on the first line. Only a value that is a number in
// full counts as a balance; other text is kept as an error to show, and an empty file is a kind of
// its own.
void tst_Parties::answerFileIsReadStrictly_data()
{
    QTest::addColumn<QByteArray>("file");
    // The kind travels as an int, which spares a metatype declaration for the enum.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    using K = LoyaltyAnswer::Kind;
    QTest::newRow("a balance") << QByteArray("BALANCE=120.5\r\nignored=1\r\n") << int(K::Balance) << "120.5";
    // The missing "=" alone makes this an error, although the text is a valid number.
    QTest::newRow("a bare number without =") << QByteArray("120.5") << int(K::Error) << "120.5";
    QTest::newRow("two = signs: everything after the first") << QByteArray("X=Card=blocked") << int(K::Error) << "Card=blocked";
    QTest::newRow("an empty file") << QByteArray() << int(K::Empty) << "";
    QTest::newRow("a number with trailing text") << QByteArray("B=12abc") << int(K::Error) << "12abc";
    // Only the two control characters disappear. The printable "[2J" after the escape character
    // stays in the text.
    QTest::newRow("control characters are dropped") << QByteArray("B=bad\x1b[2Jtext\x07") << int(K::Error) << "bad[2Jtext";
    // The limit comes from MaxErrorText, so the expected text follows that constant if it changes.
    QTest::newRow("an endless line is cut") << (QByteArray("B=") + QByteArray(5000, 'x')) << int(K::Error)
                                            << QString(LoyaltyAnswer::MaxErrorText, QLatin1Char('x'));
}

void tst_Parties::answerFileIsReadStrictly()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(QString, text);
    const LoyaltyAnswer a = LoyaltyAnswer::parse(file);
    QCOMPARE(int(a.kind), kind);
    QCOMPARE(a.text, text);
}

// The barcode selects how the fake companion behaves. Each run starts with an earlier balance of
// 33, so an expected 33 means that the exchange did not touch it.
void tst_Parties::companionExchange_data()
{
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("claim");
    QTest::newRow("answer: the balance is offered") << "600100" << "120.5"
                                                    << QStringList{"Customer has $120.50 worth of Loyalty points. Redeem them?"} << true;
    // An error sets the balance to 0, so the earlier 33 can't be claimed after a refusal. An empty
    // answer, in the next row, keeps the 33 and offers it.
    QTest::newRow("error answer: balance 0 and the error shown") << "600200" << "0" << QStringList{"Loyalty Error: Card=blocked"} << false;
    QTest::newRow("empty answer: the earlier balance stays") << "600400" << "33" << QStringList{"Customer has $33.00 worth of Loyalty points. Redeem them?"}
                                                             << true;
    QTest::newRow("no answer after the polls")
        << "600300" << "33" << QStringList{"Loyalty points taking time to Resppond. You may not Claim at the moment"} << false;
}

void tst_Parties::companionExchange()
{
    QFETCH(QString, barcode);
    QFETCH(QString, points);
    QFETCH(QStringList, messages);
    QFETCH(bool, claim);
    Till t;
    // The companion's folder is derived from the program folder, so this must come before its path
    // is created, the fake copied and the stale answer written.
    Workstation::setProgramFolder(t.env.folder());
    QDir().mkpath(loyaltyCompanionFolder());
    QVERIFY(QFile::copy(QStringLiteral(QM_FAKE_LOYALTY), loyaltyCompanionProgram()));
    platform::installCompanionStarter();
    // A stale answer from an earlier request must not be read.
    t.env.writeFile(QStringLiteral("Yonderlink/LoyaltyResponse.txt"), "BALANCE=999\r\n");
    // Central loyalty makes loyaltyCheck ask the service; the tillsOnline setting then directs the
    // request to the companion program and not to the request rows.
    centraliseLoyalty(t.env.db());
    test::setBranchSetting(&BranchSettings::tillsOnline, true);
    SaleParty& p = t.party();
    p.customerId = 17;
    p.loyaltyBarcode = barcode;
    p.loyaltyPoints = QStringLiteral("33");
    t.env.messages().answer(MsgAnswer::Yes);
    // At this point nothing has been asked or offered. The caller has to start the exchange, as
    // the lines below do.
    QCOMPARE(t.parties.loyaltyCheck(t.env.db()), SaleParties::LoyaltyCheck::AskService);
    // A tick every 40 ms with 15 polls allowed keeps the unanswered case short: its 16th tick
    // falls after about 640 ms, well inside the ten seconds waited below.
    LoyaltyExchange ex(t.parties, nullptr, LoyaltyExchange::Timing{std::chrono::milliseconds(40), 15});
    // The spy has to be connected before the request, or the first signal would be missed.
    QSignalSpy busy(&ex, &LoyaltyExchange::busy);
    ex.request(barcode);
    QVERIFY(ex.waiting());
    // The macro keeps the event loop running while it waits, which is what lets the exchange's
    // ticks happen.
    QTRY_VERIFY_WITH_TIMEOUT(!ex.waiting(), 10000);
    // One exchange gives two busy signals, whether it ends with an answer, an error or by giving
    // up.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(p.loyaltyPoints, points);
    QCOMPARE(t.env.messages().texts(), messages);
    QCOMPARE(t.screen.state().loyaltyClaimShown, claim);
    if (barcode == QLatin1String("600300")) QCOMPARE(ex.pollCount(), 16);  // gave up on the 16th tick
    setCompanionStarter(nullptr);
}

void tst_Parties::companionThatCannotStart()
{
    Till t;
    // The program folder is set but no companion is copied into it, so the start has to fail.
    Workstation::setProgramFolder(t.env.folder());
    platform::installCompanionStarter();
    test::setBranchSetting(&BranchSettings::tillsOnline, true);
    LoyaltyExchange ex(t.parties);
    QVERIFY_THROWS_EXCEPTION(AppError, ex.request(QStringLiteral("600100")));
    // The failed start must not leave the exchange waiting for an answer that can't come.
    QVERIFY(!ex.waiting());
    setCompanionStarter(nullptr);
}

// Customer 17 with loyalty card 600100 on the sale, the branch's loyalty
// kept centrally and asked through the request rows.
SaleParty& loyaltyCustomerOnRequestRows(Till& t)
{
    // These settings send the request to LOYALTYREQUESTS. The reference returned points into the
    // till passed in, so it is valid only as long as that till.
    centraliseLoyalty(t.env.db());
    test::setBranchSetting(&BranchSettings::tillsOnline, false);
    t.awardPoints(0);
    SaleParty& p = t.party();
    p.customerId = 17;
    p.loyaltyBarcode = QStringLiteral("600100");
    return p;
}

void tst_Parties::requestRowExchange()
{
    Till t;
    SaleParty& p = loyaltyCustomerOnRequestRows(t);
    DbConnection& d = t.env.db();
    // An hour between ticks keeps the timer from firing during the test, so each step is driven by
    // calling tick by hand.
    LoyaltyExchange ex(t.parties, nullptr, LoyaltyExchange::Timing{std::chrono::hours(1), 2});
    ex.request(p.loyaltyBarcode);
    // A request starts as a row with no balance and RESPONSEREADY at 0; that flag, not the
    // balance, tells the tick whether an answer has arrived.
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM LOYALTYREQUESTS WHERE LOYALTYBARCODE = '600100' AND RESPONSEREADY = 0 "
                                     "AND LOYALTYBALANCE = 0 AND TIMETRANS IS NOT NULL"))
                 .toInt(),
             1);
    // Not answered yet: the claim stays hidden and the wait goes on.
    ex.tick();
    QVERIFY(ex.waiting());
    // A request still open shows a balance of 0, and no box appears until the answer is there.
    QCOMPARE(p.loyaltyPoints, QStringLiteral("0"));
    QVERIFY(t.env.messages().texts().isEmpty());
    // The service answers; the tick takes it and marks the row taken.
    d.execute(QStringLiteral("UPDATE LOYALTYREQUESTS SET LOYALTYBALANCE = 75.25, RESPONSEREADY = 1"));
    t.env.messages().answer(MsgAnswer::No);
    ex.tick();
    QVERIFY(!ex.waiting());
    // Compared as money and not as text, since the database may write the same number in another
    // form.
    QCOMPARE(Money::parse(p.loyaltyPoints), Money::parse(QStringLiteral("75.25")));
    QCOMPARE(t.env.messages().texts(), QStringList{"Customer has $75.25 worth of Loyalty points. Redeem them?"});
    // Marking the row as taken records that the till has received this answer.
    QCOMPARE(d.scalar(QStringLiteral("SELECT EDISUCCESSFUL FROM LOYALTYREQUESTS")).toInt(), 1);

    // A barcode nobody asked for: no row.
    t.env.messages().clear();
    // Only the barcode on the party changes and no new request is sent, so the tick finds no row
    // for it and reports the error.
    p.loyaltyBarcode = QStringLiteral("600999");
    ex.tick();
    QCOMPARE(t.env.messages().texts(), QStringList{"Error Check Loyalty balance. Retry"});
    QCOMPARE(t.env.messages().titles(), QStringList{"Loyalty Points Error"});
}

// The branch's switch between the companion program and the request rows
// changes while a request waits (the setup saved at another window): the
// answer is still taken from where the request went.
void tst_Parties::answerAwaitedWhereTheRequestWent()
{
    Till t;
    // Needed so that the companion's folder created below lies inside the test's own folder.
    Workstation::setProgramFolder(t.env.folder());
    SaleParty& p = loyaltyCustomerOnRequestRows(t);
    DbConnection& d = t.env.db();
    LoyaltyExchange ex(t.parties, nullptr, LoyaltyExchange::Timing{std::chrono::hours(1), 2});
    ex.request(p.loyaltyBarcode);
    // The setting changes only after the request has gone out as a row. A tick that looked at the
    // current setting would turn to the companion's file.
    test::setBranchSetting(&BranchSettings::tillsOnline, true);
    QDir().mkpath(loyaltyCompanionFolder());
    // Both places now hold an answer, with different balances: 999 in the file and 12.5 in the
    // row. The balance taken therefore shows which one was read.
    t.env.writeFile(QStringLiteral("Yonderlink/LoyaltyResponse.txt"), "BALANCE=999\r\n");  // not this request's answer
    d.execute(QStringLiteral("UPDATE LOYALTYREQUESTS SET LOYALTYBALANCE = 12.5, RESPONSEREADY = 1"));
    t.env.messages().answer(MsgAnswer::No);
    ex.tick();
    QVERIFY(!ex.waiting());
    QCOMPARE(Money::parse(p.loyaltyPoints), Money::parse(QStringLiteral("12.5")));
    // The row is marked as taken as well, so the switch does not leave an answered request open.
    QCOMPARE(d.scalar(QStringLiteral("SELECT EDISUCCESSFUL FROM LOYALTYREQUESTS")).toInt(), 1);
}

// A refresh only leaves a request row behind: it is a static call without an exchange, so nothing
// waits for the answer.
void tst_Parties::refreshRequestRow()
{
    Till t;
    DbConnection& d = t.env.db();
    LoyaltyExchange::refresh(d, QStringLiteral("600100"));  // without centralised loyalty: nothing
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM LOYALTYREQUESTS")).toInt(), 0);
    centraliseLoyalty(d);
    // The apostrophe checks that the barcode is passed to the database as a value; pasted into the
    // SQL text it would end the string early.
    LoyaltyExchange::refresh(d, QStringLiteral("O'Brien 6001"));
    const auto row = d.firstRow(QStringLiteral("SELECT LOYALTYBARCODE, ISNEW, EDISUCCESSFUL, RESPONSEREADY FROM LOYALTYREQUESTS"));
    // The first call wrote nothing, so this row can only come from the second one. It must exist
    // before its columns are read.
    QVERIFY(row);
    QCOMPARE(row->value(0).toString(), QStringLiteral("O'Brien 6001"));
    // New, not yet taken and not yet answered: the state in which a request row begins.
    QCOMPARE(row->value(1).toInt(), 1);
    QCOMPARE(row->value(2).toInt(), 0);
    QCOMPARE(row->value(3).toInt(), 0);
}

}  // namespace tst_parties

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp file and
// not in a header; without it the class's meta-object code would be missing from the build.
QM_TEST_GUILESS_MAIN(tst_parties::tst_Parties)
#include "tst_parties.moc"
