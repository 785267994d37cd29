#pragma once
#include "core/ui/formwindow.h"
#include "security/access.h"

class QTableWidget;

namespace qm::security {

// "Users": the pick list of users (kUserNames); the search text in, the user
// picked out (nothing after Esc or the close box).
class frmUserNames : public ui::FormWindow, public ui::ResultOf<UserEntry>, public ui::InputOf<UserSearch> {
    Q_OBJECT
public:
    explicit frmUserNames(QWidget* parent = nullptr);
    // Lists the users the search text finds.
    void takeInput(const UserSearch& search) override;
    QTableWidget* grid() const { return m_grid; }
    // Leaves without a choice, as the close box does.
    void reject() { unload(); }

private:
    void choose(int row);
    QTableWidget* m_grid = nullptr;
    QList<UserEntry> m_users;
};

}  // namespace qm::security
