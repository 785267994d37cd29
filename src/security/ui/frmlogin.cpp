/*
 * Signs an operator in and hands over to the main window. The constructor tries to have the
 * database open, opened() then offers to make the first administrator, and ok() gives the typed
 * name and password to Login::run(). Login reaches the other windows through the callbacks from
 * hooks(), and the outcome it returns decides whether this window waits for another try, unloads,
 * or starts the session and shows the main window. Cancel, Esc and the close box also close the
 * database connection, which the next login window opens again.
 */
#include "security/ui/frmlogin.h"

#include "core/ui/kit.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/startup.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "security/access.h"
#include "security/firstadmin.h"
#include "security/ui/banner.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace qm::security {

namespace {
const QString kLoginWindow = QStringLiteral("frmLogin");
}

frmLogin::frmLogin(QWidget* parent) : FormWindow(kLoginWindow, QStringLiteral("Quillomart Login"), parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(354, 233);
    ui::openCentredOnScreen(this);
    QFont bold(QStringLiteral("MS Sans Serif"), 8);
    bold.setBold(true);

    makeBanner(this, 353, 132);
    const ui::CredentialsPair sign = ui::CredentialsPair::make(this);
    sign.place(136, 72, 216, 131, 136, 24, 23);
    m_user = sign.userName;
    m_password = sign.password;
    m_user->setFont(bold);
    m_password->setFont(bold);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, 191, 336, 2);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setFont(bold);
    ok->setGeometry(192, 200, 76, 26);
    ok->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setFont(bold);
    cancelButton->setGeometry(272, 200, 76, 26);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancelButton);
    // The local button named ok hides the method of that name, so this-> is needed to reach it.
    ui::onCommand(ok, [this] { this->ok(); });
    ui::onCommand(cancelButton, [this] { cancel(); }, ui::Gate::Abandons);
    // Enter anywhere signs in; Esc cancels.
    setDialogKeys(ok, [this] { cancel(); });

    // The connection is opened again after a log off closed it.
    const auto& conn = g().DbConnection;
    if (!conn || !conn->isOpen()) Startup::ConnectDatabase();
}

LoginHooks frmLogin::hooks()
{
    // Callbacks that capture this may only be called while the window exists, so a fresh set is
    // built for each call into Login and not kept here.
    LoginHooks hooks;
    hooks.openChangePassword = [](const QString& userName, bool modal) {
        showWindow(kChangePassword, ChangePasswordOpening{userName}, modal ? WindowMode::Modal : WindowMode::Modeless);
    };
    hooks.accepted = [this] {
        hide();
        if (QWidget* progress = WindowRegistry::instance().window(QStringLiteral("frmProgress"))) {
            progress->show();
            progress->hide();
        }
    };
    hooks.openUpgrade = [this] {
        hide();
        WindowRegistry::instance().show(QStringLiteral("frmConvertVersion4"), WindowMode::Modal);
    };
    hooks.openFirstAdministrator = [this] { askFirstAdministrator(); };
    return hooks;
}

void frmLogin::askFirstAdministrator()
{
    // openModal() returns only after the other window has closed, and this one can be destroyed in
    // the meantime. The guarded pointer is then null, and the method leaves before touching a
    // member.
    const QPointer<frmLogin> self(this);
    const auto created = WindowRegistry::instance().openModal(kFirstAdministrator);
    if (!self) return;
    if (created) {
        m_user->setText(created->userName);
        m_password->clear();
        m_password->setFocus();
    } else {
        m_user->setFocus();
    }
}

void frmLogin::opened()
{
    // After the window shows: the modal window waits for no one's typing.
    QTimer::singleShot(0, this, [this] {
        const auto& conn = g().DbConnection;
        // The connection is tested again because the attempt in the constructor may have left it
        // closed. With this as the timer's context, the call is dropped if the window is destroyed
        // first.
        if (conn && conn->isOpen()) Login::offerFirstAdministrator(hooks());
    });
}

void frmLogin::ok()
{
    auto& reg = WindowRegistry::instance();
    switch (Login::run(m_user->text(), m_password->text(), hooks())) {
    case LoginOutcome::FocusPassword: m_password->setFocus(); break;
    case LoginOutcome::FocusUserName: m_user->setFocus(); break;
    case LoginOutcome::Refused:
        m_password->clear();
        m_password->setFocus();
        break;
    case LoginOutcome::UpgradePending:
    case LoginOutcome::Expired: reg.unload(kLoginWindow); break;
    case LoginOutcome::LoggedIn:
        // hide() sends no close event, so cancel() does not run and the connection stays open for
        // the session. The window is unloaded last, after the main window has been shown and given
        // its caption.
        hide();
        // The session first: the main window loads in it and logs its user.
        Login::startSession();
        reg.show(QStringLiteral("frmMenu"));
        if (MainWindowControls* w = mainWindow()) w->setCaption(Login::mainCaption());
        reg.unload(kLoginWindow);
        break;
    case LoginOutcome::FirstAdministrator:
    case LoginOutcome::NoUsers:
    case LoginOutcome::Failed: break;
    }
}

void frmLogin::closeEvent(QCloseEvent* e)
{
    e->accept();
    cancel();
}

void frmLogin::cancel()
{
    ui::runGuarded([] {
        // The connection can be null here if none was ever made, and then there is nothing to
        // close.
        if (g().DbConnection) g().DbConnection->close();
    });
    WindowRegistry::instance().unload(kLoginWindow);
}

}  // namespace qm::security
