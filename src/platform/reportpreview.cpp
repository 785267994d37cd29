/*
 * Shows a report's pages one at a time in a dialog and prints them from the same shared layout.
 * Tool bar buttons, the page box and the keys lead to showPage, which has the page laid out if
 * needed, makes it current, draws it through render and brings the controls up to date through
 * refreshState. Between the user's actions a timer lays out further pages, so the known count
 * grows until the layout is complete. Page indexes count from 0 inside and from 1 in the page box.
 */
#include "platform/reportpreview.h"

#include "platform/reportpages.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qm {

ReportPreview::ReportPreview(std::shared_ptr<ReportPages> pages, const QString& title, int copies, QWidget* parent)
    : QDialog(parent), m_pages(std::move(pages)), m_copies(std::max(1, copies))
{
    setWindowTitle(title);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    box->addWidget(bar);

    m_first = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), tr("First page"), this, [this] { showPage(0); });
    m_prev = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekBackward), tr("Previous page"), this,
                            [this] { showPage(m_current - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("previewPage"));
    m_pageBox->setMinimum(1);
    // Without keyboard tracking a typed number counts only once it is finished: typing 12 does not
    // turn to page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    m_ofLabel = new QLabel(bar);
    m_ofLabel->setObjectName(QStringLiteral("previewPageCount"));
    bar->addWidget(m_ofLabel);
    m_next = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekForward), tr("Next page"), this, [this] { showPage(m_current + 1); });
    m_last = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Last page"), this, [this] {
        // The last page is known only after the whole report is laid out, so this call returns
        // only when counting is finished.
        m_pages->pageCount();
        showPage(m_pages->knownPages() - 1);
    });
    bar->addSeparator();
    bar->addAction(tr("Zoom out"), this, [this] {
        m_fitsWider = false;
        setZoom(m_zoom / 1.25);
    });
    bar->addAction(tr("Zoom in"), this, [this] {
        m_fitsWider = false;
        setZoom(m_zoom * 1.25);
    });
    bar->addAction(tr("Fit width"), this, [this] {
        // Zooming by hand ends the automatic fitting, or the next resize would undo the chosen
        // zoom.
        m_fitsWider = false;
        const int room = m_scroll->viewport()->width() - 20;
        if (room > 0) setZoom(room / m_pages->pageSize().width());
    });
    bar->addSeparator();
    QAction* print = bar->addAction(tr("Print..."), this, &ReportPreview::printReport);
    print->setObjectName(QStringLiteral("previewPrint"));
    bar->addAction(tr("Close"), this, &QWidget::close);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel;
    m_view->setObjectName(QStringLiteral("previewPageImage"));
    m_scroll->setWidget(m_view);
    box->addWidget(m_scroll, 1);
    resize(900, 700);

    // Page Up and Page Down turn the page from the page box too (a spin box
    // would take them as steps of ten).
    m_pageBox->installEventFilter(this);
    // The box counts from 1 and m_current from 0, so page 3 arrives here as v = 3 and is shown as
    // index 2.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) {
        if (v - 1 != m_current) showPage(v - 1);
    });

    // The first page now; the rest counted a slice at a time while the
    // window waits for the user.
    showPage(0);
    m_counter = new QTimer(this);
    // An interval of 0 fires whenever the event loop has nothing else waiting, so input is handled
    // between slices.
    m_counter->setInterval(0);
    connect(m_counter, &QTimer::timeout, this, &ReportPreview::countSome);
    if (!m_pages->complete()) m_counter->start();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::countSome()
{
    QElapsedTimer slice;
    slice.start();
    // The time is checked only between groups of pages, so a slice can outlast 20 ms by the group
    // it is laying out.
    while (slice.elapsed() < 20 && m_pages->layOutNext()) {
    }
    if (m_pages->complete()) m_counter->stop();
    refreshState();
}

void ReportPreview::showPage(int index)
{
    // A page that does not exist leaves the current one in place; the refresh puts the page box
    // back to its number.
    if (index < 0 || !m_pages->ensure(index)) {
        refreshState();
        return;
    }
    const bool turned = index != m_current;
    m_current = index;
    render();
    // Another page opens at its top, not where the page before was left.
    if (turned) m_scroll->verticalScrollBar()->setValue(0);
    refreshState();
}

QString ReportPreview::pageText() const
{
    return tr("Page %1 of %2%3").arg(m_current + 1).arg(m_pages->knownPages()).arg(m_pages->complete() ? QString() : QStringLiteral("+"));
}

void ReportPreview::refreshState()
{
    const int known = m_pages->knownPages();
    // Changes made here must not come back as page turns through valueChanged. The maximum is
    // raised before the value is set, since the box would cut a value above its maximum.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setMaximum(std::max(1, known));
    m_pageBox->setValue(m_current + 1);
    m_ofLabel->setText(tr(" of %1%2 ").arg(known).arg(m_pages->complete() ? QString() : QStringLiteral("+")));
    m_first->setEnabled(m_current > 0);
    m_prev->setEnabled(m_current > 0);
    // While pages are still being counted the last known page may have a successor, so the forward
    // buttons stay enabled on it.
    const bool more = m_current + 1 < known || !m_pages->complete();
    m_next->setEnabled(more);
    m_last->setEnabled(more);
}

// The fitting flag is left alone here because resizeEvent zooms through this method too; the tool
// bar's actions clear it themselves.
void ReportPreview::setZoom(qreal zoom)
{
    m_zoom = std::clamp<qreal>(zoom, 0.2, 5.0);
    render();
}

void ReportPreview::render()
{
    const qreal ratio = devicePixelRatioF();
    // The image is made in device pixels to stay sharp: a page 800 wide at zoom 1.25 on a screen
    // of ratio 2 gives 2000 pixels, shown 1000 wide.
    const QSize size = (m_pages->pageSize() * m_zoom * ratio).toSize();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_pages->drawPage(m_current, p, m_zoom * ratio);
    }
    // Set only after drawing: a painter on an image that already had the ratio would apply it a
    // second time, on top of the scale given to drawPage.
    image.setDevicePixelRatio(ratio);
    m_view->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget, so the label must take the page's size itself
    // for the scroll bars to match.
    m_view->resize(m_view->pixmap().deviceIndependentSize().toSize());
}

void ReportPreview::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    if (!m_fitsWider || !m_scroll) return;
    // The room beside the page's margin and the vertical scroll bar a long
    // page shows.
    const int room = m_scroll->width() - 2 * m_scroll->frameWidth() - m_scroll->verticalScrollBar()->sizeHint().width() - 20;
    const qreal width = m_pages->pageSize().width();
    // Pages are only shrunk here, never enlarged: with room for 750, a page 1000 wide gets 0.75
    // and one 700 wide stays at 1.0.
    const qreal fit = room > 0 && width > room ? room / width : 1.0;
    if (!qFuzzyCompare(fit, m_zoom)) setZoom(fit);
}

QImage ReportPreview::shownImage() const { return m_view->pixmap().toImage(); }

void ReportPreview::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setCopyCount(m_copies);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog leaves the preview as it was, with nothing printed.
    if (dialog.exec() != QDialog::Accepted) return;
    m_pages->print(printer);
}

// A paging key counts as handled even when there is no page to turn to, so Page Down on the last
// page does not go on to the spin box or the dialog.
bool ReportPreview::turnPage(int key)
{
    switch (key) {
    case Qt::Key_PageDown: showPage(m_current + 1); return true;
    case Qt::Key_PageUp: showPage(m_current - 1); return true;
    case Qt::Key_Home: showPage(0); return true;
    case Qt::Key_End: showPage(m_pages->pageCount() - 1); return true;
    default: return false;
    }
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* e)
{
    // The page box turns the pages by the same keys as the window: a spin
    // box would take Page Up and Page Down as steps of ten, and Home and End
    // to the ends of its text. A page is chosen there by its number.
    if (watched == m_pageBox && e->type() == QEvent::KeyPress && turnPage(static_cast<QKeyEvent*>(e)->key())) return true;
    return QDialog::eventFilter(watched, e);
}

// Other keys go on to QDialog, which keeps its own handling, such as Escape closing the window.
void ReportPreview::keyPressEvent(QKeyEvent* e)
{
    if (turnPage(e->key())) return;
    QDialog::keyPressEvent(e);
}

}  // namespace qm
