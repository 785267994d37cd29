#pragma once
#include <QString>

class QWidget;

namespace qm {

// Enter in an entry field moves on to the next control, as Tab does; F7 and
// Esc close the window. Installed on a window, it covers all its children.
void installEnterAsTab(QWidget* window, bool closeOnF7Esc = true);

// Plays keystrokes into whatever control has the focus, in the script host's
// notation: "{TAB}" (any capitals), "{DOWN}", "{UP}", "{LEFT}", "{RIGHT}",
// "{ENTER}" or "~", "{ESC}", "{HOME}", "{END}", "{F1}".."{F12}", and plain
// characters. Without wait the keys are handled after the calling handler
// has finished (in the order sent); with wait they are handled at once.
// Throws AppError 5 for a key it does not know, before sending any.
void SendKeyStrokes(const QString& keys, bool wait = false);

// F1 in the window (or any of its children) opens the help at the keyword.
// An empty keyword takes the window's own (by its object name).
void installHelpKey(QWidget* window, const QString& keyword = {});

}  // namespace qm
