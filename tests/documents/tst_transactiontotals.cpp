// The tender record: what each column receives, the discount rounding, the
// card columns cut and masked, the fiscal update on every row of a document,
// and that a failing row takes the whole document with it.
#include "core/counters.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "documents/documentsschema.h"
#include "documents/transactiontotals.h"
#include "transactions/transactionsschema.h"
#include "testsupport.h"
#include "testmain.h"

#include <QSqlQuery>
#include <QtTest>

namespace tst_transactiontotals {

using namespace qm;
using namespace qm::documents;

Money m(const char* t) { return *Money::parse(QString::fromLatin1(t)); }

TenderTotal cashRow(qint64 transNo, int tender = 8)
{
    TenderTotal t;
    t.transNo = transNo;
    t.tenderType = tender;
    t.transTotal = m("10.10");
    t.amountTendered = m("20");
    t.changeAmount = m("9.90");
    return t;
}

// A line "lineno|branch|type|account" ("-" for an empty value) of a document.
void writeLine(DbConnection& db, qint64 transNo, const QString& line)
{
    const QStringList c = line.split(QLatin1Char('|'));
    const auto value = [&](int i, QMetaType::Type type) {
        return c.at(i) == QLatin1String("-") ? QVariant(QMetaType(type)) : QVariant(c.at(i));
    };
    db.execute(QStringLiteral("INSERT INTO TRANSACTIONS (TRANSNO, TRANSLINENO, BRANCHNO, TRANTYPE, ACCOUNTID, PRODUCTCODE) "
                              "VALUES (?, ?, ?, ?, ?, 101)"),
               {transNo, value(0, QMetaType::Int), value(1, QMetaType::QString), value(2, QMetaType::Int), value(3, QMetaType::Int)});
}

// "branch|type|account" of each tender record of a document, by tender.
QStringList documentFields(DbConnection& db, qint64 transNo)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID FROM TRANSACTIONTOTALS WHERE TRANSNO = ? "
                                         "ORDER BY TENDERTYPE"),
                          {transNo});
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 3; ++i) cells << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString().trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The tender records' module one step short of the document fields.
SchemaModule totalsBeforeDocumentFields() { return test::stepsBefore(documents::schemaModule(), 3); }

class TstTransactionTotals : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    DbConnection& db() { return m_env->db(); }
    int rows(qint64 transNo)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {transNo}).toInt();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>(QList<SchemaModule>{pos::transactionsSchemaModule(), documents::schemaModule()});
        test::editSession([&](Session& edited) {
            edited.user.id = 7;
            edited.branch.branchNo = QStringLiteral("2");
        });
    }
    void cleanup()
    {
        Clock::setFixed(QDateTime());
        m_env.reset();
    }

    void discount_data()
    {
        QTest::addColumn<QString>("factor");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("discount");
        QTest::newRow("no discount") << "0" << "10.10" << "0.00";
        QTest::newRow("12.5 % of 10.10, half away from zero") << "12.5" << "10.10" << "1.26";
        QTest::newRow("negative total rounds away from zero") << "12.5" << "-10.10" << "-1.26";
        QTest::newRow("10 % of 0.05") << "10" << "0.05" << "0.01";
    }
    void discount()
    {
        QFETCH(QString, factor);
        QFETCH(QString, total);
        QFETCH(QString, discount);
        TenderTotal t = cashRow(1);
        t.discountFactor = *Money::parse(factor);
        t.transTotal = *Money::parse(total);
        WriteTransactionTotal(db(), t);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT DISCOUNT FROM TRANSACTIONTOTALS WHERE TRANSNO = 1"))),
                 *Money::parse(discount));
    }

    // Every input lands in its column; the operator and the moment are stamped.
    void columns()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 58)));
        TenderTotal t = cashRow(55, 2);
        t.salesPersonId = 4;
        t.authorisedBy = 3;
        t.tenderExchange = *Rate::parse(QStringLiteral("1.5"));
        t.tenderRef = QStringLiteral("REF-1");
        t.returnReason = QStringLiteral("Damaged");
        t.card.accountType = QStringLiteral("VISA");
        t.card.terminalId = QStringLiteral("T1");
        t.card.merchant = QStringLiteral("M1");
        t.card.cardNumber = QStringLiteral("4111111111111111");
        t.card.reference = QStringLiteral("57");
        t.card.retrievalRef = QStringLiteral("9");
        WriteTransactionTotal(db(), t);
        const auto r = db().firstRow(QStringLiteral("SELECT * FROM TRANSACTIONTOTALS WHERE TRANSNO = 55"));
        QVERIFY(r);
        QCOMPARE(r->value("SALESPERSONID").toInt(), 4);
        QCOMPARE(r->value("TENDERTYPE").toInt(), 2);
        QCOMPARE(Money::fromVariant(r->value("TRANSTOTAL")), m("10.10"));
        QCOMPARE(r->value("AUTHORIZEDBY").toInt(), 3);
        QCOMPARE(Money::fromVariant(r->value("AMOUNTTENDERED")), m("20"));
        QCOMPARE(Money::fromVariant(r->value("CHANGEAMOUNT")), m("9.90"));
        QCOMPARE(Rate::fromVariant(r->value("TENDEREXCHANGE")), *Rate::parse(QStringLiteral("1.5")));
        QCOMPARE(r->value("TENDERREF").toString(), QStringLiteral("REF-1"));
        QCOMPARE(r->value("RETURNREASON").toString(), QStringLiteral("Damaged"));
        QCOMPARE(r->value("FISCALTRANSREF").toString(), QString());
        QCOMPARE(r->value("EFTACCOUNTNO").toString(), QStringLiteral("************1111"));
        QCOMPARE(r->value("EFTTRANSNO").toString(), QStringLiteral("57"));
        QCOMPARE(r->value("EFTREFERENCENO").toString(), QStringLiteral("9"));
        QCOMPARE(r->value("USERID").toInt(), 7);
        QCOMPARE(r->value("TIMETRANS").toDateTime(), QDateTime(QDate(2026, 3, 14), QTime(23, 59, 58)));
        QCOMPARE(r->value("POSTED").toInt(), 0);
    }

    // Card answers longer than their columns are cut; a row without card
    // details is not a card row.
    void cardColumnsCut()
    {
        TenderTotal t = cashRow(60);
        t.card.accountType = QString(60, 'A');
        t.card.terminalId = QString(60, 'T');
        t.card.merchant = QString(60, 'M');
        t.card.cardNumber = QString(60, 'X');
        t.card.reference = QString(60, 'R');
        t.card.retrievalRef = QString(60, 'E');
        WriteTransactionTotal(db(), t);
        WriteTransactionTotal(db(), cashRow(60, 3));
        const auto r = db().firstRow(QStringLiteral("SELECT EFTACCOUNTTYPE, EFTTERMINALID, EFTMERCHANTNO, EFTACCOUNTNO, EFTTRANSNO, "
                                                    "EFTREFERENCENO FROM TRANSACTIONTOTALS WHERE TRANSNO = 60 AND TENDERTYPE = 8"));
        QVERIFY(r);
        const QList<int> widths{50, 50, 50, 50, 20, 20};
        for (int i = 0; i < 6; ++i) QCOMPARE(r->value(i).toString().size(), widths.at(i));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE EFTTRANSNO <> '' AND TRANSNO = 60")).toInt(), 1);
    }

    // Three tenders, three rows; the fiscal answer lands on all of them.
    void fiscalUpdate()
    {
        for (int tender : {8, 2, 3}) WriteTransactionTotal(db(), cashRow(70, tender));
        WriteTransactionTotal(db(), cashRow(71));
        UpdateFiscalReference(db(), 70, {QStringLiteral("DEV1"), QStringLiteral("12"), QString(250, 'Q'), QStringLiteral("R5"),
                                         QStringLiteral("I6")});
        QSqlQuery q = db().exec(QStringLiteral("SELECT REVMAXDEVICEID, FISCALDAYCOUNT, FISCALTRANSREF, ZIMRARECEIPTNO, ZIMRAINVOICENO "
                                               "FROM TRANSACTIONTOTALS WHERE TRANSNO = 70"));
        int n = 0;
        while (q.next()) {
            ++n;
            QCOMPARE(q.value(0).toString(), QStringLiteral("DEV1"));
            QCOMPARE(q.value(2).toString(), QString(200, 'Q'));
            QCOMPARE(q.value(4).toString(), QStringLiteral("I6"));
        }
        QCOMPARE(n, 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT REVMAXDEVICEID FROM TRANSACTIONTOTALS WHERE TRANSNO = 71")).toString(), QString());
    }

    // A text too long for its column refuses the row before anything is
    // written; inside a document's transaction the document's earlier rows go
    // with it (they used to stay, leaving a document short of tenders).
    void failingRowFailsTheDocument_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("return reason") << 0;
        QTest::newRow("tender reference") << 1;
        QTest::newRow("fiscal message") << 2;
    }
    void failingRowFailsTheDocument()
    {
        QFETCH(int, which);
        TenderTotal bad = cashRow(80, 2);
        (which == 0 ? bad.returnReason : which == 1 ? bad.tenderRef : bad.fiscalMessage) = QString(300, 'x');
        bool threw = false;
        try {
            Transaction tx(db());
            WriteTransactionTotal(db(), cashRow(80, 8));
            WriteTransactionTotal(db(), bad);
            tx.commit();
        } catch (const AppError& e) {
            threw = true;
            QCOMPARE(e.number(), QStringLiteral("5"));
        }
        QVERIFY(threw);
        QCOMPARE(rows(80), 0);
        // The connection is usable afterwards.
        WriteTransactionTotal(db(), cashRow(81));
        QCOMPARE(rows(81), 1);
    }

    // Each tender record carries the branch, type and account of its
    // document's first line (lowest line number), whatever order the lines
    // were written in; an empty account stays empty (it is not 0), and a
    // document without lines leaves the three empty. The document is this
    // branch's (2): a branch's document of the same number, which a branch's
    // file brought to the central branch, is none of its lines.
    void documentFieldsFromFirstLine_data()
    {
        QTest::addColumn<QStringList>("lines");  // in the order written
        QTest::addColumn<QString>("fields");
        QTest::newRow("lines in order") << QStringList{"1|2|8|0", "2|2|9|5"} << "2|8|0";
        QTest::newRow("first line written last") << QStringList{"3|2|9|5", "2|2|9|5", "1|2|10|45"} << "2|10|45";
        QTest::newRow("empty account") << QStringList{"1|2|14|-", "2|2|14|0"} << "2|14|-";
        QTest::newRow("a line without a number is not the first") << QStringList{"-|2|9|9", "2|2|8|0"} << "2|8|0";
        QTest::newRow("a line written without a branch is this branch's") << QStringList{"1|-|8|0"} << "-|8|0";
        QTest::newRow("a branch's document of the same number is none of it")
            << QStringList{"1|7|9|9", "2|2|8|0", "3|7|1|1"} << "2|8|0";
        QTest::newRow("only a branch's document of the number") << QStringList{"1|7|9|9"} << "-|-|-";
        QTest::newRow("no line") << QStringList{} << "-|-|-";
    }
    void documentFieldsFromFirstLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, fields);
        for (const QString& l : lines) tst_transactiontotals::writeLine(db(), 40, l);
        tst_transactiontotals::writeLine(db(), 41, QStringLiteral("1|7|7|7"));  // the next document's line is no concern
        WriteTransactionTotal(db(), cashRow(40, 8));
        WriteTransactionTotal(db(), cashRow(40, 3));
        QCOMPARE(tst_transactiontotals::documentFields(db(), 40), QStringList({fields, fields}));
    }

    // Many rows in one call (more than one statement holds): each carries its
    // own document's fields; one bad row anywhere writes none of them.
    void manyRowsAtOnce()
    {
        QList<TenderTotal> rows;
        for (int doc = 1; doc <= 60; ++doc) {
            // A branch's document of the same number beside every other one.
            if (doc % 2 == 0) tst_transactiontotals::writeLine(db(), doc, QStringLiteral("1|7|3|4"));
            tst_transactiontotals::writeLine(db(), doc, QStringLiteral("%1|2|%2|%3").arg(doc % 2 + 1).arg(doc).arg(doc * 10));
            rows << cashRow(doc, 8) << cashRow(doc, 3);
        }
        TenderTotal bad = cashRow(61);
        bad.tenderRef = QString(60, 'x');
        QVERIFY_THROWS_EXCEPTION(AppError, WriteTransactionTotals(db(), QList<TenderTotal>(rows) << bad));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")).toInt(), 0);
        WriteTransactionTotals(db(), rows);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS WHERE DOCTRANTYPE = TRANSNO AND DOCACCOUNTID = TRANSNO * 10 "
                                            "AND DOCBRANCHNO = '2'"))
                     .toInt(),
                 120);
        QCOMPARE(tst_transactiontotals::documentFields(db(), 59), QStringList({"2|59|590", "2|59|590"}));
    }

    // Bringing a database up to date fills the records written before from
    // their documents' first lines, in one statement for all of them.
    void upgradeFillsEarlierRecords()
    {
        m_env.reset();
        m_env = std::make_unique<test::TestEnv>(
            QList<SchemaModule>{pos::transactionsSchemaModule(), tst_transactiontotals::totalsBeforeDocumentFields()});
        QVERIFY(!db().columnExists(QStringLiteral("TRANSACTIONTOTALS"), QStringLiteral("DOCTRANTYPE")));
        for (const char* l : {"2|1|8|0", "1|1|8|-"}) tst_transactiontotals::writeLine(db(), 50, QString::fromLatin1(l));
        tst_transactiontotals::writeLine(db(), 51, QStringLiteral("1|2|11|45"));
        for (int tender : {8, 3}) db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE) VALUES (50, ?)"), {tender});
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE) VALUES (51, 8), (52, 8)"));
        SchemaRegistry full;
        full.add(pos::transactionsSchemaModule());
        full.add(documents::schemaModule());
        full.upgrade(db());
        QCOMPARE(tst_transactiontotals::documentFields(db(), 50), QStringList({"1|8|-", "1|8|-"}));
        QCOMPARE(tst_transactiontotals::documentFields(db(), 51), QStringList{"2|11|45"});
        QCOMPARE(tst_transactiontotals::documentFields(db(), 52), QStringList{"-|-|-"});
    }

    // Records stamped with a branch's document of the same number (their
    // first line read back by the number alone, at the central branch) take
    // their own document's fields again when the database is brought up to
    // date: the central branch is 1 (the local row of BRANCHES). A record
    // stamped right, or one whose number has no line of its own, stays.
    void upgradeRestampsRecordsOfABranchsDocument()
    {
        m_env.reset();
        m_env = std::make_unique<test::TestEnv>(QList<SchemaModule>{
            pos::transactionsSchemaModule(), test::stepsBefore(documents::schemaModule(), 5)});
        db().execute(QStringLiteral("CREATE TABLE BRANCHES (BRANCHNO INTEGER NOT NULL PRIMARY KEY, LOCAL SMALLINT)"));
        db().execute(QStringLiteral("INSERT INTO BRANCHES (BRANCHNO, LOCAL) VALUES (1, 1), (7, 0)"));
        // Document 60: branch 7's account sale and the central's COD IN
        // payment; 61 the central's alone; 62 branch 7's alone.
        for (const char* l : {"1|7|10|45", "1|1|22|0"}) tst_transactiontotals::writeLine(db(), 60, QString::fromLatin1(l));
        tst_transactiontotals::writeLine(db(), 61, QStringLiteral("1|1|8|0"));
        tst_transactiontotals::writeLine(db(), 62, QStringLiteral("1|7|8|0"));
        db().execute(QStringLiteral("INSERT INTO TRANSACTIONTOTALS (TRANSNO, TENDERTYPE, DOCBRANCHNO, DOCTRANTYPE, DOCACCOUNTID) "
                                    "VALUES (60, 8, '7', 10, 45), (61, 8, '1', 8, 0), (62, 8, '7', 8, 0)"));
        SchemaRegistry full;
        full.add(pos::transactionsSchemaModule());
        full.add(documents::schemaModule());
        full.upgrade(db());
        QCOMPARE(tst_transactiontotals::documentFields(db(), 60), QStringList{"1|22|0"});
        QCOMPARE(tst_transactiontotals::documentFields(db(), 61), QStringList{"1|8|0"});
        QCOMPARE(tst_transactiontotals::documentFields(db(), 62), QStringList{"7|8|0"});
    }

    // A database failure (here: the table is gone) throws as well.
    void databaseFailureThrows()
    {
        db().execute(QStringLiteral("DROP TABLE TRANSACTIONTOTALS"));
        QVERIFY_THROWS_EXCEPTION(AppError, WriteTransactionTotal(db(), cashRow(90)));
    }
};

}  // namespace tst_transactiontotals

QM_TEST_GUILESS_MAIN(tst_transactiontotals::TstTransactionTotals)
#include "tst_transactiontotals.moc"
