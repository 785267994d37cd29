/*
 * Looks up a system user and sets that user's fiscal operator number and password, first on the
 * type 1 printer and then in the database. The look-up must come before the save: it keeps the
 * user's ID and old password in the object, and the save uses both. A refusal by the printer ends
 * the save before the database is touched, so the stored password does not run ahead of the
 * printer's.
 */
#include "fiscal/fiscalusers.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/globals.h"
#include "core/messages.h"
#include "fiscal/fiscallayer.h"
#include "fiscal/fiscaltype1.h"
#include "security/useraccounts.h"

namespace qm::fiscal {

namespace {

const QString kError = QStringLiteral("Fiscal User Error");
const QString kSetupTitle = QStringLiteral("Fiscal User Setup");

// The blanks are trimmed for this test only; the form's text itself is not changed.
bool numeric(const QString& text)
{
    return Money::parse(text.trimmed()).has_value();
}

}  // namespace

FiscalUsers::LookUp FiscalUsers::lookUp(FiscalUserForm& f)
{
    try {
        DbConnection& conn = db();
        const auto row = conn.firstRow(QStringLiteral("SELECT USERID, FULLNAME, FISCALUSERID, FISCALPASSWORD FROM SYSTEMUSERS WHERE ") +
                                           conn.dialect().textEquals(QStringLiteral("USERNAME")) + QStringLiteral(" ORDER BY USERID"),
                                       {f.userName});
        // An unknown name also resets the kept ID to 0 and drops the old password, so a later save
        // cannot write to the user looked up before.
        if (!row) {
            f.userName.clear();
            f.fullName.clear();
            f.fiscalUserId = QStringLiteral("0");
            f.fiscalPassword.clear();
            m_userId = 0;
            m_oldPassword.clear();
            return LookUp::NotFound;
        }
        m_userId = row->value(0).toInt();
        f.fullName = row->value(1).toString();
        f.fiscalUserId = row->value(2).toString();
        const QString stored = row->value(3).toString();
        // A stored password under four characters is kept as empty, so "123" becomes an empty old
        // password and "1234" stays as it is.
        m_oldPassword = stored.size() >= 4 ? stored : QString();
        // The stored password is not shown in the form; a new one has to be typed before a save is
        // accepted.
        f.fiscalPassword.clear();
        // Said from where the keys go next, the full name (it names the
        // operator on the printer), through the boxes to the password.
        if (stored.trimmed().isEmpty())
            msgBox(QStringLiteral("%1 has no fiscal password: check the full name and the fiscal user ID, then type a fiscal "
                                  "password of at least 4 digits and Save.")
                       .arg(f.fullName.trimmed().isEmpty() ? f.userName : f.fullName.trimmed()),
                   kSetupTitle, MsgIcon::Information);
        return LookUp::Found;
    } catch (const AppError& e) {
        showStandardError(e);
        return LookUp::Failed;
    }
}

FiscalUsers::Save FiscalUsers::save(FiscalUserForm& f, Action action)
{
    // Shows the reason and returns Refused, so each check below stays one line and stops at the
    // first that fails.
    const auto refuse = [](const QString& text) {
        msgBox(text, kError, MsgIcon::Warning);
        return Save::Refused;
    };
    if (f.userName.isEmpty()) return refuse(QStringLiteral("Enter User name"));
    if (!numeric(f.fiscalUserId)) return refuse(QStringLiteral("Fiscal UserID must be numeric"));
    if (!numeric(f.fiscalPassword)) return refuse(QStringLiteral("Fiscal password must be numeric"));
    if (f.fiscalPassword.size() < 4) return refuse(QStringLiteral("Fiscal password must be a least 4 characters long"));
    try {
        FiscalPrinterType1* printer = FiscalLayer::instance().type1();
        // Thrown inside the try, so a missing type 1 printer is shown as a standard error and ends
        // as Failed.
        if (!printer) throw AppError(AppError::ObjectRequired, QStringLiteral("Object required"));
        if (action == Action::CreateOperator) {
            // The printer gets at most the first 24 characters of the full name.
            const int code = printer->createOperator(f.fiscalUserId, f.fiscalPassword, f.fullName.left(24));
            if (code != 0) {
                msgBox(QStringLiteral("Failed to create fiscal user on printer. Error No: ") + QString::number(code), kError, MsgIcon::Stop);
                return Save::PrinterRefused;
            }
        } else {
            // The printer is given the old password kept by the look-up, not one typed in the
            // form.
            const int code = printer->changeOperatorPassword(f.fiscalUserId, m_oldPassword, f.fiscalPassword);
            if (code != 0) {
                msgBox(QStringLiteral("Change fiscal user password. Error No: ") + QString::number(code), kError, MsgIcon::Stop);
                return Save::PrinterRefused;
            }
        }
        // An ID of 0 means no user was found, so no update is tried and the result stays
        // NotStored.
        const int changed = m_userId == 0 ? 0
                                          : security::setFiscalOperator(db(), m_userId, f.fiscalUserId, f.fiscalPassword);
        Save result = Save::NotStored;
        if (changed > 0) {
            msgBox(QStringLiteral("Fiscal User details updated"), QStringLiteral("Fiscal User Records"), MsgIcon::Information);
            result = Save::Stored;
        }
        // The form and the old password are cleared whether or not a row changed; after a refusal
        // or an error they are kept, so the user can correct and try again.
        clear(f);
        m_oldPassword.clear();
        return result;
    } catch (const AppError& e) {
        showStandardError(e);
        return Save::Failed;
    }
}

void FiscalUsers::clear(FiscalUserForm& f)
{
    f = FiscalUserForm();
}

}  // namespace qm::fiscal
