#pragma once
// Business expenses: lines captured one by one (supplier, expense type,
// reason, amount, effective date), kept typed beside the capture grid, saved
// together as one numbered expense journal, and listed back by the date they
// take effect or the date they were captured, with the two expense reports.
// An expense posts nothing else: no ledger journal, no creditor balance, no
// transaction row.

#include "creditors/creditorforms.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace qm::creditors {

// The entry row as the operator left it: the texts of its boxes, the hidden
// supplier code and type id included.
struct ExpenseEntry {
    QDate date;
    QString supplierName;
    QString supplierCode;  // TxtSupCode
    QString typeName;      // cboExpense's text
    QString typeId;        // txtExpenseId
    QString description;
    QString amount;
};

// One accepted line, as the capture grid shows it and the save stores it.
struct ExpenseLine {
    QDate effectiveDate;
    QString supplierName;  // as the entry showed it
    int supplierCode = 0;
    QString typeName;
    int typeId = 0;
    QString description;   // as typed, not trimmed
    Money amount;          // to two decimals, as the grid shows it
};

// The capture grid's rows, typed, with the row under edit and the running
// total. The total is always the sum of the rows not under edit.
class ExpenseCapture {
public:
    const QList<ExpenseLine>& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }
    // The row under edit; -1 for none.
    int rowUnderEdit() const { return m_edit; }
    Money total() const;
    // Writes the line over the row under edit, or appends it when none is;
    // the edit ends. The row written.
    int accept(const ExpenseLine& line);
    // The row becomes the row under edit (its amount leaves the total until
    // it is accepted again; a row that was under edit before counts again).
    // The row's line, for the entry boxes.
    const ExpenseLine& edit(int row);
    // No rows, no edit.
    void clear();

private:
    QList<ExpenseLine> m_lines;
    int m_edit = -1;
};

// An expense type of the type list.
struct ExpenseType {
    int id = 0;
    QString name;
};

// A range of days, by effective or by capturing date; both ends whole days.
struct ExpenseRange {
    QDate from;
    QDate to;
    bool byCapturingDate = false;
};

// One listed line.
struct ExpenseListed {
    QDate effectiveDate;
    qint64 journalId = 0;
    int lineNo = 0;
    QString supplierName;  // empty when the supplier is gone
    QString typeName;
    QString description;
    QString operatorName;
    QDate capturedDay;  // TIMETRANS: the day and time it was captured
    QTime capturedTime;
    Money amount;
};

struct ExpenseListing {
    QList<ExpenseListed> lines;  // by journal, then line
    Money total;
};

struct ExpenseSaved {
    qint64 journalId = 0;
    int lines = 0;
};

class ExpenseJournal {
public:
    // The type list: every type's name, by name.
    static QStringList LoadExpenseTypes(DbConnection& db);
    // The id of the first type with exactly this name; 0 when there is none.
    static int ResolveExpenseType(DbConnection& db, const QString& typeName);
    // The name of the supplier with the code; empty for code 0 or an unknown
    // code.
    static QString GetSupplierName(DbConnection& db, int supplierCode);

    // The line checks, in order: a supplier, a type, a reason, an amount
    // that is a number (zero and negative accepted).
    static std::variant<ExpenseLine, Refusal> parseLine(const ExpenseEntry& entry);

    // Stores the lines as one journal in one transaction: the number from
    // NEXTEXPENSEJOURNALID, lines 1..n in order, TIMETRANS the server's clock.
    // Any failure leaves nothing written and the number untaken (AppError).
    static ExpenseSaved store(DbConnection& db, const QList<ExpenseLine>& lines, int userId, int authorisedBy);

    // The window's Save: the authorisation, then the counters' row, then
    // "There is nothing to save" for no lines (no number taken), the store and
    // "Expenses saved successfully". The journal stored, or nothing when
    // refused (its box shown).
    static std::optional<ExpenseSaved> SaveExpenses(DbConnection& db, const QList<ExpenseLine>& lines, int userId);

    // Whether the window may close: an empty grid closes at once; with lines
    // the operator is asked (No leaves everything as it was).
    static bool ConfirmClose(const ExpenseCapture& capture, bool yesByDefault);

    // The saved lines of the range whose type and saving user still exist,
    // by journal and line, with their total.
    static ExpenseListing LoadExpenses(DbConnection& db, const ExpenseRange& range);
    // Its statement: the first day and the day after the last are bound.
    static QString listingSql(bool byCapturingDate);

    // The report of the range (by effective or capturing date), through the
    // program's own connection, in the preview.
    static void PreviewExpenses(DbConnection& db, const ExpenseRange& range, const QString& branchName);
    // The template the range's report is read from (the program folder's
    // copy first, else the shipped one) and its three parameter slots.
    static QString reportFile(const ExpenseRange& range);
    static QStringList reportParameters(const ExpenseRange& range, const QString& branchName);
};

// The supplier merge's writer (registered with suppliers/codereferences.h):
// every expense line of the supplier `fromSupplier` names `toSupplier`.
void rekeyExpenseSupplier(DbConnection& db, qint32 fromSupplier, qint32 toSupplier);

}  // namespace qm::creditors
