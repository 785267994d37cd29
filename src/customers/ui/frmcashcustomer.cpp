/*
 * Edits one customer at a time through ten boxes, which the methods reach by their position in
 * kCustomerBoxes. Search fills the boxes and the hidden number, Save gathers them into a form for
 * saveCustomer, and a good save ends in Cancel, which readies the window for a new customer. The
 * initial points stand apart: they are read while the window is built and go along with every
 * save.
 */
#include "customers/ui/frmcashcustomer.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "customers/customers.h"
#include "customers/ui/frmcustomersearch.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace qm::pos {

namespace {
// The order is relied on: Save and Search use fixed indexes, and the first eight must match the
// order in which searchInto fills its boxes. The tax numbers, at 8 and 9, come last because they
// are fetched separately.
const QStringList kCustomerBoxes{QStringLiteral("txtSurname"),   QStringLiteral("txtFirstName"), QStringLiteral("txtStreet"),
                         QStringLiteral("txtArea"),      QStringLiteral("txtCity"),      QStringLiteral("txtCellPhone"),
                         QStringLiteral("txtEmail"),     QStringLiteral("txtBarcode"),   QStringLiteral("txtVatRegNo"),
                         QStringLiteral("txtTinNo")};
}

frmCashCustomer::frmCashCustomer(QWidget* parent)
    : CustomerRecordWindow(QStringLiteral("frmCashCustomer"), QStringLiteral("Cash Customers"), QStringLiteral("txtCustomerID"), parent)
{
    setFixedSize(640, 260);
    const int lw = 90, w = 200, left = 8, right = 316;
    addBox(QStringLiteral("Surname "), QStringLiteral("txtSurname"), 20, left, 12, lw, w);
    addBox(QStringLiteral("Firstname "), QStringLiteral("txtFirstName"), 20, right, 12, lw, w);
    addBox(QStringLiteral("Street "), QStringLiteral("txtStreet"), 20, left, 42, lw, w);
    addBox(QStringLiteral("Area "), QStringLiteral("txtArea"), 20, right, 42, lw, w);
    addBox(QStringLiteral("City "), QStringLiteral("txtCity"), 20, left, 72, lw, w);
    addBox(QStringLiteral("Cellphone "), QStringLiteral("txtCellPhone"), 40, right, 72, lw, w);
    addBox(QStringLiteral("Email "), QStringLiteral("txtEmail"), 100, left, 102, lw, w);
    addBox(QStringLiteral("Barcode "), QStringLiteral("txtBarcode"), 90, right, 102, lw, w);
    addBox(QStringLiteral("VAT Reg No "), QStringLiteral("txtVatRegNo"), 20, left, 132, lw, w);
    addBox(QStringLiteral("TIN No "), QStringLiteral("txtTinNo"), 100, right, 132, lw, w);
    // Left out of kCustomerBoxes, so clearing the customer keeps the points for the next save.
    m_initPoints = addBox(QStringLiteral("Init Points  "), QStringLiteral("txtInitPoints"), 0, left, 162, lw, w);
    m_initPoints->setEnabled(false);
    m_initPoints->setReadOnly(true);
    m_initPoints->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette pal = m_initPoints->palette();
    // A disabled box is drawn from the palette's Disabled group, so the red text and the
    // button-coloured background have to be set there to show.
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Button));
    m_initPoints->setPalette(pal);
    addCommands(
        8, 210, [this] { Save(); }, [this] { Search(); }, [this] { Cancel(); });
    // The row exists only after addCommands, so the tab order is set after it.
    const auto& b = commands()->buttons();
    ui::tabOrder({box(kCustomerBoxes[0]), box(kCustomerBoxes[1]), box(kCustomerBoxes[2]), box(kCustomerBoxes[3]), box(kCustomerBoxes[4]), box(kCustomerBoxes[5]), box(kCustomerBoxes[6]),
                  box(kCustomerBoxes[7]), box(kCustomerBoxes[8]), box(kCustomerBoxes[9]), b[0], b[1], b[2], b[3]});
    // The initial points are shown once, when the window loads.
    ui::runGuarded([this] {
        if (const auto points = customerInitialPoints(db())) m_initPoints->setText(points->toString(2));
    });
}

void frmCashCustomer::Save()
{
    CustomerForm f;
    f.idText = idBox()->text();
    f.surname = box(kCustomerBoxes[0])->text();
    f.firstName = box(kCustomerBoxes[1])->text();
    f.street = box(kCustomerBoxes[2])->text();
    f.area = box(kCustomerBoxes[3])->text();
    f.city = box(kCustomerBoxes[4])->text();
    f.cellPhone = box(kCustomerBoxes[5])->text();
    f.email = box(kCustomerBoxes[6])->text();
    f.barcode = box(kCustomerBoxes[7])->text();
    f.vatRegNo = box(kCustomerBoxes[8])->text();
    f.tinNo = box(kCustomerBoxes[9])->text();
    // Taken back from the text on show, hence with the two decimals shown there; a text that is no
    // amount counts as a default Money.
    const Money initial = fmt::parseMoney(m_initPoints->text()).value_or(Money());
    const Session& here = session();
    const RecordSave r = saveCustomer(db(), f, initial, here.branch.clientId, here.user.id);
    // A refused save keeps all that was typed, so the operator can correct it and save again.
    if (!r.saved) {
        focusBox(r.focus);
        return;
    }
    // This also puts the hidden number back to 0, so a second Save does not go to the record just
    // saved.
    Cancel();
}

void frmCashCustomer::Search()
{
    // Noted before the search, because searchInto may empty the surname box, and a blank entry
    // could then not be told from a list left without a choice.
    const bool blank = box(kCustomerBoxes[0])->text().trimmed().isEmpty();
    const std::optional<PickedPerson> picked = searchInto(PickListKind::Customers, QStringLiteral("Customer Error"), kCustomerBoxes.mid(0, 8));
    // searchInto empties just the eight boxes it was given, so the VAT and TIN boxes need the
    // wider clearing here.
    if (!picked) {
        // No choice empties every customer box; the initial points stay.
        if (!blank) clearBoxes(kCustomerBoxes);
        return;
    }
    // searchInto does not fill the two tax boxes, so their values are read by the number of the
    // customer picked.
    const CustomerTaxNumbers tax = customerTaxNumbers(db(), picked->id);
    box(kCustomerBoxes[8])->setText(tax.vatRegNo);
    box(kCustomerBoxes[9])->setText(tax.tinNo);
    selectBoxes(kCustomerBoxes);
}

void frmCashCustomer::Cancel()
{
    idBox()->setText(QStringLiteral("0"));
    clearBoxes(kCustomerBoxes);
    focusBox(kCustomerBoxes[0]);
}

void frmCashCustomer::closeEvent(QCloseEvent* e)
{
    // The setting is tested first, so without centralised loyalty no start is attempted. A failed
    // start is shown but does not keep the window open.
    if (branchSettings(db()).centralizedLoyalty && !startLoyaltyCompanion(4)) showStandardError(AppError::fileNotFound());
    CustomerRecordWindow::closeEvent(e);
}

}  // namespace qm::pos
