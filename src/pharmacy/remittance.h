#pragma once
// Capturing a medical-aid society's remittance, without widgets: what the
// window lists when it opens (tenders, the account-payment type, societies),
// the look-ups of account, society, tender and script claim, the captured
// lines with their running total, and the import of a society's CSV
// remittance file through the same look-up and line entry as typed lines.
//
// Amounts of a line are in the currency of the script's tender: the claim is
// the medical aid's base-currency part times the script's rate, and the award
// is typed in the same units. The save brings them back with that rate.

#include "core/money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::pharmacy {

struct MedicalAidSociety {
    int code = 0;
    QString name;
};

// What the window fills its lists from when it opens.
struct RemittanceChoices {
    QStringList tenders;                     // TRANTYPE.TENDERTYPE of the POS tenders, by name
    std::optional<int> accountPaymentType;   // the "ACCOUNT PAYMENT" transaction type
    QList<MedicalAidSociety> societies;      // by code
};
RemittanceChoices loadRemittanceChoices(DbConnection& db);

// The society of exactly this name (any letter case); none when no row.
std::optional<int> societyCodeByName(DbConnection& db, const QString& name);

// A debtor account chosen by its exact number; the system account ("Sys...")
// is never found.
struct RemittanceAccount {
    int accountId = 0;
    qint64 glAccountId = 0;  // 0 when empty
    QString accountNo;       // as stored
    QString firstName;
    QString surname;
    std::optional<MedicalAidSociety> society;  // the society whose account it is
};
std::optional<RemittanceAccount> findRemittanceAccount(DbConnection& db, const QString& accountNo);

// A tender chosen by its exact name (any letter case).
struct RemittanceTender {
    int tranType = 0;
    Rate rate = Rate(1);  // TENDEREXCHANGE; 1 when empty
    bool seekAuthorisation = false;
    bool holderDetails = false;
};
std::optional<RemittanceTender> findRemittanceTender(DbConnection& db, const QString& name);

// The claim of one script: what the medical aid's part still lacks, in the
// script's tender currency, and the awards it had before (base currency).
// The part is its lines' parts each to the cent, as they were charged to the
// society (scriptpart.h: a line not dispensed or without its shortfall on
// file adds nothing, a script whose parts come to 0 or less owes nothing):
// awarding the whole claim leaves the society owing nothing for the script.
struct ScriptClaim {
    int memberCode = 0;
    int dependentId = 0;
    Rate rate = Rate(1);
    QString patientName;
    Money claimed;     // tender currency, two decimals
    Money prevAwards;  // base currency
};
// None when the script has no live line of a product on file.
std::optional<ScriptClaim> lookUpScriptClaim(DbConnection& db, int scriptNo);
// The claims of many scripts in one statement, by script number: those on
// file (an import looks its scripts up so, a batch at a time).
QHash<int, ScriptClaim> lookUpScriptClaims(DbConnection& db, const QList<int>& scriptNos);

// One captured line.
struct RemittanceLine {
    int scriptNo = 0;
    QString patientName;
    Money claimed;  // tender currency
    Money awarded;  // tender currency
    int memberCode = 0;
    Money prevAwards;  // base currency
    int dependentId = 0;
    Rate rate = Rate(1);
};

// The entry row above the grid as its boxes hold it (texts as shown).
struct RemittanceEntry {
    QString scriptNo;
    QString patientName;
    QString claimed;
    QString awarded;
    QString memberCode;
    QString dependentId;
    QString prevAwards;
    QString exchangeRate;
    void clear();  // ClearScriptEntry (the rate box keeps its value)
};

// The captured remittance: its lines and running total, and which line was
// taken back for editing.
class RemittanceCapture {
public:
    const QList<RemittanceLine>& lines() const { return m_lines; }
    // The awards of the grid's lines, but for the line taken back for editing.
    Money total() const;
    int editRow() const { return m_editRow; }
    bool editingLine() const { return m_editingLine; }

    // LoadScriptClaim: fills the entry from the script's claim and proposes
    // the whole claim as the award. A script number that is not a number
    // shows "Script Number Must Be Numeric" and returns false; a script not
    // on file leaves the entry as it was (true, nothing shown).
    bool loadScriptClaim(DbConnection& db, RemittanceEntry& entry) const;
    // The entry filled from a claim looked up already, as LoadScriptClaim
    // fills it.
    static void fillFromClaim(const ScriptClaim& claim, RemittanceEntry& entry);

    enum class EnterResult { Entered, Refused, NoScript };
    // EnterClaimLine: the entry becomes a grid line (the line taken back, or a
    // new one at the end) and joins the total; the entry is cleared. Refused
    // shows its message (the script box takes the focus); NoScript empties
    // the award box silently.
    EnterResult enterClaimLine(RemittanceEntry& entry);
    // The entry would be entered with its award below zero made 0.00.
    static bool awardBelowZero(const RemittanceEntry& entry);
    // The grid's current row: where the last line was entered, or the row
    // that took a removed one's place; -1 for none.
    int currentRow() const { return m_currentRow; }

    // EditClaimLine: the row goes back into the entry and out of the total.
    void editClaimLine(int row, RemittanceEntry& entry);
    // RemoveClaimLine: the row leaves the grid and the total.
    void removeClaimLine(int row);
    // Cancel: no lines, total 0, nothing taken back.
    void clear();
    // The import adds every line at the end.
    void startImport();

private:
    QList<RemittanceLine> m_lines;
    int m_editRow = 0;
    bool m_editingLine = false;
    int m_currentRow = -1;
};

// A society's remittance file layout.
struct RemittanceFileSettings {
    QString fileType;      // EDIFILETYPE
    int scriptColumn = 0;  // SCRIPTCOLNO, from 0
    int awardColumn = 0;   // AWARDCOLNO, from 0
};
// LoadRemittanceSettings: none when the society has no row or any of its
// three settings is empty.
std::optional<RemittanceFileSettings> LoadRemittanceSettings(DbConnection& db, int societyCode);

// Field n (from 0) of a separated text; past the last field, the last field.
QString GetDelimitedField(const QString& text, int fieldNo, QChar separator = QLatin1Char(','));

// Whether a file's first field reads as a date.
bool readsAsDate(const QString& text);

// The largest remittance file the import reads: about a million lines.
constexpr qint64 kMaxRemittanceFileBytes = 32LL * 1024 * 1024;

// How far an import has come (0 to 100); false from it cancels the import.
using ImportProgress = std::function<bool(int percent)>;
// Called once, just before the import tells the operator how it went, with
// whether it took the file's lines (they are then in the capture and the
// entry): the window puts its progress away and shows the lines, so that the
// message stands alone on the screen over the grid it speaks of. Not called
// when the operator cancelled (there is no message then).
using ImportEnding = std::function<void(bool imported)>;

// ImportRemittance: reads the society's CSV remittance file into the capture
// (replacing its lines) and tells the operator how it went (title
// "Remittance Import"). The file is read whole and its scripts looked up
// before the grid changes: an unreadable file, a line that cannot be read
// (not text, a script number or an award out of range, awards of a script
// adding up past the money range: refused with the line's number), a file
// over the size limit, a file without a dated line, a society without CSV
// settings, a failed look-up or a cancel change nothing. A file may be single-byte text or UTF-8 with or
// without its byte-order mark; UTF-16 and binary files are refused. Script
// numbers are digits and awards plain decimals ("-" allowed); anything else
// is no number. Counts are of dated lines.
struct RemittanceImport {
    bool read = false;       // the file was read with the society's settings
    bool cancelled = false;  // the operator stopped it: nothing changed
    int entered = 0;         // dated lines whose award reached the grid
    int skipped = 0;         // dated lines that did not
};
RemittanceImport ImportRemittance(DbConnection& db, RemittanceCapture& capture, RemittanceEntry& entry,
                                  const QString& fileName, const QString& societyCode, const ImportProgress& progress = {},
                                  const ImportEnding& ending = {});

}  // namespace qm::pharmacy
