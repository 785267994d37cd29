#pragma once
// Every file the program writes or takes in (settings files, slips and
// printer files, exchange files, statements, exports, backups, requests to
// companion programs) may hold customers' names, addresses and telephone
// numbers: it is readable and writable by the program's own account alone,
// whatever the file it replaces, the medium it came from or the umask of
// whoever started the program. New files get that mode as they are made;
// a file written over, or added to, gets it before the program writes.

#include <QFileDevice>
#include <QString>

namespace qm {

inline constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Gives a file (open or not; for a QSaveFile, the new file that will replace
// the old) the owner's read and write alone. False where the file system
// keeps no modes of its own (a medium formatted for another system).
bool keepToOwner(QFileDevice& file);
bool keepToOwner(const QString& path);

// Copies `from` into the new file `to`, made for the owner alone from its
// first byte (a copy would otherwise take the mode of the file it copies).
// False when `to` exists already or either file fails; a copy that fails
// half-way is removed.
bool copyToOwner(const QString& from, const QString& to);

}  // namespace qm
