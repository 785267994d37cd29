#pragma once
// The lines of the records a branch both makes and takes in (suppliers,
// departments, stock locations, products and their stock lines): the
// central branch sends its own under types 1, 2, 3, 6 and 7, and a branch
// sends the ones it made, each under the type of its kind inside a line of
// its own records (type 11). One writer and one reader of each kind's
// fields serves both.

#include "catalogue/exchangedrows.h"
#include "suppliers/suppliers.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace qm {
class RowReader;
}

namespace qm::exchange {

// A supplier's line from a row of kSupplierColumns (read in that order), and
// back: "code, name, street, area, town, telephone, day of the change".
extern const QString kSupplierColumns;
QStringList supplierFields(const QSqlQuery& q);
catalogue::Suppliers::Exchanged readSupplier(const QString& line);

// A department's or stock location's line: its number, name and day of the
// change, from a row of those three columns.
struct NamedRecord {
    qint32 id = 0;
    QString name;
    QDate changed;
};
QStringList namedFields(const QSqlQuery& q);
NamedRecord readNamed(const QString& line);

// A product's line from a row of kProductColumns; a stock line's from a row
// of kStockLineColumns (each with its table's name before every column when
// `alias` is given: "P" gives "P.PRODUCTCODE, P.BARCODE, ...").
QString productColumns(const QString& alias = QString());
QStringList productFields(const RowReader& r);
catalogue::ExchangedProduct readProduct(const QString& line);
QString stockLineColumns(const QString& alias = QString());
QStringList stockLineFields(const RowReader& r);
catalogue::ExchangedStockLine readStockLine(const QString& line);

}  // namespace qm::exchange
