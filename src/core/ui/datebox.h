#pragma once
// The date box every window uses: a QDateEdit (date(), setDate(),
// dateChanged and editingFinished as callers know them) that keeps the date
// the operator types.

#include <QDateEdit>

#include <optional>

namespace qm::ui {

// The date boxes' word for a text that is no date, typed, pasted or
// dropped ("\"31/11/2026\" is not a date." and how to type one, titled
// "Date"); for a date outside a box's range (from and to given), the range.
void sayNotADate(const QString& text, const QDate& from = {}, const QDate& to = {});

// A date box shown as fmt::dateFormat(). What the operator types is read as
// a whole, day first, with or without separators (fmt::readDate), never part
// by part: the box does not jump from the day to the month as a part fills,
// so "15/01/2027" and "15012027" give 15/01/2027 whatever date the box held.
// A typed date becomes the box's date as soon as its year is whole, or when
// the operator leaves the box; Tab and Enter (the window's Enter as Tab)
// leave it at once, not stepping through its day, month and year. A text that
// is no date (31/11/2026, a part missing) is refused when the operator leaves
// the box or gives a command (a window key, a button's Alt letter, a click
// on it): the box says so ("... is not a date"), once, and keeps the focus
// with the text selected; the date it held stays. Until the text changes the
// box keeps the focus and every command stops, with no second box. Closing,
// cancelling (the commands that abandon) check nothing: a date half typed
// goes back to the box's date. The
// operator entering the box by Tab, a mnemonic or the mouse finds its text
// selected, so that typing replaces it. The arrow keys and Page Up/Down step
// the part the cursor is in (the day after Tab) from the date typed; the
// calendar drops down from its button or by Alt+Down, as a list does, and
// Esc in it closes it alone. A part selected alone (a double click
// on the day, or the day just stepped) and typed over changes that part; a
// whole date typed over it is the date typed, the rest of the old text gone.
// Text pasted on it (Ctrl+V, Shift+Insert, its menu's Paste, the middle
// button) is taken whole, wherever the cursor stands: a date (day first,
// or year first with dashes: "2027-01-20") is the box's date; any other
// text is refused with the box's word, the date it held kept. Pasted text
// is never written into the day, the month or the year. Nothing dragged
// is let in.
class DateBox : public QDateEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The box's text differs from its date: the operator is typing one.
    bool typing() const;
    // Takes what the operator typed as the box's date before a key acts on
    // it (Tab, Enter, a control's own key). True when there is a date to act
    // on (typed or held); false when the text is no date: the box said so
    // (once for a text: a text it refused already keeps the focus with no
    // second box) and has the focus, its text selected.
    bool takeTyped();
    // The box's own check as the operator leaves it (the kit's leave hooks
    // run it first, so they see the date typed; the gate runs it before a
    // command): the typed date is taken, or a text that is no date is
    // refused (false: the box said so, the focus is back in the box, the
    // press that left it by the mouse goes no further).
    bool leaveChecked(Qt::FocusReason reason);
    // The focus back in the box with the text as typed, selected (a text it
    // refused already, the operator held there).
    void holdTyped();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void stepBy(int steps) override;
    bool focusNextPrevChild(bool next) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    // The date the text reads as, inside the box's range; nothing otherwise.
    std::optional<QDate> typedDate() const;
    // Shows why the text is refused (not when told quietly), then puts the
    // focus back in the box with the text selected. Left by the mouse, the
    // press that left it goes no further.
    void refuse(bool byMouse = false, bool quietly = false);
    // The typed text becomes the box's date (shown in the display format).
    void take(const QDate& d);
    void selectAllText();
    // The calendar dropped down from the box (Alt+Down).
    void dropCalendar();
    // The text typed put back in the box and selected (the box has the keys).
    void keepTyped(const QString& typed);
    void takeForStep();
    // Text pasted on the box: a date taken whole, anything else refused
    // with the box's word.
    void takePasted(const QString& pasted);
    // A key typed over a part selected alone, or typed on after one: the
    // part typed so far stands between what was before and after it while
    // the three still read as a date being typed; once they cannot, what was
    // typed is the whole text. False: the key is no such key.
    bool typeOverPart(const QString& key);
    bool m_refusing = false;
    bool m_hadFocus = false;
    struct TypedOver {
        QString before, after;  // the text round the part selected
        QString typed;          // typed over it so far
    };
    std::optional<TypedOver> m_over;
};

}  // namespace qm::ui
