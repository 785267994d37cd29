#pragma once
// A fresh database with the branch's settings and transaction types, a user
// logged in, and a sale screen opened on it.
#include "core/globals.h"
#include "core/workstation.h"
#include "sale/paymentsschema.h"
#include "sale/salesscreen.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"
#include "testsupport.h"

#include <memory>

namespace qm::test {

inline pos::SaleLine shopLine(const QString& code, const QString& price, const QString& qty = QStringLiteral("1"),
                              const QString& pack = QStringLiteral("1"), int scriptNo = 0)
{
    pos::SaleLine l;
    l.productCode = code.toInt();
    l.description = QStringLiteral("Item ") + code;
    l.price = *Money::parse(price);
    l.quantity = *Quantity::parse(qty);
    l.packSize = *Quantity::parse(pack);
    l.priceExVat = l.price;
    l.vatCode = 1;
    l.scriptNo = scriptNo;
    if (scriptNo > 0) l.shortfall = false;
    return l;
}

struct SalesFixture {
    SalesFixture() : env({reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), pos::paymentsSchemaModule()})
    {
        editSession([&](Session& edited) { edited.user.id = 2; });
        // The delivered settings row leaves the mixture product empty; the
        // sale screen's opening reads it as a number.
        env.db().execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0"));
        // An open trading day: the sale screen takes a first line only on one.
        env.db().execute(QStringLiteral("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)"),
                         {Clock::today().addDays(-1), Clock::today().addDays(1)});
        env.writeFile(QStringLiteral("Tillno.ini"), "TILLNO=1\r\n");
        env.writeFile(QStringLiteral("Printers.ini"), "IS80COLPRN=0\r\n");
    }
    TestEnv env;
};

}  // namespace qm::test
