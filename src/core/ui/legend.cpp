/*
 * Shows coloured swatches with captions in rows that wrap to the widget's width. One pass,
 * arrange(), both measures and places, so the height reported to a parent layout agrees with the
 * rows the labels are put in. Adding an entry, a resize and a font or style change each run it
 * again with placing on. Sizes are worked out from the font and the captions on every call, so
 * there is no cached measure to refresh.
 */
#include "core/ui/legend.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

namespace qm::ui {

namespace {
constexpr int kCaptionGap = 4;  // between a swatch and its caption
constexpr int kRowGap = 4;
// Between one entry and the next on a row: two characters of the font.
int entryGap(const QWidget* w) { return 2 * QFontMetrics(w->font()).averageCharWidth(); }
}  // namespace

ColourLegend::ColourLegend(std::initializer_list<LegendEntry> entries, QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const LegendEntry& e : entries) add(e);
}

void ColourLegend::add(const LegendEntry& entry)
{
    auto* swatch = new QLabel(this);
    swatch->setObjectName(entry.swatchName);
    // A label does not paint its Window colour by itself; without this the swatch would show its
    // parent's background.
    swatch->setAutoFillBackground(true);
    // Outlined, so that a white swatch shows on a light window.
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, entry.colour);
    swatch->setPalette(p);
    auto* caption = new QLabel(entry.caption, this);
    caption->setObjectName(entry.captionName);
    m_items.push_back({swatch, caption});
    // Qt keeps a child hidden when it is created under a parent already on screen, so an entry
    // added later needs this.
    swatch->show();
    caption->show();
    updateGeometry();
    arrange(width(), true);
}

int ColourLegend::swatchSide() const { return std::max(16, QFontMetrics(font()).ascent()); }

int ColourLegend::rowHeight() const
{
    int h = swatchSide();
    for (const Item& i : m_items) h = std::max(h, i.caption->sizeHint().height());
    return h;
}

int ColourLegend::itemWidth(const Item& item) const { return swatchSide() + kCaptionGap + item.caption->sizeHint().width(); }

int ColourLegend::arrange(int width, bool place) const
{
    const int side = swatchSide();
    const int row = rowHeight();
    const int gap = entryGap(this);
    int x = 0;
    int y = 0;
    for (const Item& i : m_items) {
        const int w = itemWidth(i);
        // At width 100 with a gap of 12, entries of 60 and 50 wrap: the second would run from 72
        // to 122. The x > 0 test lets an entry wider than the whole width stay on its row instead
        // of leaving an empty one above it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += row + kRowGap;
        }
        if (place) {
            i.swatch->setGeometry(x, y + (row - side) / 2, side, side);
            const QSize caption = i.caption->sizeHint();
            i.caption->setGeometry(x + side + kCaptionGap, y + (row - caption.height()) / 2, caption.width(), caption.height());
        }
        x += w + gap;
    }
    return m_items.empty() ? 0 : y + row;
}

int ColourLegend::heightForWidth(int width) const { return arrange(width, false); }

QSize ColourLegend::sizeHint() const
{
    int width = 0;
    for (const Item& i : m_items) width += itemWidth(i);
    // n entries have n - 1 gaps; with no entries that would be -1 and give a negative width.
    if (!m_items.empty()) width += (int(m_items.size()) - 1) * entryGap(this);
    return {width, rowHeight()};
}

QSize ColourLegend::minimumSizeHint() const
{
    int width = 0;
    for (const Item& i : m_items) width = std::max(width, itemWidth(i));
    return {width, rowHeight()};
}

void ColourLegend::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

void ColourLegend::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either change can alter the caption sizes without a resize following, so the labels are
    // placed again here.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        updateGeometry();
        arrange(width(), true);
    }
}

}  // namespace qm::ui
