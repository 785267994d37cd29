#pragma once
// "Order Fullfilment": the goods of one manufacturing order handed over to
// the customer. A second after it opens it lists the order's lines with what
// is outstanding; the operator takes a line into the entry row (double-click
// or Enter), sets the date and the quantity that goes now, and saves the
// issue once. Two seconds after the save the collection note prints.
#include "core/ui/formwindow.h"
#include "stock/orderissues.h"

#include <QTimer>
#include <memory>
#include <optional>

class QDateEdit;
class QLineEdit;
class QTableView;

namespace qm::stock {

class frmMnuOrderFullFillMent : public ui::FormWindow, public ui::InputOf<MnuOrderOpening> {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 1000;
    static constexpr int kPrintMs = 2000;
    explicit frmMnuOrderFullFillMent(QWidget* parent = nullptr);
    void takeInput(const MnuOrderOpening& opening) override { m_orderNo = opening.orderNo; }

    // The operations, as the timers, keys and buttons start them.
    void LoadOrderLines();
    // Takes a list row into the entry row.
    void editLine(int row);
    // The quantity box left: the entry row goes back into its list row.
    ui::Leave StoreLineEntry();
    void ClearLineEntry();
    void save();
    // The print timer's tick: the collection note of the issue saved.
    void tick();

    qint32 orderNo() const { return m_orderNo; }
    const OrderIssueLineModel& lines() const { return m_lines; }
    int editRow() const { return m_editRow; }
    std::optional<qint32> issueId() const { return m_issueId; }
    const QTimer& refreshTimer() const { return TimerRefresh; }
    const QTimer& printTimer() const { return TimerPrint; }

protected:
    void opened() override;
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* txtOrderNo;
    QLineEdit* txtProduct;
    QLineEdit* txtOrderQty;
    QDateEdit* dtpIssueDate;
    QLineEdit* txtQtyIssued;
    QLineEdit* txtProductCode;
    QLineEdit* txtPackSize;
    QTableView* dgOrderLines;
    std::unique_ptr<ui::CommandRow> m_commands;
    QTimer TimerRefresh;
    QTimer TimerPrint;

    OrderIssueLineModel m_lines;
    qint32 m_orderNo = 0;
    int m_editRow = -1;          // EditRow: the row taken into the entry row
    bool m_entryHeld = false;    // the entry row holds that row (it is emptied once stored)
    QString m_oldQtyIssued;      // OldQtyIssued
    std::optional<qint32> m_issueId;
};

}  // namespace qm::stock
