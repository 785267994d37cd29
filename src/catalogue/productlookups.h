#pragma once
// What the product window reads besides the product itself: the settings and
// lists it opens with, and the small look-ups that run when a box is left.
// Each runs its own bound statement and keeps nothing.

#include "core/money.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The settings the product window opens with.
struct ProductWindowSettings {
    int dispensarySection = 0;    // SETUP.DISPENSARYSECTIONID; its departments are not offered
    bool compactLayout = false;   // a site code other than the full-layout one hides the drug fields
    Money defaultMarkup = Money(20);  // CONTROLS.DEFAULTMARKUP_POS
};

// A supplier found by its code: the code as stored and the name.
struct SupplierName {
    QString code;
    QString name;
};

class ProductLookups {
public:
    // Reads the opening settings, and the branch's pricing switches again.
    static ProductWindowSettings openingSettings(DbConnection& db);
    // The window's lists, each in name order.
    static QStringList taxCodes(DbConnection& db);
    static QStringList drugSchedules(DbConnection& db);
    static QStringList departmentNames(DbConnection& db, int dispensarySection);
    static QStringList binLocations(DbConnection& db);

    // The bin location of that name (any case), lowest id first.
    static std::optional<QString> binLocationId(DbConnection& db, const QString& name);
    // The name of a bin location; nothing when there is no such bin.
    static std::optional<QString> binLocationName(DbConnection& db, int locationId);
    // The drug schedule code of a description (any case).
    static std::optional<QString> scheduleCode(DbConnection& db, const QString& description);
    // The description of a drug schedule code (any case).
    static std::optional<QString> scheduleDescription(DbConnection& db, const QString& code);
    // The name of a drug form code (any case).
    static std::optional<QString> drugFormName(DbConnection& db, const QString& code);
    // The VAT percent of a tax code; nothing for a code that is no number.
    static std::optional<Money> vatPercent(DbConnection& db, const QString& taxCode);
    // The supplier of a code; nothing for a code that is no number.
    static std::optional<SupplierName> supplier(DbConnection& db, const QString& code);
    // The name of a product; nothing for a code that is no number.
    static std::optional<QString> productName(DbConnection& db, const QString& productCode);
};

}  // namespace qm::catalogue
