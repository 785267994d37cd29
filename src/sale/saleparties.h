#pragma once
// The other party of a sale on the point-of-sale screen: the debtor account
// that is charged, the lay-by account the goods go on, the sales person
// credited with the sale and the cash customer with loyalty points, each with
// its checks and authorisations. The sale window's party frames call this
// class; it only fills the sale's typed state (nothing is written to the
// database here) and shows its messages through the message service.

#include "debtors/chosenaccount.h"
#include "sale/customerparty.h"
#include "sale/salestate.h"

#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;

class SaleParties {
public:
    explicit SaleParties(SalesScreen& screen);
    SaleParty& party();

    // Forgets the debtor and the lay-by account (name, address, customer
    // numbers and credit too) and enables the amount tendered; the ledger
    // account, balance, rate, sales person and cash customer stay.
    void clearAccountFields();
    // With a debtor or lay-by account on the sale the amount-to-account box
    // opens at "0.00": true, and the window gives it the focus.
    bool enableAccountPayment();
    void disableAccountPayment();
    // The basket decides the amount-to-account box: an empty basket opens
    // it (enableAccountPayment, true when opened); a basket with lines
    // closes it, unless `keepWithLines` (a deleted line that leaves others
    // leaves the box as it was).
    bool accountPaymentFollowsBasket(bool keepWithLines = false);
    // The amount-to-account box losing the focus: KeepTendered off, the text
    // rewritten as an amount, "0.00" when it is no number; on a payment
    // without lines the totals and the pole show that amount as what is paid.
    void accountAmountLeft();
    // Whether the class of the debtor asks for a supervisor
    // (DEBTOR_CLASSES.SEEKAUTHORIZATION); false without a row, and false
    // after the standard box (two blanks) when the look-up fails.
    static bool needsDebtorAuthorization(DbConnection& db, int accountId);

    // The account button on a medical-aid sale that picks its debtor itself:
    // the warning, and true (the menu stays open, the chooser is not shown).
    bool debtorRefusedForMedAid();
    // What the account chooser handed back goes on the sale; a debtor without
    // credit left asks "No Buying Power is Available." (No: the account
    // fields are cleared and the amount-to-account box closed; Yes: the box
    // opens).
    enum class BuyingPower { NotAsked, Continued, Declined };
    BuyingPower takeDebtor(const std::optional<debtors::ChosenAccount>& chosen);
    // The chooser as the till opens it: the corporate member details captured
    // in it (F5) go on the sale as the prompt took them, then the account.
    BuyingPower takeDebtor(const std::optional<debtors::TillAccountChoice>& choice);

    // After the lay-by list, with what it handed back (kept for Continue): a
    // picked account is on the sale at once (unchecked until Continue); the
    // name to show in the search box.
    std::optional<QString> laybyPicked(const std::optional<PickedPerson>& account);
    // Continue: the active and zero-balance checks, then the account with its
    // balance; amount tendered closed while the basket has lines.
    LaybyChoice laybyContinue();
    // F7 / Esc in the lay-by frame.
    void cancelLayby();

    // After the sales person list: the chosen sales person, true when taken.
    bool salesPersonPicked(const std::optional<PickedPerson>& salesPerson);
    // F7 / Esc in the sales person frame (from the search box the customer's
    // phone number stays).
    void cancelSalesRep(bool fromSearchBox);
    // New sales person or new customer: the supervisor's permission, and
    // with AuthoriseElsewhere not the operator's own.
    static bool newRecordPermission();

    // After the customer list, with what it handed back (kept for Continue
    // and Fund): the name to show in the search box.
    std::optional<QString> customerPicked(const std::optional<PickedPerson>& customer);
    // The customer the list last handed back; nothing when the last search
    // picked none.
    const std::optional<PickedPerson>& chosenCustomer() const { return m_customer; }
    // Continue in the customer frame. Taken: the customer with client id,
    // barcode, name, address and the invoice numbers from CUSTOMERS.
    // NoBarcode: the warning; the customer stays on the sale without loyalty
    // (no client id, no barcode, no loyalty check), the frame stays open.
    enum class CustomerChoice { NothingPicked, Taken, NoBarcode };
    CustomerChoice customerContinue(DbConnection& db);
    // F7 / Esc in the customer frame (from the search box the client id goes
    // back to "0" too). An open loyalty claim goes with the customer, as it
    // does when Continue takes another customer.
    void cancelCustomer(bool fromSearchBox);
    // The sale was cleared: the customer and the lay-by account the lists
    // last handed back count for no later sale (Continue and Fund find none).
    void forgetPicks();
    // Shows the customer whose number is on the sale (the sales return puts
    // it there); true when the search box is to be emptied.
    bool loadCashCustomer(DbConnection& db);

    // LOYALTYPOINTS of the customer under the client id; 0 without a row and
    // 0 after the standard box (two blanks) when the query fails.
    static Money getLoyaltyPoints(DbConnection& db, int clientId, int customerId);
    // Points looked up > 0, at least SETUP.LOYALTYAWARDPOINTS, which is not
    // negative. False after an error.
    bool isLoyaltyRedeemable(DbConnection& db);
    // The loyalty check of a complete basket. AskService: with centralised
    // loyalty the balance is to be asked of the online service (the exchange
    // evaluates its answer); otherwise the balance is read and evaluated here.
    enum class LoyaltyCheck { Nothing, Hidden, AskService, Evaluated };
    LoyaltyCheck loyaltyCheck(DbConnection& db);
    // The balance in the points box decides: the offer or the claim hidden.
    void evaluateLoyalty(DbConnection& db);
    // "Customer has $... worth of Loyalty points. Redeem them?"; Yes opens the
    // claim with the whole balance in the points box (true: the window
    // focuses the claim box).
    bool offerLoyaltyRedemption();
    void hideLoyaltyClaim();
    // The first tender type containing "Loyalty"; "" and the setup warning
    // when there is none.
    static QString getLoyaltyTenderType(DbConnection& db);
    // A key in the claim box: a claim above the net total is cut to it (true:
    // the window selects the box's text); a claim above 0 selects the first
    // tender whose name begins "LOYALTY".
    bool claimKey(DbConnection& db);

private:
    void forgetNameAndNumbers(bool phoneToo);
    void dropClaimOfAnotherCustomer();
    SalesScreen& m_screen;
    std::optional<PickedPerson> m_customer;
    std::optional<PickedPerson> m_layby;
};

}  // namespace qm::pos
