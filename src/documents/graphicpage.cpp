/*
 * Opens a PDF file or a system printer as a paint device and draws text and pictures on it at a
 * position kept in millimetres. printerOutput chooses the kind of output; its beginDocument hands
 * out the device a MillimetrePage paints on, and that device stays valid until the document is
 * ended. QR codes are turned into images here as well, ready to be drawn like other pictures.
 */
#include "documents/graphicpage.h"

#include "core/messages.h"
#include "core/ownerfiles.h"
#include "platform/rawprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <qrencode.h>

namespace qm::documents {

namespace {

constexpr double kMmPerInch = 25.4;

// A static inside the function is built on first use, so it is ready whatever the start-up order.
// While it is empty, printerOutput chooses by the printer's name.
GraphicOutputFactory& outputFactory()
{
    static GraphicOutputFactory f;
    return f;
}

void showNotReady()
{
    msgBox(QStringLiteral("Receipt printer Not Ready"), QStringLiteral("Printing Error"), MsgIcon::Warning);
}

// Every document of the job as a PDF file of its own.
class PdfFilesOutput : public GraphicOutput {
public:
    // The path of document n (1, 2, ...) of the job.
    explicit PdfFilesOutput(std::function<QString(int)> pathOf) : m_pathOf(std::move(pathOf)) {}

    QPaintDevice* beginDocument(const QString& documentName, const QSizeF& pageMm) override
    {
        const QString path = m_pathOf(++m_count);
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setOutputFormat(QPrinter::PdfFormat);
        m_printer->setOutputFileName(path);
        m_printer->setDocName(documentName);
        // ExactMatch keeps Qt from replacing the size with a standard one close to it. With zero
        // margins and full page, the millimetres count from the paper's corner.
        m_printer->setPageSize(QPageSize(pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        m_printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        m_printer->setFullPage(true);
        return m_printer.get();
    }
    void endDocument() override
    {
        // The path is read first because the printer holding it is destroyed next. An aborted
        // document's file is removed only after that, when the printer no longer has it open. The
        // flag is then cleared so that the job's next document is kept.
        const QString path = m_printer ? m_printer->outputFileName() : QString();
        m_printer.reset();
        if (m_aborted && !path.isEmpty()) QFile::remove(path);
        else if (!path.isEmpty()) keepToOwner(path);
        m_aborted = false;
    }
    // An unfinished document leaves no file.
    void abortDocument() override { m_aborted = true; }

private:
    std::function<QString(int)> m_pathOf;
    std::unique_ptr<QPrinter> m_printer;
    int m_count = 0;
    bool m_aborted = false;
};

// The system printer of that name; the default printer stays as it is.
class SystemPrinterOutput : public GraphicOutput {
public:
    explicit SystemPrinterOutput(QString name) : m_name(std::move(name)) {}

    QPaintDevice* beginDocument(const QString& documentName, const QSizeF&) override
    {
        // The name must match an installed printer exactly, case included. The null device makes
        // Job::document return false without drawing.
        if (m_name.isEmpty() || !QPrinterInfo::availablePrinterNames().contains(m_name)) {
            showNotReady();
            return nullptr;
        }
        m_printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(m_name), QPrinter::HighResolution);
        m_printer->setPrinterName(m_name);
        m_printer->setDocName(documentName);
        return m_printer.get();
    }
    void endDocument() override { m_printer.reset(); }
    void abortDocument() override
    {
        if (m_printer) m_printer->abort();
        m_printer.reset();
    }

private:
    QString m_name;
    std::unique_ptr<QPrinter> m_printer;
};

// A file name made of a printer's name: what a file name cannot hold becomes "_".
QString fileSafe(QString name)
{
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    // For example "Till/1:A" becomes "Till_1_A"; control characters are replaced too.
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 32) c = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("printer") : name;
}

}  // namespace

MillimetrePage::MillimetrePage(QPaintDevice* device) : m_device(device), m_painter(std::make_unique<QPainter>())
{
    // The device is not owned and must outlive the painting. If the painter cannot begin on it,
    // printLine and drawPicture do nothing.
    if (m_device) m_painter->begin(m_device);
    if (m_painter->isActive()) m_painter->setPen(Qt::black);
}

MillimetrePage::~MillimetrePage() { end(); }

bool MillimetrePage::isActive() const { return m_painter && m_painter->isActive(); }

void MillimetrePage::setFontName(const QString& family) { m_family = family; }
void MillimetrePage::setFontSize(double points) { m_points = points; }
void MillimetrePage::setBold(bool on) { m_bold = on; }

QFont MillimetrePage::currentFont() const
{
    QFont f(m_family);
    // Qt does not accept a point size of 0 or less, so 1 is used instead.
    f.setPointSizeF(m_points > 0 ? m_points : 1);
    f.setBold(m_bold);
    f.setKerning(false);
    // The hint guides the choice of a substitute when the family is not installed, so that the
    // columned lines still get a fixed-width face.
    f.setStyleHint(m_family.contains(QLatin1String("Courier"), Qt::CaseInsensitive) ? QFont::TypeWriter : QFont::Serif);
    return f;
}

// Dots per millimetre: a device of 254 dpi gives 10, so 8 mm becomes 80 dots.
double MillimetrePage::dotsPerMmX() const { return m_device ? m_device->logicalDpiX() / kMmPerInch : 1; }
double MillimetrePage::dotsPerMmY() const { return m_device ? m_device->logicalDpiY() / kMmPerInch : 1; }

double MillimetrePage::pageHeightMm() const { return m_device ? m_device->height() / dotsPerMmY() : 0; }

double MillimetrePage::lineHeight() const
{
    if (!m_device) return 0;
    // Measured for the device itself, so the spacing is in its dots before it is turned into
    // millimetres.
    return QFontMetricsF(currentFont(), m_device).lineSpacing() / dotsPerMmY();
}

void MillimetrePage::printLine(const QString& text)
{
    if (!isActive()) return;
    const QFont font = currentFont();
    const QFontMetricsF metrics(font, m_device);
    const double height = metrics.lineSpacing() / dotsPerMmY();
    // A line that would run past the bottom goes to the top of a new page.
    if (m_y > 0 && m_y + height > pageHeightMm()) {
        // On a 297 mm page a 4 mm line at 293 still fits, while one at 294 would end at 298 and
        // starts a new page. The check for m_y > 0 lets a line taller than the page print at the
        // top instead of asking for yet another page. On a device without pages the position just
        // runs on.
        if (auto* paged = dynamic_cast<QPagedPaintDevice*>(m_device); paged && paged->newPage()) m_y = 0;
    }
    if (!text.isEmpty()) {
        m_painter->setFont(font);
        // drawText takes the baseline, so the ascent is added to make m_y the top of the line.
        m_painter->drawText(QPointF(m_x * dotsPerMmX(), m_y * dotsPerMmY() + metrics.ascent()), text);
    }
    // An empty text moves down as well, which is how blank lines are made. An indent set before
    // the call holds for this one line.
    m_x = 0;
    m_y += height;
}

void MillimetrePage::drawPicture(const QImage& picture, const QRectF& mm)
{
    if (!isActive() || picture.isNull()) return;
    // The picture is stretched to fill the rectangle, whatever its own proportions. The position
    // does not move and no new page is started.
    const QRectF target(mm.x() * dotsPerMmX(), mm.y() * dotsPerMmY(), mm.width() * dotsPerMmX(), mm.height() * dotsPerMmY());
    m_painter->drawImage(target, picture);
}

void MillimetrePage::end()
{
    if (m_painter && m_painter->isActive()) m_painter->end();
}

std::unique_ptr<GraphicOutput> printerOutput(const QString& printerName)
{
    // An installed factory comes before everything else, then a "file:" name, then the raw print
    // folder, and last the system printer.
    if (outputFactory()) return outputFactory()(printerName);
    // A file printer: each document is "<base>-<n>.pdf" with the next free n,
    // beside the file the raw jobs (the paper cut) are appended to.
    QString base;
    if (printerName.startsWith(QLatin1String("file:"))) {
        const QFileInfo info(printerName.mid(5));
        // Only the last suffix is dropped: "file:/out/slip.txt" gives the base "/out/slip" and a
        // first document "/out/slip-1.pdf".
        base = info.dir().filePath(info.completeBaseName());
    } else if (!platform::rawPrintFolder().isEmpty()) {
        base = QDir(platform::rawPrintFolder()).filePath(fileSafe(printerName));
    }
    if (!base.isEmpty()) {
        // The lambda outlives this function, so it holds its own copy of the base. It looks on
        // disk for each document: with -1 and -3 present the next is -2, then -4. Numbering
        // therefore goes on across jobs without overwriting earlier files.
        return std::make_unique<PdfFilesOutput>([base](int) {
            int n = 1;
            while (QFileInfo::exists(base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf"))) ++n;
            return base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".pdf");
        });
    }
    return std::make_unique<SystemPrinterOutput>(printerName);
}

// An empty factory brings back the choice by printer name.
void setGraphicOutputFactory(GraphicOutputFactory factory) { outputFactory() = std::move(factory); }

QImage qrCodeImage(const QString& text, int pixelsPerModule)
{
    // A null image is the answer to an empty text, a module size below 1 or a text the encoder
    // refuses, such as one too long for a QR code.
    if (text.isEmpty() || pixelsPerModule < 1) return {};
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library take the smallest symbol that holds the data.
    QRcode* code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_M);
    if (!code) return {};
    constexpr int quiet = 4;
    // The quiet border of 4 modules is added on both sides: a 21-module code at 4 pixels gives (21
    // + 8) * 4 = 116 pixels.
    const int side = (code->width + 2 * quiet) * pixelsPerModule;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so the fill also makes the border and only dark modules need drawing.
    image.fill(0);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module's byte tells dark from light; the other bits describe its
            // role and are ignored.
            if (!(code->data[y * code->width + x] & 1)) continue;
            for (int dy = 0; dy < pixelsPerModule; ++dy)
                for (int dx = 0; dx < pixelsPerModule; ++dx)
                    image.setPixel((x + quiet) * pixelsPerModule + dx, (y + quiet) * pixelsPerModule + dy, 1);
        }
    // The code belongs to the caller of the library and is freed here, once its modules have been
    // copied.
    QRcode_free(code);
    return image;
}

}  // namespace qm::documents
