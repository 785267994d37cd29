#pragma once
// Two lists side by side and the four buttons between them that move the
// selected row, or every row, from one list to the other (the stocktake
// windows' bin lists). A row is an id (column 0, hidden) and a name
// (column 1); the lists have no heading and are never sorted again: a moved
// row goes to the end of the other list.
#include <QList>
#include <QString>

class QPushButton;
class QTableWidget;
class QWidget;

namespace qm::ui {

struct ListItem {
    int id = 0;
    QString name;
    bool operator==(const ListItem&) const = default;
};

class ListPair {
public:
    enum class Side { Left, Right };
    // The lists and buttons are made on `window` with these object names;
    // the buttons move left to right (giveOne, giveAll) and back (removeOne,
    // removeAll), their clicks guarded.
    ListPair(QWidget* window, const QString& leftName, const QString& rightName);
    QTableWidget* list(Side side) const { return side == Side::Left ? m_left : m_right; }
    QPushButton* giveOne() const { return m_buttons[0]; }
    QPushButton* giveAll() const { return m_buttons[1]; }
    QPushButton* removeOne() const { return m_buttons[2]; }
    QPushButton* removeAll() const { return m_buttons[3]; }

    void setItems(Side side, const QList<ListItem>& items);
    QList<ListItem> items(Side side) const;
    // The selected row moves to the end of the other list (nothing without
    // a selected row); all rows move in their order.
    void moveOne(Side from);
    void moveAll(Side from);

    // The two lists at their design places in twips, and the four buttons
    // in a column between them at the tops given.
    void placeInTwips(int leftX, int rightX, int top, int width, int height, int buttonsX, int buttonSize,
                      const QList<int>& buttonTops);

private:
    void append(Side side, const ListItem& item);
    QTableWidget* m_left;
    QTableWidget* m_right;
    QPushButton* m_buttons[4];
};

}  // namespace qm::ui
