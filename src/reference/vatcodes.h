#pragma once
// VAT codes (TAXCODES): a code's percent is created or changed; codes are
// never deleted and their status and fiscal letter come with the database.

#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

class VatCodes {
public:
    // The percent of the typed code; nothing when it has no row or is no
    // number (the save names a code that is none).
    static std::optional<Money> rateOf(DbConnection& db, const QString& codeText);
    // "0.00" pattern; a text that is not a number stays as it is.
    static QString formatRate(const QString& text);

    enum class SaveResult { InvalidCode, InvalidRate, OutOfRange, Created, Updated, NotUpdated };
    // Checks the entries, creates the code or, after the operator agrees,
    // overwrites its percent; shows the window's messages. Codes are matched
    // by their number, so "01" is code 1.
    static SaveResult save(DbConnection& db, const QString& codeText, const QString& rateText);

    // A VAT code as the branch exchange carries it: its number, percent,
    // category and fiscal printer's letter (empty: the database gives them
    // by the percent, as to a code V.A.T Codes creates).
    struct Code {
        int code = 0;
        Money rate;
        QString status;
        QString fiscalLetter;
    };
    // Every VAT code, by number.
    static QList<Code> all(DbConnection& db);
    // Adds a code another branch has that this one does not, dated `day`;
    // a code here stays as it is. True when it was added (a code another
    // workstation adds meanwhile is left as it is). Inside the caller's
    // transaction.
    static bool addExchanged(DbConnection& db, const Code& code, const QDate& day);
};

}  // namespace qm::reference
