/*
 * Reads and writes the TAXCODES table for the VAT window and for codes exchanged as whole records.
 * Codes and rates arrive from the window as text and are checked with isNumeric before conversion.
 * save() talks to the operator itself and reports the outcome as a SaveResult, while the other
 * methods show no messages.
 */
#include "reference/vatcodes.h"

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/upsert.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QSqlQuery>

namespace qm::reference {

// Gives no value both for text that is not numeric and for a code without a row; callers cannot
// tell the two apart.
std::optional<Money> VatCodes::rateOf(DbConnection& db, const QString& codeText)
{
    if (!isNumeric(codeText)) return std::nullopt;
    const int code = toInt16(codeText);
    const auto row = db.firstRow(QStringLiteral("SELECT TAXAMOUNT FROM TAXCODES WHERE TAXCODE = ?"), {code});
    if (!row) return std::nullopt;
    return Money::fromVariant(row->value(0));
}

// Text that is not numeric comes back untouched, so the operator still sees what was typed.
// Otherwise 20 becomes 20.00 and 17.125 becomes 17.13, halves going away from zero.
QString VatCodes::formatRate(const QString& text)
{
    if (!isNumeric(text)) return text;
    return Decimal<6>::parse(text.trimmed())->toString(2, Rounding::HalfAwayFromZero);
}

// Both texts are checked before the table is touched, the code first. A new code is inserted at
// once; an existing one is changed only after the operator agrees.
VatCodes::SaveResult VatCodes::save(DbConnection& db, const QString& codeText, const QString& rateText)
{
    const QString errorTitle = QStringLiteral("VAT Codes Error");
    if (!isNumeric(codeText)) {
        msgBox(QStringLiteral("Enter Numeric Tax Code"), errorTitle, MsgIcon::Warning);
        return SaveResult::InvalidCode;
    }
    if (!isNumeric(rateText)) {
        msgBox(QStringLiteral("Enter Numeric VAT % (0 ..100)"), errorTitle, MsgIcon::Warning);
        return SaveResult::InvalidRate;
    }
    const auto exact = Decimal<6>::parse(rateText.trimmed());
    // The range is judged on the six-decimal value, before rounding to four: 100.00004 is refused
    // here, though it would round to 100.0000. Both 0 and 100 are accepted.
    if (*exact < Decimal<6>(0) || *exact > Decimal<6>(100)) {
        msgBox(QStringLiteral("Valid VAT % range is (0 ..100)"), errorTitle, MsgIcon::Warning);
        return SaveResult::OutOfRange;
    }
    const int code = toInt16(codeText);
    // Halves go to the even digit, so 17.12345 is stored as 17.1234 and 17.12355 as 17.1236.
    const Money rate = exact->convert<4>(Rounding::HalfEven);
    const QDate today = Clock::today();
    const QString title = QStringLiteral("Tax Codes");
    if (!db.exists(QStringLiteral("SELECT 1 FROM TAXCODES WHERE TAXCODE = ?"), {code})) {
        db.execute(QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TIMETRANS) VALUES (?, ?, ?)"),
                   {code, rate.toVariant(), today});
        msgBox(QStringLiteral("Tax Code Created"), title, MsgIcon::Information);
        return SaveResult::Created;
    }
    // Any answer other than Yes leaves the row as it was.
    if (msgBox(QStringLiteral("Tax Code Already Exist. Overwrite (y/n)"), QStringLiteral("TaxCodes"), MsgIcon::None,
               MsgButtons::YesNo) != MsgAnswer::Yes) {
        msgBox(QStringLiteral("Tax Code not updated"), title, MsgIcon::Information);
        return SaveResult::NotUpdated;
    }
    // Only the rate and the date change; the row's TAXSTATUS and FISCALVATCODE keep their values.
    db.execute(QStringLiteral("UPDATE TAXCODES SET TAXAMOUNT = ?, TIMETRANS = ? WHERE TAXCODE = ?"), {rate.toVariant(), today, code});
    msgBox(QStringLiteral("Tax Code updated"), title, MsgIcon::Information);
    return SaveResult::Updated;
}

// Lists the codes in ascending order. A null status or fiscal code is read as an empty string,
// which addExchanged() turns back into null.
QList<VatCodes::Code> VatCodes::all(DbConnection& db)
{
    QList<Code> codes;
    QSqlQuery q = db.exec(QStringLiteral("SELECT TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE FROM TAXCODES ORDER BY TAXCODE"));
    while (q.next())
        codes.append({q.value(0).toInt(), Money::fromVariant(q.value(1)), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    return codes;
}

// Inserts a full record without asking anyone, dated with the caller's day instead of today's.
bool VatCodes::addExchanged(DbConnection& db, const Code& code, const QDate& day)
{
    // Binds an empty text as a typed null, so an absent status or letter is not stored as an empty
    // string.
    const auto orNull = [](const QString& text) { return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text); };
    return insertUnlessTaken(db,
                             QStringLiteral("INSERT INTO TAXCODES (TAXCODE, TAXAMOUNT, TAXSTATUS, FISCALVATCODE, TIMETRANS) VALUES (?, ?, ?, ?, ?)"),
                             {code.code, code.rate.toVariant(), orNull(code.status), orNull(code.fiscalLetter), day}, QStringLiteral("TAXCODE"));
}

}  // namespace qm::reference
