#pragma once
// Paying one sale (or one payment to an account) with several tenders, without
// widgets: the point-of-sale tenders as rows, the tender already chosen on the
// sales screen with its amount, amounts entered row by row in each tender's
// own currency, the tender that gives the change, electronic tenders handed
// to the electronic payment dialog, and references where a tender asks for
// one. OK hands the used rows to the sale as typed split tenders (tender id,
// rate, amount, change, reference); the save records them by id.
//
// Amounts shown are two-decimal money, and every step works on what is shown
// (an equivalent is rounded when it is entered), so the totals match what the
// cashier sees.

#include "core/money.h"
#include "sale/tendering.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pos {

struct SaleState;

// One row of the tender grid.
struct SplitRow {
    int id = 0;             // TRANTYPE
    QString name;           // TENDERTYPE
    Rate rate;              // TENDEREXCHANGE, as shown with six decimals
    Money equivalent;       // base-currency value of the amount
    Money amount;           // in the tender's currency
    Money change;           // change given in this tender, its currency
    bool requestRef = false;
    QString ref;
    bool changeable = false;  // TENDERS.ISCHANGEABLE
};

// An electronic payment held by the dialog.
struct HeldPayment {
    QString tenderId, response, request;
    bool empty() const { return response.isEmpty(); }
};

class SplitTenders {
public:
    // The windows the entry opens. Without them: no tender is electronic and
    // no reference is asked for (the reference stays as it was).
    struct Services {
        std::function<bool(int tenderId, bool& mobileMoney)> isElectronic;
        std::function<EftAnswer(const EftHandoff&)> requestPayment;
        std::function<std::optional<QString>(const QString& initial)> askRef;
    };

    // Lists the tenders that may pay what is split (core/tenderuse.h; COD OUT
    // never, loyalty points only on a sale) and carries the opening tender's
    // amount and any electronic payment already made.
    void load(DbConnection& db, const SplitHandoff& handoff, const QString& openingRef = {});

    enum class Choice { Chosen, UsedOnline, EnoughPaid, NoRow };
    // Chooses a row to enter an amount for.
    Choice choose(int row);

    enum class Applied { Applied, NotNumeric, NoRow, Declined, Refused };
    // Applies the amount typed for the chosen row (`focusText` is what the
    // box held when it got the focus).
    Applied apply(const QString& typed, const QString& focusText = {});

    // OK: when the tenders cover what is due, writes the used rows, the
    // electronic payments, the rate 1, the total tendered and the change into
    // the sale and answers true. While something is still owed, only an
    // electronic payment approved here is handed back (it is never lost).
    bool ok(SaleState& sale) const;
    // Cancel: the sale keeps its tenders; an electronic payment approved here
    // is handed back all the same.
    void cancel(SaleState& sale) const;

    Services services;
    QList<SplitRow> rows;
    Money salesTotal, tenderedTotal, balance, totalChange;
    int selectedRow = -1;
    // The entry line.
    QString tenderAmount;   // txtTenderAmount as the dialog proposes it
    QString entryRef;       // txtRef
    HeldPayment eft, ecoCash;
    // Set when an electronic payment was approved while the dialog was open.
    bool approvedHere = false;

private:
    bool findChangeTender(int row, Money amount, int& changeRow) const;
    void handBackElectronic(SaleState& sale) const;
};

// What the split tenders window is handed: the split in hand and the tender
// reference captured on the sales screen.
struct SplitTendersInput {
    SplitHandoff handoff;
    QString openingRef;
};
// What it hands back when it closes: its state and whether OK closed it
// (the close box counts as Cancel).
struct SplitTendersOutcome {
    SplitTenders split;
    bool okPressed = false;
};
inline constexpr WindowRef<SplitTendersOutcome, SplitTendersInput> kSplitTenders{"frmSalesTenders"};

}  // namespace qm::pos
