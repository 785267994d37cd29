#pragma once
// Carrying exchange files between the program folder's Comms folder and a
// removable medium ("Import / Export Files"). The medium is the folder that
// REMOVABLEDRIVE of Tillno.ini names (the mount point of the medium).
//
// Send copies this branch's R files for one destination onto the medium and
// renames each local copy from R... to S... (the record of what was sent).
// Receive copies the R files addressed to this branch from the medium into
// Comms and renames every R file there addressed to this branch to A..., the
// name the import run reads. No file's content is read or written.

#include <QString>
#include <QStringList>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::exchange {

// The medium's folder: REMOVABLEDRIVE of the workstation's Tillno.ini.
// Unset: throws the standard error naming the setting; a folder that is not
// there (no medium): "Path not found" naming it.
QString removableDrive();

// The names of the other branches (LOCAL = 0) in name order, for the
// destination list.
QStringList destinationBranchNames(DbConnection& db);
// The number of the branch of that name (letter case aside); none when no
// branch has it.
std::optional<int> branchNumberByName(DbConnection& db, const QString& name);

// What a carrying step did: the files it counted and the file list's
// content after it (the last folder and pattern it listed).
struct CarriedFiles {
    int count = 0;
    QStringList listed;
    // Received files left under their R names: another file of the same A
    // name is still waiting for Process File.
    QStringList waiting;
};

// The program folder's Comms folder, where Create File writes the exchange
// files and Receive and Process File find them (neither run makes it).
QString commsFolder();

// "R" + this branch + the destination + ".???" in `comms`, copied onto
// `drive` (replacing files of those names there), then each renamed to its
// S name; an S file of that name left from an earlier run (file numbers
// wrap after 999) is replaced. No destination: nothing matches. A failed
// copy renames nothing.
CarriedFiles sendFiles(const QString& comms, const QString& drive, int localBranch, std::optional<int> destination);

// "R???" + this branch + ".???" copied from `drive` into `comms` (the files
// stay on the drive), then every such R file in `comms` renamed to its A
// name. A file already waiting under its A name (one Process File refused)
// is not received twice: the copy of it goes. An R file whose A name another
// file holds stays under its R name until that one is read (`waiting`).
CarriedFiles receiveFiles(const QString& comms, const QString& drive, int localBranch);

}  // namespace qm::exchange
