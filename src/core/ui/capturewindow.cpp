/*
 * Builds data capture windows from parts stacked in one column: rows of captioned fields, frames,
 * key bars and a grid of lines with labels and controls held over its columns. Parts appear in the
 * order they are added, and setLines() must come before whatever is placed from the grid. Column
 * widths flow from the labels and controls into the grid's header, and from there into the grid's
 * minimum width; the rows then follow the header as it moves. Window sizes are a design size
 * raised to what the layout needs. Panels laid over the window are placed by hand, outside the
 * layout.
 */
#include "core/ui/capturewindow.h"

#include "core/messages.h"
#include "core/money.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

namespace qm::ui {

namespace {

// The width of a box holding this many average characters of its font, its
// frame and margins included.
int widthForChars(const QWidget* w, int chars)
{
    const QFontMetrics fm(w->font());
    // The 12 is the allowance for frame and margins: 10 characters averaging 7 pixels give 82.
    // With chars 0 the allowance alone is left, which ColumnControls::widenColumns() adds to a
    // measured text.
    return fm.averageCharWidth() * chars + 12;
}

// The least width of a grid's stretching column, kept on its header.
const char* const kStretchLeast = "qmStretchLeast";

// An unset property reads as 0, so a header without a noted least falls back to its minimum
// section size.
int stretchLeast(const QHeaderView* header) { return std::max(header->property(kStretchLeast).toInt(), header->minimumSectionSize()); }

// A column shown and given a width: one set 0 wide is out of sight on purpose.
bool widenable(const QHeaderView* header, int column)
{
    // The count is tested first because labels may be made for columns the model has not brought
    // yet; the other calls need a column that exists.
    return column < header->count() && !header->isSectionHidden(column) && header->sectionSize(column) > 0;
}

// A column made at least `needed` wide; a stretching one keeps that as its least.
void widenColumn(QHeaderView* header, int column, int needed)
{
    if (header->sectionResizeMode(column) == QHeaderView::Stretch) {
        // A stretching section takes its size from the room left, so resizing it would not last.
        // The need is noted instead, only ever raised, and reaches the grid through
        // holdColumnsInView().
        if (header->property(kStretchLeast).toInt() < needed) header->setProperty(kStretchLeast, needed);
    } else if (header->sectionSize(column) < needed) {
        header->resizeSection(column, needed);
    }
}

bool holdsNumber(const QString& text)
{
    QString t = text.trimmed();
    // Thousands commas go before parsing, so "1,250" is read as 1250.
    t.remove(QLatin1Char(','));
    return Money::parse(t).has_value();
}

// Runs `again` whenever the grid's columns may have moved under a row that
// follows them: a column resized, moved or added, the header laid out again,
// the grid scrolled. The row also watches the grid and its viewport
// (movesColumns).
void watchColumns(QWidget* row, QTableView* grid, const std::function<void()>& again)
{
    // The row is the context of each connection, so they end with it and `again` is not called on
    // a row that is gone.
    QHeaderView* header = grid->horizontalHeader();
    QObject::connect(header, &QHeaderView::sectionResized, row, again);
    QObject::connect(header, &QHeaderView::sectionMoved, row, again);
    QObject::connect(header, &QHeaderView::sectionCountChanged, row, again);
    QObject::connect(header, &QHeaderView::geometriesChanged, row, again);
    QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, row, again);
    grid->installEventFilter(row);
    grid->viewport()->installEventFilter(row);
}

// An event of the grid, its viewport or the row that moves the columns
// under the row. A resize reaches the row before the grid lays its columns
// out again (a stretching column takes the new width only then, unsignalled):
// the row follows them once more when the grid is done.
bool movesColumns(QWidget* row, const QEvent* event, const std::function<void()>& again)
{
    switch (event->type()) {
    // Returning true makes the caller follow at once as well, so the row is placed now and
    // corrected when the queued call runs.
    case QEvent::Resize: QMetaObject::invokeMethod(row, again, Qt::QueuedConnection); return true;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::LayoutRequest: return true;
    default: return false;
    }
}

// The columns' x in the row's coordinates: the viewport's left edge (inside
// the grid's frame), as the two sit in the window.
int columnsOffset(const QWidget* row, const QTableView* grid)
{
    // Both are mapped to the window they share, since neither is the other's parent. A viewport at
    // x 9 and a row at x 8 give an offset of 1, the grid's frame.
    const QWidget* top = row->window();
    return grid->viewport()->mapTo(top, QPoint(0, 0)).x() - row->mapTo(top, QPoint(0, 0)).x();
}

}  // namespace

// ---------------------------------------------------------------- ColumnLabels

ColumnLabels::ColumnLabels(QTableView* grid, std::initializer_list<ColumnHeading> headings, QWidget* parent)
    : QWidget(parent), m_grid(grid)
{
    for (const ColumnHeading& h : headings) {
        QLabel* l = namedLabel(this, h.caption, h.name, false);
        l->setAlignment(h.alignment | Qt::AlignVCenter);
        m_labels.push_back({h.column, l});
    }
    // The width is ignored because the columns decide it; without this long captions would press
    // on the layout through the row instead of through the grid's minimum.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    watchColumns(this, grid, [this] { follow(); });
    // Columns that arrive after construction, as with a model set later, could not be widened
    // before. The connection made by watchColumns() only follows, so the widening needs this one
    // of its own.
    connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this] {
        widenColumns();
        follow();
    });
    widenColumns();
    follow();
}

QLabel* ColumnLabels::label(int column) const
{
    for (const Entry& e : m_labels)
        if (e.column == column) return e.label;
    return nullptr;
}

QSize ColumnLabels::sizeHint() const
{
    // The row is as high as its tallest label, hidden ones included, so the height does not jump
    // when a column is hidden.
    int h = 0;
    for (const Entry& e : m_labels) h = std::max(h, e.label->sizeHint().height());
    return {0, h};
}

QSize ColumnLabels::minimumSizeHint() const { return sizeHint(); }

void ColumnLabels::widenColumns()
{
    QHeaderView* header = m_grid->horizontalHeader();
    for (const Entry& e : m_labels) {
        if (!widenable(header, e.column)) continue;
        // A little room after the text, so two labels never run together.
        widenColumn(header, e.column, e.label->sizeHint().width() + 4);
    }
    // Comes after the loop, so the grid's minimum width counts the widths just set.
    holdColumnsInView(m_grid);
}

void ColumnLabels::follow()
{
    // Showing and moving labels can set off events that lead back here; the flag ends such a
    // nested call at once.
    if (m_following) return;
    m_following = true;
    QHeaderView* header = m_grid->horizontalHeader();
    const int offset = columnsOffset(this, m_grid);
    for (const Entry& e : m_labels) {
        // A label is hidden with its column. The width test also covers columns set 0 wide, which
        // the header does not report as hidden.
        const bool shown = e.column < header->count() && !header->isSectionHidden(e.column) && header->sectionSize(e.column) > 0;
        e.label->setVisible(shown);
        if (!shown) continue;
        // The section's viewport position already allows for scrolling. With offset 1, a column at
        // 120 that is 60 wide puts its label at x 121, 60 wide.
        e.label->setGeometry(offset + header->sectionViewportPosition(e.column), 0, header->sectionSize(e.column), height());
    }
    m_following = false;
}

bool ColumnLabels::eventFilter(QObject* watched, QEvent* event)
{
    if (movesColumns(this, event, [this] { follow(); })) {
        follow();
    } else if (watched == m_grid && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)) {
        // Widening comes before following, so the labels are placed on the final widths. Only the
        // grid's own font or style change counts here, not its viewport's.
        widenColumns();
        follow();
    }
    // The event is only observed: it goes on to the base class, so the grid still gets its resizes
    // and moves.
    return QWidget::eventFilter(watched, event);
}

void ColumnLabels::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The labels' size hints depend on the font, so the columns are measured again, then the
        // layout is told of the new height, and last the labels are placed.
        widenColumns();
        updateGeometry();
        follow();
    }
}

void ColumnLabels::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow();
}

void ColumnLabels::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    follow();
}

// ------------------------------------------------------------- ColumnControls

ColumnControls::ColumnControls(QTableView* grid, std::initializer_list<ColumnControl> controls, QWidget* parent)
    : QWidget(parent), m_grid(grid), m_controls(controls)
{
    // setParent() hides a widget even when the parent stays the same, so a control that is already
    // a child is left alone.
    for (const ColumnControl& c : m_controls)
        if (c.control->parentWidget() != this) c.control->setParent(this);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    watchColumns(this, grid, [this] { follow(); });
    installEventFilter(this);  // its own resizes and moves
    widenColumns();
    follow();
}

void ColumnControls::widenColumns()
{
    QHeaderView* header = m_grid->horizontalHeader();
    for (const ColumnControl& c : m_controls) {
        if (!widenable(header, c.column)) continue;
        // A masked box's maxLength is the length of its mask: one of 10 places needs the width of
        // ten zeros plus the 12 from widthForChars(). An unmasked control goes by its minimum size
        // hint alone.
        int needed = c.control->minimumSizeHint().width();
        // A masked box (a date) shows all of its mask.
        if (const auto* edit = qobject_cast<const QLineEdit*>(c.control); edit && !edit->inputMask().isEmpty())
            needed = std::max(needed, widthForChars(edit, 0) + QFontMetrics(edit->font()).horizontalAdvance(QString(edit->maxLength(), QLatin1Char('0'))));
        // widenColumn() never narrows, so when labels and several control rows share a grid, each
        // column ends as wide as the most demanding of them.
        widenColumn(header, c.column, needed);
    }
    holdColumnsInView(m_grid);
}

void ColumnControls::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        widenColumns();
        updateGeometry();
        follow();
    }
}

QSize ColumnControls::sizeHint() const
{
    int h = 0;
    for (const ColumnControl& c : m_controls) h = std::max(h, c.control->sizeHint().height());
    return {0, h};
}

QSize ColumnControls::minimumSizeHint() const { return sizeHint(); }

void ColumnControls::follow()
{
    if (m_following) return;
    m_following = true;
    QHeaderView* header = m_grid->horizontalHeader();
    const int offset = columnsOffset(this, m_grid);
    for (const ColumnControl& c : m_controls) {
        // Unlike the labels, controls are not shown or hidden here: one over a hidden column keeps
        // the place it had.
        if (c.column >= header->count() || header->isSectionHidden(c.column)) continue;
        c.control->setGeometry(offset + header->sectionViewportPosition(c.column), 0, header->sectionSize(c.column), height());
    }
    m_following = false;
}

bool ColumnControls::eventFilter(QObject* watched, QEvent* event)
{
    // The row filters itself too, so its own resize and move pass through here just as the grid's
    // do.
    if (movesColumns(this, event, [this] { follow(); })) follow();
    return QWidget::eventFilter(watched, event);
}

void stretchColumn(QTableView* grid, int column)
{
    QHeaderView* header = grid->horizontalHeader();
    // The present width must be read before the mode changes, because a stretching section soon
    // takes whatever room is left. The least is one value per header, so two stretching columns
    // would share the larger.
    header->setProperty(kStretchLeast, std::max(header->property(kStretchLeast).toInt(), header->sectionSize(column)));
    header->setSectionResizeMode(column, QHeaderView::Stretch);
    holdColumnsInView(grid);
}

void holdColumnsInView(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    int width = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c)) continue;
        // A stretching column is as wide as the room left: it counts at its least.
        width += header->sectionResizeMode(c) == QHeaderView::Stretch ? stretchLeast(header) : header->sectionSize(c);
    }
    // Room for the scroll bar is counted even while it is not shown, so its appearing covers no
    // column. Columns of 80 and 120 and a stretching one of least 100, with a frame of 1 and a bar
    // of 17, give 300 + 2 + 17 = 319.
    width += 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (grid->verticalHeader()->isVisible()) width += grid->verticalHeader()->width();
    grid->setMinimumWidth(width);
}

QWidget* fieldGroup(QWidget* parent, std::initializer_list<std::pair<QWidget*, int>> controls)
{
    auto* group = new QWidget(parent);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (const auto& [control, chars] : controls) {
        if (control->parentWidget() != group) control->setParent(group);
        // A count of 0 leaves the control the width it asks for itself.
        if (chars > 0) control->setFixedWidth(widthForChars(control, chars));
        row->addWidget(control);
    }
    // The stretch takes the spare width, which keeps the controls together at the left.
    row->addStretch(1);
    return group;
}

// ------------------------------------------------------------------ FieldRows

FieldRows::FieldRows(QWidget* owner, QBoxLayout* into) : m_owner(owner), m_grid(new QGridLayout)
{
    auto* row = new QHBoxLayout;
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(6);
    row->addLayout(m_grid);
    // Keeps the grid at its own width at the left; otherwise its columns would spread over the
    // whole window.
    row->addStretch(1);
    into->addLayout(row);
}

void FieldRows::add(std::initializer_list<Field> fields)
{
    // An empty QGridLayout already reports one row, so the count of items tells whether row 0 is
    // still free. Without the test the first fields would land in row 1.
    const int row = m_grid->count() == 0 ? 0 : m_grid->rowCount();
    int place = 0;
    for (const Field& f : fields) {
        if (!f.caption.isEmpty() || !f.labelName.isEmpty()) {
            QLabel* l = namedLabel(m_owner, f.caption, f.labelName);
            l->setBuddy(f.control);
            m_grid->addWidget(l, row, 2 * place);
        }
        if (f.control->parentWidget() != m_owner) f.control->setParent(m_owner);
        Qt::Alignment align = {};
        if (f.chars > 0) {
            f.control->setFixedWidth(widthForChars(f.control, f.chars));
            align = Qt::AlignLeft;
        }
        // Each place takes two grid columns, label then control, and a span also covers the label
        // columns between. At place 1 with span 2 the label is in column 2, the control fills
        // columns 3 to 5, and the next field starts in column 6.
        m_grid->addWidget(f.control, row, 2 * place + 1, 1, 2 * f.span - 1, align);
        place += f.span;
    }
}

void FieldRows::addKeys(const CommandRow& keys, QSize buttonSize)
{
    const int row = m_grid->count() == 0 ? 0 : m_grid->rowCount();
    // Starts in column 1, under the controls, and covers the rest: 4 columns give a span of 3. A
    // grid without fields has one column, so the span is held to at least 1.
    m_grid->addLayout(keyBar(keys, buttonSize), row, 1, 1, std::max(1, m_grid->columnCount() - 1));
}

QHBoxLayout* keyBar(const CommandRow& keys, QSize buttonSize)
{
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    for (QPushButton* b : keys.buttons()) {
        b->setMinimumSize(buttonSize);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    // The layout has no parent yet; the caller must add it to one, which then owns it.
    return bar;
}

// ------------------------------------------------------- laid-out window sizes

namespace {

// Holds a window to its design size or to what its layout needs, whichever is larger in each
// direction, and checks again when it is shown, restyled or laid out. It is a child of the window
// and goes with it. A fixed window takes exactly that size; another may be made larger.
class DesignSize : public QObject {
public:
    DesignSize(QWidget* window, QSize design, bool fixed) : QObject(window), m_window(window), m_design(design), m_fixed(fixed)
    {
        window->installEventFilter(this);
        window->resize(design);
        apply();
    }

    void apply()
    {
        QSize need = m_design;
        if (QLayout* l = m_window->layout()) {
            // Works out pending layout changes first, or the minimum read next could be that of
            // the former contents. A design of 600 x 400 over a layout needing 640 x 380 gives 640
            // x 400.
            l->activate();
            need = need.expandedTo(l->totalMinimumSize());
        }
        if (m_fixed) {
            // Set only when it differs, so a layout request caused by the change finds nothing
            // left to do when it comes back here.
            if (m_window->minimumSize() != need || m_window->maximumSize() != need) m_window->setFixedSize(need);
            return;
        }
        // (a larger minimum resizes the window by itself, not its frame)
        const QSize before = m_window->size();
        // m_minimum starts as an invalid size, so the first call always sets one. A minimum of the
        // right size that was not set here is cleared first, because Qt ignores setting the same
        // minimum again and it would stay the layout's.
        if (m_window->minimumSize() != need || m_minimum != need) {
            // The window's own minimum, never one its layout set: in a frame
            // of the work area the layout takes a minimum it set itself back
            // to nothing, and the frame could make the window too small for
            // what it holds (a caption cut at its left).
            if (m_window->minimumSize() == need) m_window->setMinimumSize(0, 0);
            m_window->setMinimumSize(need);
            m_minimum = need;
        }
        // Compared with the size read before the minimum was raised: by now the window may have
        // grown by itself, and the growth its frame must follow would go unnoticed.
        if (before.width() >= need.width() && before.height() >= need.height()) return;
        // Grown as it works (a caption it shows, a list it fills): in the work
        // area its frame grows with it.
        if (m_window->isVisible()) resizeShown(m_window, before.expandedTo(need));
        else m_window->resize(before.expandedTo(need));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::LayoutRequest: apply(); break;
            default: break;
            }
        }
        // Never holds an event back; the window still handles each one after the size is checked.
        return false;
    }

private:
    QWidget* m_window;
    QSize m_design;
    bool m_fixed;
    QSize m_minimum;  // the minimum set here
};

}  // namespace

// The object is not leaked: the window is its parent and deletes it.
void keepDesignSize(QWidget* window, QSize design, bool fixed) { new DesignSize(window, design, fixed); }

namespace {

// A panel laid over its window that grows (a longer title, a larger font)
// moves left and up as far as it must to stay inside the window.
class InsideParent : public QObject {
public:
    explicit InsideParent(QWidget* panel) : QObject(panel), m_panel(panel) { panel->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) keepInside();
        return false;
    }

private:
    void keepInside()
    {
        const QWidget* parent = m_panel->parentWidget();
        if (!parent) return;
        const QRect g = m_panel->geometry();
        // A panel 300 wide at x 250 in a window 500 wide moves to 200. One wider than its window
        // gives a negative limit, which the outer max turns into 0, so its left edge stays in
        // sight.
        const int x = std::max(0, std::min(g.x(), parent->width() - g.width()));
        const int y = std::max(0, std::min(g.y(), parent->height() - g.height()));
        if (x != g.x() || y != g.y()) m_panel->move(x, y);
    }
    QWidget* m_panel;
};

}  // namespace

NumberPrompt NumberPrompt::make(QWidget* parent, const QString& panelName, const QString& frameName, const QString& titleName,
                                const QString& caption, const QString& captionName, std::initializer_list<QLineEdit*> boxes,
                                int boxChars)
{
    NumberPrompt p;
    p.panel = framedPanel(parent, panelName);
    auto* outer = new QVBoxLayout(p.panel);
    outer->setContentsMargins(6, 6, 6, 6);
    // The panel grows to what it holds whenever that needs more (a longer
    // title), though it is laid over the window rather than in its layout.
    outer->setSizeConstraint(QLayout::SetMinimumSize);
    p.frame = new QGroupBox(p.panel);
    p.frame->setObjectName(frameName);
    outer->addWidget(p.frame);
    auto* inside = new QVBoxLayout(p.frame);
    inside->setContentsMargins(8, 8, 8, 8);
    inside->setSpacing(12);
    // Made empty: the title is to be set when the prompt is used, and the panel then grows through
    // its size constraint.
    p.title = namedLabel(p.frame, QString(), titleName, false);
    inside->addWidget(p.title);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    p.caption = namedLabel(p.frame, caption, captionName);
    row->addWidget(p.caption);
    // The boxes share one place: one is shown at a time.
    auto* place = new QGridLayout;
    place->setContentsMargins(0, 0, 0, 0);
    for (QLineEdit* box : boxes) {
        if (box->parentWidget() != p.frame) box->setParent(p.frame);
        box->setFixedWidth(widthForChars(box, boxChars));
        // Every box goes into the same cell, so changing the one shown does not shift the caption
        // or the row.
        place->addWidget(box, 0, 0);
    }
    row->addLayout(place);
    row->addStretch(1);
    inside->addLayout(row);
    inside->addStretch(1);
    // The caption's shortcut can lead to one box only, and that is the first given.
    if (boxes.size() > 0) p.caption->setBuddy(*boxes.begin());
    new InsideParent(p.panel);
    return p;
}

void NumberPrompt::place(QPoint topLeft, QSize least) const
{
    // Activating applies the size constraint, so the panel's minimum is current when it is read. A
    // minimum of 220 x 90 with a least of 200 x 120 gives 220 x 120.
    panel->layout()->activate();
    panel->setGeometry(QRect(topLeft, panel->minimumSize().expandedTo(least)));
}

// ------------------------------------------------------------------- LineEntry

LineEntry::LineEntry(LineEntrySetup setup) : m_setup(std::move(setup))
{
    QLineEdit* code = m_setup.code;
    if (code) {
        // The code box must sit in its window before this runs, as the form is found by walking up
        // its parents. The nearest form gets it as home control, unless it has one already.
        for (QWidget* w = code->parentWidget(); w; w = w->parentWidget()) {
            if (auto* form = qobject_cast<FormWindow*>(w)) {
                if (!form->hasHomeControl()) form->setHomeControl(code);
                break;
            }
        }
        // The text on entry is what codeChanged() compares with later. These handlers keep this
        // object's address, so it must neither move nor go while the boxes can still call them.
        onFocusIn(code, [this, code] { m_lookedUp = code->text(); });
        onKey(code, Qt::Key_Return, [this] { enter(); });
        if (m_setup.lookUpOnLeaving && m_setup.lookUpLeaving) {
            onLeaving(code, [this, code] {
                // An empty or unchanged code lets the focus go without a lookup, so passing
                // through the box costs nothing. This form is preferred over lookUp when both are
                // given, as it can answer whether the box may be left.
                if (code->text().isEmpty() || !codeChanged()) return Leave::Taken;
                return m_setup.lookUpLeaving();
            });
        } else if (m_setup.lookUpOnLeaving && m_setup.lookUp) {
            lookUpOnLeaving(code, [this] { return m_lookedUp; }, [this] { m_setup.lookUp(); });
        }
    }
    if (QLineEdit* full = m_setup.full) {
        if (m_setup.selectFullOnEntry) onFocusIn(full, [full] { full->selectAll(); });
        if (m_setup.checkFull) check(full, m_setup.checkFull);
    }
    if (QLineEdit* loose = m_setup.loose) {
        onFocusIn(loose, [loose] {
            // An empty box or one without a number starts at 0, and all of it is selected so that
            // typing replaces it.
            if (!holdsNumber(loose->text())) loose->setText(QStringLiteral("0"));
            loose->selectAll();
        });
        if (m_setup.checkLoose) check(loose, m_setup.checkLoose);
    }
}

bool LineEntry::codeChanged() const
{
    // Letter case is no change: "ab12" typed over "AB12" is not looked up again. Without a code
    // box this is false.
    return m_setup.code && m_setup.code->text().compare(m_lookedUp, Qt::CaseInsensitive) != 0;
}

void LineEntry::enter()
{
    // A window's own enter handler replaces everything below. Otherwise an unchanged code runs
    // enterUnchanged or, failing that, moves on to the full box, and only a changed code is looked
    // up.
    if (m_setup.enter) {
        m_setup.enter();
        return;
    }
    if (!codeChanged()) {
        if (m_setup.enterUnchanged)
            m_setup.enterUnchanged();
        else if (m_setup.full)
            m_setup.full->setFocus();
        return;
    }
    if (m_setup.lookUp) m_setup.lookUp();
}

void LineEntry::check(QLineEdit* box, std::function<Leave()> check) { onLeaving(box, std::move(check)); }

// --------------------------------------------------------------- CaptureWindow

CaptureWindow::CaptureWindow(const QString& name, const QString& caption, QWidget* parent)
    : FormWindow(name, caption, parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(8, 6, 8, 6);
    m_column->setSpacing(6);
}

void CaptureWindow::setDesignSize(QSize size)
{
    m_design = size;
    resize(size);
    // Follows the resize, so a layout that needs more than the design can still grow the window.
    holdMinimum();
}

void CaptureWindow::fitWorkArea(QSize room)
{
    // Kept, not just used once: each later holdMinimum() caps the design at this room, or the next
    // showing would bring the full design size back.
    m_room = room;
    holdMinimum();
    // What the layout needs wins over the room. With a design of 900 x 600, a room of 800 x 500
    // and a layout needing 700 x 520, the minimum and the window both become 800 x 520.
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room).expandedTo(minimumSize()));
}

void CaptureWindow::holdMinimum()
{
    m_column->activate();
    const QSize design = m_room ? m_design.boundedTo(*m_room) : m_design;
    setMinimumSize(design.expandedTo(m_column->totalMinimumSize()));
    if (width() < minimumWidth() || height() < minimumHeight()) resize(size().expandedTo(minimumSize()));
}

void CaptureWindow::showEvent(QShowEvent* e)
{
    // Done before the base class shows the window, so it appears at its final size.
    holdMinimum();
    FormWindow::showEvent(e);
}

void CaptureWindow::changeEvent(QEvent* e)
{
    FormWindow::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) holdMinimum();
}

QGroupBox* CaptureWindow::addFrame(const QString& name, const QString& title)
{
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(name);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(6, 6, 6, 6);
    m_rows.emplace_back(frame, std::make_unique<FieldRows>(frame, inside));
    m_column->addWidget(frame);
    // Ends the current run of header rows. The next row added without a frame starts a new grid
    // below this one; otherwise it would join the rows above the frame.
    m_headerRows = nullptr;
    return frame;
}

FieldRows* CaptureWindow::rowsOf(QWidget* part)
{
    if (!part || part == this) {
        if (!m_headerRows) {
            // Header rows are made on first need, at the column's end as it is then, and reused
            // until another part is added.
            m_rows.emplace_back(this, std::make_unique<FieldRows>(this, m_column));
            m_headerRows = m_rows.back().second.get();
        }
        return m_headerRows;
    }
    for (const auto& [owner, rows] : m_rows)
        if (owner == part) return rows.get();
    Q_ASSERT_X(false, "CaptureWindow", "a part made by addFrame");
    return nullptr;
}

void CaptureWindow::addRow(std::initializer_list<Field> fields, QWidget* part) { rowsOf(part)->add(fields); }

std::unique_ptr<CommandRow> CaptureWindow::addKeys(std::initializer_list<Command> commands, QWidget* part, QSize buttonSize)
{
    QWidget* owner = part ? part : this;
    // The caller owns the returned row and must keep it as long as the keys are to work; the
    // buttons' owner is the frame or the window.
    auto keys = std::make_unique<CommandRow>(this, owner, commands);
    if (owner == this) {
        m_column->addLayout(keyBar(*keys, buttonSize));
        m_headerRows = nullptr;
    } else {
        // Under the frame's controls, from their column on.
        rowsOf(part)->addKeys(*keys, buttonSize);
    }
    return keys;
}

ColumnLabels* CaptureWindow::setLines(QTableView* grid, std::initializer_list<ColumnHeading> headings)
{
    m_grid = grid;
    if (grid->parentWidget() != this) grid->setParent(this);
    // Hidden, but its sections still hold the widths and positions that the label and control rows
    // follow.
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Where the room is short the lines give way, down to a few rows.
    grid->setMinimumHeight(3 * grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth() +
                           grid->horizontalScrollBar()->sizeHint().height());
    m_columnLabels = new ColumnLabels(grid, headings, this);
    m_columnLabels->setObjectName(grid->objectName() + QStringLiteral("Labels"));
    // The grid can move or change size while the window does not, and the covers must follow it
    // then too.
    grid->installEventFilter(this);

    auto* side = new QHBoxLayout;
    auto* stack = new QVBoxLayout;
    m_linesStack = stack;
    stack->setSpacing(0);
    stack->addWidget(m_columnLabels);
    stack->addWidget(grid, 1);
    side->addLayout(stack, 1);
    m_totals = new QVBoxLayout;
    // This stretch stays the last item; addTotal() inserts before it, so the totals gather at the
    // top.
    m_totals->addStretch(1);
    side->addLayout(m_totals);
    // With stretch 1 the lines take the spare height of the window.
    m_column->addLayout(side, 1);
    m_headerRows = nullptr;
    return m_columnLabels;
}

ColumnControls* CaptureWindow::addColumnRow(std::initializer_list<ColumnControl> controls, ColumnRow where)
{
    Q_ASSERT(m_linesStack);  // tied to the lines: setLines first
    auto* row = new ColumnControls(m_grid, controls, this);
    if (where == ColumnRow::AboveLines) {
        // Inserted just before the grid, so it sits between labels and lines; a second row above
        // goes below the first.
        m_linesStack->insertWidget(m_linesStack->indexOf(m_grid), row);
    } else {
        m_linesStack->addSpacing(6);
        m_linesStack->addWidget(row);
    }
    return row;
}

QTableView* CaptureWindow::addLines(const QString& name, QAbstractItemModel* model, std::span<const int> twips,
                                    std::initializer_list<ColumnHeading> headings, ZeroWidth zero)
{
    auto* grid = new QTableView(this);
    grid->setObjectName(name);
    grid->setModel(model);
    // The widths come after the model, which brings the columns, and before setLines(), whose
    // labels widen columns that are too narrow but pass over those 0 wide.
    setColumnTwips(grid, twips, zero);
    setLines(grid, headings);
    return grid;
}

void CaptureWindow::addTotal(const Field& total)
{
    Q_ASSERT(m_totals);  // beside the lines: setLines first
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    if (!total.caption.isEmpty() || !total.labelName.isEmpty()) {
        QLabel* l = namedLabel(this, total.caption, total.labelName);
        l->setBuddy(total.control);
        // The label takes the spare width, which pushes the controls to a common right edge.
        row->addWidget(l, 1);
    }
    if (total.control->parentWidget() != this) total.control->setParent(this);
    if (total.chars > 0) total.control->setFixedWidth(widthForChars(total.control, total.chars));
    row->addWidget(total.control);
    // Down the grid's side, above the room that is left.
    m_totals->insertLayout(m_totals->count() - 1, row);
}

void CaptureWindow::addPart(QWidget* part, int stretch)
{
    if (part->parentWidget() != this) part->setParent(this);
    m_column->addWidget(part, stretch);
    m_headerRows = nullptr;
}

void CaptureWindow::setCover(QWidget* panel, Covers what)
{
    Q_ASSERT(m_grid);  // both parts are placed from the lines: setLines first
    if (panel->parentWidget() != this) panel->setParent(this);
    // Hidden until it is wanted, but placed all the same, so it is in position whenever it is
    // shown.
    panel->hide();
    m_covers.push_back({panel, what});
    placeCovers();
}

void CaptureWindow::placeCovers()
{
    // Resizes can come before setLines(), when there is nothing to place from.
    if (!m_grid) return;
    const QRect labels = m_columnLabels->geometry();
    const QRect grid = m_grid->geometry();
    const QMargins margins = m_column->contentsMargins();
    for (const Cover& c : m_covers) {
        if (!c.panel) continue;
        // The header cover starts halfway into the margins and ends 2 pixels above the labels.
        // With margins of 8 and 6 and labels at y 100 it starts at 4, 3 and is 95 high. The other
        // kind covers labels and grid together.
        if (c.what == Covers::Header)
            c.panel->setGeometry(margins.left() / 2, margins.top() / 2, width() - margins.left() / 2 - margins.right() / 2,
                                 std::max(0, labels.top() - margins.top() / 2 - 2));
        else
            c.panel->setGeometry(labels.united(grid));
        // Widgets made later lie above earlier ones, so each cover is raised again over the parts
        // added since.
        c.panel->raise();
    }
}

void CaptureWindow::resizeEvent(QResizeEvent* e)
{
    FormWindow::resizeEvent(e);
    placeCovers();
}

bool CaptureWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) placeCovers();
    return FormWindow::eventFilter(watched, event);
}

void CaptureWindow::setLineKeys(std::function<void(int row)> remove, std::function<void(int row)> change, QWidget* back)
{
    Q_ASSERT(m_grid);  // the keys of the lines: setLines first
    const auto current = [grid = m_grid]() -> std::optional<int> {
        const int row = grid->currentIndex().row();
        // Without a current line the row is -1, and without a model there are no lines; in both
        // cases the keys do nothing.
        if (!grid->model() || row < 0 || row >= grid->model()->rowCount()) return std::nullopt;
        return row;
    };
    onKey(m_grid, Qt::Key_Delete, [current, remove = std::move(remove)] {
        if (const auto row = current()) remove(*row);
    });
    // Without a change handler, Return on the lines is left as it was.
    if (!change) return;
    onKey(m_grid, Qt::Key_Return, [grid = m_grid, current, change = std::move(change), back] {
        const auto row = current();
        if (!row) return;
        change(*row);
        // Uses the row number read before the change, since the handler may refill the lines and
        // lose the current one. The focus goes to `back` only after that.
        grid->setCurrentIndex(grid->model()->index(*row, 0));
        if (back) back->setFocus();
    });
}

bool mayLeaveLines(int unsavedLines)
{
    // With no unsaved lines the question is skipped and leaving is allowed at once.
    return unsavedLines == 0 || askYesNo(QStringLiteral("The you have unprocessed items. Do still want to exit"),
                                         QStringLiteral("Stoking Operations"), MsgIcon::Question, true);
}

StatusLine* CaptureWindow::addStatusLine()
{
    m_status = std::make_unique<StatusLine>(this, m_column);
    // Field rows added after the status line start a grid of their own instead of joining those
    // above it.
    m_headerRows = nullptr;
    return m_status.get();
}

}  // namespace qm::ui
