#pragma once
// The tables outside the product and supplier rows whose columns name a
// stock line (product code and pack size) or a supplier (supplier code),
// each with its owner's writer that re-keys it. The product merge and the
// supplier merge call every writer listed here (the rows naming the source
// then name the destination), and a supplier is not deleted while one of
// these columns still names it.
//
// The writers are the owning folders' own functions, each an UPDATE of its
// own table with bound values inside the merge's transaction; this registry
// holds no SQL that writes them. The tables of folders this one builds on
// are listed here from the start (codereferences.cpp). A subsystem above the
// suppliers adds its table from its module's schema set-up, next to the
// table's layout, with its own writer:
//
//   m.schema = [](SchemaRegistry& s) {
//       s.add(schemaModule());
//       catalogue::CodeReferences::addSupplier("EXPENSES", "SUPPLIERCODE", &expenses::rekeySupplier);
//   };
//
// Tables (or the named columns) that do not exist in a database are passed
// over, so a table can be listed before its subsystem is installed. Names
// must be plain identifiers; they are read (the delete guard, the progress
// shown) but never written through.

#include "core/money.h"

#include <QList>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// Every row naming the stock line (fromCode, fromPack) names (toCode, toPack).
using StockLineRekey = std::function<void(DbConnection& db, qint32 fromCode, const Quantity& fromPack, qint32 toCode,
                                          const Quantity& toPack)>;
// Every row naming the supplier `from` names `to`.
using SupplierRekey = std::function<void(DbConnection& db, qint32 from, qint32 to)>;

struct StockLineColumns {
    QString table;
    QString codeColumn;
    QString packColumn;
    StockLineRekey rekey;
    // The same table and columns (a writer is not compared).
    bool operator==(const StockLineColumns& o) const
    {
        return table == o.table && codeColumn == o.codeColumn && packColumn == o.packColumn;
    }
};

struct SupplierColumn {
    QString table;
    QString codeColumn;
    SupplierRekey rekey;
    bool operator==(const SupplierColumn& o) const { return table == o.table && codeColumn == o.codeColumn; }
};

class CodeReferences {
public:
    // Adds a table with its owner's writer (once; a second add of the same
    // columns is ignored). An identifier that is not a plain name, or no
    // writer, throws AppError.
    static void addStockLine(const QString& table, const QString& codeColumn, const QString& packColumn, StockLineRekey rekey);
    static void addSupplier(const QString& table, const QString& codeColumn, SupplierRekey rekey);

    // Everything listed, in the order added (the known tables first).
    static QList<StockLineColumns> stockLines();
    static QList<SupplierColumn> suppliers();
    // Those whose table and columns exist in this database.
    static QList<StockLineColumns> stockLines(DbConnection& db);
    static QList<SupplierColumn> suppliers(DbConnection& db);
};

}  // namespace qm::catalogue
