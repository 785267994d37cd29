#pragma once
// "Order Control": the open manufacturing orders, highest number first, read
// a page at a time. New Order captures an order; a double-click hands the
// chosen order over to the fulfilment, Manufacture to the order
// manufacturing window (each shown only once it is built into the program).
#include "core/ui/formwindow.h"
#include "core/ui/pagedtablemodel.h"
#include "stock/mnuorders.h"

#include <memory>
#include <optional>

class QTableView;

namespace qm::stock {

class frmMNUOrderMain : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmMNUOrderMain(QWidget* parent = nullptr);

    void LoadOrders();
    // The order of a data row becomes the chosen one; the current cell moves
    // to its "Order No".
    void choose(int row);
    void fulfil();
    void newOrder();
    void manufacture();
    // The order chosen in the list; none while it lists no order.
    std::optional<qint32> chosenOrder() const { return m_chosen; }
    const PagedTableModel& orders() const { return m_orders; }

protected:
    void opened() override;

private:
    QTableView* dgOrders;
    PagedTableModel m_orders;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<qint32> m_chosen;
    bool m_filling = false;
};

}  // namespace qm::stock
