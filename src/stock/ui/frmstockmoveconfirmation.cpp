/*
 * Lets a second person accept or reject stock exits that are waiting. The upper list drives the
 * lower one: a change of current row sets m_selectedTransNo and loads that document's lines, and
 * both decisions act on this number, where 0 means no document. A decision goes through an
 * authoriser prompt, then a stock function that returns either a result or a refusal. After a
 * success, or a refusal that asks for it, the waiting list is read again and its first row becomes
 * current.
 */
#include "stock/ui/frmstockmoveconfirmation.h"

#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/pagedtablemodel.h"
#include "core/workstation.h"
#include "stock/exitconfirmation.h"
#include "stock/exitdocuments.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace qm::stock {

namespace {

// Every row as one page: the list holds only the documents waiting.
PagedTableModel::Fetch allAtOnce(QList<PagedTableModel::Row> rows)
{
    // The closure owns the rows. A null "after" asks for the first page and gets the whole list; a
    // request for what follows a row gets an empty page, which ends the paging.
    return [rows = std::move(rows)](const PagedTableModel::Row* after, int) {
        return after ? QList<PagedTableModel::Row>{} : rows;
    };
}

}  // namespace

frmStockMoveConfirmation::frmStockMoveConfirmation(QWidget* parent)
    : FormWindow(QStringLiteral("frmStockMoveConfirmation"), QStringLiteral("Confirm Stock Movements"), parent)
{
    setMaximisable(false);
    setFixedSize(836, 497);
    m_list = new PagedTableModel({QString(), QStringLiteral("Trans No"), QStringLiteral("Total Cost"), QStringLiteral("Selling Price"),
                                  QStringLiteral("Done By"), QStringLiteral("Authorized By"), QStringLiteral("Date"), QStringLiteral("Doc Type")},
                                 this);
    // Counted from 0 with the blank first column included, so 2 is Total Cost here and 6 is Total
    // Cost in the detail table.
    m_list->setRightAligned({2});
    m_detail = new PagedTableModel({QString(), QStringLiteral("Trans No"), QStringLiteral("Product"), QStringLiteral("Pack Size"),
                                    QStringLiteral("Qty"), QStringLiteral("Unit Cost"), QStringLiteral("Total Cost")},
                                   this);
    m_detail->setRightAligned({6});
    const auto grid = [this](const char* name, PagedTableModel* model, int y, int h) {
        auto* g = new QTableView(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setModel(model);
        g->verticalHeader()->hide();
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->setGeometry(8, y, 820, h);
        return g;
    };
    dgStockMoveList = grid("dgStockMoveList", m_list, 8, 220);
    dbStockMoveDetail = grid("dbStockMoveDetail", m_detail, 236, 200);
    // One width for each heading of m_list, in the same order. The 0 belongs to Selling Price,
    // which is hidden here, but its cell must still be filled or the later columns would shift.
    static constexpr int kListWidths[] = {200, 1000, 1800, 0, 2500, 2500, 1500, 2000};
    ui::setColumnTwips(dgStockMoveList, kListWidths, ui::ZeroWidth::Hides);
    static constexpr int kDetailWidths[] = {200, 1000, 3500, 1200, 2000, 2000, 2000};
    ui::setColumnTwips(dbStockMoveDetail, kDetailWidths);
    // This has to follow grid(), because setModel gives the view a new selection model and a
    // connection to an earlier one would not see the row changes.
    connect(dgStockMoveList->selectionModel(), &QItemSelectionModel::currentChanged, this, ui::guarded([this] { rowChanged(); }));

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Confirm (F2)"), QStringLiteral("cmdSave"), [this] { ConfirmStockExit(); }, Qt::Key_F2},
                  {QStringLiteral("&Dis-Confirm (F8)"), QStringLiteral("CmdDisConfirm"), [this] { DisConfirmStockExit(); }, Qt::Key_F8},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(8, 450, 130, 30, 8);
    m_status = std::make_unique<ui::StatusLine>(this);
}

frmStockMoveConfirmation::~frmStockMoveConfirmation() = default;

void frmStockMoveConfirmation::opened()
{
    // Cleared before the query, so if reading the waiting exits fails, no document from an earlier
    // opening stays selected.
    m_selectedTransNo = 0;
    LoadExitLines(0);
    LoadWaitingExits();
}

void frmStockMoveConfirmation::LoadWaitingExits()
{
    QList<PagedTableModel::Row> rows;
    for (const WaitingExit& e : WaitingExits(db())) {
        PagedTableModel::Row r;
        r.cells = QStringList{QString(),    QString::number(e.transNo), fmt::money(e.totalCost), fmt::money(e.sellingPrice),
                              e.doneBy,     e.authorisedBy,             fmt::date(e.date),       e.docType};
        // rowChanged reads the transaction number back from this key, not from the displayed text.
        r.key = e.transNo;
        rows.append(r);
    }
    m_list->reset(allAtOnce(rows));
    // The first document is the current one: its lines show.
    if (m_list->rowCount() > 0) selectRow(0);
    else rowChanged();
}

void frmStockMoveConfirmation::selectRow(int r)
{
    // The explicit call after setCurrentIndex loads the lines even when the index was already
    // current and no change signal comes. When the signal does come, the lines are simply loaded
    // twice.
    dgStockMoveList->setCurrentIndex(m_list->index(r, 1));
    rowChanged();
}

void frmStockMoveConfirmation::rowChanged()
{
    const int r = dgStockMoveList->currentIndex().row();
    // With no current row, r is -1 and the number becomes 0, which empties the detail table and
    // makes both decisions stop at nothingSelected.
    m_selectedTransNo = r >= 0 && r < m_list->rowCount() ? m_list->row(r).key.toLongLong() : 0;
    LoadExitLines(m_selectedTransNo);
}

void frmStockMoveConfirmation::LoadExitLines(qint64 transNo)
{
    QList<PagedTableModel::Row> rows;
    // Number 0 skips the query but still reaches the reset below, so the lines of the previous
    // document disappear.
    if (transNo != 0)
        for (const WaitingExitLine& l : waitingExitLines(db(), transNo)) {
            PagedTableModel::Row r;
            r.cells = QStringList{QString(),          QString::number(l.transNo), l.productName,          fmt::plain(l.packSize),
                                  fmt::plain(l.quantity), fmt::plain(l.unitCost), fmt::money(l.totalCost)};
            rows.append(r);
        }
    m_detail->reset(allAtOnce(rows));
}

bool frmStockMoveConfirmation::nothingSelected()
{
    // A true result means the user has already been told, so callers return without a message of
    // their own.
    if (m_selectedTransNo != 0) return false;
    msgBox(QStringLiteral("No stock exit selected"), QStringLiteral("Confimation Error"), MsgIcon::Warning);
    return true;
}

void frmStockMoveConfirmation::ConfirmStockExit()
{
    if (nothingSelected()) return;
    const AuthoriserAnswer answer = askAuthoriser();
    if (!answer.authorised) {
        msgBox(QStringLiteral("User failed to authorize"), QStringLiteral("Confimation Error"), MsgIcon::Stop);
        return;
    }
    // The decision carries two people: the authoriser who just answered the prompt and the
    // operator whose session is running.
    ExitDecision d;
    d.transNo = m_selectedTransNo;
    d.authoriser = answer.by;
    d.operatorId = sessionOrNobody().user.id;
    d.authoriseElsewhere = SettingsRow::setupSwitch(db(), QStringLiteral("AUTHORIZEDSTELSEWHERE"), true);
    d.today = Clock::today();
    std::variant<ConfirmedExit, ExitRefusal> out;
    {
        // The block ends the busy pointer before a refusal or success box is shown; "out" is
        // declared outside it to outlive it.
        ui::BusyPointer busy;
        // The qualifier is needed: inside this member the plain name would find the member itself,
        // not the namespace function.
        out = stock::ConfirmStockExit(db(), d);
    }
    if (const auto* r = std::get_if<ExitRefusal>(&out)) {
        r->show();
        // The refusal itself says whether the list is out of date. Without reload, the current
        // document stays selected for another try.
        if (r->reload) LoadWaitingExits();
        return;
    }
    const ConfirmedExit& c = std::get<ConfirmedExit>(out);
    m_status->say(QStringLiteral("Transaction %1 confirmed").arg(c.transNo));
    // The exit is already confirmed here, so printing runs in its own guard, apart from the
    // confirmation. The status line was set beforehand and is replaced only if a document file
    // comes back.
    ui::runGuarded(
        [&] {
            ExitDocumentContext ctx;
            if (hasSession()) ctx.branchNo = session().branch.branchNo;
            ctx.useForexFactor = SettingsRow::setupSwitch(db(), QStringLiteral("USEFOREXFACTOR"));
            ctx.otherBranchNo = QString::number(c.otherBranch);
            ctx.otherBranchName = GetRemoteBranchName(int16_t(c.otherBranch));
            if (const auto file = PrintExitDocument(db(), c.transNo, c.tranType, ctx))
                m_status->say(QStringLiteral("Transaction %1 confirmed; document %2").arg(c.transNo).arg(ui::printedTo(*file)), *file);
        },
        ui::ErrorBox::TwoBlanks);
    msgBox(QStringLiteral("Stock Movement Confirmed Successfully"), QStringLiteral("Sock Confirmations"), MsgIcon::Information);
    m_selectedTransNo = 0;
    dgStockMoveList->setFocus();
    LoadWaitingExits();
}

void frmStockMoveConfirmation::DisConfirmStockExit()
{
    if (nothingSelected()) return;
    // The question comes before the authoriser prompt, so a "no" costs nobody a sign-in and
    // changes nothing.
    if (!askYesNo(QStringLiteral("Are you sure you want to Dis-Confirm this Transaction"), QStringLiteral("Transaction Dis-Confirm"),
                  MsgIcon::Warning, true))
        return;
    const AuthoriserAnswer answer = askAuthoriser();
    if (!answer.authorised) {
        msgBox(QStringLiteral("User failed to authorize transaction Dis-Confirmation"), QStringLiteral("Dis-Confirmation"), MsgIcon::Stop);
        return;
    }
    ExitDecision d;
    d.transNo = m_selectedTransNo;
    d.authoriser = answer.by;
    d.operatorId = sessionOrNobody().user.id;
    d.authoriseElsewhere = SettingsRow::setupSwitch(db(), QStringLiteral("AUTHORIZEDSTELSEWHERE"), true);
    d.today = Clock::today();
    const auto out = stock::DisConfirmStockExit(db(), d);
    // Refusals are handled as in the confirmation above; a success here prints no document and
    // leaves the status line alone.
    if (const auto* r = std::get_if<ExitRefusal>(&out)) {
        r->show();
        if (r->reload) LoadWaitingExits();
        return;
    }
    msgBox(QStringLiteral("Stock Exit Dis-Confirmed successfully"), QStringLiteral("Stock Exit Dis-Confirm"), MsgIcon::Information);
    LoadWaitingExits();
}

}  // namespace qm::stock
