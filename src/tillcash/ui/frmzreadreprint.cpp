/*
 * Lists the saved Z readings of a date range and previews or prints the one taken. m_list matches
 * the grid row by row; choosing a row or leaving the grid copies its entry into the Selected
 * fields, and choice() hands these to preview() and print(), which do not look at the grid
 * themselves. Reports from the fiscal device run beside this: print() and reprint() set up a
 * DeviceZReportWait, which arms the timer through a hook, and tick() drives it each second until
 * it disarms the timer or the window closes.
 */
#include "tillcash/ui/frmzreadreprint.h"

#include "catalogue/lookups.h"
#include "core/formats.h"
#include "core/apperror.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/workstation.h"
#include "core/ui/frmprogress.h"
#include "fiscal/fiscaldevice.h"
#include "fiscal/fiscallayer.h"
#include "platform/reporttemplate.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace qm::tillcash {

frmZreadReprint::frmZreadReprint(QWidget* parent) : FormWindow(QStringLiteral("frmZreadReprint"), QStringLiteral("Z-Read Print"), parent)
{
    resize(560, 380);
    dtpSDate = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblFrom"), dtpSDate, 8, 8, 40, 110);
    dtpEDate = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("TO "), QStringLiteral("lblTo"), dtpEDate, 170, 8, 30, 110);
    dgZread = new QTableWidget(1, 7, this);
    dgZread->setObjectName(QStringLiteral("dgZread"));
    dgZread->setGeometry(8, 40, 544, 270);
    dgZread->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgZread->setSelectionMode(QAbstractItemView::SingleSelection);
    dgZread->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgZread->verticalHeader()->hide();
    // Tab leaves the list (taking its row) rather than walking its cells.
    dgZread->setTabKeyNavigation(false);
    // The widths each load gives are the least: the numbers and the date
    // whole inside the list, the authoriser's name giving way.
    ui::keepColumnsWhole(dgZread, 5);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh"), QStringLiteral("cmdRefresh"), [this] { LoadZReadHistory(dtpSDate->date(), dtpEDate->date()); }},
        {QStringLiteral("Pre&view"), QStringLiteral("cmdPreview"), [this] { preview(); }},
        {QStringLiteral("&Print"), QStringLiteral("cmdPrint"), [this] { print(); }},
        {QStringLiteral("&Revmax ZPrint"), QStringLiteral("cmdReprint"), [this] { reprint(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] {
             stopDeviceWait();
             unload();
         }}),
    });
    m_commands->place(8, 320, 104, 40, 5);
    timerQelRevMaxZRead = new QTimer(this);
    timerQelRevMaxZRead->setObjectName(QStringLiteral("timerQelRevMaxZRead"));
    // One second between ticks. The timer is not started here; the wait's arm hook does that once
    // there is something to wait for.
    timerQelRevMaxZRead->setInterval(1000);

    on(dgZread, &QTableWidget::cellDoubleClicked, [this] { takeRow(); });
    ui::onKey(dgZread, Qt::Key_Return, [this] { takeRow(); });
    // Takes the highlighted reading as the focus moves to a button, so Preview and Print act on
    // the row the user sees marked.
    ui::onFocusOut(dgZread, [this] { leaveGrid(); });
    on(timerQelRevMaxZRead, &QTimer::timeout, [this] { tick(); });
    const std::vector<QPushButton*>& b = m_commands->buttons();
    ui::tabOrder({dtpSDate, dtpEDate, dgZread, b[0], b[1], b[2], b[3], b[4]});

    const QDate today = Clock::today();
    dtpSDate->setDate(today);
    dtpEDate->setDate(today);
    // Two separate guards: a failure while listing the readings does not keep the settings from
    // being loaded.
    ui::runGuarded([this, today] { LoadZReadHistory(today, today); });
    ui::runGuarded([this] { loadSettings(); });
}

// The timer is a child of the window and is deleted after the members, m_wait among them, so it is
// stopped before they go.
frmZreadReprint::~frmZreadReprint() { timerQelRevMaxZRead->stop(); }

// Gives up whatever the device was still asked for. Calling it twice does no harm, which matters
// because the Close button runs it and closeEvent() may run it again.
void frmZreadReprint::stopDeviceWait()
{
    timerQelRevMaxZRead->stop();
    m_wait.reset();
}

void frmZreadReprint::opened()
{
    // The list has the focus on its first row: leaving it (Tab, a button's
    // Alt key, a click) takes that reading.
    dgZread->setFocus();
    dgZread->setCurrentCell(0, 2);
}

// Catches the ways of closing that do not go through the Close button, such as the title bar.
void frmZreadReprint::closeEvent(QCloseEvent* e)
{
    stopDeviceWait();
    FormWindow::closeEvent(e);
}

// Read once at the opening; freshDeviceWait() uses the folder and the companion flag from here
// each time. Without a device the reprint button is off, and print() tests the same flag before
// asking for a report.
void frmZreadReprint::loadSettings()
{
    AddActualZReadCashValues = addActualZReadCashValues(db());
    const TillnoDeviceKeys keys = workstationDeviceKeys();
    RevMaxFolder = keys.folder.value_or(QString());
    RevMaxStartCompanion = keys.loopOnce;
    if (!g().IsRevMax) m_commands->button(QStringLiteral("cmdReprint"))->setEnabled(false);
}

void frmZreadReprint::LoadZReadHistory(const QDate& from, const QDate& to)
{
    dgZread->clearContents();
    dgZread->setRowCount(1);
    m_list = zReadList(db(), from, to);
    // The grid keeps at least one row. A range without readings gives qMax(1, 0) = 1 blank row
    // while m_list is empty, and currentEntry() tells the two apart by the size of m_list.
    dgZread->setRowCount(qMax(1, int(m_list.size())));
    for (int row = 0; row < m_list.size(); ++row) {
        const ZReadListEntry& e = m_list.at(row);
        const QStringList cells{QString(), QString::number(e.zreadId), QString::number(e.transFrom), QString::number(e.transTo),
                                e.userName, e.authorisedBy, fmt::date(e.transDate)};
        for (int c = 0; c < cells.size(); ++c) dgZread->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    dgZread->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("User"),
                                        QStringLiteral("Authorized By"), QStringLiteral("Date")});
    // Widths in twips, one for each column; the 0 hides the reading's id.
    const int widths[] = {200, 0, 1200, 1200, 2000, 2000, 1500};
    ui::setColumnTwips(dgZread, widths, ui::ZeroWidth::Hides);
    // Column 2 is the first one with visible text. Making row 0 current means that leaving the
    // grid at once takes the first reading.
    dgZread->setCurrentCell(0, 2);
}

// The pointer goes into m_list and holds only until the next LoadZReadHistory(). On the blank row
// of an empty list the test is 0 < 0, which fails and gives null.
const ZReadListEntry* frmZreadReprint::currentEntry() const
{
    const int row = dgZread->currentRow();
    return row >= 0 && row < m_list.size() ? &m_list.at(row) : nullptr;
}

void frmZreadReprint::takeRow()
{
    // The empty row of a range without readings is no reading.
    const ZReadListEntry* e = currentEntry();
    if (!e) throw AppError::typeMismatch();
    // Has to come before preview(), which reads only the Selected fields.
    take(*e);
    preview();
}

void frmZreadReprint::leaveGrid()
{
    if (dgZread->currentRow() < 0) return;
    // Leaving the empty row drops the reading's id but keeps its range.
    const ZReadListEntry* e = currentEntry();
    if (!e) {
        SelectedZReadId = 0;
        return;
    }
    take(*e);
}

// Sets the id and both ends of the range together, so they belong to the same reading.
void frmZreadReprint::take(const ZReadListEntry& e)
{
    SelectedZReadId = e.zreadId;
    SelectedTransFrom = e.transFrom;
    SelectedTransTo = e.transTo;
}

ZReadChoice frmZreadReprint::choice() const
{
    return ZReadChoice{SelectedZReadId, SelectedTransFrom, SelectedTransTo, AddActualZReadCashValues};
}

void frmZreadReprint::preview()
{
    // The end of the range is 0 until a reading has been taken, so this catches a preview asked
    // for with none chosen.
    if (SelectedTransTo == 0) {
        msgBox(QStringLiteral("Select the Z-Read to Print"), QStringLiteral("Z-Read History"), MsgIcon::Warning);
        return;
    }
    const QString branch = session().branch.name;
    // Two previews in a row: the validation report needs just the reading's id and the branch, the
    // Z read itself the whole choice and the cash pickup setting.
    ReportTemplate::fromFileOr(zReadValidationTemplatePath(), zReadValidationTemplateText())
        .preview(db(), zReadValidationParameters(SelectedZReadId, branch), this);
    ReportTemplate::fromFileOr(zReadTemplatePath(), zReadTemplateText())
        .preview(db(), zReadParameters(choice(), branch, IsCashPickupReported()), this);
}

// The wait reaches the printer, the tax rate, the date and the timer only through these hooks. The
// reference returned is good until the next call or stopDeviceWait(), either of which destroys the
// object.
DeviceZReportWait& frmZreadReprint::freshDeviceWait()
{
    DeviceZReportWait::Hooks hooks;
    hooks.print = [](const QStringList& lines) { return fiscal::printZReport(lines); };
    hooks.highestTaxRate = [] { return GetHighestTaxRate(); };
    hooks.today = [] { return Clock::today(); };
    hooks.arm = [this](bool on) {
        // Started only when idle, because starting a running QTimer begins its interval anew:
        // armed again after 900 ms, the tick would come at 1900 ms instead of 1000.
        if (on && !timerQelRevMaxZRead->isActive()) timerQelRevMaxZRead->start();
        if (!on) timerQelRevMaxZRead->stop();
    };
    m_wait = std::make_unique<DeviceZReportWait>(fiscal::DeviceSettings{true, RevMaxFolder, RevMaxStartCompanion}, hooks);
    return *m_wait;
}

// The request to the device goes out first and is followed up by later ticks; the chosen reading
// is printed here without waiting for them.
void frmZreadReprint::print()
{
    if (g().IsRevMax) freshDeviceWait().requestZReport();
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    PrintZRead(db(), workstationReadingForm(db()), choice(), progress.reporter());
}

// Reloads the list first, so that the grid shows the same dates the device is asked to reprint.
void frmZreadReprint::reprint()
{
    ui::BusyPointer busy;
    LoadZReadHistory(dtpSDate->date(), dtpEDate->date());
    freshDeviceWait().requestReprint(dtpSDate->date(), dtpEDate->date());
}

// A tick that finds no wait has nothing to drive and switches the timer off.
void frmZreadReprint::tick()
{
    if (m_wait) m_wait->tick();
    else timerQelRevMaxZRead->stop();
}

}  // namespace qm::tillcash
