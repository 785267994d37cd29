#include "documents/reprintdocument.h"

#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/lookups.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>

namespace qm::documents {

std::optional<ReprintDocument> loadReprintDocument(DbConnection& db, qint64 transNo, const QString& tenderName)
{
    ReprintDocument d;
    d.transNo = transNo;
    bool first = true;
    {
        // The product's name by a key look-up per line (NULL: the product
        // is gone; a name is never NULL): a join lets PostgreSQL hash the
        // whole product table for a document of a few lines. This branch's
        // own document of the number (at the central branch a branch's
        // document of the same number stands beside it).
        const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("T"));
        QSqlQuery& q = db.execPrepared(
            QStringLiteral("SELECT T.TRANTYPE, T.TENDER_TYPE, T.ACCOUNTID, T.USERID, T.AUTHORIZEDBY, T.CORPORATEMEMBER, "
                           "T.TIMETRANS, T.TTIME, T.TILLNO, T.PRODUCTCODE, "
                           "(SELECT P.PRODUCTNAME FROM PRODUCTS P WHERE P.PRODUCTCODE = T.PRODUCTCODE), T.QUANTITY, "
                           "T.SELLINGPRICE, T.PACKSIZE, T.SCRIPTNO, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, X.TAXAMOUNT, "
                           "X.TAXCODE, X.TAXSTATUS, T.BASECURRENCYRATE "
                           "FROM TRANSACTIONS T LEFT JOIN TAXCODES X ON X.TAXCODE = T.TAXCODE WHERE ") +
                own.sql + QStringLiteral(" ORDER BY T.TRANSLINENO"),
            own.binds);
        while (q.next()) {
            ReprintLine l;
            l.productCode = q.value(9).toLongLong();
            if (!q.value(10).isNull()) l.productName = q.value(10).toString();
            l.quantity = Quantity::fromVariant(q.value(11));
            l.sellingPrice = Money::fromVariant(q.value(12));
            l.packSize = Quantity::fromVariant(q.value(13));
            l.scriptNo = q.value(14).toLongLong();
            l.lineTotal = Money::fromVariant(q.value(15));
            l.accPayment = Money::fromVariant(q.value(16));
            l.discountAmount = Money::fromVariant(q.value(17));
            l.taxRate = Money::fromVariant(q.value(18));
            l.taxStatus = q.value(19).isNull() ? QStringLiteral("NV") : q.value(20).toString();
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
                d.firstLineBaseRate = q.value(21);
            }
            d.lastAccountId = q.value(2).toLongLong();
            d.lines << l;
        }
        q.finish();
    }
    if (first) return std::nullopt;
    // Further statements only once the lines are read: the connection may
    // stream a forward-only result, which another statement would cut.
    // The rest of the head and the tender rows in one statement: the head
    // (the operator's and the authoriser's names, whether TENDERS lists the
    // tender for a tender whose type row is gone, the debtor, and the
    // document's type and its tender's type, each with whether it is a listed
    // money tender) on every tender row, or on one row without tenders. Each
    // look-up is a join on a key to the one-row source, so no work table is
    // built for it. The tender asked for by name comes last (a Null name
    // finds no row).
    const Dialect& dl = db.dialect();
    QSqlQuery& y = db.execPrepared(
        QStringLiteral("SELECT (SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?), (SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?), "
                       "CASE WHEN EXISTS (SELECT 1 FROM TENDERS WHERE TENDERTYPE = ?) THEN 1 ELSE 0 END, "
                       "D.ACCOUNTID, D.ACCOUNTNO, D.TITLE, D.SURNAME, D.STREET, D.AREA, D.CITY, "
                       "A.TRANTYPE, A.DESCRIPTION, A.TENDERTYPE, AN.TENDERTYPE, B.TRANTYPE, B.TENDERTYPE, BN.TENDERTYPE, "
                       "TT.TENDERTYPE, Y.TENDERTYPE, TT.AMOUNTTENDERED, TT.CHANGEAMOUNT, TT.TENDEREXCHANGE, "
                       "TT.EFTTRANSNO, TT.EFTACCOUNTTYPE, TT.EFTTERMINALID, TT.EFTMERCHANTNO, TT.EFTACCOUNTNO, "
                       "TT.EFTREFERENCENO, TT.REVMAXDEVICEID, TT.FISCALDAYCOUNT, TT.FISCALTRANSREF, "
                       "TT.ZIMRAINVOICENO, TT.ZIMRARECEIPTNO, R.TRANTYPE, R.TENDEREXCHANGE, TT.DISCOUNTFACTOR "
                       "FROM (SELECT 1 AS ONEROW) O LEFT JOIN DEBTORS D ON D.ACCOUNTID = ? "
                       "LEFT JOIN TRANTYPE A ON A.TRANTYPE = ? LEFT JOIN TENDERS AN ON AN.TENDERTYPE = A.TRANTYPE "
                       "LEFT JOIN TRANTYPE B ON B.TRANTYPE = ? LEFT JOIN TENDERS BN ON BN.TENDERTYPE = B.TRANTYPE "
                       "LEFT JOIN TRANSACTIONTOTALS TT ON TT.TRANSNO = ? LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = TT.TENDERTYPE LEFT JOIN (") +
            tenderTypeNamedSql(dl, QStringLiteral("N.TRANTYPE, N.TENDEREXCHANGE"), QStringLiteral("N")) +
            QStringLiteral(") R ON 1 = 1 ORDER BY TT.TENDERLINE, TT.TENDERTYPE"),
        {d.userId, d.authorizedBy, d.tenderType, d.accountId, d.tranType, d.tenderType, transNo,
         tenderName.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(tenderName)});
    bool head = true;
    bool tenderListed = false;
    while (y.next()) {
        if (head) {
            head = false;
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
            if (!y.value(33).isNull()) d.namedTender = ReprintDocument::NamedTender{y.value(33).toInt(), y.value(34)};
        }
        if (y.value(17).isNull()) continue;  // no tender rows
        ReprintTender r;
        r.tenderType = y.value(17).toInt();
        r.tenderName = y.value(18).toString();
        r.amountTendered = Money::fromVariant(y.value(19));
        r.changeAmount = Money::fromVariant(y.value(20));
        r.tenderExchange = Rate::fromVariant(y.value(21));
        r.eftTransNo = y.value(22).toString();
        r.eftAccountType = y.value(23).toString();
        r.eftTerminalId = y.value(24).toString();
        r.eftMerchantNo = y.value(25).toString();
        r.eftAccountNo = y.value(26).toString();
        r.eftReferenceNo = y.value(27).toString();
        if (d.tenders.isEmpty()) {
            d.revMaxDeviceId = y.value(28).toString();
            d.fiscalDayCount = y.value(29).toString();
            d.fiscalTransRef = y.value(30).toString();
            d.zimraInvoiceNo = y.value(31).toString();
            d.zimraReceiptNo = y.value(32).toString();
            d.discountPercent = Money::fromVariant(y.value(35));
        }
        d.tenders << r;
    }
    y.finish();
    // A tender whose type row is gone may still be listed in TENDERS.
    if (d.tenderName.isNull()) d.tenderTypeIsMoney = tenderListed;
    return d;
}

}  // namespace qm::documents
