#pragma once
// The user groups, system modules and group permissions windows without
// widgets. Each window keeps its boxes in a small form; the steps below read
// and change the form and show their messages through the message service.
// Names typed into the look-ups are matched exactly, without regard to case.

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {
class DbConnection;
}

namespace qm::security {

// ---- User groups ------------------------------------------------------------
struct GroupForm {
    QString name;      // cboGroupName
    QString classText; // txtGroupClassID
    QString id;        // txtGroupID: "" at first, "0" for a new group
};

class UserGroups {
public:
    enum class SaveOutcome { Refused, FocusClass, Saved, Failed };

    // Names of the groups of a class not lower than the operator's, by name.
    static QStringList groupNames(int operatorClass);
    // Leaving the name box: the group of that name, or a new one.
    static void lookUp(GroupForm& f);
    // Leaving the class box: not a number stays for the save to refuse; below the operator's
    // class (or below 1) it becomes that class.
    static void correctClass(GroupForm& f, int operatorClass);
    static SaveOutcome save(GroupForm& f, int operatorClass);
    // Deletes the group in hand with its grants; refused while users belong to it.
    static bool remove(GroupForm& f);
    static void clear(GroupForm& f);
    // The id for a new group: from the CONTROLS counter, never one an
    // earlier group had. Inside the caller's transaction.
    static int NextGroupId(DbConnection& db);
};

// ---- System modules ---------------------------------------------------------
struct ModuleForm {
    QString name;      // cboModuleName
    QString menuName;  // txtMenuName
    QString id;        // txtModuleID
};

class SystemModules {
public:
    enum class SaveOutcome { Refused, Saved, Failed };
    static QStringList moduleNames();
    static void lookUp(ModuleForm& f);
    static SaveOutcome save(ModuleForm& f);
    static bool remove(ModuleForm& f);
    static void clear(ModuleForm& f);
};

// ---- Group permissions ------------------------------------------------------
struct ModuleRow {
    int id = 0;
    QString name;
    bool operator==(const ModuleRow& o) const { return id == o.id && name == o.name; }
};

struct GroupGrants {
    int groupId = 0;     // 0: no group of that name
    int groupClass = 3;
    QList<ModuleRow> available;  // may be granted and are not
    QList<ModuleRow> granted;
};

class UserPermissions {
public:
    // The group box's suggestions: groups of a class not lower than the operator's.
    static QStringList groupNames(int operatorClass);
    // Leaving the group box: the group of that name and its two lists.
    // Throws AppError.
    static GroupGrants load(const QString& groupName, int operatorClass);
    // Stores the grants of the group: every module of the access list is
    // granted, every module of the module list is not. Asks for an
    // administrator first; refused for a group that does not exist. One
    // transaction. True when saved.
    static bool save(int groupId, const QList<int>& notGranted, const QList<int>& granted, int operatorClass);
};

}  // namespace qm::security
