#include "core/ui/datebox.h"

#include "core/formats.h"
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/leaving.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <algorithm>

namespace qm::ui {

namespace {

bool separator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') || c == QLatin1Char(' '); }

// A typed date whose year is whole ("31/12/2026", "31122026"): nothing the
// operator types next could make it another date.
bool yearWhole(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^([0-9]{8}|.*[/.\\- ][0-9]{4})$"));
    return whole.match(text.trimmed()).hasMatch();
}

}  // namespace

void sayNotADate(const QString& text, const QDate& from, const QDate& to)
{
    // A long text (a paragraph dropped by mistake) is named by its start.
    QString shown = text.simplified();
    if (shown.size() > 40) shown = shown.left(37) + QStringLiteral("...");
    QString word = QStringLiteral("\"%1\" is not a date").arg(shown);
    if (from.isValid() && to.isValid()) word += QStringLiteral(" between %1 and %2").arg(fmt::date(from), fmt::date(to));
    word += QStringLiteral(".\nType the day, the month and the year: 15/01/2027 or 15012027.");
    msgBox(word, QStringLiteral("Date"), MsgIcon::Warning);
}

DateBox::DateBox(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(fmt::dateFormat());
    // Left through the kit's leave hooks: its own check first.
    detail::watchLeaving(this);
    // Text pasted on its text by the middle button.
    lineEdit()->installEventFilter(this);
}

void DateBox::takePasted(const QString& pasted)
{
    m_over.reset();
    if (pasted.trimmed().isEmpty()) return;
    if (const std::optional<QDate> d = fmt::readPastedDate(pasted); d && *d >= minimumDate() && *d <= maximumDate()) {
        take(*d);
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->end(false);
        return;
    }
    // Refused: the box keeps what it showed.
    if (fmt::readPastedDate(pasted)) sayNotADate(pasted, minimumDate(), maximumDate());
    else sayNotADate(pasted);
}

void DateBox::contextMenuEvent(QContextMenuEvent* event)
{
    // The box's menu: its text's, with the steps, as a date box's; its
    // Paste pastes as the keys do.
    QMenu* menu = lineEdit()->createStandardContextMenu();
    if (!menu) return;
    for (QAction* pasting : menu->actions()) {
        if (pasting->text().section(QLatin1Char('\t'), 0, 0) != QCoreApplication::translate("QLineEdit", "&Paste")) continue;
        disconnect(pasting, &QAction::triggered, nullptr, nullptr);
        connect(pasting, &QAction::triggered, this, [this] { takePasted(QGuiApplication::clipboard()->text()); });
    }
    menu->addSeparator();
    const StepEnabled steps = stepEnabled();
    QAction* up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"), this, [this] { stepBy(1); });
    up->setEnabled(!isReadOnly() && steps.testFlag(StepUpEnabled));
    QAction* down = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"), this, [this] { stepBy(-1); });
    down->setEnabled(!isReadOnly() && steps.testFlag(StepDownEnabled));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(rect().center()));
    event->accept();
}

bool DateBox::eventFilter(QObject* watched, QEvent* event)
{
    // The selection pasted by the middle button, where the desktop has one.
    // (Nothing dragged is let in: the box takes no drop.)
    if (watched == lineEdit() && !isReadOnly() && event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
            takePasted(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

bool DateBox::typing() const { return lineEdit()->text() != textFromDateTime(dateTime()); }

std::optional<QDate> DateBox::typedDate() const
{
    const std::optional<QDate> d = fmt::readDate(lineEdit()->text());
    if (!d || *d < minimumDate() || *d > maximumDate()) return std::nullopt;
    return d;
}

void DateBox::take(const QDate& d)
{
    setDate(d);
    // The same date typed another way ("1/2/2027" over 01/02/2027) shows as
    // the box shows dates.
    const QString shown = textFromDateTime(dateTime());
    if (lineEdit()->text() != shown) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(shown);
    }
}

void DateBox::selectAllText()
{
    // Quietly: the part the arrow keys step stays the one entering chose.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
}

void DateBox::refuse(bool byMouse, bool quietly)
{
    if (m_refusing) return;
    m_refusing = true;
    const QString typed = lineEdit()->text();
    if (!quietly) {
        if (fmt::readDate(typed)) sayNotADate(typed, minimumDate(), maximumDate());
        else sayNotADate(typed);
    }
    if (byMouse) detail::dropPressOnItsWay();
    setFocus(Qt::OtherFocusReason);
    keepTyped(typed);
    detail::noteRefused(this);
    m_refusing = false;
}

void DateBox::holdTyped()
{
    const QString typed = lineEdit()->text();
    if (QApplication::focusWidget() != this) setFocus(Qt::OtherFocusReason);
    keepTyped(typed);
}

void DateBox::keepTyped(const QString& typed)
{
    // Coming back, the box shows its date again: the text typed stays, to be
    // put right.
    if (lineEdit()->text() != typed) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(typed);
    }
    selectAllText();
    // Refused while the box is being left, the leaving clears the selection
    // after this: select again once it is done.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAllText();
    });
}

bool DateBox::takeTyped()
{
    if (refusedStill(this)) {
        // Refused already: the operator stays, with no second box.
        holdTyped();
        return false;
    }
    if (detail::refusingEveryLeave()) {
        refuse(false, true);
        return false;
    }
    return leaveChecked(Qt::OtherFocusReason);
}

bool DateBox::leaveChecked(Qt::FocusReason reason)
{
    if (!typing()) return true;
    if (const auto d = typedDate()) {
        take(*d);
        return true;
    }
    refuse(reason == Qt::MouseFocusReason);
    return false;
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Where Enter is not the window's Tab (a dialog's default button).
        if (!takeTyped()) {
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Down:
        // Alt+Down drops the calendar down, as it drops a list down.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier && calendarPopup()) {
            event->accept();
            if (!isReadOnly()) dropCalendar();
            return;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Before the box asks whether its date may step.
        takeForStep();
        QDateEdit::keyPressEvent(event);
        return;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QDateEdit::keyPressEvent(event);
        return;
    default: break;
    }
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        if (!isReadOnly()) takePasted(QGuiApplication::clipboard()->text());
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods == Qt::NoModifier && typeOverPart(event->text())) return;
    m_over.reset();
    // Every other key edits the text as a whole, as in a plain box: the
    // date box's own reading of each part as it fills stays out of it.
    const QString before = lineEdit()->text();
    {
        const QSignalBlocker quiet(lineEdit());
        static_cast<QObject*>(lineEdit())->event(event);
    }
    const QString now = lineEdit()->text();
    if (now == before) return;
    // Typed up to the year's last digit (not a part typed over in the middle).
    if (lineEdit()->cursorPosition() == now.size() && yearWhole(now))
        if (const auto d = typedDate()) {
            take(*d);
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->end(false);
        }
}

namespace {

// A text that may still be a date on its way, part by part: at most a day
// and a month of two digits and a year of four, nothing empty before the
// last separator; or digits alone, no more than a whole date's.
bool dateOnItsWay(const QString& text)
{
    if (text.size() > 10) return false;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) return text.size() <= 8;
    static const QRegularExpression separators(QStringLiteral("[/.\\- ]"));
    const QStringList parts = text.split(separators);
    if (parts.size() > 3) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part.isEmpty() && i != parts.size() - 1) return false;
        if (part.size() > (i < 2 ? 2 : 4)) return false;
        if (!std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); })) return false;
    }
    return true;
}

}  // namespace

bool DateBox::typeOverPart(const QString& key)
{
    if (key.size() != 1 || !(key.at(0).isDigit() || separator(key.at(0)))) return false;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    // Typed on after a part typed over: the text and the cursor as left.
    const bool goingOn = m_over && !edit->hasSelectedText() && text == m_over->before + m_over->typed + m_over->after &&
                         edit->cursorPosition() == m_over->before.size() + m_over->typed.size();
    if (!goingOn) {
        m_over.reset();
        // A part selected alone; all of the text selected is simply replaced.
        if (!edit->hasSelectedText() || edit->selectedText() == text) return false;
        const int start = edit->selectionStart();
        m_over = TypedOver{text.left(start), text.mid(start + edit->selectedText().size()), QString()};
    }
    m_over->typed += key;
    const QString kept = m_over->before + m_over->typed + m_over->after;
    if (dateOnItsWay(kept)) {
        const QSignalBlocker quiet(edit);
        edit->setText(kept);
        edit->setCursorPosition(int(m_over->before.size() + m_over->typed.size()));
        return true;
    }
    // More than the part: a date of its own, typed whole.
    {
        const QSignalBlocker quiet(edit);
        edit->setText(m_over->typed);
        edit->end(false);
    }
    m_over.reset();
    if (yearWhole(edit->text()))
        if (const auto d = typedDate()) {
            take(*d);
            const QSignalBlocker quiet(edit);
            edit->end(false);
        }
    return true;
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QDateEdit::focusInEvent(event);
    const bool first = !m_hadFocus;
    m_hadFocus = true;
    switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
        // The box a window opens with; afterwards, back from another window,
        // as the operator left it.
        if (!first) break;
        [[fallthrough]];
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        // The arrow keys step the day until the operator picks another part.
        setCurrentSection(QDateTimeEdit::DaySection);
        selectAllText();
        break;
    case Qt::MouseFocusReason:
        // After the click has placed the cursor.
        QTimer::singleShot(0, this, [this] {
            if (hasFocus()) selectAllText();
        });
        break;
    default: break;  // back from a popup or another window: as it was left
    }
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // The kit's leave hooks ran first: a text refused has the focus back here.
    if (QApplication::focusWidget() == this) return;
    // Left by an abandoning command (Close, Cancel): a date half typed goes
    // with it, the box showing its date again.
    if (typing() && detail::abandoning(this)) take(date());
    if (typing()) {
        // A popup, a message box or another window took the focus for a
        // while, or the window is going: kept as typed for the operator's
        // return.
        {
            const QSignalBlocker quiet(lineEdit());
            static_cast<QObject*>(lineEdit())->event(event);
        }
        QWidget::focusOutEvent(event);
        return;
    }
    QDateEdit::focusOutEvent(event);
}

void DateBox::takeForStep()
{
    // A step (the arrow keys, the wheel, the spin buttons) goes from the date
    // typed; a text that is no date gives way to the date the box holds.
    if (!typing()) return;
    if (const auto d = typedDate())
        take(*d);
    else
        take(date());
}

void DateBox::stepBy(int steps)
{
    takeForStep();
    QDateEdit::stepBy(steps);
}

void DateBox::dropCalendar()
{
    // As a press on the box's arrow drops it: the box's own way, on the
    // date typed.
    QStyleOptionComboBox arrow;
    arrow.initFrom(this);
    arrow.editable = true;
    arrow.subControls = QStyle::SC_ComboBoxArrow;
    const QRect at = style()->subControlRect(QStyle::CC_ComboBox, &arrow, QStyle::SC_ComboBoxArrow, this);
    if (at.isEmpty()) return;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at.center()), mapToGlobal(QPointF(at.center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
}

void DateBox::mousePressEvent(QMouseEvent* event)
{
    // The calendar opens on the date typed.
    if (typing())
        if (const auto d = typedDate()) take(*d);
    QDateEdit::mousePressEvent(event);
}

bool DateBox::focusNextPrevChild(bool next)
{
    // Tab leaves the box: its day, month and year are one date.
    if (!takeTyped()) return true;
    return QWidget::focusNextPrevChild(next);
}

QValidator::State DateBox::validate(QString& input, int&) const
{
    if (input.size() > 10) return QValidator::Invalid;
    for (QChar c : input)
        if (!c.isDigit() && !separator(c)) return QValidator::Invalid;
    const std::optional<QDate> d = fmt::readDate(input);
    return d && *d >= minimumDate() && *d <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
}

void DateBox::fixup(QString&) const {}

QDateTime DateBox::dateTimeFromText(const QString& text) const
{
    QDateTime when = dateTime();
    if (const std::optional<QDate> d = fmt::readDate(text)) when.setDate(*d);
    return when;
}

}  // namespace qm::ui
