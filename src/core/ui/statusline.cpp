#include "core/ui/statusline.h"

#include <QBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiSubWindow>

namespace qm::ui {

namespace {

constexpr int kLineHeight = 20;

QLabel* statusLabel(QWidget* window, const QString& name)
{
    auto* label = new QLabel(window);
    label->setObjectName(name);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // A long text goes on to the next line, never past the window's edge.
    label->setWordWrap(true);
    return label;
}

}  // namespace

StatusLine::StatusLine(QWidget* window, const QString& name) : m_label(statusLabel(window, name)), m_fixedWindow(window)
{
    m_label->setGeometry(0, window->height(), window->width(), kLineHeight);
    window->setFixedSize(window->width(), window->height() + kLineHeight);
}

StatusLine::StatusLine(QWidget* window, QBoxLayout* layout) : m_label(statusLabel(window, QStringLiteral("lblStatus")))
{
    m_label->setMinimumHeight(kLineHeight);
    // As wide as the window lets it be, as high as its text needs there.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    m_label->setSizePolicy(policy);
    layout->addWidget(m_label);
}

void StatusLine::say(const QString& text, const QString& file)
{
    m_label->setText(text);
    m_label->setToolTip(file.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    if (m_fixedWindow) {
        fitFixedWindow();
    } else if (QLayout* layout = m_label->parentWidget()->layout()) {
        // The line takes the height its text needs now, not at the next turn
        // of the event loop: it is painted at once below.
        layout->activate();
    }
    m_label->repaint();
}

QString StatusLine::text() const { return m_label->text(); }

void StatusLine::fitFixedWindow()
{
    const int needed = std::max(kLineHeight, m_label->heightForWidth(m_label->width()));
    const int grow = needed - m_label->height();
    if (grow == 0) return;
    m_label->resize(m_label->width(), needed);
    m_fixedWindow->setFixedSize(m_fixedWindow->width(), m_fixedWindow->height() + grow);
    // Its frame in the work area grows with it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(m_fixedWindow->parentWidget())) frame->resize(frame->width(), frame->height() + grow);
}

QString printedTo(const QString& pdfFile)
{
    return pdfFile.isEmpty() ? QStringLiteral("sent to the printer") : QStringLiteral("written to %1").arg(QFileInfo(pdfFile).fileName());
}

}  // namespace qm::ui
