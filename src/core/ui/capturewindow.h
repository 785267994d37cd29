#pragma once
// The capture window: the shape of the windows that capture the lines of one
// document (goods received, returns, transfers, write-offs, journals). A
// header of labelled fields in rows, a lines grid without a heading row under
// a row of labels tied to its columns, a running total beside the grid, and
// key bars; everything laid out by Qt layouts, so no text is cut at any font
// or window size. The line-entry round (a code looked up, quantities checked,
// a refusal focusing its box) is the LineEntry piece below. See README.md.

#include "core/ui/formwindow.h"
#include "core/ui/kit.h"

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QBoxLayout;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QVBoxLayout;

namespace qm::ui {

// One labelled field of a header row.
struct Field {
    QString caption;    // "Product "; empty: the control stands without a label
    QString labelName;  // "lblProduct"; the label's buddy is the control
    QWidget* control = nullptr;
    // The control's width: this many average characters of its font (so it
    // grows with the font); 0 leaves the control its own width.
    int chars = 0;
    // How many label-and-control places of the row the control takes (a
    // product box across the row).
    int span = 1;
};

// Several controls standing as one field's control, side by side from the
// left (a code, the percentage it reads as and its "%" sign): each this many
// average characters of its font wide (0: its own width). The group is made
// on parent and takes no focus itself; the tab order names the controls.
QWidget* fieldGroup(QWidget* parent, std::initializer_list<std::pair<QWidget*, int>> controls);

// The label over one column of a lines grid.
struct ColumnHeading {
    int column;        // the grid's column, 0 on
    QString caption;   // " Code"
    QString name;      // "lblCode"
    Qt::Alignment alignment = Qt::AlignLeft;
};

// A row of labels above a grid whose own heading row is hidden: each label
// follows its column's x and width as the grid is resized, scrolled or its
// columns change, and a column narrower than its label (a larger font) is
// widened to it, so no label drifts from its column or is cut. A hidden
// column's label is hidden with it.
class ColumnLabels : public QWidget {
    Q_OBJECT
public:
    ColumnLabels(QTableView* grid, std::initializer_list<ColumnHeading> headings, QWidget* parent = nullptr);
    QLabel* label(int column) const;
    QTableView* grid() const { return m_grid; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Puts the labels over their columns now (done by itself on every change).
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void widenColumns();
    struct Entry {
        int column;
        QLabel* label;
    };
    QTableView* m_grid;
    std::vector<Entry> m_labels;
    bool m_following = false;
};

// A control tied to one column of a lines grid.
struct ColumnControl {
    int column;
    QWidget* control;
};

// A row of controls tied to a grid's columns as ColumnLabels ties its labels:
// each control keeps its column's x and width as the grid is resized,
// scrolled or its columns change (an entry row whose boxes stand over the
// columns they fill, totals under the columns they add up). A column too
// narrow for its control at the font (a date box's whole date, a list's
// choice and its arrow) is widened to it. The window shows and hides the
// controls; one over a hidden column is left where it is.
class ColumnControls : public QWidget {
    Q_OBJECT
public:
    ColumnControls(QTableView* grid, std::initializer_list<ColumnControl> controls, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Puts the controls over their columns now (done by itself on every change).
    void follow();
    const std::vector<ColumnControl>& controls() const { return m_controls; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void widenColumns();
    QTableView* m_grid;
    std::vector<ColumnControl> m_controls;
    bool m_following = false;
};

// Rows of labelled fields for any window laid out by a layout (the capture
// window's header and frames are made of them): each row's labels and
// controls line up in columns with the rows above, the controls keep their
// widths at the left and the room left over goes to the right.
class FieldRows {
public:
    // The rows sit in `into` (a box layout of the window or of a frame);
    // their labels are created on `owner`.
    FieldRows(QWidget* owner, QBoxLayout* into);
    void add(std::initializer_list<Field> fields);
    // A key bar in the rows, under the controls (from the second column on).
    void addKeys(const CommandRow& keys, QSize buttonSize = QSize(120, 30));
    QGridLayout* grid() const { return m_grid; }

private:
    QWidget* m_owner;
    QGridLayout* m_grid;
};

// A row of buttons laid out side by side from the left: each at least
// buttonSize and as wide as its caption needs.
QHBoxLayout* keyBar(const CommandRow& keys, QSize buttonSize = QSize(120, 30));

// A window whose size comes from its layout: it opens at the size staff know
// (design), or larger where its layout needs more at its font, and is never
// made smaller than that; `fixed`: neither larger (a dialog). Followed again
// when the font or the style changes, and as it comes to hold more (a
// caption set as it opens, a list's titles): in the main window's work area
// its frame grows with it.
void keepDesignSize(QWidget* window, QSize design, bool fixed = false);

// A framed prompt laid over a window's controls asking for a number (the
// compounds' "Number of Units"): a raised panel (framedPanel) holding a frame
// with a title line and a caption with its box, laid out, its size from what
// it holds. Several boxes may share the box's place, one shown at a time
// (the units to make and to unmake); the caption's buddy is the first.
struct NumberPrompt {
    QFrame* panel = nullptr;
    QGroupBox* frame = nullptr;
    QLabel* title = nullptr;
    QLabel* caption = nullptr;
    static NumberPrompt make(QWidget* parent, const QString& panelName, const QString& frameName, const QString& titleName,
                             const QString& caption, const QString& captionName, std::initializer_list<QLineEdit*> boxes,
                             int boxChars = 14);
    // Sets the panel at its top left corner, as large as it needs and at
    // least `least`.
    void place(QPoint topLeft, QSize least = QSize()) const;
};

// The line-entry round of a capture window: the code or barcode box looked
// up on Enter and on leaving it, the full and loose quantity boxes checked on
// leaving them, and a refusal that puts the focus back into its box with the
// text selected. The window supplies the look-up and the checks; the round
// does the wiring.
struct LineEntrySetup {
    // The code, name or barcode box.
    QLineEdit* code = nullptr;
    // Looks the code up: run on Enter, and on leaving the box (when
    // lookUpOnLeaving), when the box holds a text that is not, case aside, the
    // one last looked up or found on entering the box.
    std::function<void()> lookUp;
    bool lookUpOnLeaving = true;
    // The look-up as leaving the box runs it, answering: a text it refuses
    // (a barcode that is none) stops any command given from the box. Used
    // on leaving in place of lookUp where set.
    std::function<Leave()> lookUpLeaving;
    // Enter on the code as it was looked up: moves on to the full quantity
    // box unless this says otherwise (the next control in the tab order).
    std::function<void()> enterUnchanged;
    // Enter in the code box, run in place of the look-up or the move on (a
    // window that checks the text before either); codeChanged() tells which.
    std::function<void()> enter;
    // The quantity of full packs (or of units where there is one quantity).
    QLineEdit* full = nullptr;
    // Checks the box on leaving it (a leave check of the kit, also run by the
    // gate before a command), answering as any leave check: refused (the
    // check shows its message), the box takes the focus with its text
    // selected, held there until its text changes; a quantity put back as
    // the operator moves on is the command's to judge as typed
    // (ui::commandJudges).
    std::function<Leave()> checkFull;
    bool selectFullOnEntry = true;  // entering the box selects its text
    // The loose units: entering the box shows "0" where it holds no number
    // and selects it.
    QLineEdit* loose = nullptr;
    std::function<Leave()> checkLoose;
};

class LineEntry {
public:
    explicit LineEntry(LineEntrySetup setup);
    // The code box's text as last looked up or found on entering it.
    QString lookedUp() const { return m_lookedUp; }
    void setLookedUp(const QString& text) { m_lookedUp = text; }
    // The code box holds another text than lookedUp() (case aside).
    bool codeChanged() const;
    // Enter in the code box, as the key runs it.
    void enter();
    // Another box checked on leaving it, answering as the quantities do.
    void check(QLineEdit* box, std::function<Leave()> check);

private:
    LineEntrySetup m_setup;
    QString m_lookedUp;
};

// The base of a capture window. The window adds its parts top to bottom in
// the order it calls these; each is laid out by the kit.
class CaptureWindow : public FormWindow {
    Q_OBJECT
public:
    CaptureWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);

    // The size staff know: the window opens at it (or larger where its
    // layout needs more) and is never made smaller than it, unless the work
    // area it opens in has less room: then it takes that room, its lines
    // giving way down to a few rows.
    void setDesignSize(QSize size);
    void fitWorkArea(QSize room) override;

    // A framed part of the header (the entry fields and their keys).
    QGroupBox* addFrame(const QString& name, const QString& title = QString());
    // A row of labelled fields on the window's header, or on a frame
    // (part): labels and controls line up in columns from row to row.
    void addRow(std::initializer_list<Field> fields, QWidget* part = nullptr);
    // A key bar: the buttons side by side, each at least width by height
    // and as wide as its caption needs; on a frame the bar sits under its
    // fields' controls, on the window at its foot. The window keeps the row
    // (its keys work anywhere in the window).
    std::unique_ptr<CommandRow> addKeys(std::initializer_list<Command> commands, QWidget* part = nullptr,
                                        QSize buttonSize = QSize(120, 30));
    // The lines grid (a QTableView or QTableWidget the window made), its
    // heading row and row numbers hidden, one row selected at a time, no
    // editing in place, under the labels of its columns. It takes the room
    // the window has to spare and is never narrower than its columns.
    ColumnLabels* setLines(QTableView* grid, std::initializer_list<ColumnHeading> headings);
    // A row of controls tied to the lines' columns (ColumnControls): between
    // the column labels and the grid, or under the grid. setLines first.
    enum class ColumnRow {
        AboveLines,
        UnderLines,
    };
    ColumnControls* addColumnRow(std::initializer_list<ColumnControl> controls, ColumnRow where);
    // The same for a grid made here: a table named `name` showing `model`,
    // its columns `twips` wide (as setColumnTwips sets them).
    QTableView* addLines(const QString& name, QAbstractItemModel* model, std::span<const int> twips,
                         std::initializer_list<ColumnHeading> headings, ZeroWidth zero = ZeroWidth::Narrow);
    // A running total beside the grid: its label and its box (or a label),
    // one below the other down the grid's right side.
    void addTotal(const Field& total);
    // The status line along the window's foot (lblStatus).
    StatusLine* addStatusLine();
    // Any other part (a label row, a tab control) in the window's column at
    // this point; stretch > 0 lets it share the room the lines take.
    void addPart(QWidget* part, int stretch = 0);

    // A panel shown over part of the window in place of what is there (the
    // list of auto-saved documents over the entry fields, the unposted
    // journals over the lines): kept over that part, whole, as the window
    // is resized. The window shows and hides it; it starts hidden.
    enum class Covers {
        Header,  // from the window's top to the lines' labels, its whole width
        Lines,   // the lines' labels and grid
    };
    void setCover(QWidget* panel, Covers what);

    // The keys on the lines grid: Delete takes the current line off
    // (`remove`, handed its row); Enter on a line runs `change` with its row
    // (a new quantity asked), then that row is current again and the focus
    // goes to `back`. Neither runs without a current line.
    void setLineKeys(std::function<void(int row)> remove, std::function<void(int row)> change = {}, QWidget* back = nullptr);

    ColumnLabels* columnLabels() const { return m_columnLabels; }
    QTableView* lines() const { return m_grid; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldRows* rowsOf(QWidget* part);
    void holdMinimum();
    void placeCovers();
    struct Cover {
        QPointer<QWidget> panel;
        Covers what;
    };
    std::vector<Cover> m_covers;
    QVBoxLayout* m_column;
    QSize m_design;
    std::optional<QSize> m_room;  // the work area's, where it opened in one
    QTableView* m_grid = nullptr;
    ColumnLabels* m_columnLabels = nullptr;
    QVBoxLayout* m_totals = nullptr;
    QVBoxLayout* m_linesStack = nullptr;  // the labels, any column rows and the grid
    FieldRows* m_headerRows = nullptr;  // the rows on the window, last added
    std::vector<std::pair<QWidget*, std::unique_ptr<FieldRows>>> m_rows;
    std::unique_ptr<StatusLine> m_status;
};

// Closing a stock document window that holds lines not saved: true when
// there are none, or the operator agrees to leave them.
bool mayLeaveLines(int unsavedLines);

// Grows a grid's minimum width to its shown columns, its frame and its
// vertical scroll bar: a layout never squeezes a column out of sight. A
// stretching column counts at its least width.
void holdColumnsInView(QTableView* grid);

// One column of a grid (the details of a line) takes the room the grid has
// beyond its other columns, so the columns reach the grid's right edge at any
// window size; it is never narrower than the width it has now (its design) or
// than its label over it (ColumnLabels).
void stretchColumn(QTableView* grid, int column);

}  // namespace qm::ui
