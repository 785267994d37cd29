/*
 * Loads and saves the editable values of the controls row, driven by one table that gives each
 * field its column, its kind and, for numbers, its limit and the words used in messages. Loading
 * turns each column into a value by its kind. Saving takes only the changed fields, checks and
 * converts them all, and only then opens a transaction and writes them in a single UPDATE. A
 * refused field therefore leaves the whole row untouched.
 */
#include "reference/controlvariables.h"

#include "core/messages.h"
#include "core/figures.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <QDate>

namespace qm::reference {

const QList<ControlColumn>& ControlVariables::fields()
{
    // Built once, on the first call. Dates and texts carry no figure and no words, so the limit
    // check passes them by. A new field needs a row here and a place in the save order below;
    // without the latter its changes would be skipped.
    static const QList<ControlColumn> f{
        {ControlField::TransNo, QStringLiteral("NEXTTRANSACTIONNO"), ControlColumn::Whole, Figure::DocumentNo,
         QStringLiteral("Next Transaction No")},
        {ControlField::Interest, QStringLiteral("INTERESTPERCENT"), ControlColumn::Amount, Figure::Percent, QStringLiteral("Interest %")},
        {ControlField::MinPrintValue, QStringLiteral("MININVPRINTVAL"), ControlColumn::Amount, Figure::Amount,
         QStringLiteral("Minimum Inv Print Value")},
        {ControlField::NextDeptNo, QStringLiteral("NEXTDEPTNO"), ControlColumn::Whole, Figure::DocumentNo, QStringLiteral("Next Department No")},
        {ControlField::NextLocationNo, QStringLiteral("NEXTLOCATIONNO"), ControlColumn::Whole, Figure::DocumentNo,
         QStringLiteral("Next Category No")},
        {ControlField::NextProductNo, QStringLiteral("NEXTPRODUCTNO"), ControlColumn::Whole, Figure::DocumentNo,
         QStringLiteral("Next Product No")},
        {ControlField::PeriodStart, QStringLiteral("FIRSTDAY"), ControlColumn::Date},
        {ControlField::PeriodEnd, QStringLiteral("LASTDAY"), ControlColumn::Date},
        {ControlField::VatRegNo, QStringLiteral("VATREGNO"), ControlColumn::Text},
        {ControlField::TinNo, QStringLiteral("TINNO"), ControlColumn::Text},
        {ControlField::SlipMessageTop, QStringLiteral("TILLSLIPMESSEGETOP"), ControlColumn::Text},
        {ControlField::SlipMessage, QStringLiteral("TILLSLIPMESSEGE"), ControlColumn::Text},
        {ControlField::TillCashUp, QStringLiteral("LASTTILLCASHUP_POINT"), ControlColumn::Whole, Figure::DocumentNo,
         QStringLiteral("Till Cash Up Point")},
    };
    return f;
}

std::optional<QMap<ControlField, QVariant>> ControlVariables::load(DbConnection& db)
{
    QStringList cols;
    for (const auto& f : fields()) cols << f.column;
    const auto row = SettingsRow::controls(db, cols);
    // No controls row gives no map at all, which differs from a map whose values are empty.
    if (!row.exists()) return std::nullopt;
    QMap<ControlField, QVariant> values;
    for (const ControlColumn& f : fields()) {
        const QVariant v = row.value(f.column);
        switch (f.kind) {
        case ControlColumn::Whole: values.insert(f.field, v.isNull() ? QVariant() : QVariant(v.toLongLong())); break;
        // An amount is handed out as text, the form in which the save parses it again.
        case ControlColumn::Amount: values.insert(f.field, v.isNull() ? QVariant() : QVariant(Money::fromVariant(v).toString())); break;
        case ControlColumn::Date: values.insert(f.field, v.isNull() ? QVariant() : QVariant(v.toDate())); break;
        // An empty column becomes an empty text here, where the other kinds give a null value.
        case ControlColumn::Text: values.insert(f.field, v.isNull() ? QString() : v.toString()); break;
        }
    }
    return values;
}

ControlVariables::SaveResult ControlVariables::save(DbConnection& db, const QMap<ControlField, QVariant>& changed, ControlField* refused)
{
    // The order in which the window has always written them.
    static const ControlField saveOrder[]{
        ControlField::TransNo, ControlField::Interest, ControlField::MinPrintValue,
        ControlField::NextDeptNo, ControlField::NextLocationNo, ControlField::NextProductNo,
        ControlField::PeriodEnd, ControlField::PeriodStart, ControlField::VatRegNo, ControlField::TinNo,
        ControlField::SlipMessage, ControlField::SlipMessageTop, ControlField::TillCashUp};

    QStringList sets;
    QVariantList binds;
    for (const ControlField control : saveOrder) {
        if (!changed.contains(control)) continue;
        // The search finds an entry for each control in the save order, since both lists hold the
        // same fields; the code below relies on that.
        const ControlColumn* field = nullptr;
        for (const auto& f : fields())
            if (f.field == control) field = &f;
        const QVariant typed = changed.value(control);
        // A scan in a number, a percentage or an amount box is none, nor is
        // a letter.
        std::optional<QString> refusal;
        const QString text = typed.toString();
        // The limit is tested first, so an overlong number is answered with its limit and not with
        // the numeric message.
        if (field->figure && typedBeyondLimit(*field->figure, text)) refusal = beyondLimitText(field->words, *field->figure);
        else if ((field->kind == ControlColumn::Whole && !isNumeric(text)) || (field->kind == ControlColumn::Amount && !Money::parse(text)))
            refusal = field->words + QStringLiteral(" must be numeric");
        if (refusal) {
            // The first refusal in save order ends the save. The caller learns which field it was
            // if it passed a pointer.
            msgBox(*refusal, QStringLiteral("Control Variables Error"), MsgIcon::Warning);
            if (refused) *refused = control;
            return SaveResult::Refused;
        }
        QVariant value;
        switch (field->kind) {
        case ControlColumn::Whole: value = QVariant(qlonglong(toInt32(text))); break;
        // The parse can be dereferenced because an amount that does not parse was refused above.
        case ControlColumn::Amount: value = Money::parse(text)->toVariant(); break;
        case ControlColumn::Date:
            // A value that is no date is thrown as an error, not returned as a refusal, and names
            // no field.
            if (!typed.toDate().isValid()) throw AppError::typeMismatch();
            value = typed.toDate();
            break;
        case ControlColumn::Text: value = typed.toString(); break;
        }
        // Column and value are added together, so the placeholders match the binds. Changing the
        // interest and the VAT number gives "INTERESTPERCENT = ?, VATREGNO = ?" with two binds.
        sets << field->column + QStringLiteral(" = ?");
        binds << value;
    }

    Transaction tx(db);
    // Asked even when nothing changed, so a missing row is reported in that case too.
    if (!SettingsRow::controlsExists(db)) return SaveResult::NoRow;
    if (!sets.isEmpty()) db.execute(QStringLiteral("UPDATE CONTROLS SET ") + sets.join(QLatin1String(", ")), binds);
    tx.commit();
    // Called only after the commit, and also when no field was changed.
    noteSettingsSaved();
    return SaveResult::Saved;
}

}  // namespace qm::reference
