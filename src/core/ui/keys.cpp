/*
 * Turns key handling for windows into event filters, and plays scripted keystrokes as synthetic
 * key events. A key string is first parsed whole into strokes, which are then sent one at a time
 * to the control holding the focus, either at once or from a zero timer. The help key is a filter
 * object owned by its window and shared by that window's children.
 */
#include "core/ui/keys.h"

#include "core/apperror.h"
#include "core/ui/kit.h"
#include "platform/helpviewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qm {

namespace {

// Reaches only the children that exist at the time of the call, so build the window's controls
// first.
void installOn(QWidget* w, QObject* filter)
{
    w->installEventFilter(filter);
    for (QWidget* child : w->findChildren<QWidget*>()) child->installEventFilter(filter);
}

}  // namespace

void installEnterAsTab(QWidget* window, bool closeOnF7Esc)
{
    new ui::WindowKeys(window, true, closeOnF7Esc);
}

namespace {

// A key of 0 marks a plain character, whose key code sendStroke derives from the text.
struct Stroke {
    int key;
    QString text;
};

QVector<Stroke> parseKeys(const QString& keys)
{
    static const QHash<QString, int> named{
        {QStringLiteral("TAB"), Qt::Key_Tab},     {QStringLiteral("DOWN"), Qt::Key_Down}, {QStringLiteral("UP"), Qt::Key_Up},
        {QStringLiteral("LEFT"), Qt::Key_Left},   {QStringLiteral("RIGHT"), Qt::Key_Right}, {QStringLiteral("ENTER"), Qt::Key_Return},
        {QStringLiteral("ESC"), Qt::Key_Escape},  {QStringLiteral("HOME"), Qt::Key_Home}, {QStringLiteral("END"), Qt::Key_End},
    };
    QVector<Stroke> out;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QChar c = keys.at(i);
        if (c == QLatin1Char('{')) {
            // The search skips the character right after the brace, so that a closing brace can
            // itself be named: in "{}}" the match is at index 2 and the name is "}", while "{}"
            // has no match and throws.
            const qsizetype close = keys.indexOf(QLatin1Char('}'), i + 2);
            if (close < 0) throw AppError::invalidArgument();
            const QString name = keys.mid(i + 1, close - i - 1).toUpper();
            i = close;
            if (named.contains(name)) {
                out.append({named.value(name), name == QLatin1String("TAB") ? QStringLiteral("\t") : QString()});
                continue;
            }
            bool ok = false;
            // "{F5}" gives 5 and so Key_F1 + 4; "{F}" has no number, leaves ok false and falls
            // through to the single character.
            const int f = name.startsWith(QLatin1Char('F')) ? name.mid(1).toInt(&ok) : 0;
            if (ok && f >= 1 && f <= 12) {
                out.append({Qt::Key_F1 + f - 1, QString()});
                continue;
            }
            if (name.size() == 1) {  // {+}, {~}, {{} and the like: the character itself
                out.append({0, name});
                continue;
            }
            throw AppError::invalidArgument();
        }
        if (c == QLatin1Char('~')) {
            out.append({Qt::Key_Return, QStringLiteral("\r")});
            continue;
        }
        out.append({0, QString(c)});
    }
    return out;
}

void sendStroke(const Stroke& s)
{
    // Looked up afresh for each stroke, because the one before may have moved the focus; with no
    // focus the stroke is dropped.
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    // Qt's letter codes equal the capitals, so "a" is sent as Key_A with the text still "a".
    const int key = s.key ? s.key : (s.text.isEmpty() ? 0 : s.text.at(0).toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s.text);
    QApplication::sendEvent(target, &press);
    // A press such as Tab can move the focus, and the release then goes to the control that
    // received it.
    QWidget* after = QApplication::focusWidget() ? QApplication::focusWidget() : target;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s.text);
    QApplication::sendEvent(after, &release);
}

class HelpKey : public QObject {
public:
    HelpKey(QWidget* window, QString keyword) : QObject(window), m_window(window), m_keyword(std::move(keyword)) {}
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() != QEvent::KeyPress && ev->type() != QEvent::ShortcutOverride) return false;
        if (static_cast<QKeyEvent*>(ev)->key() != Qt::Key_F1 || static_cast<QKeyEvent*>(ev)->modifiers() != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || (w != m_window && !m_window->isAncestorOf(w))) return false;
        // Accepting the override makes Qt deliver F1 as an ordinary key press, which comes back
        // through this filter and opens the help.
        if (ev->type() == QEvent::ShortcutOverride) {
            // The window's own topic, not the main menu's F1 item.
            ev->accept();
            return true;
        }
        ShowHelpTopic(m_keyword.isEmpty() ? helpKeywordOf(m_window->objectName()) : m_keyword);
        return true;
    }

private:
    QWidget* m_window;
    QString m_keyword;
};

}  // namespace

void SendKeyStrokes(const QString& keys, bool wait)
{
    // Parsed before the wait is considered, so an unknown key throws to the caller even when the
    // sending is queued.
    const QVector<Stroke> strokes = parseKeys(keys);
    if (wait) {
        for (const Stroke& s : strokes) sendStroke(s);
        return;
    }
    QTimer::singleShot(0, qApp, [strokes] {
        for (const Stroke& s : strokes) sendStroke(s);
    });
}

void installHelpKey(QWidget* window, const QString& keyword)
{
    installOn(window, new HelpKey(window, keyword));
}

}  // namespace qm
