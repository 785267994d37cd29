#pragma once
#include "core/authorisation.h"
#include "core/menuwindows.h"
#include "core/ui/formwindow.h"
#include "tillcash/cashup.h"

#include <memory>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qm::tillcash {

// "Daily Till Cash-Up": one operator's banked amounts per tender, typed or
// counted by denomination; saved, then verified against the system totals.
// Day end with cheIsShiftChange clear, shift end with it ticked (the main
// menu ticks it before the window refreshes).
class frmDayEndBanking : public ui::FormWindow, public ui::InputOf<Authorisation>, public ui::InputOf<ShiftOpening> {
    Q_OBJECT
public:
    explicit frmDayEndBanking(QWidget* parent = nullptr);
    // The authorisation the opening was given (core/gatedwindows.h).
    void takeInput(const Authorisation& authorisation) override;
    // The shift end's readings (core/menuwindows.h): the shift mode, and the
    // operator box fixed when asked.
    void takeInput(const ShiftOpening& opening) override;
    ~frmDayEndBanking() override;
    // How long the window waits after it opens before it loads (a second,
    // so the menu can set the mode first); tests shorten it.
    static void setRefreshDelay(int milliseconds);

private:
    CashUpMode mode() const;
    int operatorId() const;
    // Who banked and who verifies: the supervisor who authorised the window's
    // opening, never an authorisation left over from elsewhere.
    int banker() const;
    void refresh();
    void loadOperator(int id);
    ui::Leave chooseOperator();
    void clearOperator();
    void checkCashUpVerified();
    void showTenders(int leaveOut = -1);
    void editTender();
    void storeBanked();
    void showCounts(int leaveOut = -1);
    void editCount();
    ui::Leave storeCount();
    void acceptCount();
    void leaveCount();
    void save();
    void verify();
    void cancel();

    QLineEdit* txtOperatorSearchStr;
    QLineEdit* txtOperator;
    QLineEdit* txtFullName;
    QLineEdit* txtOperatorID;
    QLineEdit* txtLastCashUpPoint;
    QLineEdit* txtTransFrom;
    QLineEdit* txtTransTo;
    QCheckBox* cheIsShiftChange;
    QDateEdit* dtpDay;
    QTableWidget* dgBanking;
    QLineEdit* txtTenderId;
    QLineEdit* txtTender;
    QLineEdit* txtRate;
    QLineEdit* txtBankedAmount;
    QLineEdit* txtRatedAmount;
    QLineEdit* txtTotal;
    QLineEdit* txtRatedTotal;
    QFrame* fmeTenderDenominations;
    QTableWidget* dgDenomination;
    QLineEdit* txtDenominationId;
    QLineEdit* txtDenominationName;
    QLineEdit* txtDenominationValue;
    QLineEdit* txtDenominationCount;
    QLineEdit* txtDenominationTotal;
    QLineEdit* txtDenominationGrandTotal;
    QPushButton* cmdOk;
    QPushButton* cmdBack;
    QTimer* timRefresh;
    std::unique_ptr<ui::CommandRow> m_commands;

    // The grids' rows as typed values; the grids only show them.
    QList<CashUpTender> m_tenders;
    QList<DenominationCount> m_counts;
    ShiftRange m_shift;
    int m_bankingRow = -1;
    int m_denominationRow = -1;
    QString m_textOnEntry;
    int m_openingAuthoriser = 0;
};

}  // namespace qm::tillcash
