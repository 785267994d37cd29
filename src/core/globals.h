#pragma once
// The workstation's own files as the program read them at start: the
// connection (Database.ini), Tillno.ini's till, warehouses, card terminal and
// fiscal device. One instance for the program run (qm::g()); no window hands
// a value to another through it. Who is logged in where is the session
// (core/session.h), the branch's switches are core/branchsettings.h: the
// login copies the till's values from here into the session it begins, and
// code after the login reads them there.

#include "core/money.h"
#include "core/session.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <optional>

namespace qm {

class DbConnection;
using DbConnectionPtr = std::shared_ptr<DbConnection>;

struct Globals {
    DbConnectionPtr DbConnection;

    // Tillno.ini
    int TillNo = 0;
    int StocktakeLocationId = 0;
    QString StockLocationId;
    QString EftTerminalId;
    // The fiscal device's keys (read only when the branch's tills print
    // through one).
    int FiscalPort = 0;
    int FiscalPort2 = 0;
    int BaudRate = 0;
    int PrinterTypeID = 0;
    int Printer2TypeID = 0;
    int PrinterVersionID = 0;
    bool IsRevMax = false;
    QString RevMaxFilePath;
    bool RevMaxLoopOnce = false;
};

// The one instance.
Globals& g();
// Back to the start-of-program state (tests).
void resetGlobals();

// The stamp the till's documents take from the session (user, till, local
// branch) and the exchange rate they carry, set for a block that writes
// documents outside a login (the demo shop's past trading): a session with
// them stands in for the block, and the one before comes back when it ends.
struct DocumentStamp {
    int userId = 0;
    int tillNo = 0;
    QString branchNo;
    Rate exchangeRate = Rate(1);
};
class ScopedDocumentStamp {
public:
    explicit ScopedDocumentStamp(const DocumentStamp& stamp);
    ~ScopedDocumentStamp();
    ScopedDocumentStamp(const ScopedDocumentStamp&) = delete;
    ScopedDocumentStamp& operator=(const ScopedDocumentStamp&) = delete;

private:
    std::optional<Rate> m_outerRate;
    std::optional<Session> m_outerSession;
};
// The exchange rate a document carries: the stamp's inside a stamped block,
// else the branch's (CONTROLS.EXCHANGERATE, see branchSettings).
Rate documentExchangeRate(DbConnection& db);
// The open program connection; throws AppError 3704 when there is none or it is closed.
DbConnection& db();

}  // namespace qm
