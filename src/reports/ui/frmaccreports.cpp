/*
 * Adds a list of report titles to the general-ledger accounts window and prints the template that
 * belongs to the chosen title. The list's row goes in before finishLayout(), which puts the keys
 * beneath it. The inherited preview() does the work and calls the templatePath() given here.
 */
#include "reports/ui/frmaccreports.h"

#include "core/reportcatalogue.h"
#include "core/ui/capturewindow.h"

#include <QCheckBox>
#include <QPushButton>

namespace qm::reports {

frmAccReports::frmAccReports(QWidget* parent)
    : frmAccGLAccounts(QStringLiteral("frmAccReports"), QStringLiteral("GL Reports"), false, parent)
{
    m_reports = new ui::PopupComboBox(this);
    m_reports->setObjectName(QStringLiteral("cboRepName"));
    m_reports->setEditable(false);
    // Under the dates, as wide as the longest title it lists.
    m_reports->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rows().add({{QStringLiteral("Report Name "), QStringLiteral("lblRepName"), m_reports, 0, 2}});
    finishLayout(QSize(330, 200));
    orderTabs(m_reports);
}

void frmAccReports::takeInput(const AccountListingOpening& opening)
{
    m_reports->setItems(opening.titles);
    if (m_reports->count() > 0) m_reports->setCurrentIndex(0);
    setWindowTitle(opening.caption);
    // The inherited request() reads this switch at each Preview and passes it to the build.
    m_cashBook->setChecked(opening.cashBook);
}

QString frmAccReports::templatePath() const { return catalogueTemplatePath(GetReportSetting(m_reports->currentText())); }

}  // namespace qm::reports
