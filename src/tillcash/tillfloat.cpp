/*
 * Looks up a till operator, replaces the single float row that operator holds in TILLFLOAT, and
 * prints a receipt to sign. The id found by lookUp comes back to save in the form, together with
 * the amount still as typed text. The save commits before any receipt work starts. The receipt
 * then travels through a file: its bytes are written there first, and the print job is made from
 * that file.
 */
#include "tillcash/tillfloat.h"

#include "core/aftersave.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/figures.h"
#include "core/formats.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/upsert.h"
#include "core/workstation.h"
#include "documents/receiptprint.h"
#include "documents/sliptext.h"
#include "tillcash/cashpickup.h"
#include "tillcash/cashup.h"

#include <QSqlQuery>

namespace qm::tillcash {

using namespace qm::documents;

QList<FloatOperatorChoice> TillFloat::operators(DbConnection& db)
{
    QList<FloatOperatorChoice> out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT USERID, USERNAME FROM SYSTEMUSERS ORDER BY ") +
                          db.dialect().folded(QStringLiteral("USERNAME")) + QStringLiteral(", USERID"));
    while (q.next()) out << FloatOperatorChoice{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

std::optional<Money> TillFloat::floatOf(DbConnection& db, int operatorId)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT AMOUNT FROM TILLFLOAT WHERE TILLOPERATOR = ?"), {operatorId});
    // No row stays distinct from a float of 0, which comes back as an amount.
    if (!v.isValid()) return std::nullopt;
    return Money::fromVariant(v);
}

std::optional<FloatOperator> TillFloat::lookUp(DbConnection& db, const QString& text, int listUserId)
{
    const QString select = QStringLiteral("SELECT USERID, FULLNAME FROM SYSTEMUSERS WHERE ");
    std::optional<QSqlRecord> row;
    // A list id wins over the text, and an id without a user does not fall back to it. With
    // neither, no query runs and the operator counts as not found. Should several names match, the
    // lowest USERID is taken.
    if (listUserId > 0)
        row = db.firstRow(select + QStringLiteral("USERID = ?"), {listUserId});
    else if (!text.isEmpty())
        row = db.firstRow(db.dialect().limit(select + db.dialect().textEquals(QStringLiteral("USERNAME")) + QStringLiteral(" ORDER BY USERID"), 1),
                          {text});
    if (!row) {
        msgBox(QStringLiteral("Till Operator not found"));
        return std::nullopt;
    }
    FloatOperator op;
    op.userId = row->value(0).toInt();
    op.fullName = row->value(1).toString();
    op.amount = floatOf(db, op.userId);
    return op;
}

TillFloat::Refusal TillFloat::save(DbConnection& db, const TillFloatForm& form)
{
    const QString& title = kTillFloatErrorTitle;
    // Tested before parsing, so that an amount over the limit gets its own message instead of the
    // general one for invalid input.
    if (typedBeyondLimit(Figure::Amount, form.amount)) {
        msgBox(beyondLimitText(QStringLiteral("Amount"), Figure::Amount), title, MsgIcon::Warning);
        return Refusal::Amount;
    }
    std::optional<Money> amount;
    try {
        amount = typedAmount(form.amount);
    } catch (const AppError&) {
        // Past the money range: no amount a float can hold.
    }
    if (!amount) {
        msgBox(QStringLiteral("Invalid amount entered"), title, MsgIcon::Warning);
        return Refusal::Amount;
    }
    // Zero passes, so a float can be set to 0; its row remains.
    if (amount->isNegative()) {
        msgBox(QStringLiteral("Amount must not be less than zero"), title, MsgIcon::Warning);
        return Refusal::Amount;
    }
    // A float belongs to an operator: never stored under operator 0.
    if (form.operatorId <= 0) {
        msgBox(QStringLiteral("Till Operator not found"));
        return Refusal::Operator;
    }
    const Session& here = session();
    // Read once, so that the row and the receipt carry the same day even when midnight passes
    // between them.
    const QDate today = Clock::today();
    {
        // The block ends the transaction before the printing, and an exception in the write skips
        // both the commit and the receipt.
        Transaction tx(db);
        // The operator id is bound first for the insert but last for the update, following the
        // placeholders.
        insertOrUpdate(db, QStringLiteral("INSERT INTO TILLFLOAT (TILLOPERATOR, AMOUNT, USERID, TIMETRANS) VALUES (?, ?, ?, ?)"),
                       {form.operatorId, amount->toVariant(), here.user.id, today},
                       QStringLiteral("UPDATE TILLFLOAT SET AMOUNT = ?, USERID = ?, TIMETRANS = ? WHERE TILLOPERATOR = ?"),
                       {amount->toVariant(), here.user.id, today, form.operatorId});
        tx.commit();
    }
    const TillFloatReceipt receipt{today, form.name, *amount};
    runAfterSave(QStringLiteral("The float of %1").arg(form.name), [&] {
        // Printing depends on the slip having been saved, because the job reads the file and not
        // these bytes.
        if (saveSlip(SlipResult{WriteTillFloatReceipt(receipt, here.printers.is32Columns), {}, {}, {}}, SlipFailureBox::Standard))
            PrintTillFloatReceipt();
    });
    return Refusal::None;
}

QByteArray WriteTillFloatReceipt(const TillFloatReceipt& r, bool narrow)
{
    const int width = narrow ? 32 : 40;
    // Centres the 18-character title: (32 - 18) / 2 = 7 and (40 - 18) / 2 = 11.
    const QString indent = slip::blanks(narrow ? 7 : 11);
    slip::SlipText t;
    t.line(indent + QStringLiteral("Till Float Receipt"));
    t.line(indent + QString(18, QLatin1Char('=')));
    t.line();
    t.line(QStringLiteral("Received on: ") + slip::slipDate(r.receivedOn));
    t.line();
    t.dashLine(width);
    t.line();
    // With the 2 characters before it, a name cut to 30 just fills the narrow width of 32.
    t.line(QStringLiteral("I ") + slip::cut(r.name, 30));
    t.line(QStringLiteral("Accept ") + fmt::money(r.amount) + QStringLiteral(" As Float"));
    t.line();
    // Underscores pad the 10-character label to the full width, leaving 22 or 30 to sign on.
    t.line(QStringLiteral("Signature:").leftJustified(width, QLatin1Char('_')));
    t.blankLines(2);
    t.dashLine(width);
    t.blankLines(3);
    t.line(codes::PaperCut);
    return t.bytes();
}

QList<QByteArray> tillFloatJob(const QByteArray& receiptFile)
{
    QList<QByteArray> pieces;
    for (const QByteArray& line : slip::slipFileLines(receiptFile)) pieces << QByteArray("\r\n") + line;
    return pieces;
}

void PrintTillFloatReceipt() { documents::printSlipFile(receiptFilePath(), QStringLiteral("Till Float"), tillFloatJob); }

}  // namespace qm::tillcash
