/*
 * Prepares the data and the dialog answers that a test of item entry runs on. Constructing
 * ItemFixture opens the database, then sets the session's user, the stock location, the settings,
 * the VAT code and the departments that later products refer to. The test then describes goods as
 * StockLine values and passes them to product(), which turns each into table rows. Supervisor
 * works apart from the database: while one exists, it stands in as the process's window opener.
 */
#pragma once
// A fresh database with the catalogue, a sale screen and a few products to
// enter at the till: shop goods in department 1 (section 2), a dispensary
// product (section 1, the dispensary's), VAT code 1 at 15 %.
#include "answering.h"
#include "catalogue/catalogueschema.h"
#include "core/branchsettings.h"
#include "stock/stockschema.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "sale/itemdetail.h"
#include "sale/salesscreen.h"
#include "reference/referenceschema.h"
#include "tillcash/tillcashschema.h"
#include "testsupport.h"

namespace qm::test {

struct StockLine {
    int code;
    // Left empty, it is stored as NULL.
    QString barcode{};
    QString pack = QStringLiteral("1");
    // Taken as VAT-inclusive, 115 at the 15 % of code 1 is 100 net plus 15 VAT.
    QString selling = QStringLiteral("115");
    QString quantity = QStringLiteral("10");
    QString cost = QStringLiteral("0");
    int dept = 1;
    int taxCode = 1;
    QString markup = QStringLiteral("25");
    int location = 1;
};

// The supervisor the authorisation dialog answers with (0: refused), and
// the windows asked for meanwhile.
struct Supervisor {
    // The opener keeps a pointer to this object, so the object must stay where it was built while
    // windows may open.
    explicit Supervisor(int id)
    {
        test::setAnsweringOpener([this, id](const QString& name, WindowMode) {
            shown << name;
            if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(id, id > 0);
        });
    }
    // Clears the opener and does not put back an earlier one, so of two overlapping Supervisors
    // the first to end silences both.
    ~Supervisor() { setWindowOpener(nullptr); }
    QStringList shown;
};

struct ItemFixture {
    // extra: the schema of the tables a test needs beside the catalogue's.
    explicit ItemFixture(const QList<SchemaModule>& extra = {})
        : env(QList<SchemaModule>{reference::schemaModule(), tillcash::tradingPeriodsSchemaModule(), catalogue::schemaModule(), stock::schemaModule(),
                                  pos::itemEntrySchemaModule()}
              + extra)
    {
        editSession([&](Session& edited) { edited.user.id = 2; });
        g().StockLocationId = QStringLiteral("1");
        DbConnection& db = env.db();
        db.execute(QStringLiteral("UPDATE SETUP SET MIXTUREPRODCODE = 0"));
        forgetBranchSettings();
        // Leaves code 1 below as the sole VAT code.
        db.execute(QStringLiteral("DELETE FROM TAXCODES"));
        db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS) VALUES (1, 15, 'V')"));
        db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (1, 'Shop', 2, 0)"));
        db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (2, 'Dispensary', 1, 0)"));
        db.execute(QStringLiteral("INSERT INTO DEPARTMENTS (DEPTID, DEPTNAME, SECTIONID, ITEMSFOREXRATED) VALUES (3, 'Imports', 2, 1)"));
    }
    // A repeated code adds a pack, not a product: code 101 with pack 1 and then pack 10 gives one
    // PRODUCTS row and two STOCKMAST rows, and the second call's barcode, department, VAT code,
    // markup and location are ignored.
    void product(const StockLine& l, bool withStock = true)
    {
        DbConnection& db = env.db();
        if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE PRODUCTCODE = ?"), {l.code}))
            db.execute(QStringLiteral("INSERT INTO PRODUCTS (PRODUCTCODE, BARCODE, PRODUCTNAME, DEPTID, LOCATIONID, TAXCODE, MARKUP) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {l.code, l.barcode.isEmpty() ? QVariant() : QVariant(l.barcode), QStringLiteral("Item %1").arg(l.code), l.dept,
                        l.location, l.taxCode, l.markup});
        // The one cost fills both SUPPLIERCOST and COSTPRICE, while COSTINFOREX stays 0 even for
        // the forex-rated department 3.
        if (withStock)
            db.execute(QStringLiteral("INSERT INTO STOCKMAST (PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, SUPPLIERCOST, COSTINFOREX, "
                                      "COSTPRICE, PRICEB4TAX, SELLINGPRICE) VALUES (?, ?, 1, ?, ?, 0, ?, 0, ?)"),
                       {l.code, l.pack, l.quantity, l.cost, l.cost, l.selling});
    }
    TestEnv env;
};

}  // namespace qm::test
