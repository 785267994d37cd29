/*
 * Picks two suppliers by name and hands their codes to SupplierMerge, which does the actual
 * merging. Each visible name box is paired with a hidden code box; leaving a changed name empties
 * its code, opens the pick list and looks the choice up again. Only the codes go into the merge,
 * so a name typed without a pick has no effect on it. Cancel resets both pairs and also runs after
 * a successful merge, with m_clearing holding back the focus handlers meanwhile.
 */
#include "suppliers/ui/frmsuppliermerge.h"

#include "suppliers/suppliermerge.h"
#include "suppliers/suppliers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::catalogue {

frmSupplierMerge::frmSupplierMerge(QWidget* parent)
    : FormWindow(QStringLiteral("frmSupplierMerge"), QStringLiteral("Merge Suppliers"), parent)
{
    setFixedSize(420, 190);
    fmeSource = new QGroupBox(QStringLiteral("Source "), this);
    fmeSource->setObjectName(QStringLiteral("fmeSource"));
    fmeSource->setGeometry(8, 6, 404, 56);
    fmeDestin = new QGroupBox(QStringLiteral("Destination"), this);
    fmeDestin->setObjectName(QStringLiteral("fmeDestin"));
    fmeDestin->setGeometry(8, 70, 404, 56);
    ui::namedLabel(fmeSource, QStringLiteral("Supplier Name "), QStringLiteral("lblSourceSupName"))->setGeometry(8, 22, 100, 21);
    txtSourceSupName = ui::namedEdit(fmeSource, QStringLiteral("txtSourceSupName"), 30);
    txtSourceSupName->setGeometry(116, 22, 276, 21);
    txtSourceSupCode = ui::namedEdit(fmeSource, QStringLiteral("txtSourceSupCode"));
    ui::namedLabel(fmeDestin, QStringLiteral("Supplier Name "), QStringLiteral("lblDestinSupName"))->setGeometry(8, 22, 100, 21);
    txtDestinSupName = ui::namedEdit(fmeDestin, QStringLiteral("txtDestinSupName"), 30);
    txtDestinSupName->setGeometry(116, 22, 276, 21);
    txtDestinSupCode = ui::namedEdit(fmeDestin, QStringLiteral("txtDestinSupCode"));
    // The codes are set by a pick or a reset and not by typing, so both boxes are hidden and take
    // no focus.
    for (QLineEdit* hidden : {txtSourceSupCode, txtDestinSupCode}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("Merge (F2)"), QStringLiteral("cmdMerge"), [this] { merge(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 140, 110, 30, 6);
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtSourceSupName, txtDestinSupName, b[0], b[1], b[2]});
    for (auto [name, code] : {std::pair{txtSourceSupName, txtSourceSupCode}, std::pair{txtDestinSupName, txtDestinSupCode}}) {
        // The init captures copy the pair's pointers into the handlers, which run long after the
        // loop's own variables are gone.
        ui::onFocusIn(name, [this, name = name] { m_remembered[name] = name->text(); });
        ui::onFocusOut(name, [this, name = name, code = code] { nameLostFocus(name, code); });
    }
    txtSourceSupName->setFocus();
}

void frmSupplierMerge::nameLostFocus(QLineEdit* name, QLineEdit* code)
{
    // Cancel empties the boxes and moves the focus; without the m_clearing test, leaving the
    // destination box at that moment would look like a changed name and open the list.
    if (m_clearing || name->text() == m_remembered.value(name)) return;
    // The old code goes before the list opens, so leaving the list without a choice cannot keep a
    // code that belongs to the earlier name.
    code->clear();
    const auto chosen =
        WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{name->text()});
    // The text now counts as seen, whatever the list handed back.
    m_remembered[name] = name->text();
    if (!chosen) return;
    code->setText(QString::number(chosen->code));
    if (code == txtSourceSupCode) lookupSource();
    else lookupDestination();
}

void frmSupplierMerge::lookupSource()
{
    if (txtSourceSupCode->text().isEmpty()) return;
    const auto s = Suppliers::find(db(), txtSourceSupCode->text());
    // Nothing found leaves the typed name and the chosen code standing.
    if (!s) return;
    txtSourceSupCode->setText(s->code);
    txtSourceSupName->setText(s->name);
}

void frmSupplierMerge::lookupDestination()
{
    if (txtDestinSupCode->text().isEmpty()) return;
    const auto s = Suppliers::find(db(), txtDestinSupCode->text());
    if (!s) return;
    // Codes are compared as numbers, not as text. The numeric test comes first because the source
    // code is still empty until a source is picked, and a destination may be chosen before it.
    if (isNumeric(txtSourceSupCode->text()) && toInt32(txtSourceSupCode->text()) == toInt32(s->code)) {
        msgBox(QStringLiteral("Destination Supplier May not be the same as source"), QStringLiteral("Supplier Merge Error"),
               MsgIcon::Warning);
        txtDestinSupName->selectAll();
        txtDestinSupName->setFocus();
        return;
    }
    txtDestinSupCode->setText(s->code);
    txtDestinSupName->setText(s->name);
}

void frmSupplierMerge::merge()
{
    SupplierMerge::Focus focus = SupplierMerge::Focus::None;
    bool merged = false;
    {
        // The inner block ends the progress object's life before the focus moves or the result
        // message appears.
        ui::ProgressWindow progress;
        merged = SupplierMerge::merge(db(), txtSourceSupCode->text(), txtDestinSupCode->text(), &focus, progress.reporter());
    }
    if (!merged) {
        // The merge reports through focus which supplier it objected to; with None the focus stays
        // where it is.
        if (focus == SupplierMerge::Focus::Source) txtSourceSupName->setFocus();
        if (focus == SupplierMerge::Focus::Destination) txtDestinSupName->setFocus();
        return;
    }
    cancel();
    msgBox(QStringLiteral("Supplier merged Surccessfully"), QStringLiteral("Supplier Merging"), MsgIcon::Information);
}

void frmSupplierMerge::cancel()
{
    m_clearing = true;
    txtSourceSupName->clear();
    txtDestinSupName->clear();
    // A reset leaves "0" in the code boxes, while a newly built window has them empty.
    txtSourceSupCode->setText(QStringLiteral("0"));
    txtDestinSupCode->setText(QStringLiteral("0"));
    txtSourceSupName->setFocus();
    // An absent entry reads as an empty text, which equals the emptied boxes, so leaving them
    // untouched opens no list. The entries go after setFocus, whose focus-in handler may just have
    // added one.
    m_remembered.clear();
    m_clearing = false;
}

}  // namespace qm::catalogue
