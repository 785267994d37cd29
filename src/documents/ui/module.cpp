#include "documents/ui/module.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/ui/windowregistry.h"
#include "documents/documentsschema.h"
#include "documents/ui/frminvoicepreview.h"
#include "fiscal/fiscalcopy.h"

namespace qm::documents {

ModuleDescription module()
{
    ModuleDescription m;
    m.folder = QStringLiteral("documents");
    m.schema = [](SchemaRegistry& s) { s.add(schemaModule()); };
    m.windows = [] {
        WindowRegistry::instance().registerWindow(QStringLiteral("frmInvoicePreview"), [] { return new frmInvoicePreview; });
        // The invoice preview's Print on a fiscal printer: the stored
        // transaction as a non-fiscal copy.
        if (!invoicePreviewHooks().PrintFiscalTransactionSlip)
            invoicePreviewHooks().PrintFiscalTransactionSlip = [](qint64 transNo, Rate rate) {
                fiscal::PrintFiscalTransactionSlip(db(), transNo, rate);
            };
    };
    return m;
}

}  // namespace qm::documents
