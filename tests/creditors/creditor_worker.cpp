// Another workstation's creditor postings, on the database named by the
// QUILLOMART_DB_* environment variables.
//   qm_creditor_worker --jobs     (one job a line, on one session: jobs.h), each
//     pay <supplier> <amount>          prints the transaction number
//     delete <transno> <supplier>      prints the rows deleted
//     transfer <transno> <from> <to>   prints the rows moved
//     deletesupplier <code>            the Suppliers window's delete once its
//                                      questions are answered; prints 1
//     expense <supplier> <type> <lines> <tag>  saves <lines> expense lines
//                                      (amounts 1..n, reasons "<tag>-<i>"),
//                                      prints the journal number
// Answers 0 when written, 3 when refused, 1 on an error.
#include "core/globals.h"
#include "core/workstation.h"
#include "creditors/creditorledger.h"
#include "creditors/creditorpayments.h"
#include "creditors/expensejournal.h"
#include "suppliers/suppliers.h"
#include "jobs.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::creditors;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1),
        [](const std::shared_ptr<DbConnection>&) {
            test::editSession([&](Session& edited) {
                edited.user.id = 8;
                edited.branch.branchNo = QStringLiteral("3");
            });
        },
        [](DbConnection& db, const QStringList& a) {
            const Clerk clerk{8, 5, QStringLiteral("3")};
            if (a.size() == 3 && a[0] == QLatin1String("pay")) {
                const auto r = CreditorPayments::store(db, PaymentInput{*Money::parse(a[2]), a[1].toInt()}, clerk, Clock::now());
                if (std::holds_alternative<Refusal>(r)) return 3;
                printf("%lld\n", std::get<PaymentStored>(r).transNo);
                return 0;
            }
            if (a.size() == 5 && a[0] == QLatin1String("expense")) {
                QList<ExpenseLine> lines;
                for (int i = 1; i <= a[3].toInt(); ++i) {
                    ExpenseLine l;
                    l.effectiveDate = Clock::today();
                    l.supplierCode = a[1].toInt();
                    l.typeId = a[2].toInt();
                    l.description = a[4] + QLatin1Char('-') + QString::number(i);
                    l.amount = Money(i);
                    lines << l;
                }
                printf("%lld\n", ExpenseJournal::store(db, lines, 8, 0).journalId);
                return 0;
            }
            if (a.size() == 2 && a[0] == QLatin1String("deletesupplier")) {
                if (catalogue::Suppliers::deleteSupplier(db, a[1].toInt()) != catalogue::Suppliers::DeleteResult::Deleted) return 3;
                printf("1\n");
                return 0;
            }
            std::variant<LedgerCorrection, Refusal> r;
            if (a.size() == 3 && a[0] == QLatin1String("delete"))
                r = CreditorLedger::deletePayment(db, a[1].toLongLong(), a[2].toInt(), Clock::today());
            else if (a.size() == 4 && a[0] == QLatin1String("transfer"))
                r = CreditorLedger::transferDocument(db, a[1].toLongLong(), a[2].toInt(), a[3].toInt());
            else
                return 2;
            if (std::holds_alternative<Refusal>(r)) return 3;
            printf("%d\n", std::get<LedgerCorrection>(r).rows);
            return 0;
        });
}
