#pragma once
#include "core/ui/formwindow.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QProgressDialog;

namespace qm {

// The shared progress window: a small fixed window without a control box,
// centred on the screen, a message (lblMSG) above a percentage bar
// (Progress). Callers show it modeless, set it, and hide it when done.
// It is only seen: it never takes the activation or the keyboard from the
// window the operator works in, so what is typed while it is on view (the
// next code, a second after a save) goes where it would have gone without
// it. A window system that activates it all the same (one that activates
// every window it shows) is asked at once to activate that window again.
// No box stands over it: before any message box it is put away (a refused
// or failed job's box, a job's closing message); the job's next report
// shows it again.
class frmProgress : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);
    QLabel* lblMSG = nullptr;
    QProgressBar* Progress = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QPointer<QWidget> m_activeBefore;  // the window active as it showed
};

}  // namespace qm

#include <QString>
#include <functional>

namespace qm::ui {

// Shows a window and paints it at once, for a window shown while the
// user-interface thread goes on working (the progress window of a save). A
// window just shown is painted only once the window system has put it on
// the screen (exposed it); until then repaint() draws nothing, and a window
// left so shows a blank body while the work goes on. So this waits for that,
// at most a second, letting through only the events that are not input,
// timers or sockets (the window system's exposing, painting and what was
// already posted), then repaints it. A window already shown is repainted.
// A part of a window (a record counter shown as a run goes) is shown, laid
// out at once with what it holds and drawn, the window's thread still busy:
// what it shows since the event loop last ran is drawn too.
void showPainted(QWidget* window);

// Shows the shared progress window (frmProgress, registered on first use)
// while a long job reports how far it has come, and hides it (message
// cleared, bar back to 0) when the object goes or hide() is called.
// Shows the shared progress window at the percentage, with the message
// unless it is a null string, and leaves it shown (the till's documents hide
// it by their own timer a moment later).
void showProgress(int percent, const QString& message);

class ProgressWindow {
public:
    ProgressWindow() = default;
    ~ProgressWindow() { hide(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    // Sets the message (an empty one keeps the last) and the percentage
    // (0 to 100), and shows the window (again, after a box put it away).
    void report(const QString& message, int percent);
    void hide();
    // report() as a function, for headless code that takes a progress callback.
    std::function<void(const QString&, int)> reporter()
    {
        return [this](const QString& message, int percent) { report(message, percent); };
    }

private:
    bool m_shown = false;
};

// Keeps a ProgressWindow up only for a job that gets through: the window
// goes with this object unless keep() was called (a saved document leaves
// its window at 100 for its print timer to take down; a refused or failed
// one takes it down at once).
class ProgressUntilKept {
public:
    explicit ProgressUntilKept(ProgressWindow& progress) : m_progress(progress) {}
    ~ProgressUntilKept()
    {
        if (!m_kept) m_progress.hide();
    }
    ProgressUntilKept(const ProgressUntilKept&) = delete;
    ProgressUntilKept& operator=(const ProgressUntilKept&) = delete;
    void keep() { m_kept = true; }

private:
    ProgressWindow& m_progress;
    bool m_kept = false;
};

// A long job the operator may stop: a modal progress window (the message,
// a percentage bar and "&Cancel") shown once the job has run half a second.
// step() sets the percentage and keeps the window answering; it is false
// once Cancel was pressed, and the job then stops. The window goes with the
// object.
class CancellableProgress {
public:
    CancellableProgress(QWidget* parent, const QString& title, const QString& message);
    ~CancellableProgress();
    CancellableProgress(const CancellableProgress&) = delete;
    CancellableProgress& operator=(const CancellableProgress&) = delete;
    bool step(int percent);
    // The job is over: the window goes for good (also one not shown yet,
    // which its time would otherwise bring up over whatever the job shows
    // next, such as its closing message), and the activation goes back to
    // the window that had it.
    void finish();
    // step() as a function, for headless code that takes a progress callback.
    std::function<bool(int)> stepper()
    {
        return [this](int percent) { return step(percent); };
    }
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QProgressDialog* m_dialog = nullptr;
};

}  // namespace qm::ui
