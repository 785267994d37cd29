#pragma once
// The kit's own pieces of leaving a box, shared by the leave hooks
// (kit.cpp) and the date box (datebox.cpp); windows use kit.h.

class QWidget;

namespace qm::ui::detail {

// The test switch: every checked box refuses on leaving.
bool refusingEveryLeave();
// An abandoning command runs in the box's window: nothing is checked.
bool abandoning(const QWidget* box);
// The box refused its text (the focus is back in it): remembered until the
// text changes.
void noteRefused(QWidget* box);
// The mouse press on its way goes no further (the box that refused keeps it).
void dropPressOnItsWay();
// The box is left through the kit's leave hooks (a date box: its own check
// first), also when no handler was added.
void watchLeaving(QWidget* box);

}  // namespace qm::ui::detail
