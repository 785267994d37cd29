/*
 * Turns the product window's typed boxes into database rows and looks products up again by code or
 * bar code. A save passes from parse, which gives either a refusal or a typed ProductInput,
 * through the text and authorisation checks in save, to write, which changes PRODUCTS and
 * STOCKMAST in one transaction. Callers of write must look at its result: false means a new
 * product's code is taken. The small writers at the end open no transaction and rely on the
 * caller's, while takeNumber, discontinue and restore open their own. Nothing is kept between
 * calls, so state lives in the tables.
 */
#include "catalogue/products.h"

#include "catalogue/departments.h"
#include "stock/stocktables.h"

#include "core/figures.h"
#include "core/gates.h"
#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/branchsettings.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/textcheck.h"
#include "core/upsert.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QRegularExpression>
#include <limits>

namespace qm::catalogue {

namespace {

// An empty result means the text is no number. parse uses that both to refuse a box and to choose
// a default for it.
std::optional<Money> num(const QString& text) { return fmt::parseMoney(text.trimmed()); }

// Takes the thousands commas out before converting, so "1,234" is read as 1234. It has no way to
// report a text that is no number, so optional boxes are tested with num first.
qint32 whole(const QString& text) { return toInt32(text.trimmed().remove(QLatin1Char(','))); }

// The product with its department's and supplier's names, each read by its
// key for the one product found (never a join that reads either table whole).
const char* kProductColumns =
    "(SELECT D.DEPTNAME FROM DEPARTMENTS D WHERE D.DEPTID = P.DEPTID) AS DEPTNAME, "
    "(SELECT S.SUPPLIERNAME FROM SUPPLIERS S WHERE S.SUPPLIERCODE = P.SUPPLIERCODE) AS SUPPLIERNAME, "
    "P.TAXCODE AS TAXCODE, P.REORDERLEVEL AS REORDERLEVEL, "
    "P.REORDERQUANTITY AS REORDERQUANTITY, P.MARKUP AS MARKUP, P.UNITOFMEASURE AS UNITOFMEASURE, P.BARCODE AS BARCODE, "
    "P.DEPTID AS DEPTID, P.LOCATIONID AS LOCATIONID, P.SUPPLIERCODE AS SUPPLIERCODE, P.ITEMLINKCODE AS ITEMLINKCODE, "
    "P.PRODUCTCODE AS PRODUCTCODE, P.PRODUCTNAME AS PRODUCTNAME, P.STRENGTH AS STRENGTH, P.FORMCODE AS FORMCODE, "
    "P.DRUGSCHEDULE AS DRUGSCHEDULE, P.MAINPRODUCTCODE AS MAINPRODUCTCODE, P.MAINPRODUCTPACKSIZE AS MAINPRODUCTPACKSIZE "
    "FROM PRODUCTS P ";

// Only products whose department (outside the given section) and supplier
// exist, as an inner join would give, each tested by key.
QString productFound()
{
    // The supplier test compares with a subselect: a missing supplier makes it NULL, the
    // comparison is then not true and the product drops out. The section condition is put in for
    // %1, and find binds one section number for it in each half, after the code or bar code.
    return QStringLiteral(" AND P.PRODUCTCODE >= 10 AND EXISTS (SELECT 1 FROM DEPARTMENTS D WHERE D.DEPTID = P.DEPTID AND %1) "
                          "AND P.SUPPLIERCODE = (SELECT S.SUPPLIERCODE FROM SUPPLIERS S WHERE S.SUPPLIERCODE = P.SUPPLIERCODE)")
        .arg(outsideSection(QStringLiteral("D.SECTIONID")));
}

}  // namespace

// Runs in two stages: checks that return at the first failure, then conversions that can no longer
// refuse. Nothing is shown or written here, so the caller decides what to do with a refusal.
std::variant<ProductInput, SaveRefusal> Products::parse(const ProductFields& f, int departmentId)
{
    // Leaves the refusal's title at its default, and the focus empty unless a check names a box.
    auto refuse = [](const char* text, std::optional<ProductField> focus = std::nullopt) {
        return SaveRefusal{QString::fromLatin1(text), focus};
    };
    // Department 0 stands for none chosen. The order of the checks is what the user sees: with
    // several boxes wrong, the message is for the first one tested.
    if (departmentId == 0) return refuse("Select Department");
    if (f.productName.trimmed().isEmpty()) return refuse("Enter Product Description");
    if (f.suppCode.trimmed().isEmpty()) return refuse("Enter Supplier Code");
    if (!num(f.taxCode)) return refuse("Enter Numeric Tax Code");
    // A scan in a quantity, a price, a mark-up or a pack size box is none.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Pack Size"), Figure::PackSize, f.packSize),
                                              typedFigure(QStringLiteral("Mark Up %"), Figure::MarkUp, f.markUp),
                                              typedFigure(QStringLiteral("Reorder Level"), Figure::Quantity, f.reorderLevel),
                                              typedFigure(QStringLiteral("Reorder Qty"), Figure::Quantity, f.reorderQty),
                                              typedFigure(QStringLiteral("Forex Cost"), Figure::Cost, f.forexCost),
                                              typedFigure(QStringLiteral("Cost Price"), Figure::Cost, f.cost),
                                              typedFigure(QStringLiteral("Selling Price"), Figure::Cost, f.selling)}))
        return SaveRefusal{*beyond, std::nullopt};
    // The parsed values are held as optionals and dereferenced further down, which is valid
    // because each one is tested right after it is read.
    const auto markUp = num(f.markUp);
    if (!markUp) return refuse("Enter Valid Markup Percentage");
    const auto reorderLevel = num(f.reorderLevel);
    if (!reorderLevel) return refuse("Enter Numeric Reorder level");
    const auto reorderQty = num(f.reorderQty);
    if (!reorderQty) return refuse("Enter Numeric Reorder quantity");
    const auto cost = num(f.cost);
    if (!cost) return refuse("Cost Price Must be Numeric");
    const auto selling = num(f.selling);
    if (!selling) return refuse("Selling Price Must be Numeric");
    if (!num(f.productCode)) return refuse("Enter Product Description");
    const auto bin = num(f.binLocationId);
    if (!bin) return refuse("Select Bin Location");
    // Zero is refused as no bin chosen, apart from the test for a text that is no number.
    if (bin->isZero()) return refuse("Select Bin Location");
    // The level must be above 1: a level of 1 is refused and 2 passes. This is the one check here
    // that sends the focus to a box.
    if (*reorderLevel <= Money(1)) return refuse("Enter a valid Reorder Level", ProductField::ReorderLevel);

    // From here on the boxes are accepted. Optional ones that hold no number get their default
    // instead of stopping the save.
    ProductInput in;
    in.departmentId = departmentId;
    in.productCode = whole(f.productCode);
    in.barCode = f.barCode;
    in.productName = f.productName;
    in.supplierCode = whole(f.suppCode);
    in.taxCode = toInt16(f.taxCode.trimmed());
    in.markUp = *markUp;
    in.reorderLevel = *reorderLevel;
    in.reorderQty = *reorderQty;
    in.cost = *cost;
    in.selling = *selling;
    // Stays empty rather than becoming 0, so that write can tell a missing price from a price of
    // zero.
    in.priceB4Tax = num(f.priceB4Tax);
    in.forexCost = num(f.forexCost).value_or(Money(0));
    // The pack size picks the stock line that write looks for, so a blank box means the line of
    // pack size 1.
    in.packSize = num(f.packSize) ? whole(f.packSize) : 1;
    // Zero was refused above, so this catches what is left below 1: a bin of -3 is saved as bin 1.
    in.binLocationId = *bin < Money(1) ? 1 : whole(f.binLocationId);
    in.unitSize = f.unitSize;
    in.linkCode = f.linkCode;
    in.strength = f.strength;
    in.drugForm = f.drugForm;
    in.drugSchedule = f.drugSchedule;
    in.mainProductId = num(f.mainProductId) ? whole(f.mainProductId) : 0;
    in.mainProductPacksize = num(f.mainProductPacksize).value_or(Money(0));
    in.batchNo = f.batchNo;
    // An unreadable date does not refuse the save. It becomes an invalid date, which write handles
    // apart from a real one.
    in.expiry = expiryDate(f.expiry);
    // With 1200 loaded and 1200 in the box the save is an update; with the box changed to 1300 it
    // is a new product and must not touch a product 1300 already there. A loaded code of 0 can't
    // count as existing.
    in.existing = f.loadedCode != 0 && f.loadedCode == in.productCode;
    return in;
}

// The refusal argument may be null and is written just on a refusal, not cleared on success, so
// the caller goes by the returned result and passes in an empty one.
SaveResult Products::save(DbConnection& db, const ProductFields& f, int departmentId, std::optional<SaveRefusal>* refusal)
{
    const auto parsed = parse(f, departmentId);
    if (const auto* r = std::get_if<SaveRefusal>(&parsed)) {
        msgBox(r->text, r->title, MsgIcon::Warning);
        if (refusal) *refusal = *r;
        return SaveResult::Refused;
    }
    return save(db, std::get<ProductInput>(parsed), refusal);
}

// Takes input that has already been through parse and does not repeat its checks. It adds those
// that need the database: column lengths, authorisation and a code held by another product.
SaveResult Products::save(DbConnection& db, const ProductInput& in, std::optional<SaveRefusal>* refusal)
{
    // Text the columns cannot hold, or control characters, are refused before
    // anything is asked or written.
    QString problem = firstTextProblem(db, QStringLiteral("PRODUCTS"),
                                       {{QStringLiteral("BARCODE"), QStringLiteral("Barcode"), in.barCode},
                                        {QStringLiteral("PRODUCTNAME"), QStringLiteral("Product Description"), in.productName},
                                        {QStringLiteral("STRENGTH"), QStringLiteral("Strength"), in.strength},
                                        {QStringLiteral("FORMCODE"), QStringLiteral("Form"), in.drugForm},
                                        {QStringLiteral("DRUGSCHEDULE"), QStringLiteral("Schedule"), in.drugSchedule},
                                        {QStringLiteral("UNITOFMEASURE"), QStringLiteral("Unit Size"), in.unitSize},
                                        {QStringLiteral("ITEMLINKCODE"), QStringLiteral("Link Code"), in.linkCode}});
    // The batch number belongs to another table, so it needs its own call. It is skipped when a
    // problem is already found, which keeps the first message.
    if (problem.isEmpty())
        problem = firstTextProblem(db, QStringLiteral("STOCKMAST"), {{QStringLiteral("BATCHNO"), QStringLiteral("Batch No"), in.batchNo}});
    // This refusal shows its box but leaves the refusal argument as it was, since no box takes the
    // focus.
    if (!problem.isEmpty()) {
        msgBox(problem, QStringLiteral("Products Error"), MsgIcon::Warning);
        return SaveResult::Refused;
    }
    // Comes after the text checks, so nobody is asked to authorise a save that would be turned
    // down anyway. With the setting off, the authorisation is not asked for at all.
    if (branchSettings(db).authoriseElsewhere && !checkAuthorisation()) return SaveResult::NotAuthorised;
    // False has a single meaning, the taken code; database errors come as exceptions and pass
    // through to the caller.
    if (!write(db, in, session().user.id)) {
        // Read after write has returned, so the holder may have gone meanwhile or have a blank
        // name. The message then says "another product".
        const QString holder =
            db.scalar(QStringLiteral("SELECT PRODUCTNAME FROM PRODUCTS WHERE PRODUCTCODE = ?"), {in.productCode}).toString().trimmed();
        // The name is filled in last, so a product name that contains "%1" is not mistaken for a
        // place still to be filled.
        const SaveRefusal r{QStringLiteral("Product code %1 is already used by %2: nothing was saved. Press Add (F4) for a new code")
                                .arg(in.productCode)
                                .arg(holder.isEmpty() ? QStringLiteral("another product") : QLatin1Char('"') + holder + QLatin1Char('"')),
                            ProductField::ProductCode};
        msgBox(r.text, r.title, MsgIcon::Warning);
        if (refusal) *refusal = r;
        return SaveResult::Refused;
    }
    return SaveResult::Saved;
}

// Settles the product row first and then the stock line for the pack size. An exception in the
// second part leaves before the commit, so the product row is not kept either.
bool Products::write(DbConnection& db, const ProductInput& in, int userId)
{
    const qint32 code = in.productCode;
    const qint32 pack = in.packSize;
    // Read once, so the product row, the stock line and the count line of one save carry the same
    // date.
    const QDate today = Clock::today();
    const QDateTime now = Clock::now();

    Transaction tx(db);
    int stocktakeId = 0;
    const auto setup = SettingsRow::setup(db, {QStringLiteral("STOCKTAKEPOSRUNNING"), QStringLiteral("CURRENTPOSSTOCKTAKEID")});
    // The id counts only while the flag is on; otherwise it stays 0, which below means no
    // stock-take, even if SETUP still holds an older id.
    if (setup.yesNo(QStringLiteral("STOCKTAKEPOSRUNNING"))) stocktakeId = setup.integer(QStringLiteral("CURRENTPOSSTOCKTAKEID"));

    // These 16 values are bound by position in both the INSERT and the UPDATE, so their order must
    // match both column lists, from BARCODE to MAINPRODUCTPACKSIZE. Strength and form are stored
    // in capitals: "500mg" becomes "500MG".
    const QVariantList common{in.barCode, in.departmentId, in.binLocationId, in.productName, in.strength.toUpper(),
                              in.drugForm.toUpper(), in.drugSchedule, in.supplierCode, in.unitSize, int(in.taxCode),
                              in.markUp.toVariant(), in.reorderLevel.toVariant(), in.reorderQty.toVariant(), in.linkCode,
                              in.mainProductId, in.mainProductPacksize.toVariant()};
    // A product added here is marked as made here: a branch exchange file
    // that brings another product under its code names it as replaced.
    const QString insert = QStringLiteral(
        "INSERT INTO PRODUCTS (BARCODE, DEPTID, LOCATIONID, PRODUCTNAME, STRENGTH, FORMCODE, DRUGSCHEDULE, SUPPLIERCODE, "
        "UNITOFMEASURE, TAXCODE, MARKUP, REORDERLEVEL, REORDERQUANTITY, ITEMLINKCODE, MAINPRODUCTCODE, MAINPRODUCTPACKSIZE, "
        "USERID, TIMETRANS, PRODUCTCODE, ALT_PRODUCTNAME, THERACODE, COUNSELLINGCODE, NAMASCODE, MANUCODE, MADEHERE, OWNKEY, "
        "CHANGEDAT, CHANGEDBRANCH) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '', '', 0, 1, ?, ?, ?)");
    // Changed here, now: a copy of an earlier change from another branch
    // does not write over it.
    const ChangeStamp changed = ChangeStamp::madeHere(db);
    QVariantList insertBinds = common;
    // Six values follow the shared 16, in the order of the remaining question marks; the empty
    // texts, the 0 and the 1 between PRODUCTCODE and OWNKEY are written in the statement and take
    // no bind.
    insertBinds << userId << today << code << Counters::newRecordKey(db) << changed.atValue() << changed.branchValue();
    if (!in.existing) {
        // A new product never changes one that holds its code, one that
        // another workstation adds meanwhile included.
        if (!insertUnlessTaken(db, insert, insertBinds, QStringLiteral("PRODUCTCODE"))) {
            tx.commit();  // nothing was written: a caller's transaction goes on
            return false;
        }
    } else if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {code})) {
        // The product the window loaded has been deleted since, so the same values add it again
        // under its code, as a row made here with a new key.
        db.execute(insert, insertBinds);
    } else {
        // A discontinued product keeps who and when it was discontinued.
        QVariantList binds = common;
        // The user and date fill the two CASE expressions, the stamp comes next, and the code must
        // be last for the WHERE.
        binds << userId << today << changed.atValue() << changed.branchValue() << code;
        // DISCONTINUEDON is not in the list, so saving a discontinued product does not bring it
        // back; restore does that. MADEHERE and OWNKEY are left out too and keep what the row was
        // added with.
        db.execute(QStringLiteral(
                       "UPDATE PRODUCTS SET BARCODE = ?, DEPTID = ?, LOCATIONID = ?, PRODUCTNAME = ?, STRENGTH = ?, FORMCODE = ?, "
                       "DRUGSCHEDULE = ?, SUPPLIERCODE = ?, UNITOFMEASURE = ?, TAXCODE = ?, MARKUP = ?, REORDERLEVEL = ?, "
                       "REORDERQUANTITY = ?, ITEMLINKCODE = ?, MAINPRODUCTCODE = ?, MAINPRODUCTPACKSIZE = ?, "
                       "USERID = CASE WHEN DISCONTINUEDON IS NULL THEN ? ELSE USERID END, "
                       "TIMETRANS = CASE WHEN DISCONTINUEDON IS NULL THEN ? ELSE TIMETRANS END, "
                       "ALT_PRODUCTNAME = COALESCE(ALT_PRODUCTNAME, ''), THERACODE = COALESCE(THERACODE, ''), "
                       "COUNSELLINGCODE = COALESCE(COUNSELLINGCODE, ''), NAMASCODE = COALESCE(NAMASCODE, ''), MANUCODE = 0, "
                       "CHANGEDAT = ?, CHANGEDBRANCH = ? WHERE PRODUCTCODE = ?"),
                   binds);
    }

    const QDate expiry = in.expiry;
    // The line is found by code and pack size, lowest warehouse first. If product 1200 has a line
    // of pack 1 and is saved with pack 30, no line matches: a second one is added and the first
    // stays.
    const auto line = db.firstRow(db.dialect().limit(
        QStringLiteral("SELECT WAREHOUSEID FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? ORDER BY WAREHOUSEID"), 1),
        {code, pack});
    if (!line) {
        // The price before tax is needed just for a new line. Throwing here also gives up the
        // product row written above, as nothing has been committed.
        if (!in.priceB4Tax) throw AppError::typeMismatch();
        const Money forex = in.forexCost, cost = in.cost, b4 = *in.priceB4Tax, selling = in.selling;
        // A line created while a till stock-take runs also gets a count line, with the same
        // prices, under that stock-take's id.
        if (stocktakeId != 0) {
            stock::CountLine count;
            count.stocktakeId = stocktakeId;
            count.productCode = code;
            count.packSize = Quantity(pack);
            count.costPrice = cost;
            count.priceB4Tax = b4;
            count.sellingPrice = selling;
            count.date = today;
            stock::addCountLine(db, count);
        }
        // A new line starts in warehouse 1 with quantity 0; a save brings in no stock. An invalid
        // expiry is bound as a null of date type.
        db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTINFOREX, COSTPRICE, "
                                  "PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY, TIMETRANS, TTIME) "
                                  "VALUES (?, ?, 1, 0, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {code, pack, forex.toVariant(), cost.toVariant(), b4.toVariant(), selling.toVariant(), in.batchNo,
                    expiry.isValid() ? QVariant(expiry) : QVariant(QMetaType(QMetaType::QDate)), today, now.time()});
    } else {
        // For an existing line the quantity and prices stay as they are, whatever the boxes held.
        // Just the batch and the time stamps are written, in the one warehouse found above.
        const int warehouse = line->value(0).toInt();
        // Without a valid date BATCHEXPIRY is left out of the statement, so an empty expiry box
        // does not wipe a stored date.
        if (expiry.isValid())
            db.execute(QStringLiteral("UPDATE STOCKMAST SET BATCHNO = ?, BATCHEXPIRY = ?, TIMETRANS = ?, TTIME = ? "
                                      "WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                       {in.batchNo, expiry, today, now.time(), code, pack, warehouse});
        else
            db.execute(QStringLiteral("UPDATE STOCKMAST SET BATCHNO = ?, TIMETRANS = ?, TTIME = ? "
                                      "WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
                       {in.batchNo, today, now.time(), code, pack, warehouse});
    }
    tx.commit();
    return true;
}

// The number is used up when it is taken, not when the product is saved, so an Add that is given
// up leaves a gap in the codes.
std::optional<qint64> Products::takeNumber(DbConnection& db)
{
    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    // The lowest code from the counter on that no product holds (a code a
    // branch exchange file brought, or one typed by hand), nor a stock line
    // left without its product.
    const qint64 code = Counters::takeFree(db, QStringLiteral("NEXTPRODUCTNO"), heldCodes());
    tx.commit();
    return code;
}

// Both tables are needed: with the counter at 500, a product 500 and a stock line left under 501,
// the next free code is 502. Without STOCKMAST here, a new product 501 would take over that old
// line.
QList<HeldNumbers> Products::heldCodes()
{
    return {{QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE")}, {QStringLiteral("STOCKMAST"), QStringLiteral("PRODUCTCODE")}};
}

// Builds one of two statements, depending on whether the text can be a product code. Either way
// productFound limits the result, so a product with no supplier row is not found by its bar code
// either.
std::optional<QSqlRecord> Products::find(DbConnection& db, const QString& text, int dispensarySection)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || !isNumeric(code)) return std::nullopt;
    // The code is compared as a number and the bar code by equality, each
    // through its own index; the lower code wins when both match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,10}$"));
    // Ten digits at most keep toLongLong in range, and the second test keeps toInt below valid:
    // 2147483647 is tried as a code, 2147483648 and a 13-digit scan just as bar codes.
    const bool asCode = digits.match(code).hasMatch() && code.toLongLong() <= std::numeric_limits<qint32>::max();
    const QString cols = QString::fromLatin1(kProductColumns);
    const QString cond = productFound();
    // If the text is 1200, product 1200 comes before a product 1500 whose bar code is 1200. A
    // product that matches in both halves appears twice in the union, and the limit keeps one row.
    if (asCode) {
        // One statement, kept prepared: each half is a single index search.
        const QString sql = QStringLiteral("SELECT * FROM (SELECT %1WHERE P.PRODUCTCODE = ?%2 UNION ALL SELECT %1WHERE P.BARCODE = ?%2) U "
                                           "ORDER BY PRODUCTCODE")
                                .arg(cols, cond);
        // The binds follow the statement from left to right: code and section for the first half,
        // bar code and section for the second.
        return db.firstRowPrepared(db.dialect().limit(sql, 1), {code.toInt(), dispensarySection, text, dispensarySection});
    }
    // Several products may share a bar code; the order makes the lowest code the answer each time.
    const QString sql = QStringLiteral("SELECT %1WHERE P.BARCODE = ?%2 ORDER BY P.PRODUCTCODE").arg(cols, cond);
    return db.firstRowPrepared(db.dialect().limit(sql, 1), {text, dispensarySection});
}

// Unlike the look-up in write, this one is not tied to a pack size. With lines of pack 30 in
// warehouse 1 and pack 10 in warehouse 2, it returns the pack 10 line.
std::optional<QSqlRecord> Products::firstStockLine(DbConnection& db, qint32 productCode)
{
    return db.firstRowPrepared(db.dialect().limit(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTINFOREX, COSTPRICE, "
                                                         "PRICEB4TAX, SELLINGPRICE, BATCHNO, BATCHEXPIRY FROM STOCKMAST "
                                                         "WHERE PRODUCTCODE = ? ORDER BY PACKSIZE, WAREHOUSEID"),
                                          1),
                       {productCode});
}

// A product needs at least one stock line, and all its lines must be at zero. The early returns
// leave without a commit, having changed nothing.
Products::DiscontinueResult Products::discontinue(DbConnection& db, qint32 productCode, int userId)
{
    Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM STOCKMAST WHERE PRODUCTCODE = ?"), {productCode}))
        return DiscontinueResult::NoStockLine;
    // The stock test and the mark are one statement: a sale on another till
    // between the two cannot leave a discontinued product holding stock.
    const int n = db.execute(QStringLiteral("UPDATE PRODUCTS SET DISCONTINUEDON = ?, USERID = ? WHERE PRODUCTCODE = ? AND NOT EXISTS "
                                            "(SELECT 1 FROM STOCKMAST WHERE STOCKMAST.PRODUCTCODE = ? AND "
                                            "(STOCKMAST.QUANTITY IS NULL OR STOCKMAST.QUANTITY <> 0))"),
                             {Clock::now(), userId, productCode, productCode});
    // No row updated has two possible reasons, a missing product or stock still held, so a second
    // query tells them apart. A negative or NULL quantity counts as stock held.
    if (n == 0) {
        if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {productCode}))
            throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                "Requested operation requires a current record."));
        return DiscontinueResult::StockNotZero;
    }
    // In the same transaction as the mark, so the discontinued date and its change stamp are
    // stored together or not at all.
    stampChanged(db, QStringLiteral("PRODUCTCODE = ?"), {productCode});
    tx.commit();
    return DiscontinueResult::Discontinued;
}

// Does not test whether the product was discontinued: one that was not is stamped again and also
// gives true. Once the date is cleared, later saves write their user and date to the row again.
bool Products::restore(DbConnection& db, qint32 productCode, int userId)
{
    Transaction tx(db);
    if (db.execute(QStringLiteral("UPDATE PRODUCTS SET DISCONTINUEDON = NULL, USERID = ?, TIMETRANS = ? WHERE PRODUCTCODE = ?"),
                   {userId, Clock::now(), productCode}) < 1)
        return false;
    stampChanged(db, QStringLiteral("PRODUCTCODE = ?"), {productCode});
    tx.commit();
    return true;
}

// The condition is joined to the statement as it stands, so its values belong in binds as question
// marks. They are bound after the two stamp values, in the order they appear in the condition.
void Products::stampChanged(DbConnection& db, const QString& where, const QVariantList& binds)
{
    const ChangeStamp now = ChangeStamp::madeHere(db);
    db.execute(QStringLiteral("UPDATE PRODUCTS SET CHANGEDAT = ?, CHANGEDBRANCH = ? WHERE ") + where,
               QVariantList{now.atValue(), now.branchValue()} + binds);
}

// Looks at neither stock lines nor other rows that name the code; the caller must have dealt with
// those before.
int Products::remove(DbConnection& db, qint32 productCode)
{
    return db.execute(QStringLiteral("DELETE FROM PRODUCTS WHERE PRODUCTCODE = ?"), {productCode});
}

// Code and pack size must both match. When (1200, 30) becomes (1300, 30), a product whose main
// product is (1200, 10) keeps it.
void Products::rekeyMainProduct(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode, const Quantity& toPack)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET MAINPRODUCTCODE = ?, MAINPRODUCTPACKSIZE = ? "
                              "WHERE MAINPRODUCTCODE = ? AND MAINPRODUCTPACKSIZE = ?"),
               {toCode, toPack.toVariant(), fromCode, fromPack.toVariant()});
}

// There is no filter on the discontinued date, so discontinued products move to the new supplier
// as well.
void Products::rekeySupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {toSupplier, fromSupplier});
}

// Changes the product's own row and nothing else; products that name the old code as their main
// product are not touched here.
void Products::renumber(DbConnection& db, qint32 from, qint32 to)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET PRODUCTCODE = ? WHERE PRODUCTCODE = ?"), {to, from});
}

// Clears the mark that write sets when it adds a product. The UPDATE in write leaves the column
// alone, so later saves do not set it again.
void Products::markReceived(DbConnection& db, qint32 code)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET MADEHERE = 0 WHERE PRODUCTCODE = ?"), {code});
}

void Products::rekeyDepartment(DbConnection& db, qint32 fromDepartment, qint32 toDepartment)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET DEPTID = ? WHERE DEPTID = ?"), {toDepartment, fromDepartment});
}

void Products::rekeyLocation(DbConnection& db, qint32 fromLocation, qint32 toLocation)
{
    db.execute(QStringLiteral("UPDATE PRODUCTS SET LOCATIONID = ? WHERE LOCATIONID = ?"), {toLocation, fromLocation});
}

// An empty mask and an unreadable text give the same invalid date, so callers cannot tell them
// apart.
QDate Products::expiryDate(const QString& text) { return fmt::readMaskedDate(text).value_or(QDate()); }

}  // namespace qm::catalogue
