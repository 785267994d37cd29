// Saves and posts general journals, as a back-office workstation's journal
// window does, on the database named by the QUILLOMART_DB_* variables.
//   qm_journal_worker --jobs     (one job a line, on one session: jobs.h), each
//     save            saves a new balanced journal of two lines; prints "JOURNAL <number>"
//     post <journal>  posts the stored journal as it was saved
// Answers 0 when saved or posted, 3 when refused, 1 on an error.
#include "core/globals.h"
#include "jobs.h"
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
            g().UserId = 7;
            g().LocalBranchNo = QStringLiteral("3");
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
            return 2;
        });
}
