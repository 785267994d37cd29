#pragma once
// The shape the debtor journal and debtor payment windows share: the account
// found by its number, its name and address shown, an amount, and Save,
// Cancel and Close in a row beneath; F1 opens the debtors' help.

#include "core/ui/formwindow.h"
#include "debtors/debtorpostings.h"

#include <memory>

class QLineEdit;

namespace qm::debtors {

class DebtorEntryWindow : public ui::FormWindow {
    Q_OBJECT
public:
    // The account look-up of the number in its box.
    void LookUpAccount();
    // Leaving the account number box: the look-up; a number that finds no
    // account empties the box as the operator moves on, and stops a command.
    ui::Leave accountLeft();
    // Leaving the amount box: a number is shown "###,###,###,###,##0.00";
    // other text gives "Amount must be numeric" and becomes "0.00".
    ui::Leave amountLeft();
    // Empties the window for the next one.
    virtual void clear();
    void save();

protected:
    // The rows between the address and the amount (the journal type, the
    // cheque number) are added by `middle`, which gets the next free top.
    // hiddenIdName: the hidden box of the account id; noAccountId: what it
    // holds when no account is found; cleanAmount: the amount after Cancel.
    DebtorEntryWindow(const QString& name, const QString& caption, const QString& hiddenIdName, const QString& noAccountId,
                      const QString& amountLeftTitle, const QString& cleanAmount, QWidget* parent = nullptr);
    // Lays the window out; `middle` adds its rows at y and moves y on.
    void build(const std::function<void(int& y)>& middle, const std::initializer_list<ui::Command>& commands);
    void row(QWidget* w, const QString& caption, const QString& labelName, int& y, int width = 260);
    // The window's own save; the refusal that stopped it, if any.
    virtual std::optional<PostingRefusal> saveEntry() = 0;
    virtual void goTo(PostingField field);
    // The save's refusal of a missing account ("Select Debtor's Account").
    virtual PostingRefusal accountMissing() const = 0;
    // The account the look-up found (0 for none) as the hidden box holds it.
    int accountId() const;
    void showAccount(const std::optional<PostingAccount>& a);

    QLineEdit* txtAccountNo = nullptr;
    QLineEdit* txtSurname = nullptr;
    QLineEdit* txtFirstName = nullptr;
    QLineEdit* txtStreet = nullptr;
    QLineEdit* txtArea = nullptr;
    QLineEdit* txtCity = nullptr;
    QLineEdit* txtAmount = nullptr;
    QLineEdit* txtAccountID = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;

private:
    QString m_noAccountId;
    QString m_amountLeftTitle;
    QString m_cleanAmount;
};

}  // namespace qm::debtors
