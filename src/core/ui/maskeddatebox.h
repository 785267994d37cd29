#pragma once
// The masked date box: a date or nothing (a batch expiry).

#include <QLineEdit>

#include <optional>

namespace qm::ui {

// A box masked "99/99/9999" (its blanks shown as "_") that holds a date or
// is left empty: a batch expiry. What is typed in it means what it means in
// the date box (fmt::readDate): "15/12/26", "151226" and "15/12/2026" are
// 15/12/2026, "1/2/27" is 01/02/2027. Entering it by Tab, a mnemonic or the
// mouse selects its text, so that typing replaces the date it showed instead
// of writing over it digit by digit. A part selected alone (a double click
// on the day) or the cursor put in the date and typed over changes that part
// digit by digit, as the mask does; a whole date typed or pasted over it is
// the date kept, the rest of the old text gone ("200127" typed over the day
// of 15/12/2026 is 20/01/2027, not 20/01/2726); so is a whole date dragged
// from elsewhere and dropped on it, wherever it lands. Text pasted or
// dropped is taken whole or not at all: a date, day first or year first
// with dashes ("2027-01-20"), is the box's date; any other text is refused
// with the date boxes' word ("... is not a date"), the box keeping what it
// showed, never written into the day, the month or the year. Leaving it, a text that reads
// as a date shows as "dd/MM/yyyy"; any other text stays as typed for the
// window to judge (fmt::readMaskedDate reads it as no date).
class MaskedDateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedDateBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Text pasted or dropped on the box: a date (day first, or year first
    // with dashes) replaces the box's text whole; anything else is refused
    // with the date boxes' word, the box keeping what it showed (`later`:
    // the word once the drop is over). True: taken.
    bool takePasted(const QString& pasted, bool later = false);
    // The box's text as the keys give it typed into the empty mask.
    void retype(const QString& keys);
    // The keys typed one after the other from where the operator put the
    // cursor or selected a part, and the text and cursor they left: once
    // they read as a whole date, what follows them goes with them.
    struct Run {
        QString typed;
        bool whole = false;
        QString leftText;
        int leftCursor = 0;
    };
    std::optional<Run> m_run;
};

// The masked date box with its object name.
MaskedDateBox* namedMaskedDate(QWidget* parent, const QString& name);

}  // namespace qm::ui
