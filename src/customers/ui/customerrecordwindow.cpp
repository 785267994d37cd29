/*
 * Keeps the entry boxes of a record window under their names, so that later clearing, selecting
 * and focusing needs only a name. A derived window adds its boxes and its command row while it is
 * built, and the row calls back into the save, search and cancel functions it was given. A search
 * writes the hidden number and the boxes together; the derived window's save reads both back, so
 * they have to describe the same record.
 */
#include "customers/ui/customerrecordwindow.h"

#include "core/messages.h"
#include "customers/ui/frmcustomersearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::pos {

CustomerRecordWindow::CustomerRecordWindow(const QString& name, const QString& caption, const QString& idBoxName, QWidget* parent)
    : FormWindow(name, caption, parent)
{
    // Made without addBox, so box() and clearBoxes() never reach it; whoever changes the record in
    // hand sets it through idBox().
    m_id = ui::namedEdit(this, idBoxName);
    m_id->setVisible(false);
    m_id->setFocusPolicy(Qt::NoFocus);
    // One switch covers F7 and Esc together, so it is turned off and Esc is bound by itself.
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_Escape, [this] { close(); }, ui::Gate::Abandons);
}

QLineEdit* CustomerRecordWindow::addBox(const QString& caption, const QString& name, int maxLength, int x, int y, int labelWidth,
                                        int width)
{
    QLineEdit* e = ui::namedEdit(this, name, maxLength);
    // The label takes the box's name with its three-letter prefix exchanged: txtSurname gives
    // lblSurname.
    ui::labelled(this, caption, QStringLiteral("lbl") + name.mid(3), e, x, y, labelWidth, width);
    m_boxes.insert(name, e);
    return e;
}

void CustomerRecordWindow::addCommands(int x, int y, std::function<void()> save, std::function<void()> search,
                                       std::function<void()> cancel)
{
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), std::move(save), Qt::Key_F2},
                  {QStringLiteral("Searc&h (F5)"), QStringLiteral("cmdSearch"), std::move(search), Qt::Key_F5},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), std::move(cancel), Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(x, y, 100, 30, 6);
}

void CustomerRecordWindow::clearBoxes(const QStringList& names)
{
    // A name without a box answers null and is passed over.
    for (const QString& n : names)
        if (QLineEdit* e = box(n)) e->clear();
}

void CustomerRecordWindow::selectBoxes(const QStringList& names)
{
    for (const QString& n : names)
        if (QLineEdit* e = box(n)) e->selectAll();
}

void CustomerRecordWindow::focusBox(const QString& name)
{
    if (QLineEdit* e = box(name)) e->setFocus();
}

void CustomerRecordWindow::focusBox(std::optional<PersonField> field)
{
    if (!field) return;
    const char* name = "";
    switch (*field) {
    case PersonField::Surname: name = "txtSurname"; break;
    case PersonField::FirstName: name = "txtFirstName"; break;
    case PersonField::Street: name = "txtStreet"; break;
    case PersonField::Area: name = "txtArea"; break;
    case PersonField::City: name = "txtCity"; break;
    case PersonField::CellPhone: name = "txtCellPhone"; break;
    case PersonField::Email: name = "txtEmail"; break;
    case PersonField::Barcode: name = "txtBarcode"; break;
    case PersonField::VatRegNo: name = "txtVatRegNo"; break;
    case PersonField::TinNo: name = "txtTinNo"; break;
    }
    // A field this window has no box for, such as the barcode in the lay-by window, leaves the
    // focus where it is.
    focusBox(QString::fromLatin1(name));
}

std::optional<PickedPerson> CustomerRecordWindow::searchInto(PickListKind kind, const QString& errorTitle, const QStringList& boxes)
{
    // The first name must be the surname box of this window: its text is read without a null
    // check.
    const QString surname = box(boxes.first())->text();
    if (surname.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Enter surname"), errorTitle, MsgIcon::Warning);
        focusBox(boxes.first());
        return std::nullopt;
    }
    const std::optional<PickedPerson> picked = searchPickList(kind, surname);
    if (!picked) {
        // Otherwise the number of an earlier record would stay behind the emptied boxes and the
        // next save would aim at it.
        m_id->clear();
        clearBoxes(boxes);
        return std::nullopt;
    }
    m_id->setText(QString::number(picked->id));
    const PickedPerson& p = *picked;
    const QStringList values{p.surname, p.firstName, p.street, p.area, p.city, p.cellPhoneNo, p.email, p.loyaltyBarcode};
    // Filled by position up to the shorter list: the seven lay-by boxes stop at the e-mail, eight
    // customer boxes take the barcode too.
    for (int i = 0; i < boxes.size() && i < values.size(); ++i) box(boxes[i])->setText(values[i]);
    selectBoxes(boxes);
    return picked;
}

}  // namespace qm::pos
