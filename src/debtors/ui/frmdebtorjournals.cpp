/*
 * Adds a transaction type to the shared debtor entry window and posts what was entered as a
 * journal. The constructor hands the base class the extra row and the commands, opened() loads the
 * types, and saveEntry() packs the boxes into a JournalForm for DebtorJournals. The loaded type
 * list is kept, because the text in the combo is matched against it when saving.
 */
#include "debtors/ui/frmdebtorjournals.h"

#include "core/globals.h"
#include "core/ui/kit.h"

#include <QComboBox>
#include <QLineEdit>

namespace qm::debtors {

frmDebtorJournals::frmDebtorJournals(QWidget* parent)
    : DebtorEntryWindow(QStringLiteral("frmDebtorJournals"), QStringLiteral("Account Journals"), QStringLiteral("txtAccountID"),
                        QStringLiteral("0"), QStringLiteral("Journals Error"), QStringLiteral("0.00"), parent)
{
    // build() has to come first: the lines after it use the boxes, the command buttons and the
    // combo made in this callback.
    build(
        [this](int& y) {
            cboTransType = new QComboBox(this);
            cboTransType->setObjectName(QStringLiteral("cboTransType"));
            cboTransType->setEditable(true);
            cboTransType->setInsertPolicy(QComboBox::NoInsert);
            row(cboTransType, QStringLiteral("Transaction "), QStringLiteral("lblTransType"), y);
        },
        {
            {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
            ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { clear(); }, Qt::Key_F6}),
            ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
        });
    // The name and address are shown, not typed; the surname may be typed
    // but takes no part in finding the account.
    txtSurname->setFocusPolicy(Qt::ClickFocus);
    for (QLineEdit* e : {txtFirstName, txtStreet, txtArea, txtCity}) ui::lockBox(e);
    ui::limitToColumns(QStringLiteral("DEBTORS"), {{txtSurname, QStringLiteral("SURNAME")}});
    const auto& b = m_commands->buttons();
    // The buttons follow the order of the command list above: Save, Cancel, Close.
    ui::tabOrder({txtAccountNo, cboTransType, txtAmount, b[0], b[1], b[2]});
}

void frmDebtorJournals::opened()
{
    // The list is filled once, when the window opens; the first type shown.
    m_types = DebtorJournals::LoadJournalTypes(db());
    cboTransType->clear();
    // The tran type travels as item data beside the description shown.
    for (const JournalTypeItem& t : m_types) cboTransType->addItem(t.description, t.tranType);
    if (cboTransType->count() > 0) cboTransType->setCurrentIndex(0);
    txtAccountNo->setFocus();
}

// Collects the form and passes back whatever SaveJournal() answers.
std::optional<PostingRefusal> frmDebtorJournals::saveEntry()
{
    JournalForm form;
    form.amount = txtAmount->text();
    form.accountNo = txtAccountNo->text();
    form.surname = txtSurname->text();
    form.accountId = accountId();
    // The combo is editable, so the type is found from the text shown and not from the current
    // index, which typed text need not match.
    form.tranType = DebtorJournals::typeNamed(m_types, cboTransType->currentText());
    return DebtorJournals::SaveJournal(db(), form, PostingClerk::ofSession());
}

void frmDebtorJournals::goTo(PostingField field)
{
    // Only this window knows the type combo; other fields go to the base class.
    if (field == PostingField::TransType) cboTransType->setFocus();
    else DebtorEntryWindow::goTo(field);
}

}  // namespace qm::debtors
