#pragma once
// The report columns of DEBTOR_BALS: the balance before and after a report
// period and the closing debt split by age into current, 30, 60, 90 and 120
// days. The whole range is computed from one read of the account lines in the
// window, added up per account in the program, and written by one update;
// there is no loop over the accounts in the database.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <initializer_list>

namespace qm {
class DbConnection;
}

namespace qm::debtors {

// One account's sums over its transactions in the window.
struct AgeingSums {
    bool walked = false;   // at least one row lay in the walk window
    Money forward;         // movements after the ageing day
    Money forwardOpening;  // ... of those, before the report period
    Money back;            // movements on or before the ageing day
    Money backClosing;     // ... of those, after the report period (period ends before the ageing day)
    Money periodSales;     // sales of the report period
    Money periodPayments;  // payments and returns of the report period
    Money sales30, sales60, sales90;  // sales of periods 2, 3 and 4
};

struct AgeingFigures {
    Money opening, closing, current, days30, days60, days90, days120;
    bool isZero() const;
};

// Takes `amount` off the buckets in turn: a bucket larger than what is left
// keeps the difference, otherwise it becomes 0; what is left at the end goes.
void takeOff(Money amount, std::initializer_list<Money*> buckets);

// The figures of one account from its opening balance (at the end of the
// ageing day, already rated when rated amounts are asked) and its sums.
AgeingFigures ageAccount(Money openingBalance, const AgeingSums& sums);

// Recomputes the report columns for the debtors whose ACCOUNTNO lies between
// the two numbers (text order) and zeroes them on every other record. The
// period runs startDate..endDate; period2Start..period4Start begin the 30-,
// 60- and 90-day periods (period5Start is accepted and not used). With
// showActualValues false each amount is rated by its row's BASECURRENCYRATE
// and rounded to the cent. A failure shows the standard error box (two
// blanks) and writes nothing.
void RecalcDebtorAgeing(DbConnection& db, const QString& accNoFrom, const QString& accNoTo, const QDate& startDate,
                        const QDate& endDate, const QDate& period2Start, const QDate& period3Start,
                        const QDate& period4Start, const QDate& period5Start, bool showActualValues);

// The same for the suppliers' balances (read and written through the
// suppliers' creditor balance writer), between two supplier codes
// (texts that must be whole numbers): goods received age as sales, purchase
// returns and supplier payments count as payments; amounts as stored; the
// opening balance starts rounded to the cent.
void RecalcCreditorAgeing(DbConnection& db, const QString& supplierFrom, const QString& supplierTo, const QDate& startDate,
                          const QDate& endDate, const QDate& period2Start, const QDate& period3Start,
                          const QDate& period4Start, const QDate& period5Start);

}  // namespace qm::debtors
