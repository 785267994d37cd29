#pragma once
// "Extended Product Search": the stock lines matching SearchString, with
// price, stock and a reorder marker. Enter hands the line back, Esc hands
// back nothing, the close box changes no value; F3 changes the line's price
// where the price change is allowed, and the list is searched again.
#include "core/ui/picklistwindow.h"
#include "pos/productlists.h"

class QLabel;

namespace qm::pos {

class frmProdSearch : public ui::PickListWindow {
    Q_OBJECT
public:
    explicit frmProdSearch(QWidget* parent = nullptr);
    void priceChange();

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;
    void closedByBox() override {}

private:
    QLabel* lblCmd;
    QString txtSearchPara;  // the caller's search text while the window is open
};

}  // namespace qm::pos
