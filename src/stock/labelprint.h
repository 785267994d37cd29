#pragma once
// The Talkers and Stickers commands of the two label windows: each press
// reads the label settings afresh and takes its route.
//
// Talkers: small talkers off - full-size talkers, one page a talker, one job
// each on the workstation's default printer; small talkers and text labels on
// - raw text talkers to the label printer; small talkers on, text labels off -
// drawn small talkers (the document's one job each on the default printer,
// the batch's pages in one job on the barcode printer).
// Stickers: text labels on - raw text stickers to the label printer; off -
// drawn stickers with a barcode (the document's one job each on the default
// printer, the batch's pages in one job on the barcode printer).
//
// The document number is a bound 32-bit whole number on every route (other
// text throws "13 Type mismatch"); the workstation's default printer is never
// switched: a job for the barcode printer is sent to it by name. After a
// batch run that reached its end the operator is asked whether to clear the
// batch.

#include "core/money.h"
#include "stock/barcodedrawing.h"

#include <QString>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct LabelState;

void PrintDocumentTalkers(DbConnection& db, const LabelState& state, const QString& documentNoText);
void PrintDocumentStickers(DbConnection& db, const LabelState& state, const QString& documentNoText);
void PrintBatchTalkers(DbConnection& db, LabelState& state);
void PrintBatchStickers(DbConnection& db, LabelState& state);

// The value a drawn label's barcode encodes: the stored barcode when the
// settings say so, else (document window only) the in-store code when the
// branch searches by barcode, else the product code.
QString labelBarcodeValue(bool barcodeOnBarcode, bool documentWindow, bool searchByBarcode, qint32 productCode, const QString& storedBarcode);

// "Do you want to clear the batch": Yes empties it.
void askToClearBatch(LabelState& state);

}  // namespace qm::stock
