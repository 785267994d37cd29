/*
 * Keeps two tables on a window and lets four buttons carry rows between them. The tables are the
 * only store: setItems() writes each id as text into a cell, and items() turns that text back into
 * numbers. Every new row is written by append(), and both moves read what they need from the
 * source table before they take its rows away.
 */
#include "core/ui/listpair.h"

#include "core/ui/kit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace qm::ui {

namespace {

QTableWidget* makeList(QWidget* window, const QString& name)
{
    auto* t = new QTableWidget(0, 2, window);
    t->setObjectName(name);
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the buttons; it never moves the selected row.
    t->setTabKeyNavigation(false);
    // Width 0 with ZeroWidth::Hides keeps the ids out of sight, yet their cells still exist for
    // items() and moveOne() to read.
    const int widths[] = {0, 2000};
    setColumnTwips(t, widths, ZeroWidth::Hides);
    return t;
}

}  // namespace

ListPair::ListPair(QWidget* window, const QString& leftName, const QString& rightName)
    : m_left(makeList(window, leftName)), m_right(makeList(window, rightName))
{
    const QString captions[] = {QStringLiteral(">"), QStringLiteral(">>"), QStringLiteral("<"), QStringLiteral("<<")};
    const QString names[] = {QStringLiteral("cmdGiveOne"), QStringLiteral("cmdGiveAll"), QStringLiteral("cmdRemoveOne"),
                             QStringLiteral("cmdRemoveAll")};
    // The index ties caption, name and handler together, and giveOne() to removeAll() read the
    // same slots 0 to 3.
    for (int i = 0; i < 4; ++i) m_buttons[i] = namedButton(window, captions[i], names[i]);
    onCommand(m_buttons[0], [this] { moveOne(Side::Left); });
    onCommand(m_buttons[1], [this] { moveAll(Side::Left); });
    onCommand(m_buttons[2], [this] { moveOne(Side::Right); });
    onCommand(m_buttons[3], [this] { moveAll(Side::Right); });
}

void ListPair::append(Side side, const ListItem& item)
{
    QTableWidget* t = list(side);
    const int row = t->rowCount();
    // The row has to exist before setItem() can fill it; the table then owns both items.
    t->insertRow(row);
    t->setItem(row, 0, new QTableWidgetItem(QString::number(item.id)));
    t->setItem(row, 1, new QTableWidgetItem(item.name));
}

void ListPair::setItems(Side side, const QList<ListItem>& items)
{
    list(side)->setRowCount(0);
    for (const ListItem& i : items) append(side, i);
}

QList<ListItem> ListPair::items(Side side) const
{
    QList<ListItem> out;
    const QTableWidget* t = list(side);
    for (int r = 0; r < t->rowCount(); ++r) {
        const QTableWidgetItem* id = t->item(r, 0);
        // A row without an id is left out; text that is not a number would come back as id 0.
        if (!id || id->text().isEmpty()) continue;
        const QTableWidgetItem* name = t->item(r, 1);
        out.append({id->text().toInt(), name ? name->text() : QString()});
    }
    return out;
}

void ListPair::moveOne(Side from)
{
    QTableWidget* source = list(from);
    const int row = source->currentRow();
    if (row < 0 || row >= source->rowCount()) return;
    const QTableWidgetItem* id = source->item(row, 0);
    if (!id || id->text().isEmpty()) return;
    const QTableWidgetItem* name = source->item(row, 1);
    const Side to = from == Side::Left ? Side::Right : Side::Left;
    // The texts are copied before removeRow() deletes their items: with ids 4, 7, 9 and row 1
    // current, 7 goes across and 4, 9 stay.
    append(to, {id->text().toInt(), name ? name->text() : QString()});
    list(to)->setCurrentCell(list(to)->rowCount() - 1, 1);
    source->removeRow(row);
}

void ListPair::moveAll(Side from)
{
    const Side to = from == Side::Left ? Side::Right : Side::Left;
    for (const ListItem& i : items(from)) append(to, i);
    list(from)->setRowCount(0);
}

void ListPair::placeInTwips(int leftX, int rightX, int top, int width, int height, int buttonsX, int buttonSize,
                            const QList<int>& buttonTops)
{
    // The prefix is needed because the member of the same name hides the free function.
    ui::placeInTwips(m_left, leftX, top, width, height);
    ui::placeInTwips(m_right, rightX, top, width, height);
    for (int i = 0; i < 4 && i < buttonTops.size(); ++i) ui::placeInTwips(m_buttons[i], buttonsX, buttonTops[i], buttonSize, buttonSize);
}

}  // namespace qm::ui
