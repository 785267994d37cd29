#pragma once
// Pointing this workstation at another branch's database server. The
// workstation file BranchServerSetup.ini lists the branches' servers:
//   line 1         WINDOWSVERSION=n (kept for the file's sake; a first line
//                  with another key is passed over)
//   further lines  BRANCH NAME=server
// Names and servers are upper-cased. The chosen server is written into the
// SERVER setting of Database.ini; the next start of the program connects there.

#include <QList>
#include <QString>

namespace qm {

struct BranchServer {
    QString branch;
    QString server;
};

struct BranchServerSetup {
    QString windowsVersion = QStringLiteral("11");
    QList<BranchServer> branches;
};

QString branchServerSetupPath();

// Reads the file into the setup, line by line. A missing file leaves it
// empty. Throws AppError at a line without "=", with the lines before it read.
void readBranchServerSetup(BranchServerSetup& setup);

// Writes the server into Database.ini, keeping every other setting as it is
// (the file is created with the default settings when it is missing).
// Throws AppError when the file cannot be read or written.
void setBranchServer(const QString& server);

}  // namespace qm
