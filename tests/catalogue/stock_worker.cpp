// Posts stock documents, as the documents' saves do, on the database named by
// the QUILLOMART_DB_* environment variables.
//   qm_stock_worker --jobs   (one document a line, on one session: jobs.h),
//     each <document no> <code:pack:warehouse:units>... in the order given
// Answers 0 when posted, 1 on an error (a deadlock among them).
#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "jobs.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return qm::test::workerMain(
        app.arguments().mid(1), [](const std::shared_ptr<qm::DbConnection>&) {},
        [](qm::DbConnection& db, const QStringList& a) {
            if (a.size() < 2) return 2;
            QList<qm::catalogue::StockMovement> moves;
            for (const QString& m : a.mid(1)) {
                const QStringList f = m.split(QLatin1Char(':'));
                if (f.size() != 4) return 2;
                qm::catalogue::StockMovement s;
                s.line = {f[0].toInt(), qm::Quantity(f[1].toInt()), f[2].toInt()};
                s.units = *qm::Quantity::parse(f[3]);
                s.kind = s.units < qm::Quantity() ? qm::catalogue::MovementKind::Sale : qm::catalogue::MovementKind::SaleReturn;
                s.documentNo = a[0].toLongLong();
                moves << s;
            }
            qm::Transaction tx(db);
            qm::catalogue::postStock(db, moves);
            tx.commit();
            return 0;
        });
}
