/*
 * Asks a second person for a user name and password and returns an AuthoriserAnswer to whoever
 * opened the window. The constructor lays out the boxes and wires the buttons and keys; ok()
 * leaves the checking to Authorise::onOk() and acts on its outcome, either moving the focus for
 * another try or closing. OK, Cancel and Esc all close through finish(), and a result is set only
 * just before that, in ok().
 */
#include "security/ui/frmauthorise.h"

#include "core/ui/capturewindow.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/banner.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

frmAuthorise::frmAuthorise(QWidget* parent) : FormWindow(kAuthoriseWindow.name(), QStringLiteral("Authorise"), parent)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowModality(Qt::ApplicationModal);
    const ui::CredentialsPair sign = ui::CredentialsPair::make(this, QStringLiteral("Username"), QStringLiteral("Label1"),
                                                               QStringLiteral("Password"), QStringLiteral("Label2"));
    m_user = sign.userName;
    m_password = sign.password;
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    // The banner across the top; under it the two boxes at the right, a
    // line, and OK and Cancel at the bottom right.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget* banner = makeBanner(this, 353, 132);
    // The layout replaces the geometry that makeBanner() gave the label, so this minimum is what
    // holds the height. With stretch 1 against 0 for the part below, the banner also takes any
    // spare height.
    banner->setMinimumHeight(132);
    column->addWidget(banner, 1);
    auto* below = new QVBoxLayout;
    below->setContentsMargins(8, 4, 6, 6);
    below->setSpacing(6);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(2);
    fields->addWidget(sign.userLabel, 0, 0);
    fields->addWidget(m_user, 0, 1);
    fields->addWidget(sign.passwordLabel, 1, 0);
    fields->addWidget(m_password, 1, 1);
    for (QLineEdit* box : {m_user, m_password}) box->setMinimumWidth(131);
    auto* right = new QHBoxLayout;
    right->addStretch(1);
    right->addLayout(fields);
    below->addLayout(right);
    below->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    for (QPushButton* b : {okButton, cancelButton}) {
        b->setMinimumSize(76, 26);
        buttons->addWidget(b);
    }
    below->addLayout(buttons);
    column->addLayout(below);
    ui::keepDesignSize(this, QSize(354, 233), true);
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, okButton);
    setTabOrder(okButton, cancelButton);
    ui::onCommand(okButton, [this] { ok(); });
    ui::onCommand(cancelButton, [this] { cancel(); }, ui::Gate::Abandons);
    // Esc and the close box leave as Cancel does, answering nothing;
    // whichever way it closes, the next request loads it afresh.
    setDialogKeys(okButton, [this] { finish(); });
}

void frmAuthorise::ok()
{
    AuthoriserAnswer answer;
    // onOk() reports the person through answer and says what the window does next. The two focus
    // outcomes leave the window open with both boxes as typed, so one can be corrected and OK
    // pressed again.
    switch (Authorise::onOk(m_user->text(), m_password->text(), answer)) {
    case AuthoriseOutcome::FocusPassword: m_password->setFocus(); break;
    case AuthoriseOutcome::FocusUserName: m_user->setFocus(); break;
    case AuthoriseOutcome::Close:
        // Close alone does not mean approval: with by at 0 the window closes without a result,
        // just as it does after Cancel.
        if (answer.by != 0) setResult(answer);
        finish();
        break;
    }
}

void frmAuthorise::cancel() { finish(); }

void frmAuthorise::finish() { unload(); }

}  // namespace qm::security
