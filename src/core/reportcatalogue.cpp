/*
 * Looks up report titles and their template files in a text catalogue, whose sections run from a
 * header line to [END]. GetReportSetting and reportTitles read the file afresh at each call and
 * pass its bytes to catalogueFile and catalogueTitles, which both split them through
 * catalogueLines. An AppError from the reading is shown by these two, which then return an empty
 * result.
 */
#include "core/reportcatalogue.h"

#include "core/apperror.h"
#include "core/messages.h"
#include "core/workstation.h"

#include <QFile>

namespace qm {

namespace {

QByteArray readCatalogue()
{
    QFile f(reportCataloguePath());
    if (!f.exists()) throw AppError::fileNotFound();
    if (!f.open(QIODevice::ReadOnly)) throw AppError::pathFileAccess();
    const QByteArray bytes = f.readAll();
    // readAll returns whatever it got even when it fails, so only the file's error tells a short
    // read from a full one.
    if (f.error() != QFileDevice::NoError) throw AppError(62, QStringLiteral("Input past end of file"));
    return bytes;
}

QString rightTrimmedBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

}  // namespace

QString reportCataloguePath() { return Workstation::path(QStringLiteral("QuillomartReports.ini")); }

QStringList catalogueLines(const QByteArray& bytes)
{
    QStringList lines;
    QByteArray current;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        // A carriage return ends a line, with or without a line feed after it; a line feed alone
        // stays in the text. "A\r\nB\nC" gives the two lines "A" and "B\nC".
        if (c == '\r') {
            lines << QString::fromLatin1(current);
            current.clear();
            if (i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) lines << QString::fromLatin1(current);
    return lines;
}

QStringList catalogueTitles(const QByteArray& bytes, const QString& header)
{
    QStringList titles;
    bool inSection = false;
    for (const QString& line : catalogueLines(bytes)) {
        if (!inSection) {
            // The header must match the whole line, case included, while [END] is taken in any
            // case. A later section with the same header adds its titles to the list.
            inSection = line == header;
            continue;
        }
        if (line.toUpper() == QLatin1String("[END]")) {
            inSection = false;
            continue;
        }
        const int comma = line.indexOf(QLatin1Char(','));
        if (comma >= 0) titles << line.left(comma);
    }
    return titles;
}

QString catalogueFile(const QByteArray& bytes, const QString& title)
{
    for (const QString& line : catalogueLines(bytes)) {
        const int comma = line.indexOf(QLatin1Char(','));
        // Sections play no part here: the first line with the title wins. Only the first comma
        // splits, so "Sales,a,b.rpt " gives "a,b.rpt".
        if (comma >= 0 && line.left(comma) == title) return rightTrimmedBlanks(line.mid(comma + 1));
    }
    return {};
}

QString catalogueTemplatePath(const QString& file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QStringLiteral("Reports/") + name;
}

QString GetReportSetting(const QString& title)
{
    try {
        return catalogueFile(readCatalogue(), title);
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

QStringList reportTitles(const QString& section, const QString& warningTitle)
{
    if (!QFile::exists(reportCataloguePath())) {
        msgBox(QStringLiteral("Failed to load Report Names"), warningTitle, MsgIcon::Warning);
        return {};
    }
    try {
        return catalogueTitles(readCatalogue(), section);
    } catch (const AppError& e) {
        showStandardError(e);
        return {};
    }
}

}  // namespace qm
