#pragma once
// What the general journal's and the cash book's posting benchmarks share:
// the 50-line journal they post, the tables and the floor of a posting (the
// same rows written bare), and the journals saved before the loop.

#include "benchsupport.h"

#include "core/dbconnection.h"
#include "ledger/journalstore.h"

#include <QDate>
#include <QDateTime>
#include <QVector>
#include <functional>

namespace qm::bench {

inline constexpr int kBenchJournalLines = 50;

// Line `i` of the journal: 44 "GL" lines, then 3 "AR" (debtor 5) and 3 "AP"
// (supplier 7), on five accounts from `firstAccount`, without amounts.
inline ledger::JournalLine benchJournalLine(int i, const QDate& day, int firstAccount, const QString& details, const QString& ref)
{
    using ledger::JournalLineType;
    ledger::JournalLine l;
    l.lineNo = i + 1;
    l.date = day;
    l.periodId = 3;
    l.type = i < 44 ? JournalLineType::GL : i < 47 ? JournalLineType::AR : JournalLineType::AP;
    l.accountId = firstAccount + i % 5;
    l.accountNo = QStringLiteral("100-00%1").arg(i % 5);
    l.debtorAccountId = l.type == JournalLineType::AR ? 5 : 0;
    l.creditorId = l.type == JournalLineType::AP ? 7 : 0;
    l.details = QStringLiteral("%1 %2").arg(details).arg(i + 1);
    l.ref = ref + QString::number(i + 1);
    return l;
}

// What a shop that posts these journals holds besides its ledger: the
// accounting periods of the journal's year and the debtors' period open
// from that year on (a debtor line is dated the posting's day), and the
// debtor its "AR" lines charge (5, its record and balance row: a posting
// refuses a line whose debtor has no record). Added where missing, so a
// kept data set made before takes them too. The "AP" lines' supplier (7)
// is not held: its table is the catalogue's, which these benchmarks leave
// out, and the posting asks nothing of it.
inline void addJournalParties(DbConnection& db, const QDate& day)
{
    openDebtorsYear(db, day.year());
    Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM DEBTORS WHERE ACCOUNTID = 5")))
        db.execute(QStringLiteral("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME, ONHOLD) VALUES (5, 'SMI001', 'John', 'Smith', 0)"));
    if (!db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = 5")))
        db.execute(QStringLiteral("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE) VALUES (5, 0, 0, ?)"),
                   {QDate(day.year() - 1, 12, 31)});
    tx.commit();
}

// The floor's tables: the bare ledger rows and the journal rows it stamps.
inline void createPostingFloorTables(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE BENCH_BARE (BRANCHNO SMALLINT, JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, TRANSNO INTEGER, "
        "TRANSDATE {DATE}, PERIODID SMALLINT, ACCOUNTID INTEGER, DEBTORACCOUNTID INTEGER, CREDITORID INTEGER, "
        "DETAILS VARCHAR(100), REF VARCHAR(100), DR_AMOUNT {MONEY}, CR_AMOUNT {MONEY}, EXCHANGERATE {RATE}, "
        "USERID SMALLINT, TIMETRANS {DATETIME})"));
    db.ddl(QStringLiteral("CREATE TABLE BENCH_JOURNAL (JOURNALID INTEGER, JOURNAL_LINENO SMALLINT, POSTEDBY SMALLINT, POSTEDON {DATE})"));
    db.ddl(QStringLiteral("CREATE INDEX IX_BENCH_JOURNAL ON BENCH_JOURNAL (JOURNALID)"));
}

// The floor of posting journal `n`: `rows` bare single-row inserts, a bare
// counter update and the stamp of its journal rows, in one transaction.
inline void floorPosting(DbConnection& db, qint64 n, int rows, const QDate& day, int firstAccount, const QString& details,
                         const QString& ref)
{
    static const QString insert = QStringLiteral(
        "INSERT INTO BENCH_BARE (BRANCHNO, JOURNALID, JOURNAL_LINENO, TRANSNO, TRANSDATE, PERIODID, ACCOUNTID, DEBTORACCOUNTID, "
        "CREDITORID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE, USERID, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Transaction tx(db);
    db.execPrepared(QStringLiteral("UPDATE CONTROLS SET NEXTCASHTRANSID = COALESCE(NEXTCASHTRANSID, 0) + 1")).finish();
    for (int i = 0; i < rows; ++i)
        db.execPrepared(insert, {1, n, i + 1, n, day, 3, firstAccount + i % 5, 0, 0, details, ref, QStringLiteral("100.0000"),
                                 QStringLiteral("0.0000"), QStringLiteral("1.0000000000"), 1, QDateTime::currentDateTime()})
            .finish();
    db.execPrepared(QStringLiteral("UPDATE BENCH_JOURNAL SET POSTEDBY = 1, POSTEDON = ? WHERE JOURNALID = ? AND POSTEDBY = 0"), {day, n})
        .finish();
    tx.commit();
}

// `count` journals saved by `save` (which returns the number), each with the
// floor's journal rows beside it; their numbers in order.
inline QVector<qint64> saveBenchJournals(DbConnection& db, int count, const std::function<qint64()>& save)
{
    QVector<qint64> saved;
    for (int j = 0; j < count; ++j) {
        const qint64 id = save();
        saved << id;
        Transaction tx(db);
        for (int i = 0; i < kBenchJournalLines; ++i)
            db.execPrepared(QStringLiteral("INSERT INTO BENCH_JOURNAL (JOURNALID, JOURNAL_LINENO, POSTEDBY) VALUES (?, ?, 0)"), {id, i + 1})
                .finish();
        tx.commit();
    }
    return saved;
}

}  // namespace qm::bench
