#pragma once
// What a status line shows: whether its text is whole inside its window, and
// printing that writes files into a folder deep enough to cut a line that
// named them by their full path.

#include "platform/reporttemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

namespace qm::test {

// Empty when the label shows its whole text: laid out as the label lays it
// out (on more lines when it wraps, else on one), the text fits inside the
// label, and the label inside its window and whatever holds that (its frame
// in the work area, the work area); otherwise what is cut.
inline QString cutText(const QLabel* label)
{
    const QRect area = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
    const QRect needed = label->fontMetrics().boundingRect(area, flags, label->text());
    if (needed.width() > area.width() || needed.height() > area.height())
        return QStringLiteral("\"%1\" needs %2x%3, has %4x%5")
            .arg(label->text())
            .arg(needed.width())
            .arg(needed.height())
            .arg(area.width())
            .arg(area.height());
    for (const QWidget* holder = label->parentWidget(); holder; holder = holder->parentWidget()) {
        const QRect inHolder(label->mapTo(holder, QPoint(0, 0)), label->size());
        if (!holder->rect().contains(inHolder))
            return QStringLiteral("\"%1\" lies outside %2").arg(label->text(), QString::fromLatin1(holder->metaObject()->className()));
    }
    return {};
}

// Reports "sent to the printer" are written as PDF files into a folder of a
// long path, as a workstation without a printer does (the demo's); the
// print handler a test set is put aside meanwhile.
class PrintingToFiles {
public:
    PrintingToFiles()
        : m_folder(m_dir.path() + QStringLiteral("/a workstation folder of a rather long name/its documents, as the demo keeps them/Slips"))
    {
        QDir().mkpath(m_folder);
        qputenv("QUILLOMART_REPORT_PRINT_FOLDER", m_folder.toUtf8());
        ReportTemplate::setPrintHandler({});
    }
    ~PrintingToFiles() { qunsetenv("QUILLOMART_REPORT_PRINT_FOLDER"); }
    PrintingToFiles(const PrintingToFiles&) = delete;
    PrintingToFiles& operator=(const PrintingToFiles&) = delete;
    // The files written so far, full paths in native separators.
    QStringList files() const
    {
        QStringList out;
        for (const QFileInfo& f : QDir(m_folder).entryInfoList(QDir::Files, QDir::Name)) out << QDir::toNativeSeparators(f.absoluteFilePath());
        return out;
    }
    QString folder() const { return m_folder; }
    // Empty when the one file written is named on the status line by its
    // name alone ("... written to <name>"), its full path in the line's tool
    // tip, and the line shows whole; otherwise what is wrong.
    QString namedWholeOn(const QLabel* line) const
    {
        const QStringList written = files();
        if (written.size() != 1) return QStringLiteral("%1 files written").arg(written.size());
        const QString& file = written.first();
        if (!line->text().endsWith(QStringLiteral(" written to ") + QFileInfo(file).fileName()) ||
            line->text().contains(QDir::toNativeSeparators(m_folder)))
            return QStringLiteral("the line says \"%1\"").arg(line->text());
        if (line->toolTip() != file) return QStringLiteral("the tool tip says \"%1\"").arg(line->toolTip());
        return cutText(line);
    }

private:
    QTemporaryDir m_dir;
    QString m_folder;
};

}  // namespace qm::test
