#pragma once
// The status line along the foot of a window: what the last action did (a
// document saved, where its printout went) until the next one; never a box
// to answer.

#include <QPointer>
#include <QString>

class QBoxLayout;
class QLabel;
class QWidget;

namespace qm::ui {

// A sunken label across the window's width that shows its text whole at the
// window's width: a text too long for one line goes on to the next, the line
// taking the height it needs. A file the text names is named by its name
// alone (printedTo); the line's tool tip gives its full path.
class StatusLine {
public:
    // The status line of a window of fixed size: under what the window
    // holds, the window grown by its height (and by more while a text needs
    // more lines). `name` is the label's object name.
    explicit StatusLine(QWidget* window, const QString& name = QStringLiteral("lblStatus"));
    // The status line of a window laid out by a layout: the layout's last
    // item, across the window's width.
    StatusLine(QWidget* window, QBoxLayout* layout);
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;
    // `file`: the full path of a file the text names (empty: none).
    void say(const QString& text, const QString& file = QString());
    void clear() { say(QString()); }
    QString text() const;
    QLabel* label() const { return m_label; }

private:
    void fitFixedWindow();

    QLabel* m_label;
    QPointer<QWidget> m_fixedWindow;  // the window of fixed size that grows with the line
};

// Where a printed document went, for a status line: "sent to the printer",
// or "written to <file name>" when the workstation writes its reports as
// PDF files (`pdfFile`, its full path, not empty); say() the text with the
// file, so that the line's tool tip gives the full path.
QString printedTo(const QString& pdfFile);

}  // namespace qm::ui
