/*
 * Searches the stock of another branch from a branch list and a product box. Leaving the branch
 * list fetches that branch's connection details into m_branch, and the search uses those, not the
 * text the list shows, so the list must have lost the focus once before a search can run. The
 * search empties the grid, queries the branch and fills the grid through showRows(), which also
 * sets up the headings and is called with no rows for an empty grid.
 */
#include "pos/ui/frmstockenquiryotherbranch.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "sale/ui/reordermarker.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::pos {

frmStockEnquiryOtherBranch::frmStockEnquiryOtherBranch(QWidget* parent)
    : FormWindow(QStringLiteral("frmStockEnquiryOtherBranch"), QStringLiteral("Stock Enquiry Other Branch"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(11565), ui::fromTwips(6150));
    QFont bold = font();
    bold.setBold(true);
    cboBranchName = new QComboBox(this);
    cboBranchName->setObjectName(QStringLiteral("cboBranchName"));
    cboBranchName->setEditable(false);
    ui::placeInTwips(cboBranchName, 1080, 120, 5055, 360);
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    ui::placeInTwips(txtProduct, 1080, 600, 5055, 375);
    for (const auto& [caption, name, top] : {std::tuple{QStringLiteral(" Branch"), QStringLiteral("lblBranch"), 120},
                                             std::tuple{QStringLiteral(" Product"), QStringLiteral("Label1"), 600}}) {
        QLabel* l = label(caption, name, false);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setStyleSheet(QStringLiteral("background-color: #C0C0FF; font-weight: bold;"));
        ui::placeInTwips(l, 120, top, 945, 375);
    }
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Search (F5)"), QStringLiteral("cmdSearch"), [this] { SearchOtherBranch(); }, Qt::Key_F5, true},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7, true})});
    ui::placeInTwips(m_commands->button(QStringLiteral("cmdSearch")), 8820, 120, 1275, 855);
    ui::placeInTwips(m_commands->button(QStringLiteral("CmdClose")), 10140, 120, 1275, 855);
    keys()->bindKey(Qt::Key_Escape, [this] { close(); }, ui::Gate::Abandons);
    dgProducts = new QTableWidget(0, 12, this);
    dgProducts->setObjectName(QStringLiteral("dgProducts"));
    dgProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProducts->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgProducts->verticalHeader()->hide();
    ui::placeInTwips(dgProducts, 120, 1080, 11295, 4935);
    // Puts the headings and one blank row in place before the first search.
    showRows({});
    ui::tabOrder({cboBranchName, txtProduct, m_commands->button(QStringLiteral("cmdSearch")), m_commands->button(QStringLiteral("CmdClose")),
                  dgProducts});
    ui::onFocusOut(cboBranchName, [this] { branchLeft(); });
    // Filled after the focus handler is set; choosing the first entry does not set m_branch, which
    // waits for the list to lose the focus.
    cboBranchName->addItems(otherBranchNames(db(), session().branch.branchNo));
    if (cboBranchName->count() > 0) cboBranchName->setCurrentIndex(0);
}

void frmStockEnquiryOtherBranch::branchLeft()
{
    // A branch for which no connection comes back leaves the earlier m_branch in force.
    if (auto b = branchConnection(db(), cboBranchName->currentText())) m_branch = std::move(b);
}

void frmStockEnquiryOtherBranch::showRows(const QList<OtherBranchStockRow>& rows)
{
    // Widths are in twips, and a width of 0 hides the column: 7, 8, 9 and 11 hold their places so
    // that Expiry stays at column 10.
    static const struct {
        const char* caption;
        int width;
        Qt::Alignment header;
    } columns[] = {{"", 250, Qt::AlignLeft},           {"Code", 800, Qt::AlignLeft},      {"Description", 3950, Qt::AlignLeft},
                   {"Unit Size", 1000, Qt::AlignCenter}, {"Packsize", 900, Qt::AlignLeft},  {"Stock", 1000, Qt::AlignLeft},
                   {"Price", 1800, Qt::AlignRight},    {"", 0, Qt::AlignLeft},            {"", 0, Qt::AlignLeft},
                   {"", 0, Qt::AlignLeft},             {"Expiry", 1200, Qt::AlignRight},  {"", 0, Qt::AlignLeft}};
    dgProducts->clearContents();
    dgProducts->setRowCount(rows.isEmpty() ? 1 : int(rows.size()));
    for (int c = 0; c < 12; ++c) {
        auto* head = new QTableWidgetItem(QString::fromLatin1(columns[c].caption));
        head->setTextAlignment(columns[c].header | Qt::AlignVCenter);
        // The table owns its heading items and deletes the old ones when new ones are set, so they
        // can be made afresh on every call.
        dgProducts->setHorizontalHeaderItem(c, head);
        dgProducts->setColumnWidth(c, ui::fromTwips(columns[c].width));
        dgProducts->setColumnHidden(c, columns[c].width == 0);
    }
    for (int r = 0; r < rows.size(); ++r) {
        const OtherBranchStockRow& row = rows[r];
        auto* marker = new QTableWidgetItem;
        marker->setIcon(reorderIcon(row.mark));
        dgProducts->setItem(r, 0, marker);
        const QStringList cells{row.code, row.name, row.unitOfMeasure, row.packSize, row.stock, row.price};
        // The cells start at column 1, after the marker, so c >= 4 right-aligns columns 5 and 6,
        // stock and price.
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dgProducts->setItem(r, c + 1, item);
        }
        dgProducts->setItem(r, 10, new QTableWidgetItem(row.expiry));
    }
    if (!rows.isEmpty()) dgProducts->setCurrentCell(0, 1);
}

void frmStockEnquiryOtherBranch::SearchOtherBranch()
{
    if (txtProduct->text().isEmpty()) return;
    ui::runGuarded([this] {
        ui::BusyPointer busy;
        // The old rows go before the query runs, so an error or an empty answer does not leave the
        // last search's rows in sight.
        showRows({});
        if (!m_branch) throw AppError(AppError::InvalidArgument, QStringLiteral("No branch with connection settings was chosen"));
        const auto found = searchOtherBranch(db(), *m_branch, txtProduct->text());
        if (!found) return;
        showRows(found->rows);
        // The rows are shown first, so a format error does not take away those that were read.
        if (found->formatError) throw *found->formatError;
    });
}

}  // namespace qm::pos
