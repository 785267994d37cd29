#pragma once
// The ledger with debtors and suppliers beside it, a chart of sub-accounts to
// journal on, and helpers to build journal lines and read back what a save
// or a posting wrote.

#include "catalogue/catalogueschema.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "debtors/debtorsschema.h"
#include "jobs.h"
#include "ledger/journalcapture.h"
#include "ledger/journalstore.h"
#include "ledger/ledgerschema.h"
#include "transactions/transactionsschema.h"
#include "reference/referenceschema.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>

namespace qm::test {

struct JournalEnv {
    std::unique_ptr<TestEnv> env;
    JournalEnv()
    {
        resetTestSession();
        env = std::make_unique<TestEnv>(QList<SchemaModule>{reference::schemaModule(), pos::transactionsSchemaModule(),
                                                            catalogue::schemaModule(), ledger::schemaModule(), debtors::schemaModule()});
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0)));
        db().execute(QStringLiteral("DELETE FROM ACC_ACCOUNTINGPERIODS"));
        for (int p = 1; p <= 12; ++p) {
            const QDate start = QDate(2026, 1, 1).addMonths(p - 1);
            db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTINGPERIODS (ACCPERIODID, STARTDATE, ENDDATE, USERID) VALUES (?, ?, ?, 1)"),
                         {p, start, start.addMonths(1).addDays(-1)});
        }
        editSession([&](Session& edited) {
            edited.branch.branchNo = QStringLiteral("3");
            edited.user.id = 7;
        });
        account(10, "100", "001", "Sales Shop");
        account(11, "100", "000", "Sales");
        account(12, "1100", "001", "Debtor Smith");
        account(13, "2100", "001", "Creditor Acme");
        account(14, "600", "002", "Rent");
        db().execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, GLACCOUNTID) VALUES (5, 'SMI001', 'John', 'Smith', 12)"));
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES (7, 'Acme', 13)"));
        db().execute(QStringLiteral("INSERT INTO SUPPLIERS (SUPPLIERCODE, SUPPLIERNAME, GLACCOUNTID) VALUES (8, 'No Ledger', 0)"));
        // The debtors' period open from June on: a debtor line's row is dated the posting's day.
        db().execute(QStringLiteral("UPDATE CONTROLS SET NEXTJOURNALID = 500, NEXTTRANSACTIONNO = 9000, LASTAGEINGDAY = ?"), {QDate(2026, 5, 31)});
    }
    ~JournalEnv() { Clock::setFixed(QDateTime()); }
    DbConnection& db() const { return env->db(); }
    ScriptedMessages& messages() { return env->messages(); }

    void account(int id, const char* mainNo, const char* subNo, const char* name)
    {
        db().execute(QStringLiteral("INSERT INTO ACC_ACCOUNTNAMES (ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, "
                                    "ISCASHACC, USERID) VALUES (?, ?, ?, 1, ?, 0, 1)"),
                     {id, QString::fromLatin1(mainNo), QString::fromLatin1(subNo), QString::fromLatin1(name)});
    }
    int count(const QString& sql, const QVariantList& binds = {}) const { return db().scalar(sql, binds).toInt(); }
    static ledger::JournalWriter writer() { return {7, 3}; }
    // The delivered payment types the debtor and creditor rows carry.
    static constexpr int kAccountPayment = 11;
    static constexpr int kSupplierPayment = 21;

    // A refused posting: its one message, and nothing written or stamped.
    void verifyNothingPosted(const QString& message)
    {
        QCOMPARE(messages().texts(), QStringList{message});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        QCOMPARE(Counters::peek(db(), QStringLiteral("NEXTTRANSACTIONNO")), 9000);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ACC_JOURNALS WHERE POSTEDBY = 7")), 0);
    }
};

// The pick lists of a line's account, answering the chosen key, or -1 for
// Esc; each list opened is noted as "kind:text".
struct ScriptedPickers {
    QStringList asked;
    int answer = -1;
    ledger::JournalPickers pickers()
    {
        auto pick = [this](const char* kind) {
            return [this, kind](const QString& text) -> std::optional<int> {
                asked << QString::fromLatin1(kind) + QLatin1Char(':') + text;
                return answer < 0 ? std::nullopt : std::optional<int>(answer);
            };
        };
        return {pick("gl"), pick("debtor"), pick("supplier")};
    }
};

// Naming a line's account, table-driven: the columns of the _data function,
// and the check of its current row. `resolve` is handed the type, the text
// and the account as it stood (id 1, the text; the name "kept" when
// `withName`, which also shows the name).
inline void resolutionColumns()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pick");       // what the list answers (-1 Esc)
    QTest::addColumn<QString>("asked");  // the list opened and its text
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("account");  // id/debtor/creditor number [name]
    QTest::addColumn<QStringList>("boxes");
}
using Resolve = std::function<std::optional<ledger::EntryAccount>(const QString& type, const QString& typed,
                                                                  const ledger::EntryAccount& current, const ledger::JournalPickers&)>;
inline void verifyResolution(JournalEnv& e, const Resolve& resolve, bool withName)
{
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(int, pick);
    QFETCH(QString, asked);
    QFETCH(bool, changed);
    QFETCH(QString, account);
    QFETCH(QStringList, boxes);
    ScriptedPickers picks;
    picks.answer = pick;
    ledger::EntryAccount current;
    current.accountId = 1;
    current.accountNo = typed;
    if (withName) current.accountName = QStringLiteral("kept");
    const auto got = resolve(type, typed, current, picks.pickers());
    QCOMPARE(picks.asked.join(QLatin1Char(',')), asked);
    QCOMPARE(got.has_value(), changed);
    if (got) {
        QString shown = QStringLiteral("%1/%2/%3 %4").arg(got->accountId).arg(got->debtorAccountId).arg(got->creditorId).arg(got->accountNo);
        if (withName) shown += QLatin1Char(' ') + got->accountName;
        QCOMPARE(shown, account);
    }
    QCOMPARE(e.messages().texts(), boxes);
}

// The refusals of a posting both journals share, as rows of a _data
// function with the columns "what" and "message", and the number each
// posts under: none, 0, one without stored rows, or the saved journal's.
inline void sharedPostRefusals()
{
    const QString unsaved = QStringLiteral("First save the journal before you post");
    QTest::newRow("no number") << "none" << unsaved;
    QTest::newRow("number 0") << "zero" << unsaved;
    QTest::newRow("no stored rows") << "unknown" << unsaved;
    QTest::newRow("grid changed after the save") << "changed" << unsaved;
    QTest::newRow("posted") << "posted" << QStringLiteral("Invalid journal selected");
}
inline std::optional<qint64> postRefusalNumber(const QString& what, qint64 saved)
{
    if (what == QLatin1String("none")) return std::nullopt;
    if (what == QLatin1String("zero")) return 0;
    if (what == QLatin1String("unknown")) return 4242;
    return saved;
}

// Makes the server refuse every ledger row (ACC_GLTRANSACTIONS) that matches
// `condition` on NEW, until lift().
class RefusedGLRows {
public:
    RefusedGLRows(DbConnection& db, const QString& condition) : m_db(db)
    {
        if (onPostgres()) {
            m_db.execute(QStringLiteral("CREATE FUNCTION refuse_gl() RETURNS trigger AS $$ BEGIN IF %1 THEN "
                                        "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                             .arg(condition));
            m_db.execute(QStringLiteral("CREATE TRIGGER refuse_gl BEFORE INSERT ON ACC_GLTRANSACTIONS FOR EACH ROW EXECUTE FUNCTION refuse_gl()"));
        } else {
            m_db.execute(QStringLiteral("CREATE TRIGGER refuse_gl BEFORE INSERT ON ACC_GLTRANSACTIONS WHEN %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(condition));
        }
    }
    void lift()
    {
        m_db.execute(QStringLiteral("DROP TRIGGER refuse_gl") + (onPostgres() ? QStringLiteral(" ON ACC_GLTRANSACTIONS") : QString()));
        if (onPostgres()) m_db.execute(QStringLiteral("DROP FUNCTION refuse_gl()"));
    }

private:
    DbConnection& m_db;
};

// Two workstations run a job each of the journal worker while a second
// connection holds the rows `columns` of `table` where `where`: both are
// held there, then it lets go. `met` says both got there.
struct JournalRace {
    bool met = false;
    JobHelper::Done first;
    JobHelper::Done second;
    // Both saved, each under a number of its own.
    void verifyBothSavedApart() const
    {
        QCOMPARE(first.code, 0);
        QCOMPARE(second.code, 0);
        QVERIFY(first.output != second.output);
    }
    // One posted, the other refused.
    void verifyOnePosted() const
    {
        const QList<int> codes{first.code, second.code};
        QCOMPARE(codes.count(0), 1);
        QCOMPARE(codes.count(3), 1);
    }
};
inline JournalRace raceJournalJobs(JournalEnv& e, const QString& worker, const QString& columns, const QString& table,
                                   const QString& where, const QStringList& first, const QStringList& second)
{
    LockHolder h(*e.env);
    h.db->exec(h.db->dialect().selectForUpdate(columns, table, where));
    auto a = startWorkerJobs(*e.env, worker);
    a->send(first);
    auto b = startWorkerJobs(*e.env, worker);
    b->send(second);
    JournalRace r;
    r.met = waitForLockWaiters(e.db(), 2);
    h.release();
    r.first = a->finish();
    r.second = b->finish();
    return r;
}

inline Money money(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A line as the window hands it over (number given by its place).
inline ledger::JournalLine line(ledger::JournalLineType type, qint64 account, const char* accountNo, const char* debit, const char* credit,
                                const char* ref = "R", qint64 debtor = 0, qint64 creditor = 0)
{
    ledger::JournalLine l;
    l.date = QDate(2026, 6, 14);
    l.periodId = 6;
    l.type = type;
    l.accountNo = QString::fromLatin1(accountNo);
    l.accountId = account;
    l.debtorAccountId = debtor;
    l.creditorId = creditor;
    l.details = QStringLiteral("Line on %1").arg(account);
    l.ref = QString::fromLatin1(ref);
    l.debit = money(debit);
    l.credit = money(credit);
    return l;
}

// The lines numbered as the window numbers them.
inline QVector<ledger::JournalLine> numbered(QVector<ledger::JournalLine> lines)
{
    for (int i = 0; i < lines.size(); ++i) lines[i].lineNo = i + 1;
    return lines;
}

}  // namespace qm::test
