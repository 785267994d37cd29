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

// Where a record's number may already be held: a column of a table (the
// records' own key, or rows left naming a number whose record is gone).
struct HeldNumbers {
    QString table;
    QString column;
};

class Counters {
public:
    // Takes `count` consecutive numbers of one counter and returns the first;
    // the counter is left at first + count. A counter holding no value starts at 1.
    static qint64 take(DbConnection& db, const QString& column, int count = 1);
    // Takes one number of each counter in one update (a sale takes its
    // transaction and invoice numbers together); values in the given order.
    static QList<qint64> take(DbConnection& db, const QStringList& columns);
    // The same with `counts[i]` (at least 1) consecutive numbers of
    // columns[i]; each value is the first of its numbers.
    static QList<qint64> take(DbConnection& db, const QStringList& columns, const QList<int>& counts);
    // The value a counter holds now, without taking it (0 without a row).
    static qint64 peek(DbConnection& db, const QString& column);
    // The value a counter holds once every document that took a number of
    // it has ended: waits for the counter row's lock (held by a document
    // still being saved), reads the counter and lets the lock go. Every
    // number below it then belongs to a committed or abandoned document.
    static qint64 settled(DbConnection& db, const QString& column);
    // Sets a counter to `value` (the first free number of rows added with
    // numbers of their own, as the demo rows are).
    static void set(DbConnection& db, const QString& column, qint64 value);
    // Raises a counter to `value` when it holds less or nothing; a counter
    // already past it stays.
    static void raiseTo(DbConnection& db, const QString& column, qint64 value);
    // Takes the counter's next number that none of `held` holds, for a
    // record numbered here while others arrive with numbers of their own (a
    // branch exchange file): the lowest number from the counter on that is
    // free, the counter left one past it. The counter's row is taken first
    // and stays locked to the commit, so a second workstation searches only
    // once this one's number is taken.
    static qint64 takeFree(DbConnection& db, const QString& column, const QList<HeldNumbers>& held);
    // The lowest number from `from` on that none of `held` holds (a read;
    // nothing is taken).
    static qint64 firstFree(DbConnection& db, qint64 from, const QList<HeldNumbers>& held);
    // Raises a counter past every id `idColumn` of `table` already holds
    // (rows added without taking their number, as an upgrade adds them), in
    // one update; a counter already past them stays.
    static void liftPast(DbConnection& db, const QString& column, const QString& table, const QString& idColumn);

    // The key of a record made here (a product, supplier, department or
    // stock location), which names it wherever its code moves: this branch's
    // number (BRANCHES.LOCAL; 0 without one), a dash and a random part, so
    // that no other branch, and no copy of this database set up as another
    // branch, makes the same key.
    static QString newRecordKey(DbConnection& db);
    // The keys' beginning for the records this branch made ("3-").
    static QString recordKeyPrefix(int branch);
};

}  // namespace qm
