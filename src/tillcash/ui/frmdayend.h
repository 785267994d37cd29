#pragma once
#include "core/ui/formwindow.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qm::tillcash {

// "X - Read ": the X reading of a range of days, for every operator ("ALL")
// or one, Detailed or Summary, printed in the workstation's form (the fiscal
// printer after its own X report, else a 32- or 40-column slip). It writes
// nothing and stays open for further readings.
class frmDayEnd : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmDayEnd(QWidget* parent = nullptr);

private:
    void print();
    void lookUpOperator();

    QDateEdit* dtpSDate;
    QDateEdit* dtpEndDate;
    QLineEdit* txtOperatorSearchStr;
    QLineEdit* txtOperator;
    QLineEdit* txtFullName;
    QComboBox* cboRepType;
    QPushButton* cmdPrint;
    QPushButton* cmdClose;
    bool m_lookingUp = false;
};

}  // namespace qm::tillcash
