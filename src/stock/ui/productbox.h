#pragma once
// The product box of the stock document windows (receiving, purchase return,
// write-off) when the branch searches by barcode.

class QLineEdit;

namespace qm::stock {

// With SETUP's SEARCHBYBARCODE on, the box must hold more than six digits
// (a supplier's barcode), else "Barcode not valid. Search Using Supplier's
// Barcode" is shown and false returned, the box left as it was; an in-store
// barcode of 15 digits is replaced in the box by the product code its
// characters 6 to 12 hold. With the switch off the box is taken as typed.
bool takeBarcodeSearch(QLineEdit* box);

}  // namespace qm::stock
