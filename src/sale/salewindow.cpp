/*
 * Gives the sale window's hooks their default behaviour by passing each call on to the
 * authorisation, sale screen, fiscal or document functions, so a window that overrides none of
 * them still authorises, logs in and prints.
 */
#include "sale/salewindow.h"

#include "documents/documentloader.h"
#include "documents/receiptprint.h"
#include "fiscal/fiscalcopy.h"
#include "fiscal/fiscalpayment.h"
#include "fiscal/fiscalsale.h"
#include "sale/salefiscal.h"
#include "sale/salesscreen.h"

namespace qm::pos {

AuthoriserAnswer SaleWindow::authorise() { return askAuthoriser(); }

bool SaleWindow::posLogin(SalesScreen& screen) { return screen.requestPOSLogin(); }

void SaleWindow::printFiscalSale(DbConnection& db, SalesScreen& screen, const WrittenSale& sale)
{
    // The slip settings are loaded for this call, since the window keeps no state of its own that
    // could go stale between two prints.
    fiscal::PrintFiscalSalesINV(fiscalSaleOf(db, screen, sale), documents::loadSlipSettings(db), screen.state().tenderExchangeRate);
}

void SaleWindow::printFiscalCopy(DbConnection& db, SalesScreen& screen, qint64 transNo)
{
    fiscal::PrintFiscalTransactionSlip(db, transNo, screen.state().tenderExchangeRate);
}

void SaleWindow::printFiscalPaymentReceipt(DbConnection& db, SalesScreen& screen, const WrittenPayment& payment)
{
    fiscal::WriteFiscalSalesReceipt(fiscalPaymentOf(db, screen, payment), documents::loadSlipSettings(db), screen.state().tenderExchangeRate);
}

void SaleWindow::openCashDrawer() { documents::OpenCashDrawer(); }

void SaleWindow::printSlip(int copy) { documents::PrintSalesINV(copy); }

}  // namespace qm::pos
