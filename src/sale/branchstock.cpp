/*
 * Asks for other branches' stock through two database tables and waits for the reply on a timer.
 * BranchStock does the SQL; BranchStockPoll keeps the operator, the poll count and the timer, and
 * reports to its window through signals. A request stores the row and starts the timer, each tick
 * looks for the ready mark, and the wait ends with an answer, a cancel or a stop. The answer rows
 * are read separately, by the request number that the answered signal carries.
 */
#include "sale/branchstock.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"

#include <QSqlQuery>
#include <QTimer>

namespace qm::pos {

namespace {

void createV1(DbConnection& db)
{
    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKBRANCHREQUESTS (REQUESTID {IDENTITY}, PRODUCTNAME VARCHAR(255), OPERATORID INTEGER, "
        "RESPONSEREADY INTEGER DEFAULT 0, TIMETRANS {DATETIME})"));
    // The till's poll: its operator's requests that are ready.
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKBRANCHREQUESTS_OPERATOR ON STOCKBRANCHREQUESTS (OPERATORID, RESPONSEREADY)"));
    db.ddl(QStringLiteral(
        "CREATE TABLE STOCKBRANCHRESPONSES (REQUESTID INTEGER, PRODUCTNAME VARCHAR(255), QUANTITY {QTY}, LASTUPDATE {DATETIME}, "
        "BRANCHNAME VARCHAR(50))"));
    // Answers are looked up by request number alone, as BranchStock::answers does.
    db.ddl(QStringLiteral("CREATE INDEX IX_STOCKBRANCHRESPONSES_REQUEST ON STOCKBRANCHRESPONSES (REQUESTID)"));
}

}  // namespace

SchemaModule branchStockSchemaModule()
{
    return SchemaModule{QStringLiteral("branchstock"), {{1, createV1}}};
}

qint64 BranchStock::placeRequest(DbConnection& db, int operatorId, const QString& productName)
{
    // The old request goes and the new one comes together, or neither does.
    Transaction tx(db);
    // Clearing the operator's earlier rows is what lets answeredRequest search by operator: a late
    // answer to an old request finds no row left to be ready.
    db.execute(QStringLiteral("DELETE FROM STOCKBRANCHREQUESTS WHERE OPERATORID = ?"), {operatorId});
    const QString values = QStringLiteral("(?, ?, 0, %1)").arg(db.dialect().serverNow());
    // Servers differ in how an INSERT hands back the key it generated: RETURNING at the end, or
    // OUTPUT before VALUES. Both forms give one row holding REQUESTID, so the reading below is
    // shared.
    const QString sql =
        db.dialect().hasReturning()
            ? QStringLiteral("INSERT INTO STOCKBRANCHREQUESTS (PRODUCTNAME, OPERATORID, RESPONSEREADY, TIMETRANS) VALUES %1 RETURNING REQUESTID")
                  .arg(values)
            : QStringLiteral("INSERT INTO STOCKBRANCHREQUESTS (PRODUCTNAME, OPERATORID, RESPONSEREADY, TIMETRANS) OUTPUT INSERTED.REQUESTID "
                             "VALUES %1")
                  .arg(values);
    // A null name would be a request for nothing: the empty name is asked.
    QSqlQuery q = db.exec(sql, {productName.isNull() ? QStringLiteral("") : productName, operatorId});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    // The result is released before the commit, since a statement still open can hold up a commit
    // with some drivers.
    q.finish();
    tx.commit();
    return id;
}

std::optional<qint64> BranchStock::answeredRequest(DbConnection& db, int operatorId)
{
    const QVariant id = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT REQUESTID FROM STOCKBRANCHREQUESTS WHERE OPERATORID = ? AND RESPONSEREADY <> 0 "
                                          "ORDER BY REQUESTID DESC"),
                           1),
        {operatorId});
    // No row and a null value both mean that there is no answer yet.
    if (!id.isValid() || id.isNull()) return std::nullopt;
    return id.toLongLong();
}

QList<BranchStockAnswer> BranchStock::answers(DbConnection& db, qint64 requestId)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTNAME, QUANTITY, LASTUPDATE, BRANCHNAME FROM STOCKBRANCHRESPONSES WHERE REQUESTID = ?"),
                          {requestId});
    QList<BranchStockAnswer> out;
    while (q.next()) out.append({q.value(0).toString(), q.value(1), q.value(2), q.value(3).toString()});
    return out;
}

BranchStockPoll::Timing& BranchStockPoll::defaultTiming()
{
    // One shared object handed out by reference: a change reaches polls built afterwards, while
    // those already built keep their own copy.
    static Timing t;
    return t;
}

BranchStockPoll::BranchStockPoll(QObject* parent, Timing timing) : QObject(parent), m_timing(timing), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerStockOtherBranch"));
    m_timer->setInterval(m_timing.interval);
    connect(m_timer, &QTimer::timeout, this, &BranchStockPoll::poll);
}

bool BranchStockPoll::polling() const { return m_timer->isActive(); }

void BranchStockPoll::stop() { m_timer->stop(); }

void BranchStockPoll::request(int operatorId, const QString& productName)
{
    m_pollCount = 0;
    // The old wait ends before the insert is tried, so a failed insert leaves no timer running for
    // either request.
    m_timer->stop();
    try {
        m_requestId = BranchStock::placeRequest(db(), operatorId, productName);
    } catch (const AppError& e) {
        showStandardError(e);
        return;
    }
    m_operatorId = operatorId;
    m_timer->start();
}

void BranchStockPoll::poll()
{
    // With polls at 10, misses 1 to 10 report 10 to 100 per cent, the eleventh reports nothing,
    // and the tick after it lands here and asks the question.
    if (m_pollCount > m_timing.polls) {
        // Stopped while the box is open, because its event loop would otherwise deliver more ticks
        // and stack up questions.
        m_timer->stop();
        const MsgAnswer a = msgBox(QStringLiteral("Failed to connect on time. Check your network connections and try again"),
                                   QStringLiteral("Remote Stock Equiry Error"), MsgIcon::Warning, MsgButtons::RetryCancel);
        if (a != MsgAnswer::Retry) {
            emit progressHidden();
            emit cancelled();
            return;
        }
        // After Retry this same tick goes on to poll, counting again from 0.
        m_timer->start();
        m_pollCount = 0;
    }
    std::optional<qint64> ready;
    try {
        ready = BranchStock::answeredRequest(db(), m_operatorId);
    } catch (const AppError& e) {
        // The next tick polls again; the count stays.
        showStandardError(e);
        return;
    }
    if (!ready) {
        ++m_pollCount;
        if (m_pollCount > m_timing.polls) return;
        emit progress(m_pollCount * 100 / qMax(1, m_timing.polls));
        return;
    }
    // Stopped before the signals go out, so that a slot which opens a dialog is not met by further
    // ticks.
    m_timer->stop();
    m_requestId = *ready;
    emit progressHidden();
    emit answered(*ready);
}

}  // namespace qm::pos
