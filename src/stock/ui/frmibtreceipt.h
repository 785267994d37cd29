#pragma once
#include "core/authorisation.h"
#include "stock/ibtreceipt.h"
#include "stock/ui/receiptwindow.h"

#include <optional>

class QLabel;

namespace qm::stock {

// "IBT Receipt": stock another branch despatched to this one, received line
// by line against the sending branch's number and its despatch number and
// date, and saved as one transfer receipt. Opened from the menu, handed the
// authorisation that let it open (the first authoriser when receipts need
// two).
class frmIBTReceipt : public ReceiptWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmIBTReceipt(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override { m_opening = a; }

    // The operations, as the boxes, keys and buttons start them.
    ui::Leave branchCheck();
    ui::Leave rateCheck();
    void FindProductExtended();
    void LookUpProduct();
    bool DeriveSellingPrice() override;
    ui::Leave sellingPriceCheck() override;
    void accept() override;
    void cancel() override;
    void save() override;
    void reprint() override;

    const TransferReceiptSettings& settings() const { return m_settings; }

protected:
    void opened() override;

private:
    void productEntered() override;
    void productPicked() override;
    void showTotals() override;
    StockPrintRequest printRequest(qint64 transNo) const override;

    QLineEdit* txtFromBranch;
    QLabel* lblBranchName;

    std::optional<Authorisation> m_opening;
    TransferReceiptSettings m_settings;
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
};

}  // namespace qm::stock
