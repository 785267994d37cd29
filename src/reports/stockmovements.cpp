#include "reports/stockmovements.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/messages.h"

#include <QTime>

namespace qm::reports {

namespace {

// The signed effect of one movement row M on the units on hand before it:
// undoing a sale puts its units back, undoing a receipt takes them off.
const char* kUndo =
    "(CASE M.CATEGORYID WHEN 1 THEN M.QUANTITY WHEN 2 THEN -M.QUANTITY WHEN 3 THEN -M.QUANTITY WHEN 4 THEN M.QUANTITY "
    "WHEN 8 THEN -M.QUANTITY WHEN 9 THEN M.QUANTITY WHEN 10 THEN M.QUANTITY WHEN 11 THEN -M.QUANTITY "
    "WHEN 12 THEN M.QUANTITY ELSE 0 END)";

// A pass's sums per stock line, as a subquery A with the columns
// PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTADJ and ENDADJ and the pass's own.
struct Pass {
    QString sums;
    QVariantList binds;
    // The pass's own columns and their values ("A.X", or a constant), set
    // when the row exists and written when it is added.
    QList<std::pair<QString, QString>> own;
};

// Merges a pass into this workstation's rows: a stock line's row gets the
// adjustments added (and the pass's own columns set); a stock line without
// one (no stock line now) gets a row of the adjustments alone, as if it held
// nothing now. Every quantity is written exactly: the units of a line sold
// out come to 0, not to a binary remainder beside it.
void merge(DbConnection& db, int tillNo, const Pass& p)
{
    const Dialect& d = db.dialect();
    QString updateMore, insertCols, insertVals;
    for (const auto& [column, value] : p.own) {
        updateMore += QStringLiteral(", %1 = %2").arg(column, d.exactDecimal(value));
        insertCols += QStringLiteral(", ") + column;
        insertVals += QStringLiteral(", ") + d.exactDecimal(value);
    }
    const QString key = QStringLiteral(
        "%1.TILLNO = ? AND %1.PRODUCTCODE = A.PRODUCTCODE AND %1.PACKSIZE = A.PACKSIZE AND %1.WAREHOUSEID = A.WAREHOUSEID");
    QVariantList binds = p.binds;
    binds << tillNo;
    db.execute(QStringLiteral("UPDATE TEMP_STOCKMOVEMENTS SET STARTQTY = %1, ENDQTY = %2%3 FROM (%4) A WHERE ")
                       .arg(d.exactDecimal(QStringLiteral("STARTQTY + A.STARTADJ")), d.exactDecimal(QStringLiteral("ENDQTY + A.ENDADJ")),
                            updateMore, p.sums) +
                   key.arg(QStringLiteral("TEMP_STOCKMOVEMENTS")),
               binds);
    binds = QVariantList{tillNo} + p.binds;
    binds << tillNo;
    db.execute(QStringLiteral("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, ENDQTY%1) "
                              "SELECT CAST(? AS INTEGER), A.PRODUCTCODE, A.PACKSIZE, A.WAREHOUSEID, %2, %3%4 FROM (%5) A "
                              "WHERE NOT EXISTS (SELECT 1 FROM TEMP_STOCKMOVEMENTS X WHERE ")
                       .arg(insertCols, d.exactDecimal(QStringLiteral("A.STARTADJ")), d.exactDecimal(QStringLiteral("A.ENDADJ")),
                            insertVals, p.sums) +
                   key.arg(QStringLiteral("X")) + QStringLiteral(")"),
               binds);
}

// The latest price change per product and pack size among those `where`
// admits.
QString latestPriceChanges(const QString& where)
{
    return QStringLiteral(
               "SELECT H.PRODUCTCODE, H.PACKSIZE, H.NEWCOST, H.NEWSELLING FROM (SELECT PRODUCTCODE, PACKSIZE, NEWCOST, NEWSELLING, "
               "ROW_NUMBER() OVER (PARTITION BY PRODUCTCODE, PACKSIZE ORDER BY TIMETRANS DESC, COALESCE(TTIME, ?) DESC) AS RN "
               "FROM PRICEHISTORY WHERE %1) H WHERE H.RN = 1")
        .arg(where);
}

const QString kRowOfLine = QStringLiteral(
    "TEMP_STOCKMOVEMENTS.TILLNO = ? AND TEMP_STOCKMOVEMENTS.PRODUCTCODE = H.PRODUCTCODE AND TEMP_STOCKMOVEMENTS.PACKSIZE = H.PACKSIZE");

}  // namespace

void StockMovementsBuilder::build(DbConnection& db) const
{
    Transaction tx(db);
    replaceWithStockLines(db);
    fillMovementCosts(db);
    addDocumentMovements(db);
    addDispensing(db);
    if (!labelsMoveStock(db)) addLabelPrintings(db);
    tx.commit();
}

void StockMovementsBuilder::replaceWithStockLines(DbConnection& db) const
{
    db.execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = ?"), {m_p.tillNo});
    db.execute(QStringLiteral("INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, ENDQTY, "
                              "QTYSOLD, QTYDISPENSED, COSTPRICE, SELLINGPRICE) SELECT CAST(? AS INTEGER), CAST(? AS VARCHAR(10)), "
                              "PRODUCTCODE, PACKSIZE, WAREHOUSEID, COALESCE(QUANTITY, 0), COALESCE(QUANTITY, 0), 0, 0, COSTPRICE, "
                              "SELLINGPRICE FROM STOCKMAST"),
               {m_p.tillNo, m_p.branchNo});
}

void StockMovementsBuilder::fillMovementCosts(DbConnection& db) const
{
    const QTime midnight(0, 0), aSecondAfter(0, 0, 1);
    // At the end: the last change stamped at or before midnight beginning
    // the last day (a stamp without a time counts as midnight).
    db.execute(QStringLiteral("UPDATE TEMP_STOCKMOVEMENTS SET "
                              "COSTPRICE = CASE WHEN H.NEWCOST > 0 THEN H.NEWCOST ELSE TEMP_STOCKMOVEMENTS.COSTPRICE END, "
                              "ENDCOST = CASE WHEN H.NEWCOST > 0 THEN H.NEWCOST ELSE TEMP_STOCKMOVEMENTS.ENDCOST END, "
                              "SELLINGPRICE = CASE WHEN H.NEWSELLING > 0 THEN H.NEWSELLING ELSE TEMP_STOCKMOVEMENTS.SELLINGPRICE END "
                              "FROM (") +
                   latestPriceChanges(QStringLiteral("TIMETRANS < ? OR (TIMETRANS = ? AND (TTIME IS NULL OR TTIME < ?))")) +
                   QStringLiteral(") H WHERE ") + kRowOfLine + QStringLiteral(" AND (H.NEWCOST > 0 OR H.NEWSELLING > 0)"),
               {midnight, m_p.to, m_p.to, aSecondAfter, m_p.tillNo});
    // Before the start: the last change stamped before midnight beginning
    // the first day.
    db.execute(QStringLiteral("UPDATE TEMP_STOCKMOVEMENTS SET STARTCOST = H.NEWCOST FROM (") +
                   latestPriceChanges(QStringLiteral("TIMETRANS < ?")) + QStringLiteral(") H WHERE ") + kRowOfLine +
                   QStringLiteral(" AND H.NEWCOST > 0"),
               {midnight, m_p.from, m_p.tillNo});
}

void StockMovementsBuilder::addDocumentMovements(DbConnection& db) const
{
    const QString undo = QString::fromLatin1(kUndo);
    const QDate after = m_p.to.addDays(1);
    Pass p;
    // Script lines are counted from the scripts themselves.
    p.sums = QStringLiteral("SELECT M.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID, SUM(%1) AS STARTADJ, "
                            "SUM(CASE WHEN M.TIMETRANS >= ? THEN %1 ELSE 0 END) AS ENDADJ, "
                            "SUM(CASE WHEN M.TIMETRANS < ? THEN (CASE M.CATEGORYID WHEN 1 THEN M.QUANTITY WHEN 2 THEN -M.QUANTITY "
                            "ELSE 0 END) ELSE 0 END) AS SOLD, "
                            "SUM(CASE M.CATEGORYID WHEN 3 THEN M.QUANTITY WHEN 4 THEN -M.QUANTITY ELSE 0 END) AS PURCHASED "
                            "FROM VIEW_STOCKMOVEMENTOTC M WHERE %2 AND M.SCRIPTNO = 0 "
                            "GROUP BY M.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID")
                 .arg(undo, db.dialect().fewRows(QStringLiteral("M.TIMETRANS >= ?")));
    p.binds = {after, after, m_p.from};
    p.own = {{QStringLiteral("QTYSOLD"), QStringLiteral("A.SOLD")},
             {QStringLiteral("QTYDISPENSED"), QStringLiteral("0")},
             {QStringLiteral("PURCHASEQUANTITY"), QStringLiteral("A.PURCHASED")}};
    merge(db, m_p.tillNo, p);
}

void StockMovementsBuilder::addDispensing(DbConnection& db) const
{
    const QDate after = m_p.to.addDays(1);
    Pass p;
    p.sums = QStringLiteral("SELECT S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID, SUM(S.QUANTITY) AS STARTADJ, "
                            "SUM(CASE WHEN S.TIMETRANS >= ? THEN S.QUANTITY ELSE 0 END) AS ENDADJ, "
                            "SUM(CASE WHEN S.TIMETRANS < ? THEN S.QUANTITY ELSE 0 END) AS DISPENSED "
                            "FROM SCRIPT S WHERE %1 AND S.DELETED = 0 AND S.DISP_FLAG = 'D' "
                            "GROUP BY S.PRODUCTCODE, S.PACKSIZE, S.WAREHOUSEID")
                 .arg(db.dialect().fewRows(QStringLiteral("S.TIMETRANS >= ?")));
    p.binds = {after, after, m_p.from};
    p.own = {{QStringLiteral("QTYDISPENSED"), QStringLiteral("A.DISPENSED")}};
    merge(db, m_p.tillNo, p);
}

bool StockMovementsBuilder::labelsMoveStock(DbConnection& db) const
{
    // No setup row, or the switch empty or off: the printings count.
    const auto row = db.firstRow(QStringLiteral("SELECT BARLABELSTOCKSUBTRACTION FROM SETUP"));
    return row && row->value(0).toInt() != 0;
}

void StockMovementsBuilder::addLabelPrintings(DbConnection& db) const
{
    const QDate after = m_p.to.addDays(1);
    // A dispensary label used its units of the stock line: they go back.
    Pass dispensary;
    dispensary.sums = QStringLiteral(
        "SELECT L.DISPPRODCODE AS PRODUCTCODE, L.DISPPACKSIZE AS PACKSIZE, L.DISPLOCATIONID AS WAREHOUSEID, "
        "SUM(L.LABELSPRINTED * L.INGREDIENTQUANTITY) AS STARTADJ, "
        "SUM(CASE WHEN L.TRANSDATE >= ? THEN L.LABELSPRINTED * L.INGREDIENTQUANTITY ELSE 0 END) AS ENDADJ "
        "FROM VIEW_LABELSPRINTED L WHERE L.TRANSDATE >= ? AND L.OTCPOSCODE = 0 "
        "GROUP BY L.DISPPRODCODE, L.DISPPACKSIZE, L.DISPLOCATIONID");
    dispensary.binds = {after, m_p.from};
    merge(db, m_p.tillNo, dispensary);
    // A till label added a pack to the till's stock line: it comes off.
    Pass till;
    till.sums = QStringLiteral(
        "SELECT L.OTCPOSCODE AS PRODUCTCODE, L.OTCPACKSIZE AS PACKSIZE, L.POSLOCATIONID AS WAREHOUSEID, "
        "SUM(-(L.LABELSPRINTED * L.OTCPACKSIZE)) AS STARTADJ, "
        "SUM(CASE WHEN L.TRANSDATE >= ? THEN -(L.LABELSPRINTED * L.OTCPACKSIZE) ELSE 0 END) AS ENDADJ "
        "FROM VIEW_LABELSPRINTED L WHERE L.TRANSDATE >= ? AND L.DISPPRODCODE = 0 "
        "GROUP BY L.OTCPOSCODE, L.OTCPACKSIZE, L.POSLOCATIONID");
    till.binds = {after, m_p.from};
    merge(db, m_p.tillNo, till);
}

void BuildStockMovements(DbConnection& db, const StockMovementsPeriod& period)
{
    try {
        StockMovementsBuilder(period).build(db);
    } catch (const AppError& e) {
        // The report that follows finds this workstation's rows empty rather
        // than those of an earlier period.
        try {
            Transaction tx(db);
            db.execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = ?"), {period.tillNo});
            tx.commit();
        } catch (const AppError&) {
        }
        showStandardError(e);
    }
}

void AddNonMovingStock(DbConnection& db, const StockMovementsPeriod& period, const QString& branchBox)
{
    try {
        bool ok = false;
        const qlonglong branch = branchBox.trimmed().toLongLong(&ok);
        if (!ok) throw AppError::typeMismatch();
        if (branch < -32768 || branch > 32767) throw AppError::overflow();

        const QDate after = period.to.addDays(1);
        Transaction tx(db);
        if (branch == 0)
            db.execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = ?"), {period.tillNo});
        else
            db.execute(QStringLiteral("DELETE FROM TEMP_STOCKMOVEMENTS WHERE TILLNO = ? AND BRANCHNO = ?"),
                       {period.tillNo, period.branchNo});
        // Sold on any stock line, or dispensed on a live script line, in the
        // period: the product is moving.
        db.execute(QStringLiteral(
                       "INSERT INTO TEMP_STOCKMOVEMENTS (TILLNO, BRANCHNO, PRODUCTCODE, PACKSIZE, WAREHOUSEID, STARTQTY, ENDQTY, "
                       "QTYSOLD, QTYDISPENSED, COSTPRICE, SELLINGPRICE) SELECT CAST(? AS INTEGER), P.BRANCHNO, P.PRODUCTCODE, "
                       "S.PACKSIZE, 1, COALESCE(S.QUANTITY, 0), COALESCE(S.QUANTITY, 0), 0, 0, S.COSTPRICE, S.SELLINGPRICE "
                       "FROM PRODUCTS P INNER JOIN STOCKMAST S ON P.PRODUCTCODE = S.PRODUCTCODE "
                       "WHERE P.PRODUCTCODE > 11 AND P.DISCONTINUEDON IS NULL "
                       "AND P.PRODUCTCODE NOT IN (SELECT T.PRODUCTCODE FROM TRANSACTIONS T INNER JOIN TRANTYPE Y "
                       "ON Y.TRANTYPE = T.TRANTYPE WHERE %1 AND T.TIMETRANS < ? AND Y.CATEGORYID = 1 "
                       "AND T.PRODUCTCODE IS NOT NULL) "
                       "AND P.PRODUCTCODE NOT IN (SELECT C.PRODUCTCODE FROM SCRIPT C WHERE C.TIMETRANS >= ? AND C.TIMETRANS < ? "
                       "AND C.DELETED = 0 AND C.DISP_FLAG = 'D' AND C.PRODUCTCODE IS NOT NULL)")
                       .arg(db.dialect().fewRows(QStringLiteral("T.TIMETRANS >= ?"))),
                   {period.tillNo, period.from, after, period.from, after});
        tx.commit();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::reports
