/*
 * Limits files to their owner's reading and writing, and copies in pieces of at most 65536 bytes.
 */
#include "core/ownerfiles.h"

#include <QFile>

namespace qm {

bool keepToOwner(QFileDevice& file) { return file.setPermissions(kOwnerOnly); }

bool keepToOwner(const QString& path) { return QFile::setPermissions(path, kOwnerOnly); }

bool copyToOwner(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)) return false;
    bool ok = true;
    QByteArray buffer;
    while (ok && !in.atEnd()) {
        buffer = in.read(1 << 16);
        // A failed read gives an empty buffer, whose write would match its size of 0, so the
        // read's error is checked first.
        ok = in.error() == QFileDevice::NoError && out.write(buffer) == buffer.size();
    }
    ok = ok && out.flush();
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) out.remove();
    return ok;
}

}  // namespace qm
