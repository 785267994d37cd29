#pragma once
// The item-detail dialog: the stock line of the product the code entry or the
// finder handed over (its typed input, kItemDetail), its stock and
// derived price, the quantity and price the cashier may change, Accept (F3)
// into the sale screen's basket and Cancel (F6, Esc). The work is ItemDetail's;
// the dialog shows its boxes and passes the keys on.
#include "core/ui/formwindow.h"
#include "sale/itemdetail.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qm::pos {

class SalesScreen;

class frmItemDetail : public ui::FormWindow, public ui::InputOf<ItemToSell> {
    Q_OBJECT
public:
    explicit frmItemDetail(QWidget* parent = nullptr);
    ~frmItemDetail() override;

    // Loads the product's line for the given sale's basket.
    void takeInput(const ItemToSell& item) override;

    ItemDetail& detail() { return *m_detail; }
    void HandleFunctionKeys(int key);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void load(const ItemToSell& item);
    void show(bool all);  // boxes from the headless detail
    void take();          // the typed quantity and price into it
    void accept();
    void cancel();
    bool validatePrice();

    std::unique_ptr<SalesScreen> m_ownSale;
    std::unique_ptr<ItemDetail> m_detail;
    bool m_shownOnce = false;

    QLineEdit *txtDescription = nullptr, *txtProductCode = nullptr, *txtPackSize = nullptr, *txtInStock = nullptr,
              *txtBinLocation = nullptr, *txtQty = nullptr, *txtPrice = nullptr, *txtTotal = nullptr;
    QLabel* lblForex = nullptr;
    QPushButton *cmdAccept = nullptr, *cmdCancel = nullptr;
};

}  // namespace qm::pos
