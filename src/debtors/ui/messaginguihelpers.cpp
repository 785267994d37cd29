/*
 * Gives several windows a common way to show progress, add captioned edits, catch one key and test
 * a menu. The progress functions work on one registered window, so callers share its label and
 * bar, and the last call decides what is seen.
 */
#include "debtors/ui/messaginguihelpers.h"

#include "core/mainwindow.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace qm::debtors {

namespace {

// Accepting ShortcutOverride makes Qt deliver the key as an ordinary press instead of triggering a
// shortcut; the handler runs only on that press. Return also matches the keypad's Enter, whose
// keypad modifier is ignored, but Shift+Return passes through.
class OneKeyFilter : public QObject {
public:
    OneKeyFilter(QWidget* w, int key, std::function<void()> handler) : QObject(w), m_key(key), m_handler(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        const bool match = ke->key() == m_key || (m_key == Qt::Key_Return && ke->key() == Qt::Key_Enter);
        if (!match || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (ev->type() == QEvent::ShortcutOverride) {
            ev->accept();
            return true;
        }
        m_handler();
        return true;
    }

private:
    int m_key;
    std::function<void()> m_handler;
};

}  // namespace

// The widget is the filter's parent, so both are deleted together.
void onKey(QWidget* w, int key, std::function<void()> handler) { w->installEventFilter(new OneKeyFilter(w, key, std::move(handler))); }

void showSharedProgress(const QString& label, int percent)
{
    auto& r = WindowRegistry::instance();
    if (!r.isRegistered(QStringLiteral("frmProgress"))) return;
    auto* p = r.window<frmProgress>(QStringLiteral("frmProgress"));
    if (!p) return;
    p->lblMSG->setText(label);
    p->Progress->setValue(percent);
    p->show();
    // Paints at once, so the bar moves even while a long run keeps the event loop waiting.
    p->repaint();
}

void hideSharedProgress()
{
    auto& r = WindowRegistry::instance();
    // The cast yields null when no such window is loaded, and nothing happens.
    if (auto* p = qobject_cast<frmProgress*>(r.loaded(QStringLiteral("frmProgress")))) {
        p->lblMSG->clear();
        p->Progress->setValue(0);
        p->hide();
    }
}

QLineEdit* addEdit(QWidget* parent, QFormLayout* form, const QString& objectName, const QString& caption)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    form->addRow(caption, e);
    return e;
}

bool administrationMenuEnabled()
{
    MainWindowControls* m = mainWindow(false);
    // Without a main window the answer is false.
    return m && m->isControlEnabled(QStringLiteral("ctrlAdmin"));
}

}  // namespace qm::debtors
