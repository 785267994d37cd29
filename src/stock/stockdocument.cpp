/*
 * Posts a stock document in one database transaction and holds small reads that such documents
 * share. A caller fills a StockDocument with its steps, and posting runs them in a fixed order:
 * locks, numbers, rows, tender total, journal, closing rows, commit, then the follow-up. The
 * numbers are handed to the row step and the journal reference, and the amounts that step returns
 * feed the tender total and the journal.
 */
#include "stock/stockdocument.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "documents/transactiontotals.h"
#include "stock/goodsreceived.h"
#include "stock/receiptrules.h"

namespace qm::stock {

// The VAT is not taken off the goods: a total of 115 with 15 VAT gives a goods cost of 115 and a
// VAT of 15.
StockDocumentAmounts StockDocumentAmounts::goods(Money total, Money vat)
{
    StockDocumentAmounts a;
    a.total = total;
    a.journal.goodsCost = total;
    a.journal.vat = vat;
    return a;
}

StockDocument stockDocument(int tranType, const QString& documentCounter, const QString& refPrefix, const QString& details,
                            int authorisedBy, const QString& branchNo, const QDate& postingDate)
{
    StockDocument doc;
    doc.tranType = tranType;
    doc.documentCounter = documentCounter;
    doc.refPrefix = refPrefix;
    doc.details = details;
    doc.authorisedBy = authorisedBy;
    doc.branchNo = branchNo;
    doc.postingDate = postingDate;
    return doc;
}

StockDocumentPosted postStockDocument(DbConnection& db, const StockDocument& doc)
{
    // The whole lambda may run again when the server gives the transaction up, so lock, write and
    // finish must not build on state left by an earlier run. The write step must be set, as it is
    // called without a check; the other three may be empty.
    const StockDocumentPosted posted = writeDocument(db, [&] {
        Transaction tx(db);
        if (doc.lock) doc.lock(db);
        // The counters last among the locks: the row every workstation needs
        // is held for the shortest time.
        const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), doc.documentCounter});
        StockDocumentPosted p;
        p.numbers = {n.at(0), n.at(1)};
        p.amounts = doc.write(db, p.numbers);

        documents::TenderTotal t;
        t.transNo = p.numbers.transNo;
        t.transTotal = p.amounts.total;
        t.authorisedBy = doc.authorisedBy;
        t.tenderExchange = Rate(1);
        t.tenderType = doc.tranType;
        t.head = documents::DocumentHead{doc.branchNo, doc.tranType, std::nullopt};
        documents::WriteTransactionTotal(db, t);

        // The branch reaches the journal only when its whole text is a number: "007" is passed as
        // 7, while "12A" leaves the journal reference without a branch and the posting goes on.
        bool numeric = false;
        const int branch = doc.branchNo.toInt(&numeric);
        p.journalId = ledger::postTranTypeJournal(db, doc.tranType, p.amounts.journal, doc.postingDate,
                                                  ledger::JournalRef{doc.refPrefix, p.numbers.transNo, doc.details,
                                                                     numeric ? std::optional<int>(branch) : std::nullopt});
        if (doc.finish) doc.finish(db, p);
        tx.commit();
        return p;
    });
    // Outside the lambda, so a retried posting still gets here once; an exception from this step
    // leaves the document committed.
    if (doc.afterCommit) doc.afterCommit(posted);
    return posted;
}

pos::DocumentRow stockDocumentRow(const StockDocumentNumbers& numbers, int lineNo, const DocumentRowHead& head,
                                  const catalogue::StockLineKey& line, Quantity units, int taxCode)
{
    pos::DocumentRow r;
    r.branchNo = head.branchNo;
    r.transNo = numbers.transNo;
    r.transLineNo = lineNo;
    r.docNo = numbers.docNo;
    r.tranType = head.tranType;
    r.productCode = line.productCode;
    r.packSize = line.packSize;
    r.warehouse = line.warehouse;
    r.quantity = units;
    r.taxCode = taxCode;
    r.baseCurrencyRate = head.baseCurrencyRate;
    r.userId = head.userId;
    r.authorizedBy = head.authorisedBy;
    r.authorizerTwo = head.authoriserTwo;
    r.tillNo = head.tillNo;
    r.timeTrans = head.day;
    r.tTime = head.time;
    return r;
}

void DocumentInvoice::onRow(pos::DocumentRow& row) const
{
    row.invoiceNo = number;
    row.invoiceDate = date.isValid() ? pos::Col<QDate>(date) : pos::Col<QDate>::null();
}

Money TaxPercents::of(DbConnection& db, int taxCode)
{
    // A code that does not exist is kept as 0 too and not looked up again; a percent changed in
    // the database shows only after clear().
    auto it = m_percents.find(taxCode);
    if (it == m_percents.end()) it = m_percents.emplace(taxCode, taxPercentOf(db, taxCode).value_or(Money())).first;
    return it->second;
}

Money storedMoney(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

std::optional<QSqlRecord> productByCodeOrBarcode(DbConnection& db, const QString& select, const QString& codeOrBarcode,
                                                 std::optional<Quantity> packSize, const QString& orderBy, std::optional<int> warehouse)
{
    if (codeOrBarcode.trimmed().isEmpty()) return std::nullopt;
    QString sql = select;
    // The values follow the order of the question marks: code, barcode, pack size, then the
    // warehouse in the ordering. Text that is no whole number binds -1 as the code, which leaves
    // the match to the barcode.
    QVariantList binds{wholeNumberOf(codeOrBarcode).value_or(-1), codeOrBarcode};
    if (packSize) {
        sql += QStringLiteral(" AND M.PACKSIZE = ?");
        binds << packSize->toVariant();
    }
    sql += orderBy;
    if (warehouse) binds << *warehouse;
    return db.firstRowPrepared(db.dialect().limit(sql, 1), binds);
}

int firstTypeOf(DbConnection& db, ModuleMatch match, const QString& module)
{
    const QString moduleCondition =
        match == ModuleMatch::Like ? QStringLiteral("MODULE LIKE ?") : db.dialect().textEquals(QStringLiteral("MODULE"));
    const QVariant type = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE ") + moduleCondition + QStringLiteral(" ORDER BY TRANTYPE"), 1),
        {module});
    return type.isValid() && !type.isNull() ? type.toInt() : 0;
}

Rate defaultTenderRate(DbConnection& db)
{
    const auto r = db.firstRowPrepared(
        db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0 ORDER BY TRANTYPE"), 1));
    if (!r || r->value(0).isNull()) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

}  // namespace qm::stock
