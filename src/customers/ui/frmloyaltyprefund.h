#pragma once
// "Loyalty Points": turns a customer's change from an earlier sale, or an
// amount paid in advance, into loyalty points. The sales screen hands it the
// customer; closing always starts the online loyalty companion (argument 3).

#include "core/ui/formwindow.h"
#include "core/money.h"
#include "customers/customerpicklists.h"

#include <memory>

class QComboBox;
class QLineEdit;

namespace qm::pos {

// The customer the sales screen chose.
struct FundingCustomer {
    int customerId = 0;
    int clientId = 0;
    QString name;     // surname, a blank, first name
    QString address;  // street, a blank, area
};

inline constexpr WindowRef<void, FundingCustomer> kLoyaltyPrefund{"frmLoyaltyPrefund"};

class frmLoyaltyPrefund : public ui::FormWindow, public ui::InputOf<FundingCustomer> {
    Q_OBJECT
public:
    explicit frmLoyaltyPrefund(QWidget* parent = nullptr);
    void takeInput(const FundingCustomer& customer) override;
    void Save();
    void Cancel();
    // Enter in Trans No: the sale's change, or the prefund mode.
    void transNoEntered();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fillTillTenders();
    void fillSaleTenders(qint64 transNo);
    void tenderChosen();
    void changeEntered();
    void changeLeft();
    void prefundEntered();
    void prefundLeft();
    void showPoints(Money amount);
    QLineEdit* edit(const QString& caption, const QString& name, int row);

    QLineEdit *txtCustomerName, *txtAddress, *txtTransno, *txtTransDate, *txtTillOperator, *txtChangeAmount, *txtPrefundAmount,
        *txtPointsEarned;
    QLineEdit *txtCustomerID, *txtClientId, *txtTranType, *txtTenderTypeId, *txtTenderExchange;
    QComboBox* cmbTType;
    std::unique_ptr<ui::CommandRow> m_commands;
    QString m_changeWhenEntered;
};

// The sales screen's Fund button: when a customer was chosen in the customer
// list the window opens modally for that customer, its number, client id,
// name and address as the list handed them back. False when no customer was
// chosen.
bool openLoyaltyFunding(const std::optional<PickedPerson>& customer);

}  // namespace qm::pos
