/*
 * Keeps the sale's party: the debtor, lay-by account, sales person or customer it is made to, with
 * the account payment and loyalty claim that depend on them. The values live in the screen's
 * SaleState; only the last customer and lay-by picks are held here, between the pick and the
 * Continue that acts on them. Taking a debtor ends with a check of the credit left. For loyalty,
 * loyaltyCheck reads the balance, evaluateLoyalty judges it, an accepted offer records the claim,
 * and claimKey later fits that claim to the sale.
 */
#include "sale/saleparties.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "sale/salesscreen.h"

namespace qm::pos {

namespace {

// An amount the party boxes hold as text: a number, or a type mismatch.
Money amountOf(const QString& text)
{
    const std::optional<Money> m = fmt::parseMoney(text);
    // Unlike the boxes that fall back to 0.00, a loyalty balance that is not a number raises an
    // error, which the callers here catch and show.
    if (!m) throw AppError::typeMismatch();
    return *m;
}

// The blank is added even when one side is empty, so "Smith" without a first name gives "Smith"
// and a trailing blank.
QString joined(const QVariant& a, const QVariant& b) { return a.toString() + QLatin1Char(' ') + b.toString(); }

}  // namespace

SaleParties::SaleParties(SalesScreen& screen) : m_screen(screen) {}

// A reference into the screen's live state, not a copy: what is written through it changes the
// sale at once.
SaleParty& SaleParties::party() { return m_screen.state().party; }

void SaleParties::forgetNameAndNumbers(bool phoneToo)
{
    SaleParty& p = party();
    p.debtorName.clear();
    p.debtorAddress.clear();
    p.vatRegNo.clear();
    p.tinNo.clear();
    if (phoneToo) p.customerPhoneNo.clear();
}

// Drops debtor and lay-by together. The tendered box is opened again because taking an account
// closes it while the basket has lines.
void SaleParties::clearAccountFields()
{
    SaleParty& p = party();
    p.accountNo.clear();
    p.accountId = 0;
    p.laybyAccountId.clear();
    forgetNameAndNumbers(true);
    p.toSpend.clear();
    p.toSpendCaption.clear();
    m_screen.state().tenderedEnabled = true;
}

// Opens the box for paying into an account, and needs a debtor or lay-by on the sale. The amount
// restarts at 0.00, so a figure typed for an earlier account is not carried over.
bool SaleParties::enableAccountPayment()
{
    if (!party().hasAccountOrLayby()) return false;
    SaleState& s = m_screen.state();
    s.accAmountPaidEnabled = true;
    s.accAmountPaid = QStringLiteral("0.00");
    return true;
}

void SaleParties::disableAccountPayment() { m_screen.disableAccountPayment(); }

// A payment into an account goes with an empty basket. With lines in it the box is closed, or left
// as it stands when keepWithLines is set. True means that the box was opened by this call.
bool SaleParties::accountPaymentFollowsBasket(bool keepWithLines)
{
    if (m_screen.lineCount() <= 0) return enableAccountPayment();
    if (!keepWithLines) disableAccountPayment();
    return false;
}

void SaleParties::accountAmountLeft()
{
    SaleState& s = m_screen.state();
    s.keepTendered = false;
    const std::optional<Money> m = fmt::parseMoney(s.accAmountPaid);
    // Text that is not an amount becomes 0.00, and a valid one is rewritten in the money format,
    // before the payment due is shown again.
    s.accAmountPaid = m ? fmt::money(*m) : QStringLiteral("0.00");
    m_screen.showPaymentDue();
}

bool SaleParties::needsDebtorAuthorization(DbConnection& db, int accountId)
{
    try {
        const QVariant v = db.scalar(QStringLiteral("SELECT C.SEEKAUTHORIZATION FROM DEBTORS D INNER JOIN DEBTOR_CLASSES C "
                                                    "ON D.CLASSCODE = C.CLASSCODE WHERE D.ACCOUNTID = ?"),
                                     {accountId});
        return v.isValid() && yesNo(v);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return false;
    }
}

// Refuses a manual debtor only when both hold: the sale is a medical aid sale and its account is
// picked automatically. The operator is told why before true is returned.
bool SaleParties::debtorRefusedForMedAid()
{
    const SaleState& s = m_screen.state();
    if (!(s.isMedAidSale && s.autoPickMedAidAccount)) return false;
    msgBox(QStringLiteral("System is configured to pick Medical Aid Debtors Accounts Automatically"), QStringLiteral("Debtor Accounts"),
           MsgIcon::Warning);
    return true;
}

// There are three cases: no choice leaves the party as it was, a choice of "none" clears the
// debtor, and an account replaces it. All three then go through the same credit check, so a debtor
// kept from before is judged again.
SaleParties::BuyingPower SaleParties::takeDebtor(const std::optional<debtors::ChosenAccount>& chosen)
{
    SaleState& s = m_screen.state();
    SaleParty& p = s.party;
    if (chosen && chosen->none()) {
        // OK without an account (or on an account on hold): the debtor the
        // chooser would have written is forgotten; a lay-by stays.
        p.accountId = 0;
        p.glDebtorAccountId = 0;
        p.accountNo.clear();
        p.currentBalance.clear();
        p.accountForexRate = Rate(1);
        p.toSpend.clear();
        p.toSpendCaption.clear();
        forgetNameAndNumbers(true);
    } else if (chosen) {
        p.accountId = chosen->accountId;
        p.glDebtorAccountId = chosen->glAccountId;
        p.accountNo = chosen->accountNo;
        p.debtorName = chosen->nameLine();
        p.debtorAddress = chosen->addressLine();
        // An overdrawn account shows no credit instead of a negative one: 35.00 over the limit
        // gives 0.00, which leads to the question below.
        p.toSpend = fmt::money(std::max(chosen->available, Money()));
        p.currentBalance = fmt::money(chosen->currentBalance);
        p.toSpendCaption = QStringLiteral("To Spend");
        p.accountForexRate = chosen->tenderRate;
        // These are not filled from the chosen account, so they are emptied; otherwise the
        // previous party's phone and tax numbers would stay beside the new name.
        p.customerPhoneNo.clear();
        p.vatRegNo.clear();
        p.tinNo.clear();
        s.tenderedEnabled = m_screen.lineCount() == 0;
    }
    s.accountFrameShown = false;
    // The credit shown decides, whatever the chooser did.
    const std::optional<Money> toSpend = fmt::parseMoney(p.toSpend);
    // A text that holds no amount asks nothing. With 150.00 left the sale goes on, while 0.00
    // brings up the question.
    if (!toSpend || *toSpend > Money()) return BuyingPower::NotAsked;
    if (!askYesNo(QStringLiteral("No Buying Power is Available.\rDo you wish to continue ?"), {}, MsgIcon::Warning, true)) {
        // Declining takes the account off the sale altogether, a lay-by included, and closes the
        // payment box.
        clearAccountFields();
        disableAccountPayment();
        return BuyingPower::Declined;
    }
    enableAccountPayment();
    return BuyingPower::Continued;
}

SaleParties::BuyingPower SaleParties::takeDebtor(const std::optional<debtors::TillAccountChoice>& choice)
{
    // The corporate member is taken over even when the choice holds no account; a choice that
    // names none leaves the present one.
    if (choice && choice->corporateMember) m_screen.state().party.corporateMember = *choice->corporateMember;
    return takeDebtor(choice ? choice->account : std::nullopt);
}

std::optional<QString> SaleParties::laybyPicked(const std::optional<PickedPerson>& account)
{
    // Stored before the test, so closing the chooser without a pick also forgets an earlier pick.
    // The account id goes on the sale at once, but laybyContinue still has to settle the choice.
    m_layby = account;
    if (!account) return std::nullopt;
    party().laybyAccountId = QString::number(account->id);
    return account->fullName();
}

LaybyChoice SaleParties::laybyContinue()
{
    const LaybyChoice c = chooseLaybyAccount(party(), m_layby);
    // As with a debtor, money can be tendered on a lay-by only while the basket is empty. Other
    // outcomes leave the box alone.
    if (c == LaybyChoice::Taken) m_screen.state().tenderedEnabled = m_screen.lineCount() == 0;
    return c;
}

void SaleParties::cancelLayby()
{
    party().laybyAccountId.clear();
    forgetNameAndNumbers(true);
}

bool SaleParties::salesPersonPicked(const std::optional<PickedPerson>& salesPerson)
{
    return takeChosenSalesPerson(party(), salesPerson);
}

void SaleParties::cancelSalesRep(bool fromSearchBox)
{
    party().salesRepId = 0;
    // When the cancel comes from the search box, the customer's phone number is kept.
    forgetNameAndNumbers(!fromSearchBox);
}

bool SaleParties::newRecordPermission() { return passGate(Gate::Authorisation); }

std::optional<QString> SaleParties::customerPicked(const std::optional<PickedPerson>& customer)
{
    // Only remembered here: unlike a lay-by pick, it changes nothing on the sale until
    // customerContinue.
    m_customer = customer;
    if (!customer) return std::nullopt;
    return customer->fullName();
}

// A claim spends the points of the customer it was offered for: when that
// customer leaves the sale, or another takes the place, the claim goes with
// the customer (a loyalty tender left chosen is then refused by the save).
void SaleParties::dropClaimOfAnotherCustomer()
{
    const SaleState& s = m_screen.state();
    const SaleParty& p = s.party;
    if (s.loyaltyClaimCustomerId == 0 && !s.loyaltyClaimShown) return;
    // Points are held per customer and client id, so a change in either ends the claim. A claim
    // offered to customer 12 goes as soon as cancelCustomer sets the id to 0.
    if (s.loyaltyClaimCustomerId != p.customerId || s.loyaltyClaimClientId != p.loyaltyClientId) hideLoyaltyClaim();
}

SaleParties::CustomerChoice SaleParties::customerContinue(DbConnection& db)
{
    SaleParty& p = party();
    const bool taken = takeChosenCustomer(p, m_customer);
    // Done before the early returns, so that the claim is compared with the party whatever the
    // outcome.
    dropClaimOfAnotherCustomer();
    if (!taken) return CustomerChoice::NothingPicked;
    if (p.loyaltyBarcode.isEmpty()) {
        // The customer stays on the sale without a loyalty barcode; only the name, address and
        // numbers shown are emptied.
        forgetNameAndNumbers(true);
        return CustomerChoice::NoBarcode;
    }
    const auto row = db.firstRow(QStringLiteral("SELECT VATREGNO, TINNO, CELLPHONENO FROM CUSTOMERS WHERE CUSTOMERID = ?"),
                                 {p.customerId});
    // A missing row empties the numbers, so none are left from the party before.
    p.vatRegNo = row ? row->value(0).toString() : QString();
    p.tinNo = row ? row->value(1).toString() : QString();
    p.customerPhoneNo = row ? row->value(2).toString() : QString();
    return CustomerChoice::Taken;
}

// Picks outlive the Continue that used them. Without this reset, a later customerContinue or
// laybyContinue would work from the old pick.
void SaleParties::forgetPicks()
{
    m_customer.reset();
    m_layby.reset();
}

void SaleParties::cancelCustomer(bool fromSearchBox)
{
    SaleParty& p = party();
    p.customerId = 0;
    if (fromSearchBox) p.loyaltyClientId = QStringLiteral("0");
    forgetNameAndNumbers(true);
    // Must come after the ids are changed, because it compares them with those the claim was made
    // for.
    dropClaimOfAnotherCustomer();
}

// True says that the sale has a customer, not that the row was found: with no row the name and
// numbers are emptied and the answer is still true. Any id of 0 or below is set to 0 and gives
// false.
bool SaleParties::loadCashCustomer(DbConnection& db)
{
    SaleParty& p = party();
    if (p.customerId <= 0) {
        p.customerId = 0;
        return false;
    }
    const auto row = db.firstRow(QStringLiteral("SELECT SURNAME, FIRSTNAME, STREET, AREA, CELLPHONENO, VATREGNO, TINNO FROM CUSTOMERS "
                                                "WHERE CUSTOMERID = ?"),
                                 {p.customerId});
    if (!row) {
        forgetNameAndNumbers(true);
        return true;
    }
    p.debtorName = joined(row->value(0), row->value(1));
    p.debtorAddress = joined(row->value(2), row->value(3));
    p.customerPhoneNo = row->value(4).toString();
    p.vatRegNo = row->value(5).toString();
    p.tinNo = row->value(6).toString();
    return true;
}

// No balance, a NULL one and a failed read all give 0, and 0 points are not redeemable.
Money SaleParties::getLoyaltyPoints(DbConnection& db, int clientId, int customerId)
{
    try {
        const QVariant v = db.scalar(QStringLiteral("SELECT LOYALTYPOINTS FROM VIEW_CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ? AND CLIENTID = ?"),
                                     {customerId, clientId});
        return v.isValid() && !v.isNull() ? Money::fromVariant(v) : Money();
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return Money();
    }
}

bool SaleParties::isLoyaltyRedeemable(DbConnection& db)
{
    try {
        const Money points = amountOf(party().loyaltyPoints);
        // An empty threshold is no threshold, as when the settings row is
        // missing: every balance above 0 may be redeemed.
        const Money least = SettingsRow::setup(db, {QStringLiteral("LOYALTYAWARDPOINTS")}).money(QStringLiteral("LOYALTYAWARDPOINTS"));
        // With a threshold of 100, a balance of 120 may be redeemed and one of 50 may not. A
        // balance of 0 fails even without a threshold, and a negative threshold refuses every
        // balance.
        return points > Money() && points >= least && least >= Money();
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return false;
    }
}

SaleParties::LoyaltyCheck SaleParties::loyaltyCheck(DbConnection& db)
{
    SaleParty& p = party();
    // A customer taken without a loyalty barcode stays on the sale without
    // loyalty: no balance is asked for and no claim offered.
    if (p.customerId < 1 || p.loyaltyBarcode.trimmed().isEmpty()) {
        hideLoyaltyClaim();
        return LoyaltyCheck::Hidden;
    }
    // With centralised loyalty the local balance is not read, and the points and any claim stay as
    // they are; the caller is told to ask the service.
    if (branchSettings(db).centralizedLoyalty) return LoyaltyCheck::AskService;
    // A customer's points are earned and spent under the client id that
    // registered the customer, so the balance is read under that id, once:
    // the check and the offer judge the same figure.
    p.loyaltyPoints = fmt::plain(getLoyaltyPoints(db, toInt16(p.loyaltyClientId), p.customerId));
    evaluateLoyalty(db);
    return LoyaltyCheck::Evaluated;
}

// Judges the balance already in the party's loyaltyPoints, wherever it came from, so that must be
// set first.
void SaleParties::evaluateLoyalty(DbConnection& db)
{
    if (isLoyaltyRedeemable(db)) offerLoyaltyRedemption();
    else hideLoyaltyClaim();
}

bool SaleParties::offerLoyaltyRedemption()
{
    SaleState& s = m_screen.state();
    SaleParty& p = s.party;
    try {
        const Money points = amountOf(p.loyaltyPoints);
        if (points <= Money()) return false;
        if (!askYesNo(QStringLiteral("Customer has $%1 worth of Loyalty points. Redeem them?").arg(fmt::money(points)),
                      QStringLiteral("Customer Loyalty Program"), MsgIcon::Question, true)) {
            // A refusal also withdraws a claim accepted earlier.
            hideLoyaltyClaim();
            return false;
        }
        s.loyaltyClaimShown = true;
        s.loyaltyPointsClaimed = points.toString(2);
        // The ids are kept with the claim so that dropClaimOfAnotherCustomer can tell when the
        // sale has passed to someone else.
        s.loyaltyClaimCustomerId = p.customerId;
        s.loyaltyClaimClientId = p.loyaltyClientId;
        return true;
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return false;
    }
}

void SaleParties::hideLoyaltyClaim() { m_screen.hideLoyaltyClaim(); }

// Of several matching tenders, the first in the tender list's order is returned. With none, the
// operator is warned and the name is empty.
QString SaleParties::getLoyaltyTenderType(DbConnection& db)
{
    try {
        const Dialect::Condition c = db.dialect().textMatchesPattern(QStringLiteral("TENDERTYPE"), QStringLiteral("%Loyalty%"));
        const QVariant v = db.scalar(
            db.dialect().limit(QStringLiteral("SELECT TENDERTYPE FROM TRANTYPE WHERE %1 ORDER BY %2").arg(c.sql, tenderListOrder(db.dialect())), 1), c.binds);
        if (v.isValid() && !v.isNull()) return v.toString();
        msgBox(QStringLiteral("Customer Loyalty Not Set Correctly. Call Helpdesk for assistance"), QStringLiteral("Customer Loyalty Setup Error"),
               MsgIcon::Warning);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
    return {};
}

// Limits the claim to what the sale costs and returns whether it was cut. With a sum of 50.00, a
// discount of 5.00 and a claim of 60.00, the box becomes 45.00 and the answer is true. Text that
// is not an amount is left alone and gives false.
bool SaleParties::claimKey(DbConnection& db)
{
    SaleState& s = m_screen.state();
    bool cut = false;
    std::optional<Money> claim = fmt::parseMoney(s.loyaltyPointsClaimed);
    if (claim) {
        const Money net = s.totals.sum - s.totals.discount;
        if (*claim > net) {
            s.loyaltyPointsClaimed = fmt::money(net);
            claim = net;
            cut = true;
        }
    }
    // Tests the claim after the cut, so a sale that comes to nothing selects no loyalty tender.
    if (claim && *claim > Money()) {
        // Called for its warning when no loyalty tender is set up; the name it returns is not
        // used.
        getLoyaltyTenderType(db);
        // Only a loyalty tender is chosen for the cashier: with none among
        // the tenders the box keeps the tender it shows.
        for (int i = 0; i < s.tenders.size(); ++i) {
            // Compares the first seven letters in any case, so "Loyalty Points" matches, and the
            // first match is taken.
            if (s.tenders[i].left(7).toUpper() == QLatin1String("LOYALTY")) {
                s.tenderIndex = i;
                break;
            }
        }
    }
    return cut;
}

}  // namespace qm::pos
