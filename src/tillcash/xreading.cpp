#include "tillcash/xreading.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "security/users.h"
#include "tillcash/tilltakings.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <tuple>
#include <utility>

namespace qm::tillcash {

using namespace qm::documents;

namespace xreading {

// The widths and captions of one form of the reading.
struct XLayout {
    bool branchLine = true;        // the branch name under the first empty line
    QString detailedHeader;        // the column heading of a detailed reading
    QString summaryHeader;         // ... of a reading whose type is "Summary"
    QString timeFormat;
    int timeWidth = 0;
    int transWidth = 0;
    int amountWidth = 0;           // the transaction amount's field
    int tenderCut = 0;             // characters of the tender name kept
    int tenderWidth = 0;           // name and colon, filled to this width
    int tenderAmountWidth = 0;
    QString operatorCaption;
    int operatorWidth = 0;
    QString grandCaption;
    int grandWidth = 0;
    bool clearAtTenderChange = true;  // a transaction's earlier part is dropped at a tender change
};

const QString kTransHeader40 = QStringLiteral("Trans Time  Ref             Total Amount");

XLayout layoutOf(ReadingForm form)
{
    switch (form) {
    case ReadingForm::Slip40:
        return {true, kTransHeader40, kTransHeader40, QStringLiteral("HH:mm:ss"), 9, 9, 22, 15, 17, 23,
                QStringLiteral("Operator Total:"), 25, QStringLiteral("Grand Total: "), 27, true};
    case ReadingForm::Slip32:
        return {true, QStringLiteral("Time   Trans No     Total Amount"), QStringLiteral("Tender              Total Amount"),
                QStringLiteral("HH:mm"), 6, 8, 18, 12, 13, 19, QStringLiteral("Operator Total"), 18,
                QStringLiteral("Grand Total: "), 19, false};
    case ReadingForm::Fiscal:
        break;
    }
    return {false, kTransHeader40, kTransHeader40, QStringLiteral("HH:mm:ss"), 9, 9, 18, 15, 17, 19,
            QStringLiteral("Operator Total:"), 21, QStringLiteral("Grand Total: "), 23, true};
}

// What a counted row adds to the totals.
Money xAmount(const XReadRow& r, bool pickupsReported)
{
    const TakingsRow rule{r.category, r.tranType, r.accountId};
    switch (takingsEffect(rule, pickupsReported)) {
    case TakingsEffect::Add:
        return r.category == category::Sale ? r.lineTotal + r.accPayment - r.discount : r.accPayment;
    case TakingsEffect::Subtract:
        return r.category == category::SalesReturn ? r.discount - r.accPayment : -r.accPayment;
    case TakingsEffect::None: break;
    }
    return Money();
}

// Whether a row passes the date and category tests (and so sets the last
// transaction number).
bool isCounted(const XReadRow& r, const XReadRequest& req)
{
    if (r.day.isValid() && (r.day < req.from || r.day > req.to)) return false;
    const bool noAccount = r.accountId.has_value() && *r.accountId == 0;
    return r.category == category::Sale || (r.category == category::SalesReturn && noAccount)
           || r.category == category::CashPickup || r.category == category::AccountPayment;
}

class XWriter {
public:
    XWriter(ReadingForm form, const XReadRequest& req, const XReadHooks& hooks, ReadingOutput& out)
        : m_l(layoutOf(form)), m_req(req), m_hooks(hooks), m_out(out), m_detailed(req.reportType == QLatin1String("Detailed"))
    {
    }

    qint64 run(const std::function<std::optional<XReadRow>()>& next)
    {
        std::optional<XReadRow> row = next();
        std::optional<int> previousOperator;
        qint64 rowsRead = 0;
        while (row) {
            const XReadRow cur = *row;
            if (!previousOperator || *previousOperator != cur.userId) heading(cur.userId);
            if (isCounted(cur, m_req)) {
                m_lastTransNo = cur.transNo;
                const Money a = xAmount(cur, m_req.pickupsReported);
                m_trans += a;
                m_tender += a;
                m_operator += a;
                m_grand += a;
            }
            m_previousTime = cur.time;
            previousOperator = cur.userId;
            row = next();
            ++rowsRead;
            if (m_detailed && !m_trans.isZero() && (!row || row->transNo != m_lastTransNo)) transactionLine();
            if (!row) {
                tenderLine(cur.tenderName);
                operatorBlock();
            } else if (row->tenderType != cur.tenderType || row->userId != cur.userId) {
                if (m_l.clearAtTenderChange) m_trans = Money();
                tenderLine(cur.tenderName);
                if (row->userId != cur.userId) operatorBlock();
            }
            if (m_hooks.progress) m_hooks.progress(rowsRead);
        }
        if (!m_grand.isZero()) {
            m_out.empty();
            m_out.text(m_l.grandCaption + slip::right(slip::money(m_grand), m_l.grandWidth));
            m_out.rule();
        }
        return rowsRead;
    }

private:
    void heading(int userId)
    {
        const std::optional<QString> name = m_hooks.fullName ? m_hooks.fullName(userId) : std::nullopt;
        if (!name) {
            msgBox(QStringLiteral("User ID: ") + QString::number(userId) + QStringLiteral(" Not found"), QStringLiteral("X-Read Error"),
                   MsgIcon::Warning);
            return;
        }
        m_out.empty();
        if (m_l.branchLine) m_out.text(m_req.branchName);
        m_out.text(QStringLiteral("X-Read"));
        m_out.text(QStringLiteral("Date(s) From : ") + fmt::date(m_req.from));
        m_out.text(QStringLiteral("          TO : ") + fmt::date(m_req.to));
        m_out.empty();
        m_out.text(QStringLiteral("Operator: ") + slip::cut(*name, 20));
        m_out.empty();
        m_out.rule();
        m_out.text(m_req.reportType == QLatin1String("Summary") ? m_l.summaryHeader : m_l.detailedHeader);
        m_out.rule();
    }

    void transactionLine()
    {
        m_out.text(slip::leftWhole(m_previousTime.toString(m_l.timeFormat), m_l.timeWidth)
                   + slip::leftWhole(slip::signedNumber(m_lastTransNo), m_l.transWidth)
                   + slip::right(slip::longMoney(m_trans), m_l.amountWidth));
        m_trans = Money();
    }

    void tenderLine(const QString& tenderName)
    {
        if (m_detailed) m_out.rule();
        m_out.text(slip::left(slip::cut(tenderName, m_l.tenderCut) + QStringLiteral(":"), m_l.tenderWidth)
                   + slip::right(slip::money(m_tender), m_l.tenderAmountWidth));
        if (m_detailed) m_out.rule();
        m_tender = Money();
    }

    void operatorBlock()
    {
        if (!m_detailed) m_out.rule();
        m_out.text(m_l.operatorCaption + slip::right(slip::money(m_operator), m_l.operatorWidth));
        m_out.rule();
        m_operator = Money();
    }

    const XLayout m_l;
    const XReadRequest& m_req;
    const XReadHooks& m_hooks;
    ReadingOutput& m_out;
    const bool m_detailed;
    Money m_trans, m_tender, m_operator, m_grand;
    qint64 m_lastTransNo = 0;
    QTime m_previousTime;
};

// The types and tenders are few: they are read once (see XReadRows) and
// only tested here, so the rows are sent without their names; they are put
// in the walk's order after reading (see OrderedRows).
QString xReadSelect()
{
    return QStringLiteral("SELECT T.USERID, T.TENDER_TYPE, T.TRANTYPE, T.ACCOUNTID, T.LINETOTAL, T.ACC_PAYMENT, T.DISCOUNTAMOUNT, T.TRANSNO, "
                          "T.TTIME, T.TRANSLINENO FROM TRANSACTIONS T "
                          "WHERE T.TIMETRANS BETWEEN ? AND ? AND T.TRANTYPE IN (SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID IN %1) "
                          "AND T.TENDER_TYPE IN (SELECT TENDERTYPE FROM TENDERS)")
        .arg(tillCategoriesSql());
}


}  // namespace xreading

using namespace xreading;

qint64 writeXRead(ReadingForm form, const XReadRequest& request, const std::function<std::optional<XReadRow>()>& next,
                  const XReadHooks& hooks, ReadingOutput& out)
{
    XWriter w(form, request, hooks, out);
    return w.run(next);
}

// A row as read, kept small (a month holds hundreds of thousands), and its
// place in the walk's order: operator, tender, document, line.
struct XReadRows::Line {
    Money lineTotal;
    Money accPayment;
    Money discount;
    ReadingDocument document;
    int timeMs = -1;  // the time of day in milliseconds; -1: none
};

struct XReadRows::Key {
    int userId;
    int tenderType;
    qint64 transNo;
    int lineNo;
    quint32 index;
    bool operator<(const Key& o) const
    {
        return std::tie(userId, tenderType, transNo, lineNo, index) < std::tie(o.userId, o.tenderType, o.transNo, o.lineNo, o.index);
    }
};

XReadRows::XReadRows(DbConnection& db, const XReadRequest& request) : m_lookups(tillLookups(db))
{
    QVariantList binds{request.from, request.to};
    QString where;
    if (!allOperators(request.operatorText)) {
        where = QStringLiteral(" AND T.USERID = ?");
        binds << security::GetUserIdByName(request.operatorText.trimmed());
    }
    RowReader q(db, xReadSelect() + where, binds);
    while (q.next()) {
        Line& l = m_rows.add({q.int32(0), q.int32(1), q.int64(7), q.int32(9), 0});
        l.document = readingDocument(q, 2, 3);
        l.lineTotal = q.money(4);
        l.accPayment = q.money(5);
        l.discount = q.money(6);
        const QTime time = q.time(8);
        l.timeMs = time.isValid() ? time.msecsSinceStartOfDay() : -1;
    }
}

XReadRows::~XReadRows() = default;

qint64 XReadRows::count() { return m_rows.size(); }

bool XReadRows::isEmpty() { return m_rows.isEmpty(); }

std::optional<XReadRow> XReadRows::next()
{
    const auto row = m_rows.next();
    if (!row) return std::nullopt;
    const Key& k = row->key;
    const Line& l = row->line;
    XReadRow r;
    fillLeadingFields(r, k.userId, k.tenderType, l.document, m_lookups);
    r.lineTotal = l.lineTotal;
    r.accPayment = l.accPayment;
    r.discount = l.discount;
    r.transNo = k.transNo;
    if (l.timeMs >= 0) r.time = QTime::fromMSecsSinceStartOfDay(l.timeMs);
    // The day stays empty: the selection holds the days asked for only.
    return r;
}

std::optional<ReadingOperator> activeOperatorNamed(const QString& userName)
{
    const std::optional<QSqlRecord> user = security::findUser(userName);
    if (!user || security::isDeactivated(*user)) return std::nullopt;
    return ReadingOperator{user->value(QStringLiteral("USERNAME")).toString(), user->value(QStringLiteral("FULLNAME")).toString()};
}

ReadingOutcome PrintXRead(DbConnection& db, ReadingForm form, const XReadRequest& request,
                          const std::function<void(const QString&, int)>& progress)
{
    const bool narrow = form == ReadingForm::Slip32;
    const QString title = QStringLiteral("X Read");
    auto report = [&](int percent) {
        if (progress) progress(QStringLiteral("X-Read"), percent);
    };
    // The fiscal printer's own daily report comes first.
    if (form == ReadingForm::Fiscal) fiscal::PrintFiscalDailyReport(QStringLiteral("2"), QString(), QString());
    try {
        report(0);
        XReadHooks hooks;
        hooks.fullName = operatorFullNames(db);
        XReadRows rows(db, request);
        if (rows.isEmpty()) {
            report(0);
            msgBox(narrow ? QStringLiteral("No Transactions were found") : QStringLiteral("No Transactions Were Found"),
                   narrow ? QStringLiteral("X read Error") : QStringLiteral("X Read Error"), MsgIcon::Warning);
            return ReadingOutcome::NoRows;
        }
        const qint64 total = rows.count();
        hooks.progress = percentProgress(total, report);
        const ReadingOutcome outcome =
            printReading({form, QString(), QStringLiteral("X Read not printed in full: the fiscal printer reported error "),
                          QStringLiteral("X Read Error")},
                         [&](ReadingOutput& out) { writeXRead(form, request, [&rows] { return rows.next(); }, hooks, out); });
        report(0);
        if (outcome != ReadingOutcome::Printed) return outcome;
        msgBox(narrow ? QStringLiteral("X Read Extracted successfully") : QStringLiteral("X Read Extracted Successfully"), title,
               MsgIcon::Information);
        return ReadingOutcome::Printed;
    } catch (const AppError& e) {
        report(0);
        showStandardError(e);
        return ReadingOutcome::Failed;
    }
}

}  // namespace qm::tillcash
