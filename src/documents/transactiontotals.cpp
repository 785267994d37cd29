#include "documents/transactiontotals.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"

namespace qm::documents {

namespace {

void mustFit(const QString& text, int width, const char* what)
{
    if (text.size() > width)
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("%1 is longer than %2 characters").arg(QLatin1String(what)).arg(width));
}

}  // namespace

Money discountOf(Money discountFactor, Money transTotal)
{
    // factor (4 decimals) x total (4 decimals) / 100, to 2 decimals: one division.
    const __int128 num = __int128(discountFactor.units()) * transTotal.units();
    const int64_t cents = detail::divRound(num, __int128(Money::factor) * 100 * 100, Rounding::HalfAwayFromZero);
    return Money::fromUnits(cents * 100);
}

void WriteTransactionTotal(DbConnection& db, const TenderTotal& row)
{
    mustFit(row.tenderRef, widths::TenderRef, "The tender reference");
    mustFit(row.fiscalMessage, widths::FiscalTransRef, "The fiscal message");
    mustFit(row.returnReason, widths::ReturnReason, "The return reason");

    Transaction tx(db);
    // The document's branch, type and account from its first line, which
    // every document writes before its tender records.
    QVariant branchNo(QMetaType(QMetaType::QString));
    QVariant tranType(QMetaType(QMetaType::Int));
    QVariant accountId(QMetaType(QMetaType::Int));
    if (const auto first = db.firstRowPrepared(
            db.dialect().limit(QStringLiteral("SELECT BRANCHNO, TRANTYPE, ACCOUNTID FROM TRANSACTIONS WHERE TRANSNO = ? "
                                              "AND TRANSLINENO IS NOT NULL ORDER BY TRANSLINENO"),
                               1),
            {row.transNo})) {
        branchNo = first->value(0);
        tranType = first->value(1);
        accountId = first->value(2);
    }
    // Prepared once per connection: every document writes its rows here.
    db.execPrepared(QStringLiteral(
                   "INSERT INTO TRANSACTIONTOTALS (TRANSNO, SALESPERSONID, TENDERTYPE, TRANSTOTAL, DISCOUNTFACTOR, DISCOUNT, "
                   "AUTHORIZEDBY, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, TENDERREF, FISCALTRANSREF, RETURNREASON, "
                   "EFTACCOUNTTYPE, EFTTERMINALID, EFTMERCHANTNO, EFTACCOUNTNO, EFTTRANSNO, EFTREFERENCENO, USERID, TIMETRANS, "
                   "DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {row.transNo, row.salesPersonId, row.tenderType, row.transTotal.toVariant(), row.discountFactor.toVariant(),
                discountOf(row.discountFactor, row.transTotal).toVariant(), row.authorisedBy,
                row.amountTendered.toVariant(), row.changeAmount.toVariant(), row.tenderExchange.toVariant(),
                row.tenderRef, row.fiscalMessage, row.returnReason,
                row.card.accountType.left(widths::EftAccountType), row.card.terminalId.left(widths::EftTerminalId),
                row.card.merchant.left(widths::EftMerchantNo),
                MaskCardNumber(row.card.cardNumber).left(widths::EftAccountNo),
                row.card.reference.left(widths::EftTransNo), row.card.retrievalRef.left(widths::EftReferenceNo),
                g().UserId, Clock::now(), branchNo, tranType, accountId})
        .finish();
    tx.commit();
}

void UpdateFiscalReference(DbConnection& db, qint64 transNo, const FiscalAnswer& answer)
{
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET REVMAXDEVICEID = ?, FISCALDAYCOUNT = ?, FISCALTRANSREF = ?, "
                              "ZIMRARECEIPTNO = ?, ZIMRAINVOICENO = ? WHERE TRANSNO = ?"),
               {answer.deviceId, answer.fiscalDay, answer.message.left(widths::FiscalTransRef), answer.receiptNo,
                answer.invoiceNo, transNo});
    tx.commit();
}

}  // namespace qm::documents
