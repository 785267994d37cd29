#pragma once
// Document and record numbers from the counters of the single CONTROLS row.
// A counter is taken by one UPDATE that moves it on and hands back the value
// it held, inside the caller's transaction: two tills can never be given the
// same number, and the row stays locked until the document commits.

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

class DbConnection;

class Counters {
public:
    // Takes `count` consecutive numbers of one counter and returns the first;
    // the counter is left at first + count. A counter holding no value starts at 1.
    static qint64 take(DbConnection& db, const QString& column, int count = 1);
    // Takes one number of each counter in one update (a sale takes its
    // transaction and invoice numbers together); values in the given order.
    static QList<qint64> take(DbConnection& db, const QStringList& columns);
    // The value a counter holds now, without taking it (0 without a row).
    static qint64 peek(DbConnection& db, const QString& column);
};

}  // namespace qm
