#pragma once
// The receipt of a payment into a debtor or lay-by account on the fiscal
// printer, as non-fiscal text: the card copies when paid by card, then the
// payment receipt. Amounts paid and balances are base-currency values
// multiplied by the main tender's rate; the amount tendered prints as typed.

#include "core/money.h"
#include "documents/tilldocument.h"

#include <optional>

namespace qm::fiscal {

struct FiscalPayment {
    qint64 transNo = 0;
    qint64 docNo = 0;      // the payment number
    QString userFullName;
    int tillNo = 0;
    QString accountNo;     // empty for a lay-by payment
    documents::AccountHolder holder;
    Money amountPaid;      // txtAccAmountPaid, base currency
    Money currentBalance;  // txtCurrentBal, base currency
    QString tenderName;    // cmbTType
    Money tendered;        // txtTendered, in the tender's currency
    std::optional<documents::CardDetails> card;
};

// frmSales.WriteFiscalSalesReceipt.
void WriteFiscalSalesReceipt(const FiscalPayment& payment, const documents::SlipSettings& settings, Rate rate);

}  // namespace qm::fiscal
