#pragma once
// The invoice preview's request for the fiscal device's QR picture of a
// stored sale: the picture, the answer and the error left by an earlier
// request are deleted, the two-line QRCODE request written, the companion
// started (when REVMAXLOOPONCE is on) and its answer waited for on the QR
// wait screen. The picture is taken only when this request's answer came.

#include "fiscal/fiscaldevice.h"

#include <QImage>

namespace qm::documents {
class InvoicePreview;
}

namespace qm::fiscal {

struct ReprintQr {
    QImage picture;         // null unless the companion answered this request
    QrWaitOutcome outcome;  // the wait screen's text
};

// Nothing is written or started with ISREVMAX off. Throws AppError when the
// folder cannot be written or the companion cannot (or may not) be started.
ReprintQr requestReprintQr(const DeviceSettings& settings, const QString& fiscalReference);

// The window's QR step before its copy: the picture and the outcome are left
// in the preview (no picture after a failure, whoever calls it); a failure
// shows the standard error box and its text becomes the outcome. The copy is
// printed in every case (true).
bool requestReprintQrFor(documents::InvoicePreview& preview);

}  // namespace qm::fiscal
