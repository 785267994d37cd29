#pragma once
// Folding one supplier (the source) into another (the destination): every
// product and document line that names the source names the destination, the
// source's opening and current balances are added to the destination's
// (its balance row made when it has none), and the source's balance row and
// supplier row go. One transaction: it happens wholly or not at all.

#include "suppliers/mergeprogress.h"

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

class SupplierMerge {
public:
    enum class Focus { None, Source, Destination };

    // The codes as the window's hidden boxes hold them. A refusal shows its
    // message ("Supplier Merge Error") and returns false with the box that
    // takes the focus; a database error throws and leaves everything as it was.
    static bool merge(DbConnection& db, const QString& sourceCode, const QString& destinationCode, Focus* focus = nullptr,
                      const Progress& progress = {});
};

}  // namespace qm::catalogue
