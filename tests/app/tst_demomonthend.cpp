// The demo shop's debtors and ledger through a bookkeeper's month end, as the
// program makes the demo: the system products are there, every debtor has a
// whole address, every balance holds at the last ageing day (each window
// shows what the account owes), the journal types do what their names say,
// the ledger balances; after the interest and discount runs every balance
// window still shows the kept balance, and after the year-end run the
// e-mailed statements go to every debtor with an address, each one's balance
// what the account owes.
#include "catalogue/products.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/workstation.h"
#include "creditors/creditorjournals.h"
#include "creditors/creditorledger.h"
#include "debtors/accounthistory.h"
#include "debtors/accountsearch.h"
#include "debtors/balancewalk.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtormanagement.h"
#include "debtors/emailing.h"
#include "debtors/periodend.h"
#include "debtors/periodruns.h"
#include "demoseed.h"
#include "debtors/fiscalyear.h"
#include "reports/ageinganalysis.h"
#include "stock/exitconfirmation.h"
#include "stock/purchasereturns.h"
#include "suppliers/creditorbalances.h"
#include "tillcash/tilltakings.h"
#include "testsession.h"
#include "testsupport.h"
#include "testmain.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>
#include <algorithm>

namespace tst_demomonthend {

using namespace qm;

struct Debtor {
    int id = 0;
    QString no;
    Money kept;  // DEBTOR_BALS.CURRENT_BALANCE
};

QList<Debtor> debtorsOf(DbConnection& db)
{
    QList<Debtor> out;
    QSqlQuery q = db.exec("SELECT D.ACCOUNTID, D.ACCOUNTNO, B.CURRENT_BALANCE FROM DEBTORS D INNER JOIN DEBTOR_BALS B ON "
                          "B.ACCOUNTID = D.ACCOUNTID WHERE D.ACCOUNTID <> 1 ORDER BY D.ACCOUNTID");
    while (q.next()) out.append({q.value(0).toInt(), q.value(1).toString(), Money::fromVariant(q.value(2)).rounded(2)});
    return out;
}

// The day every row of the ledgers has come: today, or the latest day a run
// dated a row on (the interest and the discount date theirs on their cut-off).
QDate dayOfTheLastRow(DbConnection& db)
{
    const QVariant last = db.scalar("SELECT MAX(TIMETRANS) FROM TRANSACTIONS");
    return last.isNull() ? Clock::today() : std::max(Clock::today(), last.toDate());
}

// What the accounts owed at the end of a day, by account: their opening
// balances while that day is the last ageing day.
struct OwedAt {
    QDate day;
    QMap<int, Money> owed;
};
OwedAt owedAtTheAgeingDay(DbConnection& db)
{
    OwedAt o{debtors::lastAgeingDay(db), {}};
    QSqlQuery q = db.exec("SELECT ACCOUNTID, OPENING_BALANCE FROM DEBTOR_BALS");
    while (q.next()) o.owed[q.value(0).toInt()] = Money::fromVariant(q.value(1)).rounded(2);
    return o;
}

// Each balance window of the account against the balance kept for it, once
// every row's day has come: the account chooser, the history since the last
// ageing day (its closing also its opening plus its listed lines), Debtor
// Management, the ageing, and the balance its rows make (the statement's).
// With `before`, the opening balance too: the history from that day to the
// last ageing day opens with what the account owed then and closes with the
// opening balance kept. Empty when every one agrees.
QStringList disagreements(DbConnection& db, const OwedAt& before = {})
{
    QStringList out;
    const ScopedClock clock(QDateTime(dayOfTheLastRow(db), QTime(18, 0)));
    const QDate today = Clock::today();
    const QDate ageingDay = debtors::lastAgeingDay(db);
    reports::runAgeing(db, reports::AgeingLedger::Debtors, 9, today);
    for (const Debtor& d : debtorsOf(db)) {
        const auto say = [&](const char* window, const Money& shown) {
            if (shown != d.kept) out << QString("%1 %2 %3, kept %4").arg(d.no, window, shown.toString(2), d.kept.toString(2));
        };
        const auto chosen = debtors::lookUpChooserAccount(db, d.no, false);
        say("chooser", chosen ? chosen->currentBalance : Money(-1));
        const debtors::AccountHistory h = debtors::loadAccountHistory(db, d.id, ageingDay.addDays(1), today, false);
        say("history", h.closing);
        Money lines = h.opening;
        for (const debtors::HistoryLine& l : h.lines) lines += l.invoice - l.receipt;
        say("history lines", lines);
        say("management", debtors::LoadAccountTransactions(db, d.id).closing);
        say("ageing", Money::fromVariant(db.scalar("SELECT CLOSINGBALANCE FROM TEMP_ACCAGEING WHERE TILLNO = 9 AND ACCOUNTID = ?", {d.id})));
        say("rows", debtors::balanceByRows(db, d.id));
        if (before.day.isValid() && before.day < ageingDay && before.owed.contains(d.id)) {
            const Money kept = Money::fromVariant(db.scalar("SELECT OPENING_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {d.id})).rounded(2);
            const debtors::AccountHistory since = debtors::loadAccountHistory(db, d.id, before.day.addDays(1), ageingDay, false);
            if (since.opening != before.owed[d.id] || since.closing != kept)
                out << QString("%1 opening %2: owed %3 at %4, %5 at %6").arg(d.no, kept.toString(2), since.opening.toString(2),
                                                                            before.day.toString(Qt::ISODate), since.closing.toString(2),
                                                                            ageingDay.toString(Qt::ISODate));
        }
    }
    return out;
}

// A transport that keeps what it is asked to send.
class KeptMail : public debtors::MailTransport {
public:
    explicit KeptMail(QList<debtors::MailMessage>* sent) : m_sent(sent) {}
    void logon() override {}
    void send(const debtors::MailMessage& m) override { m_sent->append(m); }

private:
    QList<debtors::MailMessage>* m_sent;
};

// The account number and the ACCOUNT BALANCE of a statement page.
QPair<int, Money> statementBalance(const QByteArray& page)
{
    const QString text = QString::fromLatin1(page).replace("&nbsp;", " ").replace("&nbsp", " ");
    const QRegularExpressionMatch account = QRegularExpression("ACCOUNT NUMBER: +(\\d+)").match(text);
    // The summary row: instalment, arrears, credit to spend, account balance, minimum now due.
    const QRegularExpressionMatch summary =
        QRegularExpression("<PRE>\\| +(-?\\d+\\.\\d\\d) +\\| +(-?\\d+\\.\\d\\d) +\\| +(-?\\d+\\.\\d\\d) +\\| +(-?\\d+\\.\\d\\d) +\\| +(-?\\d+\\.\\d\\d) +\\|")
            .match(text);
    if (!account.hasMatch() || !summary.hasMatch()) return {0, Money()};
    return {account.captured(1).toInt(), *Money::parse(summary.captured(4))};
}

// Every supplier's kept balance (CREDITOR_BALS.CURRENT_BALANCE).
QMap<int, Money> keptCreditors(DbConnection& db)
{
    QMap<int, Money> out;
    QSqlQuery q = db.exec("SELECT SUPPLIERCODE, CURRENT_BALANCE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE");
    while (q.next()) out[q.value(0).toInt()] = Money::fromVariant(q.value(1));
    return out;
}

// Each supplier whose kept balance is not what Creditor Management works out
// from its documents (Total Owing), whose ageing (once every row's day has
// come) does not close on that, or whose balance brought forward is not
// what its documents up to the last ageing day left it owing. Empty when
// every one agrees.
QStringList creditorDisagreements(DbConnection& db)
{
    QStringList out;
    const ScopedClock clock(QDateTime(dayOfTheLastRow(db), QTime(18, 0)));
    const QDate ageingDay = debtors::lastAgeingDay(db);
    reports::runAgeing(db, reports::AgeingLedger::Creditors, 9, Clock::today());
    const QMap<int, Money> balances = keptCreditors(db);
    for (auto it = balances.begin(); it != balances.end(); ++it) {
        const creditors::CreditorListing listing = creditors::CreditorLedger::totals(db, it.key(), Clock::today());
        const Money owing = listing.owing;
        if (owing != it.value()) out << QString("%1 owes %2, kept %3").arg(it.key()).arg(owing.toString(2), it.value().toString(2));
        const Money aged = Money::fromVariant(db.scalar("SELECT CLOSINGBALANCE FROM TEMP_ACCAGEING WHERE TILLNO = 9 AND SUPPLIERCODE = ?", {it.key()}));
        if (aged != owing) out << QString("%1 aged %2, owes %3").arg(it.key()).arg(aged.toString(2), owing.toString(2));
        Money owedThen;
        QSqlQuery q = db.exec("SELECT Y.CATEGORYID, T.LINETOTAL, T.ACC_PAYMENT FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                              "WHERE T.SUPPLIERCODE = ? AND T.TIMETRANS < ?",
                              {it.key(), ageingDay.addDays(1)});
        while (q.next()) owedThen += catalogue::owedChange(q.value(0).toInt(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)));
        if (owedThen != listing.opening)
            out << QString("%1 brought forward %2, owed %3 at %4").arg(it.key()).arg(listing.opening.toString(2), owedThen.toString(2),
                                                                             ageingDay.toString(Qt::ISODate));
    }
    return out;
}

// The ledger rows of a document on any supplier's own account, as "account
// DR/CR amount".
QStringList onSupplierAccounts(DbConnection& db, qint64 transNo)
{
    QStringList out;
    QSqlQuery q = db.exec("SELECT G.ACCOUNTID, G.DR_AMOUNT, G.CR_AMOUNT FROM ACC_GLTRANSACTIONS G WHERE G.TRANSNO = ? AND "
                          "G.ACCOUNTID IN (SELECT GLACCOUNTID FROM SUPPLIERS) ORDER BY G.JOURNALID, G.JOURNAL_LINENO",
                          {transNo});
    while (q.next()) {
        const Money dr = Money::fromVariant(q.value(1)), cr = Money::fromVariant(q.value(2));
        out << QString("%1 %2 %3").arg(q.value(0).toString(), dr.isZero() ? "CR" : "DR", (dr.isZero() ? cr : dr).toString(2));
    }
    return out;
}

// Whether a document's ledger rows balance.
bool ledgerBalanced(DbConnection& db, qint64 transNo)
{
    const auto sums = db.firstRow("SELECT SUM(DR_AMOUNT), SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ?", {transNo});
    return Money::fromVariant(sums->value(0)) == Money::fromVariant(sums->value(1));
}

// A line returning one pack of the supplier's first stocked line at its cost
// (with `pack` given, one unit of its first line of that pack size).
std::optional<stock::ReturnLine> supplierReturnLine(DbConnection& db, int supplier, std::optional<int> pack = std::nullopt)
{
    const auto stocked = db.firstRow(
        QString("SELECT M.PRODUCTCODE, M.PACKSIZE, M.COSTPRICE, M.SELLINGPRICE, P.PRODUCTNAME, P.TAXCODE, M.WAREHOUSEID FROM STOCKMAST M "
                "INNER JOIN PRODUCTS P ON P.PRODUCTCODE = M.PRODUCTCODE WHERE P.SUPPLIERCODE = ? AND M.PRODUCTCODE >= 10 AND M.COSTPRICE > 0 "
                "AND M.PACKSIZE > 0 AND M.QUANTITY >= M.PACKSIZE %1 ORDER BY M.PRODUCTCODE, M.PACKSIZE, M.WAREHOUSEID")
            .arg(pack ? "AND M.PACKSIZE = ?" : ""),
        pack ? QVariantList{supplier, *pack} : QVariantList{supplier});
    if (!stocked) return std::nullopt;
    stock::ReturnLine l;
    l.productCode = stocked->value(0).toInt();
    l.packSize = Quantity::fromVariant(stocked->value(1));
    l.cost = Money::fromVariant(stocked->value(2)).rounded(2, Rounding::HalfAwayFromZero);
    l.selling = Money::fromVariant(stocked->value(3));
    l.description = stocked->value(4).toString();
    l.taxCode = stocked->value(5).toInt();
    l.warehouse = stocked->value(6).toInt();
    l.supplierCode = supplier;
    l.units = pack ? Quantity(1) : l.packSize;
    return l;
}

// A return of `lines` to the supplier by the bookkeeper (user 3) at till 1.
stock::PurchaseReturnDocument supplierReturn(DbConnection& db, int supplier, const QList<stock::ReturnLine>& lines, const QString& branchNo)
{
    stock::PurchaseReturnDocument d;
    d.tranType = stock::loadPurchaseReturnSetup(db).tranType;
    d.supplierCode = supplier;
    d.invoice = {QStringLiteral("INV-77"), Clock::today()};
    d.lines = lines;
    d.userId = 3;
    d.tillNo = 1;
    d.branchNo = branchNo;
    d.at = Clock::now();
    return d;
}

// The year-end run on the demo's open year; whether it completed.
bool closeTheYear(DbConnection& db)
{
    const QDate today = Clock::today();
    const debtors::YearEndSetup year = debtors::loadYearEnd(db, today);
    if (!year.runnable) return false;
    return debtors::runYearEnd(db, {year.from, year.to, year.nextFrom, year.nextTo, year.nextPeriods, 3, 3, today},
                               [](const debtors::RunMessage&) { return true; }, {})
        .completed;
}

// The interest charge as its window proposes it, a question answered No
// (and named). Each charge's base is what the account owed at the end of the
// day before the period (as its history shows it) less its payments in the
// period; every account that owed a base worth charging is charged, and
// none twice in the period. Empty when all holds.
QStringList chargeInterest(DbConnection& db, const debtors::PostingClerk& clerk)
{
    const debtors::InterestSetup s = debtors::loadInterestSetup(db, Clock::today());
    QStringList asked;
    const debtors::RunResult r = debtors::runInterest(db, {s.percent, s.cutOff, s.tranType, s.exchangeRate}, clerk, {}, [&](const QString& q) {
        asked << q;
        return false;
    });
    if (!r.completed || !asked.isEmpty())
        return {QString("interest from %1 to %2 not run: %3").arg(fmt::date(s.from), fmt::date(s.cutOff), r.message ? r.message->text : asked.join(", "))};
    QHash<int, Money> bases;
    for (const debtors::RunRow& row : r.rows) bases.insert(row.accountId, row.base);
    QStringList out;
    for (const Debtor& d : debtorsOf(db)) {
        if (d.no.startsWith("SYS", Qt::CaseInsensitive)) continue;
        const Money owed = debtors::loadAccountHistory(db, d.id, s.from, s.cutOff, false).opening;
        const Money paid = Money::fromVariant(db.scalar("SELECT COALESCE(SUM(ACC_PAYMENT), 0) FROM TRANSACTIONS WHERE ACCOUNTID = ? AND "
                                                        "TIMETRANS >= ? AND TIMETRANS < ? AND COALESCE(DISCOUNTAMOUNT, 0) = 0",
                                                        {d.id, s.from, s.cutOff.addDays(1)}));
        const Money base = owed - paid;
        if (bases.contains(d.id) && bases[d.id] != base)
            out << QString("%1 charged on %2, owed %3 less %4 paid").arg(d.no, bases[d.id].toString(2), owed.toString(2), paid.toString(2));
        if (!bases.contains(d.id) && owed > Money() && base >= Money(1))
            out << QString("%1 not charged, owed %2 less %3 paid").arg(d.no, owed.toString(2), paid.toString(2));
        const int charges = db.scalar("SELECT COUNT(*) FROM TRANSACTIONS WHERE ACCOUNTID = ? AND PRODUCTCODE = 1 AND TIMETRANS >= ? AND TIMETRANS < ?",
                                      {d.id, s.from, s.cutOff.addDays(1)})
                                .toInt();
        if (charges != (bases.contains(d.id) ? 1 : 0)) out << QString("%1 charged %2 times from %3").arg(d.no).arg(charges).arg(fmt::date(s.from));
    }
    return out;
}

// The settlement discount to the Institutions class as its window proposes
// it; a question (the dates discounted before) answered No and named.
QStringList giveDiscount(DbConnection& db, const debtors::PostingClerk& clerk)
{
    const int institutions =
        db.scalar("SELECT CLASSCODE FROM DEBTOR_CLASSES WHERE DISCOUNTPERCENT > 0 AND INTERESTPERCENT > 0 ORDER BY CLASSCODE").toInt();
    const debtors::DiscountSetup s = debtors::loadDiscountSetup(db, Clock::today());
    const auto form = debtors::parseDiscount({QString::number(institutions), "2.5", s.from, s.cutOff});
    QStringList asked;
    const debtors::RunResult r = debtors::runDiscount(db, std::get<debtors::DiscountInput>(form), clerk, {}, [&](const QString& q) {
        asked << q;
        return false;
    });
    if (!r.completed || !asked.isEmpty())
        return {QString("discount from %1 to %2 not run: %3").arg(fmt::date(s.from), fmt::date(s.cutOff), r.message ? r.message->text : asked.join(", "))};
    return {};
}

// What the period runs write: the balance rows and the two edges.
QStringList periodState(DbConnection& db)
{
    QStringList out;
    for (const char* sql : {"SELECT ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM DEBTOR_BALS ORDER BY ACCOUNTID",
                            "SELECT SUPPLIERCODE, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE FROM CREDITOR_BALS ORDER BY SUPPLIERCODE",
                            "SELECT FIRSTDAY, LASTDAY, LASTAGEINGDAY FROM CONTROLS"}) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < 4 && q.value(c).isValid(); ++c) cells << q.value(c).toString();
            out << cells.join('|');
        }
    }
    return out;
}

class TstDemoMonthEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        env = std::make_unique<test::TestEnv>(QList<SchemaModule>{}, test::demoShopSeed());
        // The bookkeeper, logged in at the demo branch.
        const QString branch = env->db().scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString();
        test::editSession([&](Session& s) {
            s.user.id = 3;
            s.tillNo = 1;
            s.branch.branchNo = branch;
            s.branch.name = QStringLiteral("Demo Branch");
        });
    }
    void cleanup()
    {
        env.reset();
        Clock::setFixed({});
    }

    // The demo holds the system products, no product list offers one, and
    // every debtor has a whole address (a statement needs its area).
    void systemRowsAndAddresses()
    {
        DbConnection& db = env->db();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM PRODUCTS WHERE PRODUCTCODE BETWEEN 1 AND 10").toInt(), 10);
        QCOMPARE(db.scalar("SELECT TAXCODE FROM PRODUCTS WHERE PRODUCTCODE = 5").toInt(), 1);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM STOCKMAST WHERE PRODUCTCODE <= 10").toInt(), 0);
        for (int code = 1; code <= 10; ++code) QVERIFY(!catalogue::Products::find(db, QString::number(code), 1));
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID <> 1 AND (COALESCE(STREET, '') = '' OR COALESCE(AREA, '') = '' "
                           "OR COALESCE(CITY, '') = '' OR TITLE IS NULL OR SURNAME IS NULL)")
                     .toInt(),
                 0);
    }

    // Every balance row, debtor and supplier, holds at the last ageing day,
    // so every window of every debtor shows the balance kept for it, and a
    // supplier's listing starts from what it owed that day.
    void balancesHoldAtTheAgeingDay()
    {
        DbConnection& db = env->db();
        const QDate ageingDay = debtors::lastAgeingDay(db);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE CUTOFF_DATE IS NULL OR CUTOFF_DATE <> ?", {ageingDay}).toInt(), 0);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM CREDITOR_BALS WHERE CUTOFF_DATE IS NULL OR CUTOFF_DATE <> ?", {ageingDay}).toInt(), 0);
        // Accounts with sales before that day carry them.
        QVERIFY(db.scalar("SELECT COUNT(*) FROM DEBTOR_BALS WHERE OPENING_BALANCE > 0").toInt() >= 4);
        const QStringList differ = disagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
        // A supplier's opening balance: what its documents up to that day left it owing.
        QSqlQuery q = db.exec("SELECT SUPPLIERCODE, OPENING_BALANCE FROM CREDITOR_BALS");
        QList<QPair<int, Money>> suppliers;
        while (q.next()) suppliers.append({q.value(0).toInt(), Money::fromVariant(q.value(1))});
        q.finish();
        for (const auto& [code, opening] : suppliers) {
            const Money owed = Money::fromVariant(db.scalar(
                "SELECT COALESCE(SUM(CASE WHEN Y.CATEGORYID = 3 THEN T.LINETOTAL ELSE 0 - T.ACC_PAYMENT END), 0) FROM TRANSACTIONS T "
                "INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE WHERE Y.CATEGORYID IN (3, 4, 7) AND T.SUPPLIERCODE = ? AND T.TIMETRANS < ?",
                {code, ageingDay.addDays(1)}));
            QCOMPARE(opening, owed);
        }
    }

    // The debtor journals offer the delivered types; DEBIT JOURNAL raises a
    // balance and CREDIT JOURNAL lowers it, and every window follows.
    void journalTypesDoWhatTheirNamesSay()
    {
        DbConnection& db = env->db();
        const QList<debtors::JournalTypeItem> types = debtors::DebtorJournals::LoadJournalTypes(db);
        QStringList names;
        for (const auto& t : types) names << t.description;
        QCOMPARE(names, (QStringList{"DEBIT JOURNAL", "CREDIT JOURNAL"}));
        const int account = db.scalar("SELECT ACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'ACC002'").toInt();
        const auto balance = [&] { return Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {account})); };
        const Money before = balance();
        const debtors::PostingClerk clerk{3, 1, db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString()};
        for (const auto& [name, change] : {std::pair{"DEBIT JOURNAL", 10}, std::pair{"CREDIT JOURNAL", -4}}) {
            const Money was = balance();
            const auto stored = debtors::DebtorJournals::store(
                db, debtors::JournalInput{Money(10 * (change > 0) + 4 * (change < 0)), account, *debtors::DebtorJournals::typeNamed(types, name), 0},
                clerk, Clock::now());
            QVERIFY(std::holds_alternative<debtors::JournalStored>(stored));
            QCOMPARE(balance(), was + Money(change));
        }
        QCOMPARE(balance(), before + Money(6));
        const QStringList differ = disagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
    }

    // The demo's ledger: no posting on a missing or a main account, every
    // document's postings balance, the general journals balance one by one,
    // and its trial balance (the ledger accounts, the cash books kept beside
    // them at their tenders' rates left out) is zero.
    void ledgerBalances()
    {
        DbConnection& db = env->db();
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS G LEFT JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                           "WHERE A.ACCOUNTID IS NULL OR A.SUBACCOUNTNO = '000'")
                     .toInt(),
                 0);
        const QString ledger = "FROM ACC_GLTRANSACTIONS G INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                               "WHERE COALESCE(A.ISCASHACC, 0) = 0";
        const auto unbalanced = [&](const QString& key, const QString& where) {
            QStringList out;
            QSqlQuery q = db.exec(QString("SELECT %1, SUM(G.DR_AMOUNT), SUM(G.CR_AMOUNT) %2 AND %3 GROUP BY %1").arg(key, ledger, where));
            while (q.next())
                if (Money::fromVariant(q.value(1)) != Money::fromVariant(q.value(2)))
                    out << QString("%1: %2 against %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            return out;
        };
        const QStringList documents = unbalanced("G.TRANSNO", "G.TRANSNO <> 0");
        QVERIFY2(documents.isEmpty(), qPrintable(documents.join("; ")));
        const QStringList journals = unbalanced("G.JOURNALID", "G.TRANSNO = 0");
        QVERIFY2(journals.isEmpty(), qPrintable(journals.join("; ")));
        const auto trial = db.firstRow("SELECT SUM(G.DR_AMOUNT), SUM(G.CR_AMOUNT) " + ledger);
        QVERIFY(Money::fromVariant(trial->value(0)) > Money(1000));
        QCOMPARE(Money::fromVariant(trial->value(0)), Money::fromVariant(trial->value(1)));

        // Shop Sales holds trading only: the documents' sales and the takings
        // of the months before. The month's rent and the petty cash's float
        // come out of the bank.
        const QString onAccount = "SELECT %1 FROM ACC_GLTRANSACTIONS G INNER JOIN ACC_ACCOUNTNAMES A ON A.ACCOUNTID = G.ACCOUNTID "
                                  "WHERE A.MAINACCOUNTNO = ? AND A.SUBACCOUNTNO = '001' AND %2";
        QCOMPARE(db.scalar(onAccount.arg("COUNT(*)", "G.TRANSNO = 0 AND COALESCE(G.REF, '') <> 'DEMO-SLS'"), {"4000"}).toInt(), 0);
        QStringList fromBank;
        QSqlQuery bank = db.exec(onAccount.arg("G.DETAILS, G.CR_AMOUNT", "G.CR_AMOUNT > 0 AND G.DETAILS IN ('Rent for the month', 'Petty cash float') "
                                                                         "ORDER BY G.DETAILS"),
                                 {"1200"});
        while (bank.next()) fromBank << bank.value(0).toString() + ": " + Money::fromVariant(bank.value(1)).toString(2);
        QCOMPARE(fromBank, (QStringList{"Petty cash float: 500.00", "Rent for the month: 1200.00"}));
    }

    // The month end as the bookkeeper's guide has it: the interest charge,
    // the settlement discount, every window still on the kept balances; the
    // year-end run, then the e-mailed statements: every debtor with an
    // address gets one, each showing what the account owes.
    void monthEnd()
    {
        DbConnection& db = env->db();
        const debtors::PostingClerk clerk{3, 1, db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString()};
        // At the month's end: the runs' rows are dated on their cut-off day,
        // the last of the month.
        const debtors::InterestSetup interest = debtors::loadInterestSetup(db, Clock::today());
        Clock::setFixed(QDateTime(interest.cutOff, QTime(17, 30)));
        const QDate today = Clock::today();
        // What the cash-up and the readings count of every document so far.
        const auto takings = [&] {
            QStringList out;
            for (const tillcash::TenderTakings& t : tillcash::tillTakings(db, {clerk.branchNo, 1, 1000000, std::nullopt}, false))
                out << QString("%1/%2: %3").arg(t.operatorId).arg(t.tenderId).arg(t.total.toString(2));
            return out;
        };
        const QStringList takingsBefore = takings();
        QVERIFY(!takingsBefore.isEmpty());
        const debtors::RunResult charged =
            debtors::runInterest(db, {interest.percent, interest.cutOff, interest.tranType, interest.exchangeRate}, clerk, {}, {});
        QVERIFY(charged.completed);
        QVERIFY(charged.rows.size() >= 2);
        const int institutions =
            db.scalar("SELECT CLASSCODE FROM DEBTOR_CLASSES WHERE DISCOUNTPERCENT > 0 AND INTERESTPERCENT > 0 ORDER BY CLASSCODE").toInt();
        const debtors::DiscountSetup discount = debtors::loadDiscountSetup(db, today);
        const auto form = debtors::parseDiscount({QString::number(institutions), "2.5", discount.from, discount.cutOff});
        QVERIFY(std::holds_alternative<debtors::DiscountInput>(form));
        const debtors::RunResult credited = debtors::runDiscount(db, std::get<debtors::DiscountInput>(form), clerk, {}, {});
        QVERIFY(credited.completed);
        QCOMPARE(credited.rows.size(), 2);
        QStringList differ = disagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
        // Interest and discounts (and journals) are no till takings.
        const QList<debtors::JournalTypeItem> types = debtors::DebtorJournals::LoadJournalTypes(db);
        for (const char* name : {"DEBIT JOURNAL", "CREDIT JOURNAL"})
            QVERIFY(std::holds_alternative<debtors::JournalStored>(debtors::DebtorJournals::store(
                db, debtors::JournalInput{Money(3), credited.rows.first().accountId, *debtors::DebtorJournals::typeNamed(types, name), 0},
                clerk, Clock::now())));
        QCOMPARE(takings(), takingsBefore);

        const debtors::YearEndSetup year = debtors::loadYearEnd(db, today);
        QVERIFY(year.runnable);
        const debtors::PeriodEndResult closed = debtors::runYearEnd(
            db, {year.from, year.to, year.nextFrom, year.nextTo, year.nextPeriods, 3, 3, today}, [](const debtors::RunMessage&) { return true; }, {});
        QVERIFY(closed.completed);
        differ = disagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));

        QList<debtors::MailMessage> sent;
        env->messages().clear();
        const debtors::StatementRunResult r = debtors::runStatementEmails(
            db, env->folder(), year.from, year.to, "Thank you", [&] { return std::make_unique<KeptMail>(&sent); });
        QVERIFY(r.completed);
        QCOMPARE(env->messages().texts(), QStringList{"Sending is Complete"});
        const int withAddress = db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTID <> 1 AND COALESCE(EMAIL, '') <> ''").toInt();
        QCOMPARE(int(sent.size()), withAddress);
        for (const debtors::MailMessage& m : sent) {
            const auto [account, balance] = statementBalance(m.attachment);
            QVERIFY2(account > 0, m.attachment.constData());
            const Money kept = Money::fromVariant(db.scalar("SELECT CURRENT_BALANCE FROM DEBTOR_BALS WHERE ACCOUNTID = ?", {account}));
            QCOMPARE(balance, kept.rounded(2));
            QCOMPARE(m.to, db.scalar("SELECT EMAIL FROM DEBTORS WHERE ACCOUNTID = ?", {account}).toString());
        }
    }

    // The demo's suppliers through the year end: a purchase return and a
    // creditor debit journal to Greenfield Foods post to Greenfield, each
    // debiting its own ledger account and lowering what it is owed (a credit
    // journal the other way round); every supplier's balance is what
    // Creditor Management works out from its documents, before the year-end
    // run and after it, and the run leaves every one as it was.
    void creditorsThroughTheYearEnd()
    {
        DbConnection& db = env->db();
        const creditors::Clerk clerk{3, 1, db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString()};
        const int greenfield = db.scalar("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = 'Greenfield Foods'").toInt();
        QVERIFY(greenfield > 0);
        const qint64 ownAccount = db.scalar("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?", {greenfield}).toLongLong();
        QVERIFY(ownAccount > 0);
        QVERIFY(db.scalar("SELECT COUNT(*) FROM SUPPLIERS WHERE GLACCOUNTID = ?", {ownAccount}).toInt() == 1);
        QStringList differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
        const Money before = keptCreditors(db).value(greenfield);

        // One pack of a Greenfield product goes back.
        const std::optional<stock::ReturnLine> l = supplierReturnLine(db, greenfield);
        QVERIFY(l);
        const stock::PurchaseReturnDocument d = supplierReturn(db, greenfield, {*l}, clerk.branchNo);
        QVERIFY(d.tranType > 0);
        const auto returned = stock::postPurchaseReturn(db, d);
        QVERIFY(std::holds_alternative<stock::SavedPurchaseReturn>(returned));
        const stock::SavedPurchaseReturn& r = std::get<stock::SavedPurchaseReturn>(returned);
        QCOMPARE(keptCreditors(db).value(greenfield), before - stock::returnLineValues({*l}).first());
        QCOMPARE(onSupplierAccounts(db, r.transNo), QStringList{QString("%1 DR %2").arg(ownAccount).arg(r.total.toString(2))});
        QVERIFY(ledgerBalanced(db, r.transNo));

        // A debit journal lowers what Greenfield is owed, a credit journal raises it.
        Money expected = before - stock::returnLineValues({*l}).first();
        for (const auto& [type, amount, side] : {std::tuple{"CREDITOR DEBIT JOURNAL", 20, "DR"}, std::tuple{"CREDITOR CREDIT JOURNAL", 5, "CR"}}) {
            const auto stored = creditors::CreditorJournals::store(db, creditors::JournalInput{Money(amount), greenfield, type}, clerk, Clock::now());
            QVERIFY(std::holds_alternative<creditors::JournalStored>(stored));
            const qint64 transNo = std::get<creditors::JournalStored>(stored).transNo;
            expected = QLatin1String(side) == "DR" ? expected - Money(amount) : expected + Money(amount);
            QCOMPARE(keptCreditors(db).value(greenfield), expected);
            QCOMPARE(onSupplierAccounts(db, transNo), QStringList{QString("%1 %2 %3").arg(ownAccount).arg(side, Money(amount).toString(2))});
            QVERIFY(ledgerBalanced(db, transNo));
        }
        differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));

        const QMap<int, Money> beforeYearEnd = keptCreditors(db);
        QVERIFY(closeTheYear(db));
        QCOMPARE(keptCreditors(db), beforeYearEnd);
        differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
    }

    // Greenfield Foods' returns while stock exits wait for a second person:
    // three units of a pack of 12 at 10.00 lower what it is owed by the
    // return's total, to the cent as its own ledger account is debited; a
    // waiting return the supervisor rejects gives the balance back and its
    // ledger rows net to nothing. Creditor Management agrees with every
    // kept balance throughout, and the year-end run, which rebuilds the
    // balances from the documents, leaves each as it was.
    void rejectedReturnThroughTheYearEnd()
    {
        DbConnection& db = env->db();
        const QString branchNo = db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString();
        const int greenfield = db.scalar("SELECT SUPPLIERCODE FROM SUPPLIERS WHERE SUPPLIERNAME = 'Greenfield Foods'").toInt();
        const qint64 ownAccount = db.scalar("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?", {greenfield}).toLongLong();
        const int supervisor = db.scalar("SELECT USERID FROM SYSTEMUSERS WHERE USERNAME = 'super'").toInt();
        QVERIFY(supervisor > 0);
        const Money before = keptCreditors(db).value(greenfield);

        std::optional<stock::ReturnLine> unit = supplierReturnLine(db, greenfield, 12);
        QVERIFY(unit);
        unit->cost = Money(10);
        const auto fractions = stock::postPurchaseReturn(db, supplierReturn(db, greenfield, {*unit, *unit, *unit}, branchNo));
        const stock::SavedPurchaseReturn& f = std::get<stock::SavedPurchaseReturn>(fractions);
        QCOMPARE(f.total, *Money::parse("2.50"));
        QCOMPARE(keptCreditors(db).value(greenfield), before - f.total);
        QCOMPARE(onSupplierAccounts(db, f.transNo), QStringList{QString("%1 DR 2.50").arg(ownAccount)});
        QStringList differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));

        const Money beforeWaiting = keptCreditors(db).value(greenfield);
        std::optional<stock::ReturnLine> pack = supplierReturnLine(db, greenfield);
        QVERIFY(pack);
        stock::PurchaseReturnDocument d = supplierReturn(db, greenfield, {*pack}, branchNo);
        d.reauthorize = true;
        d.userId = db.scalar("SELECT USERID FROM SYSTEMUSERS WHERE USERNAME = 'till'").toInt();  // the supervisor may not decide his own
        d.authorisedBy = supervisor;
        const auto waiting = stock::postPurchaseReturn(db, d);
        const stock::SavedPurchaseReturn& w = std::get<stock::SavedPurchaseReturn>(waiting);
        QVERIFY(!w.stockLeft);
        QCOMPARE(keptCreditors(db).value(greenfield), beforeWaiting - w.total);
        stock::ExitDecision no;
        no.transNo = w.transNo;
        no.authoriser = supervisor;
        no.operatorId = d.userId;
        no.today = Clock::today();
        QVERIFY(std::holds_alternative<stock::DisConfirmedExit>(stock::DisConfirmStockExit(db, no)));
        QCOMPARE(keptCreditors(db).value(greenfield), beforeWaiting);
        QVERIFY(ledgerBalanced(db, w.transNo));
        QCOMPARE(Money::fromVariant(db.scalar("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND ACCOUNTID = ?",
                                              {w.transNo, ownAccount})),
                 Money());
        differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));

        const QMap<int, Money> beforeYearEnd = keptCreditors(db);
        QVERIFY(closeTheYear(db));
        QCOMPARE(keptCreditors(db), beforeYearEnd);
        QCOMPARE(keptCreditors(db).value(greenfield), beforeWaiting);
        differ = creditorDisagreements(db);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
    }

    // Every order of the period runs after the Year-End (the month's
    // interest and discount done, the debtor period's last day left at the
    // month before), on the day the closed period ends and on the day
    // after, each as its window proposes it: Prepare Period-End Run, the
    // interest charge, the discount, Reverse Balances and the next
    // Year-End. A balance the old system closed at 31/10/2009 is there
    // (a credit), so Reverse Balances reworks it and carries what it closes
    // on every other balance, or, once the next Year-End has rolled it too,
    // is refused and changes nothing. After each run every balance row,
    // debtor and supplier, opening and current, is what the windows show;
    // the ageing agrees; each interest charge is once a period on what the
    // account owed less what it paid.
    void runsInEveryOrderAfterTheYearEnd_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("dayAfter");
        QStringList runs{"discount", "interest", "prepare", "reverse", "year-end"};
        do {
            for (int day : {0, 1})
                QTest::newRow(qPrintable(runs.join(", ") + (day ? ", the day after" : ", the day it ends"))) << runs << day;
        } while (std::next_permutation(runs.begin(), runs.end()));
    }
    void runsInEveryOrderAfterTheYearEnd()
    {
        QFETCH(QStringList, order);
        QFETCH(int, dayAfter);
        DbConnection& db = env->db();
        const debtors::PostingClerk clerk{3, 1, db.scalar("SELECT BRANCHNO FROM BRANCHES WHERE LOCAL <> 0").toString()};
        const OwedAt before = owedAtTheAgeingDay(db);
        const std::optional<debtors::FiscalYear> year = debtors::openFiscalYear(db);
        QVERIFY(year);
        Clock::setFixed(QDateTime(year->end.addDays(dayAfter), QTime(17, 30)));
        // The month as the guide has it: interest, discount, the Year-End.
        QStringList differ = chargeInterest(db, clerk);
        differ += giveDiscount(db, clerk);
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join("; ")));
        QVERIFY(closeTheYear(db));
        if (std::is_sorted(order.begin(), order.end())) {
            differ = disagreements(db, before) + creditorDisagreements(db);
            QVERIFY2(differ.isEmpty(), qPrintable("year-end: " + differ.join("; ")));
        }
        const int legacy = db.scalar("SELECT MAX(ACCOUNTID) + 1 FROM DEBTORS").toInt();
        db.execute("INSERT INTO DEBTORS (ACCOUNTID, ACCOUNTNO, CLASSCODE, FIRSTNAME, SURNAME, STREET, AREA, CITY, CREDITLIMIT, ONHOLD, "
                   "GLACCOUNTID) SELECT ?, 'OLD001', CLASSCODE, 'Ann', 'Old', STREET, AREA, CITY, 0, 0, GLACCOUNTID FROM DEBTORS WHERE ACCOUNTNO = 'ACC001'",
                   {legacy});
        db.execute("INSERT INTO DEBTOR_BALS (ACCOUNTID, OPENING_BALANCE, CURRENT_BALANCE, CUTOFF_DATE, FIRST_DAY) VALUES (?, -25, -25, ?, ?)",
                   {legacy, debtors::reversedCutOff(), QDate(2008, 11, 1)});

        for (const QString& run : order) {
            QStringList failed;
            if (run == "prepare") {
                const debtors::PrepareSetup s = debtors::loadPrepareSetup(db);
                if (!debtors::prepareMonthEnd(db, s.cutOff, {}).completed) failed << "not run to " + fmt::date(s.cutOff);
            } else if (run == "interest") {
                failed = chargeInterest(db, clerk);
            } else if (run == "discount") {
                failed = giveDiscount(db, clerk);
            } else if (run == "reverse") {
                const debtors::ReverseSetup s = debtors::loadReverseSetup(db);
                const QStringList state = periodState(db);
                const bool oldBalance = db.exists("SELECT 1 FROM DEBTOR_BALS WHERE ACCOUNTID = ? AND CUTOFF_DATE = ?", {legacy, debtors::reversedCutOff()});
                const debtors::PeriodEndResult r = debtors::reverseOpeningBalances(db, s.from, s.to, [](const debtors::RunMessage&) { return true; }, {});
                if (r.completed != oldBalance)
                    failed << QString("reversal %1, %2").arg(r.completed ? "ran" : r.message->text, oldBalance ? "a balance closed at 31/10/2009" : "none");
                if (!r.completed && periodState(db) != state) failed << "a refused reversal changed the balances";
                if (r.completed && debtors::lastAgeingDay(db) != s.to) failed << "the reversal left the last ageing day";
            } else if (run == "year-end") {
                if (!closeTheYear(db)) failed << "not run";
            }
            QVERIFY2(failed.isEmpty(), qPrintable(run + ": " + failed.join("; ")));
            // The rows run through the orders in turn: the runs done so far
            // were checked in this order by the first row that did them
            // (the one whose runs still to come are in their first order).
            const QStringList toCome = order.mid(order.indexOf(run) + 1);
            if (!std::is_sorted(toCome.begin(), toCome.end())) continue;
            differ = disagreements(db, before) + creditorDisagreements(db);
            QVERIFY2(differ.isEmpty(), qPrintable(run + ": " + differ.join("; ")));
        }
    }

private:
    std::unique_ptr<test::TestEnv> env;
};

}  // namespace tst_demomonthend

QM_TEST_GUILESS_MAIN(tst_demomonthend::TstDemoMonthEnd)
#include "tst_demomonthend.moc"
