#pragma once
// The drawing pieces every drawn till document uses: a Drawn document on a
// MillimetrePage (type sizes times the workstation's amplifier, rules, the
// logo strip, the QR square, the foot message) and a Job that hands each
// document of one print job its own page on the receipt printer.

#include "documents/graphicdocs.h"

#include <QImage>
#include <QString>
#include <memory>

namespace qm::documents {

class MillimetrePage;

namespace graphic {

inline const QString kTimes = QStringLiteral("Times New Roman");
inline const QString kCourier = QStringLiteral("Courier New");
constexpr int kSlipWidth = 40;  // characters of a columned line
// The heads over the item lines of a sale and of its copy.
inline const QString kColumnHeads = QStringLiteral("Code     Qty            Price  Amount Inc");

// One document on a page, with the amplifier applied to every size.
class Drawn {
public:
    Drawn(MillimetrePage& page, int amplifier) : m_page(page), m_amp(amplifier) {}

    MillimetrePage& page() { return m_page; }
    int amp() const { return m_amp; }

    // Typeface and size (times the amplifier); the weight only when given.
    void type(const QString& family, int baseSize);
    void type(const QString& family, int baseSize, bool bold);
    void size(int baseSize);
    void bold(bool on);
    void line(const QString& text = QString());
    void blankLines(int n);
    // A rule of dashes in "Courier New" at 9, in the weight given.
    void rule(bool boldRule = true);
    // A rule, then the size back to 8.
    void ruleBack8();

    // The logo strip at the top: the canvas stretched to 80 x 8 (times the
    // amplifier) millimetres, 1 mm below the current position; then 9 down.
    void logo(const QString& branchName, int namePoints);

    // The QR square 20 mm right and 5 mm below the position, 30 mm a side
    // (times the amplifier); then 40 down and the next line 1 mm in. A null
    // picture leaves the square empty.
    void qrPicture(const QImage& picture);
    // The square with the document's own QR code (see documentQrCode()).
    void qrCode(const QString& fiscalReference);

    // The foot message, one centred line per comma piece.
    void footMessage(const QString& message);

private:
    MillimetrePage& m_page;
    int m_amp;
};

// One job: its documents in order, each cut after it when asked.
class Job {
public:
    // Drawing needs the graphical application; a program without one (a
    // headless tool) gets a printer error instead of a crash.
    explicit Job(const GraphicPrint& print);
    ~Job();

    // Draws one document; false when the printer would not take it. With
    // FORCEDPAPERCUT on the paper is cut after it, unless cutAfter is false.
    // A failure while drawing drops the document and is thrown on.
    template <typename Draw>
    bool document(const QString& name, Draw draw, bool cutAfter = true)
    {
        MillimetrePage* page = begin(name);
        if (!page) return false;
        Drawn d(*page, m_print.amplifier);
        try {
            draw(d);
        } catch (...) {
            abort();
            throw;
        }
        finish(cutAfter);
        return true;
    }
    int done() const { return m_done; }

private:
    MillimetrePage* begin(const QString& name);
    void abort();
    void finish(bool cutAfter);

    GraphicPrint m_print;
    std::unique_ptr<GraphicOutput> m_output;
    std::unique_ptr<MillimetrePage> m_page;
    int m_done = 0;
};

}  // namespace graphic
}  // namespace qm::documents
