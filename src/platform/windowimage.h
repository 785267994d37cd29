#pragma once
// Printing a window's own image on the default printer, scaled to the page
// and kept in proportion, as a form prints itself.

#include <QImage>
#include <QString>

namespace qm {

// No default printer: "482 Printer error".
void printWindowImage(const QImage& image, const QString& docName);

// Tests send the page to a PDF file instead of the printer (empty: the
// printer again).
void setWindowImagePdf(const QString& pdfFile);

}  // namespace qm
