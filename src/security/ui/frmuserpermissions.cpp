/*
 * Grants modules to a user group by moving rows between a list of available modules and a list of
 * granted ones. Leaving the group box loads both lists and puts the group's id in a hidden box.
 * The arrow buttons then change only the grids, and Save passes the id and the module ids of both
 * lists to UserPermissions. The grids are the only record of the moves, so each row has to keep
 * its module id in the hidden column 0.
 */
#include "security/ui/frmuserpermissions.h"

#include "security/users.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace qm::security {

namespace {

// Both lists are built alike, so a row can pass from one to the other with its two cells in the
// same columns. The parent owns the grid.
QTableWidget* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QLatin1String(name));
    g->setColumnCount(2);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list (for the other list and the arrow buttons); it
    // never moves the current row, the one a button moves.
    g->setTabKeyNavigation(false);
    // Column 0 holds the module id out of sight; column 1 the name, about 5 cm.
    g->setColumnHidden(0, true);
    g->setColumnWidth(1, 189);
    return g;
}

QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(parent->style()->standardIcon(icon));
    // In a dialog, an auto-default button can become the one Enter presses, and a row would then
    // move unasked.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

frmUserPermissions::frmUserPermissions(QWidget* parent)
    : FormWindow(QStringLiteral("frmUserPermissions"), QStringLiteral("User Permissions"), parent)
{
    setFixedSize(500, 360);
    auto* lblGroup = label(QStringLiteral("Group"), QStringLiteral("lblGroup"), false);
    lblGroup->setGeometry(8, 12, 40, 21);
    m_group = new ui::PopupComboBox(this);
    m_group->setObjectName(QStringLiteral("autoUserGroup"));
    // The box holds at most 100 groups; names beyond that do not appear in it.
    m_group->setMaxCount(100);
    m_group->setGeometry(52, 10, 200, 25);
    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("txtGroupId"));
    m_id->setReadOnly(true);
    m_id->setFocusPolicy(Qt::NoFocus);
    m_id->hide();
    label(QStringLiteral("Module List"), QStringLiteral("lblModuleList"), false)->setGeometry(8, 44, 200, 18);
    label(QStringLiteral("Module Access List"), QStringLiteral("lblAccessList"), false)->setGeometry(282, 44, 200, 18);
    m_modules = makeGrid(this, "dgModules");
    m_modules->setGeometry(8, 64, 210, 240);
    m_access = makeGrid(this, "dgModuleAccess");
    m_access->setGeometry(282, 64, 210, 240);
    auto* giveOne = pictureButton(this, "cmdGiveOne", QStyle::SP_ArrowRight);
    auto* giveAll = pictureButton(this, "cmdGiveAll", QStyle::SP_MediaSeekForward);
    auto* removeOne = pictureButton(this, "cmdRemoveOne", QStyle::SP_ArrowLeft);
    auto* removeAll = pictureButton(this, "cmdRemoveAll", QStyle::SP_MediaSeekBackward);
    // The buttons stand 38 pixels apart, at 110, 148, 186 and 224; each is 30 high, which leaves
    // gaps of 8.
    int y = 110;
    for (QPushButton* b : {giveOne, giveAll, removeOne, removeAll}) {
        b->setGeometry(226, y, 48, 30);
        y += 38;
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_commands->place(330, 320, 77, 27, 8);
    ui::tabOrder({m_group, m_modules, m_access, giveOne, giveAll, removeOne, removeAll, m_commands->buttons()[0],
                  m_commands->buttons()[1]});

    // The count is checked first because currentRow() answers 0 for an empty list too.
    ui::onCommand(giveOne, [this] {
        if (m_modules->rowCount() > 0) GiveModuleRow(currentRow(m_modules));
    });
    // Each pass takes one row out of the list, so three rows need three passes. The loop ends only
    // because currentRow() gives a valid row while there are any; a move that left its row in
    // place would keep it running. Rows are taken from the current one, so they need not arrive in
    // their old order.
    ui::onCommand(giveAll, [this] {
        while (m_modules->rowCount() > 0) GiveModuleRow(currentRow(m_modules));
    });
    ui::onCommand(removeOne, [this] {
        if (m_access->rowCount() > 0) RemoveModuleRow(currentRow(m_access));
    });
    ui::onCommand(removeAll, [this] {
        while (m_access->rowCount() > 0) RemoveModuleRow(currentRow(m_access));
    });
    ui::onFocusOut(m_group, [this] { loadGroup(); });

    ui::runGuarded([this] { m_group->setItems(UserPermissions::groupNames(GetUserGroupClass())); });
}

// Falls back to the first row when none is current: -1 becomes 0, while 2 in a list of three stays
// 2.
int frmUserPermissions::currentRow(QTableWidget* grid)
{
    const int r = grid->currentRow();
    return r >= 0 && r < grid->rowCount() ? r : 0;
}

void frmUserPermissions::fill(QTableWidget* grid, const QList<ModuleRow>& rows)
{
    // Emptying the grid first discards the old items and the current row, so a place chosen in one
    // group's list is not carried into the next.
    grid->setRowCount(0);
    grid->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        grid->setItem(i, 0, new QTableWidgetItem(QString::number(rows[i].id)));
        grid->setItem(i, 1, new QTableWidgetItem(rows[i].name));
    }
}

// Gives the ids in row order. A row without an item in column 0 is left out, so the list can be
// shorter than the grid.
QList<int> frmUserPermissions::ids(QTableWidget* grid)
{
    QList<int> list;
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 0)) list << grid->item(i, 0)->text().toInt();
    return list;
}

void frmUserPermissions::moveRow(QTableWidget* from, int r, QTableWidget* to)
{
    if (r < 0 || r >= from->rowCount()) return;
    // Both texts are copied before the row goes, because removing it deletes its items. A missing
    // cell is carried over as empty text.
    const QString id = from->item(r, 0) ? from->item(r, 0)->text() : QString();
    const QString name = from->item(r, 1) ? from->item(r, 1)->text() : QString();
    // Either way the source loses exactly one row, which the loops of the two "all" buttons count
    // on.
    if (from->rowCount() < 2)
        from->setRowCount(0);
    else
        from->removeRow(r);
    // The count before the insertion is the index of the new last row: with four rows, 0 to 3, the
    // module goes into row 4.
    const int n = to->rowCount();
    to->insertRow(n);
    to->setItem(n, 0, new QTableWidgetItem(id));
    to->setItem(n, 1, new QTableWidgetItem(name));
}

void frmUserPermissions::GiveModuleRow(int r) { moveRow(m_modules, r, m_access); }

void frmUserPermissions::RemoveModuleRow(int r) { moveRow(m_access, r, m_modules); }

// The id and both lists come from the same load, so Save never pairs one group's id with the lists
// loaded for another.
void frmUserPermissions::loadGroup()
{
    const GroupGrants grants = UserPermissions::load(m_group->currentText(), GetUserGroupClass());
    m_id->setText(QString::number(grants.groupId));
    fill(m_modules, grants.available);
    fill(m_access, grants.granted);
}

void frmUserPermissions::save()
{
    bool ok = false;
    // Before any group is loaded the box is empty, the conversion fails and 0 is passed on; "7"
    // gives 7.
    const int groupId = m_id->text().toInt(&ok);
    UserPermissions::save(ok ? groupId : 0, ids(m_modules), ids(m_access), GetUserGroupClass());
}

}  // namespace qm::security
