/*
 * Declares a form window that keeps its text boxes in a map by name, with the combos, the hold
 * mark and the ledger setup as separate members shared by its look-up, save and delete steps.
 */
#pragma once
#include "core/ui/formwindow.h"
#include "debtors/debtoraccounts.h"

#include <QMap>
#include <memory>

class QLineEdit;
class QComboBox;
class QCheckBox;

namespace qm::debtors {

// "Debtor Accounts": create, change and delete debtor accounts. Closing the
// window writes nothing.
class frmDebtorAccount : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDebtorAccount(QWidget* parent = nullptr);

    void loadLists();
    void lookUpAccount();
    void lookUpClass();
    void lookUpTender();
    bool checkBuyingPower();
    void save();
    void search();
    void cancel();
    void remove();

private:
    // A name that was never inserted gives a null pointer, so the spelling must match the
    // constructor's exactly.
    QLineEdit* edit(const char* name) const { return m_edits.value(QString::fromLatin1(name)); }
    QMap<QString, QLineEdit*> m_edits;
    QComboBox* m_class;
    QComboBox* m_title;
    QComboBox* m_tender;
    QCheckBox* m_onHold;
    std::unique_ptr<ui::CommandRow> m_commands;
    DebtorLedgerSetup m_setup;
};

}  // namespace qm::debtors
