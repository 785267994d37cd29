#include "security/ui/frmauthorise.h"

#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/banner.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmAuthorise::frmAuthorise(QWidget* parent) : FormWindow(kAuthoriseWindow.name(), QStringLiteral("Authorise"), parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(354, 233);
    setWindowModality(Qt::ApplicationModal);
    makeBanner(this, 353, 132);
    const ui::CredentialsPair sign = ui::CredentialsPair::make(this, QStringLiteral("Username"), QStringLiteral("Label1"),
                                                               QStringLiteral("Password"), QStringLiteral("Label2"));
    sign.place(120, 88, 216, 131, 136, 24, 23);
    m_user = sign.userName;
    m_password = sign.password;
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(8, 191, 336, 2);
    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setGeometry(192, 200, 76, 26);
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));
    cancelButton->setGeometry(272, 200, 76, 26);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, okButton);
    setTabOrder(okButton, cancelButton);
    connect(okButton, &QPushButton::clicked, this, &frmAuthorise::ok);
    connect(cancelButton, &QPushButton::clicked, this, &frmAuthorise::cancel);
    // Esc and the close box leave as Cancel does, answering nothing;
    // whichever way it closes, the next request loads it afresh.
    setDialogKeys(okButton, [this] { finish(); });
}

void frmAuthorise::ok()
{
    AuthoriserAnswer answer;
    switch (Authorise::onOk(m_user->text(), m_password->text(), answer)) {
    case AuthoriseOutcome::FocusPassword: m_password->setFocus(); break;
    case AuthoriseOutcome::FocusUserName: m_user->setFocus(); break;
    case AuthoriseOutcome::Close:
        if (answer.by != 0) setResult(answer);
        finish();
        break;
    }
}

void frmAuthorise::cancel() { finish(); }

void frmAuthorise::finish() { unload(); }

}  // namespace qm::security
