#pragma once
// Exchange rates and tender discounts of the money tenders, kept in TRANTYPE
// and recorded in TENDEREXCHANGEHISTORY at every save.

#include "core/money.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

struct TenderRate {
    int tenderType = 0;
    QString tenderName;
    Rate rate;
    Money discount;
};

class TenderExchange {
public:
    // The money tenders that have a transaction type, by tender name.
    static QList<TenderRate> list(DbConnection& db);
    // CONTROLS.MAXDISCOUNT, the branch's cap on tender discounts; 0 without a row.
    static Money branchCap(DbConnection& db);

    // What an edit of a row becomes: a discount that is not a number is 0; a
    // rate that is not a number leaves the edit unapplied (nothing); a rate of
    // 0 or less is 1; a discount above 99 is 0; a discount above the cap is
    // the cap (capped is then set, and the window tells the operator).
    struct Edit {
        Rate rate;
        Money discount;
        bool capped = false;
    };
    static std::optional<Edit> applyRules(const QString& rateText, const QString& discountText, Money cap);
    // "The maximum discount allowed is 5%".
    static QString capMessage(Money cap);
    // What a command given from the discount box says of a discount the rules
    // would put back (one that is no number, or above 99 or the cap): it
    // stops on it as typed. Nothing for a discount taken as typed, or none.
    static std::optional<QString> discountRefusal(const QString& discountText, Money cap);

    // The refusal of the first row whose rate is beyond an exchange rate's
    // limit ("Exchange Rate must not be above 100,000") or whose discount is
    // beyond a percentage's; nothing when every row is within.
    static std::optional<QString> beyondLimit(const QList<TenderRate>& rows);
    // Writes every row's rate (1 when not above 0) and discount to its type and
    // adds one history row per tender, all in one transaction: true. Rows with
    // one beyond its limit are refused in words ("Tender Exchange Rates") and
    // nothing is written: false, as for no rows.
    static bool save(DbConnection& db, const QList<TenderRate>& rows, int userId, int authoriserId, const QString& branchNo);
    // True when every row's rate and discount are those its type holds: a
    // save would record nothing new.
    static bool unchanged(DbConnection& db, const QList<TenderRate>& rows);

    // "###,###,###,###,##0.000000000000" and "#0.00".
    static QString formatRate(Rate r);
    static QString formatDiscount(Money d);
};

}  // namespace qm::reference
