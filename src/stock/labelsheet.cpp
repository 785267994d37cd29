/*
 * Works out where each label of the batch or of a document falls in the preview box and collects
 * the texts and pictures in a LabelSheet. drawLabelSheet reads the settings and picks the source,
 * drawBatch or drawDocument turns database rows into LabelFields, and both pass each copy to
 * SheetDrawer::place. The drawer keeps the current row and column between calls and answers false
 * once the box is full, at which point the source must stop. An AppError on the way ends the
 * drawing but keeps what has been placed.
 */
#include "stock/labelsheet.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/valueconv.h"
#include "platform/rawprint.h"
#include "reference/labelsettings.h"
#include "stock/labels.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSqlRecord>

namespace qm::stock {

namespace {

// One label's fields.
struct LabelFields {
    QString productCode;
    QString productName;
    Money sellingPrice;
    QString barcode;
};

// Holds references to the settings and the sheet, so both must outlive it. Rows count from 0 and
// columns from 1, and place alone moves them.
class SheetDrawer {
public:
    SheetDrawer(const reference::LabelSettings& s, double pageHeightMm, double boxHeightMm, LabelSheet& sheet)
        : m_s(s), m_sheet(sheet), m_boxHeight(boxHeightMm)
    {
        // With no labels per row set, place draws nothing but still moves down a row at each call,
        // so the callers' loops end when the box is full.
        m_perRow = s.barcodesPerRow.value_or(0);
        m_labelWidth = s.labelWidth ? s.labelWidth->toDouble() : 0;
        const double rows = reference::LabelSettings::need(s.labelHeight);
        // Floating-point division by zero would give an infinite row height and no error, so the
        // error is raised by hand.
        if (rows == 0) throw AppError::divisionByZero();
        // A page of 297 mm with 10 label rows gives rows of 29.7 mm.
        m_rowHeight = pageHeightMm / rows;
    }

    // Places one label; false when the box is full and drawing stops.
    bool place(const LabelFields& f)
    {
        const double top = m_row * m_rowHeight;
        if (m_column <= m_perRow) {
            // Column 3 of labels 70 mm wide starts at 2 * 70 + 3 = 143 mm.
            const double x = (m_column - 1) * m_labelWidth + 3;
            text(x, top + 4, f.productName);
            if (m_s.showPrice) text(x, top + 8, fmt::money(f.sellingPrice));
            const QString value = m_s.barcodeOnBarcode ? f.barcode : f.productCode;
            if (m_s.showBarcode) {
                LabelSheetItem item;
                item.kind = LabelSheetItem::Kind::Picture;
                item.xMm = x;
                item.yMm = top + 12;
                item.picture = barcode(value);
                m_sheet.items.append(item);
            } else {
                text(x, top + 12, value.trimmed());
            }
            ++m_column;
        }
        if (m_column > m_perRow) {
            // A row has just been filled. With a box of 100 mm and rows of 29.7 mm, the fit test
            // compares 70.3 with 29.7, 59.4 and then 89.1, so three rows are drawn. The first row
            // is drawn untested, and the label placed just before a false result stays on the
            // sheet.
            ++m_row;
            // The next row must fit wholly in the box.
            if (m_boxHeight - m_rowHeight >= m_row * m_rowHeight) m_column = 1;
            else return false;
        }
        return true;
    }

private:
    void text(double x, double y, const QString& t)
    {
        LabelSheetItem item;
        item.xMm = x;
        item.yMm = y;
        item.text = t;
        m_sheet.items.append(item);
    }
    // One picture per value in a drawing.
    BarcodePicture barcode(const QString& value)
    {
        // The value alone can be the key, because the picture's height and width come from
        // settings that stay the same for the whole drawing.
        auto it = m_barcodes.constFind(value);
        if (it != m_barcodes.constEnd()) return *it;
        const BarcodePicture p = renderBarcode(value, reference::LabelSettings::need(m_s.barcodeHeight),
                                               reference::LabelSettings::need(m_s.barcodeWidth));
        m_barcodes.insert(value, p);
        return p;
    }

    const reference::LabelSettings& m_s;
    LabelSheet& m_sheet;
    double m_boxHeight;
    double m_rowHeight = 0;
    double m_labelWidth = 0;
    int m_perRow = 0;
    int m_row = 0;
    int m_column = 1;
    QHash<QString, BarcodePicture> m_barcodes;
};

void drawBatch(DbConnection& db, const LabelState& state, SheetDrawer& drawer)
{
    for (const LabelBatchLine& line : state.batch) {
        const auto row = db.firstRowPrepared(
            QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE, PRODUCTS.BARCODE "
                           "FROM STOCKMAST INNER JOIN PRODUCTS ON STOCKMAST.PRODUCTCODE = PRODUCTS.PRODUCTCODE "
                           "INNER JOIN SUPPLIERS ON SUPPLIERS.SUPPLIERCODE = PRODUCTS.SUPPLIERCODE WHERE ")
                + QLatin1String(kBatchStockLine),
            batchStockLineValues(line));
        // A code that is no product, or a product without a stock line of
        // the pack or a supplier row, gets no label.
        if (!row) continue;
        const LabelFields f{row->value(0).toString(), row->value(1).toString(), Money::fromVariant(row->value(2)),
                            row->value(3).toString()};
        // The count is converted only for a line that found its stock line. A count of 0 or below
        // places nothing.
        const int count = toInt32(line.count);
        for (int i = 0; i < count; ++i)
            if (!drawer.place(f)) return;
    }
}

void drawDocument(DbConnection& db, qint32 transNo, const reference::LabelSettings& s, double pageHeightMm, double boxHeightMm,
                  LabelSheet& sheet, std::optional<SheetDrawer>& drawer)
{
    // This branch's own document of the number.
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("TRANSACTIONS"));
    // The price comes from the document's own line, whereas the batch takes it from the stock
    // line.
    Rows rows = db.rows(
        QStringLiteral("SELECT TRANSACTIONS.PRODUCTCODE, PRODUCTS.BARCODE, PRODUCTS.PRODUCTNAME, TRANSACTIONS.QUANTITY, "
                       "TRANSACTIONS.SELLINGPRICE FROM TRANSACTIONS INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = PRODUCTS.PRODUCTCODE "
                       "WHERE ") + own.sql + QStringLiteral(" ORDER BY TRANSACTIONS.TRANSLINENO"),
        own.binds);
    while (rows.next()) {
        // The box is prepared only for a document with lines.
        if (!drawer) drawer.emplace(s, pageHeightMm, boxHeightMm, sheet);
        const LabelFields f{rows.value(0).toString(), rows.value(2).toString(), Money::fromVariant(rows.value(4)),
                            rows.value(1).toString()};
        const Quantity quantity = Quantity::fromVariant(rows.value(3));
        // Rounding to no decimals and dividing by the factor turns scaled units into a plain
        // count: 1.5 and 2.5 both give 2, and 0.5 gives none.
        const qint64 count = quantity.rounded(0, Rounding::HalfEven).units() / Quantity::factor;
        for (qint64 i = 0; i < count; ++i)
            if (!drawer->place(f)) return;
    }
}

}  // namespace

double printablePageHeightMm()
{
    const QString name = platform::defaultPrinterName();
    // The default printer's name is used only if it is also among the installed printers.
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name)) {
        QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
        const double h = printer.pageLayout().paintRect(QPageLayout::Millimeter).height();
        // A printer that reports no height falls through to the A4 page, because the result
        // becomes the basis of the row height.
        if (h > 0) return h;
    }
    // The margins are empty, so the paint area is the full page.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()).paintRect(QPageLayout::Millimeter).height();
}

LabelSheet drawLabelSheet(DbConnection& db, const LabelState& state, double pageHeightMm, double boxHeightMm)
{
    // Declared outside the try block, so that the items placed before an error are still returned.
    LabelSheet sheet;
    try {
        const reference::LabelSettings s = reference::readLabelSettings(db).value_or(reference::LabelSettings{});
        // Left empty until there is something to draw, because its constructor throws for 0 label
        // rows. An empty batch without a document therefore gives an empty sheet and not that
        // error.
        std::optional<SheetDrawer> drawer;
        if (state.batchCount() > 0) {
            drawer.emplace(s, pageHeightMm, boxHeightMm, sheet);
            drawBatch(db, state, *drawer);
        } else if (state.previewTransNo != 0) {
            drawDocument(db, state.previewTransNo, s, pageHeightMm, boxHeightMm, sheet, drawer);
        }
    } catch (const AppError& e) {
        // Only an AppError becomes part of the result; other exceptions go on to the caller.
        sheet.error = e;
    }
    return sheet;
}

}  // namespace qm::stock
