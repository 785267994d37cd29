#pragma once
// The user accounts window without widgets: creating users, changing their
// names, password, supervisor flag, group and ranking in this program, and
// deactivating them. The window copies its boxes into a UserAccountForm,
// calls the step of the event in hand and copies the form back.
//
// A stored password is never shown: loading a user leaves both password boxes
// empty, and saving with both empty keeps the stored password. A new password
// is stored hashed (ScramblePassword) and needs at least five characters.

#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace qm {
class DbConnection;
}

namespace qm::security {

// A user's operator on the fiscal printer: the operator number and password
// the device knows the user by. Returns the rows changed (0: no such user).
int setFiscalOperator(DbConnection& db, int userId, const QString& fiscalUserId, const QString& fiscalPassword);

// The user window's rules, each showing its refusal. A new password equals
// its confirmation and has at least five characters (`keepStored`: both
// boxes empty keep an existing user's password, and pass).
bool acceptNewPassword(const QString& password, const QString& confirmation, bool keepStored = false);
// A user name is typed (blanks alone refuse without a message), and each
// name fits its column.
bool acceptUserNames(DbConnection& db, const QString& userName, const QString& fullName, const QString& position);

struct UserAccountForm {
    QString userName;
    QString fullName;
    QString position;
    QString password;
    QString conPass;
    bool supervisor = false;
    QString groupId;    // txtGroupId
    QString groupName;  // the group box's text
    QString ranking;    // txtRanking
};

class UserAccounts {
public:
    enum class LoadOutcome {
        Nothing,       // the name box was empty
        NewUser,       // no user of that name: the form holds a new user
        Loaded,        // the user's details are in the form
        Refused,       // a higher account, or a group that does not exist: form unchanged
        ClassRefused,  // a class the operator may not edit: the form was emptied, focus the name box
        Failed,        // an error (standard box shown)
    };
    enum class SaveOutcome { Refused, RefusedRanking, Created, Updated, Failed };

    // The window's load: the operator's class and the groups offered. Shows
    // "Administrator's user account not found" when the operator has no row.
    void load();
    int operatorClass() const { return m_operatorClass; }
    const QStringList& groupNames() const { return m_groupNames; }

    LoadOutcome loadUser(UserAccountForm& f);

    // What leaving the group box or the ranking box made of it.
    enum class Choice {
        Taken,    // the form holds what was typed (a group found, a ranking allowed)
        Refused,  // refused with a box shown: the form holds what goes back in the box
        NotFound, // no such group, or a ranking that is no number: the form holds
                  // what goes back in the box, nothing said (the save judges it)
    };
    // Focus entering and leaving the group box.
    void enterGroup(const UserAccountForm& f);
    Choice chooseGroup(UserAccountForm& f);
    // Focus entering the ranking box and its validation.
    void enterRanking(const UserAccountForm& f);
    Choice validateRanking(UserAccountForm& f);
    // Validation of the confirmation box: false when it was emptied.
    bool validateConfirmation(UserAccountForm& f);

    // Save and Delete; on success the form is cleared.
    SaveOutcome save(UserAccountForm& f);
    bool remove(UserAccountForm& f);
    static void clear(UserAccountForm& f);

    QString rankingOnEntry() const { return m_rankingOnEntry; }
    QString groupIdOnEntry() const { return m_groupIdOnEntry; }

private:
    enum class Guard { Allowed, HigherAccount, ClassRefused };
    // Whether the operator may load, change or deactivate the user; shows the
    // refusal's message.
    Guard guard(const QSqlRecord& user);

    int m_operatorClass = 0;
    QStringList m_groupNames;
    QString m_rankingOnEntry = QStringLiteral("2");
    QString m_groupIdOnEntry = QStringLiteral("2");
    QString m_groupNameOnEntry;
};

}  // namespace qm::security
