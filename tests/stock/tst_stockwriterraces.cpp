// The back office's stock documents written while tills sell the same stock
// lines. One table of writers (the write-off and its confirmation, the cycle
// count posted at capture and at confirmation, the transfer despatch and
// receipt, the compound manufacture, the manufacturing order issue and the
// materials posting), each with its shop, its document and its own checks,
// goes through the same trial:
//   1. another session holds the first row the document takes; two of its
//      documents wait behind it (for a decision: two decisions on one
//      document, of which one is taken);
//   2. another session holds the CONTROLS row; the document waits on it
//      (after its stock lines) and a till sells from its first line;
//   3. another session is a till between its stock line and its commit; the
//      document waits behind it;
//   4. free rounds: four workstations write documents while four tills sell
//      from the same lines.
// Every unit is counted once (each line holds what it started with, less
// what was sold, plus what the documents moved), no number is taken twice,
// every document is whole (its rows, its journal balanced), and in the
// forced interleavings nothing waits in a circle (no run is given up and
// retried). QM_STRESS_DOCS (documents a round, 20) and QM_STRESS_ROUNDS (1)
// make the free rounds the full-size trial; each writer prints its figures.
#include "compoundfixture.h"
#include "cyclecountfixture.h"
#include "despatchfixture.h"
#include "ibtfixture.h"
#include "jobs.h"
#include "mnupostingfixture.h"
#include "orderissuefixture.h"
#include "testmain.h"
#include "tillsalefixture.h"
#include "writeofffixture.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QtTest>

namespace tst_stockwriterraces {

using namespace qm;

struct Line {
    int code = 0;
    int pack = 1;
    int warehouse = 1;
    QString key() const { return QStringLiteral("%1/%2/%3").arg(code).arg(pack).arg(warehouse); }
    QStringList fields() const { return {QString::number(code), QString::number(pack), QString::number(warehouse)}; }
};

// A document made before the trial: a write-off waiting for its
// confirmation, a saved count, the order to hand over.
struct Ready {
    qint64 id = 0;
    Line line;
    int units = 0;
};

// One document of the trial: the job sent, and what it does once written.
struct Job {
    QStringList fields;
    QList<std::pair<Line, int>> moves;     // units each stock line moves
    int rows = 0;                          // transaction rows it writes
    QList<std::pair<QString, int>> counts; // a writer's own sums (what an issue hands over)
    qint64 decides = 0;                    // the document made beforehand it decides (once only)
};

struct Tally {
    QMap<QString, int> moved;              // by line: units moved by documents and sales
    QMap<QString, QList<qint64>> numbers;   // by counter, every number an answer took
    QMap<QString, int> counts;
    QList<std::pair<QList<qint64>, int>> whole;  // each document's transaction numbers and the rows it writes
    int documents = 0, refused = 0, sales = 0, rows = 0;
    long retries = 0, tillRetries = 0;
    QStringList failures;
};

struct Writer {
    QString name;
    QList<SchemaModule> modules;
    std::function<void(DbConnection&)> seed;
    QList<Line> lines;           // the lines it moves; the tills sell the first two
    bool takesCounters = true;   // its documents take numbers from the CONTROLS row
    bool journals = true;        // its documents post journals
    std::function<QList<Ready>(DbConnection&, int)> prepare;
    std::function<Job(int, const QList<Ready>&)> job;
    // The first row its document locks, held by another session.
    std::function<std::pair<QString, QVariantList>(const QList<Ready>&)> held;
    std::function<QStringList(DbConnection&, const QList<Ready>&, const Tally&)> check;
    bool pairs = false;          // its jobs are decisions, two on each document made beforehand
};

const Quantity kStart(1000000);

void stockUp(DbConnection& db) { db.execute("UPDATE STOCKMAST SET QUANTITY = ?", {kStart.toVariant()}); }

std::pair<QString, QVariantList> lineHeld(const Line& l)
{
    return {QStringLiteral("UPDATE STOCKMAST SET QUANTITY = QUANTITY WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?"),
            {l.code, l.pack, l.warehouse}};
}

// A document of `verb` over the first line and one of the next two, in turn
// (every document meets the others on the first line).
Job twoLines(const char* verb, const QList<Line>& lines, int i, int sign, const QStringList& head = {}, const QStringList& tail = {})
{
    Job j;
    j.fields << QString::fromLatin1(verb) << head;
    const int u1 = 1 + i % 4, u2 = 2;
    for (const auto& [l, u] : {std::pair{lines[0], u1}, std::pair{lines[1 + i % 2], u2}}) {
        j.fields << l.fields() << QString::number(u) << tail;
        j.moves << std::pair{l, sign * u};
    }
    j.rows = 2;
    return j;
}

// Documents made beforehand for the forced interleavings, all on the first
// line (the one the tills and the holders take).
constexpr int kForced = 4;

// The pair of decisions 2k and 2k+1 are on ready[k]: both take it, but every
// fourth pair the second turns it down.
bool decides(int i) { return !(i % 2 == 1 && (i / 2) % 4 == 3); }

QList<Writer> writers()
{
    using namespace writeofffixture;
    const QList<Line> writeOffLines{{10, 24, 1}, {11, 3, 1}, {10, 24, 2}};
    const QList<Line> countLines{{30, 1, 1}, {31, 6, 1}};
    const Line cream{20, 10, 1}, acid{21, 1, 1}, ointment{5000, 1, 1};
    const QList<Line> orderLines{{mnuorderfixture::kCream, 1, 1}, {mnuorderfixture::kTablets, 12, 1}, {mnuorderfixture::kImported, 1, 1}};
    const QList<Line> materialLines{{mnuorderfixture::kCream, 1, 1}, {mnuorderfixture::kImported, 1, 1}};
    QList<Writer> w;

    w.append({"write-off", writeofffixture::modules(),
              [](DbConnection& db) {
                  seed(db);
                  stockUp(db);
              },
              writeOffLines, true, true, nullptr,
              [writeOffLines](int i, const QList<Ready>&) { return twoLines("writeoff", writeOffLines, i, -1); },
              [writeOffLines](const QList<Ready>&) { return lineHeld(writeOffLines[0]); }, nullptr});

    w.append({"write-off confirmation", writeofffixture::modules(),
              [](DbConnection& db) {
                  seed(db);
                  stockUp(db);
              },
              writeOffLines, false, true,
              [writeOffLines](DbConnection& db, int n) {
                  QList<Ready> out;
                  for (int k = 0; k < n; ++k) {
                      const Line l = writeOffLines[k < kForced ? 0 : k % 3];
                      const int units = 1 + k % 3;
                      stock::WriteOffDocument d = document(db, {writeOffLine(l.code, l.pack, qPrintable(QString::number(units)), "10", l.warehouse)});
                      d.reauthorize = true;
                      out.append({std::get<stock::SavedWriteOff>(stock::postWriteOff(db, d)).transNo, l, units});
                  }
                  return out;
              },
              [](int i, const QList<Ready>& ready) {
                  const Ready& r = ready.at(i / 2);
                  Job j;
                  j.fields = {decides(i) ? "confirm" : "disconfirm", QString::number(r.id), QString::number(kSupervisor)};
                  j.decides = r.id;
                  if (decides(i)) j.moves << std::pair{r.line, -r.units};
                  return j;
              },
              [](const QList<Ready>& ready) {
                  return std::pair{QStringLiteral("UPDATE TRANSACTIONS SET QUANTITY = QUANTITY WHERE TRANSNO = ?"), QVariantList{ready[0].id}};
              },
              [](DbConnection& db, const QList<Ready>& ready, const Tally&) {
                  // Every exit sent is decided once: confirmed or dis-confirmed, never both.
                  QStringList faults;
                  const int both = db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE CONFIRMEDBY <> 0 AND DISCONFIRMEDBY <> 0").toInt();
                  if (both != 0) faults << QStringLiteral("%1 exit rows both confirmed and dis-confirmed").arg(both);
                  Q_UNUSED(ready);
                  return faults;
              },
              true});

    const auto countShop = [countLines](DbConnection& db) {
        cyclecountfixture::seed(db);
        for (const Line& l : countLines) cyclecountfixture::stocked(db, l.code, l.pack, kStart.toString(0));
    };
    w.append({"cycle count", cyclecountfixture::modules(), countShop, countLines, true, true, nullptr,
              [countLines](int i, const QList<Ready>&) {
                  // One line counted over, the other under: a receipt and a return.
                  const int v = (1 + i % 3) * (i % 2 ? -1 : 1);
                  Job j;
                  j.fields << "count" << countLines[0].fields() << "1000" << QString::number(1000 + v) << countLines[1].fields() << "500"
                           << QString::number(500 - v);
                  j.moves << std::pair{countLines[0], v} << std::pair{countLines[1], -v};
                  j.rows = 2;
                  return j;
              },
              [countLines](const QList<Ready>&) { return lineHeld(countLines[0]); }, nullptr});

    w.append({"cycle count confirmation", cyclecountfixture::modules(), countShop, countLines, true, true,
              [countLines](DbConnection& db, int n) {
                  QList<Ready> out;
                  for (int k = 0; k < n; ++k) {
                      const Line l = countLines[k < kForced ? 0 : k % 2];
                      const int v = (1 + k % 3) * (k % 4 < 2 ? 1 : -1);
                      out.append({cyclecountfixture::save(db, {cyclecountfixture::counted(l.code, l.pack, "1000", QString::number(1000 + v))}),
                                  l, v});
                  }
                  return out;
              },
              [](int i, const QList<Ready>& ready) {
                  const Ready& r = ready.at(i / 2);
                  Job j;
                  j.fields = {decides(i) ? "ccconfirm" : "ccdisconfirm", QString::number(r.id), i % 2 ? "6" : "5"};
                  j.decides = r.id;
                  if (decides(i)) {
                      j.moves << std::pair{r.line, r.units};
                      j.rows = 1;
                  }
                  return j;
              },
              [](const QList<Ready>& ready) {
                  return std::pair{QStringLiteral("UPDATE STOCKCYCLECOUNT SET COMMENT = COMMENT WHERE CYCLECOUNTID = ?"), QVariantList{ready[0].id}};
              },
              [](DbConnection& db, const QList<Ready>&, const Tally&) {
                  QStringList faults;
                  const int both = db.scalar("SELECT COUNT(*) FROM STOCKCYCLECOUNT WHERE CONFIRMEDBY <> 0 AND DISCONFIRMEDBY <> 0").toInt();
                  if (both != 0) faults << QStringLiteral("%1 count rows both confirmed and dis-confirmed").arg(both);
                  return faults;
              },
              true});

    const QList<Line> despatchLines{{despatchfixture::kProduct, 12, 1}, {10, 24, 1}, {11, 3, 1}};
    w.append({"transfer despatch", despatchfixture::modules(),
              [](DbConnection& db) {
                  despatchfixture::seed(db);
                  stockUp(db);
              },
              despatchLines, true, true, nullptr,
              [despatchLines](int i, const QList<Ready>&) { return twoLines("despatch", despatchLines, i, -1); },
              [despatchLines](const QList<Ready>&) { return lineHeld(despatchLines[0]); }, nullptr});

    const QList<Line> receiptLines{{10, 1, 1}, {10, 1, 2}, {11, 1, 1}};
    w.append({"transfer receipt", writeofffixture::modules(),
              [](DbConnection& db) {
                  ibtfixture::seedTransfers(db);
                  receivefixture::product(db, 10);
                  receivefixture::product(db, 11);
                  receivefixture::line(db, 10, 1, kStart.toString(0), "10");
                  receivefixture::line(db, 10, 1, kStart.toString(0), "10", "100", 2);
                  receivefixture::line(db, 11, 1, kStart.toString(0), "2");
              },
              receiptLines, true, true, nullptr,
              [receiptLines](int i, const QList<Ready>&) { return twoLines("receive", receiptLines, i, +1, {"2"}, {"10"}); },
              [receiptLines](const QList<Ready>&) { return lineHeld(receiptLines[0]); }, nullptr});

    w.append({"compound manufacture", compoundfixture::modules(),
              [ointment](DbConnection& db) {
                  compoundfixture::seed(db);
                  stockUp(db);
                  if (compoundfixture::save(db, compoundfixture::ointment()).productCode != ointment.code)
                      throw AppError(QStringLiteral("seed"), QStringLiteral("the compound was not numbered as the trial expects"));
              },
              {cream, acid, ointment}, true, false, nullptr,
              [=](int i, const QList<Ready>&) {
                  // Every fourth run takes compounds apart again.
                  const int u = 1 + i % 3, sign = i % 4 == 3 ? -1 : 1;
                  Job j;
                  j.fields = {sign > 0 ? "make" : "unmake", QString::number(u)};
                  j.moves << std::pair{cream, -4 * u * sign} << std::pair{acid, -2 * u * sign} << std::pair{ointment, u * sign};
                  j.rows = 3;
                  return j;
              },
              [cream](const QList<Ready>&) { return lineHeld(cream); }, nullptr});

    w.append({"order issue", mnuorderfixture::modules(),
              [](DbConnection& db) {
                  orderissuefixture::seedOrders(db);
                  stockUp(db);
              },
              orderLines, true, false,
              [](DbConnection& db, int) {
                  using namespace mnuorderfixture;
                  const qint32 order = save(db, mnuorderfixture::order({orderLine(kCream, "1000000", "1", "10", "14.50"),
                                                                        orderLine(kTablets, "1000000", "12", "8", "24")}));
                  return QList<Ready>{{order, {}, 0}};
              },
              [](int i, const QList<Ready>& ready) {
                  const int q1 = 1 + i % 3, q2 = i % 2;
                  Job j;
                  j.fields = {"issue", QString::number(ready[0].id), QString::number(q1), QString::number(q2)};
                  j.counts = {{"line 1", q1}, {"line 2", q2}};
                  return j;
              },
              [](const QList<Ready>& ready) {
                  return std::pair{QStringLiteral("UPDATE MNU_ORDERS SET QTYGIVEN = QTYGIVEN WHERE ORDERNO = ? AND ORDERLINENO = 1"),
                                   QVariantList{ready[0].id}};
              },
              [](DbConnection& db, const QList<Ready>& ready, const Tally& t) {
                  // Each line has gone up by what the issues answered, and its
                  // issue rows add up to it.
                  QStringList faults;
                  for (const int line : {1, 2}) {
                      const QString name = QStringLiteral("line %1").arg(line);
                      const Quantity given = Quantity::fromVariant(
                          db.scalar("SELECT QTYGIVEN FROM MNU_ORDERS WHERE ORDERNO = ? AND ORDERLINENO = ?", {ready[0].id, line}));
                      const QVariant rows =
                          db.scalar("SELECT SUM(QTYGIVEN) FROM MNU_ORDERSISSUED WHERE ORDERNO = ? AND ORDERLINENO = ?", {ready[0].id, line});
                      const Quantity issued = rows.isNull() ? Quantity() : Quantity::fromVariant(rows);
                      if (given != Quantity(t.counts.value(name)) || issued != given)
                          faults << QStringLiteral("%1: given %2, issue rows %3, answered %4")
                                        .arg(name, given.toString(0), issued.toString(0))
                                        .arg(t.counts.value(name));
                  }
                  const int issues = db.scalar("SELECT COUNT(DISTINCT ORDERISSUEID) FROM MNU_ORDERSISSUED WHERE ORDERNO = ?", {ready[0].id}).toInt();
                  if (issues != t.numbers.value("issue").size())
                      faults << QStringLiteral("%1 issues written, %2 answered").arg(issues).arg(t.numbers.value("issue").size());
                  return faults;
              }});

    w.append({"materials posting", mnuorderfixture::modules(),
              [](DbConnection& db) {
                  mnupostingfixture::seedOrder(db);
                  stockUp(db);
              },
              materialLines, true, true, nullptr,
              [materialLines](int i, const QList<Ready>&) {
                  // Materials of the order's first line only, so it stays open;
                  // every fourth posting gives some back.
                  const bool back = i % 4 == 3;
                  const int u1 = 1 + i % 3, u2 = 1;
                  Job j;
                  j.fields = {back ? "demanu" : "manu", QString::number(mnupostingfixture::kOrder), "1"};
                  for (const auto& [l, u] : {std::pair{materialLines[0], u1}, std::pair{materialLines[1], u2}}) {
                      j.fields << QString::number(l.code) << QString::number(u);
                      j.moves << std::pair{l, back ? u : -u};
                  }
                  j.rows = 2;
                  return j;
              },
              [materialLines](const QList<Ready>&) { return lineHeld(materialLines[0]); },
              [](DbConnection& db, const QList<Ready>&, const Tally&) {
                  QStringList faults;
                  if (mnupostingfixture::closings(db) != 0) faults << QStringLiteral("the order was closed");
                  return faults;
              }});
    return w;
}

int fromEnvironment(const char* name, int otherwise)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : otherwise;
}

Quantity stockOf(DbConnection& db, const Line& l)
{
    return Quantity::fromVariant(
        db.scalar("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?", {l.code, l.pack, l.warehouse}));
}

QStringList saleJob(const Line& l) { return QStringList{"sell"} << l.fields() << "1"; }

// Takes a helper's answer into the tally: what it moved when it was written,
// the numbers it took, its retries. Returns the answer's retries.
long record(Tally& t, const test::JobHelper::Done& d, const Job* job)
{
    const QStringList lines = d.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString answer;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("OK")) || l.startsWith(QLatin1String("REFUSED "))) answer = l;
    if (d.code != 0 || answer.isEmpty()) {
        t.failures << (job ? job->fields.join(QLatin1Char(' ')) : QStringLiteral("sale")) + QStringLiteral(": ") + d.output.trimmed();
        return 0;
    }
    const long retries = answer.section(QStringLiteral(" RETRIES "), -1).toLong();
    (job ? t.retries : t.tillRetries) += retries;
    if (answer.startsWith(QLatin1String("REFUSED "))) {
        ++t.refused;
        return retries;
    }
    QList<qint64> transNos;
    for (const QString& token : answer.section(QStringLiteral(" RETRIES "), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1)) {
        const QString counter = token.section(QLatin1Char(':'), 0, 0);
        const qint64 n = token.section(QLatin1Char(':'), 1).toLongLong();
        t.numbers[counter] << n;
        if (counter == QLatin1String("trans")) transNos << n;
    }
    if (!transNos.isEmpty()) t.whole.append({transNos, job ? job->rows : 1});
    if (!job) {
        ++t.sales;
        ++t.rows;
        return retries;
    }
    ++t.documents;
    if (job->decides != 0) t.numbers["decision on"] << job->decides;
    t.rows += job->rows;
    for (const auto& [l, units] : job->moves) t.moved[l.key()] += units;
    for (const auto& [name, n] : job->counts) t.counts[name] += n;
    return retries;
}

void recordSale(Tally& t, const Line& l) { t.moved[l.key()] -= 1; }

struct Baseline {
    QMap<QString, Quantity> stock;
    int rows = 0, transNos = 0;
};

Baseline baseline(DbConnection& db, const Writer& w)
{
    Baseline b;
    for (const Line& l : w.lines) b.stock.insert(l.key(), stockOf(db, l));
    b.rows = db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt();
    b.transNos = db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt();
    return b;
}

// What is wrong with the database after the documents and sales tallied.
QStringList faults(DbConnection& db, const Writer& w, const QList<Ready>& ready, const Baseline& b, const Tally& t)
{
    QStringList out = t.failures;
    for (const Line& l : w.lines) {
        const Quantity expected = b.stock.value(l.key()) + Quantity(t.moved.value(l.key()));
        const Quantity held = stockOf(db, l);
        if (held != expected) out << QStringLiteral("line %1 holds %2, not %3").arg(l.key(), held.toString(0), expected.toString(0));
    }
    for (auto it = t.numbers.cbegin(); it != t.numbers.cend(); ++it) {
        QSet<qint64> seen;
        for (const qint64 n : it.value())
            if (seen.contains(n)) out << QStringLiteral("%1 %2 taken twice").arg(it.key()).arg(n);
            else seen.insert(n);
    }
    const int rows = db.scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt();
    if (rows != b.rows + t.rows) out << QStringLiteral("%1 transaction rows, not %2").arg(rows).arg(b.rows + t.rows);
    QHash<qint64, int> rowsOf;
    for (QSqlQuery q = db.exec("SELECT TRANSNO, COUNT(*) FROM TRANSACTIONS GROUP BY TRANSNO"); q.next();)
        rowsOf.insert(q.value(0).toLongLong(), q.value(1).toInt());
    for (const auto& [numbers, expected] : t.whole) {
        int written = 0;
        QStringList shown;
        for (const qint64 n : numbers) {
            written += rowsOf.value(n);
            shown << QString::number(n);
        }
        if (written != expected)
            out << QStringLiteral("the document of transaction numbers %1 has %2 rows, not %3").arg(shown.join(QLatin1Char(','))).arg(written).arg(expected);
    }
    const int transNos = db.scalar("SELECT COUNT(DISTINCT TRANSNO) FROM TRANSACTIONS").toInt();
    const int answered = b.transNos + int(t.numbers.value("trans").size());
    if (transNos != answered) out << QStringLiteral("%1 transaction numbers written, %2 answered").arg(transNos).arg(answered);
    if (w.journals) {
        const int unbalanced = db.scalar("SELECT COUNT(*) FROM (SELECT JOURNALID FROM ACC_GLTRANSACTIONS GROUP BY JOURNALID "
                                         "HAVING SUM(DR_AMOUNT) <> SUM(CR_AMOUNT)) X")
                                   .toInt();
        if (unbalanced != 0) out << QStringLiteral("%1 journals unbalanced").arg(unbalanced);
    }
    if (w.check) out << w.check(db, ready, t);
    return out;
}

// Deadlocks the server broke in this database so far (PostgreSQL only).
// `settle`: give the sessions that just ended the moment they take to
// report theirs.
qint64 deadlocks(DbConnection& db, bool settle = false)
{
    if (db.engine() != Engine::PostgreSQL) return 0;
    if (settle) QThread::msleep(500);
    db.scalar("SELECT pg_stat_clear_snapshot()");
    return db.scalar("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()").toLongLong();
}

class TstStockWriterRaces : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void besideSellingTills_data()
    {
        QTest::addColumn<int>("writer");
        const QList<Writer> all = writers();
        for (int i = 0; i < all.size(); ++i) QTest::newRow(qPrintable(all[i].name)) << i;
    }

    void besideSellingTills()
    {
        QFETCH(int, writer);
        const Writer w = writers().at(writer);
        test::TestEnv env(w.modules, test::Seed{QStringLiteral("stock writer races: ") + w.name, w.seed});
        DbConnection& db = env.db();
        const int docs = fromEnvironment("QM_STRESS_DOCS", 20), rounds = fromEnvironment("QM_STRESS_ROUNDS", 1);
        constexpr int kWriters = 4, kTills = 4;
        // A round of decisions sends two on each of its documents.
        const int jobs = w.pairs ? 2 * docs : docs;
        const QList<Ready> ready = w.prepare ? w.prepare(db, kForced + docs * rounds) : QList<Ready>{};
        const Baseline base = baseline(db, w);
        const qint64 deadlocksBefore = deadlocks(db);

        std::vector<std::unique_ptr<test::JobHelper>> desks, tills;
        for (int i = 0; i < kWriters; ++i) desks.push_back(test::startWorkerJobs(env, QStringLiteral(QM_STOCKWRITER_WORKER)));
        for (int i = 0; i < kTills; ++i) tills.push_back(test::startWorkerJobs(env, QStringLiteral(QM_STOCKWRITER_WORKER)));
        Tally t;
        long forcedRetries = 0;
        int next = 0;
        const Line first = w.lines[0];

        // 1. Two documents behind another session's lock on their first row.
        {
            const Job a = w.job(next++, ready), b = w.job(next++, ready);
            test::LockHolder h(env);
            const auto [sql, binds] = w.held(ready);
            h.db->execute(sql, binds);
            desks[0]->send(a.fields);
            desks[1]->send(b.fields);
            QVERIFY(test::waitForLockWaiters(db, 2));
            h.release();
            forcedRetries += record(t, desks[0]->finish(), &a);
            forcedRetries += record(t, desks[1]->finish(), &b);
        }
        // 2. The CONTROLS row held: the document waits on it holding its
        // stock lines, and a till selling from the first line waits behind
        // the document; released, both go through without a deadlock.
        {
            next += next % 2;
            const Job a = w.job(next, ready);
            next += 2;
            test::LockHolder h(env);
            h.db->execute("UPDATE CONTROLS SET NEXTTRANSACTIONNO = NEXTTRANSACTIONNO");
            desks[0]->send(a.fields);
            // (SQLite's waiting sessions keep no queue: only the server's
            // order of waiting is worth waiting for.)
            if (w.takesCounters && db.engine() == Engine::PostgreSQL) QVERIFY(test::waitForLockWaiters(db, 1));
            tills[0]->send(saleJob(first));
            QVERIFY(test::waitForLockWaiters(db, w.takesCounters ? 2 : 1));
            h.release();
            forcedRetries += record(t, desks[0]->finish(), &a);
            forcedRetries += record(t, tills[0]->finish(), nullptr);
            recordSale(t, first);
        }
        // 3. A till between its stock line and its commit.
        {
            const Job a = w.job(next, ready);
            next += 2;
            test::LockHolder h(env);
            const qint64 sale = tillsalefixture::sell(*h.db, {first.code, Quantity(first.pack), first.warehouse}, Quantity(1));
            t.numbers["trans"] << sale;
            t.whole.append({{sale}, 1});
            recordSale(t, first);
            ++t.rows;
            desks[0]->send(a.fields);
            QVERIFY(test::waitForLockWaiters(db, 1));
            h.release();
            forcedRetries += record(t, desks[0]->finish(), &a);
        }
        {
            const QStringList wrong = faults(db, w, ready, base, t);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
            QCOMPARE(forcedRetries, 0L);
        }

        // 4. Free rounds beside four selling tills.
        const Tally forced = t;
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < rounds; ++round) {
            for (int tick = 0; tick < jobs / kWriters; ++tick) {
                QList<Job> sent;
                for (int i = 0; i < kWriters; ++i) sent << w.job(next++, ready);
                QList<Line> sold;
                for (int i = 0; i < kTills; ++i) sold << w.lines[(tick + i + round) % 2];
                for (int i = 0; i < kWriters; ++i) {
                    desks[size_t(i)]->send(sent[i].fields);
                    tills[size_t(i)]->send(saleJob(sold[i]));
                }
                for (int i = 0; i < kWriters; ++i) record(t, desks[size_t(i)]->finish(), &sent[i]);
                for (int i = 0; i < kTills; ++i) {
                    const test::JobHelper::Done d = tills[size_t(i)]->finish();
                    if (d.code == 0) recordSale(t, sold[i]);
                    record(t, d, nullptr);
                }
            }
        }
        const qint64 elapsed = clock.elapsed();
        desks.clear();
        tills.clear();
        // A deadlock the server broke fails a run (retried, or a failure).
        const bool gaveUp = t.retries + t.tillRetries > 0 || !t.failures.isEmpty();
        const qint64 broken = deadlocks(db, gaveUp) - deadlocksBefore;
        qInfo("FIGURES %s | %s | documents %d refused %d sales %d | retries %ld (tills %ld) | deadlocks %lld | %lld ms",
              qPrintable(w.name), db.engine() == Engine::PostgreSQL ? "postgres" : "sqlite", t.documents - forced.documents,
              t.refused - forced.refused, t.sales - forced.sales, t.retries - forced.retries, t.tillRetries - forced.tillRetries, broken,
              elapsed);
        const QStringList wrong = faults(db, w, ready, base, t);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
        QVERIFY(t.documents - forced.documents > 0);
    }
};

}  // namespace tst_stockwriterraces

QM_TEST_GUILESS_MAIN(tst_stockwriterraces::TstStockWriterRaces)
#include "tst_stockwriterraces.moc"
