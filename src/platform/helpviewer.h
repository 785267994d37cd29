#pragma once
// The program's help: local HTML pages in the QuillomartHelp folder under the
// program folder, opened in the desktop's viewer. index.html is the default
// topic; each keyword has its page, named after the keyword in small letters
// with every run of other characters than letters and digits made one "-"
// ("Point Of Sale (POS)" -> point-of-sale-pos.html). A keyword without its
// own page opens index.html at the keyword's anchor.

#include <QString>
#include <QUrl>

namespace qm {

QString helpFolder();
QString helpTopicFileName(const QString& keyword);
QUrl helpContentsUrl();
QUrl helpTopicUrl(const QString& keyword);

// The help keyword of a window (F1), by window name; empty when it has none.
QString helpKeywordOf(const QString& windowName);

// Opens the help at a keyword's topic and returns at once. Without the page
// (no help installed) it says so; a failure to start the viewer shows the
// standard error box.
void ShowHelpTopic(const QString& keyword);
// Opens the help at its default topic. Same failure handling.
void showHelpContents();

}  // namespace qm
