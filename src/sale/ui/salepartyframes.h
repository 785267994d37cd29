#pragma once
// The party frames of the point-of-sale screen: the customer frame ("Cash
// Customer Search"), the lay-by frame ("Layby Account Search") and the sales
// person frame ("Sales Rep Search"), opened from the party menu fmeAcc, with
// the debtor chooser behind "&Account" and the loyalty balance wait. The
// rules are SaleParties'; the frames gather the typed text and show.

#include "sale/loyaltyexchange.h"
#include "sale/saleparties.h"

#include <QObject>
#include <functional>

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm::pos {

class SalesScreen;

class SalePartyFrames : public QObject {
    Q_OBJECT
public:
    // The frames are made as children of the sale window; `refresh` shows
    // the sale's state, `focusCode` puts the focus in the code box.
    SalePartyFrames(QWidget* sales, SalesScreen& screen, std::function<void()> refresh, std::function<void()> focusCode);

    SaleParties& parties() { return m_parties; }
    LoyaltyExchange& loyalty() { return *m_loyalty; }

    // A button of the party menu was pressed (its object name).
    void menuButton(const QString& name);
    // Places the frames above the given button.
    void place(QWidget* above);
    // The loyalty check of a complete basket (Enter on an empty code box).
    // True when the claim box was opened (it takes the focus).
    bool loyaltyCheck();
    // The sale's customer shown from its number (the sales return's load).
    void loadCashCustomer();

    QFrame *fmeCustomer = nullptr, *fmeLayBy = nullptr, *fmeSalesRep = nullptr;
    QLineEdit *txtCustomer = nullptr, *txtLayByAccount = nullptr, *txtSalesPerson = nullptr;
    QPushButton *cmdContinue = nullptr, *cmdAdd = nullptr, *cmdPrefund = nullptr, *cmdLoyaltyRefresh = nullptr;
    QPushButton *cmdLaybyContinue = nullptr, *cmdNewLaybyAccount = nullptr, *cmdNewSalesRep = nullptr;

private:
    QFrame* frame(const QString& name, const QString& title, const QString& label, const QString& boxName, QLineEdit*& box);
    void showFrame(QFrame* f, QLineEdit* box);
    void closeFrame(QFrame* f);
    void debtor();
    void customerSearch();
    void customerContinue();
    void newCustomer();
    void fund();
    void laybySearch();
    void laybyContinue();
    void salesPersonSearch();
    void newSalesPerson();
    void cancel(QObject* from);
    void done();

    QWidget* m_sales;
    SalesScreen& m_screen;
    SaleParties m_parties;
    LoyaltyExchange* m_loyalty;
    std::function<void()> m_refresh, m_focusCode;
};

}  // namespace qm::pos
