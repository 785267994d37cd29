/*
 * Takes a payment to a supplier from typed text to a stored document, lowering what the supplier
 * is owed. SavePayment runs parse on the form, then store, and shows the refusal of whichever
 * fails. In one transaction store lowers the balance, checks the period, finds the payment type,
 * takes the numbers, posts the ledger journal and writes the document row. The transaction number
 * ties that row to its ledger journal, and CreditorLedger::deletePayment relies on it to take a
 * payment back.
 */
#include "creditors/creditorpayments.h"

#include "core/figures.h"
#include "core/dbconnection.h"
#include "core/counters.h"
#include "core/documentwrite.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "transactions/documentrows.h"
#include "suppliers/creditorbalances.h"

namespace qm::creditors {

namespace {

const QString kPaymentTitle = QStringLiteral("Creditor Payments");

}  // namespace

std::variant<PaymentInput, Refusal> CreditorPayments::parse(const PaymentForm& form)
{
    if (typedBeyondLimit(Figure::Amount, form.amount))
        return Refusal{beyondLimitText(QStringLiteral("Payment"), Figure::Amount), kPaymentTitle, MsgIcon::Warning, FormField::Amount};
    const std::optional<Money> amount = amountOf(form.amount);
    if (!amount) return Refusal{QStringLiteral("Amount paid must be numeric"), kPaymentTitle, MsgIcon::Warning, FormField::Amount};
    // A negative amount would raise the balance in store, which subtracts whatever it is given.
    if (*amount <= Money()) return Refusal{QStringLiteral("Amount paid must be greater than zero"), kPaymentTitle, MsgIcon::Warning, FormField::Amount};
    if (form.supplierCode.trimmed().isEmpty()) return Refusal{QStringLiteral("Select Creditor"), kPaymentTitle, MsgIcon::Warning, FormField::Supplier};
    const std::optional<int> code = supplierCodeOf(form.supplierCode);
    if (!code) return Refusal{QStringLiteral("Supplier not found"), kPaymentTitle, MsgIcon::Information, FormField::Supplier};
    return PaymentInput{*amount, *code};
}

std::optional<int> CreditorPayments::paymentType(DbConnection& db)
{
    // The category decides what qualifies and kCreditorPaymentType is only preferred: if category
    // 7 held types 8 and 21 and the preferred one were 21, the answer is 21; without it, 8.
    const QVariant t = db.scalar(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID = 7 "
                                                                   "ORDER BY CASE WHEN TRANTYPE = ? THEN 0 ELSE 1 END, TRANTYPE"),
                                                    1),
                                 {kCreditorPaymentType});
    if (!t.isValid() || t.isNull()) return std::nullopt;
    return t.toInt();
}

std::variant<PaymentStored, Refusal> CreditorPayments::store(DbConnection& db, const PaymentInput& payment, const Clerk& clerk,
                                                             const QDateTime& at)
{
    try {
        return writeDocument(db, [&] {
            Transaction tx(db);
            // Lock order: the balance (the accounting periods shared before
            // it), then the counters. Holding it, the day lies in the open
            // creditors period.
            if (!catalogue::changeCreditorBalance(db, payment.supplierCode, Money() - payment.amount))
                throw Refused{{QStringLiteral("Supplier not found"), kPaymentTitle, MsgIcon::Information, FormField::Supplier}};
            // The balance has already been lowered at this point, so a refusal here or below
            // relies on the commit not being reached to leave it as it was.
            checkOpenPeriod(db, at.date());
            const std::optional<int> type = paymentType(db);
            if (!type) throw Refused{{QStringLiteral("Transaction Type Not Found"), kPaymentTitle, MsgIcon::Warning, FormField::None}};
            const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
            // Index 1 is the transaction number and 0 the payment number, following the order
            // asked of the counters; journalId stays 0 until the posting below.
            PaymentStored stored{numbers.at(1), numbers.at(0), *type, 0};
            const QDate today = at.date();
            ledger::CostAmounts amounts;
            amounts.tendered = payment.amount;
            // CreditorLedger::deletePayment finds these ledger rows by a REF of this text followed
            // by the transaction number, so the wording has to stay the same in both places.
            stored.journalId = ledger::postTranTypeJournal(
                db, *type, amounts, today, ledger::JournalRef{QStringLiteral("Creditor Payment -"), stored.transNo, QStringLiteral("Creditor Payment")});
            pos::DocumentRow row;
            row.branchNo = clerk.branchNo;
            row.docNo = stored.paymentNo;
            row.accountId = 0;
            row.productCode = 7;
            row.packSize = Quantity::fromWhole(1);
            row.tranType = *type;
            row.tenderType = 0;
            row.supplierCode = payment.supplierCode;
            row.quantity = Quantity();
            row.costPrice = Money();
            row.priceB4Tax = Money();
            row.sellingPrice = Money();
            row.lineTotal = Money();
            // The one money column that carries the amount; deletePayment sums it over the deleted
            // rows to restore the balance, so it has to equal what was taken off above.
            row.accPayment = payment.amount;
            row.tillNo = clerk.tillNo;
            row.transNo = stored.transNo;
            row.transLineNo = 1;
            row.userId = clerk.userId;
            row.timeTrans = today;
            row.tTime = at.time();
            pos::writeDocumentRow(db, row);
            tx.commit();
            return std::variant<PaymentStored, Refusal>(stored);
        });
    } catch (const Refused& r) {
        return r.refusal;
    }
}

std::optional<Refusal> CreditorPayments::SavePayment(DbConnection& db, const PaymentForm& form, const Clerk& clerk)
{
    auto parsed = parse(form);
    if (auto* r = std::get_if<Refusal>(&parsed)) {
        r->show();
        return *r;
    }
    auto stored = store(db, std::get<PaymentInput>(parsed), clerk, Clock::now());
    if (auto* r = std::get_if<Refusal>(&stored)) {
        r->show();
        return *r;
    }
    // Reached only after store has committed, so the box does not announce a payment that was
    // refused.
    msgBox(QStringLiteral("Payment Accepted"), QStringLiteral("Creditor Payment"), MsgIcon::Information);
    return std::nullopt;
}

}  // namespace qm::creditors
