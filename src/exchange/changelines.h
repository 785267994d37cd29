#pragma once
// Where and when a record the branches share was last changed, on a line of
// its own before the record's line (type 16: "16:" the record's line type,
// its key, the branch that changed it, the moment "yyyy-MM-dd hh:mm:ss"),
// which versions knowing types 0 to 15 only pass over. The receiving branch
// writes the record's line over its own record only when that change is the
// later one (core/changestamp.h); a line it passes over so is named in the
// file's notes, with the two changes.

#include "exchange/branchexchange.h"

namespace qm::exchange {

// The line of the record of `type` and `key`, when its stamp is known.
void writeChanged(LineSink& out, RecordType type, qint32 key, const ChangeStamp& stamp);
// A type 16 line, kept in the file's notes for the record's own line (at
// the central branch, also read before a branch's own records are taken
// in, whose lines it may precede: type 11, keyed by the branch's code).
void importChangedLine(DbConnection& db, const ImportLine& line);
void keepChanged(const QString& line, ImportNotes& notes);
// The stamp the file's type 16 line gave the record of `type` and `key`
// (not known when there was none), taken out of the notes.
ChangeStamp changeSent(const ImportLine& line, RecordType type, qint32 key);

// A record's line passed over, named: "ACC005: kept as changed here on
// 19/12/2026; the branch's copy of 18/12/2026 not applied".
QString keptNote(const ImportLine& line, const QString& record, const ChangeStamp& here, const ChangeStamp& sent, const QDate& sentDay);
QString keptNote(int localBranch, int central, int source, const QString& record, const ChangeStamp& here, const ChangeStamp& sent,
                 const QDate& sentDay);

}  // namespace qm::exchange
