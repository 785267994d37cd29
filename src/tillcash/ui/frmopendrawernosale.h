#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QLineEdit;

namespace qm::tillcash {

// "Open Drawer No Sale": a supervisor opens the cash drawer outside a sale.
class frmOpenDrawerNoSale : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmOpenDrawerNoSale(QWidget* parent = nullptr);
    ~frmOpenDrawerNoSale() override;

private:
    void openDrawer();

    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::tillcash
