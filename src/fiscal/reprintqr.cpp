/*
 * Asks the fiscal device's companion for the QR picture of a stored sale and puts the result in
 * the invoice preview, turning an AppError into status text so that the caller can go on to print.
 */
#include "fiscal/reprintqr.h"

#include "core/apperror.h"
#include "core/messages.h"
#include "documents/graphicdocs.h"
#include "documents/invoicepreview.h"

namespace qm::fiscal {

ReprintQr requestReprintQr(const DeviceSettings& settings, const QString& fiscalReference)
{
    ReprintQr r;
    if (!settings.isRevMax) return r;
    // The request deletes an earlier request's picture first.
    r.outcome = RequestRevMaxQRCode(settings, fiscalReference);
    // After a timeout or an error text the file is not read and the picture stays null.
    if (r.outcome.text == texts::QrGenerated) r.picture = QImage(documents::companionQrImagePath());
    return r;
}

bool requestReprintQrFor(documents::InvoicePreview& preview)
{
    // Emptied first, because a throw skips the assignment below and would leave the last picture
    // in place.
    preview.qrPicture = QImage();
    try {
        const ReprintQr r = requestReprintQr(currentSettings(), preview.qrCode);
        preview.qrPicture = r.picture;
        preview.revmaxText = r.outcome.text;
        preview.revmaxShown = r.outcome.shown;
    } catch (const AppError& e) {
        showStandardError(e);
        preview.revmaxText = e.text();
        preview.revmaxShown = true;
    }
    return true;
}

}  // namespace qm::fiscal
