#pragma once
#include "core/authorisation.h"
#include "core/menuwindows.h"
#include "core/ui/formwindow.h"
#include "tillcash/zread.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qm::tillcash {

// "Z Read": saves the day end (cheIsShiftChange clear) or the shift end
// (ticked; opened for the shift end, with the caption "Shift End"). The
// save always covers every operator. Modeless; it stays open after a save.
class frmZRead : public ui::FormWindow, public ui::InputOf<Authorisation>, public ui::InputOf<ShiftOpening> {
    Q_OBJECT
public:
    explicit frmZRead(QWidget* parent = nullptr);
    // The authorisation the opening was given (core/gatedwindows.h).
    // The Z read's opening: the day end, its caption "Z Read".
    void takeInput(const Authorisation& authorisation) override;
    // The shift end's (core/menuwindows.h): caption "Shift End", the operator
    // box fixed.
    void takeInput(const ShiftOpening& opening) override;
    ~frmZRead() override;

private:
    ZReadMode mode() const;
    void save();

    QLineEdit* txtOperator;
    QLineEdit* txtFullName;
    QCheckBox* cheIsShiftChange;
    QProgressBar* Progress;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

    // The medical-aid sales type read at the opening; 0 when there is none.
    int m_medAidSalesTranType = 0;
    // The supervisor who authorised this opening; 0 when none was asked.
    int m_openingAuthoriser = 0;
};

}  // namespace qm::tillcash
