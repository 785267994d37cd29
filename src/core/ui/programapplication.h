#pragma once
// The program's application object: the one guard at the program's root.
// Every event the program handles (a key, a click, a paint, a timer, a
// queued call, a model's data read while painting) goes through it; an error
// no handler caught ends that event alone: the standard "Application Error"
// box shows it (once the event is over, never in the middle of a paint),
// the wait pointer left on comes off, and the program goes on with every
// window and every unsaved document as they were. Nothing an event throws
// ends the program.

#include <QApplication>

namespace qm::ui {

class ProgramApplication : public QApplication {
public:
    ProgramApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that escaped its event as the standard box, once the event
// loop runs again. While one such box waits or shows, another error is only
// written to the error output (a paint that fails each time it is drawn
// gives one box, not one box after another).
void showEscapedError(const QString& number, const QString& description);

}  // namespace qm::ui
