#pragma once
// "Cash Customers": keeps the cash and loyalty customers. A new customer
// gets the next number and an opening points row worth the branch's initial
// points. Closing starts the online loyalty companion (argument 4) when the
// branch runs centralised loyalty.

#include "customers/ui/customerrecordwindow.h"

namespace qm::pos {

class frmCashCustomer : public CustomerRecordWindow {
    Q_OBJECT
public:
    explicit frmCashCustomer(QWidget* parent = nullptr);
    void Save();
    void Search();
    void Cancel();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* m_initPoints;
};

}  // namespace qm::pos
