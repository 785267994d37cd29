#pragma once
// Document lines sent by a branch to the central branch (record type 9) and
// price changes sent by the central branch to the others (record type 10).
//
// Type 9: "9: " and 36 fields, one line per TRANSACTIONS row of this
// branch's documents of category 10 and below numbered above the last one
// sent. Field 22 carries the row's line number (TRANSLINENO): the central
// branch keys a line on branch, document and line number when that is not
// 0, else on branch, document, product and pack size (files of the earlier
// form, whose field 22 is always 0). The central branch records the lines:
// no stock or ledger posting moves, nor a balance, but for a line on a
// party's account (a supplier's or a debtor account's) dated in a period the
// year-end closed here: it is counted in the open period, its change joining
// the party's balance brought forward, and the file names it; a party
// without a balance row here refuses the file. So does a line, in any
// period, on a debtor account deleted here (its balance row left behind),
// or on a supplier's account of a supplier not on file here (deleted, or
// one a branch made before its records travelled), which no window shows.
// A product or VAT code a line names that is not on file here is named.
//
// Type 10: "10:" and 7 fields (product, pack size, the four prices of the
// stock line of that product and pack size, the change's day); the
// receiving branch reprices its first stock line of that product and pack
// size, and passes a line over when it has none.

#include <QDate>
#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

struct ExportFile;
struct ImportLine;
struct ImportNotes;
class LineSink;

// The lines of the documents numbered above `file.lastSent`. The number
// counter's row is locked first, so a document still being saved is waited
// for; lines numbered at or above the counter then are left for the next
// run. `out.lastTransNo` gets the number of the last line written.
void exportTransactionLines(DbConnection& db, const ExportFile& file, LineSink& out);
void importTransactionLine(DbConnection& db, const ImportLine& line);
// Once a file's lines are applied: each of its documents the lines counted
// in a balance brought forward, named in `notes.taken` with the party and
// the amount.
void nameCarriedForward(DbConnection& db, int source, ImportNotes& notes);
// A branch's document as Process File names it: "12 (GOODS RECEIVED) of
// 14-Dec-2026", its type as described here.
QString documentOf(DbConnection& db, qint64 transNo, int tranType, const QDate& day);

// The price changes recorded on or after the run's since-date, each with
// the prices its stock lines of the same product and pack size hold now.
void exportPriceChangeLines(DbConnection& db, const ExportFile& file, LineSink& out);
void importPriceChangeLine(DbConnection& db, const ImportLine& line);

}  // namespace qm::exchange
