#include "pharmacy/remittance.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "pharmacy/patientname.h"

#include <QDate>
#include <QFile>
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
    if (text.trimmed().isEmpty()) return std::nullopt;
    return fmt::parseMoney(text);
}

int wholeOf(const QString& text)
{
    return isNumeric(text) ? toInt32(text) : 0;
}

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
    out.tenders = tillTenderNames(db);

    // The type list is a few dozen rows: the descriptions are compared whole here.
    QSqlQuery types = db.exec(QStringLiteral("SELECT TRANTYPE, DESCRIPTION FROM TRANTYPE ORDER BY TRANTYPE"));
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
    if (no.isEmpty() || Dialect::fold(no).startsWith(QLatin1String("sys"))) return std::nullopt;
    const auto row = db.firstRow(db.dialect().limit(QStringLiteral("SELECT ACCOUNTID, GLACCOUNTID, ACCOUNTNO, FIRSTNAME, SURNAME FROM DEBTORS WHERE ") +
                                                        db.dialect().textEquals(QStringLiteral("ACCOUNTNO")) + QStringLiteral(" ORDER BY ACCOUNTID"),
                                                    1),
                                 {no});
    if (!row) return std::nullopt;
    RemittanceAccount a;
    a.accountId = row->value(0).toInt();
    a.glAccountId = row->value(1).isNull() ? 0 : row->value(1).toLongLong();
    a.accountNo = row->value(2).toString();
    a.firstName = row->value(3).toString();
    a.surname = row->value(4).toString();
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
    t.rate = named->exchange.value_or(Rate(1));
    return t;
}

std::optional<ScriptClaim> lookUpScriptClaim(DbConnection& db, int scriptNo)
{
    // The patient's names come with the lines: a script with no patient or
    // dependant on file still has its claim, without a name.
    QSqlQuery q = db.exec(QStringLiteral("SELECT S.MEDAIDAWARD, S.SELLINGPRICE, S.SHORTFALL, S.MEMBERCODE, S.DEPENDENTID, H.TENDEREXCHANGERATE, "
                                         "M.MEMBERCODE, D.MEMBERCODE, M.SURNAME, D.DEPENDENTSURNAME, D.DEPENDENTFIRSTNAME "
                                         "FROM SCRIPT S INNER JOIN SCRIPTHEADERS H ON S.SCRIPTNO = H.SCRIPTNO "
                                         "INNER JOIN PRODUCTS P ON S.PRODUCTCODE = P.PRODUCTCODE "
                                         "LEFT JOIN PATIENTS M ON M.MEMBERCODE = S.MEMBERCODE "
                                         "LEFT JOIN PATIENTDEPENDENTS D ON D.MEMBERCODE = S.MEMBERCODE AND D.DEPENDENTID = S.DEPENDENTID "
                                         "WHERE S.SCRIPTNO = ? AND S.DELETED = 0 ORDER BY S.SCRIPTNO, S.SCRIPTLINENO"),
                          {scriptNo});
    std::optional<ScriptClaim> out;
    Money claimedBase;
    while (q.next()) {
        const Money award = Money::fromVariant(q.value(0));
        const Money selling = Money::fromVariant(q.value(1));
        const Money shortfall = Money::fromVariant(q.value(2));
        if (!out) {
            out.emplace();
            out->memberCode = q.value(3).toInt();
            out->dependentId = q.value(4).toInt();
            out->rate = Rate::fromVariant(q.value(5));
            // The dependant's own surname, else the member's.
            if (!q.value(6).isNull() && !q.value(7).isNull()) {
                out->patientName = patientSurname(q.value(9).toString(), q.value(8).toString()) + QLatin1Char(' ') + q.value(10).toString();
            }
        }
        claimedBase += selling - shortfall - award;
        if (selling != shortfall && !award.isZero()) out->prevAwards = award;
        else if (selling == shortfall) out->prevAwards += award;
    }
    if (!out) return out;
    out->claimed = claimedBase.mul(out->rate).rounded(2, Rounding::HalfAwayFromZero);
    return out;
}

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

bool RemittanceCapture::loadScriptClaim(DbConnection& db, RemittanceEntry& e) const
{
    if (e.scriptNo.trimmed().isEmpty()) return true;
    if (!isNumeric(e.scriptNo)) {
        msgBox(QStringLiteral("Script Number Must Be Numeric"), QStringLiteral("Medical Aid Reconciliation"), MsgIcon::Warning);
        return false;
    }
    const std::optional<ScriptClaim> c = lookUpScriptClaim(db, toInt32(e.scriptNo));
    if (!c) return true;
    e.memberCode = QString::number(c->memberCode);
    e.dependentId = QString::number(c->dependentId);
    e.exchangeRate = fmt::plain(c->rate);
    e.patientName = c->patientName;
    e.claimed = fmt::money(c->claimed);
    e.awarded = e.claimed;
    e.prevAwards = fmt::plain(c->prevAwards);
    return true;
}

RemittanceCapture::EnterResult RemittanceCapture::enterClaimLine(RemittanceEntry& e)
{
    using namespace remittance;
    if (!isNumeric(e.scriptNo)) {
        msgBox(QStringLiteral("Select the script to pay"), kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    std::optional<Money> award = shownAmount(e.awarded);
    if (!award) {
        msgBox(QStringLiteral("Re-select your script to pay"), kLineError, MsgIcon::Warning);
        return EnterResult::Refused;
    }
    const std::optional<Money> claimed = shownAmount(e.claimed);
    if (!claimed) {
        e.awarded.clear();
        return EnterResult::NoScript;
    }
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

Money RemittanceCapture::total() const
{
    Money sum;
    for (int i = 0; i < m_lines.size(); ++i)
        if (!(m_editingLine && i == m_editRow)) sum += m_lines.at(i).awarded;
    return sum;
}

void RemittanceCapture::editClaimLine(int row, RemittanceEntry& e)
{
    if (row < 0 || row >= m_lines.size()) return;
    const RemittanceLine& l = m_lines.at(row);
    e.scriptNo = QString::number(l.scriptNo);
    e.patientName = l.patientName;
    e.claimed = fmt::money(l.claimed);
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
    m_currentRow = m_lines.isEmpty() ? -1 : std::min(row, int(m_lines.size()) - 1);
    // A line taken back for editing moves with its neighbours.
    if (m_editingLine) {
        if (m_editRow == row) {
            m_editingLine = false;
            m_editRow = 0;
        } else if (m_editRow > row) {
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

void RemittanceCapture::startImport()
{
    clear();
    m_editRow = -1;
}

std::optional<RemittanceFileSettings> LoadRemittanceSettings(DbConnection& db, int societyCode)
{
    const auto row = db.firstRow(QStringLiteral("SELECT EDIFILETYPE, SCRIPTCOLNO, AWARDCOLNO FROM MEDICALAIDSOCIETIES WHERE MEDICALAIDCODE = ?"),
                                 {societyCode});
    if (!row || row->value(0).isNull() || row->value(1).isNull() || row->value(2).isNull()) return std::nullopt;
    return RemittanceFileSettings{row->value(0).toString().trimmed(), row->value(1).toInt(), row->value(2).toInt()};
}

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
    static const char* const kForms[] = {"yyyy/MM/dd", "yyyy/M/d", "yyyy-MM-dd", "yyyy-M-d", "dd/MM/yyyy", "d/M/yyyy",
                                         "dd-MM-yyyy", "d-M-yyyy", "dd.MM.yyyy", "dd-MMM-yyyy", "d-MMM-yyyy", "d MMM yyyy",
                                         "dd MMM yyyy", "yyyyMMdd"};
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const char* form : kForms)
        if (QDate::fromString(t, QLatin1String(form)).isValid()) return true;
    return false;
}

RemittanceImport ImportRemittance(DbConnection& db, RemittanceCapture& capture, RemittanceEntry& entry, const QString& fileName,
                                  const QString& societyCode)
{
    using namespace remittance;
    RemittanceImport out;
    const std::optional<RemittanceFileSettings> settings =
        isNumeric(societyCode) ? LoadRemittanceSettings(db, toInt32(societyCode)) : std::nullopt;
    if (!settings || settings->fileType.toUpper() != QLatin1String("CSV")) {
        msgBox(QStringLiteral("The remittance file settings of this medical aid are not set for CSV files. Nothing was imported."),
               kImportTitle, MsgIcon::Warning);
        return out;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        msgBox(QStringLiteral("The remittance file could not be read. Nothing was imported."), kImportTitle, MsgIcon::Warning);
        return out;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        msgBox(QStringLiteral("The remittance file could not be read. Nothing was imported."), kImportTitle, MsgIcon::Warning);
        return out;
    }
    file.close();
    out.read = true;

    capture.startImport();
    Money pending;
    int pendingLines = 0;  // dated lines whose award is in `pending`
    QString script;        // of the last dated line

    // Hands the pending award to the grid under the script it came with.
    auto flush = [&] {
        if (pendingLines == 0) return;
        bool entered = false;
        if (pending > Money()) {
            entry.clear();
            entry.scriptNo = script;
            if (capture.loadScriptClaim(db, entry)) {
                entry.awarded = fmt::money(pending);
                const int before = int(capture.lines().size());
                capture.enterClaimLine(entry);
                entered = capture.lines().size() > before;
            }
            entry.clear();
        }
        (entered ? out.entered : out.skipped) += pendingLines;
        pending = Money();
        pendingLines = 0;
    };

    for (const QString& line : fileLines(QString::fromLatin1(bytes))) {
        if (!readsAsDate(GetDelimitedField(line, 0))) {
            flush();
            continue;
        }
        std::optional<Money> award;
        try {
            award = shownAmount(GetDelimitedField(line, settings->awardColumn).trimmed());
        } catch (const AppError&) {
            award.reset();  // past the money range: not an award
        }
        if (!award) {
            ++out.skipped;
            continue;
        }
        QString lineScript = GetDelimitedField(line, settings->scriptColumn).trimmed();
        if (!isNumeric(lineScript)) lineScript = QStringLiteral("0");
        // A new script without a closing line: the award so far belongs to the previous one.
        if (pendingLines > 0 && wholeOf(lineScript) != wholeOf(script)) flush();
        script = lineScript;
        pending += *award;
        ++pendingLines;
    }
    flush();

    if (out.skipped == 0)
        msgBox(QStringLiteral("All Remittance lines imported successfully"), kImportTitle, MsgIcon::Information);
    else
        msgBox(QStringLiteral("Remittance lines imported: %1. Lines skipped: %2.").arg(out.entered).arg(out.skipped), kImportTitle,
               MsgIcon::Warning);
    return out;
}

}  // namespace qm::pharmacy
