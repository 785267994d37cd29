#pragma once
// Files a run of the program makes for a while and removes itself (a
// backup's copy while it is written, the password file its dump reads),
// which a run killed meanwhile would leave behind: a full copy of the
// database, a password in a file. Each such file carries the run's tag in its
// name (this workstation's host name and the program's process id), and is
// listed, before it is made, in a record of the program folder named with
// the same tag. A later run on the workstation (at its start, or before the
// next backup) removes the files that records of its own host list for a
// process that is gone; a record of another host, or of a process still
// running, is left alone, and so is a listed file whose name does not carry
// its record's tag.

#include <QString>
#include <QStringList>

namespace qm {

class RunFiles {
public:
    // A record for files made for `purpose` (letters only: "backup").
    explicit RunFiles(const QString& purpose);
    // Removes the listed files that are still there, then the record.
    ~RunFiles();
    RunFiles(const RunFiles&) = delete;
    RunFiles& operator=(const RunFiles&) = delete;

    // This run's tag: "<host>-<process id>", the host name with anything but
    // letters, digits, '.', '_' and '-' written as '_'.
    static QString tag();

    // Lists a file (whose name carries tag()) in the record before it is
    // made. Throws AppError when the record cannot be written.
    void add(const QString& path);

    // Removes what the records of this workstation's runs that are gone
    // list, and those records. Says how many records it cleared.
    static int removeLeftovers();

    // The program folder's record of a tag and purpose (tests look at it).
    static QString recordPath(const QString& purpose, const QString& tag);

private:
    QString m_record;
    QStringList m_files;
};

}  // namespace qm
