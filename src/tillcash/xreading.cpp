#include "tillcash/xreading.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "security/users.h"
#include "tillcash/tilltakings.h"
#include "transactions/documentrows.h"

#include <QSqlRecord>
#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace qm::tillcash {

using namespace qm::documents;

namespace xreading {

// The widths and captions of one form of the reading.
struct XLayout {
    bool branchLine = true;        // the branch name under the first empty line
    QString detailedHeader;        // the column heading of a detailed reading
    QString summaryHeader;         // ... of a reading whose type is "Summary"
    bool timeSeconds = true;       // the time of day to the second, else to the minute
    int timeWidth = 0;
    int transWidth = 0;
    int amountWidth = 0;           // the transaction amount's field
    int tenderCut = 0;             // characters of the tender name kept
    int tenderWidth = 0;           // name and colon, filled to this width
    int tenderAmountWidth = 0;
    QString operatorCaption;
    int operatorWidth = 0;
    QString grandCaption;
    int grandWidth = 0;
    bool clearAtTenderChange = true;  // a transaction's earlier part is dropped at a tender change
};

const QString kTransHeader40 = QStringLiteral("Trans Time  Ref             Total Amount");

XLayout layoutOf(ReadingForm form)
{
    switch (form) {
    case ReadingForm::Slip40:
        return {true, kTransHeader40, kTransHeader40, true, 9, 9, 22, 15, 17, 23,
                QStringLiteral("Operator Total:"), 25, QStringLiteral("Grand Total: "), 27, true};
    case ReadingForm::Slip32:
        return {true, QStringLiteral("Time   Trans No     Total Amount"), QStringLiteral("Tender              Total Amount"),
                false, 6, 8, 18, 12, 13, 19, QStringLiteral("Operator Total"), 18,
                QStringLiteral("Grand Total: "), 19, false};
    case ReadingForm::Fiscal:
        break;
    }
    return {false, kTransHeader40, kTransHeader40, true, 9, 9, 18, 15, 17, 19,
            QStringLiteral("Operator Total:"), 21, QStringLiteral("Grand Total: "), 23, true};
}

// What a counted row of the document adds to the totals (the amounts may be
// the sums of several such rows).
Money xAmount(const TakingsRow& rule, const Money& lineTotal, const Money& accPayment, const Money& discount, bool pickupsReported)
{
    switch (takingsEffect(rule, pickupsReported)) {
    case TakingsEffect::Add:
        return rule.category == category::Sale ? lineTotal + accPayment - discount : accPayment;
    case TakingsEffect::Subtract:
        return rule.category == category::SalesReturn ? discount - accPayment : -accPayment;
    case TakingsEffect::None: break;
    }
    return Money();
}

// Whether a row passes the date and category tests (and so sets the last
// transaction number).
bool isCounted(const XReadRow& r, const XReadRequest& req)
{
    if (r.day.isValid() && (r.day < req.from || r.day > req.to)) return false;
    return countsCategory({r.category, r.tranType, r.accountId});
}

bool isDetailed(const XReadRequest& req) { return req.reportType == QLatin1String("Detailed"); }

// What joins rows into one run: the same operator, tender and document.
template <class A, class B>
bool sameRun(const A& a, const B& b)
{
    return a.userId == b.userId && a.tenderType == b.tenderType && a.transNo == b.transNo;
}

// Adds rows (or a part of a run) to a run: whether any of them counts, what
// the counted ones add, how many they are.
template <class Run, class Rows>
void addToRun(Run& run, bool counted, const Money& amount, Rows rows)
{
    run.counted = run.counted || counted;
    run.amount += amount;
    run.rows += rows;
}

// A run's last line as its lines are joined: the highest number and, of
// that number, the latest time of day (milliseconds; -1: none).
using LastLine = std::pair<int, int>;
void joinLast(LastLine& last, const LastLine& line)
{
    if (last < line) last = line;
}

// The rows that `next` hands out, joined into runs.
class RunsOfRows {
public:
    RunsOfRows(const std::function<std::optional<XReadRow>()>& next, const XReadRequest& req) : m_next(next), m_req(req)
    {
        m_row = m_next();
    }

    std::optional<XReadRun> operator()()
    {
        if (!m_row) return std::nullopt;
        XReadRun run;
        run.userId = m_row->userId;
        run.tenderType = m_row->tenderType;
        run.transNo = m_row->transNo;
        do {
            const XReadRow& r = *m_row;
            const bool counted = isCounted(r, m_req);
            addToRun(run, counted,
                     counted ? xAmount({r.category, r.tranType, r.accountId}, r.lineTotal, r.accPayment, r.discount, m_req.pickupsReported)
                             : Money(),
                     1);
            run.tenderName = r.tenderName;
            run.time = r.time;
            m_row = m_next();
        } while (m_row && sameRun(*m_row, run));
        return run;
    }

private:
    const std::function<std::optional<XReadRow>()>& m_next;
    const XReadRequest& m_req;
    std::optional<XReadRow> m_row;
};

class XWriter {
public:
    XWriter(ReadingForm form, const XReadRequest& req, const XReadHooks& hooks, ReadingOutput& out)
        : m_l(layoutOf(form)), m_req(req), m_hooks(hooks), m_out(out), m_detailed(isDetailed(req))
    {
    }

    qint64 run(const std::function<std::optional<XReadRun>()>& next)
    {
        std::optional<XReadRun> run = next();
        std::optional<int> previousOperator;
        qint64 rowsRead = 0;
        while (run) {
            const XReadRun cur = std::move(*run);
            if (!previousOperator || *previousOperator != cur.userId) heading(cur.userId);
            if (cur.counted) {
                m_lastTransNo = cur.transNo;
                m_trans += cur.amount;
                m_tender += cur.amount;
                m_operator += cur.amount;
                m_grand += cur.amount;
            }
            m_previousTime = cur.time;
            previousOperator = cur.userId;
            run = next();
            rowsRead += cur.rows;
            if (m_detailed && !m_trans.isZero() && (!run || run->transNo != m_lastTransNo)) transactionLine();
            if (!run) {
                tenderLine(cur.tenderName);
                operatorBlock();
            } else if (run->tenderType != cur.tenderType || run->userId != cur.userId) {
                if (m_l.clearAtTenderChange) m_trans = Money();
                tenderLine(cur.tenderName);
                if (run->userId != cur.userId) operatorBlock();
            }
            if (m_hooks.progress) m_hooks.progress(rowsRead);
        }
        if (!m_grand.isZero()) {
            m_out.empty();
            m_out.text(m_l.grandCaption + slip::right(slip::money(m_grand), m_l.grandWidth));
            m_out.rule();
        }
        return rowsRead;
    }

private:
    void heading(int userId)
    {
        const std::optional<QString> name = m_hooks.fullName ? m_hooks.fullName(userId) : std::nullopt;
        if (!name) {
            msgBox(QStringLiteral("User ID: ") + QString::number(userId) + QStringLiteral(" Not found"), QStringLiteral("X-Read Error"),
                   MsgIcon::Warning);
            return;
        }
        m_out.empty();
        if (m_l.branchLine) m_out.text(m_req.branchName);
        m_out.text(QStringLiteral("X-Read"));
        m_out.text(QStringLiteral("Date(s) From : ") + fmt::date(m_req.from));
        m_out.text(QStringLiteral("          TO : ") + fmt::date(m_req.to));
        m_out.empty();
        m_out.text(QStringLiteral("Operator: ") + slip::cut(*name, 20));
        m_out.empty();
        m_out.rule();
        m_out.text(m_req.reportType == QLatin1String("Summary") ? m_l.summaryHeader : m_l.detailedHeader);
        m_out.rule();
    }

    void transactionLine()
    {
        // (one of these a document: the line is put together in place, without
        // a string per field)
        char time[8];
        const int timeSize = slip::slipTimeChars(m_previousTime, time);
        char number[20];
        const int numberSize = slip::signedNumberChars(m_lastTransNo, number);
        ReadingLine line;
        line.leftWhole(QLatin1String(time, m_l.timeSeconds ? timeSize : std::min(timeSize, 5)), m_l.timeWidth)
            .leftWhole(QLatin1String(number, numberSize), m_l.transWidth)
            .right(fmt::moneyChars(m_trans).view(), m_l.amountWidth);
        m_out.textLatin1(line.text());
        m_trans = Money();
    }

    void tenderLine(const QString& tenderName)
    {
        if (m_detailed) m_out.rule();
        m_out.text(slip::left(slip::cut(tenderName, m_l.tenderCut) + QStringLiteral(":"), m_l.tenderWidth)
                   + slip::right(slip::money(m_tender), m_l.tenderAmountWidth));
        if (m_detailed) m_out.rule();
        m_tender = Money();
    }

    void operatorBlock()
    {
        if (!m_detailed) m_out.rule();
        m_out.text(m_l.operatorCaption + slip::right(slip::money(m_operator), m_l.operatorWidth));
        m_out.rule();
        m_operator = Money();
    }

    const XLayout m_l;
    const XReadRequest& m_req;
    const XReadHooks& m_hooks;
    ReadingOutput& m_out;
    const bool m_detailed;
    Money m_trans, m_tender, m_operator, m_grand;
    qint64 m_lastTransNo = 0;
    QTime m_previousTime;
};

// The days' condition: the whole days from..to (two bound values).
const QString kWholeDays = QStringLiteral("T.TIMETRANS BETWEEN ? AND ?");
// The days from the first up to (not including) the second bound value.
const QString kDaysBefore = QStringLiteral("T.TIMETRANS >= ? AND T.TIMETRANS < ?");

// The request's rows, or on an engine that sums before reading, for the
// summary reading, their sums by operator and tender and by everything the
// rules look at (the type, the account as empty, 0 or other), with the
// lowest and highest document number of each sum. (The detailed reading's
// sums by document cost a server more to sort than its rows cost to read.)
// The types and tenders are few: they are read once (see XReadRows) and only
// tested here, so the rows are sent without their names, and of every tender
// (the program leaves out the tenders it does not know, after it has taken
// their document numbers); they are put in the walk's order after reading
// (see OrderedRows). A document taken in more than one tender record (a
// split sale) is read here as its lines stand and taken back out after (see
// XReadRows::readSplitDocuments).
QString xReadSelect(bool grouped, const QString& rowCondition, const QString& daysCondition = kWholeDays)
{
    const QString keys = QStringLiteral("T.USERID, T.TENDER_TYPE, T.TRANTYPE, ") + accountClassSql(QStringLiteral("T.ACCOUNTID"));
    return QStringLiteral("SELECT %1, %2 FROM TRANSACTIONS T "
                          "WHERE %6 AND T.TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID IN %3)%4%5")
        .arg(keys,
             grouped ? QStringLiteral("SUM(T.LINETOTAL), SUM(T.ACC_PAYMENT), SUM(T.DISCOUNTAMOUNT), COUNT(*), MIN(T.TRANSNO), MAX(T.TRANSNO)")
                     : QStringLiteral("T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.TRANSNO, T.TTIME, T.TRANSLINENO"),
             tillCategoriesSql(), rowCondition, grouped ? QStringLiteral(" GROUP BY ") + keys : QString(), daysCondition);
}

// The documents of a range of numbers taken in more than one tender record
// (a split sale): their lines all carry the one tender of the sale screen,
// so their money is read from their tender records instead, each part under
// its own tender. One grouped read of the records' index over the numbers
// of the request's documents, however long the history is.
const QString kSplitDocuments = QStringLiteral(
    "SELECT S.TRANSNO FROM TRANSACTIONTOTALS S WHERE S.TRANSNO BETWEEN ? AND ? GROUP BY S.TRANSNO HAVING COUNT(*) > 1");

// The request's lines of the documents whose numbers are bound as one list
// (Dialect::integerTable, the first value), in the same columns as the
// detailed selection, of every tender; and the tender records of those
// documents, of the tenders the reading knows. The records are this
// branch's own, and so are the lines read for them (the request's row
// condition keeps to them): at the central branch a branch's document of
// the same number stands beside each.
QString splitLinesSelect(const Dialect& d, const QString& rowCondition)
{
    return QStringLiteral("SELECT T.USERID, T.TENDER_TYPE, T.TRANTYPE, %1, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.TRANSNO, "
                          "T.TTIME, T.TRANSLINENO FROM %2 CROSS JOIN TRANSACTIONS T WHERE T.TRANSNO = K.VALUE AND %3 "
                          "AND T.TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID IN %4)%5")
        .arg(accountClassSql(QStringLiteral("T.ACCOUNTID")), d.integerTable(QStringLiteral("K")), kWholeDays, tillCategoriesSql(),
             rowCondition);
}

QString splitRecordsSelect(const Dialect& d)
{
    return QStringLiteral("SELECT R.TRANSNO, R.TENDERTYPE, R.AMOUNTTENDERED, R.CHANGEAMOUNT, R.TENDEREXCHANGE FROM %1 "
                          "CROSS JOIN TRANSACTIONTOTALS R WHERE R.TRANSNO = K.VALUE AND R.TENDERTYPE IN (SELECT TENDERTYPE FROM TENDERS)")
        .arg(d.integerTable(QStringLiteral("K")));
}

}  // namespace xreading

using namespace xreading;

qint64 writeXRead(ReadingForm form, const XReadRequest& request, const std::function<std::optional<XReadRow>()>& next,
                  const XReadHooks& hooks, ReadingOutput& out)
{
    RunsOfRows runs(next, request);
    return writeXRead(form, request, [&runs] { return runs(); }, hooks, out);
}

qint64 writeXRead(ReadingForm form, const XReadRequest& request, const std::function<std::optional<XReadRun>()>& next,
                  const XReadHooks& hooks, ReadingOutput& out)
{
    XWriter w(form, request, hooks, out);
    return w.run(next);
}

// A group as read, kept small (rows read one after the other that belong
// to one run are joined as they come), and its place in the walk's order:
// operator, tender, document. A group that takes rows back out of their run
// (a split sale's lines) counts them less than none.
struct XReadRows::Line {
    Money amount;
    qint32 rows = 0;
    // The number and time of day (milliseconds; -1: none) of the group's
    // last line: of the highest number, the latest.
    LastLine last{0, -1};
    // How many of its rows passed the date and category tests.
    qint32 countedRows = 0;
};

// The lowest and highest document number of the rows read.
struct XReadRows::DocumentRange {
    qint64 low = 0;
    qint64 high = -1;
    bool isEmpty() const { return high < low; }
    void add(qint64 from, qint64 to)
    {
        low = isEmpty() ? from : std::min(low, from);
        high = isEmpty() ? to : std::max(high, to);
    }
    void add(const DocumentRange& other)
    {
        if (!other.isEmpty()) add(other.low, other.high);
    }
};

struct XReadRows::Key {
    int userId;
    int tenderType;
    qint64 transNo;
    quint32 index;
    bool operator<(const Key& o) const
    {
        return std::tie(userId, tenderType, transNo, index) < std::tie(o.userId, o.tenderType, o.transNo, o.index);
    }
};

namespace {

// Adds rows (or a group's rows) to a group.
template <class Line>
void addToGroup(Line& line, bool counted, const Money& amount, qint32 rows)
{
    line.amount += amount;
    line.rows += rows;
    if (counted) line.countedRows += rows;
}

// Reads a selection's rows into groups: `add(key)` makes a new group, which
// the rows read right after it that belong to the same run join; a row of a
// tender the reading does not know is left out. `documents` takes the
// numbers of the documents of every row, of any tender. Returns the rows
// read. `stop`, when given and set, ends the reading early.
template <class Key, class Line, class Range, class Add>
qint64 readGroups(RowReader& q, const TillLookups& lookups, const XReadRequest& request, bool detailed, bool grouped, Range& documents,
                  Add&& add, const std::atomic<bool>* stop = nullptr)
{
    qint64 count = 0;
    Key previous{};
    Line* line = nullptr;
    std::optional<int> tender;
    bool knownTender = false;
    while (q.next()) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        qint64 transNo = 0;
        if (grouped) {
            if (!q.isNull(8)) documents.add(q.int64(8), q.int64(9));
        } else if (!q.isNull(7)) {
            transNo = q.int64(7);
            documents.add(transNo, transNo);
        }
        // (the tenders of the rows change seldom from one row to the next)
        const int tenderType = q.int32(1);
        if (tender != tenderType) {
            tender = tenderType;
            knownTender = lookups.tenderNames.contains(tenderType);
        }
        if (!knownTender) continue;
        const Key key{q.int32(0), tenderType, detailed ? transNo : 0, 0};
        const int tranType = q.int32(2);
        const TakingsRow rule{lookups.categories.value(tranType), tranType, accountOfClass(q.int32(3))};
        const bool counted = countsCategory(rule);
        // (a row as stored is one line; a summed one says how many)
        const qint32 rows = grouped ? qint32(q.int64(7)) : 1;
        count += rows;
        LastLine last{0, -1};
        if (detailed) {
            const QTime time = q.time(8);
            last = {q.int32(9), time.isValid() ? time.msecsSinceStartOfDay() : -1};
        }
        // A document's lines are mostly stored together: one group for them.
        const bool joined = line && sameRun(key, previous);
        if (!joined) {
            line = &add(key);
            line->last = last;
            previous = key;
        } else {
            joinLast(line->last, last);
        }
        // (only a counted row's amounts are read)
        addToGroup(*line, counted, counted ? xAmount(rule, q.money(4), q.money(5), q.money(6), request.pickupsReported) : Money(), rows);
    }
    return count;
}

}  // namespace

// The later days of a reading, read on the connection's side session (see
// SideRead) on a thread of its own while the connection reads the earlier
// days. Its groups are handed over when it is done.
class XReadRows::OtherHalf {
public:
    OtherHalf(std::unique_ptr<SideRead> read, const TillLookups& lookups, const XReadRequest& request)
        : m_read(std::move(read)), m_lookups(lookups), m_request(request), m_begun(m_begunSignal.get_future())
    {
        m_thread = std::thread([this] { run(); });
    }
    ~OtherHalf()
    {
        // Not waited for (the first half failed): the other is stopped and
        // its statement cancelled rather than read to its end.
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_read->cancel();
        m_thread.join();
    }
    // Waits until the half's statement runs (its first row is in, so it
    // holds what it reads) or has ended. The connection reads its own half
    // only then: otherwise a lock asked for by a third session between the
    // two (an index rebuild) could queue the side's statement behind the
    // connection, which waits for the side. True when the half has already
    // ended (failed or not begun, before its first row).
    bool waitBegun() { return m_begun.get(); }
    // Waits for the half. False when its transaction could not begin
    // (nothing read: the caller reads these days itself); its error when it
    // failed after that.
    bool wait()
    {
        if (m_thread.joinable()) m_thread.join();
        if (m_error) std::rethrow_exception(m_error);
        return m_started;
    }
    std::vector<std::pair<Key, Line>>& groups() { return m_groups; }
    qint64 count() const { return m_count; }
    const DocumentRange& documents() const { return m_documents; }

private:
    void run()
    {
        try {
            m_started = m_read->run([this](RowReader& q) {
                begun(false);
                m_count = readGroups<Key, Line>(
                    q, m_lookups, m_request, true, false, m_documents,
                    [this](const Key& k) -> Line& { return m_groups.emplace_back(k, Line()).second; }, &m_stop);
            });
        } catch (...) {
            m_error = std::current_exception();
        }
        begun(true);
    }
    // `ended`: the half is over (nothing of it is written after this).
    void begun(bool ended)
    {
        if (!std::exchange(m_signalled, true)) m_begunSignal.set_value(ended);
    }

    std::unique_ptr<SideRead> m_read;
    const TillLookups& m_lookups;
    const XReadRequest& m_request;
    std::atomic<bool> m_stop{false};
    bool m_started = false;
    std::exception_ptr m_error;
    std::vector<std::pair<Key, Line>> m_groups;
    qint64 m_count = 0;
    DocumentRange m_documents;
    bool m_signalled = false;  // (the thread's own)
    std::promise<bool> m_begunSignal;
    std::future<bool> m_begun;
    std::thread m_thread;
};

XReadRows::XReadRows(DbConnection& db, const XReadRequest& request) : m_lookups(tillLookups(db))
{
    // This branch's till lines alone: at the central branch a branch's
    // sales taken in stand under the operator who took its file in, and
    // are that branch's drawer's.
    const Dialect::Condition own = pos::ownBranchRows(QStringLiteral("T.BRANCHNO"));
    QVariantList binds = own.binds;
    QString where = QStringLiteral(" AND ") + own.sql;
    if (!allOperators(request.operatorText)) {
        where += QStringLiteral(" AND T.USERID = ?");
        binds << security::GetUserIdByName(request.operatorText.trimmed());
    }
    const bool detailed = isDetailed(request);
    // The read runs without compiled plans where the engine compiles costly
    // ones (see LocalSettings); the detailed one, whose every row comes to
    // the program, also without worker processes. The split documents are
    // taken back out of what the lines' read found, so every read sees one
    // snapshot where the engine has one.
    const Dialect& d = db.dialect();
    const QStringList settings{d.withoutCompiledPlans(), detailed ? d.withoutParallelPlans() : QString()};
    const int days = request.from.isValid() && request.to.isValid() ? int(request.from.daysTo(request.to)) + 1 : 0;
    if (detailed && days >= 2 && !d.oneSnapshot().isEmpty() && db.transactionDepth() == 0) {
        readInHalves(db, request, where, binds, settings, request.from.addDays(days / 2));
        return;
    }
    LocalSettings plain(db, QStringList{d.oneSnapshot()} + settings);
    DocumentRange documents;
    readRows(db, request, detailed, xReadSelect(!detailed && d.groupsBeforeReading(), where), QVariantList{request.from, request.to} + binds,
             documents);
    readSplitDocuments(db, request, detailed, where, binds, documents);
    plain.end();
}

void XReadRows::readInHalves(DbConnection& db, const XReadRequest& request, const QString& where, const QVariantList& binds,
                             const QStringList& settings, const QDate& split)
{
    // The days before the split here, the rest on the side session at the
    // same time, in this transaction's snapshot; without a side session
    // both here, one after the other.
    const QString sql = xReadSelect(false, where, kDaysBefore);
    const QVariantList laterBinds = QVariantList{split, request.to.addDays(1)} + binds;
    Transaction tx(db, QStringList{db.dialect().oneSnapshot()} + settings);
    std::optional<OtherHalf> later;
    if (std::unique_ptr<SideRead> side = SideRead::prepare(db, sql, laterBinds, settings)) {
        try {
            later.emplace(std::move(side), m_lookups, request);
        } catch (const std::system_error&) {
            // (no thread to be had: these days are read here too)
        }
        // A half over before its first row failed (its error comes now,
        // before the connection reads) or could not begin.
        if (later && later->waitBegun() && !later->wait()) later.reset();
    }
    DocumentRange documents;
    readRows(db, request, true, sql, QVariantList{request.from, split} + binds, documents);
    if (later && later->wait()) {
        for (auto& [key, line] : later->groups()) m_rows.add(key) = line;
        m_count += later->count();
        documents.add(later->documents());
    } else {
        readRows(db, request, true, sql, laterBinds, documents);
    }
    readSplitDocuments(db, request, true, where, binds, documents);
    tx.commit();
}

void XReadRows::readRows(DbConnection& db, const XReadRequest& request, bool detailed, const QString& sql, const QVariantList& binds,
                         DocumentRange& documents)
{
    const bool grouped = !detailed && db.dialect().groupsBeforeReading();
    RowReader q(db, sql, binds);
    m_count += readGroups<Key, Line>(q, m_lookups, request, detailed, grouped, documents,
                                     [this](const Key& k) -> Line& { return m_rows.add(k); });
}

void XReadRows::readSplitDocuments(DbConnection& db, const XReadRequest& request, bool detailed, const QString& where,
                                   const QVariantList& binds, const DocumentRange& range)
{
    if (range.isEmpty()) return;
    QList<qint64> split;
    {
        RowReader q(db, kSplitDocuments, {range.low, range.high});
        while (q.next()) split << q.int64(0);
    }
    if (split.isEmpty()) return;
    // What the rules and the walk take of a document: its operator, type
    // and account from its first line, its time from its last.
    struct Document {
        int userId = 0;
        int firstLineNo = 0;
        TakingsRow rule;
        LastLine last{0, -1};
        bool seen = false;
    };
    QHash<qint64, Document> documents;
    {
        RowReader q(db, splitLinesSelect(db.dialect(), where), QVariantList{Dialect::integerList(split), request.from, request.to} + binds);
        while (q.next()) {
            const qint64 transNo = q.int64(7);
            Document& d = documents[transNo];
            const int lineNo = q.int32(9);
            const int tranType = q.int32(2);
            const int userId = q.int32(0);
            const TakingsRow rule{m_lookups.categories.value(tranType), tranType, accountOfClass(q.int32(3))};
            if (!d.seen || lineNo < d.firstLineNo) {
                d.userId = userId;
                d.firstLineNo = lineNo;
                d.rule = rule;
            }
            const QTime time = q.time(8);
            joinLast(d.last, {lineNo, time.isValid() ? time.msecsSinceStartOfDay() : -1});
            d.seen = true;
            // The line as the lines' read took it, taken back out of its run.
            const int tenderType = q.int32(1);
            if (!m_lookups.tenderNames.contains(tenderType)) continue;
            const bool counted = countsCategory(rule);
            addToGroup(m_rows.add(Key{userId, tenderType, detailed ? transNo : 0, 0}), counted,
                       counted ? -xAmount(rule, q.money(4), q.money(5), q.money(6), request.pickupsReported) : Money(), -1);
            --m_count;
        }
    }
    if (documents.isEmpty()) return;
    const QList<qint64> read = documents.keys();
    RowReader q(db, splitRecordsSelect(db.dialect()), {Dialect::integerList(read)});
    while (q.next()) {
        const auto doc = documents.constFind(q.int64(0));
        if (doc == documents.cend()) continue;
        // A record's money is in its tender's currency: the rate brings it
        // to the base currency the reading is in.
        Money money = q.money(2) - q.money(3);
        const Rate rate = q.decimal<10>(4);
        if (!rate.isZero() && rate != Rate(1)) money = money.div(rate);
        const bool counted = countsCategory(doc->rule);
        Line& line = m_rows.add(Key{doc->userId, q.int32(1), detailed ? doc.key() : 0, 0});
        line.last = doc->last;
        Money amount;
        if (counted) {
            switch (takingsEffect(doc->rule, request.pickupsReported)) {
            case TakingsEffect::Add: amount = money; break;
            case TakingsEffect::Subtract: amount = -money; break;
            case TakingsEffect::None: break;
            }
        }
        addToGroup(line, counted, amount, 1);
        ++m_count;
    }
}

XReadRows::~XReadRows() = default;

qint64 XReadRows::count() { return m_count; }

// (every group of a split sale's lines has one that takes it back out)
bool XReadRows::isEmpty() { return m_count == 0; }

std::optional<XReadRun> XReadRows::next()
{
    for (;;) {
        if (!m_nextKey) {
            const auto row = m_rows.next();
            if (!row) return std::nullopt;
            m_nextKey = &row->key;
            m_nextLine = &row->line;
        }
        const Key k = *m_nextKey;
        Line sum;
        sum.last = m_nextLine->last;
        while (m_nextKey && sameRun(*m_nextKey, k)) {
            const Line& l = *m_nextLine;
            sum.amount += l.amount;
            sum.rows += l.rows;
            sum.countedRows += l.countedRows;
            joinLast(sum.last, l.last);
            const auto row = m_rows.next();
            m_nextKey = row ? &row->key : nullptr;
            m_nextLine = row ? &row->line : nullptr;
        }
        // A run made only of a split sale's lines was taken back out whole.
        if (sum.rows <= 0) continue;
        XReadRun run;
        run.userId = k.userId;
        run.tenderType = k.tenderType;
        run.tenderName = m_lookups.tenderNames.value(k.tenderType);
        run.transNo = k.transNo;
        run.counted = sum.countedRows > 0;
        run.amount = sum.amount;
        run.rows = sum.rows;
        if (sum.last.second >= 0) run.time = QTime::fromMSecsSinceStartOfDay(sum.last.second);
        return run;
    }
}

std::optional<ReadingOperator> activeOperatorNamed(const QString& userName)
{
    const std::optional<QSqlRecord> user = security::findUser(userName);
    if (!user || security::isDeactivated(*user)) return std::nullopt;
    return ReadingOperator{user->value(QStringLiteral("USERNAME")).toString(), user->value(QStringLiteral("FULLNAME")).toString()};
}

ReadingOutcome PrintXRead(DbConnection& db, ReadingForm form, const XReadRequest& request,
                          const std::function<void(const QString&, int)>& progress)
{
    const bool narrow = form == ReadingForm::Slip32;
    const QString title = QStringLiteral("X Read");
    auto report = [&](int percent) {
        if (progress) progress(QStringLiteral("X-Read"), percent);
    };
    // The fiscal printer's own daily report comes first.
    if (form == ReadingForm::Fiscal) fiscal::PrintFiscalDailyReport(QStringLiteral("2"), QString(), QString());
    try {
        report(0);
        XReadHooks hooks;
        hooks.fullName = operatorFullNames(db);
        XReadRows rows(db, request);
        if (rows.isEmpty()) {
            report(0);
            msgBox(narrow ? QStringLiteral("No Transactions were found") : QStringLiteral("No Transactions Were Found"),
                   narrow ? QStringLiteral("X read Error") : QStringLiteral("X Read Error"), MsgIcon::Warning);
            return ReadingOutcome::NoRows;
        }
        const qint64 total = rows.count();
        hooks.progress = percentProgress(total, report);
        const ReadingOutcome outcome =
            printReading({form, QString(), QStringLiteral("X Read not printed in full: the fiscal printer reported error "),
                          QStringLiteral("X Read Error")},
                         [&](ReadingOutput& out) { writeXRead(form, request, [&rows] { return rows.next(); }, hooks, out); });
        report(0);
        if (outcome != ReadingOutcome::Printed) return outcome;
        msgBox(narrow ? QStringLiteral("X Read Extracted successfully") : QStringLiteral("X Read Extracted Successfully"), title,
               MsgIcon::Information);
        return ReadingOutcome::Printed;
    } catch (const AppError& e) {
        report(0);
        showStandardError(e);
        return ReadingOutcome::Failed;
    }
}

}  // namespace qm::tillcash
