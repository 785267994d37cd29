/*
 * Lets a user replace his password in a dialog that shows his name and takes the old password once
 * and the new one twice. The name comes from ChangePassword::onLoad() during construction, and
 * takeInput() can put another in its place afterwards. The event filter checks the new password
 * and its confirmation as the focus leaves them; ok() then hands all four texts to
 * ChangePassword::onOk() and clears, closes or keeps the window by the outcome.
 */
#include "security/ui/frmchangepassword.h"

#include "core/ui/kit.h"
#include "core/ui/keys.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/banner.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::security {

namespace {
const QString kChangePasswordWindow = QStringLiteral("frmChangePassword");
}

frmChangePassword::frmChangePassword(QWidget* parent)
    : FormWindow(kChangePasswordWindow, QStringLiteral("Change Password"), parent)
{
    // A window of its own beside the main window; Enter moves on as Tab,
    // F7 and Esc close it (the window's keys).
    setWindowFlags(Qt::Dialog);
    setOwnFrame(true);
    auto* form = new QFormLayout;
    auto row = [&](const QString& label, const char* labelName, const char* boxName) {
        auto* l = new QLabel(label, this);
        l->setObjectName(QLatin1String(labelName));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(boxName));
        form->addRow(l, e);
        return e;
    };
    m_user = row(QStringLiteral("User name "), "Label1", "txtUserName");
    // Read-only and out of the focus order, because ok() takes the name from this box to say whose
    // password is to change.
    m_user->setReadOnly(true);
    m_user->setFocusPolicy(Qt::NoFocus);
    m_user->setStyleSheet(QStringLiteral("background: palette(window)"));
    m_old = row(QStringLiteral("Old Password "), "Label2", "txtOldPassword");
    m_new = row(QStringLiteral("New Password "), "Label3", "txtNewPassword");
    m_confirm = row(QStringLiteral("Confirm Password "), "Label5", "txtConPass");
    for (QLineEdit* e : {m_old, m_new, m_confirm}) ui::maskWithZeros(e);
    m_new->setMaxLength(30);
    m_confirm->setMaxLength(30);
    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setAutoDefault(false);
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // A dialog of the one size its layout asks for: whole, and with no
    // resize handle for the window manager to draw under the buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_old, m_new);
    setTabOrder(m_new, m_confirm);
    setTabOrder(m_confirm, okButton);
    setTabOrder(okButton, closeButton);
    ui::onCommand(okButton, [this] { ok(); });
    ui::onCommand(closeButton, [] { WindowRegistry::instance().unload(kChangePasswordWindow); }, ui::Gate::Abandons);
    m_new->installEventFilter(this);
    m_confirm->installEventFilter(this);
    m_user->setText(ChangePassword::onLoad());
}

// Works on the finished window, so a name given by the opener, such as the sign-in window's
// openChangePassword hook, replaces the one onLoad() supplied.
void frmChangePassword::takeInput(const ChangePasswordOpening& opening) { m_user->setText(opening.userName); }

QLineEdit* frmChangePassword::box(const QString& name) const { return findChild<QLineEdit*>(name); }

bool frmChangePassword::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Losing the focus to another window or to a popup carries other reasons and runs no
        // check, so a message box opening over the form does not set off the validation.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
            reason == Qt::OtherFocusReason) {
            if (o == m_new) {
                ChangePassword::validateNew(m_new->text());
            } else if (o == m_confirm) {
                // A confirmation that fails is emptied and has to be typed again, while the new
                // password stays in its box.
                if (!ChangePassword::validateConfirmation(m_new->text(), m_confirm->text())) m_confirm->clear();
            }
        }
    }
    return FormWindow::eventFilter(o, e);
}

void frmChangePassword::ok()
{
    switch (ChangePassword::onOk(m_user->text(), m_old->text(), m_new->text(), m_confirm->text())) {
    case ChangePasswordOutcome::Changed:
        // A successful change empties the boxes but leaves the window open, so neither password
        // stays on it.
        for (QLineEdit* e : {m_user, m_old, m_new, m_confirm}) e->clear();
        break;
    case ChangePasswordOutcome::Close: WindowRegistry::instance().unload(kChangePasswordWindow); break;
    // Both keep the window and everything typed for another try.
    case ChangePasswordOutcome::Refused:
    case ChangePasswordOutcome::NotFound: break;
    }
}

}  // namespace qm::security
