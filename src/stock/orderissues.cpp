/*
 * Lists an order's lines with what is left to hand over, checks typed quantities against that, and
 * records a hand-over in one transaction. LoadOrderLines and IssueOrder share the OrderIssueLine
 * type, which the grid model also holds and edits. The outstanding figure in such a line is only
 * what held when it was listed, so IssueOrder reads the order again under lock and decides by
 * that. The collection note needs just the numbers, not the lines.
 */
#include "stock/orderissues.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/pickedrecord.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "stock/receiptrules.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::stock {

QList<OrderIssueLine> LoadOrderLines(DbConnection& db, qint32 orderNo)
{
    QList<OrderIssueLine> out;
    // The columns are read by position below, so the select list and the value() calls must change
    // together.
    QSqlQuery& q = db.execPrepared(
        QStringLiteral("SELECT O.ORDERNO, O.ORDERLINENO, O.PRODUCTCODE, O.PACKSIZE, P.PRODUCTNAME, %1, O.QUANTITY - O.QTYGIVEN "
                       "FROM MNU_ORDERS O INNER JOIN PRODUCTS P ON O.PRODUCTCODE = P.PRODUCTCODE WHERE O.ORDERNO = ? ORDER BY O.ORDERLINENO")
            .arg(db.dialect().serverNow()),
        {orderNo});
    while (q.next()) {
        OrderIssueLine l;
        l.orderNo = q.value(0).toInt();
        l.orderLineNo = q.value(1).toInt();
        l.productCode = q.value(2).toInt();
        l.packSize = q.value(3).isNull() ? Quantity() : Quantity::fromVariant(q.value(3));
        l.productName = q.value(4).toString();
        l.issueDate = q.value(5).toDateTime().date();
        // The difference is null if either column is null; it then counts as 0, and the line
        // starts with nothing to issue.
        l.outstanding = q.value(6).isNull() ? Quantity() : Quantity::fromVariant(q.value(6));
        l.toIssue = l.outstanding;
        out.append(l);
    }
    q.finish();
    // This pass uses the same connection, so it waits until the listing's rows are read and its
    // query is finished.
    for (OrderIssueLine& l : out) l.picked = pickedRecord(db, QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), l.productCode);
    return out;
}

// The cap applies to the fallback text as well. With 10 outstanding, "12" gives 10, "abc" with "4"
// on entry gives 4, and "-3" stays -3.
std::optional<Quantity> issuedQuantity(const QString& typed, const QString& onEntry, Quantity orderQty)
{
    std::optional<Quantity> n = numberOf(typed);
    if (!n) n = numberOf(onEntry);
    if (!n) return std::nullopt;
    return std::min(*n, orderQty);
}

// Only the upper bound is tested: with 10 outstanding, "10" passes and "12" is refused. Zero or a
// negative number passes too, and IssueOrder then skips that line.
std::optional<QString> issuedRefusal(const QString& typed, Quantity orderQty)
{
    const std::optional<Quantity> n = numberOf(typed);
    if (!n) return QStringLiteral("Quantity issued must be numeric");
    if (*n > orderQty) return QStringLiteral("The quantity issued cannot be more than the quantity outstanding (%1)").arg(fmt::plain(orderQty));
    return std::nullopt;
}

QVariant OrderIssueLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size()) return {};
    const OrderIssueLine& l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int((index.column() == 4 || index.column() == 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 0: return QString::number(l.orderNo);
    case 1: return l.productName;
    case 2: return QString::number(l.productCode);
    case 3: return fmt::plain(l.packSize);
    case 4: return fmt::plain(l.outstanding);
    case 5: return fmt::date(l.issueDate);
    case 6: return fmt::plain(l.toIssue);
    }
    return {};
}

void OrderIssueLineModel::reset(QList<OrderIssueLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

// The quantity is stored unchecked, so any limit has to be applied before the call. An index
// outside the list is ignored, and only the two edited columns are announced to the views.
void OrderIssueLineModel::store(int i, const QDate& issueDate, Quantity toIssue)
{
    if (i < 0 || i >= m_lines.size()) return;
    m_lines[i].issueDate = issueDate;
    m_lines[i].toIssue = toIssue;
    emit dataChanged(index(i, 5), index(i, 6));
}

namespace {
const QString kFulfilmentTitle = QStringLiteral("Order Fullfilment");
}  // namespace

MnuOrderRefusal orderChangedRefusal()
{
    return MnuOrderRefusal{QStringLiteral("This order was changed by another workstation"), kFulfilmentTitle, MsgIcon::Warning};
}

std::variant<OrderIssued, MnuOrderRefusal> IssueOrder(DbConnection& db, const OrderIssue& issue)
{
    // Each refusal returns before tx.commit(), so quantities already raised for earlier lines are
    // undone with it.
    return writeDocument(db, [&]() -> std::variant<OrderIssued, MnuOrderRefusal> {
        Transaction tx(db);
        // The order's lines first, all of them, in key order: two issues of
        // one order (or an issue and a posting) take turns, and the one that
        // hands over the last of it sees every other line as it stands.
        QHash<int, Quantity> outstanding;
        {
            QSqlQuery& q = db.execPrepared(db.dialect().selectForUpdate(QStringLiteral("ORDERLINENO, QUANTITY - QTYGIVEN"),
                                                                        QStringLiteral("MNU_ORDERS"),
                                                                        QStringLiteral("ORDERNO = ? ORDER BY ORDERLINENO")),
                                           {issue.orderNo});
            while (q.next()) outstanding.insert(q.value(0).toInt(), q.value(1).isNull() ? Quantity() : Quantity::fromVariant(q.value(1)));
            q.finish();
        }
        // A line goes up only while that much of it is outstanding; the
        // statement checks it again, whatever was read above.
        const Dialect& d = db.dialect();
        // The quantity is bound twice, first as the amount to add and last as the least that must
        // be outstanding. With 5 outstanding, an issue of 5 changes one row; a second one finds 0
        // outstanding and changes none, which the affected row count reveals.
        const QString raise = QStringLiteral("UPDATE MNU_ORDERS SET QTYGIVEN = ")
                              + d.exactDecimal(QStringLiteral("QTYGIVEN + CAST(? AS NUMERIC(19,4))"))
                              + QStringLiteral(" WHERE ORDERNO = ? AND ORDERLINENO = ? AND ")
                              + d.exactDecimal(QStringLiteral("QUANTITY - QTYGIVEN")) + QStringLiteral(" >= CAST(? AS NUMERIC(19,4))");
        // Only lines that are really handed over are checked for a moved product, so a line left
        // at 0 cannot block the rest of the issue.
        QList<OrderIssueLine> handedOver;
        for (const OrderIssueLine& l : issue.lines)
            if (l.toIssue > Quantity()) handedOver << l;
        if (const auto moved = movedProductLine(db, handedOver)) return MnuOrderRefusal{*moved, kFulfilmentTitle, MsgIcon::Warning};
        OrderIssued out;
        for (const OrderIssueLine& l : issue.lines) {
            if (l.toIssue <= Quantity()) continue;
            // The map is reduced after each update, so a line number that occurs twice is counted
            // together: with 6 left and two entries of 4, the first leaves 2 and the second is
            // refused. A line number the order does not have is refused as well.
            const auto left = outstanding.find(l.orderLineNo);
            if (left == outstanding.end() || *left < l.toIssue) return orderChangedRefusal();
            const QVariant qty = l.toIssue.toVariant();
            if (db.execPrepared(raise, {qty, issue.orderNo, l.orderLineNo, qty}).numRowsAffected() != 1) return orderChangedRefusal();
            *left -= l.toIssue;
            ++out.linesIssued;
        }
        const qint64 issueId = Counters::take(db, QStringLiteral("NEXT_ORDERISSUEID"));
        // The counter is wider than the issue number, so a value that does not fit throws here,
        // before any issue row is written, instead of being cut to a wrong number.
        if (issueId > INT32_MAX || issueId < INT32_MIN) throw AppError::overflow();
        out.issueId = qint32(issueId);
        const QString insert = QStringLiteral(
            "INSERT INTO MNU_ORDERSISSUED (BRANCHNO, ORDERISSUEID, ORDERNO, ORDERLINENO, PRODUCTCODE, PACKSIZE, QTYGIVEN, USERID, TIMETRANS) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // This loop must skip the same lines as the one that raised QTYGIVEN, so that each raised
        // quantity has its issue row and linesIssued matches the rows written.
        for (const OrderIssueLine& l : issue.lines) {
            if (l.toIssue <= Quantity()) continue;
            db.execPrepared(insert, {issue.branchNo, out.issueId, issue.orderNo, l.orderLineNo, l.productCode, l.packSize.toVariant(),
                                     l.toIssue.toVariant(), issue.userId, issue.at});
        }
        // By now the map holds what is left of every line of the order, including those not in
        // this issue. Lines with 5 and 3 left, issued 5 and 0, leave 0 and 3, so the order stays
        // open. The check for an empty map keeps an order without lines from counting as complete.
        bool complete = !outstanding.isEmpty();
        for (const Quantity& left : std::as_const(outstanding)) complete = complete && left <= Quantity();
        if (complete) out.closed = closeMnuOrder(db, issue.orderNo, issue.userId);
        tx.commit();
        return out;
    });
}

QStringList mnuOrderCollectionParameters(const MnuCollectionNote& note, const QString& branchNo)
{
    return {QStringLiteral("paraISSUEID;%1;true").arg(note.issueId), QStringLiteral("paraBranch;%1;true").arg(branchNo),
            QStringLiteral("paraORDERNO;%1;true").arg(note.orderNo)};
}

void PrintMnuOrderCollection(DbConnection& db, const MnuCollectionNote& note, const QString& branchNo)
{
    const QStringList parameters = mnuOrderCollectionParameters(note, branchNo);
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setReportFileName(ReportTemplate::locate(QStringLiteral("KvorReps/MnuOrderCollection.rpt")));
    // Parameters are passed by index, so their order in the list decides which number each one
    // gets.
    for (int i = 0; i < parameters.size(); ++i) report.setParameterField(i, parameters[i]);
    report.setDestination(ReportControl::Destination::Printer);
    report.run();
}

}  // namespace qm::stock
