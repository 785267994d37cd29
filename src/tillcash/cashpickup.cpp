/*
 * Records cash taken out of the till as a numbered transaction with its total and ledger rows,
 * then prints a slip. Save checks the typed form first, resolves the transaction type and tender,
 * and only then opens the database transaction in which everything is written. The caller keeps
 * the PickUpTender, which resolveTender fills and save reads for type and rate. Refusals show a
 * message and return nothing, except where the trading day could not be read, which returns
 * without a message from here.
 */
#include "tillcash/cashpickup.h"
#include "core/tenderuse.h"

#include "core/aftersave.h"
#include "transactions/documentrows.h"

#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/textcheck.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "documents/transactiontotals.h"
#include "ledger/chartofaccounts.h"
#include "ledger/postingengine.h"
#include "tillcash/cashpickupslip.h"
#include "tillcash/tilltakings.h"

#include <QSqlQuery>

namespace qm::tillcash {

namespace {

void refusePickUp(const QString& text, MsgIcon icon = MsgIcon::Warning, const QString& title = kPickUpErrorTitle)
{
    msgBox(text, title, icon);
}

// The document number typed: a number that fits the column, rounded to a
// whole number as the column stores it.
std::optional<qint32> typedDocNo(const QString& text)
{
    if (!isNumeric(text)) return std::nullopt;
    try {
        // A numeric text too large for the column throws here and is treated like one that is not
        // a number.
        return toInt32(text);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Money> typedAmount(const QString& text)
{
    // Blank text is no amount at all, not zero, so save answers it with its "Must be Numeric"
    // message.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return fmt::parseMoney(text);
}

QString formatAmountText(const QString& text)
{
    try {
        if (const auto m = typedAmount(text)) return fmt::money(*m);
    } catch (const AppError&) {
        // A number past the money range stays as typed; the save refuses it.
    }
    return text;
}

QList<PickUpTenderChoice> CashPickUp::tenders(DbConnection& db)
{
    // The list offers tenders for pick-up use, but a typed name can be anything, so resolveTender
    // tests the tender again.
    QList<PickUpTenderChoice> out;
    for (const TillTender& t : tillTenders(db, TenderUse::PickUp)) out << PickUpTenderChoice{t.tranType, t.name};
    return out;
}

QString CashPickUp::controlAccountId(DbConnection& db)
{
    const std::optional<QString> account = ledger::cashControlAccount(db);
    // "0" stands for no control account; save then leaves out the control and destination rows.
    return account && !account->trimmed().isEmpty() ? *account : QStringLiteral("0");
}

int CashPickUp::tranType(DbConnection& db)
{
    // Takes the lowest type in the category: with 14 and 21 present the answer is 14. No type at
    // all gives 0, which save refuses.
    const QVariant type =
        db.scalar(db.dialect().limit(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE CATEGORYID = ? ORDER BY TRANTYPE"), 1),
                  {category::CashPickup});
    return type.isNull() ? 0 : type.toInt();
}

// Fills tender from the list's id when there is one, otherwise from the typed name. False means a
// message has been shown. True does not promise a usable tender: an empty text and "COD RETURN"
// both return true with type 0, so callers must look at tenderType as well.
bool CashPickUp::resolveTender(DbConnection& db, const QString& text, int listTenderId, PickUpTender& tender)
{
    // No tender named is none: the last pick-up's tender is not taken again.
    if (text.isEmpty()) {
        tender = PickUpTender{0, Rate(1)};
        return true;
    }
    std::optional<NamedTenderType> found;
    if (listTenderId > 0) {
        if (const auto row = db.firstRow(QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {listTenderId}))
            found = NamedTenderType{row->value(0).toInt(), Rate::fromVariant(row->value(1))};
    } else {
        found = tenderTypeNamed(db, text);
    }
    tender.refused = false;
    if (found) {
        if (const auto no = tenderPaymentRefusal(db, found->tranType, TenderUse::PickUp)) {
            // The refused mark tells save that the reason has been shown, so it adds no message of
            // its own.
            tender = PickUpTender{0, Rate(1), true};
            msgBox(*no, QStringLiteral("Cash Out Error"), MsgIcon::Warning);
            return false;
        }
        tender.tenderType = found->tranType;
        // A tender without an exchange rate gets the default Rate, which save later turns down as
        // not set.
        tender.rate = found->exchange.value_or(Rate());
        return true;
    }
    tender.tenderType = 0;
    tender.rate = Rate(1);
    if (text.toUpper() == QLatin1String("COD RETURN")) return true;
    msgBox(QStringLiteral("Tender Type Not Found"), QStringLiteral("Cash Out Error"), MsgIcon::Stop);
    return false;
}

std::optional<SavedPickUp> CashPickUp::save(DbConnection& db, const PickUpForm& form, PickUpTender& tender, const PickUpHooks& hooks)
{
    const std::optional<qint32> docNo = typedDocNo(form.docNo);
    if (!docNo) {
        refusePickUp(QStringLiteral("Document No Must be Numeric"));
        return std::nullopt;
    }
    // The limit is tested before the text is parsed, so an amount that is too large gets its own
    // message.
    if (typedBeyondLimit(Figure::Amount, form.amount)) {
        refusePickUp(beyondLimitText(QStringLiteral("Amount Out"), Figure::Amount));
        return std::nullopt;
    }
    const std::optional<Money> amount = typedAmount(form.amount);
    if (!amount) {
        refusePickUp(QStringLiteral("Amount Out Must be Numeric"));
        return std::nullopt;
    }
    const TradingDay day = IsTradingDayOpen();
    if (day == TradingDay::Unread) return std::nullopt;
    if (day == TradingDay::Closed) {
        refusePickUp(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), MsgIcon::Warning,
               QStringLiteral("Receiving Error"));
        return std::nullopt;
    }
    if (*amount <= Money()) {
        refusePickUp(QStringLiteral("Amount Out Must Be Greater Than Zero"));
        return std::nullopt;
    }
    // The class name is needed here: the new variable already hides the method of the same name
    // within its own initialiser.
    const int tranType = CashPickUp::tranType(db);
    if (tranType == 0) {
        refusePickUp(QStringLiteral("System failed to get Transaction Type"), MsgIcon::Stop);
        return std::nullopt;
    }
    // The hook runs for a refused tender as well as for an unknown one, since both return false.
    if (!resolveTender(db, form.tenderText, form.listTenderId, tender) && hooks.tenderNotFound) hooks.tenderNotFound();
    if (tender.tenderType == 0) {
        if (!tender.refused) refusePickUp(QStringLiteral("System failed to get Tender Type"), MsgIcon::Stop);
        return std::nullopt;
    }
    // The base value divides by the rate: a tender without one cannot be
    // taken out, and nothing is written for it.
    if (tender.rate <= Rate()) {
        refusePickUp(QStringLiteral("The tender's exchange rate is not set"), MsgIcon::Stop);
        return std::nullopt;
    }
    if (!db.exists(QStringLiteral("SELECT 1 FROM CONTROLS"))) {
        refusePickUp(QStringLiteral("System failed to get Transaction Number"), MsgIcon::Stop);
        return std::nullopt;
    }
    checkTextFields(db, QStringLiteral("TRANSACTIONS"), {{QStringLiteral("CORPORATEMEMBER"), QStringLiteral("Comment"), form.comment}});
    // Numbers the rows carry; a value out of range stops here, before any write.
    const int branch = ledger::localBranchNumber();
    const int controlAccount = toInt16(form.controlAccountId);
    const Rate baseRate = GetDefaultTenderRate();
    // The clock is read once, so the line's date and time and the ledger date agree even when a
    // save crosses midnight.
    const QDateTime now = Clock::now();
    const QDate today = now.date();

    const Session& here = session();
    SavedPickUp out;
    out.tranType = tranType;
    {
        // The transaction number, document line, total and ledger rows belong together, so the
        // commit comes after the last of them.
        Transaction tx(db);
        out.transNo = Counters::take(db, QStringLiteral("NEXTTRANSACTIONNO"));
        pos::DocumentRow line;
        line.branchNo = here.branch.branchNo;
        line.productCode = 7;
        line.packSize = Quantity(1);
        line.tranType = out.tranType;
        line.tenderType = tender.tenderType;
        // Quantity, prices and line total are all zero; the money is carried by accPayment alone.
        line.quantity = Quantity(0);
        line.priceB4Tax = Money();
        line.costPrice = Money();
        line.sellingPrice = Money();
        line.lineTotal = Money();
        line.discountAmount = Money();
        line.accPayment = *amount;
        line.corporateMember = form.comment;
        line.comment = form.comment;
        line.tillNo = here.tillNo;
        line.transNo = out.transNo;
        line.transLineNo = 1;
        line.docNo = *docNo;
        line.baseCurrencyRate = baseRate;
        line.userId = here.user.id;
        line.authorizedBy = form.authorisedBy;
        line.timeTrans = today;
        line.tTime = now.time();
        pos::writeDocumentRow(db, line);

        documents::TenderTotal total;
        total.transNo = out.transNo;
        total.tenderType = tender.tenderType;
        // Both figures are in the tender's own currency, with the rate stored beside them.
        total.transTotal = *amount;
        total.amountTendered = *amount;
        total.tenderExchange = tender.rate;
        total.authorisedBy = form.authorisedBy;
        total.head = documents::DocumentHead{here.branch.branchNo, out.tranType, 0};  // the line leaves ACCOUNTID at its default
        documents::WriteTransactionTotal(db, total);

        // The money leaves the drawer: the tender's cash book is credited
        // with it in the tender's currency, the cash control account beside
        // it with its base value, and the account the pick-up's type names
        // (where the money goes: the safe, the bank) is debited. Without
        // that setup or a control account the control line would stand
        // alone, so only the cash book's own row is written.
        const Money base = ledger::baseAtRate(*amount, tender.rate);
        const ledger::JournalSetup destination = ledger::readTranTypeSetup(db, out.tranType, today);
        const ledger::JournalSetup cashBook = ledger::readTenderSetup(db, tender.tenderType, today);
        // Both sides must be available, or neither is written. With only the cash book set up a
        // single row results, and with nothing set up the row list stays empty and no journal
        // number is taken.
        const bool balanced = destination.posts() && controlAccount != 0;
        const ledger::JournalRef ref{QStringLiteral("Cash-P-up-"), out.transNo, form.comment};
        QVector<ledger::GLRow> rows;
        if (balanced || cashBook.posts()) out.journalId = ledger::NextJournalID(db);
        if (balanced)
            rows << ledger::ownAccountRow(branch, out.journalId, controlAccount, out.transNo, today, destination.period, ref.details,
                                          ref.ref(), Money(), base);
        if (cashBook.posts())
            rows << ledger::tenderJournalRow(cashBook, out.journalId, *amount, tender.rate,
                                             {QStringLiteral("Cash Pick Up"), out.transNo, form.comment}, ledger::Side::Credit);
        if (balanced) {
            ledger::CostAmounts paidOut;
            paidOut.tendered = base;
            // A journal number is asked for again for the destination rows, while out.journalId
            // keeps the one from the first request.
            rows += ledger::tranTypeJournalRows(destination, ledger::NextJournalID(db), paidOut, ref);
        }
        ledger::WriteGLTransactions(db, rows);
        tx.commit();
    }

    // Saved: the slip and the drawer can only fail as printing, and the
    // window then clears as after any saved pick-up.
    runAfterSave(QStringLiteral("Cash pick-up %1").arg(out.transNo), [&] {
        // A hook given by the caller takes the place of the usual drawer opening. The slip gets
        // the document number as typed, not the rounded one stored on the line.
        printPickUpSlip(db, pickUpSlipHere(form.docNo, out.transNo, *amount, form.comment),
                        hooks.openCashDrawer ? hooks.openCashDrawer : std::function<void()>(&documents::OpenCashDrawer));
    });
    return out;
}

QString pickUpSavedText(const PickUpForm& form, const SavedPickUp& saved)
{
    const std::optional<Money> amount = typedAmount(form.amount);
    // Shows the number as stored, so a typed 12.7 reads 13; text that does not convert is shown as
    // typed.
    const std::optional<qint32> docNo = typedDocNo(form.docNo);
    return QStringLiteral("Pick-up %1 %2 saved as transaction %3, Document No %4")
        .arg(amount ? fmt::money(*amount) : form.amount.trimmed(), form.tenderText.trimmed(), QString::number(saved.transNo),
             docNo ? QString::number(*docNo) : form.docNo.trimmed());
}

}  // namespace qm::tillcash
