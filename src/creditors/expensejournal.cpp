/*
 * Turns typed expense entries into checked lines, stores a set of them as one numbered journal,
 * and reads journals back by day for a listing or a printed report. parseLine makes the typed line
 * that ExpenseCapture::accept puts into the grid, and SaveExpenses runs its checks over the grid's
 * lines before handing them to store. The index of the row under edit is the state the grid's
 * methods share: edit sets it, total leaves that row out, and accept and clear end it. Listing and
 * reports take the same range of days, but only the listing checks it first.
 */
#include "creditors/expensejournal.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "platform/reportcontrol.h"
#include "platform/reporttemplate.h"

#include <QSqlRecord>

namespace qm::creditors {

namespace {

const QString kExpenseTitle = QStringLiteral("Expense Error");

// The listing's statement up to its date condition: the lines whose type and
// saving user exist, the supplier's name when the supplier does.
const char* const kExpenseListingSelect =
    "SELECT E.EFFECTIVEDATE, E.EXPENSEJOURNALID, E.EXPENSEJOURNALLINENO, S.SUPPLIERNAME, ET.EXPENSETYPENAME, "
    "E.DESCRIPTION, U.FULLNAME, E.TIMETRANS, E.AMOUNT "
    "FROM EXPENSEJOURNALS E INNER JOIN EXPENSETYPES ET ON E.EXPENSETYPEID = ET.EXPENSETYPEID "
    "INNER JOIN SYSTEMUSERS U ON E.USERID = U.USERID "
    "LEFT JOIN SUPPLIERS S ON S.SUPPLIERCODE = E.SUPPLIERCODE ";

// A number other than 0, as a hidden code or id box holds it.
std::optional<int> expenseKeyOf(const QString& text)
{
    // Zero counts as nothing chosen, because a type or supplier that could not be found is given
    // as 0 elsewhere in this class. Only 0 is turned away here; a negative number passes.
    const std::optional<int> n = supplierCodeOf(text);
    if (!n || *n == 0) return std::nullopt;
    return n;
}

// A date parameter slot: " date(yyyy,mm,dd)".
QString expenseDateSlot(const QDate& d)
{
    // Month and day are padded to two digits and the year to four, so 5 March 2024 gives "
    // date(2024,03,05)", with the leading blank.
    return QStringLiteral(" date(%1,%2,%3)")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The number written by `count` digits at a position of a text, or -1.
int expenseDigits(const QString& t, qsizetype at, int count)
{
    // Reads left to right, so "07" goes 0, then 0 * 10 + 7 = 7. The caller must have checked that
    // the text reaches at + count, since the characters are read without a length check.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = t.at(at + i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// The day and time of a date-and-time value, whatever the engine hands back
// (a date and time, or ISO text with a T or a blank between day and time);
// read field by field: a month's listing reads thousands.
void expenseMomentOf(const QVariant& v, QDate& day, QTime& time)
{
    // Both results are reset first, so a null value leaves an invalid day and an invalid time
    // rather than what the caller had in them.
    day = {};
    time = {};
    if (v.isNull()) return;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        day = d.date();
        time = d.time();
        return;
    }
    const QString t = v.toString();
    // Matches the layout 2024-03-05T14:07:09, with separators at 4, 7, 13 and 16. Position 10 is
    // not tested, which lets either a T or a blank through, and anything after the seconds is
    // ignored.
    if (t.size() >= 19 && t.at(4) == QLatin1Char('-') && t.at(7) == QLatin1Char('-') && t.at(13) == QLatin1Char(':')
        && t.at(16) == QLatin1Char(':')) {
        day = QDate(expenseDigits(t, 0, 4), expenseDigits(t, 5, 2), expenseDigits(t, 8, 2));
        time = QTime(expenseDigits(t, 11, 2), expenseDigits(t, 14, 2), expenseDigits(t, 17, 2));
        if (day.isValid() && time.isValid()) return;
    }
    // Text in another layout, or with an impossible day or time, still gets whatever day dayOf
    // finds, and midnight as its time.
    day = dayOf(v);
    time = QTime(0, 0);
}

}  // namespace

// ---- The capture grid ---------------------------------------------------

Money ExpenseCapture::total() const
{
    // Added up afresh on each call, so there is no stored total to keep in step. With rows of 100,
    // 50 and 25 and the second under edit the result is 125; with m_edit at -1 no index matches
    // and the result is 175.
    Money sum;
    for (int i = 0; i < m_lines.size(); ++i)
        if (i != m_edit) sum += m_lines.at(i).amount;
    return sum;
}

int ExpenseCapture::accept(const ExpenseLine& line)
{
    int row = m_edit;
    // An index of -1 means no edit is open, so the line goes to the end; an index outside the rows
    // is treated the same way.
    if (row < 0 || row >= m_lines.size()) {
        m_lines.append(line);
        row = int(m_lines.size()) - 1;
    } else {
        m_lines[row] = line;
    }
    m_edit = -1;
    return row;
}

const ExpenseLine& ExpenseCapture::edit(int row)
{
    // Checked before m_edit changes, so a bad row number throws and leaves the current edit as it
    // was. The returned reference points into m_lines and must not be kept across a later accept
    // or clear.
    if (row < 0 || row >= m_lines.size()) throw AppError(9, QStringLiteral("Subscript out of range"));
    m_edit = row;
    return m_lines.at(row);
}

void ExpenseCapture::clear()
{
    m_lines.clear();
    m_edit = -1;
}

// ---- Look-ups -------------------------------------------------------------

QStringList ExpenseJournal::LoadExpenseTypes(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT EXPENSETYPENAME FROM EXPENSETYPES ORDER BY EXPENSETYPENAME"));
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

int ExpenseJournal::ResolveExpenseType(DbConnection& db, const QString& typeName)
{
    // When several types match, the lowest id wins. The 0 returned for no match is the value
    // expenseKeyOf rejects, so such an entry is refused by parseLine.
    const QVariant id = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT EXPENSETYPEID FROM EXPENSETYPES WHERE ") + db.dialect().textEquals(QStringLiteral("EXPENSETYPENAME"))
                               + QStringLiteral(" ORDER BY EXPENSETYPEID"),
                           1),
        {typeName});
    return id.isValid() ? id.toInt() : 0;
}

QString ExpenseJournal::GetSupplierName(DbConnection& db, int supplierCode)
{
    // An unknown code and a supplier whose name is null both end as an empty text, so the result
    // cannot tell the two apart.
    if (supplierCode == 0) return {};
    const QVariant name = db.scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {supplierCode});
    return name.isValid() ? name.toString() : QString();
}

// ---- Capture ----------------------------------------------------------------

std::variant<ExpenseLine, Refusal> ExpenseJournal::parseLine(const ExpenseEntry& entry)
{
    // The hidden code decides whether a supplier was chosen; the name shown beside it is copied
    // into the line without being compared with it. The type is handled the same way.
    const std::optional<int> supplier = expenseKeyOf(entry.supplierCode);
    if (!supplier)
        return Refusal{QStringLiteral("Select the supplier of the service"), QStringLiteral("Supplier Error"), MsgIcon::Warning, FormField::None};
    const std::optional<int> type = expenseKeyOf(entry.typeId);
    if (!type) return Refusal{QStringLiteral("Select the expense type"), kExpenseTitle, MsgIcon::Warning, FormField::None};
    if (entry.description.trimmed().isEmpty())
        return Refusal{QStringLiteral("Specify the reason for payment"), kExpenseTitle, MsgIcon::Warning, FormField::Description};
    // Tested before the amount is read, so a figure that is too large gets the message about the
    // limit instead of the one for a missing amount.
    if (typedBeyondLimit(Figure::Amount, entry.amount))
        return Refusal{beyondLimitText(QStringLiteral("Amount"), Figure::Amount), kExpenseTitle, MsgIcon::Warning, FormField::Amount};
    const std::optional<Money> amount = amountOf(entry.amount);
    if (!amount) return Refusal{QStringLiteral("capture amount paid"), kExpenseTitle, MsgIcon::Warning, FormField::Amount};
    ExpenseLine line;
    line.effectiveDate = entry.date;
    line.supplierName = entry.supplierName;
    line.supplierCode = *supplier;
    line.typeName = entry.typeName;
    line.typeId = *type;
    line.description = entry.description;
    // Rounded here, before the line reaches the grid, so the total shown is the sum of the amounts
    // that will be stored. 12.345 becomes 12.35 and -12.345 becomes -12.35.
    line.amount = amount->rounded(2, Rounding::HalfAwayFromZero);
    return line;
}

// ---- Save -------------------------------------------------------------------

ExpenseSaved ExpenseJournal::store(DbConnection& db, const QList<ExpenseLine>& lines, int userId, int authorisedBy)
{
    // The counter, the line numbering and the result all live inside the lambda, so each run of it
    // starts from nothing and carries no half-finished state over.
    return writeDocument(db, [&] {
        Transaction tx(db);
        ExpenseSaved saved;
        // Taken after the transaction opens, so a rollback undoes the counter together with the
        // rows.
        saved.journalId = Counters::take(db, QStringLiteral("NEXTEXPENSEJOURNALID"));
        // Ten columns but nine placeholders: TIMETRANS is filled by the server's clock expression
        // in the statement itself. The values bound below must keep the order of the column list.
        const QString insert = QStringLiteral(
                                   "INSERT INTO EXPENSEJOURNALS (EXPENSEJOURNALID, EXPENSEJOURNALLINENO, SUPPLIERCODE, EXPENSETYPEID, "
                                   "DESCRIPTION, AMOUNT, EFFECTIVEDATE, USERID, AUTHORIZEDBY, TIMETRANS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ")
                               + db.dialect().serverNow() + QLatin1Char(')');
        int lineNo = 0;
        for (const ExpenseLine& line : lines) {
            // Counting up before use gives three lines the numbers 1, 2 and 3 and leaves lineNo at
            // 3, which is then the count reported. The number is half of the table's primary key,
            // so it may not repeat within a journal.
            QSqlQuery& q = db.execPrepared(insert, {saved.journalId, ++lineNo, line.supplierCode, line.typeId, line.description,
                                                    line.amount.toVariant(), line.effectiveDate, userId, authorisedBy});
            // Ends the use of this statement before the next line runs the same one again.
            q.finish();
        }
        saved.lines = lineNo;
        tx.commit();
        return saved;
    });
}

std::optional<ExpenseSaved> ExpenseJournal::SaveExpenses(DbConnection& db, const QList<ExpenseLine>& lines, int userId)
{
    // Comes before the other checks, so a refused authorisation ends the save without a further
    // box from here.
    const std::optional<Authorisation> a = authorise(Gate::CheckAuthorisation);
    if (!a) return std::nullopt;
    // The authoriser of this save: who answered its dialog, nobody when none
    // was shown.
    const int authorisedBy = a->asked ? a->by : 0;
    if (!db.exists(QStringLiteral("SELECT 1 FROM CONTROLS"))) {
        msgBox(QStringLiteral("Invalid Journal ID. Call Helpdesk for assistance"), kExpenseTitle, MsgIcon::Warning);
        return std::nullopt;
    }
    // store does not check for this itself: an empty list would take a number and commit a journal
    // without rows.
    if (lines.isEmpty()) {
        msgBox(QStringLiteral("There is nothing to save"), kExpenseTitle, MsgIcon::Warning);
        return std::nullopt;
    }
    const ExpenseSaved saved = store(db, lines, userId, authorisedBy);
    msgBox(QStringLiteral("Expenses saved successfully"), kExpenseTitle, MsgIcon::Information);
    return saved;
}

bool ExpenseJournal::ConfirmClose(const ExpenseCapture& capture, bool yesByDefault)
{
    if (capture.isEmpty()) return true;
    return askYesNo(QStringLiteral("There are expenses that you have not yet saved\nAre you sure you want to exit"), QStringLiteral("Expenses"),
                    MsgIcon::Question, !yesByDefault);
}

// ---- Listing and reports ----------------------------------------------------

ExpenseListing ExpenseJournal::LoadExpenses(DbConnection& db, const ExpenseRange& range)
{
    ExpenseListing out;
    // An invalid or reversed range gives an empty listing with a zero total and runs no query.
    // Equal ends are accepted and mean one day.
    if (!range.from.isValid() || !range.to.isValid() || range.from > range.to) return out;
    // Whole days: from the first day's start to before the day after the last.
    Rows r = db.rows(listingSql(range.byCapturingDate), {range.from, range.to.addDays(1)});
    while (r.next()) {
        ExpenseListed l;
        // The positions follow the column order of kExpenseListingSelect, so a change to one needs
        // the same change in the other.
        l.effectiveDate = dayOf(r.value(0));
        l.journalId = r.value(1).toLongLong();
        l.lineNo = r.value(2).toInt();
        l.supplierName = r.value(3).toString();
        l.typeName = r.value(4).toString();
        l.description = r.value(5).toString();
        l.operatorName = r.value(6).toString();
        expenseMomentOf(r.value(7), l.capturedDay, l.capturedTime);
        l.amount = Money::fromVariant(r.value(8));
        // Added before the append, because the line is moved into the list and must not be read
        // afterwards.
        out.total += l.amount;
        out.lines.append(std::move(l));
    }
    return out;
}

QString ExpenseJournal::listingSql(bool byCapturingDate)
{
    // A column name cannot be bound, so one of two fixed names goes into the text. For 1 to 31
    // March the bounds are 1 March and 1 April, the latter excluded, which keeps a capture made
    // late on the 31st.
    const QString column = byCapturingDate ? QStringLiteral("E.TIMETRANS") : QStringLiteral("E.EFFECTIVEDATE");
    return QString::fromLatin1(kExpenseListingSelect) + QStringLiteral("WHERE ") + column + QStringLiteral(" >= ? AND ") + column
           + QStringLiteral(" < ? ORDER BY E.EXPENSEJOURNALID, E.EXPENSEJOURNALLINENO");
}

QString ExpenseJournal::reportFile(const ExpenseRange& range)
{
    return ReportTemplate::locate(range.byCapturingDate ? QStringLiteral("KvorReps/ExpensesByCapturingDate.rpt")
                                                        : QStringLiteral("KvorReps/ExpensesByEffectiveDate.rpt"));
}

QStringList ExpenseJournal::reportParameters(const ExpenseRange& range, const QString& branchName)
{
    // The list position is the parameter index PreviewExpenses sets: 0 for the first day, 1 for
    // the last, 2 for the branch. The last day is passed as it is, not moved on by one as in
    // LoadExpenses.
    return {QStringLiteral("From;") + expenseDateSlot(range.from) + QStringLiteral(";true"),
            QStringLiteral("TO;") + expenseDateSlot(range.to) + QStringLiteral(";true"),
            QStringLiteral("BRANCHNAME;") + branchName + QStringLiteral(";true")};
}

void ExpenseJournal::PreviewExpenses(DbConnection& db, const ExpenseRange& range, const QString& branchName)
{
    ReportControl report(db);
    // Settings are cleared first and run comes last, since it works from what was set in between.
    report.reset();
    report.setDiscardSavedData(true);
    report.setPreviewWindow(ReportControl::maximised());
    report.setReportFileName(reportFile(range));
    const QStringList paramSlots = reportParameters(range, branchName);
    for (int i = 0; i < paramSlots.size(); ++i) report.setParameterField(i, paramSlots.at(i));
    report.setDestination(ReportControl::Destination::Preview);
    report.run();
}

void rekeyExpenseSupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier)
{
    // The new code is bound first because SET stands before WHERE, the reverse of the argument
    // order. No transaction is opened here, so the caller decides what the change commits with.
    db.execute(QStringLiteral("UPDATE EXPENSEJOURNALS SET SUPPLIERCODE = ? WHERE SUPPLIERCODE = ?"), {toSupplier, fromSupplier});
}

}  // namespace qm::creditors
