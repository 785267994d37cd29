#pragma once
// The return picker: the operator names an earlier sale, chooses its lines,
// quantities and prices, the refund tender and the reason; Return hands the
// refund basket to the sales screen. The window writes nothing to the
// database; its logic is ReturnPicker's.
#include "core/ui/formwindow.h"
#include "returns/returns.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace qm::pos {

class ReturnLinesModel;
class SalesScreen;

// Opened through kSalesReturn with the sales screen it fills.
class frmSalesReturn : public ui::FormWindow, public ui::InputOf<ReturnTarget> {
    Q_OBJECT
public:
    explicit frmSalesReturn(QWidget* parent = nullptr);
    ~frmSalesReturn() override;
    void takeInput(const ReturnTarget& target) override { setTarget(target.sale); }

    // Shows a freshly loaded picker modally over the sales screen; after
    // Return the refund basket is in the screen, after Cancel nothing is.
    static void pick(SalesScreen& screen);
    void setTarget(SalesScreen* screen) { m_target = screen; }
    ReturnPicker& picker() { return *m_picker; }

    QLineEdit *txtTransno = nullptr, *txtTransDate = nullptr, *txtTillOperator = nullptr, *txtReturnReason = nullptr,
              *txtAccountNo = nullptr, *txtTotal = nullptr, *txtReturnQty = nullptr, *txtReturnPrice = nullptr;
    QComboBox* cmbTType = nullptr;
    QLabel *lblDebtor = nullptr, *lblAddress = nullptr;
    QTableView* dgReturns = nullptr;
    QFrame* fmeQty = nullptr;
    QPushButton *cmdReturn = nullptr, *cmdCancel = nullptr;

private:
    ui::Leave lookUp();
    void editLine();
    void acceptLine();
    void dropLine(bool toGrid);
    void buildBasket();
    void reasonEnter();
    void toFirstLine();
    void showState();

    std::unique_ptr<ReturnPicker> m_picker;
    ReturnLinesModel* m_model = nullptr;
    SalesScreen* m_target = nullptr;
};

}  // namespace qm::pos
