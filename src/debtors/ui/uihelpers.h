#pragma once
// Small helpers the debtor windows share: focus-leave handlers, function keys
// for a whole window, and the standard error box around a handler.

#include <QMap>
#include <functional>

class QWidget;
class QPushButton;
class QString;

namespace qm::debtors {

// Runs `handler` each time `w` loses the keyboard focus.
void onFocusOut(QWidget* w, std::function<void()> handler);
// Runs `handler` each time `w` gains the keyboard focus.
void onFocusIn(QWidget* w, std::function<void()> handler);
// Keys (Qt::Key_F2 ...) that run a handler wherever the focus is in the window.
void installKeys(QWidget* window, const QMap<int, std::function<void()>>& keys);
// Runs a handler; an AppError or a database error shows the standard box.
void guarded(const std::function<void()>& handler);
// A push button with its object name; Enter on it presses it.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption);

}  // namespace qm::debtors
