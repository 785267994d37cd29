/*
 * Lets the operator look up, add, change and delete debtor classes. A class comes into the boxes
 * by its number, by its name, or as a new number from add(), and each of these ends in
 * enterInHand(), which locks the number and turns Add off. save() and remove() work on the number
 * in the box. cancel() releases the lock and is also how a successful save and a confirmed delete
 * finish.
 */
#include "debtors/ui/frmaccountclasses.h"

#include "core/ui/kit.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "debtors/debtorclasses.h"
#include "debtors/debtoraccounts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::debtors {

frmAccountClasses::frmAccountClasses(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccountClasses"), QStringLiteral("Account Class"), parent)
{
    setFixedSize(440, 180);
    m_classId = ui::namedEdit(this, QStringLiteral("txtClassID"));
    // The list of names is read afresh each time it drops down.
    auto* combo = new ui::PopupComboBox(this);
    combo->setObjectName(QStringLiteral("cboClassName"));
    // The popup signal comes before the list is shown, so the names read then are the ones the
    // operator sees.
    on(combo, &ui::PopupComboBox::aboutToShowPopup, [this] { fillNameList(); });
    m_className = combo;
    ui::limitToColumns(QStringLiteral("DEBTOR_CLASSES"), {{combo->lineEdit(), "CLASSNAME"}});
    m_period = new QLineEdit(this);
    m_period->setObjectName(QStringLiteral("txtAccPeriodDays"));
    m_discount = new QLineEdit(this);
    m_discount->setObjectName(QStringLiteral("txtDiscount"));
    m_interest = new QLineEdit(this);
    m_interest->setObjectName(QStringLiteral("txtInterest"));
    int row = 0;
    for (const auto& [caption, control] : {std::pair<const char*, QWidget*>{"Class ID ", m_classId}, {"Class Name ", m_className},
                                           {"Acc Period ", m_period}, {"Discount % ", m_discount}, {"Interest % ", m_interest}}) {
        // The label's name is the control's name with its three-letter prefix replaced:
        // "txtClassID" gives "lblClassID" and "cboClassName" gives "lblClassName". The rows stand
        // at 8, 34, 60, 86 and 112, above the buttons at 144.
        ui::labelled(this, QString::fromLatin1(caption), QStringLiteral("lbl") + control->objectName().mid(3), control, 8,
                     8 + row++ * 26, 90, 240);
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Add"), QStringLiteral("cmdAdd"), [this] { add(); }},
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), [this] { remove(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 144, 80, 28, 6);
    m_add = m_commands->button(QStringLiteral("cmdAdd"));
    ui::onFocusOut(m_classId, [this] { lookUpByNumber(); });
    // An empty name is not looked up, so passing through the box without typing changes nothing.
    ui::onFocusOut(m_className, [this] {
        if (!m_className->currentText().isEmpty()) lookUpByName();
    });
    // A scan in a percentage box is none, nor in the class's number or its
    // period.
    ui::limitFigures({m_discount, m_interest}, Figure::Percent, QStringLiteral("Classes Error"));
    ui::limitFigure(m_classId, Figure::DocumentNo, QStringLiteral("Classes Error"));
    ui::limitFigure(m_period, Figure::Days, QStringLiteral("Classes Error"));
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_classId, m_className, m_period, m_discount, m_interest, b[0], b[1], b[2], b[3], b[4]});
    installHelpKey(this, QStringLiteral("Inventory"));
}

// Keeps the entry tied to one number: the operator can neither retype it nor take another with Add
// until cancel() undoes both.
void frmAccountClasses::enterInHand()
{
    m_classId->setReadOnly(true);
    m_add->setEnabled(false);
}

// A number that finds no class leaves the boxes as they are and the number still open to change.
void frmAccountClasses::lookUpByNumber()
{
    const auto c = findClassByCode(db(), m_classId->text());
    if (!c) return;
    m_className->setCurrentText(c->name);
    m_period->setText(c->periodDays);
    m_discount->setText(c->discount);
    m_interest->setText(c->interest);
    enterInHand();
}

// A name that finds no class returns early, so the number in the box stays; this is what allows a
// new class to be named after add(), or an existing one to be renamed. A name that is found brings
// in that class's own number and terms. Read-only stops typing only, so setText() still works on a
// locked number.
void frmAccountClasses::lookUpByName()
{
    const auto c = findClassByName(db(), m_className->currentText());
    if (!c) return;
    m_classId->setText(QString::number(c->code));
    m_period->setText(c->periodDays);
    m_period->selectAll();
    m_discount->setText(c->discount);
    m_interest->setText(c->interest);
    enterInHand();
}

void frmAccountClasses::fillNameList()
{
    m_className->clear();
    m_className->addItems(classNames(db()));
    // Adding items to an empty combo box makes Qt select the first one; without this reset the
    // first class would appear as if it had been chosen.
    m_className->setCurrentIndex(-1);
    m_className->setCurrentText(QString());
}

// Fills in only the number, leaving the name and terms to the operator. With no number to be had,
// nothing changes and Add stays enabled.
void frmAccountClasses::add()
{
    const auto n = takeNextClassNo(db());
    if (!n) return;
    m_classId->setText(QString::number(*n));
    enterInHand();
}

void frmAccountClasses::save()
{
    if (m_className->currentText().isEmpty()) {
        msgBox(QStringLiteral("Enter Account Class Name"), QStringLiteral("Classes Error"), MsgIcon::Warning);
        return;
    }
    QString discount = m_discount->text(), interest = m_interest->text();
    // A box the class cannot take is refused as typed, before the terms'
    // own rules (a discount above 30 taken as 30) work on them.
    if (const auto refused = classEntryRefusal(m_classId->text(), m_period->text(), discount, interest)) {
        msgBox(refused->text, QStringLiteral("Classes Error"), MsgIcon::Warning);
        // The refusal's field is used as an index, so this order has to match the order of the
        // field values in the refusal type.
        QLineEdit* const boxes[] = {m_classId, m_period, m_discount, m_interest};
        ui::focusSelected(boxes[int(refused->field)]);
        return;
    }
    // Both texts are changed in place and then written back to their boxes, so the operator sees
    // the same terms that saveClass() receives.
    normaliseClassTerms(discount, interest);
    m_discount->setText(discount);
    m_interest->setText(interest);
    // When saveClass() returns false the entry stays in the boxes and the number stays locked.
    if (saveClass(db(), m_classId->text(), m_className->currentText(), m_period->text(), discount, interest, session().user.id)) cancel();
}

// An empty number returns silently. After a Yes the window is reset whether or not the class was
// found.
void frmAccountClasses::remove()
{
    if (m_classId->text().isEmpty()) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this account class"), QStringLiteral("Classes"),
                  MsgIcon::Question, true))
        return;
    if (!deleteClass(db(), m_classId->text()))
        msgBox(QStringLiteral("Account Class Not Found"), QStringLiteral("Classes"), MsgIcon::Information);
    cancel();
}

void frmAccountClasses::cancel()
{
    m_add->setEnabled(true);
    m_classId->setReadOnly(false);
    m_classId->clear();
    m_period->clear();
    // This drops the list's items as well as the text; fillNameList() brings the names back when
    // the list is next opened.
    m_className->clear();
    m_className->setCurrentText(QString());
    m_classId->setFocus();
}

}  // namespace qm::debtors
