#include "security/ui/frmlock.h"

#include "core/ui/kit.h"
#include "core/mainwindow.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "security/ui/banner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

namespace {
const QString kLockWindow = QStringLiteral("frmLock");
}

frmLock::frmLock(QWidget* parent) : FormWindow(kLockWindow, QStringLiteral("SECURE MODE"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    // No way out but the password: Esc and F7 do nothing; Enter in the box
    // tries it.
    setDialogKeys(nullptr, {});
    QFont big(QStringLiteral("Times New Roman"), 24);
    big.setBold(true);
    auto* label = new QLabel(QStringLiteral("Password"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setFont(big);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setFont(big);
    ui::maskWithZeros(m_password);
    auto* okButton = new QPushButton(QStringLiteral("&OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    okButton->setVisible(false);
    auto* layout = new QGridLayout(this);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);
    layout->addWidget(label, 1, 1);
    layout->addWidget(m_password, 1, 2);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(3, 1);
    ui::onCommand(okButton, [this] { ok(); });
    connect(m_password, &QLineEdit::returnPressed, this, &frmLock::ok);
    setWindowState(Qt::WindowMaximized);
}

void frmLock::opened()
{
    m_password->setFocus();
    // The lock takes the keys first, then disables the main window: the
    // control that had them lost them to another window, not as a control
    // the operator leaves (a code left in the sale screen's box is not
    // looked up), and they are there again when the lock ends.
    QApplication::setActiveWindow(this);
    if (MainWindowControls* w = mainWindow(false)) w->setWindowEnabled(false);
}

void frmLock::ok()
{
    if (TillLock::unlock(m_password->text())) {
        if (MainWindowControls* w = mainWindow(false)) w->setWindowEnabled(true);
        m_unlocked = true;
        unload();
        return;
    }
    m_password->clear();
    m_password->setFocus();
}

void frmLock::closeEvent(QCloseEvent* e)
{
    if (m_unlocked) FormWindow::closeEvent(e);
    else e->ignore();
}

}  // namespace qm::security
