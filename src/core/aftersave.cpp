#include "core/aftersave.h"

#include "core/apperror.h"
#include "core/messages.h"

#include <exception>

namespace qm {

void showPrintingFailure(const QString& document, const QString& error)
{
    msgBox(QStringLiteral("%1 has been saved, but printing failed:\r%2").arg(document, error), QStringLiteral("Printing Error"),
           MsgIcon::Warning);
}

bool runAfterSave(const QString& document, const std::function<void()>& step)
{
    try {
        if (step) step();
        return true;
    } catch (const AppError& e) {
        showPrintingFailure(document, e.text());
    } catch (const std::exception& e) {
        showPrintingFailure(document, QString::fromUtf8(e.what()));
    } catch (...) {
        showPrintingFailure(document, QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace qm
