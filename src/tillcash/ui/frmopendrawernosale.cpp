/*
 * A small fixed-size window takes a user name and password and passes them, with the database, to
 * NoSaleDrawer::open, which decides the result. The window makes no check of its own: it turns the
 * returned outcome into a focus move, a cleared box or its own closing. The constructor builds the
 * boxes first, then the buttons, then the tab order that needs both.
 */
#include "tillcash/ui/frmopendrawernosale.h"

#include "core/globals.h"
#include "tillcash/nosaledrawer.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::tillcash {

frmOpenDrawerNoSale::frmOpenDrawerNoSale(QWidget* parent)
    : FormWindow(QStringLiteral("frmOpenDrawerNoSale"), QStringLiteral("Open Drawer No Sale"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(4470), ui::fromTwips(3420));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::NoFrame);
    // Runs after setFixedSize, so width() and height() already give the final size and the frame
    // fills the window.
    frame->setGeometry(0, 0, width(), height());
    const ui::CredentialsPair pair = ui::CredentialsPair::make(frame, QStringLiteral("Username "), QStringLiteral("Label1"),
                                                               QStringLiteral("Password "), QStringLiteral("Label2"));
    for (QLabel* l : {pair.userLabel, pair.passwordLabel}) {
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background-color: #c0e0ff;"));
    }
    pair.place(10, 90, 104, 170, 30, 40, 24);
    txtUserName = pair.userName;
    txtPassword = pair.password;
    m_commands = std::make_unique<ui::CommandRow>(this, frame, std::initializer_list<ui::Command>{
        {QStringLiteral("&Open"), QStringLiteral("cmdOpen"), [this] { openDrawer(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(54, 140, 92, 40, 8);
    // Enter in the two boxes does nothing; on a button it presses it.
    for (QLineEdit* e : {txtUserName, txtPassword}) ui::onKey(e, Qt::Key_Return, [] {});
    const auto& b = m_commands->buttons();
    // b[0] and b[1] follow the order of the command list above, Open then Close; reordering that
    // list changes the tab order too.
    ui::tabOrder({txtUserName, txtPassword, b[0], b[1]});
}

frmOpenDrawerNoSale::~frmOpenDrawerNoSale() = default;

void frmOpenDrawerNoSale::openDrawer()
{
    switch (NoSaleDrawer::open(db(), txtUserName->text(), txtPassword->text())) {
    case NoSaleOutcome::FocusPassword:
        txtPassword->setFocus();
        return;
    case NoSaleOutcome::FocusUserName:
        txtUserName->setFocus();
        return;
    // Only the password is emptied; the user name stays, so a retry needs just the password.
    case NoSaleOutcome::WrongPassword:
        txtPassword->clear();
        txtPassword->setFocus();
        return;
    // Nothing changes here: the window stays open with both boxes as typed.
    case NoSaleOutcome::Stay:
        return;
    case NoSaleOutcome::Opened:
        close();
        return;
    }
}

}  // namespace qm::tillcash
