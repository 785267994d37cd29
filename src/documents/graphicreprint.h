#pragma once
// The invoice preview's copy on a graphic receipt printer: a stored document
// read back (reprintdocument.h) drawn in millimetres through the drawing
// pieces of the graphic sale invoice. First, for every electronic payment,
// the merchant's and the customer's card copy, each a document of its own
// with the paper cut after it when FORCEDPAPERCUT is on; then the COPY page,
// with no cut after it. The job goes to the receipt printer by name; the
// system's default printer is never changed.
//
// Prices, line amounts and sums are re-rated by the tender rate chosen in the
// window; tendered amounts, change, approved amounts and stored exchange
// rates print as stored. The fiscal device's numbers are those stored with
// the document itself, and the QR square holds the picture the device's
// companion made for this print, or stays empty.

#include "core/money.h"
#include "documents/graphicdocs.h"
#include "documents/reprintdocument.h"
#include "documents/reprintslips.h"

#include <QImage>
#include <QStringList>

namespace qm::documents {

class InvoicePreview;

struct GraphicReprintInputs {
    SlipSettings slip;       // branch texts and the slip switches of the window
    ReprintOptions options;  // the number as typed, the reprinting till, the moment
    bool forexTender = false;  // the tender chosen in the window is a foreign one
    Money highestTaxRate;
    QImage qrPicture;        // the companion's QR picture of this print; null: none
    GraphicPrint print;
};

struct GraphicReprintResult {
    ReprintSums sums;
    int missingProducts = 0;  // lines whose product is gone (no name line)
    int documents = 0;        // documents completed
};

// Draws the copies. Throws AppError on a failure while drawing (the
// unfinished document is dropped; the ones before it are printed).
GraphicReprintResult PrintGraphicReprint(const ReprintDocument& doc, const GraphicReprintInputs& in, Rate tenderRate);

// The window's graphic copy, called after the window wrote its slip (which
// set the operator and showed the missing-product boxes): its settings,
// chosen tender and QR picture, drawn; the sums are left in the preview and
// a failure is shown.
void printGraphicReprintFor(InvoicePreview& preview, const ReprintDocument& doc, Rate tenderRate);

}  // namespace qm::documents
