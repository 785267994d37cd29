#pragma once
// Another branch's stock, asked from the till's product finder. The till does
// not reach the other branches: it writes a request row into its own
// database, and a service outside this program answers with one row per
// branch and product and then marks the request ready. The till polls for
// that mark (every 1.5 s, ten times; then it offers Retry or Cancel) and
// shows the answers.
//
//   STOCKBRANCHREQUESTS  REQUESTID (given by the database), PRODUCTNAME,
//                        OPERATORID, RESPONSEREADY (0; the service sets it
//                        non-zero after its last answer row), TIMETRANS
//   STOCKBRANCHRESPONSES REQUESTID, PRODUCTNAME, QUANTITY, LASTUPDATE,
//                        BRANCHNAME (written only by the service)

#include "core/money.h"
#include "core/schema.h"
#include "core/windowref.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

class QTimer;

namespace qm {
class DbConnection;
}

namespace qm::pos {

SchemaModule branchStockSchemaModule();

// The window that shows the answers of one request ("Other Branch Stock
// Enquiry"), handed the request's number by the finder.
struct BranchStockRequest {
    qint64 requestId = 0;
};
inline constexpr WindowRef<void, BranchStockRequest> kOtherBranchStock{"frmOtherBranchStock"};

struct BranchStockAnswer {
    QString productName;
    QVariant quantity;     // as stored
    QVariant lastUpdate;   // as stored
    QString branchName;
};

class BranchStock {
public:
    // Deletes the operator's earlier requests and writes the new one, in one
    // transaction; returns the new REQUESTID.
    static qint64 placeRequest(DbConnection& db, int operatorId, const QString& productName);
    // The REQUESTID of the operator's request that the service has marked
    // ready (the newest when there are several), if any.
    static std::optional<qint64> answeredRequest(DbConnection& db, int operatorId);
    // The answer rows of a request, in the order the database gives them.
    static QList<BranchStockAnswer> answers(DbConnection& db, qint64 requestId);
};

// The polling of one request at a time. The window shows what the signals
// say; the question after the polls goes through the message service.
class BranchStockPoll : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds interval{1500};
        int polls = 10;  // unanswered polls before the question (one more is made)
    };
    // What a new poll uses (tests shorten it).
    static Timing& defaultTiming();

    explicit BranchStockPoll(QObject* parent = nullptr, Timing timing = defaultTiming());

    // Places the operator's request and starts polling; a request already
    // being polled is given up. A database error shows the standard box and
    // starts nothing.
    void request(int operatorId, const QString& productName);
    // One poll (the timer's tick).
    void poll();
    void stop();

    bool polling() const;
    int pollCount() const { return m_pollCount; }
    std::optional<qint64> requestId() const { return m_requestId; }
    QTimer* timer() const { return m_timer; }

Q_SIGNALS:
    // The progress bar: shown at the given per cent, or hidden.
    void progress(int percent);
    void progressHidden();
    // The request was answered; the answer window is to show it.
    void answered(qint64 requestId);
    // Polling ended without an answer (Cancel on the question).
    void cancelled();

private:
    Timing m_timing;
    QTimer* m_timer;
    int m_operatorId = 0;
    int m_pollCount = 0;
    std::optional<qint64> m_requestId;
};

}  // namespace qm::pos
