/*
 * Lets an operator look up a user by name and set that user's fiscal operator number and password
 * on the printer. The boxes are copied into a FiscalUserForm, FiscalUsers works on the copy, and
 * the copy is shown again only for the outcomes that should change the screen. Leaving the
 * user-name box runs the look-up, which gives m_users the user id and old password that a later
 * save relies on, so the same m_users object must serve both steps.
 */
#include "fiscal/ui/frmuserfiscal.h"

#include "core/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::fiscal {

frmUserFiscal::frmUserFiscal(QWidget* parent) : FormWindow(QStringLiteral("frmUserFiscal"), QStringLiteral("Fiscal User Setup"), parent)
{
    setFixedSize(400, 190);
    // Builds one caption and its edit box at height y; in the calls below the last number is that
    // position and the one before it the length limit.
    const auto row = [this](const QString& caption, const QString& labelName, const QString& name, int maxLength, int y) {
        label(caption, labelName)->setGeometry(8, y, 110, 21);
        QLineEdit* e = ui::namedEdit(this, name, maxLength);
        e->setGeometry(124, y, 200, 21);
        return e;
    };
    txtUserName = row(QStringLiteral(" User Name "), QStringLiteral("lblUserName"), QStringLiteral("txtUserName"), 9, 10);
    txtFullName = row(QStringLiteral(" Full Name "), QStringLiteral("lblFullName"), QStringLiteral("txtFullName"), 30, 40);
    txtFiscalUserID = row(QStringLiteral("Fiscal User ID"), QStringLiteral("lblFiscalUserID"), QStringLiteral("txtFiscalUserID"), 6, 70);
    txtFiscalPassword = row(QStringLiteral("Fiscal Pwd "), QStringLiteral("lblFiscalPassword"), QStringLiteral("txtFiscalPassword"), 8, 100);
    // The password typed is not echoed; a stored one is never put back.
    txtFiscalPassword->setEchoMode(QLineEdit::Password);
    txtUserID = ui::namedEdit(this, QStringLiteral("txtUserID"));
    txtUserID->setText(QStringLiteral("0"));
    txtUserID->hide();

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("New Pass"), QStringLiteral("cmdNewPWD"), [this] { save(FiscalUsers::Action::ChangePassword); }},
                  {QStringLiteral("Save"), QStringLiteral("cmdSave"), [this] { save(FiscalUsers::Action::CreateOperator); }},
                  ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
                  ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { unload(); }}),
              });
    m_commands->place(8, 140, 90, 27, 6);
    ui::onLeaving(txtUserName, [this] { return lookUp(); });
    const auto& b = m_commands->buttons();
    // The indexes follow the order of the command list above: 0 New Pass, 1 Save, 2 Cancel, 3
    // Close. Reordering that list changes the tab order too.
    ui::tabOrder({txtUserName, txtFullName, txtFiscalUserID, txtFiscalPassword, b[0], b[1], b[2], b[3]});
}

frmUserFiscal::~frmUserFiscal() = default;

FiscalUserForm frmUserFiscal::form() const
{
    return {txtUserName->text(), txtFullName->text(), txtFiscalUserID->text(), txtFiscalPassword->text()};
}

void frmUserFiscal::showForm(const FiscalUserForm& f)
{
    txtUserName->setText(f.userName);
    txtFullName->setText(f.fullName);
    txtFiscalUserID->setText(f.fiscalUserId);
    txtFiscalPassword->setText(f.fiscalPassword);
}

ui::Leave frmUserFiscal::lookUp()
{
    FiscalUserForm f = form();
    // A look-up that failed (its error box shown) stops any command.
    const FiscalUsers::LookUp found = m_users.lookUp(f);
    if (found == FiscalUsers::LookUp::Failed) return ui::refusedMovingOn();
    // Read before showForm(), which may overwrite the box; the typed text decides below whether an
    // unknown name gets the warning.
    const QString typed = txtUserName->text();
    showForm(f);
    txtUserID->setText(QString::number(m_users.userId()));
    txtFullName->selectAll();
    // An empty name that finds nobody passes without a warning, so the operator can leave an
    // untouched box.
    if (found == FiscalUsers::LookUp::Found || typed.isEmpty()) return ui::Leave::Taken;
    // No user of that name: emptied as the operator moves on; a command
    // given from the box stops on it, as typed.
    return ui::putBack(txtUserName, {}, [] { msgBox(QStringLiteral("User not found"), QStringLiteral("Fiscal User Error"), MsgIcon::Warning); });
}

void frmUserFiscal::save(FiscalUsers::Action action)
{
    FiscalUserForm f = form();
    const FiscalUsers::Save r = m_users.save(f, action);
    // After Refused, PrinterRefused or Failed the boxes keep what was typed, so it can be
    // corrected and sent again.
    if (r == FiscalUsers::Save::Stored || r == FiscalUsers::Save::NotStored) {
        showForm(f);
        txtUserName->setFocus();
    }
}

void frmUserFiscal::cancel()
{
    FiscalUserForm f;
    FiscalUsers::clear(f);
    showForm(f);
    txtUserName->setFocus();
}

}  // namespace qm::fiscal
