/*
 * Turns KEY=value text files into handler calls, one line at a time, and writes a list of pairs
 * back through a temporary file, so that a failed write leaves the old file whole.
 */
#include "core/keyvaluefile.h"

#include "core/apperror.h"
#include "core/ownerfiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qm {

void readKeyValueFile(const QString& path, const KeyValueHandler& handler, int firstLine, LineWithoutEquals withoutEquals)
{
    QFile f(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!f.exists()) throw AppError(AppError::FileNotFound, QStringLiteral("File not found (%1)").arg(shown));
    if (!f.open(QIODevice::ReadOnly)) throw AppError(AppError::PathFileAccess, QStringLiteral("Path/File access error (%1)").arg(shown));
    int lineNo = 0;
    while (!f.atEnd()) {
        QByteArray raw = f.readLine();
        // LF goes first, then the CR before it, so both CR LF and bare LF endings leave a clean
        // value.
        if (raw.endsWith('\n')) raw.chop(1);
        if (raw.endsWith('\r')) raw.chop(1);
        // Lines passed over are counted too, so an error names the line's true place in the file.
        ++lineNo;
        if (lineNo < firstLine) continue;
        const QString line = QString::fromLatin1(raw);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (withoutEquals == LineWithoutEquals::Skip) continue;
            if (withoutEquals == LineWithoutEquals::SkipBlank && line.trimmed().isEmpty()) continue;
            throw AppError(AppError::InvalidArgument,
                           QStringLiteral("Invalid procedure call or argument (line %1 of %2 holds no \"=\")").arg(lineNo).arg(shown));
        }
        // "Path=a=b" arrives as PATH and "a=b", and "=x" arrives with an empty key.
        handler(line.left(eq).toUpper(), line.mid(eq + 1));
    }
}

void writeKeyValueFile(const QString& path, const QList<QPair<QString, QString>>& lines)
{
    QByteArray out;
    for (const auto& [k, v] : lines) {
        // The key is written in the letter case given; only the reader folds it.
        out += k.toLatin1();
        out += '=';
        out += v.toLatin1();
        out += "\r\n";
    }
    // The program's settings files are for this account only, from the
    // moment the new file exists (before it replaces the old one).
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !keepToOwner(f)
        || f.write(out) != out.size() || !f.commit())
        throw AppError::pathFileAccess();
}

}  // namespace qm
