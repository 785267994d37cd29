#pragma once
// The despatch window "IBT Despatch" (frmIBTReturn): the operator names the
// destination branch and captures product lines; Save posts one despatch,
// the stock leaves and the document prints two seconds later, or the exit
// waits for a second person's confirmation. Reprint prints an earlier
// despatch by number. Handed the authorisation that let it open: its
// authoriser is the despatch's first.
#include "core/authorisation.h"
#include "core/gatedwindows.h"
#include "stock/ibtdespatch.h"
#include "stock/ui/exitwindow.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmIBTReturn : public ExitWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmIBTReturn(QWidget* parent = nullptr);
    void takeInput(const Authorisation& a) override;

    // The operations, as the boxes, keys and buttons start them.
    ui::Leave branchLookUp();
    // False when the text was refused (a barcode that is none).
    bool productEntry();
    // True when a stock line was picked (and looked up).
    bool SearchProduct();
    void productLookUp();
    // The checks on leaving the full quantity and the cost: false refuses.
    ui::Leave fullQuantityCheck();
    bool costCheck();
    void accept();
    void cancel();
    void SaveDespatch();
    void reprint();

    const DespatchLineModel& lines() const { return m_lines; }
    const DespatchSetup& setup() const { return m_setup; }

protected:
    void opened() override;

private:
    void resetEntry() override;
    // The full packs' cost as the boxes hold them (nothing when either is
    // no number); false, refused in words, when it is beyond an amount's
    // limit.
    bool fullPacksCost(std::optional<Money>& total);
    // The full packs' cost in Line Cost; false (refused in words, nothing
    // shown) when it is beyond an amount's limit.
    bool showFullPacksCost();
    void showWarehouse(int id);
    void printDespatch(qint64 transNo, bool reprint);

    QGroupBox* fmeDespatch;
    QLineEdit* txtFromBranch;
    QLabel* lblBranchName;
    QComboBox* cboBinLocation;
    QLineEdit* txtAuthorizedBy;
    QTableView* dgCode;

    DespatchLineModel m_lines;
    DespatchSetup m_setup;
    Authorisation m_opening;
    Quantity m_lineStock;          // LineStock
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
};

}  // namespace qm::stock
