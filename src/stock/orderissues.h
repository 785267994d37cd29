#pragma once
// The goods of a manufacturing order handed over to the customer. The
// fulfilment lists the order's lines with what is still outstanding; the
// operator sets how much of each line goes now; the issue records that as
// MNU_ORDERSISSUED rows under one number from CONTROLS.NEXT_ORDERISSUEID,
// raises each line's QTYGIVEN and closes the order once nothing of it is
// outstanding, all in one transaction. A collection note names the issue.

#include "core/money.h"
#include "stock/mnuorders.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace qm {
class DbConnection;
}

namespace qm::stock {

// One line of the order as the fulfilment lists it.
struct OrderIssueLine {
    qint32 orderNo = 0;
    int orderLineNo = 0;   // the line's own number in MNU_ORDERS
    int productCode = 0;
    QString productName;
    Quantity packSize;
    Quantity outstanding;  // ordered less handed over, when listed ("Order Qty")
    QDate issueDate;       // shown in the list only
    Quantity toIssue;      // what goes now ("Issued Qty")
    std::optional<QString> picked{};  // the product as the line was listed (core/pickedrecord.h)
    bool operator==(const OrderIssueLine&) const = default;
};

// The order's lines whose product PRODUCTS still holds, by line number, each
// with its whole outstanding to hand over and the server's date, and its
// product as it is picked now.
QList<OrderIssueLine> LoadOrderLines(DbConnection& db, qint32 orderNo);

// The quantity box left: the number typed, else the text it had when it got
// the focus; a number above "Order Qty" becomes it (0 and below pass as they
// stand). Nothing when neither text is a number: the line stays as it was.
std::optional<Quantity> issuedQuantity(const QString& typed, const QString& onEntry, Quantity orderQty);
// What a command given from the issued box says of a figure the rule would
// put back (one that is no number, or above what is outstanding): it stops on
// it as typed. Nothing for a figure taken as typed.
std::optional<QString> issuedRefusal(const QString& typed, Quantity orderQty);

// The lines as the grid dgOrderLines shows them: order number, product,
// the hidden code and pack size, outstanding, issue date, quantity now.
class OrderIssueLineModel : public QAbstractTableModel {
public:
    explicit OrderIssueLineModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_lines.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 7; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QList<OrderIssueLine>& lines() const { return m_lines; }
    const OrderIssueLine& at(int i) const { return m_lines.at(i); }
    void reset(QList<OrderIssueLine> lines);
    // The date and quantity of line i as the entry row holds them.
    void store(int i, const QDate& issueDate, Quantity toIssue);

private:
    QList<OrderIssueLine> m_lines;
};

struct OrderIssue {
    qint32 orderNo = 0;
    QList<OrderIssueLine> lines;  // those with a quantity above 0 are handed over
    int userId = 0;
    QString branchNo;
    QDateTime at;  // the rows' TIMETRANS
};

struct OrderIssued {
    qint32 issueId = 0;
    int linesIssued = 0;
    bool closed = false;  // this issue closed the order
};

// The title and text of the one refusal: a line asks for more than is still
// outstanding of it (another workstation handed it over meanwhile).
MnuOrderRefusal orderChangedRefusal();

// One transaction: the order's lines locked, a line handed over whose
// product code Process File has given to another product since it was listed
// refused in words, each line's QTYGIVEN raised by
// its quantity only while that much is outstanding (else everything rolls
// back with orderChangedRefusal), the issue number taken, one
// MNU_ORDERSISSUED row per line handed over (under the line's own number),
// and the closing row when no line of the order has anything outstanding.
// An issue without a line above 0 still takes its number. A database failure
// throws AppError with nothing written.
std::variant<OrderIssued, MnuOrderRefusal> IssueOrder(DbConnection& db, const OrderIssue& issue);

// The collection note (KvorReps/MnuOrderCollection.rpt: the program folder's
// copy, else the one shipped), straight to the printer: the rows of one issue
// of the branch, or, for a note on an order, the order's lines (the other
// number 0).
struct MnuCollectionNote {
    qint32 issueId = 0;
    qint32 orderNo = 0;
};
QStringList mnuOrderCollectionParameters(const MnuCollectionNote& note, const QString& branchNo);
void PrintMnuOrderCollection(DbConnection& db, const MnuCollectionNote& note, const QString& branchNo);

}  // namespace qm::stock
