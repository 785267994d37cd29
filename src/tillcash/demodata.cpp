#include "tillcash/demodata.h"

#include "core/dbconnection.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"
#include "tillcash/cashpickup.h"

namespace qm::tillcash {

namespace {

constexpr int kDemoSupervisorId = 3;  // "super", who starts the day
using namespace ledger::demotypes;

// Where a pick-up's money goes: the cash taken out of the drawer waits in
// the safe for the bank; the pick-up credits the cash control account (and
// the tender's cash book) with it.
void addPickUpSetup(DbConnection& db)
{
    const int type = CashPickUp::tranType(db);
    if (type == 0) return;
    ledger::SetupLine safe;
    safe.accountId = ledger::ensurePostingAccount(db, QStringLiteral("1300"), QStringLiteral("004"), kCurrentAssets,
                                                  QStringLiteral("Cash Pick-ups"));
    safe.costTypeId = 5;
    safe.side = QStringLiteral("DR");
    ledger::saveTranTypeSetup(db, type, {safe});
}

// The till's cash book: the cash tender's own cash book, as its tender setup
// names it; 0 without one.
int tillCashBook(DbConnection& db, int cashTender)
{
    const QVector<ledger::SetupLine> book = ledger::loadTenderSetup(db, cashTender);
    return book.isEmpty() ? 0 : book.first().accountId;
}

std::optional<int> tranTypeLike(DbConnection& db, const QString& description)
{
    const QVariant t = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE DESCRIPTION LIKE ? ORDER BY DESCRIPTION"), 1), {description});
    if (!t.isValid() || t.isNull()) return std::nullopt;
    return t.toInt();
}

ledger::SetupLine amountOn(int account, const char* side)
{
    ledger::SetupLine l;
    l.accountId = account;
    l.costTypeId = 5;
    l.side = QString::fromLatin1(side);
    return l;
}

// The till's other money, so that its cash book holds what the drawer holds.
// A delivery's payment (COD IN) posts through the journal setup of the type
// of the tender it is paid in, the amount paid as its cost type 5: paid in
// cash it goes into the till's cash book, as the cash tender's own setup puts
// a cash sale's money there (a sale has no amount of that cost type, and
// posts nothing by it). A loyalty funding posts through its own type,
// whatever the tender: the money taken for the points into the till's cash
// book with the cash control account beside it, the points the shop now owes
// its customers on an account of their own.
void addTillMoneySetups(DbConnection& db)
{
    const std::optional<int> cash = tranTypeLike(db, QStringLiteral("CASH"));
    if (!cash) return;
    const int book = tillCashBook(db, *cash);
    if (book == 0) return;
    ledger::saveTranTypeSetup(db, *cash, {amountOn(book, "DR")});
    const int control = CashPickUp::controlAccountId(db).toInt();
    if (const std::optional<int> funding = tranTypeLike(db, QStringLiteral("CUSTOMER LOYALTY%")); funding && control != 0) {
        const int owed = ledger::ensurePostingAccount(db, QStringLiteral("2400"), QStringLiteral("001"), kCurrentLiabilities,
                                                      QStringLiteral("Loyalty Points Funded"));
        ledger::saveTranTypeSetup(db, *funding, {amountOn(book, "DR"), amountOn(control, "DR"), amountOn(owed, "CR")});
    }
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM WORKPLANLOGS"))) return;
    const QDate today = Clock::today();
    db.execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, ?, 0)"),
               {today, today, kDemoSupervisorId});
    addPickUpSetup(db);
    addTillMoneySetups(db);
}

}  // namespace qm::tillcash
