/*
 * Keeps the table of account types: proposes an id, finds types by id or name, and saves one typed
 * by the user. The single-type readers report a missing type as an empty optional.
 * saveAccountType() takes raw text, checks it field by field and decides by the id alone whether
 * to add or change a row, so an id already in the table means a change. It returns the refused
 * field, or None once the row is committed.
 */
#include "ledger/accounttypes.h"

#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "core/textcheck.h"
#include "ledger/postingengine.h"

#include <QSqlQuery>

namespace qm::ledger {

int nextAccountTypeId(DbConnection& db)
{
    // MAX over an empty table gives NULL, hence 1. With ids 1, 4 and 11 the answer is 12: gaps are
    // not filled, and nothing is reserved until the type is saved.
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(ACCOUNTYPEID) FROM ACC_ACCOUNTTYPES"));
    return v.isNull() ? 1 : v.toInt() + 1;
}

std::optional<AccountType> findAccountType(DbConnection& db, int id)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTYPEID, TYPENAME, REPORTINGORDER FROM ACC_ACCOUNTTYPES WHERE ACCOUNTYPEID = ?"),
                               {id});
    if (!r) return std::nullopt;
    // The values are matched by position, so the SELECT's column order must follow the struct's
    // members.
    return AccountType{r->value(0).toInt(), r->value(1).toString(), r->value(2).toString()};
}

TypeField saveAccountType(DbConnection& db, const QString& id, const QString& name, const QString& order)
{
    const QString title = QStringLiteral("Account Creation Error");
    // The checks stop at the first failure. The numeric and limit tests must come before toInt16()
    // below, which expects a number that fits.
    if (!isNumeric(id)) {
        msgBox(QStringLiteral("Select Account type"), title, MsgIcon::Warning);
        return TypeField::Id;
    }
    // A type's number and its order are held in 16 bits: a scan is neither.
    if (typedBeyondLimit(Figure::TypeNo, id)) {
        msgBox(beyondLimitText(QStringLiteral("Acc Type ID"), Figure::TypeNo), title, MsgIcon::Warning);
        return TypeField::Id;
    }
    // Trimmed for this test only; the name is stored as typed.
    if (name.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Enter account type name"), title, MsgIcon::Warning);
        return TypeField::Name;
    }
    if (isNumeric(name)) {
        msgBox(QStringLiteral("Account type name must not be numeric"), title, MsgIcon::Warning);
        return TypeField::Name;
    }
    if (!isNumeric(order)) {
        msgBox(QStringLiteral("Reporting order must be a number"), title, MsgIcon::Warning);
        return TypeField::Order;
    }
    if (typedBeyondLimit(Figure::TypeNo, order)) {
        msgBox(beyondLimitText(QStringLiteral("Reporting Order"), Figure::TypeNo), title, MsgIcon::Warning);
        return TypeField::Order;
    }
    if (const QString problem =
            firstTextProblem(db, QStringLiteral("ACC_ACCOUNTTYPES"), {{QStringLiteral("TYPENAME"), QStringLiteral("Account type name"), name}});
        !problem.isEmpty()) {
        msgBox(problem, title, MsgIcon::Warning);
        return TypeField::Name;
    }
    const int typeId = toInt16(id);
    const int reportingOrder = toInt16(order);
    const QDateTime now = Clock::now();
    // The existence test and the write share one transaction, and None is returned only after the
    // commit.
    Transaction tx(db);
    if (db.exists(QStringLiteral("SELECT 1 FROM ACC_ACCOUNTTYPES WHERE ACCOUNTYPEID = ?"), {typeId}))
        db.execute(QStringLiteral("UPDATE ACC_ACCOUNTTYPES SET TYPENAME = ?, REPORTINGORDER = ?, USERID = ?, TIMETRANS = ? "
                                  "WHERE ACCOUNTYPEID = ?"),
                   {name, reportingOrder, postingUserId(), now, typeId});
    else
        db.execute(QStringLiteral("INSERT INTO ACC_ACCOUNTTYPES (ACCOUNTYPEID, TYPENAME, REPORTINGORDER, USERID, TIMETRANS) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {typeId, name, reportingOrder, postingUserId(), now});
    tx.commit();
    return TypeField::None;
}

QStringList accountTypeNames(DbConnection& db)
{
    QStringList names;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TYPENAME FROM ACC_ACCOUNTTYPES ORDER BY ACCOUNTYPEID"));
    while (q.next()) names << q.value(0).toString();
    return names;
}

std::optional<QString> accountTypeIdByName(DbConnection& db, const QString& name)
{
    // The ordering fixes the choice when a name repeats: types 4 and 9 of one name give "4".
    const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTYPEID FROM ACC_ACCOUNTTYPES WHERE TYPENAME = ? ORDER BY ACCOUNTYPEID"), {name});
    if (!r) return std::nullopt;
    return r->value(0).toString();
}

std::optional<QString> accountTypeName(DbConnection& db, int id)
{
    const QVariant name = db.scalar(QStringLiteral("SELECT TYPENAME FROM ACC_ACCOUNTTYPES WHERE ACCOUNTYPEID = ?"), {id});
    // An invalid value is taken as no such type. A NULL column value is still a valid QVariant, so
    // testing isNull() instead would report a nameless type as missing.
    if (!name.isValid()) return std::nullopt;
    return name.toString();
}

}  // namespace qm::ledger
