/*
 * Takes a payment against a cash-on-delivery debt, or records a return on it, and prints the slip.
 * ProcessCodPayment drives a payment: checkCodPayment turns the form's texts into a CodPayment,
 * postCodPayment repeats the amount checks with the delivery locked and writes the rows, and the
 * printing follows once that is committed. A refusal comes back as a value from the first check
 * and as a CodRefused exception from inside the transaction; both end in the same message box. The
 * rest marks a delivery unpaid, lays out the slip for a receipt printer or a fiscal one, and feeds
 * the list of deliveries.
 */
#include "cod/codpayment.h"

#include "core/figures.h"
#include "core/aftersave.h"
#include "transactions/documentrows.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/tenderuse.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "documents/transactiontotals.h"
#include "fiscal/fiscallayer.h"
#include "ledger/postingengine.h"
#include "platform/rawprint.h"

#include <QFile>
#include <QSqlQuery>

namespace qm::pos {

namespace {

namespace sl = documents::slip;

// Box titles. The two for COD IN differ only in letter case and go with different refusals, so
// merging them changes what the operator sees.
const QString kCodError = QStringLiteral("COD Error");
const QString kCodInError = QStringLiteral("COD IN Error");
const QString kCodInErrorLower = QStringLiteral("COD In Error");

CodRefusal invalidDelivery() { return {QStringLiteral("Invalid COD Transaction"), kCodError, MsgIcon::Warning}; }

// The amounts against the delivery as read: cap Paying, then the two
// refusals of an amount that cannot be taken.
std::optional<CodRefusal> fitToDelivery(CodPayment& p, const CodDelivery& d)
{
    // Runs twice for a payment: on the delivery as first read, and again on the locked row,
    // because the state and the rest owed can change in between.
    if (d.state() != CodState::Open) return invalidDelivery();
    // The cap comes before the other two checks, so they judge the amount really taken. With 80.00
    // owed, 120.00 typed as paying and 80.00 tendered at rate 1, paying becomes 80.00 and the
    // tender covers it.
    if (p.paying > d.outstanding()) p.paying = d.outstanding();
    // Also catches a delivery with nothing left to pay, since the cap has then brought paying down
    // to zero.
    if (p.paying <= Money()) return CodRefusal{QStringLiteral("Amount must be more than zero"), kCodInErrorLower, MsgIcon::Warning};
    // Tendered is in the tender's currency and paying is not, so they compare only after
    // conversion. A return hands over no money and skips this.
    if (!p.codReturn && convertTendered(p.tendered, p.rate) < p.paying)
        return CodRefusal{QStringLiteral("Amount tendered is less than the amount paying"), kCodInError, MsgIcon::Warning};
    return std::nullopt;
}

// The tender against what it pays: money only, and change only in a tender
// that gives it (the change in the tender's currency, as its record keeps it).
std::optional<CodRefusal> tenderRefusal(DbConnection& db, const CodPayment& p)
{
    if (p.codReturn) return std::nullopt;
    // Must stay the same sum as changeInTender in postCodPaymentOnce, so that the change judged
    // here is the change recorded. Tendered 100.00 at rate 3 converts to 33.33; paying 20.00
    // leaves 13.33, which is 39.99 in the tender's currency.
    const Money change = codChange(p.tendered, p.rate, p.paying).change.mul(p.rate, Rounding::HalfEven).rounded(2, Rounding::HalfEven);
    if (const auto no = tenderPaymentRefusal(db, p.tenderType, TenderUse::Delivery, change))
        return CodRefusal{*no, kCodInError, MsgIcon::Warning};
    return std::nullopt;
}

std::optional<qint64> deliveryNumber(const QString& text)
{
    // The flag is needed because toLongLong gives 0 for unreadable text, which could not be told
    // from a typed 0.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

void sayNoDeliveryChosen() { msgBox(QStringLiteral("First Select the COD Transaction"), kCodInError, MsgIcon::Warning); }

// The whole name must match, letter case aside; blanks around it are not dropped.
bool isCodReturn(const QString& tender) { return tender.toUpper() == QLatin1String("COD RETURN"); }

int codPaymentType(DbConnection& db)
{
    // The few types of the till, read in their order; the first whose
    // tender begins with "COD IN" in any letter case.
    QSqlQuery q = db.exec(QStringLiteral("SELECT TRANTYPE, TENDERTYPE FROM TRANTYPE ORDER BY TRANTYPE"));
    while (q.next())
        if (q.value(1).toString().toUpper().startsWith(QLatin1String("COD IN"))) return q.value(0).toInt();
    // No such type. checkCodPayment refuses a payment with type 0, though not a return, which
    // writes no sale line.
    return 0;
}

std::optional<CodTender> findCodTender(DbConnection& db, const QString& name)
{
    if (name.isEmpty()) return std::nullopt;
    const auto t = tenderTypeNamed(db, name);
    if (!t) return std::nullopt;
    return CodTender{t->tranType, t->exchange.value_or(Rate())};
}

CodTenderChoice chooseCodTender(DbConnection& db, const QString& name)
{
    CodTenderChoice c;
    c.name = name;
    if (const auto t = findCodTender(db, name)) {
        // A tender whose facts cannot be found is not refused at this point. A refused one goes
        // back with its name and reason but without type or rate, so it cannot be used by mistake.
        const std::optional<TenderFacts> facts = tenderFacts(db, t->tranType);
        c.refusal = facts ? tenderUseRefusal(*facts, TenderUse::Delivery) : std::nullopt;
        if (c.refusal) return c;
        c.tranType = t->tranType;
        c.rate = t->rate;
    } else {
        // "COD Return" need not exist as a tender type, so failing to find it is no error.
        c.notFound = !isCodReturn(name);
    }
    return c;
}

// The rate is how many units of the tender's currency make one of the till's: 100.00 tendered at
// rate 4 is worth 25.00. Half-even rounding to cents is part of the rule, as the change is worked
// out from this figure.
Money convertTendered(Money tendered, Rate rate) { return tendered.div(rate, Rounding::HalfEven).rounded(2, Rounding::HalfEven); }

Money payingRule(const QString& payingText, Money outstanding)
{
    const auto paying = fmt::parseMoney(payingText);
    // Unreadable text counts as paying everything owed. With 80.00 owed, "abc" gives 80.00, "120"
    // gives 80.00 and "50" stays 50.00. Zero or a negative amount passes through here and is
    // refused later by fitToDelivery.
    if (!paying) return outstanding;
    return *paying > outstanding ? outstanding : *paying;
}

std::optional<QString> payingCutNotice(const QString& payingText, Money outstanding)
{
    const auto paying = fmt::parseMoney(payingText);
    // Unreadable text gives no notice, because payingRule replaces it with the full amount owed
    // and nothing typed has been cut.
    if (!paying || *paying <= outstanding) return std::nullopt;
    return QStringLiteral("The amount paying (%1) is more than the amount owed.\rOnly %2 is taken.")
        .arg(fmt::money(*paying), fmt::money(outstanding));
}

std::optional<QString> payingRefusal(const QString& payingText, Money outstanding)
{
    const auto paying = fmt::parseMoney(payingText);
    // The strict counterpart of payingRule: unreadable text and an amount above the debt are both
    // refused here instead of being replaced.
    if (!paying) return QStringLiteral("Invalid Amount Paid");
    if (*paying <= outstanding) return std::nullopt;
    return QStringLiteral("The amount paying (%1) is more than the amount owed (%2)").arg(fmt::money(*paying), fmt::money(outstanding));
}

CodChange codChange(Money tendered, Rate rate, Money paying)
{
    CodChange c;
    const Money converted = convertTendered(tendered, rate);
    // A tender that falls short yields the empty result, not a negative change.
    if (converted < paying) return c;
    c.change = converted - paying;
    c.foreign = rate != Rate(1);
    // The same change in the tender's currency: 100.00 at rate 4 against 20.00 paying leaves 5.00,
    // or 20.00 in that currency. Unlike the recorded figure it is not rounded to cents here.
    if (c.foreign) c.otherChange = c.change.mul(rate, Rounding::HalfEven);
    return c;
}

std::variant<CodRefusal, CodPayment> checkCodPayment(DbConnection& db, const CodPaymentForm& f)
{
    CodPayment p;
    p.tender = f.tender;
    p.codReturn = isCodReturn(f.tender);
    // A return needs neither a tender type nor a COD IN type, so both of these checks pass it by.
    // The checks on the tendered amount below do apply to it.
    if (!p.codReturn && f.tenderType == 0) return CodRefusal{QStringLiteral("Select tender type"), kCodInError, MsgIcon::Warning};
    if (!p.codReturn && f.codType == 0)
        return CodRefusal{QStringLiteral("Transaction type is Invalid\rExit and rerun the program"), kCodInErrorLower, MsgIcon::Stop};
    // A scan in an amount box is no amount.
    if (const auto beyond = firstBeyondLimit({typedFigure(QStringLiteral("Paying"), Figure::Amount, f.paying),
                                              typedFigure(QStringLiteral("Tendered"), Figure::Amount, f.tendered)}))
        return CodRefusal{*beyond, kCodInError, MsgIcon::Warning};
    const auto tendered = Money::parse(f.tendered);
    if (!tendered) return CodRefusal{QStringLiteral("Invalid Amount Paid"), kCodInError, MsgIcon::Warning};
    if (*tendered <= Money()) return CodRefusal{QStringLiteral("Amount must be more than zero"), kCodInErrorLower, MsgIcon::Warning};
    if (f.transNo.trimmed().isEmpty()) return CodRefusal{QStringLiteral("Select transaction"), kCodError, MsgIcon::Warning};
    const TradingDay day = IsTradingDayOpen();
    // A refusal without text tells ProcessCodPayment to stop without showing a box.
    if (day == TradingDay::Unread) return CodRefusal{};
    if (day == TradingDay::Closed)
        return CodRefusal{QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), kCodInErrorLower,
                          MsgIcon::Warning};
    const auto number = deliveryNumber(f.transNo);
    const auto delivery = number ? CashOnDelivery::find(db, *number) : std::nullopt;
    if (!delivery) return invalidDelivery();
    const auto paying = fmt::parseMoney(f.paying);
    // An unreadable paying amount is thrown, not refused. ProcessCodPayment catches only
    // CodRefused, so this error reaches its caller.
    if (!paying) throw AppError::typeMismatch();
    p.deliveryNo = *number;
    // A return carries type 0 and rate 1 whatever the form holds, so no exchange is applied to it.
    p.tenderType = p.codReturn ? 0 : f.tenderType;
    p.rate = p.codReturn ? Rate(1) : f.rate;
    p.codType = f.codType;
    p.paying = *paying;
    p.tendered = *tendered;
    // This has to come before tenderRefusal, which works out the change from the paying amount as
    // capped here.
    if (auto refusal = fitToDelivery(p, *delivery)) return *refusal;
    if (auto refusal = tenderRefusal(db, p)) return *refusal;
    return p;
}

namespace {

// One attempt at the payment, in its own transaction.
CodPosted postCodPaymentOnce(DbConnection& db, const CodPayment& payment, const CodActor& returnBy)
{
    const Session& here = session();
    Transaction tx(db);
    CodPosted out;
    out.payment = payment;
    // The checks below may lower paying in this copy. The result then holds what was really taken,
    // while the caller's payment stays as it was for another attempt.
    CodPayment& p = out.payment;
    // The delivery locked as it stands now: another till's payment is either
    // done (and counted) or waits for ours.
    const auto delivery = CashOnDelivery::findForUpdate(db, p.deliveryNo);
    if (!delivery) throw CodRefused{invalidDelivery()};
    // If another till has paid 50.00 of an 80.00 debt since the first check, a payment of 80.00 is
    // cut to 30.00 here and the difference goes into the change.
    if (auto refusal = fitToDelivery(p, *delivery)) throw CodRefused{*refusal};
    if (auto refusal = tenderRefusal(db, p)) throw CodRefused{*refusal};
    // One reading of the clock serves the row's date and time, so the two cannot fall on either
    // side of midnight.
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    if (p.codReturn) {
        // The date stored is the one read in this transaction, not the one that came in returnBy.
        // A return ends here: it takes no transaction number and writes no sale line, tender
        // record or journal.
        if (!CashOnDelivery::addReturn(db, p.deliveryNo, p.paying, {returnBy.userId, returnBy.authoriserId, today}))
            throw CodRefused{invalidDelivery()};
        tx.commit();
        return out;
    }
    if (!CashOnDelivery::addPayment(db, p.deliveryNo, p.paying)) throw CodRefused{invalidDelivery()};
    out.change = codChange(p.tendered, p.rate, p.paying).change;
    out.changeInTender = out.change.mul(p.rate, Rounding::HalfEven).rounded(2, Rounding::HalfEven);

    // Numbers are taken after the checks and the update of the delivery, so a refused payment uses
    // none. The order of the list matters: the first is the transaction number, the second the
    // document number.
    const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTSALESINVNO")});
    out.transNo = numbers.at(0);
    out.docNo = numbers.at(1);
    DocumentRow line;
    line.branchNo = here.branch.branchNo;
    line.productCode = 3;
    line.packSize = Quantity(1);
    line.accountId = 0;
    line.tranType = p.codType;
    line.tenderType = p.tenderType;
    // Quantity, prices and line total are all zero; the money stands in accPayment alone.
    line.quantity = Quantity(0);
    line.priceB4Tax = Money();
    line.costPrice = Money();
    line.sellingPrice = Money();
    line.lineTotal = Money();
    line.discountAmount = Money();
    line.accPayment = p.paying;
    line.tillNo = here.tillNo;
    line.transNo = out.transNo;
    line.transLineNo = 1;
    line.docNo = out.docNo;
    line.taxCode = 1;
    line.userId = here.user.id;
    line.timeTrans = today;
    line.tTime = now.time();
    writeDocumentRow(db, line);
    documents::TenderTotal total;
    total.transNo = out.transNo;
    total.tenderType = p.tenderType;
    // The record mixes currencies: the total is in the till's, while the tendered amount and the
    // change are in the tender's. The exchange rate stored beside them links the two.
    total.transTotal = p.paying;
    total.amountTendered = p.tendered;
    total.changeAmount = out.changeInTender;
    total.tenderExchange = p.rate;
    // The record names the payment's own branch and type, as its line holds them.
    total.head = documents::DocumentHead{line.branchNo.value(), p.codType, 0};
    documents::WriteTransactionTotal(db, total);
    ledger::CostAmounts amounts;
    // The ledger gets the amount paid, not the amount handed over: with 100.00 given for 80.00,
    // 80.00 is posted, because the 20.00 goes back as change.
    amounts.tendered = p.paying;
    ledger::postTranTypeJournal(db, p.tenderType, amounts, today, ledger::JournalRef{QStringLiteral("COD-IN-"), out.transNo,
                                                                                     QStringLiteral("COD In")});
    tx.commit();
    return out;
}

}  // namespace

CodPosted postCodPayment(DbConnection& db, const CodPayment& payment, const CodActor& returnBy)
{
    return writeDocument(db, [&] { return postCodPaymentOnce(db, payment, returnBy); });
}

MarkUnpaid markCodUnpaid(DbConnection& db, const QString& transNoText, bool authorised, const CodActor& by)
{
    const auto number = deliveryNumber(transNoText);
    // The number is tested before the authorisation, so an empty box gives NoNumber even when
    // authorisation was refused.
    if (!number) return MarkUnpaid::NoNumber;
    if (!authorised) return MarkUnpaid::NotAuthorised;
    if (!CashOnDelivery::find(db, *number)) return MarkUnpaid::NotFound;
    // The delivery was found just above, so a failure to mark it is reported as not open.
    return CashOnDelivery::markUnpaid(db, *number, by) ? MarkUnpaid::Marked : MarkUnpaid::NotOpen;
}

CodAuthorisation askCodAuthorisation(DbConnection& db)
{
    const bool asked = branchSettings(db).seekAuthorisation;
    const std::optional<Authorisation> a = checkAuthorisation();
    // The authoriser's id is kept only when the branch setting asks for authorisation; otherwise
    // it is 0, even though permission was granted.
    return {a.has_value(), asked && a ? a->by : 0};
}

std::optional<CodPosted> ProcessCodPayment(DbConnection& db, const CodPaymentForm& form, Money outstandingShown)
{
    const auto show = [](const CodRefusal& r) {
        if (!r.text.isEmpty()) msgBox(r.text, r.title, r.icon);
    };
    auto checked = checkCodPayment(db, form);
    if (auto* r = std::get_if<CodRefusal>(&checked)) {
        show(*r);
        return std::nullopt;
    }
    const CodPayment& payment = std::get<CodPayment>(checked);
    CodActor returnBy;
    if (payment.codReturn) {
        // The operator is asked before the transaction starts, so no delivery stays locked while a
        // dialog waits for an answer.
        const CodAuthorisation a = askCodAuthorisation(db);
        if (!a.granted) return std::nullopt;
        returnBy = {session().user.id, a.authoriserId, Clock::today()};
    }
    CodPosted posted;
    try {
        posted = postCodPayment(db, payment, returnBy);
    } catch (const CodRefused& r) {
        show(r.refusal);
        return std::nullopt;
    }
    // A return prints nothing, and its result has no transaction number to put on a slip.
    if (posted.payment.codReturn) return posted;
    // Posted: a slip that fails is a printing problem, and the window clears.
    runAfterSave(QStringLiteral("COD payment %1").arg(posted.transNo),
                 [&] { printCodDocuments(db, codSlipValues(posted, outstandingShown)); });
    return posted;
}

bool MarkCodUnpaid(DbConnection& db, const QString& transNoText)
{
    const CodAuthorisation a = askCodAuthorisation(db);
    const MarkUnpaid r = markCodUnpaid(db, transNoText, a.granted, {session().user.id, a.authoriserId, Clock::today()});
    // NotFound is the one result that shows a box and returns false. No number, no authorisation
    // and a delivery that is not open all return true without a word.
    if (r != MarkUnpaid::NotFound) return true;
    msgBox(QStringLiteral("Invalid COD Transaction"), kCodError, MsgIcon::Warning);
    return false;
}

CodBranchLines tillBranchLines()
{
    const BranchIdentity& branch = session().branch;
    return {branch.name, branch.street, branch.area, branch.city, branch.phone};
}

CodSlipValues codSlipValues(const CodPosted& posted, Money outstanding)
{
    const Session& here = session();
    CodSlipValues v{};
    // Fills just the branch part of the slip values; the other fields follow one by one.
    static_cast<CodBranchLines&>(v) = tillBranchLines();
    const QDateTime now = Clock::now();
    v.date = now.date();
    v.time = now.time();
    v.transNo = posted.transNo;
    v.operatorName = here.user.fullName;
    v.tillNo = here.tillNo;
    v.tender = posted.payment.tender;
    v.tendered = posted.payment.tendered;
    v.paying = posted.payment.paying;
    v.outstanding = outstanding;
    // This is the change in the till's currency; the tender record holds it in the tender's.
    v.change = posted.change;
    return v;
}

namespace {

// The slip's heading block for a width: branch lines centred, the
// telephone after "Tel : " centred as a pair. Texts too wide are cut.
QStringList codOperatorLines(const CodSlipValues& v)
{
    return {sl::slipDateMonthName(v.date) + QStringLiteral(" Time: ") + sl::slipTime(v.time), QStringLiteral("Trans No: ") + QString::number(v.transNo),
            QStringLiteral("Till Operator : ") + v.operatorName, QStringLiteral("Till Number : ") + QString::number(v.tillNo)};
}

}  // namespace

QStringList codHeading(const CodBranchLines& v, int width)
{
    QStringList out;
    for (const QString& t : {v.branchName, v.branchStreet, v.branchArea, v.branchCity}) out << sl::centred(t, width);
    // "Tel : " takes 6 columns. At width 40 a 10-character number gets (34 - 10) / 2 = 12 blanks
    // before it, which leaves 12 free after it.
    const QString phone = sl::cut(v.branchPhone, width - 6);
    out << sl::blanks((width - 6 - phone.size()) / 2) + QStringLiteral("Tel : ") + phone;
    return out;
}

QByteArray codSlipText(const CodSlipValues& v)
{
    documents::slip::SlipText t;
    t.line(QStringLiteral("                COD IN"));
    t.dashLine(40);
    for (const QString& l : codHeading(v, 40)) t.line(l);
    t.dashLine(40);
    for (const QString& l : codOperatorLines(v)) t.line(l);
    t.dashLine(40);
    t.line();
    // Label and amount together must fill the 40 columns: 20 + 20 here, 7 + 33 for the total and 8
    // + 32 for the change. A changed label needs its amount's width changed with it.
    t.line(sl::left(v.tender, 20) + sl::right(sl::money(v.tendered), 20));
    t.dashLine(40);
    t.line(QStringLiteral("TOTAL :") + sl::right(sl::money(v.outstanding <= v.tendered ? v.outstanding : v.tendered), 33));
    t.line(QStringLiteral("CHANGE :") + sl::right(sl::money(v.change), 32));
    t.dashLine(40);
    t.blankLines(3);
    return t.bytes();
}

QList<QByteArray> codSlipJob(const QByteArray& slipFile)
{
    const QByteArray crlf("\r\n");
    // The drawer kick goes first and the cut last, so the paper is cut after the whole slip has
    // been sent.
    QList<QByteArray> pieces{documents::codes::drawerKick() + crlf};
    for (const QByteArray& l : sl::slipFileLines(slipFile)) pieces << l + crlf;
    pieces << documents::codes::paperCut() + crlf;
    return pieces;
}

void WriteCodSlip(const CodSlipValues& v)
{
    documents::SlipResult r;
    r.bytes = codSlipText(v);
    documents::saveSlip(r, documents::SlipFailureBox::Standard);
}

void PrintCodSlip() { documents::printSlipFile(documents::receiptFilePath(), QStringLiteral("COD Copy"), codSlipJob); }

void PrintFiscalCodSlip(const CodSlipValues& v)
{
    using namespace fiscal;
    const Globals& gl = g();
    try {
        ConnectFiscalPrinter(gl.FiscalPort, gl.BaudRate);
        OpenNonFiscalReceipt();
        PrintNonFiscalText(QStringLiteral("              COD IN"));
        PrintFiscalSeparator(QStringLiteral("1"));
        // The fiscal slip is 36 columns wide, so its amounts are narrower too: 16 + 20, 7 + 29 and
        // 8 + 28.
        for (const QString& l : codHeading(v, 36)) PrintNonFiscalText(l);
        PrintFiscalSeparator(QStringLiteral("1"));
        for (const QString& l : codOperatorLines(v)) PrintNonFiscalText(l);
        PrintFiscalSeparator(QStringLiteral("1"));
        FeedFiscalPaper(QStringLiteral("1"));
        PrintNonFiscalText(sl::left(v.tender, 16) + sl::right(sl::money(v.paying), 20));
        PrintFiscalSeparator(QStringLiteral("1"));
        PrintNonFiscalText(QStringLiteral("TOTAL :") + sl::right(sl::money(v.paying), 29));
        PrintNonFiscalText(sl::left(v.tender.toUpper(), 16) + sl::right(sl::money(v.tendered), 20));
        PrintNonFiscalText(QStringLiteral("CHANGE :") + sl::right(sl::money(v.change), 28));
        PrintFiscalSeparator(QStringLiteral("1"));
        FeedFiscalPaper(QStringLiteral("3"));
        CloseNonFiscalReceipt();
    } catch (const AppError& e) {
        // The error is handled here because the payment is already committed: the started receipt
        // is given up, the operator sees the error, and the payment stands.
        AbandonFiscalReceipt();
        showStandardError(e);
    }
}

void printCodDocuments(DbConnection& db, const CodSlipValues& v)
{
    const BranchSettings& settings = branchSettings(db);
    // With this setting off nothing is printed, and the drawer is not opened from here either.
    if (!settings.printTaxInvoice) return;
    if (settings.isFiscalPrinter) {
        PrintFiscalCodSlip(v);
        return;
    }
    documents::OpenCashDrawer();
    // The order matters: PrintCodSlip takes no values and prints from the receipt file, so the
    // slip has to be saved first.
    WriteCodSlip(v);
    PrintCodSlip();
}

void CodListModel::setRows(QVector<CodListRow> rows)
{
    // The rows are swapped between the two reset calls so that attached views drop their old
    // indexes instead of using them on the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CodListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// The 8 columns are repeated in the switch in data() and in the headings, and column 5 is also
// named in the alignment rule; change them together.
int CodListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 8; }

QVariant CodListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const CodListRow& r = m_rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == 5 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case 1: return QString::number(r.transNo);
    case 2: return r.surname;
    case 3: return r.firstName;
    case 4: return r.cellPhoneNo;
    case 5: return sl::longMoney(r.outstanding);
    case 6: return fmt::date(r.timeTrans);
    case 7: return QString::number(r.requestId);
    // Column 0 has no text, and no heading either.
    default: return QString();
    }
}

QVariant CodListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    static const char* const headings[] = {"", "Trans No", "Surname", "Firstname", "Contact", "Total", "Date", "Request ID"};
    return section >= 0 && section < 8 ? QString::fromLatin1(headings[section]) : QString();
}

}  // namespace qm::pos
