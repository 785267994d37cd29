#pragma once
// What the debtor management and messaging windows share: the shared
// progress window, a labelled line edit, and the Administration menu test.

#include <QString>
#include <functional>

class QWidget;
class QLineEdit;
class QFormLayout;

namespace qm::debtors {

// Shows frmProgress with the label and bar value; hides it when label is null.
void showSharedProgress(const QString& label, int percent);
void hideSharedProgress();
// A line edit with its object name added to the form under the caption.
QLineEdit* addEdit(QWidget* parent, QFormLayout* form, const QString& objectName, const QString& caption);
// Runs the handler for a key pressed in this very widget (not its window),
// before the window's own key handling.
void onKey(QWidget* w, int key, std::function<void()> handler);
// The main window's Administration menu is enabled for the user.
bool administrationMenuEnabled();

}  // namespace qm::debtors
