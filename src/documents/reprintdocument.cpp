#include "documents/reprintdocument.h"

#include "core/dbconnection.h"

#include <QSqlQuery>

namespace qm::documents {

std::optional<ReprintDocument> loadReprintDocument(DbConnection& db, qint64 transNo)
{
    ReprintDocument d;
    d.transNo = transNo;
    bool first = true;
    {
        QSqlQuery& q = db.execPrepared(
            QStringLiteral("SELECT T.TRANTYPE, T.TENDER_TYPE, T.ACCOUNTID, T.USERID, T.AUTHORIZEDBY, T.CORPORATEMEMBER, "
                           "T.TIMETRANS, T.TTIME, T.TILLNO, T.PRODUCTCODE, P.PRODUCTCODE, P.PRODUCTNAME, T.QUANTITY, "
                           "T.SELLINGPRICE, T.PACKSIZE, T.SCRIPTNO, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, X.TAXAMOUNT "
                           "FROM TRANSACTIONS T LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                           "LEFT JOIN TAXCODES X ON X.TAXCODE = T.TAXCODE WHERE T.TRANSNO = ? ORDER BY T.TRANSLINENO"),
            {transNo});
        while (q.next()) {
            ReprintLine l;
            l.productCode = q.value(9).toLongLong();
            if (!q.value(10).isNull()) l.productName = q.value(11).toString();
            l.quantity = Quantity::fromVariant(q.value(12));
            l.sellingPrice = Money::fromVariant(q.value(13));
            l.packSize = Quantity::fromVariant(q.value(14));
            l.scriptNo = q.value(15).toLongLong();
            l.lineTotal = Money::fromVariant(q.value(16));
            l.accPayment = Money::fromVariant(q.value(17));
            l.discountAmount = Money::fromVariant(q.value(18));
            l.taxRate = Money::fromVariant(q.value(19));
            if (first) {
                first = false;
                d.tranType = q.value(0).toInt();
                d.tenderType = q.value(1).toInt();
                d.accountId = q.value(2).toLongLong();
                d.userId = q.value(3).toInt();
                d.authorizedBy = q.value(4).toInt();
                d.corporateMember = q.value(5).toString();
                d.date = q.value(6).toDate();
                d.time = q.value(7).toTime();
                if (!d.time.isValid()) d.time = q.value(7).toDateTime().time();
                d.tillNo = q.value(8).toInt();
                d.firstLineTotal = l.lineTotal;
            }
            d.lastAccountId = q.value(2).toLongLong();
            d.lines << l;
        }
        q.finish();
    }
    if (first) return std::nullopt;
    // Further statements only once the lines are read: the connection may
    // stream a forward-only result, which another statement would cut.
    // The rest of the head in one row: the operator's and the authoriser's
    // names, whether TENDERS lists the tender (for a tender whose type row is
    // gone), the debtor, and the document's type and its tender's type (each
    // with whether it is a listed money tender). Each look-up is a join on a
    // key to the one-row source, so no work table is built for it.
    {
        QSqlQuery& y = db.execPrepared(
            QStringLiteral("SELECT (SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?), (SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?), "
                           "CASE WHEN EXISTS (SELECT 1 FROM TENDERS WHERE TENDERTYPE = ?) THEN 1 ELSE 0 END, "
                           "D.ACCOUNTID, D.ACCOUNTNO, D.TITLE, D.SURNAME, D.STREET, D.AREA, D.CITY, "
                           "A.TRANTYPE, A.DESCRIPTION, A.TENDERTYPE, AN.TENDERTYPE, B.TRANTYPE, B.TENDERTYPE, BN.TENDERTYPE "
                           "FROM (SELECT 1 AS ONEROW) O LEFT JOIN DEBTORS D ON D.ACCOUNTID = ? "
                           "LEFT JOIN TRANTYPE A ON A.TRANTYPE = ? LEFT JOIN TENDERS AN ON AN.TENDERTYPE = A.TRANTYPE "
                           "LEFT JOIN TRANTYPE B ON B.TRANTYPE = ? LEFT JOIN TENDERS BN ON BN.TENDERTYPE = B.TRANTYPE"),
            {d.userId, d.authorizedBy, d.tenderType, d.accountId, d.tranType, d.tenderType});
        bool tenderListed = false;
        if (y.next()) {
            d.operatorName = y.value(0).toString();
            if (d.authorizedBy != 0) d.authoriserName = y.value(1).toString();
            tenderListed = y.value(2).toInt() != 0;
            if (d.accountId != 0 && !y.value(3).isNull())
                d.debtor = ReprintDebtor{y.value(3).toLongLong(), y.value(4).toString(), y.value(5).toString(), y.value(6).toString(),
                                         y.value(7).toString(),   y.value(8).toString(), y.value(9).toString()};
            // The document's own type.
            if (!y.value(10).isNull()) {
                d.typeFound = true;
                d.description = y.value(11).toString();
                d.typeTenderName = y.value(12).toString();
                d.tranTypeIsMoney = !y.value(13).isNull();
            }
            // Its tender's type.
            if (!y.value(14).isNull()) {
                d.tenderName = y.value(15).toString();
                d.tenderTypeIsMoney = !y.value(16).isNull();
            }
        }
        y.finish();
        // A tender whose type row is gone may still be listed in TENDERS.
        if (d.tenderName.isNull()) d.tenderTypeIsMoney = tenderListed;
    }
    QSqlQuery& t = db.execPrepared(QStringLiteral("SELECT TT.TENDERTYPE, Y.TENDERTYPE, TT.AMOUNTTENDERED, TT.CHANGEAMOUNT, TT.TENDEREXCHANGE, "
                                         "TT.EFTTRANSNO, TT.EFTACCOUNTTYPE, TT.EFTTERMINALID, TT.EFTMERCHANTNO, TT.EFTACCOUNTNO, "
                                         "TT.EFTREFERENCENO, TT.REVMAXDEVICEID, TT.FISCALDAYCOUNT, TT.FISCALTRANSREF, "
                                         "TT.ZIMRAINVOICENO, TT.ZIMRARECEIPTNO "
                                         "FROM TRANSACTIONTOTALS TT LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = TT.TENDERTYPE "
                                         "WHERE TT.TRANSNO = ? ORDER BY TT.TENDERTYPE"),
                          {transNo});
    while (t.next()) {
        ReprintTender r;
        r.tenderType = t.value(0).toInt();
        r.tenderName = t.value(1).toString();
        r.amountTendered = Money::fromVariant(t.value(2));
        r.changeAmount = Money::fromVariant(t.value(3));
        r.tenderExchange = Rate::fromVariant(t.value(4));
        r.eftTransNo = t.value(5).toString();
        r.eftAccountType = t.value(6).toString();
        r.eftTerminalId = t.value(7).toString();
        r.eftMerchantNo = t.value(8).toString();
        r.eftAccountNo = t.value(9).toString();
        r.eftReferenceNo = t.value(10).toString();
        if (d.tenders.isEmpty()) {
            d.revMaxDeviceId = t.value(11).toString();
            d.fiscalDayCount = t.value(12).toString();
            d.fiscalTransRef = t.value(13).toString();
            d.zimraInvoiceNo = t.value(14).toString();
            d.zimraReceiptNo = t.value(15).toString();
        }
        d.tenders << r;
    }
    t.finish();
    return d;
}

}  // namespace qm::documents
