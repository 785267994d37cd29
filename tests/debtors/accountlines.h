#pragma once
// The one line of a document a test puts on a debtor's account, as the till
// writes it.
#include "core/money.h"
#include "transactions/documentrows.h"

#include <QDate>

namespace qm::test {

// Line 1 of document `transNo` (its number too) of `amount` on the account,
// dated `day`: nothing paid on it, no discount.
inline pos::DocumentRow accountLine(int account, int tranType, int productCode, const Money& amount, const QDate& day, qint64 transNo)
{
    pos::DocumentRow row;
    row.accountId = account;
    row.tranType = tranType;
    row.productCode = productCode;
    row.lineTotal = amount;
    row.accPayment = Money();
    row.discountAmount = Money();
    row.docNo = transNo;
    row.transNo = transNo;
    row.transLineNo = 1;
    row.timeTrans = day;
    return row;
}

}  // namespace qm::test
