#pragma once
// The barcodes of the drawn labels and of the label sheet preview: a Code 128
// symbol of the value, drawn to the height and width asked for in
// millimetres and handed back as a picture with its size. Code 128 takes the
// three kinds of value the labels encode: the in-store digit codes, product
// codes as text and the products' stored barcodes as stored.

#include <QImage>
#include <QSizeF>
#include <QString>

namespace qm::stock {

struct BarcodePicture {
    QImage image;  // null when there is nothing to draw (see renderBarcode)
    QSizeF sizeMm; // the picture's width and height in millimetres
    bool isNull() const { return image.isNull(); }
};

// The dots per millimetre the pictures are drawn at (about 300 dpi).
inline constexpr int kBarcodeDotsPerMm = 12;

// The value's barcode, widthMm wide and heightMm high (bars without a
// printed text), its resolution set so that the image's physical size is
// that size. A null picture for an empty value, a value Code 128 cannot
// carry (characters outside Latin-1), or a size not above 0 or beyond 2 m.
BarcodePicture renderBarcode(const QString& value, double heightMm, double widthMm);

}  // namespace qm::stock
