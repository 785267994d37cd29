/*
 * Takes a user name and password at the till and hands them to PosLogin, whose outcome decides
 * whether the window stays, moves the focus or closes with a result. PosLogin is told when the
 * window is built, when OK is given and when the login is cancelled. Cancel, the dialog's cancel
 * key and closing the window come together in reject(), which sets no result.
 */
#include "security/ui/frmposlogin.h"

#include "core/ui/kit.h"
#include "security/access.h"
#include "security/ui/banner.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmPOSLogin::frmPOSLogin(QWidget* parent) : FormWindow(kPosLoginWindow.name(), QStringLiteral("POS Login"), parent)
{
    // Only a title is asked for, so the title bar has no close button; Alt+F4 still arrives
    // through closeEvent().
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(354, 233);
    setWindowModality(Qt::ApplicationModal);
    makeBanner(this, 353, 132);
    const ui::CredentialsPair sign = ui::CredentialsPair::make(this);
    sign.place(136, 72, 216, 131, 136, 24, 23);
    m_user = sign.userName;
    m_password = sign.password;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(8, 191, 336, 2);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setGeometry(192, 200, 76, 26);
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setGeometry(272, 200, 76, 26);
    setTabOrder(m_user, m_password);
    ui::onCommand(okButton, [this] { ok(); });
    ui::onCommand(cancelButton, [this] { reject(); }, ui::Gate::Abandons);
    setDialogKeys(okButton, [this] { reject(); });
    // The main window, and with it the sale screen in its work area, is
    // disabled while the login is up.
    PosLogin::onLoad();
}

void frmPOSLogin::ok()
{
    switch (PosLogin::onOk(m_user->text(), m_password->text())) {
    case PosLoginOutcome::FocusPassword: m_password->setFocus(); break;
    case PosLoginOutcome::FocusUserName: m_user->setFocus(); break;
    case PosLoginOutcome::Stay: break;
    case PosLoginOutcome::WrongPassword:
        // Only the password is emptied; the user name stays, so another try needs just the
        // password.
        m_password->clear();
        m_password->setFocus();
        break;
    case PosLoginOutcome::Changed:
        // The session is read after onOk() has reported the change, so the number is the new
        // operator's session, and the result is set before the window unloads.
        setResult(OperatorChange{session().number});
        unload();
        break;
    }
}

void frmPOSLogin::reject()
{
    PosLogin::onCancel();
    unload();
}

void frmPOSLogin::closeEvent(QCloseEvent* e)
{
    e->accept();
    reject();
}

}  // namespace qm::security
