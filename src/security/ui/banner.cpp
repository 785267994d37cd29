/*
 * Builds the sign-in banner as a centred rich-text label that belongs to the given parent and sits
 * at its top left corner.
 */
#include "security/ui/banner.h"

#include <QLabel>

namespace qm::security {

QWidget* makeBanner(QWidget* parent, int width, int height)
{
    auto* pic = new QLabel(parent);
    pic->setObjectName(QStringLiteral("picLogin"));
    pic->setGeometry(0, 0, width, height);
    pic->setAlignment(Qt::AlignCenter);
    pic->setText(QStringLiteral("<span style='font-size:20pt;font-weight:bold'>Quillomart</span>"));
    pic->setAutoFillBackground(true);
    return pic;
}

}  // namespace qm::security
