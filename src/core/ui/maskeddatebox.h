#pragma once
// The masked date box: a date or nothing (a batch expiry).

#include <QLineEdit>

namespace qm::ui {

// A box masked "99/99/9999" (its blanks shown as "_") that holds a date or
// is left empty: a batch expiry. What is typed in it means what it means in
// the date box (fmt::readDate): "15/12/26", "151226" and "15/12/2026" are
// 15/12/2026, "1/2/27" is 01/02/2027. Entering it by Tab, a mnemonic or the
// mouse selects its text, so that typing replaces the date it showed instead
// of writing over it digit by digit; leaving it, a text that reads as a date
// shows as "dd/MM/yyyy"; any other text stays as typed for the window to
// judge (fmt::readMaskedDate reads it as no date).
class MaskedDateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskedDateBox(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The masked date box with its object name.
MaskedDateBox* namedMaskedDate(QWidget* parent, const QString& name);

}  // namespace qm::ui
