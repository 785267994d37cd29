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

    // VAT codes: 0 zero-rated, 1 standard, 2 reduced.
    const QDate today = Clock::today();
    const QList<QPair<int, QString>> taxCodes{{0, QStringLiteral("0")}, {1, QStringLiteral("15")}, {2, QStringLiteral("5")}};
    for (const auto& [code, percent] : taxCodes)
        if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = ?"), {code}))
            db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TIMETRANS) VALUES (?, ?, ?)"),
                       {code, Money::parse(percent)->toVariant(), today});

    // Stock locations (shelf bins) the products are kept in.
    if (Locations::names(db).isEmpty())
        for (const QString& name : {QStringLiteral("Front Shelves"), QStringLiteral("Back Store"), QStringLiteral("Dispensary Bay")})
            if (const auto number = Locations::takeNextNumber(db)) Locations::save(db, QString::number(*number), name, 1);

    // The US dollar tender at a working rate; the other tenders stay at 1.
    QList<TenderRate> rates = TenderExchange::list(db);
    for (TenderRate& r : rates)
        if (r.tenderType == 3) r.rate = *Rate::parse(QStringLiteral("18.5"));
    TenderExchange::save(db, rates, 1, 1, QStringLiteral("1"));
    tx.commit();
}

}  // namespace qm::reference
