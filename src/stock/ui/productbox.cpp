/*
 * Checks and converts a barcode typed into a product box, and offers the products window when a
 * search ends without a product.
 */
#include "stock/ui/productbox.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/windows.h"

#include <QLineEdit>

namespace qm::stock {

bool takeBarcodeSearch(QLineEdit* box)
{
    if (!SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) return true;
    const QString text = box->text().trimmed();
    bool digits = !text.isEmpty();
    for (const QChar c : text) digits = digits && c.isDigit();
    if (!digits || text.size() <= 6) {
        msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
        return false;
    }
    // An in-store barcode carries the product code in its characters 6 to 12.
    if (text.size() == 15) box->setText(QString::number(text.mid(5, 7).toLongLong()));
    // For 200000012345678 the seven characters taken are 0012345, and the number conversion drops
    // the zeros, leaving 12345. Other accepted lengths stay as typed.
    return true;
}

void offerNewProduct(const QString& title)
{
    if (askAsKeysRunOn(QStringLiteral("Do you want to add a new product"), title)) showWindow(QStringLiteral("frmProducts"));
}

}  // namespace qm::stock
