/*
 * Feeds progress reports into one shared frmProgress window, registered on first use, and tests
 * text for barcode form. The window appears with the first report, so an operation that reports
 * nothing shows none.
 */
#include "suppliers/ui/supplierwindows.h"

#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

namespace qm::catalogue {

namespace {

const QString kProgress = QStringLiteral("frmProgress");

frmProgress* progressWindow()
{
    auto& r = WindowRegistry::instance();
    if (!r.isRegistered(kProgress)) r.registerWindow(kProgress, [] { return new frmProgress; });
    return r.window<frmProgress>(kProgress);
}

}  // namespace

Progress ProgressWindow::progress()
{
    // The callback captures this object and must not outlive it.
    return [this](const QString& message, int percent) {
        frmProgress* w = progressWindow();
        if (!w) return;
        if (!message.isEmpty()) w->lblMSG->setText(message);
        w->Progress->setValue(qBound(0, percent, 100));
        if (!m_shown) {
            w->show();
            m_shown = true;
        }
        w->repaint();
        // Lets the window paint while holding back user input, so no click can start another
        // action midway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

ProgressWindow::~ProgressWindow()
{
    if (!m_shown) return;
    if (QWidget* w = WindowRegistry::instance().loaded(kProgress)) {
        w->hide();
        if (auto* p = qobject_cast<frmProgress*>(w)) p->Progress->setValue(0);
    }
}

bool isBarcodeText(const QString& text)
{
    const QString t = text.trimmed();
    // "1234567" passes; "123456" is too short.
    return t.size() > 6 && isNumeric(t);
}

}  // namespace qm::catalogue
