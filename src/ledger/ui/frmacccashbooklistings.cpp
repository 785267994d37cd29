/*
 * Fills a pick list with the cash-book accounts and turns the row picked into an ACCOUNTID for the
 * caller, leaving no result standing when nothing usable is picked.
 */
#include "ledger/ui/frmacccashbooklistings.h"

#include "core/globals.h"
#include "ledger/cashbook.h"

#include <QTableWidget>

namespace qm::ledger {

frmAccCashBookListings::frmAccCashBookListings(QWidget* parent)
    : PickListWindow(QStringLiteral("frmAccCashBookListings"), QStringLiteral("CashBooks"), parent)
{
    setMaximisable(false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setFixedSize(ui::fromTwips(7200), ui::fromTwips(3600));
    grid()->setGeometry(0, 0, ui::fromTwips(7200), ui::fromTwips(3600));
}

void frmAccCashBookListings::fill()
{
    clearResult();
    setColumns({{QString(), ui::fromTwips(200)},
                {QString(), 0},
                {QStringLiteral("Account No"), ui::fromTwips(1500), true},
                {QStringLiteral("Account Name"), ui::fromTwips(5000), true}});
    QList<QStringList> rows;
    // ACCOUNTID goes first in each row because pick() reads it from cell 0.
    for (const CashBookAccount& a : CashBook::accounts(db())) rows << QStringList{QString::number(a.accountId), a.accountNo, a.accountName};
    setRows(rows);
}

bool frmAccCashBookListings::pick(const QStringList& cells)
{
    bool ok = false;
    // A missing or blank cell fails toInt(), so ok is false and the result is cleared, as it is
    // for 0.
    const int id = cells.value(0).trimmed().toInt(&ok);
    if (ok && id != 0) setResult(id);
    else clearResult();
    return true;
}

void frmAccCashBookListings::cancel() { clearResult(); }

}  // namespace qm::ledger
