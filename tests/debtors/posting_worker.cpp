// Another workstation's debtor journals and payments, on the database named
// by the QUILLOMART_DB_* environment variables.
//   qm_debtor_posting_worker --jobs     (one job a line, on one session: jobs.h), each
//     journal <account id> <amount> <type>   prints the transaction number
//     pay <account id> <amount>              prints the transaction number
// Answers 0 when written, 3 when refused, 1 on an error.
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtorpayments.h"
#include "jobs.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::debtors;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1),
        [](const std::shared_ptr<DbConnection>&) {
            g().UserId = 8;
            g().LocalBranchNo = QStringLiteral("3");
        },
        [](DbConnection& db, const QStringList& a) {
            const PostingClerk clerk{8, 5, QStringLiteral("3")};
            qint64 transNo = 0;
            if (a.size() == 4 && a[0] == QLatin1String("journal")) {
                const auto r = DebtorJournals::store(db, JournalInput{*Money::parse(a[2]), a[1].toInt(), a[3].toInt(), 0}, clerk, Clock::now());
                if (std::holds_alternative<PostingRefusal>(r)) return 3;
                transNo = std::get<JournalStored>(r).transNo;
            } else if (a.size() == 3 && a[0] == QLatin1String("pay")) {
                const auto r = DebtorPayments::store(db, PaymentInput{*Money::parse(a[2]), a[1].toInt(), QStringLiteral("R")}, clerk, Clock::now());
                if (std::holds_alternative<PostingRefusal>(r)) return 3;
                transNo = std::get<PaymentStored>(r).transNo;
            } else {
                return 2;
            }
            printf("%lld\n", transNo);
            return 0;
        });
}
