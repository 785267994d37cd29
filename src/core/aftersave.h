#pragma once
// What follows the commit of a document: its slip, the drawer, the fiscal
// printer or device, the receipt. The document is saved whatever these do,
// so a failure here is never reported as a failed save: it is shown as a
// printing problem of the saved document (title "Printing Error"), and the
// caller goes on as after a good save (its window clears, so a second press
// cannot save the same document again).
//
//   tx.commit();
//   runAfterSave(QStringLiteral("Cash pick-up %1").arg(transNo), [&] { printPickUpSlip(...); });
//   return saved;

#include <QString>
#include <functional>

namespace qm {

// The box of a saved document whose printing failed: "<document> has been
// saved, but printing failed:" and the error on the next line; title
// "Printing Error", warning icon.
void showPrintingFailure(const QString& document, const QString& error);

// Runs one step after the commit. True when it ran through; on any error the
// box above is shown and false returned (nothing is thrown).
bool runAfterSave(const QString& document, const std::function<void()>& step);

}  // namespace qm
