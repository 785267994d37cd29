#pragma once
// The printouts of the stock documents (goods received notes, purchase
// returns, transfer receipts, despatches to another branch): the template chosen by the kind and
// the branch's COSTWITHOUTVAT (read at every print), the parameters as typed
// values in their positions, printed through the report engine on the
// printer without a dialog. The templates ship with the program under
// KvorReps; a copy in the program folder's KvorReps takes precedence, so a
// site may lay out its own.
//
// A window prints its document two seconds after it saved it (or after a
// reprint found it) through a StockPrintTimer it owns: one tick per arming,
// for the document it was armed for, and none once the window has closed.

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

enum class StockDocumentKind { GoodsReceived, PurchaseReturn, TransferReceipt, Despatch };

// The TRANTYPE category the reprint prompt looks for: 3, 4, 8 or 9.
int reprintCategory(StockDocumentKind kind);

// What a document prints with.
struct StockPrintRequest {
    StockDocumentKind kind = StockDocumentKind::GoodsReceived;
    qint64 transNo = 0;
    QString branchNo;         // this branch's number, as held
    bool ratedValues = false;  // SETUP.PRINTRATEDVALUES as the window read it
    // A transfer receipt's despatching branch, or a despatch's destination,
    // as its header shows it.
    QString fromBranchName;
    QString fromBranchNo;
};

struct StockPrintout {
    QString templateFile;  // relative to the program folder: "KvorReps/GRNBatchList.rpt"
    // The parameters in their positions: name and typed value (the
    // transaction number a whole number, the branch texts as text, the
    // rated switch a yes/no).
    QList<QPair<QString, QVariant>> parameters;
    QMap<QString, QVariant> named() const;
};

// The template and parameters of the document; the without-VAT templates of
// notes and returns when SETUP.COSTWITHOUTVAT is on now.
StockPrintout stockPrintout(DbConnection& db, const StockPrintRequest& request);

// Prints the document on the printer without a dialog. A template that
// cannot be read, an engine or a database failure throws AppError.
QString printStockDocument(DbConnection& db, const StockPrintRequest& request);

// A window's print timer (see the top).
class StockPrintTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 2000;
    struct Armed {
        StockPrintRequest request;
        bool reprint = false;  // armed by Reprint: prints whatever PRINTGRNS says
    };
    // `tick` runs once per arming, with what it was armed for.
    StockPrintTimer(std::function<void(const Armed&)> tick, QObject* parent);
    // Arms the timer for a document; a timer armed already starts again for it.
    void arm(const Armed& armed);
    // Nothing prints (the window closes).
    void cancel();
    bool isArmed() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Armed m_armed;
    std::function<void(const Armed&)> m_tick;
};

}  // namespace qm::stock
