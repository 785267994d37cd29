#pragma once
// The scripts picking window at the till: the due scripts of one kind (the
// patients' shortfalls or the medical aids' parts, as the till hands it),
// marked with Space, loaded into the sale with Enter or an Rx barcode scan;
// F3 tells who sold a script, Delete takes sold scripts off the lists. It
// loads the list when it is handed the sale and unloads itself once the
// scripts are in the sale.
#include "core/ui/formwindow.h"
#include "pharmacy/scriptlist.h"
#include "sale/scriptpicking.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

namespace qm::pos {
class SalesScreen;
}

namespace qm::pharmacy {

class ScriptListModel;

class frmScriptsInterface : public ui::FormWindow, public ui::InputOf<pos::ScriptsForSale> {
    Q_OBJECT
public:
    explicit frmScriptsInterface(QWidget* parent = nullptr);

    // The sale the scripts go into and their kind, as the till hands them:
    // the list of that kind loads.
    void takeInput(const pos::ScriptsForSale& input) override;
    ScriptListModel* model() const { return m_model; }

    // The window's procedures.
    void load();
    void ShowProgress(int total, int current, const QString& caption);
    void HideProgress();
    void LoadChosenScripts();

private:
    ScriptMoney kind() const;
    int currentRow() const;
    // The current row and the marked rows, in list order.
    QList<int> takenRows() const;
    void toggleMark();
    void whoSoldIt();
    void deleteScripts();
    void scan();
    void closeWithoutLoading();

    QTableView* dgScripts;
    QLineEdit* txtScanRxBarcode;
    QLabel* lblScanRx;
    QLabel* lblMsg2;
    QFrame* picMSG;
    QProgressBar* Progress;
    QLabel* lblMSG;
    ScriptListModel* m_model;
    pos::SalesScreen* m_sale = nullptr;
    bool m_shortfall = false;
    bool m_autoPickMedAidAccount = false;
};

}  // namespace qm::pharmacy
