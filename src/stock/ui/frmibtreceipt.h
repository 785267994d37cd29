#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "core/ui/frmprogress.h"
#include "stock/ibtreceipt.h"
#include "stock/receiptrules.h"
#include "stock/stockprintouts.h"
#include "stock/warehouse.h"

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qm::stock {

// "IBT Receipt": stock another branch despatched to this one, received line
// by line against the sending branch's number and its despatch number and
// date, and saved as one transfer receipt. Opened from the menu, handed the
// authorisation that let it open (the first authoriser when receipts need
// two).
class frmIBTReceipt : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmIBTReceipt(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override { m_opening = a; }

    // The operations, as the boxes, keys and buttons start them.
    void branchCheck();
    void rateCheck();
    void FindProduct();
    void FindProductExtended();
    void LookUpProduct();
    void DeriveSellingPrice();
    void sellingPriceCheck();
    void accept();
    void cancel();
    void save();
    void deleteLine();
    void changeLineQuantity();
    // Talker (F4), Reprint (F9).
    void talker();
    void reprint();
    // The tick 2 seconds after a save or a reprint.
    void tick(const StockPrintTimer::Armed& armed);

    const ReceiptTable& lines() const { return m_table; }
    const TransferReceiptSettings& settings() const { return m_settings; }
    bool printArmed() const { return m_printTimer->isArmed(); }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void addGridRow(const ReceiptLine& line);
    void showTotal();
    void resetLineFields();
    void showWarehouse();
    QString branchNo() const;
    StockPrintRequest printRequest(qint64 transNo) const;

    QLineEdit* txtFromBranch;
    QLabel* lblBranchName;
    QLineEdit* txtProduct;
    QLineEdit* txtPackSize;
    QLineEdit* txtTaxPecent;
    QLineEdit* TxtMarkUp;
    QComboBox* cboBinLocation;
    QLineEdit* TxtInvNo;
    QLineEdit* txtCurrencyExchangeRate;
    QDateEdit* dtpInvDate;
    QLineEdit* txtBatchNo;
    QLineEdit* mskExpiryDate;
    QLineEdit* txtQtyFull;
    QLineEdit* txtQtyLoose;
    QLineEdit* TxtCost;
    QLineEdit* TxtSelling;
    QLineEdit* TxtPriceB4Tax;
    QTableWidget* dgCode;
    QLineEdit* TxtReceivedTot;
    // Values the window keeps out of sight.
    QLineEdit* TxtPCode;
    QLineEdit* txtVATCode;
    QLineEdit* txtBinLocationId;
    QLineEdit* txtAuthorizedBy;
    QLineEdit* txtDocNo;
    std::unique_ptr<ui::CommandRow> m_commands;
    StockPrintTimer* m_printTimer;
    ui::ProgressWindow m_progress;  // shown by Save, hidden by the tick

    std::optional<Authorisation> m_opening;
    TransferReceiptSettings m_settings;
    QList<Warehouse> m_warehouses;
    ReceiptTable m_table;
    QString m_savedFieldText;   // SavedFieldText
    Money m_savedSellingPrice;  // SavedSellingPrice
};

}  // namespace qm::stock
