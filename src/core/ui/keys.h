#pragma once
class QWidget;

namespace qm {

// Enter in an entry field moves on to the next control, as Tab does; F7 and
// Esc close the window. Installed on a window, it covers all its children.
void installEnterAsTab(QWidget* window, bool closeOnF7Esc = true);

}  // namespace qm
