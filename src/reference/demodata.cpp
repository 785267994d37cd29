#include "reference/demodata.h"

#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "reference/locations.h"
#include "reference/tenderexchange.h"

namespace qm::reference {

void addDemoRows(DbConnection& db)
{
    Transaction tx(db);
    if (!db.exists(QStringLiteral("SELECT 1 FROM BRANCHES"))) {
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, STREET, AREA, CITY, PHONENO, LOCAL, PHARMREGNO, "
                                  "ORGANIZATIONNAME, EMAILADDRESS, CLIENTID, BRCODE) VALUES (1, 'Demo Branch', '1 Market Street', "
                                  "'Centre', 'Harbour City', '555 0100', 1, '', 'Quillomart Demo Shop', 'shop@example.com', 1, 'DEMO')"));
    }
    // A second branch the shop trades with; this one is the central branch
    // of the exchange, so an export run writes a file for the other.
    if (!db.exists(QStringLiteral("SELECT 1 FROM BRANCHES WHERE BRANCHNO = 2")))
        db.execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, BRANCHNAME, STREET, AREA, CITY, PHONENO, LOCAL, BRCODE) "
                                  "VALUES (2, 'Riverside Branch', '14 River Road', 'Riverside', 'Harbour City', '555 0200', 0, 'RIVR')"));
    db.execute(QStringLiteral("UPDATE SETUP SET CENTRALBRANCHNO = 1"));
    // Backup to the default location writes into the program folder's Backups.
    db.execute(QStringLiteral("UPDATE SETUP SET BUP_PATH = ?"), {Workstation::path(QStringLiteral("Backups"))});

    // VAT codes: 0 zero-rated, 1 standard, 2 reduced, each with the category
    // its slips print behind a line (EX exempt, VT taxed) and the letter a
    // fiscal printer takes.
    const QDate today = Clock::today();
    struct TaxCode {
        int code;
        const char* percent;
        const char* status;
        const char* fiscal;
    };
    const TaxCode taxCodes[] = {{0, "0", "EX", "C"}, {1, "15", "VT", "A"}, {2, "5", "VT", "B"}};
    for (const TaxCode& t : taxCodes)
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = ?"), {t.code}))
            db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                       {t.code, Money::parse(QLatin1String(t.percent))->toVariant(), QLatin1String(t.status), QLatin1String(t.fiscal),
                        today});

    // The slips carry the shop's name and address, the date and time, the
    // tenders and a closing line; the X reading is on the menu; a cash
    // pick-up lowers the system totals of the cash-up and the Z reading.
    db.execute(QStringLiteral("UPDATE SETUP SET PRINTBRANCHNAME = 1, PRINTTENDEREDAMOUNT = 1, PRINTTILLSLIPMESSAGE = 1, "
                              "ALLOWINSECUREXREAD = 1, REPORTCASHPICKUPS = 0"));
    // The contra account the accounting export writes on every debtor line.
    db.execute(QStringLiteral("UPDATE SETUP SET DEBTORCONTRAACCOUNTNO = ?"), {QStringLiteral("8400")});
    db.execute(QStringLiteral("UPDATE CONTROLS SET VATREGNO = ?, TINNO = ?, TILLSLIPMESSEGE = ?"),
               {QStringLiteral("4001234567"), QStringLiteral("2000123456"), QStringLiteral("Thank you for shopping with us")});

    // Loyalty: a customer earns 5 points on every 100 units of a sale and may
    // redeem a balance of 10.00 points or more.
    db.execute(QStringLiteral("UPDATE SETUP SET LOYALTYAWARDPOINTS = 10"));
    db.execute(QStringLiteral("UPDATE CONTROLS SET LOYALTYPERCENT = 5"));

    // Stock locations (shelf bins) the products are kept in: the delivered
    // location 1 is the front shelves.
    const QStringList locations = Locations::names(db);
    if (locations.isEmpty() || locations == QStringList{Locations::kDeliveredName}) {
        Locations::save(db, QStringLiteral("1"), QStringLiteral("Front Shelves"), 1, QStringLiteral("1"));
        for (const QString& name : {QStringLiteral("Back Store"), QStringLiteral("Dispensary Bay")})
            if (const auto number = Locations::takeNextNumber(db)) Locations::save(db, QString::number(*number), name, 1);
    }

    // The US dollar tender at a working rate (dollars to one unit of the
    // shop's money: 2 dollars pay 1.60); the other tenders stay at 1.
    QList<TenderRate> rates = TenderExchange::list(db);
    for (TenderRate& r : rates)
        if (r.tenderType == 3) r.rate = *Rate::parse(QStringLiteral("1.25"));
    TenderExchange::save(db, rates, 1, 1, QStringLiteral("1"));

    tx.commit();
}

}  // namespace qm::reference
