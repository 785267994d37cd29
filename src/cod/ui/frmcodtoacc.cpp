#include "cod/ui/frmcodtoacc.h"

#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "cod/codconversion.h"

#include <QFont>
#include <QFrame>
#include <QLineEdit>
#include <QShowEvent>

namespace qm::pos {

frmCOD_TO_Acc::frmCOD_TO_Acc(QWidget* parent)
    : FormWindow(QStringLiteral("frmCOD_TO_Acc"), QStringLiteral("Convert C.O.D to Account"), parent)
{
    setFixedSize(420, 290);
    fmeConCOD = new QFrame(this);
    fmeConCOD->setObjectName(QStringLiteral("fmeConCOD"));
    fmeConCOD->setGeometry(0, 0, 420, 290);
    struct Box {
        QLineEdit** edit;
        const char* name;
        const char* caption;
    };
    const Box boxes[] = {{&txtTransNo, "txtTransNo", "Trans No "}, {&txtAccountNo, "txtAccountNo", "Account No "},
                         {&txtSurname, "txtSurname", "Surname "},   {&txtFirstName, "txtFirstName", "First Name "},
                         {&txtTitle, "txtTitle", "Title "},         {&txtStreet, "txtStreet", "Street "},
                         {&txtArea, "txtArea", "Area "},            {&txtCity, "txtCity", "City "}};
    int y = 10;
    for (const Box& b : boxes) {
        *b.edit = ui::namedEdit(fmeConCOD, QString::fromLatin1(b.name));
        ui::labelled(fmeConCOD, QString::fromLatin1(b.caption), QStringLiteral("lbl") + QString::fromLatin1(b.name).mid(3), *b.edit, 8, y, 90,
                     212);
        y += 28;
    }
    txtAccountNo->setMaxLength(8);
    for (QLineEdit* e : {txtTransNo, txtAccountNo}) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    for (QLineEdit* e : {txtTransNo, txtSurname, txtFirstName, txtTitle, txtStreet, txtArea, txtCity}) ui::lockBox(e);

    m_commands = std::make_unique<ui::CommandRow>(
        this, fmeConCOD,
        std::initializer_list<ui::Command>{
            {QStringLiteral("&Process (F2)"), QStringLiteral("cmdProcess"), [this] { Process(); }, Qt::Key_F2},
            ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { unload(); }, Qt::Key_F7}),
        });
    m_commands->placeColumn(322, 10, 92, 27, 8);

    // An account number that finds no account empties the conversion as
    // the operator moves on; Process refuses it as typed ("Invalid Account
    // Number").
    ui::onLeaving(txtAccountNo, [this] {
        if (LookUpAccount()) return ui::Leave::Taken;
        return ui::commandJudges([this] { ClearConversion(); });
    });
    ui::onLeaving(txtTransNo, [this] { return CheckTransaction(); });
    ui::tabOrder({txtAccountNo, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmCOD_TO_Acc::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    if (e->spontaneous()) return;
    ClearConversion();
    if (m_opening.transNo) txtTransNo->setText(QString::number(*m_opening.transNo));
    txtAccountNo->setFocus();
}

bool frmCOD_TO_Acc::LookUpAccount()
{
    if (txtAccountNo->text().isEmpty()) return true;
    const auto a = findConversionAccount(db(), txtAccountNo->text());
    if (!a) return false;
    txtAccountNo->setText(a->accountNo);
    txtFirstName->setText(a->firstName);
    txtSurname->setText(a->surname);
    txtTitle->setText(a->title);
    txtStreet->setText(a->street);
    txtArea->setText(a->area);
    txtCity->setText(a->city);
    return true;
}

ui::Leave frmCOD_TO_Acc::CheckTransaction()
{
    const auto r = checkConversionTransNo(db(), txtTransNo->text());
    if (!r) return ui::Leave::Taken;
    msgBox(r->text, r->title, r->icon);
    txtTransNo->clear();
    return ui::refusedMovingOn();
}

void frmCOD_TO_Acc::Process()
{
    ConversionForm f;
    f.transNo = txtTransNo->text();
    f.accountNo = txtAccountNo->text();
    f.surname = txtSurname->text();
    const auto outcome = ProcessCodConversion(db(), f, [] { return askAuthoriser().authorised; });
    if (const auto* r = std::get_if<ConversionRefusal>(&outcome)) {
        if (!r->text.isEmpty()) msgBox(r->text, r->title, r->icon);
        if (r->clear) ClearConversion();
        return;
    }
    ClearConversion();
}

void frmCOD_TO_Acc::ClearConversion()
{
    for (QLineEdit* e : {txtTransNo, txtAccountNo, txtSurname, txtFirstName, txtTitle, txtStreet, txtArea, txtCity}) e->clear();
}

}  // namespace qm::pos
