#include "platform/reporttemplate.h"

#include <optional>

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/valueconv.h"
#include "core/keyvaluefile.h"
#include "core/ownerfiles.h"
#include "core/workstation.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "platform/rtfwriter.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QWindow>

namespace qm {

namespace {

ReportTemplate::PreviewHandler& previewHandler()
{
    static ReportTemplate::PreviewHandler h;
    return h;
}

ReportTemplate::PreviewHandler& printHandler()
{
    static ReportTemplate::PreviewHandler h;
    return h;
}

// A piece of a template's body: literal HTML, or a field {{NAME|format}}.
struct Piece {
    QString text;    // literal HTML, or the field's upper-cased name
    QString format;
    bool field = false;
};

// Appends the text HTML-escaped (as QString::toHtmlEscaped escapes it);
// most values hold nothing to escape and are appended as they stand.
void appendEscaped(QString& out, const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '<' || u == '>' || u == '&' || u == '"') {
            out += text.toHtmlEscaped();
            return;
        }
    }
    out += text;
}

QList<Piece> pieces(const QString& html)
{
    static const QRegularExpression fieldRx(QStringLiteral("\\{\\{([A-Za-z0-9_]+)(?:\\|([a-z]+))?\\}\\}"));
    QList<Piece> out;
    qsizetype pos = 0;
    for (auto it = fieldRx.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() > pos) out << Piece{html.mid(pos, m.capturedStart() - pos), {}, false};
        out << Piece{m.captured(1).toUpper(), m.captured(2), true};
        pos = m.capturedEnd();
    }
    if (pos < html.size()) out << Piece{html.mid(pos), {}, false};
    return out;
}

// A day as fmt::date writes it (dd/MM/yyyy), without reading a format for
// every row of a long listing.
QString dayText(const QDate& d)
{
    const int y = d.year();
    if (y < 1000 || y > 9999) return fmt::date(d);
    QString out(10, QLatin1Char('/'));
    QChar* p = out.data();
    const auto put = [](QChar* at, int n, int digits) {
        for (int i = digits - 1; i >= 0; --i, n /= 10) at[i] = QLatin1Char(char('0' + n % 10));
    };
    put(p, d.day(), 2);
    put(p + 3, d.month(), 2);
    put(p + 6, y, 4);
    return out;
}

// A number as plain text: the decimals it needs and no more ("1227.4", "3").
QString plainNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) return fmt::plainText(QString::number(v.toDouble(), 'f', 6));
    return fmt::plainText(v.toString());
}

bool holdsNumber(int typeId) { return typeId == QMetaType::Double || typeId == QMetaType::Float; }

// A value as the page shows it. Without a format a number that is not whole
// shows plainly, never with the six decimals it is kept with; a yes/no shows
// nothing (a template says what it means with a section, see withSections).
QString formatValue(const QVariant& v, const QString& format, bool number = false)
{
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Bool) return QString();
    if (format == QLatin1String("money")) return fmt::money(Money::fromVariant(v));
    if (format == QLatin1String("cost")) return fmt::cost(Money::fromVariant(v));
    if (format == QLatin1String("rate")) return fmt::printedRate(Rate::fromVariant(v));
    if (format == QLatin1String("date")) {
        const QDate d = dayOf(v);
        return d.isValid() ? dayText(d) : v.toString();
    }
    if (format == QLatin1String("time")) {
        QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : QTime::fromString(v.toString().left(8), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("hh:mm AP")) : v.toString();
    }
    if (format == QLatin1String("plain") && (holdsNumber(v.typeId()) || v.typeId() == QMetaType::QString)) return plainNumber(v);
    if (format.isEmpty() && (number || holdsNumber(v.typeId()))) return plainNumber(v);
    return v.toString();
}

// How a parameter shows where the template gives no format: amounts as
// money, rates and quantities each their own way.
QString defaultFormat(const QString& type)
{
    if (type == QLatin1String("number") || type == QLatin1String("money")) return QStringLiteral("money");
    if (type == QLatin1String("rate")) return QStringLiteral("rate");
    if (type == QLatin1String("quantity")) return QStringLiteral("plain");
    return QString();
}

// Whether a parameter's value says yes: true, or a value other than empty,
// zero and "False".
bool saysYes(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    const QString s = v.toString().trimmed();
    if (s.isEmpty() || s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    const auto n = Decimal<6>::parse(s);
    return !n || !n->isZero();
}

// Sections of the body: {{#NAME}}...{{/NAME}} stands on the page when the
// parameter NAME says yes, {{^NAME}}...{{/NAME}} when it does not (a name
// that is no parameter says no). The rows' block is no section.
QString withSections(const QString& body, const QMap<QString, QVariant>& values)
{
    static const QRegularExpression sectionRx(QStringLiteral("\\{\\{([#^])([A-Za-z0-9_]+)\\}\\}(.*?)\\{\\{/\\2\\}\\}"),
                                              QRegularExpression::DotMatchesEverythingOption);
    if (!body.contains(QLatin1String("{{^")) && body.count(QLatin1String("{{#")) <= 1) return body;
    QString out;
    qsizetype pos = 0;
    while (true) {
        const auto m = sectionRx.match(body, pos);
        if (!m.hasMatch()) break;
        if (m.captured(2).toUpper() == QLatin1String("ROWS") && m.captured(1) == QLatin1String("#")) {
            out += body.mid(pos, m.capturedEnd(2) + 2 - pos);
            pos = m.capturedEnd(2) + 2;
            continue;
        }
        out += body.mid(pos, m.capturedStart() - pos);
        const bool yes = saysYes(values.value(m.captured(2).toUpper()));
        if (yes == (m.captured(1) == QLatin1String("#"))) out += m.captured(3);
        pos = m.capturedEnd();
    }
    out += body.mid(pos);
    return out;
}

QVariant typed(const QVariant& v, const QString& type)
{
    const QString s = v.toString().trimmed();
    if (type == QLatin1String("integer")) {
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) throw AppError::typeMismatch();
        return n;
    }
    if (ReportTemplate::isNumberType(type)) {
        const auto d = Decimal<6>::parse(s);
        if (!d) throw AppError::typeMismatch();
        return d->toString();
    }
    if (type == QLatin1String("date")) {
        const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid()) throw AppError::typeMismatch();
        return d;
    }
    if (type == QLatin1String("boolean")) {
        if (v.typeId() == QMetaType::Bool) return v;
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        throw AppError::typeMismatch();
    }
    return v.toString();
}

// A yes/no value goes to the statement as 1 or 0, as the switch columns
// hold them on every engine.
QVariant bindable(const QVariant& v) { return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? 1 : 0) : v; }

// The preview's paper: the default printer's when there is one (what Print
// in the preview is most likely to print on), else A4.
QSizeF previewPaper()
{
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) return ReportPages::a4();
    const QPageSize size = target.defaultPageSize();
    return size.isValid() ? size.size(QPageSize::Point) : ReportPages::a4();
}

}  // namespace

void ReportTemplate::setPreviewHandler(PreviewHandler handler) { previewHandler() = std::move(handler); }
void ReportTemplate::setPrintHandler(PreviewHandler handler) { printHandler() = std::move(handler); }

bool ReportTemplate::isNumberType(const QString& type)
{
    return type == QLatin1String("number") || type == QLatin1String("money") || type == QLatin1String("rate") || type == QLatin1String("quantity");
}

QString ReportTemplate::locate(const QString& relativePath)
{
    const QString site = Workstation::path(relativePath);
    if (QFileInfo(site).isFile()) return site;
    const QString shipped = QStringLiteral(":/qm/reports/") + relativePath;
    if (QFileInfo(shipped).isFile()) return shipped;
    return site;
}

ReportTemplate ReportTemplate::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw AppError::fileNotFound();
    return fromText(QString::fromUtf8(f.readAll()));
}

ReportTemplate ReportTemplate::fromFileOr(const QString& path, const QString& builtIn)
{
    return QFile::exists(path) ? fromFile(path) : fromText(builtIn);
}

ReportTemplate ReportTemplate::fromText(const QString& text)
{
    ReportTemplate t;
    enum { None, Query, Body } section = None;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (l.startsWith(QLatin1String("#title:"))) { t.m_title = l.mid(7).trimmed(); continue; }
        if (l.startsWith(QLatin1String("#param:"))) {
            const QStringList parts = l.mid(7).simplified().split(QLatin1Char(' '));
            t.m_params << Parameter{parts.value(0), parts.value(1, QStringLiteral("text")).toLower()};
            continue;
        }
        if (l.startsWith(QLatin1String("#query:"))) { section = Query; continue; }
        if (l.startsWith(QLatin1String("#body:"))) { section = Body; continue; }
        if (section == Query) t.m_query += l + QLatin1Char('\n');
        else if (section == Body) t.m_body += l + QLatin1Char('\n');
    }
    return t;
}

QStringList ReportTemplate::parameterNames() const
{
    QStringList names;
    for (const Parameter& p : m_params) names << p.name;
    return names;
}

QString ReportTemplate::renderHtml(DbConnection& db, const QMap<QString, QVariant>& params) const
{
    return renderParts(db, params).html();
}

ReportParts ReportTemplate::renderParts(DbConnection& db, const QMap<QString, QVariant>& params) const
{
    QMap<QString, QVariant> values;  // by upper-cased name, typed
    QMap<QString, QString> formats;  // how each parameter shows without a format of its own
    for (const Parameter& p : m_params) {
        formats.insert(p.name.toUpper(), defaultFormat(p.type));
        QVariant given;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            if (it.key().compare(p.name, Qt::CaseInsensitive) == 0) given = it.value();
        if (!given.isValid()) throw AppError::typeMismatch();
        values.insert(p.name.toUpper(), typed(given, p.type));
    }
    // A field's value, and whether it is a number column of the rows.
    struct Found {
        QVariant value;
        bool number = false;
    };
    auto subst = [&](const QString& html, const std::function<Found(const QString&)>& lookup) {
        QString out;
        for (const Piece& p : pieces(html)) {
            if (!p.field) {
                out += p.text;
                continue;
            }
            const Found f = lookup(p.text);
            out += formatValue(f.value, p.format.isEmpty() ? formats.value(p.text) : p.format, f.number).toHtmlEscaped();
        }
        return out;
    };
    auto param = [&](const QString& name) { return Found{values.value(name)}; };

    const QString body = withSections(m_body, values);
    const qsizetype start = body.indexOf(QLatin1String("{{#ROWS}}"));
    const qsizetype end = body.indexOf(QLatin1String("{{/ROWS}}"));
    if (start < 0 || end < start || m_query.trimmed().isEmpty()) return ReportParts{subst(body, param), {}, {}};

    // Named parameters become bound placeholders.
    // A date parameter written :Name+1 is bound as the day after it (the
    // end of a range of whole days: "TIMETRANS < :TO+1"); on a parameter of
    // another type the "+1" stays in the statement.
    static const QRegularExpression named(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)(\\+1(?![0-9.]))?"));
    QString sql;
    QVariantList binds;
    qsizetype pos = 0;
    for (auto it = named.globalMatch(m_query); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1).toUpper();
        if (!values.contains(name)) continue;
        const QVariant value = values.value(name);
        const bool dayAfter = m.capturedLength(2) > 0 && value.typeId() == QMetaType::QDate;
        sql += m_query.mid(pos, m.capturedStart() - pos) + QLatin1Char('?');
        binds << (dayAfter ? QVariant(value.toDate().addDays(1)) : bindable(value));
        pos = dayAfter ? m.capturedEnd() : m.capturedEnd(1);
    }
    sql += m_query.mid(pos);

    // The row block is split into its pieces once; each field finds its
    // column once, on the first row.
    const QList<Piece> rowPieces = pieces(body.mid(start + 9, end - start - 9));
    QList<int> columns;
    QList<bool> numberColumns;
    QStringList rows;
    std::optional<QSqlRecord> first;
    {
        const ReadOnlyScope readOnly(db);
        QSqlQuery q = db.exec(sql.trimmed(), binds);
        while (q.next()) {
            if (!first) {
                first = q.record();
                for (const Piece& p : rowPieces) {
                    columns << (p.field ? first->indexOf(p.text) : -1);
                    numberColumns << (columns.last() >= 0 && holdsNumber(first->field(columns.last()).metaType().id()));
                }
            }
            QString row;
            for (qsizetype i = 0; i < rowPieces.size(); ++i) {
                const Piece& p = rowPieces.at(i);
                if (!p.field) {
                    row += p.text;
                    continue;
                }
                const int c = columns.at(i);
                if (c >= 0) appendEscaped(row, formatValue(q.value(c), p.format, numberColumns.at(i)));
                else appendEscaped(row, formatValue(values.value(p.text), p.format.isEmpty() ? formats.value(p.text) : p.format));
            }
            rows << row;
        }
    }
    // Outside the rows a name that is no parameter takes the first row's
    // value (a document's heading: its customer, its date).
    const auto outside = [&](const QString& name) {
        if (values.contains(name) || !first) return Found{values.value(name)};
        const int i = first->indexOf(name);
        return i >= 0 ? Found{first->value(i), holdsNumber(first->field(i).metaType().id())} : Found{};
    };
    return ReportParts{subst(body.left(start), outside), std::move(rows), subst(body.mid(end + 9), outside)};
}

QByteArray ReportTemplate::renderRtf(DbConnection& db, const QMap<QString, QVariant>& params) const
{
    return rtfFromHtml(renderHtml(db, params));
}

void ReportTemplate::printToPdf(DbConnection& db, const QMap<QString, QVariant>& params, const QString& pdfFile) const
{
    ReportPages pages(renderParts(db, params), ReportPages::a4());
    {
        QPdfWriter writer(pdfFile);
        writer.setTitle(m_title);
        pages.print(writer);
    }
    keepToOwner(pdfFile);
}

void ReportTemplate::preview(DbConnection& db, const QMap<QString, QVariant>& params, QWidget* parent, int copies) const
{
    ReportParts parts = renderParts(db, params);
    if (previewHandler()) {
        previewHandler()(m_title, parts.html());
        return;
    }
    ReportPreview dlg(std::make_shared<ReportPages>(std::move(parts), previewPaper()), m_title, copies, parent);
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

void ReportTemplate::showPreview(DbConnection& db, const QMap<QString, QVariant>& params, const PreviewWindow& window) const
{
    ReportParts parts = renderParts(db, params);
    if (previewHandler()) {
        previewHandler()(m_title, parts.html());
        return;
    }
    auto* dlg = new ReportPreview(std::make_shared<ReportPages>(std::move(parts), previewPaper()), m_title);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;
    if (window.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (window.maxButton) flags |= Qt::WindowMaximizeButtonHint;
    dlg->setWindowFlags(flags);
    QRect g = dlg->geometry();
    if (window.left) g.moveLeft(*window.left);
    if (window.top) g.moveTop(*window.top);
    if (window.width) g.setWidth(*window.width);
    if (window.height) g.setHeight(*window.height);
    dlg->setGeometry(g);
    if (window.maximised) dlg->setWindowState(dlg->windowState() | Qt::WindowMaximized);
    // In front of the window it was opened from, and kept there by the window
    // manager, with the keys: a box that follows (a job's closing message)
    // gives them back to it, not to the window under it.
    if (QWidget* opener = QApplication::activeWindow(); opener && opener->isVisible() && opener->windowHandle()) {
        dlg->winId();
        if (QWindow* handle = dlg->windowHandle()) handle->setTransientParent(opener->windowHandle());
    }
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    QApplication::setActiveWindow(dlg);
}

QString reportPrintFolder()
{
    const QString env = qEnvironmentVariable("QUILLOMART_REPORT_PRINT_FOLDER");
    if (!env.isEmpty()) return env;
    const QString ini = Workstation::path(QStringLiteral("Printers.ini"));
    if (!QFileInfo::exists(ini)) return {};
    QString folder;
    try {
        readKeyValueFile(ini, [&folder](const QString& key, const QString& value) {
            if (key == QLatin1String("REPORTPRINTER") && value.startsWith(QLatin1String("pdf:"))) folder = value.mid(4);
        });
    } catch (const AppError&) {
        return {};  // an unreadable file names no folder: the default printer
    }
    return folder;
}

QString reportPrintFile(const QString& folder, const QString& docName)
{
    QDir().mkpath(folder);
    QString name = docName.isEmpty() ? QStringLiteral("Report") : docName;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _-]")), QStringLiteral("_"));
    return QDir(folder).filePath(QStringLiteral("%1 %2.pdf").arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))));
}

QString ReportTemplate::print(DbConnection& db, const QMap<QString, QVariant>& params) const
{
    if (!printHandler()) {
        const QString folder = reportPrintFolder();
        if (!folder.isEmpty()) {
            const QString file = reportPrintFile(folder, m_title);
            printToPdf(db, params, file);
            return file;
        }
    }
    ReportParts parts = renderParts(db, params);
    if (printHandler()) {
        printHandler()(m_title, parts.html());
        return QString();
    }
    const QPrinterInfo target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) throw AppError(482, QStringLiteral("Printer error"));
    QPrinter printer(target, QPrinter::HighResolution);
    printer.setDocName(m_title);
    ReportPages pages(std::move(parts), printer.pageLayout().pageSize().size(QPageSize::Point));
    pages.print(printer);
    return QString();
}

}  // namespace qm
