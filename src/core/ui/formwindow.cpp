#include "core/ui/formwindow.h"

#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace qm::ui {

namespace {

// The menu bar takes the keys only for a moment (Alt alone, a menu opened by
// its letter and backed out with Esc): Qt takes the selection from a box left
// for the menu bar, and the box gets the keys back with its text as it was
// but nothing selected, so a scan typed next runs on after a code left in the
// sale screen's box instead of replacing it. Whether the box is left for the
// menu bar or for the menu's popup depends on how the window system hands the
// Alt key's release in (the same keys do either), so it is put right here:
// the box gets its selection back with the keys.
class SelectionOverTheMenu : public QObject {
public:
    static void install()
    {
        if (!qApp || s_installed) return;
        s_installed = new SelectionOverTheMenu(qApp);
        qApp->installEventFilter(s_installed);
    }

private:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut && e->type() != QEvent::FocusIn) return false;
        auto* box = qobject_cast<QLineEdit*>(obj);
        if (!box) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (e->type() == QEvent::FocusOut) {
            // (Seen before the box drops its selection.)
            if (reason == Qt::MenuBarFocusReason && box->hasSelectedText())
                m_kept = Kept{box, box->text(), box->selectionStart(), box->selectionLength()};
            return false;
        }
        const Kept kept = std::exchange(m_kept, Kept{});
        const bool back = reason == Qt::MenuBarFocusReason || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
        if (back && kept.box == box && box->text() == kept.text && !box->hasSelectedText()) box->setSelection(kept.start, kept.length);
        return false;
    }
    struct Kept {
        QPointer<QLineEdit> box;
        QString text;
        int start = 0;
        int length = 0;
    };
    Kept m_kept;
    static inline SelectionOverTheMenu* s_installed = nullptr;
};

// A box given back while its window is not active yet (a busy desktop hands
// the activation back late, or to the closing window first): Qt drops the
// selection of a box without the keys as the window's activation comes
// round, so the code left in it is selected again as the keys arrive, unless
// it was typed on or the keys went elsewhere meanwhile.
class SelectedOnArrival : public QObject {
public:
    static void watch(QLineEdit* box)
    {
        // (No meta-object of its own: found by its name.)
        for (QObject* old : box->findChildren<QObject*>(kName, Qt::FindDirectChildrenOnly)) delete old;
        box->installEventFilter(new SelectedOnArrival(box));
    }

private:
    static inline const QString kName = QStringLiteral("selectedOnArrival");
    explicit SelectedOnArrival(QLineEdit* box) : QObject(box), m_box(box), m_text(box->text()) { setObjectName(kName); }
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (obj != m_box || e->type() != QEvent::FocusIn) return false;
        const bool byActivation = static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason;
        if (byActivation && m_box->text() == m_text && m_box->window()->focusWidget() == m_box) {
            // After the box's own handling of the focus coming in.
            QLineEdit* box = m_box;
            const QString text = m_text;
            QTimer::singleShot(0, box, [box, text] {
                if (box->hasFocus() && box->text() == text) box->selectAll();
            });
        }
        deleteLater();
        m_box->removeEventFilter(this);
        return false;
    }
    QLineEdit* m_box;
    QString m_text;
};

}  // namespace

FormWindow::FormWindow(const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent), m_keys(new WindowKeys(this, true, true))
{
    setObjectName(name);
    setWindowTitle(caption);
    SelectionOverTheMenu::install();
}

FormWindow::~FormWindow() { setProperty("qmGoing", true); }

void FormWindow::setDialogKeys(QPushButton* defaultButton, std::function<void()> escape)
{
    m_ownFrame = true;
    m_keys->setEnterAsTab(false);
    m_keys->setCloseOnF7Esc(false);
    m_keys->setDefaultButton(defaultButton);
    if (escape) m_keys->bindKey(Qt::Key_Escape, std::move(escape), Gate::Abandons);
}

void FormWindow::unload()
{
    m_opened = false;  // the next showing opens it again
    if (WindowRegistry::instance().loaded(objectName()) == this) {
        WindowRegistry::instance().unload(objectName());
        return;
    }
    // Not from the registry: close the frame it sits in, if any.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->hide();
    hide();
}

void FormWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    // Every grid of the window, made now or since it last showed.
    keepValuesWholeIn(this);
    // A window of its own (a prompt) is as wide as its title needs in the
    // window manager's title bar: never a caption cut to "...".
    if (isWindow()) {
        const int need = titleBarWidth(windowTitle().trimmed());
        if (const int before = width(); before < need) {
            if (minimumWidth() == maximumWidth()) setFixedWidth(need);
            else resize(need, height());
            if (testAttribute(Qt::WA_Moved)) move(x() - (need - before) / 2, y());  // placed: about the same centre
        }
    }
    if (m_opened) return;
    m_opened = true;
    runGuarded([this] { opened(); });
}

QWidget* FormWindow::homeControl() const
{
    return m_home && m_home->isVisible() && m_home->isEnabled() ? m_home.data() : nullptr;
}

FormWindow* FormWindow::of(QWidget* control)
{
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* form = qobject_cast<FormWindow*>(w)) return form;
    return nullptr;
}

void giveKeysBack(QWidget* control, Qt::FocusReason reason)
{
    if (!control || !control->isVisible() || !control->isEnabled()) return;
    // The window's own focus: the control has the keys once the window is
    // active again, if it is not yet.
    if (!control->hasFocus()) control->setFocus(reason);
    auto* edit = qobject_cast<QLineEdit*>(control);
    if (!edit || control->window()->focusWidget() != control) return;
    const FormWindow* form = FormWindow::of(control);
    if (!form || form->homeControl() != control) return;
    edit->selectAll();
    if (!edit->hasFocus()) SelectedOnArrival::watch(edit);
}

void selectedAsTheKeysArrive(QLineEdit* box)
{
    if (box && !box->hasFocus() && box->window()->focusWidget() == box) SelectedOnArrival::watch(box);
}

QWidget* keysHolder(QWidget* focus)
{
    if (!qobject_cast<QMenuBar*>(focus) && !qobject_cast<QMenu*>(focus)) return focus;
    auto* main = qobject_cast<QMainWindow*>(focus->window());
    if (auto* menu = qobject_cast<QMenu*>(focus); menu && !main) main = qobject_cast<QMainWindow*>(menu->parentWidget() ? menu->parentWidget()->window() : nullptr);
    auto* mdi = main ? qobject_cast<QMdiArea*>(main->centralWidget()) : nullptr;
    QMdiSubWindow* frame = mdi ? mdi->currentSubWindow() : nullptr;
    QWidget* inFrame = frame && frame->isVisible() && frame->widget() ? frame->widget()->focusWidget() : nullptr;
    return inFrame ? inFrame : focus;
}

bool FormWindow::focusNextPrevChild(bool next)
{
    // Qt moves the focus on from a control that hides or is disabled with
    // it: to the next one in the tab order, which may be out of the window
    // (the main window's toolbar, for a window in its work area) or any
    // control of it. The keys go home instead. Tab and Backtab, from a
    // control still there, move on as ever.
    QWidget* focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus) && (!focus->isVisible() || !focus->isEnabled())) {
        if (QWidget* home = homeControl(); home && home != focus) {
            home->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void FormWindow::closeEvent(QCloseEvent* e)
{
    e->accept();
    unload();
}

MasterRecordWindow::MasterRecordWindow(const QString& name, const QString& caption, QWidget* parent)
    : FormWindow(name, caption, parent), m_name(new PopupComboBox(this))
{
}

void MasterRecordWindow::setUpRecord(const QString& nameBoxName, std::function<QStringList()> names,
                                     std::function<void()> lookUp, std::function<void()> save,
                                     std::function<void()> cancel, std::function<void()> remove)
{
    m_name->setObjectName(nameBoxName);
    m_commands = std::make_unique<CommandRow>(this, std::initializer_list<Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), std::move(save)},
        closeCommand(QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), std::move(cancel)),
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), std::move(remove)},
        closeCommand(QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { unload(); }),
    });
    on(m_name, &PopupComboBox::aboutToShowPopup, [this, names = std::move(names)] { m_name->setItems(names()); });
    onFocusOut(m_name, std::move(lookUp));
}

}  // namespace qm::ui
