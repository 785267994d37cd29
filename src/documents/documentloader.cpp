/*
 * Gathers what the slip writers need from the database and the program-wide values. The settings
 * come in two layers: workstationSlipSettings fills what is already held for the branch and
 * workstation, and loadSlipSettings adds the values that need queries. loadTillDocument rebuilds a
 * saved document in a fixed order: goods rows first, then operator and account holder, then tender
 * rows, and at the end the totals that depend on both. Whether a document is a sale or a payment
 * is decided by whether goods lines were found.
 */
#include "documents/documentloader.h"

#include "catalogue/lookups.h"
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/settingsrow.h"
#include "core/workstation.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::documents {

SlipSettings workstationSlipSettings(DbConnection& db)
{
    const BranchIdentity& here = session().branch;
    const BranchSettings& branch = branchSettings(db);
    SlipSettings s;
    s.localBranchName = here.name;
    s.organisationName = here.organisation;
    s.branchStreet = here.street;
    s.branchArea = here.area;
    s.branchCity = here.city;
    s.branchPhone = here.phone;
    s.branchEmail = here.email;
    s.vatRegNo = branch.vatRegNo;
    s.tinNo = branch.tinNo;
    s.printBranchName = branch.printBranchName;
    s.printTillSlipMessage = branch.printTillSlipMessage;
    s.tillSlipMessageTop = branch.tillSlipMessageTop;
    s.tillSlipMessage = branch.tillSlipMessage;
    s.getDeliveryAddress = branch.getDeliveryAddress;
    s.isRevMax = g().IsRevMax;
    s.isFiscalPrinter = branch.isFiscalPrinter;
    // No Tillno.ini (or a bad line): the serial stays as read so far.
    s.revMaxSerialNo = workstationDeviceKeys(TillnoErrors::KeepReadSoFar).serialNo.value_or(QString());
    return s;
}

SlipSettings loadSlipSettings(DbConnection& db)
{
    // Starts from the values already held and overwrites only the three that
    // workstationSlipSettings leaves at their defaults.
    SlipSettings s = workstationSlipSettings(db);
    const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("TILLSLIPCOMPRESSED"), QStringLiteral("PRINTTENDEREDAMOUNT")});
    s.compressedSlip = setup.yesNo(QStringLiteral("TILLSLIPCOMPRESSED"));
    s.printTenderedAmount = setup.yesNo(QStringLiteral("PRINTTENDEREDAMOUNT"));
    s.tenderDiscount = posTenderDiscount(db);
    return s;
}

bool posTenderDiscount(DbConnection& db)
{
    // Asks only whether such a row exists. A null MAXDISCOUNT does not count, because in SQL a
    // comparison with null is not true.
    return db.exists(QStringLiteral("SELECT 1 FROM TRANTYPE WHERE ") + db.dialect().textEquals(QStringLiteral("MODULE")) +
                         QStringLiteral(" AND MAXDISCOUNT <> 0"),
                     {QStringLiteral("POS")});
}

std::optional<TillDocument> loadTillDocument(DbConnection& db, qint64 transNo)
{
    // This branch's own document of the number.
    const Dialect::Condition own = pos::ownDocument(transNo, QStringLiteral("T"));
    // The values are read below by position, so a change to the column list must be carried
    // through to the numbers. The left joins keep a row whose product or tax code is no longer on
    // file, and the order by line number decides which row supplies the header.
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT T.PRODUCTCODE, P.PRODUCTNAME, T.QUANTITY, T.SELLINGPRICE, T.PACKSIZE, T.TAXCODE, X.TAXAMOUNT, "
                       "X.TAXSTATUS, T.USERID, T.TILLNO, T.TIMETRANS, T.TTIME, T.ACCOUNTID, T.LAYBYACCOUNTID, "
                       "T.CORPORATEMEMBER, T.SCRIPTNO, T.LINETOTAL, T.ACC_PAYMENT "
                       "FROM TRANSACTIONS T LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                       "LEFT JOIN TAXCODES X ON X.TAXCODE = T.TAXCODE WHERE ") +
            own.sql + QStringLiteral(" ORDER BY T.TRANSLINENO"),
        own.binds);
    TillDocument doc;
    doc.transNo = transNo;
    // Doubles as the sign of an empty result: if it is still true after the loop, the document has
    // no rows.
    bool first = true;
    int accountId = 0;
    int userId = 0;
    Money payments;
    while (q.next()) {
        if (first) {
            first = false;
            userId = q.value(8).toInt();
            doc.tillNo = q.value(9).toInt();
            const QDate day = q.value(10).toDate();
            const QTime time = q.value(11).toTime();
            // TTIME is preferred; when it holds no valid time, the time part of TIMETRANS is used.
            doc.printedAt = QDateTime(day, time.isValid() ? time : q.value(10).toDateTime().time());
            accountId = q.value(12).toInt();
            const int layby = q.value(13).toInt();
            if (layby != 0) doc.laybyAccountId = QString::number(layby);
            doc.corporateMember = q.value(14).toString();
        }
        // When several rows carry a script number, the last one in line order stays.
        if (q.value(15).toInt() != 0) doc.scriptNo = q.value(15).toInt();
        // Added up before the filters below, so that rows which are no goods lines still count
        // towards the amount paid.
        payments += Money::fromVariant(q.value(17));
        if (q.value(0).isNull() || q.value(0).toInt() == 0) continue;
        // The money row of a payment (the payment's system code, an amount
        // paid and no line total) is no line of goods.
        if (!Money::fromVariant(q.value(17)).isZero() && Money::fromVariant(q.value(16)).isZero()) continue;
        SlipLine l;
        l.productCode = q.value(0).toString();
        l.name = q.value(1).toString();
        l.quantity = Quantity::fromVariant(q.value(2));
        l.quantityText = slip::plainNumber(l.quantity);
        l.sellingPrice = Money::fromVariant(q.value(3));
        l.packSize = Quantity::fromVariant(q.value(4));
        l.taxRate = Money::fromVariant(q.value(6));
        // Covers both a line without a matching tax code and a tax code without a status.
        l.taxStatus = q.value(7).isNull() ? QStringLiteral("NV") : q.value(7).toString();
        doc.sum += Money::fromVariant(q.value(16));
        doc.lines << l;
    }
    if (first) return std::nullopt;
    // Further statements only once the lines have been read: the connection
    // may stream a forward-only result, which another statement would cut.
    doc.userFullName = db.scalar(QStringLiteral("SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?"), {userId}).toString();

    if (accountId != 0) {
        const auto d = db.firstRow(QStringLiteral("SELECT ACCOUNTNO, TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY FROM DEBTORS "
                                                  "WHERE ACCOUNTID = ?"),
                                   {accountId});
        if (d) {
            doc.accountNo = d->value(0).toString();
            doc.holder = {d->value(1).toString(), d->value(2).toString(), d->value(3).toString(),
                          d->value(4).toString(), d->value(5).toString(), d->value(6).toString()};
        }
    }

    // TENDERLINE puts split tenders in the order they were taken; rows that share a line number
    // fall back to the tender type. The second column is the tender's name from TRANTYPE, the
    // first its number.
    QSqlQuery t = db.exec(QStringLiteral("SELECT TT.TENDERTYPE, Y.TENDERTYPE, TT.TRANSTOTAL, TT.DISCOUNTFACTOR, TT.AMOUNTTENDERED, "
                                         "TT.CHANGEAMOUNT, TT.TENDEREXCHANGE, TT.EFTACCOUNTTYPE, TT.EFTTERMINALID, "
                                         "TT.EFTMERCHANTNO, TT.EFTACCOUNTNO, TT.EFTTRANSNO, TT.EFTREFERENCENO, TT.FISCALTRANSREF "
                                         "FROM TRANSACTIONTOTALS TT LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = TT.TENDERTYPE "
                                         "WHERE TT.TRANSNO = ? ORDER BY TT.TENDERLINE, TT.TENDERTYPE"),
                          {transNo});
    QVector<TenderRow> rows;
    Money transTotals;
    bool firstTender = true;
    while (t.next()) {
        const Rate rate = Rate::fromVariant(t.value(6));
        // A stored rate of zero is read as 1, so that amounts multiplied by the rate are not wiped
        // out.
        const TenderRow row{t.value(1).toString(), Money::fromVariant(t.value(4)), Money::fromVariant(t.value(5)),
                            rate.isZero() ? Rate(1) : rate};
        if (firstTender) {
            firstTender = false;
            doc.tenderName = row.name;
            doc.rate = row.rate;
            const Money pct = Money::fromVariant(t.value(3));
            doc.discountPercent = pct;
            // The fiscal device's outcome, as stored alike on every row.
            doc.revmaxText = t.value(13).toString();
        }
        rows << row;
        transTotals += Money::fromVariant(t.value(2));
        doc.tendered += row.amount;
        doc.change += row.change;
        // A filled EFTTRANSNO marks the row as a card payment. It supplies the reference, while
        // EFTREFERENCENO supplies the retrieval reference.
        if (!t.value(11).toString().isEmpty()) {
            CardDetails c;
            c.accountType = t.value(7).toString();
            c.terminalId = t.value(8).toString();
            c.merchant = t.value(9).toString();
            c.cardNumber = t.value(10).toString();
            c.reference = t.value(11).toString();
            c.retrievalRef = t.value(12).toString();
            c.approvedAmount = slip::longMoney(row.amount);
            doc.card = c;
        }
    }
    // A single tender is described by tenderName, tendered and change alone; the list is filled
    // only for a split sale, and a writer can tell the two apart by that.
    if (rows.size() > 1) doc.tenders = rows;
    if (doc.lines.isEmpty()) {
        // A payment: the amount paid into the account.
        doc.accAmountPaid = payments.isZero() ? transTotals : payments;
        doc.sum = Money();
    }
    // Must follow the block above, which may reset the sum: discount and net total are worked out
    // from the final value. Without tender rows there is no percentage and 0 is used.
    const Money pct = doc.discountPercent.value_or(Money());
    doc.discount = discountOf(pct, doc.sum);
    doc.netTotal = doc.sum - doc.discount;
    doc.highestTaxRate = GetHighestTaxRate();
    return doc;
}

}  // namespace qm::documents
