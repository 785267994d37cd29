#include "reports/deliveredcatalogue.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/reportcatalogue.h"

#include <QFile>

namespace qm::reports {

QByteArray deliveredCatalogue()
{
    // Each template lies under Reports/ in the program folder, else the
    // program's own copy is used. No "[GL]" section: the general-ledger
    // templates shipped (profit and loss, account listing) read work tables
    // the report launcher does not build, and are run from their own windows.
    static const char* const lines[] = {
        "[STOCK]",
        "Stock Value,StockValue.rpt",
        "Trading Report,Trading.rpt",
        "[END]",
        "[GLDEBTORS]",
        "Debtors Balances,DebtorsBalances.rpt",
        "[END]",
        "[GLCREDITORS]",
        "Creditors Balances,CreditorsBalances.rpt",
        "[END]",
        "[CASHBOOK]",
        "Cash Book Balances,CashBookBalances.rpt",
        "[END]",
    };
    QByteArray text;
    for (const char* line : lines) text += QByteArray(line) + "\r\n";
    return text;
}

void writeDeliveredCatalogue()
{
    QFile f(reportCataloguePath());
    if (f.exists()) return;
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) throw AppError::pathFileAccess();
    const QByteArray text = deliveredCatalogue();
    if (f.write(text) != text.size() || !f.flush()) throw AppError::deviceIO();
}

}  // namespace qm::reports
