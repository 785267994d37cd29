/*
 * Builds raw label rows as text and sends them to the label printer. Both print routes open the
 * job, read the layout, feed a TextLabelWriter one label at a time, then call finish and end the
 * job, in that order. The writer gathers the name, price and code cells of neighbouring labels in
 * three strings and sends them out together when the row is full. finish sends the last, partly
 * filled row, which would otherwise be lost.
 */
#include "stock/labeltext.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "platform/rawprint.h"
#include "reference/labelsettings.h"
#include "stock/labels.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <cmath>

namespace qm::stock {

namespace {

const QByteArray kLineEnd("\r\n");

// Characters below 0x20 (a tab, an escape) become blanks: the data never
// reach the printer as commands.
QString printable(const QString& text)
{
    // One blank replaces one character, so the length stays the same and the cell widths worked
    // out afterwards hold.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return out;
}

// nearbyint follows the current rounding mode, which by default sends halves to the even
// neighbour: 20.5 gives 20 and 21.5 gives 22.
int wholeHalfEven(double v) { return int(std::nearbyint(v)); }

}  // namespace

TextLabelWriter::TextLabelWriter(const TextLabelLayout& layout, std::function<void(const QByteArray&)> write)
    : m_layout(layout), m_write(std::move(write))
{
    // The code column takes five characters: narrower labels count as 5.
    m_width = std::max(5, wholeHalfEven(layout.labelWidth));
    m_height = wholeHalfEven(layout.labelHeight);
}

QString TextLabelWriter::nameCell(const TextLabel& l) const
{
    // The name is cut or padded to the width, and the extra blank parts it from the next label.
    return printable(l.productName).left(m_width).leftJustified(m_width) + QLatin1Char(' ');
}

QString TextLabelWriter::priceCell(const TextLabel& l) const
{
    QString p = fmt::money(l.sellingPrice.value_or(Money()));
    if (m_layout.window == LabelWindow::Batch) p.prepend(QLatin1Char('$'));
    p = p.left(m_width).trimmed();
    // The cut above keeps the text within the width, so the number of blanks cannot be negative.
    // At width 8 a batch label without a price gets three blanks, "$0.00" and the closing blank,
    // nine characters in all.
    return QString(m_width - p.size(), QLatin1Char(' ')) + p + QLatin1Char(' ');
}

QString TextLabelWriter::codeCell(const TextLabel& l) const
{
    // This cell carries no product code. "DEPT:" fills five characters, which is why the width
    // must never fall below 5.
    if (m_layout.window == LabelWindow::Batch && !l.department)
        return QStringLiteral("DEPT:") + QString(m_width - 5, QLatin1Char(' ')) + QLatin1Char(' ');
    // At most four characters of the code are kept, so a blank is left before the department in
    // the five-character column.
    const QString code = QString::number(l.productCode).trimmed().left(4);
    // The test takes the stored width and not the rounded one: 19.6 makes cells of 20 characters
    // but prints no department. At width 20 the cell is 5 for the code, 15 for the department and
    // 1 blank.
    if (m_layout.labelWidth >= 20) {
        const QString dept = printable(l.department.value_or(QString())).left(m_width - 5);
        return code.leftJustified(5) + dept.rightJustified(m_width - 5) + QLatin1Char(' ');
    }
    return code.leftJustified(m_width) + QLatin1Char(' ');
}

void TextLabelWriter::add(const TextLabel& label, qint64 count)
{
    if (count <= 0) return;
    const QString name = nameCell(label);
    const QString price = m_layout.showPrice ? priceCell(label) : QString();
    const QString code = codeCell(label);
    for (qint64 i = 0; i < count; ++i) {
        // Fails only when perRow is below 1. Each pass then adds no cells but still writes a row.
        if (m_position <= m_layout.perRow) {
            m_names += name;
            m_prices += price;
            m_codes += code;
            m_holdsLabels = true;
        }
        ++m_position;
        // With 3 labels per row, the third label moves the position to 4 and the row goes out at
        // once.
        if (m_position > m_layout.perRow) writeRow();
    }
}

void TextLabelWriter::finish()
{
    // A row that was exactly filled has already been written and has cleared the flag, so it is
    // not written twice.
    if (m_holdsLabels) writeRow();
}

void TextLabelWriter::writeRow()
{
    m_write(LabelTextPrefix + labelPrinterText(m_names.toUpper()) + kLineEnd);
    m_write(kLineEnd);
    // With prices switched off this line still goes out empty, which keeps the code on the fourth
    // line of the label.
    m_write(labelPrinterText(m_prices.toUpper()) + kLineEnd);
    m_write(labelPrinterText(m_codes.toUpper()) + kLineEnd);
    // The name, the blank line, the price and the code take four lines. A height of 6 adds two
    // here and one below, seven in all; a height of 3 adds none here and ends at five.
    for (int i = 0; i < m_height - 4; ++i) m_write(kLineEnd);
    m_write(kLineEnd);
    m_names.clear();
    m_prices.clear();
    m_codes.clear();
    m_position = 1;
    m_holdsLabels = false;
}

TextLabelLayout readTextLabelLayout(DbConnection& db, LabelWindow window)
{
    TextLabelLayout layout;
    layout.window = window;
    // Without stored settings the layout keeps its defaults, among them 0 labels per row.
    if (const auto s = reference::readLabelSettings(db)) {
        layout.perRow = s->barcodesPerRow.value_or(0);
        layout.labelWidth = reference::LabelSettings::need(s->labelWidth);
        layout.labelHeight = reference::LabelSettings::need(s->labelHeight);
        layout.showPrice = s->showPrice;
    }
    return layout;
}

bool printDocumentTextLabels(DbConnection& db, const QString& printerName, qint32 transNo, bool stickers)
{
    platform::RawPrintJob job;
    if (!openLabelJob(job, printerName)) return false;
    // The lambda refers to the job, so the job must be declared before the writer and outlive it.
    TextLabelWriter writer(readTextLabelLayout(db, LabelWindow::Document), [&job](const QByteArray& b) { job.write(b); });
    // Each document line once per stock line of its product, at that line's price.
    // This branch's own document of the number.
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("TRANSACTIONS"));
    // The join with STOCKMAST repeats a document line for each stock line of its product. A
    // quantity of 3 with two stock lines gives two talkers, or six stickers.
    Rows rows = db.rows(
        QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE, PRODUCTS.DEPTID, TRANSACTIONS.QUANTITY "
                       "FROM (TRANSACTIONS INNER JOIN STOCKMAST ON TRANSACTIONS.PRODUCTCODE = STOCKMAST.PRODUCTCODE) "
                       "INNER JOIN PRODUCTS ON TRANSACTIONS.PRODUCTCODE = PRODUCTS.PRODUCTCODE WHERE ") +
            own.sql + QStringLiteral(" ORDER BY TRANSACTIONS.TRANSLINENO, STOCKMAST.PACKSIZE, STOCKMAST.WAREHOUSEID, STOCKMAST.BATCHNO"),
        own.binds);
    struct Line {
        TextLabel label;
        QVariant deptId;
        qint64 count;
    };
    // All lines are read first, so that the department lookups below do not run while this query
    // is still being read.
    QList<Line> lines;
    while (rows.next()) {
        Line l;
        l.label.productCode = rows.value(0).toLongLong();
        l.label.productName = rows.value(1).toString();
        if (!rows.value(2).isNull()) l.label.sellingPrice = Money::fromVariant(rows.value(2));
        l.deptId = rows.value(3);
        l.count = stickers ? Quantity::fromVariant(rows.value(4)).rounded(0, Rounding::HalfEven).units() / Quantity::factor : 1;
        lines << l;
    }
    // The department by its id (each id looked up once a run); none prints blanks.
    QHash<int, QString> departments;
    for (Line& l : lines) {
        if (l.deptId.isNull()) {
            // Set to an empty text and not left unset, so that the cell prints blanks.
            l.label.department = QString();
        } else {
            const int id = toInt16(l.deptId.toString());
            auto it = departments.constFind(id);
            // An id without a name is remembered as an empty text, so it is not looked up again
            // either.
            if (it == departments.constEnd()) it = departments.insert(id, GetDepartmentName(db, id));
            l.label.department = *it;
        }
        writer.add(l.label, l.count);
    }
    writer.finish();
    job.end();
    return true;
}

bool printBatchTextLabels(DbConnection& db, const QString& printerName, const LabelState& state, bool stickers)
{
    // Checked before the job is opened, so an empty batch starts no print job. Only the sticker
    // route tells the user; the talker route returns false silently.
    if (state.batchCount() < 1) {
        if (stickers) msgBox(QStringLiteral("No batches to print"), QStringLiteral("Labels"), MsgIcon::Warning);
        return false;
    }
    platform::RawPrintJob job;
    if (!openLabelJob(job, printerName)) return false;
    TextLabelWriter writer(readTextLabelLayout(db, LabelWindow::Batch), [&job](const QByteArray& b) { job.write(b); });
    for (const LabelBatchLine& line : state.batch) {
        // The outer joins keep a stock line whose product or department is missing, while the
        // sheet preview drops a line without a product or supplier.
        const auto row = db.firstRowPrepared(
            QStringLiteral("SELECT STOCKMAST.PRODUCTCODE, PRODUCTS.PRODUCTNAME, STOCKMAST.SELLINGPRICE, DEPARTMENTS.DEPTNAME "
                           "FROM STOCKMAST LEFT JOIN PRODUCTS ON PRODUCTS.PRODUCTCODE = STOCKMAST.PRODUCTCODE "
                           "LEFT JOIN DEPARTMENTS ON DEPARTMENTS.DEPTID = PRODUCTS.DEPTID WHERE ")
                + QLatin1String(kBatchStockLine),
            batchStockLineValues(line));
        // A product without a stock line of the pack takes no place in the row.
        if (!row) continue;
        TextLabel label;
        label.productCode = row->value(0).toLongLong();
        label.productName = row->value(1).toString();
        if (!row->value(2).isNull()) label.sellingPrice = Money::fromVariant(row->value(2));
        if (!row->value(3).isNull()) label.department = row->value(3).toString();
        // The typed count is converted only for stickers, so talkers do not depend on what stands
        // in that box.
        const qint64 count = stickers ? toInt32(line.count) : 1;
        writer.add(label, count);
    }
    writer.finish();
    job.end();
    return true;
}

}  // namespace qm::stock
