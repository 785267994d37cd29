#pragma once
// The one exchange rate of the forex-rated departments' products
// (CONTROLS.FOREXRATEDDEPTEXCHANGERATE).

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::reference {

class ForexRate {
public:
    // The stored rate as plain text ("0" without a row, empty when it holds no value).
    static QString load(DbConnection& db);
    enum class SaveResult { Saved, Invalid, BeyondLimit, NoRow };
    // Saves any numeric text (0 and negative rates included) within an
    // exchange rate's limit; one beyond it is BeyondLimit, nothing written.
    static SaveResult save(DbConnection& db, const QString& text);
};

}  // namespace qm::reference
