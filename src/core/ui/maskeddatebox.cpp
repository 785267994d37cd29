#include "core/ui/maskeddatebox.h"

#include "core/formats.h"

#include <QFocusEvent>
#include <QTimer>

namespace qm::ui {

MaskedDateBox::MaskedDateBox(QWidget* parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

void MaskedDateBox::focusInEvent(QFocusEvent* event)
{
    // The box's own entering puts the cursor on its first blank.
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason: selectAll(); break;
    case Qt::MouseFocusReason:
        // After the click has placed the cursor.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) selectAll();
        });
        break;
    default: break;  // back from a popup or another window: as it was left
    }
}

void MaskedDateBox::focusOutEvent(QFocusEvent* event)
{
    if (const std::optional<QDate> d = fmt::readMaskedDate(displayText())) {
        const QString shown = fmt::date(*d);
        if (text() != shown) setText(shown);
    }
    QLineEdit::focusOutEvent(event);
}

MaskedDateBox* namedMaskedDate(QWidget* parent, const QString& name)
{
    auto* box = new MaskedDateBox(parent);
    box->setObjectName(name);
    return box;
}

}  // namespace qm::ui
