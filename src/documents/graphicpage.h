#pragma once
// A page drawn in millimetres, the way the drawn till documents (the graphic
// sale invoice, the credit note and the reprints) lay themselves out: one
// text line at a time from the left edge, a current position that the
// document may move, a typeface with a size in points and a weight, and
// pictures stretched into rectangles. Columns inside a line are made with
// blanks in a fixed-pitch typeface.
//
// Typefaces are asked for by the names the documents use ("Times New Roman",
// "Courier New"); fontconfig maps them to the metric-compatible faces
// installed on the machine, so the widths of the columns stay those of the
// named faces.
//
// Where the documents go: a GraphicOutput hands out one paint device per
// document of a job. printerOutput() selects the printer for the job by name
// and never changes the system's default printer.

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPaintDevice;

namespace qm::documents {

class MillimetrePage {
public:
    // Paints on the device from the top-left corner of its printable area.
    // The device must outlive the page. A paged device (a printer, a PDF)
    // gets a new page when a line would run past the bottom of the current one.
    explicit MillimetrePage(QPaintDevice* device);
    ~MillimetrePage();
    MillimetrePage(const MillimetrePage&) = delete;
    MillimetrePage& operator=(const MillimetrePage&) = delete;

    bool isActive() const;

    void setFontName(const QString& family);
    void setFontSize(double points);
    void setBold(bool on);
    QString fontName() const { return m_family; }
    double fontSize() const { return m_points; }
    bool bold() const { return m_bold; }

    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    void setCurrentX(double mm) { m_x = mm; }
    void setCurrentY(double mm) { m_y = mm; }

    // The height of one line of the current type, in millimetres.
    double lineHeight() const;
    // One text at the current position (its top there); afterwards the
    // position is the left edge, one line lower. The empty text is a blank line.
    void printLine(const QString& text = QString());
    // A picture stretched into the rectangle; the position does not move.
    void drawPicture(const QImage& picture, const QRectF& mm);
    // Finishes the painting; nothing can be drawn afterwards.
    void end();

private:
    QFont currentFont() const;
    double dotsPerMmX() const;
    double dotsPerMmY() const;
    double pageHeightMm() const;

    QPaintDevice* m_device;
    std::unique_ptr<QPainter> m_painter;
    QString m_family = QStringLiteral("Times New Roman");
    double m_points = 8;
    bool m_bold = false;
    double m_x = 0;
    double m_y = 0;
};

// Where the documents of one job go: one paint device per document.
class GraphicOutput {
public:
    virtual ~GraphicOutput() = default;
    // A new document of the job, sized for a page of the given millimetres
    // where the output chooses its paper (a file); nothing when the printer
    // cannot take it (the not-ready message has then been shown).
    virtual QPaintDevice* beginDocument(const QString& documentName, const QSizeF& pageMm) = 0;
    // The document is complete: it is sent, or written.
    virtual void endDocument() = 0;
    // The document is dropped unfinished (a failure while drawing).
    virtual void abortDocument() { endDocument(); }
};

// The output for a printer by name, in the manner of the raw jobs: a name
// "file:<dir>/<name>.<ext>" writes each document as "<dir>/<name>-<n>.pdf"
// with the next free n (the raw jobs of that printer go to the file itself);
// with a raw print folder set every printer P writes "<folder>/P-<n>.pdf";
// otherwise the system printer of that name takes the job. A name the system
// does not know shows "Receipt printer Not Ready" (warning icon, title
// "Printing Error") and nothing is printed.
std::unique_ptr<GraphicOutput> printerOutput(const QString& printerName);

// Tests and the reprints may route the drawn documents elsewhere: when set,
// printerOutput() returns what the factory makes. An empty factory restores
// the printers.
using GraphicOutputFactory = std::function<std::unique_ptr<GraphicOutput>(const QString& printerName)>;
void setGraphicOutputFactory(GraphicOutputFactory factory);

// A QR code of the text as a picture (libqrencode, error correction level M,
// a quiet zone of four modules); a null image for an empty text or one too
// long to encode.
QImage qrCodeImage(const QString& text, int pixelsPerModule = 8);

}  // namespace qm::documents
