#include "reference/referenceschema.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/money.h"
#include "core/schema.h"
#include "core/workstation.h"
#include "reference/controlswriter.h"
#include "reference/locations.h"
#include "reference/trantypes.h"

#include <tuple>

namespace qm::reference {

namespace {

const char* kSetup = R"(CREATE TABLE SETUP (
  SEEKAUTHORIZATION {BOOL}, AUTHORIZEDSTELSEWHERE {BOOL}, AUTHORIZEDBYTWO {BOOL}, ENFORCERECEIVINGSECURITY {BOOL},
  GETUSERFOREACHPOSTRANS {BOOL}, PASSWORDEXPIRYDAYS INTEGER, ALLOWINSECUREXREAD {BOOL}, REAUTHORIZESTOCKADJUSTMENTS {BOOL},
  PRINTTAXINVOICE {BOOL}, ACCINVCOPIES INTEGER, ACCRECEIPTCOPIES INTEGER, PRINTTILLSLIPMESSAGE {BOOL}, TILLSLIPCOMPRESSED {BOOL},
  PRINTBRANCHNAME {BOOL}, PRINTTENDEREDAMOUNT {BOOL}, IS32COLTILLPRINTER {BOOL}, USEPOLEDISPLAY {BOOL}, ISFISCALPRINTER {BOOL},
  GETDELIVERYADD {BOOL}, ALLOWPRICECHANGEONPOS {BOOL}, DISABLESALEINTONEGATIVE {BOOL}, MICROSALELOCKED {BOOL}, HIDEQUANTITY {BOOL},
  SEARCHBYBARCODE {BOOL}, AUTOFILLAMOUNTTENDERED {BOOL}, BLOCKACCOUNTPAYMENTS {BOOL}, PRICEBASEDONTENDEREXCHANGERATE {BOOL},
  PRICEBASEDONFIRSTTENDEREXCHANGERATE {BOOL}, MIXTUREPRODCODE INTEGER, AUTOMATEDAYMETHODS {BOOL}, CURRENCYSYMBOL VARCHAR(10),
  PROFESSIONALCODE VARCHAR(20), DISPENSARYSECTIONID INTEGER, DETAILEDSCRIPTPROD {BOOL}, AUTOPICKMEDAIDACCOUNT {BOOL},
  AUTOPROCESSMEDAIDSALES {BOOL}, SALERXB4DAYEND {BOOL}, EDIPATH VARCHAR(255),
  ROUNDOFFPRICE {BOOL}, USEFOREXFACTOR {BOOL}, ADJUSTCOSTIFTOOLOW {BOOL}, ADOPTNEWPRICEWHENRECEIVING {BOOL},
  RECEIVEINSUPPLIERCURRENCY {BOOL}, USELATESTSUPPLIERCOST {BOOL}, PRINTGRNS {BOOL}, PRINTRATEDVALUES {BOOL}, COSTWITHOUTVAT {BOOL},
  ISWAREHOUSE {BOOL}, AUTOPRINTCYCLECOUNT {BOOL}, STOCKTAKERUNNING {BOOL}, CURRENTSTOCKTAKEID INTEGER, CURRENTPOSSTOCKTAKEID INTEGER,
  STOCKTAKEPOSRUNNING {BOOL},
  LABELHEIGHT {QTY}, LABELWIDTH {QTY}, BARCODEHEIGHT {QTY}, BARCODEWIDTH {QTY}, BARCODESPERROW INTEGER, SHOWBARCODE {BOOL},
  SHOWPRICEONBARCODE {BOOL}, BARCODEONBARCODE {BOOL}, PRINTSMALLTALKERS {BOOL}, ISTEXTLABEL {BOOL}, LABELPRINTER VARCHAR(100),
  BARLABELSTOCKSUBTRACTION {BOOL},
  CASHCONTROLACCOUNT VARCHAR(20), DEBTORSMAINACCOUNT VARCHAR(20), DEBTORSACCOUNTTYPEID INTEGER, CREDITORSMAINACCOUNT VARCHAR(20),
  CREDITORSACCOUNTTYPEID INTEGER, DEBTORCONTRAACCOUNTNO VARCHAR(20),
  SMSUSER VARCHAR(100), SMSPASSWORD VARCHAR(100), SMSSENDERNAME VARCHAR(100), CENTRALIZEDLOYALTY {BOOL}, TILLSONLINE {BOOL},
  LOYALTYAWARDPOINTS {MONEY},
  REPORTCASHPICKUPS {BOOL}, ALLOWDAYENDVERIFICATION {BOOL}, ADDACTUALZREADCASHVALUES {BOOL}, REPORTINGTILL INTEGER,
  SHOP2NAME VARCHAR(100), MAXHISTORYDAYS INTEGER, CENTRALBRANCHNO INTEGER,
  BUP_PATH VARCHAR(255), USERID INTEGER, TRANSDATE {DATETIME}
))";

const char* kControls = R"(CREATE TABLE CONTROLS (
  NEXTTRANSACTIONNO INTEGER, NEXTSALESINVNO INTEGER, NEXTSALESRETURNNO INTEGER, NEXTPAYMENTNO INTEGER, NEXTPURCHASENO INTEGER,
  NEXTPURCHASERETURNNO INTEGER, NEXTSTKTAKERECEIVEDOCNO INTEGER, NEXTSTKTAKERETURNDOCNO INTEGER, NEXTTEMPTRANSNO INTEGER,
  NEXTQUOTATIONNO INTEGER, NEXTCHEQUEHOLDERNO INTEGER, NEXTSTOCKTAKEID INTEGER, NEXTCYCLECOUNTNO INTEGER, NEXTMNUORDERNO INTEGER,
  NEXT_ORDERISSUEID INTEGER, NEXTJOURNALID INTEGER, NEXTCASHTRANSID INTEGER, NEXTEXPENSEJOURNALID INTEGER, NEXTPSMASFILENO INTEGER,
  NEXTZYMPAYREQUESTID INTEGER, NEXTSCRIPTNO INTEGER, NEXTLABELPRINTID INTEGER,
  NEXTPRODUCTNO INTEGER, NEXTDEPTNO INTEGER, NEXTSECTIONID INTEGER, NEXTLOCATIONNO INTEGER, NEXTTRANSTYPENO INTEGER,
  NEXTUSERID INTEGER, NEXTACCCLASSNO INTEGER,
  LASTTILLCASHUP_POINT INTEGER, LASTSHIFTCASHUP_POINT INTEGER, FIRSTDAY {DATE}, LASTDAY {DATE}, LASTAGEINGDAY {DATE},
  TRANSNOAFTERSTOCKTAKE INTEGER, SCRIPTNOAFTERSTOCKTAKE INTEGER, LABELPRINTIDAFTERSTOCKTAKE INTEGER,
  EXCHANGERATE {RATE}, FOREXRATEDDEPTEXCHANGERATE {RATE}, ROUNDOFFACTOR {MONEY}, DEFAULTMARKUP_POS {MONEY},
  DEFAULTMARKUP_DISP {MONEY}, ACC_MARKUPPERCENT {MONEY}, MAXDISCOUNT {MONEY}, INTERESTPERCENT {MONEY}, LOYALTYPERCENT {MONEY},
  CUSTOMERINITPOINTS {MONEY}, MININVPRINTVAL {MONEY},
  TILLSLIPMESSEGETOP VARCHAR(255), TILLSLIPMESSEGE VARCHAR(255), VATREGNO VARCHAR(50), TINNO VARCHAR(50),
  UPLOADDATE {DATE}, LASTTRANSNOSENT INTEGER, FILENO INTEGER, INFOSALES {BOOL}, INFOSUPPLIER {BOOL}, INFODEPT {BOOL},
  INFOPRODUCT {BOOL}, INFOSTOCKS {BOOL}, INFODEBTORS {BOOL}
))";

const char* kBranches = R"(CREATE TABLE BRANCHES (
  BRANCHNO INTEGER NOT NULL PRIMARY KEY, BRANCHNAME VARCHAR(30) {NOCASE}, STREET VARCHAR(30), AREA VARCHAR(30),
  CITY VARCHAR(30), PHONENO VARCHAR(30), LOCAL {BOOL}, PHARMREGNO VARCHAR(30), ORGANIZATIONNAME VARCHAR(100),
  EMAILADDRESS VARCHAR(100), CLIENTID SMALLINT, BRCODE VARCHAR(10), CONSETTINGS {TEXT}
))";

void createV1(DbConnection& db)
{
    db.ddl(QString::fromLatin1(kSetup));
    db.ddl(QString::fromLatin1(kControls));
    db.ddl(QString::fromLatin1(kBranches));

    // The one settings row a database is delivered with: supervisors authorise
    // and must not be the operator, pick-ups count as the readings expect.
    // The second shop's name is an empty text, not Null: the report launcher
    // reads it as it loads. Any balance of loyalty points may be redeemed
    // (LOYALTYAWARDPOINTS 0) until the shop sets a threshold.
    db.execute(QStringLiteral(
        "INSERT INTO SETUP (SEEKAUTHORIZATION, AUTHORIZEDSTELSEWHERE, AUTHORIZEDBYTWO, ENFORCERECEIVINGSECURITY, PASSWORDEXPIRYDAYS, "
        "PRINTTAXINVOICE, ACCINVCOPIES, ACCRECEIPTCOPIES, ISFISCALPRINTER, MICROSALELOCKED, SEARCHBYBARCODE, ROUNDOFFPRICE, "
        "USEFOREXFACTOR, STOCKTAKERUNNING, CURRENTSTOCKTAKEID, CURRENTPOSSTOCKTAKEID, STOCKTAKEPOSRUNNING, DISPENSARYSECTIONID, "
        "REPORTCASHPICKUPS, MAXHISTORYDAYS, REPORTINGTILL, SHOP2NAME, BARCODESPERROW, LABELHEIGHT, LABELWIDTH, BARCODEHEIGHT, BARCODEWIDTH, "
        "LOYALTYAWARDPOINTS) "
        "VALUES (1, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, '', 3, 10, 60, 15, 50, 0)"));

    // The counters row: every number starts at 1; product codes below 12 are
    // the system's own money-row codes; user 1 is the administrator. A loyalty
    // customer earns 1 point on every 100 units of a sale (LOYALTYPERCENT 1).
    const QDate today = Clock::today();
    const QDate firstDay(today.year(), today.month(), 1);
    db.execute(QStringLiteral(
                   "INSERT INTO CONTROLS (NEXTTRANSACTIONNO, NEXTSALESINVNO, NEXTSALESRETURNNO, NEXTPAYMENTNO, NEXTPURCHASENO, "
                   "NEXTPURCHASERETURNNO, NEXTSTKTAKERECEIVEDOCNO, NEXTSTKTAKERETURNDOCNO, NEXTTEMPTRANSNO, NEXTQUOTATIONNO, "
                   "NEXTCHEQUEHOLDERNO, NEXTSTOCKTAKEID, NEXTCYCLECOUNTNO, NEXTMNUORDERNO, NEXT_ORDERISSUEID, NEXTJOURNALID, "
                   "NEXTCASHTRANSID, NEXTEXPENSEJOURNALID, NEXTPSMASFILENO, NEXTZYMPAYREQUESTID, NEXTSCRIPTNO, NEXTLABELPRINTID, "
                   "NEXTPRODUCTNO, NEXTDEPTNO, NEXTSECTIONID, NEXTLOCATIONNO, NEXTTRANSTYPENO, NEXTUSERID, NEXTACCCLASSNO, "
                   "LASTTILLCASHUP_POINT, LASTSHIFTCASHUP_POINT, FIRSTDAY, LASTDAY, LASTAGEINGDAY, TRANSNOAFTERSTOCKTAKE, "
                   "SCRIPTNOAFTERSTOCKTAKE, LABELPRINTIDAFTERSTOCKTAKE, EXCHANGERATE, FOREXRATEDDEPTEXCHANGERATE, ROUNDOFFACTOR, "
                   "DEFAULTMARKUP_POS, DEFAULTMARKUP_DISP, ACC_MARKUPPERCENT, MAXDISCOUNT, INTERESTPERCENT, LOYALTYPERCENT, "
                   "CUSTOMERINITPOINTS, MININVPRINTVAL, TILLSLIPMESSEGETOP, TILLSLIPMESSEGE, VATREGNO, TINNO, UPLOADDATE, "
                   "LASTTRANSNOSENT, FILENO, INFOSALES, INFOSUPPLIER, INFODEPT, INFOPRODUCT, INFOSTOCKS, INFODEBTORS) "
                   "VALUES (1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
                   "12, 1, 1, 1, 1, 2, 1, 0, 0, ?, ?, ?, 0, 0, 0, 1, 1, 1, 0, 0, 0, 10, 0, 1, 0, 0, '', '', '', '', ?, 0, 0, 1, 1, 1, 1, 1, 1)"),
               {firstDay, firstDay.addMonths(1).addDays(-1), firstDay.addDays(-1), today});
}

// Transaction and tender types, document categories, VAT codes and stock
// locations. Their installed rows come with the step that fills them.
void createV2(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE TRANCATEGORY (CATEGORYID INTEGER NOT NULL PRIMARY KEY, CATEGORYNAME VARCHAR(50) {NOCASE})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE TRANTYPE (TRANTYPE INTEGER NOT NULL PRIMARY KEY, DESCRIPTION VARCHAR(50) {NOCASE}, MODULE VARCHAR(50) {NOCASE}, "
        "CATEGORYID INTEGER, TENDERTYPE VARCHAR(50) {NOCASE}, TENDERVALUE {BOOL}, TENDEREXCHANGE {RATE}, MAXDISCOUNT {MONEY}, "
        "ISFOREX {BOOL}, ISDEFAULTTENDER {BOOL}, ISLOYALTY {BOOL}, SEEKAUTHORIZATION {BOOL}, GETHOLDERDETAILS {BOOL}, "
        "REQUESTREF {BOOL}, PRINTCOPIES INTEGER, LINKACOUNT VARCHAR(20))"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANTYPE_MODULE ON TRANTYPE (MODULE)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE TENDERS (TENDERTYPE INTEGER NOT NULL PRIMARY KEY, TENDERNAME VARCHAR(50) {NOCASE}, ISCHANGEABLE {BOOL}, "
        "TRANSDATE {DATE}, USERID INTEGER)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE TENDEREXCHANGEHISTORY (ID {IDENTITY}, BRANCHNO VARCHAR(10), TENDERTYPEID INTEGER, USERID INTEGER, "
        "AUTHORIZEDBY INTEGER, EXCHANGERATE {RATE}, MAXDISCOUNT {MONEY}, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE TAXCODES (TAXCODE SMALLINT NOT NULL PRIMARY KEY, TAXAMOUNT {MONEY}, TAXSTATUS VARCHAR(5), "
        "FISCALVATCODE VARCHAR(1), TIMETRANS {DATE})"));
    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKLOCATIONS (LOCATIONID INTEGER NOT NULL PRIMARY KEY, LOCATIONNAME VARCHAR(20) {NOCASE}, "
        "USERID SMALLINT, TIMETRANS {DATE})"));
    const QList<QPair<int, QString>> categories{
        {1, QStringLiteral("Sale")}, {2, QStringLiteral("Sales Return")}, {3, QStringLiteral("Goods Received")},
        {4, QStringLiteral("Purchase Return")}, {5, QStringLiteral("Cash Pick-up")}, {6, QStringLiteral("Account Payment")},
        {7, QStringLiteral("Supplier Payment")}, {8, QStringLiteral("Transfer Receipt")}, {9, QStringLiteral("Transfer Despatch")},
        {10, QStringLiteral("Write-off")}, {12, QStringLiteral("Stock Exit")}};
    for (const auto& [id, name] : categories)
        db.execute(QStringLiteral("INSERT INTO TRANCATEGORY (CATEGORYID, CATEGORYNAME) VALUES (?, ?)"), {id, name});
}

// The transaction and tender types a database is delivered with. Every
// subsystem finds its types through these modules, descriptions, tender names,
// categories and the fixed numbers 8 (base-currency cash), 10 (account sale),
// 11 and 20 (account payments), 14 (till return) and 21 (supplier payment).
struct InstalledType {
    int type;
    const char* description;
    const char* module;
    int category;
    const char* tender;
    bool moneyTender;
    bool isForex = false;
    bool isDefault = false;
    bool isLoyalty = false;
    bool seekAuthorisation = false;
    bool holderDetails = false;
    bool requestRef = false;
    bool changeable = false;
};

const InstalledType kInstalledTypes[] = {
    // Tenders of the till.
    {1, "CHEQUE", "POS", 1, "Cheque", true, false, false, false, true, true},
    {2, "CREDIT CARD", "POS", 1, "Credit Card", true, false, false, false, false, false, true},
    {3, "US DOLLAR", "POS", 1, "US Dollar", true, true, false, false, false, false, false, true},
    {4, "MOBILE MONEY", "POS", 1, "Mobile Money", true, false, false, false, false, false, true},
    // A loyalty claim at the till selects the first tender whose name begins
    // "Loyalty".
    {5, "LOYALTY POINTS", "POS", 1, "Loyalty Points", true, false, false, true},
    {6, "COD OUT", "POS", 1, "COD OUT", false},
    {7, "COD IN", "System", 6, "COD IN", false},
    {8, "CASH", "POS", 1, "Cash", true, false, true, false, false, false, false, true},
    // Stock documents.
    {9, "GOODS RECEIVED", "Receiving", 3, "Goods Received", false},
    // Debtor and lay-by accounts.
    {10, "ACCOUNT SALE", "System", 1, "Account Sale", false},
    {11, "ACCOUNT PAYMENT", "System", 6, "Account Payment", false},
    {12, "ACCOUNT RETURN", "System", 2, "Account Return", false},
    {13, "LAYBY SALE", "System", 1, "Layby Sale", false},
    {14, "POS RETURN", "POS RETURN", 2, "Sales Return", false},
    {15, "LAYBY PAYMENT", "System", 6, "Layby Payment", false},
    {16, "LAYBY RETURN", "System", 2, "Layby Return", false},
    {17, "CASH PICKUP", "System", 5, "Cash Pickup", false},
    {18, "PURCHASE RETURN", "Returns", 4, "Purchase Return", false},
    {19, "IBT RECEIPT", "IBT Receipt", 8, "IBT Receipt", false},
    {20, "RTGS", "System", 6, "RTGS", false},
    {21, "SUPPLIER PAYMENT", "System", 7, "Supplier Payment", false},
    {22, "IBT DESPATCH", "IBT Despatch", 9, "IBT Despatch", false},
    {23, "BREAKAGES", "Breakages", 10, "Breakages", false},
    {24, "EXPIRED DRUGS", "Expired Drugs", 10, "Expired Drugs", false},
    {25, "STOCKTAKE GAIN", "StocktakeReceiving", 11, "Stocktake Gain", false},
    {26, "STOCKTAKE LOSS", "StocktakeReturns", 12, "Stocktake Loss", false},
    {27, "CYCLE COUNT GAIN", "CycleCountReceiving", 11, "Cycle Count Gain", false},
    {28, "CYCLE COUNT LOSS", "CycleCountReturns", 12, "Cycle Count Loss", false},
    {29, "MANUFACTURED", "ManufactureReceiving", 11, "Manufactured", false},
    {30, "MANUFACTURE ISSUE", "ManufactureReturns", 12, "Manufacture Issue", false},
    {31, "MEDICAL AID SALE", "MedAidSales", 1, "Medical Aid", false},
    {32, "DEBIT JOURNAL", "JOURNAL", 11, "Debit Journal", false},
    {33, "CREDIT JOURNAL", "JOURNAL", 11, "Credit Journal", false},
    // A creditor debit journal debits the supplier's account: it lowers what
    // the supplier is owed, as a purchase return does (category 4); a credit
    // journal credits it and raises what is owed, as goods received do
    // (category 3).
    {34, "CREDITOR DEBIT JOURNAL", "CRJOURNAL", 4, "Creditor Debit Journal", false},
    {35, "CREDITOR CREDIT JOURNAL", "CRJOURNAL", 3, "Creditor Credit Journal", false},
    {36, "IBT SETOFF", "IBTSETOFF", 11, "IBT Setoff", false},
    {37, "INTEREST", "System", 11, "Interest", false},
    {38, "DEBTOR DISCOUNT", "System", 11, "Discount", false},
    {39, "PRICECHANGEUP", "System", 11, "Price Change Up", false},
    {40, "PRICECHANGEDOWN", "System", 11, "Price Change Down", false},
    {41, "CUSTOMER LOYALTY FUNDING", "System", 6, "Points Funding", false},
};

void createV3(DbConnection& db)
{
    // Category 11 holds the adjustments no rule of the system counts by
    // category: journals, stock gains by count or manufacture, interest,
    // discounts, price revaluations and set-offs.
    db.execute(QStringLiteral("INSERT INTO TRANCATEGORY (CATEGORYID, CATEGORYNAME) VALUES (11, 'Adjustment')"));
    const QDate today = Clock::today();
    for (const InstalledType& t : kInstalledTypes) {
        db.execute(QStringLiteral(
                       "INSERT INTO TRANTYPE (TRANTYPE, DESCRIPTION, MODULE, CATEGORYID, TENDERTYPE, TENDERVALUE, TENDEREXCHANGE, "
                       "MAXDISCOUNT, ISFOREX, ISDEFAULTTENDER, ISLOYALTY, SEEKAUTHORIZATION, GETHOLDERDETAILS, REQUESTREF, "
                       "PRINTCOPIES, LINKACOUNT) VALUES (?, ?, ?, ?, ?, ?, 1, 0, ?, ?, ?, ?, ?, ?, 1, '')"),
                   {t.type, QString::fromLatin1(t.description), QString::fromLatin1(t.module), t.category,
                    QString::fromLatin1(t.tender), int(t.moneyTender), int(t.isForex), int(t.isDefault), int(t.isLoyalty),
                    int(t.seekAuthorisation), int(t.holderDetails), int(t.requestRef)});
        if (t.moneyTender)
            db.execute(QStringLiteral("INSERT INTO TENDERS (TENDERTYPE, TENDERNAME, ISCHANGEABLE, TRANSDATE, USERID) "
                                      "VALUES (?, ?, ?, ?, 0)"),
                       {t.type, QString::fromLatin1(t.tender), int(t.changeable), today});
    }
    // New types added in the window follow the installed ones.
    db.execute(QStringLiteral("UPDATE CONTROLS SET NEXTTRANSTYPENO = 100 WHERE NEXTTRANSTYPENO IS NULL OR NEXTTRANSTYPENO < 100"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANTYPE_TENDERTYPE ON TRANTYPE (TENDERTYPE)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_TRANTYPE_DESCRIPTION ON TRANTYPE (DESCRIPTION)"));
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKLOCATIONS_NAME ON STOCKLOCATIONS (LOCATIONNAME)"));
}

// Databases made by this step's first version got the stocktake bin logs
// here, before the stock folder laid them out; the stock folder adopts them
// (stock/stockschema.cpp). The trading periods they also got here are the
// till cash folder's (tillcash/tillcashschema.cpp), which adopts them too.
void createV4(DbConnection&) {}

// Type, location and category names compared letter case aside.
void foldedIndexes(DbConnection& db)
{
    createFoldedIndex(db, QStringLiteral("IX_TRANTYPE_MODULE_F"), QStringLiteral("TRANTYPE"), QStringLiteral("MODULE"), false);
    createFoldedIndex(db, QStringLiteral("IX_TRANTYPE_TENDERTYPE_F"), QStringLiteral("TRANTYPE"), QStringLiteral("TENDERTYPE"), false);
    createFoldedIndex(db, QStringLiteral("IX_STOCKLOCATIONS_NAME_F"), QStringLiteral("STOCKLOCATIONS"), QStringLiteral("LOCATIONNAME"), false);
    createFoldedIndex(db, QStringLiteral("IX_TRANCATEGORY_NAME_F"), QStringLiteral("TRANCATEGORY"), QStringLiteral("CATEGORYNAME"), false);
}

// The two creditor journal types were installed in category 11, where no
// supplier total counts them. Each moves to the category that counts it, on a
// database where it still stands as installed (same number, description,
// module and category); a type an administrator has changed is left alone.
void creditorJournalCategories(DbConnection& db)
{
    for (const auto& [type, description, category] :
         {std::tuple{34, "CREDITOR DEBIT JOURNAL", 3}, std::tuple{35, "CREDITOR CREDIT JOURNAL", 4}})
        db.execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = ? WHERE TRANTYPE = ? AND DESCRIPTION = ? AND MODULE = 'CRJOURNAL' "
                                  "AND CATEGORYID = 11"),
                   {category, type, QString::fromLatin1(description)});
}

// The debtor journals, the interest charge and the settlement discount were
// installed in category 11, which no balance of a debtor counts, and the
// journal called a debit was a credit journal (only the sale category makes a
// debit). They move to the two categories of a debtor's adjustments: the
// charges (the debit journal, the interest) and the credits (the credit
// journal, the discount). A type still as installed moves (same number,
// description, module and category); one an administrator has changed stays.
// Rows already stored keep their amounts: a debit journal stored as a credit
// (its amount paid) still lowers the balance it lowered.
void debtorAdjustmentCategories(DbConnection& db)
{
    for (const auto& [id, name] : {std::pair{kDebtorChargeCategory, "Debtor Charge"}, std::pair{kDebtorCreditCategory, "Debtor Credit"}})
        if (!db.exists(QStringLiteral("SELECT 1 FROM TRANCATEGORY WHERE CATEGORYID = ?"), {id}))
            db.execute(QStringLiteral("INSERT INTO TRANCATEGORY (CATEGORYID, CATEGORYNAME) VALUES (?, ?)"), {id, QString::fromLatin1(name)});
    for (const auto& [type, description, module, category] :
         {std::tuple{32, "DEBIT JOURNAL", "JOURNAL", kDebtorChargeCategory}, std::tuple{33, "CREDIT JOURNAL", "JOURNAL", kDebtorCreditCategory},
          std::tuple{37, "INTEREST", "System", kDebtorChargeCategory}, std::tuple{38, "DEBTOR DISCOUNT", "System", kDebtorCreditCategory}})
        db.execute(QStringLiteral("UPDATE TRANTYPE SET CATEGORYID = ? WHERE TRANTYPE = ? AND DESCRIPTION = ? AND MODULE = ? AND CATEGORYID = 11"),
                   {category, type, QString::fromLatin1(description), QString::fromLatin1(module)});
}

// The branch exchange sends the stock locations changed since a day.
void locationsChangedSince(DbConnection& db)
{
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKLOCATIONS_TIMETRANS ON STOCKLOCATIONS (TIMETRANS, LOCATIONID)"));
}

// A database is delivered with stock location 1, as with its other rows: a
// new shop's products need a bin before any window could make one (the
// locations window is on no menu, and a branch gets its locations from the
// central branch's exchange). A database that holds locations already keeps
// them as they are.
void deliveredLocation(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM STOCKLOCATIONS"))) return;
    // Saved by nobody on no day: the exchange sends only locations saved
    // since its upload date, so it never carries the delivered row.
    db.execute(QStringLiteral("INSERT INTO STOCKLOCATIONS (LOCATIONID, LOCATIONNAME, USERID) VALUES (1, ?, 0)"), {Locations::kDeliveredName});
    Counters::raiseTo(db, QStringLiteral("NEXTLOCATIONNO"), 2);
}

// A new database is delivered with the VAT codes a shop sells under: 0
// zero-rated ("EX") and 1 the standard rate ("VT", 15 %, which the shop sets
// to its own in V.A.T Codes), each with the fiscal printer's tax letter. A
// database that holds codes keeps them. A code added later gets its category
// and letter from the database, as V.A.T Codes writes the rate alone: "EX"
// and "C" at 0 %, "VT" and "A" at any other rate; a code that never got them
// is given them the same way now, so no slip prints "NV" for a taxed code.
void deliveredVatCodes(DbConnection& db)
{
    switch (db.engine()) {
    case Engine::SQLite:
        db.ddl(QStringLiteral(
            "CREATE TRIGGER TR_TAXCODES_NEWROW AFTER INSERT ON TAXCODES FOR EACH ROW "
            "WHEN NEW.TAXSTATUS IS NULL OR NEW.FISCALVATCODE IS NULL BEGIN "
            "UPDATE TAXCODES SET TAXSTATUS = COALESCE(TAXSTATUS, CASE WHEN TAXAMOUNT = 0 THEN 'EX' ELSE 'VT' END), "
            "FISCALVATCODE = COALESCE(FISCALVATCODE, CASE WHEN TAXAMOUNT = 0 THEN 'C' ELSE 'A' END) WHERE TAXCODE = NEW.TAXCODE; END"));
        break;
    case Engine::PostgreSQL:
        db.ddl(QStringLiteral(
            "CREATE FUNCTION QM_TAXCODES_NEWROW() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
            "IF NEW.TAXSTATUS IS NULL THEN NEW.TAXSTATUS := CASE WHEN NEW.TAXAMOUNT = 0 THEN 'EX' ELSE 'VT' END; END IF; "
            "IF NEW.FISCALVATCODE IS NULL THEN NEW.FISCALVATCODE := CASE WHEN NEW.TAXAMOUNT = 0 THEN 'C' ELSE 'A' END; END IF; "
            "RETURN NEW; END $body$"));
        db.ddl(QStringLiteral(
            "CREATE TRIGGER TR_TAXCODES_NEWROW BEFORE INSERT ON TAXCODES FOR EACH ROW EXECUTE FUNCTION QM_TAXCODES_NEWROW()"));
        break;
    case Engine::SqlServer:
        db.ddl(QStringLiteral(
            "CREATE TRIGGER TR_TAXCODES_NEWROW ON TAXCODES AFTER INSERT AS BEGIN SET NOCOUNT ON; "
            "UPDATE TAXCODES SET TAXSTATUS = COALESCE(TAXSTATUS, CASE WHEN TAXAMOUNT = 0 THEN 'EX' ELSE 'VT' END), "
            "FISCALVATCODE = COALESCE(FISCALVATCODE, CASE WHEN TAXAMOUNT = 0 THEN 'C' ELSE 'A' END) "
            "WHERE TAXCODE IN (SELECT TAXCODE FROM inserted) AND (TAXSTATUS IS NULL OR FISCALVATCODE IS NULL); END"));
        break;
    }
    db.execute(QStringLiteral("UPDATE TAXCODES SET TAXSTATUS = CASE WHEN TAXAMOUNT = 0 THEN 'EX' ELSE 'VT' END WHERE TAXSTATUS IS NULL"));
    db.execute(
        QStringLiteral("UPDATE TAXCODES SET FISCALVATCODE = CASE WHEN TAXAMOUNT = 0 THEN 'C' ELSE 'A' END WHERE FISCALVATCODE IS NULL"));
    if (db.exists(QStringLiteral("SELECT 1 FROM TAXCODES"))) return;
    // Saved in V.A.T Codes on no day.
    for (const auto& [code, percent, status, letter] : {std::tuple{0, 0, "EX", "C"}, std::tuple{1, 15, "VT", "A"}})
        db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE) VALUES (?, ?, ?, ?)"),
                   {code, Money(percent).toVariant(), QLatin1String(status), QLatin1String(letter)});
}

// A new shop's slips carry the branch's name and address and the date: the
// switch was delivered with no value, which reads as off, and no window sets
// it. A shop that has set it either way keeps its choice.
void slipsCarryTheShop(DbConnection& db)
{
    db.execute(QStringLiteral("UPDATE SETUP SET PRINTBRANCHNAME = 1 WHERE PRINTBRANCHNAME IS NULL"));
}

}  // namespace

SchemaModule schemaModule()
{
    return SchemaModule{QStringLiteral("reference"),
                        {{1, createV1}, {2, createV2}, {3, createV3}, {4, createV4}, {5, foldedIndexes}, {6, creditorJournalCategories}, {7, locationsChangedSince}, {8, deliveredLocation},
                         // The settings row is delivered with no mixture product (0), as
                         // System Setup saves it: the sale screen refuses to open, and System
                         // Setup to save, while the column holds no value. A shop's own code is kept.
                         {9, defaultMixtureProduct},
                         {10, [](DbConnection& db) {
                              deliveredVatCodes(db);
                              slipsCarryTheShop(db);
                          }},
                         {11, debtorAdjustmentCategories},
                         // Which stock locations this branch made itself (the Locations
                         // window's new ones): a branch exchange file that brings another
                         // location under such a number moves this branch's one first.
                         {12, [](DbConnection& db) {
                              if (!db.columnExists(QStringLiteral("STOCKLOCATIONS"), QStringLiteral("MADEHERE")))
                                  db.ddl(QStringLiteral("ALTER TABLE STOCKLOCATIONS ADD COLUMN MADEHERE {BOOL} DEFAULT 0"));
                          }},
                         // The key of each location made here (Counters::newRecordKey): a
                         // branch's file carries its own locations to the central branch
                         // under it. Locations made before this step have none.
                         {13, [](DbConnection& db) {
                              if (!db.columnExists(QStringLiteral("STOCKLOCATIONS"), QStringLiteral("OWNKEY")))
                                  db.ddl(QStringLiteral("ALTER TABLE STOCKLOCATIONS ADD COLUMN OWNKEY VARCHAR(60)"));
                          }},
                         // Where and when each location was last changed (core/changestamp.h):
                         // a line from another branch writes over one only when its change is
                         // the later one. The locations already here carry no stamp.
                         {14, [](DbConnection& db) {
                              if (!db.columnExists(QStringLiteral("STOCKLOCATIONS"), QStringLiteral("CHANGEDAT")))
                                  db.ddl(QStringLiteral("ALTER TABLE STOCKLOCATIONS ADD COLUMN CHANGEDAT {DATETIME}"));
                              if (!db.columnExists(QStringLiteral("STOCKLOCATIONS"), QStringLiteral("CHANGEDBRANCH")))
                                  db.ddl(QStringLiteral("ALTER TABLE STOCKLOCATIONS ADD COLUMN CHANGEDBRANCH SMALLINT"));
                          }}}};
}

}  // namespace qm::reference
