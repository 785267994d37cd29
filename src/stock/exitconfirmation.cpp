#include "stock/exitconfirmation.h"

#include "catalogue/stockledger.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/messages.h"
#include "ledger/postingengine.h"
#include "reference/closedperiod.h"
#include "stock/receiptrules.h"
#include "suppliers/creditorbalances.h"
#include "transactions/documentrows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <map>

namespace qm::stock {

namespace {

const QString kConfirmError = QStringLiteral("Confimation Error");

// A refusal raised inside the decision's transaction: it rolls back.
struct ExitRefused {
    ExitRefusal refusal;
};

Money exitLineCost(const Quantity& units, const Quantity& pack, const Money& cost)
{
    return pack.isZero() ? Money() : packValue(units, pack, cost, 2, Rounding::HalfAwayFromZero);
}

Quantity quantityOf(const QVariant& v) { return v.isNull() ? Quantity() : Quantity::fromVariant(v); }
Money moneyOf(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// The checks both decisions make before anything is written.
std::optional<ExitRefusal> decisionRefused(DbConnection& db, const ExitDecision& d)
{
    if (d.transNo == 0) return ExitRefusal{QStringLiteral("No stock exit selected"), kConfirmError, false};
    const Dialect::Condition exit = pos::ownDocument(d.transNo);
    const QVariant capturer =
        db.scalar(db.dialect().limit(QStringLiteral("SELECT USERID FROM TRANSACTIONS WHERE ") + exit.sql, 1), exit.binds);
    const bool ownDocument = capturer.isValid() && !capturer.isNull() && capturer.toInt() == d.authoriser;
    if (ownDocument || (d.authoriseElsewhere && d.authoriser == d.operatorId))
        return ExitRefusal{QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"), false};
    return std::nullopt;
}

ExitRefusal alreadyDecided()
{
    return ExitRefusal{QStringLiteral("This document was already confirmed or dis-confirmed"), kConfirmError, true};
}

}  // namespace

ExitMarks exitMarksAtSave(bool waits, int operatorId) { return waits ? ExitMarks{0, 0} : ExitMarks{operatorId, 0}; }

bool isWaitingExit(int categoryId, const QString& module, std::optional<int> confirmedBy, std::optional<int> disconfirmedBy)
{
    const bool exitCategory = categoryId == 4 || categoryId == 9 || categoryId == 10 || categoryId == 12;
    return exitCategory && !module.startsWith(QLatin1String("CycleCount"), Qt::CaseInsensitive) && confirmedBy == 0 && disconfirmedBy == 0;
}

QString waitingExitCondition(const QString& t, const QString& tt)
{
    return QStringLiteral("%2.CATEGORYID IN (4, 9, 10, 12) AND NOT (COALESCE(%2.MODULE, '') LIKE 'CycleCount%') "
                          "AND %1.CONFIRMEDBY = 0 AND %1.DISCONFIRMEDBY = 0")
        .arg(t, tt);
}

void ExitRefusal::show() const { msgBox(text, title, icon); }

QList<WaitingExit> WaitingExits(DbConnection& db)
{
    // The exit types first (CROSS JOIN keeps SQLite to that order: without
    // it SQLite reads every line), then their waiting lines through the
    // marks' index; no ORDER BY, which would send SQLite down the
    // document-number index through every line (the rows are sorted here).
    // The capturer must be a user, the authoriser may be none. The statement
    // is kept prepared: the list is reloaded after every decision.
    auto q = db.rows(QStringLiteral("SELECT T.TRANSNO, T.QUANTITY, T.PACKSIZE, T.COSTPRICE, T.SELLINGPRICE, U.FULLNAME, A.FULLNAME, "
                                         "T.TIMETRANS, TT.DESCRIPTION FROM TRANTYPE TT CROSS JOIN TRANSACTIONS T "
                                         "INNER JOIN SYSTEMUSERS U ON U.USERID = T.USERID "
                                         "LEFT JOIN SYSTEMUSERS A ON A.USERID = T.AUTHORIZEDBY WHERE T.TRANTYPE = TT.TRANTYPE AND ") +
                          waitingExitCondition());
    struct Line {
        WaitingExit head;
        Money cost;
    };
    QList<Line> lines;
    while (q.next()) {
        Line l;
        l.head.transNo = q.value(0).toLongLong();
        l.head.doneBy = q.value(5).toString();
        l.head.authorisedBy = q.value(6).toString();
        l.head.date = q.value(7).toDate();
        l.head.docType = q.value(8).toString();
        l.head.sellingPrice = moneyOf(q.value(4));
        l.cost = exitLineCost(quantityOf(q.value(1)), quantityOf(q.value(2)), moneyOf(q.value(3)));
        lines.append(l);
    }
    // Newest document first; its lines in the order read.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.head.transNo > b.head.transNo; });
    QList<WaitingExit> out;
    qsizetype documentStart = 0;
    for (const Line& l : lines) {
        if (out.isEmpty() || out.last().transNo != l.head.transNo) documentStart = out.size();
        // One entry for each document and capturer, authoriser, day and type.
        WaitingExit* same = nullptr;
        for (qsizetype i = documentStart; i < out.size(); ++i)
            if (out[i].doneBy == l.head.doneBy && out[i].authorisedBy == l.head.authorisedBy && out[i].date == l.head.date &&
                out[i].docType == l.head.docType)
                same = &out[i];
        if (!same) {
            WaitingExit e = l.head;
            e.sellingPrice = Money();
            out.append(e);
            same = &out.last();
        }
        same->totalCost += l.cost;
        same->sellingPrice += l.head.sellingPrice;
    }
    return out;
}

QList<WaitingExitLine> waitingExitLines(DbConnection& db, qint64 transNo)
{
    const Dialect::Condition exit = pos::ownDocument(transNo, QStringLiteral("T"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.TRANSNO, P.PRODUCTNAME, T.PACKSIZE, T.QUANTITY, T.COSTPRICE FROM TRANSACTIONS T "
                                         "INNER JOIN PRODUCTS P ON T.PRODUCTCODE = P.PRODUCTCODE WHERE ") + exit.sql +
                              QStringLiteral(" ORDER BY T.TRANSLINENO"),
                          exit.binds);
    QList<WaitingExitLine> out;
    while (q.next()) {
        WaitingExitLine l;
        l.transNo = q.value(0).toLongLong();
        l.productName = q.value(1).toString();
        l.packSize = quantityOf(q.value(2));
        l.quantity = quantityOf(q.value(3));
        l.unitCost = moneyOf(q.value(4));
        l.totalCost = exitLineCost(l.quantity, l.packSize, l.unitCost);
        out.append(l);
    }
    return out;
}

std::variant<ConfirmedExit, ExitRefusal> ConfirmStockExit(DbConnection& db, const ExitDecision& d)
{
    if (const auto r = decisionRefused(db, d)) return *r;
    try {
        return writeDocument(db, [&]() -> ConfirmedExit {
            Transaction tx(db);
            // The mark first: a document another workstation decided is left alone.
            if (pos::markStockExitDecided(db, d.transNo, d.authoriser, true) == 0) throw ExitRefused{alreadyDecided()};
            ConfirmedExit out;
            out.transNo = d.transNo;
            std::vector<catalogue::StockMovement> moves;
            {
                const Dialect::Condition exit = pos::ownDocument(d.transNo);
                QSqlQuery q = db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, TRANTYPE, IBT_BRANCH FROM TRANSACTIONS "
                                                     "WHERE ") + exit.sql + QStringLiteral(" AND QUANTITY <> 0 ORDER BY PRODUCTCODE, TRANSLINENO"),
                                      exit.binds);
                bool first = true;
                while (q.next()) {
                    if (first) {
                        out.tranType = q.value(4).toInt();
                        out.otherBranch = q.value(5).isNull() ? 0 : q.value(5).toInt();
                        first = false;
                    }
                    catalogue::StockMovement m;
                    m.line = {q.value(0).toInt(), quantityOf(q.value(1)), q.value(2).toInt()};
                    m.units = Quantity() - quantityOf(q.value(3));
                    m.kind = catalogue::MovementKind::Adjustment;
                    m.documentNo = d.transNo;
                    // A line without its stock line moves nothing; the document is confirmed all the same.
                    m.ifMissing = catalogue::MissingLine::MoveNone;
                    m.stamp = catalogue::StockStamp{d.operatorId, d.today, {}};
                    moves.push_back(m);
                }
            }
            for (const catalogue::PostedLine& p : catalogue::postStock(db, moves))
                if (p.exists) ++out.linesMoved;
            tx.commit();
            return out;
        });
    } catch (const ExitRefused& r) {
        return r.refusal;
    }
}

std::variant<DisConfirmedExit, ExitRefusal> DisConfirmStockExit(DbConnection& db, const ExitDecision& d)
{
    if (const auto r = decisionRefused(db, d)) return *r;
    try {
        return writeDocument(db, [&]() -> DisConfirmedExit {
            Transaction tx(db);
            // Lock order: the document's rows, the suppliers' balances, then the journal number.
            const pos::RejectedExit rejected = pos::markStockExitRejected(db, d.transNo, d.authoriser);
            if (rejected.marked == 0) throw ExitRefused{alreadyDecided()};
            DisConfirmedExit out;
            out.transNo = d.transNo;
            // What the save moved on what its suppliers are owed (a purchase
            // return lowered it) given back, each supplier once, in code order.
            std::map<int, Money> owed;
            QList<QDate> counted;  // the days of the rows the suppliers' balances count
            for (const pos::SupplierRow& r : rejected.supplierRows) {
                const Money change = catalogue::owedChange(r.category, r.lineTotal, r.accPayment);
                owed[r.supplierCode] += change;
                if (!change.isZero()) counted << r.day;
            }
            if (!counted.isEmpty()) reference::shareAccountingPeriods(db);
            for (const auto& [supplier, change] : owed)
                if (!change.isZero()) catalogue::changeCreditorBalance(db, supplier, Money() - change);
            // Holding them: the return keeps its day, and on a day a year-end
            // has closed its amount lies in the opening balance carried
            // forward, which no listing would see given back.
            if (!counted.isEmpty() && reference::rowsInClosedPeriod(db, counted))
                throw ExitRefused{ExitRefusal{reference::closedPeriodText(reference::PeriodLedger::Creditors),
                                              reference::closedPeriodTitle(reference::PeriodLedger::Creditors), false, MsgIcon::Stop}};
            // The journal its save posted, reversed: every ledger row of the
            // document, sides swapped, under a new journal number.
            QVector<ledger::GLRow> rows;
            {
                QSqlQuery q = db.exec(QStringLiteral("SELECT BRANCHNO, ACCOUNTID, DETAILS, REF, DR_AMOUNT, CR_AMOUNT, EXCHANGERATE "
                                                     "FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? ORDER BY JOURNALID, JOURNAL_LINENO"),
                                      {d.transNo});
                while (q.next()) {
                    ledger::GLRow r;
                    r.branchNo = q.value(0).toInt();
                    r.transNo = d.transNo;
                    r.transDate = d.today;
                    r.accountId = q.value(1).toLongLong();
                    r.details = q.value(2).toString();
                    r.ref = q.value(3).toString();
                    r.debit = moneyOf(q.value(5));
                    r.credit = moneyOf(q.value(4));
                    r.exchangeRate = q.value(6).isNull() ? Rate(1) : Rate::fromVariant(q.value(6));
                    rows.append(r);
                }
            }
            if (!rows.isEmpty()) {
                out.journalId = ledger::NextJournalID(db);
                const int period = ledger::GetAccPeriodID(db, d.today);
                int line = 0;
                for (ledger::GLRow& r : rows) {
                    r.journalId = out.journalId;
                    r.lineNo = ++line;
                    r.periodId = period;
                }
                ledger::WriteGLTransactions(db, rows);
            }
            tx.commit();
            return out;
        });
    } catch (const ExitRefused& r) {
        return r.refusal;
    }
}

}  // namespace qm::stock
