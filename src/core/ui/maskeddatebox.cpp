#include "core/ui/maskeddatebox.h"

#include "core/formats.h"
#include "core/ui/datebox.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>

namespace qm::ui {

namespace {

bool dateKey(QChar c)
{
    return c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(' ');
}

// Keys that give a whole date by themselves, whether or not it is one
// ("311126"): the day, the month and a year of two or four digits, as digits
// alone or with separators.
bool wholeDate(const QString& keys)
{
    static const QRegularExpression whole(
        QStringLiteral("^\\s*([0-9]{6}|[0-9]{8}|[0-9]{1,2}[/.\\- ][0-9]{1,2}[/.\\- ]([0-9]{2}|[0-9]{4}))\\s*$"));
    return whole.match(keys).hasMatch();
}

QString pasteCaption() { return QCoreApplication::translate("QLineEdit", "&Paste"); }

}  // namespace

MaskedDateBox::MaskedDateBox(QWidget* parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

void MaskedDateBox::focusInEvent(QFocusEvent* event)
{
    m_run.reset();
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
    m_run.reset();
    if (const std::optional<QDate> d = fmt::readMaskedDate(displayText())) {
        const QString shown = fmt::date(*d);
        if (text() != shown) setText(shown);
    }
    QLineEdit::focusOutEvent(event);
}

void MaskedDateBox::retype(const QString& keys)
{
    setText(QString());
    setCursorPosition(0);
    // Each key as typed: a separator of any kind moves on as "/" does.
    for (QChar c : keys) insert(c.isDigit() ? QString(c) : QStringLiteral("/"));
}

void MaskedDateBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        if (!isReadOnly()) takePasted(QGuiApplication::clipboard()->text());
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString key = event->text();
    if (isReadOnly() || mods != Qt::NoModifier || key.size() != 1 || !dateKey(key.at(0))) {
        m_run.reset();
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Typed on from where the last key left the box, or a new run from
    // where the operator put the cursor or what they selected.
    const bool goingOn = m_run && !hasSelectedText() && displayText() == m_run->leftText && cursorPosition() == m_run->leftCursor;
    if (!goingOn) m_run = Run{};
    m_run->typed += key;
    if (wholeDate(m_run->typed)) m_run->whole = true;
    if (m_run->whole) {
        retype(m_run->typed);
        event->accept();
    } else {
        QLineEdit::keyPressEvent(event);
    }
    m_run->leftText = displayText();
    m_run->leftCursor = cursorPosition();
}

bool MaskedDateBox::takePasted(const QString& pasted, bool later)
{
    m_run.reset();
    if (pasted.trimmed().isEmpty()) return false;
    if (const std::optional<QDate> d = fmt::readPastedDate(pasted)) {
        retype(fmt::date(*d));
        return true;
    }
    // Refused: the box keeps what it showed.
    if (later) QTimer::singleShot(0, this, [pasted] { sayNotADate(pasted); });
    else sayNotADate(pasted);
    return false;
}

void MaskedDateBox::mouseReleaseEvent(QMouseEvent* event)
{
    // The selection pasted by the middle button, where the desktop has one.
    if (event->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
        event->accept();
        takePasted(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void MaskedDateBox::dropEvent(QDropEvent* event)
{
    // A text dragged from elsewhere and let go over the box is taken as a
    // paste is, wherever it lands: a whole date, never written over the part
    // under the pointer; any other text refused once the drop is over.
    // A drop refused takes nothing from where it was dragged.
    if (!isReadOnly() && event->mimeData()->hasText()) {
        if (takePasted(event->mimeData()->text(), true)) event->acceptProposedAction();
        else event->ignore();
        // The pointer's place marked while it was dragged over goes.
        QDragLeaveEvent gone;
        QLineEdit::dragLeaveEvent(&gone);
        return;
    }
    QLineEdit::dropEvent(event);
}

void MaskedDateBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu's Paste (its caption as the box's own menu words it) pastes
    // as the keys do.
    QMenu* menu = createStandardContextMenu();
    for (QAction* pasting : menu->actions()) {
        if (pasting->text().section(QLatin1Char('\t'), 0, 0) != pasteCaption()) continue;
        disconnect(pasting, &QAction::triggered, nullptr, nullptr);
        connect(pasting, &QAction::triggered, this, [this] { takePasted(QGuiApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

MaskedDateBox* namedMaskedDate(QWidget* parent, const QString& name)
{
    auto* box = new MaskedDateBox(parent);
    box->setObjectName(name);
    return box;
}

}  // namespace qm::ui
