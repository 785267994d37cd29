/*
 * Creates, lays out and drives the part that debtor posting windows have in common. The
 * constructor makes the boxes but places none, so a derived window must call build() before it is
 * shown. Leaving the number box runs the look-up, and showAccount() puts the result into the
 * address boxes and the hidden id box that accountId() reads. save() calls the derived saveEntry()
 * and then either moves to the refused field or empties the window.
 */
#include "debtors/ui/debtorentrywindow.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "platform/helpviewer.h"

#include <QLineEdit>

namespace qm::debtors {

DebtorEntryWindow::DebtorEntryWindow(const QString& name, const QString& caption, const QString& hiddenIdName, const QString& noAccountId,
                                     const QString& amountLeftTitle, const QString& cleanAmount, QWidget* parent)
    : FormWindow(name, caption, parent), m_noAccountId(noAccountId), m_amountLeftTitle(amountLeftTitle), m_cleanAmount(cleanAmount)
{
    setMaximisable(false);
    txtAccountNo = ui::namedEdit(this, QStringLiteral("txtAccountNo"), 8);
    QFont bold = txtAccountNo->font();
    bold.setBold(true);
    txtAccountNo->setFont(bold);
    txtSurname = ui::namedEdit(this, QStringLiteral("txtSurname"));
    txtFirstName = ui::namedEdit(this, QStringLiteral("txtFirstName"));
    txtStreet = ui::namedEdit(this, QStringLiteral("txtStreet"));
    txtArea = ui::namedEdit(this, QStringLiteral("txtArea"));
    txtCity = ui::namedEdit(this, QStringLiteral("txtCity"));
    txtAmount = ui::namedEdit(this, QStringLiteral("txtAmount"));
    txtAmount->setFont(bold);
    txtAmount->setAlignment(Qt::AlignRight);
    // The id is kept as text in a hidden box, whose name each derived window chooses; accountId()
    // turns it back into a number.
    txtAccountID = ui::hiddenEdit(this, hiddenIdName);
    keys()->bindKey(QKeySequence(Qt::Key_F1), [] { ShowHelpTopic(QStringLiteral("Debtors")); }, ui::Gate::Own);
}

// y is passed by reference and moves down 28 for each row, so the order of the calls is the order
// on the window.
void DebtorEntryWindow::row(QWidget* w, const QString& caption, const QString& labelName, int& y, int width)
{
    ui::labelled(this, caption, labelName, w, 8, y, 100, width);
    y += 28;
}

void DebtorEntryWindow::build(const std::function<void(int& y)>& middle, const std::initializer_list<ui::Command>& commands)
{
    int y = 12;
    row(txtAccountNo, QStringLiteral("Account No "), QStringLiteral("lblAccountNo"), y, 100);
    row(txtSurname, QStringLiteral("Surname "), QStringLiteral("lblSurname"), y);
    row(txtFirstName, QStringLiteral("Firstname "), QStringLiteral("lblFirstName"), y);
    row(txtStreet, QStringLiteral("Street "), QStringLiteral("lblStreet"), y);
    row(txtArea, QStringLiteral("Area "), QStringLiteral("lblArea"), y);
    row(txtCity, QStringLiteral("City "), QStringLiteral("lblCity"), y);
    // The six rows above start at 12 and leave y at 180. If `middle` adds one row, the amount
    // stands at 208, the buttons at 244, and the window is 284 high.
    middle(y);
    row(txtAmount, QStringLiteral("Amount "), QStringLiteral("lblAmount"), y, 140);
    m_commands = std::make_unique<ui::CommandRow>(this, commands);
    m_commands->place(8, y + 8, 116, 28, 6);
    setFixedSize(380, y + 48);
    ui::onLeaving(txtAccountNo, [this] { return accountLeft(); });
    ui::onLeaving(txtAmount, [this] { return amountLeft(); });
    ui::limitFigure(txtAmount, Figure::Amount, m_amountLeftTitle);
    txtAccountNo->setFocus();
}

// toInt() gives 0 for text that is no number, so an empty id box reads as no account.
int DebtorEntryWindow::accountId() const { return txtAccountID->text().toInt(); }

// Without an account every box here is emptied, the number box included, and the id box gets
// m_noAccountId. The amount is not touched.
void DebtorEntryWindow::showAccount(const std::optional<PostingAccount>& a)
{
    txtAccountNo->setText(a ? a->accountNo : QString());
    txtAccountID->setText(a ? QString::number(a->accountId) : m_noAccountId);
    txtSurname->setText(a ? a->surname : QString());
    txtFirstName->setText(a ? a->firstName : QString());
    txtStreet->setText(a ? a->street : QString());
    txtArea->setText(a ? a->area : QString());
    txtCity->setText(a ? a->city : QString());
}

void DebtorEntryWindow::LookUpAccount()
{
    if (txtAccountNo->text().isEmpty()) return;
    showAccount(findPostingAccount(db(), txtAccountNo->text()));
}

// Needs the typed number before showAccount() runs, because that call overwrites the number box
// with the stored number or with nothing.
ui::Leave DebtorEntryWindow::accountLeft()
{
    const QString typed = txtAccountNo->text();
    if (typed.isEmpty()) return ui::Leave::Taken;
    const std::optional<PostingAccount> a = findPostingAccount(db(), typed);
    showAccount(a);
    if (a) return ui::Leave::Taken;
    // No account of that number: the account's boxes are emptied as the
    // operator moves on; a command stops on it, as typed, with the save's
    // word.
    return ui::putBack(txtAccountNo, {}, [this] { accountMissing().show(); });
}

ui::Leave DebtorEntryWindow::amountLeft()
{
    if (const auto shown = postingAmountShown(txtAmount->text())) {
        txtAmount->setText(*shown);
        return ui::Leave::Taken;
    }
    // A text that is no number: 0.00 put back as the operator moves on. A
    // command leaves it as typed: the save refuses it with its own word.
    return ui::commandJudges([this] {
        msgBox(QStringLiteral("Amount must be numeric"), m_amountLeftTitle, MsgIcon::Warning);
        return ui::putBack(txtAmount, QStringLiteral("0.00"));
    });
}

// save() calls this through the virtual function, so a derived window that adds rows can override
// it to reset them too.
void DebtorEntryWindow::clear()
{
    showAccount(std::nullopt);
    txtAmount->setText(m_cleanAmount);
    txtAmount->selectAll();
    txtAccountNo->setFocus();
}

// The journal type has no box here, so TransType does nothing; a window that adds such a box has
// to override this.
void DebtorEntryWindow::goTo(PostingField field)
{
    switch (field) {
    case PostingField::Amount:
        txtAmount->setFocus();
        txtAmount->selectAll();
        break;
    case PostingField::AccountNo: txtAccountNo->setFocus(); break;
    case PostingField::TransType:
    case PostingField::None: break;
    }
}

// The boxes are emptied only when saveEntry() reports no refusal; a refused entry stays for
// correction, and no message is shown from here.
void DebtorEntryWindow::save()
{
    if (const std::optional<PostingRefusal> r = saveEntry()) goTo(r->field);
    else clear();
}

}  // namespace qm::debtors
