#pragma once
// Text given to a date box the ways an operator pastes or drops it: Ctrl+V,
// Shift+Insert or the box's menu with the cursor in one part of the date
// (the day, the month or the year), or dragged from elsewhere and let go
// over that part. For the kit's date box (a QDateEdit) and its masked date
// box alike: the keys and the menu go to the box, the pointer to its text.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace qm::test {

enum class PasteWay { CtrlV, ShiftInsert, Menu, Drop };

inline QString pasteWayName(PasteWay way)
{
    switch (way) {
    case PasteWay::CtrlV: return QStringLiteral("Ctrl+V");
    case PasteWay::ShiftInsert: return QStringLiteral("Shift+Insert");
    case PasteWay::Menu: return QStringLiteral("the menu's Paste");
    case PasteWay::Drop: return QStringLiteral("a drop");
    }
    return {};
}

// The parts of a date shown "dd/MM/yyyy": where each begins and how long.
struct DatePart {
    const char* name;
    int start;
    int length;
};
inline const DatePart kDateParts[] = {{"day", 0, 2}, {"month", 3, 2}, {"year", 6, 4}};

// A drag of `dragged` over `target` at `at` (its own coordinates): whether
// it was let in.
inline bool dragEnters(QWidget* target, const QPoint& at, QMimeData& dragged)
{
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    return enter.isAccepted();
}

// The drag moved on over `at` and let go there: whether the drop was taken.
inline bool dropAt(QWidget* target, const QPoint& at, QMimeData& dragged)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragMoveEvent move(at, actions, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), actions, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The popup menu once it is shown, or null when none came.
inline QMenu* shownMenu()
{
    QMenu* menu = nullptr;
    return QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }) ? menu : nullptr;
}

// The menu's Paste, or null.
inline QAction* pasteIn(QMenu* menu)
{
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().startsWith(QLatin1String("&Paste"))) paste = a;
    return paste;
}

// Gives `pasted` to `box` (whose text is `text`) the way asked, on `part`:
// its characters selected for the keys and the menu, its middle under the
// pointer for a drop. False, with `why`, when the box gave the way no hold
// (no menu with a Paste, a drag not let in).
inline bool pasteOnPart(QWidget* box, QLineEdit* text, PasteWay way, const DatePart& part, const QString& pasted, QString* why = nullptr)
{
    const auto fail = [why](const QString& w) {
        if (why) *why = w;
        return false;
    };
    if (way == PasteWay::Drop) {
        text->setCursorPosition(part.start + 1);
        const QPoint at = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QMimeData dragged;
        dragged.setText(pasted);
        // Over the text, or the box it stands in when the text lets nothing in.
        const bool entered = dragEnters(text, at, dragged);
        if (!entered && box != text && dragEnters(box, text->mapTo(box, at), dragged))
            return fail(QStringLiteral("the drag was let in by the box, not its text"));
        if (!entered) return fail(QStringLiteral("the drag was not let in"));
        // Taken when it is a date; a text refused is a drop not taken.
        dropAt(text, at, dragged);
        return true;
    }
    text->setSelection(part.start, part.length);
    QGuiApplication::clipboard()->setText(pasted);
    if (way == PasteWay::CtrlV) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (way == PasteWay::ShiftInsert) {
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
    } else {
        // A click of the right button over the part: the menu event goes to
        // the text under the pointer and on to the box.
        const QPoint at = text->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent asked(QContextMenuEvent::Mouse, at, text->mapToGlobal(at));
        QCoreApplication::sendEvent(text, &asked);
        QMenu* menu = shownMenu();
        if (!menu) return fail(QStringLiteral("no menu"));
        QAction* paste = pasteIn(menu);
        if (!paste) {
            menu->close();
            return fail(QStringLiteral("no Paste in its menu"));
        }
        paste->trigger();
        menu->close();
    }
    return true;
}

}  // namespace qm::test
