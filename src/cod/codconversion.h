#pragma once
// A cash-on-delivery sale whose money does not come in, put on a debtor's
// account instead ("Convert C.O.D to Account"). The sale keeps its number;
// its lines become an account sale of the debtor, the delivery is settled
// and the debtor's balance rises by the sale's net amount. The ledger
// follows the lines: what the sale posted as a cash-on-delivery sale is
// taken back (its rows on the ledger's accounts, sides swapped, "COD To
// Account"), and the sale posts as an account sale would: the account sale
// type's journal of its amounts ("Sale") and the debtor's ledger account
// debited with the net amount beside it ("Acc-Sale"), all under "SLS-" and
// the number. Without the account sale type's setup (or a ledger account of
// the debtor's) the debit would stand alone, and nothing is posted. No stock
// moves and the tender record stays as saved.
//
// The conversion is one transaction: the delivery is locked and read again,
// and must still be open with nothing paid and every line of the sale still
// a "COD OUT" sale that no return has taken back; otherwise nothing is
// written ("This delivery cannot be converted", with the reason and, for a
// partly paid delivery, the rest to take in COD IN), so a second
// conversion, a converted sale paid meanwhile, a partly paid delivery or
// one whose goods came back is refused. The account is found by its exact
// number and found again at Process; a suspended account is refused and the
// credit limit is checked as the sale save checks it. An account without a
// balance row yet is converted onto like any other: the balance writer makes
// its row with the sale's net amount.

#include "core/messages.h"
#include "core/money.h"
#include "core/windowref.h"
#include "debtors/accountsearch.h"
#include "cod/codpayment.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::pos {

// The debtor of exactly that account number (letter case aside, blanks
// around it dropped), on hold or not, never the system account: the account
// chooser's look-up. nullopt for an empty or unknown number.
std::optional<debtors::ChooserAccount> findConversionAccount(DbConnection& db, const QString& accountNo);

// Whether the sale of that number has a line of a type described "COD OUT".
bool isCodOutSale(DbConnection& db, qint64 transNo);

// The account-sale transaction type: the first type whose tender begins with
// "Account Sale" (any letter case); 0 when there is none.
int accountSaleType(DbConnection& db);

// One line of the sale as the slip shows it.
struct ConversionLine {
    QString productCode;
    Quantity quantity;
    Money sellingPrice;
    Money priceB4Tax;
    Money lineTotal;
    Money discount;
    std::optional<QString> productName;  // nullopt: no such product
    bool codOut = false;                 // its type is described "COD OUT"
    bool returned = false;               // a return has taken it back
};

struct ConversionTotals {
    Money saleTotal;  // the lines' totals
    Money vat;        // quantity x (selling price - price before tax)
    Money discount;
    Money net() const { return saleTotal - discount; }
};
ConversionTotals conversionTotals(const QVector<ConversionLine>& lines);

// The sale's lines with their product names, in line order.
QVector<ConversionLine> conversionLines(DbConnection& db, qint64 transNo);

// A check that refused; `clear` empties the window. An empty text: stopped
// after a box already shown (a question the operator answered, the trading
// day that could not be read), nothing more to say.
struct ConversionRefusal {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::Warning;
    bool clear = false;
};
struct ConversionRefused {
    ConversionRefusal refusal;
};

// The Trans No box as the operator leaves it: nothing to say for an empty
// box or the number of a "COD OUT" sale; otherwise "Invalid Transaction
// Type" (the window then empties the box).
std::optional<ConversionRefusal> checkConversionTransNo(DbConnection& db, const QString& transNoText);

// What was converted.
struct Conversion {
    qint64 transNo = 0;
    debtors::ChooserAccount account;
    QVector<ConversionLine> lines;
    ConversionTotals totals;
    int accountSaleType = 0;
};

// The writes, in one transaction (joining the caller's): the delivery
// settled (AMOUNTPAID := TRANSTOTAL), the lines re-typed as the account
// sale, stamped with the operator, and those of another month dated today;
// the balance raised by the net amount and the journals above. A delivery
// that is missing, no
// longer open, partly paid, or whose lines are no longer all "COD OUT"
// throws ConversionRefused with nothing written; a database failure throws
// AppError and everything rolls back.
Conversion convertCodToAccount(DbConnection& db, qint64 transNo, const debtors::ChooserAccount& account, int accountSaleType, int userId,
                               const QDate& today);

// The window's boxes as Process reads them.
// What the conversion window is handed as it opens: the delivery chosen in
// COD IN (none when its number box holds no number).
struct CodConversionOpening {
    std::optional<qint64> transNo;
};
inline constexpr WindowRef<void, CodConversionOpening> kCodToAccount{"frmCOD_TO_Acc"};

struct ConversionForm {
    QString transNo;    // txtTransNo
    QString accountNo;  // txtAccountNo
    QString surname;    // txtSurname
};

// Process as the window runs it: the checks in order (a refusal shows its
// box and says whether the window is cleared), the account found again
// with its suspension and credit checks (`authorise` shows the
// authorisation dialog: true when an administrator gave it), the conversion,
// then the slip file and its print. The refusal, or
// what was converted.
std::variant<ConversionRefusal, Conversion> ProcessCodConversion(DbConnection& db, const ConversionForm& form,
                                                                 const std::function<bool()>& authorise);

// ---- The slip ------------------------------------------------------------------

struct ConversionSlipValues : CodBranchLines {
    QString operatorName;
    QDateTime printedAt;
};
// The branch, operator and clock of the till.
ConversionSlipValues conversionSlipValues();
// The 40-column conversion slip as Receipt.txt holds it.
QByteArray conversionSlipText(const Conversion& c, const ConversionSlipValues& v);
// The raw job: CR LF, then each line of the slip file with CR LF; no drawer kick.
QList<QByteArray> conversionSlipJob(const QByteArray& slipFile);

}  // namespace qm::pos
