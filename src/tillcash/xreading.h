#pragma once
// The X reading: a till's takings over a range of whole days, per operator
// and tender, printed at any time and any number of times; it reads
// TRANSACTIONS and writes nothing. It prints in one of three forms: a slip of
// 40 or of 32 columns on the receipt printer, or a non-fiscal receipt on the
// fiscal printer (36-column body lines).
//
// The rows come in operator, tender and document order; one pass with a
// look-ahead of one row groups them. The rows of one document at one
// operator and tender (a run) are all the walk needs: their sum, whether any
// of them counts, and the time of the last of them. A row counts by its
// category:
//   a sale not on account and not of type 14: + LINETOTAL + ACC_PAYMENT - DISCOUNTAMOUNT
//   a cash pick-up, unless pick-ups are reported apart: - ACC_PAYMENT
//   an account payment: + ACC_PAYMENT
//   a return of type 14 not on account: - ACC_PAYMENT + DISCOUNTAMOUNT
// anything else counts nothing but still takes part in the grouping. An
// empty amount counts as 0. A value wider than its field prints whole,
// without the blanks in front of it.

#include "core/money.h"
#include "tillcash/readingoutput.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

struct XReadRequest {
    QDate from;
    QDate to;
    QString operatorText;  // "ALL" in any case, or one user name
    QString reportType;    // "Detailed" prints transaction lines; anything else the summary
    QString branchName;    // printed on the slips' headings
    bool pickupsReported = true;
};

struct XReadRow {
    int userId = 0;
    int tenderType = 0;
    QString tenderName;
    int category = 0;
    int tranType = 0;
    std::optional<int> accountId;  // nothing: empty, which is not 0
    Money lineTotal;
    Money accPayment;
    Money discount;
    qint64 transNo = 0;
    QTime time;
    QDate day;
};

// The consecutive rows of one document at one operator and tender, as the
// reading walks them. The summary reading takes one run for all the rows of
// an operator and tender (its document number and time are not printed).
struct XReadRun {
    int userId = 0;
    int tenderType = 0;
    QString tenderName;
    qint64 transNo = 0;
    QTime time;            // the time of its last row
    bool counted = false;  // a row of it passed the date and category tests
    Money amount;          // what its counted rows add
    qint64 rows = 0;
};

struct XReadHooks {
    // The operator's full name; nothing when there is no such user.
    std::function<std::optional<QString>(int userId)> fullName;
    // Rows handled so far.
    std::function<void(qint64 rowsRead)> progress;
};

// Writes the reading of the rows that `next` hands out (nothing: the end) to
// `out`, walking them one by one in the order given: a run's time is that of
// its last row as handed out (the database's runs, below, take the last by
// line number and time instead, so that the engine's order of ties does not
// matter). A missing operator shows "User ID: <id> Not found" (title
// "X-Read Error") and gets no heading. Returns the rows read.
qint64 writeXRead(ReadingForm form, const XReadRequest& request, const std::function<std::optional<XReadRow>()>& next,
                  const XReadHooks& hooks, ReadingOutput& out);
// The same from the runs of those rows.
qint64 writeXRead(ReadingForm form, const XReadRequest& request, const std::function<std::optional<XReadRun>()>& next,
                  const XReadHooks& hooks, ReadingOutput& out);

// The runs of the request's rows: this branch's lines (those a branch's file
// brought are that branch's), every till, the categories 1, 2, 5 and 6,
// the whole days from..to; one operator by user name (exact, any case) or
// all of them. For the summary reading a server sums the rows by operator,
// tender, type and account (empty, 0 or other), so a month's lines cross as
// a few groups; otherwise the rows are read as they stand. They are read at
// once, forward, when the object is made (nothing else runs on the
// connection meanwhile), without compiled plans where the engine compiles
// them (see LocalSettings). A detailed reading of two days or more that runs
// in no transaction of the caller's reads its earlier days on the connection
// and, at the same time, its later days on the connection's side session in
// the same snapshot where the engine has one (see SideRead; without it, both
// on the connection). Rows read one after the other that belong to one
// run are joined as they come, then into runs in operator, tender and
// document order. A run's time is that of its line with the highest number;
// of lines with the same number, the latest. A document taken in more than
// one tender record (a split sale) counts by its records instead, each under
// its own tender, at the operator, type and account of its first line: its
// lines are read with the rest, then the records' index tells which
// documents of the numbers read are split, and their lines are taken back
// out (all in one snapshot where the engine has one).
class XReadRows {
public:
    XReadRows(DbConnection& db, const XReadRequest& request);
    ~XReadRows();
    bool isEmpty();
    std::optional<XReadRun> next();
    // How many rows the selection holds.
    qint64 count();

private:
    struct Line;
    struct Key;
    struct DocumentRange;
    class OtherHalf;
    void readRows(DbConnection& db, const XReadRequest& request, bool detailed, const QString& sql, const QVariantList& binds,
                  DocumentRange& documents);
    // The documents of the range taken in more than one tender record: their
    // lines read taken back out, and one group per record, under the
    // record's tender.
    void readSplitDocuments(DbConnection& db, const XReadRequest& request, bool detailed, const QString& where, const QVariantList& binds,
                            const DocumentRange& range);
    void readInHalves(DbConnection& db, const XReadRequest& request, const QString& where, const QVariantList& binds,
                      const QStringList& settings, const QDate& split);
    TillLookups m_lookups;
    OrderedRows<Line, Key> m_rows;
    qint64 m_count = 0;
    // The group read past the end of the run before.
    const Key* m_nextKey = nullptr;
    const Line* m_nextLine = nullptr;
};

// The active user of that name (exact, any case), for the operator box.
struct ReadingOperator {
    QString userName;
    QString fullName;
};
std::optional<ReadingOperator> activeOperatorNamed(const QString& userName);

// The X reading in the form asked for, with its messages; on the fiscal
// printer its own daily X report (option 2) is printed first. "No Transactions
// Were Found" for an empty selection, the success message at the end, or the
// fiscal printer's failure. The progress callback takes a percentage. The
// print job is always ended and the fiscal receipt always closed.
ReadingOutcome PrintXRead(DbConnection& db, ReadingForm form, const XReadRequest& request,
                          const std::function<void(const QString&, int)>& progress = {});

}  // namespace qm::tillcash
