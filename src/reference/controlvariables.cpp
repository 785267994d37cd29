#include "reference/controlvariables.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/lookups.h"
#include "core/money.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"

#include <QDate>

namespace qm::reference {

const QList<ControlField>& ControlVariables::fields()
{
    static const QList<ControlField> f{
        {QStringLiteral("txtTransNo"), QStringLiteral("NEXTTRANSACTIONNO"), ControlField::Whole},
        {QStringLiteral("txtInterest"), QStringLiteral("INTERESTPERCENT"), ControlField::Amount},
        {QStringLiteral("txtMinPrintValue"), QStringLiteral("MININVPRINTVAL"), ControlField::Amount},
        {QStringLiteral("txtNextDeptNo"), QStringLiteral("NEXTDEPTNO"), ControlField::Whole},
        {QStringLiteral("txtCategoryNO"), QStringLiteral("NEXTLOCATIONNO"), ControlField::Whole},
        {QStringLiteral("txtProductNo"), QStringLiteral("NEXTPRODUCTNO"), ControlField::Whole},
        {QStringLiteral("dtpStartDate"), QStringLiteral("FIRSTDAY"), ControlField::Date},
        {QStringLiteral("dtpEndDate"), QStringLiteral("LASTDAY"), ControlField::Date},
        {QStringLiteral("txtVatReg"), QStringLiteral("VATREGNO"), ControlField::Text},
        {QStringLiteral("txtTinNo"), QStringLiteral("TINNO"), ControlField::Text},
        {QStringLiteral("txtTillSlipMessageTop"), QStringLiteral("TILLSLIPMESSEGETOP"), ControlField::Text},
        {QStringLiteral("txtTillSlipMessage"), QStringLiteral("TILLSLIPMESSEGE"), ControlField::Text},
        {QStringLiteral("txtTillCashUp"), QStringLiteral("LASTTILLCASHUP_POINT"), ControlField::Whole},
    };
    return f;
}

std::optional<QMap<QString, QVariant>> ControlVariables::load(DbConnection& db)
{
    QStringList cols;
    for (const auto& f : fields()) cols << f.column;
    const auto row = SettingsRow::controls(db, cols);
    if (!row.exists()) return std::nullopt;
    QMap<QString, QVariant> values;
    for (const ControlField& f : fields()) {
        const QVariant v = row.value(f.column);
        switch (f.kind) {
        case ControlField::Whole: values.insert(f.control, v.isNull() ? QVariant() : QVariant(v.toLongLong())); break;
        case ControlField::Amount: values.insert(f.control, v.isNull() ? QVariant() : QVariant(Money::fromVariant(v).toString())); break;
        case ControlField::Date: values.insert(f.control, v.isNull() ? QVariant() : QVariant(v.toDate())); break;
        case ControlField::Text: values.insert(f.control, v.isNull() ? QString() : v.toString()); break;
        }
    }
    return values;
}

ControlVariables::SaveResult ControlVariables::save(DbConnection& db, const QMap<QString, QVariant>& changed)
{
    // The order in which the window has always written them.
    static const QStringList saveOrder{
        QStringLiteral("txtTransNo"), QStringLiteral("txtInterest"), QStringLiteral("txtMinPrintValue"),
        QStringLiteral("txtNextDeptNo"), QStringLiteral("txtCategoryNO"), QStringLiteral("txtProductNo"),
        QStringLiteral("dtpEndDate"), QStringLiteral("dtpStartDate"), QStringLiteral("txtVatReg"), QStringLiteral("txtTinNo"),
        QStringLiteral("txtTillSlipMessage"), QStringLiteral("txtTillSlipMessageTop"), QStringLiteral("txtTillCashUp")};

    QStringList sets;
    QVariantList binds;
    for (const QString& control : saveOrder) {
        if (!changed.contains(control)) continue;
        const ControlField* field = nullptr;
        for (const auto& f : fields())
            if (f.control == control) field = &f;
        const QVariant typed = changed.value(control);
        QVariant value;
        switch (field->kind) {
        case ControlField::Whole: value = QVariant(qlonglong(toInt32(typed.toString()))); break;
        case ControlField::Amount: {
            const auto m = Money::parse(typed.toString());
            if (!m) throw AppError::typeMismatch();
            value = m->toVariant();
            break;
        }
        case ControlField::Date:
            if (!typed.toDate().isValid()) throw AppError::typeMismatch();
            value = typed.toDate();
            break;
        case ControlField::Text: value = typed.toString(); break;
        }
        sets << field->column + QStringLiteral(" = ?");
        binds << value;
    }

    Transaction tx(db);
    if (!SettingsRow::controlsExists(db)) return SaveResult::NoRow;
    if (!sets.isEmpty()) db.execute(QStringLiteral("UPDATE CONTROLS SET ") + sets.join(QLatin1String(", ")), binds);
    tx.commit();
    noteSettingsSaved();
    return SaveResult::Saved;
}

}  // namespace qm::reference
