// Suppliers: a new supplier's four rows and its ledger sub-account numbering,
// updates, the refusals of delete, the closing pass, and new codes taken by
// several workstations at once.
#include "suppliers/suppliers.h"
#include "suppliers/supplierledger.h"
#include "supplierfixture.h"
#include "testmain.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>

namespace tst_suppliers {

using namespace qm;
using namespace qm::catalogue;

// The ledger settings handed to save and to the closing pass: new accounts are expected under main
// account 200 with account type 5, and the checks below compare against these two values.
CreditorAccountSettings creditors() { return {QStringLiteral("200"), QStringLiteral("5")}; }

// The initialiser is positional and every member is text, so a change in the member order of
// SupplierFields would move values between columns without a compile error. Leaving code empty is
// what makes save treat the supplier as new; save then writes the code it allotted back into the
// struct.
SupplierFields fields(const QString& name, const QString& code = {})
{
    return {code, name, QStringLiteral("1 Long Road"), QStringLiteral("Docks"), QStringLiteral("Harbour"), QStringLiteral("555 0101"),
            QStringLiteral("LNK-9")};
}

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in _data, where there is one. Every test builds its own SupplierEnv, so none depends on
// rows left by another and they can run in any order.
class TstSuppliers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Saves one supplier and follows its rows from table to table: SUPPLIERS gives the ledger
    // account id, which then finds the account and its opening balance, while the creditor balance
    // is found by supplier code. A second supplier shows that both number series move on together.
    void newSupplierWritesAccountSupplierAndBalance()
    {
        test::SupplierEnv e;
        SupplierFields f = fields(QStringLiteral("Acme Wholesale"));
        QCOMPARE(Suppliers::save(e.db(), f, creditors()), Suppliers::SaveResult::Created);
        // save takes the fields by reference; the allotted code arrives here as plain text without
        // leading zeros, unlike the sub-account number.
        QCOMPARE(f.code, QStringLiteral("1"));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("New Supplier Created")});
        QCOMPARE(e.messages().titles(), QStringList{QStringLiteral("Supplier")});

        const auto s = e.db().firstRow(QStringLiteral("SELECT SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, "
                                                      "LINKACCOUNTNO, GLACCOUNTID, USERID, TIMETRANS FROM SUPPLIERS WHERE SUPPLIERCODE = 1"));
        QVERIFY(s);
        QCOMPARE(s->value(0).toString(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(s->value(3).toString(), QStringLiteral("Harbour"));
        QCOMPARE(s->value(5).toString(), QStringLiteral("LNK-9"));
        // Neither the user id nor the date is among the fields passed in, so save has to take both
        // from the environment the fixture sets up.
        QCOMPARE(s->value(7).toInt(), 7);
        QCOMPARE(s->value(8).toDate(), QDate(2026, 6, 15));
        const int gl = s->value(6).toInt();
        QCOMPARE(gl, 2);  // the header row holds id 1

        const auto a = e.db().firstRow(QStringLiteral("SELECT MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME, ISCASHACC, USERID "
                                                      "FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"),
                                       {gl});
        QVERIFY(a);
        QCOMPARE(a->value(0).toString(), QStringLiteral("200"));
        // Compared as text on purpose: the leading zeros are part of the stored number, and an
        // integer comparison would let an unpadded 1 through.
        QCOMPARE(a->value(1).toString(), QStringLiteral("001"));
        QCOMPARE(a->value(2).toInt(), 5);
        QCOMPARE(a->value(3).toString(), QStringLiteral("Acme Wholesale"));
        QCOMPARE(a->value(4).toInt(), 0);
        QCOMPARE(a->value(5).toInt(), 7);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTBALS WHERE ACCOUNTID = ? AND OPENINGBALANCE_DR = 0 AND "
                                        "OPENINGBALANCE_CR = 0"),
                         {gl}),
                 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1 AND OPENING_BALANCE = 0 AND "
                                        "CURRENT_BALANCE = 0")),
                 1);
        // Its period is the last closed one, as every balance row's: the
        // ageing starts it there.
        QVERIFY(e.db().scalar(QStringLiteral("SELECT CUTOFF_DATE FROM CREDITOR_BALS WHERE SUPPLIERCODE = 1")).toDate().isValid());

        // The next one takes the next code and sub-account.
        SupplierFields g2 = fields(QStringLiteral("Beta Traders"));
        Suppliers::save(e.db(), g2, creditors());
        QCOMPARE(g2.code, QStringLiteral("2"));
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT A.SUBACCOUNTNO FROM ACC_ACCOUNTNAMES A INNER JOIN SUPPLIERS S ON "
                                              "S.GLACCOUNTID = A.ACCOUNTID WHERE S.SUPPLIERCODE = 2")).toString(),
                 QStringLiteral("002"));
    }

    // Each row gives the sub-numbers already present under main account 200 and the number
    // expected next. The rule is the highest numeric one plus one, padded with zeros to three
    // digits.
    void subAccountNumbers_data()
    {
        QTest::addColumn<QStringList>("existing");  // sub-numbers under 200
        QTest::addColumn<QString>("next");
        QTest::newRow("no rows at all") << QStringList{} << "001";
        QTest::newRow("header only") << QStringList{"000"} << "001";
        // The highest is 007, so the next is 008; the free numbers 002 to 006 are not handed out
        // again.
        QTest::newRow("gaps do not count") << QStringList{"000", "001", "007"} << "008";
        // ABC cannot be read as a number and must neither stop the search nor count as the
        // highest; 012 still leads to 013.
        QTest::newRow("a text sub-number is passed over") << QStringList{"000", "ABC", "012"} << "013";
        // Three digits are a minimum width, not a limit: 999 plus 1 gives 1000, neither cut off
        // nor wrapped round. A comparison by text would also go wrong from here on, since "1000"
        // sorts before "999".
        QTest::newRow("beyond 999") << QStringList{"000", "999"} << "1000";
    }
    void subAccountNumbers()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, next);
        test::SupplierEnv e(false);
        int id = 10;
        for (const QString& sub : existing) e.account(id++, QStringLiteral("200"), sub, QStringLiteral("x"));
        // A row under another main account, present in every case. Without the filter on 200, the
        // empty case would answer 051 instead of 001.
        e.account(id++, QStringLiteral("300"), QStringLiteral("050"), QStringLiteral("other main account"));
        QCOMPARE(Suppliers::NextCreditorSubAccountNo(e.db(), QStringLiteral("200")), next);
    }

    // The first save fills in f.code, and that code alone sends the second save down the update
    // path. The update must leave the ledger side untouched: the same account id on the supplier's
    // row, no further account, and the account still under the name it was opened with.
    void updateKeepsCodeAndLedgerAccount()
    {
        test::SupplierEnv e;
        SupplierFields f = fields(QStringLiteral("Acme"));
        Suppliers::save(e.db(), f, creditors());
        e.messages().clear();
        f.name = QStringLiteral("Acme Renamed");
        f.linkAccountNo.clear();
        QCOMPARE(Suppliers::save(e.db(), f, creditors()), Suppliers::SaveResult::Updated);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Supplier Updated")});
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 1);
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT SUPPLIERNAME FROM SUPPLIERS WHERE SUPPLIERCODE = 1")).toString(),
                 QStringLiteral("Acme Renamed"));
        // A null column and an empty one both pass, because QString treats a null and an empty
        // string as equal.
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT LINKACCOUNTNO FROM SUPPLIERS WHERE SUPPLIERCODE = 1")).toString(), QString());
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = 1")).toInt(), 2);
        QCOMPARE(e.db().scalar(QStringLiteral("SELECT ACCOUNTNAME FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = 2")).toString(),
                 QStringLiteral("Acme"));
        // Two are the header row and the account opened by the first save; a third would mean the
        // update had opened another.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), 2);
    }

    void emptyNameWritesNothing()
    {
        test::SupplierEnv e;
        SupplierFields f = fields(QString());
        QCOMPARE(Suppliers::save(e.db(), f, creditors()), Suppliers::SaveResult::Refused);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Enter Supplier Name")});
        QCOMPARE(e.messages().boxes[0].title, QStringLiteral("Supplier Error"));
        QCOMPARE(e.messages().boxes[0].icon, MsgIcon::Warning);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 0);
        // Only the header row is there, so the name is refused before any ledger account is
        // opened.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), 1);
    }

    // A failure part-way leaves no ledger account without its supplier.
    void failedSaveLeavesNothing()
    {
        test::SupplierEnv e;
        // Dropping the table beforehand makes the write of the creditor balance fail, while the
        // three other tables remain and can show whatever was left behind. The counts below match
        // the state before the call, so save has to undo its other inserts as well as throw.
        e.db().execute(QStringLiteral("DROP TABLE CREDITOR_BALS"));
        SupplierFields f = fields(QStringLiteral("Acme"));
        QVERIFY_THROWS_EXCEPTION(AppError, Suppliers::save(e.db(), f, creditors()));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTBALS")), 0);
    }

    // Each row names the one thing that may hold the supplier, the answers queued for the message
    // boxes, the exact texts that must appear in order, and whether the supplier is gone
    // afterwards.
    void remove_data()
    {
        QTest::addColumn<QString>("holds");  // what still names supplier 1
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("deleted");
        const QString q1 = QStringLiteral("Are you sure you want to delete this supplier");
        const QString q2 = QStringLiteral("You are about to delete this supplier");
        // The column type is QList<int>, so the answers travel as integers and are cast back to
        // MsgAnswer when they are queued.
        const QList<int> yesOk{int(MsgAnswer::Yes), int(MsgAnswer::Ok)};
        QTest::newRow("nothing names it") << "" << yesOk << QStringList{q1, q2} << true;
        // One answer is enough, since a No ends the matter before the second question is put.
        QTest::newRow("No to the first question") << "" << QList<int>{int(MsgAnswer::No)} << QStringList{q1} << false;
        QTest::newRow("Cancel to the second") << "" << QList<int>{int(MsgAnswer::Yes), int(MsgAnswer::Cancel)} << QStringList{q1, q2}
                                              << false;
        // Yes and Ok are queued here too, yet the refusal is the only text expected: the
        // supplier's ties are checked before any question is asked, so agreeing cannot override
        // them.
        QTest::newRow("a product") << "product" << yesOk
                                   << QStringList{"This supplier still has products and cannot be deleted"} << false;
        QTest::newRow("a document line") << "document" << yesOk
                                         << QStringList{"This supplier still has transactions and cannot be deleted"} << false;
        // The opening figure alone blocks the delete, and the message shows it with two decimals.
        QTest::newRow("an opening balance") << "opening" << yesOk
                                            << QStringList{"This supplier still has a balance of 12.50 and cannot be deleted"} << false;
        // With no document naming it, a current figure alone owes nothing:
        // what an earlier correction left behind until the year-end.
        QTest::newRow("a current figure alone") << "current" << yesOk << QStringList{q1, q2} << true;
    }
    // Sets up one supplier with a ledger account and a balance row, adds the tie named by the data
    // row, and then checks the messages, the result and the tables together.
    void remove()
    {
        QFETCH(QString, holds);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, texts);
        QFETCH(bool, deleted);
        test::SupplierEnv e;
        e.account(2, QStringLiteral("200"), QStringLiteral("001"), QStringLiteral("Acme"));
        e.supplier(1, QStringLiteral("Acme"), 2);
        // The second argument is the opening figure and the third the current one. At most one of
        // them differs from zero, so a refusal can be put down to that figure.
        e.balance(1, holds == QLatin1String("opening") ? "12.50" : "0", holds == QLatin1String("current") ? "-0.01" : "0");
        if (holds == QLatin1String("product")) e.product(20, QStringLiteral("Soap"), 1);
        // Product 20 is not created for this case, so the document line is the only tie and the
        // refusal must speak of transactions, not products.
        if (holds == QLatin1String("document")) e.transaction(1, 20, "1", "5", 1);
        // The answers must be queued before remove is called, in the order in which the boxes will
        // ask for them.
        for (int a : answers) e.messages().answer(MsgAnswer(a));
        const auto r = Suppliers::remove(e.db(), QStringLiteral("1"), QStringLiteral("Acme"));
        QCOMPARE(e.messages().texts(), texts);
        // Reduced to a yes or no, so that a refusal and a declined question count alike as not
        // deleted.
        QCOMPARE(r == Suppliers::DeleteResult::Deleted, deleted);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), deleted ? 0 : 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS")), deleted ? 0 : 1);
        // The ledger account and its postings stay in every case.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = 2")), 1);
        // Two texts occur only where both questions were put; the guard also keeps boxes[1] from
        // being read when a single box was shown.
        if (texts.size() == 2) {
            QCOMPARE(e.messages().boxes[0].buttons, MsgButtons::YesNo);
            QCOMPARE(e.messages().boxes[0].defaultButton, 1);
            QCOMPARE(e.messages().boxes[1].buttons, MsgButtons::OkCancel);
            QCOMPARE(e.messages().boxes[1].defaultButton, 1);
            QCOMPARE(e.messages().boxes[1].title, QStringLiteral("Supplier Deletion"));
        }
    }

    // A name without a code is not enough to choose a supplier: remove refuses with a message and
    // never goes looking by name.
    void removeWithoutSupplierChosen()
    {
        test::SupplierEnv e;
        QCOMPARE(Suppliers::remove(e.db(), QString(), QStringLiteral("Acme")), Suppliers::DeleteResult::Refused);
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Enter complete supplier details")});
    }

    // Three suppliers cover the three states of the ledger link: 0, a real account, and null. The
    // pass must open accounts for the first and last and leave the linked one as it is.
    void closingPassLinksEverySupplierOnce()
    {
        test::SupplierEnv e;
        e.account(2, QStringLiteral("200"), QStringLiteral("001"), QStringLiteral("Linked Ltd"));
        e.supplier(1, QStringLiteral("Zulu Supplies"), 0);
        e.supplier(2, QStringLiteral("Linked Ltd"), 2);
        // A typed null, so the column holds no value at all rather than 0; both have to count as
        // not linked.
        e.supplier(3, QStringLiteral("Alpha Goods"), QVariant(QMetaType::fromType<int>()));
        QList<int> percents;
        const int linked = Suppliers::linkLedgerAccounts(e.db(), creditors(), [&](const QString&, int p) { percents << p; });
        QCOMPARE(linked, 2);
        QCOMPARE(percents.last(), 100);
        // In name order: Alpha first.
        QSqlQuery q = e.db().exec(QStringLiteral("SELECT S.SUPPLIERCODE, A.SUBACCOUNTNO, A.ACCOUNTNAME FROM SUPPLIERS S INNER JOIN "
                                                 "ACC_ACCOUNTNAMES A ON A.ACCOUNTID = S.GLACCOUNTID ORDER BY S.SUPPLIERCODE"));
        QStringList rows;
        while (q.next()) rows << q.value(0).toString() + ":" + q.value(1).toString() + ":" + q.value(2).toString();
        // 001 is already taken, so Alpha Goods gets 002 and Zulu Supplies 003, although Zulu has
        // the lower code.
        QCOMPARE(rows, (QStringList{"1:003:Zulu Supplies", "2:001:Linked Ltd", "3:002:Alpha Goods"}));
        // Only the two accounts opened by the pass have a balance row; the fixture writes none for
        // the account it adds.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTBALS")), 2);
        // A second close writes nothing.
        QCOMPARE(Suppliers::linkLedgerAccounts(e.db(), creditors()), 0);
        // Four are the header, the account for Linked Ltd and the two opened by the first pass.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), 4);
    }

    // The supplier's own ledger account, as every document asks for it: the
    // account its row names when the chart holds it; else (0, empty, an id
    // the chart does not hold) a sub-account opened now under the creditors'
    // main account, named after the supplier and stored on its row, once:
    // asked again, the same account comes back and nothing is written.
    void supplierLedgerAccountOpensOneWhereNoneIs_data()
    {
        QTest::addColumn<QVariant>("held");
        QTest::addColumn<bool>("opens");
        QTest::newRow("none (0)") << QVariant(0) << true;
        QTest::newRow("empty") << QVariant(QMetaType::fromType<int>()) << true;
        QTest::newRow("an account the chart does not hold") << QVariant(99) << true;
        QTest::newRow("its own account") << QVariant(2) << false;
    }
    // The call receives only the database and the supplier code, so main account 200 and type 5
    // must come from somewhere other than creditors().
    void supplierLedgerAccountOpensOneWhereNoneIs()
    {
        QFETCH(QVariant, held);
        QFETCH(bool, opens);
        test::SupplierEnv e;
        // This account bears the supplier's own name in every case, yet only the row holding 2
        // gets it back: the link goes by account id, and a matching name is not adopted.
        e.account(2, QStringLiteral("200"), QStringLiteral("001"), QStringLiteral("Delta Paper"));
        e.supplier(4, QStringLiteral("Delta Paper"), held);
        const int accounts = e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES"));
        const qint64 first = supplierLedgerAccount(e.db(), 4);
        QCOMPARE(supplierLedgerAccount(e.db(), 4), first);
        // count serves here to read a single integer from the first row; the query returns the
        // stored account id, not a number of rows.
        QCOMPARE(e.count(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = 4")), int(first));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), accounts + (opens ? 1 : 0));
        const auto a = e.db().firstRow(QStringLiteral("SELECT MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTNAME, ACCOUNTYPEID FROM ACC_ACCOUNTNAMES "
                                                      "WHERE ACCOUNTID = ?"),
                                       {first});
        QVERIFY(a);
        // The three texts are filled in by one arg call and the type by a second, since the
        // overload with several arguments takes strings only. With 001 taken, a newly opened
        // account shows as 200-002, while the existing one stays 200-001.
        QCOMPARE(QStringLiteral("%1-%2 %3 %4").arg(a->value(0).toString(), a->value(1).toString(), a->value(2).toString()).arg(a->value(3).toInt()),
                 opens ? QStringLiteral("200-002 Delta Paper 5") : QStringLiteral("200-001 Delta Paper 5"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTBALS WHERE ACCOUNTID = ?"), {first}), opens ? 1 : 0);
        // No such supplier: nothing.
        QCOMPARE(supplierLedgerAccount(e.db(), 5), qint64(0));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_ACCOUNTNAMES")), accounts + (opens ? 1 : 0));
    }

    void pickListSearch_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("codes");
        // Able Traders comes first, then the two called Acme, with the lower code first so that
        // the order stays fixed for equal names, then O'Brien.
        QTest::newRow("empty lists all by name") << "" << QStringList{"3", "1", "4", "2"};
        QTest::newRow("beginning, any case") << "ac" << QStringList{"1", "4"};
        QTest::newRow("no match") << "zz" << QStringList{};
        // An apostrophe would end a text literal in SQL, so the prefix has to reach the query in a
        // form where it is ordinary text.
        QTest::newRow("apostrophe") << "O'B" << QStringList{"2"};
    }
    void pickListSearch()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, codes);
        test::SupplierEnv e;
        e.supplier(1, QStringLiteral("Acme"));
        e.supplier(2, QStringLiteral("O'Brien & Sons"));
        e.supplier(3, QStringLiteral("Able Traders"));
        e.supplier(4, QStringLiteral("Acme"));
        QStringList got;
        for (const auto& h : Suppliers::searchByName(e.db(), prefix)) got << h.code;
        QCOMPARE(got, codes);
    }

    // Several workstations adding suppliers at the same moment: every
    // supplier gets its own code, ledger account and sub-account number.
    void concurrentWorkstationsNeverShareACode()
    {
        test::SupplierEnv e;
        const int workers = 4, times = 15;
        // Hands the workers the environment of this test, so that they write to the same database
        // that the counts below read.
        const QProcessEnvironment pe = e.env->processEnvironment();
        // The processes are held by pointer because a QProcess can be neither copied nor moved.
        // Declared after e, the list is destroyed first, so if a check returns early any worker
        // still running is killed before its environment goes.
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < workers; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(pe);
            p->start(QM_SUPPLIER_WORKER, {QString::number(i), QString::number(times)});
            procs.push_back(std::move(p));
        }
        // Waiting begins only after all the workers have been started; waiting inside the first
        // loop would run them one after another and test nothing. The limit is five minutes for
        // each wait, and a failing worker's error output becomes the test message.
        for (auto& p : procs) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        const int n = workers * times;
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM SUPPLIERS")), n);
        // With 4 workers saving 15 suppliers each, 60 rows and a highest code of 60 mean the codes
        // run from 1 to 60. A number lost in a clash would push the highest above 60.
        QCOMPARE(e.count(QStringLiteral("SELECT MAX(SUPPLIERCODE) FROM SUPPLIERS")), n);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT GLACCOUNTID) FROM SUPPLIERS")), n);
        // One more than the suppliers, 61, because the header row under 200 has a sub-number of
        // its own.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(DISTINCT SUBACCOUNTNO) FROM ACC_ACCOUNTNAMES WHERE MAINACCOUNTNO = '200'")), n + 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM CREDITOR_BALS")), n);
    }
};

}  // namespace tst_suppliers

// Stands outside the namespace, so the class needs its qualified name. The moc output is included
// below because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same
// unit.
QM_TEST_GUILESS_MAIN(tst_suppliers::TstSuppliers)
#include "tst_suppliers.moc"
