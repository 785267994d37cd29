#include "core/ui/programlife.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qm::ui {

namespace {

class LastWindowWatch : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if ((e->type() == QEvent::Hide || e->type() == QEvent::Close) && obj->isWidgetType() && static_cast<QWidget*>(obj)->isWindow())
            checkSoon();
        return false;
    }

private:
    // Once the events queued now have run: whatever closed the window shows
    // the next one in the same step (the login after a log off) or from an
    // event it queued.
    void checkSoon()
    {
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (!anyWindowShown()) QCoreApplication::quit();
        });
    }

    bool m_pending = false;
};

}  // namespace

bool anyWindowShown()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops) {
        if (!w->isVisible()) continue;
        switch (w->windowType()) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop: continue;
        default: return true;
        }
    }
    return false;
}

void endWithTheLastWindow(QApplication& app)
{
    QApplication::setQuitOnLastWindowClosed(false);
    app.installEventFilter(new LastWindowWatch(&app));
}

}  // namespace qm::ui
