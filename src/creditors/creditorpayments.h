#pragma once
// A payment made to a supplier: the supplier's running balance lowered, the
// payment's ledger journal posted through the supplier-payment type's setup
// (the amount as cost type 5) and one money line stored, all in one
// transaction, numbered from the counters.

#include "creditors/creditorforms.h"

#include <QDateTime>
#include <variant>

namespace qm::creditors {

// What the payment window holds when Save is pressed.
struct PaymentForm {
    QString amount;        // txtPayment
    QString supplierCode;  // txtSuppCode
};

// A payment that passed the form's checks.
struct PaymentInput {
    Money amount;
    int supplierCode = 0;
};

// What a stored payment was given.
struct PaymentStored {
    qint64 transNo = 0;
    qint64 paymentNo = 0;  // DOCNO
    int tranType = 0;
    qint64 journalId = 0;  // 0 when the type posts nothing
};

class CreditorPayments {
public:
    // The form's checks in order: the amount is a number, above zero, a
    // supplier code is there and is a whole number.
    static std::variant<PaymentInput, Refusal> parse(const PaymentForm& form);

    // The supplier-payment type: 21 when it has category 7, else the lowest
    // type of category 7; nothing when no type has category 7.
    static std::optional<int> paymentType(DbConnection& db);

    // Stores the payment as one document (run again from the start when the
    // server gives the transaction up). Refused, with nothing written, when
    // the supplier has no balance row, the day `at` lies in a closed
    // creditors period (asked holding the balance row) or there is no
    // supplier-payment type.
    static std::variant<PaymentStored, Refusal> store(DbConnection& db, const PaymentInput& payment, const Clerk& clerk,
                                                      const QDateTime& at);

    // The window's Save: the checks, the store and its boxes ("Payment
    // Accepted" when stored). The refusal, when one stopped it.
    static std::optional<Refusal> SavePayment(DbConnection& db, const PaymentForm& form, const Clerk& clerk);
};

}  // namespace qm::creditors
