#pragma once
// Small pieces the ledger windows share: function keys bound on a whole
// window, and "the user left this control" (focus moved to another control of
// the same window, not to a popup or another window).

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace qm::ledger::ui {

// Binds function keys (F2, F6, ...) to handlers on the window and all its
// children; install after the children exist.
class FunctionKeys : public QObject {
public:
    FunctionKeys(QWidget* window, QHash<int, std::function<void()>> keys);
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QWidget* m_window;
    QHash<int, std::function<void()>> m_keys;
};

// Calls `handler` when `w` loses the focus to another control of its window.
void onLeave(QWidget* w, std::function<void()> handler);

}  // namespace qm::ledger::ui
