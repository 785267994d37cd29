#include "security/ui/frmauthorise.h"

#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/maskedit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

namespace {
const QString kName = QStringLiteral("frmAuthorise");
}

frmAuthorise::frmAuthorise(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(kName);
    setWindowTitle(QStringLiteral("Authorise"));
    setFixedSize(354, 233);
    setModal(true);
    makeBanner(this, 353, 132);
    auto* l1 = new QLabel(QStringLiteral("Username"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    l1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l1->setGeometry(120, 136, 88, 18);
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("txtUserName"));
    m_user->setGeometry(216, 136, 131, 23);
    maskWithZeros(m_user);
    auto* l2 = new QLabel(QStringLiteral("Password"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    l2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l2->setGeometry(120, 160, 88, 18);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setGeometry(216, 160, 131, 23);
    maskWithZeros(m_password);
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
    // Whichever way it closes (the close box too), the next request loads it afresh.
    connect(this, &QDialog::finished, this, [] { WindowRegistry::instance().unload(kName); });
    Authorise::onLoad();
}

void frmAuthorise::ok()
{
    switch (Authorise::onOk(m_user->text(), m_password->text())) {
    case AuthoriseOutcome::FocusPassword: m_password->setFocus(); break;
    case AuthoriseOutcome::FocusUserName: m_user->setFocus(); break;
    case AuthoriseOutcome::Close: finish(); break;
    }
}

void frmAuthorise::cancel()
{
    Authorise::onCancel();
    finish();
}

void frmAuthorise::finish() { done(QDialog::Accepted); }

}  // namespace qm::security
