#pragma once
// The loyalty balance of a cash customer from the online loyalty service.
// With TillsOnline the till starts the online companion itself (program and
// arguments as a list, never a shell) and waits for its answer file;
// otherwise it writes a request row into LOYALTYREQUESTS, which an outside
// service answers in the same row. A timer polls once a second and gives up
// on the 16th tick without an answer.
//
//   Yonderlink/QelYonderlink.exe 1 <barcode>   the balance request
//   Yonderlink/LoyaltyResponse.txt             the answer: first line
//                                              "anything=balance", or an
//                                              error text after the "="
//   LOYALTYREQUESTS  REQUESTID (given by the database), LOYALTYBARCODE,
//                    LOYALTYBALANCE, RESPONSEREADY, EDISUCCESSFUL, ISNEW,
//                    TIMETRANS (the server's clock)

#include "core/schema.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QTimer;

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SaleParties;

SchemaModule loyaltyRequestsSchemaModule();

// The first line of an answer file, read strictly: only its first line (at
// most MaxLine bytes) counts; the balance is the text after the first "="
// when it is a plain number; anything else is an error report, whose text
// (after the first "=", or the whole line without one) is shown with its
// control characters removed and cut to MaxErrorText characters.
struct LoyaltyAnswer {
    static constexpr int MaxLine = 1024;
    static constexpr int MaxErrorText = 200;
    enum class Kind { Empty, Balance, Error };
    Kind kind = Kind::Empty;
    QString text;  // the balance as written, or the error text
    static LoyaltyAnswer parse(const QByteArray& fileContents);
};

class LoyaltyExchange : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds interval{1000};
        int polls = 15;  // unanswered ticks before the warning (on the next one)
    };
    // What a new exchange uses (tests shorten it).
    static Timing& defaultTiming();

    // The exchange puts the balance into the sale's points box and runs the
    // party's loyalty evaluation on it.
    LoyaltyExchange(SaleParties& parties, QObject* parent = nullptr, Timing timing = defaultTiming());

    // The companion's answer file, in its folder (pos/customers.h).
    static QString answerFile();

    // The balance request for the barcode: the stale answer deleted and the
    // companion started (TillsOnline), or a request row inserted. A companion
    // that cannot be started or a failed insert throws AppError; no wait
    // begins then.
    void request(const QString& barcode);
    // One tick of the wait.
    void tick();
    // The Refresh button: a refresh request row for the typed text (only with
    // centralised loyalty; nothing is awaited).
    static void refresh(DbConnection& db, const QString& typedText);

    bool waiting() const;
    int pollCount() const { return m_pollCount; }
    QTimer* timer() const { return m_timer; }

Q_SIGNALS:
    // The busy pointer: on while waiting.
    void busy(bool on);

private:
    void stop();
    void tickOnline();
    void tickRows();

    SaleParties& m_parties;
    Timing m_timing;
    QTimer* m_timer;
    int m_pollCount = 0;
    QString m_barcode;
    bool m_online = false;  // the request went to the companion program (TillsOnline), not a request row
};

}  // namespace qm::pos
