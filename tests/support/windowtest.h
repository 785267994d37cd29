#pragma once
// What window tests do to a window's controls.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QString>
#include <QTableView>
#include <QTextDocument>
#include <QTest>
#include <QWidget>

#include "userpace.h"

namespace qm::test {

// The window's control of that object name; a missing one stops the test
// program (a renamed control is the test's fault, not a failing check).
template <class W>
W* control(QWidget& w, const char* name)
{
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Types over what the box holds, as a user who selected it all.
inline void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// Gives the command of the button from the box with the keys, the way told:
// "F2" (its key), "Alt+S" (its letter) or "click"; then lets what it
// queued run.
inline void giveFrom(QWidget* box, QAbstractButton* button, const QString& how)
{
    if (how == QLatin1String("F2")) QTest::keyClick(box, Qt::Key_F2);
    else if (how == QLatin1String("Alt+S")) QTest::keyClick(box, Qt::Key_S, Qt::AltModifier);
    else QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// Keys typed at the control with the keys, as a user types them: each once
// the window has taken the one before and what it set off has come (a box it
// raised is up, the focus moved on; userpace.h). A step in angle brackets is
// one key as QKeySequence names it ("<Return>", "<F2>", "<Alt+T>"), any other
// step is text typed a key at a time ("72", "To bank").
inline void keysAtTheFocus(const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
            // (The window went, Esc closed it: what follows goes nowhere.)
            const QKeyCombination k = QKeySequence::fromString(step.mid(1, step.size() - 2))[0];
            userpace::press(k.key(), k.keyboardModifiers());
        } else {
            userpace::type(step);
        }
    }
}

// What the next user's or a scanner's keys may type into a window left open
// after its save, at once, each sequence named: a code, Enter and F2 (once,
// and three times); four scans, 13-digit codes each with its Enter; the
// README's five-key sale; F3 and Enter; and the sequences that made
// documents nobody made after a save (an Enter first; F3 and Enter, then
// codes and F2, or scans; scans, then F3 and Enter and a code; a code, Enter
// and Esc, the list it opened put away, then F2 and Enter).
struct NextKeys {
    const char* name;
    QStringList keys;
};
inline QList<NextKeys> nextCustomersKeys()
{
    const QStringList scans{"2000000001234", "<Return>", "2000000001784", "<Return>", "2000000000268", "<Return>", "2000000000862", "<Return>"};
    const QStringList codeEnterF2{"72", "<Return>", "<F2>"};
    return {
        {"a code, Enter and F2", codeEnterF2},
        {"a code, Enter and F2 three times", codeEnterF2 + codeEnterF2 + codeEnterF2},
        {"four scans", scans},
        {"the five-key sale", {"2000000000268", "<Return>", "<F3>", "<Alt+T>", "<Tab>", "10", "<F2>"}},
        {"F3 and Enter", {"<F3>", "<Return>"}},
        {"Enter, a code, Enter, F2 and Enter", QStringList{"<Return>"} + codeEnterF2 + QStringList{"<Return>"}},
        {"F3, Enter, then a code, Enter and F2 three times, Enter",
         QStringList{"<F3>", "<Return>"} + codeEnterF2 + codeEnterF2 + codeEnterF2 + QStringList{"<Return>"}},
        {"F3, Enter and four scans", QStringList{"<F3>", "<Return>"} + scans},
        {"four scans, F3, Enter, Enter, a code, Enter and F2", scans + QStringList{"<F3>", "<Return>", "<Return>"} + codeEnterF2},
        {"a code, Enter, Esc, F2 and Enter", {"72", "<Return>", "<Escape>", "<F2>", "<Return>"}},
    };
}

// Figures typed by the keys into a window's boxes, step by step: "box=text"
// (the box named has the keys; its text is selected, the text typed over it
// and Enter pressed) or a key in angle brackets ("<F3>") given where the
// keys are. The first step whose box did not have the keys; empty when each
// had them.
inline QString typeIntoBoxesByKeys(QWidget& window, const QStringList& steps)
{
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1Char('<'))) {
            keysAtTheFocus({step});
            continue;
        }
        auto* box = window.findChild<QLineEdit*>(step.section(QLatin1Char('='), 0, 0));
        if (!box || QApplication::focusWidget() != box) return step;
        box->selectAll();
        keysAtTheFocus({step.section(QLatin1Char('='), 1), QStringLiteral("<Return>")});
    }
    return {};
}

// A data function's column "keys" (a QStringList for keysAtTheFocus) and
// its rows: nextCustomersKeys().
inline void addNextCustomersKeys()
{
    QTest::addColumn<QStringList>("keys");
    for (const NextKeys& n : nextCustomersKeys()) QTest::newRow(n.name) << n.keys;
}

// With QM_TEST_SHOTS naming a folder, saves the window's picture there as
// <name>.png, to look at what a test left on the screen (a larger font, a
// prompt laid over a window); otherwise nothing.
inline void saveShot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QM_TEST_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// What a grid cuts, as the operator would see it: the first shown column
// narrower than its caption or its widest cell (`giving`, the column that
// gives way, only than its caption), or columns wider than the grid; empty
// when every caption and cell shows whole.
inline QString cutColumns(QTableView* grid, int giving)
{
    QHeaderView* header = grid->horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c)) continue;
        const int caption = header->sectionSizeHint(c);
        const int cells = static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c);
        const int needs = c == giving ? caption : std::max(caption, cells);
        if (grid->columnWidth(c) < needs)
            return QStringLiteral("column %1 is %2 wide and needs %3").arg(c).arg(grid->columnWidth(c)).arg(needs);
        total += grid->columnWidth(c);
    }
    if (total > grid->viewport()->width())
        return QStringLiteral("the columns take %1 of the grid's %2").arg(total).arg(grid->viewport()->width());
    return {};
}

// The captions the window shows cut, as "<class> <name>", one after another:
// a label (on one line), a button, a tick box or an option narrower than its
// text, a list box (a combo box) narrower than the choice it shows; empty
// when every caption shows whole.
inline QString cutCaptions(QWidget& w)
{
    QStringList cut;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (!c->isVisible() || c->isWindow()) continue;
        const QString what = QString::fromLatin1(c->metaObject()->className()) + QLatin1Char(' ') + c->objectName();
        const auto short_ = [&](int needs, int has) { cut << what + QStringLiteral(" (%1 < %2)").arg(has).arg(needs); };
        if (auto* l = qobject_cast<QLabel*>(c); l && !l->wordWrap() && !l->text().isEmpty() && l->textFormat() != Qt::RichText
                                                && !(l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            // Blanks at the side the label lets go past its edge are not seen.
            QString seen = QString(l->text()).remove(QLatin1Char('&'));
            const Qt::Alignment side = l->alignment() & Qt::AlignHorizontal_Mask;
            if (side & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignJustify) || !side)
                while (seen.endsWith(QLatin1Char(' '))) seen.chop(1);
            if (side & (Qt::AlignRight | Qt::AlignHCenter))
                while (seen.startsWith(QLatin1Char(' '))) seen.remove(0, 1);
            const int needs = l->fontMetrics().horizontalAdvance(seen);
            if (needs > l->contentsRect().width()) short_(needs, l->contentsRect().width());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c); b && !b->text().isEmpty() && b->sizeHint().width() > b->width()) {
            const int needs = b->fontMetrics().horizontalAdvance(QString(b->text()).remove(QLatin1Char('&'))) + 4;
            if (needs > b->width()) short_(needs, b->width());
        }
        if (auto* box = qobject_cast<QComboBox*>(c); box && !box->currentText().isEmpty()) {
            int room = 0;
            if (QLineEdit* edit = box->lineEdit()) {
                const QMargins margins = edit->textMargins();
                // A line edit keeps two pixels clear on either side.
                room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            } else {
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = false;
                option.frame = box->hasFrame();
                room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
            }
            if (const int needs = box->fontMetrics().horizontalAdvance(box->currentText()); needs > room) short_(needs, room);
        }
    }
    return cut.join(QStringLiteral(", "));
}

// What a grid of any size cuts of its values, as the operator would see it:
// the first cell of a shown column (one the window did not make 0 wide)
// that reads as a number, an amount or a date and is narrower than its text
// needs, or a caption cut; empty when every value and caption shows whole.
// The grid may scroll sideways.
inline QString cutValues(QTableView* grid)
{
    static const QRegularExpression value(QStringLiteral("^\\s*[-+(]?\\s*\\d[\\d,.\\s/:-]*[)%]?\\s*$"));
    QHeaderView* header = grid->horizontalHeader();
    const QAbstractItemModel* model = grid->model();
    if (!model) return {};
    for (int c = 0; c < header->count(); ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0) continue;
        if (header->isVisible() && grid->columnWidth(c) < header->sectionSizeHint(c))
            return QStringLiteral("the caption of column %1 is cut (%2 < %3)").arg(c).arg(grid->columnWidth(c)).arg(header->sectionSizeHint(c));
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex i = model->index(r, c);
            const QString text = i.data().toString();
            if (!value.match(text).hasMatch()) continue;
            const int needs = grid->sizeHintForIndex(i).width() + (grid->showGrid() ? 1 : 0);
            if (grid->columnWidth(c) < needs)
                return QStringLiteral("\"%1\" in column %2 is cut (%3 < %4)").arg(text).arg(c).arg(grid->columnWidth(c)).arg(needs);
        }
    }
    return {};
}

}  // namespace qm::test
