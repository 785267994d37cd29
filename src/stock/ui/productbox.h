#pragma once
// The product box of the stock document windows (receiving, purchase return,
// write-off) when the branch searches by barcode, and the question every
// stock window asks when its product list is left without a product.

class QLineEdit;
class QString;

namespace qm::stock {

// With SETUP's SEARCHBYBARCODE on, the box must hold more than six digits
// (a supplier's barcode), else "Barcode not valid. Search Using Supplier's
// Barcode" is shown and false returned, the box left as it was; an in-store
// barcode of 15 digits is replaced in the box by the product code its
// characters 6 to 12 hold. With the switch off the box is taken as typed.
bool takeBarcodeSearch(QLineEdit* box);

// The product list left without a product (Esc, or nothing found): "Do you
// want to add a new product", titled `title`, asked as the keys run on
// (askAsKeysRunOn): a name typed on at speed answers No and opens nothing;
// Yes opens the products window, not waited for.
void offerNewProduct(const QString& title);

}  // namespace qm::stock
