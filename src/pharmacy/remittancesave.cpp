#include "pharmacy/remittancesave.h"

#include "core/aftersave.h"
#include "core/tenderuse.h"
#include "core/apperror.h"
#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/dialect.h"
#include "core/documentwrite.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/messages.h"
#include "core/textcheck.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "documents/documentloader.h"
#include "documents/transactiontotals.h"
#include "ledger/postingengine.h"
#include "pharmacy/remittancereceipt.h"
#include "debtors/balances.h"
#include "debtors/debtorperiod.h"
#include "debtors/debtorpostings.h"
#include "debtors/ledgerlink.h"
#include "transactions/documentrows.h"

#include <QMap>
#include <QSqlRecord>
#include <algorithm>

namespace qm::pharmacy {

namespace remittancesave {

const QString kSaveError = QStringLiteral("Detailed Account Payments Error");
const QString kSalesError = QStringLiteral("Sales Error");
// The system code of a debtor payment line.
constexpr int kDebtorPaymentCode = 2;

RemittanceSaveResult refused(const QString& text, MsgIcon icon = MsgIcon::Warning, const QString& title = kSaveError)
{
    msgBox(text, title, icon);
    return {};
}

}  // namespace remittancesave

std::optional<RemittanceTender> ChooseTender(DbConnection& db, const QString& name, pos::ChequeDetails& cheque,
                                             const std::function<std::optional<pos::ChequeDetails>()>& captureChequeHolder, bool* notFound)
{
    using namespace remittancesave;
    const std::optional<RemittanceTender> t = findRemittanceTender(db, name);
    if (notFound) *notFound = !t;
    if (!t) {
        msgBox(QStringLiteral("Tender Type Not Found"), kSalesError, MsgIcon::Stop);
        return std::nullopt;
    }
    // A remittance pays into a debtor's account: only money does.
    if (const auto no = tenderPaymentRefusal(db, t->tranType, TenderUse::AccountPayment)) {
        if (notFound) *notFound = true;
        msgBox(*no, kSalesError, MsgIcon::Warning);
        return std::nullopt;
    }
    if (t->holderDetails) {
        if (const auto handed = captureChequeHolder ? captureChequeHolder() : openModal(pos::kChequesWindow)) cheque = *handed;
        if (!cheque.captured()) {
            msgBox(QStringLiteral("Contact information for this tender was not captured"), kSalesError, MsgIcon::Warning);
            return std::nullopt;
        }
    }
    return t;
}

Money remittanceBaseTotal(const QList<RemittanceLine>& lines)
{
    Money total;
    for (const RemittanceLine& l : lines) total += ledger::baseAtRate(l.awarded, l.rate);
    return total;
}

RemittanceSaveResult SaveRemittancePayments(DbConnection& db, const RemittanceForm& form, const RemittanceSaveHooks& hooks)
{
    using namespace remittancesave;
    const Session who = session();

    // Checks: nothing is written until every one has passed.
    if (form.surname.isEmpty() || form.accountNo.isEmpty()) return refused(QStringLiteral("Select the debtor's account"));
    if (!isNumeric(form.accountId) || toInt32(form.accountId) == 0) return refused(QStringLiteral("Select the debtor's account"));
    const int accountId = toInt32(form.accountId);
    if (form.lines.isEmpty()) return refused(QStringLiteral("Select the script to pay"));
    const QString reference = form.reference.trimmed();
    if (reference.isEmpty()) return refused(QStringLiteral("Enter payment reference"));
    // A line at rate 0 has no base value: the whole remittance waits for it.
    for (const RemittanceLine& l : form.lines)
        if (l.rate <= Rate()) {
            showStandardError(AppError::divisionByZero());
            return {};
        }
    const Money baseTotal = remittanceBaseTotal(form.lines);
    // The tender again, as the window last chose it; one that asks for a
    // supervisor's authorisation goes ahead only with it.
    pos::ChequeDetails cheque = form.cheque;
    const std::optional<RemittanceTender> tender = ChooseTender(db, form.tenderName, cheque, hooks.captureChequeHolder);
    if (!tender) return {};
    if (tender->seekAuthorisation && !(hooks.checkAuthorisation ? hooks.checkAuthorisation() : checkAuthorisation().has_value())) return {};
    if (baseTotal <= Money()) return {RemittanceSaveStatus::NothingToSave, std::nullopt};

    const auto debtor = db.firstRow(db.dialect().limit(QStringLiteral("SELECT TITLE, FIRSTNAME, SURNAME, STREET, AREA, CITY FROM DEBTORS WHERE ") +
                                                           db.dialect().textEquals(QStringLiteral("ACCOUNTNO")) + QStringLiteral(" ORDER BY ACCOUNTID"),
                                                       1),
                                    {form.accountNo});
    if (!debtor) {
        msgBox(QStringLiteral("This is not a valid account"), QStringLiteral("Detailed Account Payments"), MsgIcon::Warning);
        return {RemittanceSaveStatus::InvalidAccount, std::nullopt};
    }
    // A payment dated in a closed debtors period would be counted nowhere.
    if (debtors::inClosedPeriod(db, Clock::today()))
        return refused(debtors::closedPeriodText(), MsgIcon::Stop, debtors::closedPeriodTitle());
    if (!form.accountPaymentType) return refused(QStringLiteral("System failed to get Transaction Type"), MsgIcon::Stop);
    if (!db.exists(QStringLiteral("SELECT 1 FROM CONTROLS"))) return refused(QStringLiteral("System failed to get Transaction Number"), MsgIcon::Stop);
    QString problem = firstTextProblem(db, QStringLiteral("TRANSACTIONS"), {{QStringLiteral("COMMENT"), QStringLiteral("Reference"), reference}});
    if (problem.isEmpty())
        problem = firstTextProblem(db, QStringLiteral("ACC_GLTRANSACTIONS"), {{QStringLiteral("DETAILS"), QStringLiteral("Reference"), reference}});
    if (!problem.isEmpty()) return refused(problem);

    SavedRemittance out;
    out.baseTotal = baseTotal;
    for (const RemittanceLine& l : form.lines) out.tendered += l.awarded;
    out.holder = {debtor->value(0).toString(), debtor->value(1).toString(), debtor->value(2).toString(),
                  debtor->value(3).toString(), debtor->value(4).toString(), debtor->value(5).toString()};
    const int payType = *form.accountPaymentType;
    const Rate baseRate = GetDefaultTenderRate();
    const QDateTime now = Clock::now();
    const QDate today = now.date();
    // One attempt at the payment, in its own transaction; run again when
    // the server gives the transaction up. An award beyond what its script
    // still claims (another remittance paid it meanwhile) refuses the whole
    // remittance.
    struct WriteRefusal {
        QString text;
        MsgIcon icon = MsgIcon::Warning;
        QString title = kSaveError;
    };
    std::optional<WriteRefusal> beyondClaim;
    const auto write = [&]() -> std::optional<SavedRemittance> {
        SavedRemittance saved = out;
        Transaction tx(db);
        // In the lock order of every document (core/documentwrite.h):
        // 3. the society's own ledger account (opened now for an account
        // without one), then its balance, which falls by the base total;
        const qint64 societyLedger = debtors::debtorLedgerAccount(db, accountId);
        debtors::changeBalance(db, accountId, -baseTotal, debtors::MissingBalance::Create);
        // Holding it: the account is still there (a delete waits for that
        // row) and today lies in the open debtors period (a year-end
        // committed meanwhile is seen).
        try {
            debtors::checkHeldAccount(db, accountId, today,
                                      debtors::PostingRefusal{QStringLiteral("This is not a valid account"), QStringLiteral("Detailed Account Payments")});
        } catch (const debtors::PostingRefused& r) {
            beyondClaim = WriteRefusal{r.refusal.text, r.refusal.icon, r.refusal.title};
            return std::nullopt;
        }
        // 4. the scripts' lines, held (in script order) while their awards
        // are read again and moved, then the patients' unpaid amounts;
        QList<int> scripts;
        for (const RemittanceLine& l : form.lines)
            if (!scripts.contains(l.scriptNo)) scripts << l.scriptNo;
        std::sort(scripts.begin(), scripts.end());
        for (int scriptNo : scripts)
            db.exec(db.dialect().selectForUpdate(QStringLiteral("SCRIPTNO"), QStringLiteral("SCRIPT"), QStringLiteral("SCRIPTNO = ?")), {scriptNo})
                .finish();
        QMap<std::pair<int, int>, Money> unpaid;  // by member code and dependant, the order they are written in
        for (const RemittanceLine& l : form.lines) {
            // The claim as it stands now, with the awards of this
            // remittance's earlier lines.
            const std::optional<ScriptClaim> claim = lookUpScriptClaim(db, l.scriptNo);
            const Money open = claim ? claim->claimed : Money();
            if (l.awarded > open) {
                beyondClaim = WriteRefusal{QStringLiteral("Script No %1: the award of %2 is more than what the script still claims (%3). "
                                                          "The remittance has not been saved.")
                                               .arg(l.scriptNo)
                                               .arg(fmt::money(l.awarded), fmt::money(open))};
                return std::nullopt;
            }
            const Money baseAward = ledger::baseAtRate(l.awarded, l.rate);
            // A later award comes off the patient's unpaid amount; a first one
            // leaves the part not awarded on it.
            const Money prevAwards = claim ? claim->prevAwards : l.prevAwards;
            const Money claimed = claim ? claim->claimed : l.claimed;
            unpaid[{l.memberCode, l.dependentId}] += ledger::baseAtRate(prevAwards > Money() ? -l.awarded : claimed - l.awarded, l.rate);
            if (baseAward > Money())
                db.execute(QStringLiteral("UPDATE SCRIPT SET MEDAIDAWARD = ")
                               + db.dialect().addedToColumn(QStringLiteral("MEDAIDAWARD"))
                               + QStringLiteral(" WHERE SCRIPTNO = ? AND SCRIPTLINENO = 1 AND INGREDIENTID <= 1"),
                           {baseAward.toVariant(), l.scriptNo});
        }
        for (auto it = unpaid.cbegin(); it != unpaid.cend(); ++it)
            db.execute(QStringLiteral("UPDATE PATIENTDEPENDENTS SET UNPAIDSCRIPTS = ")
                           + db.dialect().addedToColumn(QStringLiteral("UNPAIDSCRIPTS"))
                           + QStringLiteral(" WHERE MEMBERCODE = ? AND DEPENDENTID = ?"),
                       {it.value().toVariant(), it.key().first, it.key().second});
        // 5. the numbers, then only the payment's own rows.
        const QList<qint64> numbers = Counters::take(db, {QStringLiteral("NEXTPAYMENTNO"), QStringLiteral("NEXTTRANSACTIONNO")});
        saved.docNo = numbers.at(0);
        saved.transNo = numbers.at(1);

        for (int row = 0; row < form.lines.size(); ++row) {
            const RemittanceLine& l = form.lines.at(row);
            const Money baseAward = ledger::baseAtRate(l.awarded, l.rate);
            pos::DocumentRow line;
            line.branchNo = who.branch.branchNo;
            line.productCode = kDebtorPaymentCode;
            line.packSize = Quantity(1);
            line.tranType = payType;
            line.tenderType = tender->tranType;
            line.accountId = accountId;
            line.taxCode = 1;
            line.quantity = Quantity(0);
            line.qtyLeft = Quantity(0);
            line.originalQty = Quantity(0);
            line.costPrice = Money();
            line.sellingPrice = Money();
            line.lineTotal = Money();
            line.accPayment = baseAward;
            line.forexExchangeRate = documentExchangeRate(db);
            line.tillNo = who.tillNo;
            line.transNo = saved.transNo;
            line.transLineNo = row + 1;
            line.scriptNo = l.scriptNo;
            line.docNo = saved.docNo;
            line.comment = reference;
            line.baseCurrencyRate = baseRate;
            line.userId = who.user.id;
            line.timeTrans = today;
            line.tTime = now.time();
            pos::writeDocumentRow(db, line);
        }

        documents::TenderTotal total;
        total.transNo = saved.transNo;
        total.tenderType = tender->tranType;
        total.amountTendered = saved.tendered;
        total.tenderExchange = tender->rate;
        total.head = documents::DocumentHead{who.branch.branchNo, payType, accountId};  // as the lines above have it
        documents::WriteTransactionTotal(db, total);

        // The payment's journal by the account payment type, the money into
        // the tender's cash book, and the society's own ledger account
        // credited beside the payment's journal only: without that journal
        // the credit would stand alone.
        ledger::CostAmounts amounts;
        amounts.tendered = baseTotal;
        const QString remit = QStringLiteral("Med Aid Remit");
        const qint64 journal =
            ledger::postTranTypeJournal(db, payType, amounts, today, {remit + QLatin1Char('-'), saved.transNo, QStringLiteral("Med Aid Remittance")});
        ledger::NextJournalID(db);  // taken and left unused, as the tills always did
        ledger::postTenderJournal(db, tender->tranType, saved.tendered, tender->rate, today, {remit, saved.transNo, reference},
                                  ledger::Side::Debit);
        ledger::postOwnAccountRow(db, journal, societyLedger, today, {remit + QLatin1Char('-'), saved.transNo, QStringLiteral("Acc-Rec")},
                                  Money(), baseTotal);
        tx.commit();
        return saved;
    };
    const std::optional<SavedRemittance> saved = writeDocument(db, write);
    if (!saved) return refused(beyondClaim->text, beyondClaim->icon, beyondClaim->title);
    out = *saved;

    // The payment is saved: a receipt that fails is a printing problem and
    // the window still empties, so the remittance is never saved twice.
    runAfterSave(QStringLiteral("Remittance payment %1").arg(out.transNo), [&] {
        RemittanceReceipt receipt;
        receipt.slip = documents::loadSlipSettings(db);
        receipt.userFullName = who.user.fullName;
        receipt.tillNo = who.tillNo;
        receipt.printedAt = Clock::now();
        receipt.amountPaid = out.baseTotal;
        receipt.accountNo = form.accountNo;
        receipt.holder = out.holder;
        receipt.reference = form.reference;
        receipt.tenderName = form.tenderName;
        receipt.transNo = out.transNo;
        printRemittanceReceipt(db, receipt);
    });
    return {RemittanceSaveStatus::Saved, out};
}

}  // namespace qm::pharmacy
