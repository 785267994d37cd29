/*
 * Turns the SETUP and CONTROLS rows into one typed BranchSettings and keeps a single copy for the
 * process. A reading starts from the defaults, takes in the columns, lays the adjustments over
 * them, and marks the result with the save count and the session it belongs to. branchSettings
 * compares those marks with the present ones and reads again when either moved;
 * refreshBranchSettings reads without asking. The kept copy and the adjustments are static and
 * shared by the callers, with no lock here.
 */
#include "core/branchsettings.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <optional>
#include <vector>

namespace qm {

namespace {
// Empty until the first reading and after a reset. Callers get references into this one object, so
// a later reading writes over what they hold and a reset ends it: copy a value that must outlast
// the next call.
std::optional<BranchSettings>& keptBranchSettings()
{
    static std::optional<BranchSettings> kept;
    return kept;
}

std::vector<std::function<void(BranchSettings&)>>& adjustments()
{
    static std::vector<std::function<void(BranchSettings&)>> a;
    return a;
}

quint64 branchSettingsSession() { return sessionOrNobody().number; }
}  // namespace

BranchSettings readBranchSettings(DbConnection& db)
{
    BranchSettings b;
    // Both marks are taken before the rows are read: a save counted during the reading leaves the
    // older number here, and the next branchSettings reads again.
    b.saveCount = settingsSaveCount();
    b.session = branchSettingsSession();
    // A database whose settings tables are not made (the reference tables
    // left out of its schema) reads as one without their rows.
    const bool setupTable = db.tableExists(QStringLiteral("SETUP"));
    const bool controlsTable = db.tableExists(QStringLiteral("CONTROLS"));
    const SettingsRow setup = !setupTable ? SettingsRow::none() : SettingsRow::setup(
        db, {QStringLiteral("CURRENTPOSSTOCKTAKEID"), QStringLiteral("PRINTBRANCHNAME"), QStringLiteral("PRICEBASEDONTENDEREXCHANGERATE"),
             QStringLiteral("PRICEBASEDONFIRSTTENDEREXCHANGERATE"), QStringLiteral("AUTOFILLAMOUNTTENDERED"),
             QStringLiteral("CentralizedLoyalty"), QStringLiteral("TillsOnline"), QStringLiteral("MicroSaleLocked"),
             QStringLiteral("BlockAccountPayments"), QStringLiteral("AutoPickMedAidAccount"), QStringLiteral("PRINTTILLSLIPMESSAGE"),
             QStringLiteral("MIXTUREPRODCODE"), QStringLiteral("USEFOREXFACTOR"), QStringLiteral("ROUNDOFFPRICE"),
             QStringLiteral("SEEKAUTHORIZATION"), QStringLiteral("AUTHORIZEDSTELSEWHERE"), QStringLiteral("AUTHORIZEDBYTWO"),
             QStringLiteral("SEARCHBYBARCODE"), QStringLiteral("ISFISCALPRINTER"), QStringLiteral("PASSWORDEXPIRYDAYS"),
             QStringLiteral("GETDELIVERYADD"), QStringLiteral("ACCINVCOPIES"), QStringLiteral("ACCRECEIPTCOPIES"),
             QStringLiteral("PRINTTAXINVOICE"), QStringLiteral("GETUSERFOREACHPOSTRANS")});
    b.setupRow = setup.exists();
    // The second argument stands in when there is no row and repeats the field's default in the
    // header; change both together.
    b.seekAuthorisation = setup.yesNo(QStringLiteral("SEEKAUTHORIZATION"), true);
    b.authoriseElsewhere = setup.yesNo(QStringLiteral("AUTHORIZEDSTELSEWHERE"), true);
    b.authorisedByTwo = setup.yesNo(QStringLiteral("AUTHORIZEDBYTWO"), false);
    b.searchByBarcode = setup.yesNo(QStringLiteral("SEARCHBYBARCODE"), false);
    b.isFiscalPrinter = setup.yesNo(QStringLiteral("ISFISCALPRINTER"), false);
    b.passwordExpiryDays = setup.integer(QStringLiteral("PASSWORDEXPIRYDAYS"), 0);
    b.getDeliveryAddress = setup.yesNo(QStringLiteral("GETDELIVERYADD"), false);
    b.accInvCopies = setup.integer(QStringLiteral("ACCINVCOPIES"), 0);
    b.accReceiptCopies = setup.integer(QStringLiteral("ACCRECEIPTCOPIES"), 0);
    b.printTaxInvoice = setup.yesNo(QStringLiteral("PRINTTAXINVOICE"), false);
    b.getUserForEachPosTrans = setup.yesNo(QStringLiteral("GETUSERFOREACHPOSTRANS"), false);
    // Asked for only with a row: notNull throws on a Null, while a missing row just leaves 0, no
    // stock-take.
    if (b.setupRow) b.posStocktakeId = toInt32(setup.notNull(QStringLiteral("CURRENTPOSSTOCKTAKEID")).toString());
    b.printBranchName = setup.yesNo(QStringLiteral("PRINTBRANCHNAME"), false);
    b.priceBasedOnTenderExchangeRate = setup.yesNo(QStringLiteral("PRICEBASEDONTENDEREXCHANGERATE"), false);
    b.priceBasedOnFirstTenderExchangeRate = setup.yesNo(QStringLiteral("PRICEBASEDONFIRSTTENDEREXCHANGERATE"), false);
    b.autoFillAmountTendered = setup.yesNo(QStringLiteral("AUTOFILLAMOUNTTENDERED"), false);
    b.centralizedLoyalty = setup.yesNo(QStringLiteral("CentralizedLoyalty"), false);
    b.tillsOnline = setup.yesNo(QStringLiteral("TillsOnline"), false);
    b.microSaleLocked = setup.yesNo(QStringLiteral("MicroSaleLocked"), true);
    b.blockAccountPayments = setup.yesNo(QStringLiteral("BlockAccountPayments"), false);
    b.autoPickMedAidAccount = setup.yesNo(QStringLiteral("AutoPickMedAidAccount"), false);
    b.printTillSlipMessage = setup.yesNo(QStringLiteral("PRINTTILLSLIPMESSAGE"), false);
    // A Null is noted rather than thrown, so that other readers still get their settings; the
    // product code stays 0.
    if (b.setupRow) {
        const QVariant mixture = setup.value(QStringLiteral("MIXTUREPRODCODE"));
        if (mixture.isNull()) b.tillTextsNull = true;
        else b.mixtureProdCode = toInt32(mixture.toString());
    }
    b.useForexFactor = setup.yesNo(QStringLiteral("USEFOREXFACTOR"), false);
    b.roundOffPrice = setup.yesNo(QStringLiteral("ROUNDOFFPRICE"), false);

    const SettingsRow controls = !controlsTable ? SettingsRow::none() : SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE"), QStringLiteral("VATREGNO"), QStringLiteral("TINNO"),
                                                                 QStringLiteral("TILLSLIPMESSEGE"), QStringLiteral("TILLSLIPMESSEGETOP"),
                                                                 QStringLiteral("ROUNDOFFACTOR")});
    b.controlsRow = controls.exists();
    const QVariant rate = controls.value(QStringLiteral("EXCHANGERATE"), 1);
    // What is not above 0 becomes 1, a Null included: 0 and -2 give 1, 0.5 stays 0.5.
    const Rate r = rate.isNull() ? Rate() : Rate::fromVariant(rate);
    b.exchangeRate = r > Rate(0) ? r : Rate(1);
    const auto text = [&](const char* column, QString& target) {
        const QVariant v = controls.value(QLatin1String(column));
        if (!b.controlsRow) return;
        if (v.isNull()) b.tillTextsNull = true;
        else target = v.toString();
    };
    text("VATREGNO", b.vatRegNo);
    text("TINNO", b.tinNo);
    text("TILLSLIPMESSEGE", b.tillSlipMessage);
    text("TILLSLIPMESSEGETOP", b.tillSlipMessageTop);
    if (b.controlsRow) {
        const QVariant step = controls.value(QStringLiteral("ROUNDOFFACTOR"));
        b.roundOffFactor = step.isNull() ? Money() : Money::fromVariant(step);
    }
    // Last, so that a change wins over what the database gave; of two that set the same field, the
    // one added later holds.
    for (const auto& change : adjustments()) change(b);
    return b;
}

const BranchSettings& branchSettings(DbConnection& db)
{
    std::optional<BranchSettings>& kept = keptBranchSettings();
    // With a copy marked save 3, session 2, a save that makes the count 4 forces a reading. When
    // that throws, the old copy stays but is still stale, so the next call tries again.
    if (!kept || kept->saveCount != settingsSaveCount() || kept->session != branchSettingsSession()) kept = readBranchSettings(db);
    return *kept;
}

const BranchSettings& refreshBranchSettings(DbConnection& db)
{
    std::optional<BranchSettings>& kept = keptBranchSettings();
    // Assigned after the reading has succeeded: if it throws, the earlier copy remains, and
    // branchSettings goes on giving it while its marks still match.
    kept = readBranchSettings(db);
    return *kept;
}

void forgetBranchSettings() { keptBranchSettings().reset(); }

void adjustBranchSettings(std::function<void(BranchSettings&)> change)
{
    if (change) adjustments().push_back(std::move(change));
    else adjustments().clear();
    // A copy already kept was made with the former changes, so it is dropped after adding and
    // after clearing alike.
    keptBranchSettings().reset();
}

}  // namespace qm
