#include "creditors/demodata.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorpayments.h"
#include "creditors/expensejournal.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"

namespace qm::creditors {

namespace {

using namespace ledger::demotypes;

// The demo supplier a number of places down the name order.
std::optional<int> demoSupplier(DbConnection& db, int place)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.SUPPLIERCODE FROM SUPPLIERS S INNER JOIN CREDITOR_BALS B ON B.SUPPLIERCODE = S.SUPPLIERCODE "
                                         "ORDER BY S.SUPPLIERCODE"));
    for (int i = 0; q.next(); ++i)
        if (i == place) return q.value(0).toInt();
    return std::nullopt;
}

// Two expense journals of the demo shop, saved by the administrator: last
// week's rent and cleaning, and this morning's electricity and a repair.
void addDemoExpenses(DbConnection& db, const QDate& today)
{
    const auto first = demoSupplier(db, 0);
    const auto second = demoSupplier(db, 1);
    if (!first || !second) return;
    const auto line = [&](const QDate& day, int supplier, const QString& type, const QString& reason, int amount) {
        ExpenseLine l;
        l.effectiveDate = day;
        l.supplierCode = supplier;
        l.supplierName = ExpenseJournal::GetSupplierName(db, supplier);
        l.typeName = type;
        l.typeId = ExpenseJournal::ResolveExpenseType(db, type);
        l.description = reason;
        l.amount = Money(amount);
        return l;
    };
    QList<ExpenseLine> lastWeek{line(today.addDays(-7), *first, QStringLiteral("Rent"), QStringLiteral("Shop rent for the month"), 1500),
                                line(today.addDays(-7), *second, QStringLiteral("Cleaning"), QStringLiteral("Window cleaning"), 85)};
    QList<ExpenseLine> thisMorning{line(today, *second, QStringLiteral("Electricity"), QStringLiteral("Prepaid electricity"), 320),
                                   line(today, *first, QStringLiteral("Repairs And Maintenance"), QStringLiteral("Fridge door seal"), 45)};
    for (const QList<ExpenseLine>* lines : {&lastWeek, &thisMorning}) {
        for (const ExpenseLine& l : *lines)
            if (l.typeId == 0) return;  // a database without the delivered types
        ExpenseJournal::store(db, *lines, 1, 0);
    }
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    // Supplier payments leave the shop's bank account (the ledger's demo rows
    // open it, for the rent and the petty cash drawn from it).
    const auto bankAccount = ledger::findAccount(db, QStringLiteral("1200"), QStringLiteral("001"));
    if (!bankAccount) ledger::CreateMainAccount(db, QStringLiteral("1200"), kCurrentAssets, QStringLiteral("Bank"));
    const int bank = bankAccount ? int(bankAccount->id)
                                 : ledger::insertAccount(db, QStringLiteral("1200"), QStringLiteral("001"), kCurrentAssets,
                                                         QStringLiteral("Bank Current Account"), false);
    ledger::CreateMainAccount(db, QStringLiteral("2200"), kCurrentLiabilities, QStringLiteral("Trade Creditors"));
    const int creditors = ledger::insertAccount(db, QStringLiteral("2200"), QStringLiteral("001"), kCurrentLiabilities,
                                                QStringLiteral("Trade Creditors Control"), false);
    // A creditor journal posts to the supplier's own account (debited by a
    // debit journal, credited by a credit journal); its setup gives the other
    // side, on the supplier adjustments account.
    ledger::CreateMainAccount(db, QStringLiteral("4200"), kIncome, QStringLiteral("Supplier Adjustments"));
    const int adjustments = ledger::insertAccount(db, QStringLiteral("4200"), QStringLiteral("001"), kIncome,
                                                  QStringLiteral("Creditor Journals"), false);
    const QStringList journalTypes = CreditorJournals::LoadJournalTypes(db);
    for (const QString& name : journalTypes) {
        const auto type = CreditorJournals::findType(db, name);
        if (!type) continue;
        ledger::SetupLine l;
        l.accountId = adjustments;
        l.costTypeId = 5;
        // A debit journal lowers what is owed (any category but goods received).
        l.side = type->category == 3 ? QStringLiteral("DR") : QStringLiteral("CR");
        ledger::saveTranTypeSetup(db, type->tranType, {l});
    }
    // A payment to a supplier: what the shop owes its suppliers lowered, the
    // money out of the bank.
    if (const auto type = CreditorPayments::paymentType(db)) {
        ledger::SetupLine dr;
        dr.accountId = creditors;
        dr.costTypeId = 5;
        dr.side = QStringLiteral("DR");
        ledger::SetupLine cr = dr;
        cr.accountId = bank;
        cr.side = QStringLiteral("CR");
        ledger::saveTranTypeSetup(db, *type, {dr, cr});
    }
    // The demo's payment and journal, written as their windows write them,
    // with their journals. They are the branch's documents, written before
    // anyone logs in (the clerk stands in for the session); a database
    // without its own branch gets none.
    const QDateTime at = Clock::now();
    const QVariant branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"));
    if (branch.isValid() && !branch.isNull()) {
        const Clerk clerk{1, 1, branch.toString()};
        const ScopedDocumentStamp stamp({clerk.userId, clerk.tillNo, clerk.branchNo, Rate(1)});
        if (const auto first = demoSupplier(db, 0))
            CreditorPayments::store(db, PaymentInput{Money(250), *first}, clerk, at);
        // An invoice of the second supplier's brought in by a credit journal:
        // what the shop owes it raised.
        if (const auto second = demoSupplier(db, 1); second && journalTypes.contains(QStringLiteral("CREDITOR CREDIT JOURNAL")))
            CreditorJournals::store(db, JournalInput{Money(75), *second, QStringLiteral("CREDITOR CREDIT JOURNAL")}, clerk, at);
    }

    addDemoExpenses(db, at.date());
    tx.commit();
}

}  // namespace qm::creditors
