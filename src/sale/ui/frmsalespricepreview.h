#pragma once
// What the basket costs in another tender: the sale screen hands over the
// basket priced at the first tender's rate; Enter in the tender list re-rates
// every line from its base total at the chosen tender's rate. Nothing of the
// sale changes.
#include "core/ui/formwindow.h"
#include "sale/salesscreen.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qm::pos {

// Opened through kPricePreview with the sale's preview.
class frmSalesPricePreview : public ui::FormWindow, public ui::InputOf<PricePreview> {
    Q_OBJECT
public:
    explicit frmSalesPricePreview(QWidget* parent = nullptr);
    void takeInput(const PricePreview& preview) override { m_handed = preview; }

    // Re-rates the lines at the rate of the tender in the list (Enter there).
    void ApplyTenderRate();
    // The rate the last Enter applied (1 until one was).
    Rate TenderExchange() const { return m_rate; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void load(const PricePreview& preview);

    PricePreview m_handed;   // the preview handed over, loaded as the window shows
    PricePreview m_preview;
    Rate m_rate = Rate(1);
    QComboBox* cmbTType = nullptr;
    QLineEdit* txtExchangeRate = nullptr;
    QLineEdit* txtTotal = nullptr;
    QTableWidget* dgProducts = nullptr;
};

}  // namespace qm::pos
