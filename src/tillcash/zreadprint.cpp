/*
 * Prints a Z-Read, the takings of a range of documents by operator and tender, and supplies the
 * texts and parameters of two report templates on the same subject. PrintZRead fills the hooks
 * (names, till floats, pick-up setting, progress), loads the records into ZReadRows and passes its
 * next() through writeZRead to ZWriter, which writes to the ReadingOutput it gets from
 * printReading. ZWriter keeps no list: it closes a tender or an operator when the following row
 * differs, so rows must arrive in the order ZReadRows::Key sets. Operator and grand totals add up
 * amounts that have gone through countedValue, while a tender's own line does not.
 */
#include "tillcash/zreadprint.h"


#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/rowreader.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "ledger/postingengine.h"
#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"
#include "tillcash/tilltakings.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <tuple>
#include <utility>

namespace qm::tillcash {

using namespace qm::documents;

namespace zreadprint {

// The widths and captions of one form of the printout.
struct ZLayout {
    int width = 40;            // rules of the slips
    bool ruleFirst = false;    // the heading opens with a rule, not an empty line
    int supervisorCut = 28;
    int operatorCut = 28;
    QString columns;
    QString floatCaption;
    int floatWidth = 28;
    int tenderCut = 15;
    // At least one more than tenderCut, so the colon after a name cut to full length still fits
    // the column.
    int tenderWidth = 17;
    int tenderAmountWidth = 23;
    QString operatorCaption;
    int operatorWidth = 25;
    QString grandCaption;
    int grandWidth = 27;
};

// The layout is filled by position, so a new field has to go into all three lists at the same
// place. Each caption and its amount width add up to the form's width, which keeps the amounts
// flush right; a changed caption needs its width changed too.
ZLayout zLayoutOf(ReadingForm form)
{
    switch (form) {
    case ReadingForm::Slip40:
        return {40, false, 28, 28, QStringLiteral("Tender") + slip::blanks(28) + QStringLiteral("Amount"), QStringLiteral("Till Float: "), 28, 15,
                17, 23, QStringLiteral("Operator Total:"), 25, QStringLiteral("Grand Total: "), 27};
    case ReadingForm::Slip32:
        return {32, false, 20, 22, QStringLiteral("Tender") + slip::blanks(20) + QStringLiteral("Amount"), QStringLiteral("Till Float :"), 20, 12,
                13, 19, QStringLiteral("Operator Total"), 18, QStringLiteral("Grand Total:"), 20};
    case ReadingForm::Fiscal:
        break;
    }
    // The fiscal form leaves the switch and ends here, so the function returns a layout on every
    // path. Its lines are 34 wide, for example 14 + 20 for a tender.
    return {34, true, 28, 24, QStringLiteral("Tender") + slip::blanks(22) + QStringLiteral("Amount"), QStringLiteral("Till Float: "), 22, 13, 14,
            20, QStringLiteral("Operator Total:"), 19, QStringLiteral("Grand Total: "), 21};
}

class ZWriter {
public:
    // Choice, heading, hooks and output are kept as references and must outlive the call of run;
    // only the form and its layout are held by value.
    ZWriter(ReadingForm form, const ZReadChoice& choice, const ZReadHeading& heading, const ZReadHooks& hooks, ReadingOutput& out)
        : m_form(form), m_l(zLayoutOf(form)), m_choice(choice), m_heading(heading), m_hooks(hooks), m_out(out)
    {
    }

    // Reads one row ahead: the row after the current one tells whether a tender or an operator
    // ends here. Rows must therefore come grouped by operator and, within that, by tender; a
    // tender that came back later would get a second line. Returns the number of rows read.
    qint64 run(const std::function<std::optional<ZReadRow>()>& next)
    {
        std::optional<ZReadRow> row = next();
        int previousOperator = 0;
        qint64 rowsRead = 0;
        while (row) {
            // A copy, because `row` is overwritten by the next read while the closing steps below
            // still need the finished row.
            const ZReadRow cur = *row;
            if (cur.userId != previousOperator) heading(cur.userId);
            count(cur);
            previousOperator = cur.userId;
            row = next();
            ++rowsRead;
            // The last row has no successor to differ from, so both its tender and its operator
            // are closed here.
            if (!row) {
                closeGroup(cur);
                operatorBlock();
            } else if (row->tenderType != cur.tenderType || row->userId != cur.userId) {
                closeGroup(cur);
                // The tender closes before the operator block, since closing a cash tender can
                // still add the till float to the operator's total.
                if (row->userId != cur.userId) operatorBlock();
            }
            if (m_hooks.progress) m_hooks.progress(rowsRead);
        }
        // Without rows nothing has been written, and neither a cut nor a drawer kick follows.
        if (rowsRead == 0) return 0;
        if (!m_grand.isZero()) {
            m_out.empty();
            m_out.text(m_l.grandCaption + slip::right(slip::money(m_grand), m_l.grandWidth));
            m_out.rule();
        }
        if (!m_grand.isZero()) m_out.feedAndCut();
        // Outside the test of the grand total: the 32-column form kicks the drawer after any
        // printout that had rows.
        if (m_form == ReadingForm::Slip32) m_out.kickDrawer();
        return rowsRead;
    }

private:
    void heading(int userId)
    {
        // Without a name lookup, or when the user is not found, a box names the id and the heading
        // is left out. The operator's rows are still counted and his totals still print.
        const std::optional<QString> name = m_hooks.fullName ? m_hooks.fullName(userId) : std::nullopt;
        if (!name) {
            msgBox(QStringLiteral("User ID: ") + QString::number(userId) + QStringLiteral(" Not found"), QStringLiteral("Z-Read Error"),
                   MsgIcon::Warning);
            return;
        }
        // One reading of the clock for both lines, so date and time cannot fall on either side of
        // midnight. It is the time of printing, not that of the reading.
        const QDateTime now = Clock::now();
        // Heading mode is switched on only after the early return above, so it is always switched
        // off again below.
        m_out.setHeading(true);
        if (m_l.ruleFirst) m_out.rule();
        else m_out.empty();
        m_out.text(m_heading.branchName);
        m_out.text(m_heading.branchStreet);
        m_out.text(m_heading.branchArea);
        m_out.text(QStringLiteral("Z-Read"));
        m_out.text(QStringLiteral("Trans From: ") + QString::number(m_choice.transFrom));
        m_out.text(QStringLiteral("        TO: ") + QString::number(m_choice.transTo));
        m_out.text(QStringLiteral("Supervisor: ") + slip::cut(m_heading.supervisor, m_l.supervisorCut));
        m_out.text(QStringLiteral("Date: ") + slip::slipDate(now.date()));
        m_out.text(QStringLiteral("Time: ") + slip::slipTime(now.time()));
        m_out.empty();
        m_out.text(QStringLiteral("Operator: ") + slip::cut(*name, m_l.operatorCut));
        m_out.empty();
        m_out.rule();
        m_out.text(m_l.columns);
        m_out.rule();
        m_out.setHeading(false);
    }

    // Adds one row to the three running totals, or takes it off, as takingsEffect decides. The
    // tender total takes the plain net amount, the other two its counted value, since tenders with
    // different rates cannot be added as they are. Example: 100.00 tendered with 35.00 change at
    // rate 2 adds 65.00 to the tender and 32.50 to operator and grand total; with
    // addActualCashValues on, all three get 65.00.
    void count(const ZReadRow& r)
    {
        const Money net = r.amountTendered - r.changeAmount;
        switch (takingsEffect(TakingsRow{r.category, r.tranType, r.accountId}, m_hooks.pickupsReported)) {
        case TakingsEffect::Add: {
            // Rounded row by row, so an operator's total can differ by cents from his tender total
            // divided by the rate: two rows of 1.00 at rate 3 add 0.33 + 0.33 = 0.66, while 2.00 /
            // 3 would give 0.67.
            const Money counted = countedValue(net, r.rate, m_choice.addActualCashValues);
            m_tender += net;
            m_operator += counted;
            m_grand += counted;
            break;
        }
        case TakingsEffect::Subtract: {
            const Money counted = countedValue(net, r.rate, m_choice.addActualCashValues);
            m_tender -= net;
            m_operator -= counted;
            m_grand -= counted;
            break;
        }
        case TakingsEffect::None: break;
        }
    }

    // The group ends with `last`, its last row.
    void closeGroup(const ZReadRow& last)
    {
        // The float hangs on the cash group: an operator without a cash row in the range gets no
        // float line and no float in his total. The name is compared without regard to case.
        if (last.tenderName.toUpper() == QLatin1String("CASH") && m_hooks.tillFloat) {
            if (const std::optional<Money> amount = m_hooks.tillFloat(last.userId); amount && *amount > Money()) {
                m_out.text(m_l.floatCaption + slip::right(slip::money(*amount), m_l.floatWidth));
                const Money counted = countedValue(*amount, last.rate, m_choice.addActualCashValues);
                // The float goes into operator and grand total but not into the tender line. With
                // a float of 500.00 and cash takings of 1200.00 at rate 1, the slip shows 500.00,
                // then 1200.00, and an operator total of 1700.00.
                m_operator += counted;
                m_grand += counted;
            }
        }
        m_out.text(slip::left(slip::cut(last.tenderName, m_l.tenderCut) + QStringLiteral(":"), m_l.tenderWidth)
                   + slip::right(slip::money(m_tender), m_l.tenderAmountWidth));
        // Cleared for the next group; the operator's total runs on until operatorBlock.
        m_tender = Money();
    }

    // Prints and clears the operator's total. It must follow closeGroup for his last tender, or
    // that tender's float would fall into the next operator's total.
    void operatorBlock()
    {
        m_out.rule();
        m_out.text(m_l.operatorCaption + slip::right(slip::money(m_operator), m_l.operatorWidth));
        m_out.rule();
        m_operator = Money();
    }

    const ReadingForm m_form;
    const ZLayout m_l;
    const ZReadChoice& m_choice;
    const ZReadHeading& m_heading;
    const ZReadHooks& m_hooks;
    ReadingOutput& m_out;
    // The tender total is in the tender's own amounts and lasts one group, the operator's is in
    // counted value and lasts one operator, and the grand total is never cleared during a run.
    Money m_tender, m_operator, m_grand;
};

}  // namespace zreadprint
using namespace zreadprint;

// Lists the saved readings dated from `from` to `to`, both ends included, the highest closing
// document first. SYSTEMUSERS is joined twice, for the saver and the authoriser; the outer joins
// keep a reading whose user no longer exists, with an empty name.
QList<ZReadListEntry> zReadList(DbConnection& db, const QDate& from, const QDate& to)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT Z.ZREADID, Z.TRANSFROM, Z.TRANSTO, U.FULLNAME, A.FULLNAME, Z.TRANSDATE "
                                         "FROM ZREADHISTORY Z LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = Z.USERID "
                                         "LEFT OUTER JOIN SYSTEMUSERS A ON A.USERID = Z.AUTHORIZEDBY "
                                         "WHERE Z.TRANSDATE BETWEEN ? AND ? ORDER BY Z.TRANSTO DESC, Z.ZREADID DESC"),
                          {from, to});
    QList<ZReadListEntry> list;
    while (q.next())
        list << ZReadListEntry{q.value(0).toInt(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString(),
                               q.value(4).toString(), q.value(5).toDate()};
    return list;
}

Money countedValue(Money amount, Rate rate, bool addActualCashValues)
{
    // amount / rate to whole cents, halves to the even cent, in one rounding.
    return addActualCashValues ? amount : ledger::baseAtRate(amount, rate);
}

// Writes the whole printout from any source of rows that keeps the order of ZReadRows, and returns
// how many rows it read; 0 means nothing was written.
qint64 writeZRead(ReadingForm form, const ZReadChoice& choice, const ZReadHeading& heading,
                  const std::function<std::optional<ZReadRow>()>& next, const ZReadHooks& hooks, ReadingOutput& out)
{
    ZWriter w(form, choice, heading, hooks, out);
    return w.run(next);
}

// A record as read, and its place in the printout's order: operator, tender
// name (as the engine orders the names: its rank among them), document.
struct ZReadRows::Line {
    Money amountTendered;
    Money changeAmount;
    Rate rate = Rate(1);
    // Kept beside the key because the key holds only the rank of the name, which tenders with
    // equal names share.
    int tenderType = 0;
    int tranType = 0;
    std::optional<int> accountId;  // nothing: empty, which is not 0
};

// Compared field by field from the left: operator 3, rank 2, document 900 comes before operator 4,
// rank 1, document 10. ZWriter's grouping rests on operator and tender coming before the document
// number.
struct ZReadRows::Key {
    int userId;
    int tenderRank;
    qint64 transNo;
    quint32 index;
    bool operator<(const Key& o) const
    {
        return std::tie(userId, tenderRank, transNo, index) < std::tie(o.userId, o.tenderRank, o.transNo, o.index);
    }
};

// Reads all the records of the range at once. The tender ranks must be loaded first, as each
// record's key needs the rank of its tender.
ZReadRows::ZReadRows(DbConnection& db, const ZReadChoice& choice) : m_lookups(tillLookups(db))
{
    // The tenders in the order of their names, equal names (as the engine
    // compares them) alike.
    QHash<int, int> rankOf;
    // The database ranks the names, so its own collation decides the order and what counts as
    // equal. DENSE_RANK gives equal names one number: Card, Cash, Cash, Cheque become 1, 2, 2, 3.
    QSqlQuery ranks = db.exec(QStringLiteral("SELECT TENDERTYPE, DENSE_RANK() OVER (ORDER BY TENDERNAME) FROM TENDERS"));
    while (ranks.next()) rankOf.insert(ranks.value(0).toInt(), ranks.value(1).toInt());
    // Releases the finished result before the next query runs on the same connection.
    ranks.finish();
    // Takes both end documents in. The condition on TENDERS drops records whose tender does not
    // exist, which would have no rank and no name. Columns are read by position below, so the
    // SELECT list and the indexes must change together.
    RowReader q(db, QStringLiteral("SELECT USERID, TENDER_TYPEID, TRANTYPE, ACCOUNTID, AMOUNTTENDERED, CHANGEAMOUNT, TENDEREXCHANGE, TRANSNO "
                                         "FROM VIEW_ZREADVALUES WHERE TRANSNO >= ? AND TRANSNO <= ? "
                                         "AND CATEGORYID IN %1 AND TENDER_TYPEID IN (SELECT TENDERTYPE FROM TENDERS)")
                              .arg(tillCategoriesSql()),
                {choice.transFrom, choice.transTo});
    while (q.next()) {
        const int tenderType = q.int32(1);
        Line& l = m_rows.add({q.int32(0), rankOf.value(tenderType), q.int64(7), 0});
        l.tenderType = tenderType;
        l.tranType = q.int32(2);
        // An empty account stays "nothing" instead of becoming 0, because takingsEffect is given
        // the account and can tell the two apart.
        if (!q.isNull(3)) l.accountId = q.int32(3);
        l.amountTendered = q.money(4);
        l.changeAmount = q.money(5);
        // A record without a rate counts at 1, so its counted value equals its net amount.
        l.rate = q.isNull(6) ? Rate(1) : q.decimal<10>(6);
    }
}

// Line and Key are defined only in this file, so the destructor is generated here, where both are
// complete types.
ZReadRows::~ZReadRows() = default;

qint64 ZReadRows::count() { return m_rows.size(); }

bool ZReadRows::isEmpty() { return m_rows.isEmpty(); }

// Hands out the next record in key order and nothing once they are used up. Operator and document
// come from the key; tender name and category are looked up here instead of being stored with
// every record.
std::optional<ZReadRow> ZReadRows::next()
{
    const auto row = m_rows.next();
    if (!row) return std::nullopt;
    const Line& l = row->line;
    ZReadRow r;
    r.userId = row->key.userId;
    r.tenderType = l.tenderType;
    r.tenderName = m_lookups.tenderNames.value(l.tenderType);
    r.tranType = l.tranType;
    r.category = m_lookups.categories.value(l.tranType);
    r.accountId = l.accountId;
    r.amountTendered = l.amountTendered;
    r.changeAmount = l.changeAmount;
    r.rate = l.rate;
    r.transNo = row->key.transNo;
    return r;
}

QString zReadFilePath(ReadingForm form)
{
    return Workstation::path(form == ReadingForm::Slip32 ? QStringLiteral("Zread32.txt") : QStringLiteral("Zread.txt"));
}

// False when SETUP has no row. PrintZRead does not call this itself: it goes by the flag in the
// choice it is given.
bool addActualZReadCashValues(DbConnection& db)
{
    const auto row = db.firstRow(QStringLiteral("SELECT ADDACTUALZREADCASHVALUES FROM SETUP"));
    return row && yesNo(row->value(0));
}

// Checks the choice, gathers names, floats and rows, then prints. An AppError raised inside the
// try block is shown in the standard box and becomes Failed, so the caller only has to look at the
// outcome.
ReadingOutcome PrintZRead(DbConnection& db, ReadingForm form, const ZReadChoice& choice,
                          const std::function<void(const QString&, int)>& progress)
{
    auto report = [&](int percent) {
        if (progress) progress(QStringLiteral("Z-Read"), percent);
    };
    // The fiscal printer's own Z report comes first, whatever is chosen.
    if (form == ReadingForm::Fiscal) fiscal::PrintFiscalDailyReport(QStringLiteral("0"), QString(), QString());
    // A first document of 0 means no reading was picked; the text of the box depends on the form.
    if (choice.transFrom == 0) {
        const QString text = form == ReadingForm::Slip40   ? QStringLiteral("Select The Z-Read To Print")
                             : form == ReadingForm::Slip32 ? QStringLiteral("Select the Z-Read to print")
                                                           : QStringLiteral("Select Z-Read to print");
        msgBox(text, QStringLiteral("Z-Read Print Error"), MsgIcon::Warning);
        return ReadingOutcome::NothingChosen;
    }
    try {
        const Session& here = session();
        ZReadHooks hooks;
        hooks.pickupsReported = IsCashPickupReported();
        hooks.fullName = operatorFullNames(db);
        QHash<int, Money> floats;
        RowReader fq(db, QStringLiteral("SELECT TILLOPERATOR, AMOUNT FROM TILLFLOAT WHERE AMOUNT > 0"));
        while (fq.next()) floats.insert(fq.int32(0), fq.money(1));
        // The map is captured by copy, so the hook does not depend on the local variable. An
        // operator without a positive float gets nothing, and closeGroup then prints no float
        // line.
        hooks.tillFloat = [floats](int userId) -> std::optional<Money> {
            const auto it = floats.constFind(userId);
            if (it == floats.constEnd()) return std::nullopt;
            return *it;
        };
        ZReadRows rows(db, choice);
        if (rows.isEmpty()) {
            // The 32-column form returns NoRows without a box, so there the outcome is the only
            // sign.
            if (form != ReadingForm::Slip32)
                msgBox(QStringLiteral("No Transactions were found"), QStringLiteral("Z-Read Printing Error"), MsgIcon::Warning);
            return ReadingOutcome::NoRows;
        }
        report(0);
        // Taken before the first row is handed out, so progress can be given as a share of the
        // whole.
        const qint64 total = rows.count();
        // The supervisor line names the user logged in at the time of printing, not the one stored
        // with the saved reading.
        const ZReadHeading heading{here.branch.name, here.branch.street, here.branch.area, here.user.fullName};
        hooks.progress = percentProgress(total, report);
        // The fiscal form gets an empty path, the slips their text file. The lambda refers to
        // rows, heading and hooks, which live to the end of this block.
        const ReadingOutcome outcome = printReading(
            {form, form == ReadingForm::Fiscal ? QString() : zReadFilePath(form),
             QStringLiteral("Z-Read not printed in full: the fiscal printer reported error "), QStringLiteral("Z-Read Printing Error")},
            [&](ReadingOutput& out) { writeZRead(form, choice, heading, [&rows] { return rows.next(); }, hooks, out); });
        // Sets the progress back to 0 whatever the outcome; the catch block does the same after an
        // error.
        report(0);
        if (outcome == ReadingOutcome::Printed && form == ReadingForm::Fiscal)
            msgBox(QStringLiteral("Z-Read printed Successfully"), QStringLiteral("Z-Read Printing"), MsgIcon::Information);
        return outcome;
    } catch (const AppError& e) {
        report(0);
        showStandardError(e);
        return ReadingOutcome::Failed;
    }
}

QString zReadValidationTemplatePath() { return Workstation::path(QStringLiteral("KvorReps/ZreadValidation.rpt")); }
QString zReadTemplatePath() { return Workstation::path(QStringLiteral("KvorReps/Zread.rpt")); }

// The variance is counted minus system: 980.00 counted against 1000.00 gives -20.00, so a shortage
// is negative. The placeholders in the body must match the query's column names, and the
// parameters the keys of zReadValidationParameters.
QString zReadValidationTemplateText()
{
    return QStringLiteral(
        "#title: Z-Read Validation\n"
        "#param: ZREADID integer\n"
        "#param: BranchName text\n"
        "#query:\n"
        "SELECT D.OPERATORID, U.FULLNAME, N.TENDERNAME, D.SYSTEMTOTAL, D.ACTUALTOTAL, D.ACTUALTOTAL - D.SYSTEMTOTAL AS VARIANCE "
        "FROM DAYENDTOTALS D LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = D.OPERATORID "
        "LEFT OUTER JOIN TENDERS N ON N.TENDERTYPE = D.TENDERTYPEID WHERE D.ZREADID = :ZREADID "
        "ORDER BY D.OPERATORID, N.TENDERNAME\n"
        "#body:\n"
        "<h2 align=\"center\">{{BranchName}}</h2><h3 align=\"center\">Z-Read Validation {{ZREADID}}</h3>\n"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n"
        "<tr><th align=\"left\">Operator</th><th align=\"left\">Tender</th><th align=\"right\">System</th>"
        "<th align=\"right\">Actual</th><th align=\"right\">Variance</th></tr>\n"
        "{{#ROWS}}<tr><td>{{FULLNAME}}</td><td>{{TENDERNAME}}</td><td align=\"right\">{{SYSTEMTOTAL|money}}</td>"
        "<td align=\"right\">{{ACTUALTOTAL|money}}</td><td align=\"right\">{{VARIANCE|money}}</td></tr>\n"
        "{{/ROWS}}</table>\n");
}

QString zReadTemplateText()
{
    return QStringLiteral(
        "#title: Z-Read\n"
        "#param: TransFrom integer\n"
        "#param: TransTo integer\n"
        "#param: BranchName text\n"
        "#param: UserID integer\n"
        "#param: ReportCashPikUps text\n"
        "#query:\n"
        "SELECT V.USERID, U.FULLNAME, V.TENDERNAME, "
        "SUM(CASE WHEN V.CATEGORYID IN (2, 5) THEN V.CHANGEAMOUNT - V.AMOUNTTENDERED ELSE V.AMOUNTTENDERED - V.CHANGEAMOUNT END) "
        "AS NETAMOUNT FROM VIEW_ZREADVALUES V LEFT OUTER JOIN SYSTEMUSERS U ON U.USERID = V.USERID "
        "WHERE V.TRANSNO >= :TransFrom AND V.TRANSNO <= :TransTo "
        "AND ((V.CATEGORYID = 1 AND V.ACCOUNTID = 0 AND V.TRANTYPE <> 14) OR V.CATEGORYID = 6 "
        "OR (V.CATEGORYID = 2 AND V.TRANTYPE = 14 AND V.ACCOUNTID = 0) "
        "OR (V.CATEGORYID = 5 AND :ReportCashPikUps = 'False')) "
        "GROUP BY V.USERID, U.FULLNAME, V.TENDERNAME ORDER BY V.USERID, V.TENDERNAME\n"
        "#body:\n"
        "<h2 align=\"center\">{{BranchName}}</h2><h3 align=\"center\">Z-Read {{TransFrom}} - {{TransTo}}</h3>\n"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n"
        "<tr><th align=\"left\">Operator</th><th align=\"left\">Tender</th><th align=\"right\">Amount</th></tr>\n"
        "{{#ROWS}}<tr><td>{{FULLNAME}}</td><td>{{TENDERNAME}}</td><td align=\"right\">{{NETAMOUNT|money}}</td></tr>\n"
        "{{/ROWS}}</table>\n");
}

QMap<QString, QVariant> zReadValidationParameters(int zreadId, const QString& branchName)
{
    return {{QStringLiteral("ZREADID"), zreadId}, {QStringLiteral("BranchName"), branchName}};
}

// The pick-up setting goes in as the words True or False because the template's query compares it
// with the text 'False'; a boolean or another spelling would not match. The keys must be spelled
// exactly as in the template.
QMap<QString, QVariant> zReadParameters(const ZReadChoice& choice, const QString& branchName, bool pickupsReported)
{
    return {{QStringLiteral("TransFrom"), choice.transFrom},
            {QStringLiteral("TransTo"), choice.transTo},
            {QStringLiteral("BranchName"), branchName},
            {QStringLiteral("UserID"), 0},
            {QStringLiteral("ReportCashPikUps"), pickupsReported ? QStringLiteral("True") : QStringLiteral("False")}};
}

}  // namespace qm::tillcash
