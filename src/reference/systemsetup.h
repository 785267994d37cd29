#pragma once
// The system setup: the branch's main switches in the SETUP row and the
// workstation's own files Tillno.ini (till number, fiscal printers, fiscal
// device) and Printers.ini (receipt and label printers, slip width). One save
// writes the row, then both files; each file is rewritten whole through a
// temporary file, keeping the lines of keys this window does not own.

#include "core/figures.h"
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::reference {

// The SETUP values the window edits: switches, then whole numbers and texts.
enum class SetupField {
    SeekAuthorization,
    PriceChangeOnPos,
    AskDeliveryAddress,
    PrintInvoice,
    InvoiceCopies,
    NewUserForEachSale,
    PrintGrns,
    TillSlipMessage,
    DispensaryCode,
    AdjustCostWhenTooLow,
    RoundOffPrices,
    DispensarySectionId,
    DisableSaleIntoNegative,
    MixtureProductCode,
    DetailedScript,
    BackupLocation,
    ReceiptCopies,
    UseForex,
    CompressedTillSlip,
    PoleDisplay,
    PasswordExpiryDays,
    CurrencySymbol,
};

// A value's SETUP column and how it is kept.
struct SetupColumn {
    enum Kind { CheckOneZero, CheckTrueFalse, Whole, Text };
    SetupField field;
    QString column;
    Kind kind;
};

struct TillSettings {
    QString tillNo, fiscalPort, fiscalPort2, baudRate, printerType, printer2Type;
    bool isRevMax = false;
    QString revMaxPath;
};

struct PrinterFileSettings {
    QString posPrinter;
    bool is80Col = false;
    bool is32Col = false;
    QString labelPrinter;
};

struct SetupForm {
    QMap<SetupField, bool> checks;     // switch -> ticked
    QMap<SetupField, QString> texts;   // whole number or text -> as typed
    TillSettings till;
    PrinterFileSettings printers;
};

class SystemSetup {
public:
    // The SETUP columns the window edits, in the order it writes them.
    static const QList<SetupColumn>& fields();

    // Fills the SETUP-bound entries of the form; false when there is no row
    // (the form keeps what it holds).
    static bool loadSetup(DbConnection& db, SetupForm& form);
    // The fiscal device's exchange folder as long as the till reads it.
    static constexpr int kDeviceFolderLength = 200;

    // The files as the window reads them: values upper-cased, trimmed and cut
    // to 50 characters, except those naming a folder or a printer, which are
    // kept as written (letter case counts in a path and a print queue's
    // name): the fiscal device's folder up to 200 characters, the receipt
    // and label printers whole. Throws AppError 53 for a missing file and 5
    // at a line without "=".
    static TillSettings readTillFile(const QString& path);
    static PrinterFileSettings readPrintersFile(const QString& path);

    // The files' lines as the window writes them, own keys first in their
    // fixed order, then the other keys of the old file. The folder and the
    // printers are written as the form holds them.
    static QList<QPair<QString, QString>> tillFileLines(const TillSettings& t, const QString& oldPath);
    static QList<QPair<QString, QString>> printersFileLines(const PrinterFileSettings& p, const QString& oldPath);

    // The two files in the program folder, whatever the letter case of their
    // names on disk.
    static QString tillFilePath();
    static QString printersFilePath();

    // The whole numbers of the SETUP row and their kinds: the copies of an
    // account invoice and receipt (a count), the dispensary's section and
    // the mixture's product (a record's number), the days before a
    // password expires. Each box refuses one beyond its limit in its words,
    // and so does the save.
    struct SetupLimit {
        SetupField field;
        Figure kind;
        QString words;
    };
    static const QList<SetupLimit>& limits();

    enum class SaveResult { Saved, Invalid, NoSetupRow };
    struct SaveOutcome {
        SaveResult result;
        std::optional<SetupField> focus;  // the box to select and focus after a refused save
    };
    // Checks the form (showing the window's messages), writes the SETUP row in
    // one transaction and, only when that succeeded, both files. Mixture Prod
    // Code and Password Expiry Days that are not numbers become "0" in the form;
    // copies that are no number, or a whole number beyond its limit
    // (limits()), are refused in words and nothing is written.
    static SaveOutcome save(DbConnection& db, SetupForm& form, int userId);
};

}  // namespace qm::reference
