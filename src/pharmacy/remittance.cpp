/*
 * Matches the awards a medical aid pays out to the claims of the scripts they belong to. The
 * lookups read societies, accounts, tenders and script claims; a claim fills a RemittanceEntry,
 * the text of the boxes, and enterClaimLine turns that into a line of the RemittanceCapture grid.
 * ImportRemittance takes the same path for a whole CSV file: it sums the dated lines into blocks
 * by script, fetches the claims in batches and enters each block with an award above 0 as a typed
 * line would be. Its grid replaces the old one at the very end. The SQL here is all SELECT, so the
 * captured lines live in memory.
 */
#include "pharmacy/remittance.h"

#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/tenderuse.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "pharmacy/patientname.h"
#include "pharmacy/scriptdue.h"
#include "pharmacy/scriptpart.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace qm::pharmacy {

namespace remittance {

const QString kLineError = QStringLiteral("Detailed Account Payment Error");
const QString kImportTitle = QStringLiteral("Remittance Import");

// A box's amount as shown ("1,234.50"); none when it is not a number.
std::optional<Money> shownAmount(const QString& text)
{
    // A blank box is settled before the parser sees it. enterClaimLine relies on this to tell a
    // script without a claim (blank) from a claim of 0.00.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return fmt::parseMoney(text);
}

// A script's number beyond a record's number (a barcode scanned into the
// box), in the box's words; nothing for one within it.
std::optional<QString> scriptNoBeyondLimit(const QString& text)
{
    if (!typedBeyondLimit(Figure::DocumentNo, text)) return std::nullopt;
    return beyondLimitText(QStringLiteral("Script No"), Figure::DocumentNo);
}

// Text that is not numeric becomes 0 and does not reach toInt32, so an empty member or dependant
// box does not stop the entry.
int wholeOf(const QString& text)
{
    return isNumeric(text) ? toInt32(text) : 0;
}

// Text that does not parse gives a default-constructed Rate; the line is still entered.
Rate rateOf(const QString& text)
{
    return Rate::parse(text.trimmed()).value_or(Rate());
}

// The file's lines: CR LF, a lone CR or a lone LF ends a line; a last line
// end adds no empty line.
QStringList fileLines(const QString& text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace remittance

RemittanceChoices loadRemittanceChoices(DbConnection& db)
{
    RemittanceChoices out;
    out.tenders = tillTenderNames(db, TenderUse::AccountPayment);

    // The type list is a few dozen rows: the descriptions are compared whole here.
    QSqlQuery types = db.exec(QStringLiteral("SELECT TRANTYPE, DESCRIPTION FROM TRANTYPE ORDER BY TRANTYPE"));
    // The rows come in TRANTYPE order and the loop stops at the first match, so the lowest type
    // wins when two share the description. Without a match accountPaymentType stays empty.
    while (!out.accountPaymentType && types.next())
        if (types.value(1).toString().toUpper() == QLatin1String("ACCOUNT PAYMENT")) out.accountPaymentType = types.value(0).toInt();

    QSqlQuery s = db.exec(QStringLiteral("SELECT MEDICALAIDCODE, MEDICALAIDNAME FROM MEDICALAIDSOCIETIES ORDER BY MEDICALAIDCODE"));
    while (s.next()) out.societies << MedicalAidSociety{s.value(0).toInt(), s.value(1).toString()};
    return out;
}

std::optional<int> societyCodeByName(DbConnection& db, const QString& name)
{
    // Names from the dispensing program may carry blanks: both sides are
    // trimmed. The table holds a handful of rows and needs no index for this.
    const Dialect& d = db.dialect();
    // Names are not unique in the table; the order and the limit of 1 make the lowest code the
    // answer for a name used twice.
    const QVariant code = db.scalar(d.limit(QStringLiteral("SELECT MEDICALAIDCODE FROM MEDICALAIDSOCIETIES WHERE %1 = %2 ORDER BY MEDICALAIDCODE")
                                                .arg(d.folded(QStringLiteral("TRIM(MEDICALAIDNAME)")), d.folded(QStringLiteral("?"))),
                                            1),
                                    {name.trimmed()});
    if (!code.isValid() || code.isNull()) return std::nullopt;
    return code.toInt();
}

std::optional<RemittanceAccount> findRemittanceAccount(DbConnection& db, const QString& accountNo)
{
    const QString no = accountNo.trimmed();
    // Account numbers that begin with "sys" once folded are answered as not found, the same as a
    // blank one, before any query.
    if (no.isEmpty() || Dialect::fold(no).startsWith(QLatin1String("sys"))) return std::nullopt;
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT ACCOUNTID, GLACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME FROM DEBTORS WHERE ") +
                                                        db.dialect().textEquals(QStringLiteral("ACCOUNTNO")) + QStringLiteral(" ORDER BY ACCOUNTID"),
                                                    1),
                                 {no});
    if (!row) return std::nullopt;
    RemittanceAccount a;
    a.accountId = row->value(0).toInt();
    // 0 stands for an account without a ledger account of its own.
    a.glAccountId = row->value(1).isNull() ? 0 : row->value(1).toLongLong();
    a.accountNo = row->value(2).toString();
    a.firstName = row->value(3).toString();
    a.surname = row->value(4).toString();
    // The link runs from the society to the account, so several societies may share one; the
    // lowest code is taken. An account with no society is still returned, with society left empty.
    const auto society = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT MEDICALAIDCODE, MEDICALAIDNAME FROM MEDICALAIDSOCIETIES WHERE ACCOUNTID = ? ORDER BY MEDICALAIDCODE"), 1),
        {a.accountId});
    if (society) a.society = MedicalAidSociety{society->value(0).toInt(), society->value(1).toString()};
    return a;
}

std::optional<RemittanceTender> findRemittanceTender(DbConnection& db, const QString& name)
{
    if (name.trimmed().isEmpty()) return std::nullopt;
    const auto named = tenderTypeNamed(db, name);
    if (!named) return std::nullopt;
    RemittanceTender t;
    t.tranType = named->tranType;
    t.seekAuthorisation = named->seekAuthorisation;
    t.holderDetails = named->holderDetails;
    // A tender without an exchange rate of its own gets the rate 1.
    t.rate = named->exchange.value_or(Rate(1));
    return t;
}

namespace remittance {

// A script's claim from its live lines. The patient's names come with the
// lines: a script with no patient or dependant on file still has its claim,
// without a name.
const QString kClaimColumns = QStringLiteral(
    "S.MEDAIDAWARD, S.SELLINGPRICE, S.SHORTFALL, S.MEMBERCODE, S.DEPENDENTID, H.TENDEREXCHANGERATE, "
    "M.MEMBERCODE, D.MEMBERCODE, M.SURNAME, D.DEPENDENTSURNAME, D.DEPENDENTFIRSTNAME, CASE WHEN ") + due::withParts(QStringLiteral("S.")) +
    QStringLiteral(" THEN 1 ELSE 0 END");
// The header and product joins are inner: a line without either adds nothing to the claim. The
// patient joins are left joins, and the two MEMBERCODE columns of M and D tell addClaimLine
// whether they found a row. It reads the columns by position, so a change to their order must be
// made there too.
const QString kClaimJoins = QStringLiteral(
    "INNER JOIN SCRIPTHEADERS H ON S.SCRIPTNO = H.SCRIPTNO "
    "INNER JOIN PRODUCTS P ON S.PRODUCTCODE = P.PRODUCTCODE "
    "LEFT JOIN PATIENTS M ON M.MEMBERCODE = S.MEMBERCODE "
    "LEFT JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID ");

// A script's claim as its lines are read: the medical aid's parts and the
// society's awards, each added on its own.
struct ClaimSums {
    // Kept apart from the awards because finishClaim passes the parts alone through scriptOwes
    // before it takes the awards off.
    Money parts;
    Money awards;
};

// Adds one line (the claim columns from column `at`) to its script's claim.
void addClaimLine(std::optional<ScriptClaim>& out, ClaimSums& sums, const QSqlQuery& q, int at)
{
    // `at` is 0 for lookUpScriptClaim and 1 for lookUpScriptClaims, whose rows begin with the
    // script number.
    const Money award = Money::fromVariant(q.value(at));
    const Money selling = Money::fromVariant(q.value(at + 1));
    const Money shortfall = Money::fromVariant(q.value(at + 2));
    if (!out) {
        // The first row of a script settles its member, dependant, rate and name; later rows add
        // money alone.
        out.emplace();
        out->memberCode = q.value(at + 3).toInt();
        out->dependentId = q.value(at + 4).toInt();
        out->rate = Rate::fromVariant(q.value(at + 5));
        // The dependant's own surname, else the member's.
        if (!q.value(at + 6).isNull() && !q.value(at + 7).isNull()) {
            out->patientName =
                patientSurname(q.value(at + 9).toString(), q.value(at + 8).toString()) + QLatin1Char(' ') + q.value(at + 10).toString();
        }
    }
    // The line's part to the cent, as it was charged to the society: none
    // for a line not dispensed or without its shortfall on file, which no
    // one was charged for. The awards (on the script's first line) come off
    // the claim whatever its line.
    if (q.value(at + 11).toInt() == 1) sums.parts += linePart(ScriptMoney::MedicalAid, q.value(at + 1), q.value(at + 2));
    sums.awards += award;
    // A zero award on a line with a medical aid's part leaves prevAwards as it stands, so the
    // lines that follow do not wipe out an award held on the script's first line.
    if (selling != shortfall && !award.isZero()) out->prevAwards = award;
    else if (selling == shortfall) out->prevAwards += award;
}

// The claim: what the script owes the society, less its awards.
void finishClaim(ScriptClaim& claim, const ClaimSums& sums)
{
    // The awards come off before the rate is applied, and the rounding comes last. With 80.10
    // owed, awards of 30.00 and a rate of 0.05, 50.10 gives 2.505 and the claim is 2.51. Awards
    // above what is owed make the claim negative.
    claim.claimed = (scriptOwes(sums.parts) - sums.awards).mul(claim.rate).rounded(2, Rounding::HalfAwayFromZero);
}

}  // namespace remittance

std::optional<ScriptClaim> lookUpScriptClaim(DbConnection& db, int scriptNo)
{
    using namespace remittance;
    // The line order matters: addClaimLine takes the patient and the rate from the first row it is
    // given.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + kClaimColumns + QStringLiteral(" FROM SCRIPT S ") + kClaimJoins +
                              QStringLiteral("WHERE S.SCRIPTNO = ? AND S.DELETED = 0 ORDER BY S.SCRIPTNO, S.SCRIPTLINENO"),
                          {scriptNo});
    std::optional<ScriptClaim> out;
    ClaimSums sums;
    while (q.next()) addClaimLine(out, sums, q, 0);
    // A script with no live line gives nothing, which is not the same as a claim of 0.
    if (out) finishClaim(*out, sums);
    return out;
}

// The result holds just the scripts that had rows; a number without any is absent from the hash,
// and the caller must look for that.
QHash<int, ScriptClaim> lookUpScriptClaims(DbConnection& db, const QList<int>& scriptNos)
{
    using namespace remittance;
    QHash<int, ScriptClaim> out;
    if (scriptNos.isEmpty()) return out;
    // The keys come first, so each script's lines are found by its index.
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.SCRIPTNO, ") + kClaimColumns + QStringLiteral(" FROM ") +
                              db.dialect().integerTable(QStringLiteral("K")) + QStringLiteral(" CROSS JOIN SCRIPT S ") + kClaimJoins +
                              QStringLiteral("WHERE S.SCRIPTNO = K.VALUE AND S.DELETED = 0 ORDER BY S.SCRIPTNO, S.SCRIPTLINENO"),
                          {Dialect::integerList(scriptNos)});
    std::optional<ScriptClaim> claim;
    ClaimSums sums;
    int script = 0;
    // Closes the script gathered so far. On the first row there is none yet and it returns at
    // once. The sums are reset with the claim, or the next script would start with this one's
    // parts and awards.
    const auto keep = [&] {
        if (!claim) return;
        finishClaim(*claim, sums);
        out.insert(script, *claim);
        claim.reset();
        sums = ClaimSums();
    };
    while (q.next()) {
        const int no = q.value(0).toInt();
        // The change of number marks the end of a script, which works because the query sorts by
        // script number.
        if (no != script) {
            keep();
            script = no;
        }
        addClaimLine(claim, sums, q, 1);
    }
    // No row follows the last script to close it, so it is closed here.
    keep();
    return out;
}

// The exchange rate is not cleared: it keeps its text until fillFromClaim or editClaimLine writes
// the next one.
void RemittanceEntry::clear()
{
    scriptNo.clear();
    patientName.clear();
    claimed.clear();
    awarded.clear();
    memberCode.clear();
    dependentId.clear();
    prevAwards.clear();
}

// False means the number was refused with a message. A blank box or a script that is not found
// gives true and leaves the other boxes as they were.
bool RemittanceCapture::loadScriptClaim(DbConnection& db, RemittanceEntry& e) const
{
    if (e.scriptNo.trimmed().isEmpty()) return true;
    if (!isNumeric(e.scriptNo)) {
        msgBox(QStringLiteral("Script Number Must Be Numeric"), QStringLiteral("Medical Aid Reconciliation"), MsgIcon::Warning);
        return false;
    }
    if (const auto refused = remittance::scriptNoBeyondLimit(e.scriptNo)) {
        msgBox(*refused, QStringLiteral("Medical Aid Reconciliation"), MsgIcon::Warning);
        return false;
    }
    const std::optional<ScriptClaim> c = lookUpScriptClaim(db, toInt32(e.scriptNo));
    if (c) fillFromClaim(*c, e);
    return true;
}

// Sets every box but the script number, which the caller must have filled.
void RemittanceCapture::fillFromClaim(const ScriptClaim& c, RemittanceEntry& e)
{
    e.memberCode = QString::number(c.memberCode);
    e.dependentId = QString::number(c.dependentId);
    e.exchangeRate = fmt::plain(c.rate);
    e.patientName = c.patientName;
    e.claimed = fmt::money(c.claimed);
    // Full payment is proposed as the award; the user or the import may replace it.
    e.awarded = e.claimed;
    e.prevAwards = fmt::plain(c.prevAwards);
}

// Tells beforehand that enterClaimLine would turn the award into 0.00. It has to be asked before
// the entry, since a line that is entered clears the boxes. The limits are not tested here, so the
// entry may still be refused.
bool RemittanceCapture::awardBelowZero(const RemittanceEntry& e)
{
    using namespace remittance;
    const std::optional<Money> award = shownAmount(e.awarded);
    return isNumeric(e.scriptNo) && award && award->isNegative() && shownAmount(e.claimed);
}

RemittanceCapture::EnterResult RemittanceCapture::enterClaimLine(RemittanceEntry& e)
{
    using namespace remittance;
    if (!isNumeric(e.scriptNo)) {
        msgBox(QStringLiteral("Select the script to pay"), kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    if (const auto refused = scriptNoBeyondLimit(e.scriptNo)) {
        msgBox(*refused, kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    // A scan in the amount box is no award.
    if (typedBeyondLimit(Figure::Amount, e.awarded)) {
        msgBox(beyondLimitText(QStringLiteral("Awarded"), Figure::Amount), kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    std::optional<Money> award = shownAmount(e.awarded);
    if (!award) {
        msgBox(QStringLiteral("Re-select your script to pay"), kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    const std::optional<Money> claimed = shownAmount(e.claimed);
    if (!claimed) {
        // No claim was loaded for this script: the award is emptied and no message is shown. The
        // import depends on this quiet result for scripts that have no claim.
        e.awarded.clear();
        return EnterResult::NoScript;
    }
    // An award below 0 is entered as 0.00, so no line of the grid takes money off the total.
    if (award->isNegative()) award = Money();

    RemittanceLine line;
    line.scriptNo = toInt32(e.scriptNo);
    line.patientName = e.patientName;
    line.claimed = *claimed;
    line.awarded = *award;
    line.memberCode = wholeOf(e.memberCode);
    line.prevAwards = shownAmount(e.prevAwards).value_or(Money());
    line.dependentId = wholeOf(e.dependentId);
    line.rate = rateOf(e.exchangeRate);

    // A line taken back for editing is replaced in its place; otherwise, or when the row is out of
    // range, the line goes to the end. Either way m_currentRow points at the line just entered.
    if (m_editingLine && m_editRow >= 0 && m_editRow < m_lines.size()) {
        m_lines[m_editRow] = line;
        m_currentRow = m_editRow;
    } else {
        m_lines << line;
        m_currentRow = int(m_lines.size()) - 1;
    }
    e.clear();
    m_editRow = 0;
    m_editingLine = false;
    return EnterResult::Entered;
}

// The line being edited is left out, as its amount is about to be replaced from the boxes. With
// awards of 10, 20 and 30 and the second in editing, the total is 40.
Money RemittanceCapture::total() const
{
    Money sum;
    for (int i = 0; i < m_lines.size(); ++i)
        if (!(m_editingLine && i == m_editRow)) sum += m_lines.at(i).awarded;
    return sum;
}

// The line stays in the list while it is edited; enterClaimLine overwrites it. A row out of range
// is ignored.
void RemittanceCapture::editClaimLine(int row, RemittanceEntry& e)
{
    if (row < 0 || row >= m_lines.size()) return;
    const RemittanceLine& l = m_lines.at(row);
    e.scriptNo = QString::number(l.scriptNo);
    e.patientName = l.patientName;
    e.claimed = fmt::money(l.claimed);
    // The award starts again at 0.00 and not at its old amount, so it has to be typed anew.
    e.awarded = QStringLiteral("0.00");
    e.memberCode = QString::number(l.memberCode);
    e.prevAwards = fmt::plain(l.prevAwards);
    e.dependentId = QString::number(l.dependentId);
    e.exchangeRate = fmt::plain(l.rate);
    m_editRow = row;
    m_editingLine = true;
}

void RemittanceCapture::removeClaimLine(int row)
{
    if (row < 0 || row >= m_lines.size()) return;
    m_lines.removeAt(row);
    // The selection stays at the same index, now the line that followed, or moves to the new last
    // line. Removing row 2 of three lines gives min(2, 1) = 1; an emptied grid gives -1.
    m_currentRow = m_lines.isEmpty() ? -1 : std::min(row, int(m_lines.size()) - 1);
    // A line taken back for editing moves with its neighbours.
    if (m_editingLine) {
        if (m_editRow == row) {
            // The edited line is gone, so the next entry is added at the end; otherwise it would
            // overwrite a neighbour.
            m_editingLine = false;
            m_editRow = 0;
        } else if (m_editRow > row) {
            // With row 3 in editing, removing row 1 moves the edited line to row 2.
            --m_editRow;
        }
    }
}

void RemittanceCapture::clear()
{
    m_lines.clear();
    m_editRow = 0;
    m_editingLine = false;
    m_currentRow = -1;
}

// No line is in editing after this, so enterClaimLine appends the imported lines one after the
// other.
void RemittanceCapture::startImport()
{
    clear();
    m_editRow = -1;
}

std::optional<RemittanceFileSettings> LoadRemittanceSettings(DbConnection& db, int societyCode)
{
    const auto row = db.firstRow(QStringLiteral("SELECT EDIFILETYPE, SCRIPTCOLNO, AWARDCOLNO FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE = ?"),
                                 {societyCode});
    // The three settings count as a set: one null among them and the society has no usable file
    // settings.
    if (!row || row->value(0).isNull() || row->value(1).isNull() || row->value(2).isNull()) return std::nullopt;
    return RemittanceFileSettings{row->value(0).toString().trimmed(), row->value(1).toInt(), row->value(2).toInt()};
}

// Fields are counted from 0, and so are the column numbers in the settings. With a comma, field 1
// of "a,b,c" is "b"; a number past the end gives the last field, here "c". Quote marks get no
// special treatment.
QString GetDelimitedField(const QString& text, int fieldNo, QChar separator)
{
    QString rest = text;
    for (int i = 0; i < fieldNo; ++i) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) break;
        rest = rest.mid(at + 1);
    }
    const qsizetype end = rest.indexOf(separator);
    return end < 0 ? rest : rest.left(end);
}

bool readsAsDate(const QString& text)
{
    // The whole field must fit a form and be a real day: 2024/02/30 fails, and so does a date
    // followed by a time. ImportRemittance takes a line that fails for a heading or total.
    static const char* const kForms[] = {"yyyy/MM/dd", "yyyy/M/d", "yyyy-MM-dd", "yyyy-M-d", "dd/MM/yyyy", "d/M/yyyy",
                                         "dd-MM-yyyy", "d-M-yyyy", "dd.MM.yyyy", "dd-MMM-yyyy", "d-MMM-yyyy", "d MMM yyyy",
                                         "dd MMM yyyy", "yyyyMMdd"};
    const QString t = text.trimmed();
    // Every form begins with a digit: headings and totals are done with at once.
    if (t.isEmpty() || !t.front().isDigit()) return false;
    for (const char* form : kForms)
        if (QDate::fromString(t, QLatin1String(form)).isValid()) return true;
    return false;
}

namespace remittance {

// A run of dated lines of one script: its award, as the grid would take it.
struct ImportBlock {
    int script = 0;  // 0: the script field was no number
    Money award;
    // File lines, not grid lines: the counts of entered and skipped lines shown at the end are
    // made from this.
    int lines = 0;
};

// A line the import cannot read.
struct Unreadable {
    int line = 0;
    QString reason;
};

// The import treats the outcomes differently: a field that is not a number costs its own line,
// while one too large stops the whole file.
enum class Field { Number, NotNumber, TooLarge };

// A script number: digits only (no sign, no decimals) that fit 32 bits.
Field scriptField(const QString& text, int& script)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Field::NotNumber;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Field::NotNumber;
    bool ok = false;
    // More than 12 characters are not converted at all: ok stays false and the field is too large,
    // leading zeros included. 2147483647 is the highest number taken; 2147483648 converts but
    // fails the next test.
    const qint64 n = t.size() > 12 ? -1 : t.toLongLong(&ok);
    if (!ok || n > std::numeric_limits<int32_t>::max()) return Field::TooLarge;
    script = int(n);
    return Field::Number;
}

// An award: a plain decimal, a minus sign allowed (no plus sign, no
// thousands separators, no exponent), within the money range.
Field awardField(const QString& text, Money& award)
{
    // Static, so the pattern is built once and not for each dated line.
    static const QRegularExpression plain(QStringLiteral(R"(^-?(\d+)(\.(\d+))?$)"));
    const auto m = plain.match(text.trimmed());
    if (!m.hasMatch()) return Field::NotNumber;
    // The digits before the point are counted first, so an endless number does not reach
    // parseExact. One that passes but is still out of range ends in the catch below with the same
    // result.
    if (m.capturedLength(1) > 15) return Field::TooLarge;
    try {
        const auto parsed = Money::parseExact(text.trimmed());
        if (!parsed) return Field::NotNumber;  // more decimals than money keeps
        award = *parsed;
        return Field::Number;
    } catch (const AppError&) {
        return Field::TooLarge;
    }
}

bool controlByte(char c)
{
    // The cast matters where char is signed: byte 0xE9 would be negative there and count as below
    // 0x20. Tab, form feed and 0x1A, the old end-of-file mark, are let through. A zero byte is
    // caught, which is how UTF-16 text without a byte-order mark shows up.
    const auto u = uchar(c);
    return u < 0x20 && u != '\t' && u != '\f' && u != 0x1A;
}

}  // namespace remittance

// capture and entry are assigned after the file and the claims have been read whole, so each
// earlier return, cancelled or refused, leaves both as they were.
RemittanceImport ImportRemittance(DbConnection& db, RemittanceCapture& capture, RemittanceEntry& entry, const QString& fileName,
                                  const QString& societyCode, const ImportProgress& progress, const ImportEnding& ending)
{
    using namespace remittance;
    RemittanceImport out;
    // Reports the end to the caller before the message appears. A cancelled import does not pass
    // here and calls no ending.
    const auto warn = [&ending](const QString& text) {
        if (ending) ending(false);
        msgBox(text, kImportTitle, MsgIcon::Warning);
    };
    const std::optional<RemittanceFileSettings> settings =
        isNumeric(societyCode) ? LoadRemittanceSettings(db, toInt32(societyCode)) : std::nullopt;
    if (!settings || settings->fileType.toUpper() != QLatin1String("CSV")) {
        warn(QStringLiteral("The remittance file settings of this medical aid are not set for CSV files. Nothing was imported."));
        return out;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(QStringLiteral("The remittance file could not be read. Nothing was imported."));
        return out;
    }
    // Tested before readAll, so a file over the limit is not loaded into memory.
    if (file.size() > kMaxRemittanceFileBytes) {
        // The size is rounded up to whole MB: with a limit of 10 MB, a file one byte over is
        // reported as 11 MB and not as 10.
        warn(QStringLiteral("The remittance file is %1 MB; files over %2 MB are not imported. Ask the medical aid for the remittance in "
                            "smaller files. Nothing was imported.")
                 .arg((file.size() + (1 << 20) - 1) >> 20)
                 .arg(kMaxRemittanceFileBytes >> 20));
        return out;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no way to report a failure, so a file that broke off half way is noticed here.
    if (file.error() != QFileDevice::NoError) {
        warn(QStringLiteral("The remittance file could not be read. Nothing was imported."));
        return out;
    }
    file.close();
    // Without a progress callback the import runs through; a callback that returns false cancels
    // it.
    const auto goOn = [&](int percent) { return !progress || progress(percent); };
    const auto cancelled = [&] {
        out.cancelled = true;
        return out;
    };

    // The text: single-byte, or UTF-8 when it begins with its byte-order mark.
    qsizetype at = 0;
    bool utf8 = false;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // The mark has to be skipped, or the first line would not begin with a digit and a date
        // there would be missed.
        at = 3;
        utf8 = true;
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        warn(QStringLiteral("The remittance file is UTF-16 text. Save it as a CSV file (ANSI or UTF-8) and import it again. "
                            "Nothing was imported."));
        return out;
    }

    // 1. The whole file is read into blocks; the grid stays as it is.
    QList<ImportBlock> blocks;
    // Lines for script 7 of 10.00 and 5.00, then script 8 of 4.00, give two blocks: 7 with 15.00
    // from 2 lines and 8 with 4.00 from 1 line.
    ImportBlock pending;
    std::optional<Unreadable> unreadable;
    int dated = 0;
    int skipped = 0;
    const auto flush = [&] {
        if (pending.lines == 0) return;
        blocks << pending;
        pending = ImportBlock{};
    };
    int lineNo = 0;
    while (at < bytes.size() && !unreadable) {
        qsizetype end = at;
        while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n') ++end;
        const QByteArrayView raw(bytes.constData() + at, end - at);
        // CR LF is stepped over as one line end. After a last line without an end, `at` lands one
        // past the size, which ends the loop.
        at = end + (end + 1 < bytes.size() && bytes.at(end) == '\r' && bytes.at(end + 1) == '\n' ? 2 : 1);
        ++lineNo;
        if (lineNo % 20000 == 0 && !goOn(int(at * 40 / bytes.size()))) return cancelled();
        if (std::any_of(raw.begin(), raw.end(), controlByte)) {
            unreadable = Unreadable{lineNo, QStringLiteral("is not text: the file may be binary or UTF-16")};
            break;
        }
        const QString line = utf8 ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        // Bytes that are not valid UTF-8 decode to the replacement character. The single-byte
        // reading has no such case, since each byte is a character.
        if (utf8 && line.contains(QChar::ReplacementCharacter)) {
            unreadable = Unreadable{lineNo, QStringLiteral("is not UTF-8 text, as the file's beginning says")};
            break;
        }
        if (!readsAsDate(GetDelimitedField(line, 0))) {
            // An undated line closes the block, so the same script further down starts a second
            // one and gets its own grid line.
            flush();
            continue;
        }
        // Counted before the award is read, so a file whose dated lines are all skipped still
        // passes the test for a remittance below.
        ++dated;
        Money award;
        const QString awardText = GetDelimitedField(line, settings->awardColumn).trimmed();
        const Field a = awardField(awardText, award);
        if (a == Field::TooLarge) {
            unreadable = Unreadable{lineNo, QStringLiteral("holds an award beyond the largest amount: %1").arg(awardText.left(40))};
            break;
        }
        if (a == Field::NotNumber) {
            // The line is passed over without closing the block; lines of the same script after it
            // still add to the same award.
            ++skipped;
            continue;
        }
        int script = 0;
        const QString scriptText = GetDelimitedField(line, settings->scriptColumn).trimmed();
        // A field that is no number leaves script at 0. Such lines gather in blocks of script 0,
        // for which no claim is fetched.
        if (scriptField(scriptText, script) == Field::TooLarge) {
            unreadable = Unreadable{lineNo, QStringLiteral("holds a script number too large to be one: %1").arg(scriptText.left(40))};
            break;
        }
        // A new script without a closing line: the award so far belongs to the previous one.
        if (pending.lines > 0 && script != pending.script) flush();
        pending.script = script;
        try {
            // Negative awards count too: 10.00 and -10.00 in one block leave nothing, and the
            // block is skipped.
            pending.award += award;
        } catch (const AppError&) {
            unreadable = Unreadable{lineNo, QStringLiteral("takes the awards of script %1 past the largest amount").arg(scriptText)};
            break;
        }
        ++pending.lines;
    }
    if (unreadable) {
        warn(QStringLiteral("Line %1 of the remittance file %2. Nothing was imported.").arg(unreadable->line).arg(unreadable->reason));
        return out;
    }
    // The file may end without a closing line, so the last block is taken in here.
    flush();
    if (dated == 0) {
        // Another layout, or no remittance at all: not a success.
        warn(QStringLiteral("The remittance file holds no line that begins with a date. Nothing was imported."));
        return out;
    }

    // 2. The scripts' claims, a batch at a time.
    QList<int> wanted;
    for (const ImportBlock& b : std::as_const(blocks))
        if (b.script != 0 && b.award > Money()) wanted << b.script;
    std::sort(wanted.begin(), wanted.end());
    // A script with several blocks is looked up once; its blocks share the claim.
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    constexpr int kBatch = 1000;
    QHash<int, ScriptClaim> claims;
    claims.reserve(wanted.size());
    for (qsizetype i = 0; i < wanted.size(); i += kBatch) {
        // This stage covers 40 to 90 percent: with 2500 scripts the batches report 40, 60 and 80.
        // It is also the point between batches at which the user can cancel.
        if (!goOn(40 + int(i * 50 / wanted.size()))) return cancelled();
        claims.insert(lookUpScriptClaims(db, wanted.mid(i, kBatch)));
    }
    if (!goOn(90)) return cancelled();

    // 3. The lines, entered as typed ones are, into a grid of their own that
    // then takes the place of the old one.
    RemittanceCapture imported;
    imported.startImport();
    RemittanceEntry e = entry;
    // Starts with the dated lines whose award was no number; the blocks that are not entered add
    // theirs.
    out.skipped = skipped;
    for (const ImportBlock& b : std::as_const(blocks)) {
        bool entered = false;
        if (b.award > Money()) {
            e.clear();
            e.scriptNo = QString::number(b.script);
            // Without a claim the claimed box stays blank, so enterClaimLine answers NoScript and
            // the block counts as skipped.
            if (const auto c = claims.constFind(b.script); c != claims.cend()) RemittanceCapture::fillFromClaim(*c, e);
            // Must come after fillFromClaim, which puts the claimed amount into this box.
            e.awarded = fmt::money(b.award);
            entered = imported.enterClaimLine(e) == RemittanceCapture::EnterResult::Entered;
            e.clear();
        }
        (entered ? out.entered : out.skipped) += b.lines;
    }
    capture = imported;
    entry = e;
    out.read = true;
    // The answer is not looked at: the grid has been replaced and it is too late to cancel.
    goOn(100);

    if (ending) ending(true);
    if (out.skipped == 0)
        msgBox(QStringLiteral("All Remittance lines imported successfully"), kImportTitle, MsgIcon::Information);
    else
        msgBox(QStringLiteral("Remittance lines imported: %1. Lines skipped: %2.").arg(out.entered).arg(out.skipped), kImportTitle,
               MsgIcon::Warning);
    return out;
}

}  // namespace qm::pharmacy
