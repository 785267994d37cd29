#pragma once
#include "core/ui/formwindow.h"

#include <functional>
#include <memory>

namespace qm::exchange {

// "Backup": backs the database up into the weekday's file (see backup.h).
class frmBackUp : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmBackUp(QWidget* parent = nullptr);
    // The save dialog (a window test puts its own answer here).
    std::function<QString()> chooseFile;

protected:
    void opened() override;

private:
    void backup();
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::exchange
