#include "core/changestamp.h"

#include "core/dbconnection.h"
#include "core/workstation.h"

namespace qm {

int localBranchNo(DbConnection& db)
{
    if (!db.tableExists(QStringLiteral("BRANCHES"))) return 0;
    const QVariant v = db.scalar(db.dialect().limit(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"), 1));
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

bool keepsChangeStamps(DbConnection& db, const QString& table) { return db.columnExists(table, QStringLiteral("CHANGEDAT")); }

QString changeStampColumns(DbConnection& db, const QString& table)
{
    return keepsChangeStamps(db, table) ? QStringLiteral(", CHANGEDAT, CHANGEDBRANCH") : QStringLiteral(", NULL, NULL");
}

ChangeStamp ChangeStamp::madeHere(DbConnection& db)
{
    // To the second: the column keeps no finer time on every engine.
    QDateTime now = Clock::now();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return ChangeStamp{localBranchNo(db), now};
}

ChangeStamp ChangeStamp::ofRow(DbConnection& db, const QString& table, const QString& keyColumn, const QVariant& key)
{
    const auto row = db.firstRow(QStringLiteral("SELECT CHANGEDAT, CHANGEDBRANCH FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    return row ? fromColumns(row->value(0), row->value(1)) : ChangeStamp();
}

ChangeStamp ChangeStamp::fromColumns(const QVariant& at, const QVariant& branch)
{
    ChangeStamp s;
    if (at.isNull() || !at.isValid()) return s;
    s.at = at.toDateTime();
    s.branch = branch.isNull() ? 0 : branch.toInt();
    return s;
}

QVariant ChangeStamp::atValue() const { return known() ? QVariant(at) : QVariant(QMetaType(QMetaType::QDateTime)); }

QVariant ChangeStamp::branchValue() const { return known() ? QVariant(branch) : QVariant(QMetaType(QMetaType::Int)); }

std::optional<ChangeStamp> changeThatStands(const ChangeStamp& here, const ChangeStamp& arriving, const QDate& arrivingDay)
{
    if (!here.known()) return std::nullopt;
    // A line without a time: a change of the same day here may be the
    // later one, and stays.
    if (!arriving.known()) return arrivingDay.isValid() && here.at.date() >= arrivingDay ? std::optional(here) : std::nullopt;
    if (arriving == here || arriving.at > here.at) return std::nullopt;
    // Two changes of the same second at two branches: the one here stays.
    return here;
}

}  // namespace qm
