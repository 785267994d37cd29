#pragma once
// The tables outside the records' own rows whose columns name a stock line
// (product code and pack size), a supplier (supplier code), a department, a
// stock location, a product whatever its pack size or a debtor account (its
// id), each with its owner's writer that re-keys it. The product merge and the supplier merge call every
// writer of their kind listed here (the rows naming the source then name the
// destination), a supplier is not deleted while one of these columns still
// names it, and a record this branch made that a branch exchange file's
// record of the same code moves aside takes every row naming it along
// (suppliers/ownrecords.h).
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
// Every row naming the record `from` (a supplier, a department, a stock
// location, a product, a debtor account) names `to`.
using CodeRekey = std::function<void(DbConnection& db, qint32 from, qint32 to)>;
using SupplierRekey = CodeRekey;

// The records other tables name by a code alone.
enum class CodeKind {
    Supplier,
    Department,
    Location,
    Product,  // every pack size at once (a column without a pack size)
    Account,  // a debtor account, by its id (only moved, never merged)
};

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

struct CodeColumn {
    QString table;
    QString codeColumn;
    CodeRekey rekey;
    bool operator==(const CodeColumn& o) const { return table == o.table && codeColumn == o.codeColumn; }
};
using SupplierColumn = CodeColumn;

class CodeReferences {
public:
    // Adds a table with its owner's writer (once; a second add of the same
    // columns is ignored). An identifier that is not a plain name, or no
    // writer, throws AppError.
    static void addStockLine(const QString& table, const QString& codeColumn, const QString& packColumn, StockLineRekey rekey);
    static void addSupplier(const QString& table, const QString& codeColumn, SupplierRekey rekey);
    static void addCode(CodeKind kind, const QString& table, const QString& codeColumn, CodeRekey rekey);

    // Everything listed, in the order added (the known tables first).
    static QList<StockLineColumns> stockLines();
    static QList<SupplierColumn> suppliers();
    // Those whose table and columns exist in this database.
    static QList<StockLineColumns> stockLines(DbConnection& db);
    static QList<SupplierColumn> suppliers(DbConnection& db);
    static QList<CodeColumn> codes(CodeKind kind);
    static QList<CodeColumn> codes(DbConnection& db, CodeKind kind);
};

}  // namespace qm::catalogue
