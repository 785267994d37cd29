#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace qm::ledger {

// "Account Names": back-office staff create and change ledger accounts, mark
// cash-book accounts and give an account its opening balance.
class frmAccAccountNames : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAccAccountNames(QWidget* parent = nullptr);

    void lookupAccount();
    void chooseType();
    void saveAccount();
    void cancel();

private:
    void cashBookChanged(bool ticked);
    QLineEdit* m_accNo;
    QLineEdit* m_accName;
    QComboBox* m_accType;
    QCheckBox* m_cashBook;
    QLabel* m_openingLabel;
    QLineEdit* m_opening;
    QLabel* m_rateLabel;
    QLineEdit* m_rate;
    QLineEdit* m_accountId;
    QLineEdit* m_accTypeId;
    QLineEdit* m_contraCash;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::ledger
