#include "sale/itemdetail.h"

#include "catalogue/lookups.h"
#include "catalogue/stockledger.h"
#include "core/pickedrecord.h"
#include "core/figures.h"
#include "core/branchsettings.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "sale/itementry.h"
#include "sale/quantityrule.h"
#include "sale/salesscreen.h"
#include "stock/stocktables.h"

#include <QSqlRecord>

namespace qm::pos {

namespace {

void createItemEntryV1(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE PRICEOVERRIDES (OVERIDEID {IDENTITY}, PRODUCTCODE INTEGER, PACKSIZE {QTY}, SELLINGPRICE {MONEY}, "
        "CHANGEDTO {MONEY}, AUTHORIZEDBY SMALLINT, USERID SMALLINT, TIMETRANS {DATETIME})"));
    // The price history each stored change adds to is the stock folder's.
}

Money roundDetail2(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

// A box's number: blanks around it and digit grouping allowed.
template <class D>
std::optional<D> boxNumber(const QString& text)
{
    if (!isNumericEntry(text)) return std::nullopt;
    return D::parse(text.trimmed());
}

QVariant notNull(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) throw AppError::invalidUseOfNull();
    return v;
}

QString textOrEmpty(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return fmt::date(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime) return fmt::date(v.toDateTime().date());
    return v.toString();
}

// price x 100 / (vat + 100), with all the decimals money keeps.
Money withoutVat(Money price, Money vat)
{
    const Money divisor = vat + Money(100);
    if (divisor.isZero()) throw AppError::divisionByZero();
    return price.mul(Money(100)).div(divisor);
}

// The line total of the boxes: price x (quantity / pack size).
std::optional<Money> boxTotal(const ItemDetailBoxes& b)
{
    const auto price = boxNumber<Money>(b.price);
    const auto qty = boxNumber<Quantity>(b.qty);
    const auto pack = boxNumber<Quantity>(b.packSize);
    if (!price || !qty || !pack) return std::nullopt;
    if (pack->isZero()) throw AppError::divisionByZero();
    return Money::fromUnits(detail::divRound(__int128(price->units()) * qty->units(), pack->units(), Rounding::HalfEven));
}

struct VatAndMarkup {
    Money vat, markup;
};

std::optional<VatAndMarkup> vatAndMarkup(DbConnection& db, int code)
{
    const auto row = db.firstRowPrepared(QStringLiteral("SELECT T.TAXAMOUNT, P.MARKUP FROM PRODUCTS P INNER JOIN TAXCODES T "
                                                        "ON T.TAXCODE = P.TAXCODE WHERE P.PRODUCTCODE = ?"),
                                         {code});
    if (!row) return std::nullopt;
    return VatAndMarkup{Money::fromVariant(notNull(row->value(0))), Money::fromVariant(notNull(row->value(1)))};
}

}  // namespace

SchemaModule itemEntrySchemaModule()
{
    // Step 3 brings an existing branch server's scan function up to its present text.
    return SchemaModule{QStringLiteral("itementry"), {{1, createItemEntryV1}, {2, createScanFunction}, {3, createScanFunction}}};
}

DerivedPrice derivePrice(const PriceInputs& in)
{
    DerivedPrice out;
    out.roundOffFactor = in.roundOffFactor;
    Money base = in.sellingPrice;
    if (in.useForexFactor && in.costInForex > Money()) {
        // cost in forex x rate x (markup + 100) / 100 x (VAT + 100) / 100,
        // then up to the rounding step.
        Rate r = in.costInForex.convert<10>();
        r = r.mul(in.exchangeRate);
        r = r.mul((in.markup + Money(100)).convert<10>()) / 100;
        r = r.mul((in.vat + Money(100)).convert<10>()) / 100;
        base = RoundUpToStep(r.convert<4>(Rounding::HalfEven), out.roundOffFactor);
    }
    const Money factor = in.accountMarkup > Money() ? in.accountMarkup + Money(100) : Money(100);
    out.price = base.mul(factor) / 100;
    // The reference price is the price as the price box shows it, so an
    // untouched price never counts as a changed one.
    out.lineSellingPrice = roundDetail2(out.price);
    out.linePriceB4Tax = withoutVat(out.price, in.vat);
    if (in.promotionPrice > Money()) {
        out.price = in.promotionPrice;
        out.lineSellingPrice = in.promotionPrice;
    }
    return out;
}

std::optional<int> scanIntoSale(DbConnection& db, SalesScreen& screen, const QString& entry)
{
    SaleState& sale = screen.state();
    sale.scannedItem.reset();
    const ItemEntryReadings& read = itemEntryReadings(db, sale);
    auto item = scanItem(db, entry, LookupScope{sale.dispensarySectionId, branchSettings(db).posStocktakeId}, read.promotionsToday(),
                         Clock::today());
    if (!item) return std::nullopt;
    const int code = item->productCode;
    sale.scannedItem = std::make_shared<ScannedItem>(std::move(*item));
    return code;
}

void ItemDetail::load(DbConnection& db, qint32 productCode, std::optional<Quantity> packSize)
{
    const QString code = QString::number(productCode);
    loadProduct(db, code, productCode, code, packSize);
}

void ItemDetail::load(DbConnection& db, const QString& productCode, const QString& packSize)
{
    const std::optional<Quantity> pack = isNumericEntry(packSize) ? Quantity::parse(packSize.trimmed()) : std::nullopt;
    loadProduct(db, productCode, std::nullopt, productCode.trimmed(), pack);
}

void ItemDetail::loadProduct(DbConnection& db, const QString& shownCode, std::optional<qint32> typedCode, const QString& barcode,
                             std::optional<Quantity> pack)
{
    m_boxes = ItemDetailBoxes{};
    m_lineSellingPrice = m_linePriceB4Tax = m_lineCost = Money();
    m_taxRow = m_markupNull = false;
    m_batchExpiry = QDate();
    m_vat = m_markup = Money();
    // The line a scan found for this product waits here; any load takes it.
    const std::shared_ptr<ScannedItem> scanned = std::move(m_screen.state().scannedItem);
    m_screen.state().scannedItem.reset();

    // 1. Settings, as the sale screen read them (again after a save of the
    // settings on this workstation).
    const ItemEntryReadings& read = itemEntryReadings(db, m_screen.state());
    const auto& setup = read.setup;
    m_settings = ItemDetailSettings{};
    if (setup) {
        m_settings.allowPriceChangeOnPos = yesNo(setup->value(0));
        m_settings.disableSaleIntoNegative = yesNo(setup->value(1));
        m_settings.useForexFactor = yesNo(setup->value(2));
        m_settings.hideQuantity = yesNo(setup->value(4));
        m_settings.useLatestSupplierCost = yesNo(setup->value(5));
    }

    // 2. The account markup of a debtor-account sale.
    const SaleState& sale = m_screen.state();
    Money accountMarkup;
    if (!sale.party.accountNo.isEmpty()) {
        const auto m = boxNumber<Money>(sale.accMarkUpPercent);
        if (m && *m > Money()) accountMarkup = *m;
    }

    // 3. Rate and rounding step.
    const auto& controls = read.controls;
    if (!controls) {
        m_exchangeRate = Rate(1);
        m_roundOffFactor = Money(1);
    } else if (m_settings.useForexFactor) {
        const Rate rate = Rate::fromVariant(notNull(controls->value(0)));
        m_exchangeRate = rate > Rate() ? rate : Rate(1);
        m_roundOffFactor = rate > Rate() ? Money::fromVariant(notNull(controls->value(1))) : Money(1);
    } else {
        // Without forex pricing the rate is the branch's, priced by nothing.
        m_exchangeRate = branchSettings(db).exchangeRate;
        m_roundOffFactor = Money::fromVariant(notNull(controls->value(1)));
    }

    // 4., 5. The product (the finder keeps its own warehouse).
    m_boxes.productCode = shownCode;
    m_picked.reset();
    if (shownCode.isEmpty()) return;
    const qint32 code = typedCode ? *typedCode : toInt32(shownCode);
    // The product the line names, as it is picked: the sale refuses the
    // line if Process File moves it to another code meanwhile.
    if (const auto shown = wholeNumberOf(shownCode))
        m_picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), *shown);

    // 6., 7. The stock line: the scan's, when it found this product and no
    // pack size is asked for; else the product by its code as a number or
    // its barcode whole, of the given pack size when there is one, lines in
    // a stable order, the first taken, with its VAT rate, forex mark,
    // today's promotion and the main product's stock in the same statement.
    if (scanned && !pack && scanned->productCode == code && QString::number(code) == shownCode) {
        if (scanned->hasLine()) fill(scanned->row, read, accountMarkup);
        return;
    }
    QVariantList binds = itemline::binds(read.promotionsToday(), Clock::today());
    QString sql = itemline::selectFrom(db.dialect(), false)
                  + QStringLiteral("WHERE (P.PRODUCTCODE = ? OR P.BARCODE = ?) AND P.PRODUCTCODE >= 10");
    binds << code << barcode;
    if (pack) {
        sql += QStringLiteral(" AND S.PACKSIZE = ?");
        binds << pack->toVariant();
    }
    sql += QStringLiteral(" ORDER BY P.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID");
    const auto line = db.firstRowPrepared(db.dialect().limit(sql, 1), binds);
    if (!line) return;
    fill(*line, read, accountMarkup);
}

void ItemDetail::fill(const QSqlRecord& line, const ItemEntryReadings& read, Money accountMarkup)
{
    using namespace itemline;
    m_boxes.forexRated = !line.value(ItemsForexRated).isNull() && line.value(ItemsForexRated).toInt() == 1;
    m_taxRow = !line.value(TaxRowCode).isNull();
    m_vat = m_taxRow ? Money::fromVariant(notNull(line.value(TaxAmount))) : Money();
    m_markupNull = line.value(Markup).isNull();
    m_markup = m_markupNull ? Money() : Money::fromVariant(line.value(Markup));

    // 8. Fixed fields.
    m_boxes.description = line.value(ProductName).toString();
    const Quantity linePack = Quantity::fromVariant(notNull(line.value(PackSize)));
    m_boxes.packSize = fmt::plain(linePack);
    m_boxes.taxCode = line.value(TaxCode).toString();

    // 9. Stock on hand: a product that shares a main product's stock shows
    // the main product's (of any warehouse, the first).
    const int mainCode = line.value(MainProductCode).isNull() ? 0 : line.value(MainProductCode).toInt();
    if (mainCode != 0) {
        notNull(line.value(MainProductPackSize));
        if (!line.value(MainLineFound).isNull()) m_boxes.inStock = fmt::plain(Quantity::fromVariant(notNull(line.value(MainQuantity))));
    } else {
        m_boxes.inStock = fmt::plain(Quantity::fromVariant(notNull(line.value(OnHand))));
    }
    m_boxes.binLocationId = textOrEmpty(line.value(WarehouseId));
    m_boxes.binLocation = textOrEmpty(line.value(WarehouseName));
    m_boxes.batchNo = textOrEmpty(line.value(BatchNo));
    m_boxes.batchExpiry = textOrEmpty(line.value(BatchExpiry));
    m_batchExpiry = dayOf(line.value(BatchExpiry));

    // 10. Cost.
    m_lineCost = Money::fromVariant(notNull(line.value(m_settings.useLatestSupplierCost ? SupplierCost : CostPrice)));

    // 11. Price; 12. a promotion while a trading day is open.
    PriceInputs in;
    in.useForexFactor = m_settings.useForexFactor;
    in.sellingPrice = Money::fromVariant(notNull(line.value(SellingPrice)));
    if (in.useForexFactor) {
        in.costInForex = Money::fromVariant(notNull(line.value(CostInForex)));
        in.markup = Money::fromVariant(notNull(line.value(Markup)));
    }
    in.exchangeRate = m_exchangeRate;
    in.roundOffFactor = m_roundOffFactor;
    in.vat = m_vat;
    in.accountMarkup = accountMarkup;
    // A promotion row without a price offers nothing; outside an open
    // trading day the line carries none.
    if (read.promotionsToday() && !line.value(PromotionPrice).isNull()) in.promotionPrice = Money::fromVariant(line.value(PromotionPrice));
    const DerivedPrice d = derivePrice(in);
    if (in.useForexFactor) m_roundOffFactor = d.roundOffFactor;
    m_lineSellingPrice = d.lineSellingPrice;
    m_linePriceB4Tax = d.linePriceB4Tax;

    // 13. Presentation.
    m_boxes.price = fmt::money(d.price);
    m_boxes.qty = m_boxes.packSize;
}

void ItemDetail::showTotal()
{
    // A quantity past the till's limit (a barcode scanned into the box) is
    // refused before any sum is made of it.
    if (qtyTooLarge()) return;
    if (const auto t = boxTotal(m_boxes)) m_boxes.total = fmt::money(*t);
}

bool ItemDetail::qtyTooLarge() const { return tooManyUnits(m_boxes.qty); }

void ItemDetail::qtyEntered()
{
    if (isNumericEntry(m_boxes.qty)) showTotal();
}

bool ItemDetail::qtyLeft()
{
    if (qtyTooLarge()) {
        msgBox(tooManyUnitsText(), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return false;
    }
    lockMicroSale();
    if (!boxNumber<Quantity>(m_boxes.qty)) {
        msgBox(QStringLiteral("Qty must be numeric"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return false;
    }
    showTotal();
    return true;
}

void ItemDetail::lockMicroSale()
{
    const auto pack = boxNumber<Quantity>(m_boxes.packSize);
    const auto qty = boxNumber<Quantity>(m_boxes.qty);
    if (pack && qty && *pack == Quantity(1) && *qty < Quantity(1) && branchSettings(qm::db()).microSaleLocked) m_boxes.qty = QStringLiteral("1");
}

ItemDetail::AcceptResult ItemDetail::accept(DbConnection& db, bool fromFailedStep)
{
    // Each step marks itself done as it ends, so an error leaves m_run at the
    // step that failed: Retry after an overflow runs Accept on from there and
    // the steps before it (the question, the stored price change) happen once.
    if (!fromFailedStep) m_run = AcceptRun{};
    AcceptRun& r = m_run;
    m_refusedAt = ItemDetailField::None;
    auto refuse = [this](const char* text, ItemDetailField field = ItemDetailField::None) {
        msgBox(QString::fromUtf8(text), QStringLiteral("Sales Error"), MsgIcon::Warning);
        m_refusedAt = field;
        return AcceptResult::Stay;
    };
    SaleState& sale = m_screen.state();

    if (r.step == 1) {
        // 1. Checks.
        r.stock = boxNumber<Quantity>(m_boxes.inStock);
        if (!r.stock) return refuse("Invalid stock quantity");
        // A scan in the price box is no price.
        if (typedBeyondLimit(Figure::Cost, m_boxes.price)) {
            msgBox(beyondLimitText(QStringLiteral("Price"), Figure::Cost), QStringLiteral("Sales Error"), MsgIcon::Warning);
            m_refusedAt = ItemDetailField::Price;
            return AcceptResult::Stay;
        }
        const auto price = boxNumber<Money>(m_boxes.price);
        if (!price) return refuse("Price must be numeric", ItemDetailField::Price);
        if (qtyTooLarge()) {
            msgBox(tooManyUnitsText(), QStringLiteral("Sales Error"), MsgIcon::Warning);
            m_refusedAt = ItemDetailField::Qty;
            return AcceptResult::Stay;
        }
        // The quantity as leaving its box takes it, however Accept is given.
        lockMicroSale();
        r.qty = boxNumber<Quantity>(m_boxes.qty);
        if (!r.qty) return refuse("Qty must be numeric", ItemDetailField::Qty);
        if (*r.qty <= Quantity()) return refuse("Qty must be above zero", ItemDetailField::Qty);
        if (m_boxes.productCode.isEmpty() || m_boxes.description.isEmpty()) return refuse("Invalid Product Code");
        if (*price <= Money()) return refuse("You are not allowed to process items with zero selling price");
        r.step = 2;
    }
    if (r.step == 2) {
        // 2. The negative-stock rule; the mixture product is exempt.
        if (m_settings.disableSaleIntoNegative && *r.stock - *r.qty < Quantity() && toInt32(m_boxes.productCode) != branchSettings(db).mixtureProdCode) {
            // Asked as the line is accepted, while the next scan may already
            // be arriving: its Enter answers No, never turning the basket
            // into a return.
            if (!askAsKeysRunOn(QStringLiteral("You may not sell into negative.\rDo you want to process a sales return"),
                                QStringLiteral("Sales Error"), MsgIcon::Question))
                return AcceptResult::Stay;
            sale.returnOnly = true;
        }
        r.step = 3;
    }
    if (r.step == 3) {
        // 3. A changed price becomes the stored price; its failure does not
        // stop the line.
        if (m_settings.allowPriceChangeOnPos) {
            try {
                changeStoredPrice(db);
            } catch (const AppError& e) {
                showStandardError(e);
            }
        }
        r.step = 4;
    }
    if (r.step == 4) {
        r.accepted = *boxNumber<Money>(m_boxes.price);
        // 4. An account or lay-by sale tenders nothing at the till.
        if (sale.party.hasAccountOrLayby()) {
            sale.tendered = QStringLiteral("0.00");
            sale.tenderedEnabled = false;
        } else {
            sale.tenderedEnabled = true;
        }
        // 5. One forex-rated line marks the whole sale.
        if (m_boxes.forexRated) sale.forexRated = true;
        r.step = 6;
    }
    SaleLine& l = r.line;
    if (r.step == 6) {
        // 6. The line's total in the dialog and on the screen's entry line.
        l.productCode = wholeNumberOf(m_boxes.productCode).value_or(0);
        l.description = m_boxes.description;
        const auto pack = boxNumber<Quantity>(m_boxes.packSize);
        if (!pack) throw AppError::typeMismatch();
        l.packSize = *pack;
        l.quantity = *r.qty;
        l.price = r.accepted;
        m_boxes.total = fmt::money(l.exactTotal());
        sale.entryTotal = m_boxes.total;
        r.step = 7;
    }
    if (r.step == 7) {
        // 7. The line limit.
        if (m_screen.lineCount() >= SalesScreen::MaxLines) {
            m_screen.addLine(l);  // tells the cashier and adds nothing
            return AcceptResult::Closed;
        }
        r.step = 9;
    }
    if (r.step == 9) {
        // 9.-11. VAT, markup, the price without VAT and the cost.
        // VAT and markup as the load read them with the stock line; a product
        // whose VAT code has no rate counts 0 % VAT and 20 % markup. The code
        // must still be a whole 32-bit number (a larger one overflows here).
        l.productCode = toInt32(m_boxes.productCode);
        VatAndMarkup vm{Money(), Money(20)};
        if (m_taxRow) {
            if (m_markupNull) throw AppError::invalidUseOfNull();
            vm = VatAndMarkup{m_vat, m_markup};
        }
        m_linePriceB4Tax = linePriceBeforeVat(r.accepted, vm.vat);
        if (m_lineCost.isZero() || r.accepted <= m_lineCost) {
            const Money markupDivisor = vm.markup + Money(100);
            if (markupDivisor.isZero()) throw AppError::divisionByZero();
            const Rate exVat = r.accepted.convert<10>().mul(Rate(100)).div((vm.vat + Money(100)).convert<10>());
            m_lineCost = roundDetail2(exVat.mul(Rate(100)).div(markupDivisor.convert<10>()).convert<4>());
        }
        r.step = 13;
    }
    // 8., 12.-17. The row, the total, the pole display and the entry line, in
    // one step that changes nothing when it fails.
    l.priceExVat = m_linePriceB4Tax;
    l.cost = m_lineCost;
    l.vatCode = wholeNumberOf(m_boxes.taxCode);
    l.warehouse = wholeNumberOf(m_boxes.binLocationId);
    l.batchNo = m_boxes.batchNo;
    l.batchExpiry = m_batchExpiry;
    l.picked = m_picked;
    const AcceptResult result = m_screen.addLine(l) == SalesScreen::AddResult::Added ? AcceptResult::Added : AcceptResult::Closed;
    m_run = AcceptRun{};
    return result;
}

std::optional<int> authorisePriceOverride(DbConnection& db, int productCode, Quantity packSize, Money before, Money after)
{
    const int operatorId = session().user.id;
    const AuthoriserAnswer a = askAuthoriser();
    const bool self = branchSettings(db).authoriseElsewhere && a.by == operatorId;
    if (!a.authorised || self) {
        if (self) {
            msgBox(QStringLiteral("The person authorizing the return may not be the same as the till operator"),
                   QStringLiteral("Sales Return Error"), MsgIcon::Warning);
            // The operator refused as his own authoriser does not stand.
            forgetAuthorisation();
        }
        return std::nullopt;
    }
    if (productCode != branchSettings(db).mixtureProdCode)
        db.execute(QStringLiteral("INSERT INTO PRICEOVERRIDES (PRODUCTCODE, PACKSIZE, SELLINGPRICE, CHANGEDTO, AUTHORIZEDBY, USERID, "
                                  "TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {productCode, packSize.toVariant(), before.toVariant(), after.toVariant(), a.by, operatorId, Clock::now()});
    return a.by;
}

Money priceBeforeVat(Money price, Money vatPercent) { return withoutVat(price, vatPercent); }

Money linePriceBeforeVat(Money price, Money vatPercent) { return roundDetail2(withoutVat(price, vatPercent)); }

bool ItemDetail::validatePrice(DbConnection& db)
{
    const auto price = boxNumber<Money>(m_boxes.price);
    if (!price) return true;
    bool keep = true;
    if (*price != m_lineSellingPrice && !m_settings.allowPriceChangeOnPos && branchSettings(db).seekAuthorisation) {
        const Quantity pack = Quantity::parse(m_boxes.packSize.trimmed()).value_or(Quantity());
        if (!authorisePriceOverride(db, toInt32(m_boxes.productCode), pack, m_lineSellingPrice, *price)) {
            m_boxes.price = fmt::plain(m_lineSellingPrice);
            keep = false;
        }
    }
    if (const auto shown = boxNumber<Money>(m_boxes.price)) m_boxes.price = fmt::money(*shown);
    showTotal();
    return keep;
}

void ItemDetail::changeStoredPrice(DbConnection& db)
{
    if (m_boxes.productCode.isEmpty()) return;
    const auto typed = boxNumber<Money>(m_boxes.price);
    if (!typed) return;
    m_boxes.price = fmt::money(*typed);
    const Money price = *boxNumber<Money>(m_boxes.price);
    if (price == m_lineSellingPrice) return;

    const int code = toInt32(m_boxes.productCode);
    const auto notFound = [] {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("Selling price change"), MsgIcon::Information);
    };
    const auto vm = vatAndMarkup(db, code);
    if (!vm) return notFound();
    const Quantity pack = Quantity::parse(m_boxes.packSize.trimmed()).value_or(Quantity());

    // The stock line and its history row are one change: both or neither.
    // The line is locked while it is read, so the old price recorded is the
    // one this change replaces.
    Transaction tx(db);
    const auto line = db.firstRow(
        db.dialect().selectForUpdate(QStringLiteral("WAREHOUSEID, BATCHNO, SELLINGPRICE, COSTPRICE"), QStringLiteral("STOCKMAST"),
                                     QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? ORDER BY WAREHOUSEID, BATCHNO")),
        {code, pack.toVariant()});
    if (!line) return notFound();
    const QVariant oldSelling = line->value(2);
    const Money priceB4Tax = withoutVat(price, vm->vat);
    catalogue::StockLinePrices prices;
    prices.sellingPrice = roundDetail2(price);
    prices.priceB4Tax = priceB4Tax;
    if (code == branchSettings(db).mixtureProdCode) {
        const Rate exVat = price.convert<10>().mul(Rate(100)).div((vm->vat + Money(100)).convert<10>());
        const Money cost = roundDetail2(exVat.mul(Rate(100)).div((vm->markup + Money(100)).convert<10>()).convert<4>());
        prices.costPrice = cost;
        m_lineCost = cost;
    } else {
        m_lineCost = Money::fromVariant(notNull(line->value(3)));
    }
    // The row of the line's batch as read (the one without a batch when it has none).
    const QVariant batch = line->value(1).isNull() ? QVariant(QMetaType(QMetaType::QString)) : line->value(1);
    catalogue::setStockLinePrices(db, {int(code), pack, line->value(0).toInt()}, prices, batch);
    m_linePriceB4Tax = priceB4Tax;

    stock::PriceChange change;
    change.productCode = int(code);
    change.packSize = pack;
    change.oldSelling = oldSelling;
    change.newSelling = roundDetail2(price);
    change.userId = session().user.id;
    change.when = Clock::now();
    stock::recordPriceChange(db, change);
    tx.commit();
}

}  // namespace qm::pos
