/*
 * Keeps the tender records of till documents in TRANSACTIONTOTALS. Rows are inserted in chunks
 * inside one transaction, with the card fields reduced to their stored form and the document's
 * branch, type and account copied onto them. Unless the caller supplies those three, the
 * document's lines must already be in TRANSACTIONS. Later steps update the rows by document
 * number: the fiscal answer, the change funding and the export mark. The last two change only rows
 * still at 0, so their result tells the caller whether this call made the change.
 */
#include "documents/transactiontotals.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/workstation.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QSqlQuery>

namespace qm::documents {

namespace {

// Refuses a long text instead of cutting it; a text of exactly the column's width passes.
void mustFit(const QString& text, int width, const char* what)
{
    if (text.size() > width)
        throw AppError(AppError::InvalidArgument,
                       QStringLiteral("%1 is longer than %2 characters").arg(QLatin1String(what)).arg(width));
}

}  // namespace

// Card fields are cut to their columns, unlike the texts that go through mustFit, so a long
// terminal or merchant text does not stop the insert.
CardDetails storedCard(const CardDetails& card)
{
    CardDetails c = card;
    c.accountType = card.accountType.left(widths::EftAccountType);
    c.terminalId = card.terminalId.left(widths::EftTerminalId);
    c.merchant = card.merchant.left(widths::EftMerchantNo);
    // Masking comes before the cut, so that MaskCardNumber works on the whole number and not on a
    // shortened one.
    c.cardNumber = MaskCardNumber(card.cardNumber).left(widths::EftAccountNo);
    c.reference = card.reference.left(widths::EftTransNo);
    c.retrievalRef = card.retrievalRef.left(widths::EftReferenceNo);
    return c;
}

// The product is taken in 128 bits because two 64-bit unit counts can overflow 64 bits.
Money discountOf(Money discountFactor, Money transTotal)
{
    // factor (4 decimals) x total (4 decimals) / 100, to 2 decimals: one division.
    const __int128 num = __int128(discountFactor.units()) * transTotal.units();
    // A single rounding straight to cents avoids rounding twice. A factor of 10 on 25.55 is 100000
    // x 255500 / 100000000 = 255.5, so 256 cents, returned as 25600 units or 2.56.
    const int64_t cents = detail::divRound(num, __int128(Money::factor) * 100 * 100, Rounding::HalfAwayFromZero);
    return Money::fromUnits(cents * 100);
}

void WriteTransactionTotal(DbConnection& db, const TenderTotal& row) { WriteTransactionTotals(db, {row}); }

void WriteTransactionTotals(DbConnection& db, const QList<TenderTotal>& rows)
{
    // Every row is checked before the transaction opens, so a text too long in the last row throws
    // before any row is inserted.
    for (const TenderTotal& row : rows) {
        mustFit(row.tenderRef, widths::TenderRef, "The tender reference");
        mustFit(row.fiscalMessage, widths::FiscalTransRef, "The fiscal message");
        mustFit(row.returnReason, widths::ReturnReason, "The return reason");
    }
    // Statements of up to this many rows; their texts repeat, so each stays
    // prepared on the connection.
    constexpr int kChunk = 50;
    // One time is taken for the whole call, so all its rows carry the same TIMETRANS.
    const QDateTime now = Clock::now();
    Transaction tx(db);
    // 120 rows go in as 50, 50 and 20; an empty list runs no insert.
    for (int from = 0; from < rows.size(); from += kChunk) {
        const QList<TenderTotal> chunk = rows.mid(from, kChunk);
        // Each document's branch, type and account from its first line: as the
        // caller hands them over, else read back (every document writes its
        // lines before its tender records).
        QList<qint64> documents;
        // A document split over several tenders is looked up once per chunk, and a row that brings
        // its head needs no lookup.
        for (const TenderTotal& row : chunk)
            if (!row.head && !documents.contains(row.transNo)) documents << row.transNo;
        QVariantList keys;
        for (qint64 n : documents) keys << n;
        // The defaults are typed nulls: a document whose lines are not found gets these from
        // fields.value(), and its row is still inserted.
        struct DocumentFields {
            QVariant branchNo = QVariant(QMetaType(QMetaType::QString));
            QVariant tranType = QVariant(QMetaType(QMetaType::Int));
            QVariant accountId = QVariant(QMetaType(QMetaType::Int));
        };
        QHash<qint64, DocumentFields> fields;
        if (!documents.isEmpty()) {
            // This branch's own document of each number: at the central
            // branch a branch's document of the same number stands beside it.
            const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
            const Dialect::Condition ownLine = pos::ownBranchRows(QStringLiteral("L.BRANCHNO"));
            // The binds follow the order of the placeholders in the text: the document numbers,
            // the outer branch condition, then the one inside the subquery.
            QSqlQuery& q = db.execPrepared(
                QStringLiteral("SELECT T.TRANSNO, T.BRANCHNO, T.TRANTYPE, T.ACCOUNTID FROM TRANSACTIONS T WHERE T.TRANSNO IN (%1) AND %2 "
                               "AND T.TRANSLINENO = (SELECT MIN(L.TRANSLINENO) FROM TRANSACTIONS L WHERE L.TRANSNO = T.TRANSNO AND %3)")
                    .arg(DbConnection::placeholders(documents.size()), own.sql, ownLine.sql),
                keys + own.binds + ownLine.binds);
            // If a number comes back more than once, the first row read is kept.
            while (q.next())
                if (!fields.contains(q.value(0).toLongLong()))
                    fields.insert(q.value(0).toLongLong(), DocumentFields{q.value(1), q.value(2), q.value(3)});
            q.finish();
        }
        QVariantList binds;
        for (const TenderTotal& row : chunk) {
            const CardDetails card = storedCard(row.card);
            const DocumentFields f = row.head ? DocumentFields{row.head->branchNo, row.head->tranType,
                                                               row.head->accountId ? QVariant(*row.head->accountId)
                                                                                   : QVariant(QMetaType(QMetaType::Int))}
                                              : fields.value(row.transNo);
            // These 25 values must stay in the order of the column list below, and the placeholder
            // count must change with them.
            binds << row.transNo << row.salesPersonId << row.tenderType << row.transTotal.toVariant() << row.discountFactor.toVariant()
                  << discountOf(row.discountFactor, row.transTotal).toVariant() << row.authorisedBy << row.amountTendered.toVariant()
                  << row.changeAmount.toVariant() << row.tenderExchange.toVariant() << row.tenderRef << row.fiscalMessage
                  << row.returnReason << card.accountType << card.terminalId << card.merchant << card.cardNumber << card.reference
                  << card.retrievalRef << sessionOrNobody().user.id << now << f.branchNo << f.tranType << f.accountId << row.tenderLine;
        }
        const QString tuple = QStringLiteral("(") + DbConnection::placeholders(25) + QLatin1Char(')');
        db.execPrepared(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, SALESPERSONID, TENDERTYPE, TRANSTOTAL, DISCOUNTFACTOR, "
                                       "DISCOUNT, AUTHORIZEDBY, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, TENDERREF, FISCALTRANSREF, "
                                       "RETURNREASON, EFTACCOUNTTYPE, EFTTERMINALID, EFTMERCHANTNO, EFTACCOUNTNO, EFTTRANSNO, "
                                       "EFTREFERENCENO, USERID, TIMETRANS, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID, TENDERLINE) VALUES ")
                            + QStringList(chunk.size(), tuple).join(QLatin1Char(',')),
                        binds)
            .finish();
    }
    tx.commit();
}

// Sets the answer on all tender rows of the document and replaces the FISCALTRANSREF stored at
// insert. Long answers are cut here, whereas the insert refuses a long fiscal message.
void UpdateFiscalReference(DbConnection& db, qint64 transNo, const FiscalAnswer& answer)
{
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET REVMAXDEVICEID = ?, FISCALDAYCOUNT = ?, FISCALTRANSREF = ?, "
                              "ZIMRARECEIPTNO = ?, ZIMRAINVOICENO = ? WHERE TRANSNO = ?"),
               {answer.deviceId.left(widths::RevMaxDeviceId), answer.fiscalDay.left(widths::FiscalDayCount),
                answer.message.left(widths::FiscalTransRef), answer.receiptNo.left(widths::ZimraReceiptNo),
                answer.invoiceNo.left(widths::ZimraInvoiceNo), transNo});
    tx.commit();
}

// True when at least one row was still at 0. A second call for the same sale returns false and
// leaves the first funding number in place.
bool markChangeFunded(DbConnection& db, qint64 saleTransNo, qint64 fundingTransNo)
{
    return db.execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET LOYALTYCHANGETRANSNO = ? WHERE TRANSNO = ? AND LOYALTYCHANGETRANSNO = 0"),
                      {fundingTransNo, saleTransNo})
           > 0;
}

bool markExported(DbConnection& db, qint64 transNo)
{
    return db.execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET POSTED = 1 WHERE TRANSNO = ? AND POSTED = 0"), {transNo}) > 0;
}

// Returns the numbers this call changed: one already posted or without rows is left out, and one
// with several tender rows appears once.
QSet<qint64> markExported(DbConnection& db, const QList<qint64>& transNos)
{
    // One kept statement of a fixed number of values, the last repeated to
    // fill a short chunk.
    constexpr qsizetype kChunk = 64;
    static const QString sql = [] {
        QString list;
        for (qsizetype i = 0; i < kChunk; ++i) list += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        return QStringLiteral("UPDATE TRANSACTIONTOTALS SET POSTED = 1 WHERE POSTED = 0 AND TRANSNO IN (%1) RETURNING TRANSNO").arg(list);
    }();
    QSet<qint64> changed;
    for (qsizetype at = 0; at < transNos.size(); at += kChunk) {
        const qsizetype end = std::min(transNos.size(), at + kChunk);
        QVariantList binds;
        binds.reserve(kChunk);
        // With 70 numbers the second chunk binds the last 6 and then the final one 58 more times;
        // a repeat inside IN changes nothing.
        for (qsizetype i = at; i < at + kChunk; ++i) binds << transNos.at(std::min(i, end - 1));
        QSqlQuery& q = db.execPrepared(sql, binds);
        while (q.next()) changed.insert(q.value(0).toLongLong());
    }
    return changed;
}

// Moves the account copied onto the tender rows at insert. Rows with a null account do not match,
// and rows already under toAccount can no longer be told apart from the moved ones by this column.
void rekeyDocumentAccount(DbConnection& db, qint32 fromAccount, qint32 toAccount)
{
    db.execute(QStringLiteral("UPDATE TRANSACTIONTOTALS SET DOCACCOUNTID = ? WHERE DOCACCOUNTID = ?"), {toAccount, fromAccount});
}

}  // namespace qm::documents
