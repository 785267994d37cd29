#pragma once
// The report catalogue QuillomartReports.ini in the program folder: named
// sections of "title,template file" lines that the report menus offer. It is
// read afresh every time; nothing of it stays in memory.
//
// - Lines end at CR LF or at a CR alone (a line feed alone ends nothing).
// - A section starts at a line that equals its header exactly ("[STOCK]").
// - A section ends at a line that reads "[END]" in any capitals, nothing
//   else on it. A section without an end runs on into the next sections.
// - An entry is a line holding a comma: the title before the first comma,
//   exactly as written; the file after it. Other lines are ignored.
// - A header that occurs twice gives the entries of both copies.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qm {

QString reportCataloguePath();

// The catalogue's text split into lines by the rules above (Latin-1, as the
// tills have always written it).
QStringList catalogueLines(const QByteArray& bytes);
// The titles of one section, in file order.
QStringList catalogueTitles(const QByteArray& bytes, const QString& header);
// The file of the first entry of the whole catalogue whose title equals the
// given one (case and blanks count), trailing blanks removed; empty when none.
QString catalogueFile(const QByteArray& bytes, const QString& title);

// Where a template the catalogue names lies, relative to the program folder:
// the file under Reports/ ("Reports/StockValue.rpt"; a "\" in the name is
// taken as "/"). ReportTemplate::locate finds the copy to read.
QString catalogueTemplatePath(const QString& file);

// The template file of a report title from the catalogue on disk. When the
// catalogue cannot be read: the standard error box and empty text.
QString GetReportSetting(const QString& title);

// The titles of one section for a window handed them as its input: a missing
// catalogue shows "Failed to load Report Names" (warningTitle) and gives
// none; any other failure shows the standard error box and gives none.
QStringList reportTitles(const QString& section, const QString& warningTitle);

}  // namespace qm
