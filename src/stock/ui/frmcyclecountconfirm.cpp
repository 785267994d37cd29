/*
 * Shows the counts waiting for confirmation in an upper grid and the lines of the selected one
 * below, and confirms or dis-confirms that count. A change of row in the upper grid reaches
 * rowChanged, which stores the count's number and loads its lines; context then hands that number
 * to either command. m_listRow remembers the last row handled so that the same row is not loaded
 * twice, and it must be set to -1 before the list is loaded again.
 */
#include "stock/ui/frmcyclecountconfirm.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/statusline.h"
#include "stock/ui/frmcyclecountcapture.h"
#include "core/workstation.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <array>

namespace qm::stock {

namespace {

// The 0 is the Selling Price column, which the list is told to hide; its cells are filled all the
// same.
constexpr std::array<int, 7> kListTwips{200, 1000, 1800, 0, 2500, 2500, 1500};
constexpr std::array<int, 7> kDetailTwips{200, 1000, 2500, 1000, 1800, 1800, 2000};

// Both grids are read-only and select one whole row at a time. The view does not own its model;
// the window is the parent of both.
QTableView* grid(QWidget* parent, const QString& name, PagedTableModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    return g;
}

}  // namespace

frmCycleCountConfirm::frmCycleCountConfirm(QWidget* parent)
    : FormWindow(QStringLiteral("frmCycleCountConfirm"), QStringLiteral("Confirm Cycle Count"), parent)
{
    setFixedSize(ui::fromTwips(10830), ui::fromTwips(7320));
    m_list = new PagedTableModel({QString(), QStringLiteral("Cycle Id"), QStringLiteral("Total Cost"), QStringLiteral("Selling Price"),
                                  QStringLiteral("Done By"), QStringLiteral("Authorized By"), QStringLiteral("Date")},
                                 this);
    m_list->setRightAligned({2});
    m_detail = new PagedTableModel({QString(), QStringLiteral("Cycle Id"), QStringLiteral("Product"), QStringLiteral("Pack Size"),
                                    QStringLiteral("Qty Variance"), QStringLiteral("Unit Cost"), QStringLiteral("Total Cost")},
                                   this);
    m_detail->setRightAligned({3, 4, 5, 6});
    dgCyCleCountList = grid(this, QStringLiteral("dgCyCleCountList"), m_list);
    ui::placeInTwips(dgCyCleCountList, 120, 120, 10575, 3255);
    ui::setColumnTwips(dgCyCleCountList, kListTwips, ui::ZeroWidth::Hides);
    dbCycleCountDetail = grid(this, QStringLiteral("dbCycleCountDetail"), m_detail);
    ui::placeInTwips(dbCycleCountDetail, 120, 3480, 10575, 2775);
    ui::setColumnTwips(dbCycleCountDetail, kDetailTwips);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Confirm (F2)"), QStringLiteral("cmdSave"), [this] { confirm(); }, Qt::Key_F2},
                  {QStringLiteral("&Dis-Confirm (F8)"), QStringLiteral("CmdDisConfirm"), [this] { disconfirm(); }, Qt::Key_F8},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(ui::fromTwips(2400), ui::fromTwips(6400), 130, 40, 16);
    // Connected only after grid() has set the model, because setModel gives the view a new
    // selection model and a connection to the old one would be lost.
    connect(dgCyCleCountList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ui::runGuarded([this, row = current.row()] { rowChanged(row); }); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({dgCyCleCountList, dbCycleCountDetail, b[0], b[1], b[2]});
    m_status = std::make_unique<ui::StatusLine>(this);
}

// Defined where StatusLine is complete; the header only forward-declares it.
frmCycleCountConfirm::~frmCycleCountConfirm() = default;

void frmCycleCountConfirm::opened()
{
    m_cycleCountId = 0;
    m_listRow = -1;
    LoadCycleCountList();
}

// Fills the list page by page. The function is called with the last row already loaded, or null
// for the first page, and the number of rows wanted.
void frmCycleCountConfirm::LoadCycleCountList()
{
    m_list->reset([](const PagedTableModel::Row* after, int rows) {
        std::optional<qint64> before;
        // The row key is the count number. If the last row loaded has key 118, the next page is
        // asked for with 118 as its starting point.
        if (after) before = after->key.toLongLong();
        QList<PagedTableModel::Row> out;
        for (const WaitingCount& w : waitingCycleCounts(db(), before, rows))
            out.append({{QString(), QString::number(w.cycleCountId), fmt::money(w.totalCost), fmt::plain(w.sellingPrice), w.doneBy,
                         w.authorisedBy, fmt::date(w.date)},
                        w.cycleCountId,
                        {}});
        return out;
    });
    selectFirstCount();
}

void frmCycleCountConfirm::selectFirstCount()
{
    // The first count is selected and its lines shown; with none, the
    // selection and the lines are emptied.
    if (m_list->rowCount() == 0) {
        m_cycleCountId = 0;
        m_listRow = -1;
        m_detail->clear();
        return;
    }
    // Setting a current row that is already current sends no signal, so the handler is called
    // directly in that case.
    if (dgCyCleCountList->currentIndex().row() == 0) rowChanged(0);
    else dgCyCleCountList->setCurrentIndex(m_list->index(0, 1));
}

// Follows the selection. A row outside the list, such as the -1 of an invalid index, is remembered
// but leaves the count number and the lines shown as they were.
void frmCycleCountConfirm::rowChanged(int row)
{
    if (row == m_listRow && m_listRow >= 0) return;
    if (row >= 0 && row < m_list->rowCount()) {
        m_cycleCountId = m_list->row(row).key.toLongLong();
        loadDetail(m_cycleCountId);
    }
    m_listRow = row;
}

// Reads all lines of the count at once, and the model's first request gets them all. The list is
// captured by value because the model may call the function after this method has returned.
void frmCycleCountConfirm::loadDetail(qint64 id)
{
    const QList<CycleCountDetail> lines = cycleCountDetail(db(), id);
    m_detail->reset([lines](const PagedTableModel::Row* after, int) {
        QList<PagedTableModel::Row> out;
        // A request for more rows gets none; otherwise the same lines would be added again.
        if (after) return out;
        for (const CycleCountDetail& d : lines)
            out.append({{QString(), QString::number(d.cycleCountId), d.productName, fmt::plain(d.packSize), fmt::plain(d.variance),
                         fmt::plain(d.unitCost), fmt::money(d.totalCost)},
                        {},
                        {}});
        return out;
    });
}

// Built anew for each command, so the operator, branch and time are those of the moment it is
// given.
ConfirmContext frmCycleCountConfirm::context() const
{
    ConfirmContext c;
    c.cycleCountId = m_cycleCountId;
    c.operatorId = session().user.id;
    c.branchNo = session().branch.branchNo;
    c.branchName = session().branch.name;
    c.now = Clock::now();
    return c;
}

// Posts the selected count and reloads the list. A refusal or failure returns early with the list
// and selection unchanged.
void frmCycleCountConfirm::confirm()
{
    // Kept for the status text, so that it names the count this command was given for.
    const qint64 posting = m_cycleCountId;
    CycleCountPrintout printout;
    m_status->clear();
    if (!confirmCycleCount(db(), context(), m_ask, &printout)) return;
    m_status->say(cycleCountPostedText(posting, printout), printout.file);
    msgBox(QStringLiteral("Cycle count capture saved"), QStringLiteral("Cycle Count Capture"), MsgIcon::Information);
    m_cycleCountId = 0;
    dgCyCleCountList->setFocus();
    // If the posted count stood in row 0, the next one moves into row 0. Without this reset
    // rowChanged would take it for the same row and keep the posted count's number and lines.
    m_listRow = -1;
    LoadCycleCountList();
}

// Runs like confirm, but says nothing afterwards: the reloaded list is the only sign.
void frmCycleCountConfirm::disconfirm()
{
    if (!disconfirmCycleCount(db(), context(), m_ask)) return;
    m_listRow = -1;
    LoadCycleCountList();
}

}  // namespace qm::stock
