#pragma once
// "Manufacturing Orders": one customer order for manufactured goods, charged
// to a debtor. The operator chooses the debtor, enters the lines (product,
// VAT code, quantity, selling price) and saves the order; two seconds later
// it prints (or, when orders are not printed, the save is confirmed).
// Reprint prints an earlier order by number.
#include "core/ui/formwindow.h"
#include "stock/mnuorders.h"

#include <QTime>
#include <QTimer>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmMnuOrders : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmMnuOrders(QWidget* parent = nullptr);

    // The operations, as the boxes, keys and buttons start them.
    void chooseCustomer();
    void LookupAccount(const QString& accountNo);
    void productEntry();
    void FindProduct();
    void LookupProduct();
    void vatCodeEntered();
    void PriceFromCost();
    ui::Leave sellingCheck();
    void accept();
    void deleteLine();
    void changeLineQuantity();
    void cancel();
    void save();
    void reprint();
    void OpenShelfTalkers();
    // The print timer's tick: prints the order in hand, or confirms the save.
    void tick();

    const MnuOrderLineModel& lines() const { return m_lines; }
    qint32 printOrderNo() const { return m_printOrderNo; }
    const QTimer& printTimer() const { return Timer; }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void resetEntry(const QString& units);
    void showTotal();
    void arm();

    QLineEdit* txtAccountNo;
    QLineEdit* txtAccountName;
    QLineEdit* txtAccountId;
    QLineEdit* txtProduct;
    QLineEdit* txtPCode;
    QLineEdit* txtPackSize;
    QLineEdit* txtVATCode;
    QLineEdit* txtTaxPecent;
    QLabel* lblVATCode;
    QDateEdit* dtpInvDate;
    QLineEdit* txtQtyLoose;
    QLineEdit* txtQtyFull;
    QLineEdit* txtSelling;
    QLineEdit* TxtCost;
    QLineEdit* TxtPriceB4Tax;
    QLineEdit* TxtMarkUp;
    QLineEdit* txtOrderTot;
    QTableView* dgCode;
    std::unique_ptr<ui::CommandRow> m_customer;
    std::unique_ptr<ui::CommandRow> m_lineCommands;  // Accept, Reprint
    std::unique_ptr<ui::CommandRow> m_commands;      // Save, Cancel, Close
    QTimer Timer;

    MnuOrderLineModel m_lines;
    MnuOrderSettings m_settings;
    // The product the last look-up found, by its code, as it was picked.
    std::pair<QString, std::optional<QString>> m_picked;
    QTime m_pickerTime;              // the time of day the order date carries
    QString m_productTextOnEntry;    // ProductTextOnEntry
    QString m_sellingOnEntry;        // SellingOnEntry
    bool m_isReprint = false;        // IsReprint
    qint32 m_printOrderNo = 0;       // the order the print step prints
    bool m_waitCursor = false;
};

}  // namespace qm::stock
