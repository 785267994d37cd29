#pragma once
// The stock movements work table behind the stock-value and trading reports:
// for every stock line, the units on hand at the start of the period's first
// day and at the end of its last day (worked back from the quantity on hand
// now by undoing what moved since), the units sold, dispensed and received
// in it, and the prices at both ends.
//
// A workstation's build replaces only its own rows (its till number) and the
// report templates read only those; the build is one transaction, so a
// failure leaves this workstation's rows empty, never half built.

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::reports {

struct StockMovementsPeriod {
    QDate from;   // the first day of the period
    QDate to;     // its last day
    QString branchNo;  // the local branch, stamped on the stock lines' rows
    int tillNo = 0;    // the workstation whose rows these are
};

class StockMovementsBuilder {
public:
    explicit StockMovementsBuilder(StockMovementsPeriod period) : m_p(std::move(period)) {}

    // Rebuilds this workstation's rows in one transaction (joining the
    // caller's, if any). Throws AppError when the database fails; the rows
    // are then as before the call.
    void build(DbConnection& db) const;

    // The steps of a build, in their order; each runs in the caller's
    // transaction.
    void replaceWithStockLines(DbConnection& db) const;  // base rows: quantity on hand now, current prices
    void fillMovementCosts(DbConnection& db) const;      // prices and costs from the price history
    void addDocumentMovements(DbConnection& db) const;   // sales, returns, receipts, transfers, write-offs, counts
    void addDispensing(DbConnection& db) const;          // dispensed script lines
    bool labelsMoveStock(DbConnection& db) const;        // whether the label printings count (the setup's switch)
    void addLabelPrintings(DbConnection& db) const;      // dispensary labels, then till labels

private:
    StockMovementsPeriod m_p;
};

// The launcher's call: builds the table for the period and, when the build
// fails, empties this workstation's rows and shows the error box ("Application
// Error"); the launcher goes on either way.
void BuildStockMovements(DbConnection& db, const StockMovementsPeriod& period);

// Adds, at their quantity and prices of now and all under warehouse 1, the
// stock lines of active products (not discontinued, code above 11) that had
// neither a till sale nor a dispensed script line in the period. First
// removes this workstation's earlier rows: all of them when `branchBox` holds
// 0, else those of the local branch. A branch box that is no number (or
// beyond a 16-bit one) shows the error box and changes nothing; so does a
// database failure (the whole operation is one transaction). Nothing in the
// program calls it yet.
void AddNonMovingStock(DbConnection& db, const StockMovementsPeriod& period, const QString& branchBox);

}  // namespace qm::reports
