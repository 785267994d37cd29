#pragma once
// Small pieces the reference windows share: a handler for a control losing
// the focus to another control of the same window (not to a message box or
// another window), and function-key shortcuts.

#include <QKeySequence>
#include <QString>
#include <functional>

class QWidget;
class QLineEdit;

namespace qm::reference {

void onLeave(QWidget* control, std::function<void()> handler);
void onEnter(QWidget* control, std::function<void()> handler);
void onKey(QWidget* window, const QKeySequence& key, std::function<void()> handler);
// Closing the window unloads it when the window registry holds it, so the
// next use loads it afresh.
void unloadOnClose(QWidget* window);
// Enter on any button of the window presses it.
void pressButtonsOnEnter(QWidget* window);
// Selects the whole text of a box.
void selectAll(QLineEdit* e);

}  // namespace qm::reference
