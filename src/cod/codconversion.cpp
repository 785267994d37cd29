#include "cod/codconversion.h"
#include "core/tenderuse.h"

#include "core/aftersave.h"
#include "debtors/balances.h"
#include "debtors/debtorperiod.h"
#include "debtors/ledgerlink.h"
#include "transactions/documentrows.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/workstation.h"
#include "debtors/accountsearch.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "documents/slipwriters.h"
#include "ledger/postingengine.h"
#include "transactions/cashondelivery.h"
#include "cod/codpayment.h"
#include "sale/salesave.h"
#include "sale/saleposting.h"

#include <QSqlQuery>

namespace qm::pos {

namespace codconversion {

namespace sl = documents::slip;

const QString kConversionError = QStringLiteral("COD Conversion Error");

ConversionRefusal refusal(const QString& text, const QString& title = kConversionError, bool clear = false)
{
    return ConversionRefusal{text, title, MsgIcon::Warning, clear};
}
ConversionRefusal cannotConvert(const QString& why = QString())
{
    const QString text = QStringLiteral("This delivery cannot be converted");
    return refusal(why.isEmpty() ? text : text + QStringLiteral(": ") + why);
}
// A sale put on an account in a closed debtors period, in the till's words.
ConversionRefusal closedDebtorPeriod()
{
    return ConversionRefusal{debtors::closedPeriodText(), debtors::closedPeriodTitle(), MsgIcon::Stop, false};
}
ConversionRefusal invalidDelivery() { return refusal(QStringLiteral("Invalid COD Transaction"), QStringLiteral("COD Error")); }
ConversionRefusal noLines() { return refusal(QStringLiteral("Transaction not found"), kConversionError, true); }

// The delivery and its lines as they must stand to be converted; the
// refusal otherwise.
std::optional<ConversionRefusal> convertible(const std::optional<CodDelivery>& d, const QVector<ConversionLine>& lines)
{
    if (!d) return invalidDelivery();
    if (d->state() == CodState::WrittenOff) return cannotConvert(QStringLiteral("it has been marked unpaid."));
    // Goods that came back would be charged to the account, and the sale
    // they were taken back from posted again. Goods back settle the
    // delivery for what it owed of them (AMOUNTPAID grows by it, as by a
    // "COD RETURN" at COD IN): that is no payment, and the refusal says why.
    bool returned = d->returnCredit > Money();
    for (const ConversionLine& l : lines) returned = returned || (l.returned && l.codOut);
    if (returned) return cannotConvert(QStringLiteral("goods of its sale have been returned."));
    if (d->state() == CodState::Settled) return cannotConvert(QStringLiteral("it has been paid or put on an account already."));
    // The conversion puts the whole sale on the account; what was paid
    // would be charged again.
    if (!d->amountPaid.isZero())
        return cannotConvert(QStringLiteral("%1 of it has already been paid, and the conversion puts the whole sale on the account.\r"
                                            "Take the remaining %2 here as a COD IN payment.")
                                 .arg(fmt::money(d->amountPaid), fmt::money(d->outstanding())));
    if (lines.isEmpty()) return noLines();
    for (const ConversionLine& l : lines)
        if (!l.codOut) return cannotConvert(QStringLiteral("its sale is no longer a cash-on-delivery sale."));
    return std::nullopt;
}

// The ledger follows the re-typed lines: the sale's journal as a
// cash-on-delivery sale taken back, its journal as an account sale and the
// debit on the debtor's ledger account (what the debtor now owes, so that
// account keeps agreeing with the balance; `glAccount` is its own ledger
// account as debtors::debtorLedgerAccount answered it). All or nothing:
// without the account sale type's setup the debit would stand alone. The
// tender record stays as saved.
void postOnAccount(DbConnection& db, const Conversion& c, qint64 glAccount, const QDate& today)
{
    const ledger::JournalSetup setup = ledger::readTranTypeSetup(db, c.accountSaleType, today);
    if (!setup.posts()) return;
    const ledger::JournalRef ref{QStringLiteral("SLS-"), c.transNo, QStringLiteral("Sale")};
    QVector<ledger::GLRow> rows = ledger::reversedLedgerRows(db, c.transNo, ref.ref());
    if (!rows.isEmpty()) {
        const qint64 journal = ledger::NextJournalID(db);
        int line = 0;
        for (ledger::GLRow& r : rows) {
            r.journalId = journal;
            r.lineNo = ++line;
            r.transDate = today;
            r.periodId = setup.period;
            r.details = QStringLiteral("COD To Account");
        }
    }
    // What the sale posts for these lines, as the sale itself works it out
    // and a return takes it back (sale/saleposting.h).
    QVector<StoredSaleLine> stored;
    for (const StoredSaleRow& r : readStoredSaleLines(db, c.transNo)) stored << r.stored;
    const PostedLine sale = postedTotal(postedLines(stored));
    rows += ledger::tranTypeJournalRows(setup, ledger::NextJournalID(db), saleAmounts(sale), ref);
    if (!sale.paid().isZero())
        rows << ledger::debtorRow(ledger::NextJournalID(db), glAccount, c.transNo, today, setup.period, QStringLiteral("Acc-Sale"), ref.ref(),
                                  sale.paid(), Money());
    ledger::WriteGLTransactions(db, rows);
}

}  // namespace codconversion

using namespace codconversion;

std::optional<debtors::ChooserAccount> findConversionAccount(DbConnection& db, const QString& accountNo)
{
    return debtors::lookUpChooserAccount(db, accountNo.trimmed(), false);
}

bool isCodOutSale(DbConnection& db, qint64 transNo)
{
    const Dialect::Condition sale = ownDocument(transNo, QStringLiteral("T"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT Y.DESCRIPTION FROM TRANSACTIONS T INNER JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                         "WHERE ") + sale.sql,
                          sale.binds);
    while (q.next())
        if (isCodOutTender(q.value(0).toString())) return true;
    return false;
}

std::optional<ConversionRefusal> checkConversionTransNo(DbConnection& db, const QString& transNoText)
{
    const QString text = transNoText.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 no = text.toLongLong(&ok);
    if (ok && isCodOutSale(db, no)) return std::nullopt;
    return refusal(QStringLiteral("Invalid Transaction Type"));
}

int accountSaleType(DbConnection& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, TENDERTYPE FROM TRANTYPE ORDER BY TRANTYPE"));
    while (q.next())
        if (q.value(1).toString().toUpper().startsWith(QLatin1String("ACCOUNT SALE"))) return q.value(0).toInt();
    return 0;
}

QVector<ConversionLine> conversionLines(DbConnection& db, qint64 transNo)
{
    const Dialect::Condition sale = ownDocument(transNo, QStringLiteral("T"));
    QSqlQuery q = db.exec(QStringLiteral("SELECT T.PRODUCTCODE, T.QUANTITY, T.SELLINGPRICE, T.PRICEB4TAX, T.LINETOTAL, T.DISCOUNTAMOUNT, "
                                         "P.PRODUCTCODE, P.PRODUCTNAME, Y.DESCRIPTION, T.RETURNID FROM TRANSACTIONS T "
                                         "LEFT JOIN PRODUCTS P ON P.PRODUCTCODE = T.PRODUCTCODE "
                                         "LEFT JOIN TRANTYPE Y ON Y.TRANTYPE = T.TRANTYPE "
                                         "WHERE ") + sale.sql + QStringLiteral(" ORDER BY T.TRANSLINENO"),
                          sale.binds);
    QVector<ConversionLine> out;
    while (q.next()) {
        ConversionLine l;
        l.productCode = q.value(0).toString();
        l.quantity = Quantity::fromVariant(q.value(1));
        l.sellingPrice = Money::fromVariant(q.value(2));
        l.priceB4Tax = Money::fromVariant(q.value(3));
        l.lineTotal = Money::fromVariant(q.value(4));
        l.discount = Money::fromVariant(q.value(5));
        if (!q.value(6).isNull()) l.productName = q.value(7).toString();
        l.codOut = isCodOutTender(q.value(8).toString());
        l.returned = q.value(9).toLongLong() != 0;
        out << l;
    }
    return out;
}

ConversionTotals conversionTotals(const QVector<ConversionLine>& lines)
{
    ConversionTotals t;
    for (const ConversionLine& l : lines) {
        t.saleTotal += l.lineTotal;
        t.vat += (l.sellingPrice - l.priceB4Tax).mul(l.quantity);
        t.discount += l.discount;
    }
    return t;
}

Conversion convertCodToAccount(DbConnection& db, qint64 transNo, const debtors::ChooserAccount& account, int saleType, int userId,
                               const QDate& today)
{
    Transaction tx(db);
    // The lock keeps a payment or a second conversion at another till out
    // until this one has committed; they then find the delivery settled.
    const auto delivery = CashOnDelivery::findForUpdate(db, transNo);
    Conversion c;
    c.transNo = transNo;
    c.account = account;
    c.accountSaleType = saleType;
    c.lines = conversionLines(db, transNo);
    if (auto r = convertible(delivery, c.lines)) throw ConversionRefused{*r};
    c.totals = conversionTotals(c.lines);
    if (!CashOnDelivery::settleOnAccount(db, transNo))
        throw ConversionRefused{cannotConvert()};
    // A line of this month keeps its day, unless that day lies in a closed
    // debtors period; one of another month (or year), or of a closed
    // period, is dated today.
    const QDate openFrom = debtors::openPeriodFirstDay(db);
    putDocumentOnAccount(db, transNo, saleType, account.accountId, userId, today, openFrom);
    // The account's own ledger account (opened now for an account without
    // one), then its balance (made with this sale for an account without a
    // balance row yet). Holding it, today lies in the open debtors period
    // and the period is the one the lines were dated by (a year-end
    // committed meanwhile is seen).
    const qint64 glAccount = debtors::debtorLedgerAccount(db, account.accountId);
    debtors::changeBalance(db, account.accountId, c.totals.net(), debtors::MissingBalance::Create);
    if (today < openFrom || debtors::openPeriodFirstDay(db) != openFrom) throw ConversionRefused{closedDebtorPeriod()};
    postOnAccount(db, c, glAccount, today);
    tx.commit();
    return c;
}

std::variant<ConversionRefusal, Conversion> ProcessCodConversion(DbConnection& db, const ConversionForm& form,
                                                                 const std::function<bool()>& authorise)
{
    bool numeric = false;
    const qint64 transNo = form.transNo.trimmed().toLongLong(&numeric);
    if (!numeric) return refusal(QStringLiteral("Invalid Transaction Number"));
    if (form.accountNo.trimmed().isEmpty() || form.surname.isEmpty()) return refusal(QStringLiteral("Invalid Account Number"));
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Unread) return ConversionRefusal{};
    if (day == TradingDay::Closed) return refusal(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"));
    if (debtors::inClosedPeriod(db, Clock::today())) return closedDebtorPeriod();
    const int saleType = accountSaleType(db);
    if (saleType == 0) return refusal(QStringLiteral("Tender Type Not Found"));
    // The account as it stands now, not as it was looked up.
    const auto account = findConversionAccount(db, form.accountNo);
    if (!account) return refusal(QStringLiteral("Invalid Account Number"));
    if (account->onHold) {
        const SaveRefusal r = suspendedAccountRefusal();
        return ConversionRefusal{r.text, r.title, MsgIcon(r.icon), false};
    }
    const auto lines = conversionLines(db, transNo);
    if (auto r = convertible(CashOnDelivery::find(db, transNo), lines)) return *r;
    // Over the limit and not carried on: stopped without a further word.
    if (!confirmDebtorCredit(conversionTotals(lines).net(), account->available, false, authorise)) return ConversionRefusal{};
    Conversion c;
    try {
        c = convertCodToAccount(db, transNo, *account, saleType, session().user.id, Clock::today());
    } catch (const ConversionRefused& r) {
        return r.refusal;
    }
    // Converted: a slip that fails is a printing problem, and the window clears.
    runAfterSave(QStringLiteral("The conversion of sale %1").arg(c.transNo), [&] {
        // A product that is gone leaves its name line out; the slip goes on.
        for (const ConversionLine& l : c.lines)
            if (!l.productName)
                msgBox(QStringLiteral("Failed getting product description\r       Click OK to Continue"), kConversionError, MsgIcon::Warning);
        documents::SlipResult slip;
        slip.bytes = conversionSlipText(c, conversionSlipValues());
        if (documents::saveSlip(slip, documents::SlipFailureBox::Standard))
            documents::printSlipFile(documents::receiptFilePath(), QStringLiteral("DrawerOpen"), conversionSlipJob);
    });
    return c;
}

ConversionSlipValues conversionSlipValues()
{
    return {tillBranchLines(), session().user.fullName, Clock::now()};
}

QByteArray conversionSlipText(const Conversion& c, const ConversionSlipValues& v)
{
    sl::SlipText t;
    t.line(QStringLiteral("       COD-To-Account Conversion"));
    t.dashLine(40);
    for (const QString& l : codHeading(v, 40)) t.line(l);
    t.dashLine(40);
    t.line();
    const debtors::ChooserAccount& a = c.account;
    t.line(QStringLiteral("Account No: ") + a.accountNo);
    t.line(a.title + QLatin1Char(' ') + a.surname);
    t.line(a.street);
    t.line(a.area);
    t.line(a.city);
    t.line();
    t.line(QStringLiteral("Trans No :") + QString::number(c.transNo));
    t.line(QStringLiteral("Operator : ") + v.operatorName);
    t.line(sl::slipDateTime(v.printedAt));
    t.dashLine(40);
    for (const ConversionLine& l : c.lines) {
        const QString quantity = fmt::plain(l.quantity);
        const QString whole = l.quantity.toString(0);
        t.line(l.productCode + sl::blanks(5 - int(l.productCode.size())) + quantity + sl::blanks(4 - int(whole.size())) + QLatin1Char('@')
               + sl::right(sl::plain2(l.sellingPrice), 15) + sl::right(sl::plain2(l.lineTotal), 15));
        if (l.productName) t.line(*l.productName);
    }
    const ConversionTotals& s = c.totals;
    t.dashLine(40);
    t.line(QStringLiteral("TOTAL :") + sl::right(sl::money(s.saleTotal), 33));
    if (!s.discount.isZero()) {
        const Rate percent = s.saleTotal.isZero() ? Rate() : (s.discount * 100).convert<10>().div(s.saleTotal);
        t.line(QStringLiteral("Discount @ ") + fmt::plain(percent) + QStringLiteral(" %"));
        t.line(QStringLiteral("Discount:") + sl::right(sl::money(s.discount), 31));
        t.line(QStringLiteral("Net Total:") + sl::right(sl::money(s.net()), 30));
    }
    t.line(QStringLiteral("VAT   :") + sl::right(sl::money(s.vat), 33));
    t.dashLine(40);
    t.blankLines(3);
    t.line(documents::codes::PaperCut);
    return t.bytes();
}

QList<QByteArray> conversionSlipJob(const QByteArray& slipFile)
{
    const QByteArray crlf("\r\n");
    QList<QByteArray> pieces{crlf};
    for (const QByteArray& l : sl::slipFileLines(slipFile)) pieces << l + crlf;
    return pieces;
}

}  // namespace qm::pos
