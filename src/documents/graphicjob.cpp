/*
 * Draws the repeated pieces of a till document and takes each document of a job through its life
 * on the printer output. Job obtains the output once. For each document it begins a device, wraps
 * it in a new page and lets the caller draw through Drawn, then closes it with finish, or with
 * abort when the drawing throws.
 */
#include "documents/graphicjob.h"

#include "core/apperror.h"
#include "documents/graphicpage.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"

#include <QGuiApplication>

namespace qm::documents::graphic {

void Drawn::type(const QString& family, int baseSize)
{
    m_page.setFontName(family);
    m_page.setFontSize(baseSize * m_amp);
}

void Drawn::type(const QString& family, int baseSize, bool bold)
{
    type(family, baseSize);
    m_page.setBold(bold);
}

void Drawn::size(int baseSize) { m_page.setFontSize(baseSize * m_amp); }
void Drawn::bold(bool on) { m_page.setBold(on); }
void Drawn::line(const QString& text) { m_page.printLine(text); }

void Drawn::blankLines(int n)
{
    for (int i = 0; i < n; ++i) line();
}

void Drawn::rule(bool boldRule)
{
    type(kCourier, 9, boldRule);
    line(slip::dashes(kSlipWidth));
}

void Drawn::ruleBack8()
{
    // "Courier New" and the bold weight stay set afterwards; just the size changes.
    rule();
    size(8);
}

void Drawn::logo(const QString& branchName, int namePoints)
{
    const QImage strip = logoStrip(branchName, namePoints * m_amp);
    const double x = m_page.currentX();
    const double y = m_page.currentY();
    // Drawing a picture leaves the position alone, so it is moved by hand. The 1 mm gap is not
    // amplified: at amplifier 2 the strip covers y + 1 to y + 17 and the next line starts at y +
    // 18.
    m_page.drawPicture(strip, QRectF(x, y + 1, 80.0 * m_amp, 8.0 * m_amp));
    m_page.setCurrentY(y + 9.0 * m_amp);
}

void Drawn::qrPicture(const QImage& picture)
{
    const double x = m_page.currentX();
    const double y = m_page.currentY();
    if (!picture.isNull()) m_page.drawPicture(picture, QRectF(x + 20, y + 5, 30.0 * m_amp, 30.0 * m_amp));
    m_page.setCurrentY(y + 40.0 * m_amp);
    m_page.setCurrentX(1);
}

void Drawn::qrCode(const QString& fiscalReference) { qrPicture(documentQrCode(fiscalReference)); }

void Drawn::footMessage(const QString& message)
{
    for (const QString& piece : slip::commaPieces(message)) line(slip::centred(piece, kSlipWidth));
}

Job::Job(const GraphicPrint& print) : m_print(print)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) throw AppError(482, QStringLiteral("Printer error"));
    m_output = printerOutput(print.printerName);
}

// Defined here because the header only forward-declares the types its unique_ptr members delete.
Job::~Job() = default;

MillimetrePage* Job::begin(const QString& name)
{
    const int amp = m_print.amplifier;
    QPaintDevice* device = m_output->beginDocument(name, QSizeF(104.0 * amp, 297.0 * amp));
    if (!device) return nullptr;
    m_page = std::make_unique<MillimetrePage>(device);
    return m_page.get();
}

void Job::abort()
{
    m_output->abortDocument();
    m_page->end();
    m_page.reset();
    m_output->endDocument();
}

void Job::finish(bool cutAfter)
{
    // The painter has to end before endDocument lets go of its device; the cut comes last so that
    // it follows the printed document.
    m_page->end();
    m_page.reset();
    m_output->endDocument();
    ++m_done;
    if (cutAfter && m_print.forcedPaperCut) CutReceiptPaper();
}

}  // namespace qm::documents::graphic
