#pragma once
// The base of every frm... window. It carries the window's object name and
// caption, its window keys (Enter as Tab, function keys, own mnemonics first),
// guarded connects, and its lifetime: closing the window unloads it from the
// registry, frame and all, so the next showing starts from the opening state.
// A window that hands a result back derives from ResultOf<T> too, one that
// takes an input before it shows from InputOf<In>; both are registered and
// opened through a WindowRef (core/windowref.h) that names those types.

#include "core/ui/kit.h"
#include "core/windowref.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace qm::ui {

class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    // Going, its boxes are not left by the operator: nothing is checked.
    ~FormWindow() override;
    // Closes the window and unloads it: the next opening starts afresh.
    void unload();
    // The window's keys (bind a function key with keys()->bindKey).
    WindowKeys* keys() const { return m_keys; }
    // A window whose frame in the work area has no maximise button.
    void setMaximisable(bool on) { m_maximisable = on; }
    bool maximisable() const { return m_maximisable; }
    // The keys and frame of a dialog (the sign-in windows, the about box):
    // Enter presses the button with the focus, else defaultButton (none: Enter
    // does nothing); Esc runs escape (none: nothing); F7 does nothing; the
    // window has a frame of its own, never inside the main window's work area.
    void setDialogKeys(QPushButton* defaultButton, std::function<void()> escape);
    // A window of its own, never framed in the main window's work area.
    void setOwnFrame(bool on) { m_ownFrame = on; }
    bool ownFrame() const { return m_ownFrame; }
    // A window that takes the whole work area when it first opens there (the
    // till's sale screen).
    void setOpensMaximised(bool on) { m_opensMaximised = on; }
    bool opensMaximised() const { return m_opensMaximised; }
    // Where the window's frame opens in the main window's work area (its top
    // left corner); a window without a place opens centred there. Either way
    // it opens whole, at its own size, inside the area as far as it fits.
    void setWorkAreaPlace(QPoint topLeft) { m_place = topLeft; }
    std::optional<QPoint> workAreaPlace() const { return m_place; }
    // The room the work area has for the window (its frame left out), told
    // as it opens there: a window that may give way (a document window's
    // lines) takes no more than that where it can; the others keep their
    // size.
    virtual void fitWorkArea(QSize room) { Q_UNUSED(room); }
    // The control the keys go back to when the one that had them is gone: a
    // part of the window hid or was disabled with the focus in it (a pop-up
    // frame put away after its button's box), or it went while a box was
    // up. The sale screen's and the capture windows' code box. Without one,
    // the focus goes on to the next control, as Qt moves it.
    // A capture window's line entry makes its code box the home control,
    // unless the window named one.
    void setHomeControl(QWidget* control) { m_home = control; }
    bool hasHomeControl() const { return !m_home.isNull(); }
    QWidget* homeControl() const;  // null while it is hidden or disabled
    // The form a control sits in; null for none.
    static FormWindow* of(QWidget* control);

    // Connects a signal to a handler that runs guarded.
    template <class Sender, class Signal, class F>
    QMetaObject::Connection on(Sender* sender, Signal signal, F handler)
    {
        return connect(sender, signal, this, guarded(std::move(handler)));
    }

protected:
    // Runs (guarded) once per showing, the first time the window is shown
    // after it opens; not again when its frame is restored in the work area.
    virtual void opened() {}
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    // Kept for the windows that lay their controls out by hand.
    QPushButton* boldButton(const QString& caption, const QString& name) { return namedButton(this, caption, name); }
    QLabel* label(const QString& caption, const QString& name, bool rightAligned = true)
    {
        return namedLabel(this, caption, name, rightAligned);
    }

private:
    WindowKeys* m_keys;
    bool m_maximisable = true;
    bool m_ownFrame = false;
    bool m_opensMaximised = false;
    std::optional<QPoint> m_place;
    bool m_opened = false;  // opened() ran for this showing
    QPointer<QWidget> m_home;
};

// The keys given back to a window after they were elsewhere: to `control`,
// the control that had them (a window opened from it closed, its frame in
// the main window's work area is the active one again after another frame
// closed, the main window is enabled again after the till lock). A line
// edit that is its form's home control has its text selected whole, so
// that what is typed next replaces it, as Tab into it does (the sale
// screen's code box: the next scan replaces a code left in it). A box's
// going is no such return: the control keeps the keys as it had them.
void giveKeysBack(QWidget* control, Qt::FocusReason reason = Qt::ActiveWindowFocusReason);

// A box the operator moved to by Tab (or Enter) while a window shown on the
// way (an authorisation, a list to choose from, a box a check showed) had the
// keys: its window gets the activation back in the desktop's own time, and
// the keys arrive then as a return, which selects nothing. The box's text is
// selected as they arrive, as Tab into it selects it, unless it was typed on
// or the keys went elsewhere meanwhile.
void selectedAsTheKeysArrive(QLineEdit* box);

// The control that has the keys, seen past the main menu: while the
// operator works the menu by keys (Alt and a letter) the menu bar holds them
// for a moment, and gives them back to the control in the work area's active
// frame once the command ran; that control is the one. Others as given.
QWidget* keysHolder(QWidget* focus);

// ResultOf<T>, what a window hands back when it is opened modally, and
// InputOf<In>, what a window opened with an input is handed before it shows,
// are declared beside WindowRef (core/windowref.h).

// The shape of the one-record windows (modules, user groups): a name box
// whose list loads as it opens and whose record loads when the operator
// leaves it, and the Save, Cancel, Delete, Close row.
class MasterRecordWindow : public FormWindow {
    Q_OBJECT
public:
    MasterRecordWindow(const QString& name, const QString& caption, QWidget* parent = nullptr);
    PopupComboBox* nameBox() const { return m_name; }
    CommandRow* commands() const { return m_commands.get(); }

protected:
    // Called by the derived window's constructor once its controls exist.
    // nameBox: object name of the name box; the handlers run guarded.
    void setUpRecord(const QString& nameBoxName, std::function<QStringList()> names,
                     std::function<void()> lookUp, std::function<void()> save, std::function<void()> cancel,
                     std::function<void()> remove);

private:
    PopupComboBox* m_name = nullptr;
    std::unique_ptr<CommandRow> m_commands;
};

}  // namespace qm::ui
