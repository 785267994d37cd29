/*
 * Collects the printer names and switches of Printers.ini in a fresh SessionPrinters, which goes
 * to the caller whole, while the return value carries the 80-column switch alone.
 */
#include "core/printersettings.h"

#include "core/apperror.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QFile>

namespace qm {

bool LoadPrinterSettings(SessionPrinters* read)
{
    bool result = false;
    SessionPrinters found;
    // Cleared before the file is looked for, so the caller's earlier values do not outlast the
    // early return.
    if (read) *read = found;
    const QString path = Workstation::path(QStringLiteral("Printers.ini"));
    if (!QFile::exists(path)) {
        msgBox(QStringLiteral("Failed to load Printer"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
    try {
        // found and result are declared outside the try, so the pairs taken before an error
        // survive it. A repeated key keeps its last value, and a key not listed here is passed
        // over.
        readKeyValueFile(path, [&](const QString& key, const QString& value) {
            if (key == QLatin1String("POSPRINTER")) found.pos = value;
            else if (key == QLatin1String("LABELPRINTER")) found.label = value;
            else if (key == QLatin1String("BARCODEPRINTER")) found.barcode = value;
            else if (key == QLatin1String("IS80COLPRN")) result = found.is80Columns = toYesNo(value);
            else if (key == QLatin1String("IS32COLPRN")) found.is32Columns = toYesNo(value);
            else if (key == QLatin1String("GRAPHICTILLPRINTER")) found.graphicTill = toYesNo(value);
            else if (key == QLatin1String("FORCEDPAPERCUT")) found.forcedPaperCut = toYesNo(value);
            else if (key == QLatin1String("PRINTFONTSIZEAMPLIFIER")) found.fontSizeAmplifier = toInt16(value);
        });
    } catch (const AppError& e) {
        showStandardError(e);
    }
    if (read) *read = found;
    return result;
}

}  // namespace qm
