#pragma once
// The sale save's documents on a fiscal printer and the fiscal device: the
// fiscal receipt of a sale (read from the sale as written), the copies of the
// stored transaction and the receipt of an account or lay-by payment,
// printed through the fiscal printer layer, and the device's request.

#include "fiscal/fiscaldevice.h"
#include "fiscal/fiscalpayment.h"
#include "fiscal/fiscalsale.h"

namespace qm {
class DbConnection;
}

namespace qm::pos {

class SalesScreen;
struct SaleLine;
struct WrittenSale;
struct WrittenPayment;

// A saved sale or return as the fiscal device is told of it: the screen's
// tender, party and discount with the document's lines and their VAT rates.
fiscal::DeviceDocument deviceDocumentOf(const SalesScreen& screen, qint64 transNo, Rate rate, bool isSale,
                                        const QList<SaleLine>& lines, const QList<Money>& lineTaxRates);
// The same for a sale as written.
fiscal::DeviceDocument deviceDocumentOf(const SalesScreen& screen, const WrittenSale& sale, Rate rate);
// Registers it with the fiscal device after its commit (the wait holds no
// locks): the screen's fiscal boxes end as the wait left them and the tender
// records carry the outcome, which is returned (nothing when the branch has
// no device). A failure shows the standard error box, returns nothing and
// leaves the document saved.
std::optional<QString> registerWithFiscalDevice(DbConnection& db, SalesScreen& screen, const fiscal::DeviceDocument& doc);

// The lines of a written sale as its fiscal receipt takes them.
QVector<fiscal::FiscalSaleLine> fiscalLinesOf(const WrittenSale& sale);
// The sale as written, with the screen's party and tender, as its fiscal
// receipt takes it.
fiscal::FiscalSale fiscalSaleOf(DbConnection& db, const SalesScreen& screen, const WrittenSale& sale);
// The payment as written, with the screen's party and tender, as its fiscal
// receipt takes it.
fiscal::FiscalPayment fiscalPaymentOf(DbConnection& db, const SalesScreen& screen, const WrittenPayment& payment);

}  // namespace qm::pos
