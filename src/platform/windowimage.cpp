/*
 * Prints one image on one page, either into a PDF file or on the default printer. The target is
 * settled first, then the page is set up, and only then does painting begin. A file name set
 * through setWindowImagePdf stays in force for later calls until it is replaced or emptied.
 */
#include "platform/windowimage.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "platform/reporttemplate.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm {

namespace {
QString& pdfTarget()
{
    static QString file;
    return file;
}
}  // namespace

void setWindowImagePdf(const QString& pdfFile) { pdfTarget() = pdfFile; }

void printWindowImage(const QImage& image, const QString& docName)
{
    std::unique_ptr<QPrinter> printer;
    // A workstation without a printer sends its printed reports to a folder
    // as PDF files: a window's image goes there too.
    const QString folder = pdfTarget().isEmpty() ? reportPrintFolder() : QString();
    // The set file wins, then a new file in the print folder; an empty name means the printer.
    const QString pdf = !pdfTarget().isEmpty() ? pdfTarget() : folder.isEmpty() ? QString() : reportPrintFile(folder, docName);
    if (!pdf.isEmpty()) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
    } else {
        const QPrinterInfo target = QPrinterInfo::defaultPrinter();
        if (target.isNull()) throw AppError(482, QStringLiteral("Printer error"));
        printer = std::make_unique<QPrinter>(target, QPrinter::HighResolution);
    }
    printer->setDocName(docName);
    // Must come before the painter begins, so that the viewport below is that of the turned page.
    if (image.width() > image.height()) printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer.get())) throw AppError(482, QStringLiteral("Printer error"));
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Enlarges as well as shrinks: an 800 x 400 image on a 4000 x 3000 viewport becomes 4000 x
    // 2000, placed at the top left.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), image);
    painter.end();
    // Ending the painter finishes the file, so this step follows it.
    if (!pdf.isEmpty()) keepToOwner(pdf);
}

}  // namespace qm
