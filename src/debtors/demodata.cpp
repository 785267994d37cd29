#include "debtors/demodata.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorclasses.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtorpayments.h"
#include "core/workstation.h"
#include "ledger/chartofaccounts.h"
#include "ledger/demodata.h"
#include "ledger/journalsetup.h"

#include <array>

namespace qm::debtors {

namespace {

struct DemoAccount {
    const char* accountNo;
    int classCode;
    const char* title;
    const char* firstName;
    const char* surname;
    const char* street;
    const char* area;
    const char* city;
    const char* tel;
    const char* email;
    int creditLimit;
};

const DemoAccount kAccounts[] = {
    {"ACC001", 1, "Mrs", "Alice", "Moyo", "14 Palm Avenue", "Palm Heights", "Harbour City", "555 1001", "alice.moyo@example.com", 500},
    {"ACC002", 1, "Mr", "Brian", "Otieno", "3 Hill Road", "Hilltop", "Harbour City", "555 1002", "brian.otieno@example.com", 300},
    {"ACC003", 2, "Ms", "Chloe", "Banda", "77 River Street", "Old Town", "Riverton", "555 1003", "chloe.banda@example.com", 1500},
    {"ACC004", 2, "Dr", "David", "Nkosi", "9 Clinic Lane", "Westbank", "Riverton", "555 1004", "", 2500},
    {"ACC005", 3, "", "Harbour City", "School", "1 College Road", "College Park", "Harbour City", "555 1005", "bursar@example.com", 10000},
    {"ACC006", 3, "", "Seaside", "Clinic", "40 Beach Front", "Seaside", "Harbour City", "555 1006", "accounts@example.com", 20000},
};

using namespace ledger::demotypes;
// The demo is set up before anyone logs in: its rows carry no user.
constexpr int kDemoUser = 0;

ledger::SetupLine setupLine(int accountId, int costType, const char* side)
{
    ledger::SetupLine l;
    l.accountId = accountId;
    l.costTypeId = costType;
    l.side = QString::fromLatin1(side);
    return l;
}

std::optional<int> demoAccountId(DbConnection& db, const char* accountNo)
{
    const auto a = findPostingAccount(db, QString::fromLatin1(accountNo));
    if (!a) return std::nullopt;
    return a->accountId;
}

std::optional<int> ledgerAccountId(DbConnection& db, const char* mainNo, const char* subNo)
{
    const auto a = ledger::findAccount(db, QString::fromLatin1(mainNo), QString::fromLatin1(subNo));
    if (!a) return std::nullopt;
    return a->id;
}

// The journal setups of the delivered debtor journals (a debtor journals
// control account, an adjustments account and a VAT output account), a
// journal and a payment on two accounts, and the setups of the documents on
// account the till writes.
void addDemoPostings(DbConnection& db)
{
    ledger::CreateMainAccount(db, QStringLiteral("1110"), kCurrentAssets, QStringLiteral("Debtor Journals"));
    const int control = ledger::insertAccount(db, QStringLiteral("1110"), QStringLiteral("001"), kCurrentAssets,
                                              QStringLiteral("Debtor Journals Control"), false);
    ledger::CreateMainAccount(db, QStringLiteral("4100"), kIncome, QStringLiteral("Account Adjustments"));
    const int adjustments = ledger::insertAccount(db, QStringLiteral("4100"), QStringLiteral("001"), kIncome,
                                                  QStringLiteral("Debtor Journals"), false);
    ledger::CreateMainAccount(db, QStringLiteral("2300"), kCurrentLiabilities, QStringLiteral("VAT"));
    const int vat = ledger::insertAccount(db, QStringLiteral("2300"), QStringLiteral("001"), kCurrentLiabilities,
                                          QStringLiteral("VAT Output"), false);

    const QList<JournalTypeItem> types = DebtorJournals::LoadJournalTypes(db);
    const std::optional<int> debitType = DebtorJournals::typeNamed(types, QStringLiteral("DEBIT JOURNAL"));
    const std::optional<int> creditType = DebtorJournals::typeNamed(types, QStringLiteral("CREDIT JOURNAL"));
    // A debit: the account charged the whole amount, the VAT part passed on
    // to the VAT account.
    if (debitType)
        ledger::saveTranTypeSetup(db, *debitType, {setupLine(control, 5, "DR"), setupLine(adjustments, 2, "CR"),
                                                   setupLine(adjustments, 3, "DR"), setupLine(vat, 3, "CR")});
    if (creditType) ledger::saveTranTypeSetup(db, *creditType, {setupLine(adjustments, 5, "DR"), setupLine(control, 2, "CR")});

    // A debit journal and a payment on two accounts, written as their
    // windows write them, the setups above in place: the journal posts its
    // type's journal; Debtor Payments posts none. They are the branch's
    // documents, written before anyone logs in (the clerk stands in for the
    // session); a database without its own branch gets none.
    const QVariant branch = db.scalar(QStringLiteral("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0 ORDER BY BRANCHNO"));
    if (branch.isValid() && !branch.isNull()) {
        const PostingClerk clerk{1, 1, branch.toString()};
        const ScopedDocumentStamp stamp({clerk.userId, clerk.tillNo, clerk.branchNo, Rate(1)});
        const QDateTime at = Clock::now();
        if (const auto second = demoAccountId(db, "ACC002"); second && debitType)
            DebtorJournals::store(db, JournalInput{Money(115), *second, *debitType, 0}, clerk, at);
        if (const auto first = demoAccountId(db, "ACC001"))
            DebtorPayments::store(db, PaymentInput{Money(50), *first, QStringLiteral("CHQ 1001")}, clerk, at);
    }

    // The other side of what a sale on account, a payment into an account
    // and a return on account post on the debtor's own sub-account
    // ("Acc-Sale", "Acc-Rec", "Credit-Note"): a sale on account credits the
    // sales (less the discount given) and the VAT within them, and moves its
    // goods' cost from the stock to the cost of sales; a payment at the till
    // lands in the cash control account (the till's cash tender posts only
    // to its cash book: the takings are the ledger's monthly journals); a
    // return takes the refund off the sales, the VAT within it off the VAT
    // account, and puts the goods' cost back into stock.
    const std::optional<int> sales = ledgerAccountId(db, "4000", "001"), cash = ledgerAccountId(db, "1300", "009"),
                             stock = ledgerAccountId(db, "1400", "001"), cost = ledgerAccountId(db, "5000", "001");
    const std::optional<int> accountSale = tranTypeDescribed(db, QStringLiteral("ACCOUNT SALE"));
    const std::optional<int> accountPayment = tranTypeDescribed(db, QStringLiteral("ACCOUNT PAYMENT"));
    // The medical aids' parts the Z reading charges to their societies'
    // accounts are sales on account too, and post the same.
    const std::optional<int> medicalAidSale = tranTypeDescribed(db, QStringLiteral("MEDICAL AID SALE"));
    for (const std::optional<int>& type : {accountSale, medicalAidSale})
        if (type && sales && stock && cost)
            ledger::saveTranTypeSetup(db, *type, {setupLine(*sales, 2, "CR"), setupLine(vat, 3, "CR"), setupLine(*sales, 4, "DR"),
                                                  setupLine(*cost, 1, "DR"), setupLine(*stock, 1, "CR")});
    if (accountPayment && cash) ledger::saveTranTypeSetup(db, *accountPayment, {setupLine(*cash, 5, "DR")});
    if (!sales || !stock || !cost || !cash) return;
    const QVector<ledger::SetupLine> returned{setupLine(*sales, 5, "DR"), setupLine(*sales, 3, "CR"), setupLine(vat, 3, "DR"),
                                              setupLine(*stock, 1, "DR"), setupLine(*cost, 1, "CR")};
    if (const std::optional<int> accountReturn = tranTypeDescribed(db, QStringLiteral("ACCOUNT RETURN")))
        ledger::saveTranTypeSetup(db, *accountReturn, returned);

    // A lay-by account has no ledger account of its own: the lay-by types
    // post both sides, the lay-bys' side on one lay-by accounts control. A
    // lay-by sale charges it with what the lay-by owes (the sale less its
    // discount) and posts the sale as a sale on account does; a payment moves
    // the money from it to the cash control account; a return gives the
    // refund back to it.
    ledger::CreateMainAccount(db, QStringLiteral("1120"), kCurrentAssets, QStringLiteral("Lay-by Accounts"));
    const int layby = ledger::insertAccount(db, QStringLiteral("1120"), QStringLiteral("001"), kCurrentAssets,
                                            QStringLiteral("Lay-by Accounts Control"), false);
    if (const std::optional<int> laybySale = tranTypeDescribed(db, QStringLiteral("LAYBY SALE")))
        ledger::saveTranTypeSetup(db, *laybySale, {setupLine(layby, 6, "DR"), setupLine(layby, 4, "CR"), setupLine(*sales, 2, "CR"),
                                                   setupLine(vat, 3, "CR"), setupLine(*sales, 4, "DR"), setupLine(*cost, 1, "DR"),
                                                   setupLine(*stock, 1, "CR")});
    if (const std::optional<int> laybyPayment = tranTypeDescribed(db, QStringLiteral("LAYBY PAYMENT")))
        ledger::saveTranTypeSetup(db, *laybyPayment, {setupLine(*cash, 5, "DR"), setupLine(layby, 5, "CR")});
    if (const std::optional<int> laybyReturn = tranTypeDescribed(db, QStringLiteral("LAYBY RETURN")))
        ledger::saveTranTypeSetup(db, *laybyReturn, returned + QVector<ledger::SetupLine>{setupLine(layby, 5, "CR")});
}

}  // namespace

void addDemoRows(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM DEBTOR_CLASSES"))) return;
    Transaction tx(db);
    // Name, days of credit, discount and interest percent; numbered 1, 2, 3
    // from the class counter.
    const QList<std::array<const char*, 4>> classes{
        {"Private", "30", "0", "2"}, {"Staff", "30", "5", "0"}, {"Institutions", "60", "2.5", "1.5"}};
    for (const auto& [name, days, discount, interest] : classes)
        if (const auto code = takeNextClassNo(db))
            saveClass(db, QString::number(*code), QString::fromLatin1(name), QString::fromLatin1(days), QString::fromLatin1(discount),
                      QString::fromLatin1(interest), kDemoUser);

    const DebtorLedgerSetup ledger = readDebtorLedgerSetup(db);
    for (const DemoAccount& a : kAccounts) {
        DebtorRecord r;
        r.accountNo = QString::fromLatin1(a.accountNo);
        r.classCode = a.classCode;
        r.title = QString::fromLatin1(a.title);
        r.firstName = QString::fromLatin1(a.firstName);
        r.surname = QString::fromLatin1(a.surname);
        r.street = QString::fromLatin1(a.street);
        r.area = QString::fromLatin1(a.area);
        r.city = QString::fromLatin1(a.city);
        r.tel = QString::fromLatin1(a.tel);
        r.email = QString::fromLatin1(a.email);
        r.creditLimit = Money(a.creditLimit);
        // The school is known to the accounting package: its account sales
        // wait for the export.
        if (QLatin1String(a.accountNo) == QLatin1String("ACC005")) r.linkAccountNo = QStringLiteral("DEB001");
        saveDebtor(db, ledger, r, kDemoUser);
    }
    addDemoPostings(db);
    tx.commit();
}

}  // namespace qm::debtors
