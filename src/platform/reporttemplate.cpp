#include "platform/reporttemplate.h"

#include <optional>

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/money.h"
#include "core/valueconv.h"
#include "core/keyvaluefile.h"
#include "core/workstation.h"
#include "platform/reportpages.h"
#include "platform/reportpreview.h"
#include "platform/rtfwriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSqlRecord>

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

QString formatValue(const QVariant& v, const QString& format)
{
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (format == QLatin1String("money")) return fmt::money(Money::fromVariant(v));
    if (format == QLatin1String("cost")) return fmt::cost(Money::fromVariant(v));
    if (format == QLatin1String("date")) {
        const QDate d = dayOf(v);
        return d.isValid() ? dayText(d) : v.toString();
    }
    if (format == QLatin1String("time")) {
        QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : QTime::fromString(v.toString().left(8), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("hh:mm AP")) : v.toString();
    }
    if (format == QLatin1String("plain") && (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::QString)) {
        return fmt::plainText(v.toString());
    }
    return v.toString();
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
    if (type == QLatin1String("number")) {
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
    for (const Parameter& p : m_params) {
        QVariant given;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            if (it.key().compare(p.name, Qt::CaseInsensitive) == 0) given = it.value();
        if (!given.isValid()) throw AppError::typeMismatch();
        values.insert(p.name.toUpper(), typed(given, p.type));
    }
    auto subst = [&](const QString& html, const std::function<QVariant(const QString&)>& lookup) {
        QString out;
        for (const Piece& p : pieces(html))
            out += p.field ? formatValue(lookup(p.text), p.format).toHtmlEscaped() : p.text;
        return out;
    };
    auto param = [&](const QString& name) { return values.value(name); };

    const QString& body = m_body;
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
    QStringList rows;
    std::optional<QSqlRecord> first;
    {
        const ReadOnlyScope readOnly(db);
        QSqlQuery q = db.exec(sql.trimmed(), binds);
        while (q.next()) {
            if (!first) {
                first = q.record();
                for (const Piece& p : rowPieces) columns << (p.field ? first->indexOf(p.text) : -1);
            }
            QString row;
            for (qsizetype i = 0; i < rowPieces.size(); ++i) {
                const Piece& p = rowPieces.at(i);
                if (!p.field) {
                    row += p.text;
                    continue;
                }
                const int c = columns.at(i);
                appendEscaped(row, formatValue(c >= 0 ? q.value(c) : values.value(p.text), p.format));
            }
            rows << row;
        }
    }
    // Outside the rows a name that is no parameter takes the first row's
    // value (a document's heading: its customer, its date).
    const auto outside = [&](const QString& name) {
        if (values.contains(name) || !first) return values.value(name);
        const int i = first->indexOf(name);
        return i >= 0 ? first->value(i) : QVariant();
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
    QPdfWriter writer(pdfFile);
    writer.setTitle(m_title);
    pages.print(writer);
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
    dlg->show();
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
