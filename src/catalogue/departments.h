#pragma once
// Departments and shop sections: look-ups by number and by name, numbers
// from the CONTROLS counters, saves and the department's delete.

#include "core/changestamp.h"
#include "core/money.h"

#include <QSqlRecord>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::catalogue {

// The condition that a department lies outside one shop section (the
// dispensary's, for the till and the pricing runs), on its section column
// (`D.SECTIONID`), binding the section once. A department without a section
// lies in none: a department the central branch sends arrives so, and its
// products ring up, are found and are listed like any other. Only the
// section test itself: the department's row is joined as each reader joins it.
QString outsideSection(const QString& sectionColumn);

class Departments {
public:
    // Names of departments numbered above 0, in name order.
    static QStringList names(DbConnection& db);
    static std::optional<QSqlRecord> byNumber(DbConnection& db, qint32 deptId);

    // A department as the Departments window shows it when its number is
    // typed. A department without a section (the central branch's exchange
    // brings them so) loads like any other, its section id empty and no
    // section name: the window shows an empty section and the save asks for
    // the section until one is chosen. A department without a name is a
    // fault in the data (Invalid use of Null).
    struct Shown {
        QString name;
        QString sectionId;                   // empty when the department has none
        std::optional<QString> sectionName;  // the name of the section with that id
        Money markup;
    };
    static std::optional<Shown> shown(DbConnection& db, qint32 deptId);
    // The first department of that name (letter case ignored).
    static std::optional<QSqlRecord> byName(DbConnection& db, const QString& name);
    // Add: the next department number no department holds (one a branch
    // exchange file brought, or one typed by hand), the counter moved past it
    // at once; nothing without a CONTROLS row.
    static std::optional<qint64> takeNumber(DbConnection& db);

    struct Fields {
        QString deptId;     // txtDeptID
        QString name;       // cboDeptName
        QString sectionId;  // txtSectionID (hidden)
        QString markup;     // txtMarkup
        bool applyMarkup = false;
        // The department the window loaded (by its number or its name), whose
        // number the window shows; empty for a new one.
        QString loadedId{};
    };
    // The save's checks, in order; the first message that fails.
    static std::optional<QString> check(const Fields& f);
    enum class SaveResult {
        Saved,
        Refused,      // a check failed
        NumberInUse,  // a new department under a number another one holds
    };
    // Shows the refusal ("Departments Error"), or writes the department and,
    // with Apply Markup, the markup of all its products, in one transaction.
    // The department loaded is updated; a new one (a number from Add, or one
    // typed that loaded nothing) is only added: when another department holds
    // its number, meanwhile too, it is refused naming that department and
    // nothing is written. A negative markup is dropped (the field is emptied).
    static SaveResult save(DbConnection& db, Fields& f);
    // False when there is no such department.
    static bool remove(DbConnection& db, qint32 deptId);
    // Sets the markup of every product whose department lies in the section,
    // in one statement; products of other sections, and those whose
    // department is missing, keep theirs. Returns the products changed.
    static int setSectionMarkup(DbConnection& db, qint32 sectionId, Money markup);

    // A department as the central branch's exchange file carries it: added
    // when unknown, else its name overwritten; section, mark-up and the
    // foreign-currency switch are kept. Inside the caller's transaction.
    static void saveExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId);
    // Its two halves: added unless a department holds the number (false,
    // nothing written); the department of the number overwritten when the
    // change sent (`stamp`: where and when the sender changed it) is the
    // later one (changeThatStands), else left as it is and its own later
    // change handed back.
    static bool addExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId,
                             const ChangeStamp& stamp = {});
    static std::optional<ChangeStamp> overwriteExchanged(DbConnection& db, qint32 deptId, const QString& name, const QDate& changed, int userId,
                                                         const ChangeStamp& stamp = {});
    // Moves the department's row to the free number `to` (the products that
    // name it are re-keyed by the caller). Inside the caller's transaction.
    static void renumber(DbConnection& db, qint32 from, qint32 to);
    // The department of the number is the central branch's from now on (see
    // Products::markReceived). Inside the caller's transaction.
    static void markReceived(DbConnection& db, qint32 deptId);
};

class ShopSections {
public:
    static QStringList names(DbConnection& db);
    static std::optional<QSqlRecord> byNumber(DbConnection& db, qint32 sectionId);
    static std::optional<QSqlRecord> byName(DbConnection& db, const QString& name);
    static std::optional<qint64> takeNumber(DbConnection& db);
    // Why a typed section number is none: "Section ID must be a whole
    // number" or "... must not be above 999,999,999" (a scan); nothing for
    // one a section can carry.
    static std::optional<QString> idRefusal(const QString& sectionId);
    // Shows "Enter Section Name" and returns false for an empty name, and
    // the number's refusal for one that is none; else writes the section.
    static bool save(DbConnection& db, const QString& sectionId, const QString& name, int userId);
};

}  // namespace qm::catalogue
