#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "core/ui/frmprogress.h"
#include "stock/autosavedreceipts.h"
#include "stock/goodsreceived.h"
#include "stock/receiptrules.h"
#include "stock/stockprintouts.h"

#include <QDate>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QTableView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace qm {
class PagedTableModel;
}

namespace qm::stock {

// "Receive": one supplier delivery received line by line against the
// invoice and saved as a goods received note. Opened from the menu or the
// toolbar, handed the authorisation that let it open (the first authoriser
// when notes need two).
class frmReceive : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmReceive(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override { m_opening = a; }

    // The operations, as the boxes, keys and buttons start them.
    void productSearch();
    void LookUpProduct();
    void DeriveSellingPrice();
    void sellingPriceCheck();
    void vatCodeLookUp();
    void supplierByName();
    void supplierByCode();
    void accept();
    void cancel();
    void save();
    void deleteLine();
    void changeLineQuantity();
    // Talker (F4), Reprint (F9).
    void talker();
    void reprint();
    // Fetch: the list of auto-saved receipts; choosing one reloads it.
    void fetch();
    void chooseParked();
    void closeParkedList();
    void TempLoadReceiptLines(qint64 tempTransNo);
    void TempReloadReceipt(const ClaimedReceipt& receipt);
    // The tick 2 seconds after a save or a reprint, for the document it was
    // armed for.
    void tick(const StockPrintTimer::Armed& armed);

    const ReceiptTable& lines() const { return m_table; }
    bool autoSaveSuspended() const { return AutoSaveSuspended; }
    bool printArmed() const { return m_printTimer->isArmed(); }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void addGridRow(const ReceiptLine& line);
    void showTotals();
    void resetLineFields();
    void showWarehouse();
    std::optional<Money> fieldNumber(const QLineEdit* e) const;
    // Accept's step with the line taken into the table: its copy stored.
    bool autoSave(int row);
    QString branchNo() const;
    std::optional<qint64> tempTransNo() const;
    // The temporary numbers the held lines' copies are stored under.
    QList<qint64> storedReceipts() const;
    StockPrintRequest printRequest(qint64 transNo) const;

    QLineEdit* txtProduct;
    QLineEdit* txtVATCode;
    QLineEdit* txtSupplier;
    QLineEdit* TxtInvNo;
    QLineEdit* TxtGrnNo;
    QDateEdit* dtpInvDate;
    QLineEdit* txtCurrencyExchangeRate;
    QLineEdit* txtDiscount;
    QLineEdit* txtBatchNo;
    QLineEdit* mskExpiryDate;
    QLineEdit* txtQtyFull;
    QLineEdit* txtQtyLoose;
    QLineEdit* TxtCost;
    QLineEdit* txtSelling;
    QLineEdit* txtPackSize;
    QLineEdit* txtTaxPecent;
    QLabel* lblVATCode;
    QLineEdit* TxtMarkUp;
    QLineEdit* TxtPriceB4Tax;
    QLineEdit* TxtReceivedTot;
    QLineEdit* txtVatTot;
    QLineEdit* txtExcluciveTot;
    QCheckBox* chkIsVatIncluded;
    QComboBox* cboBinLocation;
    QTableWidget* dgCode;
    // Values the window keeps out of sight.
    QLineEdit* TxtPCode;
    QLineEdit* txtSuppCode;
    QLineEdit* txtBinLocationId;
    QLineEdit* txtCurrencyId;
    QLineEdit* txtAuthorizedBy;
    QLineEdit* txtDocNo;
    QLineEdit* txtTempTransNo;
    QFrame* fmeTempSave;
    QTableView* dgTempSave;
    QTableView* dgTempSaveLines;
    PagedTableModel* m_parked;
    PagedTableModel* m_parkedLines;
    std::unique_ptr<ui::CommandRow> m_commands;
    StockPrintTimer* m_printTimer;
    ui::ProgressWindow m_progress;  // shown by Save, hidden by the tick
    bool AutoSaveSuspended = false;

    std::optional<Authorisation> m_opening;
    ReceivingSettings m_settings;
    QList<Warehouse> m_warehouses;
    ReceiptTable m_table;
    QString m_savedFieldText;     // SavedFieldText
    QString m_savedSupplierName;  // SavedSupplierName
    Money m_savedSellingPrice;    // SavedSellingPrice
    QString m_costDerived;        // the cost box's text as the last derivation left it
};

}  // namespace qm::stock
