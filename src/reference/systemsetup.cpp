/*
 * Carries the system settings between a SetupForm, the single SETUP row and two key=value files in
 * the program folder. The table in fields() drives both directions: loadSetup selects and converts
 * by it, and save builds its UPDATE from it, so the two work on the same columns. The files have a
 * reader and a line builder each, and the builders also carry over keys from the old file that
 * they do not own. In save every check comes first, then the row is committed, and only then are
 * the files written, so the row and the files do not share one transaction.
 */
#include "reference/systemsetup.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/keyvaluefile.h"
#include "core/lookups.h"
#include "core/money.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "core/textcheck.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace qm::reference {

namespace {

const QString kSettingsError = QStringLiteral("System Settings Error");

// Cuts before it trims, so leading spaces use up part of the allowance: with max 50, two spaces
// and 50 letters leave 48 letters.
QString cut(const QString& value, int max) { return value.left(max).toUpper().trimmed(); }

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A text that toYesNo rejects with an AppError counts as false, so one odd flag in a settings file
// does not stop the rest from being read.
bool convertsToTrue(const QString& value)
{
    try {
        return toYesNo(value);
    } catch (const AppError&) {
        return false;
    }
}

// The lines of an old settings file whose keys are not in `owned`, in their
// order; lines without "=" are dropped (no reader could take them).
QList<QPair<QString, QString>> otherLines(const QString& path, const QSet<QString>& owned)
{
    QList<QPair<QString, QString>> out;
    QFile f(path);
    // A file that cannot be opened gives an empty list, so a first save with no old file writes
    // the owned keys alone.
    if (!f.open(QIODevice::ReadOnly)) return out;
    while (!f.atEnd()) {
        QByteArray raw = f.readLine();
        // The line feed goes first and the carriage return second, so "A=1\r\n" ends as "A=1". In
        // the other order the carriage return would stay in the value and be written back with it.
        if (raw.endsWith('\n')) raw.chop(1);
        if (raw.endsWith('\r')) raw.chop(1);
        // Latin-1 maps each byte to one character, so no byte is lost in decoding, whatever the
        // old file holds.
        const QString line = QString::fromLatin1(raw);
        // Only the first "=" separates, so "X=a=b" gives the key "X" and the value "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = line.left(eq);
        // The key is upper-cased for this test only and kept in its own letter case in the result.
        // The names in `owned` must therefore be upper case, or an owned key would be carried over
        // as a second line.
        if (owned.contains(key.toUpper())) continue;
        out.append({key, line.mid(eq + 1)});
    }
    return out;
}

// Returns the name as it stands on disk when a file matches in any letter case, so a save rewrites
// that file and does not create a second one beside it where letter case counts. With no match the
// given name is used, which is then the name of the new file.
QString fileInFolder(const QString& name)
{
    const QDir dir(Workstation::programFolder());
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return dir.filePath(name);
}

// Turns one form entry into the value bound for its column. Whole numbers can throw an AppError
// here, so save calls this before it opens its transaction.
QVariant columnValue(const SetupColumn& f, const SetupForm& form)
{
    switch (f.kind) {
    case SetupColumn::CheckOneZero:
    // Both kinds of check box are stored as 1 or 0, and a switch missing from the form counts as
    // not ticked.
    case SetupColumn::CheckTrueFalse: return form.checks.value(f.field) ? 1 : 0;
    case SetupColumn::Whole: {
        const QString t = form.texts.value(f.field);
        if (t.trimmed().isEmpty()) {
            // An empty section id is stored as no value; other whole numbers need one.
            if (f.column == QLatin1String("DISPENSARYSECTIONID")) return QVariant(QMetaType(QMetaType::Int));
            throw AppError::typeMismatch();
        }
        return toInt32(t);
    }
    case SetupColumn::Text: return form.texts.value(f.field);
    }
    // Reached only by a kind outside the enum, since each case above returns or throws.
    return {};
}

}  // namespace

// The list is built once, on the first call, and handed out by reference. A new entry is loaded
// and saved with no further change, but a whole number that needs a limit must also be added to
// limits(), and a text without a label in save is named by its column in messages.
const QList<SetupColumn>& SystemSetup::fields()
{
    static const QList<SetupColumn> f{
        {SetupField::SeekAuthorization, QStringLiteral("SEEKAUTHORIZATION"), SetupColumn::CheckOneZero},
        {SetupField::PriceChangeOnPos, QStringLiteral("ALLOWPRICECHANGEONPOS"), SetupColumn::CheckOneZero},
        {SetupField::AskDeliveryAddress, QStringLiteral("GETDELIVERYADD"), SetupColumn::CheckOneZero},
        {SetupField::PrintInvoice, QStringLiteral("PRINTTAXINVOICE"), SetupColumn::CheckOneZero},
        {SetupField::InvoiceCopies, QStringLiteral("ACCINVCOPIES"), SetupColumn::Whole},
        {SetupField::NewUserForEachSale, QStringLiteral("GETUSERFOREACHPOSTRANS"), SetupColumn::CheckTrueFalse},
        {SetupField::PrintGrns, QStringLiteral("PRINTGRNS"), SetupColumn::CheckTrueFalse},
        {SetupField::TillSlipMessage, QStringLiteral("PRINTTILLSLIPMESSAGE"), SetupColumn::CheckTrueFalse},
        {SetupField::DispensaryCode, QStringLiteral("PROFESSIONALCODE"), SetupColumn::Text},
        {SetupField::AdjustCostWhenTooLow, QStringLiteral("ADJUSTCOSTIFTOOLOW"), SetupColumn::CheckTrueFalse},
        {SetupField::RoundOffPrices, QStringLiteral("ROUNDOFFPRICE"), SetupColumn::CheckTrueFalse},
        {SetupField::DispensarySectionId, QStringLiteral("DISPENSARYSECTIONID"), SetupColumn::Whole},
        {SetupField::DisableSaleIntoNegative, QStringLiteral("DISABLESALEINTONEGATIVE"), SetupColumn::CheckTrueFalse},
        {SetupField::MixtureProductCode, QStringLiteral("MIXTUREPRODCODE"), SetupColumn::Whole},
        {SetupField::DetailedScript, QStringLiteral("DETAILEDSCRIPTPROD"), SetupColumn::CheckTrueFalse},
        {SetupField::BackupLocation, QStringLiteral("BUP_PATH"), SetupColumn::Text},
        {SetupField::ReceiptCopies, QStringLiteral("ACCRECEIPTCOPIES"), SetupColumn::Whole},
        {SetupField::UseForex, QStringLiteral("USEFOREXFACTOR"), SetupColumn::CheckTrueFalse},
        {SetupField::CompressedTillSlip, QStringLiteral("TILLSLIPCOMPRESSED"), SetupColumn::CheckTrueFalse},
        {SetupField::PoleDisplay, QStringLiteral("USEPOLEDISPLAY"), SetupColumn::CheckOneZero},
        {SetupField::PasswordExpiryDays, QStringLiteral("PASSWORDEXPIRYDAYS"), SetupColumn::Whole},
        {SetupField::CurrencySymbol, QStringLiteral("CURRENCYSYMBOL"), SetupColumn::Text},
    };
    return f;
}

bool SystemSetup::loadSetup(DbConnection& db, SetupForm& form)
{
    QStringList cols;
    for (const auto& f : fields()) cols << f.column;
    const auto row = SettingsRow::setup(db, cols);
    // Returns before any entry is touched, so a caller can keep its defaults when the row is
    // missing.
    if (!row.exists()) return false;
    for (const SetupColumn& f : fields()) {
        const QVariant v = row.value(f.column);
        if (f.kind == SetupColumn::CheckOneZero || f.kind == SetupColumn::CheckTrueFalse) {
            form.checks[f.field] = yesNo(v);
        } else if (v.isNull()) {
            // A Null is treated by field: password expiry becomes "0", while the backup location
            // and the currency symbol keep whatever the form already held. The other texts and
            // numbers are emptied, so no value from an earlier load remains in them.
            if (f.field == SetupField::PasswordExpiryDays) form.texts[f.field] = QStringLiteral("0");
            else if (f.field != SetupField::BackupLocation && f.field != SetupField::CurrencySymbol)
                form.texts[f.field] = QString();
        } else {
            form.texts[f.field] = f.kind == SetupColumn::Whole ? QString::number(v.toLongLong()) : v.toString();
        }
    }
    return true;
}

// Keys that do not occur keep the defaults of TillSettings, empty texts and false. The comparison
// is with upper-case names although tillFileLines writes "Tillno", so it relies on
// readKeyValueFile handing keys over in upper case.
TillSettings SystemSetup::readTillFile(const QString& path)
{
    TillSettings t;
    readKeyValueFile(path, [&](const QString& key, const QString& value) {
        if (key == QLatin1String("TILLNO")) t.tillNo = cut(value, 50);
        else if (key == QLatin1String("FISCALPORT")) t.fiscalPort = cut(value, 50);
        else if (key == QLatin1String("FISCALPORT2")) t.fiscalPort2 = cut(value, 50);
        else if (key == QLatin1String("BAUDRATE")) t.baudRate = cut(value, 50);
        else if (key == QLatin1String("PRINTERTYPEID")) t.printerType = cut(value, 50);
        else if (key == QLatin1String("PRINTER2TYPEID")) t.printer2Type = cut(value, 50);
        else if (key == QLatin1String("ISREVMAX")) t.isRevMax = convertsToTrue(cut(value, 50));
        // A folder's name is kept as written: on this platform its letter case counts.
        else if (key == QLatin1String("REVMAXFILEPATH")) t.revMaxPath = value.left(SystemSetup::kDeviceFolderLength);
    });
    return t;
}

// The two width flags are cut, trimmed and upper-cased before conversion, whereas the printer
// names bypass cut() altogether. Absent keys leave empty names and false flags.
PrinterFileSettings SystemSetup::readPrintersFile(const QString& path)
{
    PrinterFileSettings p;
    readKeyValueFile(path, [&](const QString& key, const QString& value) {
        // A print queue's name or a "file:" path is kept whole, as written:
        // both are matched letter case counting, as the printing reads them.
        if (key == QLatin1String("POSPRINTER")) p.posPrinter = value;
        else if (key == QLatin1String("LABELPRINTER")) p.labelPrinter = value;
        else if (key == QLatin1String("IS80COLPRN")) p.is80Col = convertsToTrue(cut(value, 50));
        else if (key == QLatin1String("IS32COLPRN")) p.is32Col = convertsToTrue(cut(value, 50));
    });
    return p;
}

QList<QPair<QString, QString>> SystemSetup::tillFileLines(const TillSettings& t, const QString& oldPath)
{
    // The till number stays the first line: the fiscal keys are read from the second.
    QList<QPair<QString, QString>> lines{
        {QStringLiteral("Tillno"), t.tillNo.trimmed().toUpper()},
        {QStringLiteral("FISCALPORT"), t.fiscalPort.trimmed().toUpper()},
        {QStringLiteral("FISCALPORT2"), t.fiscalPort2.trimmed().toUpper()},
        {QStringLiteral("BAUDRATE"), t.baudRate.trimmed().toUpper()},
        {QStringLiteral("PRINTERTYPEID"), t.printerType.toUpper()},
        {QStringLiteral("PRINTER2TYPEID"), t.printer2Type.toUpper()},
        {QStringLiteral("ISREVMAX"), trueFalse(t.isRevMax)},
        {QStringLiteral("REVMAXFILEPATH"), t.revMaxPath},
    };
    // "Tillno" is in mixed case and otherLines compares upper-case keys, so the names are
    // upper-cased here. Without that the old till number line would be added again after the new
    // one.
    QSet<QString> owned;
    for (const auto& l : lines) owned.insert(l.first.toUpper());
    // The old file is read completely into the list before this returns, so the caller may write
    // the result to the same path.
    return lines + otherLines(oldPath, owned);
}

QList<QPair<QString, QString>> SystemSetup::printersFileLines(const PrinterFileSettings& p, const QString& oldPath)
{
    QList<QPair<QString, QString>> lines{
        {QStringLiteral("POSPRINTER"), p.posPrinter},
        {QStringLiteral("IS80COLPRN"), trueFalse(p.is80Col)},
        {QStringLiteral("IS32COLPRN"), trueFalse(p.is32Col)},
        {QStringLiteral("LABELPRINTER"), p.labelPrinter},
    };
    // These keys are already upper case and go in unchanged. A key added in mixed case would need
    // the upper-casing done in tillFileLines.
    QSet<QString> owned;
    for (const auto& l : lines) owned.insert(l.first);
    return lines + otherLines(oldPath, owned);
}

QString SystemSetup::tillFilePath() { return fileInFolder(QStringLiteral("Tillno.ini")); }

QString SystemSetup::printersFilePath() { return fileInFolder(QStringLiteral("Printers.ini")); }

// save tests these in list order and reports the first one beyond its limit, using the words given
// here in the message.
const QList<SystemSetup::SetupLimit>& SystemSetup::limits()
{
    static const QList<SetupLimit> l{
        {SetupField::InvoiceCopies, Figure::Count, QStringLiteral("Copies for Account Invoice")},
        {SetupField::ReceiptCopies, Figure::Count, QStringLiteral("Copies for Account Receipt")},
        {SetupField::DispensarySectionId, Figure::DocumentNo, QStringLiteral("Disp Section ID")},
        {SetupField::MixtureProductCode, Figure::DocumentNo, QStringLiteral("Mixture Prod Code")},
        {SetupField::PasswordExpiryDays, Figure::Days, QStringLiteral("Password Expiry Days")},
    };
    return l;
}

// The form is changed in place: a number replaced by "0" stays replaced even when a later check
// refuses the save. Each refusal shows its message and returns before anything is written, with
// the field to focus where one is known.
SystemSetup::SaveOutcome SystemSetup::save(DbConnection& db, SetupForm& form, int userId)
{
    // Both numbers of copies are counted the same way. One too long for any
    // number (scans run together) is beyond its limit, refused below in words.
    for (const SetupField field : {SetupField::InvoiceCopies, SetupField::ReceiptCopies}) {
        const QString copies = form.texts.value(field);
        if (typedBeyondLimit(Figure::Count, copies)) continue;
        // isNumeric is tested first because the parse result is dereferenced without a check of
        // its own. "0" passes, "-1" is refused.
        if (!isNumeric(copies) || Decimal<6>::parse(copies.trimmed())->isNegative()) {
            msgBox(QStringLiteral("Invalid Number of Copies"), kSettingsError, MsgIcon::Warning);
            return {SaveResult::Invalid, field};
        }
    }
    if (!isNumeric(form.texts.value(SetupField::MixtureProductCode))) form.texts[SetupField::MixtureProductCode] = QStringLiteral("0");
    // The section is checked whatever the mixture's code held, so letters in
    // it are refused in words, never by the row.
    const QString section = form.texts.value(SetupField::DispensarySectionId);
    // An empty section is allowed and ends as Null through columnValue.
    if (!section.isEmpty() && !isNumeric(section)) {
        msgBox(QStringLiteral("Invalid Dispensary Department ID"), kSettingsError, MsgIcon::Warning);
        return {SaveResult::Invalid, SetupField::DispensarySectionId};
    }
    if (!isNumeric(form.texts.value(SetupField::PasswordExpiryDays)))
        form.texts[SetupField::PasswordExpiryDays] = QStringLiteral("0");
    // Runs after the replacements above, so the texts tested are those that will be bound. It also
    // catches the copies that the first loop passed over as too long.
    for (const SetupLimit& l : limits())
        if (typedBeyondLimit(l.kind, form.texts.value(l.field))) {
            msgBox(beyondLimitText(l.words, l.kind), kSettingsError, MsgIcon::Warning);
            return {SaveResult::Invalid, l.field};
        }

    const QMap<SetupField, QString> labels{{SetupField::DispensaryCode, QStringLiteral("Dispensary Code")},
                                           {SetupField::BackupLocation, QStringLiteral("Backup Location")},
                                           {SetupField::CurrencySymbol, QStringLiteral("Currency Symbol")}};
    QList<TextField> texts;
    for (const SetupColumn& f : fields())
        if (f.kind == SetupColumn::Text) texts.append({f.column, labels.value(f.field, f.column), form.texts.value(f.field)});
    // The problem comes back as text only, without its field, so this refusal names no box to
    // focus.
    if (const QString problem = firstTextProblem(db, QStringLiteral("SETUP"), texts); !problem.isEmpty()) {
        msgBox(problem, kSettingsError, MsgIcon::Warning);
        return {SaveResult::Invalid, {}};
    }

    // The placeholders are positional, so each "column = ?" and its value must be added in the
    // same step. USERID and TRANSDATE follow last in both lists for the same reason.
    QStringList sets;
    QVariantList binds;
    for (const SetupColumn& f : fields()) {
        sets << f.column + QStringLiteral(" = ?");
        binds << columnValue(f, form);
    }
    sets << QStringLiteral("USERID = ?") << QStringLiteral("TRANSDATE = ?");
    binds << userId << Clock::now();

    {
        // The block ends the transaction's lifetime before the files are written. Leaving it
        // without a commit happens only before the UPDATE, when there is no row to change.
        Transaction tx(db);
        if (!SettingsRow::setupExists(db)) {
            msgBox(QStringLiteral("Record not found"), kSettingsError, MsgIcon::Warning);
            return {SaveResult::NoSetupRow, {}};
        }
        // No WHERE clause is needed because SETUP is a single-row table.
        db.execute(QStringLiteral("UPDATE SETUP SET ") + sets.join(QLatin1String(", ")), binds);
        tx.commit();
    }
    // Reached only once the row is committed, since every refusal returns earlier.
    noteSettingsSaved();

    const QString tillPath = tillFilePath();
    // The lines are built before writeKeyValueFile is entered, so the foreign keys of the old file
    // are read before it is replaced.
    writeKeyValueFile(tillPath, tillFileLines(form.till, tillPath));
    const QString printersPath = printersFilePath();
    writeKeyValueFile(printersPath, printersFileLines(form.printers, printersPath));
    msgBox(QStringLiteral("Settings Saved"), QStringLiteral("System Settings"), MsgIcon::Information);
    return {SaveResult::Saved, {}};
}

}  // namespace qm::reference
