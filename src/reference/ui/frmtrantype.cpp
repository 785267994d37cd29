/*
 * Edits one transaction type at a time, with the number as the key. A number is either typed, and
 * looked up when its box loses the focus, or drawn by add(); both paths end in bind(), which locks
 * it while the other boxes are edited. The category lives in two places, as text in the combo and
 * as m_categoryId, and it is the id that save() writes. A successful save and a confirmed delete
 * both finish in cancel(), which empties the boxes and opens the number again for the next type.
 */
#include "reference/ui/frmtrantype.h"

#include "core/ui/kit.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/session.h"
#include "core/messages.h"
#include "reference/trantypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reference {

namespace {
const QString kError = QStringLiteral("Transaction Type Error");
}

frmTranType::frmTranType(QWidget* parent) : FormWindow(QStringLiteral("frmTranType"), QStringLiteral("Transaction Type"), parent)
{
    setFixedSize(380, 250);
    label(QStringLiteral("Trans Type No"), QStringLiteral("lblTransNo"))->setGeometry(8, 10, 120, 21);
    m_no = ui::namedEdit(this, QStringLiteral("txtTransNo"));
    m_no->setGeometry(132, 10, 80, 21);
    m_add = ui::namedButton(this, QStringLiteral(" &Add"), QStringLiteral("cmdAdd"), false);
    m_add->setGeometry(220, 8, 70, 25);
    label(QStringLiteral("Description"), QStringLiteral("lblTranDesc"))->setGeometry(8, 40, 120, 21);
    m_desc = ui::namedEdit(this, QStringLiteral("txtTranDesc"), 25);
    m_desc->setGeometry(132, 40, 236, 21);
    label(QStringLiteral("Module Where Used"), QStringLiteral("lblModule"))->setGeometry(8, 70, 120, 21);
    m_module = new QComboBox(this);
    m_module->setObjectName(QStringLiteral("cboModule"));
    m_module->setEditable(true);
    m_module->setGeometry(132, 70, 236, 23);
    label(QStringLiteral("Tender Type"), QStringLiteral("lblTenderType"))->setGeometry(8, 100, 120, 21);
    m_tender = ui::namedEdit(this, QStringLiteral("txtTenderType"));
    m_tender->setGeometry(132, 100, 236, 21);
    ui::limitToColumns(QStringLiteral("TRANTYPE"), {{m_desc, "DESCRIPTION"}, {m_module->lineEdit(), "MODULE"}, {m_tender, "TENDERTYPE"}});
    label(QStringLiteral("Trans Category"), QStringLiteral("lblTransCategory"))->setGeometry(8, 130, 120, 21);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cboTransCategory"));
    m_category->setEditable(true);
    m_category->setGeometry(132, 130, 236, 23);
    m_tenderValue = new QCheckBox(QStringLiteral("Tender &Values"), this);
    m_tenderValue->setObjectName(QStringLiteral("cheTenderAmt"));
    m_tenderValue->setGeometry(132, 160, 236, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), [this] { remove(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 210, 88, 27, 4);
    ui::onCommand(m_add, [this] { add(); });
    ui::limitFigure(m_no, Figure::TypeNo, kError, QStringLiteral("Trans Type No"));
    ui::onFocusOut(m_no, [this] { lookUp(); });
    // Typing in the category box changes only its text. The id follows when the box is left, so
    // this hook keeps the two in step before save() reads the id.
    ui::onLeaving(m_category, [this] { return resolveCategory(); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_no, m_add, m_desc, m_module, m_tender, m_category, m_tenderValue, b[0], b[1], b[2], b[3]});
    ui::runGuarded([this] { fillLists(); });
}

// Runs once, from the constructor. The modules go in before the database is read, so a failed
// category query still leaves that list filled.
void frmTranType::fillLists()
{
    m_module->addItems(TranTypes::modules());
    m_module->setCurrentIndex(0);
    m_category->addItems(TranTypes::categoryNames(db()));
    // This shows a name but sets no id: m_categoryId stays 0, which save() refuses, until the
    // category box is left or a type is looked up.
    if (m_category->count() > 0) m_category->setCurrentIndex(0);
}

// Fixes the number for the rest of the edit. The read-only state doubles as the flag lookUp()
// tests, so the two must change together.
void frmTranType::bind()
{
    m_no->setReadOnly(true);
    m_add->setEnabled(false);
}

void frmTranType::lookUp()
{
    // Once bound, a later loss of focus must not read the record again, or it would overwrite what
    // the operator has edited since.
    if (m_no->isReadOnly()) return;
    // An empty box is not bound, which leaves Add available for drawing a number.
    if (m_no->text().isEmpty()) return;
    // A number with no record leaves the other boxes as they are and is still bound below, so a
    // new type can be entered under a typed number.
    if (const auto r = TranTypes::find(db(), m_no->text())) {
        m_no->setText(QString::number(r->tranType));
        m_desc->setText(r->description);
        m_module->setEditText(r->module);
        m_tender->setText(r->tenderType);
        m_category->setEditText(r->categoryName);
        // Set straight from the record, because putting text into the combo does not run
        // resolveCategory().
        m_categoryId = r->categoryId;
        m_tenderValue->setChecked(r->tenderValue);
    }
    bind();
}

// When no number is given, nothing is bound and the box stays open for typing.
void frmTranType::add()
{
    if (const auto n = TranTypes::takeNextNumber(db())) {
        m_no->setText(QString::number(*n));
        bind();
    }
}

// Turns the category text into its id as the box is left. An unknown name is reported and the
// focus is refused.
ui::Leave frmTranType::resolveCategory()
{
    if (const auto id = TranTypes::categoryId(db(), m_category->currentText())) {
        m_categoryId = *id;
        return ui::Leave::Taken;
    }
    // Cleared before the message so that an earlier id cannot outlive its name: with category 3
    // loaded and an unknown name typed over it, save() finds 0 and asks for a category instead of
    // writing 3.
    m_categoryId = 0;
    msgBox(QStringLiteral("Invalid Category Name"), kError, MsgIcon::Warning);
    return ui::refusedMovingOn();
}

// Checks stop at the first problem, so the operator sees one message at a time. The boxes keep
// their contents unless the record is stored.
void frmTranType::save()
{
    QString problem;
    if (m_desc->text().isEmpty()) problem = QStringLiteral("Enter Transaction Type Description");
    else if (m_module->currentText().isEmpty()) problem = QStringLiteral("Select module where used");
    else if (m_tender->text().isEmpty()) problem = QStringLiteral("Enter Tender Type");
    else if (m_categoryId == 0) problem = QStringLiteral("Select Transaction Category");
    if (!problem.isEmpty()) {
        msgBox(problem, kError, MsgIcon::Warning);
        return;
    }
    // A number no type can carry (a letter typed, a scan) is refused,
    // the box open and the number selected for typing again.
    if (const auto refused = TranTypes::numberRefusal(m_no->text())) {
        msgBox(*refused, kError, MsgIcon::Warning);
        // bind() has locked the box by now even if the lookup found nothing, so it must be
        // unlocked before it can be corrected. Leaving it again runs lookUp() afresh, which loads
        // the record if the new number has one.
        m_no->setReadOnly(false);
        m_add->setEnabled(true);
        ui::focusSelected(m_no);
        return;
    }
    TranTypeRecord r;
    r.description = m_desc->text();
    r.module = m_module->currentText();
    r.tenderType = m_tender->text();
    r.categoryId = m_categoryId;
    r.tenderValue = m_tenderValue->isChecked();
    // A save that returns false skips cancel(), so the entries remain for another try.
    if (TranTypes::save(db(), m_no->text(), r, session().user.id)) cancel();
}

// Does nothing without a number, and answering No keeps the boxes. After Yes they are emptied
// whether or not the type was found.
void frmTranType::remove()
{
    if (m_no->text().isEmpty()) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this Transaction Type"), QStringLiteral("Transaction Type")))
        return;
    if (!TranTypes::remove(db(), m_no->text()))
        msgBox(QStringLiteral("Transaction Type Not Found"), QStringLiteral("Transaction Type"), MsgIcon::Information);
    cancel();
}

// Returns the window to the state where a number can be typed or drawn. Both combos end up blank,
// not on the first entry as at opening, so a module has to be chosen again before save() accepts a
// new type.
void frmTranType::cancel()
{
    m_desc->clear();
    m_module->setEditText(QString());
    m_category->setEditText(QString());
    m_tender->clear();
    m_no->clear();
    m_categoryId = 0;
    m_no->setReadOnly(false);
    m_add->setEnabled(true);
    m_tenderValue->setChecked(false);
    m_no->setFocus();
}

}  // namespace qm::reference
