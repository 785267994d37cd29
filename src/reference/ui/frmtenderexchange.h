#pragma once
#include "core/money.h"
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "reference/tenderexchange.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace qm::reference {

// "Tender Exchange Rates": the money tenders' rates and discounts, edited in
// a grid and saved together with a history row per tender.
class frmTenderExchange : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmTenderExchange(QWidget* parent = nullptr);
    // The authorisation the opening was given (core/gatedwindows.h).
    void takeInput(const Authorisation& authorisation) override;
    void fillGrid();
    void editRow();
    ui::Leave applyEdit();
    void save();

private:
    // The tender in hand (if any) into the list as the boxes show it; false,
    // its box selected after saying why, when a box holds what its rules
    // would change.
    bool takeBoxes();
    void showEdit(const TenderExchange::Edit& edit);

    QTableWidget* m_grid = nullptr;
    QLineEdit* m_tender = nullptr;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_discount = nullptr;
    int m_rowInHand = 0;
    QString m_remembered;
    Money m_cap;
    std::unique_ptr<ui::CommandRow> m_commands;
    Authorisation m_authorisation;  // the opening's; nobody until handed in
};

}  // namespace qm::reference
