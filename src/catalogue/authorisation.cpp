/*
 * Turns the outcome of the modal authorisation dialog, left in the program-wide values, into one
 * yes or no; an AppError on the way is shown and counts as a no.
 */
#include "catalogue/authorisation.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/windows.h"

namespace qm::catalogue {

bool askAuthorisation()
{
    try {
        Globals& v = g();
        if (v.SeekAuthorisation) {
            // Cleared first, so that an approval left from an earlier request cannot count for
            // this one.
            v.Authorised = false;
            showWindow(QStringLiteral("frmAuthorise"), WindowMode::Modal);
        }
        if (!v.AuthoriseElsewhere) return v.Authorised;
        if (!v.SeekAuthorisation) return true;
        if (!v.Authorised) return false;
        if (v.AuthoriserId != v.UserId) return true;
        msgBox(QStringLiteral("Authorization cannot be done by the logged in operator"), QStringLiteral("Authorization Error"),
               MsgIcon::Warning);
        return false;
    } catch (const AppError& e) {
        showStandardError(e);
        return false;
    }
}

}  // namespace qm::catalogue
