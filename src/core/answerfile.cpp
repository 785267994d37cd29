#include "core/answerfile.h"

#include <QFile>
#include <QFileInfo>

namespace qm {

namespace {

// A tab and the line ends are the only control characters a text answer
// holds.
bool isText(const QByteArray& bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f) return false;
    }
    return true;
}

}  // namespace

QString AnswerFile::problem() const
{
    switch (status) {
    case Status::NotOpen: return QStringLiteral("The answer file %1 cannot be opened").arg(m_name);
    case Status::TooLong:
        return QStringLiteral("The answer file %1 is longer than an answer can be (%2 KiB): it is not read").arg(m_name).arg(Limit / 1024);
    case Status::NotText: return QStringLiteral("The answer file %1 is not text: it is not read").arg(m_name);
    case Status::Missing:
    case Status::Read: break;
    }
    return {};
}

AnswerFile AnswerFile::load(const QString& path)
{
    AnswerFile a;
    a.m_name = QFileInfo(path).fileName();
    const QFileInfo info(path);
    if (!info.exists()) return a;
    // A pipe or a device would be read without end, or wait for a writer.
    if (!info.isFile()) {
        a.status = Status::NotText;
        return a;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        a.status = Status::NotOpen;
        return a;
    }
    // One byte past the bound tells a file that is too long, whatever its
    // size says (a device file or one still growing).
    QByteArray bytes = f.read(Limit + 1);
    if (bytes.size() > Limit) {
        a.status = Status::TooLong;
        return a;
    }
    if (!isText(bytes)) {
        a.status = Status::NotText;
        return a;
    }
    a.status = Status::Read;
    a.bytes = std::move(bytes);
    return a;
}

}  // namespace qm
