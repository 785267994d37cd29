#pragma once
#include "core/ui/formwindow.h"
#include "debtors/accountsearch.h"
#include "debtors/chosenaccount.h"

#include <QMap>
#include <memory>
#include <optional>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QLabel;
class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::debtors {

// "Account Search": finds a debtor account by number, surname or from the
// list, shows its balance and available credit, and hands it back to the
// window that opened it as a ChosenAccount (see chosenaccount.h); the till
// takes it with the corporate member details F5 captured (TillAccountChoice).
class frmAccountSearch : public ui::FormWindow,
                         public ui::InputOf<ChooserMode>,
                         public ui::ResultOf<ChosenAccount>,
                         public ui::ResultOf<TillAccountChoice>,
                         public ui::ResultOf<ChooserEnding> {
    Q_OBJECT
public:
    explicit frmAccountSearch(QWidget* parent = nullptr);
    // Who opens it (see chosenaccount.h); kept until the next opening says.
    void takeInput(const ChooserMode& mode) override { m_mode = mode; }
    ChooserMode mode() const { return m_mode; }
    // How the last opening ended, with the account after OK.
    const std::optional<ChooserEnding>& ending() const { return ui::ResultOf<ChooserEnding>::result(); }
    // The account handed back (what kAccountSearch gives its caller).
    using ui::ResultOf<ChosenAccount>::result;

    // Back to the state of a fresh opening: empty fields, the list of accounts
    // not on hold, the hand-over values reset.
    void opening();
    void LoadAccountByNumber();
    void ClearAccountFields();
    void searchSurname();
    // The look-up of the number or surname typed in the box, as it is left:
    // one that finds no account empties the box as the operator moves on,
    // and stops a command, the box as typed.
    ui::Leave keptIfNoneFound(QLineEdit* box, const std::function<void()>& lookUp);
    void chooseListRow();
    void ok();
    void cancel();
    void history();
    void exportEdi();
    void corporateDetails();
    bool itemFound() const { return m_itemFound; }
    const std::optional<ChooserAccount>& shown() const { return m_shown; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fillList(const QString& surname, bool onlyNotOnHold);
    // The shown account for the history and claim-export windows; none
    // (after the warning) while no account number is shown.
    std::optional<AccountShown> shownForSubWindow();
    QLineEdit* edit(const char* name) const { return m_edits.value(QString::fromLatin1(name)); }
    QMap<QString, QLineEdit*> m_edits;
    QComboBox* m_title;
    QCheckBox* m_onHold;
    QLabel* m_corporate;
    QTableView* m_list;
    PagedTableModel* m_model;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<ChooserAccount> m_shown;
    bool m_itemFound = false;
    bool m_finished = false;
    ChooserMode m_mode = ChooserMode::DebtorAccount;
    ChooserEnd m_end = ChooserEnd::Closed;
    // What F5's delivery prompt handed back since the window opened.
    std::optional<QString> m_corporateMember;
    bool m_filling = false;
};

}  // namespace qm::debtors
