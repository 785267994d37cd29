// Which tender may pay what, over the tenders a database is installed with:
// money pays everything, loyalty points and COD OUT only a sale, and change
// is given only in a tender that gives it.
#include "core/tenderuse.h"
#include "reference/referenceschema.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>

// Checks which tender may settle which kind of payment, and that the lists offered to the user
// agree with it. Rows from a _data slot feed the slot of the same name: one compares the words of
// tenderPaymentRefusal, one holds the lists of tillTenderNames and tillTenders against those
// refusals, one sorts names with isCodOutTender and tenderKindOf. The first two work on a database
// made from the reference schema, asked for as shared and read-only, so a row added here must not
// write to it. This declaration lets TenderUse be a column type; it stands outside the namespaces
// because the macro specialises a template of Qt's.
Q_DECLARE_METATYPE(qm::TenderUse)

namespace tst_tenderuse {

using namespace qm;

// The installed tenders.
enum : int { Cheque = 1, Card = 2, UsDollar = 3, MobileMoney = 4, Points = 5, CodOut = 6, Cash = 8 };

// Starts with a blank because it is joined straight to the full stop of the reason before it.
const QString kMoney = QStringLiteral(" Choose a tender that is money.");
// Both reasons start in lower case: they follow a colon, as in "Loyalty Points cannot pay for a
// delivery: points pay only for goods on a cash sale...".
const QString kPointsWhy = QStringLiteral("points pay only for goods on a cash sale, as the points claimed.");
const QString kCodOutWhy = QStringLiteral("it only marks a cash sale as paid on delivery, and the money comes in through COD IN.");

class TstTenderUse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatEachTenderPays_data()
    {
        QTest::addColumn<int>("tender");
        QTest::addColumn<TenderUse>("use");
        QTest::addColumn<QString>("change");   // in the tender's currency
        QTest::addColumn<QString>("refusal");  // empty: it may
        // A row that leaves out the refusal gets an empty one and so expects the tender to be
        // accepted. The change stays text here and is parsed in the test without a check, so it
        // must be a readable number.
        const auto row = [](const char* name, int tender, TenderUse use, const char* change, const QString& refusal = {}) {
            QTest::newRow(name) << tender << use << QString::fromLatin1(change) << refusal;
        };
        // Money pays anything.
        row("cash pays a delivery, with change", Cash, TenderUse::Delivery, "10");
        row("dollars pay into an account at their rate, with change", UsDollar, TenderUse::AccountPayment, "5");
        row("a cheque pays into a lay-by", Cheque, TenderUse::LaybyPayment, "0");
        row("a card funds points", Card, TenderUse::PointsFunding, "0");
        row("mobile money is picked up from the drawer", MobileMoney, TenderUse::PickUp, "0");
        // Points and COD OUT pay a sale (the sale's own checks decide the rest).
        row("points pay a sale", Points, TenderUse::Sale, "0");
        row("COD OUT marks a sale as paid on delivery", CodOut, TenderUse::Sale, "0");
        // ...and nothing else.
        row("points never pay a delivery", Points, TenderUse::Delivery, "0",
            QStringLiteral("Loyalty Points cannot pay for a delivery: ") + kPointsWhy + kMoney);
        row("points never pay into an account", Points, TenderUse::AccountPayment, "0",
            QStringLiteral("Loyalty Points cannot pay into an account: ") + kPointsWhy + kMoney);
        row("points never pay into a lay-by", Points, TenderUse::LaybyPayment, "0",
            QStringLiteral("Loyalty Points cannot pay into a lay-by: ") + kPointsWhy + kMoney);
        row("points never fund points", Points, TenderUse::PointsFunding, "0",
            QStringLiteral("Loyalty Points cannot fund loyalty points: ") + kPointsWhy + kMoney);
        row("points are not picked up", Points, TenderUse::PickUp, "0",
            QStringLiteral("Loyalty Points cannot be picked up from the drawer: ") + kPointsWhy + kMoney);
        row("COD OUT never pays a delivery", CodOut, TenderUse::Delivery, "0",
            QStringLiteral("COD OUT cannot pay for a delivery: ") + kCodOutWhy + kMoney);
        row("COD OUT never pays into an account", CodOut, TenderUse::AccountPayment, "0",
            QStringLiteral("COD OUT cannot pay into an account: ") + kCodOutWhy + kMoney);
        row("COD OUT never pays into a lay-by", CodOut, TenderUse::LaybyPayment, "0",
            QStringLiteral("COD OUT cannot pay into a lay-by: ") + kCodOutWhy + kMoney);
        row("COD OUT never funds points", CodOut, TenderUse::PointsFunding, "0",
            QStringLiteral("COD OUT cannot fund loyalty points: ") + kCodOutWhy + kMoney);
        row("COD OUT is not picked up", CodOut, TenderUse::PickUp, "0",
            QStringLiteral("COD OUT cannot be picked up from the drawer: ") + kCodOutWhy + kMoney);
        // Change only where the tender gives it.
        const QString noChange = QStringLiteral(" Tender no more than is paid, or choose a tender that gives change.");
        // A card may pay for a delivery, so the change alone causes this refusal. The sentence
        // shows the amount with two decimals: "10" in the row is 10.00 in the text.
        row("no change in a card", Card, TenderUse::Delivery, "10",
            QStringLiteral("Credit Card gives no change, and 10.00 would be given in it.") + noChange);
        // One cent is enough to be refused; there is no tolerance for small change.
        row("no change in a cheque", Cheque, TenderUse::AccountPayment, "0.01",
            QStringLiteral("Cheque gives no change, and 0.01 would be given in it.") + noChange);
        row("no change in mobile money", MobileMoney, TenderUse::LaybyPayment, "3",
            QStringLiteral("Mobile Money gives no change, and 3.00 would be given in it.") + noChange);
        // The same tender and use as the accepted sale above; the change of 1 instead of 0 is what
        // turns the answer.
        row("no change in points, even on a sale", Points, TenderUse::Sale, "1",
            QStringLiteral("Loyalty Points gives no change, and 1.00 would be given in it.") + noChange);
        // 999 is none of the installed numbers, so there is no tender name to put in the sentence
        // and the text is a fixed one.
        row("a tender that is not there", 999, TenderUse::Delivery, "0", QStringLiteral("Tender Type Not Found"));
    }
    void whatEachTenderPays()
    {
        QFETCH(int, tender);
        QFETCH(TenderUse, use);
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        test::TestEnv env({reference::schemaModule()}, test::DbUse::SharedReadOnly);
        const std::optional<QString> said = tenderPaymentRefusal(env.db(), tender, use, *Money::parse(change));
        // No refusal becomes the empty string, which is how the table writes an accepted tender.
        // The whole sentence is compared, so a changed word or blank fails the row.
        QCOMPARE(said.value_or(QString()), refusal);
    }

    // Each window's list is the till's tenders less those its save refuses,
    // in the one order of every tender list.
    void listsLeaveOutWhatTheSaveRefuses_data()
    {
        QTest::addColumn<TenderUse>("use");
        QTest::addColumn<QStringList>("listed");
        // The five tenders left once Loyalty Points and COD OUT are taken out, shared by the uses
        // other than a sale.
        const QStringList money{"Cash", "Cheque", "Credit Card", "Mobile Money", "US Dollar"};
        // The order is alphabetical without regard to letter case: by character codes COD OUT
        // would come before Cheque, as a capital O sorts ahead of a small h.
        QTest::newRow("a sale: every tender") << TenderUse::Sale
                                              << QStringList{"Cash", "Cheque", "COD OUT", "Credit Card", "Loyalty Points", "Mobile Money", "US Dollar"};
        QTest::newRow("a delivery (COD IN)") << TenderUse::Delivery << money;
        QTest::newRow("an account payment") << TenderUse::AccountPayment << money;
        QTest::newRow("a lay-by payment") << TenderUse::LaybyPayment << money;
        QTest::newRow("a points funding") << TenderUse::PointsFunding << money;
        QTest::newRow("a pick-up") << TenderUse::PickUp << money;
    }
    void listsLeaveOutWhatTheSaveRefuses()
    {
        QFETCH(TenderUse, use);
        QFETCH(QStringList, listed);
        test::TestEnv env({reference::schemaModule()}, test::DbUse::SharedReadOnly);
        // Comparing the lists checks order as well as content. The loop after it asks the refusal
        // rule about the number of each listed tender, so a list and a save that drift apart fail
        // here even if the names still match.
        QCOMPARE(tillTenderNames(env.db(), use), listed);
        for (const TillTender& t : tillTenders(env.db(), use)) QVERIFY2(!tenderPaymentRefusal(env.db(), t.tranType, use), qPrintable(t.name));
    }

    // The one marker of COD OUT, by a tender's name or a type's description.
    void codOutMarker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("codOut");
        QTest::newRow("as installed") << "COD OUT" << true;
        QTest::newRow("any letter case") << "Cod Out" << true;
        QTest::newRow("blanks around it") << " COD OUT " << true;
        QTest::newRow("the payment coming in") << "COD IN" << false;
        // The whole name has to match; a name that merely begins with COD OUT is an ordinary
        // tender.
        QTest::newRow("a longer name") << "COD OUTSIDE" << false;
        QTest::newRow("no name") << "" << false;
    }
    void codOutMarker()
    {
        QFETCH(QString, name);
        QFETCH(bool, codOut);
        QCOMPARE(isCodOutTender(name), codOut);
        // With the flag false the name decides. The rows say just whether the kind is CodOut, so
        // the comparison is turned into a yes or no first.
        QCOMPARE(tenderKindOf(name, false) == TenderKind::CodOut, codOut);
        // With the flag true the name no longer counts: even "COD OUT" is then of the Loyalty
        // kind.
        QCOMPARE(tenderKindOf(name, true), TenderKind::Loyalty);
    }
};

}  // namespace tst_tenderuse

QM_TEST_GUILESS_MAIN(tst_tenderuse::TstTenderUse)
#include "tst_tenderuse.moc"
