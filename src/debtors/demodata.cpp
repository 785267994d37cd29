#include "debtors/demodata.h"

#include "core/dbconnection.h"
#include "debtors/debtoraccounts.h"
#include "debtors/debtorclasses.h"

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
    const char* city;
    const char* tel;
    const char* email;
    int creditLimit;
};

const DemoAccount kAccounts[] = {
    {"ACC001", 1, "Mrs", "Alice", "Moyo", "14 Palm Avenue", "Harbour City", "555 1001", "alice.moyo@example.com", 500},
    {"ACC002", 1, "Mr", "Brian", "Otieno", "3 Hill Road", "Harbour City", "555 1002", "brian.otieno@example.com", 300},
    {"ACC003", 2, "Ms", "Chloe", "Banda", "77 River Street", "Riverton", "555 1003", "chloe.banda@example.com", 1500},
    {"ACC004", 2, "Dr", "David", "Nkosi", "9 Clinic Lane", "Riverton", "555 1004", "", 2500},
    {"ACC005", 3, "", "Harbour City", "School", "1 College Road", "Harbour City", "555 1005", "bursar@example.com", 10000},
    {"ACC006", 3, "", "Seaside", "Clinic", "40 Beach Front", "Harbour City", "555 1006", "accounts@example.com", 20000},
};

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
                      QString::fromLatin1(interest));

    const DebtorLedgerSetup ledger = readDebtorLedgerSetup(db);
    for (const DemoAccount& a : kAccounts) {
        DebtorRecord r;
        r.accountNo = QString::fromLatin1(a.accountNo);
        r.classCode = a.classCode;
        r.title = QString::fromLatin1(a.title);
        r.firstName = QString::fromLatin1(a.firstName);
        r.surname = QString::fromLatin1(a.surname);
        r.street = QString::fromLatin1(a.street);
        r.city = QString::fromLatin1(a.city);
        r.tel = QString::fromLatin1(a.tel);
        r.email = QString::fromLatin1(a.email);
        r.creditLimit = Money(a.creditLimit);
        saveDebtor(db, ledger, r);
    }
    tx.commit();
}

}  // namespace qm::debtors
