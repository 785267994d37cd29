#pragma once
#include "core/ui/formwindow.h"

class QTableWidget;

namespace qm::security {

// "Users": the pick list of users; SearchString in, the chosen USERNAME out
// (empty after Esc).
class frmUserNames : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmUserNames(QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    // Leaves without a choice, as the close box does.
    void reject() { unload(); }

private:
    void choose(int row);
    QTableWidget* m_grid = nullptr;
};

}  // namespace qm::security
