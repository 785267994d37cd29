#pragma once
// The branch's switches of SETUP and CONTROLS as typed values, read in one
// go and kept: the first use reads them, and they are read again after a
// save of the settings on this workstation (settingsSaveCount moved: the
// system setup, the control values, a start of day, a Z reading), when a
// new session begins (another login, another branch), and when the sale
// screen opens (refreshBranchSettings), so that a stock-take started at the
// back office counts at the till from its next sale screen as it always
// did. Code that needs one of them reads it here, never from the settings
// row on its own and never from a program-wide value.

#include "core/money.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace qm {

class DbConnection;

struct BranchSettings {
    // SETUP (the values below when the table has no row)
    bool setupRow = false;
    bool seekAuthorisation = true;                 // SEEKAUTHORIZATION
    bool authoriseElsewhere = true;                // AUTHORIZEDSTELSEWHERE: nobody authorises himself
    bool authorisedByTwo = false;                  // AUTHORIZEDBYTWO
    bool searchByBarcode = false;                  // SEARCHBYBARCODE
    bool isFiscalPrinter = false;                  // ISFISCALPRINTER: the tills print through a fiscal device
    int passwordExpiryDays = 0;                    // PASSWORDEXPIRYDAYS (0 when it is Null: the login refuses a Null itself)
    bool getDeliveryAddress = false;               // GETDELIVERYADD
    int accInvCopies = 0;                          // ACCINVCOPIES (0 when it is Null)
    int accReceiptCopies = 0;                      // ACCRECEIPTCOPIES (0 when it is Null)
    bool printTaxInvoice = false;                  // PRINTTAXINVOICE
    bool getUserForEachPosTrans = false;           // GETUSERFOREACHPOSTRANS: an operator login before each sale
    int posStocktakeId = 0;                        // CURRENTPOSSTOCKTAKEID: the stock-take running at the tills, 0 for none
    bool printBranchName = false;                  // PRINTBRANCHNAME
    bool priceBasedOnTenderExchangeRate = false;   // PRICEBASEDONTENDEREXCHANGERATE
    bool priceBasedOnFirstTenderExchangeRate = false;  // PRICEBASEDONFIRSTTENDEREXCHANGERATE
    bool autoFillAmountTendered = false;           // AUTOFILLAMOUNTTENDERED
    bool centralizedLoyalty = false;               // CentralizedLoyalty
    bool tillsOnline = false;                      // TillsOnline
    bool microSaleLocked = true;                   // MicroSaleLocked
    bool blockAccountPayments = false;             // BlockAccountPayments
    bool autoPickMedAidAccount = false;            // AutoPickMedAidAccount
    bool printTillSlipMessage = false;             // PRINTTILLSLIPMESSAGE
    int mixtureProdCode = 0;                       // MIXTUREPRODCODE: 0 when it is Null
    // The forex pricing switches, with the step of CONTROLS they round to
    bool useForexFactor = false;                   // USEFOREXFACTOR
    bool roundOffPrice = false;                    // ROUNDOFFPRICE
    Money roundOffFactor = Money(1);               // CONTROLS.ROUNDOFFACTOR: 0 when it is Null, 1 when there is no row
    // CONTROLS
    bool controlsRow = false;
    Rate exchangeRate = Rate(1);                   // EXCHANGERATE: 1 when it is Null, 0 or below, or there is no row
    QString vatRegNo;                              // VATREGNO, as stored ("" when it is Null)
    QString tinNo;                                 // TINNO
    QString tillSlipMessage;                       // TILLSLIPMESSEGE
    QString tillSlipMessageTop;                    // TILLSLIPMESSEGETOP
    // One of MIXTUREPRODCODE (of a SETUP row), VATREGNO, TINNO,
    // TILLSLIPMESSEGE or TILLSLIPMESSEGETOP (of a CONTROLS row) is Null:
    // the sale screen refuses to open on it ("Invalid use of Null"); other
    // readers take the values above.
    bool tillTextsNull = false;

    std::uint64_t saveCount = 0;                   // settingsSaveCount() when read
    quint64 session = 0;                           // the session they were read in (0: none)
};

// Reads them from the database given, as they stand now. A Null
// CURRENTPOSSTOCKTAKEID throws "Invalid use of Null".
BranchSettings readBranchSettings(DbConnection& db);
// The settings kept, read first when there are none yet or they are stale
// (see above).
const BranchSettings& branchSettings(DbConnection& db);
// Reads them again now and keeps them.
const BranchSettings& refreshBranchSettings(DbConnection& db);
// Forgets the kept settings: the next use reads them.
void forgetBranchSettings();

// A change laid over every reading from now on, after the ones set before
// (tests set switches this way, through test::setBranchSetting); an
// empty function clears them. forgetBranchSettings keeps them.
void adjustBranchSettings(std::function<void(BranchSettings&)> change);

}  // namespace qm
