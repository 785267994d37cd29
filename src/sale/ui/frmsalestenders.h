#pragma once
// The split tenders dialog: the point-of-sale tenders in a grid, amounts
// entered row by row, the totals, OK and Cancel. The headless SplitTenders
// does the work; the window hands the caller its outcome (OK pressed or not)
// with the dialog's state, which the caller applies to the sale. Closing the
// window counts as Cancel, so an electronic payment approved here always
// reaches the sale.
#include "core/ui/formwindow.h"
#include "sale/splittenders.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace qm::pos {

class frmSalesTenders : public ui::FormWindow, public ui::InputOf<SplitTendersInput>, public ui::ResultOf<SplitTendersOutcome> {
    Q_OBJECT
public:
    explicit frmSalesTenders(QWidget* parent = nullptr);
    void takeInput(const SplitTendersInput& input) override;
    SplitTenders& split() { return m_split; }

    QTableWidget* dgBanking = nullptr;
    QLineEdit *txtTender = nullptr, *txtEquivalentAmount = nullptr, *txtTenderAmount = nullptr, *txtLineChange = nullptr;
    QLineEdit *txtSalesTotal = nullptr, *txtTenderedTotal = nullptr, *txtBalance = nullptr, *txtTotalChange = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showRows();
    void chooseRow();
    // Leaving the amount box applies it to the chosen row.
    ui::Leave applyAmount();
    void finish(bool ok);
    SplitTenders m_split;
    QString m_focusText;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::pos
