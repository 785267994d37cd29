#pragma once
// Merging stock lines: the records of each source stock line (product code
// and pack size) move to one destination line in every table listed in
// CodeReferences (through each table's owner's writer), the source line's
// stock (in units) is added to the destination's line in the same warehouse
// (made from the destination's line when it has none there), and a source
// product is deleted once none of its stock lines is left. The destination
// is never deleted or changed beyond its quantities. One transaction: it
// happens wholly or not at all.

#include "suppliers/mergeprogress.h"
#include "core/money.h"

#include <QList>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

struct MergeLine {
    QString productCode;  // as the source grid holds them
    QString packSize;
};

class ProductMerge {
public:
    // Refusals show their message ("Product Merge Error") and return false:
    // no source, no destination (or a destination stock line that does not
    // exist), a source of the destination's own product. A database error
    // throws and leaves everything as it was.
    static bool merge(DbConnection& db, const QList<MergeLine>& sources, const QString& destinationCode,
                      const QString& destinationPack, const Progress& progress = {});

    // Pack sizes as typed or shown ("10", "10.5", "1,000.00") as numbers.
    static Quantity packSize(const QString& text);
};

}  // namespace qm::catalogue
