#pragma once
// The shape the creditor payment and creditor journal windows share: a
// supplier found by name through the supplier pick list or by its code, its
// address shown, an amount, and Save (F2), Cancel (F6), Close (F7).

#include "core/ui/formwindow.h"
#include "creditors/creditorforms.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace qm::creditors {

class CreditorEntryWindow : public ui::FormWindow {
    Q_OBJECT
public:
    CreditorEntryWindow(const QString& name, const QString& caption, bool withTypes, QWidget* parent = nullptr);

    // Leaving the name box: the pick list for its text.
    void ChooseSupplier();
    // Leaving the code box: the supplier with that code.
    ui::Leave LookUpSupplier();
    // Leaving the amount box: a number is shown with two decimals; other text
    // keeps the focus there.
    ui::Leave amountLeft();
    // Empties the window for the next one.
    void clear();
    void save();

protected:
    // The window's own save; the refusal that stopped it, if any.
    virtual std::optional<Refusal> saveEntry() = 0;
    // Whether leaving an empty name box opens the pick list.
    virtual bool choosesOnEmptyName() const = 0;
    void goTo(FormField field);

    QLineEdit* txtSuppName = nullptr;
    QLineEdit* txtSuppCode = nullptr;
    QLineEdit* txtStreet = nullptr;
    QLineEdit* txtArea = nullptr;
    QLineEdit* txtCity = nullptr;
    QComboBox* cboTransType = nullptr;  // the journal window's
    QLineEdit* txtPayment = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
    QString m_title;
};

}  // namespace qm::creditors
