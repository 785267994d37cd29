// Another workstation's debtor journals and payments, on the database named
// by the QUILLOMART_DB_* environment variables.
//   qm_debtor_posting_worker --jobs     (one job a line, on one session: jobs.h), each
//     journal <account id> <amount> <type>   prints the transaction number
//     pay <account id> <amount>              prints the transaction number
//     sale <account id> <amount> <day>       an account sale line; prints the transaction number
//     interest <percent> <cut-off day>       prints the rows written
//     discount <class> <percent> <from> <to> prints the rows written
//     supplier <code> <amount> <day>         a supplier's goods-received line; prints the transaction number
//     yearend <S> <E> <next from> <next to>  the year-end run (3: refused)
//     prepare <cut-off>                      the month-end preparation
//     reverse <from> <to>                    the reversal of the opening balances (3: refused)
//     move <trans no> <from id> <to id>      Debtor Management's move of a transaction; prints its rows (3: refused)
//     deleteaccount <account no>             Account Info's Delete of the account (3: refused)
//     clock <date and time>                  fixes this workstation's clock (ISO); prints nothing
// Answers 0 when written, 3 when refused, 1 on an error.
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtormanagement.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "debtors/balances.h"
#include "debtors/debtorpayments.h"
#include "debtors/periodend.h"
#include "debtors/periodruns.h"
#include "suppliers/creditorbalances.h"
#include "transactions/documentrows.h"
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
            test::editSession([&](Session& edited) {
                edited.user.id = 8;
                edited.branch.branchNo = QStringLiteral("3");
            });
        },
        [](DbConnection& db, const QStringList& a) {
            const PostingClerk clerk{8, 5, QStringLiteral("3")};
            qint64 transNo = 0;
            if (a.size() == 2 && a[0] == QLatin1String("clock")) {
                const QDateTime at = QDateTime::fromString(a[1], Qt::ISODate);
                if (!at.isValid()) return 2;
                Clock::setFixed(at);
                return 0;
            }
            if (a.size() == 4 && a[0] == QLatin1String("journal")) {
                const auto r = DebtorJournals::store(db, JournalInput{*Money::parse(a[2]), a[1].toInt(), a[3].toInt(), 0}, clerk, Clock::now());
                if (std::holds_alternative<PostingRefusal>(r)) return 3;
                transNo = std::get<JournalStored>(r).transNo;
            } else if (a.size() == 3 && a[0] == QLatin1String("pay")) {
                const auto r = DebtorPayments::store(db, PaymentInput{*Money::parse(a[2]), a[1].toInt(), QStringLiteral("R")}, clerk, Clock::now());
                if (std::holds_alternative<PostingRefusal>(r)) return 3;
                transNo = std::get<PaymentStored>(r).transNo;
            } else if (a.size() == 4 && a[0] == QLatin1String("sale")) {
                Transaction tx(db);
                const Money amount = *Money::parse(a[2]);
                if (!changeBalance(db, a[1].toInt(), amount)) return 3;
                const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTSALESINVNO"), QStringLiteral("NEXTTRANSACTIONNO")});
                pos::DocumentRow row;
                row.accountId = a[1].toInt();
                row.tranType = 10;
                row.productCode = 12;
                row.lineTotal = amount;
                row.accPayment = Money();
                row.discountAmount = Money();
                row.docNo = n.at(0);
                row.transNo = n.at(1);
                row.transLineNo = 1;
                row.timeTrans = QDate::fromString(a[3], Qt::ISODate);
                pos::writeDocumentRow(db, row);
                tx.commit();
                transNo = n.at(1);
            } else if (a.size() == 3 && a[0] == QLatin1String("interest")) {
                const RunResult r = runInterest(db, InterestInput{a[1], QDate::fromString(a[2], Qt::ISODate), 37, Rate(1)}, clerk, {},
                                                [](const QString&) { return true; });
                if (!r.completed) return 3;
                transNo = r.rows.size();
            } else if (a.size() == 5 && a[0] == QLatin1String("discount")) {
                const RunResult r = runDiscount(db, DiscountInput{a[1].toInt(), *Money::parse(a[2]), QDate::fromString(a[3], Qt::ISODate),
                                                                  QDate::fromString(a[4], Qt::ISODate)},
                                                clerk, {}, [](const QString&) { return true; });
                if (!r.completed) return 3;
                transNo = r.rows.size();
            } else if (a.size() == 4 && a[0] == QLatin1String("supplier")) {
                Transaction tx(db);
                const Money amount = *Money::parse(a[2]);
                if (!catalogue::changeCreditorBalance(db, a[1].toInt(), amount)) return 3;
                const QList<qint64> n = Counters::take(db, {QStringLiteral("NEXTPURCHASENO"), QStringLiteral("NEXTTRANSACTIONNO")});
                pos::DocumentRow row;
                row.supplierCode = a[1].toInt();
                row.tranType = 9;
                row.productCode = 12;
                row.lineTotal = amount;
                row.accPayment = Money();
                row.discountAmount = Money();
                row.docNo = n.at(0);
                row.transNo = n.at(1);
                row.transLineNo = 1;
                row.timeTrans = QDate::fromString(a[3], Qt::ISODate);
                pos::writeDocumentRow(db, row);
                tx.commit();
                transNo = n.at(1);
            } else if (a.size() == 5 && a[0] == QLatin1String("yearend")) {
                const YearEndSetup s = loadYearEnd(db, Clock::today());
                const auto day = [&](int i) { return QDate::fromString(a[i], Qt::ISODate); };
                const PeriodEndResult r = runYearEnd(db, YearEndInput{day(1), day(2), day(3), day(4), s.nextPeriods, 8, 0, Clock::today()},
                                                     [](const RunMessage&) { return true; }, {});
                if (!r.completed) return 3;
                transNo = 1;
            } else if (a.size() == 3 && a[0] == QLatin1String("reverse")) {
                const PeriodEndResult r = reverseOpeningBalances(db, QDate::fromString(a[1], Qt::ISODate), QDate::fromString(a[2], Qt::ISODate),
                                                                 [](const RunMessage&) { return true; }, {});
                if (!r.completed) return 3;
                transNo = 1;
            } else if (a.size() == 4 && a[0] == QLatin1String("move")) {
                const auto authorised = authoriseMove(db, a[1].toLongLong(), a[2].toInt());
                if (!authorised) return 3;
                const CorrectionResult r = moveTransaction(db, *authorised, a[3].toInt());
                if (r.refused) return 3;
                transNo = r.rows;
            } else if (a.size() == 2 && a[0] == QLatin1String("deleteaccount")) {
                if (deleteDebtorAccount(db, a[1]).outcome != DebtorDeletion::Outcome::Deleted) return 3;
                transNo = 1;
            } else if (a.size() == 2 && a[0] == QLatin1String("prepare")) {
                if (!prepareMonthEnd(db, QDate::fromString(a[1], Qt::ISODate), {}).completed) return 3;
                transNo = 1;
            } else {
                return 2;
            }
            printf("%lld\n", transNo);
            return 0;
        });
}
