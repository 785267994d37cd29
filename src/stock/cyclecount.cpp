/*
 * Saves stock cycle counts, posts their differences to stock, documents and journals, and lists
 * the counts still waiting for confirmation. A count lives as STOCKCYCLECOUNT rows under one
 * CYCLECOUNTID and waits while both CONFIRMEDBY and DISCONFIRMEDBY are 0. Confirming checks the
 * authoriser and then posts through PostCycleCount, which wraps the one transaction of
 * postCycleCount with messages and the printout; dis-confirming only sets its mark. Both routes
 * update the rows on condition that neither mark is set, so a count ends one way and is posted
 * once.
 */
#include "stock/cyclecount.h"

#include "core/figures.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "ledger/postingengine.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"
#include "transactions/documentrows.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

namespace qm::stock {

namespace {

const QString kCycleCountError = QStringLiteral("Cycle Count Error");
const QString kCountConfirmError = QStringLiteral("Confimation Error");
const QString kDisconfirmError = QStringLiteral("Dis-Confimation Error");
const QString kTypesMissingTitle = QStringLiteral("Receiving Error");
// The rows of a count that carries neither mark.
const QString kWaiting = QStringLiteral("C.CONFIRMEDBY = 0 AND C.DISCONFIRMEDBY = 0");

Quantity quantityOr0(const QVariant& v) { return v.isNull() ? Quantity() : Quantity::fromVariant(v); }
Money moneyOr0(const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); }

// Reads the whole result into memory, so the caller can test it for emptiness and size its vectors
// before the loop.
QList<QSqlRecord> records(QSqlQuery q)
{
    QList<QSqlRecord> out;
    while (q.next()) out << q.record();
    return out;
}

// The journal takes the branch as a number: "07" gives 7, while "B2" or an empty text gives none.
std::optional<int> numericBranch(const QString& branchNo)
{
    bool ok = false;
    const int n = branchNo.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The rate the lines carry as FOREXEXCHANGERATE and the printout shows:
// CONTROLS.EXCHANGERATE, 1 when the branch keeps none.
Rate branchExchangeRate(DbConnection& db)
{
    const SettingsRow c = SettingsRow::controls(db, {QStringLiteral("EXCHANGERATE")});
    if (!c.exists() || c.isNull(QStringLiteral("EXCHANGERATE"))) return Rate(1);
    return c.rate(QStringLiteral("EXCHANGERATE"), Rate(1));
}

// The gain and loss types a count's documents are written under.
std::optional<CountTypes> cycleCountTypes(DbConnection& db)
{
    return countTypes(db, QStringLiteral("CycleCountReceiving"), QStringLiteral("CycleCountReturns"));
}

// The confirmer may not be the count's own operator, nor, when the branch
// wants authorisers from elsewhere, the operator logged in.
bool allowedConfirmer(DbConnection& db, const ConfirmContext& c, int authoriser, const QString& title)
{
    // saveCycleCount writes one USERID on all rows of a count, so a single row tells who captured
    // it. An id without rows gives no operator, and this first test then lets the authoriser pass.
    const QVariant capturedBy = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT USERID FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ? ORDER BY USERID"), 1),
        {c.cycleCountId});
    if (capturedBy.isValid() && !capturedBy.isNull() && capturedBy.toInt() == authoriser) {
        msgBox(QStringLiteral("A cycle count cannot be authorized by the operator who captured it"), title, MsgIcon::Warning);
        return false;
    }
    // The setup switch is read only when the authoriser is the operator logged in; for another
    // person it makes no difference.
    if (authoriser == c.operatorId && SettingsRow::setupSwitch(db, QStringLiteral("AUTHORIZEDSTELSEWHERE"), true)) {
        msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
               MsgIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace

// ---- Capture -----------------------------------------------------------

bool reauthoriseAdjustments(DbConnection& db) { return SettingsRow::setupSwitch(db, QStringLiteral("REAUTHORIZESTOCKADJUSTMENTS")); }

std::optional<Quantity> stockOnHand(DbConnection& db, const catalogue::StockLineKey& line)
{
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE PRODUCTCODE = ? AND PACKSIZE = ? "
                                                                   "AND WAREHOUSEID = ?"),
                                                    1),
                                 {line.productCode, line.packSize.toVariant(), line.warehouse});
    // No stock line gives none, while a line whose quantity is null gives 0, so the caller can
    // tell a missing line from an empty one.
    if (!row) return std::nullopt;
    return quantityOr0(row->value(0));
}

CycleCountSaved saveCycleCount(DbConnection& db, const CycleCountCapture& c)
{
    CycleCountSaved out;
    // The checks that need no database run before the transaction, so no number is taken for a
    // capture they refuse.
    if (c.lines.isEmpty()) {
        msgBox(QStringLiteral("Nothing has been captured"), kCycleCountError, MsgIcon::Warning);
        return out;
    }
    // A count beyond the quantities' limit (a scan in the count box) is no count.
    for (const CycleCountLine& l : c.lines)
        if (l.productCode > 0 && beyondLimit(Figure::Quantity, l.actualQty)) {
            msgBox(l.productName + QStringLiteral(": ") + beyondLimitText(QStringLiteral("Actual Qty"), Figure::Quantity), kCycleCountError,
                   MsgIcon::Warning);
            out.outcome = CaptureOutcome::BeyondLimit;
            return out;
        }
    // The result is built inside the lambda and handed back whole. The messages for its refusals
    // wait until writeDocument has returned, so no box stays open over a running transaction.
    out = writeDocument(db, [&] {
        CycleCountSaved saved;
        Transaction tx(db);
        // Tested before the counter is used, so a branch without the row gets an outcome with its
        // own message, and nothing has been written by then.
        if (!SettingsRow::controlsExists(db)) {
            saved.outcome = CaptureOutcome::NoControlsRow;
            return saved;
        }
        // A count that cannot be posted is not kept waiting for a second save.
        if (c.postsAtOnce && !cycleCountTypes(db)) {
            saved.outcome = CaptureOutcome::TranTypeMissing;
            return saved;
        }
        // The number is taken in the same transaction as the rows that carry it, so the two are
        // committed together.
        saved.cycleCountId = Counters::take(db, QStringLiteral("NEXTCYCLECOUNTNO"));
        for (const CycleCountLine& l : c.lines) {
            // Lines without a product code are passed over here just as in the limit check above;
            // the two tests must stay alike, or an unchecked quantity could be stored.
            if (l.productCode <= 0) continue;
            // The insert names neither mark column. The count waits, and can be claimed by a
            // posting, only if both start at 0 in the table.
            db.execute(QStringLiteral("INSERT INTO STOCKCYCLECOUNT (CYCLECOUNTID, PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, "
                                      "COSTPRICE, COMMENT, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {saved.cycleCountId, l.productCode, l.packSize.toVariant(), l.warehouseId, l.systemQty.toVariant(),
                        l.actualQty.toVariant(), l.costPrice.toVariant(), l.comment.left(100), c.userId, c.authorisedBy, c.when});
            ++saved.rows;
        }
        saved.outcome = CaptureOutcome::Saved;
        tx.commit();
        return saved;
    });
    if (out.outcome == CaptureOutcome::NoControlsRow)
        msgBox(QStringLiteral("Failed To Set Cycle Count ID"), kCycleCountError, MsgIcon::Warning);
    if (out.outcome == CaptureOutcome::TranTypeMissing) msgBox(cycleCountTypesMissingText(), kTypesMissingTitle, MsgIcon::Stop);
    return out;
}

QString cycleCountTypesMissingText()
{
    return QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance \n\nThe count is not saved. Add the transaction types "
                          "of the modules \"CycleCountReceiving\" (gains) and \"CycleCountReturns\" (losses) under Administration, "
                          "Transaction Types, then save the count again.");
}

// ---- Posting -----------------------------------------------------------

Money cycleCountLineValue(Quantity variance, Quantity packSize, Money costPrice)
{
    // The share of a pack kept to ten places before the cost is applied.
    const Rate packs = variance.abs().convert<10>().div(packSize);
    // The result has no sign; callers add it or choose the document by it. With a variance of -5,
    // a pack size of 20 and a cost of 10.00 per pack, packs is 0.25 and the value 2.50. The pack
    // size is the divisor and must not be 0.
    return costPrice.mul(packs);
}

// Claims the count, moves the stock, takes the numbers, writes the rows and then the journals, all
// in one transaction, so that a count is never marked without its movements or moved without its
// mark. The two refusals return before anything has been changed. p.markedBy must not be 0, since
// 0 is the value of an unmarked row and the count could then be claimed again.
CycleCountPosted postCycleCount(DbConnection& db, const CycleCountPosting& p)
{
    return writeDocument(db, [&] {
        CycleCountPosted out;
        Transaction tx(db);
        const std::optional<CountTypes> types = cycleCountTypes(db);
        if (!types) {
            out.outcome = PostOutcome::TranTypeMissing;
            return out;
        }
        // The count is claimed first: a second posting, or a dis-confirm,
        // waits here and then finds it marked.
        const int claimed = db.execute(QStringLiteral("UPDATE STOCKCYCLECOUNT SET CONFIRMEDBY = ? WHERE CYCLECOUNTID = ? "
                                                      "AND CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0"),
                                       {p.markedBy, p.cycleCountId});
        // An id without rows also updates nothing and is answered the same way.
        if (claimed == 0) {
            out.outcome = PostOutcome::AlreadyPosted;
            return out;
        }

        // Only the lines that differ are read; a null on either side of the comparison drops the
        // line as well. The order gives the stock movements their key order and fixes the line
        // numbers further down.
        const QList<QSqlRecord> rows = records(
            db.exec(QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, PRIORQTY, ACTUALQTY, COSTPRICE, SELLINGPRICE, PRICEB4TAX, "
                                   "COSTINFOREX, COMMENT FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ? AND ACTUALQTY <> PRIORQTY "
                                   "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID"),
                    {p.cycleCountId}));
        // A count that agrees with the stock is still committed: its mark must stand so that it
        // leaves the waiting list, though it gets no document and no journal.
        if (rows.isEmpty()) {
            tx.commit();
            return out;
        }

        // Date and time come once from p.now, so stock movements, document rows and journals of
        // one posting agree even when it runs past midnight.
        const QDate today = p.now.date();
        const QTime time = p.now.time();
        struct Varying {
            CountVariance v;
            QString comment;
        };
        std::vector<Varying> varying;
        varying.reserve(size_t(rows.size()));
        std::vector<catalogue::StockMovement> moves;
        moves.reserve(size_t(rows.size()));
        bool losses = false, gains = false;
        for (const QSqlRecord& r : rows) {
            Varying l;
            l.v.line = {r.value(0).toInt(), quantityOr0(r.value(1)), r.value(2).toInt()};
            // Counted less held: 7 counted against 10 held gives -3, a loss.
            l.v.variance = quantityOr0(r.value(4)) - quantityOr0(r.value(3));
            l.v.costPrice = moneyOr0(r.value(5));
            l.v.sellingPrice = moneyOr0(r.value(6));
            l.v.priceB4Tax = moneyOr0(r.value(7));
            l.v.costInForex = moneyOr0(r.value(8));
            l.comment = r.value(9).toString();
            // The query has already left out equal quantities; this repeats the test on the
            // converted values. A zero that got through would set gains and open a receipt
            // document for nothing.
            if (l.v.variance.isZero()) continue;
            (l.v.variance < Quantity() ? losses : gains) = true;
            catalogue::StockMovement m;
            m.line = l.v.line;
            // The movement keeps the sign, unlike the document row, where the quantity is positive
            // and the type gives the direction.
            m.units = l.v.variance;
            m.kind = catalogue::MovementKind::CycleCount;
            // Stock movements are tied to the count's own number, because the documents have no
            // numbers yet at this point.
            m.documentNo = p.cycleCountId;
            // A line that no longer exists keeps its variance line.
            m.ifMissing = catalogue::MissingLine::MoveNone;
            m.stamp = catalogue::StockStamp{p.userId, today, time};
            moves.push_back(m);
            varying.push_back(l);
        }
        // Stock lines first, in key order, as every stock movement takes them.
        catalogue::postStock(db, moves);

        // Then the numbers: the return document takes the lower one.
        if (losses) out.returns = newCountDocument(db);
        // A document is opened only for a side that has lines; the other keeps transNo 0. Both
        // transaction numbers are taken before either document number, so with losses and gains
        // and a counter that gives 101 next, the return is 101 and the receipt 102.
        if (gains) out.receipt = newCountDocument(db);
        if (losses) takeDocNo(db, out.returns, true);
        if (gains) takeDocNo(db, out.receipt, false);

        const Rate exchangeRate = branchExchangeRate(db);
        // The rows carry p.userId as their operator; whoever authorised the count goes into
        // authorizedBy below.
        const CountStamp stamp{p.branchNo, p.userId, today, time};
        QList<pos::DocumentRow> lines;
        lines.reserve(qsizetype(varying.size()));
        int position = 0;
        for (const Varying& l : varying) {
            ++position;
            const bool loss = l.v.variance < Quantity();
            // This must be a reference: nextLine is advanced through it, and a copy would give
            // every line of a confirmed document the same number.
            CountDocument& doc = loss ? out.returns : out.receipt;
            const Money value = cycleCountLineValue(l.v.variance, l.v.line.packSize, l.v.costPrice);
            // The capture numbers its lines by their place among all the
            // count's differences; the confirmation by each document's own.
            const int lineNo = p.path == CycleCountPath::Capture ? position : doc.nextLine++;
            pos::DocumentRow row = varianceRow(l.v, doc, lineNo, *types, stamp);
            row.comment = l.comment;
            // Only the row's figure is rounded; the document total below adds the unrounded
            // values. Two lines worth 1.254 show 1.25 each, while their journal gets 2.508 rounded
            // to 2.51.
            row.lineTotal = value.rounded(2, Rounding::HalfAwayFromZero);
            row.forexExchangeRate = exchangeRate;
            row.authorizedBy = p.authorisedBy;
            lines.append(row);
            (loss ? out.returnsTotal : out.receiptTotal) += value;
            ++(loss ? out.returnLines : out.receiptLines);
        }
        pos::writeDocumentRows(db, lines);

        // One journal per document with a value, the receipt's first.
        const auto journal = [&](int type, Money total, qint64 transNo, const QString& details) -> qint64 {
            // A side without lines, or with lines whose cost is 0, has no value to post and
            // reports journal number 0; its document rows, if there are any, stay.
            if (total <= Money()) return 0;
            ledger::CostAmounts a;
            a.goodsCost = total.rounded(2, Rounding::HalfAwayFromZero);
            return ledger::postTranTypeJournal(db, type, a, today,
                                               ledger::JournalRef{QStringLiteral("Stock Adjust - "), transNo, details,
                                                                  numericBranch(p.branchNo)});
        };
        out.receiptJournal = journal(types->receiving, out.receiptTotal, out.receipt.transNo, QStringLiteral("Cycle Count Receipt"));
        out.returnsJournal = journal(types->returns, out.returnsTotal, out.returns.transNo, QStringLiteral("Cycle Count Return"));
        tx.commit();
        return out;
    });
}

// Returns true once the posting is committed, whatever becomes of the printout, and false for the
// two refusals, each with its message. `printout` may be null and is filled only when the report
// was printed.
bool PostCycleCount(DbConnection& db, const CycleCountPosting& p, CycleCountPrintout* printout)
{
    const CycleCountPosted posted = postCycleCount(db, p);
    if (posted.outcome == PostOutcome::TranTypeMissing) {
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kTypesMissingTitle, MsgIcon::Stop);
        return false;
    }
    if (posted.outcome == PostOutcome::AlreadyPosted) {
        msgBox(QStringLiteral("This cycle count has already been posted."), kCycleCountError, MsgIcon::Warning);
        return false;
    }
    // The count is posted: a printout that fails is told, and the caller's
    // ending still runs, so the lines are not saved and posted again.
    try {
        // The switch is read inside the try too, so a failure to read it is shown like a failed
        // print and does not make a posted count look unposted.
        if (SettingsRow::setupSwitch(db, QStringLiteral("AUTOPRINTCYCLECOUNT")) &&
            askYesNo(QStringLiteral("Do you want a printout"), QStringLiteral("Cycle Count Printing"), MsgIcon::Question, true)) {
            const QString file = printCycleCount(db, p.cycleCountId, p.branchName);
            if (printout) *printout = {true, file};
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
    return true;
}

// Each entry is name, value and "true" joined by semicolons, as in "CYCLECOUNTID;42;true".
// printCycleCount passes them by their place in the list, so a new entry in the middle shifts the
// field numbers of those after it.
QStringList cycleCountReportParameters(qint64 cycleCountId, const QString& branchName, bool useForexFactor, Rate exchangeRate)
{
    const auto word = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    return {QStringLiteral("CYCLECOUNTID;%1;true").arg(cycleCountId), QStringLiteral("BranchName;%1;true").arg(branchName),
            QStringLiteral("ISWAREHOUSE;%1;true").arg(word(false)), QStringLiteral("COSTINFOREX;%1;true").arg(word(useForexFactor)),
            QStringLiteral("EXCHANGERATE;%1;true").arg(fmt::plain(exchangeRate))};
}

// Runs the report twice with the same parameters, to the printer and then to the preview, and
// returns the file of the printer run.
QString printCycleCount(DbConnection& db, qint64 cycleCountId, const QString& branchName)
{
    const QStringList parameters =
        cycleCountReportParameters(cycleCountId, branchName, SettingsRow::setupSwitch(db, QStringLiteral("USEFOREXFACTOR")),
                                   branchExchangeRate(db));
    ReportControl report(db);
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());
    report.setReportFileName(ReportTemplate::locate(QStringLiteral("KvorReps/CycleCount.rpt")));
    for (int i = 0; i < parameters.size(); ++i) report.setParameterField(i, parameters[i]);
    // Printed as the stock documents are, and seen at once.
    report.setDestination(ReportControl::Destination::Printer);
    const QString file = report.run();
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
    return file;
}

// ---- Confirmation ------------------------------------------------------

QList<WaitingCount> waitingCycleCounts(DbConnection& db, std::optional<qint64> before, int counts)
{
    // The people a list names, read once in one statement: the capturing
    // operators among the users, the authorisers in the users' view.
    QHash<int, QString> operators, authorisers;
    {
        // The first column tells the two sources apart: 0 fills the operators, 1 the authorisers.
        // They need separate maps because one USERID can stand in both.
        QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT 0, USERID, FULLNAME FROM SYSTEMUSERS UNION ALL "
                                                     "SELECT 1, USERID, FULLNAME FROM VIEW_SYSTEMUSERS"));
        while (q.next()) (q.value(0).toInt() == 0 ? operators : authorisers).insert(q.value(1).toInt(), q.value(2).toString());
        q.finish();
    }

    // Then one pass over the waiting rows, newest count first, off the index
    // of the waiting rows only; it stops at the first row of a count past
    // the page.
    QVariantList binds;
    QString below;
    if (before) {
        below = QStringLiteral(" AND C.CYCLECOUNTID < ?");
        // Pages go by number, not by offset: when a page ends with count 81, passing 81 as
        // `before` starts the next at the highest waiting count below it, even if newer counts
        // were posted meanwhile.
        binds << *before;
    }
    QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT C.CYCLECOUNTID, C.ACTUALQTY, C.PRIORQTY, C.PACKSIZE, C.COSTPRICE, C.SELLINGPRICE, "
                                                 "C.TIMETRANS, C.USERID, C.AUTHORIZEDBY FROM STOCKCYCLECOUNT C WHERE %1%2 "
                                                 "ORDER BY C.CYCLECOUNTID DESC")
                                      .arg(kWaiting, below),
                                  binds);
    QList<WaitingCount> out;
    // Finds the entry of a count and day by its position in `out`. A position stays good when
    // append moves the list's elements, which a pointer would not.
    QHash<QPair<qint64, QDate>, qsizetype> at;
    int listed = 0;
    qint64 last = 0;
    QVariant lastStamp;
    QDate date;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        // A count whose operator is no user is not listed.
        const auto op = operators.constFind(q.value(7).toInt());
        // Skipped before the page is counted, so an unlisted count takes no place on it.
        if (op == operators.constEnd()) continue;
        if (id != last) {
            // The test comes when a new number appears, so the last count on the page has had all
            // its rows added. With a page of 2 and rows of counts 9, 9, 8, 7, reading stops at 7.
            // It relies on the query's order, which keeps the rows of a count together.
            if (listed == counts) break;
            ++listed;
            last = id;
        }
        // The rows of a count mostly share their time: it is read once.
        const QVariant stamp = q.value(6);
        if (stamp != lastStamp) {
            date = stamp.toDateTime().date();
            lastStamp = stamp;
        }
        const auto key = qMakePair(id, date);
        auto it = at.find(key);
        if (it == at.end()) {
            WaitingCount w;
            w.cycleCountId = id;
            w.date = date;
            w.doneBy = *op;
            // An authoriser missing from the view leaves the name empty, and the count is still
            // listed, unlike one whose operator is missing.
            w.authorisedBy = authorisers.value(q.value(8).toInt());
            out.append(w);
            it = at.insert(key, out.size() - 1);
        }
        WaitingCount& w = out[*it];
        const Quantity variance = quantityOr0(q.value(1)) - quantityOr0(q.value(2));
        const Money value = cycleCountLineValue(variance, quantityOr0(q.value(3)), moneyOr0(q.value(4))).rounded(2, Rounding::HalfAwayFromZero);
        // Rounded per line and then added with its sign, so the total is net: a gain of 10.00 and
        // a loss of 4.00 give 6.00.
        w.totalCost += variance < Quantity() ? -value : value;
        w.sellingPrice += moneyOr0(q.value(5));
    }
    // The loop may break off with rows unread, so the query is closed here explicitly.
    q.finish();
    // Newest count first; a count written over two days once per day.
    std::stable_sort(out.begin(), out.end(), [](const WaitingCount& a, const WaitingCount& b) {
        // The query orders by count number only, so the days of one count can arrive in any order
        // and are put in date order here.
        return a.cycleCountId != b.cycleCountId ? a.cycleCountId > b.cycleCountId : a.date < b.date;
    });
    return out;
}

// Lists all lines of the count, also those without a difference and whatever its marks. The inner
// join leaves out a line whose product no longer exists.
QList<CycleCountDetail> cycleCountDetail(DbConnection& db, qint64 cycleCountId)
{
    QList<CycleCountDetail> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT C.CYCLECOUNTID, P.PRODUCTNAME, C.PACKSIZE, C.ACTUALQTY, C.PRIORQTY, C.COSTPRICE "
                                         "FROM STOCKCYCLECOUNT C INNER JOIN PRODUCTS P ON C.PRODUCTCODE = P.PRODUCTCODE "
                                         "WHERE C.CYCLECOUNTID = ? ORDER BY C.PRODUCTCODE, C.PACKSIZE, C.WAREHOUSEID"),
                          {cycleCountId});
    while (q.next()) {
        CycleCountDetail d;
        d.cycleCountId = q.value(0).toLongLong();
        d.productName = q.value(1).toString();
        d.packSize = quantityOr0(q.value(2));
        d.variance = quantityOr0(q.value(3)) - quantityOr0(q.value(4));
        d.unitCost = moneyOr0(q.value(5));
        // Half-even rounding takes a tie to the even digit: 2.345 becomes 2.34 and 2.355 becomes
        // 2.36. The value is rounded before the sign is put on.
        const Money value = cycleCountLineValue(d.variance, d.packSize, d.unitCost).rounded(2, Rounding::HalfEven);
        d.totalCost = d.variance < Quantity() ? -value : value;
        out.append(d);
    }
    return out;
}

// Asks for the authoriser first, since allowedConfirmer needs to know who answered. That person
// becomes both the mark on the count and the authoriser on the rows, while the operator logged in
// stays the user of the documents. No mark is tested here: the claim in postCycleCount decides
// whether the count is still open.
bool confirmCycleCount(DbConnection& db, const ConfirmContext& c, const AskAuthoriser& ask, CycleCountPrintout* printout)
{
    if (c.cycleCountId == 0) {
        msgBox(QStringLiteral("Select the cycle count to confirm"), kCycleCountError, MsgIcon::Warning);
        return false;
    }
    const AuthoriserAnswer a = ask();
    if (!a.authorised) {
        msgBox(QStringLiteral("User failed to authorize"), kCountConfirmError, MsgIcon::Stop);
        return false;
    }
    if (!allowedConfirmer(db, c, a.by, kCountConfirmError)) return false;
    CycleCountPosting p;
    p.cycleCountId = c.cycleCountId;
    p.path = CycleCountPath::Confirmation;
    p.authorisedBy = a.by;
    p.markedBy = a.by;
    p.userId = c.operatorId;
    p.branchNo = c.branchNo;
    p.branchName = c.branchName;
    p.now = c.now;
    return PostCycleCount(db, p, printout);
}

// Uses the same condition as the claim in postCycleCount, so whichever update comes first wins and
// the other changes no rows. `by` must not be 0, or the count would still read as waiting.
bool markDisconfirmed(DbConnection& db, qint64 cycleCountId, int by)
{
    return db.execute(QStringLiteral("UPDATE STOCKCYCLECOUNT SET DISCONFIRMEDBY = ? WHERE CYCLECOUNTID = ? "
                                     "AND CONFIRMEDBY = 0 AND DISCONFIRMEDBY = 0"),
                      {by, cycleCountId}) > 0;
}

bool disconfirmCycleCount(DbConnection& db, const ConfirmContext& c, const AskAuthoriser& ask)
{
    if (c.cycleCountId == 0) {
        msgBox(QStringLiteral("Select the cycle count to dis-confirm"), kCycleCountError, MsgIcon::Warning);
        return false;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to Dis-Confirm this Cycle Count"), QStringLiteral("CycleCount Dis-Confirm"),
                  MsgIcon::Warning, true))
        return false;
    const AuthoriserAnswer a = ask();
    if (!a.authorised) {
        msgBox(QStringLiteral("User failed to authorize Cycle Count Dis-Confirmation"), kDisconfirmError, MsgIcon::Stop);
        return false;
    }
    if (!allowedConfirmer(db, c, a.by, kDisconfirmError)) return false;
    // The count can have been dealt with elsewhere while the questions were open. The update finds
    // that out, and the read after it only chooses which message to show.
    if (!markDisconfirmed(db, c.cycleCountId, a.by)) {
        const bool posted = db.exists(QStringLiteral("SELECT 1 FROM STOCKCYCLECOUNT WHERE CYCLECOUNTID = ? AND CONFIRMEDBY <> 0"),
                                      {c.cycleCountId});
        msgBox(posted ? QStringLiteral("This cycle count has already been posted.")
                      : QStringLiteral("This cycle count has already been dis-confirmed."),
               kDisconfirmError, MsgIcon::Warning);
        return false;
    }
    msgBox(QStringLiteral("Cycle count Dis-Confirmed successfully"), QStringLiteral("Cycle Count Dis-Confirm"), MsgIcon::Information);
    return true;
}

}  // namespace qm::stock
