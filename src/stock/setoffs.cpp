/*
 * Records a set-off with another branch as a document of a single row, and supplies the type
 * names, the branch details and the amount text that go with it. SaveSetOff() makes its checks
 * first, in a fixed order, and returns the first refusal for the caller to show. Only when all
 * have passed does it open a transaction, take the document's numbers, write the row and commit.
 * Any authorisation is therefore asked for before the transaction starts.
 */
#include "stock/setoffs.h"

#include "core/figures.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/settingsrow.h"
#include "stock/ibtdespatch.h"
#include "stock/receiptrules.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::stock {

namespace {

const QString kSetOffModule = QStringLiteral("IBTSETOFF");

SetOffRefusal setOffRefusal(const QString& text, SetOffField field = SetOffField::None, const QString& title = kSetOffErrorTitle)
{
    return SetOffRefusal{text, title, field};
}

Rate setOffBaseRate(DbConnection& db)
{
    // Takes the exchange rate of the default tender, the one with the lowest TRANTYPE if several
    // are marked. With no default tender, or a null rate, the base currency counts at 1.
    const auto r = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TRANTYPE"), 1));
    if (!r || r->value(0).isNull()) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

}  // namespace

void SetOffRefusal::show() const
{
    // A refusal without text shows no box.
    if (!text.isEmpty()) msgBox(text, title, MsgIcon::Warning);
}

QStringList setOffTypeNames(DbConnection& db)
{
    QStringList out;
    // The order matches the search in SaveSetOff(), which takes the first type whose description
    // fits.
    QSqlQuery q = db.exec(QStringLiteral("SELECT DESCRIPTION FROM TRANTYPE WHERE ") + db.dialect().textEquals(QStringLiteral("MODULE")) +
                              QStringLiteral(" ORDER BY TRANTYPE"),
                          {kSetOffModule});
    while (q.next()) out << q.value(0).toString();
    return out;
}

std::optional<SetOffBranch> setOffBranch(DbConnection& db, const QString& numberText)
{
    const auto number = despatchBranchNumber(numberText);
    if (!number) return std::nullopt;
    const auto row = db.firstRowPrepared(
        QStringLiteral("SELECT BRANCHNAME, STREET, AREA, CITY FROM BRANCHES WHERE COALESCE(LOCAL, 0) = 0 AND BRANCHNO = ?"), {*number});
    if (!row) return std::nullopt;
    return SetOffBranch{*number, row->value(0).toString(), row->value(1).toString(), row->value(2).toString(), row->value(3).toString()};
}

QString setOffAmountText(const QString& text)
{
    const auto n = numberOf(text);
    if (!n) return text;
    // The sign is taken off first and put back last, so that the leading zero is found on negative
    // amounts too: "-0.5" is formatted as "0.50", cut to ".50" and returned as "-.50". An amount
    // such as 10.00 does not start with "0." and keeps its digits. Text that is no number comes
    // back unchanged.
    QString shown = fmt::money(n->abs());
    if (shown.startsWith(QLatin1String("0."))) shown.remove(0, 1);
    return n->isNegative() ? QStringLiteral("-") + shown : shown;
}

std::variant<SavedSetOff, SetOffRefusal> SaveSetOff(DbConnection& db, const SetOffEntry& e, const std::function<AuthoriserAnswer()>& authorise)
{
    // The limit is checked on the typed text, before it is read as a number, so an entry that is
    // too large gets the words about the limit.
    if (typedBeyondLimit(Figure::Amount, e.amount))
        return setOffRefusal(beyondLimitText(QStringLiteral("Amount"), Figure::Amount), SetOffField::Amount);
    const auto amount = numberOf(e.amount);
    if (!amount) return setOffRefusal(QStringLiteral("Amount must be numeric"), SetOffField::Amount, QStringLiteral("IBT Set offError"));
    // The other branch is checked whatever the amount: no row names a branch that is not on file.
    const auto branch = setOffBranch(db, e.branch);
    if (!branch) return setOffRefusal(QStringLiteral("Select IBT Branch"), SetOffField::Branch);
    // Zero takes this path as well as negative amounts: either goes through only when an
    // administrator authorises it.
    if (*amount <= Money()) {
        msgBox(QStringLiteral("Your are effecting a negative amount\nAuthorise the setoff"), kSetOffErrorTitle, MsgIcon::Warning);
        const AuthoriserAnswer a = authorise ? authorise() : AuthoriserAnswer{};
        if (!a.admin) return setOffRefusal(QStringLiteral("Amount must be more than zero"));
        const bool elsewhere = SettingsRow::setupSwitch(db, QStringLiteral("AUTHORIZEDSTELSEWHERE"), true);
        // With the switch on, the authoriser must be someone other than the operator making the
        // set-off.
        if (elsewhere && a.by == e.userId)
            return setOffRefusal(QStringLiteral("Authorization cannot be done by the logged in operator"), SetOffField::None,
                                 QStringLiteral("Authorization Error"));
    }
    // The type: one of the set-off types, by its description as it stands
    // (its case aside, as names compare); no pattern, no other module's type.
    std::optional<QSqlRecord> type;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, CATEGORYID, DESCRIPTION FROM TRANTYPE WHERE ") +
                                  db.dialect().textEquals(QStringLiteral("MODULE")) + QStringLiteral(" ORDER BY TRANTYPE"),
                              {kSetOffModule});
        const QString wanted = Dialect::fold(e.type);
        // Testing `type` first ends the loop at the first match, so of two types with the same
        // description the one with the lower TRANTYPE is used.
        while (!type && q.next())
            if (Dialect::fold(q.value(2).toString()) == wanted) type = q.record();
    }
    if (!type) return setOffRefusal(QStringLiteral("Tender Type Not Found"));
    const int tranType = type->value(0).toInt();
    // A null category becomes 0 and so falls under product code 10 below.
    const int category = type->value(1).isNull() ? 0 : type->value(1).toInt();

    // The block changes nothing declared outside it: the numbers, the result and the row are all
    // made anew on each run.
    return writeDocument(db, [&]() -> SavedSetOff {
        Transaction tx(db);
        const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTPURCHASENO")});
        SavedSetOff out;
        // The numbers come back in the order the counters were named: the transaction number, then
        // the purchase number.
        out.transNo = n.at(0);
        out.docNo = n.at(1);
        // Category 8 is booked under product code 9, every other category under 10.
        out.productCode = category == 8 ? 9 : 10;
        out.amount = *amount;
        pos::DocumentRow r;
        r.branchNo = e.branchNo;
        r.transNo = out.transNo;
        r.transLineNo = 1;
        r.docNo = out.docNo;
        r.tranType = tranType;
        r.tenderType = tranType;
        r.ibtBranch = branch->number;
        r.supplierCode = 0;
        r.packSize = Quantity(1);
        r.baseCurrencyRate = setOffBaseRate(db);
        r.productCode = out.productCode;
        // One unit in a pack of 1 makes the price equal the line total: 250.00 is 1 × 250.00. An
        // authorised negative amount keeps its sign in all the price columns.
        r.quantity = Quantity(1);
        r.costPrice = *amount;
        r.priceB4Tax = *amount;
        r.sellingPrice = *amount;
        r.lineTotal = *amount;
        r.discountAmount = Money();
        r.accPayment = Money();
        r.forexExchangeRate = Rate(1);
        r.tillNo = e.tillNo;
        // The row's date is the effective one from the entry, while the time of day comes from
        // `at`, so the two may belong to different days.
        r.timeTrans = e.effective;
        r.tTime = e.at.time();
        r.userId = e.userId;
        pos::writeDocumentRow(db, r);
        // The commit comes before the return, so the caller gets the numbers only once the row is
        // stored.
        tx.commit();
        return out;
    });
}

}  // namespace qm::stock
