#include "sale/salesscreen.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/printersettings.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "core/settingsrow.h"
#include "documents/invoicepreview.h"
#include "documents/receiptprint.h"
#include "fiscal/fiscaldevice.h"
#include "pharmacy/scriptwrites.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

namespace qm::pos {

namespace {

// The pattern every amount of the totals panel is written back with.
Money round2(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

// TRANTYPE numbers of the account or lay-by documents, by description.
void readDocumentTypes(DbConnection& db, const QString& prefix, QString& sale, QString& payment, QString& ret)
{
    // The type list is a few dozen rows: the descriptions are compared whole below.
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, DESCRIPTION FROM TRANTYPE ORDER BY DESCRIPTION"));
    while (q.next()) {
        const QString d = q.value(1).toString().toUpper();
        const QString type = q.value(0).toString();
        if (d == prefix + QLatin1String(" SALE")) sale = type;
        else if (d == prefix + QLatin1String(" PAYMENT")) payment = type;
        else if (d == prefix + QLatin1String(" RETURN")) ret = type;
    }
}

int16_t wholeColumn16(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return toInt16(v.toString());
}

int32_t wholeColumn32(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return toInt32(v.toString());
}

QString textColumn(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return v.toString();
}

// A number column shown as text: plain digits, as the engines differ in
// how many decimals they hand back.
QString numberText(const QVariant& v)
{
    if (v.isNull()) throw AppError::invalidUseOfNull();
    return fmt::plain(Decimal<4>::fromVariant(v));
}

// The cash customer's loyalty card goes with the customer.
void forgetLoyaltyCard(SaleParty& p)
{
    p.loyaltyClientId = SaleParty().loyaltyClientId;
    p.loyaltyBarcode.clear();
    p.loyaltyPoints.clear();
    p.loyaltyPercent.clear();
}

}  // namespace

SaleServices& saleServices()
{
    static SaleServices s;
    return s;
}

ItemEntryReadings readItemEntryReadings(DbConnection& db)
{
    ItemEntryReadings r;
    r.saveCount = settingsSaveCount();
    const auto row = [&db](const QString& sql, int columns) -> std::optional<QVariantList> {
        const auto found = db.firstRowPrepared(sql);
        if (!found) return std::nullopt;
        QVariantList values;
        for (int i = 0; i < columns; ++i) values << found->value(i);
        return values;
    };
    r.setup = row(QStringLiteral("SELECT ALLOWPRICECHANGEONPOS, DISABLESALEINTONEGATIVE, USEFOREXFACTOR, ROUNDOFFPRICE, "
                                 "HIDEQUANTITY, USELATESTSUPPLIERCOST FROM SETUP"),
                  6);
    r.controls = row(QStringLiteral("SELECT EXCHANGERATE, ROUNDOFFACTOR FROM CONTROLS"), 2);
    try {
        r.tradingPeriod = newestOpenTradingPeriod(db);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
    return r;
}

ItemEntryReadings& itemEntryReadings(DbConnection& db, SaleState& sale)
{
    std::shared_ptr<ItemEntryReadings>& kept = sale.itemEntryReadings;
    if (!kept || kept->saveCount != settingsSaveCount()) kept = std::make_shared<ItemEntryReadings>(readItemEntryReadings(db));
    return *kept;
}

SalesScreen::SalesScreen(QObject* parent) : QObject(parent)
{
    afterSettingsSaved(this, [this] { followTradingDay(); });
}

QString SalesScreen::shown(Money m) { return fmt::money(m); }

QString SalesScreen::configuredPolePort()
{
    QString port = defaultPolePort();
    try {
        readKeyValueFile(Workstation::path(QStringLiteral("Tillno.ini")), [&](const QString& key, const QString& value) {
            if (key == QLatin1String("POLEDISPLAYPORT") && !value.trimmed().isEmpty()) port = value.trimmed();
        });
    } catch (const AppError&) {
        // The opening reports a missing or broken Tillno.ini itself.
    }
    return port;
}

void SalesScreen::open()
{
    SaleState& s = m_state;
    s.itemEntryReadings.reset();
    try {
        DbConnection& c = db();
        // 1. The grid and the total. No payment file of an earlier sale
        // stays behind (a till stopped in the middle of a card payment
        // leaves its request and the terminal's answer).
        if (saleServices().deleteEftFiles) saleServices().deleteEftFiles();
        m_basket.clear();
        s.totals.sum = Money();
        s.hasTenderDiscountCap = false;

        // 2. The tender list.
        s.tenders.clear();
        s.tenderIds.clear();
        s.tenderIndex = -1;
        {
            QSqlQuery q = c.exec(QStringLiteral("SELECT TENDERTYPE, MAXDISCOUNT, TRANTYPE FROM TRANTYPE WHERE %1 ORDER BY %2")
                                     .arg(c.dialect().textEquals(QStringLiteral("MODULE")), tenderListOrder(c.dialect())),
                                 {QStringLiteral("POS")});
            while (q.next()) {
                s.tenders << q.value(0).toString();
                s.tenderIds << q.value(2).toInt();
                if (!q.value(1).isNull() && !Decimal<6>::fromVariant(q.value(1)).isZero()) s.hasTenderDiscountCap = true;
            }
        }

        // 3, 4. Account and lay-by document types.
        readDocumentTypes(c, QStringLiteral("ACCOUNT"), s.tranTypes.accountSale, s.tranTypes.accountPayment, s.tranTypes.accountReturn);
        readDocumentTypes(c, QStringLiteral("LAYBY"), s.tranTypes.laybySale, s.tranTypes.laybyPayment, s.tranTypes.laybyReturn);

        // 5. Switches of the settings row. The branch's own (delivery
        // address, copies, tax invoice, a login for each sale, ...) are read
        // from the branch settings where they are used; the screen still
        // refuses to open on a copy count it cannot read.
        const SettingsRow setup = SettingsRow::setup(c);
        auto keep = [&](const char* name, bool& target) {
            if (setup.exists()) target = setup.yesNo(QLatin1String(name));
        };
        if (setup.exists()) {
            (void)wholeColumn16(setup.value(QStringLiteral("ACCINVCOPIES")));
            (void)setup.count16(QStringLiteral("ACCRECEIPTCOPIES"));
        }
        keep("TILLSLIPCOMPRESSED", s.tillSlipCompressed);
        keep("USEPOLEDISPLAY", s.usePoleDisplay);
        m_pole.setEnabled(s.usePoleDisplay);
        // The branch's switches, read again as the screen opens.
        const BranchSettings& branch = refreshBranchSettings(c);
        keep("PRINTTENDEREDAMOUNT", s.printTenderedAmount);
        if (setup.exists() && branch.tillTextsNull) (void)wholeColumn32(setup.value(QStringLiteral("MIXTUREPRODCODE")));
        s.dispensarySectionId = setup.exists() ? wholeColumn16(setup.value(QStringLiteral("DISPENSARYSECTIONID"))) : 1;
        if (setup.exists()) {
            const QVariant code = setup.value(QStringLiteral("PROFESSIONALCODE"));
            s.scriptsAllowed = code.isNull() || code.toString().toUpper() == QLatin1String("QEL2871");
        }
        s.applyTenderExchangeRates = branch.priceBasedOnTenderExchangeRate;
        s.applyFirstTenderRate = branch.priceBasedOnFirstTenderExchangeRate;
        s.autoFillAmountTendered = branch.autoFillAmountTendered;
        s.blockAccountPayments = branch.blockAccountPayments;
        s.autoPickMedAidAccount = branch.autoPickMedAidAccount;

        // 6.
        s.manualDiscountGiven = false;

        // 7. Values of the control row.
        const SettingsRow controls = SettingsRow::controls(c);
        // The slip's texts are the branch's; a Null one keeps the screen shut.
        if (controls.exists() && branch.tillTextsNull)
            for (const char* column : {"VATREGNO", "TINNO", "TILLSLIPMESSEGE", "TILLSLIPMESSEGETOP"})
                (void)textColumn(controls.value(QLatin1String(column)));
        s.minInvPrintVal = controls.exists() ? numberText(controls.value(QStringLiteral("MININVPRINTVAL"))) : QStringLiteral("0");
        s.accMarkUpPercent = controls.exists() ? numberText(controls.value(QStringLiteral("ACC_MARKUPPERCENT"))) : QStringLiteral("0");
        if (controls.exists()) m_pole.message(branch.tillSlipMessage, true);
        // The settings, rate and trading period every scan uses, kept until
        // the settings are saved again.
        s.itemEntryReadings = std::make_shared<ItemEntryReadings>(readItemEntryReadings(c));
        const QDate today = Clock::today();
        if (controls.exists()) {
            const QVariant last = controls.value(QStringLiteral("LASTAGEINGDAY"));
            if (last.isNull()) throw AppError::invalidUseOfNull();
            const QDate next = last.toDate().addDays(1);
            s.periodStart = next >= today ? next : today;
        } else {
            s.periodStart = today;
        }
        if (controls.exists()) {
            const QVariant max = controls.value(QStringLiteral("MAXDISCOUNT"));
            if (max.isNull()) throw AppError::invalidUseOfNull();
            s.controlsMaxDiscount = max.toDouble();
        } else {
            s.controlsMaxDiscount = 0;
        }

        // 8. Tender row and totals.
        s.tendered = QStringLiteral("0.00");
        if (s.tenders.isEmpty()) throw AppError(380, QStringLiteral("Invalid property value"));
        s.tenderIndex = 0;
        s.tenderedTyped = false;
        s.keepTendered = false;
        s.totals.discount = Money();
        s.totals.discountPercentText = QStringLiteral("0");
        s.totals.discountPercent = Decimal<4>();
        s.totals.netTotal = Money();
        s.authorizedBy = 0;
        forgetAuthorisation();
        disableAccountPayment();

        // 9. The printer file, checked again (a missing one is reported); the
        // session keeps the printers its login read.
        (void)LoadPrinterSettings();

        // 10. Fiscal device keys of Tillno.ini.
        Globals& gl = g();
        gl.RevMaxLoopOnce = false;
        const fiscal::WorkstationDevice device = fiscal::readWorkstationDevice(fiscal::currentSettings());
        gl.RevMaxFilePath = device.settings.folder;
        gl.RevMaxLoopOnce = device.settings.loopOnce;
        if (device.serialNo) s.revMaxSerialNo = *device.serialNo;
    } catch (const AppError& e) {
        showStandardError(e);
    }
    emit changed();
}

void SalesScreen::freshTotals()
{
    TotalsPanel& t = m_state.totals;
    // The last sale's change goes: a sale that works out none of its own (a
    // COD OUT sale, nothing tendered) shows none, not the last customer's.
    t.change = Money();
    t.clearOtherChange();
    t.sum = Money();
    t.discountPercentText = QStringLiteral("0");
    t.discountPercent = Decimal<4>();
    t.discount = Money();
    t.netTotal = Money();
    t.discountShown = false;
    t.sumCaption = TotalsPanel().sumCaption;
}

void SalesScreen::basketTotalChanged()
{
    // A whole-sale discount given as a percent follows the basket: the amount
    // and the net total are worked out again from the new total, so a line
    // deleted or changed after the discount cannot leave a stale amount to be
    // saved with the sale.
    TotalsPanel& t = m_state.totals;
    if (t.discountPercent > Decimal<4>(0) && !t.discount.isZero()) {
        t.discount = discountAmount(t.sum, t.discountPercent);
        t.netTotal = round2(t.sum - t.discount);
    }
}

bool SalesScreen::tradingDayReadyForFirstLine()
{
    if (lineCount() > 0) return true;
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Open) {
        setStatusLine(QString());
        return true;
    }
    // A day that could not be read has said so in its own box; the status
    // line stays as it was, since the day is not known to be closed.
    if (day == TradingDay::Unread) return false;
    if (IsAutomatedDayMethods()) {
        msgBox(QStringLiteral("Your date is now outside the range\r\nPlease follow the procedures that follow to end your "
                              "shift and start a new one"),
               QStringLiteral("Sales Error"), MsgIcon::Information);
    } else {
        // The box's words stand; the status line, shown with it, says what
        // to do, and stays until a day is open.
        setStatusLine(kTradingDayClosed);
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), QStringLiteral("Sales Error"),
               MsgIcon::Warning);
    }
    return false;
}

void SalesScreen::followTradingDay()
{
    switch (IsTradingDayOpen()) {
    case TradingDay::Open:
        if (m_state.statusLine == kTradingDayClosed) setStatusLine(QString());
        return;
    case TradingDay::Closed:
        if (!IsAutomatedDayMethods()) setStatusLine(kTradingDayClosed);
        return;
    case TradingDay::Unread:
        return;
    }
}

void SalesScreen::setStatusLine(const QString& text)
{
    if (m_state.statusLine == text) return;
    m_state.statusLine = text;
    emit statusLineChanged();
}

SalesScreen::AddResult SalesScreen::addLine(const SaleLine& line)
{
    if (lineCount() >= MaxLines) {
        msgBox(QStringLiteral("You have reached Max items per transaction"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return AddResult::LimitReached;
    }
    // A bad pack size or a total beyond what the amounts hold or the screen
    // shows stops here, before anything changed, so the grid's rows and the
    // line count stay equal.
    const Money exact = line.exactTotal();
    const Money sum = round2((lineCount() == 0 ? Money() : m_state.totals.sum) + exact);
    const QString poleText = PoleDisplay::totalText(sum);
    if (lineCount() == 0) freshTotals();
    TotalsPanel& t = m_state.totals;
    t.sumShown = true;
    t.changeShown = false;
    m_basket.append(line);
    t.sum = sum;
    basketTotalChanged();
    m_pole.message(poleText, false);
    m_state.code.clear();
    m_state.entryPrice = QStringLiteral("0.00");
    m_state.entryQuantity = QStringLiteral("0");
    m_state.entryTotal = QStringLiteral("0.00");
    m_state.entryDescription.clear();
    // The last sale's fiscal status goes with its first new line; its numbers stay.
    m_state.revmax.clear();
    m_state.revmaxShown = false;
    emit changed();
    return AddResult::Added;
}

SalesScreen::DeleteResult SalesScreen::deleteLine(int row)
{
    if (row < 0 || row >= lineCount()) return DeleteResult::NoLine;
    const SaleLine& l = m_basket.line(row);
    if (l.isScriptLine()) {
        if (IsDetailedScriptSale()) {
            msgBox(QStringLiteral("Detailed script lines cannot be deleted"), QStringLiteral("Sales Error"), MsgIcon::Warning);
            return DeleteResult::DetailedScriptRefused;
        }
        // The line's own claim goes; another till's claim on the script stays.
        if (saleServices().releaseScriptClaim) {
            try {
                saleServices().releaseScriptClaim(db(), l.scriptNo, l.shortfall.value_or(false));
            } catch (const AppError& e) {
                showStandardErrorTwoBlanks(e);
            }
        }
    }
    TotalsPanel& t = m_state.totals;
    t.sum = round2(t.sum - l.shownTotal());
    m_basket.remove(row);
    if (m_state.party.hasAccountOrLayby() && lineCount() == 0) m_state.tenderedEnabled = true;
    if (lineCount() == 0) {
        m_state.priceChanged = false;
        m_state.returnOnly = false;
        if (m_state.party.hasAccountOrLayby()) {
            m_state.accAmountPaidEnabled = true;
            m_state.accAmountPaid = QStringLiteral("0.00");
        }
    }
    basketTotalChanged();
    emit changed();
    return DeleteResult::Deleted;
}

SalesScreen::QuantityCheck SalesScreen::checkQuantityChange(int row)
{
    if (row < 0 || row >= lineCount()) return QuantityCheck::NoLine;
    const QString ret = m_state.returnTransId.trimmed();
    if (isNumeric(ret) && !Decimal<6>::parse(ret)->isZero()) {
        msgBox(QStringLiteral("Return quantities can not be changed from this platform"), QStringLiteral("Sales Return Eror"),
               MsgIcon::Warning);
        return QuantityCheck::ReturnLoaded;
    }
    if (m_basket.line(row).isScriptLine()) {
        msgBox(QStringLiteral("You cannot change quantities of prescription items"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return QuantityCheck::ScriptLine;
    }
    return QuantityCheck::Allowed;
}

bool SalesScreen::changeQuantity(int row, Quantity quantity)
{
    if (row < 0 || row >= lineCount()) return false;
    const SaleLine& l = m_basket.line(row);
    if (quantity == l.quantity || quantity <= Quantity(0)) return false;
    SaleLine repriced = l;
    repriced.quantity = quantity;
    const Money newTotal = repriced.exactTotal();  // checked before anything changes
    TotalsPanel& t = m_state.totals;
    t.sum = round2(t.sum - l.shownTotal());
    m_basket.setQuantity(row, quantity);
    t.sum = round2(newTotal + t.sum);
    basketTotalChanged();
    emit changed();
    return true;
}

std::optional<Authorisation> SalesScreen::authoriseDiscount()
{
    if (!branchSettings(db()).seekAuthorisation) {
        // No supervisor asked for: the operator gives the discount himself
        // (and stands as the session's last authoriser).
        const SessionUser& user = session().user;
        nameAuthoriser(user.id, user.groupId);
        return Authorisation{user.id, user.groupId, false, false, Clock::now(), false};
    }
    // The dialog, and with AuthoriseElsewhere someone other than the operator.
    return authorise(Gate::Authorisation);
}

void SalesScreen::setDiscount(const DiscountVerdict& v)
{
    TotalsPanel& t = m_state.totals;
    if (v.kind == DiscountVerdict::Apply) {
        t.discountPercentText = v.typed;
        t.discountPercent = v.percent;
        t.discount = discountAmount(t.sum, v.percent);
    } else if (v.kind == DiscountVerdict::Remove) {
        t.discount = Money();
        t.discountPercent = Decimal<4>();
        t.discountPercentText = QStringLiteral("0");
    }
    emit changed();
}

void SalesScreen::applyDiscountTotals()
{
    TotalsPanel& t = m_state.totals;
    // A payment into the chosen account or lay-by (no lines) is what the
    // screen takes now: its amount is the total to pay, in place of the last
    // sale's total, change or refund; the pole and an electronic request
    // then go by it too.
    if (const std::optional<Money> paid = accountPaymentAmount()) {
        t.sum = *paid;
        t.change = Money();
        t.clearOtherChange();
        t.changeShown = false;
        t.sumShown = true;
        t.sumCaption = TotalsPanel().sumCaption;
    }
    t.netTotal = round2(t.sum - t.discount);
    m_pole.message(poleDueText(), false);
    t.discountShown = t.discount > Money(0);
    emit changed();
}

void SalesScreen::showPaymentDue()
{
    if (accountPaymentAmount()) applyDiscountTotals();
}

Money SalesScreen::amountPaidToAccount() const { return Money::parse(m_state.accAmountPaid.trimmed()).value_or(Money()); }

std::optional<Money> SalesScreen::accountPaymentAmount() const
{
    if (lineCount() > 0 || !m_state.party.hasAccountOrLayby()) return std::nullopt;
    return amountPaidToAccount();
}

QString SalesScreen::poleDueText() const
{
    const SaleState& s = m_state;
    const Money net = s.totals.netTotal;
    if (s.party.hasAccountOrLayby()) {
        // What is paid into the account now; a sale put on the account with
        // nothing paid now takes no money: the customer is shown what it
        // comes to.
        const Money paid = amountPaidToAccount();
        if (lineCount() > 0 && paid.isZero()) return PoleDisplay::totalText(net);
        return PoleDisplay::payText(shown(paid));
    }
    // An empty screen (a sale voided, or the last one saved with its total
    // left on view) has nothing to pay.
    if (lineCount() == 0) return PoleDisplay::payText(shown(Money()));
    // Sent out to be paid on delivery: no money now either.
    if (isCodOutTender(s.tenders.value(s.tenderIndex))) return PoleDisplay::totalText(net);
    return PoleDisplay::payText(shown(net));
}

void SalesScreen::showChange()
{
    TotalsPanel& t = m_state.totals;
    t.changeShown = true;
    // The customer reads what is handed back: in a tender at a rate other
    // than 1, that tender's money, as a refund in it is said.
    if (const std::optional<InTender>& back = t.otherChangeInTender)
        m_pole.message(PoleDisplay::inTenderText(back->tender, back->amount), false);
    else
        m_pole.message(PoleDisplay::changeText(t.change), false);
    t.sumShown = false;
    emit changed();
}

Money SalesScreen::tendersBaseTotal() const
{
    Money total;
    for (const SplitTender& st : m_state.splitTenders) {
        if (st.rate.isZero()) {
            showStandardErrorTwoBlanks(AppError::divisionByZero());
            return Money();
        }
        total += st.amount.div(st.rate).rounded(2, Rounding::HalfAwayFromZero);
    }
    return total;
}

bool SalesScreen::isForexTender() const
{
    try {
        // The tender chosen in the list, by its id.
        const int i = m_state.tenderIndex;
        if (i < 0 || i >= m_state.tenderIds.size()) return false;
        const auto row = db().firstRow(QStringLiteral("SELECT ISFOREX FROM TRANTYPE WHERE TRANTYPE = ?"), {m_state.tenderIds.at(i)});
        return row && yesNo(row->value(0));
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return false;
    }
}

void SalesScreen::disableAccountPayment()
{
    m_state.accAmountPaidEnabled = false;
    m_state.accAmountPaid = QStringLiteral("0.00");
}

void SalesScreen::hideLoyaltyClaim()
{
    m_state.loyaltyClaimShown = false;
    m_state.loyaltyPointsClaimed.clear();
    m_state.loyaltyClaimCustomerId = 0;
    m_state.loyaltyClaimClientId.clear();
}

void SalesScreen::selectFirstTender() { m_state.tenderIndex = m_state.tenders.isEmpty() ? -1 : 0; }

void SalesScreen::clearCurrentScriptSales()
{
    try {
        pharmacy::releaseOperatorClaims(db(), session().user.id);
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
}

void SalesScreen::clsScreen()
{
    SaleState& s = m_state;
    try {
        s.isMedAidSale = false;
        s.tendered = QStringLiteral("0.00");
        disableAccountPayment();
        s.cheque = {};
        SaleParty& p = s.party;
        p.toSpend.clear();
        p.toSpendCaption.clear();
        p.accountNo.clear();
        p.accountId = 0;
        p.glDebtorAccountId = 0;
        // No customer on the screen: the next sale takes one (a return of a
        // customer's sale kept the button shut while it was on the screen).
        p.customerId = 0;
        p.customerButtonEnabled = true;
        forgetLoyaltyCard(p);
        p.laybyAccountId.clear();
        p.salesRepId = 0;
        s.quoteId = 0;
        p.debtorName.clear();
        p.customerPhoneNo.clear();
        p.vatRegNo.clear();
        p.tinNo.clear();
        p.debtorAddress.clear();
        p.corporateMember.clear();
        s.forexRated = false;
        m_basket.clear();
        s.accAmountPaidEnabled = false;
        s.tenderListEnabled = true;
        selectFirstTender();
        s.totals.discountPercentText = QStringLiteral("0");
        s.totals.discountPercent = Decimal<4>();
        s.totals.discount = Money();
        s.tenderRef.clear();
        s.totals.discountShown = false;
        s.totals.sumCaption = TotalsPanel().sumCaption;
        s.manualDiscountGiven = false;
        // Whoever authorised this sale's discount authorised nothing of the next.
        s.authorizedBy = 0;
        s.priceChanged = false;
        s.returnOnly = false;
        s.authorizeTenderType = false;
        s.ecoCashTenderId.clear();
        s.ecoCashResponse.clear();
        s.ecoCashRequest.clear();
        s.eftTenderId.clear();
        s.eftResponse.clear();
        s.eftRequest.clear();
        clearCurrentScriptSales();
        hideLoyaltyClaim();
        if (saleServices().deleteEftFiles) saleServices().deleteEftFiles();
        s.scriptFrameShown = false;
        s.accountFrameShown = false;
    } catch (const AppError& e) {
        showStandardError(e);
    }
    emit cleared();
    emit changed();
}

void SalesScreen::resetTotalsPanel()
{
    SaleState& s = m_state;
    try {
        TotalsPanel& t = s.totals;
        t.change = Money();
        t.changeShown = false;
        t.clearOtherChange();
        t.sumShown = true;
        t.sumCaption = TotalsPanel().sumCaption;
        t.discountShown = false;
        t.sum = Money();
        m_state.tenderedTyped = false;
        t.discount = Money();
        t.discountPercentText = QStringLiteral("0");
        t.discountPercent = Decimal<4>();
        t.netTotal = Money();
        s.scriptFrameShown = false;
        s.accountFrameShown = false;
        s.revmaxShown = false;
        s.revmax.clear();
        s.fiscalDay.clear();
        s.zimraInvoiceNo.clear();
        s.zimraReceiptNo.clear();
        clearCurrentScriptSales();
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
    }
    emit changed();
}

void SalesScreen::voidSale()
{
    SaleState& s = m_state;
    try {
        s.isMedAidSale = false;
        s.code.clear();
        s.returnTransId = QStringLiteral("0");
        s.returnReason.clear();
        s.entryPrice = QStringLiteral("0.00");
        s.entryQuantity = QStringLiteral("0");
        s.entryTotal = QStringLiteral("0.00");
        s.tendered = QStringLiteral("0.00");
        s.quoteId = 0;
        s.loyaltyPointsClaimed.clear();
        hideLoyaltyClaim();
        if (saleServices().deleteEftFiles) saleServices().deleteEftFiles();
        s.ecoCashTenderId.clear();
        s.ecoCashResponse.clear();
        s.ecoCashRequest.clear();
        s.eftRequest.clear();
        s.eftTenderId.clear();
        s.eftResponse.clear();
        SaleParty& p = s.party;
        s.reprintTenderId = 0;
        p.accountNo.clear();
        p.accountId = 0;
        p.laybyAccountId.clear();
        p.glDebtorAccountId = 0;
        s.accAmountPaid.clear();
        p.customerId = 0;
        forgetLoyaltyCard(p);
        p.customerButtonEnabled = true;
        p.salesRepId = 0;
        p.currentBalance = QStringLiteral("0");
        s.totals.sum = Money();
        s.totals.clearOtherChange();
        p.debtorName.clear();
        p.debtorAddress.clear();
        p.customerPhoneNo.clear();
        p.vatRegNo.clear();
        p.tinNo.clear();
        p.toSpend.clear();
        p.toSpendCaption.clear();
        s.tenderPrintCopies = 0;
        s.splitTenders.clear();
        s.cheque = {};
        m_basket.clear();
        s.totals.changeShown = false;
        s.totals.change = Money();
        s.totals.discount = Money();
        s.totals.discountPercentText = QStringLiteral("0");
        s.totals.discountPercent = Decimal<4>();
        s.totals.netTotal = Money();
        s.priceChanged = false;
        s.returnOnly = false;
        resetTotalsPanel();
        s.tenderTranType = 8;
        s.entryDescription.clear();
        s.authorizedBy = 0;
        forgetAuthorisation();
        s.forexRated = false;
        selectFirstTender();
        s.keepTendered = false;
        hideLoyaltyClaim();
        if (saleServices().selectTenderType) {
            saleServices().selectTenderType();
        } else {
            // Without the tender choice the empty tender grid still empties
            // the tender reference.
            s.splitTenders.clear();
            s.tenderRef.clear();
        }
        s.manualDiscountGiven = false;
    } catch (const AppError& e) {
        showStandardError(e);
    }
    emit cleared();
    emit changed();
}

PricePreview SalesScreen::pricePreview() const
{
    PricePreview p;
    DbConnection& c = db();
    QSqlQuery q = c.exec(QStringLiteral("SELECT TENDERTYPE, TENDEREXCHANGE, TRANTYPE FROM TRANTYPE WHERE %1 ORDER BY %2")
                             .arg(c.dialect().textEquals(QStringLiteral("MODULE")), tenderListOrder(c.dialect())),
                         {QStringLiteral("POS")});
    bool first = true;
    while (q.next()) {
        if (first) {
            if (q.value(1).isNull()) throw AppError::invalidUseOfNull();
            p.rate = Rate::fromVariant(q.value(1));
            first = false;
        }
        p.tenders << q.value(0).toString();
        p.tenderIds << q.value(2).toInt();
    }
    p.rows.reserve(lineCount());
    for (int i = 0; i < lineCount(); ++i) {
        const SaleLine& l = m_basket.line(i);
        PreviewRow r;
        r.description = BasketModel::cellText(l, ColDescription);
        r.packSize = BasketModel::cellText(l, ColPackSize);
        r.quantity = BasketModel::cellText(l, ColQuantity);
        r.price = BasketModel::cellText(l, ColPrice);
        r.lineTotal = BasketModel::cellText(l, ColLineTotal);
        r.converted = l.shownTotal().mul(p.rate).rounded(2, Rounding::HalfAwayFromZero);
        p.total += r.converted;
        p.rows << r;
    }
    return p;
}

std::optional<PricePreview> SalesScreen::pricePreviewOrBox() const
{
    try {
        return pricePreview();
    } catch (const AppError& e) {
        showStandardErrorTwoBlanks(e);
        return std::nullopt;
    }
}

bool SalesScreen::requestPOSLogin()
{
    if (saleServices().requestPOSLogin) return saleServices().requestPOSLogin();
    if (!branchSettings(db()).getUserForEachPosTrans) return true;
    return openModal(kPosLoginWindow).has_value();
}

bool SalesScreen::codKey()
{
    if (!requestPOSLogin()) return false;
    showWindow(kCashOnDelivery, WindowMode::Modal);
    return true;
}

std::optional<qint64> SalesScreen::lastTransNoOfOperator() const
{
    DbConnection& c = db();
    // Of this branch's own documents: at the central branch the rows a
    // branch's file brought carry the operator who took the file in.
    const Dialect::Condition own = ownBranchRows();
    const QVariant v = c.scalar(
        c.dialect().limit(QStringLiteral("SELECT TRANSNO FROM TRANSACTIONS WHERE USERID = ? AND ") + own.sql + QStringLiteral(" ORDER BY TRANSNO DESC"),
                          1),
        QVariantList{session().user.id} + own.binds);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

bool SalesScreen::reprintKey()
{
    if (!requestPOSLogin()) return false;
    bool browse = session().printers.is80Columns;
    if (!browse)
        browse = !askYesNo(QStringLiteral("Print Last Invoice"), QStringLiteral("Sales"), MsgIcon::Question);
    if (browse) {
        if (passGate(Gate::PlainAuthorisation)) showWindow(documents::kInvoicePreview, WindowMode::Modal);
        return true;
    }
    if (!branchSettings(db()).printTaxInvoice) return true;
    if (!passGate(Gate::PlainAuthorisation)) return true;
    if (branchSettings(db()).isFiscalPrinter) {
        if (const auto no = lastTransNoOfOperator()) {
            if (saleServices().printFiscalTransactionSlip) saleServices().printFiscalTransactionSlip(*no, m_state.tenderExchangeRate);
        }
    } else {
        // Every other printer gets the last slip again, under its copy banner.
        documents::Re_PrintSalesINV();
    }
    // A sale in progress stays as it is: the totals are only put back when
    // the basket is empty, so the line count always matches the grid.
    if (lineCount() == 0) {
        resetTotalsPanel();
    }
    return true;
}

bool SalesScreen::shortfallKey()
{
    if (!m_state.scriptsAllowed) return false;
    if (m_state.isMedAidSale) {
        msgBox(QStringLiteral("You already have sold Medical Aid Scripts.\r\nYou cannot process patient shortfall sales"),
               QStringLiteral("Med Aid Sales Error"), MsgIcon::Warning);
        m_state.scriptFrameShown = false;
        emit changed();
        return false;
    }
    m_state.scriptFrameShown = false;
    emit changed();
    return true;
}

bool SalesScreen::medAidKey()
{
    if (lineCount() <= 0 || m_state.isMedAidSale) {
        if (!m_state.scriptsAllowed) return false;
        m_state.scriptFrameShown = false;
        emit changed();
        return true;
    }
    msgBox(QStringLiteral("You already have items to sell.\r\nYou cannot process medical aid sales"),
           QStringLiteral("Med Aid Sales Error"), MsgIcon::Warning);
    m_state.scriptFrameShown = false;
    emit changed();
    return false;
}

void SalesScreen::resetRxKey()
{
    if (lineCount() <= 0) {
        if (saleServices().resetScriptsInSale) saleServices().resetScriptsInSale(0);
    } else {
        msgBox(QStringLiteral("This function can only be used when there are no lines on the sales window"),
               QStringLiteral("Reset Rx Error"), MsgIcon::Warning);
    }
    m_state.scriptFrameShown = false;
    emit changed();
}

}  // namespace qm::pos
