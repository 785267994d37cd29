/*
 * Shows the drawer openings between two dates in a grid that cannot be edited. The constructor
 * lays out the window and sets both dates to today, and opened() then runs the first load(). The
 * Refresh command, also on F5, runs load() again, so a changed date takes effect at the next load.
 * Each load reads both date boxes, fetches the rows in one call and rebuilds the grid from them.
 */
#include "tillcash/ui/frmcashdrawerlog.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/workstation.h"
#include "tillcash/nosaledrawer.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace qm::tillcash {

frmCashDrawerLog::frmCashDrawerLog(QWidget* parent) : FormWindow(QStringLiteral("frmCashDrawerLog"), QStringLiteral("Cash Drawer Log"), parent)
{
    setFixedSize(560, 380);
    dtpSDate = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    ui::labelled(this, QStringLiteral("From "), QStringLiteral("lblFrom"), dtpSDate, 8, 8, 40, 110);
    dtpEDate = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("TO "), QStringLiteral("lblTo"), dtpEDate, 170, 8, 30, 110);
    dgLog = new QTableWidget(0, 5, this);
    dgLog->setObjectName(QStringLiteral("dgLog"));
    dgLog->setGeometry(8, 40, 544, 280);
    dgLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgLog->setSelectionMode(QAbstractItemView::SingleSelection);
    dgLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgLog->setTabKeyNavigation(false);
    dgLog->verticalHeader()->hide();
    dgLog->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Till"), QStringLiteral("Operator"), QStringLiteral("Authorized By")});
    // Twips, one for each of the five columns in header order. At 15 twips to the pixel (96 dpi)
    // they add up to 7500, or 500 pixels, which fits the 544-pixel grid.
    const int widths[] = {1300, 1100, 700, 2200, 2200};
    ui::setColumnTwips(dgLog, widths);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh"), QStringLiteral("cmdRefresh"), [this] { load(); }, Qt::Key_F5},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 330, 100, 36, 8);
    const std::vector<QPushButton*>& b = m_commands->buttons();
    // The buttons are indexed in the order the commands were listed above: b[0] is Refresh, b[1]
    // is Close. Reordering that list changes the tab order too.
    ui::tabOrder({dtpSDate, dtpEDate, b[0], dgLog, b[1]});
    const QDate today = Clock::today();
    dtpSDate->setDate(today);
    dtpEDate->setDate(today);
}

frmCashDrawerLog::~frmCashDrawerLog() = default;

void frmCashDrawerLog::opened()
{
    load();
    dtpSDate->setFocus();
}

void frmCashDrawerLog::load()
{
    const QList<DrawerOpening> rows = drawerOpenings(db(), dtpSDate->date(), dtpEDate->date());
    dgLog->clearContents();
    dgLog->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const DrawerOpening& o = rows.at(r);
        const QStringList cells{fmt::date(o.day), o.time.toString(QStringLiteral("HH:mm:ss")), QString::number(o.tillNo), o.operatorName,
                                o.authorisedBy};
        // The table owns the items it is given and deletes them when they are cleared or replaced.
        for (int c = 0; c < cells.size(); ++c) dgLog->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    if (!rows.isEmpty()) dgLog->setCurrentCell(0, 0);
}

}  // namespace qm::tillcash
