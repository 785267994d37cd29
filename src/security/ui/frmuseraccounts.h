#pragma once
#include "core/ui/formwindow.h"
#include "security/useraccounts.h"

class QCheckBox;
class QLineEdit;

namespace qm::security {

// "User Accounts": creates users, changes their details, group and ranking,
// and deactivates them.
class frmUserAccounts : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUserAccounts(QWidget* parent = nullptr);
    QLineEdit* box(const QString& name) const;
    ui::PopupComboBox* groupBox() const { return m_group; }
    QCheckBox* supervisorBox() const { return m_supervisor; }
    const UserAccounts& logic() const { return m_logic; }

private:
    void save();
    void cancel();
    void remove();
    UserAccountForm form() const;
    void display(const UserAccountForm& f);
    // The answer of leaving the group or the ranking box: what the choice
    // puts back in it (`shown`) and whether a command goes on.
    ui::Leave answer(QWidget* box, UserAccounts::Choice choice, const QString& shown);
    template <class Step>
    void run(Step step);

    UserAccounts m_logic;
    std::unique_ptr<ui::CommandRow> m_commands;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_position = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_conPass = nullptr;
    QCheckBox* m_supervisor = nullptr;
    ui::PopupComboBox* m_group = nullptr;
    QLineEdit* m_ranking = nullptr;
    QLineEdit* m_groupId = nullptr;
};

}  // namespace qm::security
