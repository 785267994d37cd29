#pragma once
// Typed text checked before a save: no longer than its column holds (the
// length as the table was laid out, read from the database, so one check
// serves every engine: SQLite would keep the longer text, PostgreSQL would
// refuse it), and no NUL or other control character (which no column should
// hold and which the server answers with a confusing error), nor a character
// that turns the direction of the text (which shows it in another order than
// it is kept).

#include <QList>
#include <QString>

namespace qm {

class DbConnection;

struct TextField {
    QString column;  // the table's column
    QString label;   // the field as the window names it
    QString value;
};

// The declared length of a text column (VARCHAR(n)); 0 when it has none.
// Read once per connection and table.
int textColumnLength(DbConnection& db, const QString& table, const QString& column);

// Whether a text holds a NUL or another control character (a line break or
// a tab among them): typed or received, no column takes one.
bool holdsControlCharacter(const QString& value);

// The first problem with a value, as a message naming the field; empty when
// there is none. maxLength 0: no length limit.
QString textProblem(const QString& label, const QString& value, int maxLength);

// The first problem among the fields, checked against their columns in the
// table; empty when there is none.
QString firstTextProblem(DbConnection& db, const QString& table, const QList<TextField>& fields);
// The same, thrown as AppError with the problem's message.
void checkTextFields(DbConnection& db, const QString& table, const QList<TextField>& fields);

}  // namespace qm
