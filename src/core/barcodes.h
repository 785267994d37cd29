#pragma once
// Telling a scanned barcode from a typed product code, and the in-store
// barcode printed on shelf-talker labels.

#include <QString>

namespace qm {

// Whether the text is a number under the user's locale (digits, sign,
// decimal and group separators, exponent); blanks around it are allowed.
bool isRegionalNumber(const QString& text);

// Trims leading and trailing blanks from the text, in place; true when what
// is left is a number under the user's locale (digits, sign, decimal and group
// separators, exponent) and longer than six characters.
bool IsBarcodeInput(QString& text);

// The sticker barcode of a product: "2", the first three characters of the
// code written with at least three digits (as a number, four digits), the code
// in at least seven digits, and characters 3 to 5 of the three-digit form (as
// a number, three digits). 15 characters for codes up to 9,999,999; position
// 6 to 12 hold the code.
QString MakeStickerBarcode(qint32 productCode);

}  // namespace qm
