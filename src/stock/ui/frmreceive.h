#pragma once
#include "core/authorisation.h"
#include "stock/autosavedreceipts.h"
#include "stock/goodsreceived.h"
#include "stock/ui/receiptwindow.h"

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QTableView;

namespace qm {
class PagedTableModel;
}

namespace qm::stock {

// "Receive": one supplier delivery received line by line against the
// invoice and saved as a goods received note. Opened from the menu or the
// toolbar, handed the authorisation that let it open (the first authoriser
// when notes need two).
class frmReceive : public ReceiptWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmReceive(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override { m_opening = a; }

    // The operations, as the boxes, keys and buttons start them.
    void LookUpProduct();
    bool DeriveSellingPrice() override;
    ui::Leave sellingPriceCheck() override;
    void vatCodeLookUp();
    void supplierByName();
    void supplierByCode();
    void accept() override;
    void cancel() override;
    void save() override;
    // Fetch: the list of auto-saved receipts; choosing one reloads it.
    void fetch();
    void chooseParked();
    void closeParkedList();
    void TempLoadReceiptLines(qint64 tempTransNo);
    void TempReloadReceipt(const ClaimedReceipt& receipt);

    bool autoSaveSuspended() const { return AutoSaveSuspended; }

protected:
    void opened() override;

private:
    void productPicked() override { LookUpProduct(); }
    void showTotals() override;
    void resetLineFields() override;
    void lineDeleted(const ReceiptLine& gone) override;
    void quantityChanged(const ReceiptLine& line) override;
    void makeParkedList();
    // Accept's step with the line taken into the table: its copy stored.
    bool autoSave(int row);
    std::optional<qint64> tempTransNo() const;
    // The invoice, its date and the GRN number as the header shows them.
    DocumentInvoice headerInvoice() const;
    // The temporary numbers the held lines' copies are stored under.
    QList<qint64> storedReceipts() const;

    QLineEdit* txtSupplier;
    QLineEdit* TxtGrnNo;
    QLineEdit* txtDiscount;
    QLabel* lblVATCode;
    QLineEdit* txtVatTot;
    QLineEdit* txtExcluciveTot;
    QCheckBox* chkIsVatIncluded;
    // Values the window keeps out of sight.
    QLineEdit* txtSuppCode;
    QLineEdit* txtCurrencyId;
    QLineEdit* txtTempTransNo;
    QFrame* fmeTempSave;
    QTableView* dgTempSave;
    QTableView* dgTempSaveLines;
    PagedTableModel* m_parked;
    PagedTableModel* m_parkedLines;
    bool AutoSaveSuspended = false;

    std::optional<Authorisation> m_opening;
    ReceivingSettings m_settings;
    QString m_savedSupplierName;  // SavedSupplierName
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
    // The supplier the supplier box was last filled with, the same way.
    std::pair<QString, std::optional<QString>> m_supplierPicked;
    QString m_costDerived;        // the cost box's text as the last derivation left it
};

}  // namespace qm::stock
