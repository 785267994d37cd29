#include "sale/salesave.h"
#include "core/tenderuse.h"

#include "catalogue/lookups.h"
#include "catalogue/stockledger.h"
#include "core/aftersave.h"
#include "core/apperror.h"
#include "core/ownerfiles.h"
#include "core/branchsettings.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/pickedrecord.h"
#include "core/documentwrite.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/textcheck.h"
#include "core/workstation.h"
#include "debtors/balances.h"
#include "debtors/debtorperiod.h"
#include "debtors/ledgerlink.h"
#include "documents/carddetails.h"
#include "documents/documentloader.h"
#include "documents/graphicdocs.h"
#include "documents/receiptprint.h"
#include "documents/transactiontotals.h"
#include "fiscal/fiscaldevice.h"
#include "ledger/postingengine.h"
#include "pharmacy/scriptwrites.h"
#include "transactions/cashondelivery.h"
#include "customers/customers.h"
#include "customers/layby.h"
#include "customers/loyaltypoints.h"
#include "quotations/quotationwrites.h"
#include "transactions/deliveryprompt.h"
#include "transactions/documentrows.h"
#include "sale/salefiscal.h"
#include "sale/saleposting.h"
#include "sale/salesscreen.h"
#include "sale/tenderchange.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QMap>
#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

namespace qm::pos {

namespace {

const QString kSalesError = QStringLiteral("Sales Error");

SaveRefused refused(const QString& text, const QString& title, MsgIcon icon, SaleField focus = SaleField::None,
                    bool hideProgress = false)
{
    return SaveRefused{SaveRefusal{text, title, int(icon), focus, hideProgress}};
}

// A document on a debtor's account dated in a closed debtors period.
SaveRefused closedDebtorPeriod()
{
    return refused(debtors::closedPeriodText(), debtors::closedPeriodTitle(), MsgIcon::Stop, SaleField::None, true);
}

QString tenderName(const SaleState& s)
{
    return s.tenderIndex >= 0 && s.tenderIndex < s.tenders.size() ? s.tenders.at(s.tenderIndex) : QString();
}

bool isCodOut(const SaleState& s) { return isCodOutTender(tenderName(s)); }

// The rate of the chosen tender: the box as typed, else the rate the tender
// choice kept.
Rate tenderRate(const SaleState& s)
{
    if (auto r = Rate::parse(s.tenderExchange)) return *r;
    return s.tenderExchangeRate;
}

Money money(const QString& text) { return Money::parse(text).value_or(Money()); }

// The stock line a basket line sells from.
struct StockKey {
    int productCode = 0;
    Quantity packSize;
    int warehouse = 1;
    bool anyPack = false;  // a script line: the product's first stock line
    bool operator<(const StockKey& o) const
    {
        return std::tie(productCode, packSize, warehouse, anyPack) < std::tie(o.productCode, o.packSize, o.warehouse, o.anyPack);
    }
};

QString stockWhere(const StockKey& k)
{
    return k.anyPack ? QStringLiteral("PRODUCTCODE = ?") : QStringLiteral("PRODUCTCODE = ? AND PACKSIZE = ? AND WAREHOUSEID = ?");
}
QVariantList stockBinds(const StockKey& k)
{
    if (k.anyPack) return {k.productCode};
    return {k.productCode, k.packSize.toVariant(), k.warehouse};
}

struct TaxInfo {
    Money rate;
    QString status = QStringLiteral("NV");
    QString fiscalCode;
};

struct Account {
    int accountId = 0;
    int laybyId = 0;
    documents::AccountHolder holder;
};

// The account found by the number on the screen is the one chosen, under
// the id it was chosen with: Process File moves an account opened here to
// another id when the central branch's account of that id arrives, and
// what the screen holds of it (its class, its credit) is then another
// account's. The sale is refused, and the account chosen again.
void checkSameAccount(const SaleState& s, int foundId)
{
    if (s.party.accountId == 0 || s.party.accountId == foundId) return;
    throw refused(movedByProcessFile(QStringLiteral("Account %1").arg(s.party.accountNo.trimmed())),
                  kSalesError, MsgIcon::Warning, SaleField::AccountNo, true);
}

// The same before the checks that read the account by its id.
void checkSameAccount(DbConnection& db, const SaleState& s)
{
    if (const auto moved = movedAccount(db, s.party.accountNo, s.party.accountId))
        throw refused(*moved, kSalesError, MsgIcon::Warning, SaleField::AccountNo, true);
}

// Step of the account validation that reads: the debtor by its number, or
// the lay-by account by its id; exactly one row or the sale is refused.
Account findAccount(DbConnection& db, const SaleState& s, bool withLines)
{
    Account a;
    const QString accountNo = s.party.accountNo.trimmed();
    const QString layby = s.party.laybyAccountId.trimmed();
    if (!accountNo.isEmpty()) {
        QSqlQuery q = db.exec(QStringLiteral("SELECT ACCOUNTID, TITLE, SURNAME, FIRSTNAME, STREET, AREA, CITY, ONHOLD FROM DEBTORS WHERE ")
                                  + db.dialect().textEquals(QStringLiteral("ACCOUNTNO")),
                              {accountNo});
        QList<QSqlRecord> rows;
        while (q.next() && rows.size() < 2) rows << q.record();
        if (rows.size() != 1)
            throw refused(QStringLiteral("This is not a valid Debtor account"), kSalesError, MsgIcon::Warning,
                          SaleField::AccountNo, true);
        const QSqlRecord& r = rows.first();
        checkSameAccount(s, r.value(0).toInt());
        if (r.value(7).toInt() != 0 && withLines) throw SaveRefused{suspendedAccountRefusal()};
        a.accountId = r.value(0).toInt();
        a.holder = {r.value(1).toString(), r.value(3).toString(), r.value(2).toString(),
                    r.value(4).toString(), r.value(5).toString(), r.value(6).toString()};
        return a;
    }
    if (!layby.isEmpty()) {
        bool ok = false;
        const int id = layby.toInt(&ok);
        std::optional<QSqlRecord> r;
        if (ok)
            r = db.firstRow(QStringLiteral("SELECT SURNAME, FIRSTNAME, STREET, AREA, CITY FROM LAYBYACCOUNTS WHERE LAYBYACCOUNTID = ?"), {id});
        if (!r) throw refused(QStringLiteral("This is not a valid Lay-by account"), kSalesError, MsgIcon::Warning);
        a.laybyId = id;
        a.holder = {QString(), r->value(1).toString(), r->value(0).toString(),
                    r->value(2).toString(), r->value(3).toString(), r->value(4).toString()};
    }
    return a;
}

// One tender record of a document and its cash-book journal.
struct TenderPart {
    int tender = 0;
    Rate rate;
    Money amount;     // tender currency
    Money change;     // tender currency
    Money baseTotal;  // the part of the document it pays, base currency
    QString ref;
};

Money shown(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

// A split row: its base value less the change it gives back (both as
// shown), and the change in its own currency; no change on an account,
// lay-by or cash-on-delivery document.
TenderPart splitPart(const SplitTender& st, bool noChange)
{
    TenderPart t;
    t.tender = st.tenderId;
    t.rate = st.rate;
    t.amount = st.amount;
    const Money baseChange = noChange ? Money() : shown(st.change.div(st.rate, Rounding::HalfAwayFromZero));
    t.baseTotal = shown(st.amount.div(st.rate, Rounding::HalfAwayFromZero)) - baseChange;
    t.change = noChange ? Money() : shown(st.change);
    t.ref = st.ref;
    return t;
}

// The journals a sale posts, their setups read before it locks any row:
// each tender's cash book (in the order of the tenders) and the sale's type.
// Their numbers are taken with the sale's own in one update of the counters'
// row, and their rows written in one insert, so that the rows every till
// needs (the stock lines, the counters) are held for fewer round trips.
struct SaleJournals {
    QVector<ledger::JournalSetup> tenders;
    ledger::JournalSetup sale;
    qint64 next = 0;  // the next journal number to give
    QVector<ledger::GLRow> rows;

    static SaleJournals read(DbConnection& db, const QList<TenderPart>& tenders, int saleType, const QDate& postingDate)
    {
        SaleJournals j;
        QHash<int, ledger::JournalSetup> byTender;
        for (const TenderPart& t : tenders) {
            if (!byTender.contains(t.tender)) byTender.insert(t.tender, ledger::readTenderSetup(db, t.tender, postingDate));
            j.tenders << byTender.value(t.tender);
        }
        j.sale = ledger::readTranTypeSetup(db, saleType, postingDate);
        return j;
    }
    // The journal numbers the sale takes.
    int count() const
    {
        int n = sale.posts() ? 1 : 0;
        for (const ledger::JournalSetup& t : tenders) n += t.posts() ? 1 : 0;
        return n;
    }
};

// Writes the tender records of a document and debits each tender's cash
// book with the money kept, in its currency: at once, or, given the
// document's journals read ahead, as rows added to them.
QVector<WrittenTender> writeTenders(DbConnection& db, const SaleState& s, const QList<TenderPart>& tenders, qint64 transNo,
                                    const std::optional<documents::DocumentHead>& head, const ledger::JournalRef& ref, const QDate& today,
                                    SaleJournals* journals = nullptr)
{
    const documents::EftTexts eft{s.eftTenderId, s.eftRequest, s.eftResponse};
    QVector<WrittenTender> written;
    int line = 0;
    for (const TenderPart& t : tenders) {
        documents::TenderTotal row;
        if (tenders.size() > 1) row.tenderLine = ++line;  // the order taken
        row.salesPersonId = s.party.salesRepId;
        row.transNo = transNo;
        row.transTotal = t.baseTotal;
        row.discountFactor = s.totals.discountPercent;
        row.authorisedBy = s.authorizedBy;
        row.amountTendered = t.amount;
        row.tenderExchange = t.rate;
        row.tenderType = t.tender;
        row.changeAmount = t.change;
        if (!s.eftResponse.isEmpty() && s.eftTenderId.trimmed().toInt() == t.tender) row.card = documents::cardDetailsOf(db, eft);
        row.tenderRef = t.ref;
        row.head = head;
        documents::WriteTransactionTotal(db, row);
        if (!journals) {
            ledger::postTenderJournal(db, t.tender, t.amount - t.change, t.rate, today, ref, ledger::Side::Debit);
        } else if (const ledger::JournalSetup& setup = journals->tenders.at(int(written.size())); setup.posts()) {
            journals->rows << ledger::tenderJournalRow(setup, journals->next++, t.amount - t.change, t.rate, ref, ledger::Side::Debit);
        }
        WrittenTender w;
        w.tender = t.tender;
        w.rate = t.rate;
        w.amount = t.amount;
        w.change = t.change;
        w.baseTotal = t.baseTotal;
        w.ref = t.ref;
        if (const documents::CardDetails card = documents::storedCard(row.card); !card.reference.isEmpty()) w.card = card;
        written << w;
    }
    return written;
}

// The points a sale earns: what is paid in money (the total less the points
// claimed) at the loyalty percent, rounded to two decimals, half to even.
Money loyaltyPointsEarned(const SaleState& s, Money percent)
{
    const auto claimed = Money::parse(s.loyaltyPointsClaimed);
    const Money base = claimed ? s.totals.sum - *claimed : s.totals.sum;
    return (base.mul(percent) / 100).rounded(2, Rounding::HalfEven);
}

// What a sale spends of its customer's points: the claim, which the loyalty
// tenders pay exactly.
struct LoyaltyClaim {
    Money points;       // 0: the sale spends no points
    int clientId = 0;   // the client id the customer's points are kept under
};

// The claim of the sale, checked before anything is written: a loyalty
// tender pays exactly the points claimed, from the customer on the sale the
// claim was made for, gives no change, and pays for a cash sale only (a sale
// on an account or a lay-by is charged to it whole).
LoyaltyClaim loyaltyClaimOf(const SaleState& s, bool onAccount, Money inPoints, bool loyaltyTendered, const QString& changingLoyalty)
{
    LoyaltyClaim c;
    c.points = Money::parse(s.loyaltyPointsClaimed).value_or(Money());
    if (!loyaltyTendered && !(c.points > Money())) return LoyaltyClaim{};
    if (onAccount)
        throw refused(QStringLiteral("Loyalty points cannot pay for a sale on an account or a lay-by: the account is charged the whole sale. "
                                     "Claim 0 points, or sell it for cash."),
                      kSalesError, MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    // What the loyalty tenders pay is paid in the points claimed, no more
    // (goods paid by points nobody gave up) and no less (points given up for
    // nothing, as a claim left open on a sale paid wholly in money would
    // give them up).
    if (inPoints != c.points)
        throw refused(QStringLiteral("%1 is tendered in loyalty points, but the customer claims %2 points. Tender the points claimed, "
                                     "and the rest in another tender.")
                          .arg(fmt::money(inPoints), fmt::money(c.points)),
                      kSalesError, MsgIcon::Warning, SaleField::Tendered, true);
    // Change on it would go out of the drawer for points.
    if (!changingLoyalty.isEmpty())
        throw refused(QStringLiteral("%1 gives no change: no money goes back for points. Claim no more points than the sale asks, "
                                     "and tender that in %1.")
                          .arg(changingLoyalty),
                      kSalesError, MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    // The points are the customer's the claim was made for, who is still on
    // the sale.
    bool numbered = false;
    c.clientId = s.party.loyaltyClientId.trimmed().toInt(&numbered);
    if (s.party.customerId == 0 || !numbered)
        throw refused(QStringLiteral("The loyalty claim of %1 points has no customer: the customer was taken off the sale. "
                                     "Choose the customer and claim the points again, or claim 0 points.")
                          .arg(fmt::money(c.points)),
                      kSalesError, MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    if (s.loyaltyClaimCustomerId != s.party.customerId || s.loyaltyClaimClientId.trimmed() != s.party.loyaltyClientId.trimmed())
        throw refused(QStringLiteral("The loyalty claim of %1 points was made on another customer's points. "
                                     "Claim the points of the customer on the sale again, or claim 0 points.")
                          .arg(fmt::money(c.points)),
                      kSalesError, MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    return c;
}

// The claimed points, taken from the customer's points as they stand at the
// save: held until the sale commits, so that two tills cannot spend the same
// points. With centralised loyalty the online service keeps them, and the
// balance it answered for this sale is what may be spent.
void takeClaimedPoints(DbConnection& db, const SaleState& s, const LoyaltyClaim& claim)
{
    Money points;
    if (branchSettings(db).centralizedLoyalty) {
        points = Money::parse(s.party.loyaltyPoints.trimmed()).value_or(Money());
    } else if (const auto held = holdLoyaltyPoints(db, s.party.customerId, claim.clientId)) {
        points = *held;
    } else {
        throw refused(QStringLiteral("The customer of the loyalty claim is no longer on file. The sale has not been saved."), kSalesError,
                      MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    }
    if (claim.points > points) {
        const QString who = s.party.debtorName.trimmed().isEmpty() ? QStringLiteral("The customer") : s.party.debtorName.trimmed();
        throw refused(QStringLiteral("%1 has %2 points: %3 cannot be claimed. Claim at most %2 points. The sale has not been saved.")
                          .arg(who, fmt::money(std::max(points, Money())), fmt::money(claim.points)),
                      kSalesError, MsgIcon::Warning, SaleField::LoyaltyClaim, true);
    }
}

// The records a sale links to, written with the sale: the cash-on-delivery
// record, the loyalty points and the quotation sold, in the sale's
// transaction (the scripts are paid before the counters: payScripts).
void writeSaleLinks(DbConnection& db, const SaleState& s, const QList<SaleLine>& lines, qint64 transNo, const QDateTime& now,
                    const LoyaltyClaim& claim)
{
    // A cash-on-delivery sale opens its delivery record.
    const QString layby = s.party.laybyAccountId.trimmed();
    if (isCodOut(s) && s.party.accountNo.trimmed().isEmpty() && (layby.isEmpty() || layby == QLatin1String("0"))) {
        const Money total = s.totals.discount.isZero() ? s.totals.sum : s.totals.netTotal;
        CashOnDelivery::create(db, transNo, int(lines.size()) + 1, s.delivery, total, now.date());
    }
    // A cash customer's points, once the customer has a loyalty row; a sale
    // that spends points always records what it took.
    if (s.party.customerId != 0
        && (claim.points > Money()
            || db.exists(QStringLiteral("SELECT CUSTOMERID FROM CUSTOMERLOYALTYPOINTS WHERE CUSTOMERID = ?"), {s.party.customerId}))) {
        const Money percent = Money::fromVariant(db.scalar(QStringLiteral("SELECT LOYALTYPERCENT FROM CONTROLS")));
        LoyaltyPointsEntry points;
        bool numbered = false;
        if (const int client = s.party.loyaltyClientId.trimmed().toInt(&numbered); numbered) points.clientId = client;
        points.customerId = s.party.customerId;
        points.transNo = transNo;
        // Without a percent the sale earns nothing, and says so: 0, not empty.
        points.pointsEarned = percent > Money() ? loyaltyPointsEarned(s, percent) : Money();
        if (claim.points > Money()) points.pointsUsed = claim.points;
        points.userId = session().user.id;
        points.at = now;
        addLoyaltyPoints(db, points);
    }
    // The quotation sold.
    if (s.quoteId != 0 && !lines.isEmpty())
        markQuotationSold(db, s.quoteId, transNo);
}

// The first typed text of the document that its column cannot hold (a
// control character such as a NUL, or more than the column takes), as a
// message naming the field; empty when every text fits.
QString typedTextProblem(DbConnection& db, const SaleState& s, const QList<SaleLine>& lines, bool opensDelivery)
{
    QList<TextField> row;
    if (!lines.isEmpty()) {
        row << TextField{QStringLiteral("CORPORATEMEMBER"), QStringLiteral("Corporate member"), s.party.corporateMember};
        const ChequeDetails& cheque = s.cheque;
        if (cheque.captured())
            row << TextField{QStringLiteral("CHEQUENUMBER"), QStringLiteral("Cheque number"), cheque.chequeNo}
                << TextField{QStringLiteral("BANKNAME"), QStringLiteral("Bank name"), cheque.bank}
                << TextField{QStringLiteral("BANKACCOUNTNO"), QStringLiteral("Bank account number"), cheque.bankAccountNo};
        for (int r = 0; r < lines.size(); ++r)
            row << TextField{QStringLiteral("BATCHNO"), QStringLiteral("Batch No of line %1").arg(r + 1), lines.at(r).batchNo};
    }
    QString problem = firstTextProblem(db, QStringLiteral("TRANSACTIONS"), row);
    if (!problem.isEmpty()) return problem;
    QList<TextField> refs;
    if (s.splitTenders.isEmpty()) refs << TextField{QStringLiteral("TENDERREF"), QStringLiteral("Tender reference"), s.tenderRef};
    for (const SplitTender& st : s.splitTenders)
        refs << TextField{QStringLiteral("TENDERREF"), QStringLiteral("Tender reference of %1").arg(st.tender), st.ref};
    problem = firstTextProblem(db, QStringLiteral("TRANSACTIONTOTALS"), refs);
    if (!problem.isEmpty() || !opensDelivery) return problem;
    const DeliveryAddress& a = s.delivery;
    return firstTextProblem(db, QStringLiteral("CODTRANS"),
                            {{QStringLiteral("SURNAME"), QStringLiteral("Delivery surname"), a.surname},
                             {QStringLiteral("FIRSTNAME"), QStringLiteral("Delivery first name"), a.firstName},
                             {QStringLiteral("CELLPHONENO"), QStringLiteral("Delivery cellphone"), a.cellPhoneNo},
                             {QStringLiteral("STREET"), QStringLiteral("Delivery street"), a.street},
                             {QStringLiteral("AREA"), QStringLiteral("Delivery area"), a.area},
                             {QStringLiteral("CITY"), QStringLiteral("Delivery city"), a.city}});
}

// The scripts sold: the lines of each script whose part is still due are
// paid, by the patient (the shortfall) or by the medical aid (the rest), once
// for each script and kind of the basket. A script with nothing left to pay
// was paid by another sale meanwhile: the sale is refused with its number.
// Then the sale gives up its own claims on the scripts (of that kind, held by
// this operator); other tills' claims stay.
void payScripts(DbConnection& db, const QList<SaleLine>& lines)
{
    QList<std::pair<int, bool>> scripts;
    for (const SaleLine& l : lines) {
        if (!l.isScriptLine()) continue;
        const std::pair<int, bool> key{l.scriptNo, l.shortfall.value_or(false)};
        if (!scripts.contains(key)) scripts << key;
    }
    // In script order, as the Z reading takes the lines of the scripts it
    // charges: two documents paying the same scripts never wait in a circle.
    std::sort(scripts.begin(), scripts.end());
    for (const auto& [scriptNo, shortfall] : scripts) {
        const int paid = pharmacy::payScriptPart(db, scriptNo, shortfall ? pharmacy::ScriptPart::Shortfall : pharmacy::ScriptPart::MedicalAid);
        if (paid < 1)
            throw refused(QStringLiteral("Script No %1 has already been paid. The sale has not been saved.").arg(scriptNo), kSalesError,
                          MsgIcon::Warning, SaleField::Basket, true);
    }
    if (saleServices().releaseScriptClaim)
        for (const auto& [scriptNo, shortfall] : scripts) saleServices().releaseScriptClaim(db, scriptNo, shortfall);
}

}  // namespace

DocumentPlan planDocument(const DocumentInputs& in)
{
    DocumentPlan p;
    const bool cashSale = in.accountNo.isEmpty() && in.laybyAccountId.isEmpty();
    const bool drawer = cashSale && in.tenderName.left(3) != QLatin1String("COD");
    const bool small = cashSale && in.sum > Money() && in.minInvoicePrintValue > Money() && in.minInvoicePrintValue > in.sum;
    QList<int> extra;
    int upTo = 0;
    if (!cashSale && in.accInvCopies > 1) upTo = in.accInvCopies;
    else if (in.accountNo.isEmpty() && in.tenderPrintCopies > 1) upTo = in.tenderPrintCopies;
    for (int c = 2; c <= upTo; ++c) extra << c;

    if (!in.printTaxInvoice) {
        p.rule = DocumentRule::None;
    } else if (small && in.isFiscalPrinter) {
        p.rule = DocumentRule::SmallFiscal;
    } else if (small) {
        p.rule = DocumentRule::SmallText;
        p.writeText = true;
        p.drawer = drawer;
    } else if (in.is80ColPrinter) {
        p.rule = DocumentRule::Report;
        p.screenCleared = false;
    } else if (in.isFiscalPrinter) {
        p.rule = DocumentRule::Fiscal;
        p.extraCopies = extra;
    } else {
        p.rule = DocumentRule::Text;
        p.writeText = true;
        p.drawer = drawer;
        p.printFirst = true;
        p.graphic = in.graphicTillPrinter;
        if (!p.graphic) p.extraCopies = extra;
    }
    return p;
}

SaveRefusal suspendedAccountRefusal()
{
    return SaveRefusal{QStringLiteral("Account is suspended. Sales cannot be processed"), QStringLiteral("Account Sales Error"),
                       int(MsgIcon::Stop), {}, true};
}

bool confirmDebtorCredit(Money net, Money toSpend, bool classAsksAuthorisation, const std::function<bool()>& authorise)
{
    const auto authorised = [&] {
        if (!branchSettings(db()).seekAuthorisation) return true;
        return authorise && authorise();
    };
    if (classAsksAuthorisation) return authorised();
    if (net <= toSpend) return true;
    if (msgBox(QStringLiteral("Invoice total exceeds your limit.\rDo you wish to continue ?"), {}, MsgIcon::Warning, MsgButtons::YesNo)
        != MsgAnswer::Yes)
        return false;
    return authorised();
}

namespace {

// One attempt at the sale, in its own transaction; writeSale runs it again
// when the server gives the transaction up.
WrittenSale writeSaleOnce(DbConnection& db, const SaleState& s, const QList<SaleLine>& lines)
{
    // Reads the session only: several tills' saves may run at once in one
    // process (the benchmark's).
    const Session& here = session();
    Transaction tx(db);
    WrittenSale out;

    // ---- Reads and checks: nothing is written until all have passed. ----
    const Account account = findAccount(db, s, !lines.isEmpty());
    out.holder = account.holder;
    const bool debtorSale = !s.party.accountNo.trimmed().isEmpty();
    const bool laybySale = !debtorSale && account.laybyId != 0;
    const bool cod = isCodOut(s);

    // The stock line of every basket line. Every product of the basket is
    // read in one statement: its name for the slip, and the main product
    // whose stock line a product that shares a main product's stock sells
    // from. A missing stock line stops the save and names the first basket
    // line that sells from it: a script line's is looked for here (it moves
    // no stock); the others' the stock posting answers below.
    QHash<int, QSqlRecord> products;
    {
        QList<int> codes;
        for (const SaleLine& l : lines)
            if (!codes.contains(l.productCode)) codes << l.productCode;
        if (!codes.isEmpty()) {
            QSqlQuery& q = db.execPrepared(QStringLiteral("SELECT P.PRODUCTCODE, P.MAINPRODUCTCODE, P.MAINPRODUCTPACKSIZE, P.PRODUCTNAME FROM ")
                                               + db.dialect().integerTable(QStringLiteral("K"))
                                               + QStringLiteral(" JOIN PRODUCTS P ON P.PRODUCTCODE = K.VALUE"),
                                           {Dialect::integerList(codes)});
            while (q.next()) products.insert(q.value(0).toInt(), q.record());
            q.finish();
        }
    }
    const auto noStockLine = [&lines](int r, const StockKey& k) {
        const SaleLine& l = lines.at(r);
        return refused(QStringLiteral("Line %1 (%2 %3, pack size %4) has no stock line in warehouse %5. The sale has not been saved.")
                           .arg(r + 1)
                           .arg(QString::number(l.productCode), l.description, plainNumber(l.packSize))
                           .arg(k.warehouse),
                       kSalesError, MsgIcon::Warning, SaleField::Basket, true);
    };
    // A line picked from a product Process File has since moved to another
    // code names another product now.
    if (const auto moved = movedProductLine(db, lines)) throw refused(*moved, kSalesError, MsgIcon::Warning, SaleField::Basket, true);
    QList<StockKey> keys;
    keys.reserve(lines.size());
    QStringList productNames;
    QMap<StockKey, Quantity> scriptStock;  // a script line's stock line: its quantity as read
    std::set<StockKey> missing;            // stock lines not found
    for (int r = 0; r < lines.size(); ++r) {
        const SaleLine& l = lines.at(r);
        // A quantity below zero would put stock back: only a return may.
        if (l.quantity.isNegative())
            throw refused(QStringLiteral("Line %1 (%2 %3): Qty must be above zero. The sale has not been saved.")
                              .arg(r + 1)
                              .arg(QString::number(l.productCode), l.description),
                          kSalesError, MsgIcon::Warning, SaleField::Basket, true);
        StockKey k;
        k.productCode = l.productCode;
        k.packSize = l.packSize;
        k.warehouse = l.warehouseOrMain();
        k.anyPack = l.isScriptLine();
        QString productName;
        if (const auto p = products.constFind(l.productCode); p != products.cend()) {
            productName = p->value(3).toString();
            if (!k.anyPack && !p->value(1).isNull() && p->value(1).toInt() != 0) {
                k.productCode = p->value(1).toInt();
                k.packSize = Quantity::fromVariant(p->value(2));
            }
        }
        productNames << productName;
        if (k.anyPack && !scriptStock.contains(k)) {
            const auto row = db.firstRowPrepared(db.dialect().limit(QStringLiteral("SELECT QUANTITY FROM STOCKMAST WHERE ") + stockWhere(k), 1),
                                                 stockBinds(k));
            if (row) scriptStock.insert(k, Quantity::fromVariant(row->value(0)));
            else missing.insert(k);
        }
        keys << k;
    }

    // Typed texts the rows keep, checked before anything is written.
    {
        const QString layby = s.party.laybyAccountId.trimmed();
        const bool opensDelivery = cod && s.party.accountNo.trimmed().isEmpty() && (layby.isEmpty() || layby == QLatin1String("0"));
        if (const QString problem = typedTextProblem(db, s, lines, opensDelivery); !problem.isEmpty())
            throw refused(problem, kSalesError, MsgIcon::Warning, {}, true);
    }

    // The tenders of the document: the chosen one, or each split row.
    int saleType = s.tenderTranType;
    if (debtorSale) saleType = s.tranTypes.accountSale.toInt();
    else if (laybySale) saleType = s.tranTypes.laybySale.toInt();
    if (saleType == 0) throw refused(QStringLiteral("Select Tender Type"), kSalesError, MsgIcon::Stop, SaleField::TenderChoice);
    const Money sum = s.totals.sum;
    const Money percent = s.totals.discountPercent;
    QList<TenderPart> tenders;
    if (s.splitTenders.isEmpty()) {
        TenderPart t;
        t.tender = saleType;
        t.rate = tenderRate(s);
        t.amount = money(s.tendered);
        const Money discount = (percent.mul(sum) / 100).rounded(2, Rounding::HalfAwayFromZero);
        if (!cod && !debtorSale && !laybySale)
            t.change = saleChangeInTender(t.amount, t.rate, sum - discount);
        t.baseTotal = sum;
        t.ref = s.tenderRef;
        tenders << t;
    } else {
        // Each split row by its tender id: its base share less the change it
        // gives, and the change in its own currency.
        const bool noChange = cod || debtorSale || laybySale;
        for (const SplitTender& st : s.splitTenders) {
            if (st.tenderId == 0 || st.rate.isZero())
                throw refused(QStringLiteral("Select Tender Type"), kSalesError, MsgIcon::Stop, SaleField::TenderChoice);
            tenders << splitPart(st, noChange);
        }
    }

    // Tax rates and the base rate, read once for the document.
    QHash<int, TaxInfo> taxes;  // by tax code, -1 for none
    for (const SaleLine& l : lines) {
        const int key = l.vatCode.value_or(-1);
        if (taxes.contains(key)) continue;
        TaxInfo t;
        if (l.vatCode)
            if (auto r = db.firstRowPrepared(QStringLiteral("SELECT TAXAMOUNT, FISCALVATCODE, TAXSTATUS FROM TAXCODES WHERE TAXCODE = ?"),
                                             {*l.vatCode})) {
                t.rate = Money::fromVariant(r->value(0));
                t.fiscalCode = r->value(1).toString();
                if (!r->value(2).isNull()) t.status = r->value(2).toString();
            }
        taxes.insert(key, t);
    }
    // The tenders' names and the operator's, as the printed sale shows them.
    QHash<int, QString> tenderNames;
    QSet<int> loyaltyTenders;
    Money inPoints;             // tendered in the loyalty tenders, in the shop's money
    QString changingLoyalty;    // a loyalty tender that would give change
    for (const TenderPart& t : tenders) {
        if (!tenderNames.contains(t.tender)) {
            const std::optional<TenderFacts> f = tenderFacts(db, t.tender);
            tenderNames.insert(t.tender, f ? f->name : QString());
            if (f && f->kind == TenderKind::Loyalty) loyaltyTenders.insert(t.tender);
        }
        if (!loyaltyTenders.contains(t.tender)) continue;
        inPoints += ledger::baseAtRate(t.amount, t.rate);
        if (!t.change.isZero() && changingLoyalty.isEmpty()) changingLoyalty = tenderNames.value(t.tender);
    }
    const LoyaltyClaim claim = loyaltyClaimOf(s, debtorSale || laybySale, inPoints, !loyaltyTenders.isEmpty(), changingLoyalty);
    out.userFullName = db.scalar(QStringLiteral("SELECT FULLNAME FROM SYSTEMUSERS WHERE USERID = ?"), {here.user.id}).toString();
    Rate baseRate(1);
    if (auto r = db.firstRowPrepared(db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0"), 1)))
        baseRate = Rate::fromVariant(r->value(0));
    // The journals' setups (read again below should the day turn meanwhile).
    QDate today = Clock::today();
    SaleJournals journals = SaleJournals::read(db, tenders, saleType, today);

    // ---- Writes, in the lock order of every document (core/documentwrite.h). ----
    // 1. Stock: each stock line once, in key order (product, pack size,
    // warehouse); the quantities before and after each basket line follow in
    // basket order. This block is the sale's only stock write.
    QMap<StockKey, Quantity> sold;
    for (int r = 0; r < lines.size(); ++r) {
        const SaleLine& l = lines.at(r);
        const bool moves = !l.isScriptLine() && keys.at(r).productCode > 10;
        sold[keys.at(r)] += moves ? l.quantity : Quantity();
    }
    // Through the stock-line writer, which takes each line once, in key order.
    QList<catalogue::StockMovement> moves;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
        if (it.key().anyPack) continue;
        catalogue::StockMovement m;
        m.line = {it.key().productCode, it.key().packSize, it.key().warehouse};
        m.units = -it.value();
        m.kind = catalogue::MovementKind::Sale;
        // A missing line moves nothing here; the sale is refused below,
        // naming its first basket line.
        m.ifMissing = catalogue::MissingLine::MoveNone;
        moves.append(m);
    }
    const QList<catalogue::PostedLine> posted = catalogue::postStock(db, moves);
    QMap<StockKey, Quantity> running;  // the quantity before the next line of that stock line
    int next = 0;
    for (auto it = sold.cbegin(); it != sold.cend(); ++it) {
        const StockKey& k = it.key();
        if (k.anyPack) {
            running.insert(k, scriptStock.value(k) + it.value());
            continue;
        }
        const catalogue::PostedLine& p = posted.at(next++);
        if (!p.exists) missing.insert(k);
        running.insert(k, p.after + it.value());
    }
    for (int r = 0; r < keys.size() && !missing.empty(); ++r)
        if (missing.count(keys.at(r))) throw noStockLine(r, keys.at(r));

    // 2. The quotation sold: its rows are held now and marked with the
    // sale's number once it has one.
    if (s.quoteId != 0 && !lines.isEmpty())
        db.exec(db.dialect().selectForUpdate(QStringLiteral("QUOTATIONID"), QStringLiteral("QUOTATIONS"), QStringLiteral("QUOTATIONID = ?")),
                {s.quoteId})
            .finish();

    // 3. The account's balance grows by the sale's net total, after its own
    // ledger account (opened now for an account without one).
    const Money net = sum - s.totals.discount;
    qint64 debtorLedger = 0;
    if (!lines.isEmpty() && debtorSale) {
        debtorLedger = debtors::debtorLedgerAccount(db, account.accountId);
        // A second till adding the missing row meanwhile: its row takes the amount.
        debtors::changeBalance(db, account.accountId, net, debtors::MissingBalance::Create);
        // Holding the balance row: a year-end committed meanwhile is seen.
        if (debtors::inClosedPeriod(db, today)) throw closedDebtorPeriod();
    } else if (!lines.isEmpty() && laybySale) {
        changeLaybyBalance(db, account.laybyId, net);
    }
    // The customer's points the claim spends, held as they stand now (a
    // cash sale's own balance).
    if (claim.points > Money()) takeClaimedPoints(db, s, claim);

    // 4. The scripts sold, paid and let go.
    payScripts(db, lines);

    // 5. The document's numbers and its journals' numbers, in one update,
    // held until the document commits. From here on only the sale's own rows
    // are written.
    if (const QDate day = Clock::today(); day != today) {
        today = day;
        journals = SaleJournals::read(db, tenders, saleType, today);
    }
    QStringList counters{QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTSALESINVNO")};
    QList<int> counts{1, 1};
    if (const int n = journals.count(); n > 0) {
        counters << QStringLiteral("NEXTJOURNALID");
        counts << n;
    }
    const QList<qint64> numbers = Counters::take(db, counters, counts);
    out.transNo = numbers.at(0);
    out.docNo = numbers.at(1);
    if (numbers.size() > 2) journals.next = numbers.at(2);
    out.tranType = saleType;
    out.tillNo = here.tillNo;
    out.userId = here.user.id;
    out.discountPercent = percent;
    out.amountTendered = money(s.tendered);

    // The lines, in basket order.
    const QDateTime now = Clock::now();
    {
        const QTime t = now.time();
        out.writtenAt = QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
    }
    const ChequeDetails& cheque = s.cheque;
    const bool chequeOk = cheque.captured();
    const int chequeHolder = cheque.holderId.value_or(0);
    const Rate forex = debtorSale ? s.party.accountForexRate : documentExchangeRate(db);
    const Money zero;
    const auto wholeOrNull = [](std::optional<int> v) { return v ? Col<int>(*v) : Col<int>::null(); };
    std::vector<DocumentRow> rows;
    rows.reserve(std::size_t(lines.size()));
    // The lines as stored: each line's total and its share of the discount
    // to the cent, the last line taking what the rounding left over, so the
    // lines add up exactly to the sale's total and discount, which the
    // balance, the tender records and the ledger take (ageing and
    // statements read the lines).
    QVector<Money> storedTotals, storedDiscounts;
    {
        Money totals, discounts;
        for (int r = 0; r < lines.size(); ++r) {
            const bool last = r == lines.size() - 1;
            const Money t = last ? sum - totals : lines.at(r).shownTotal();
            Money d;
            if (!s.totals.discount.isZero()) d = last ? s.totals.discount - discounts : shown(percent.mul(t) / 100);
            storedTotals << t;
            storedDiscounts << d;
            totals += t;
            discounts += d;
        }
    }
    QVector<StoredSaleLine> stored;
    stored.reserve(lines.size());
    out.lines.reserve(lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const SaleLine& l = lines.at(r);
        const StockKey& k = keys.at(r);
        const bool script = l.isScriptLine();
        const bool moves = !script && k.productCode > 10;
        const Quantity before = running.value(k);
        const Quantity left = before - (moves ? l.quantity : Quantity());
        running[k] = left;
        const Money lineTotal = l.exactTotal();
        const Money lineCost = l.cost.mul(l.quantity.div(l.packSize));
        const bool chequeRow = r == 0 && chequeOk;
        DocumentRow& row = rows.emplace_back();
        row.branchNo = here.branch.branchNo;
        row.productCode = l.productCode;
        row.packSize = l.packSize;
        row.warehouse = l.warehouseOrMain();
        row.batchNo = l.batchNo;
        row.batchExpiry = l.batchExpiry;  // NULL when there is none
        row.tranType = saleType;
        row.tenderType = saleType;
        row.forexExchangeRate = forex;
        row.accountId = account.accountId;
        row.laybyAccountId = account.laybyId;
        row.corporateMember = s.party.corporateMember;
        row.chequeHolderId = chequeRow ? chequeHolder : 0;
        row.chequeNumber = chequeRow ? cheque.chequeNo : QString();
        row.bankName = chequeRow ? cheque.bank : QString();
        row.bankAccountNo = chequeRow ? cheque.bankAccountNo : QString();
        row.quantity = l.quantity;
        row.qtyLeft = script ? zero : before - l.quantity;
        row.originalQty = script ? zero : before;
        row.scriptNo = script ? l.scriptNo : 0;
        row.priceB4Tax = l.priceExVat;
        row.costPrice = l.cost;
        row.sellingPrice = l.price;
        row.lineTotal = storedTotals.at(r);
        row.discountAmount = storedDiscounts.at(r);
        row.customerId = s.party.customerId;
        row.taxCode = wholeOrNull(l.vatCode);
        row.accPayment = zero;
        row.tillNo = here.tillNo;
        row.transNo = out.transNo;
        row.transLineNo = r + 1;
        row.docNo = out.docNo;
        row.baseCurrencyRate = baseRate;
        row.userId = here.user.id;
        row.timeTrans = now.date();
        row.tTime = now.time();
        row.returnId = 0;
        Q_UNUSED(left);

        const TaxInfo tax = taxes.value(l.vatCode.value_or(-1));
        out.lines << WrittenLine{l, productNames.at(r), lineTotal, storedTotals.at(r), storedDiscounts.at(r), lineCost,
                                 tax.rate, tax.status, tax.fiscalCode};
        stored << StoredSaleLine{l, storedTotals.at(r), storedDiscounts.at(r), tax.rate};
    }
    writeDocumentRows(db, rows);

    // The tender records and their cash-book journals.
    const ledger::JournalRef ref{QStringLiteral("SLS-"), out.transNo, QStringLiteral("Sale")};
    std::optional<documents::DocumentHead> head;
    if (!lines.isEmpty()) head = documents::DocumentHead{here.branch.branchNo, saleType, account.accountId};
    out.tenders = writeTenders(db, s, tenders, out.transNo, head, ref, today, &journals);
    for (WrittenTender& t : out.tenders) t.name = tenderNames.value(t.tender);
    writeSaleLinks(db, s, lines, out.transNo, now, claim);

    // The sale's journal by its type, the sum of what it posts for each
    // line (a return takes back its lines' shares of the same figures): the
    // sale's total as its lines keep it, the VAT contained in the
    // VAT-inclusive line totals, the goods' cost to the cent, the discount
    // at the sale's percent of its total.
    PostedLine whole = postedTotal(postedLines(stored));
    whole.total = whole.total.rounded(2, Rounding::HalfAwayFromZero);
    whole.discount = (percent.mul(whole.total) / 100).rounded(2, Rounding::HalfAwayFromZero);
    out.salesTotal = whole.total;
    out.cost = whole.cost;
    out.vat = whole.vat;
    out.discount = whole.discount;
    const ledger::CostAmounts amounts = saleAmounts(whole);
    qint64 saleJournal = 0;
    if (journals.sale.posts()) {
        saleJournal = journals.next++;
        journals.rows += ledger::tranTypeJournalRows(journals.sale, saleJournal, amounts, ref);
    }
    ledger::WriteGLTransactions(db, journals.rows);

    // The debtor's ledger account is debited with what the debtor owes: the
    // net total, as the balance grew; beside the sale's journal only, which
    // gives its other side.
    if (debtorSale && account.accountId != 0 && !lines.isEmpty())
        ledger::postOwnAccountRow(db, saleJournal, debtorLedger, today, {ref.prefix, out.transNo, QStringLiteral("Acc-Sale")},
                                  out.salesTotal - out.discount, Money());
    tx.commit();
    return out;
}

// One attempt at the payment, in its own transaction.
WrittenPayment writeAccountPaymentOnce(DbConnection& db, const SaleState& s)
{
    const Session& here = session();
    Transaction tx(db);
    WrittenPayment out;
    const bool debtor = !s.party.accountNo.trimmed().isEmpty();
    // The account read again: one that has gone meanwhile takes nothing.
    Account account;
    try {
        account = findAccount(db, s, false);
    } catch (const SaveRefused&) {
        if (debtor)
            throw refused(QStringLiteral("This is not a valid account"), QStringLiteral("Sales Return Error"), MsgIcon::Warning,
                          SaleField::AccountNo, true);
        throw refused(QStringLiteral("This is not a valid Layby Account"), QStringLiteral("Sales Return Error"), MsgIcon::Warning,
                      SaleField::AccountNo, true);
    }
    out.holder = account.holder;
    const auto paid = Money::parse(s.accAmountPaid);
    if (!paid || paid->isZero())
        throw refused(QStringLiteral("Amount paid to account must be above zero"), QStringLiteral("Account Payment Error"),
                      MsgIcon::Warning, SaleField::AccountPayment, true);
    if (const QString problem = typedTextProblem(db, s, {}, false); !problem.isEmpty())
        throw refused(problem, QStringLiteral("Account Payment Error"), MsgIcon::Warning, {}, true);
    const Money m = *paid;
    out.paid = m;
    const int tender = s.tenderTranType;
    const int paymentType = s.tranTypes.accountPayment.toInt();
    int rowType = tender;
    if (debtor) rowType = paymentType;
    else if (account.laybyId != 0) rowType = s.tranTypes.laybyPayment.toInt();

    // Tender records: the chosen tender, or each split row.
    QList<TenderPart> tenders;
    if (s.splitTenders.isEmpty()) {
        TenderPart t;
        t.tender = tender;
        t.rate = tenderRate(s);
        if (t.rate.isZero()) throw AppError::divisionByZero();
        t.amount = money(s.tendered);
        t.change = shown((t.amount.div(t.rate, Rounding::HalfAwayFromZero) - m).mul(t.rate, Rounding::HalfAwayFromZero));
        t.baseTotal = m;
        t.ref = s.tenderRef;
        tenders << t;
    } else {
        for (const SplitTender& st : s.splitTenders) {
            if (st.tenderId == 0 || st.rate.isZero())
                throw refused(QStringLiteral("Select Tender Type"), kSalesError, MsgIcon::Stop, SaleField::TenderChoice);
            tenders << splitPart(st, false);
        }
    }
    // Only money pays a debt: points or a delivery still to be paid would be
    // money nobody paid; and change is given only in a tender that gives it.
    const TenderUse use = debtor ? TenderUse::AccountPayment : TenderUse::LaybyPayment;
    for (const TenderPart& t : tenders)
        if (const auto no = tenderPaymentRefusal(db, t.tender, use, t.change))
            throw refused(*no, QStringLiteral("Account Payment Error"), MsgIcon::Warning, SaleField::TenderChoice, true);
    Rate baseRate(1);
    if (auto r = db.firstRowPrepared(db.dialect().limit(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE ISDEFAULTTENDER <> 0"), 1)))
        baseRate = Rate::fromVariant(r->value(0));

    // In the lock order of every document: the account's own ledger account
    // (opened now for an account without one), its balance, which falls by
    // the amount paid, then the counters.
    qint64 debtorLedger = 0;
    if (debtor) {
        debtorLedger = debtors::debtorLedgerAccount(db, account.accountId);
        debtors::changeBalance(db, account.accountId, -m, debtors::MissingBalance::Create);
        // Holding the balance row: a year-end committed meanwhile is seen.
        if (debtors::inClosedPeriod(db, Clock::today())) throw closedDebtorPeriod();
    } else if (account.laybyId != 0) {
        changeLaybyBalance(db, account.laybyId, -m);
    }
    const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTTRANSACTIONNO"), QStringLiteral("NEXTPAYMENTNO")});
    out.transNo = numbers.at(0);
    out.docNo = numbers.at(1);
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    DocumentRow payment;
    payment.branchNo = here.branch.branchNo;
    payment.productCode = 2;
    payment.packSize = Quantity(1);
    payment.warehouse = 1;
    payment.tranType = rowType;
    payment.tenderType = tender;
    payment.accountId = account.accountId;
    payment.laybyAccountId = account.laybyId;
    payment.taxCode = 1;
    payment.quantity = Quantity(0);
    payment.qtyLeft = Quantity(0);
    payment.originalQty = Quantity(0);
    payment.costPrice = Money();
    payment.sellingPrice = Money();
    payment.lineTotal = Money();
    payment.accPayment = m;
    payment.forexExchangeRate = documentExchangeRate(db);
    payment.tillNo = here.tillNo;
    payment.transNo = out.transNo;
    payment.transLineNo = 1;
    payment.docNo = out.docNo;
    payment.baseCurrencyRate = baseRate;
    payment.userId = here.user.id;
    payment.timeTrans = today;
    payment.tTime = now.time();
    writeDocumentRow(db, payment);

    // The card payment's transaction number heads the postings' reference.
    QString prefix;
    if (!s.eftResponse.isEmpty())
        prefix = documents::cardDetailsOf(db, documents::EftTexts{s.eftTenderId, s.eftRequest, s.eftResponse}).reference;
    const ledger::JournalRef ref{prefix, out.transNo, QStringLiteral("Acc Rec")};
    writeTenders(db, s, tenders, out.transNo, documents::DocumentHead{here.branch.branchNo, rowType, account.accountId}, ref, today);
    // The payment's journal by the type its money row carries: a debtor's
    // through the account payment type, beside the credit on the debtor's
    // own ledger account; a lay-by's through the lay-by payment type, whose
    // setup holds both sides (a lay-by account has no ledger account of its
    // own). Without the type's setup the debtor's row would stand alone, and
    // is left out.
    ledger::CostAmounts amounts;
    amounts.tendered = m;
    const qint64 journal =
        ledger::postTranTypeJournal(db, rowType, amounts, today, ledger::JournalRef{prefix, out.transNo, QStringLiteral("Account Receipt")});
    if (debtor && account.accountId != 0)
        ledger::postOwnAccountRow(db, journal, debtorLedger, today, {prefix, out.transNo, QStringLiteral("Acc-Rec")}, Money(), m);
    tx.commit();
    return out;
}

}  // namespace

WrittenSale writeSale(DbConnection& db, const SaleState& s, const QList<SaleLine>& lines)
{
    return writeDocument(db, [&] { return writeSaleOnce(db, s, lines); });
}

WrittenPayment writeAccountPayment(DbConnection& db, const SaleState& s)
{
    return writeDocument(db, [&] { return writeAccountPaymentOnce(db, s); });
}

namespace {

void show(const SaveRefusal& r, SaleWindow& ui)
{
    if (r.hideProgress) ui.hideProgress();
    msgBox(r.text, r.title, MsgIcon(r.icon));
    if (r.focus != SaleField::None) ui.focus(r.focus);
}

// The end every save that got through shares (a sale, an account or lay-by
// payment, one handed on, or nothing to write): the progress window at 100,
// put away by itself a moment later, which hands the keys back to the sale
// screen, whose code box has the focus.
void commonEnd(SalesScreen& screen, SaleWindow& ui)
{
    Q_UNUSED(screen);
    ui.progress(100, QString());
    ui.hideProgressLater();
    ui.focus(SaleField::Code);
}

QStringList holderList(const documents::AccountHolder& h) { return {h.title, h.firstName, h.surname, h.street, h.area, h.city}; }

// The drawn invoice on a graphic receipt printer. A failure while drawing
// shows its box without an icon.
void printGraphicInvoice(const documents::TillDocument& doc, const documents::SlipSettings& settings)
{
    try {
        documents::PrintGraphicSalesINV(doc, settings, documents::graphicPrintSettings());
    } catch (const AppError& e) {
        msgBox(e.text(), QStringLiteral("Application Error"), MsgIcon::None);
    }
}

// The document of a saved sale and the drawer, after the commit.
DocumentPlan produceDocument(DbConnection& db, SalesScreen& screen, SaleWindow& ui, const WrittenSale& sale)
{
    const SaleState& s = screen.state();
    const BranchSettings& branch = branchSettings(db);
    const SessionPrinters& printers = session().printers;
    DocumentInputs in;
    in.printTaxInvoice = branch.printTaxInvoice;
    in.is80ColPrinter = printers.is80Columns;
    in.isFiscalPrinter = branch.isFiscalPrinter;
    in.is32ColPrinter = printers.is32Columns;
    in.graphicTillPrinter = printers.graphicTill;
    in.accInvCopies = branch.accInvCopies;
    in.tenderPrintCopies = s.tenderPrintCopies;
    in.accountNo = s.party.accountNo;
    in.laybyAccountId = s.party.laybyAccountId;
    in.tenderName = tenderName(s);
    in.sum = s.totals.sum;
    in.minInvoicePrintValue = money(s.minInvPrintVal);
    const DocumentPlan plan = planDocument(in);

    switch (plan.rule) {
    case DocumentRule::None: break;
    case DocumentRule::SmallFiscal:
        ui.printFiscalSale(db, screen, sale);
        break;
    case DocumentRule::Report:
        screen.state().reportAccountNo = s.party.accountNo;
        screen.state().reportHolder = holderList(sale.holder);
        screen.state().reportTransNo = sale.transNo;
        screen.state().reportAmountTendered = money(s.tendered);
        ui.startReportTimer();
        break;
    case DocumentRule::Fiscal:
        ui.printFiscalSale(db, screen, sale);
        for (int c : plan.extraCopies) {
            Q_UNUSED(c);
            ui.printFiscalCopy(db, screen, sale.transNo);
        }
        break;
    case DocumentRule::SmallText:
    case DocumentRule::Text: {
        std::optional<documents::TillDocument> doc = tillDocumentOf(sale);
        documents::SlipSettings settings;
        if (doc) {
            doc->highestTaxRate = GetHighestTaxRate();
            doc->holder = sale.holder;
            doc->accountNo = s.party.accountNo;
            doc->laybyAccountId = s.party.laybyAccountId;
            doc->corporateMember = s.party.corporateMember;
            doc->delivery = {s.delivery.surname, s.delivery.street, s.delivery.area, s.delivery.city};
            doc->currentBalance = money(s.party.currentBalance);
            doc->toSpend = money(s.party.toSpend);
            doc->customer = {s.party.debtorName, s.party.vatRegNo, s.party.tinNo, s.party.debtorAddress, s.party.customerPhoneNo};
            doc->device = {s.revMaxDeviceId, s.fiscalDay, s.zimraInvoiceNo, s.zimraReceiptNo};
            doc->forexTender = screen.isForexTender();
            doc->discountPercentText = s.totals.discountPercentText;
            settings = documents::loadSlipSettings(db);
            documents::writeSalesSlip(*doc, settings);
        }
        if (plan.drawer) ui.openCashDrawer();
        if (!plan.printFirst) break;
        if (plan.graphic) {
            if (doc) printGraphicInvoice(*doc, settings);
            break;
        }
        ui.printSlip(1);
        for (int c : plan.extraCopies) ui.printSlip(c);
        break;
    }
    }
    return plan;
}

// The online loyalty companion's request for a saved sale: seven lines,
// each value on a line of its own (a value cannot break a line).
void writeLoyaltyRequest(DbConnection& db, const SaleState& s, qint64 transNo)
{
    const auto line = [](QString v) { return v.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
    const Money percent = Money::fromVariant(db.scalar(QStringLiteral("SELECT LOYALTYPERCENT FROM CONTROLS")));
    const auto claimed = Money::parse(s.loyaltyPointsClaimed);
    const QStringList lines{QString::number(s.party.customerId), line(s.party.loyaltyBarcode), QString::number(transNo),
                            fmt::plain(loyaltyPointsEarned(s, percent)), claimed ? fmt::plain(*claimed) : QStringLiteral("0"),
                            QString::number(session().user.id), QLocale().toString(Clock::now(), QLocale::ShortFormat)};
    const QString path = QDir(loyaltyCompanionFolder()).filePath(QStringLiteral("QelLoyaltyRequest.txt"));
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw AppError::pathNotFound();
    keepToOwner(f);
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
}

// The receipt of a payment into an account, after the commit.
void produceReceipt(DbConnection& db, SalesScreen& screen, SaleWindow& ui, const WrittenPayment& p)
{
    const BranchSettings& branch = branchSettings(db);
    SaleState& s = screen.state();
    if (!branch.printTaxInvoice) return;
    if (session().printers.is80Columns) {
        s.reportAccountNo = s.party.accountNo;
        s.reportIsReceipt = true;
        s.reportHolder = holderList(p.holder);
        s.reportTransNo = p.transNo;
        s.reportAmountTendered = money(s.tendered);
        ui.startReportTimer();
        return;
    }
    if (branch.isFiscalPrinter) {
        ui.printFiscalPaymentReceipt(db, screen, p);
        for (int c = 2; c <= branch.accReceiptCopies; ++c) ui.printFiscalCopy(db, screen, p.transNo);
        return;
    }
    if (auto doc = documents::loadTillDocument(db, p.transNo)) {
        doc->holder = p.holder;
        doc->accountNo = s.party.accountNo;
        doc->laybyAccountId = s.party.laybyAccountId;
        // The balances before the payment, as the screen showed them: the
        // debtor's current balance, the lay-by's "Layby Bal".
        doc->currentBalance = money(s.party.currentBalance);
        doc->toSpend = money(s.party.toSpend);
        // What was tendered, as the screen took it: in the chosen tender at
        // its rate, or after a split the total over all its tenders in the
        // base currency (the stored tender records each hold their own
        // currency, which do not add up).
        doc->tenderName = tenderName(s);
        doc->tendered = money(s.tendered);
        doc->rate = tenderRate(s);
        documents::writePaymentReceipt(*doc, documents::loadSlipSettings(db));
    }
    ui.openCashDrawer();
    for (int c = 1; c <= branch.accReceiptCopies; ++c) ui.printSlip(c);
}

}  // namespace

SaveResult ProcessSale(DbConnection& db, SalesScreen& screen, SaleWindow& ui)
{
    SaleState& s = screen.state();
    SaveResult result;
    const int lineCount = screen.lineCount();
    // A refusal puts the progress window away before its box: nothing was
    // written, and no progress window stays up over the screen.
    bool progressShown = false;
    const auto stop = [&](const QString& text, const QString& title, MsgIcon icon, SaleField focus = SaleField::None) {
        if (progressShown) ui.hideProgress();
        msgBox(text, title, icon);
        if (focus != SaleField::None) ui.focus(focus);
        return result;
    };
    try {
        // 1-4: the state of the screen, the debtor period and the trading day.
        if (s.returnOnly)
            return stop(QStringLiteral("Sales may not be processed in the middle of a sales Return"), kSalesError, MsgIcon::Stop,
                        SaleField::Return);
        if (s.priceChanged)
            return stop(QStringLiteral("You may not process sales once you have changed the price of one of the items"), kSalesError,
                        MsgIcon::Warning);
        if (!s.party.accountNo.isEmpty() && debtors::inClosedPeriod(db, Clock::today()))
            return stop(debtors::closedPeriodText(), debtors::closedPeriodTitle(), MsgIcon::Stop);
        const TradingDay day = IsTradingDayOpen();
        // A day that could not be read has said so in its own box.
        if (day == TradingDay::Unread) return result;
        if (day == TradingDay::Closed) {
            if (IsAutomatedDayMethods())
                return stop(QStringLiteral("Your date is now outside the range\r\nPlease follow the procedures that follow to end your "
                                           "shift and start a new one"),
                            kSalesError, MsgIcon::Information);
            return stop(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), kSalesError,
                        MsgIcon::Warning);
        }
        // The amounts typed within the amounts' limit (a scan in an amount
        // box is none), before anything works on them.
        if (typedBeyondLimit(Figure::Amount, s.accAmountPaid))
            return stop(beyondLimitText(QStringLiteral("To Acc"), Figure::Amount), kSalesError, MsgIcon::Warning, SaleField::AccountPayment);
        if (typedBeyondLimit(Figure::Amount, s.loyaltyPointsClaimed))
            return stop(beyondLimitText(QStringLiteral("Loyalty Claim"), Figure::Amount), kSalesError, MsgIcon::Warning);
        if (typedBeyondLimit(Figure::Amount, s.tendered))
            return stop(beyondLimitText(QStringLiteral("Tendered"), Figure::Amount), kSalesError, MsgIcon::Warning, SaleField::Tendered);
        // 5: preparation.
        s.reportIsReceipt = false;
        s.keepTendered = true;
        // 6: the tender's own authorisation.
        if (s.authorizeTenderType) {
            if (!ui.authorise().authorised) {
                msgBox(QStringLiteral("You are not allowed to process this tender type"), kSalesError, MsgIcon::Warning);
                ui.resetTenderChoice();
                ui.focus(SaleField::Code);
                return result;
            }
        }
        // 7: a loyalty tender needs the points claimed.
        {
            const int tenderId = s.tenderIndex >= 0 && s.tenderIndex < s.tenderIds.size() ? s.tenderIds.at(s.tenderIndex) : s.tenderTranType;
            const std::optional<TenderFacts> tender = tenderFacts(db, tenderId);
            if (tender && tender->kind == TenderKind::Loyalty) {
                const auto claimed = Money::parse(s.loyaltyPointsClaimed);
                if (!claimed || *claimed <= Money())
                    return stop(QStringLiteral("This tender cannot be used DIRECTLY\r\nFirst specify how much the customer is claiming\r\nFROM "
                                               "LOYALTY POINTS"),
                                kSalesError, MsgIcon::Warning);
            }
        }
        // 8: the per-transaction login.
        if (!ui.posLogin(screen)) return result;
        // 9: the tender again, and the amount tendered in the base currency.
        ui.selectTenderType();
        ui.validateTendered();
        const auto tenderedBase = [&] {
            if (!s.splitTenders.isEmpty()) return screen.tendersBaseTotal();
            return money(s.tendered).div(tenderRate(s)).rounded(2, Rounding::HalfAwayFromZero);
        };
        const Money base = tenderedBase();
        const bool accountChosen = s.party.hasAccountOrLayby();
        const Money net = s.totals.sum - s.totals.discount;
        const bool cod = isCodOut(s);
        // 10-11: the amount paid to an account, or a cash sale paid short.
        if (accountChosen && lineCount < 1) {
            const auto paid = Money::parse(s.accAmountPaid);
            if (!paid || paid->isZero()) {
                msgBox(paid ? QStringLiteral("Amount paid to account must be above zero") : QStringLiteral("Invalid ammount paid to account"),
                       QStringLiteral("Account Payment Error"), MsgIcon::Warning);
                ui.enableAccountPayment();
                ui.focus(SaleField::AccountPayment);
                return result;
            }
            if (*paid > base)
                return stop(QStringLiteral("Amount tendered must be more than amount paid to account"), QStringLiteral("Account Payment Error"),
                            MsgIcon::Warning, SaleField::Tendered);
        } else if (!accountChosen && net > base && !cod) {
            return stop(QStringLiteral("Amount tendered is less than total sold"), QStringLiteral("Account Payment Error"), MsgIcon::Warning);
        }
        // 12-13.
        if (!Money::parse(s.accAmountPaid)) s.accAmountPaid = QStringLiteral("0.00");
        if (s.splitTenders.isEmpty() && ((accountChosen && lineCount == 0 && money(s.accAmountPaid) > Money()) || !accountChosen))
            ui.validateTendered();
        // 15: the debtor's credit, the account's own.
        checkSameAccount(db, s);
        if (!s.party.accountNo.isEmpty() && lineCount > 0) {
            if (const auto toSpend = Money::parse(s.party.toSpend)) {
                const bool classAsks = ui.needsDebtorAuthorization();
                if (!confirmDebtorCredit(net, *toSpend, classAsks, [&ui] { return ui.authorise().authorised; })) return result;
            }
        }
        // 16-17: the progress window and the delivery address.
        ui.progress(10, QStringLiteral("Writing Transaction"));
        progressShown = true;
        // The sale's delivery is what the prompt accepts for it, nothing
        // earlier; a cash-on-delivery sale that will open a delivery record
        // goes back to its tender without an accepted address.
        s.delivery = DeliveryAddress();
        if (branchSettings(db).getDeliveryAddress || cod) {
            const std::optional<DeliveryAddress> accepted = ui.deliveryAddress();
            if (accepted) s.delivery = *accepted;
            const QString layby = s.party.laybyAccountId.trimmed();
            const bool opensRecord = cod && s.party.accountNo.trimmed().isEmpty() && (layby.isEmpty() || layby == QLatin1String("0"));
            if (opensRecord && !accepted) {
                return stop(QStringLiteral("A COD OUT sale needs the recipient's name and address"), kSalesError, MsgIcon::Warning,
                            SaleField::TenderChoice);
            }
        }
        // 18: something to save.
        if (lineCount == 0 && s.party.accountNo.trimmed().isEmpty() && s.party.laybyAccountId.trimmed().isEmpty()) {
            ui.focus(SaleField::Code);
            stop(QStringLiteral("No products have been selected for the sale"), kSalesError, MsgIcon::Warning);
            screen.clsScreen();
            return result;
        }
        // With both on the screen the debtor account is used.
        if (!s.party.accountNo.trimmed().isEmpty()) s.party.laybyAccountId.clear();
        else if (!s.party.laybyAccountId.trimmed().isEmpty()) {
            s.party.accountId = 0;
            s.party.accountNo.clear();
        }
        // 21 (before anything is written): a tender must be chosen.
        if (s.tenderTranType == 0)
            return stop(QStringLiteral("Select Tender Type"), kSalesError, MsgIcon::Stop, SaleField::TenderChoice);
        // 20 and 22: the cash sale's tender.
        if (!accountChosen && !cod) {
            if (net > base) return stop(QStringLiteral("Amount Tendered is less than total"), kSalesError, MsgIcon::Stop, SaleField::Tendered);
            ui.validateTendered();
            if (money(s.tendered).isZero())
                return stop(QStringLiteral("Amount tendered must be more than Zero"), QStringLiteral("Sales"), MsgIcon::Warning);
        }
        ui.progress(50, QStringLiteral("Writing Transaction"));

        // 24: the sale, or the payment.
        if (lineCount == 0) {
            if (accountChosen && money(s.tendered) > Money() && ui.routesAccountPayment()) {
                // The account is validated as for a sale; a suspended one may pay.
                findAccount(db, s, false);
                ui.accountPayment();
                result.outcome = SaveOutcome::PaymentRouted;
            } else if (accountChosen && money(s.tendered) > Money()) {
                // A suspended account may pay.
                findAccount(db, s, false);
                WrittenPayment p = writeAccountPayment(db, s);
                s.keepTendered = false;
                result.outcome = SaveOutcome::PaymentSaved;
                ui.progress(90, QString());
                runAfterSave(QStringLiteral("Payment %1").arg(p.transNo), [&] { produceReceipt(db, screen, ui, p); });
                result.payment = std::move(p);
                screen.clsScreen();
            } else {
                result.outcome = SaveOutcome::NothingWritten;
            }
            commonEnd(screen, ui);
            return result;
        }
        QList<SaleLine> lines;
        lines.reserve(lineCount);
        for (int r = 0; r < lineCount; ++r) lines << screen.basket().line(r);
        WrittenSale sale = writeSale(db, s, lines);
        // Saved: whatever fails from here on is a printing problem of the
        // saved sale, and the screen is cleared as after any sale.
        const QString saved = QStringLiteral("Sale %1").arg(sale.transNo);
        // The sold quotation leaves the open quotation list.
        if (s.quoteId != 0 && saleServices().refreshQuotationList) runAfterSave(saved, saleServices().refreshQuotationList);
        s.tenderTranType = sale.tranType;
        s.keepTendered = false;
        result.outcome = SaveOutcome::SaleSaved;
        runAfterSave(saved, [&] {
            if (auto reference = registerWithFiscalDevice(db, screen, deviceDocumentOf(screen, sale, tenderRate(s))))
                sale.fiscalReference = *reference;
        });
        if (branchSettings(db).centralizedLoyalty && s.party.customerId != 0) runAfterSave(saved, [&] { writeLoyaltyRequest(db, s, sale.transNo); });

        // After the commit: the document, the drawer and the screen. The sale
        // is saved whatever the printing does, so the screen is cleared even
        // when the document fails (a second F2 would save it twice).
        DocumentPlan plan;
        runAfterSave(saved, [&] { plan = produceDocument(db, screen, ui, sale); });
        result.plan = plan;
        result.sale = std::move(sale);
        ui.progress(90, QString());
        if (plan.screenCleared) screen.clsScreen();
        commonEnd(screen, ui);
        return result;
    } catch (const SaveRefused& r) {
        // Nothing was written: no progress window stays to take the keys.
        ui.hideProgress();
        show(r.refusal, ui);
        if (r.refusal.text.contains(QLatin1String("Lay-by")) || r.refusal.text.contains(QLatin1String("Layby"))) {
            s.party.laybyAccountId.clear();
        } else if (r.refusal.focus == SaleField::AccountNo) {
            s.party.accountNo.clear();
            s.party.accountId = 0;
        }
        return result;
    } catch (const AppError& e) {
        ui.hideProgress();
        showStandardError(e);
        result.outcome = SaveOutcome::Failed;
        return result;
    }
}

}  // namespace qm::pos
