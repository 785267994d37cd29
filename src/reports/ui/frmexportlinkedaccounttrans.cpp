/*
 * Exports debtor transactions between two dates to a file and tells the operator how it went. On
 * opening, both dates are set to today and the contra account is read into a hidden box. Export
 * gathers the dates, that box and the till's EXPORTFOLDER setting into one request, runs it while
 * the bar shows the progress, and keeps the name of the file created.
 */
#include "reports/ui/frmexportlinkedaccounttrans.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "reports/accountexport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QProgressBar>

namespace qm::reports {

frmExportLinkedAccountTrans::frmExportLinkedAccountTrans(QWidget* parent)
    : FormWindow(QStringLiteral("frmExportLinkedAccountTrans"), QStringLiteral("Export To Acc"), parent)
{
    setMaximisable(false);
    setFixedSize(330, 150);
    m_from = ui::namedDateEdit(this, QStringLiteral("dtpFromDD"));
    m_to = ui::namedDateEdit(this, QStringLiteral("dtpToDD"));
    ui::labelled(this, QStringLiteral("Date From "), QStringLiteral("lblFrom"), m_from, 8, 12, 80, 120);
    ui::labelled(this, QStringLiteral("Date To "), QStringLiteral("lblTo"), m_to, 8, 42, 80, 120);
    m_contra = ui::hiddenEdit(this, QStringLiteral("txtContraAcc"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgUpload"));
    // The range matches the percentages the export reports, so they go to the bar unchanged: 50
    // fills half of it.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setGeometry(8, 74, 314, 18);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Export"), QStringLiteral("cmdExport"), [this] { exportLines(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("CmdClose"), [this] { unload(); }}),
    });
    m_commands->place(80, 104, 80, 27, 10);
    ui::tabOrder({m_from, m_to, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmExportLinkedAccountTrans::opened()
{
    ui::openCentredOnScreen(this);
    ui::runGuarded([this] { load(); }, ui::ErrorBox::NoBlank);
}

void frmExportLinkedAccountTrans::load()
{
    // The dates first: a setting that cannot be read leaves them at today.
    m_from->setDate(Clock::today());
    m_to->setDate(Clock::today());
    m_contra->setText(debtorContraAccount(db()));
}

void frmExportLinkedAccountTrans::exportLines()
{
    ui::runGuarded(
        [this] {
            ui::BusyPointer busy;
            // Cleared before the run, so that an export that finds nothing or throws does not
            // leave the previous file's name here.
            m_lastFile.clear();
            // The contra account comes from the hidden box, so an export uses the one read when
            // the window opened; the folder setting is read afresh each time.
            const DebtorExportRequest request{m_from->date(), m_to->date(), m_contra->text(),
                                              Workstation::tillSetting(QStringLiteral("EXPORTFOLDER"))};
            const DebtorExportResult result =
                ExportLinkedAccountTrans(db(), request, [this](int percent) { m_progress->setValue(percent); });
            if (!result.found) {
                msgBox(QStringLiteral("No transactions were found for the export"), QStringLiteral("Debtor Export Error"),
                       MsgIcon::Warning);
                return;
            }
            // Kept before the message is shown, so the name is already in place while the operator
            // reads it.
            m_lastFile = result.file;
            msgBox(QStringLiteral("Export File Created successfully"), QStringLiteral("Debtors Exports"), MsgIcon::Information);
        },
        ui::ErrorBox::NoBlank);
}

}  // namespace qm::reports
