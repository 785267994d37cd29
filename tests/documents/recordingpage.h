#pragma once
// A paint device that records what a drawn document paints (texts with their
// fonts and baselines, pictures with their rectangles) at ten dots a
// millimetre on a page that never turns, and a graphic output that hands
// every document of a job such a device; and what the printer "Receipt" left
// in a raw print folder: its documents as PDF text and its paper cuts.
#include "documents/graphicpage.h"
#include "documents/sliptext.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <climits>
#include <memory>

namespace recordingpage {

using namespace qm::documents;

struct DrawnText {
    QPointF baseline;  // device dots
    QString text;
    QFont font;
};
struct DrawnPicture {
    QRectF rect;  // device dots
    QSize size;
};

// Ten dots a millimetre, and a page long enough never to turn.
constexpr int kDpi = 254;
constexpr double kDotsPerMm = 10.0;

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF&) override { pictures << DrawnPicture{r, pm.size()}; }
    void drawImage(const QRectF& r, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        pictures << DrawnPicture{r, image.size()};
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override { texts << DrawnText{p, item.text(), item.font()}; }
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> texts;
    QList<DrawnPicture> pictures;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

    // The first text drawn that contains the given one.
    const DrawnText* text(const QString& part) const
    {
        for (const DrawnText& t : engine.texts)
            if (t.text.contains(part)) return &t;
        return nullptr;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 1000;
        case PdmHeight: return 200000;
        case PdmWidthMM: return 100;
        case PdmHeightMM: return 20000;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// Every document of the job on a recording device of its own.
class RecordingOutput : public GraphicOutput {
public:
    explicit RecordingOutput(QList<std::shared_ptr<RecordingDevice>>* documents) : m_documents(documents) {}
    QPaintDevice* beginDocument(const QString&, const QSizeF&) override
    {
        m_documents->append(std::make_shared<RecordingDevice>());
        return m_documents->last().get();
    }
    void endDocument() override {}

private:
    QList<std::shared_ptr<RecordingDevice>>* m_documents;
};

// Every wanted line is on the page whole, and no line holds an unwanted text.
inline bool linesAsExpected(const QStringList& lines, const QStringList& present, const QStringList& absent)
{
    for (const QString& want : present)
        if (!lines.contains(want)) {
            qWarning("missing line \"%s\" in:\n%s", qPrintable(want), qPrintable(lines.join(QLatin1Char('\n'))));
            return false;
        }
    for (const QString& notWanted : absent)
        for (const QString& l : lines)
            if (l.contains(notWanted)) {
                qWarning("unexpected \"%s\" in line \"%s\"", qPrintable(notWanted), qPrintable(l));
                return false;
            }
    return true;
}

// The PDF documents of the printer "Receipt" in the folder, in the order printed.
inline QString receiptPdf(const QString& folder, int n)
{
    return folder + QStringLiteral("/Receipt-") + QString::number(n) + QStringLiteral(".pdf");
}
inline QList<QStringList> printedDocuments(const QString& folder)
{
    QList<QStringList> docs;
    for (int n = 1; QFileInfo::exists(receiptPdf(folder, n)); ++n) docs << qm::test::pdfTextLines(receiptPdf(folder, n));
    return docs;
}
// The paper cuts the printer's raw jobs sent.
inline int paperCuts(const QString& folder)
{
    QFile f(folder + QStringLiteral("/Receipt.prn"));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count(codes::paperCut())) : 0;
}

}  // namespace recordingpage
