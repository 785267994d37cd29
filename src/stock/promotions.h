#pragma once
// Sales promotions: every active stock line of a department, a supplier or
// both gets a promotion price for a period, its present selling price less a
// discount, in PRODUCTPROMOTIONPRICES (only ever added to). The till's item
// entry and product finder take the newest row valid on the day
// (GetPromotionPrice in catalogue/lookups.h, and the finder's own read).
//
// A run is one transaction. Its rows carry the chosen days without a time
// of day (a promotion counts from the first moment of its first day to the
// end of its last), and the authoriser of the run. Two runs at once take
// turns on a lock of the table that the tills' reads never wait on, so the
// run that commits last also holds the newest rows and its price applies
// wherever the two overlap.

#include "core/gates.h"
#include "core/money.h"
#include "stock/massprices.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// The promotion price: the selling price less the discount percent, to two
// decimals, an exact half going to the even digit.
Money promotionPrice(Money selling, Money discountPercent);

struct PromotionRun {
    StockChoice choice;  // minimumCode 11: code 10 is never promoted
    Money discount;      // 0 to 100
    QDate from;
    QDate to;
    int userId = 0;
    int authorisedBy = 0;
    QDateTime now;
    std::function<void(int done, int total)> progress;
};
// Writes the rows; returns how many (0: nothing chosen, nothing written).
// Throws AppError, with nothing written, on a failure.
int runPromotions(DbConnection& db, const PromotionRun& run);

// The window's Process, as its boxes hold the choice.
struct PromotionForm {
    QString supplierCode;  // txtSuppCode
    int departmentId = 0;  // txtDeptId
    QString discount;      // txtMarkUp as typed
    QDate from;            // dtpSDate
    QDate to;              // dtpEDate
    QString departmentName;  // as the department box shows it
    QString supplierName;    // txtSupplier
};
struct PromotionContext {
    int userId = 0;
    QDateTime now;
    int dispensarySection = 0;
    // The administrator's authorisation (the authorisation dialog); the run
    // goes ahead only on an answer that authorises.
    std::function<AuthoriserAnswer()> authorise = [] { return askAuthoriser(); };
    std::function<void(int percent)> progress;
};
enum class PromotionResult { Refused, NotAuthorised, NotConfirmed, NothingSelected, Failed, Done };

// The discount the box holds, or the warning that refuses it (title "Sales
// Promotion Error"): not a number ("   Discount % must be numeric"), outside
// 0 to 100 ("Discount % must be between 0 and 100").
std::optional<Money> checkDiscount(const QString& text);

// ProcessSalesPromotions: the checks, the authorisation, the question, the
// run and its closing message, in the window's order. The window resets its
// supplier and discount on Done.
PromotionResult processSalesPromotions(DbConnection& db, const PromotionForm& form, const PromotionContext& context);

}  // namespace qm::stock
