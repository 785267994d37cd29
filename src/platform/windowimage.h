#pragma once
// Printing a window's own image on the default printer, scaled to the page
// and kept in proportion, as a form prints itself.

#include <QImage>
#include <QString>

namespace qm {

// Where the workstation sends printed reports to a folder as PDF files (see
// reportPrintFolder), the image goes there as one. No default printer
// otherwise: "482 Printer error".
void printWindowImage(const QImage& image, const QString& docName);

// Tests send the page to a PDF file instead of the printer (empty: the
// printer again).
void setWindowImagePdf(const QString& pdfFile);

}  // namespace qm
