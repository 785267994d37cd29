/*
 * Shows a small fixed-size window whose Backup key passes the database, today's date and a file
 * chooser to runBackup. The chooser goes along uncalled, so runBackup decides whether the save
 * dialog appears at all, and no result comes back to this window.
 */
#include "exchange/ui/frmbackup.h"

#include "core/globals.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "exchange/backup.h"

#include <QFileDialog>
#include <QPushButton>

namespace qm::exchange {

frmBackUp::frmBackUp(QWidget* parent) : FormWindow(QStringLiteral("frmBackUp"), QStringLiteral("Backup"), parent)
{
    setMaximisable(false);
    setFixedSize(200, 150);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Backup"), QStringLiteral("cmdBackup"), [this] { backup(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->placeColumn(20, 12, 160, 56, 10);
    // Set before the window is used, so a caller can replace it after construction.
    chooseFile = [this] { return QFileDialog::getSaveFileName(this); };
}

void frmBackUp::opened()
{
    ui::openCentredOnScreen(this);
}

void frmBackUp::backup()
{
    ui::BusyPointer busy;
    runBackup(db(), Clock::today(), chooseFile);
}

}  // namespace qm::exchange
