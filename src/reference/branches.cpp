/*
 * Reads and writes branch rows keyed by branch number. The window's path takes the number as typed
 * text, checks it before converting it, and answers each refusal with a message and a result code.
 * The exchange path takes a number already typed as 16 bits, shows no messages and leaves the
 * transaction to its caller. Both writing paths add the row or overwrite the one with the same
 * number.
 */
#include "reference/branches.h"

#include "core/figures.h"
#include "core/dbconnection.h"
#include "core/upsert.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/textcheck.h"

namespace qm::reference {

std::optional<BranchRecord> Branches::find(DbConnection& db, const QString& numberText)
{
    // Text that is no number, or lies beyond the limit for a branch number, finds nothing and
    // reaches neither the conversion nor the query.
    if (!isNumeric(numberText) || typedBeyondLimit(Figure::TypeNo, numberText)) return std::nullopt;
    const int number = toInt16(numberText);
    const auto row = db.firstRow(
        QStringLiteral("SELECT BRANCHNAME, STREET, AREA, CITY, PHONENO, LOCAL FROM BRANCHES WHERE BRANCHNO = ?"), {number});
    if (!row) return std::nullopt;
    BranchRecord r;
    r.name = row->value(0).toString();
    r.street = row->value(1).toString();
    r.area = row->value(2).toString();
    r.city = row->value(3).toString();
    r.phone = row->value(4).toString();
    r.local = yesNo(row->value(5));
    return r;
}

Branches::SaveResult Branches::save(DbConnection& db, const QString& numberText, const BranchRecord& r)
{
    const QString errorTitle = QStringLiteral("New Branch Error");
    // A number that is none, or beyond what a branch's number holds (a
    // scan), is refused in words before anything is read.
    const auto numberRefused = [&] {
        // The order picks the message: text that is no number is told so, and the limit is tested
        // only on what is numeric.
        if (!isNumeric(numberText)) {
            msgBox(QStringLiteral("Enter Numeric Branch Number"), errorTitle, MsgIcon::Warning);
            return true;
        }
        if (typedBeyondLimit(Figure::TypeNo, numberText)) {
            msgBox(beyondLimitText(QStringLiteral("Branch No"), Figure::TypeNo), errorTitle, MsgIcon::Warning);
            return true;
        }
        return false;
    };
    Transaction tx(db);
    // Only a branch marked local needs this check. The number is tested first because the query
    // converts it; an empty number skips the block and meets the number check below.
    if (!numberText.isEmpty() && r.local) {
        if (numberRefused()) return SaveResult::InvalidNumber;
        // The branch's own row is left out, so the local branch can be saved again. With branch 3
        // local, saving 3 as local passes, while saving 5 as local is refused.
        if (db.exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE LOCAL <> 0 AND BRANCHNO <> ?"), {toInt16(numberText)})) {
            msgBox(QStringLiteral("Local Branch Already Exists"), errorTitle, MsgIcon::Stop);
            return SaveResult::LocalExists;
        }
    }
    if (numberRefused()) return SaveResult::InvalidNumber;
    if (r.name.isEmpty()) {
        msgBox(QStringLiteral("Branch Name is mandatory"), errorTitle, MsgIcon::Warning);
        return SaveResult::NoName;
    }
    // Each entry pairs a column with the words the user knows it by and the typed text. An empty
    // answer means no problem, and the save goes on.
    const QString problem = firstTextProblem(db, QStringLiteral("BRANCHES"),
                                             {{QStringLiteral("BRANCHNAME"), QStringLiteral("Branch Name"), r.name},
                                              {QStringLiteral("STREET"), QStringLiteral("Street"), r.street},
                                              {QStringLiteral("AREA"), QStringLiteral("Area"), r.area},
                                              {QStringLiteral("CITY"), QStringLiteral("City"), r.city},
                                              {QStringLiteral("PHONENO"), QStringLiteral("Phone"), r.phone}});
    if (!problem.isEmpty()) {
        msgBox(problem, errorTitle, MsgIcon::Warning);
        return SaveResult::BadText;
    }
    const int number = toInt16(numberText);
    SaveResult result;
    // Whether the number is already stored decides between update and insert. BRCODE is in neither
    // statement, so a code brought by an exchange survives an edit made here.
    if (db.exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = ?"), {number})) {
        db.execute(QStringLiteral("UPDATE BRANCHES SET BRANCHNAME = ?, STREET = ?, AREA = ?, CITY = ?, LOCAL = ?, PHONENO = ? "
                                  "WHERE BRANCHNO = ?"),
                   {r.name, r.street, r.area, r.city, int(r.local), r.phone, number});
        result = SaveResult::Updated;
    } else {
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, PHARMREGNO, BRANCHNAME, STREET, AREA, CITY, LOCAL, PHONENO) "
                                  "VALUES (?, '', ?, ?, ?, ?, ?, ?)"),
                   {number, r.name, r.street, r.area, r.city, int(r.local), r.phone});
        result = SaveResult::Created;
    }
    // Committed before the message, so success is not announced ahead of the write.
    tx.commit();
    msgBox(result == SaveResult::Created ? QStringLiteral("New Branch Created") : QStringLiteral("Branch Information Updated"),
           QStringLiteral("New Branch"), MsgIcon::Information);
    return result;
}

void Branches::saveExchanged(DbConnection& db, const Exchanged& b)
{
    // Each statement has its own bind list: the number comes first for the insert and last for the
    // update, where it fills the WHERE. LOCAL is a literal 0 in both, so the record has no say in
    // it.
    insertOrUpdate(db,
                   QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, BRCODE, LOCAL, STREET, AREA, CITY, PHONENO) "
                                  "VALUES (?, ?, ?, 0, ?, ?, ?, ?)"),
                   {int(b.number), b.name, b.code, b.street, b.area, b.city, b.phone},
                   QStringLiteral("UPDATE BRANCHES SET BRANCHNAME = ?, BRCODE = ?, LOCAL = 0, STREET = ?, AREA = ?, CITY = ?, PHONENO = ? "
                                  "WHERE BRANCHNO = ?"),
                   {b.name, b.code, b.street, b.area, b.city, b.phone, int(b.number)});
}

}  // namespace qm::reference
