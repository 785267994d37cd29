/*
 * Builds the demo shop's ledger in one transaction that starts and ends in addDemoRows(). Account
 * types and main accounts come first, then the control accounts in the settings, then a general
 * journal pair, the cash books and three months of takings and costs. The order matters: the
 * monthly postings look accounts up by number, and those accounts are made by the journal and
 * cash-book steps before them. Some entries go through the save and post calls the windows'
 * journals use, others are written straight to the ledger.
 */
#include "ledger/demodata.h"

#include "core/dbconnection.h"
#include "ledger/accounttypes.h"
#include "ledger/chartofaccounts.h"
#include "ledger/cashbook.h"
#include "ledger/journalsetup.h"
#include "ledger/journalstore.h"
#include "ledger/postingengine.h"
#include "core/workstation.h"
#include "reference/controlswriter.h"

#include <tuple>

namespace qm::ledger {

namespace {

using namespace demotypes;

// Builds one line dated today, with the period looked up from that date. The amounts must be text
// that Money::parse() accepts, because its result is dereferenced unchecked. The line number is
// left to the caller, which numbers the lines once they stand in order.
JournalLine demoLine(DbConnection& db, qint64 account, const QString& accountNo, const QString& details, const char* debit,
                     const char* credit)
{
    JournalLine l;
    l.date = Clock::today();
    l.periodId = GetAccPeriodID(db, l.date);
    l.type = JournalLineType::GL;
    l.accountNo = accountNo;
    l.accountId = account;
    l.details = details;
    l.ref = QStringLiteral("DEMO");
    l.debit = *Money::parse(QString::fromLatin1(debit));
    l.credit = *Money::parse(QString::fromLatin1(credit));
    return l;
}

void addDemoCashBook(DbConnection& db, const JournalWriter& who, int bank, int rent, int power);

// Two general journals on the demo ledger: the month's rent, paid from the
// bank and posted, and a share of it moved to electricity, saved and waiting
// to be posted.
void addDemoJournals(DbConnection& db)
{
    // Nothing in this function uses this account; addDemoPostings() later finds it by its number
    // for the takings.
    insertAccount(db, QStringLiteral("4000"), QStringLiteral("001"), kIncome, QStringLiteral("Shop Sales"), false);
    // Main number 1200 gets its main account here; those of 4000 and 6000 were made in
    // addDemoRows() before this call.
    CreateMainAccount(db, QStringLiteral("1200"), kCurrentAssets, QStringLiteral("Bank"));
    const int bank = insertAccount(db, QStringLiteral("1200"), QStringLiteral("001"), kCurrentAssets, QStringLiteral("Bank Current Account"), false);
    const int rent = insertAccount(db, QStringLiteral("6000"), QStringLiteral("001"), kExpenses, QStringLiteral("Rent"), false);
    const int power = insertAccount(db, QStringLiteral("6000"), QStringLiteral("002"), kExpenses, QStringLiteral("Electricity"), false);
    // MIN over no matching rows still gives one row holding NULL, so a database without a local
    // branch falls back to branch 1.
    const QVariant local = db.scalar(QStringLiteral("SELECT MIN(BRANCHNO) FROM BRANCHES WHERE LOCAL <> 0"));
    const JournalWriter who{1, local.isNull() ? 1 : local.toInt()};

    // Rent is debited and the bank credited with the same 1200, so the journal balances.
    QVector<JournalLine> posted{demoLine(db, rent, QStringLiteral("6000-001"), QStringLiteral("Rent for the month"), "1200", "0"),
                                demoLine(db, bank, QStringLiteral("1200-001"), QStringLiteral("Rent for the month"), "0", "1200")};
    for (int i = 0; i < posted.size(); ++i) posted[i].lineNo = i + 1;
    // Posting needs the id that saving hands back, so the save has to come first.
    const auto saved = JournalStore::save(db, std::nullopt, posted, who);
    JournalStore::post(db, saved.journalId, posted, who);

    // Moves 350 from 6000-001 to 6000-002, again with equal sides; only save() is called on it.
    QVector<JournalLine> waiting{demoLine(db, power, QStringLiteral("6000-002"), QStringLiteral("Electricity share of the rent"), "350", "0"),
                                 demoLine(db, rent, QStringLiteral("6000-001"), QStringLiteral("Electricity share of the rent"), "0", "350")};
    for (int i = 0; i < waiting.size(); ++i) waiting[i].lineNo = i + 1;
    JournalStore::save(db, std::nullopt, waiting, who);
    addDemoCashBook(db, who, bank, rent, power);
}

constexpr int kDollarTender = 3;  // the installed "US DOLLAR" tender
constexpr int kCashTender = 8;    // the installed "CASH" tender

// In a cash-book line the receipt travels in the debit field and the payment in the credit field,
// so demoLine() can build it and only the reference changes.
JournalLine demoCashLine(DbConnection& db, qint64 account, const QString& accountNo, const QString& details, const char* receipt,
                         const char* payment)
{
    JournalLine l = demoLine(db, account, accountNo, details, receipt, payment);
    l.ref = QStringLiteral("PC-DEMO");
    return l;
}

// A petty-cash book, a dollar cash book and the till's cash book (the dollar
// and the cash tenders' journals post to them) beside the cash control
// account; the petty cash's float, drawn from the bank and posted, and the
// week's small payments, saved and waiting to be posted.
void addDemoCashBook(DbConnection& db, const JournalWriter& who, int bank, int rent, int power)
{
    CreateMainAccount(db, QStringLiteral("1300"), kCurrentAssets, QStringLiteral("Cash and Bank"));
    const int petty = insertAccount(db, QStringLiteral("1300"), QStringLiteral("001"), kCurrentAssets, QStringLiteral("Petty Cash"), true);
    const int dollars =
        insertAccount(db, QStringLiteral("1300"), QStringLiteral("002"), kCurrentAssets, QStringLiteral("US Dollar Cash"), true);
    const int control =
        insertAccount(db, QStringLiteral("1300"), QStringLiteral("009"), kCurrentAssets, QStringLiteral("Cash Control"), false);
    // The setting takes the account's id, which exists only once the account has been inserted.
    reference::setCashControlAccount(db, control);
    const int till = insertAccount(db, QStringLiteral("1300"), QStringLiteral("003"), kCurrentAssets, QStringLiteral("Till Cash"), true);
    // Each tuple pairs a tender with an account id and repeats that account's number and name as
    // text. These must agree with the insertAccount() calls above, since the setup line stores
    // what it is given without a lookup here.
    for (const auto& [tenderType, account, number, name] : {std::tuple{kDollarTender, dollars, "1300-002", "US Dollar Cash"},
                                                             std::tuple{kCashTender, till, "1300-003", "Till Cash"}}) {
        SetupLine tender;
        tender.accountNo = QString::fromLatin1(number);
        tender.accountId = account;
        tender.accountName = QString::fromLatin1(name);
        tender.side = QStringLiteral("DR");
        saveTenderSetup(db, tenderType, {tender});
    }

    // The line names only the other side, the bank; the petty-cash account itself goes to save()
    // and post() as a separate argument. That is why one line of 500 is enough here.
    QVector<JournalLine> float_{demoCashLine(db, bank, QStringLiteral("1200-001"), QStringLiteral("Petty cash float"), "500", "0")};
    float_[0].lineNo = 1;
    const auto saved = CashBook::save(db, std::nullopt, petty, float_, who);
    CashBook::post(db, saved.journalId, petty, Rate(1), float_, who);

    // Two payments, 45 and 20, so 65 in all against the float of 500.
    QVector<JournalLine> waiting{demoCashLine(db, power, QStringLiteral("6000-002"), QStringLiteral("Prepaid electricity"), "0", "45"),
                                 demoCashLine(db, rent, QStringLiteral("6000-001"), QStringLiteral("Parking for the month"), "0", "20")};
    for (int i = 0; i < waiting.size(); ++i) waiting[i].lineNo = i + 1;
    CashBook::save(db, std::nullopt, petty, waiting, who);
}

// A few months of trading on the demo ledger, one journal per month for
// each of the takings, the cost of the goods sold, the rent and the
// electricity, so the balance listings and the profit and loss statement
// show figures.
void addDemoPostings(DbConnection& db, const JournalWriter& who)
{
    CreateMainAccount(db, QStringLiteral("1400"), kCurrentAssets, QStringLiteral("Stock"));
    const int stock = insertAccount(db, QStringLiteral("1400"), QStringLiteral("001"), kCurrentAssets, QStringLiteral("Stock on Hand"), false);
    const int cost = insertAccount(db, QStringLiteral("5000"), QStringLiteral("001"), kCostOfSales, QStringLiteral("Cost of Goods Sold"), false);
    // Finds an account made in an earlier step; parts are compared as text, so the leading zeros
    // of "001" count. A number that is not on file gives 0, which no check below catches, so this
    // function must run after addDemoJournals() and addDemoCashBook().
    const auto id = [&db](const char* mainNo, const char* subNo) {
        const auto a = findAccount(db, QString::fromLatin1(mainNo), QString::fromLatin1(subNo));
        return a ? a->id : 0;
    };
    const int sales = id("4000", "001"), rent = id("6000", "001"), power = id("6000", "002"), cash = id("1300", "009");
    struct Month {
        const char* takings;
        const char* goodsCost;
        const char* rent;
        const char* power;
    };
    // The goods cost is 60% of the takings in each row: 18450.00 gives 11070.00. With rent and
    // electricity taken off as well, the first month leaves a profit of 2059.65. Keep the ratio
    // when changing a figure if the statements are to look even.
    static const Month months[] = {{"18450.00", "11070.00", "4500.00", "820.35"},
                                   {"21230.50", "12738.30", "4500.00", "765.10"},
                                   {"19875.25", "11925.15", "4500.00", "910.80"}};
    // Steps back to the first of the current month: on the 20th it adds 1 - 20 = -19 days.
    // Starting from day 1 keeps addMonths() from shortening the date, as it would from the 31st to
    // a 30-day month.
    const QDate thisMonth = Clock::today().addDays(1 - Clock::today().day());
    for (int m = 0; m < 3; ++m) {
        // The 15th of each of the three months before this one.
        const QDate day = thisMonth.addMonths(m - 3).addDays(14);
        // Writes one journal of two rows straight to the ledger, without a saved journal before
        // it. The period comes from the journal's own day, not from today.
        const auto journal = [&](int debitAccount, int creditAccount, const char* amount, const QString& details, const QString& ref) {
            const qint64 journalId = NextJournalID(db);
            GLRow dr;
            dr.branchNo = who.localBranch;
            dr.journalId = journalId;
            dr.lineNo = 1;
            dr.transDate = day;
            dr.periodId = GetAccPeriodID(db, day);
            dr.details = details;
            dr.ref = ref;
            // The copy is taken after the shared fields are set and before the account and debit
            // are. Taken later, the credit row would carry the debit as well.
            GLRow cr = dr;
            cr.lineNo = 2;
            dr.accountId = debitAccount;
            dr.debit = *Money::parse(QString::fromLatin1(amount));
            cr.accountId = creditAccount;
            // Taking the credit from the debit, not from the text again, keeps the two sides
            // equal.
            cr.credit = dr.debit;
            WriteGLTransactions(db, {dr, cr});
        };
        const Month& figures = months[m];
        // Three of the four journals touch the cash account: in the first month 18450.00 comes in
        // and 4500.00 and 820.35 go out, leaving 13129.65.
        journal(cash, sales, figures.takings, QStringLiteral("Takings for the month"), QStringLiteral("DEMO-SLS"));
        journal(cost, stock, figures.goodsCost, QStringLiteral("Cost of goods sold"), QStringLiteral("DEMO-COS"));
        journal(rent, cash, figures.rent, QStringLiteral("Shop rent"), QStringLiteral("DEMO-EXP"));
        journal(power, cash, figures.power, QStringLiteral("Electricity"), QStringLiteral("DEMO-EXP"));
    }
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    // Only these two types are saved here, before the accounts that use them. The income, expense
    // and cost-of-sales types are taken as already present.
    saveAccountType(db, QString::number(kCurrentAssets), QStringLiteral("CURRENT ASSETS"), QStringLiteral("4"));
    saveAccountType(db, QString::number(kCurrentLiabilities), QStringLiteral("CURRENT LIABILITIES"), QStringLiteral("5"));

    CreateMainAccount(db, QStringLiteral("1100"), kCurrentAssets, QStringLiteral("Debtors Control"));
    CreateMainAccount(db, QStringLiteral("2100"), kCurrentLiabilities, QStringLiteral("Creditors Control"));
    CreateMainAccount(db, QStringLiteral("4000"), kIncome, QStringLiteral("Sales"));
    CreateMainAccount(db, QStringLiteral("5000"), kCostOfSales, QStringLiteral("Cost of Sales"));
    CreateMainAccount(db, QStringLiteral("6000"), kExpenses, QStringLiteral("Operating Expenses"));
    // Names main accounts 1100 and 2100, both created just above, with the types they were opened
    // under.
    reference::setLedgerControlAccounts(db, {QStringLiteral("1100"), kCurrentAssets, QStringLiteral("2100"), kCurrentLiabilities});
    addDemoJournals(db);
    const QVariant local = db.scalar(QStringLiteral("SELECT MIN(BRANCHNO) FROM BRANCHES WHERE LOCAL <> 0"));
    // The branch is worked out the same way as in addDemoJournals(), so both steps write under one
    // branch.
    addDemoPostings(db, JournalWriter{1, local.isNull() ? 1 : local.toInt()});
    tx.commit();
}

}  // namespace qm::ledger
