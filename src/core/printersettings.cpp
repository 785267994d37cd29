#include "core/printersettings.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QFile>

namespace qm {

bool LoadPrinterSettings()
{
    bool result = false;
    const QString path = Workstation::path(QStringLiteral("Printers.ini"));
    if (!QFile::exists(path)) {
        msgBox(QStringLiteral("Failed to load Printer"), QStringLiteral("Application Error"), MsgIcon::Stop);
        return false;
    }
    Globals& gl = g();
    try {
        readKeyValueFile(path, [&](const QString& key, const QString& value) {
            if (key == QLatin1String("POSPRINTER")) gl.PosPrinterName = value;
            else if (key == QLatin1String("LABELPRINTER")) gl.LabelPrinterName = value;
            else if (key == QLatin1String("BARCODEPRINTER")) gl.BarcodePrinterName = value;
            else if (key == QLatin1String("IS80COLPRN")) result = toYesNo(value);
            else if (key == QLatin1String("IS32COLPRN")) gl.Is32ColPrinter = toYesNo(value);
            else if (key == QLatin1String("GRAPHICTILLPRINTER")) gl.GraphicTillPrinter = toYesNo(value);
            else if (key == QLatin1String("FORCEDPAPERCUT")) gl.ForcedPaperCut = toYesNo(value);
            else if (key == QLatin1String("PRINTFONTSIZEAMPLIFIER")) gl.PrintFontSizeAmplifier = toInt16(value);
        });
    } catch (const AppError& e) {
        showStandardError(e);
    }
    return result;
}

}  // namespace qm
