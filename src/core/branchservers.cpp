/*
 * Reads the list of branch servers and puts a chosen one into the database settings file. Both go
 * through the key and value reader, whose callback gets the pairs one by one. Nothing is kept here
 * between calls, so the files alone carry the choice.
 */
#include "core/branchservers.h"

#include "core/dbsettings.h"
#include "core/keyvaluefile.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QFile>

namespace qm {

QString branchServerSetupPath() { return Workstation::path(QStringLiteral("BranchServerSetup.ini")); }

void readBranchServerSetup(BranchServerSetup& setup)
{
    const QString path = branchServerSetupPath();
    if (!QFile::exists(path)) return;
    int lineNo = 0;
    readKeyValueFile(path, [&](const QString& key, const QString& value) {
        ++lineNo;
        // The first pair never becomes a branch: NORTH=SRV1 there is dropped, and a WINDOWSVERSION
        // that is no number leaves the default.
        if (lineNo == 1) {
            if (key == QLatin1String("WINDOWSVERSION") && isNumeric(value)) setup.windowsVersion = value.toUpper();
            return;
        }
        setup.branches << BranchServer{key, value.toUpper()};
    });
}

void setBranchServer(const QString& server)
{
    const QString path = Workstation::path(DbSettings::fileName());
    if (!QFile::exists(path)) {
        DbSettings s;
        s.server = server;
        s.save();
        return;
    }
    // Gathered in full before the file is written, so a reading that throws leaves it untouched.
    QList<QPair<QString, QString>> lines;
    bool found = false;
    readKeyValueFile(
        path,
        [&](const QString& key, const QString& value) {
            if (key == QLatin1String("SERVER")) {
                if (found) return;  // a repeated key: one line is enough
                found = true;
                lines.append({key, server});
            } else {
                lines.append({key, value});
            }
        },
        1, LineWithoutEquals::SkipBlank);
    if (!found) lines.append({QStringLiteral("SERVER"), server});
    // It may hold a password: the writer makes it this account's alone.
    writeKeyValueFile(path, lines);
}

}  // namespace qm
