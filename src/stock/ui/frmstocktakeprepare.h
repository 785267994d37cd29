#pragma once
#include "core/ui/formwindow.h"
#include "core/ui/listpair.h"
#include "stock/stocktake.h"

#include <memory>

namespace qm::stock {

// "StockTake - Prepare": the free bins of the workstation's warehouse, all
// on the stocktake when it opens; Run takes the chosen ones in, for a new
// stocktake or the running one the menu handed over.
class frmStockTakePrepare : public ui::FormWindow, public ui::InputOf<PrepareOpening> {
    Q_OBJECT
public:
    explicit frmStockTakePrepare(QWidget* parent = nullptr);
    void takeInput(const PrepareOpening& opening) override { m_opening = opening; }
    void run();
    ui::ListPair& bins() { return *m_bins; }

protected:
    void opened() override;

private:
    std::unique_ptr<ui::ListPair> m_bins;
    std::unique_ptr<ui::CommandRow> m_commands;
    PrepareOpening m_opening;
    int m_warehouse = 1;
};

}  // namespace qm::stock
