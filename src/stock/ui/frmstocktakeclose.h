#pragma once
#include "core/ui/formwindow.h"
#include "core/ui/listpair.h"
#include "stock/stocktake.h"

#include <memory>

namespace qm::stock {

// "Close Stocktake": the open bins of the workstation's warehouse, all to
// close when it opens; Terminate closes the chosen ones and, when no bin
// stays on the stocktake, ends it.
class frmStocktakeClose : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmStocktakeClose(QWidget* parent = nullptr);
    void terminate();
    ui::ListPair& bins() { return *m_bins; }

protected:
    void opened() override;

private:
    std::unique_ptr<ui::ListPair> m_bins;
    std::unique_ptr<ui::CommandRow> m_commands;
    int m_warehouse = 1;
};

}  // namespace qm::stock
