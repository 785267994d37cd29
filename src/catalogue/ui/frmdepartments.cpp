/*
 * Two maintenance windows, one for departments and one for the shop sections they belong to. In
 * both, leaving the number or name box looks the record up, fills in the rest and locks the
 * number; Add takes a new number instead. Save and Delete pass the boxes' contents to Departments
 * or ShopSections, and cancel() returns a window to its blank state. The department window also
 * keeps m_loaded, the number of the record it was filled from, which goes along with every save.
 */
#include "catalogue/ui/frmdepartments.h"

#include "catalogue/departments.h"
#include "catalogue/pricechain.h"
#include "core/ui/kit.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/valueconv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::catalogue {

namespace {

// Empties a name box, text and all, and lists the names afresh.
void refill(QComboBox* box, const QStringList& names)
{
    // Signals are held back so that emptying and refilling does not look like a choice by the
    // operator.
    const QSignalBlocker block(box);
    box->clear();
    box->setEditText(QString());
    box->addItems(names);
    // Adding items to an empty combo box makes Qt select the first one; this undoes it, so no name
    // appears that nobody chose.
    box->setCurrentIndex(-1);
}

}  // namespace

frmDepartments::frmDepartments(QWidget* parent) : FormWindow(QStringLiteral("frmDepartments"), QStringLiteral("Departments"), parent)
{
    setFixedSize(400, 230);
    label(QStringLiteral("Dept ID"), QStringLiteral("lblDeptID"))->setGeometry(8, 10, 90, 21);
    txtDeptID = ui::namedEdit(this, QStringLiteral("txtDeptID"), 3);
    txtDeptID->setGeometry(106, 10, 60, 21);
    // Add has a row of its own because it sits beside the number box, apart from the commands at
    // the bottom.
    m_add = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Add"), QStringLiteral("cmdAdd"), [this] { add(); }},
    });
    m_add->place(176, 8, 80, 25, 0);
    cmdAdd = m_add->buttons()[0];
    label(QStringLiteral("Dept Name"), QStringLiteral("lblDeptName"))->setGeometry(8, 40, 90, 21);
    cboDeptName = new ui::PopupComboBox(this);
    cboDeptName->setObjectName(QStringLiteral("cboDeptName"));
    cboDeptName->setGeometry(106, 40, 280, 22);
    label(QStringLiteral("Section"), QStringLiteral("lblSection"))->setGeometry(8, 70, 90, 21);
    cboSectName = new ui::PopupComboBox(this);
    cboSectName->setObjectName(QStringLiteral("cboSectName"));
    cboSectName->setGeometry(106, 70, 280, 22);
    label(QStringLiteral("Markup % "), QStringLiteral("lblMarkup"))->setGeometry(8, 100, 90, 21);
    txtMarkup = ui::namedEdit(this, QStringLiteral("txtMarkup"), 6);
    txtMarkup->setGeometry(106, 100, 80, 21);
    ui::limitToColumns(QStringLiteral("DEPARTMENTS"), {{cboDeptName->lineEdit(), "DEPTNAME"}});
    chkAppyMarkup = new QCheckBox(QStringLiteral("Apply Markup"), this);
    chkAppyMarkup->setObjectName(QStringLiteral("chkAppyMarkup"));
    chkAppyMarkup->setGeometry(106, 130, 160, 21);
    // Never shown: it carries the number of the section named in cboSectName, and save() reads the
    // number from here, not the name.
    txtSectionID = ui::namedEdit(this, QStringLiteral("txtSectionID"));
    txtSectionID->hide();
    txtSectionID->setEnabled(false);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), [this] { remove(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 180, 90, 27, 4);
    // The tab order below picks the buttons by position, so reordering the command list changes it
    // too.
    const auto& b = m_commands->buttons();
    ui::limitFigure(txtMarkup, Figure::MarkUp, QStringLiteral("Departments Error"), QStringLiteral("Markup %"));
    ui::tabOrder({txtDeptID, cmdAdd, cboDeptName, cboSectName, txtMarkup, chkAppyMarkup, b[0], b[1], b[2], b[3]});

    // The names are read afresh each time the list opens, so departments added meanwhile appear.
    // The lookups run when a box loses focus, not on each key.
    on(cboDeptName, &ui::PopupComboBox::aboutToShowPopup, [this] { refillNames(); });
    ui::onFocusOut(txtDeptID, [this] { lookupByNumber(); });
    ui::onFocusOut(cboDeptName, [this] { lookupByName(); });
    ui::onFocusOut(cboSectName, [this] { chooseSection(); });
    ui::runGuarded([this] { loadSections(); });
}

void frmDepartments::loadSections()
{
    const QStringList names = ShopSections::names(db());
    refill(cboSectName, names);
    // value(0) gives an empty text when there are no sections. Only the name is shown here; its
    // number reaches txtSectionID when the section box is left, through chooseSection().
    cboSectName->setEditText(names.value(0));
}

void frmDepartments::refillNames()
{
    refill(cboDeptName, Departments::names(db()));
}

void frmDepartments::lookupByNumber()
{
    // Anything that is not a number is passed over without a message, as is a number no department
    // has, so the operator can move on through the window.
    if (!isNumeric(txtDeptID->text())) return;
    const auto dept = Departments::shown(db(), toInt32(txtDeptID->text()));
    if (!dept) return;
    cboDeptName->setEditText(dept->name);
    txtSectionID->setText(dept->sectionId);
    // A department without a section (the exchange brings them so), or whose
    // section is gone, shows none: a name left from before would be taken
    // for its section by the next pass through the box, and saved.
    cboSectName->setEditText(dept->sectionName.value_or(QString()));
    // A markup of zero is shown as an empty box, in lookupByName() too.
    if (!dept->markup.isZero()) {
        txtMarkup->setText(fmt::plain(dept->markup));
        txtMarkup->selectAll();
    } else {
        txtMarkup->clear();
    }
    // Records that the boxes hold an existing department. The number is then locked and Add
    // disabled until cancel(), so the loaded values cannot be saved under a number typed over it.
    m_loaded = txtDeptID->text();
    txtDeptID->setReadOnly(true);
    cmdAdd->setEnabled(false);
}

void frmDepartments::lookupByName()
{
    const QString name = cboDeptName->currentText();
    if (name.isEmpty()) return;
    const auto row = Departments::byName(db(), name);
    // An unknown name is no error: it may be the name of a new department, and the number box is
    // left as it is.
    if (!row) return;
    // The row is read by position: the first column is the department's number, the fourth its
    // markup.
    txtDeptID->setText(row->value(0).toString());
    const Money markup = Money::fromVariant(row->value(3));
    if (!markup.isZero()) txtMarkup->setText(fmt::plain(markup));
    else txtMarkup->clear();
    m_loaded = txtDeptID->text();
    txtDeptID->setReadOnly(true);
    cmdAdd->setEnabled(false);
}

// Turns the section name into the number that save() sends. Without this step a newly picked
// section would change on screen only.
void frmDepartments::chooseSection()
{
    const QString text = cboSectName->currentText();
    if (text.isEmpty()) return;
    if (const auto row = ShopSections::byName(db(), text)) txtSectionID->setText(row->value(0).toString());
}

void frmDepartments::add()
{
    const auto n = Departments::takeNumber(db());
    // Without a number the window stays as it was, with Add still enabled.
    if (!n) return;
    txtDeptID->setText(QString::number(*n));
    // A number just taken belongs to no loaded record, so save() must not receive the number of
    // one shown earlier.
    m_loaded.clear();
    txtDeptID->setReadOnly(true);
    cmdAdd->setEnabled(false);
}

void frmDepartments::save()
{
    // m_loaded goes along so that Departments::save can tell a record loaded for editing from a
    // number newly typed or taken.
    Departments::Fields f{txtDeptID->text(), cboDeptName->currentText(), txtSectionID->text(), txtMarkup->text(),
                          chkAppyMarkup->isChecked(), m_loaded};
    const Departments::SaveResult saved = Departments::save(db(), f);
    // The markup is shown as save() left it in the fields, whatever the result. A successful save
    // then clears the window through cancel(); a result handled by neither branch leaves the
    // entries in place.
    txtMarkup->setText(f.markup);
    if (saved == Departments::SaveResult::Saved) {
        cancel();
    } else if (saved == Departments::SaveResult::NumberInUse) {
        // Nothing was written: what was typed stays, and Add takes a free
        // number for it.
        txtDeptID->setReadOnly(false);
        cmdAdd->setEnabled(true);
        cmdAdd->setFocus();
    }
}

void frmDepartments::remove()
{
    // With no number there is nothing to delete, so the question is not asked.
    if (txtDeptID->text().isEmpty()) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this Department"), QStringLiteral("Departments"),
                  MsgIcon::Question, true))
        return;
    if (!Departments::remove(db(), toInt32(txtDeptID->text())))
        msgBox(QStringLiteral("Department Not Found"), QStringLiteral("Departments"), MsgIcon::Information);
    // The window is cleared whether the department was deleted or not found; only answering No
    // keeps its contents.
    cancel();
}

void frmDepartments::cancel()
{
    // The boxes are emptied before the focus moves. Leaving the name box triggers lookupByName(),
    // which returns at once on an empty name; with the old name still there it would load the
    // department again.
    m_loaded.clear();
    cmdAdd->setEnabled(true);
    txtDeptID->setReadOnly(false);
    txtDeptID->clear();
    txtSectionID->setText(QStringLiteral("0"));
    // clear() drops the list as well as the text; refillNames() fetches the names again when the
    // list is next opened.
    cboDeptName->clear();
    cboDeptName->setEditText(QString());
    txtMarkup->clear();
    chkAppyMarkup->setChecked(false);
    txtDeptID->setFocus();
}

// Nothing is loaded on opening: the names come when the list drops down, and a section when its
// number or name box is left.
frmShopSection::frmShopSection(QWidget* parent) : FormWindow(QStringLiteral("frmShopSection"), QStringLiteral("Section"), parent)
{
    setFixedSize(400, 120);
    label(QStringLiteral("Section ID"), QStringLiteral("lblSectionId"))->setGeometry(8, 10, 90, 21);
    txtSectionId = ui::namedEdit(this, QStringLiteral("txtSectionId"));
    txtSectionId->setGeometry(106, 10, 60, 21);
    label(QStringLiteral("Section Name"), QStringLiteral("lblSectName"))->setGeometry(8, 40, 90, 21);
    cboSectName = new ui::PopupComboBox(this);
    cboSectName->setObjectName(QStringLiteral("cboSectName"));
    cboSectName->setGeometry(106, 40, 280, 22);
    ui::limitToColumns(QStringLiteral("SHOPSECTIONS"), {{cboSectName->lineEdit(), "SECTIONNAME"}});
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        {QStringLiteral("&Add"), QStringLiteral("cmdAdd"), [this] { add(); }},
    });
    m_commands->place(8, 80, 90, 27, 4);
    const auto& b = m_commands->buttons();
    // Add is the fourth command in the list above, so moving it there means changing this index.
    cmdAdd = b[3];
    // The order the window was designed with.
    ui::tabOrder({txtSectionId, b[0], cboSectName, b[1], b[2], b[3]});
    on(cboSectName, &ui::PopupComboBox::aboutToShowPopup, [this] { refillNames(); });
    ui::onFocusOut(txtSectionId, [this] { lookupByNumber(); });
    ui::limitFigure(txtSectionId, Figure::DocumentNo, QStringLiteral("Sections Error"), QStringLiteral("Section ID"));
    ui::onFocusOut(cboSectName, [this] { lookupByName(); });
}

void frmShopSection::refillNames()
{
    refill(cboSectName, ShopSections::names(db()));
}

void frmShopSection::lookupByNumber()
{
    // A number that idRefusal objects to is not looked up; leaving the box gives no message here,
    // and save() deals with it.
    if (ShopSections::idRefusal(txtSectionId->text())) return;
    const auto row = ShopSections::byNumber(db(), toInt32(txtSectionId->text()));
    if (!row) return;
    // A section stored without a name raises an error instead of showing a blank, and this happens
    // before the number is locked.
    if (row->value(1).isNull()) throw AppError::invalidUseOfNull();
    cboSectName->setEditText(row->value(1).toString());
    txtSectionId->setReadOnly(true);
    cmdAdd->setEnabled(false);
}

void frmShopSection::lookupByName()
{
    const QString name = cboSectName->currentText();
    if (name.isEmpty()) return;
    const auto row = ShopSections::byName(db(), name);
    // An unknown name leaves the number alone, so a new name can be typed for a number already
    // taken with Add, or an existing section renamed.
    if (!row) return;
    txtSectionId->setText(row->value(0).toString());
    txtSectionId->setReadOnly(true);
    cmdAdd->setEnabled(false);
}

void frmShopSection::add()
{
    const auto n = ShopSections::takeNumber(db());
    if (!n) return;
    txtSectionId->setText(QString::number(*n));
    txtSectionId->setReadOnly(true);
    cmdAdd->setEnabled(false);
    // The number is taken: what is typed next is the new section's name.
    cboSectName->setFocus();
}

void frmShopSection::save()
{
    // The user's number goes along with the save. On failure the number is unlocked only if it was
    // itself refused and a name was typed; otherwise the window stays as it is.
    if (ShopSections::save(db(), txtSectionId->text(), cboSectName->currentText(), session().user.id)) {
        cancel();
    } else if (ShopSections::idRefusal(txtSectionId->text()) && !cboSectName->currentText().isEmpty()) {
        // The number refused, selected for typing again.
        txtSectionId->setReadOnly(false);
        cmdAdd->setEnabled(true);
        ui::focusSelected(txtSectionId);
    }
}

void frmShopSection::cancel()
{
    // Undoes the lock set by the lookups and add(). As in the department window, the name is
    // emptied before the focus moves, so leaving that box does not look the old section up again.
    cmdAdd->setEnabled(true);
    txtSectionId->setReadOnly(false);
    txtSectionId->clear();
    cboSectName->clear();
    cboSectName->setEditText(QString());
    txtSectionId->setFocus();
}

}  // namespace qm::catalogue
