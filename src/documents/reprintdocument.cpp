#include "documents/reprintdocument.h"

#include "core/dbconnection.h"

#include <QSqlQuery>

namespace qm::documents {

namespace {

QString fullNameOf(DbConnection& db, int userId)
{
    return db.scalar(QStringLiteral("SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?"), {userId}).toString();
}

bool isMoneyTender(DbConnection& db, int tenderType)
{
    return db.exists(QStringLiteral("SELECT 1 FROM TENDERS WHERE TENDERTYPE = ?"), {tenderType});
}

}  // namespace

std::optional<ReprintDocument> loadReprintDocument(DbConnection& db, qint64 transNo)
{
    ReprintDocument d;
    d.transNo = transNo;
    bool first = true;
    {
        QSqlQuery q = db.exec(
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
    }
    if (first) return std::nullopt;
    // Further statements only once the lines are read: the connection may
    // stream a forward-only result, which another statement would cut.
    // The document's type and its tender's type, whether each is a listed
    // money tender: one statement.
    {
        QSqlQuery y = db.exec(QStringLiteral("SELECT Y.TRANTYPE, Y.DESCRIPTION, Y.TENDERTYPE, N.TENDERTYPE FROM TRANTYPE Y "
                                             "LEFT JOIN TENDERS N ON N.TENDERTYPE = Y.TRANTYPE WHERE Y.TRANTYPE IN (?, ?)"),
                              {d.tranType, d.tenderType});
        while (y.next()) {
            const int type = y.value(0).toInt();
            const bool money = !y.value(3).isNull();
            if (type == d.tranType) {
                d.typeFound = true;
                d.description = y.value(1).toString();
                d.typeTenderName = y.value(2).toString();
                d.tranTypeIsMoney = money;
            }
            if (type == d.tenderType) {
                d.tenderName = y.value(2).toString();
                d.tenderTypeIsMoney = money;
            }
        }
    }
    // A tender whose type row is gone may still be listed in TENDERS.
    if (d.tenderName.isNull()) d.tenderTypeIsMoney = isMoneyTender(db, d.tenderType);
    d.operatorName = fullNameOf(db, d.userId);
    if (d.authorizedBy != 0) d.authoriserName = fullNameOf(db, d.authorizedBy);
    if (d.accountId != 0) {
        if (const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTID, ACCOUNTNO, TITLE, SURNAME, STREET, AREA, CITY FROM DEBTORS "
                                                      "WHERE ACCOUNTID = ?"),
                                       {d.accountId}))
            d.debtor = ReprintDebtor{r->value(0).toLongLong(), r->value(1).toString(), r->value(2).toString(),
                                     r->value(3).toString(),   r->value(4).toString(), r->value(5).toString(),
                                     r->value(6).toString()};
    }
    QSqlQuery t = db.exec(QStringLiteral("SELECT TT.TENDERTYPE, Y.TENDERTYPE, TT.AMOUNTTENDERED, TT.CHANGEAMOUNT, TT.TENDEREXCHANGE, "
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
    return d;
}

}  // namespace qm::documents
