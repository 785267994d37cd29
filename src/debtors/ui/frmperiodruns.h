#pragma once
// The two runs' windows: "Interest Charge" (frmInterest) and "Debtor
// Discounts" (frmDebtorDiscount). Each gathers its fields, runs its headless
// run with the progress window and shows how it ended.
#include "core/money.h"
#include "core/ui/formwindow.h"

#include <memory>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace qm::debtors {

class frmInterest : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmInterest(QWidget* parent = nullptr);
    void process();

protected:
    void opened() override;

private:
    QLineEdit* txtPercent = nullptr;
    QLineEdit* txtFrom = nullptr;
    QDateEdit* dtpNextCutOffDate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<int> m_tranType;  // the interest type found as the window opened
    Rate m_exchangeRate = Rate(1);
};

class frmDebtorDiscount : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDebtorDiscount(QWidget* parent = nullptr);
    void process();

protected:
    void opened() override;

private:
    QLineEdit* txtClassCode = nullptr;
    QLineEdit* txtDiscount = nullptr;
    QDateEdit* dtpSDate = nullptr;
    QDateEdit* dtpEDate = nullptr;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::debtors
