#pragma once
// The columns that name a stock line (product code and pack size) or a
// supplier (supplier code) in tables outside the product and supplier rows.
// The product merge and the supplier merge rewrite every column listed here,
// and a supplier is not deleted while one of them still names it.
//
// Each subsystem that lays out such a table adds it from its schema module,
// next to the table's layout:
//
//   SchemaModule schemaModule()
//   {
//       catalogue::CodeReferences::addStockLine("QUOTATIONS", "PRODUCTCODE", "PACKSIZE");
//       catalogue::CodeReferences::addSupplier("EXPENSES", "SUPPLIERCODE");
//       return SchemaModule{...};
//   }
//
// Tables that do not exist in a database are passed over, so a table can be
// listed before its subsystem is installed. Names must be plain identifiers.

#include <QList>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

struct StockLineColumns {
    QString table;
    QString codeColumn;
    QString packColumn;
    bool operator==(const StockLineColumns&) const = default;
};

struct SupplierColumn {
    QString table;
    QString codeColumn;
    bool operator==(const SupplierColumn&) const = default;
};

class CodeReferences {
public:
    // Adds a table (once; a second add of the same columns is ignored). An
    // identifier that is not a plain name throws AppError.
    static void addStockLine(const QString& table, const QString& codeColumn, const QString& packColumn);
    static void addSupplier(const QString& table, const QString& codeColumn);

    // Everything listed, in the order added (the known tables first).
    static QList<StockLineColumns> stockLines();
    static QList<SupplierColumn> suppliers();
    // Those whose table and columns exist in this database.
    static QList<StockLineColumns> stockLines(DbConnection& db);
    static QList<SupplierColumn> suppliers(DbConnection& db);
};

}  // namespace qm::catalogue
