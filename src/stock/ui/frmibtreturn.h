#pragma once
// The despatch window "IBT Despatch" (frmIBTReturn): the operator names the
// destination branch and captures product lines; Save posts one despatch,
// the stock leaves and the document prints two seconds later, or the exit
// waits for a second person's confirmation. Reprint prints an earlier
// despatch by number. Handed the authorisation that let it open: its
// authoriser is the despatch's first.
#include "core/authorisation.h"
#include "core/ui/capturewindow.h"
#include "core/gatedwindows.h"
#include "stock/ibtdespatch.h"
#include "stock/stockprintouts.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmIBTReturn : public ui::CaptureWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    QString statusText() const { return m_status->text(); }
    explicit frmIBTReturn(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override;

    // The operations, as the boxes, keys and buttons start them.
    void branchLookUp();
    void productEntry();
    void SearchProduct();
    void productLookUp();
    // The checks on leaving the full quantity and the cost: false refuses.
    bool fullQuantityCheck();
    bool costCheck();
    void accept();
    void changeLineQuantity(int row);
    void cancel();
    void SaveDespatch();
    void reprint();
    // The print timer's tick: the despatch it was armed for.
    void tick(const StockPrintTimer::Armed& armed);

    const DespatchLineModel& lines() const { return m_lines; }
    const DespatchSetup& setup() const { return m_setup; }
    bool printArmed() const { return m_printTimer->isArmed(); }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void resetEntry();
    void showWarehouse(int id);
    void showFullPacksCost();
    void armPrint(qint64 transNo, bool reprint);

    QGroupBox* fmeDespatch;
    QLineEdit* txtFromBranch;
    QLabel* lblBranchName;
    QLineEdit* txtProduct;
    QLineEdit* txtPackSize;
    QComboBox* cboBinLocation;
    QLineEdit* txtQtyFull;
    QLineEdit* txtQtyLoose;
    QLineEdit* TxtCost;
    QLineEdit* txtSelling;
    QLineEdit* txtTotal;
    QLineEdit* txtPCode;
    QLineEdit* txtVATCode;
    QLineEdit* txtBinLocationId;
    QLineEdit* txtAuthorizedBy;
    QTableView* dgCode;
    std::unique_ptr<ui::CommandRow> m_frameCommands;  // Accept, Reprint
    std::unique_ptr<ui::CommandRow> m_commands;       // Save, Cancel, Close
    ui::StatusLine* m_status;  // what the last save did
    QString m_savedWhat;                       // the document the tick prints, as the status line names it
    StockPrintTimer* m_printTimer;

    DespatchLineModel m_lines;
    DespatchSetup m_setup;
    Authorisation m_opening;
    std::unique_ptr<ui::LineEntry> m_entry;  // the product looked up, the quantities and the cost checked
    Quantity m_lineStock;          // LineStock
};

}  // namespace qm::stock
