#pragma once
// The reorder marker of the stock lists: Reorder.bmp or ReorderZero.bmp from
// the program folder (the installation's pictures), a small painted mark when
// the folder has none; no picture above the reorder level.
#include "core/workstation.h"
#include "sale/productfinder.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QPixmap>

namespace qm::pos {

inline QIcon reorderIcon(ReorderMark mark)
{
    if (mark == ReorderMark::None) return {};
    const QString file = Workstation::path(mark == ReorderMark::Reorder ? QStringLiteral("Reorder.bmp") : QStringLiteral("ReorderZero.bmp"));
    if (QFile::exists(file)) return QIcon(QPixmap(file));
    QPixmap p(10, 10);
    p.fill(mark == ReorderMark::Reorder ? QColor(255, 192, 0) : QColor(255, 0, 0));
    return QIcon(p);
}

}  // namespace qm::pos
