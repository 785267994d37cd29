#pragma once
// The workstation settings files (Tillno.ini, Printers.ini,
// BranchServerSetup.ini, Database.ini) are text files of KEY=value lines:
// - the key is the text before the first "=", upper-cased, compared exactly
//   (no blanks trimmed: "TILLNO =3" is not TILLNO);
// - the value is everything after that first "=", unchanged;
// - every line must hold a "=": a line without one stops the reading with an
//   error naming the file and the line, after the lines before it have been
//   handled (a reader may ask for such lines, or blank ones only, to be
//   skipped instead);
// - a key that occurs twice takes its later value (the handler sees both).
// One reader and one writer serve every such file.

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace qm {

using KeyValueHandler = std::function<void(const QString& upperKey, const QString& value)>;

// What the reader does at a line without "=": stops, passes over it, or
// passes over it when it is blank (empty, or blanks alone) and stops at any
// other.
enum class LineWithoutEquals { Stop, Skip, SkipBlank };

// Reads the file line by line, calling the handler for each line from
// firstLine (1-based) on. Throws AppError 53 when the file is missing and
// AppError 5 at a line without "=" (unless such lines are skipped), each
// naming the file; errors thrown by the handler pass through.
void readKeyValueFile(const QString& path, const KeyValueHandler& handler, int firstLine = 1,
                      LineWithoutEquals withoutEquals = LineWithoutEquals::Stop);

// Writes the lines "KEY=value" in the given order, each ended by CR LF, in the
// same 8-bit code page the tills have always used (Latin-1). Throws AppError on
// failure.
void writeKeyValueFile(const QString& path, const QList<QPair<QString, QString>>& lines);

}  // namespace qm
