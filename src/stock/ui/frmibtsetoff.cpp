/*
 * Records one set-off amount against another branch under a chosen type and effective date.
 * Leaving the branch box looks the number up and fills the locked name and address boxes, which
 * are for the operator's eyes only. save() collects the number, type, date and amount with the
 * session's user, till and branch, and SaveSetOff either stores them or returns a refusal naming a
 * field. Success empties the form through cancel(), while a refusal leaves the entry for
 * correction.
 */
#include "stock/ui/frmibtsetoff.h"

#include "core/dbconnection.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "core/workstation.h"

#include <QDateEdit>
#include <QLineEdit>

namespace qm::stock {

frmIbtSetOff::frmIbtSetOff(QWidget* parent) : FormWindow(QStringLiteral("frmIbtSetOff"), QStringLiteral("IBT Setoff"), parent)
{
    setMaximisable(false);
    setFixedSize(440, 330);
    txtFromBranch = ui::namedEdit(this, QStringLiteral("txtFromBranch"));
    txtBranchName = ui::namedEdit(this, QStringLiteral("txtBranchName"));
    txtStreet = ui::namedEdit(this, QStringLiteral("txtStreet"));
    txtArea = ui::namedEdit(this, QStringLiteral("txtArea"));
    txtCity = ui::namedEdit(this, QStringLiteral("txtCity"));
    // Locked because only branchLookUp() fills them; save() does not read them.
    for (QLineEdit* e : {txtBranchName, txtStreet, txtArea, txtCity}) ui::lockBox(e);
    cboTransType = new ui::PopupComboBox(this);
    cboTransType->setObjectName(QStringLiteral("cboTransType"));
    // The list can be typed into, so save() may receive a type that is not among its items.
    cboTransType->setEditable(true);
    dtpEffectiveDate = ui::namedDateEdit(this, QStringLiteral("dtpEffectiveDate"));
    txtAmount = ui::namedEdit(this, QStringLiteral("txtAmount"), 30);
    txtAmount->setAlignment(Qt::AlignRight);

    int y = 10;
    // Each row moves y down by 30. Eight rows from 10 end at 250, which puts the buttons at 258 in
    // a window 330 high; another row needs a taller window.
    for (const auto& [caption, label, w, width] : std::initializer_list<std::tuple<const char*, const char*, QWidget*, int>>{
             {"Branch No ", "lblBranch", txtFromBranch, 80},
             {"Branch Name ", "lblBranchName", txtBranchName, 300},
             {"Street ", "lblStreet", txtStreet, 300},
             {"Area ", "lblArea", txtArea, 300},
             {"City ", "lblCity", txtCity, 300},
             {"Transaction ", "lblTransaction", cboTransType, 300},
             {"Effective Date  ", "Label1", dtpEffectiveDate, 120},
             {"Amount ", "lblAmount", txtAmount, 140}}) {
        ui::labelled(this, QString::fromLatin1(caption), QString::fromLatin1(label), w, 8, y, 110, width);
        y += 30;
    }
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(8, y + 8, 120, 30, 8);
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtFromBranch, cboTransType, dtpEffectiveDate, txtAmount, b[0], b[1], b[2]});

    ui::onLeaving(txtFromBranch, [this] { return branchLookUp(); });
    // The amount is rewritten only when the box is left, so typing is not disturbed.
    ui::onFocusOut(txtAmount, [this] { txtAmount->setText(setOffAmountText(txtAmount->text())); });
    ui::limitFigure(txtAmount, Figure::Amount, kSetOffErrorTitle);
}

void frmIbtSetOff::opened()
{
    cboTransType->setItems(setOffTypeNames(db()));
    // With no types in the database the list stays empty and nothing is selected.
    if (cboTransType->count() > 0) cboTransType->setCurrentIndex(0);
    dtpEffectiveDate->setDate(Clock::today());
    txtFromBranch->setFocus();
}

ui::Leave frmIbtSetOff::branchLookUp()
{
    // An empty number is no error here, which lets the operator leave the box before typing a
    // branch.
    if (txtFromBranch->text().isEmpty()) return ui::Leave::Taken;
    if (const auto b = setOffBranch(db(), txtFromBranch->text())) {
        txtBranchName->setText(b->name);
        txtStreet->setText(b->street);
        txtArea->setText(b->area);
        txtCity->setText(b->city);
        return ui::Leave::Taken;
    }
    msgBox(QStringLiteral("       Branch not found\nLocal Branch is not accepted"), kSetOffErrorTitle, MsgIcon::Warning);
    txtFromBranch->clear();
    txtBranchName->clear();
    return ui::refusedTo(txtFromBranch);
}

void frmIbtSetOff::save()
{
    SetOffEntry e;
    e.branch = txtFromBranch->text();
    e.type = cboTransType->currentText();
    e.effective = dtpEffectiveDate->date();
    e.amount = txtAmount->text();
    // Without a session, the user, till and branch keep the defaults of SetOffEntry.
    if (hasSession()) {
        e.userId = session().user.id;
        e.tillNo = session().tillNo;
        e.branchNo = session().branch.branchNo;
    }
    e.at = Clock::now();
    // The authoriser question goes in as a function, so nobody is asked at this point; SaveSetOff
    // decides when to call it.
    const auto out = SaveSetOff(db(), e, [] { return askAuthoriser(); });
    if (const auto* r = std::get_if<SetOffRefusal>(&out)) {
        r->show();
        // The focus goes to the amount or the branch when that was refused; for other fields it
        // stays where the message leaves it.
        if (r->field == SetOffField::Amount) txtAmount->setFocus();
        if (r->field == SetOffField::Branch) txtFromBranch->setFocus();
        return;
    }
    // Cleared before the message, so the form is already empty while the success is being read and
    // a second Save cannot repeat the entry.
    cancel();
    msgBox(QStringLiteral("IBT Setoff Successfully"), QStringLiteral("IBT Setoff"), MsgIcon::Information);
}

void frmIbtSetOff::cancel()
{
    // The type and effective date are kept, ready for another set-off of the same kind.
    for (QLineEdit* e : {txtFromBranch, txtBranchName, txtStreet, txtArea, txtCity, txtAmount}) e->clear();
    txtFromBranch->setFocus();
}

}  // namespace qm::stock
