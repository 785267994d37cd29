#include "platform/reportpages.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <functional>

namespace qm {

namespace {

// Every page is laid out at this resolution, whatever it is drawn on.
constexpr qreal kLayoutDpi = 96.0;

// The device the layout measures its fonts against: 96 dots an inch on every
// machine, so that the pages break alike on screen, on paper and in a file.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kLayoutDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return &device;
}

bool isVoidElement(const QString& name)
{
    static const QStringList names{QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
                                   QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
                                   QStringLiteral("link"),  QStringLiteral("meta"), QStringLiteral("param"), QStringLiteral("source"),
                                   QStringLiteral("track"), QStringLiteral("wbr")};
    return names.contains(name);
}

struct OpenElement {
    QString name;
    QString tag;       // the opening tag as written
    int tableNo = -1;  // for a table: its place among the heading's tables
    qsizetype end = 0;  // where the opening tag ends in the heading
};

qsizetype lastOf(const QList<OpenElement>& open, std::initializer_list<const char*> names)
{
    for (qsizetype i = open.size() - 1; i >= 0; --i)
        for (const char* n : names)
            if (open.at(i).name == QLatin1String(n)) return i;
    return -1;
}

// The elements still open at the end of the heading, read as a browser reads
// them (a new row closes the row before it, a new cell the cell before it,
// a new paragraph the paragraph before it), and the heading's style sheets.
struct HeadingScan {
    QList<OpenElement> open;
    QString styles;
};

HeadingScan scanHeading(const QString& head)
{
    static const QRegularExpression tagRx(QStringLiteral("<!--.*?-->|<(/?)([A-Za-z][A-Za-z0-9]*)\\b[^>]*>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression styleEnd(QStringLiteral("</style\\s*>"), QRegularExpression::CaseInsensitiveOption);
    HeadingScan s;
    int tables = 0;
    qsizetype from = 0;
    while (true) {
        const auto m = tagRx.match(head, from);
        if (!m.hasMatch()) break;
        from = m.capturedEnd();
        if (m.captured(2).isEmpty()) continue;  // a comment
        const QString name = m.captured(2).toLower();
        const bool closing = !m.captured(1).isEmpty();
        if (name == QLatin1String("style") && !closing) {
            const auto e = styleEnd.match(head, from);
            const qsizetype end = e.hasMatch() ? e.capturedEnd() : head.size();
            s.styles += head.mid(m.capturedStart(), end - m.capturedStart());
            from = end;
            continue;
        }
        if (closing) {
            for (qsizetype i = s.open.size() - 1; i >= 0; --i)
                if (s.open.at(i).name == name) {
                    s.open.resize(i);
                    break;
                }
            continue;
        }
        if (isVoidElement(name) || m.captured(0).endsWith(QLatin1String("/>"))) continue;
        if (name == QLatin1String("tr")) {
            const qsizetype t = lastOf(s.open, {"table", "thead", "tbody", "tfoot"});
            if (t >= 0) s.open.resize(t + 1);
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            const qsizetype r = lastOf(s.open, {"tr"});
            if (r >= 0 && lastOf(s.open, {"table"}) < r) s.open.resize(r + 1);
        } else if (name == QLatin1String("thead") || name == QLatin1String("tbody") || name == QLatin1String("tfoot")) {
            const qsizetype t = lastOf(s.open, {"table"});
            if (t >= 0) s.open.resize(t + 1);
        } else if (name == QLatin1String("p") || name == QLatin1String("li")) {
            const qsizetype same = lastOf(s.open, {name == QLatin1String("p") ? "p" : "li"});
            const qsizetype list = lastOf(s.open, {"ul", "ol", "table", "div"});
            if (same >= 0 && same > list) s.open.resize(same);
        }
        OpenElement e{name, m.captured(0), -1, m.capturedEnd()};
        if (name == QLatin1String("table")) e.tableNo = tables++;
        s.open << e;
    }
    return s;
}

// The tables of a document in the order their text begins.
QList<QTextTable*> tablesOf(QTextDocument& doc)
{
    QList<QTextTable*> out;
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* f) {
        for (QTextFrame* c : f->childFrames()) {
            if (auto* t = qobject_cast<QTextTable*>(c)) out << t;
            walk(c);
        }
    };
    walk(doc.rootFrame());
    std::sort(out.begin(), out.end(), [](QTextTable* a, QTextTable* b) { return a->firstPosition() < b->firstPosition(); });
    return out;
}

// Text that a line must never break: an amount or quantity ("-1,227.40",
// "12.5", "(3.00)", "15%"), a date ("16/12/2026"), a time ("10:30 AM"), or a
// date and time.
bool keepsWhole(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral(
        "^\\s*(?:[-+(]?[0-9][0-9,]*(?:\\.[0-9]+)?\\)?%?|[0-9]{1,2}/[0-9]{1,2}/[0-9]{2,4}(?:\\s+[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?(?:\\s*[AP]M)?)?|"
        "[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?(?:\\s*[AP]M)?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return !text.isEmpty() && text.size() < 40 && whole.match(text).hasMatch();
}

}  // namespace

QString ReportParts::html() const
{
    qsizetype size = head.size() + tail.size();
    for (const QString& r : rows) size += r.size();
    QString out;
    out.reserve(size);
    out += head;
    for (const QString& r : rows) out += r;
    out += tail;
    return out;
}

QSizeF ReportPages::a4() { return QPageSize(QPageSize::A4).size(QPageSize::Point); }

ReportPages::ReportPages(ReportParts parts, QSizeF paperPoints) : m_parts(std::move(parts)), m_paper(paperPoints.isEmpty() ? a4() : paperPoints)
{
    m_page = m_paper * (kLayoutDpi / 72.0);
    m_margin = 2.0 / 2.54 * kLayoutDpi;  // 2 cm
    const HeadingScan scan = scanHeading(m_parts.head);
    m_styles = scan.styles;
    QList<OpenElement> open = scan.open;
    // Rows that begin a table row close the row and cell the heading left
    // open: later pages reopen the table, not its captions' row.
    static const QRegularExpression rowTag(QStringLiteral("<tr[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    const bool rowsBeginRows = !m_parts.rows.isEmpty() && m_parts.rows.first().trimmed().startsWith(QLatin1String("<tr"), Qt::CaseInsensitive);
    const qsizetype section = lastOf(open, {"table", "thead", "tbody", "tfoot"});
    if (rowsBeginRows && section >= 0) open.resize(section + 1);
    // Later pages reopen the elements open at the rows; the rows' table
    // with what stands in it before the rows: its column captions.
    const qsizetype rowTable = rowsBeginRows ? lastOf(open, {"table"}) : -1;
    int tablesOpen = 0;
    for (qsizetype i = 0; i < open.size(); ++i) {
        const OpenElement& e = open.at(i);
        if (rowTable >= 0 && i > rowTable) break;
        m_reopen += e.tag;
        if (e.name == QLatin1String("table")) {
            m_rowTable = e.tableNo;
            m_rowTableLater = tablesOpen++;
        }
    }
    if (rowTable >= 0) {
        const QString captions = m_parts.head.mid(open.at(rowTable).end);
        m_reopen += captions;
        m_captionRows = int(captions.count(rowTag));
    }
    for (qsizetype i = open.size() - 1; i >= 0; --i) m_close += QStringLiteral("</") + open.at(i).name + QLatin1Char('>');
    // Rows that are one table row each, straight in the rows' table, are
    // found in the layout by their place in the table.
    m_tableRows = rowsBeginRows && section >= 0 && section == open.size() - 1;
    for (qsizetype i = 0; m_tableRows && i < m_parts.rows.size(); ++i) {
        const QString& row = m_parts.rows.at(i);
        const auto first = rowTag.match(row);
        m_tableRows = first.hasMatch() && !rowTag.match(row, first.capturedEnd()).hasMatch();
    }
}

ReportPages::~ReportPages() = default;

namespace {

// A paragraph that holds one amount, quantity, date or time keeps to one
// line: "1,227.40" never wraps at its comma, a date never at its slash.
void keepCellsWhole(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().nonBreakableLines() || !keepsWhole(b.text())) continue;
        QTextBlockFormat f = b.blockFormat();
        f.setNonBreakableLines(true);
        cursor.setPosition(b.position());
        cursor.setBlockFormat(f);
    }
    cursor.endEditBlock();
}

}  // namespace

std::unique_ptr<QTextDocument> ReportPages::buildGroup(int firstRow, int endRow) const
{
    const int n = int(m_parts.rows.size());
    QString html;
    if (firstRow == 0) html = m_parts.head;
    else html = m_styles + m_reopen;
    for (int i = firstRow; i < endRow; ++i) html += m_parts.rows.at(i);
    html += endRow == n ? m_parts.tail : m_close;

    // The document is put together before it has a layout: each change
    // after would lay it out again.
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    // A line breaks between words, never inside one: a column is at least
    // as wide as its longest word.
    QTextOption wrap = doc->defaultTextOption();
    wrap.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(wrap);
    doc->setHtml(html);
    keepCellsWhole(*doc);
    QTextFrameFormat root = doc->rootFrame()->frameFormat();
    root.setMargin(m_margin);
    doc->rootFrame()->setFrameFormat(root);
    doc->setPageSize(m_page);
    fixColumns(*doc, firstRow == 0);
    doc->documentLayout()->setPaintDevice(layoutDevice());
    return doc;
}

namespace {

// A row of the table whose every cell is one column wide, from the last.
int plainRow(const QTextTable* t)
{
    for (int r = t->rows() - 1; r >= 0; --r) {
        bool plain = true;
        for (int c = 0; c < t->columns() && plain; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            plain = cell.isValid() && cell.column() == c && cell.columnSpan() == 1;
        }
        if (plain) return r;
    }
    return -1;
}

// Where each column's text begins in the row, and the table's width.
struct ColumnSpread {
    QVector<qreal> left;
    qreal width = 0;
    qreal inset = 0;  // from the table's edge to the first column's text
};

ColumnSpread spreadOf(QTextDocument& doc, QTextTable* t, int row)
{
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    ColumnSpread s;
    for (int c = 0; c < t->columns(); ++c) s.left << layout->blockBoundingRect(t->cellAt(row, c).firstCursorPosition().block()).left();
    const QRectF frame = layout->frameBoundingRect(t);
    s.width = frame.width();
    s.inset = s.left.first() - frame.left();
    return s;
}

}  // namespace

bool ReportPages::tableOverflows(QTextDocument& doc) const
{
    if (m_page.width() >= m_page.height()) return false;
    const QList<QTextTable*> tables = tablesOf(doc);
    if (m_rowTable < 0 || m_rowTable >= tables.size()) return false;
    // The right margin, or where the same table ends with nothing in it
    // when it asks to be that wide, borders and all (a table of the page's
    // width stands out by its border on each side). Its columns, rounded
    // each to whole pixels, may end a pixel or two either side of that with
    // the rows in; a table whose columns do not fit ends well past it.
    QTextTable* t = tables.at(m_rowTable);
    QTextDocument empty;
    empty.setUndoRedoEnabled(false);
    QTextFrameFormat root = empty.rootFrame()->frameFormat();
    root.setMargin(m_margin);
    empty.rootFrame()->setFrameFormat(root);
    empty.setPageSize(m_page);
    QTextCursor(&empty).insertTable(1, t->columns(), t->format());
    empty.documentLayout()->setPaintDevice(layoutDevice());
    empty.pageCount();
    const QList<QTextTable*> asked = tablesOf(empty);
    const qreal margin = m_page.width() - m_margin;
    const qreal end = asked.isEmpty() ? margin : std::max(margin, empty.documentLayout()->frameBoundingRect(asked.first()).right());
    const qreal slack = 2 * t->format().border() + 2;
    return doc.documentLayout()->frameBoundingRect(t).right() > end + slack;
}

// The rows' table keeps the column widths the first page gave it.
void ReportPages::fixColumns(QTextDocument& doc, bool first) const
{
    if (m_columns.isEmpty() && m_captionRows == 0) return;
    const QList<QTextTable*> tables = tablesOf(doc);
    const int which = first ? m_rowTable : m_rowTableLater;
    if (which < 0 || which >= tables.size()) return;
    QTextTable* t = tables.at(which);
    QTextTableFormat f = t->format();
    // The captions head every page the table runs on to.
    if (m_captionRows > 0 && m_captionRows < t->rows()) f.setHeaderRowCount(m_captionRows);
    if (t->columns() == m_columns.size()) {
        QList<QTextLength> widths;
        for (qreal w : m_columns) widths << QTextLength(QTextLength::FixedLength, w);
        f.setColumnWidthConstraints(widths);
    }
    t->setFormat(f);
}

// Reads the column widths of the rows' table from a first page laid out as
// its HTML asks: fixed widths that give the same columns, checked by laying
// the page out again with them and set right by what that shows.
void ReportPages::learnColumns(QTextDocument& doc)
{
    const QList<QTextTable*> tables = tablesOf(doc);
    if (m_rowTable < 0 || m_rowTable >= tables.size()) return;
    QTextTable* t = tables.at(m_rowTable);
    const int columns = t->columns();
    const int row = columns > 0 ? plainRow(t) : -1;
    if (row < 0) return;
    const ColumnSpread asked = spreadOf(doc, t, row);
    const QTextTableFormat f = t->format();
    const qreal between = 2 * f.border() + f.cellSpacing();
    QVector<qreal> widths;
    qreal used = asked.inset;
    for (int c = 0; c + 1 < columns; ++c) {
        widths << asked.left.at(c + 1) - asked.left.at(c) - between;
        used += asked.left.at(c + 1) - asked.left.at(c);
    }
    widths << asked.width - used - asked.inset + 2 * f.cellPadding();
    for (qreal& w : widths) w = std::max<qreal>(w, 1.0);

    m_columns = widths;
    fixColumns(doc, true);
    doc.pageCount();
    const QList<QTextTable*> again = tablesOf(doc);
    const ColumnSpread fixed = spreadOf(doc, again.at(m_rowTable), row);
    for (int c = 0; c + 1 < columns; ++c)
        m_columns[c] += (asked.left.at(c + 1) - asked.left.at(c)) - (fixed.left.at(c + 1) - fixed.left.at(c));
    m_columns[columns - 1] += asked.width - fixed.width - (asked.left.first() - fixed.left.first());
    for (qreal& w : m_columns) w = std::max<qreal>(w, 1.0);
}

bool ReportPages::layOutNext()
{
    if (m_complete) return false;
    const int n = int(m_parts.rows.size());
    const int s = m_groups.isEmpty() ? 0 : m_groups.last().endRow;
    const int firstPage = knownPages();
    const auto finish = [&](int end, std::unique_ptr<QTextDocument> doc, int pages, int laidOut = -1, qreal clip = -1) {
        m_groups << Group{s, end, laidOut < 0 ? end : laidOut, firstPage, pages, clip};
        m_guess = std::max(1, end - s);
        m_complete = end >= n;
        m_cachedGroup = int(m_groups.size()) - 1;
        m_cached = std::move(doc);
        return true;
    };
    if (n == 0) {
        auto doc = buildGroup(0, 0);
        const int pages = doc->pageCount();
        return finish(0, std::move(doc), pages);
    }

    // A first try at the first page, laid out as its HTML asks, gives the
    // columns every page keeps.
    if (s == 0 && m_columns.isEmpty() && m_rowTable >= 0) {
        auto probe = buildGroup(0, std::min(n, 40));
        probe->pageCount();
        // A listing whose columns do not fit across the page, with every
        // amount and date whole, is laid out on the page turned.
        if (!m_landscape && tableOverflows(*probe)) {
            m_landscape = true;
            m_page = m_page.transposed();
            probe = buildGroup(0, std::min(n, 40));
            probe->pageCount();
        }
        learnColumns(*probe);
    }

    if (m_tableRows) {
        // One layout of a few rows more than the last page held: the rows
        // that end before its last page make the group, and its pages end
        // where the last of them ends (cut above the next row when that one
        // begins on the same page).
        for (int k = (m_guess > 0 ? m_guess + std::max(4, m_guess / 8) : 60);; k *= 2) {
            const int end = std::min(n, s + k);
            auto doc = buildGroup(s, end);
            const int pages = doc->pageCount();
            if (end == n) return finish(end, std::move(doc), pages);
            const QList<QTextTable*> tables = tablesOf(*doc);
            QTextTable* t = tables.value(s == 0 ? m_rowTable : m_rowTableLater);
            const int header = t ? t->rows() - (end - s) : -1;
            if (header < 0 || (s > 0 && header != m_captionRows)) {
                m_tableRows = false;  // the rows are not one table row each: fit them by trial
                break;
            }
            QAbstractTextDocumentLayout* layout = doc->documentLayout();
            const qreal height = m_page.height();
            const auto pageOf = [height](qreal y) { return int(y / height); };
            const auto top = [&](int i) {
                return layout->blockBoundingRect(t->cellAt(header + i, 0).firstCursorPosition().block()).top();
            };
            const auto bottom = [&](int i) {
                qreal b = 0;
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(header + i, c);
                    if (cell.row() == header + i) b = std::max(b, layout->blockBoundingRect(cell.lastCursorPosition().block()).bottom());
                }
                return b;
            };
            const int last = pages - 1;
            int complete = 0;
            while (complete < end - s && pageOf(bottom(complete)) < last) ++complete;
            if (complete == 0) continue;  // not one row ends before the last page: more rows
            const int groupPages = pageOf(bottom(complete - 1)) + 1;
            qreal clip = -1;
            if (complete < end - s && pageOf(top(complete)) == groupPages - 1) clip = (bottom(complete - 1) + top(complete)) / 2;
            return finish(s + complete, std::move(doc), groupPages, end, clip);
        }
    }

    // The most rows from s on that take no more pages than the first row
    // alone (one, unless that row or the heading runs on).
    int base = 0;  // pages of the group of one row, once known
    std::unique_ptr<QTextDocument> best;
    int bestEnd = s, bestPages = 0;
    const auto fits = [&](int end) {
        auto doc = buildGroup(s, end);
        const int pages = doc->pageCount();
        if (pages > 1 && base == 0) {
            if (end == s + 1) base = pages;
            else {
                auto one = buildGroup(s, s + 1);
                base = std::max(1, one->pageCount());
                if (bestEnd < s + 1) {
                    best = std::move(one);
                    bestEnd = s + 1;
                    bestPages = base;
                }
            }
        }
        const bool ok = pages <= std::max(1, base);
        if (ok && end > bestEnd) {
            best = std::move(doc);
            bestEnd = end;
            bestPages = pages;
        }
        return ok;
    };
    int lo = s;      // fits (s itself stands for none)
    int hi = n + 1;  // does not fit
    int tryEnd = std::min(n, s + (m_guess > 0 ? m_guess : 40));
    if (fits(tryEnd)) {
        lo = tryEnd;
        for (int step = 1; lo < n && hi > lo + 1; step *= 2) {
            const int e = std::min(n, lo + step);
            if (fits(e)) lo = e;
            else hi = e;
            if (hi <= n) break;
        }
    } else {
        hi = tryEnd;
        for (int step = 1; hi > s + 1; step *= 2) {
            const int e = std::max(s + 1, hi - step);
            if (fits(e)) {
                lo = e;
                break;
            }
            hi = e;
        }
    }
    while (hi - lo > 1 && lo < n) {
        const int mid = lo + (hi - lo) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid;
    }
    if (lo <= s) {  // the first row always makes a group
        lo = s + 1;
        if (bestEnd != lo) fits(lo);
    }
    if (bestEnd != lo) {
        best = buildGroup(s, lo);
        bestPages = best->pageCount();
    }
    return finish(lo, std::move(best), std::max(1, bestPages));
}

int ReportPages::knownPages() const { return m_groups.isEmpty() ? 0 : m_groups.last().firstPage + m_groups.last().pages; }

bool ReportPages::ensure(int index)
{
    while (knownPages() <= index && layOutNext()) {
    }
    return index >= 0 && index < knownPages();
}

int ReportPages::pageCount()
{
    while (layOutNext()) {
    }
    return knownPages();
}

int ReportPages::groupOfPage(int index) const
{
    const auto it = std::upper_bound(m_groups.cbegin(), m_groups.cend(), index, [](int i, const Group& g) { return i < g.firstPage; });
    return int(it - m_groups.cbegin()) - 1;
}

ReportPages::RowRange ReportPages::rowsOfPage(int index)
{
    if (!ensure(index)) return {};
    const Group& g = m_groups.at(groupOfPage(index));
    return {g.firstRow, g.endRow};
}

QTextDocument* ReportPages::groupDocument(int group)
{
    if (m_cachedGroup != group) {
        const Group& g = m_groups.at(group);
        m_cached = buildGroup(g.firstRow, g.laidOutRow);
        m_cached->pageCount();
        m_cachedGroup = group;
    }
    return m_cached.get();
}

QTextDocument* ReportPages::documentOf(int index)
{
    if (!ensure(index)) return nullptr;
    return groupDocument(groupOfPage(index));
}

void ReportPages::drawPage(int index, QPainter& painter, qreal scale)
{
    if (!ensure(index)) return;
    const int group = groupOfPage(index);
    const int within = index - m_groups.at(group).firstPage;
    QTextDocument* doc = groupDocument(group);

    // The group's last page ends above a row laid out only to find where
    // the page ends.
    const Group& g = m_groups.at(group);
    QRectF shown(0, within * m_page.height(), m_page.width(), m_page.height());
    if (within == g.pages - 1 && g.clipBottom >= 0) shown.setBottom(std::min(shown.bottom(), g.clipBottom));

    painter.save();
    painter.scale(scale, scale);
    painter.setClipRect(shown.translated(0, -within * m_page.height()));
    painter.translate(0, -within * m_page.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = shown;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, ctx);
    painter.restore();

    // The page's number at its foot, right-aligned on the margin.
    painter.save();
    painter.scale(scale, scale);
    QFont font = doc->defaultFont();
    if (font.pointSizeF() > 0) font.setPixelSize(std::max(1, qRound(font.pointSizeF() * kLayoutDpi / 72.0)));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF fm(font, layoutDevice());
    const QString number = QString::number(index + 1);
    painter.drawText(QPointF(m_page.width() - m_margin - fm.horizontalAdvance(number), m_page.height() - m_margin + fm.ascent() + 5 * kLayoutDpi / 72.0),
                     number);
    painter.restore();
}

void ReportPages::print(QPagedPaintDevice& device)
{
    // The first page laid out before the device's page is set: that layout
    // decides whether the pages are turned.
    ensure(0);
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
    device.setPageLayout(QPageLayout(QPageSize(m_paper, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                                     m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter(&device);
    const qreal scale = device.logicalDpiY() / kLayoutDpi;
    // Each group is drawn as soon as it is laid out, while it is at hand.
    for (int i = 0; ensure(i); ++i) {
        if (i > 0) device.newPage();
        drawPage(i, painter, scale);
    }
}

}  // namespace qm
