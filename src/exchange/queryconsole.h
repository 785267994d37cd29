#pragma once
// The SQL console: a statement an administrator types runs on the program's
// own connection, in a transaction of its own together with its log row
// (SYSTEMQUERIES), so a statement that fails, or whose log row cannot be
// written, changes nothing. Every attempt is logged: the ones that ran, the
// ones that failed (after the rollback, in a transaction of their own) and
// the ones the console refuses.

#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// Who runs the console: the operator logged in, and the authoriser whose
// administrator rights let the console open (0 when nobody was asked).
struct ConsoleUser {
    int operatorId = 0;
    int authoriserId = 0;
};

// The first word of a statement as the console reads it: the text before
// the first blank found from the second character on, trimmed. Only the
// space character ends it (a tab or a line break does not). Nothing when
// there is no such blank.
std::optional<QString> consoleFirstWord(const QString& text);

// The text logged for a statement: every literal masked as *** when the
// statement names a password column, then every apostrophe removed, blanks
// trimmed at both ends, cut to 500 characters.
QString consoleQueryCode(const QString& text);

// What a run leaves for the window.
struct ConsoleOutcome {
    bool clearText = false;                // the text was blanks only: empty the box
    std::optional<QString> rowsAffected;   // the new text of the row-count box
};

// Runs the typed text (Run): shows "Query executed" after an UPDATE or a
// DELETE, the standard error box on a failure, and a refusal for text the
// console does not run. Nothing is thrown. `showCount`, when given, is
// handed the row-count text before "Query executed" shows, so the window's
// box holds it while the message is read.
ConsoleOutcome runConsoleStatement(DbConnection& db, const QString& text, const ConsoleUser& user,
                                   const std::function<void(const QString&)>& showCount = {});

// The text logged for an opening of the console that the menu's gate refused.
inline constexpr const char* kConsoleRefusedAtMenu = "(System Console not opened: no administrator authorisation)";
// Logs that refusal as a failed attempt of the operator.
void logConsoleRefusedAtMenu(DbConnection& db, int operatorId);

}  // namespace qm::exchange
