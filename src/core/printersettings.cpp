#include "core/printersettings.h"

#include "core/apperror.h"
#include "core/globals.h"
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
    if (read) *read = found;
    const QString path = Workstation::path(QStringLiteral("Printers.ini"));
    if (!QFile::exists(path)) {
        msgBox(QStringLiteral("Failed to load Printer"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
    Globals& gl = g();
    try {
        readKeyValueFile(path, [&](const QString& key, const QString& value) {
            if (key == QLatin1String("POSPRINTER")) gl.PosPrinterName = found.pos = value;
            else if (key == QLatin1String("LABELPRINTER")) gl.LabelPrinterName = found.label = value;
            else if (key == QLatin1String("BARCODEPRINTER")) gl.BarcodePrinterName = found.barcode = value;
            else if (key == QLatin1String("IS80COLPRN")) result = found.is80Columns = toYesNo(value);
            else if (key == QLatin1String("IS32COLPRN")) gl.Is32ColPrinter = found.is32Columns = toYesNo(value);
            else if (key == QLatin1String("GRAPHICTILLPRINTER")) gl.GraphicTillPrinter = found.graphicTill = toYesNo(value);
            else if (key == QLatin1String("FORCEDPAPERCUT")) gl.ForcedPaperCut = found.forcedPaperCut = toYesNo(value);
            else if (key == QLatin1String("PRINTFONTSIZEAMPLIFIER")) gl.PrintFontSizeAmplifier = found.fontSizeAmplifier = toInt16(value);
        });
    } catch (const AppError& e) {
        showStandardError(e);
    }
    if (read) *read = found;
    return result;
}

}  // namespace qm
