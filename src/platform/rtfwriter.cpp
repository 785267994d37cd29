/*
 * Writes a laid-out QTextDocument as RTF by walking its frame tree from the root in document
 * order. The writers append to a byte array passed by reference, so the order of the calls is the
 * order of the output. The caller writes a paragraph's settings and blockText writes its runs,
 * which lets body paragraphs and table cells share the run writer. HTML is parsed into a document
 * first and then takes the same path.
 */
#include "platform/rtfwriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace qm {

namespace rtfwriter {

// Page width between the margins of an A4 page, in twentieths of a point.
constexpr int kTextWidth = 9638;

// Control characters other than the newline are dropped, since no branch takes a value below 0x20.
void escaped(const QString& text, QByteArray& out)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == QChar::LineSeparator || u == '\n') {
            out += "\\line ";
        } else if (u == QChar::Nbsp) {
            out += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
}

QByteArray alignment(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter) return "\\qc";
    if (a & Qt::AlignRight) return "\\qr";
    return "\\ql";
}

void blockText(const QTextBlock& block, QByteArray& out)
{
    const int heading = block.blockFormat().headingLevel();
    // Sizes are in half-points: level 1 gives 36 (18 pt), level 3 gives 28, and from level 4 on
    // the size stays at 24.
    if (heading > 0) out += "\\fs" + QByteArray::number(qMax(24, 40 - 4 * heading)) + ' ';
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (!f.isValid()) continue;
        const bool bold = heading > 0 || f.charFormat().fontWeight() >= QFont::Bold;
        if (bold) out += "{\\b ";
        escaped(f.text(), out);
        if (bold) out += '}';
    }
    // Returns to the header's size, because \pard resets paragraph settings but not the font size.
    if (heading > 0) out += "\\fs20 ";
}

void frame(QTextFrame* f, QByteArray& out);

void table(QTextTable* t, QByteArray& out)
{
    const int columns = t->columns();
    for (int r = 0; r < t->rows(); ++r) {
        out += "\\trowd\\trgaph60";
        // RTF wants all cell edges of a row before its contents, so the contents wait here until
        // the edges are written.
        QByteArray cells;
        for (int c = 0; c < columns;) {
            const QTextTableCell cell = t->cellAt(r, c);
            const int span = qMax(1, cell.columnSpan());
            // The right edge of the cell, with columns equally wide: in a table of four, a cell at
            // column 1 spanning two ends at 9638 * 3 / 4 = 7228. Multiplying first lets the last
            // cell end exactly at the margin.
            out += "\\cellx" + QByteArray::number(kTextWidth * (c + span) / columns);
            cells += "\\pard\\intbl";
            bool first = true;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                if (!b.isValid()) continue;
                // Only the first block sets the alignment; later ones follow after \line and stay
                // in the same paragraph.
                if (first) cells += alignment(b.blockFormat().alignment()) + ' ';
                else cells += "\\line ";
                first = false;
                blockText(b, cells);
            }
            cells += "\\cell\n";
            c += span;
        }
        out += '\n' + cells + "\\row\n";
    }
    // Leaves table mode, so that the text after the table is not taken as part of a cell.
    out += "\\pard\n";
}

void frame(QTextFrame* f, QByteArray& out)
{
    for (auto it = f->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* t = qobject_cast<QTextTable*>(child)) table(t, out);
            else frame(child, out);
            continue;
        }
        const QTextBlock b = it.currentBlock();
        if (!b.isValid()) continue;
        out += "\\pard" + alignment(b.blockFormat().alignment()) + ' ';
        blockText(b, out);
        out += "\\par\n";
    }
}

}  // namespace rtfwriter

QByteArray rtfFromDocument(const QTextDocument& doc)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\uc1\\f0\\fs20\n";
    rtfwriter::frame(doc.rootFrame(), out);
    out += "}\n";
    return out;
}

QByteArray rtfFromHtml(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return rtfFromDocument(doc);
}

}  // namespace qm
