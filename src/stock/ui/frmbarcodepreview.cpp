/*
 * Draws a sheet of labels on screen at its size in millimetres and repaints it from the last sheet
 * built. Focus on the box calls drawSheet(), which builds a LabelSheet from the database and the
 * label state and hands it to the view; the view keeps it, and paintEvent() turns its millimetres
 * into pixels. An error that comes with a sheet is reported only after the sheet is handed over.
 * The flag m_errorShown links that report to the focus callback, so the error box does not set off
 * another drawing.
 */
#include "stock/ui/frmbarcodepreview.h"

#include "core/globals.h"
#include "core/messages.h"
#include "stock/labels.h"

#include <QFocusEvent>
#include <QFont>
#include <QPainter>
#include <cmath>

namespace qm::stock {

namespace {

// Rounds to the nearest pixel: at 96 dpi, 131.2 mm comes to 495.87 and gives 496, where a plain
// cast would give 495.
int mmToPixels(double mm, double dotsPerMm) { return int(std::lround(mm * dotsPerMm)); }

}  // namespace

LabelSheetView::LabelSheetView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picLabels"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    setFont(f);
}

// The vertical resolution serves both axes, so a picture keeps its proportions.
double LabelSheetView::dotsPerMm() const { return logicalDpiY() / 25.4; }

double LabelSheetView::heightMm() const { return height() / dotsPerMm(); }

void LabelSheetView::setSheet(LabelSheet sheet)
{
    m_sheet = std::move(sheet);
    update();
}

void LabelSheetView::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // A popup menu that closes gives the focus back with this reason; that does not count as
    // entering the box, so nothing is redrawn.
    if (e->reason() == Qt::PopupFocusReason) return;
    if (m_onFocus) m_onFocus();
}

void LabelSheetView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    const double dpmm = dotsPerMm();
    const QFontMetrics fm(font());
    for (const LabelSheetItem& item : m_sheet.items) {
        if (item.kind == LabelSheetItem::Kind::Text) {
            // drawText() takes the baseline, so the ascent is added to make yMm the top of the
            // text, as it is for pictures.
            p.drawText(QPointF(item.xMm * dpmm, item.yMm * dpmm + fm.ascent()), item.text);
        } else if (!item.picture.isNull()) {
            p.drawImage(QRectF(item.xMm * dpmm, item.yMm * dpmm, item.picture.sizeMm.width() * dpmm, item.picture.sizeMm.height() * dpmm),
                        item.picture.image);
        }
    }
}

frmBarcodePreview::frmBarcodePreview(QWidget* parent)
    : FormWindow(QStringLiteral("frmBarcodePreview"), QStringLiteral("Barcode Preview"), parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setOwnFrame(true);
    picLabels = new LabelSheetView(this);
    const double dpmm = picLabels->dotsPerMm();
    resize(mmToPixels(203.5, dpmm), mmToPixels(131.2, dpmm));
    picLabels->setGeometry(mmToPixels(2.1, dpmm), mmToPixels(2.1, dpmm), mmToPixels(199.2, dpmm), mmToPixels(127.3, dpmm));
    picLabels->setOnFocus([this] {
        // The focus coming back from the error box of the last drawing does
        // not draw (and fail) again.
        if (m_errorShown) {
            m_errorShown = false;
            return;
        }
        ui::runGuarded([this] { drawSheet(); });
    });
}

void frmBarcodePreview::opened()
{
    // The box's focus draws the sheet; a window not active yet draws now
    // (and again when the box gets the focus).
    picLabels->setFocus();
    if (!picLabels->hasFocus()) drawSheet();
}

void frmBarcodePreview::drawSheet()
{
    LabelSheet sheet = drawLabelSheet(db(), labelState(), printablePageHeightMm(), picLabels->heightMm());
    // Copied out before the sheet is moved into the view, since the moved-from sheet can no longer
    // be relied on.
    const std::optional<AppError> error = sheet.error;
    picLabels->setSheet(std::move(sheet));
    if (error) {
        // Set before the error box opens, because the focus may come back to the picture box
        // before showStandardError() returns.
        m_errorShown = true;
        showStandardError(*error);
    }
}

}  // namespace qm::stock
