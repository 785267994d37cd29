/*
 * Builds two small fixed-size windows whose type box is filled from the database in opened() and
 * whose hidden txtTypeId takes the id that belongs to the text in that box. Both get their buttons
 * from one helper and differ in when they look the id up: frmMNUMaterials does so as the focus
 * leaves the box, frmMNUOrderItems before a key reaches it. The look-ups read the database, and
 * nothing here writes to it.
 */
#include "stock/ui/frmmnutypes.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/kit.h"
#include "stock/mnutypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

namespace {

// Save and Cancel of these windows have nothing to do: they stay disabled.
std::unique_ptr<ui::CommandRow> mnuTypeWindowCommands(ui::FormWindow* w)
{
    // The caller owns the row and keeps it in m_commands. The Close action holds the bare window
    // pointer, so the row must not outlive the window.
    auto row = std::make_unique<ui::CommandRow>(
        w, std::initializer_list<ui::Command>{
               {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [] {}},
               ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [] {}}),
               ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [w] { w->close(); }}),
           });
    // Buttons are fetched by the object names given in the list above, so a name changed there has
    // to change here too.
    row->button(QStringLiteral("cmdSave"))->setEnabled(false);
    row->button(QStringLiteral("cmdCancel"))->setEnabled(false);
    row->place(8, 140, 100, 28, 8);
    return row;
}

}  // namespace

frmMNUMaterials::frmMNUMaterials(QWidget* parent) : FormWindow(QStringLiteral("frmMNUMaterials"), QStringLiteral("Materials"), parent)
{
    setMaximisable(false);
    setFixedSize(340, 180);
    txtMaterialId = ui::namedEdit(this, QStringLiteral("txtMaterialId"));
    txtMaterialName = ui::namedEdit(this, QStringLiteral("txtMaterialName"));
    txtUnitOfMeasure = ui::namedEdit(this, QStringLiteral("txtUnitOfMeasure"));
    cboMaterialType = new QComboBox(this);
    cboMaterialType->setObjectName(QStringLiteral("cboMaterialType"));
    // Text that is in no list entry can be typed here, so typeLeft has to cope with a name that
    // has no id.
    cboMaterialType->setEditable(true);
    txtTypeId = ui::hiddenEdit(this, QStringLiteral("txtTypeId"));
    ui::labelled(this, QStringLiteral("Material Id"), QStringLiteral("lblMaterialId"), txtMaterialId, 4, 8, 100, 80);
    ui::labelled(this, QStringLiteral("Description"), QStringLiteral("lblMaterialName"), txtMaterialName, 4, 36, 100, 220);
    ui::labelled(this, QStringLiteral("Unit Of Measure"), QStringLiteral("lblUnitOfMeasure"), txtUnitOfMeasure, 4, 64, 100, 80);
    ui::labelled(this, QStringLiteral("Type"), QStringLiteral("lblType"), cboMaterialType, 4, 92, 100, 160);
    m_commands = mnuTypeWindowCommands(this);
    ui::onFocusOut(cboMaterialType, [this] { typeLeft(); });
}

void frmMNUMaterials::opened()
{
    cboMaterialType->clear();
    for (const MnuType& t : mnuMaterialTypes(db())) cboMaterialType->addItem(t.name);
    // Qt selects the first item added to an empty box, so the selection is taken back and no type
    // shows until one is chosen.
    cboMaterialType->setCurrentIndex(-1);
}

void frmMNUMaterials::typeLeft()
{
    // The look-up goes by the text and not by the index, because typed text need not move the
    // index of an editable box.
    if (const auto id = mnuMaterialTypeId(db(), cboMaterialType->currentText())) txtTypeId->setText(QString::number(*id));
}

frmMNUOrderItems::frmMNUOrderItems(QWidget* parent) : FormWindow(QStringLiteral("frmMNUOrderItems"), QString(), parent)
{
    setMaximisable(false);
    setFixedSize(340, 180);
    txtItemId = ui::namedEdit(this, QStringLiteral("txtItemId"));
    txtItemName = ui::namedEdit(this, QStringLiteral("txtItemName"));
    cboItemType = new QComboBox(this);
    cboItemType->setObjectName(QStringLiteral("cboItemType"));
    txtTypeId = ui::hiddenEdit(this, QStringLiteral("txtTypeId"));
    ui::labelled(this, QStringLiteral("Item ID"), QStringLiteral("lblItemId"), txtItemId, 4, 8, 100, 80);
    ui::labelled(this, QStringLiteral("Description"), QStringLiteral("lblItemName"), txtItemName, 4, 36, 100, 220);
    ui::labelled(this, QStringLiteral("Type"), QStringLiteral("lblType"), cboItemType, 4, 64, 100, 160);
    m_commands = mnuTypeWindowCommands(this);
    // The handler runs ahead of the box, so with type A showing, a Down key that moves to B looks
    // up the id of A.
    ui::beforeEveryKey(cboItemType, [this] { typeKey(); });
}

void frmMNUOrderItems::opened()
{
    // Emptied before filling, so that a second run of opened() does not list the types twice.
    cboItemType->clear();
    for (const MnuType& t : mnuItemTypes(db())) cboItemType->addItem(t.name);
    cboItemType->setCurrentIndex(-1);
}

void frmMNUOrderItems::typeKey()
{
    if (const auto id = mnuItemTypeId(db(), cboItemType->currentText())) txtTypeId->setText(QString::number(*id));
}

}  // namespace qm::stock
