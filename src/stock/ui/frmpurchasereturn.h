#pragma once
// "Purchase Return": goods returned to a supplier line by line, each with the
// stock on hand of its stock line, and saved as one return (a GRV). The stock
// leaves at once and the return prints two seconds later, or, while stock
// exits wait for a second person, the return waits for the confirmation of
// stock exits. Opened from the menu behind the supervisor check, handed the
// authorisation that let it open (the first authoriser when two are needed).
#include "core/authorisation.h"
#include "core/ui/frmprogress.h"
#include "stock/purchasereturns.h"
#include "stock/ui/exitwindow.h"

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmPurchaseReturn : public ExitWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmPurchaseReturn(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override { m_opening = a; }

    // The operations, as the boxes, keys and buttons start them.
    void productEntry();
    // True when a stock line was picked (and looked up).
    bool SearchProduct();
    void LookUpProduct();
    void vatCodeEntry();
    void supplierByName();
    void LookUpSupplierByCode();
    void SetWarehouseId();
    bool costCheck();  // on leaving the cost: false refuses
    void accept();
    void cancel();
    void save();
    void reprint();

    const ReturnLines& lines() const { return m_lines; }
    const PurchaseReturnSetup& setup() const { return m_setup; }
    Quantity stockOnHand() const { return m_stockOnHand; }

protected:
    void opened() override;
    void printDone() override { m_progress.hide(); }

private:
    void showWarehouse();
    void showLineCost();
    StockPrintRequest printRequest(qint64 transNo) const;

    QGroupBox* fmeReturn;
    QLineEdit* txtTaxPecent;
    QLabel* lblVATCode;
    QLineEdit* txtSupplier;
    QComboBox* cboBinLocation;
    QLineEdit* txtInvNo;
    QDateEdit* dtpInvDate;
    QLineEdit* txtGrnNo;
    QTableView* dgCode;
    // Values the window keeps out of sight.
    QLineEdit* txtSuppCode;
    QLineEdit* txtAuthorizedBy;
    ui::ProgressWindow m_progress;  // shown by Save, hidden by the tick

    std::optional<Authorisation> m_opening;
    PurchaseReturnSetup m_setup;
    ReturnLines m_lines;
    Quantity m_stockOnHand;     // StockOnHand
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
    // The supplier the supplier box was last filled with, the same way.
    std::pair<QString, std::optional<QString>> m_supplierPicked;
    QString m_focusSupplierName;  // FocusSupplierName
};

}  // namespace qm::stock
