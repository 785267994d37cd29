#pragma once
// A small rich-text (RTF) writer for reports: the paragraphs and tables of a
// rendered report, with their alignment, bold runs and heading sizes, in the
// Windows-1252 character set (other characters as \u escapes). Pictures,
// colours and borders are not carried over.

#include <QByteArray>

class QTextDocument;
class QString;

namespace qm {

QByteArray rtfFromDocument(const QTextDocument& doc);
QByteArray rtfFromHtml(const QString& html);

}  // namespace qm
