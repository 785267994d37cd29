/*
 * Collects a date range, an operator and a report type, and hands them to PrintXRead() as one
 * request. Leaving the search box runs lookUpOperator(), which turns the typed text into a name in
 * the disabled txtOperator box. print() reads that box and not the search text, so what was typed
 * counts only once a lookup has settled it.
 */
#include "tillcash/ui/frmdayend.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/lookups.h"
#include "core/windows.h"
#include "core/workstation.h"
#include "core/ui/windowregistry.h"
#include "security/access.h"
#include "core/ui/frmprogress.h"
#include "tillcash/xreading.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

namespace qm::tillcash {

frmDayEnd::frmDayEnd(QWidget* parent) : FormWindow(QStringLiteral("frmDayEnd"), QStringLiteral("X - Read "), parent)
{
    setFixedSize(ui::fromTwips(5400), ui::fromTwips(3900));
    setMaximisable(false);

    dtpSDate = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    ui::labelled(this, QStringLiteral("Date  From "), QStringLiteral("lblSdate"), dtpSDate, 8, 8, 90, 110);
    dtpEndDate = ui::namedDateEdit(this, QStringLiteral("dtpEndDate"));
    ui::labelled(this, QStringLiteral("TO "), QStringLiteral("lblToDate"), dtpEndDate, 8, 36, 90, 110);
    txtOperator = ui::namedEdit(this, QStringLiteral("txtOperator"));
    txtOperator->setEnabled(false);
    txtOperator->setGeometry(220, 22, 120, 21);
    txtOperatorSearchStr = ui::namedEdit(this, QStringLiteral("txtOperatorSearchStr"), 9);
    ui::labelled(this, QStringLiteral("Operator "), QStringLiteral("lblOperator"), txtOperatorSearchStr, 8, 72, 90, 110);
    txtFullName = ui::namedEdit(this, QStringLiteral("txtFullName"));
    txtFullName->setEnabled(false);
    ui::labelled(this, QStringLiteral("Full Name"), QStringLiteral("lblFullName"), txtFullName, 8, 100, 90, 240);
    cboRepType = new QComboBox(this);
    cboRepType->setObjectName(QStringLiteral("cboRepType"));
    ui::labelled(this, QStringLiteral("Report Name "), QStringLiteral("lblRepName"), cboRepType, 8, 128, 90, 160);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Print (F2)"), QStringLiteral("cmdPrint"), [this] { print(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_commands->place(100, 180, 90, 50, 10);
    ui::onFocusOut(txtOperatorSearchStr, [this] { lookUpOperator(); });
    ui::tabOrder({dtpSDate, dtpEndDate, txtOperatorSearchStr, cboRepType, m_commands->buttons()[0], m_commands->buttons()[1]});

    const QDate today = Clock::today();
    dtpSDate->setDate(today);
    dtpEndDate->setDate(today);
    // The starting value, so that a reading printed without any lookup covers every operator.
    txtOperator->setText(QStringLiteral("ALL"));
    txtOperator->selectAll();
    txtFullName->clear();
    cboRepType->addItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    // Index 1 is Summary, the second of the two names just added.
    cboRepType->setCurrentIndex(1);
}

// Settles the operator each time the search box loses the focus. "ALL" in any letter case is taken
// at once; other text, even none, opens the pick list. Closing the list without a choice keeps the
// operator already shown.
void frmDayEnd::lookUpOperator()
{
    // The pick list takes the focus from the box while it is open: that
    // move is no second leaving.
    if (m_lookingUp) return;
    const QString search = txtOperatorSearchStr->text();
    if (search.toUpper() == QLatin1String("ALL")) {
        txtOperator->setText(QStringLiteral("ALL"));
        txtFullName->clear();
        return;
    }
    // Set before the list opens and reset once it has closed, because opening it fires the
    // focus-out handler that called this method.
    m_lookingUp = true;
    const std::optional<security::UserEntry> picked =
        WindowRegistry::instance().openModal(security::kUserNames, security::UserSearch{search});
    m_lookingUp = false;
    if (!picked || picked->userName.isEmpty()) return;
    const QString chosen = picked->userName;
    txtOperatorSearchStr->clear();
    // Only an active operator is taken over with a full name. A picked user who is not one puts
    // the box back to ALL, and the next reading then covers everybody.
    if (const std::optional<ReadingOperator> op = activeOperatorNamed(chosen)) {
        txtOperator->setText(op->userName);
        txtFullName->setText(op->fullName);
    } else {
        txtOperator->setText(QStringLiteral("ALL"));
        txtFullName->clear();
    }
    txtOperator->selectAll();
}

void frmDayEnd::print()
{
    if (txtOperator->text().isEmpty()) txtOperator->setText(QStringLiteral("ALL"));
    // Read at each print, not when the window opens, so the request goes out with the form the
    // workstation has now.
    const ReadingForm form = workstationReadingForm(db());
    XReadRequest request;
    request.from = dtpSDate->date();
    request.to = dtpEndDate->date();
    request.operatorText = txtOperator->text();
    request.reportType = cboRepType->currentText();
    request.branchName = session().branch.name;
    request.pickupsReported = IsCashPickupReported();
    // Both objects work by their lifetime: they last until the method returns, and so cover the
    // whole of the printing.
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    // Only a printed reading sends the focus back to the first date, ready for another range.
    // After any other outcome the focus is not moved here.
    if (PrintXRead(db(), form, request, progress.reporter()) == ReadingOutcome::Printed) dtpSDate->setFocus();
}

}  // namespace qm::tillcash
