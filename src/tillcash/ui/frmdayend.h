#pragma once
#include "core/ui/formwindow.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;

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
    std::unique_ptr<ui::CommandRow> m_commands;
    bool m_lookingUp = false;
};

}  // namespace qm::tillcash
