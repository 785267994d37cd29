#pragma once
// The program-wide values every window and subsystem shares: the connection,
// who is logged in where, the workstation's settings and the branch's
// switches. One instance for the program run (qm::g()); nothing is stored, and
// nothing clears them at log off: each value keeps what its writer last set.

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
    // Connection, login state and local branch.
    DbConnectionPtr DbConnection;
    int UserId = 0;
    QString UserFullName;
    int UserGroupId = 0;
    QString LocalBranchNo;
    QString LocalBranchName;
    QString OrganisationName;
    QString BranchStreet;
    QString BranchArea;
    QString BranchCity;
    QString BranchPhone;
    QString BranchEmail;
    int LocalClientId = 0;

    // Workstation settings from Tillno.ini.
    int TillNo = 0;
    int StocktakeLocationId = 0;
    QString StockLocationId;
    QString EftTerminalId;
    int FiscalPort = 0;
    int FiscalPort2 = 0;
    int BaudRate = 0;
    int PrinterTypeID = 0;
    int Printer2TypeID = 0;
    int PrinterVersionID = 0;
    bool IsRevMax = false;
    QString RevMaxFilePath;
    bool RevMaxLoopOnce = false;

    // Printer settings from Printers.ini.
    QString PosPrinterName;
    QString LabelPrinterName;
    QString BarcodePrinterName;
    bool GraphicTillPrinter = false;
    bool ForcedPaperCut = false;
    int PrintFontSizeAmplifier = 0;
    bool Is32ColPrinter = false;
    bool Is80ColPrinter = false;

    // Settings switches (copies of SETUP and CONTROLS columns).
    bool IsFiscalPrinter = false;
    bool SeekAuthorisation = false;
    bool AuthoriseElsewhere = false;
    bool AuthorisedByTwo = false;
    bool SearchByBarcode = false;
    int PasswordExpiryDays = 0;
    bool GetDeliveryAddress = false;
    int AccInvCopies = 0;
    int AccReceiptCopies = 0;
    bool PrintTaxInvoice = false;
    bool PrintBranchName = false;
    // Set only by the sale screen's opening: a login before each sale, the
    // till asks the loyalty companion itself, quantities below 1 refused.
    bool GetUserForEachPosTrans = false;
    bool TillsOnline = false;
    bool MicroSaleLocked = false;

    // Fiscal printer state (the driver objects live with the fiscal subsystem).
    bool FiscalReceiptOpen = false;
    bool UseFirstFiscalPrinter = false;
};

// The one instance.
Globals& g();
// Back to the start-of-program state (tests).
void resetGlobals();

// The stamp the till's documents take from the program-wide values (user,
// till, local branch) and the exchange rate they carry, set for a block that
// writes documents outside a login (the demo shop's past trading) and put
// back as it was when the block ends.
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
    DocumentStamp m_before;
    std::optional<Rate> m_outerRate;
    std::optional<Session> m_outerSession;
};
// The exchange rate a document carries: the stamp's inside a stamped block,
// else the branch's (CONTROLS.EXCHANGERATE, see branchSettings).
Rate documentExchangeRate(DbConnection& db);
// The open program connection; throws AppError 3704 when there is none or it is closed.
DbConnection& db();

}  // namespace qm
