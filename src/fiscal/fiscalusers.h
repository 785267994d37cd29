#pragma once
// A user's fiscal operator on the printer: look a user up by name, create
// the operator on the type-1 printer or change its password there, and keep
// the pair (FISCALUSERID, FISCALPASSWORD) in the user's row. The window
// frmUserFiscal copies its boxes into a FiscalUserForm and calls these.
//
// The stored password is never shown back: a look-up leaves the password box
// empty and keeps the stored one aside as the old password the printer asks
// for on a change. The row is found and written by the user's id taken at the
// look-up, so a name with "%" or "_" in it means only that name.

#include <QString>

namespace qm::fiscal {

struct FiscalUserForm {
    QString userName;
    QString fullName;
    QString fiscalUserId;
    QString fiscalPassword;
};

class FiscalUsers {
public:
    enum class LookUp { Found, NotFound, Failed };
    enum class Save { Refused, PrinterRefused, Stored, NotStored, Failed };
    enum class Action { CreateOperator, ChangePassword };

    // Leaving the user-name box. No such user: the boxes reset (fiscal user
    // "0", no password). A user without a fiscal password is asked to set
    // one; no password is ever filled in for them.
    LookUp lookUp(FiscalUserForm& f);
    // "Save" (create the operator) and "New Pass" (change its password): the
    // checks, the printer, then the row; a stored form is cleared.
    Save save(FiscalUserForm& f, Action action);
    // "Cance&l": clears the four boxes.
    static void clear(FiscalUserForm& f);

    int userId() const { return m_userId; }
    bool hasOldPassword() const { return !m_oldPassword.isEmpty(); }

private:
    int m_userId = 0;
    QString m_oldPassword;
};

}  // namespace qm::fiscal
