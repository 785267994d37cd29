#pragma once
#include "core/messages.h"

namespace qm {

// Shows the program's messages as Qt message boxes, each at least as wide as
// its title needs in the window manager's title bar. Once a box is gone, the
// window that was active has the activation again and the control that had
// the keys has them (its form's home control when it went meanwhile).
class QtMessageService : public MessageService {
public:
    MsgAnswer show(const Message& m) override;
};

// The width a window needs for its title to show whole in a window
// manager's title bar: the title in a bold face of the title bar's font,
// and the bar's window icon and buttons (minimise, maximise, close) beside
// it, each about as wide as the bar is high, with the bar's margins.
int titleBarWidth(const QString& title);

}  // namespace qm
