/*
 * Prints shelf talkers and stickers, either for the lines of one document or for the batch held in
 * LabelState. The four Print functions read the label settings, choose a route, and either hand
 * over to the text label printing or query product and stock rows and draw them. Drawn document
 * labels and full-size talkers go through printOnePage, a job per label, with layouts in points
 * that SectionPainter turns into dots. Batch small talkers and drawn batch stickers go through
 * BatchPages, which holds one job open across the labels and aborts it unless finish() is reached.
 * The question about clearing comes last, so a run the printer refuses leaves the batch as it was.
 */
#include "stock/labelprint.h"

#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "documents/graphicpage.h"
#include "platform/rawprint.h"
#include "reference/labelsettings.h"
#include "stock/labels.h"
#include "stock/labeltext.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <functional>

namespace qm::stock {

namespace {

// Converts the two fixed page sizes, because beginDocument takes millimetres: the sticker's 108
// points make 38.1 mm. Positions on the page do not use it; SectionPainter goes from points
// straight to dots.
constexpr double kPoint = 25.4 / 72.0;  // millimetres in a point

// Both document commands call this before any query or print job, so text that gives no number
// stops the command with nothing printed.
qint32 documentNumber(const QString& text)
{
    const auto n = labelDocumentNumber(text);
    if (!n) throw AppError::typeMismatch();
    return *n;
}

// Characters below 0x20 print as blanks on the drawn labels too.
QString shown(const QString& text)
{
    // Works on a copy and swaps characters one for one, so the length stays the same and a later
    // left(24) still counts the same characters.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return out;
}

// One drawn label laid out in points from its section's top-left corner, as
// the talker and sticker layouts are given.
class SectionPainter {
public:
    // A point is 1/72 inch, so at 600 dpi the scale is 600 / 72 = 8.33 dots and a 7.2 point margin
    // lands 60 dots in. The painter is open on the device from here until this object is
    // destroyed, which has to happen before the job is ended; the draw functions keep it as a
    // local for that reason.
    explicit SectionPainter(QPaintDevice* device) : m_painter(device), m_dotsPerPoint(device->logicalDpiX() / 72.0)
    {
        m_painter.setPen(Qt::black);
    }
    void text(const QRectF& pt, const QString& text, const QString& family, double size, bool bold,
              Qt::Alignment align = Qt::AlignLeft)
    {
        QFont f(family);
        // The size stays in points: Qt scales a point size by the device's resolution itself, so
        // multiplying by m_dotsPerPoint would enlarge the text twice.
        f.setPointSizeF(size);
        f.setBold(bold);
        // The hint guides Qt's choice of a substitute when the named family is not installed, so a
        // Times text still falls back to a serif face.
        f.setStyleHint(family.contains(QLatin1String("Times")) ? QFont::Serif : QFont::SansSerif);
        m_painter.setFont(f);
        // Everything is kept to one line from the top of its box; a long name does not wrap into
        // the field below.
        m_painter.drawText(dots(pt), int(align | Qt::AlignTop | Qt::TextSingleLine), shown(text));
    }
    void roundedFrame(const QRectF& pt)
    {
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRoundedRect(dots(pt), 6 * m_dotsPerPoint, 6 * m_dotsPerPoint);
    }
    void picture(const QRectF& pt, const QImage& image)
    {
        // The box is blanked first, so a null image leaves a white area and the rest of the label
        // still prints. An image is stretched to fill the box, whatever its own proportions.
        m_painter.fillRect(dots(pt), Qt::white);
        if (!image.isNull()) m_painter.drawImage(dots(pt), image);
    }

private:
    // Scales position and size by the same factor, taken from the horizontal resolution.
    QRectF dots(const QRectF& pt) const
    {
        return {pt.x() * m_dotsPerPoint, pt.y() * m_dotsPerPoint, pt.width() * m_dotsPerPoint, pt.height() * m_dotsPerPoint};
    }
    QPainter m_painter;
    double m_dotsPerPoint;
};

// The full-size talker: a framed card with name, code, stored barcode and price.
const QSizeF kTalkerPageMm(230 * kPoint, 76.5 * kPoint);
void drawTalker(QPaintDevice* device, const QString& name, const QString& code, const QString& barcode, const QString& price)
{
    SectionPainter p(device);
    p.roundedFrame({7.2, 2, 216, 72.75});
    p.text({14.4, 7.2, 201.75, 21}, name, QStringLiteral("Arial"), 12, true);
    p.text({14.4, 28.8, 65.25, 14.25}, code, QStringLiteral("Arial"), 12, true);
    p.text({93.6, 28.8, 122.25, 15}, barcode, QStringLiteral("Arial"), 8.25, true, Qt::AlignRight);
    p.text({14.4, 50.4, 201.75, 21.3}, price, QStringLiteral("Arial"), 12, true, Qt::AlignRight);
}

// The sticker of the document window (and its small talkers): name, code, a
// barcode picture, "Price" and the price in a rounded frame.
const QSizeF kStickerPageMm(108 * kPoint, 60.75 * kPoint);
// The boxes are laid out not to overlap, which matters because picture() paints its area white:
// the code ends at 7.2 + 36 = 43.2 across, exactly where the picture begins, and the picture ends
// at 41.4 down, above the frame at 43.2.
void drawSticker(QPaintDevice* device, const QString& name, const QString& code, const QString& price, const QImage& barcode)
{
    SectionPainter p(device);
    p.roundedFrame({7.2, 43.2, 93.6, 15});
    p.picture({43.2, 14.4, 57, 27}, barcode);
    p.text({7.2, 30, 28.5, 12}, QStringLiteral("Price"), QStringLiteral("Arial"), 8.25, true);
    p.text({7.2, 0, 93.6, 12}, name, QStringLiteral("Times New Roman"), 6.75, true);
    p.text({7.2, 14.4, 36, 12}, code, QStringLiteral("Arial"), 8.25, false);
    p.text({12.5, 44.5, 86, 12}, price, QStringLiteral("Arial"), 9.75, true);
}

// One job with one page on the printer; false when it cannot take it.
bool printOnePage(const QString& printerName, const QString& jobName, const QSizeF& pageMm, const std::function<void(QPaintDevice*)>& draw)
{
    auto out = documents::printerOutput(printerName);
    // The null check comes before the try block because there is no job to abort when the printer
    // refuses it.
    QPaintDevice* device = out->beginDocument(jobName, pageMm);
    if (!device) return false;
    try {
        // The callback runs at once, so callers may capture loop variables by reference. It must
        // have closed its painter by the time it returns, since endDocument follows. If it throws,
        // the job is aborted and the exception goes on to the caller.
        draw(device);
    } catch (...) {
        out->abortDocument();
        throw;
    }
    out->endDocument();
    return true;
}

// The batch's drawn pages: one job on the barcode printer, a page a label.
class BatchPages {
public:
    // No job is started here; the first next() does that, so a batch in which no line finds its
    // stock row sends nothing to the printer.
    BatchPages(const QString& printerName, const QString& jobName, const QSizeF& pageMm)
        : m_out(documents::printerOutput(printerName)), m_jobName(jobName), m_pageMm(pageMm)
    {
    }
    // Cleans up a run left early by a return or an exception: the painter is ended first, then the
    // open job is aborted. After finish() both pointers are null and nothing happens here.
    ~BatchPages()
    {
        if (m_page) m_page->end();
        if (m_device) m_out->abortDocument();
    }
    // The page to draw the next label on; nothing when the printer cannot
    // take the job.
    documents::MillimetrePage* next()
    {
        if (!m_device) {
            // A refusal is remembered, so further calls return nothing without asking the printer
            // again.
            if (m_refused) return nullptr;
            m_device = m_out->beginDocument(m_jobName, m_pageMm);
            if (!m_device) {
                m_refused = true;
                return nullptr;
            }
            m_page = std::make_unique<documents::MillimetrePage>(m_device);
        } else if (auto* paged = dynamic_cast<QPagedPaintDevice*>(m_device)) {
            // Only calls after the first reach this, as beginDocument already provides the first
            // page. Three labels therefore make two newPage calls.
            paged->newPage();
        }
        // The same page object serves the whole job, so its cursor still stands where the last
        // label ended and has to go back to the top left corner.
        m_page->setCurrentX(0);
        m_page->setCurrentY(0);
        return m_page.get();
    }
    bool refused() const { return m_refused; }
    void finish()
    {
        // With no label drawn there is no job to end, and the caller can go on to its question as
        // usual.
        if (!m_device) return;
        // The page must let go of the device before the job is ended. Clearing m_device last tells
        // the destructor that nothing is left to abort.
        m_page->end();
        m_page.reset();
        m_out->endDocument();
        m_device = nullptr;
    }

private:
    std::unique_ptr<documents::GraphicOutput> m_out;
    QString m_jobName;
    QSizeF m_pageMm;
    // Set exactly while a job is open; next(), finish() and the destructor all decide by it. It is
    // never deleted here.
    QPaintDevice* m_device = nullptr;
    std::unique_ptr<documents::MillimetrePage> m_page;
    bool m_refused = false;
};

// Wraps the label settings so that a barcode height or width that is not set reads as 0 in the
// size sums.
struct Settings {
    reference::LabelSettings s;
    double barcodeHeight() const { return s.barcodeHeight ? s.barcodeHeight->toDouble() : 0; }
    double barcodeWidth() const { return s.barcodeWidth ? s.barcodeWidth->toDouble() : 0; }
};

// Without stored label settings the default-constructed ones apply, so callers need no check of
// their own.
Settings readSettings(DbConnection& db) { return {reference::readLabelSettings(db).value_or(reference::LabelSettings{})}; }

// The picture is drawn 1 mm in and 8 mm down, and the text below it starts at height + 10. A
// barcode 60 wide and 15 high gives a page of 62 by 39 mm, with the picture from 8 to 23 and the
// lower text from 25; one 30 wide still gets the 50 mm minimum. Change these sums together with
// the positions in the batch routes.
QSizeF batchPageMm(const Settings& s) { return {std::max(50.0, s.barcodeWidth() + 2), s.barcodeHeight() + 24}; }

// Warns the operator as well as testing, so a caller only has to return when it gets true.
bool noBatch(const LabelState& state)
{
    if (state.batchCount() >= 1) return false;
    msgBox(QStringLiteral("No batches to print"), QStringLiteral("Labels"), MsgIcon::Warning);
    return true;
}

QString defaultPrinter() { return platform::defaultPrinterName(); }

// Document talkers and stickers drawn one job each on the default printer.
void documentFullTalkers(DbConnection& db, qint32 transNo)
{
    // This branch's own document of the number.
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("TRANSACTIONS"));
    // DISTINCT makes one talker per product and price: a product on two lines at the same price
    // gets one, at two prices it gets two.
    Rows rows = db.rows(
        QStringLiteral("SELECT DISTINCT TRANSACTIONS.PRODUCTCODE, PRODUCTS.PRODUCTNAME, PRODUCTS.BARCODE, TRANSACTIONS.SELLINGPRICE "
                       "FROM TRANSACTIONS INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = PRODUCTS.PRODUCTCODE WHERE ") +
            own.sql + QStringLiteral(" ORDER BY TRANSACTIONS.PRODUCTCODE, TRANSACTIONS.SELLINGPRICE"),
        own.binds);
    const QString printer = defaultPrinter();
    while (rows.next()) {
        const QString price = fmt::money(Money::fromVariant(rows.value(3)));
        // A refusal ends the whole run rather than trying the printer again for each remaining
        // talker; those already printed were jobs of their own and stay printed.
        if (!printOnePage(printer, QStringLiteral("Shelf Talker"), kTalkerPageMm, [&](QPaintDevice* d) {
                drawTalker(d, rows.value(1).toString(), rows.value(0).toString(), rows.value(2).toString(), price);
            }))
            return;
    }
}

void documentDrawnStickers(DbConnection& db, qint32 transNo, bool talkers)
{
    const Settings s = readSettings(db);
    const bool searchByBarcode = SettingsRow::setupSwitch(db, QStringLiteral("SEARCHBYBARCODE"));
    // Talkers: one a stock line of each document line's product, at the stock
    // line's price; stickers: a document line's quantity, at its own price.
    // This branch's own document of the number.
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("TRANSACTIONS"));
    // Both queries return the same five columns in the same order: code, barcode, name, count,
    // price. The talkers select a constant 1 as the count, so one loop serves both. A product on
    // two document lines with three stock lines gets six talkers.
    const QString sql = talkers
        ? QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, 1, STOCKMAST.SELLINGPRICE "
                         "FROM (STOCKMAST INNER JOIN PRODUCTS ON STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE) "
                         "INNER JOIN TRANSACTIONS ON STOCKMAST.PRODUCTCODE = TRANSACTIONS.PRODUCTCODE WHERE ") +
              own.sql + QStringLiteral(" ORDER BY TRANSACTIONS.TRANSLINENO, STOCKMAST.PACKSIZE, STOCKMAST.WAREHOUSEID")
        : QStringLiteral("SELECT DISTINCT TRANSACTIONS.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, TRANSACTIONS.QUANTITY, "
                         "TRANSACTIONS.SELLINGPRICE FROM TRANSACTIONS INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = PRODUCTS.PRODUCTCODE "
                         "WHERE ") +
              own.sql + QStringLiteral(" ORDER BY TRANSACTIONS.PRODUCTCODE, TRANSACTIONS.QUANTITY, TRANSACTIONS.SELLINGPRICE");
    Rows rows = db.rows(sql, own.binds);
    const QString printer = defaultPrinter();
    QHash<QString, BarcodePicture> pictures;
    while (rows.next()) {
        const qint32 code = rows.value(0).toInt();
        const QString value = labelBarcodeValue(s.s.barcodeOnBarcode, true, searchByBarcode, code, rows.value(1).toString());
        // Rendered once for each distinct value and reused for its other copies and rows; the size
        // is the same for the whole run, so the value alone is enough as key.
        if (!pictures.contains(value)) pictures.insert(value, renderBarcode(value, s.barcodeHeight(), s.barcodeWidth()));
        const QImage picture = pictures.value(value).image;
        const QString name = rows.value(2).toString();
        const QString price = fmt::money(Money::fromVariant(rows.value(4)));
        // The quantity is rounded to a whole number, halves to the even one: 2.5 gives 2 stickers,
        // 3.5 gives 4 and 0.5 none. A zero or negative count skips the loop below.
        const qint64 count = Quantity::fromVariant(rows.value(3)).rounded(0, Rounding::HalfEven).units() / Quantity::factor;
        for (qint64 i = 0; i < count; ++i)
            if (!printOnePage(printer, QStringLiteral("Barcodes"), kStickerPageMm,
                              [&](QPaintDevice* d) { drawSticker(d, name, QString::number(code), price, picture); }))
                return;
    }
}

}  // namespace

QString labelBarcodeValue(bool barcodeOnBarcode, bool documentWindow, bool searchByBarcode, qint32 productCode, const QString& storedBarcode)
{
    // The stored barcode wins over the other choices and is returned as it is, even when empty.
    // The batch routes pass false for both window flags, so they get either this or the plain
    // product code.
    if (barcodeOnBarcode) return storedBarcode;
    if (documentWindow && searchByBarcode) return MakeStickerBarcode(productCode);
    return QString::number(productCode);
}

void askToClearBatch(LabelState& state)
{
    // Any answer but Yes keeps the batch, so the same labels can be printed again.
    if (msgBox(QStringLiteral("Do you want to clear the batch"), QStringLiteral("Labels"), MsgIcon::Question, MsgButtons::YesNo)
        == MsgAnswer::Yes)
        state.batch.clear();
}

void PrintDocumentTalkers(DbConnection& db, const LabelState& state, const QString& documentNoText)
{
    const auto s = reference::readLabelSettings(db).value_or(reference::LabelSettings{});
    const qint32 transNo = documentNumber(documentNoText);
    // Small talkers are tested first, so the text label setting has no effect while they are off.
    // Mind the last arguments: printDocumentTextLabels takes false for talkers, while
    // documentDrawnStickers takes true for them.
    if (!s.printSmallTalkers) documentFullTalkers(db, transNo);
    else if (s.textLabels) printDocumentTextLabels(db, state.labelPrinterName(), transNo, false);
    else documentDrawnStickers(db, transNo, true);
}

void PrintDocumentStickers(DbConnection& db, const LabelState& state, const QString& documentNoText)
{
    const auto s = reference::readLabelSettings(db).value_or(reference::LabelSettings{});
    const qint32 transNo = documentNumber(documentNoText);
    if (s.textLabels) printDocumentTextLabels(db, state.labelPrinterName(), transNo, true);
    else documentDrawnStickers(db, transNo, false);
}

void PrintBatchTalkers(DbConnection& db, LabelState& state)
{
    const Settings s = readSettings(db);
    // The text route is taken before the empty batch check below, and the result of
    // printBatchTextLabels alone decides whether the operator is asked about clearing.
    if (s.s.printSmallTalkers && s.s.textLabels) {
        if (printBatchTextLabels(db, state.labelPrinterName(), state, false)) askToClearBatch(state);
        return;
    }
    if (noBatch(state)) return;
    if (!s.s.printSmallTalkers) {
        // Full-size talkers: one job each on the default printer.
        const QString printer = defaultPrinter();
        for (const LabelBatchLine& line : state.batch) {
            // The condition in kBatchStockLine and the values from batchStockLineValues belong
            // together and must agree in number and order.
            const auto row = db.firstRowPrepared(
                QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, PRODUCTS.BARCODE, STOCKMAST.SELLINGPRICE "
                               "FROM STOCKMAST INNER JOIN PRODUCTS ON STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE WHERE ")
                    + QLatin1String(kBatchStockLine),
                batchStockLineValues(line));
            // A batch line whose stock line or product is no longer found is passed over; the run
            // goes on and still ends with the question.
            if (!row) continue;
            const QString price = QLatin1Char('$') + fmt::money(Money::fromVariant(row->value(3)));
            if (!printOnePage(printer, QStringLiteral("Shelf Talker"), kTalkerPageMm, [&](QPaintDevice* d) {
                    drawTalker(d, row->value(1).toString(), row->value(0).toString(), row->value(2).toString(), price);
                }))
                return;
        }
        askToClearBatch(state);
        return;
    }
    // Drawn small talkers: pages in one job on the barcode printer.
    BatchPages pages(state.barcodePrinterName(), QStringLiteral("Labels"), batchPageMm(s));
    QHash<QString, BarcodePicture> pictures;
    for (const LabelBatchLine& line : state.batch) {
        const auto row = db.firstRowPrepared(
            QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.PACKSIZE, STOCKMAST.SELLINGPRICE "
                           "FROM PRODUCTS INNER JOIN STOCKMAST ON PRODUCTS.PRODUCTCODE = STOCKMAST.PRODUCTCODE WHERE ")
                + QLatin1String(kBatchStockLine),
            batchStockLineValues(line));
        if (!row) continue;
        const qint32 code = row->value(0).toInt();
        const QString value = labelBarcodeValue(s.s.barcodeOnBarcode, false, false, code, row->value(1).toString());
        if (!pictures.contains(value)) pictures.insert(value, renderBarcode(value, s.barcodeHeight(), s.barcodeWidth()));
        documents::MillimetrePage* page = pages.next();
        // Leaves without the question, so the batch is kept for another try.
        if (!page) return;
        page->setFontName(QStringLiteral("Arial"));
        page->setBold(true);
        page->setFontSize(14);
        // Control characters are blanked before the cut, and the name is held to its first 24
        // characters.
        page->printLine(shown(row->value(2).toString()).left(24));
        page->printLine();
        page->drawPicture(pictures.value(value).image, QRectF(1, 8, s.barcodeWidth(), s.barcodeHeight()));
        // The cursor is set outright, 2 mm below the picture's lower edge, so this text does not
        // depend on the height of the lines printed above.
        page->setCurrentX(0);
        page->setCurrentY(s.barcodeHeight() + 10);
        page->setBold(false);
        page->setFontSize(8);
        page->printLine(QStringLiteral("Code: ") + QString::number(code) + QStringLiteral("   Pack: ")
                        + fmt::plain(Quantity::fromVariant(row->value(3))));
        page->setFontSize(12);
        page->setBold(true);
        if (s.s.showPrice) page->printLine(QLatin1Char('$') + fmt::money(Money::fromVariant(row->value(4))));
    }
    if (pages.refused()) return;
    // The job is ended before the question is asked, so it does not stay open while the box waits
    // for an answer.
    pages.finish();
    askToClearBatch(state);
}

void PrintBatchStickers(DbConnection& db, LabelState& state)
{
    // Checked ahead of the settings here, so an empty batch gives the warning on the text route as
    // well as the drawn one.
    if (noBatch(state)) return;
    const Settings s = readSettings(db);
    if (s.s.textLabels) {
        if (printBatchTextLabels(db, state.labelPrinterName(), state, true)) askToClearBatch(state);
        return;
    }
    // Read once ahead of the loop, since it goes in front of the price on each sticker; the batch
    // talkers print a fixed dollar sign instead.
    const QString currency = SettingsRow::setup(db, {QStringLiteral("CURRENCYSYMBOL")}).text(QStringLiteral("CURRENCYSYMBOL"));
    BatchPages pages(state.barcodePrinterName(), QStringLiteral("Labels"), batchPageMm(s));
    QHash<QString, BarcodePicture> pictures;
    for (const LabelBatchLine& line : state.batch) {
        // A product whose supplier row is missing gets no stickers.
        const auto row = db.firstRowPrepared(
            QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE "
                           "FROM STOCKMAST INNER JOIN PRODUCTS ON STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE "
                           "INNER JOIN SUPPLIERS ON SUPPLIERS.SUPPLIERCODE = PRODUCTS.SUPPLIERCODE WHERE ")
                + QLatin1String(kBatchStockLine),
            batchStockLineValues(line));
        if (!row) continue;
        const qint32 code = row->value(0).toInt();
        const QString value = labelBarcodeValue(s.s.barcodeOnBarcode, false, false, code, row->value(1).toString());
        if (!pictures.contains(value)) pictures.insert(value, renderBarcode(value, s.barcodeHeight(), s.barcodeWidth()));
        const QString name = shown(row->value(2).toString()).left(23);
        const QString price = currency + fmt::money(Money::fromVariant(row->value(3)));
        // Each copy is a page of the same job, so lines counting 3 and 2 make five pages. A count
        // of zero or less prints nothing for its line.
        const qint32 count = toInt32(line.count);
        for (qint32 i = 0; i < count; ++i) {
            documents::MillimetrePage* page = pages.next();
            if (!page) return;
            // Font, size and weight are set again for each copy because the lower part of the
            // previous sticker left the page object on Arial 10.
            page->setFontName(QStringLiteral("Times New Roman"));
            page->setFontSize(7);
            page->setBold(true);
            page->printLine();
            page->printLine(name);
            page->printLine();
            page->drawPicture(pictures.value(value).image, QRectF(1, 8, s.barcodeWidth(), s.barcodeHeight()));
            page->setCurrentX(0);
            page->setCurrentY(s.barcodeHeight() + 10);
            page->setFontName(QStringLiteral("Arial"));
            page->setFontSize(10);
            page->printLine(QStringLiteral("Price"));
            page->printLine(price);
        }
    }
    if (pages.refused()) return;
    // Reached only when no page was refused. Without this call the destructor would abort the job
    // and the stickers drawn so far with it.
    pages.finish();
    askToClearBatch(state);
}

}  // namespace qm::stock
