/*
 * Builds a fixed-size form for choosing a supplier and typing an amount, with a transaction list
 * when asked for, and keeps its boxes in step. Leaving the name box opens the supplier search,
 * whose chosen code goes through LookUpSupplier to fill the name and address; a code typed by hand
 * takes the same path. Save leaves the checking and storing to saveEntry, then either empties the
 * form or moves to the box that was refused.
 */
#include "creditors/ui/creditorentrywindow.h"

#include "catalogue/chosensupplier.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"

#include <QComboBox>
#include <QLineEdit>

namespace qm::creditors {

CreditorEntryWindow::CreditorEntryWindow(const QString& name, const QString& caption, bool withTypes, QWidget* parent)
    : FormWindow(name, caption, parent), m_title(caption)
{
    setMaximisable(false);
    int y = 12;
    // Each call places one row and moves y down by 28, so the order of the calls is the order on
    // the screen. y is shared by reference and later sets the place of the buttons and the
    // window's height.
    auto row = [&](QWidget* w, const QString& caption, const QString& labelName, int width = 260) {
        ui::labelled(this, caption, labelName, w, 8, y, 100, width);
        y += 28;
    };
    txtSuppName = ui::namedEdit(this, QStringLiteral("txtSuppName"));
    row(txtSuppName, QStringLiteral("Supplier Name "), QStringLiteral("lblSuppName"));
    txtSuppCode = ui::namedEdit(this, QStringLiteral("txtSuppCode"));
    txtSuppCode->setFocusPolicy(Qt::ClickFocus);  // reached by clicking
    row(txtSuppCode, QStringLiteral("Supplier Code "), QStringLiteral("lblSuppCode"), 100);
    txtStreet = ui::namedEdit(this, QStringLiteral("txtStreet"));
    row(txtStreet, QStringLiteral("Street "), QStringLiteral("lblStreet"));
    txtArea = ui::namedEdit(this, QStringLiteral("txtArea"));
    row(txtArea, QStringLiteral("Area "), QStringLiteral("lblArea"));
    txtCity = ui::namedEdit(this, QStringLiteral("txtCity"));
    row(txtCity, QStringLiteral("City "), QStringLiteral("lblCity"));
    // With the transaction list the address boxes are locked; without it they can still be clicked
    // into, but Tab passes them by.
    for (QLineEdit* e : {txtStreet, txtArea, txtCity}) {
        if (withTypes) ui::lockBox(e);
        else e->setFocusPolicy(Qt::ClickFocus);
    }
    if (withTypes) {
        cboTransType = new QComboBox(this);
        cboTransType->setObjectName(QStringLiteral("cboTransType"));
        cboTransType->setEditable(true);
        // Text typed into the list's box is not added to its entries.
        cboTransType->setInsertPolicy(QComboBox::NoInsert);
        row(cboTransType, QStringLiteral("Transaction "), QStringLiteral("lblTransType"));
    }
    txtPayment = ui::namedEdit(this, QStringLiteral("txtPayment"));
    txtPayment->setAlignment(Qt::AlignRight);
    row(txtPayment, QStringLiteral("Payment "), QStringLiteral("lblPayment"), 140);
    ui::limitToColumns(QStringLiteral("SUPPLIERS"), {{txtSuppName, QStringLiteral("SUPPLIERNAME")},
                                                     {txtStreet, QStringLiteral("SUPPLIERSTREET")},
                                                     {txtArea, QStringLiteral("SUPPLIERAREA")},
                                                     {txtCity, QStringLiteral("SUPPLIERTOWN")}});

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { clear(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    m_commands->place(8, y + 8, 116, 28, 6);
    // Six rows bring y to 180 and the height to 228; the transaction row makes that 208 and 256.
    // The buttons end at y + 36, leaving 12 below them.
    setFixedSize(380, y + 48);

    ui::onFocusOut(txtSuppName, [this] { ChooseSupplier(); });
    ui::onLeaving(txtSuppCode, [this] { return LookUpSupplier(); });
    ui::onLeaving(txtPayment, [this] { return amountLeft(); });
    ui::limitFigure(txtPayment, Figure::Amount, m_title);
    // The buttons come in the order the commands were listed: Save, Cancel, Close. A command
    // inserted among them shifts these indexes.
    const auto& b = m_commands->buttons();
    if (cboTransType) ui::tabOrder({txtSuppName, cboTransType, txtPayment, b[0], b[1], b[2]});
    else ui::tabOrder({txtSuppName, txtPayment, b[0], b[1], b[2]});
    txtPayment->setText(QStringLiteral("0.00"));
    txtPayment->selectAll();
    txtSuppName->setFocus();
}

void CreditorEntryWindow::ChooseSupplier()
{
    const QString text = txtSuppName->text();
    if (!choosesOnEmptyName() && text.trimmed().isEmpty()) return;
    // Emptied before the search opens, so giving the search up cannot leave an earlier supplier's
    // code beside a newly typed name.
    txtSuppCode->clear();
    const std::optional<catalogue::ChosenSupplier> chosen =
        WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{text});
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    // Called directly because setting the text does not make the box lose focus. The answer is
    // dropped, as no box is being left here.
    LookUpSupplier();
}

ui::Leave CreditorEntryWindow::LookUpSupplier()
{
    // An empty code is let through, so the operator can leave the box and choose by name instead.
    if (txtSuppCode->text().isEmpty()) return ui::Leave::Taken;
    const std::optional<SupplierShown> s = findSupplier(db(), txtSuppCode->text());
    // The name and address boxes keep what they showed when the code is unknown; they are
    // overwritten only after a supplier is found.
    if (!s) {
        msgBox(QStringLiteral("Supplier not found"), m_title, MsgIcon::Information);
        return ui::refusedMovingOn();
    }
    txtSuppName->setText(s->name);
    txtStreet->setText(s->street);
    txtArea->setText(s->area);
    txtCity->setText(s->town);
    return ui::Leave::Taken;
}

ui::Leave CreditorEntryWindow::amountLeft()
{
    // An amount that is no number keeps the operator in the box, in
    // silence; the save refuses it with its own word.
    if (const auto shown = amountShown(txtPayment->text())) {
        // The text is replaced by the form amountShown gives it, so the box shows the amount as it
        // was understood.
        txtPayment->setText(*shown);
        return ui::Leave::Taken;
    }
    return ui::commandJudges([] { return ui::Leave::Refused; });
}

void CreditorEntryWindow::clear()
{
    txtSuppName->clear();
    txtStreet->clear();
    txtArea->clear();
    txtCity->clear();
    txtPayment->setText(QStringLiteral("0.00"));
    txtPayment->selectAll();
    txtSuppCode->clear();
    // The first type is chosen again only when the list has entries; a form built without the list
    // has no box to reset.
    if (cboTransType && cboTransType->count() > 0) cboTransType->setCurrentIndex(0);
    txtSuppName->setFocus();
}

void CreditorEntryWindow::goTo(FormField field)
{
    switch (field) {
    case FormField::Amount: txtPayment->setFocus(); txtPayment->selectAll(); break;
    case FormField::Supplier: txtSuppName->setFocus(); break;
    // A form built without types has no such box, so the focus stays where it is.
    case FormField::TransType: if (cboTransType) cboTransType->setFocus(); break;
    // This form has no box for these, so the operator is left in place.
    case FormField::Description:
    case FormField::None: break;
    }
}

void CreditorEntryWindow::save()
{
    // An empty result means the entry was stored, and the form is cleared for the next one. A
    // refusal leaves everything typed in place for correction.
    if (const std::optional<Refusal> r = saveEntry()) goTo(r->field);
    else clear();
}

}  // namespace qm::creditors
