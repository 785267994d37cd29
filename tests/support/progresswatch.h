#pragma once
// What the shared progress window showed while a window test ran: its
// messages and the percentages its bar was set to, in order, and whether it
// is still up.

#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"

#include <QLabel>
#include <QList>
#include <QObject>
#include <QProgressBar>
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
        });
    }
    ProgressWatch(const ProgressWatch&) = delete;
    ProgressWatch& operator=(const ProgressWatch&) = delete;
    bool shown() const { return m_window->isVisible(); }
    int percent() const { return m_window->Progress->value(); }

    QList<int> percents;  // every value the bar took (0 as it is put away)
    QStringList messages;

private:
    frmProgress* m_window = nullptr;
    QObject m_context;
};

}  // namespace qm::test
