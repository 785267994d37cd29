#include "documents/ui/module.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "documents/documentsschema.h"
#include "documents/ui/frminvoicepreview.h"
#include "documents/graphicreprint.h"
#include "documents/reportreprint.h"
#include "documents/transactiontotals.h"
#include "fiscal/fiscalcopy.h"
#include "fiscal/reprintqr.h"
#include "suppliers/codereferences.h"

namespace qm::documents {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("documents");
    m.schema = [](SchemaRegistry& s) {
        s.add(schemaModule());
        catalogue::CodeReferences::addCode(catalogue::CodeKind::Account, QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("DOCACCOUNTID"),
                                           &rekeyDocumentAccount);
    };
    m.windows = [] {
        WindowRegistry::instance().registerWindow(kInvoicePreview, [] { return new frmInvoicePreview; });
        // The invoice preview's Print on a fiscal printer: the stored
        // transaction as a non-fiscal copy.
        InvoicePreviewHooks& hooks = invoicePreviewHooks();
        // The report copy of an 80-column workstation, the drawn copy of a
        // graphic receipt printer and the fiscal device's QR picture.
        if (!hooks.PrintCrystalReprint) hooks.PrintCrystalReprint = &printReportReprintFor;
        if (!hooks.PrintGraphicReprint) hooks.PrintGraphicReprint = &printGraphicReprintFor;
        if (!hooks.RequestRevMaxQRCode) hooks.RequestRevMaxQRCode = &fiscal::requestReprintQrFor;
        if (!invoicePreviewHooks().PrintFiscalTransactionSlip)
            invoicePreviewHooks().PrintFiscalTransactionSlip = [](qint64 transNo, Rate rate) {
                fiscal::PrintFiscalTransactionSlip(db(), transNo, rate);
            };
    };
    return m;
}

}  // namespace qm::documents
