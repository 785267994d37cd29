#pragma once
// The window kit: the chores every window shares, in one place. A window
// derives from FormWindow (formwindow.h) and declares its controls, its
// command row and its handlers with the pieces below; see README.md.

#include "core/ui/datebox.h"
#include "core/ui/statusline.h"

#include <QComboBox>
#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace qm::ui {

// Runs a handler; an AppError or any std::exception shows the standard error
// box (the wait pointer the handler set is taken off first). True when the
// handler ran to its end. A few handlers show the variant of the box with two
// blanks after the number (ErrorBox::TwoBlanks), a few with none
// (ErrorBox::NoBlank).
enum class ErrorBox { Standard, TwoBlanks, NoBlank };
bool runGuarded(const std::function<void()>& handler, ErrorBox box = ErrorBox::Standard);

// Delivers one event at the program's root (ProgramApplication::notify): an
// error no handler caught ends that event alone, shown as the standard box
// once the event is over (showEscapedError); false then.
bool deliverGuarded(const std::function<bool()>& deliver);

// Runs a handler whose arithmetic may overflow. An "Overflow" error (6)
// shows the box titled "Application Error" with no icon and the buttons Retry
// and Cancel: Retry runs the handler again with again = true, so headless code
// that remembers its steps picks up at the one that failed (the steps before
// it stay done, once); Cancel ends. Any other error shows the standard box,
// as runGuarded does. True when the handler ran to its end.
bool runRetryingOverflow(const std::function<void(bool again)>& handler);

// A slot that runs the handler guarded, whatever the signal's arguments.
template <class F>
auto guarded(F handler)
{
    return [h = std::move(handler)](auto&&...) { runGuarded(h); };
}

// Shows the wait pointer while alive; restores it however the scope ends.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Runs the handler (guarded) when the operator moves the focus into, or out
// of, the widget: by Tab, Shift+Tab, the mouse, a mnemonic or the program.
// Not when a popup list, a message box or another window takes the focus for
// a moment, nor (focus in) when a refusal puts the keys back into the box it
// refused: what was typed there stays. When a click on a button moved the focus and a box the focus-out
// handler showed took the mouse release, the button is still pressed.
// A focus-out handler never refuses (a look-up, a value shown again); one
// that may refuse is a leave check (onLeaving) and says so.
void onFocusIn(QWidget* w, std::function<void()> handler);
void onFocusOut(QWidget* w, std::function<void()> handler);

// ---------------------------------------------------------------- leaving
// The one rule for leaving a box: every check run as the operator leaves a
// box answers. Taken: the box is left. Refused: the check has shown why; the
// kit shows nothing more, puts the focus back in the box with its text
// selected (or where the check sends it, refusedTo), and remembers that the
// box refused its text: until that text changes, nothing checks it again, the
// operator's moves out of it (Tab, a click, a mnemonic) keep the focus there,
// and every command given stops, with no second box. Only abandoning (Close,
// Cancel, Esc, F7, another window) leaves it as typed. A check whose rule
// puts another value in the box, or refuses in silence, as the operator moves
// on answers so (putBack, commandJudges): a command never runs on a value the
// operator did not type, and never stops without a word.
enum class Leave { Taken, Refused };
// A check on leaving the box (by Tab, Shift+Tab, the mouse or a mnemonic,
// and by the gate before a command: its key, its letter, a click on its
// button), run guarded: one that throws (its error box shown) refuses as
// refusedMovingOn does. A box's focus-out handlers and checks run in the
// order Qt gives event filters (the last one added first); the first refusal
// stops the others. A focus-out handler (onFocusOut) never refuses: a rule
// that may keep the operator in the box, show a box or put a value back is a
// check.
void onLeaving(QWidget* box, std::function<Leave()> check);
// A check that runs before the box's every other hook, whenever it was
// added (a figure's limit, figurebox.h: no other check works on a figure
// beyond it).
void onLeavingFirst(QWidget* box, std::function<Leave()> check);
// The answer of a check whose refusal sends the focus to another control
// (the field at fault), or back to the box without holding it there (a
// refusal that is not about the text: a limit reached): Refused, the box not
// held.
Leave refusedTo(QWidget* control);
// The answer of a check whose refusal leaves the focus where the operator
// moved it (the window's rule sends it nowhere): Refused, the box not held.
// A command stops all the same (the focus stays in the box), and a click
// that left the box does not click.
Leave refusedMovingOn();
// The answer of a check whose rule, as the operator moves on, puts another
// value in the box than the one typed (the value it held before, where an
// authoriser refused a change; a discount cut to the cap): moving on, the box
// takes `value` and is left; left for a command, nothing is put back: the box
// keeps what was typed (given back where the check emptied it on its way, a
// look-up that found nothing) and the command stops, as by Leave::Refused,
// the check's word said once (a put-back in silence says `sayForCommand`
// then). A command never runs on a value the operator did not type.
Leave putBack(QWidget* box, const QString& value, const std::function<void()>& sayForCommand = {});
// The answer of a check whose rule is for the operator's moves alone, where
// the command judges the same text itself with its own word (a save that
// refuses "Amount must be numeric"): `asTheOperatorMoves` answers for Tab, a
// click elsewhere, a mnemonic (putting a value back, with a word or in
// silence; a refusal in silence, which holds the box against those moves
// alone). Left for a command, the check stands aside: nothing runs, the box
// keeps what was typed and the command's own steps judge it, with their word
// and their focus. A command never stops without a word.
Leave commandJudges(const std::function<Leave()>& asTheOperatorMoves);
// The same for a step of the operator's moves that answers nothing (a
// look-up, the amounts shown again): run as the operator moves on, the box
// taken; left for a command, nothing runs.
template <class Step>
    requires std::is_void_v<std::invoke_result_t<Step&>>
Leave commandJudges(Step asTheOperatorMoves)
{
    return commandJudges([&asTheOperatorMoves] {
        asTheOperatorMoves();
        return Leave::Taken;
    });
}
// The box refused its text and holds the focus until that text changes.
bool refusedStill(const QWidget* box);
// True while a check runs because the gate leaves its box for a command,
// not because the operator moves the focus (a box that only warns on Tab
// at a limit lets the command go).
bool leavingForCommand();

// ------------------------------------------------------------------ the gate
// How a command stands to the box the operator is in.
enum class Gate {
    // It takes what the boxes hold (Save, Accept, Print, Post, a run): the
    // box with the focus is left first, its checks run on what it holds as
    // Tab would run them, once, and a refusal stops the command. While the
    // command runs, its own moves of the focus check no box.
    Leaves,
    // It drops what is typed (Close, Cancel, Exit, Esc, F7): no box is
    // checked before it or while it runs; a date box left half typed goes
    // back to its date, and whatever else was typed goes with the window or
    // as the command has it.
    Abandons,
    // Neither: the handler touches no box or decides for itself (the help
    // key; the sale screen's own key dispatch).
    Own,
};
// The gate's first half: leaves the box with the focus in `window` (a
// window on the kit, or any widget: its window is found) once, as Tab
// would. True when the box took what it holds, or there is no box to leave;
// false when a check refused (its box shown once; a box that refused its
// text already stops the command with no second box).
bool leaveForCommand(QWidget* window);
// Gives a command: through the gate (Gate::Leaves), skipping it
// (Abandons, Own); then the handler runs guarded. True when it ran.
bool giveCommand(QWidget* window, const std::function<void()>& run, Gate gate = Gate::Leaves, const QString& name = {});
// A button placed by the window itself (not in a CommandRow) made a command:
// a click, Enter or Space on it, Enter as a dialog's default button and its
// Alt letter run `run` through the gate. A button that abandons takes no
// focus from a click (the box keeps it, unchecked).
void onCommand(QAbstractButton* button, std::function<void()> run, Gate gate = Gate::Leaves);
// How the command a button gives stands to the boxes; nothing for a button
// that gives no command of the kit.
std::optional<Gate> commandGate(const QAbstractButton* button);

// A code box looked up on leaving it as on Enter: when the operator leaves
// the box (as onFocusOut) with a text that is not empty and differs, case
// aside, from `lookedUp()` (the text the box held when it was last looked
// up or entered), `lookUp` runs (guarded).
void lookUpOnLeaving(QLineEdit* box, std::function<QString()> lookedUp, std::function<void()> lookUp);

// While alive, from its making until the event queue as it then stood has
// been worked through, keys typed ahead are dropped: a window opened from a
// handler (a chooser shown on leaving a box) does not take the keys the
// operator typed for the boxes that come next.
class DropKeysTypedAhead : public QObject {
public:
    DropKeysTypedAhead();
    ~DropKeysTypedAhead() override;
    DropKeysTypedAhead(const DropKeysTypedAhead&) = delete;
    DropKeysTypedAhead& operator=(const DropKeysTypedAhead&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_dropping = true;
};

// Runs the handler (guarded) when this very control gets the key with no
// modifier (Qt::Key_Return answers to the keypad's Enter too), before the
// window's keys and the control's own handling see it: Enter on a list that
// takes its current row, Delete on a grid that removes a line, Enter in a
// box that acts on its own text. A date box's own key acts on the date typed.
void onKey(QWidget* w, int key, std::function<void()> handler);
// onKey for a key that acts the same with or without Shift (a letter that
// jumps down a list by the first character of its names).
void onKeyShiftedOrNot(QWidget* w, int key, std::function<void()> handler);
// A key of one control that gives a command (F2 in a journal's boxes posts,
// Esc in a pop-up frame's button cancels it): through the gate, as the
// command's own key would be.
void onCommandKey(QWidget* w, int key, std::function<void()> handler, Gate gate = Gate::Leaves);
// Runs the handler (guarded) on every key the control gets in a window with
// its keys (see WindowKeys) that the window's own keys (bound keys,
// mnemonics, the close keys) leave to it, before Enter moves on and before
// the control handles the key: a box whose value is checked before any key
// acts on it.
void beforeEveryKey(QWidget* w, std::function<void()> handler);

// Keys for the whole window (the widget and every control inside it, also
// when the window sits in the main window's work area): Enter moves on as Tab
// does (not in multi-line boxes; from a check box too), and on a button
// presses it; F7 and Esc close the window when
// asked; function keys bound with bindKey run their handler (guarded); and
// Alt+letter presses the window's own button or label buddy before the main
// window's menu bar sees it.
class WindowKeys : public QObject {
public:
    WindowKeys(QWidget* window, bool enterAsTab, bool closeOnF7Esc);
    // A key for the whole window: a command given through the gate (a key
    // that closes or cancels: Gate::Abandons; the help key: Gate::Own). A
    // key for one control only is onKey's or onCommandKey's business.
    void bindKey(const QKeySequence& key, std::function<void()> handler, Gate gate = Gate::Leaves);
    // A command row's key: does what a click on its button could do.
    void bindCommandKey(const QKeySequence& key, QAbstractButton* button, std::function<void()> handler, Gate gate,
                        bool keyAlways, const QString& name);
    // A window whose controls give Enter, F7 and Esc their own meaning (the
    // sale screen's code box and basket, its prompts) turns these off.
    void setEnterAsTab(bool on) { m_enterAsTab = on; }
    void setCloseOnF7Esc(bool on) { m_closeKeys = on; }
    // A control whose key presses the window does not handle: Enter there
    // stays with the control (a check box that only ticks).
    static void keepEnter(QWidget* control) { control->setProperty("qmKeepsEnter", true); }
    // Enter as in a dialog (with Enter as Tab off): on a button it presses
    // that button, anywhere else the default button (while it is shown and
    // enabled).
    void setDefaultButton(QPushButton* b);
    QPushButton* defaultButton() const;
    bool closesOnF7Esc() const { return m_closeKeys; }
    bool eventFilter(QObject* obj, QEvent* ev) override;
    // The window keys of the widget (created on first use).
    static WindowKeys* of(QWidget* window);

private:
    bool inWindow(QObject* obj) const;
    // The focus sits in the main window outside every window of its work
    // area (left there by a menu or a box) while this window's frame is the
    // active one: its Alt letters are still this window's.
    bool activeFrameOutside(QObject* obj) const;
    QWidget* mnemonicTarget(const QKeyEvent* ke) const;
    QWidget* m_window;
    bool m_enterAsTab;
    bool m_closeKeys;
    bool m_movingOn = false;  // Enter's Tab on its way
    QPointer<QPushButton> m_default;
    void pressMnemonic(QWidget* target, const QKeyEvent* ke);
    struct Binding {
        QKeySequence key;
        std::function<void()> handler;
        Gate gate = Gate::Leaves;
        QPointer<QAbstractButton> button;  // a command row's key follows its button
        bool keyAlways = false;
        QString name;
    };
    std::vector<Binding> m_keys;

public:
    const std::vector<Binding>& bindings() const { return m_keys; }
};

// Named controls: object name first, as the windows are addressed by it.
QLineEdit* namedEdit(QWidget* parent, const QString& name, int maxLength = 0);
QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& name, bool bold = true);
QLabel* namedLabel(QWidget* parent, const QString& caption, const QString& name, bool rightAligned = true);
// The date box (DateBox, datebox.h), with its calendar to drop down unless
// told.
DateBox* namedDateEdit(QWidget* parent, const QString& name, bool calendarPopup = true);
// A caption on one line with its control: the label (right-aligned, its
// buddy the control) at x, labelWidth wide; the control 4 points after it.
QLabel* labelled(QWidget* parent, const QString& caption, const QString& labelName, QWidget* control, int x, int y,
                 int labelWidth, int width, int height = 21);

// A framed prompt laid over a window's controls (a number of units asked
// for): a raised panel that paints its own background, so nothing beneath
// shows through it.
QFrame* framedPanel(QWidget* parent, const QString& name);
// Puts the focus in the box with its whole text selected, so what the
// operator types replaces it: a prompt shown again, a value refused (also
// from the box's own focus-out hook: the selection is made again once the
// leaving is done).
void focusSelected(QLineEdit* box);

// Each edit takes no more characters than its column in the table holds (the
// length the table was laid out with, read from the database; no limit for a
// column without one; a box the window holds shorter stays so). Without an
// open database the edits stay as they are.
void limitToColumns(const QString& table, std::initializer_list<std::pair<QLineEdit*, QString>> edits);

// An editable combo box that says when its list is about to open.
class PopupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PopupComboBox(QWidget* parent = nullptr);
    void showPopup() override;
    // Replaces the list, keeping the text typed.
    void setItems(const QStringList& items);
Q_SIGNALS:
    void aboutToShowPopup();
};

// One command of a window's command row.
struct Command {
    QString caption;           // "&Save"
    QString name;              // "cmdSave"
    std::function<void()> run; // given through the gate when pressed or keyed
    QKeySequence key = {};     // optional function key, e.g. Qt::Key_F2
    // The key runs the handler whatever the button's state: also while the
    // button is disabled, or hidden (on another page of a tab control, or
    // giving its place to another button). Otherwise the key does what a
    // click could do, and nothing while the button cannot be clicked.
    bool keyAlways = false;
    // The command drops what is typed (Close, Cancel, Exit): its key, its
    // Alt letter and a click run it with no box checked (Gate::Abandons),
    // and a click on its button leaves the focus where it is. Every other
    // command takes what the boxes hold: the box with the focus is left
    // first, through the gate (Gate::Leaves).
    bool abandons = false;
};

// The command, declared abandoning (Close, Cancel, Exit).
Command abandoning(Command c);
// A command that closes, cancels or exits: "&Close (F7)" and the like.
Command closeCommand(const QString& caption, const QString& name, std::function<void()> run, const QKeySequence& key = {});
// A capture window's Accept: "&Accept (F3)" on the button of that name
// (CmdAccept), its key F3.
Command acceptCommand(std::function<void()> run, const QString& name = QStringLiteral("CmdAccept"));

// A row of buttons: each button carries its caption and object name; a click,
// its Alt letter or its function key (anywhere in the window) gives the
// command through the gate.
class CommandRow {
public:
    CommandRow(QWidget* window, std::initializer_list<Command> commands);
    // The buttons sit on a part of the window (a page of a tab control, a
    // frame); their keys still work anywhere in the window.
    CommandRow(QWidget* window, QWidget* parent, std::initializer_list<Command> commands);
    QPushButton* button(const QString& name) const;
    const std::vector<QPushButton*>& buttons() const { return m_buttons; }
    // Places the buttons side by side from (x, y), each w by h, gap apart.
    void place(int x, int y, int w, int h, int gap);
    // Places the buttons one below the other from (x, y), each w by h, gap
    // apart.
    void placeColumn(int x, int y, int w, int h, int gap);

private:
    std::vector<QPushButton*> m_buttons;
};

// Shows each typed character as "0", as the sign-in boxes do.
void maskWithZeros(QLineEdit* edit);

// A box the program fills and the operator only reads: read-only, on the
// button-face colour, out of the Tab sequence (a click still reaches it).
void lockBox(QLineEdit* edit);

// A box the window keeps out of sight to hold a value (an id, a code): a
// named edit, hidden.
QLineEdit* hiddenEdit(QWidget* parent, const QString& name);

// The user-name and password pair of the sign-in windows: labels "&User Name"
// and "&Password" (lblLabels_0/1, unless told otherwise) with their boxes
// (txtUserName, txtPassword) as buddies, both boxes masked.
struct CredentialsPair {
    QLabel* userLabel = nullptr;
    QLineEdit* userName = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* password = nullptr;
    static CredentialsPair make(QWidget* parent, const QString& userCaption = QStringLiteral("&User Name"),
                                const QString& userLabelName = QStringLiteral("lblLabels_0"),
                                const QString& passwordCaption = QStringLiteral("&Password"),
                                const QString& passwordLabelName = QStringLiteral("lblLabels_1"));
    // Labels at labelX (labelW wide), boxes at editX (editW wide), rows from
    // y, rowStep apart.
    void place(int labelX, int labelW, int editX, int editW, int y, int rowStep, int height) const;
};

// Window designs are laid out in twips (1/1440 inch); 15 twips make a pixel.
constexpr int fromTwips(int twips) { return twips / 15; }
// Places a control at a design's left, top, width and height in twips.
void placeInTwips(QWidget* w, int left, int top, int width, int height);

// A window of its own opens centred on the screen's work area (the sign-in
// windows), whatever the window manager would do with a new window. A window
// framed in the main window's work area has its frame centred in that area
// instead, the window itself left where the frame holds it; it may call this
// as it opens, wherever it is shown.
void openCentredOnScreen(QWidget* w);

// A window shown that has more, or less, to show than it opened with (a list
// it filled, then emptied) takes the size it needs about its centre (a window
// that opened centred stays centred): in the main window's work area its
// frame takes that size with it, as far as the area has room, and moves as
// far as it must to stay inside; a window of its own does the same on its
// screen.
void resizeShown(QWidget* w, QSize size);

// What a width of 0 in a design's column widths means.
enum class ZeroWidth {
    Narrow,  // the column is set 0 wide and keeps its shown or hidden state
    Hides,   // the column is hidden; the others are shown
};
// Sets a grid's column widths from a design's widths in twips, column 0 on.
void setColumnTwips(QTableView* grid, std::span<const int> twips, ZeroWidth zero = ZeroWidth::Narrow);
// No caption of the grid's header is cut: a shown column narrower than its
// caption is widened to it (a stretching column is left to stretch).
void widenToCaptions(QTableView* grid);

// Widens a column of a grid to what its cells hold where they do not fit the
// width it was given (never narrows it): a number is shown whole.
void widenToContents(QTableView* grid, int column);
// The same, the room it takes from another column (a description), which
// gives up, down to its caption, what the columns take beyond the grid's
// width (a list longer than the grid keeps room for its scroll bar): the
// column widened is seen whole without scrolling sideways where the other
// column has the room.
void widenToContents(QTableView* grid, int column, int giving);
// A grid's rows one line of its font high, a longer text never wrapped onto
// a second line (a bin's name of two words): as many rows as the grid has
// room for.
void oneLineRows(QTableView* grid);

// A grid of a fixed size whose columns show their captions and their cells
// whole (every amount, every date): each shown column is as wide as the width
// it was given (its design) or as its caption and the widest cell it holds,
// whichever is more, and the columns fit inside the grid with no horizontal
// scroll bar: the `giving` column (a name, a description) gives up room where
// they would not, down to its caption (its text then ends in "..."), and takes
// up what is left over. Followed again as the rows change, the grid is
// resized, its vertical scroll bar comes or goes, or its font or style
// changes. The widths set before the call are the design widths, and so are
// those the window sets after it (for a new model, a reloaded list).
// What a kept grid shows whole: every cell, or only the values (numbers,
// amounts, dates) and the captions, other text keeping the width it was
// given and ending in "..." where it is longer (a list of several names).
enum class Whole { EveryCell, Values };
void keepColumnsWhole(QTableView* grid, int giving, Whole whole = Whole::EveryCell);

// A grid of any size shows its values whole: a column whose cells read as
// numbers, amounts, dates or times is at least as wide as the widest of them
// and as its caption, whatever width it was given (a width of 0 stays 0);
// other text may still end in "...", and the grid scrolls sideways where the
// columns need more than its width. Followed as the rows, the widths the
// window gives, the model or the font change. Every window on the kit does
// this for each of its grids as it shows (keepValuesWholeIn); a grid kept
// whole by keepColumnsWhole keeps its own rule. Both read each row once, as
// it comes in (a page of a long list fetched, a line added) or changes,
// keeping each column's widest cell: a column does not narrow as rows go,
// and starts afresh when the list is loaded again (a reset, a new model, a
// sort, every row gone).
void keepValuesWhole(QTableView* grid);
void keepValuesWholeIn(QWidget* window);

// Shows the columns of a grid bound to a record set as dates, dd/MM/yyyy
// (a date and time shows its date alone); an empty value stays empty.
void showColumnsAsDates(QTableView* grid, std::initializer_list<int> columns);

// Gives a grid bound to a record set readable column headings, column 0 on.
void setHeadings(QTableView* grid, const QStringList& headings);

// Shows the columns of a grid bound to a record set as amounts: " #,##0.00"
// (grouped, two decimals, a blank before), right-aligned; an empty value
// stays empty.
void showColumnsAsMoney(QTableView* grid, std::initializer_list<int> columns);

// Sets the tab order along the list.
void tabOrder(std::initializer_list<QWidget*> order);

// A one-column list of document numbers (an unposted-journals list): filled
// afresh, the first row current.
void showNumberList(QTableWidget* list, const QVector<qint64>& numbers);
// The number of the list's current row; nothing when no row is current.
std::optional<qint64> currentNumber(const QTableWidget* list);

// Switches for tests over every window: leave checks that refuse and
// commands that only say they ran.
namespace testing {
// How every box with a leave check that answers (and every date box, for
// Refused) answers on leaving while the switch is on, without running its
// checks or showing a box; the focus-out handlers that never refuse do not
// run. Taken: the switch is off, the checks run.
enum class Answer {
    Taken,
    Refused,          // held, as Leave::Refused
    RefusedMovingOn,  // the focus where the operator moved it
    PutBack,          // putBack of "0", in silence
    CommandJudges,    // commandJudges of a refusal in silence
};
void answerEveryLeave(Answer answer);
// answerEveryLeave(Refused), or off.
void refuseEveryLeave(bool on);
// Set: a command given through the kit (its key, its Alt letter, a click,
// Enter on a default button, a control's command key, a window's bound key
// and its close keys) that gets past the gate runs the recorder, told its
// name and gate, instead of its handler. Empty: off.
void recordCommands(std::function<void(const QString& name, Gate gate)> recorder);
// What the kit knows of a window's commands.
struct CommandInfo {
    QString name;
    Gate gate = Gate::Leaves;
    QPointer<QAbstractButton> button;  // its button, if any
    QKeySequence key;                   // its key, if any
    QPointer<QWidget> control;          // a control's own command key: the control
    bool keyAlways = false;
};
std::vector<CommandInfo> commandsOf(QWidget* window);
// The boxes of the window whose leaving is checked with an answer (date
// boxes included).
QList<QWidget*> checkedBoxes(QWidget* window);
// The boxes of the window with anything run on leaving them: a check or a
// focus-out handler.
QList<QWidget*> leftBoxes(QWidget* window);
// True while a focus-out handler runs (not a check): a box shown then is a
// refusal written as a handler.
bool inFocusOutHandler();
// The window's boxes hold nothing they refused: each is checked afresh.
void forgetRefusals(QWidget* window);
// The keys of the window's controls bound with onKey (past the gate: a key
// of one control that acts on it, never a command's function key), as
// "control key".
QStringList controlKeys(QWidget* window);
}  // namespace testing

}  // namespace qm::ui
