#include "stock/stockdocument.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "documents/transactiontotals.h"

namespace qm::stock {

StockDocumentPosted postStockDocument(DbConnection& db, const StockDocument& doc)
{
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

        bool numeric = false;
        const int branch = doc.branchNo.toInt(&numeric);
        p.journalId = ledger::postTranTypeJournal(db, doc.tranType, p.amounts.journal, doc.postingDate,
                                                  ledger::JournalRef{doc.refPrefix, p.numbers.transNo, doc.details,
                                                                     numeric ? std::optional<int>(branch) : std::nullopt});
        if (doc.finish) doc.finish(db, p);
        tx.commit();
        return p;
    });
    if (doc.afterCommit) doc.afterCommit(posted);
    return posted;
}

}  // namespace qm::stock
