#pragma once
// Small pieces the administration windows share: a window that unloads
// itself from the registry when it closes, a combo box that says when its
// list is about to open, and focus hooks that run a handler when the operator
// moves into or out of a box (not when a message box or another window takes
// the focus for a moment).

#include <QComboBox>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace qm::security {

class AdminWindow : public QWidget {
    Q_OBJECT
public:
    AdminWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    // Closes the window and unloads it: the next opening starts afresh.
    void unload();

protected:
    void closeEvent(QCloseEvent* e) override;
    QPushButton* boldButton(const QString& caption, const QString& name);
    QLabel* label(const QString& caption, const QString& name, bool rightAligned = true);
};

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

// Runs the handler when the operator moves the focus into (or out of) the widget.
void onFocusIn(QWidget* w, std::function<void()> handler);
void onFocusOut(QWidget* w, std::function<void()> handler);

}  // namespace qm::security
