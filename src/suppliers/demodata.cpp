/*
 * Fills a shop with sections, suppliers, departments, products and opening stock from the fixed
 * tables below, in one transaction. Sections and suppliers are saved first because departments and
 * products need the numbers they are given. Each product line's prices are worked up from its
 * department's unit cost, and a running serial sets its bar code, bin and quantity, so the same
 * tables give the same figures. The work is skipped when the database already has products from
 * code 12 on.
 */
#include "suppliers/demodata.h"

#include "catalogue/departments.h"
#include "catalogue/products.h"
#include "catalogue/stockledger.h"
#include "suppliers/suppliers.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "reference/controlswriter.h"

#include <QHash>

namespace qm::catalogue {

namespace {

// One department and the products made from it, each product in each variant: Beverages has 8
// products in 4 variants, so 32 products, and a case of 6 for each.
struct DemoDepartment {
    const char* section;
    const char* name;
    int markup;   // percent
    int taxCode;  // 0 zero-rated, 1 standard, 2 reduced
    int supplier; // index into kSuppliers
    int unitCost; // cost of the first variant, in cents
    int caseSize; // a second pack size (a case) for these products, 0 for none
    QList<const char*> products;
    QList<const char*> variants;
};

// The section the settings row names as the dispensary comes first.
const char* const kSections[] = {"Dispensary", "Groceries", "Health & Beauty", "Household"};

// The order matters: DemoDepartment::supplier is a position in this list, so moving an entry gives
// its departments another supplier.
const SupplierFields kSuppliers[] = {
    {QString(), QStringLiteral("Coastal Pharma Wholesale"), QStringLiteral("12 Dock Road"), QStringLiteral("Port Area"),
     QStringLiteral("Harbour City"), QStringLiteral("555 0201"), QString()},
    {QString(), QStringLiteral("Greenfield Foods"), QStringLiteral("4 Mill Lane"), QStringLiteral("Industrial Park"),
     QStringLiteral("Harbour City"), QStringLiteral("555 0202"), QString()},
    {QString(), QStringLiteral("Brightway Distributors"), QStringLiteral("88 Station Street"), QStringLiteral("North"),
     QStringLiteral("Riverton"), QStringLiteral("555 0203"), QString()},
    {QString(), QStringLiteral("Sparkle Cleaning Supplies"), QStringLiteral("7 Kiln Close"), QStringLiteral("East"),
     QStringLiteral("Riverton"), QStringLiteral("555 0204"), QString()},
    {QString(), QStringLiteral("Little Ones Baby Goods"), QStringLiteral("21 Orchard Way"), QStringLiteral("West"),
     QStringLiteral("Harbour City"), QStringLiteral("555 0205"), QString()},
};

const QList<DemoDepartment>& departments()
{
    // Built on the first call and kept, so the reference handed back stays valid.
    static const QList<DemoDepartment> d{
        {"Dispensary", "Prescription Meds", 25, 0, 0, 450, 0,
         {"Amoxicillin", "Metformin", "Amlodipine", "Atenolol", "Omeprazole", "Simvastatin", "Losartan", "Salbutamol Inhaler"},
         {"250mg x28", "500mg x28", "500mg x56"}},
        {"Health & Beauty", "Pain and Cold", 35, 1, 0, 180, 0,
         {"Paracetamol Tabs", "Ibuprofen Tabs", "Aspirin Tabs", "Cough Syrup", "Throat Lozenges", "Nasal Spray", "Cold and Flu Caps",
          "Muscle Rub"},
         {"Small", "Regular", "Family"}},
        {"Health & Beauty", "Vitamins", 40, 2, 2, 350, 0,
         {"Vitamin C", "Vitamin D3", "Multivitamin", "Zinc", "Iron", "Omega 3", "Calcium", "Magnesium"},
         {"30 Tabs", "60 Tabs", "90 Tabs"}},
        {"Health & Beauty", "Personal Care", 40, 1, 2, 150, 0,
         {"Shampoo", "Conditioner", "Body Wash", "Hand Cream", "Toothpaste", "Mouthwash", "Deodorant", "Sunscreen SPF30",
          "Lip Balm", "Face Wash"},
         {"Travel", "Regular", "Large"}},
        {"Health & Beauty", "Baby Care", 30, 1, 4, 220, 0,
         {"Baby Wipes", "Nappies Size 2", "Nappies Size 4", "Baby Lotion", "Nappy Cream", "Baby Shampoo"},
         {"Single", "Twin Pack", "Value Pack"}},
        {"Groceries", "Beverages", 25, 1, 1, 90, 6,
         {"Orange Juice", "Apple Juice", "Mineral Water", "Sparkling Water", "Cola", "Ginger Ale", "Iced Tea", "Lemonade"},
         {"330ml", "500ml", "1L", "2L"}},
        {"Groceries", "Snacks", 30, 1, 1, 70, 12,
         {"Potato Crisps", "Salted Peanuts", "Chocolate Bar", "Oat Biscuits", "Rice Cakes", "Trail Mix", "Popcorn", "Pretzels"},
         {"Small", "Sharing", "Multipack"}},
        {"Groceries", "Pantry", 20, 0, 1, 110, 0,
         {"White Rice", "Brown Rice", "Pasta Shells", "Spaghetti", "Plain Flour", "Sugar", "Rolled Oats", "Lentils",
          "Baked Beans", "Chopped Tomatoes", "Peanut Butter", "Honey"},
         {"500g", "1kg", "2kg"}},
        {"Household", "Cleaning", 35, 1, 3, 130, 0,
         {"Dish Soap", "Laundry Powder", "Fabric Softener", "Bleach", "Glass Cleaner", "Floor Cleaner", "Sponges",
          "Bin Bags"},
         {"Small", "Regular", "Bulk"}},
        {"Household", "Kitchen and Home", 45, 1, 3, 200, 0,
         {"Aluminium Foil", "Cling Film", "Paper Towels", "Toilet Tissue", "Matches", "Candles", "Light Bulbs",
          "Batteries AA"},
         {"Single", "Pack of 4", "Pack of 12"}},
    };
    return d;
}

// A new line's opening stock in the main warehouse, bought at its cost: the
// supplier's cost the receiving window brings for its next delivery.
void openingStock(DbConnection& db, int productCode, int packSize, Money cost, int units)
{
    StockLinePrices bought;
    bought.supplierCost = cost;
    // The prices and the movement must name the same product, pack size and location, or the cost
    // would sit on a different line from the stock.
    setStockLinePrices(db, {productCode, Quantity(packSize), 1}, bought);
    StockMovement m;
    m.line = {productCode, Quantity(packSize), 1};
    m.units = Quantity(units);
    m.kind = MovementKind::Adjustment;
    postStock(db, std::span(&m, 1));
}

// An EAN-13 bar code in the shop's own range (prefix 200).
QString barcodeFor(int serial)
{
    // The serial is padded to nine digits so that the code has twelve before its check digit.
    // Serial 1 gives 200000000001.
    QString digits = QStringLiteral("200%1").arg(serial, 9, 10, QLatin1Char('0'));
    int sum = 0;
    // Digits count once and three times in turn, from the left. For serial 1 the sum is 2 + 3 = 5.
    for (int i = 0; i < 12; ++i) sum += (digits.at(i).digitValue()) * (i % 2 == 0 ? 1 : 3);
    // The last remainder turns a 10 into 0. Serial 1 has the sum 5 and ends in 5; serial 22 has
    // the sum 10 and ends in 0.
    return digits + QString::number((10 - sum % 10) % 10);
}

QString twoPlaces(Money m) { return m.toString(2, Rounding::HalfAwayFromZero); }

}  // namespace

void addDemoRows(DbConnection& db)
{
    // Makes a second call do nothing. Products with codes below 12 do not stop the run.
    if (db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE >= 12"))) return;
    Transaction tx(db);

    // Departments name their section by its text, so the numbers given out are kept by name.
    QHash<QString, QString> sectionIds;
    for (const char* name : kSections) {
        const qint64 id = ShopSections::takeNumber(db).value_or(0);
        ShopSections::save(db, QString::number(id), QString::fromLatin1(name), 1);
        sectionIds.insert(QString::fromLatin1(name), QString::number(id));
    }
    // The dispensary is the section whose products the till sells by script.
    reference::setDispensarySection(db, sectionIds.value(QStringLiteral("Dispensary")).toInt());

    // A database without creditor settings uses the default ones.
    const CreditorAccountSettings creditors = Suppliers::creditorSettings(db).value_or(CreditorAccountSettings{});
    QList<int> supplierCodes;
    // A copy of the entry, as Suppliers::add works on it and the code is read from it afterwards.
    for (SupplierFields s : kSuppliers) {
        Suppliers::add(db, s, creditors, 0);  // set up before anyone logs in
        // Appended in the order of kSuppliers, so the positions in the department table find the
        // right code.
        supplierCodes << s.code.toInt();
    }

    // Looked up by position, not by the first number of the pair, so the rates must stay in the
    // order of the tax codes 0, 1 and 2.
    const QList<QPair<int, Money>> vat{{0, Money(0)}, {1, Money(15)}, {2, Money(5)}};
    // Never restarts between departments, which keeps the bar codes unique.
    int serial = 0;
    for (const DemoDepartment& d : departments()) {
        Departments::Fields dept;
        dept.deptId = QString::number(Departments::takeNumber(db).value_or(0));
        dept.name = QString::fromLatin1(d.name);
        dept.sectionId = sectionIds.value(QString::fromLatin1(d.section));
        dept.markup = QString::number(d.markup);
        Departments::save(db, dept);
        const Money vatRate = vat.at(d.taxCode).second;

        for (int p = 0; p < d.products.size(); ++p) {
            for (int v = 0; v < d.variants.size(); ++v) {
                ++serial;
                const QString code = QString::number(Products::takeNumber(db).value_or(0));
                // Larger variants cost more; products of a department differ a little.
                const Money cost = Money::fromUnits(qint64(d.unitCost) * (v + 1) * (100 + 7 * p) / 100 * 100);
                // The small Paracetamol Tabs cost 1.80; a 35% markup makes 2.43 before tax. For
                // the regular Ibuprofen Tabs, 180 * 2 * 107 / 100 drops a fraction and gives 385
                // cents, so costs are whole cents.
                const Money b4 = cost * (Money(100) + Money(d.markup)) / Money(100);
                // Tax goes on the price with the markup already in it: 2.43 at 15% is 2.7945, sold
                // at 2.79. A zero-rated product keeps its price before tax.
                const Money selling = b4 * (Money(100) + vatRate) / Money(100);
                ProductInput in;
                in.departmentId = dept.deptId.toInt();
                in.productCode = code.toInt();
                in.barCode = barcodeFor(serial);
                // Names are cut at 40 characters.
                in.productName = QStringLiteral("%1 %2").arg(QLatin1String(d.products.at(p)), QLatin1String(d.variants.at(v))).left(40);
                in.supplierCode = supplierCodes.value(d.supplier);
                in.taxCode = int16_t(d.taxCode);
                in.markUp = Money(d.markup);
                in.reorderLevel = Money(5);
                in.reorderQty = Money(24);
                // Each price is rounded to cents only here, from its own unrounded value, so one
                // rounding does not feed the next.
                in.cost = *Money::parse(twoPlaces(cost));
                in.priceB4Tax = *Money::parse(twoPlaces(b4));
                in.selling = *Money::parse(twoPlaces(selling));
                in.packSize = 1;
                // Dispensary products go to bin 3; the others alternate, bin 2 for odd serials and
                // bin 1 for even ones.
                in.binLocationId = QLatin1String(d.section) == QLatin1String("Dispensary") ? 3 : 1 + serial % 2;
                // The product is written before its stock line gets a cost and a quantity.
                Products::write(db, in, 1);
                // Stock in the warehouse; every seventh line is out of stock.
                const int quantity = serial % 7 == 0 ? 0 : 6 + (serial * 13) % 90;
                // Quantities run from 6 to 95 apart from the empty lines: serial 1 gets 6 + 13 =
                // 19, serial 7 gets 0.
                openingStock(db, in.productCode, 1, in.cost, quantity);
                if (d.caseSize > 0) {
                    // A case of the product: a second stock line.
                    in.existing = true;
                    // The same input is used again, so the case keeps the product's code, bar
                    // code, name, tax code and bin; only the pack size and prices change.
                    in.packSize = d.caseSize;
                    in.cost = *Money::parse(twoPlaces(cost * d.caseSize));
                    // Multiplied before rounding. Orange Juice 330ml is 1.125 before tax, so a
                    // case of 6 is 6.75; starting from the rounded 1.13 would make it 6.78.
                    in.priceB4Tax = *Money::parse(twoPlaces(b4 * d.caseSize));
                    in.selling = *Money::parse(twoPlaces(selling * d.caseSize));
                    Products::write(db, in, 1);
                    // Whole cases only: 19 singles give 3 cases, and an empty line gives none.
                    // They come on top of the singles, which are not reduced.
                    openingStock(db, in.productCode, d.caseSize, in.cost, quantity / 6);
                }
            }
        }
    }
    // Nothing is committed until the last product is in, so a failure on the way does not leave
    // half a catalogue that the check at the top would take for a full one.
    tx.commit();
}

}  // namespace qm::catalogue
