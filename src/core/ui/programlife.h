#pragma once
// How long the program runs: as long as a window the operator can see is
// open. Qt's own rule (quit when the last window closes) is not used: it
// counts neither the login (a tool window) nor a window that is only hidden,
// and it decides at the very moment a window closes, before the step that
// closed it has shown the next one (the login coming back after the first
// administrator's window, or after a log off). Here the decision waits until
// that step has run: when a window has gone and then no window shows, the
// program ends.

class QApplication;

namespace qm::ui {

// Whether a window the operator can see is open: a top-level window that is
// shown (minimised counts), not a menu, a tool tip or a splash screen.
bool anyWindowShown();

// From now on the program ends once a window has been hidden or closed and,
// when the events of that moment have run, no window shows. Call just before
// the event loop starts (with a window shown).
void endWithTheLastWindow(QApplication& app);

}  // namespace qm::ui
