#pragma once
#include "core/money.h"
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace qm::reference {

// "Tender Exchange Rates": the money tenders' rates and discounts, edited in
// a grid and saved together with a history row per tender.
class frmTenderExchange : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmTenderExchange(QWidget* parent = nullptr);
    void fillGrid();
    void editRow();
    void applyEdit();
    void save();

private:
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_tender = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_discount = nullptr;
    int m_rowInHand = 0;
    QString m_remembered;
    Money m_cap;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
