#pragma once
// Windows the main menu opens without a gate but with a typed input, or for a
// typed result: how they open is handed to them, never written into their
// boxes (core/windowref.h).

#include "core/money.h"
#include "core/windowref.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {

// The shift end's openings of the windows the Z read and the banking share
// (core/gatedwindows.h): the shift mode, no authoriser. operatorFixed: the
// operator box may not be changed (a user not granted the day's banking
// reads his own shift).
struct ShiftOpening {
    bool operatorFixed = false;
};
inline constexpr WindowRef<void, ShiftOpening> kShiftEnd{"frmZRead"};
inline constexpr WindowRef<void, ShiftOpening> kShiftReadings{"frmDayEndBanking"};

// The cash book chooser hands back the ledger account chosen (its
// ACC_ACCOUNTNAMES.ACCOUNTID); the cash book opens on it, with the exchange
// rate of the tender whose journals post to it (1 when none does).
inline constexpr WindowRef<int> kCashBookAccounts{"frmAccCashBookListings"};
struct CashBookOpening {
    int accountId = 0;
    Rate tenderExchange = 1;
};
inline constexpr WindowRef<void, CashBookOpening> kCashBook{"frmAccCashBook"};

// The debtor and creditor reports window, as the two report commands open
// it: its caption, the frame it shows and the titles of that frame's section
// of the report catalogue.
enum class LedgerReportFrame { Debtors, Creditors };
struct LedgerReportsOpening {
    LedgerReportFrame frame = LedgerReportFrame::Debtors;
    QString caption;
    QStringList titles;
};
inline constexpr WindowRef<void, LedgerReportsOpening> kLedgerReports{"frmAccDebtorCreditorReports"};

// The report launcher, as the report menus open it: its caption, the titles
// of its section of the report catalogue, and the fields the command enables
// or shows. A field left unset keeps the state it has; a menu command on the
// open window changes only these.
struct ReportsOpening {
    QString caption;
    QString section;  // "[STOCK]"
    QStringList titles;
    std::optional<bool> datesEnabled;
    std::optional<bool> branchEnabled;
    bool showProduct = false;  // the product label and box shown and in the tab order (never hidden again)
};
inline constexpr WindowRef<void, ReportsOpening> kReportsAll{"frmReportsAll"};

// The trading charts, placed where the menu puts them (in twips: left, top,
// width, height).
struct ChartsOpening {
    int left = 0;
    int top = 0;
    int width = 11940;
    int height = 7770;
};
inline constexpr WindowRef<void, ChartsOpening> kTradingCharts{"frmCharts"};
// The cash-book reports window, as its command opens it: the caption, the
// titles of the catalogue's "[CASHBOOK]" section (the list takes them in
// place of what it held) and the cash-book switch.
struct AccountListingOpening {
    QString caption;
    QStringList titles;
    bool cashBook = false;
};
inline constexpr WindowRef<void, AccountListingOpening> kCashBookReports{"frmAccReports"};

}  // namespace qm
