/*
 * Lets code that knows only names read and change windows and their controls. Each call looks the
 * window up in the registry, finds the target by object name (an empty control name means the
 * window itself), and then handles a few property names specially, passing the others to Qt's
 * property system. No widget pointer is kept between calls, so a window unloaded and created again
 * is found afresh.
 */
#include "core/ui/registrycontrols.h"

#include "core/ui/windowregistry.h"
#include "core/windowcontrols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDebug>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QWidget>

namespace qm {

namespace {

// Twips to pixels at the 96 dots per inch the layouts were drawn for.
int px(int twips) { return twips / 15; }

// A window in the work area sits inside a QMdiSubWindow, and it is this frame that must be moved,
// hidden or restored. A window of its own is returned as it is.
QWidget* topOf(QWidget* w)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) return sub;
    return w;
}

class RegistryControls : public WindowControls {
public:
    void set(const QString& window, const QString& control, const QString& property, const QVariant& value) override
    {
        QWidget* w = WindowRegistry::instance().window(window);
        QObject* target = find(w, control);
        if (!target) {
            qInfo().noquote() << "[window]" << window << "has no control" << control;
            return;
        }
        apply(w, target, control.isEmpty(), property, value);
        // repaint draws before returning, where update would wait for the event loop, so a change
        // shows even while the caller goes on working.
        if (w->isVisible()) topOf(w)->repaint();
    }

    QVariant get(const QString& window, const QString& control, const QString& property) override
    {
        // Reading also creates a window that is not loaded yet, just as set does.
        QWidget* w = WindowRegistry::instance().window(window);
        QObject* target = find(w, control);
        // A missing control gives an invalid QVariant, without the log note that set writes.
        if (!target) return {};
        if (property == QLatin1String("items")) {
            QStringList items;
            if (auto* c = qobject_cast<QComboBox*>(target))
                for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
            if (auto* l = qobject_cast<QListWidget*>(target))
                for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
            // A target that is neither a combo box nor a list widget gives an empty list.
            return items;
        }
        return target->property(property.toLatin1().constData());
    }

private:
    static QObject* find(QWidget* w, const QString& control)
    {
        if (control.isEmpty()) return w;
        // findChild searches the whole tree below the window, so controls nested in group boxes or
        // tabs are found too.
        return w->findChild<QObject*>(control);
    }

    static void apply(QWidget* w, QObject* target, bool isWindow, const QString& property, const QVariant& value)
    {
        auto* widget = qobject_cast<QWidget*>(target);
        if (property == QLatin1String("items")) {
            const QStringList items = value.toStringList();
            if (auto* c = qobject_cast<QComboBox*>(target)) {
                c->clear();
                c->addItems(items);
                // The first entry becomes current, or none (-1) when the list is empty.
                c->setCurrentIndex(items.isEmpty() ? -1 : 0);
            } else if (auto* l = qobject_cast<QListWidget*>(target)) {
                l->clear();
                l->addItems(items);
                if (!items.isEmpty()) l->setCurrentRow(0);
            }
        } else if (property == QLatin1String("windowState") && widget) {
            QWidget* top = topOf(w);
            // The value is not read: setting this property takes the minimised and maximised
            // states off, whatever is passed.
            top->setWindowState(top->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        } else if (property == QLatin1String("geometryTwips") && widget) {
            const QRect r = value.toRect();
            QWidget* top = topOf(w);
            // The rectangle is in twips, 15 to a pixel, and the division drops the remainder: x =
            // 1500 gives 100, a width of 6010 gives 400.
            top->move(px(r.x()), px(r.y()));
            top->resize(px(r.width()), px(r.height()));
        } else if (property == QLatin1String("tabStop") && widget) {
            // Without a tab stop the control is skipped by the Tab key but still takes the focus
            // on a click.
            widget->setFocusPolicy(value.toBool() ? Qt::StrongFocus : Qt::ClickFocus);
        } else if (property == QLatin1String("buttonFaceBackground") && widget) {
            QPalette p = widget->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Button));
            widget->setPalette(p);
        } else if (property == QLatin1String("visible") && isWindow) {
            // Hides or shows the frame along with its window. For a control, the same property
            // name goes to setProperty below.
            topOf(w)->setVisible(value.toBool());
        } else if (property == QLatin1String("windowTitle") && isWindow) {
            w->setWindowTitle(value.toString());
        } else {
            // A name the class does not declare becomes a dynamic property, which get can read
            // back.
            target->setProperty(property.toLatin1().constData(), value);
        }
    }
};

}  // namespace

void installRegistryWindowControls() { setWindowControls(std::make_shared<RegistryControls>()); }

}  // namespace qm
