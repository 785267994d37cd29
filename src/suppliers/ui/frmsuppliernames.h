#pragma once
#include "catalogue/chosensupplier.h"
#include "core/ui/formwindow.h"

#include <optional>

class QTableWidget;

namespace qm::catalogue {

// The supplier pick list: the suppliers whose name begins with the search
// text. Enter or a double-click on a supplier row hands back that supplier;
// Esc leaves without one. See chosensupplier.h for how callers open it.
class frmSupplierNames : public ui::FormWindow, public ui::ResultOf<ChosenSupplier>, public ui::InputOf<SupplierSearch> {
    Q_OBJECT
public:
    explicit frmSupplierNames(QWidget* parent = nullptr);
    void takeInput(const SupplierSearch& search) override { m_search = search; }
    QTableWidget* grid() const { return dgSuppliers; }
    // Takes the current row (nothing while no supplier row is current).
    void choose();
    // Leaves without a choice.
    void leave();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SetSupplierGridHeadings();
    void load();
    void finish(const std::optional<ChosenSupplier>& chosen);
    QTableWidget* dgSuppliers = nullptr;
    SupplierSearch m_search;
    bool m_loaded = false;
};

}  // namespace qm::catalogue
