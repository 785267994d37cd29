#pragma once
// The sale save's documents on a fiscal printer: the fiscal receipt of a
// sale, the copies of the stored transaction and the receipt of an account
// or lay-by payment, built from the sales screen as the save leaves it (the
// saved lines in g().SlipLines, the numbers in g().CurrentTransNo and
// g().CurrentDocNo) and printed through the fiscal printer layer.

#include "fiscal/fiscaldevice.h"
#include "fiscal/fiscalpayment.h"
#include "fiscal/fiscalsale.h"

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;
struct SaleLine;
struct SaleSaveUi;

// A saved sale or return as the fiscal device is told of it: the screen's
// tender, party and discount with the document's lines and their VAT rates.
fiscal::DeviceDocument deviceDocumentOf(const SalesScreen& screen, qint64 transNo, Rate rate, bool isSale,
                                        const QList<SaleLine>& lines, const QList<Money>& lineTaxRates);
// Registers it with the fiscal device after its commit (the wait holds no
// locks): the screen's fiscal boxes end as the wait left them and the tender
// records carry the outcome. A failure shows the standard error box and
// leaves the document saved.
void registerWithFiscalDevice(DbConnection& db, SalesScreen& screen, const fiscal::DeviceDocument& doc);

// The sale in hand as its fiscal receipt takes it.
fiscal::FiscalSale fiscalSaleOf(DbConnection& db, const SalesScreen& screen);
// The payment in hand as its fiscal receipt takes it.
fiscal::FiscalPayment fiscalPaymentOf(DbConnection& db, const SalesScreen& screen);

// Fills the save's fiscal hooks (those still empty): the fiscal receipt, the
// stored copies at the main tender's rate and the payment receipt.
void fillFiscalHooks(SaleSaveUi& ui, DbConnection& db, SalesScreen& screen);

}  // namespace qm::pos
