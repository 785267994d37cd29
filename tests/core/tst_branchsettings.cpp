// The branch's switches as typed values: read once and kept; read again after
// a save of the settings on this workstation, in a new session and when asked
// to (the sale screen opening); the values without rows; a Null stock-take
// refused; the rate a document carries.
#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/sessionwriter.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

namespace tst_branchsettings {

using namespace qm;

class TstBranchSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keptUntilASaveASessionOrARefresh()
    {
        test::TestEnv env({reference::schemaModule()});
        DbConnection& db = env.db();
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 7, MicroSaleLocked = 0, TillsOnline = 1");
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 2.5");
        QCOMPARE(branchSettings(db).posStocktakeId, 7);
        QVERIFY(!branchSettings(db).microSaleLocked);
        QVERIFY(branchSettings(db).tillsOnline);
        QCOMPARE(branchSettings(db).exchangeRate, *Rate::parse("2.5"));

        // Another till starts a stock-take: this one keeps what it read...
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 8");
        QCOMPARE(branchSettings(db).posStocktakeId, 7);
        // ...until the settings are saved here,
        noteSettingsSaved();
        QCOMPARE(branchSettings(db).posStocktakeId, 8);
        // a new session begins,
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 9");
        QCOMPARE(branchSettings(db).posStocktakeId, 8);
        beginSession(Session{});
        QCOMPARE(branchSettings(db).posStocktakeId, 9);
        // or the sale screen opens.
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 0");
        QCOMPARE(branchSettings(db).posStocktakeId, 9);
        QCOMPARE(refreshBranchSettings(db).posStocktakeId, 0);
        QCOMPARE(branchSettings(db).posStocktakeId, 0);
        // Resetting the program-wide values forgets them too.
        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = 4");
        test::resetTestSession();
        QCOMPARE(branchSettings(db).posStocktakeId, 4);
        endSession();
    }

    void withoutRowsAndWithNulls()
    {
        test::TestEnv env({reference::schemaModule()});
        DbConnection& db = env.db();
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = NULL");
        db.execute("UPDATE SETUP SET MicroSaleLocked = NULL, CentralizedLoyalty = NULL");
        const BranchSettings b = readBranchSettings(db);
        QCOMPARE(b.exchangeRate, Rate(1));
        QVERIFY(!b.microSaleLocked);  // Null is no
        QVERIFY(!b.centralizedLoyalty);

        db.execute("UPDATE SETUP SET CURRENTPOSSTOCKTAKEID = NULL");
        try {
            (void)readBranchSettings(db);
            QFAIL("a Null stock-take was read");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), AppError::invalidUseOfNull().number());
        }

        db.execute("DELETE FROM SETUP");
        db.execute("DELETE FROM CONTROLS");
        const BranchSettings none = readBranchSettings(db);
        QVERIFY(!none.setupRow);
        QVERIFY(!none.controlsRow);
        QCOMPARE(none.posStocktakeId, 0);
        QVERIFY(none.microSaleLocked);  // locked unless the branch says otherwise
        QCOMPARE(none.exchangeRate, Rate(1));
        QCOMPARE(none.mixtureProdCode, 0);
        QVERIFY(none.vatRegNo.isEmpty());
        QVERIFY(!none.tillTextsNull);
    }

    // A database whose schema left the settings tables out reads as one
    // without their rows; the switches a test lays over still count.
    void withoutTheTables()
    {
        test::TestEnv env;
        QVERIFY(!env.db().tableExists("SETUP"));
        test::setBranchSetting(&BranchSettings::authorisedByTwo, true);
        const BranchSettings& b = branchSettings(env.db());
        QVERIFY(!b.setupRow);
        QVERIFY(!b.controlsRow);
        QVERIFY(b.seekAuthorisation);
        QVERIFY(b.authoriseElsewhere);
        QVERIFY(b.authorisedByTwo);
        QCOMPARE(b.exchangeRate, Rate(1));
    }

    // The slip's texts and the mixture product come as stored, untrimmed; a
    // Null one reads as empty (or 0) and is flagged for the sale screen,
    // which refuses to open on it.
    void slipTextsAndTheMixtureProduct()
    {
        test::TestEnv env({reference::schemaModule()});
        DbConnection& db = env.db();
        const auto fill = [&] {
            db.execute("UPDATE SETUP SET MIXTUREPRODCODE = 900, PRINTTILLSLIPMESSAGE = 1");
            db.execute("UPDATE CONTROLS SET VATREGNO = ?, TINNO = ?, TILLSLIPMESSEGE = ?, TILLSLIPMESSEGETOP = ?",
                       {QStringLiteral(" VAT-1 "), QStringLiteral("TIN-2"), QStringLiteral("Thank you"), QStringLiteral("Welcome")});
        };
        fill();
        const BranchSettings b = readBranchSettings(db);
        QCOMPARE(b.mixtureProdCode, 900);
        QVERIFY(b.printTillSlipMessage);
        QCOMPARE(b.vatRegNo, QStringLiteral(" VAT-1 "));
        QCOMPARE(b.tinNo, QStringLiteral("TIN-2"));
        QCOMPARE(b.tillSlipMessage, QStringLiteral("Thank you"));
        QCOMPARE(b.tillSlipMessageTop, QStringLiteral("Welcome"));
        QVERIFY(!b.tillTextsNull);

        for (const char* nulled : {"SETUP SET MIXTUREPRODCODE", "CONTROLS SET VATREGNO", "CONTROLS SET TINNO", "CONTROLS SET TILLSLIPMESSEGE",
                                   "CONTROLS SET TILLSLIPMESSEGETOP"}) {
            fill();
            db.execute(QStringLiteral("UPDATE %1 = NULL").arg(QLatin1String(nulled)));
            const BranchSettings n = readBranchSettings(db);
            QVERIFY2(n.tillTextsNull, nulled);
            QCOMPARE(n.mixtureProdCode, QByteArray(nulled).contains("MIXTURE") ? 0 : 900);
            QCOMPARE(n.vatRegNo, QByteArray(nulled).endsWith("VATREGNO") ? QString() : QStringLiteral(" VAT-1 "));
        }
    }

    // The forex pricing switches, and the rate a document carries: the
    // branch's, or a stamped block's while it runs (blocks nest).
    void pricingSwitchesAndTheDocumentRate()
    {
        test::TestEnv env({reference::schemaModule()});
        DbConnection& db = env.db();
        db.execute("UPDATE SETUP SET USEFOREXFACTOR = 1, ROUNDOFFPRICE = 1");
        db.execute("UPDATE CONTROLS SET EXCHANGERATE = 3, ROUNDOFFACTOR = 0.5");
        const BranchSettings& b = refreshBranchSettings(db);
        QVERIFY(b.useForexFactor && b.roundOffPrice);
        QCOMPARE(b.roundOffFactor, *Money::parse("0.5"));
        QCOMPARE(documentExchangeRate(db), Rate(3));
        {
            ScopedDocumentStamp outer({1, 2, "3", Rate(1)});
            QCOMPARE(documentExchangeRate(db), Rate(1));
            {
                ScopedDocumentStamp inner({1, 2, "3", Rate(5)});
                QCOMPARE(documentExchangeRate(db), Rate(5));
            }
            QCOMPARE(documentExchangeRate(db), Rate(1));
        }
        QCOMPARE(documentExchangeRate(db), Rate(3));

        db.execute("UPDATE CONTROLS SET ROUNDOFFACTOR = NULL");
        QCOMPARE(readBranchSettings(db).roundOffFactor, Money());
        db.execute("DELETE FROM SETUP");
        db.execute("DELETE FROM CONTROLS");
        const BranchSettings none = readBranchSettings(db);
        QVERIFY(!none.useForexFactor && !none.roundOffPrice);
        QCOMPARE(none.roundOffFactor, Money(1));
    }
};

}  // namespace tst_branchsettings

QM_TEST_GUILESS_MAIN(tst_branchsettings::TstBranchSettings)
#include "tst_branchsettings.moc"
