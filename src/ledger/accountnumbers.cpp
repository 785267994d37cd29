/*
 * Takes typed account numbers apart and reads from the database the account data that journal work
 * needs. The splitters only cut text and fall back to the session's branch; they do not check that
 * an account exists. The look-ups differ in how they report a missing row: most show a warning box
 * and return an empty or zero result, while an unknown supplier gives a plain 0.
 */
#include "ledger/accountnumbers.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/session.h"
#include "core/lookups.h"
#include "core/messages.h"

namespace qm::ledger {

// With hasBranch, "01-200-000" is cut at the first separator into branch "01" and rest "200-000",
// then into main "200" and sub "000". Without it, "200-000" is cut once and the session supplies
// the branch.
void SplitGLAccountNo(bool hasBranch, const QString& text, QString& mainNo, QString& subNo, QString& branchNo)
{
    QChar sep;
    if (text.contains(QLatin1Char('-')))
        sep = QLatin1Char('-');
    else if (text.contains(QLatin1Char('/')))
        sep = QLatin1Char('/');
    if (sep.isNull()) {
        mainNo = QStringLiteral("0");
        subNo = QStringLiteral("0");
        branchNo = session().branch.branchNo;
        return;
    }
    QString rest = text;
    if (hasBranch) {
        const int at = text.indexOf(sep);
        branchNo = text.left(at);
        rest = text.mid(at + 1);
    } else {
        branchNo = session().branch.branchNo;
    }
    const int at = rest.indexOf(sep);
    if (at >= 0) {
        mainNo = rest.left(at);
        subNo = rest.mid(at + 1);
    } else {
        // A flagged text of the form MMM-SSS: no branch after all.
        const int first = text.indexOf(sep);
        // A flagged "200-000" arrives here because its rest, "000", has no separator left; the
        // branch "200" taken above is overwritten.
        mainNo = text.left(first);
        subNo = text.mid(first + 1);
        branchNo = session().branch.branchNo;
    }
}

// Only the first separator cuts: "01-D15-2" gives branch "01" and account "D15-2". Outer spaces
// are removed only from a text without a separator.
void SplitLedgerAccountNo(const QString& text, QString& accountNo, QString& branchNo)
{
    int at = text.indexOf(QLatin1Char('-'));
    if (at < 0) at = text.indexOf(QLatin1Char('/'));
    if (at >= 0) {
        branchNo = text.left(at);
        accountNo = text.mid(at + 1);
    } else {
        branchNo = session().branch.branchNo;
        accountNo = text.trimmed();
    }
}

int GetPaymentTranType(DbConnection& db, const QString& ledgerKind, const QString& /*unused*/)
{
    // " ar " counts as AR; a kind other than AR or AP throws before the database is read.
    const QString kind = ledgerKind.trimmed().toUpper();
    QString tender;
    if (kind == QLatin1String("AR"))
        tender = QStringLiteral("Account Payment");
    else if (kind == QLatin1String("AP"))
        tender = QStringLiteral("Supplier Payment");
    else
        throw AppError::invalidArgument();
    const auto t = tenderTypeNamed(db, tender);
    if (!t)
        msgBox(QStringLiteral("Tender Type Not Found"), QStringLiteral("Journal Capture Error"), MsgIcon::Warning);
    return t ? t->tranType : 0;
}

QString GetGLAccountNo(DbConnection& db, qint64 accountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT MAINACCOUNTNO, SUBACCOUNTNO FROM ACC_ACCOUNTNAMES WHERE ACCOUNTID = ?"),
                               {accountId});
    if (!r) {
        msgBox(QStringLiteral("General Ledger account not found"), QStringLiteral("GL Account Error"), MsgIcon::Warning);
        return {};
    }
    return r->value(0).toString() + QLatin1Char('-') + r->value(1).toString();
}

QString GetDebtorAccountNo(DbConnection& db, qint64 debtorAccountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ACCOUNTNO FROM DEBTORS WHERE ACCOUNTID = ?"), {debtorAccountId});
    if (!r) {
        msgBox(QStringLiteral("Debtor account not found"), QStringLiteral("GL Account Error"), MsgIcon::Warning);
        return {};
    }
    return r->value(0).toString();
}

qint64 GetSupplierGLAccountID(DbConnection& db, qint64 supplierCode)
{
    const auto r = db.firstRow(QStringLiteral("SELECT GLACCOUNTID FROM SUPPLIERS WHERE SUPPLIERCODE = ?"), {supplierCode});
    if (!r) return 0;
    const QVariant v = r->value(0);
    // A supplier without a ledger account throws, which keeps that case apart from the 0 for an
    // unknown supplier.
    if (v.isNull() || v.toString().trimmed().isEmpty()) throw AppError::invalidUseOfNull();
    return v.toLongLong();
}

}  // namespace qm::ledger
