#pragma once
// "Sales Rep": creates and edits the sales people a sale can name.

#include "customers/ui/customerrecordwindow.h"

namespace qm::pos {

class frmSalesRep : public CustomerRecordWindow {
    Q_OBJECT
public:
    explicit frmSalesRep(QWidget* parent = nullptr);
    void Save();
    void Search();
    void Cancel();
};

}  // namespace qm::pos
