// Debtor journals and debtor payments without their windows: the account
// look-up by number, the journal's amounts on every row it writes, the
// refusals and authorisations (none of them writing), the numbers taken, a
// failure part-way leaving nothing, the payment with its slip file and print,
// and the slip's bytes at 40 and 32 columns.
#include "core/sessionwriter.h"
#include "debtors/debtorjournals.h"
#include "debtors/debtorpayments.h"
#include "debtors/demodata.h"
#include "debtors/paymentslip.h"
#include "documents/sliptext.h"
#include "postingfixture.h"
#include "testmain.h"

#include <QtTest>

// Runs the debtor posting and slip functions directly and compares what they return, show, store
// and print with worked-out values. Each posting test builds a PostingEnv, seeds accounts and
// journal set-up in it, notes the counters or a state snapshot, calls the save, then reads the
// tables back with SQL. The order matters: the counters hold the next free numbers, so they are
// read before the save that takes them. Answers to the administrator dialog are set on the
// environment beforehand, and its message list and dialog count are checked afterwards. The slip
// tests need no database: they build a PaymentSlip by hand and compare bytes.
Q_DECLARE_METATYPE(qm::test::Answer)

namespace tst_debtorpostings {

using namespace qm;
using namespace qm::debtors;
using test::Answer;
using test::PostingEnv;

// Turns a literal into Money. The parse result is dereferenced unchecked, so the text must be a
// valid amount: inputs such as "12x" go into a form as text and do not pass through here.
Money m(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// A complete form that saves as it stands. The id 11 and the number ACC1 must match the debtor the
// tests seed with e.debtor(11, "ACC1", ...); tests for a refusal start from this form and clear
// one field.
JournalForm journalForm(const QString& amount, int tranType = test::DebitJournalType)
{
    JournalForm f;
    f.amount = amount;
    f.accountNo = QStringLiteral("ACC1");
    f.surname = QStringLiteral("Moyo");
    f.accountId = 11;
    f.tranType = tranType;
    return f;
}

// The payment counterpart of journalForm, for the same account 11. The cheque number comes back
// both in the stored row and on the slip, so payment() compares against this exact text.
PaymentForm paymentForm(const QString& amount)
{
    PaymentForm f;
    f.amount = amount;
    f.accountNo = QStringLiteral("ACC1");
    f.surname = QStringLiteral("Moyo");
    f.firstName = QStringLiteral("Ann");
    f.street = QStringLiteral("1 Main Rd");
    f.chequeNo = QStringLiteral("CHQ 9");
    f.accountId = 11;
    return f;
}

// The gate handed to both saves. A test chooses the reply by setting e.answer before saving, and
// e.dialogs tells how often the dialog was opened.
AskAdministrator gate() { return administratorDialog(); }

// The lines of a slip, each ended by CR LF.
QByteArray slipOf(const QStringList& lines)
{
    QByteArray b;
    // Latin-1 gives one byte per character, so the control character in kCut stays a single byte.
    // An empty string in the list becomes a bare CR LF, which is how blank slip lines are written
    // below.
    for (const QString& l : lines) b += l.toLatin1() + "\r\n";
    return b;
}

// Fixed slip data for the byte comparisons; only the amount varies. The expected lists in slip40
// and slip32 spell these values out again, so a change here must be made there too.
PaymentSlip sampleSlip(const char* amount)
{
    PaymentSlip s;
    s.branchName = QStringLiteral("Quillo Pharmacy");
    s.branchStreet = QStringLiteral("1 High St");
    s.branchArea = QStringLiteral("Centre");
    s.branchCity = QStringLiteral("Harbour City");
    s.branchPhone = QStringLiteral("555 0100");
    s.operatorName = QStringLiteral("Till Operator");
    s.tillNo = 2;
    s.docNo = 41;
    s.transNo = 900;
    s.accountNo = QStringLiteral("ACC001");
    s.firstName = QStringLiteral("Alice");
    s.surname = QStringLiteral("Moyo");
    s.street = QStringLiteral("14 Palm Avenue");
    s.chequeNo = QStringLiteral("CHQ 77");
    s.amount = m(amount);
    // A fixed time instead of the clock, so the printed line is the same on each run: 2026/06/15
    // Time: 10:30:00.
    s.printedAt = QDateTime(QDate(2026, 6, 15), QTime(10, 30, 0));
    return s;
}

const QString kDashes40(40, QLatin1Char('-'));
const QString kDashes32(32, QLatin1Char('-'));
// The byte 0x1D followed by the characters V1. It is the last line of both slip layouts and, like
// the others, is followed by CR LF.
const QString kCut = QStringLiteral("\x1d" "V1");

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data. Helpers therefore belong outside the class, or they would be run as tests.
// The rows do not build on each other, because the slots make their environment or slip afresh per
// row.
class TstDebtorPostings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The demo shop's classes and accounts are made on first use, before
    // anyone has logged in: without a session they are written as nobody's.
    void demoAccountsAreMadeBeforeAnyLogin()
    {
        test::TestEnv env(test::postingModules());
        auto& db = env.db();
        // Any session the environment may have opened is closed first, since the demo rows are to
        // be written with nobody logged in. The check after addDemoRows shows that making them did
        // not open one either.
        endSession();
        addDemoRows(db);
        QVERIFY(!hasSession());
        // Filtering on USERID = 0 makes the count fall short if a class was stored under another
        // user or with a null user.
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTOR_CLASSES WHERE USERID = 0").toInt(), 3);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM DEBTORS WHERE ACCOUNTNO LIKE 'ACC%' AND USERID = 0").toInt(), 6);
    }

    // The account by its number: exactly (letter case aside), wildcards
    // taken as characters, system accounts never found, an account on hold
    // and one without a balance row yet found like any other.
    void lookUp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");  // 0: none
        QTest::newRow("exact") << "ACC1" << 11;
        QTest::newRow("letter case aside") << "acc1" << 11;
        QTest::newRow("percent is no wildcard") << "%" << 0;
        // Typed text used as a LIKE pattern would make A%1 match ACC1 (id 11) as well. Expecting
        // id 13 proves that the percent sign is compared as a character.
        QTest::newRow("percent as typed in a number") << "A%1" << 13;
        QTest::newRow("underscore is no wildcard") << "ACC_" << 0;
        QTest::newRow("a prefix is not the number") << "ACC" << 0;
        // Account 14 is seeded with exactly this number, so finding nothing here comes from the
        // system account rule and not from a missing row.
        QTest::newRow("system account") << "Sys1" << 0;
        QTest::newRow("system account, other case") << "SYS1" << 0;
        QTest::newRow("the delivered system account") << "sys00001" << 0;
        QTest::newRow("no balance row yet") << "ACC2" << 12;
        QTest::newRow("on hold") << "HOLD" << 15;
        QTest::newRow("empty") << "" << 0;
    }
    // All five accounts are present for each row, so a look-up that is too loose has something
    // wrong to find.
    void lookUp()
    {
        QFETCH(QString, typed);
        QFETCH(int, found);
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"));
        // The null balance leaves the account without a balance row, unlike "0", which is a
        // balance of nothing.
        e.debtor(12, QStringLiteral("ACC2"), QStringLiteral("Otieno"), nullptr);
        e.debtor(13, QStringLiteral("A%1"), QStringLiteral("Banda"));
        e.debtor(14, QStringLiteral("Sys1"), QStringLiteral("System"));
        e.debtor(15, QStringLiteral("HOLD"), QStringLiteral("Nkosi"), "0", 1);
        const auto a = findPostingAccount(e.db(), typed);
        // No account is turned into 0, matching the data table; that works because none of the
        // seeded ids is 0.
        QCOMPARE(a ? a->accountId : 0, found);
        if (a) {
            // The account's own number is compared without regard to case: typing acc1 gives back
            // ACC1.
            QCOMPARE(a->accountNo.compare(typed, Qt::CaseInsensitive), 0);
            QCOMPARE(a->street, QStringLiteral("1 Main Rd"));
        }
    }

    // One journal, checked on the ledger rows, the money row, the tender
    // record and the balance.
    void journalAmounts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("vatPercent");  // empty: product 5 has no tax code
        QTest::addColumn<QString>("rate");        // empty: no default tender
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("transTotal");
        QTest::addColumn<int>("ledgerRows");
        QTest::addColumn<QString>("balance");  // 100 before
        // The amount includes VAT: 115.00 at 15% holds 115 x 15 / 115 = 15. The VAT part adds two
        // ledger rows to the two for the amount, making 4, and the balance goes from 100 to 215.
        QTest::newRow("debit with VAT") << int(test::DebitJournalType) << "15" << "1" << "115.00" << "15" << "115" << 4 << "215";
        QTest::newRow("credit, no VAT part") << int(test::CreditJournalType) << "15" << "1" << "50.00" << "0" << "50" << 2 << "50";
        // The delivered "DEBIT JOURNAL" raises the balance, as its name says.
        QTest::newRow("delivered debit journal") << int(test::DeliveredDebitJournalType) << "15" << "1" << "115.00" << "15" << "115" << 4
                                                 << "215";
        QTest::newRow("no tax code on product 5") << int(test::DebitJournalType) << "" << "1" << "80" << "0" << "80" << 2 << "180";
        // The transaction total is kept to two decimals with halves to even, so 12.345 becomes
        // 12.34. The balance takes the unrounded amount: 100 + 12.345 = 112.345.
        QTest::newRow("no default tender: rate 1") << int(test::DebitJournalType) << "" << "" << "12.345" << "0" << "12.34" << 2 << "112.345";
        // 10.10 x 1.25 = 12.625, which rounds to the even 12.62. The rate touches the total only:
        // the balance falls by the plain 10.10 to 89.90.
        QTest::newRow("total at the tender's rate, halves to even") << int(test::CreditJournalType) << "" << "1.25" << "10.10" << "0" << "12.62"
                                                                    << 2 << "89.90";
        // At 100% half the amount is VAT: 10.0001 / 2 = 5.00005, which to four decimals goes to
        // the even 5.0000 and not to 5.0001. The total 10.0001 becomes 10.00, while the balance
        // keeps all four decimals.
        QTest::newRow("VAT part, halves to even") << int(test::DebitJournalType) << "100" << "1" << "10.0001" << "5" << "10" << 4
                                                  << "110.0001";
        // 100 x 15 / 115 = 13.04347..., stored as 13.0435. Rounding the VAT to two decimals would
        // give 13.04 and fail here.
        QTest::newRow("VAT part, four decimals") << int(test::DebitJournalType) << "15" << "1" << "100" << "13.0435" << "100" << 4 << "200";
    }
    // Follows one journal through every table it writes. A single set of expected values serves
    // debits and credits, with the sign and the columns chosen by the debit flag below.
    void journalAmounts()
    {
        QFETCH(int, type);
        QFETCH(QString, vatPercent);
        QFETCH(QString, rate);
        QFETCH(QString, amount);
        QFETCH(QString, vat);
        QFETCH(QString, transTotal);
        QFETCH(int, ledgerRows);
        QFETCH(QString, balance);
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
        e.journalSetups();
        // Left out for an empty percentage, so that product 5 stays without a tax code and the
        // journal has no VAT part.
        if (!vatPercent.isEmpty()) e.vatOnDebitJournals(vatPercent.toLatin1().constData());
        e.defaultTender(rate.isEmpty() ? nullptr : rate.toLatin1().constData());
        // Read before the save: these are the numbers the journal is expected to take, and the
        // queries below find its rows by them.
        const qint64 transNo = e.counter("NEXTTRANSACTIONNO");
        const qint64 invNo = e.counter("NEXTSALESINVNO");

        // The save returns a refusal or nothing, so the negation means that it went through.
        QVERIFY(!DebtorJournals::SaveJournal(e.db(), journalForm(amount, type), PostingEnv::clerk(), gate()));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Account Journalised Successfully")});
        QCOMPARE(e.dialogs, 0);
        const Money a = m(amount.toLatin1().constData());
        // Two types count as debits, the ordinary one and the delivered one. Only
        // CreditJournalType lowers the balance.
        const bool debit = type != test::CreditJournalType;
        const Rate expectedRate = rate.isEmpty() ? Rate(1) : *Rate::parse(rate);

        // The ledger: balanced, the account charged or credited the amount,
        // the VAT part on the VAT account.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), ledgerRows);
        // Debits less credits over the whole ledger must come to zero, VAT rows included.
        QCOMPARE(e.sum(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS")), Money());
        // On the control account the net is the full amount, VAT included: +115 for the first row
        // of the table, -50 for the credit.
        QCOMPARE(e.sum(QStringLiteral("SELECT SUM(DR_AMOUNT) - SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {int(test::ControlAccount)}),
                 debit ? a : Money() - a);
        QCOMPARE(e.sum(QStringLiteral("SELECT SUM(CR_AMOUNT) FROM ACC_GLTRANSACTIONS WHERE ACCOUNTID = ?"), {int(test::VatAccount)}),
                 m(vat.toLatin1().constData()));
        // The same count as over the whole ledger, now limited to this transaction number and
        // reference. Equal counts mean that no ledger row carries another number or text.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS WHERE TRANSNO = ? AND REF = ?"),
                         {transNo, QStringLiteral("Debtor Journal- %1").arg(transNo)}),
                 ledgerRows);

        // The money row.
        const auto row = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, QUANTITY, LINETOTAL, PRICEB4TAX, ACC_PAYMENT, TRANTYPE, "
                                                        "TENDER_TYPE, ACCOUNTID, DOCNO, BASECURRENCYRATE, FOREXEXCHANGERATE, TILLNO, "
                                                        "USERID, BRANCHNO, TRANSLINENO, TIMETRANS FROM TRANSACTIONS WHERE TRANSNO = ?"),
                                         {transNo});
        QVERIFY(row);
        // The product code follows the direction: 5 for a debit, 6 for a credit. This is why the
        // tax code on product 5 has no effect on credits.
        QCOMPARE(row->value(0).toInt(), debit ? 5 : 6);
        // A debit is stored like a sale of one unit, with the amount in LINETOTAL and PRICEB4TAX.
        // A credit has quantity and line total zero and carries its amount in ACC_PAYMENT instead,
        // so the amount is never in both places.
        QCOMPARE(Quantity::fromVariant(row->value(1)), debit ? Quantity::fromWhole(1) : Quantity());
        QCOMPARE(Money::fromVariant(row->value(2)), debit ? a : Money());
        QCOMPARE(Money::fromVariant(row->value(3)), debit ? a : Money());
        QCOMPARE(Money::fromVariant(row->value(4)), debit ? Money() : a);
        // The journal type goes into both TRANTYPE and TENDER_TYPE. A payment differs here: it
        // stores two different types.
        QCOMPARE(row->value(5).toInt(), type);
        QCOMPARE(row->value(6).toInt(), type);
        QCOMPARE(row->value(7).toInt(), 11);
        // The document number of a journal comes from the sales invoice counter, not from a
        // counter of its own.
        QCOMPARE(row->value(8).toLongLong(), invNo);
        // The default tender's rate belongs in BASECURRENCYRATE, while FOREXEXCHANGERATE stays 1
        // even when that rate is 1.25.
        QCOMPARE(Rate::fromVariant(row->value(9)), expectedRate);
        QCOMPARE(Rate::fromVariant(row->value(10)), Rate(1));
        QCOMPARE(row->value(11).toInt(), 2);
        QCOMPARE(row->value(12).toInt(), test::kPostingOperator);
        QCOMPARE(row->value(13).toString(), QStringLiteral("3"));
        QCOMPARE(row->value(14).toInt(), 1);
        QCOMPARE(row->value(15).toDate(), test::kPostingDay);

        // The tender record.
        const auto total = e.db().firstRow(QStringLiteral("SELECT TENDERTYPE, TRANSTOTAL, TENDEREXCHANGE, AUTHORIZEDBY, AMOUNTTENDERED, "
                                                          "SALESPERSONID FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"),
                                           {transNo});
        QVERIFY(total);
        QCOMPARE(total->value(0).toInt(), type);
        // The only amount here that is multiplied by the tender's rate and rounded to two
        // decimals; the ledger and the money row above keep the amount as typed.
        QCOMPARE(Money::fromVariant(total->value(1)), m(transTotal.toLatin1().constData()));
        QCOMPARE(Rate::fromVariant(total->value(2)), expectedRate);
        // A positive journal asks nobody, so no authoriser is recorded.
        QCOMPARE(total->value(3).toInt(), 0);
        QCOMPARE(Money::fromVariant(total->value(4)), Money());

        QCOMPARE(e.balance(11), m(balance.toLatin1().constData()));
        // Exactly one step each: a second step would mean that a number was taken and left unused.
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), transNo + 1);
        QCOMPARE(e.counter("NEXTSALESINVNO"), invNo + 1);
    }

    // Every way a save stops, and the authorisation paths, for both
    // documents: what is shown, whether it was saved, and who authorised.
    void refusalsAndAuthorisations_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<bool>("withType");
        QTest::addColumn<QString>("damage");  // "", "controls", "balance", "rtgs", "account payment"
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("texts");  // "ASK": the warning before the dialog; "SAVED": the success box
        QTest::addColumn<int>("authorisedBy");  // -1: nothing saved
        const QStringList saved{QStringLiteral("SAVED")};
        const QStringList askSaved{QStringLiteral("ASK"), QStringLiteral("SAVED")};
        const QString moreThanZero = QStringLiteral("Amount must be more than zero");
        const QString selectAccount = QStringLiteral("Select Debtor's Account");
        const QString numeric = QStringLiteral("Amount must be numeric");
        const QString typeNotFound = QStringLiteral("Tender Type Not Found");
        // The shared rows are made once per document, so both saves are held to the same order of
        // checks. The prefix in the row name keeps the names distinct.
        for (const bool payment : {false, true}) {
            auto row = [payment](const char* name, const char* amount, bool withAccount, bool withType, const char* damage, Answer answer,
                                 const QStringList& texts, int by) {
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(payment ? "payment" : "journal", name)))
                    << payment << QString::fromLatin1(amount) << withAccount << withType << QString::fromLatin1(damage) << answer << texts << by;
            };
            row("not a number", "12x", true, true, "", Answer::NoDialog, {numeric}, -1);
            row("empty amount", "", true, true, "", Answer::NoDialog, {numeric}, -1);
            row("positive without an account", "10", false, true, "", Answer::NoDialog, {selectAccount}, -1);
            // The test names 9 as authoriser before each save. Expecting 0 shows that a save
            // without a dialog does not pick up that leftover.
            row("positive, no dialog, stale authoriser ignored", "10", true, true, "", Answer::NoDialog, saved, 0);
            row("negative, administrator", "-5", true, true, "", Answer::Admin, askSaved, test::kAdministrator);
            // Zero needs authorisation just as a negative amount does, and the operator may give
            // it when he is an administrator himself.
            row("zero, the operator as administrator", "0", true, true, "", Answer::AdminSelf, askSaved, test::kPostingOperator);
            // A supervisor's answer counts the same as cancelling: the amount is refused as not
            // more than zero.
            row("negative, supervisor", "-5", true, true, "", Answer::Supervisor, {QStringLiteral("ASK"), moreThanZero}, -1);
            row("negative, cancelled", "-5", true, true, "", Answer::Cancel, {QStringLiteral("ASK"), moreThanZero}, -1);
            // This fixes the order of the checks: authorisation is asked for first, and the
            // missing account is reported only after it was granted.
            row("negative, administrator, no account", "-5", false, true, "", Answer::Admin, {QStringLiteral("ASK"), selectAccount}, -1);
            row("no counters row", "10", true, true, "controls", Answer::NoDialog, {QStringLiteral("Record not found")}, -1);
            // An account without its balance row is saved on like any other
            // (the save makes the row); one gone altogether is refused.
            row("account gone since the look-up", "10", true, true, "account", Answer::NoDialog, {selectAccount}, -1);
            if (!payment) {
                row("typed type matching none", "10", true, false, "", Answer::NoDialog, {typeNotFound}, -1);
            } else {
                row("no RTGS tender", "10", true, true, "rtgs", Answer::NoDialog, {typeNotFound}, -1);
                row("no ACCOUNT PAYMENT type", "10", true, true, "account payment", Answer::NoDialog, {typeNotFound}, -1);
            }
        }
    }
    void refusalsAndAuthorisations()
    {
        QFETCH(bool, payment);
        QFETCH(QString, amount);
        QFETCH(bool, withAccount);
        QFETCH(bool, withType);
        QFETCH(QString, damage);
        QFETCH(Answer, answer);
        QFETCH(QStringList, texts);
        QFETCH(int, authorisedBy);
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
        e.journalSetups();
        // Must be set before the save, as the dialog is answered from it while the save is
        // running.
        e.answer = answer;
        if (damage == QLatin1String("controls")) e.db().execute(QStringLiteral("DELETE FROM CONTROLS"));
        if (damage == QLatin1String("account")) e.db().execute(QStringLiteral("DELETE FROM DEBTORS"));
        // Changing the description while type 20 stays in place is enough for "Tender Type Not
        // Found", so the type is looked up by its text and not by its number.
        if (damage == QLatin1String("rtgs")) e.db().execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'RTGS OLD' WHERE TRANTYPE = 20"));
        if (damage == QLatin1String("account payment"))
            e.db().execute(QStringLiteral("UPDATE TRANTYPE SET DESCRIPTION = 'OLD PAYMENT' WHERE TRANTYPE = 11"));
        nameAuthoriser(9, 0);  // left by an earlier authorisation
        // Taken after the damage and the leftover authoriser, so the later comparison shows only
        // what the save itself changed.
        const QString before = e.state();
        // The two warnings break their line differently, the payment with a line feed and the
        // journal with a carriage return. The comparison is exact, so both must stay as they are.
        const QString ask = payment ? QStringLiteral("Your are effecting a negative payment into the account.\nAuthorise your payment")
                                    : QStringLiteral("Your are effecting a negative journal into the account.\rAuthorise the journal");
        const QString done = payment ? QStringLiteral("Debtor Account Payment Saved") : QStringLiteral("Account Journalised Successfully");
        // Replaces the two placeholders by the wording for this document; other texts pass through
        // unchanged.
        for (QString& t : texts) t = t == QLatin1String("ASK") ? ask : t == QLatin1String("SAVED") ? done : t;

        std::optional<PostingRefusal> refused;
        if (payment) {
            PaymentForm f = paymentForm(amount);
            // Only the typed number is emptied and the id stays 11, so a leftover id does not make
            // up for an empty field. The journal branch does the same with the surname.
            if (!withAccount) f.accountNo.clear();
            refused = DebtorPayments::SavePayment(e.db(), f, PostingEnv::clerk(), false, gate());
        } else {
            JournalForm f = journalForm(amount);
            if (!withAccount) f.surname.clear();
            if (!withType) f.tranType.reset();
            refused = DebtorJournals::SaveJournal(e.db(), f, PostingEnv::clerk(), gate());
        }
        QCOMPARE(e.messages().texts(), texts);
        QCOMPARE(e.dialogs, answer == Answer::NoDialog ? 0 : 1);
        // A refusal is returned exactly when the table expects nothing saved (-1).
        QCOMPARE(refused.has_value(), authorisedBy < 0);
        if (authorisedBy < 0) {
            // A refused save must leave the state as it was, even when the administrator had
            // already agreed.
            QCOMPARE(e.state(), before);
            return;
        }
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);
        // Only saved rows get this far, so the amount is known to parse; "12x" and the empty
        // amount have returned above.
        const Money a = m(amount.toLatin1().constData());
        if (payment) {
            QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")), 0);
            // A payment lowers the balance by its signed amount: -5 gives 100 - (-5) = 105. The
            // journal branch below adds instead: 100 + (-5) = 95.
            QCOMPARE(e.balance(11), Money(100) - a);
        } else {
            // Here count() reads a plain number and not a COUNT(*): the authoriser of the single
            // tender record.
            QCOMPARE(e.count(QStringLiteral("SELECT AUTHORIZEDBY FROM TRANSACTIONTOTALS")), authorisedBy);
            QCOMPARE(e.balance(11), Money(100) + a);
        }
    }

    // Journal numbers: one transaction and one invoice number a journal,
    // consecutive; a zero journal still numbered, its ledger journal number
    // taken though it posts no row; a type without setup posts nothing.
    void journalNumbers()
    {
        // Two journals in a row on one environment, so the second must take up the numbers where
        // the first left them.
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
        e.journalSetups();
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        const qint64 i0 = e.counter("NEXTSALESINVNO");
        const qint64 j0 = e.counter("NEXTJOURNALID");
        e.answer = Answer::Admin;
        // A zero amount needs the administrator's answer set above. The second journal, for 20, is
        // positive and does not ask.
        QVERIFY(!DebtorJournals::SaveJournal(e.db(), journalForm(QStringLiteral("0")), PostingEnv::clerk(), gate()));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        QCOMPARE(e.counter("NEXTJOURNALID"), j0 + 1);
        QCOMPARE(e.sum(QStringLiteral("SELECT TRANSTOTAL FROM TRANSACTIONTOTALS WHERE TRANSNO = ?"), {t0}), Money());
        QCOMPARE(e.sum(QStringLiteral("SELECT LINETOTAL FROM TRANSACTIONS WHERE TRANSNO = ?"), {t0}), Money());
        QCOMPARE(e.balance(11), Money(100));
        // The debit journal type without setup rows: the rows and the
        // balance, no ledger journal.
        e.db().execute(QStringLiteral("DELETE FROM ACC_JOURNALSETUP WHERE TRANTYPE = ?"), {int(test::DebitJournalType)});
        QVERIFY(!DebtorJournals::SaveJournal(e.db(), journalForm(QStringLiteral("20")), PostingEnv::clerk(), gate()));
        // Still one step from the start: the second journal, having no set-up rows, took no ledger
        // journal number.
        QCOMPARE(e.counter("NEXTJOURNALID"), j0 + 1);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        QCOMPARE(e.balance(11), Money(120));
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), t0 + 2);
        QCOMPARE(e.counter("NEXTSALESINVNO"), i0 + 2);
        // The second journal pairs the next transaction number with the next invoice number, so
        // the two counters advance together.
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS WHERE TRANSNO = ? AND DOCNO = ?"), {t0 + 1, i0 + 1}), 1);
    }

    // A failure part-way (the tender record cannot be written) leaves
    // nothing: no numbers, no ledger rows, no money row, the balance as it was.
    void failureWritesNothing()
    {
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "100");
        e.journalSetups();
        // Taken while the table still has its own name. The comparison at the end comes after the
        // name is restored, so both snapshots see the same schema.
        const QString before = e.state();
        e.db().execute(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS RENAME TO TRANSACTIONTOTALS_AWAY"));
        bool thrown = false;
        try {
            // Calls store directly instead of SaveJournal, so that the error reaches this test as
            // an exception.
            DebtorJournals::store(e.db(), JournalInput{Money(40), 11, test::DebitJournalType, 0}, PostingEnv::clerk(), Clock::now());
        } catch (const AppError&) {
            thrown = true;
        }
        // Restored before the checks, because a failing QVERIFY leaves the function at once and
        // would skip this line.
        e.db().execute(QStringLiteral("ALTER TABLE TRANSACTIONTOTALS_AWAY RENAME TO TRANSACTIONTOTALS"));
        QVERIFY(thrown);
        QCOMPARE(e.state(), before);
    }

    // A payment: its row, the numbers, no ledger journal and no tender
    // record, the balance lowered; the slip written to Payment.txt and
    // printed on the default printer after the drawer kick.
    void payment()
    {
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "1000");
        e.journalSetups();
        const qint64 t0 = e.counter("NEXTTRANSACTIONNO");
        const qint64 p0 = e.counter("NEXTPAYMENTNO");
        const qint64 j0 = e.counter("NEXTJOURNALID");
        // The false asks for the 40-column slip; the second payment below passes true and gets the
        // 32-column one.
        QVERIFY(!DebtorPayments::SavePayment(e.db(), paymentForm(QStringLiteral("250.5")), PostingEnv::clerk(), false, gate()));
        QCOMPARE(e.messages().texts(), QStringList{QStringLiteral("Debtor Account Payment Saved")});
        const auto row = e.db().firstRow(QStringLiteral("SELECT PRODUCTCODE, TRANTYPE, TENDER_TYPE, ACCOUNTID, CHEQUENUMBER, ACC_PAYMENT, "
                                                        "LINETOTAL, QUANTITY, DOCNO, EFFECTIVEDATE, TIMETRANS, PACKSIZE FROM TRANSACTIONS "
                                                        "WHERE TRANSNO = ?"),
                                         {t0});
        QVERIFY(row);
        QCOMPARE(row->value(0).toInt(), 2);
        // TRANTYPE says what the row is, an account payment, and TENDER_TYPE how it was paid, here
        // RTGS. These are the two types whose absence makes a payment refused.
        QCOMPARE(row->value(1).toInt(), int(test::AccountPaymentType));
        QCOMPARE(row->value(2).toInt(), int(test::RtgsType));
        QCOMPARE(row->value(3).toInt(), 11);
        QCOMPARE(row->value(4).toString(), QStringLiteral("CHQ 9"));
        // The amount is held in ACC_PAYMENT alone; line total and quantity stay zero, as for a
        // credit journal.
        QCOMPARE(Money::fromVariant(row->value(5)), m("250.50"));
        QCOMPARE(Money::fromVariant(row->value(6)), Money());
        QCOMPARE(Quantity::fromVariant(row->value(7)), Quantity());
        // Payments are numbered from their own counter, NEXTPAYMENTNO, and do not touch the
        // invoice numbers.
        QCOMPARE(row->value(8).toLongLong(), p0);
        QCOMPARE(row->value(9).toDate(), test::kPostingDay);
        QCOMPARE(row->value(10).toDate(), test::kPostingDay);
        QCOMPARE(Quantity::fromVariant(row->value(11)), Quantity::fromWhole(1));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONTOTALS")), 0);
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM ACC_GLTRANSACTIONS")), 0);
        QCOMPARE(e.counter("NEXTJOURNALID"), j0);
        QCOMPARE(e.counter("NEXTTRANSACTIONNO"), t0 + 1);
        QCOMPARE(e.counter("NEXTPAYMENTNO"), p0 + 1);
        QCOMPARE(e.balance(11), m("749.50"));

        // The slip carries the row's numbers; the print is the kick, then the file.
        const QByteArray slip = e.env->readFile(QStringLiteral("Payment.txt"));
        const QList<QByteArray> lines = documents::slip::slipFileLines(slip);
        QCOMPARE(lines.size(), 29);
        QCOMPARE(lines.at(9), QByteArray("Doc No:   ") + QByteArray::number(p0));
        QCOMPARE(lines.at(10), QByteArray("Trans No: ") + QByteArray::number(t0));
        QCOMPARE(lines.at(19), QByteArray("Cheque :                          250.50"));
        QCOMPARE(lines.at(22), QByteArray("Cheque No: CHQ 9"));
        // The length 7 is given because the third byte is zero and would otherwise end the literal
        // after two bytes. It counts five bytes of drawer kick plus CR LF.
        QCOMPARE(e.env->readFile(QStringLiteral("default.prn")), QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7) + slip);
        QCOMPARE(platform::rawPrintJobNames(QStringLiteral("file:") + e.env->file(QStringLiteral("default.prn"))),
                 QStringList{QStringLiteral("Payment")});

        // A second payment replaces the file; the printer has two slips,
        // each after its own kick. A negative one, authorised, raises the balance.
        e.answer = Answer::Admin;
        // The same form with a negative amount, now on the 32-column slip.
        QVERIFY(!DebtorPayments::SavePayment(e.db(), paymentForm(QStringLiteral("-20")), PostingEnv::clerk(), true, gate()));
        const QByteArray second = e.env->readFile(QStringLiteral("Payment.txt"));
        // The title with a space and six leading blanks belongs to the 32-column layout, so this
        // also proves that the flag chose it.
        QVERIFY(second.startsWith("      Account Payment\r\n"));
        // The printer file grows while Payment.txt is replaced, so the first slip is still
        // expected here in front of the second.
        QCOMPARE(e.env->readFile(QStringLiteral("default.prn")),
                 QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7) + slip + QByteArray("\x1b\x70\x00\x19\xfa\r\n", 7) + second);
        // 749.50 - (-20) = 769.50. The stored row keeps the minus sign, as the next check shows.
        QCOMPARE(e.balance(11), m("769.50"));
        QCOMPARE(e.sum(QStringLiteral("SELECT ACC_PAYMENT FROM TRANSACTIONS WHERE TRANSNO = ?"), {t0 + 1}), Money(-20));
    }

    // The printer not ready: its message, then the payment's; the payment stays.
    void printerNotReady()
    {
        PostingEnv e;
        e.debtor(11, QStringLiteral("ACC1"), QStringLiteral("Moyo"), "1000");
        // A file printer inside a folder that does not exist cannot be opened, which stands for a
        // printer that is not ready.
        platform::setDefaultPrinterName(QStringLiteral("file:") + e.env->file(QStringLiteral("no/such/folder/slip.prn")));
        // A printing failure is not a refusal: the save still reports success, and the row and the
        // lowered balance (1000 - 10 = 990) remain.
        QVERIFY(!DebtorPayments::SavePayment(e.db(), paymentForm(QStringLiteral("10")), PostingEnv::clerk(), false, gate()));
        QCOMPARE(e.messages().texts(), (QStringList{QStringLiteral("Receipt printer Not Ready"), QStringLiteral("Debtor Account Payment Saved")}));
        QCOMPARE(e.messages().titles().first(), QStringLiteral("Printing Error"));
        QCOMPARE(e.count(QStringLiteral("SELECT COUNT(*) FROM TRANSACTIONS")), 1);
        QCOMPARE(e.balance(11), Money(990));
    }

    // The slip's bytes, line by line, at 40 and at 32 columns.
    void slip40_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("amountLine");
        QTest::addColumn<QString>("totalLine");
        // The caption stands at the left and the amount ends at column 40. The K takes one of the
        // blanks, so the total line is no wider than the amount line.
        QTest::newRow("cheque") << "1234.5" << "Cheque :                        1,234.50" << "TOTAL :                        K1,234.50";
        QTest::newRow("negative: minus before the K") << "-75.5" << "Cheque :                          -75.50"
                                                      << "TOTAL :                          -K75.50";
        // The amount takes 23 characters with its minus and separators: 8 for the caption + 9
        // blanks + 23 = 40. With the K the total line is 7 + 9 + 24 = 40.
        QTest::newRow("widest amount fills its field") << "-900000000000000" << "Cheque :         -900,000,000,000,000.00"
                                                       << "TOTAL :         -K900,000,000,000,000.00";
    }
    void slip40()
    {
        QFETCH(QString, amount);
        QFETCH(QString, amountLine);
        QFETCH(QString, totalLine);
        // The whole slip in order, 29 lines. The title is written as one word in this layout and
        // as two in the 32-column one; the comparison is byte for byte, so even the blanks count.
        const QByteArray expected = slipOf({QStringLiteral("           AccountPayment"), QString(), QStringLiteral("Quillo Pharmacy"),
                                            QStringLiteral("1 High St"), QStringLiteral("Centre"), QStringLiteral("Harbour City"),
                                            QStringLiteral("Tel : 555 0100"), QString(), QStringLiteral("2026/06/15 Time: 10:30:00"),
                                            QStringLiteral("Doc No:   41"), QStringLiteral("Trans No: 900"),
                                            QStringLiteral("Till Operator : Till Operator"), QStringLiteral("Till Number : 2"), kDashes40,
                                            QString(), QStringLiteral("Account:ACC001"), QStringLiteral("Moyo A"),
                                            QStringLiteral("14 Palm Avenue"), QString(), amountLine, kDashes40, totalLine,
                                            QStringLiteral("Cheque No: CHQ 77"), QString(), kDashes40, QString(), QString(), QString(), kCut});
        // The temporary byte array lives until the end of the full expression, so the pointer is
        // still valid while sampleSlip parses it.
        QCOMPARE(WritePaymentSlip(sampleSlip(amount.toLatin1().constData())), expected);
    }
    void slip32_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("amountLine");
        QTest::addColumn<QString>("totalLine");
        QTest::newRow("cheque") << "1234.5" << "Cheque:                 1,234.50" << "TOTAL:                 K1,234.50";
        QTest::newRow("negative: minus before the K") << "-75.5" << "Cheque:                   -75.50" << "TOTAL:                   -K75.50";
        // The narrow layout drops the blank before the colon to gain room: 7 for the caption + 2
        // blanks + 23 = 32, and 6 + 2 + 24 = 32 for the total.
        QTest::newRow("widest amount fills its field") << "-900000000000000" << "Cheque:  -900,000,000,000,000.00"
                                                       << "TOTAL:  -K900,000,000,000,000.00";
    }
    void slip32()
    {
        QFETCH(QString, amount);
        QFETCH(QString, amountLine);
        QFETCH(QString, totalLine);
        const QByteArray expected = slipOf({QStringLiteral("      Account Payment"), QString(), QStringLiteral("Quillo Pharmacy"),
                                            QStringLiteral("1 High St"), QStringLiteral("Centre"), QStringLiteral("Harbour City"),
                                            QStringLiteral("Tel : 555 0100"), QString(), QStringLiteral("Account:ACC001"),
                                            QStringLiteral("Moyo A"), QStringLiteral("14 Palm Avenue"), QString(),
                                            QStringLiteral("2026/06/15 Time: 10:30:00"), QStringLiteral("Doc No:   41"),
                                            QStringLiteral("Trans No: 900"), QStringLiteral("Till Operator : Till Operator"),
                                            QStringLiteral("Till Number : 2"), kDashes32, QString(), amountLine, kDashes32, totalLine,
                                            QStringLiteral("Cheque No: CHQ 77"), QString(), kDashes32, QString(), QString(), QString(), kCut});
        QCOMPARE(WritePaymentSlip_32Cols(sampleSlip(amount.toLatin1().constData())), expected);
    }

    // An empty cheque number prints the caption alone; the name line takes
    // the first letter of the first name only.
    void slipEmptyCheque()
    {
        // The amount plays no part here; only the cheque number and the first name are emptied.
        PaymentSlip s = sampleSlip("10");
        s.chequeNo.clear();
        s.firstName.clear();
        const QList<QByteArray> lines = documents::slip::slipFileLines(WritePaymentSlip(s));
        QCOMPARE(lines.at(22), QByteArray("Cheque No: "));
        // Without a first name there is no initial, but the blank after the surname is still
        // printed.
        QCOMPARE(lines.at(16), QByteArray("Moyo "));
    }
};

}  // namespace tst_debtorpostings

// The main function stands outside the namespace, hence the qualified class name, and it needs no
// display. The moc output is included after it because the Q_OBJECT class is defined in this
// source and not in a header.
QM_TEST_GUILESS_MAIN(tst_debtorpostings::TstDebtorPostings)
#include "tst_debtorpostings.moc"
