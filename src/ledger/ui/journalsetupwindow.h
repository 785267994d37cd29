#pragma once
// The two automatic journal setup windows share one body: a key list (the
// transaction type or the tender), an account typed as MMM-SSS, a cost type
// (transaction types only), a side, and the grid of the setup's rows.

#include "core/ui/formwindow.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qm::ledger {

struct SetupLine;

class JournalSetupWindow : public ui::FormWindow {
    Q_OBJECT
public:
    ui::Leave chooseKey();
    void chooseAccount();
    void chooseCostType();
    ui::Leave acceptEntry();
    void editRow(int row);
    void deleteRow();
    void save();
    void cancel();

protected:
    enum class Kind { TranType, Tender };
    JournalSetupWindow(Kind kind, const QString& name, const QString& caption, QWidget* parent);

private:
    void loadGrid(int key);
    void setRow(int row, const SetupLine& line);
    bool tenders() const { return m_kind == Kind::Tender; }
    int sideColumn() const { return tenders() ? 3 : 4; }

    Kind m_kind;
    QComboBox* m_key;
    QLineEdit* m_keyName;
    QLineEdit* m_accountNo;
    QLineEdit* m_accountId;
    QLineEdit* m_cashBookName = nullptr;
    QComboBox* m_costType = nullptr;
    QLineEdit* m_costTypeId = nullptr;
    QComboBox* m_side;
    QTableWidget* m_grid;
    int m_editing = -1;
    std::unique_ptr<ui::CommandRow> m_commands;
};

// "Journal Setup": which accounts a transaction type's documents move, with
// which cost type's amount and on which side.
class frmAccJournalSetup : public JournalSetupWindow {
    Q_OBJECT
public:
    explicit frmAccJournalSetup(QWidget* parent = nullptr);
};

// "Journal Setup for Tenders": the cash-book account of each tender.
class frmAccJournalSetUpTenders : public JournalSetupWindow {
    Q_OBJECT
public:
    explicit frmAccJournalSetUpTenders(QWidget* parent = nullptr);
};

}  // namespace qm::ledger
