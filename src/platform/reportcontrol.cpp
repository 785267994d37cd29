/*
 * Turns slot texts into typed values, matches them to the parameters a report template declares,
 * and sends the template to a preview or the printer. Slots and bound keys gather in the object's
 * state until run() loads the template from the stored path, has parameterValues() check every
 * declared parameter, and only then prints or shows it. A mismatch therefore throws before any
 * output starts. Settings outlast a run, so reset() has to come before the setters of the next
 * report.
 */
#include "platform/reportcontrol.h"

#include "core/apperror.h"
#include "core/money.h"

#include <QDate>
#include <QRegularExpression>

namespace qm {

std::optional<ReportControl::Slot> ReportControl::parseSlot(const QString& text)
{
    // The name ends at the first semicolon, the value at the last one; the
    // flag after it says whether the value is the current one.
    const qsizetype first = text.indexOf(QLatin1Char(';'));
    const qsizetype last = text.lastIndexOf(QLatin1Char(';'));
    // Refuses a text with no semicolon (first is -1), an empty name (first is 0) or a single
    // semicolon.
    if (first <= 0 || last == first) throw AppError::typeMismatch();
    const QString name = text.left(first);
    // Semicolons inside the value survive: "NOTE;a;b;true" gives the name "NOTE" and the value
    // "a;b".
    const QString value = text.mid(first + 1, last - first - 1);
    const QString flag = text.mid(last + 1).trimmed();
    // This return comes before the value is looked at, so a malformed date in a "false" slot does
    // not throw.
    if (flag.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return std::nullopt;
    if (flag.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0) throw AppError::typeMismatch();

    static const QRegularExpression dateRx(QStringLiteral("^\\s*date\\((\\d{1,4}),(\\d{1,2}),(\\d{1,2})\\)\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (value.contains(QLatin1String("date("), Qt::CaseInsensitive)) {
        const auto m = dateRx.match(value);
        if (!m.hasMatch()) throw AppError::typeMismatch();
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // The pattern checks only digit counts; "date(2026,02,30)" matches it and is refused here.
        if (!d.isValid()) throw AppError::typeMismatch();
        return Slot{name, d};
    }
    // Exact match, case included: "true" as a value stays text and would then fail a boolean
    // parameter.
    if (value == QLatin1String("True")) return Slot{name, true};
    if (value == QLatin1String("False")) return Slot{name, false};
    return Slot{name, value};
}

ReportTemplate::PreviewWindow ReportControl::placed()
{
    ReportTemplate::PreviewWindow w;
    w.left = 1;
    w.top = 40;
    w.width = 800;
    w.height = 520;
    return w;
}

ReportTemplate::PreviewWindow ReportControl::maximised()
{
    ReportTemplate::PreviewWindow w;
    w.maximised = true;
    return w;
}

void ReportControl::reset()
{
    m_discardSavedData = false;
    m_window = {};
    m_file.clear();
    m_slots.clear();
    m_keys.clear();
    m_destination = Destination::Preview;
}

void ReportControl::setParameterField(int slot, const QString& text)
{
    if (slot < 0) throw AppError::invalidArgument();
    // A "false" flag also clears what the slot number held before; a text that throws leaves the
    // earlier value in place.
    if (const auto s = parseSlot(text)) m_slots.insert(slot, *s);
    else m_slots.remove(slot);
}

QMap<QString, QVariant> ReportControl::parameterValues(const ReportTemplate& report) const
{
    QMap<QString, QVariant> values;
    for (const ReportTemplate::Parameter& p : report.parameters()) {
        std::optional<QVariant> given;
        // Slots in their order: a later one of the same name wins.
        for (const Slot& s : m_slots)
            if (s.name.compare(p.name, Qt::CaseInsensitive) == 0) given = s.value;
        // bindKey() stores names in upper case, so the lookup must do the same.
        const auto key = m_keys.constFind(p.name.toUpper());
        if (key != m_keys.constEnd()) given = *key;
        if (!given) throw AppError::typeMismatch();
        const QVariant& v = *given;
        const bool isDate = v.typeId() == QMetaType::QDate;
        const bool isYesNo = v.typeId() == QMetaType::Bool;
        if (p.type == QLatin1String("date")) {
            if (!isDate) throw AppError::typeMismatch();
        } else if (p.type == QLatin1String("boolean")) {
            if (!isYesNo) throw AppError::typeMismatch();
        } else if (p.type == QLatin1String("integer") || ReportTemplate::isNumberType(p.type)) {
            // Numbers are only checked here; the value goes on as it was given, untrimmed and
            // unconverted.
            if (isDate || isYesNo) throw AppError::typeMismatch();
            const QString s = v.toString().trimmed();
            bool ok = false;
            if (p.type == QLatin1String("integer")) s.toLongLong(&ok);
            else ok = Decimal<6>::parse(s).has_value();
            if (!ok) throw AppError::typeMismatch();
        } else if (isDate) {
            throw AppError::typeMismatch();
        } else if (isYesNo) {
            // For the remaining types a yes/no value becomes the text "True" or "False", while a
            // date is refused.
            values.insert(p.name, v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            continue;
        }
        values.insert(p.name, v);
    }
    return values;
}

QString ReportControl::run()
{
    const ReportTemplate report = ReportTemplate::fromFile(m_file);
    const QMap<QString, QVariant> values = parameterValues(report);
    if (m_destination == Destination::Printer) return report.print(m_db, values);
    report.showPreview(m_db, values, m_window);
    return QString();
}

QStringList ReportControl::declaredParameters(const QString& path) { return ReportTemplate::fromFile(path).parameterNames(); }

}  // namespace qm
