#pragma once
// What the sale's save and the sales return ask of the window they run in:
// the dialogs (the authorisation, the per-transaction login, the delivery
// address), the progress window, the focus (a SaleField, never a widget
// name), the window's tender and account boxes, and the printers and
// devices. Each has a default: the headless one where there is one (the
// authorisation dialog, the sale screen's own login, the fiscal layer's
// printouts, the receipt printer's drawer kick and slip job), else nothing.
// The sale window overrides what it shows; a test overrides what it records.

#include "core/gates.h"
#include "sale/salestate.h"

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;
struct WrittenSale;
struct WrittenPayment;

class SaleWindow {
public:
    virtual ~SaleWindow() = default;

    // ---- Dialogs ----
    // The supervisor's authorisation, modal: who answered (by 0: nobody).
    virtual AuthoriserAnswer authorise();
    // The per-transaction login: true when the sale may go on.
    virtual bool posLogin(SalesScreen& screen);
    // The delivery address form, modal: the address it accepted, or nothing.
    virtual std::optional<DeliveryAddress> deliveryAddress() { return std::nullopt; }

    // ---- Progress and focus ----
    // The progress window shown with a bar value and message, or hidden.
    virtual void progress(int percent, const QString& message)
    {
        Q_UNUSED(percent);
        Q_UNUSED(message);
    }
    virtual void hideProgress() {}
    // Hidden a moment later, the wait cursor on meanwhile.
    virtual void hideProgressLater() {}
    virtual void focus(SaleField field) { Q_UNUSED(field); }

    // ---- The window's tender and account boxes ----
    // The tender choice back to its first entry.
    virtual void resetTenderChoice() {}
    // The tender choice and the amount-tendered check, re-applied by the save.
    virtual void selectTenderType() {}
    virtual void validateTendered() {}
    // Whether the debtor's class asks for an authorisation of every sale.
    virtual bool needsDebtorAuthorization() { return false; }
    // Opens the account payment box with "0.00", selected.
    virtual void enableAccountPayment() {}
    // An account or lay-by payment (no basket lines, an account chosen)
    // taken over by another subsystem, when one does: the save then hands it
    // over instead of writing it.
    virtual bool routesAccountPayment() const { return false; }
    virtual void accountPayment() {}

    // ---- Printers and devices, after the commit ----
    virtual void printFiscalSale(DbConnection& db, SalesScreen& screen, const WrittenSale& sale);
    virtual void printFiscalCopy(DbConnection& db, SalesScreen& screen, qint64 transNo);
    // The receipt of an account or lay-by payment on the fiscal printer.
    virtual void printFiscalPaymentReceipt(DbConnection& db, SalesScreen& screen, const WrittenPayment& payment);
    // The report invoice (or receipt) about 2 s later.
    virtual void startReportTimer() {}
    virtual void openCashDrawer();
    // The slip file's raw print job, copy 1 and on.
    virtual void printSlip(int copy);
};

}  // namespace qm::pos
