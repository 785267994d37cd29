#pragma once
// A report laid out a page at a time. A report's HTML comes in three parts:
// what stands before its rows (the heading, the table's opening and its
// column captions), the rows, one piece of HTML each, and what stands after
// them (the table's end, the totals). Laying the whole of a long listing out
// as one rich-text document costs seconds; here each group of pages is a
// small document of its own: the first holds the heading and the first rows,
// each later one the rows that follow inside the elements still open at the
// rows (the table reopened with its column captions, without the heading),
// the last one the end.
// Pages are laid out as they are asked for, so the first page of a long
// report shows at once while the rest is counted later.
//
// Every group's table keeps the column widths the first page gave it, so the
// columns line up from page to page. A group holds as many rows as fit on
// one page (a row taller than a page, or a heading longer than one, runs on
// over as many pages as it needs). Lines break between words, never inside
// one, and a cell that holds just an amount, a quantity, a date or a time
// keeps to one line; a listing whose columns then do not fit across the
// page is laid out on the page turned (landscape). Pages are laid out once,
// on a page of the given paper size with margins of 2 cm, and drawn to any
// device by scaling
// that one layout: the preview on screen, the printer and a PDF file show
// the same rows on the same pages. The page's number is printed at its
// foot, right-aligned.

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;

namespace qm {

struct ReportParts {
    QString head;
    QStringList rows;
    QString tail;
    // The parts as one HTML text (head, rows, tail).
    QString html() const;
};

class ReportPages {
public:
    // The paper in points (1/72 inch); A4 when none is given.
    explicit ReportPages(ReportParts parts, QSizeF paperPoints = {});
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    static QSizeF a4();
    QSizeF paperPoints() const { return m_paper; }
    // Whether the pages are turned (a listing too wide for the paper upright).
    bool landscape() const { return m_landscape; }
    // The page in the layout's units (pixels at 96 dots an inch), turned
    // when the pages are.
    QSizeF pageSize() const { return m_page; }

    // Lays out the next group of pages; false when every page is known.
    bool layOutNext();
    // Lays out pages until page `index` (from 0) is known; whether it exists.
    bool ensure(int index);
    bool complete() const { return m_complete; }
    // The pages laid out so far.
    int knownPages() const;
    // Every page, laid out to the end.
    int pageCount();

    // The rows of the group of pages that holds page `index`, [first, end)
    // in the rows' order (a group is one page unless a row or the heading
    // runs on over more).
    struct RowRange {
        int first = 0;
        int end = 0;
    };
    RowRange rowsOfPage(int index);

    // Draws page `index` (laid out if it was not) with the painter, its top
    // left corner at the painter's origin, `scale` device pixels to one
    // layout pixel.
    void drawPage(int index, QPainter& painter, qreal scale);
    // Prints every page on the device, from its paper's corner (full page),
    // the device's paper set to this report's.
    void print(QPagedPaintDevice& device);

    // The document that holds page `index` (laid out; owned by this object,
    // valid until the next call), for a look at how it was laid out.
    QTextDocument* documentOf(int index);

private:
    struct Group {
        int firstRow = 0;
        int endRow = 0;
        int laidOutRow = 0;  // the rows laid out to find where the pages end, up to here
        int firstPage = 0;
        int pages = 1;
        qreal clipBottom = -1;  // where the group's last page ends, when above the page's foot
    };
    std::unique_ptr<QTextDocument> buildGroup(int firstRow, int endRow) const;
    QTextDocument* groupDocument(int group);
    int groupOfPage(int index) const;
    void fixColumns(QTextDocument& doc, bool first) const;
    void learnColumns(QTextDocument& doc);
    // Whether the rows' table runs past the right margin of a portrait page.
    bool tableOverflows(QTextDocument& doc) const;

    ReportParts m_parts;
    QSizeF m_paper;
    QSizeF m_page;
    qreal m_margin = 0;
    // The elements open where the rows begin: their opening tags, in order,
    // and the closing ones in reverse; style sheets of the heading.
    QString m_reopen, m_close, m_styles;
    int m_rowTable = -1;       // which table of the first group holds the rows (document order)
    int m_rowTableLater = -1;  // the same in the later groups
    QVector<qreal> m_columns;  // the rows' table's column widths
    QVector<Group> m_groups;
    bool m_complete = false;
    int m_guess = 0;  // rows of the last group, the next group's first try
    bool m_tableRows = false;  // each row is one row of the rows' table
    int m_captionRows = 0;     // the caption rows later pages repeat above the rows
    bool m_landscape = false;  // the page turned for a listing too wide for it
    // The last group drawn, kept laid out.
    int m_cachedGroup = -1;
    std::unique_ptr<QTextDocument> m_cached;
};

}  // namespace qm
