#pragma once
// What the shared progress window showed while a window test ran: its
// messages and the percentages its bar was set to, in order, and whether it
// is still up; and whether the screen showed each of those states, drawn,
// before the work went on to the next.

#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QStringList>

namespace qm::test {

class ProgressWatch {
public:
    ProgressWatch()
    {
        auto& r = WindowRegistry::instance();
        if (!r.isRegistered(QStringLiteral("frmProgress")))
            r.registerWindow(QStringLiteral("frmProgress"), [] { return new frmProgress; });
        m_window = r.window<frmProgress>(QStringLiteral("frmProgress"));
        // Gone with the watch: the window outlives it.
        QObject::connect(m_window->Progress, &QProgressBar::valueChanged, &m_context, [this](int v) {
            percents << v;
            const QString text = m_window->lblMSG->text();
            if (!text.isEmpty() && (messages.isEmpty() || messages.last() != text)) messages << text;
            // The bar is set before it is drawn: the screen still holds the
            // state before this one, and the window draws this one.
            m_screens << onScreen();
            m_steps << Step{text, v, m_window->grab().toImage()};
        });
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;
    bool shown() const { return m_window->isVisible(); }
    int percent() const { return m_window->Progress->value(); }
    // The first state the window was set to (as "message percent%") that
    // the screen did not show, drawn as the window draws it, before the
    // next state was set (the last one: now, unless the window was put
    // away); empty when the screen showed each.
    QString unseenStep() const
    {
        for (qsizetype i = 0; i < m_steps.size(); ++i) {
            const bool last = i + 1 == m_steps.size();
            if (last && !m_window->isVisible()) break;
            const QImage seen = last ? onScreen() : m_screens.at(i + 1);
            // Put away before the next state was set (a box came): the
            // screen held it until then.
            if (!last && seen.isNull()) continue;
            if (seen != m_steps.at(i).drawn) return QStringLiteral("\"%1\" %2%").arg(m_steps.at(i).message).arg(m_steps.at(i).percent);
        }
        return {};
    }

    QList<int> percents;  // every value the bar took (0 as it is put away)
    QStringList messages;

private:
    struct Step {
        QString message;
        int percent = 0;
        QImage drawn;
    };
    // What the platform's screen holds of the window: what was painted and
    // handed to the screen, not what the widgets would draw.
    QImage onScreen() const
    {
        if (!m_window->isVisible() || !m_window->screen()) return {};
        return m_window->screen()->grabWindow(m_window->winId()).toImage();
    }

    QList<Step> m_steps;
    QList<QImage> m_screens;
    frmProgress* m_window = nullptr;
    QObject m_context;
};

}  // namespace qm::test
