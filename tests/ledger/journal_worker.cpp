// Saves and posts general and cash-book journals, as a back-office
// workstation's journal and cash-book windows do, on the database named by the QUILLOMART_DB_* variables.
//   qm_journal_worker --jobs     (one job a line, on one session: jobs.h), each
//     save            saves a new balanced journal of two lines; prints "JOURNAL <number>"
//     post <journal>  posts the stored journal as it was saved
//     cashsave <amount>             saves a new cash-book journal on cash book 20: one
//                                   receipt of the amount on account 10; prints
//                                   "JOURNAL <number> CASH <cash number>"
//     cashpost <journal> <rate>     posts the stored cash-book journal on cash book 20
//     cashsavepost <amount> <rate>  saves a new cash-book journal and posts it
// Answers 0 when saved or posted, 3 when refused, 1 on an error.
#include "core/globals.h"
#include "jobs.h"
#include "ledger/cashbook.h"
#include "ledger/journalstore.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::ledger;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return test::workerMain(
        app.arguments().mid(1),
        [](const std::shared_ptr<DbConnection>&) {
            test::editSession([&](Session& edited) {
                edited.user.id = 7;
                edited.branch.branchNo = QStringLiteral("3");
            });
        },
        [](DbConnection& db, const QStringList& a) {
            const JournalWriter who{7, 3};
            if (a.size() == 1 && a[0] == QLatin1String("save")) {
                QVector<JournalLine> lines(2);
                for (int i = 0; i < 2; ++i) {
                    JournalLine& l = lines[i];
                    l.lineNo = i + 1;
                    l.date = QDate(2026, 6, 14);
                    l.periodId = 6;
                    l.accountId = i == 0 ? 10 : 14;
                    l.accountNo = i == 0 ? QStringLiteral("100-001") : QStringLiteral("600-002");
                    l.details = QStringLiteral("Race");
                    (i == 0 ? l.debit : l.credit) = *Money::parse(QStringLiteral("12.50"));
                }
                const auto saved = JournalStore::save(db, std::nullopt, lines, who);
                printf("JOURNAL %lld\n", static_cast<long long>(saved.journalId));
                return saved.result == JournalStore::SaveResult::Saved ? 0 : 3;
            }
            if (a.size() == 2 && a[0] == QLatin1String("post")) {
                const qint64 id = a[1].toLongLong();
                const auto lines = JournalStore::load(db, id);
                if (!lines) return 3;
                return JournalStore::post(db, id, *lines, who) == JournalStore::PostResult::Posted ? 0 : 3;
            }
            constexpr int kCashBook = 20;
            auto cashSave = [&](const QString& amount) {
                JournalLine l;
                l.lineNo = 1;
                l.date = QDate(2026, 6, 14);
                l.periodId = 6;
                l.accountId = 10;
                l.accountNo = QStringLiteral("100-001");
                l.details = QStringLiteral("Cash race");
                l.debit = *Money::parse(amount);
                const auto saved = CashBook::save(db, std::nullopt, kCashBook, {l}, who);
                printf("JOURNAL %lld CASH %lld\n", static_cast<long long>(saved.journalId), static_cast<long long>(saved.cashTransId));
                return saved;
            };
            auto cashPost = [&](qint64 id, const QString& rate) {
                const auto stored = CashBook::load(db, id);
                if (!stored) return 3;
                return CashBook::post(db, id, kCashBook, *Rate::parse(rate), stored->lines, who) == CashBook::PostResult::Posted ? 0 : 3;
            };
            if (a.size() == 2 && a[0] == QLatin1String("cashsave"))
                return cashSave(a[1]).result == CashBook::SaveResult::Saved ? 0 : 3;
            if (a.size() == 3 && a[0] == QLatin1String("cashpost")) return cashPost(a[1].toLongLong(), a[2]);
            if (a.size() == 3 && a[0] == QLatin1String("cashsavepost")) {
                const auto saved = cashSave(a[1]);
                if (saved.result != CashBook::SaveResult::Saved) return 3;
                return cashPost(saved.journalId, a[2]);
            }
            return 2;
        });
}
