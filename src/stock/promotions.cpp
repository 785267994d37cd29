/*
 * Turns a supplier's stock lines into promotion price rows at a discount. Control runs from the
 * typed form through the discount check, the authorisation and a confirming question to a single
 * transaction, and only that last stage writes. Inside it the table lock comes first, then all
 * lines are read into memory, then one row is inserted for each. The same choice of lines feeds
 * both the count shown in the question and the run itself.
 */
#include "stock/promotions.h"

#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"

#include <QSqlQuery>
#include <QVector>

namespace qm::stock {

namespace {

const QString kPromotionErrorTitle = QStringLiteral("Sales Promotion Error");
const QString kTitle = QStringLiteral("Sales Promotional Discounts");

struct PromotedLine {
    int productCode = 0;
    Quantity packSize;
    Money selling;  // the first stock line's of the product and pack size
};

}  // namespace

// Multiplies before dividing, in the wider rate type, and rounds only at the end: 9.99 less 15 is
// 9.99 × 85 / 100 = 8.4915, giving 8.49, and 0.25 less 50 is 0.125, giving 0.12. The percentage is
// not checked here; above 100 the result would turn negative, so callers must keep it in range.
Money promotionPrice(Money selling, Money discountPercent)
{
    const Rate r = selling.convert<10>().mul((Money(100) - discountPercent).convert<10>()).div(Rate(100));
    return r.convert<4>(Rounding::HalfEven).rounded(2, Rounding::HalfEven);
}

int runPromotions(DbConnection& db, const PromotionRun& run)
{
    return writeDocument(db, [&]() -> int {
        Transaction tx(db);
        // The lock must come before the stock lines are read, so that a run that had to wait works
        // from prices read after its turn came. A dialect that returns an empty text gets no lock
        // statement.
        const Dialect& d = db.dialect();
        // Another run waits here until this one commits; the tills read on.
        if (const QString lock = d.lockTableAgainstWriters(QStringLiteral("PRODUCTPROMOTIONPRICES")); !lock.isEmpty())
            db.exec(lock).finish();

        // The condition's text and its bind values belong together: both must go to the same
        // query, unchanged.
        QVariantList binds;
        const QString where = choiceCondition(d, run.choice, binds);
        // One row per stock line; a product and pack size held in several
        // warehouses is priced from its first line (in warehouse order).
        QVector<PromotedLine> lines;
        {
            QSqlQuery q = db.exec(QStringLiteral("SELECT S.PRODUCTCODE, S.PACKSIZE, S.SELLINGPRICE FROM STOCKMAST S "
                                                 "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = S.PRODUCTCODE "
                                                 "INNER JOIN DEPARTMENTS D ON D.DEPTID = P.DEPTID WHERE ") +
                                      where + QStringLiteral(" ORDER BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID"),
                                  binds);
            while (q.next()) {
                PromotedLine l;
                l.productCode = q.value(0).toInt();
                l.packSize = Quantity::fromVariant(q.value(1));
                // Compares with the previous row only, which works because the query sorts by
                // product and pack size first. With product 20, pack 10 at 5.00 in warehouse 1 and
                // 6.00 in warehouse 2, both rows are priced from 5.00, and each still gets its own
                // insert.
                if (!lines.isEmpty() && lines.last().productCode == l.productCode && lines.last().packSize == l.packSize) {
                    l.selling = lines.last().selling;
                } else {
                    // An empty price on the first line of a product and pack size stops the whole
                    // run before any insert; on a later warehouse's line it is never looked at.
                    if (q.value(2).isNull()) throw AppError::invalidUseOfNull();
                    l.selling = Money::fromVariant(q.value(2));
                }
                lines.append(l);
            }
        }
        const QDateTime start(run.from, QTime(0, 0));
        const QDateTime end(run.to, QTime(0, 0));
        const QString insert = QStringLiteral(
            "INSERT INTO PRODUCTPROMOTIONPRICES (PRODUCTCODE, PACKSIZE, ORIGINALSELLINGPRICE, PROMOSELLINGPRICE, STARTDATE, ENDDATE, "
            "USERID, TIMETRANS, AUTHORIZEDBY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < lines.size(); ++i) {
            const PromotedLine& l = lines[i];
            // The values must stay in the order of the column list above. The undiscounted price
            // is stored beside the promotion price.
            db.execPrepared(insert, {l.productCode, l.packSize.toVariant(), l.selling.toVariant(),
                                     promotionPrice(l.selling, run.discount).toVariant(), start, end, run.userId, run.now,
                                     run.authorisedBy})
                .finish();
            // Called with the transaction open and the lock held, so a slow callback keeps other
            // runs waiting, and reaching the total does not yet mean the rows are committed.
            if (run.progress) run.progress(i + 1, int(lines.size()));
        }
        tx.commit();
        return int(lines.size());
    });
}

std::optional<Money> checkDiscount(const QString& text)
{
    // A figure beyond what a percentage holds (a scan, also one the money
    // type cannot hold) is out of the range in the same words.
    const bool beyond = typedBeyondLimit(Figure::Percent, text);
    // An oversized figure is replaced by one just above the limit instead of being parsed, so it
    // meets the range warning below and not the one about being numeric.
    const auto d = beyond ? std::optional<Money>(figureLimit(Figure::Percent) + Money(1)) : Money::parse(text.trimmed());
    if (!d) {
        msgBox(QStringLiteral("   Discount % must be numeric"), kPromotionErrorTitle, MsgIcon::Warning);
        return std::nullopt;
    }
    // Both ends are allowed: 0 leaves the selling price as it is, 100 makes the promotion price
    // zero.
    if (*d < Money() || *d > Money(100)) {
        msgBox(QStringLiteral("Discount % must be between 0 and 100"), kPromotionErrorTitle, MsgIcon::Warning);
        return std::nullopt;
    }
    return d;
}

PromotionResult processSalesPromotions(DbConnection& db, const PromotionForm& form, const PromotionContext& context)
{
    // A department alone does not start a run here; a supplier is required.
    if (form.supplierCode.isEmpty()) {
        msgBox(QStringLiteral("No Supplier is selected for Sales Promotion Discounts"), kPromotionErrorTitle, MsgIcon::Warning);
        return PromotionResult::Refused;
    }
    const auto discount = checkDiscount(form.discount);
    if (!discount) return PromotionResult::Refused;
    const AuthoriserAnswer answer = context.authorise ? context.authorise() : AuthoriserAnswer{};
    if (!answer.authorised) return PromotionResult::NotAuthorised;
    PromotionRun run;
    run.choice.supplierCode = form.supplierCode;
    run.choice.departmentId = form.departmentId;
    run.choice.dispensarySection = context.dispensarySection;
    run.choice.minimumCode = 11;
    // The question names what the run takes and has No as its default: the
    // Enter a scanner sends promotes nothing.
    const QString scope = choiceScope(form.departmentId, form.departmentName, form.supplierCode, form.supplierName, *discount,
                                      countChosenLines(db, run.choice));
    // The count in the question is read before the run takes its lock, so the number written can
    // differ if stock lines change while the question is open.
    if (!askAsKeysRunOn(QStringLiteral("Are You Sure You Want To Do A Mass Promotion\r") + scope + QStringLiteral(", from %1 to %2")
                            .arg(fmt::date(form.from), fmt::date(form.to)),
                        QStringLiteral("Sales Promotion Discounts")))
        return PromotionResult::NotConfirmed;

    run.discount = *discount;
    run.from = form.from;
    run.to = form.to;
    run.userId = context.userId;
    run.authorisedBy = answer.by;
    run.now = context.now;
    // Whole percent, halves up, in integer arithmetic: 1 of 3 gives 203 / 6 = 33, and 1 of 8 gives
    // 208 / 16 = 13. The 64-bit product keeps large counts from overflowing, and the total is
    // never 0 because the run reports only from inside its loop over the lines.
    if (context.progress)
        run.progress = [&](int done, int total) { context.progress(int((qint64(done) * 200 + total) / (2 * qint64(total)))); };
    int written = 0;
    try {
        written = runPromotions(db, run);
    } catch (const AppError& e) {
        // Keeps the error's number and adds to its text that nothing was written, which holds
        // because the commit is the run's last step.
        showStandardError(AppError(e.number(), e.description() + QStringLiteral("\nNo promotion prices were written.")));
        return PromotionResult::Failed;
    }
    if (written == 0) {
        msgBox(QStringLiteral("No products under this supplier"), kTitle, MsgIcon::Information);
        return PromotionResult::NothingSelected;
    }
    msgBox(QStringLiteral("Promotion Prices Discounted by ") + form.discount + QStringLiteral("%"), kTitle, MsgIcon::Information);
    return PromotionResult::Done;
}

}  // namespace qm::stock
