#pragma once
// A payment a debtor makes on the account away from a till sale: one money
// row (system product 2) tendered "RTGS" on the "ACCOUNT PAYMENT" document
// type, and the account's balance lowered, in one transaction numbered from
// the counters (the payment and transaction numbers). It posts no ledger
// journal and writes no tender record. Once it is stored its slip is written
// to Payment.txt and printed on the default printer; a slip that fails says
// so and the payment stays.

#include "debtors/debtorpostings.h"
#include "debtors/paymentslip.h"

#include <QDateTime>
#include <variant>

namespace qm::debtors {

// What the payment window holds when Save is pressed.
struct PaymentForm {
    QString amount;     // txtAmount
    QString accountNo;  // txtAccountNo
    QString surname;    // txtSurname
    QString firstName;  // txtFirstName
    QString street;     // txtStreet
    QString chequeNo;   // txtRef
    int accountId = 0;  // txtAccountId: the account the look-up found, 0 for none
};

// A payment that passed the form's checks.
struct PaymentInput {
    Money amount;
    int accountId = 0;
    QString chequeNo;
};

// What a stored payment was given.
struct PaymentStored {
    qint64 transNo = 0;
    qint64 paymentNo = 0;  // DOCNO, from NEXTPAYMENTNO
    int tranType = 0;      // "ACCOUNT PAYMENT"
    int tenderType = 0;    // "RTGS"
};

class DebtorPayments {
public:
    // "Select Debtor's Account": the account is missing.
    static PostingRefusal accountMissing();
    // The system product code of the payment row.
    static constexpr int kPaymentProduct = 2;

    // The form's checks in order: the amount is a number; a positive amount
    // needs the account; a zero or negative one an administrator's
    // authorisation (asked through `ask`) and then the account too.
    static std::variant<PaymentInput, PostingRefusal> parse(const PaymentForm& form, const AskAdministrator& ask);

    // Stores the payment as one document (run again from the start when the
    // server gives the transaction up). Refused, with nothing written, when
    // a type, the account or the counters' row is missing; an account without
    // a balance row yet gets one, with this payment.
    static std::variant<PaymentStored, PostingRefusal> store(DbConnection& db, const PaymentInput& payment, const PostingClerk& clerk,
                                                             const QDateTime& at);

    // The slip of a stored payment, from the form's fields and the session.
    static PaymentSlip slipOf(const PaymentForm& form, const PaymentStored& stored, const QDateTime& at);

    // The window's Save: the checks, the store, the slip (40 or 32 columns)
    // written and printed, and "Debtor Account Payment Saved". The refusal,
    // when one stopped it.
    static std::optional<PostingRefusal> SavePayment(DbConnection& db, const PaymentForm& form, const PostingClerk& clerk, bool slip32Columns,
                                                     const AskAdministrator& ask = administratorDialog());

    // The slip width the branch's settings select (SETUP.IS32COLTILLPRINTER;
    // 40 columns without a row).
    static bool slipIs32Columns(DbConnection& db);
};

}  // namespace qm::debtors
