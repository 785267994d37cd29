#include "cod/ui/frmdeliveryaddress.h"

#include "core/ui/kit.h"
#include "transactions/deliveryprompt.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>

namespace qm::pos {

namespace {
constexpr int kCorporateMemberLength = 255;
}

frmDeliveryAddress::frmDeliveryAddress(QWidget* parent) : FormWindow(QStringLiteral("frmDeliveryAddress"), QString(), parent)
{
    setFixedSize(330, 190);
    // Esc means something only in the city and corporate member boxes.
    keys()->setCloseOnF7Esc(false);

    fmeDeliveryAddress = new QFrame(this);
    fmeDeliveryAddress->setObjectName(QStringLiteral("fmeDeliveryAddress"));
    fmeDeliveryAddress->setGeometry(0, 0, 330, 190);
    struct Box {
        QLineEdit** edit;
        const char* name;
        const char* caption;
    };
    const Box boxes[] = {{&txtFirstName, "txtFirstName", "Firstname "}, {&txtSurname, "txtSurname", "Surname "},
                         {&txtCellPhoneNo, "txtCellPhoneNo", "Cellphone No "}, {&txtStreet, "txtStreet", "Street "},
                         {&txtArea, "txtArea", "Area "}, {&txtCity, "txtCity", "City "}};
    int y = 12;
    for (const Box& b : boxes) {
        *b.edit = ui::namedEdit(fmeDeliveryAddress, QString::fromLatin1(b.name), 20);
        ui::labelled(fmeDeliveryAddress, QString::fromLatin1(b.caption), QStringLiteral("lbl") + QString::fromLatin1(b.name).mid(3), *b.edit, 8,
                     y, 100, 200);
        y += 28;
    }
    fmeDeliveryAddress->hide();

    fmeCoporateMember = new QFrame(this);
    fmeCoporateMember->setObjectName(QStringLiteral("fmeCoporateMember"));
    fmeCoporateMember->setGeometry(0, 0, 330, 190);
    ui::namedLabel(fmeCoporateMember, QStringLiteral("Corporate Member Information"), QStringLiteral("lblCoporateMember"), false)
        ->setGeometry(8, 8, 300, 21);
    txtCoporateMember = new QPlainTextEdit(fmeCoporateMember);
    txtCoporateMember->setObjectName(QStringLiteral("txtCoporateMember"));
    txtCoporateMember->setGeometry(8, 32, 314, 150);
    on(txtCoporateMember, &QPlainTextEdit::textChanged, [this] {
        const QString t = txtCoporateMember->toPlainText();
        if (t.size() > kCorporateMemberLength) txtCoporateMember->setPlainText(t.left(kCorporateMemberLength));
    });
    fmeCoporateMember->hide();

    const auto acceptFromCity = [this] {
        if (txtSurname->text().trimmed().isEmpty()) return;
        AcceptDeliveryAddress();
    };
    ui::onKey(txtCity, Qt::Key_Return, acceptFromCity);
    ui::onKey(txtCity, Qt::Key_Escape, acceptFromCity);
    ui::onKey(txtCoporateMember, Qt::Key_Return, [this] {
        AcceptCorporateMember();
    });
    ui::onCommandKey(txtCoporateMember, Qt::Key_Escape, [this] { unload(); }, ui::Gate::Abandons);
    ui::tabOrder({txtFirstName, txtSurname, txtCellPhoneNo, txtStreet, txtArea, txtCity, txtCoporateMember});
}

void frmDeliveryAddress::takeInput(const DeliveryPanel& panel)
{
    fmeDeliveryAddress->setVisible(panel == DeliveryPanel::Address);
    fmeCoporateMember->setVisible(panel == DeliveryPanel::CorporateMember);
}

void frmDeliveryAddress::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    if (e->spontaneous()) return;
    if (!fmeDeliveryAddress->isHidden()) {
        txtFirstName->setFocus();
    } else if (!fmeCoporateMember->isHidden()) {
        txtCoporateMember->setFocus();
    }
}

void frmDeliveryAddress::AcceptDeliveryAddress()
{
    const DeliveryAddress a{txtSurname->text(), txtFirstName->text(), txtCellPhoneNo->text(),
                            txtStreet->text(),  txtArea->text(),      txtCity->text()};
    if (!deliveryAddressAcceptable(a)) return;
    setResult({a, std::nullopt});
    unload();
}

void frmDeliveryAddress::AcceptCorporateMember()
{
    setResult({std::nullopt, txtCoporateMember->toPlainText()});
    unload();
}

}  // namespace qm::pos
