#pragma once
#include "core/ui/formwindow.h"
#include "tillcash/denominations.h"

#include <memory>

class QLineEdit;
class QTableWidget;

namespace qm::tillcash {

// "Denominations": the notes and coins of one tender.
class frmTenderDenominations : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmTenderDenominations(QWidget* parent = nullptr);
    ~frmTenderDenominations() override;

private:
    void chooseTender();
    void loadDenominations(int tenderId);
    ui::Leave takeEntry();
    void editRow();
    void save();
    void cancel();
    void showRows();

    ui::PopupComboBox* cmbTType;
    QLineEdit* txtTenderId;
    QLineEdit* txtDenominationName;
    QLineEdit* txtDenominationValue;
    QLineEdit* txtDenominationId;
    QTableWidget* dgDenomination;
    std::unique_ptr<ui::CommandRow> m_commands;
    // The grid's rows as typed values; the grid only shows them.
    QList<Denomination> m_rows;
    int m_editRow = -1;
};

}  // namespace qm::tillcash
