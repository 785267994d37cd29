/*
 * Gathers the upgrade's choices in one window and hands them to runUpgrade as a single
 * UpgradeInput. An authorisation, if the window is to have one, must arrive through takeInput
 * before Convert is pressed, since its presence alone tells a menu run from a login run. Without a
 * report the window stays ready for another try; with one, Convert is switched off.
 */
#include "exchange/ui/frmconvertversion4.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "exchange/upgrade.h"
#include "security/access.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::exchange {

frmConvertVersion4::frmConvertVersion4(QWidget* parent)
    : FormWindow(QStringLiteral("frmConvertVersion4"), QStringLiteral("Convert Version 5"), parent)
{
    m_numericFirst = new QCheckBox(QStringLiteral("Change Numeric Acc First"), this);
    m_numericFirst->setObjectName(QStringLiteral("chkNumericAcc"));
    QFont bold = m_numericFirst->font();
    bold.setBold(true);
    m_numericFirst->setFont(bold);
    m_adminPassword = ui::namedEdit(this, QStringLiteral("txtAdminPassword"), 30);
    m_adminPassword->setEchoMode(QLineEdit::Password);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("Convert"), QStringLiteral("cmdConvert"), [this] { convert(); }},
        ui::abandoning({QStringLiteral("Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    // Laid out: the password's caption whole at any font, the keys at the
    // foot on the right.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->addWidget(m_numericFirst);
    ui::FieldRows rows(this, column);
    rows.add({{QStringLiteral("Administrator's new password"), QStringLiteral("lblAdminPassword"), m_adminPassword, 18}});
    column->addStretch(1);
    auto* keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addLayout(ui::keyBar(*m_commands, QSize(88, 30)));
    column->addLayout(keys);
    // Taken after the rows and keys are in the layout, so sizeHint counts them. The larger value
    // wins in each direction: a hint of 400 by 140 gives 400 by 150.
    ui::keepDesignSize(this, QSize(360, 150).expandedTo(sizeHint()), true);
    chooseFile = [this] { return QFileDialog::getOpenFileName(this); };
}

void frmConvertVersion4::opened()
{
    ui::openCentredOnScreen(this);
}

void frmConvertVersion4::convert()
{
    ui::BusyPointer busy;
    // Comes before the file dialog, which is opened without a caption saying what to pick.
    msgBox(QStringLiteral("Select User import details files"), QStringLiteral("System Upgrade"), MsgIcon::Information);
    UpgradeInput in;
    // A cancelled dialog gives an empty name, as does an unset chooser; the run is started all the
    // same.
    in.importFile = chooseFile ? chooseFile() : QString();
    in.numericFirst = m_numericFirst->isChecked();
    in.adminPassword = m_adminPassword->text();
    in.fromLogin = !m_authorisation.has_value();
    in.operatorId = !in.fromLogin && sessionOrNobody().user.id;
    in.today = Clock::today();
    const std::optional<UpgradeReport> report = runUpgrade(db(), in);
    // Emptied whether or not the run succeeded, so another try needs the password typed again.
    m_adminPassword->clear();
    if (!report) return;
    // Reached only with a report; the key stays off for as long as this window object lives.
    m_commands->button(QStringLiteral("cmdConvert"))->setEnabled(false);
    // From the menu the session goes on, on the branch as the database now
    // has it; at the login there is no session yet.
    if (!in.fromLogin) security::Login::reloadLocalBranch();
}

}  // namespace qm::exchange
