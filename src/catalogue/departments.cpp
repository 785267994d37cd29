/*
 * Reads and writes the DEPARTMENTS and SHOPSECTIONS rows for the windows and the branch exchange.
 * The window's save checks the typed text, then writes the department and, when asked, its
 * products' markup in one transaction. The exchange functions open no transaction of their own,
 * and an overwrite first weighs the sender's change stamp against the row's. New numbers come from
 * the CONTROLS counters in a transaction apart from the save, so a number can be drawn and never
 * saved.
 */
#include "catalogue/departments.h"
#include "catalogue/products.h"

#include "core/apperror.h"
#include "core/changestamp.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/upsert.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/textcheck.h"
#include "core/valueconv.h"
#include "core/workstation.h"

namespace qm::catalogue {

namespace {

// Reads the first column of each row; a Null name comes out as an empty entry and is not skipped.
QStringList departmentNames(QSqlQuery q)
{
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Without a CONTROLS row this returns before the counter is touched.
std::optional<qint64> take(DbConnection& db, const QString& counter)
{
    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    const qint64 n = Counters::take(db, counter);
    tx.commit();
    return n;
}

// Text that is no amount gives nothing, which differs from zero: save leaves the stored markup
// alone for nothing, but writes 0 for 0.
std::optional<Money> departmentNumber(const QString& t) { return fmt::parseMoney(t.trimmed()); }

}  // namespace

// With section 3 bound, a department in section 1 or in none passes and one in section 3 does not.
// The outer brackets keep the OR together when a reader joins the condition to others with AND.
QString outsideSection(const QString& sectionColumn)
{
    // Not "<> ?" alone, which a Null section never passes; each half is a
    // plain column test, so the reader's plan (by code, barcode or name,
    // the department by its key) stays as it was.
    return QStringLiteral("(%1 IS NULL OR %1 <> ?)").arg(sectionColumn);
}

QStringList Departments::names(DbConnection& db)
{
    return departmentNames(db.exec(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID > 0 ORDER BY DEPTNAME")));
}

// shown() reads these columns by position, so a change to their order must be made there too.
std::optional<QSqlRecord> Departments::byNumber(DbConnection& db, qint32 deptId)
{
    return db.firstRow(QStringLiteral("SELECT DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT FROM DEPARTMENTS WHERE DEPTID = ?"), {deptId});
}

std::optional<Departments::Shown> Departments::shown(DbConnection& db, qint32 deptId)
{
    const auto row = byNumber(db, deptId);
    if (!row) return std::nullopt;
    if (row->value(1).isNull()) throw AppError::invalidUseOfNull();
    Shown s{row->value(1).toString(), QString(), std::nullopt, Money::fromVariant(row->value(3))};
    // Leaves before toInt() would turn the Null into 0 and look up a section 0.
    if (row->value(2).isNull()) return s;
    s.sectionId = row->value(2).toString();
    // When no section row has this id, the name stays unset while the id is still handed back; a
    // section row with a Null name gives an empty name instead.
    if (const auto section = ShopSections::byNumber(db, row->value(2).toInt())) s.sectionName = section->value(1).toString();
    return s;
}

// Two departments may share a name, as save does not compare names. The order by number makes the
// choice steady: of 4 and 9 it is 4.
std::optional<QSqlRecord> Departments::byName(DbConnection& db, const QString& name)
{
    return db.firstRow(db.dialect().limit(QStringLiteral("SELECT DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT FROM DEPARTMENTS WHERE %1 "
                                                         "ORDER BY DEPTID")
                                              .arg(db.dialect().textEquals(QStringLiteral("DEPTNAME"))),
                                          1),
                       {name});
}

std::optional<qint64> Departments::takeNumber(DbConnection& db)
{
    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return std::nullopt;
    // The number is free only at this moment: one typed by hand elsewhere may take it before the
    // save, which is why save tests again as it inserts.
    const qint64 n = Counters::takeFree(db, QStringLiteral("NEXTDEPTNO"), {{QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTID")}});
    tx.commit();
    return n;
}

std::optional<QString> Departments::check(const Fields& f)
{
    if (f.name.isEmpty()) return QStringLiteral("Enter Department Name");
    if (!isNumeric(f.sectionId)) return QStringLiteral("Select the section");
    // Zero counts as no section too: ShopSections::names lists only those numbered above 0.
    if (departmentNumber(f.sectionId)->isZero()) return QStringLiteral("Select the section");
    // Tested before the parse below, so that a figure beyond the limit gets the message about the
    // limit and not the plain "Invalid Markup".
    if (typedBeyondLimit(Figure::MarkUp, f.markup)) return beyondLimitText(QStringLiteral("Markup %"), Figure::MarkUp);
    if (!f.markup.isEmpty() && !departmentNumber(f.markup)) return QStringLiteral("Invalid Markup");
    // The name is cut to the column's 20 characters; control characters are refused.
    if (const QString problem = textProblem(QStringLiteral("Department Name"), f.name, 0); !problem.isEmpty()) return problem;
    return std::nullopt;
}

Departments::SaveResult Departments::save(DbConnection& db, Fields& f)
{
    if (const auto refusal = check(f)) {
        msgBox(*refusal, QStringLiteral("Departments Error"), MsgIcon::Warning);
        return SaveResult::Refused;
    }
    // Empties the caller's own field, not a copy. It has to come before the markup is parsed
    // below, or the negative figure would be written to the department.
    if (const auto m = departmentNumber(f.markup); m && m->isNegative()) f.markup.clear();
    const qint32 id = toInt32(f.deptId);
    const qint32 section = toInt32(f.sectionId);
    const QString name = f.name.left(20);
    const auto markup = departmentNumber(f.markup);
    const QDate today = Clock::today();

    // Only the department that was loaded may be updated. If 12 was loaded and the number now
    // reads 15, the save counts as a new department, so an existing 15 is refused and not
    // overwritten.
    const bool loaded = isNumeric(f.loadedId) && toInt32(f.loadedId) == id;

    Transaction tx(db);
    // Changed here, now: a copy of an earlier change from another branch
    // does not write over it.
    const ChangeStamp changed = ChangeStamp::madeHere(db);
    const QString insert = QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, SECTIONID, DEPTNAME, MARKUPPERCENT, TIMETRANS, MADEHERE, OWNKEY, "
                                          "CHANGEDAT, CHANGEDBRANCH) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)");
    // Eight values for nine columns, in the order of the column list: MADEHERE is the fixed 1 in
    // the statement's text. A missing markup goes in as Null. The new record key reaches the table
    // only through the two inserts; an update keeps the key the row has.
    const QVariantList insertBinds{id, section, name, markup ? markup->toVariant() : QVariant(QMetaType(QMetaType::QString)), today,
                                   Counters::newRecordKey(db), changed.atValue(), changed.branchValue()};
    if (!loaded) {
        // A new department never changes one that holds its number, one that
        // another workstation adds meanwhile included.
        if (!insertUnlessTaken(db, insert, insertBinds, QStringLiteral("DEPTID"))) {
            // Ends the transaction before the message opens, so that none stays open while the
            // operator reads it.
            tx.commit();
            // The holder may have no name, or may have been deleted since the insert was refused;
            // both give an empty text and the wording "another department".
            const QString holder = db.scalar(QStringLiteral("SELECT DEPTNAME FROM DEPARTMENTS WHERE DEPTID = ?"), {id}).toString().trimmed();
            msgBox(QStringLiteral("Department %1 is already used by %2: nothing was saved. Press Add for a new number")
                       .arg(id)
                       .arg(holder.isEmpty() ? QStringLiteral("another department") : QLatin1Char('"') + holder + QLatin1Char('"')),
                   QStringLiteral("Departments Error"), MsgIcon::Warning);
            return SaveResult::NumberInUse;
        }
    } else if (db.exists(QStringLiteral("SELECT 1 FROM DEPARTMENTS WHERE DEPTID = ?"), {id})) {
        // Without a markup the column is left out of the statement, so the stored percentage
        // survives. Neither update touches MADEHERE or OWNKEY: an edit does not change where the
        // department came from.
        if (markup)
            db.execute(QStringLiteral("UPDATE DEPARTMENTS SET SECTIONID = ?, DEPTNAME = ?, MARKUPPERCENT = ?, TIMETRANS = ?, CHANGEDAT = ?, "
                                      "CHANGEDBRANCH = ? WHERE DEPTID = ?"),
                       {section, name, markup->toVariant(), today, changed.atValue(), changed.branchValue(), id});
        else
            db.execute(QStringLiteral("UPDATE DEPARTMENTS SET SECTIONID = ?, DEPTNAME = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? "
                                      "WHERE DEPTID = ?"),
                       {section, name, today, changed.atValue(), changed.branchValue(), id});
    } else {
        // The department loaded was deleted meanwhile: it comes back.
        db.execute(insert, insertBinds);
    }
    // Runs for new and loaded departments alike, but not when the markup is missing. It replaces
    // the markup of each product in the department, one set for a single product included, and
    // stamps those products as changed within the same transaction.
    if (f.applyMarkup && markup) {
        db.execute(QStringLiteral("UPDATE PRODUCTS SET MARKUP = ? WHERE DEPTID = ?"), {markup->toVariant(), id});
        Products::stampChanged(db, QStringLiteral("DEPTID = ?"), {id});
    }
    tx.commit();
    return SaveResult::Saved;
}

// Deletes the department's row alone; products that name the number are not changed here.
bool Departments::remove(DbConnection& db, qint32 deptId)
{
    return db.execute(QStringLiteral("DELETE FROM DEPARTMENTS WHERE DEPTID = ?"), {deptId}) > 0;
}

int Departments::setSectionMarkup(DbConnection& db, qint32 sectionId, Money markup)
{
    Transaction tx(db);
    // One condition serves both the update and the stamping, so the same products are repriced and
    // marked as changed. It holds one placeholder, so the section is bound once in each. The
    // departments' own MARKUPPERCENT stays as it is.
    const QString inSection = QStringLiteral("DEPTID IN (SELECT DEPTID FROM DEPARTMENTS WHERE SECTIONID = ?)");
    const int n = db.execute(QStringLiteral("UPDATE PRODUCTS SET MARKUP = ? WHERE ") + inSection, {markup.toVariant(), sectionId});
    Products::stampChanged(db, inSection, {sectionId});
    tx.commit();
    return n;
}

QStringList ShopSections::names(DbConnection& db)
{
    return departmentNames(db.exec(QStringLiteral("SELECT SECTIONNAME FROM SHOPSECTIONS WHERE SECTIONID > 0 ORDER BY SECTIONNAME")));
}

std::optional<QSqlRecord> ShopSections::byNumber(DbConnection& db, qint32 sectionId)
{
    return db.firstRow(QStringLiteral("SELECT SECTIONID, SECTIONNAME FROM SHOPSECTIONS WHERE SECTIONID = ?"), {sectionId});
}

// As with departments, the lowest number wins when sections share a name.
std::optional<QSqlRecord> ShopSections::byName(DbConnection& db, const QString& name)
{
    return db.firstRow(db.dialect().limit(QStringLiteral("SELECT SECTIONID, SECTIONNAME FROM SHOPSECTIONS WHERE %1 ORDER BY SECTIONID")
                                              .arg(db.dialect().textEquals(QStringLiteral("SECTIONNAME"))),
                                          1),
                       {name});
}

std::optional<qint64> ShopSections::takeNumber(DbConnection& db) { return take(db, QStringLiteral("NEXTSECTIONID")); }

std::optional<QString> ShopSections::idRefusal(const QString& sectionId)
{
    return wholeNumberRefusal(QStringLiteral("Section ID"), Figure::DocumentNo, sectionId);
}

bool ShopSections::save(DbConnection& db, const QString& sectionId, const QString& name, int userId)
{
    if (name.isEmpty()) {
        msgBox(QStringLiteral("Enter Section Name"), QStringLiteral("Sections Error"), MsgIcon::Warning);
        return false;
    }
    if (const auto refused = idRefusal(sectionId)) {
        msgBox(*refused, QStringLiteral("Sections Error"), MsgIcon::Warning);
        return false;
    }
    // Converted only after idRefusal has passed the text: its ceiling of 999,999,999 lies well
    // within 32 bits, which end at 2,147,483,647.
    const qint32 id = toInt32(sectionId);
    Transaction tx(db);
    // One list serves both statements, which is why the INSERT names SECTIONID last: name, user,
    // time and number must keep this order in each.
    const QVariantList binds{name.left(20), userId, Clock::now(), id};
    if (db.exists(QStringLiteral("SELECT 1 FROM SHOPSECTIONS WHERE SECTIONID = ?"), {id}))
        db.execute(QStringLiteral("UPDATE SHOPSECTIONS SET SECTIONNAME = ?, USERID = ?, TIMETRANS = ? WHERE SECTIONID = ?"), binds);
    else
        db.execute(QStringLiteral("INSERT INTO SHOPSECTIONS (SECTIONNAME, USERID, TIMETRANS, SECTIONID) VALUES (?, ?, ?, ?)"), binds);
    tx.commit();
    return true;
}

void Departments::saveExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId)
{
    // The insert itself tells whether the number is held, so no look-up goes before it. Both
    // halves run with an empty stamp, and a change that stands is not reported to the caller.
    if (!addExchanged(db, deptId, name, changed, userId)) overwriteExchanged(db, deptId, name, changed, userId);
}

// Section and markup are not given and so start as Null, and MADEHERE takes its default of 0: the
// department counts as received, not made here.
bool Departments::addExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId, const ChangeStamp& stamp)
{
    return insertUnlessTaken(db,
                             QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, USERID, TIMETRANS, CHANGEDAT, CHANGEDBRANCH) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                             {deptId, name, userId, changed, stamp.atValue(), stamp.branchValue()}, QStringLiteral("DEPTID"));
}

std::optional<ChangeStamp> Departments::overwriteExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId,
                                                           const ChangeStamp& stamp)
{
    // A stamp handed back means that nothing was written; an empty result means that the overwrite
    // was carried out.
    if (const auto stands = changeThatStands(ChangeStamp::ofRow(db, QStringLiteral("DEPARTMENTS"), QStringLiteral("DEPTID"), deptId), stamp, changed))
        return stands;
    // The row takes the sender's stamp, not one made here, so that later arrivals are compared
    // with the moment of the original change.
    db.execute(QStringLiteral("UPDATE DEPARTMENTS SET DEPTNAME = ?, USERID = ?, TIMETRANS = ?, CHANGEDAT = ?, CHANGEDBRANCH = ? WHERE DEPTID = ?"),
               {name, userId, changed, stamp.atValue(), stamp.branchValue(), deptId});
    return std::nullopt;
}

// DEPTID is the primary key, so the statement fails when another department already holds `to`.
void Departments::renumber(DbConnection& db, qint32 from, qint32 to)
{
    db.execute(QStringLiteral("UPDATE DEPARTMENTS SET DEPTID = ? WHERE DEPTID = ?"), {to, from});
}

// Only the mark is cleared; the row keeps its OWNKEY and its change stamp.
void Departments::markReceived(DbConnection& db, qint32 deptId)
{
    db.execute(QStringLiteral("UPDATE DEPARTMENTS SET MADEHERE = 0 WHERE DEPTID = ?"), {deptId});
}

}  // namespace qm::catalogue
