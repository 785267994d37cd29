#pragma once
#include "core/ui/formwindow.h"
#include "stock/pricechange.h"
#include "stock/pricechangeopening.h"

#include <memory>
#include <optional>

class QLineEdit;

namespace qm::stock {

// "Cost Price Changes": the cost and selling price of one stock line. Opened
// from the menu (modeless, empty) or from a finder's F3 (modal, with the
// line); hands back the selling price of the last line saved.
class frmCostPriceChange : public ui::FormWindow, public ui::ResultOf<Money>, public ui::InputOf<PriceChangeOpening> {
    Q_OBJECT
public:
    explicit frmCostPriceChange(QWidget* parent = nullptr);
    void takeInput(const PriceChangeOpening& opening) override { m_opening = opening; }

    // The operations, as the boxes and keys start them.
    ui::Leave findTheLine();
    ui::Leave forexCostToCost();
    ui::Leave costCheck();
    bool sellingPriceCheck();
    void pickProductFromList();
    void save();
    void cancel();
    // After a save (or one with nothing to save): the next line starts at its
    // code, so that codes typed on are not taken for its prices.
    void startNextLine();

protected:
    void opened() override;

private:
    void showLine(const FoundLine& line);
    std::optional<Money> taxRate() const;
    void writePrices(const LinePrices& p);
    void selectAll(QLineEdit* e);

    QLineEdit* txtProductCode;
    QLineEdit* txtProduct;
    QLineEdit* txtTaxCode;
    QLineEdit* TxtMarkUp;
    QLineEdit* txtForexCost;
    QLineEdit* TxtCost;
    QLineEdit* TxtPriceB4Tax;
    QLineEdit* TxtSelling;
    QLineEdit* txtPackSize;
    QLineEdit* txtAuthorizedBy;
    std::unique_ptr<ui::CommandRow> m_commands;

    std::optional<PriceChangeOpening> m_opening;
    std::optional<catalogue::StockLineKey> m_line;  // the line shown
    std::optional<Money> m_priceOnEntry;            // PriceOnEntry: 0 when the box held no number
    QString m_productTextOnEntry;
    bool m_useForexCost = false;
    bool m_byTwo = false;
    bool m_clearing = false;  // Cancel is emptying the boxes
};

}  // namespace qm::stock
