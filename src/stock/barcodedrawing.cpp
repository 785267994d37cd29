/*
 * Encodes a text as Code 128 with Zint and paints the bars into a greyscale image. Zint gives the
 * bar positions in its own units, which are scaled to the image width in dots. Each early return
 * hands back the requested size with a null image, so callers test isNull.
 */
#include "stock/barcodedrawing.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <zint.h>

namespace qm::stock {

namespace {

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

constexpr double kLargestMm = 2000;

}  // namespace

BarcodePicture renderBarcode(const QString& value, double heightMm, double widthMm)
{
    BarcodePicture picture;
    picture.sizeMm = QSizeF(widthMm, heightMm);
    // The negated comparisons also reject NaN, which a plain "<= 0" would let through.
    if (value.isEmpty() || !(heightMm > 0) || !(widthMm > 0) || heightMm > kLargestMm || widthMm > kLargestMm) return picture;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return picture;
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->border_width = 0;
    const QByteArray utf8 = value.toUtf8();
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()), 0)
        >= ZINT_ERROR)
        return picture;
    const zint_vector* vector = symbol->vector;
    if (!vector || vector->width <= 0) return picture;

    const int w = std::max(1, int(std::lround(widthMm * kBarcodeDotsPerMm)));
    const int h = std::max(1, int(std::lround(heightMm * kBarcodeDotsPerMm)));
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    image.setDotsPerMeterX(kBarcodeDotsPerMm * 1000);
    image.setDotsPerMeterY(kBarcodeDotsPerMm * 1000);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        const double scale = double(w) / double(vector->width);
        // Every bar of a Code 128 symbol runs the full height: only the
        // bars' places along the symbol matter.
        for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
            // Both edges are rounded, not the width, so errors do not add up along the symbol. At
            // scale 2.5, a bar at 3 of width 1 runs from 8 to 10.
            const int left = int(std::lround(r->x * scale));
            const int right = int(std::lround((r->x + r->width) * scale));
            if (right > left) p.fillRect(left, 0, right - left, h, Qt::black);
        }
    }
    picture.image = image;
    return picture;
}

}  // namespace qm::stock
