/*
 * Builds the users, groups, access rows and module grants that the security tests work with, and
 * stands in for the program's main window. The insert helpers write through the connection they
 * are given, and standardUsers strings them together into one fixed cast whose ids and passwords
 * the tests rely on. A test lays out its database with securityModules, adds its rows, lets the
 * security code act on them, and then asks the FakeMainWindow how its controls, caption and
 * enabled state were left. Rows live in the test's database and control states in the window
 * object, so nothing is shared from one test to the next.
 */
#pragma once
// A small set of users, groups and grants, and a main window made of named
// controls only, for the security tests.

#include "core/dbconnection.h"
#include "core/mainwindow.h"
#include "reference/referenceschema.h"
#include "security/password.h"
#include "security/securityschema.h"

#include <QDate>
#include <QMap>

namespace qm::test {

// These tests lay out the system modules they need themselves, so they start
// without the ones a database is delivered with.
inline QList<SchemaModule> securityModules()
{
    // The order counts: the delete needs POS_SYSTEMMODULES to exist, so its module stands after
    // the two schemas.
    return {reference::schemaModule(), security::schemaModule(),
            SchemaModule{QStringLiteral("test-no-delivered-modules"),
                         {{1, [](DbConnection& db) { db.execute(QStringLiteral("DELETE FROM POS_SYSTEMMODULES")); }}}}};
}

inline void addUser(DbConnection& db, int id, const QString& name, const QString& fullName, const QString& password,
                    int supervisor = 0, const QVariant& expiry = QVariant(QMetaType::fromType<QDate>()), int deactivated = 0)
{
    // An empty password goes in as a null string, not as a hash of empty text, so no entry can
    // match it. The default expiry is a null of type QDate and means that the password does not
    // expire.
    db.execute(QStringLiteral("INSERT INTO SYSTEMUSERS (USERID, USERNAME, FULLNAME, PASSWORD, SUPERVISOR, PASSWORDEXPIRY, DEACTIVATED) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {id, name, fullName, password.isEmpty() ? QString() : security::ScramblePassword(password), supervisor, expiry,
                deactivated});
}

inline void addAccess(DbConnection& db, int userId, int systemId, int groupId, int ranking)
{
    db.execute(QStringLiteral("INSERT INTO SYSTEMACCESS (USERID, SYSTEMID, USERGROUPID, USERRANKING) VALUES (?, ?, ?, ?)"),
               {userId, systemId, groupId, ranking});
}

inline void addGroup(DbConnection& db, int id, const QString& name, int cls)
{
    db.execute(QStringLiteral("INSERT INTO POS_USERGROUPS (GROUPID, GROUPNAME, GROUPCLASSID) VALUES (?, ?, ?)"), {id, name, cls});
}

inline int addModule(DbConnection& db, const QString& name, const QVariant& menuName)
{
    db.execute(QStringLiteral("INSERT INTO POS_SYSTEMMODULES (MODULENAME, MENUNAME) VALUES (?, ?)"), {name, menuName});
    // Reads the new id back as the highest one, which holds as long as ids rise and nothing else
    // inserts in between.
    return db.scalar(QStringLiteral("SELECT MAX(MODULEID) FROM POS_SYSTEMMODULES")).toInt();
}

inline void grant(DbConnection& db, int groupId, int moduleId)
{
    db.execute(QStringLiteral("INSERT INTO POS_USERPERMISSIONS (GROUPID, MODULEID) VALUES (?, ?)"), {groupId, moduleId});
}

// admin (1, administrator), super (2, supervisor, ranking 0), clerk (3,
// ranking 2), ghost (4, deactivated administrator), other (6, administrator
// of the sibling program only), rank0 (7, ranking 0, no supervisor).
inline void standardUsers(DbConnection& db)
{
    addGroup(db, 1, QStringLiteral("Administrators"), 1);
    addGroup(db, 2, QStringLiteral("Supervisors"), 2);
    addGroup(db, 3, QStringLiteral("Clerks"), 3);
    addUser(db, 1, QStringLiteral("admin"), QStringLiteral("Ada Admin"), QStringLiteral("secret1"));
    addUser(db, 2, QStringLiteral("super"), QStringLiteral("Sam Super"), QStringLiteral("super1"), 1);
    addUser(db, 3, QStringLiteral("clerk"), QStringLiteral("Cleo Clerk"), QStringLiteral("clerk1"));
    // He has the supervisor flag and an administrator's ranking, so only the deactivation can be
    // what refuses him.
    addUser(db, 4, QStringLiteral("ghost"), QStringLiteral("Gus Ghost"), QStringLiteral("ghost1"), 1, QVariant(QMetaType::fromType<QDate>()), 1);
    addUser(db, 6, QStringLiteral("other"), QStringLiteral("Otto Other"), QStringLiteral("other1"));
    addUser(db, 7, QStringLiteral("rank0"), QStringLiteral("Rita Rank"), QStringLiteral("rank01"));
    addAccess(db, 1, 1, 1, 1);
    addAccess(db, 2, 1, 2, 0);
    addAccess(db, 3, 1, 3, 2);
    addAccess(db, 4, 1, 1, 1);
    // His access row is for system 2 alone, so a look-up for system 1 finds no group.
    addAccess(db, 6, 2, 1, 1);
    addAccess(db, 7, 1, 3, 0);
}

// A main window of named controls: names compared without regard to case.
class FakeMainWindow : public MainWindowControls {
public:
    struct State {
        bool enabled = true;
        bool visible = true;
    };
    QMap<QString, State> controls;  // keys as the window names them
    QString title;
    bool windowEnabled = true;

    void add(const QString& name, bool enabled = true, bool visible = true) { controls.insert(name, {enabled, visible}); }
    State* find(const QString& name)
    {
        // The map's own look-up respects capitals, hence the scan. The pointer leads into the map,
        // so use it before the entry is removed; it is null when no name fits.
        for (auto it = controls.begin(); it != controls.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) return &it.value();
        return nullptr;
    }
    const State* find(const QString& name) const { return const_cast<FakeMainWindow*>(this)->find(name); }
    bool setControlEnabled(const QString& name, bool e) override
    {
        State* s = find(name);
        if (s) s->enabled = e;
        // The pointer turns into a bool: true means that the control exists, not that its state
        // changed.
        return s;
    }
    bool setControlVisible(const QString& name, bool v) override
    {
        State* s = find(name);
        if (s) s->visible = v;
        return s;
    }
    // A control the window does not have counts as disabled, and likewise as invisible below.
    bool isControlEnabled(const QString& name) const override { return find(name) && find(name)->enabled; }
    bool isControlVisible(const QString& name) const override { return find(name) && find(name)->visible; }
    void setCaption(const QString& c) override { title = c; }
    QString caption() const override { return title; }
    void setWindowEnabled(bool e) override { windowEnabled = e; }
    bool isWindowEnabled() const override { return windowEnabled; }
};

}  // namespace qm::test
