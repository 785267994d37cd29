/*
 * Lists the quotations of a date range and opens one of them, or a new one, in the quotation
 * window. RefreshData does each fill: it queries, rebuilds the model and has FormatQuotationList
 * restore headings, widths and the current row. While the window is open it also registers a
 * callback with the sale services, so that a sale can have the list reloaded. The global
 * g_openList records which window owns that callback, and it must be withdrawn before the window
 * is destroyed.
 */
#include "quotations/ui/frmquotationmain.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "platform/helpviewer.h"
#include "quotations/quotation.h"
#include "sale/salesscreen.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace qm::pos {

namespace {

DbConnection& listDb() { return qm::db(); }

// In 1/1440 inch, in the order RefreshData fills the cells; the narrow first column stays blank.
constexpr int kListColumnTwips[8] = {200, 1000, 1200, 3000, 3000, 2000, 1000, 1500};

// The list the sale save refreshes: the one open now.
frmQuotationMain* g_openList = nullptr;

// Withdraws the callback only for the window that registered it, so an older list going away
// cannot silence a newer one. A second call, from the destructor after a close, finds nothing left
// to do.
void stopListening(frmQuotationMain* list)
{
    if (g_openList != list) return;
    g_openList = nullptr;
    saleServices().refreshQuotationList = nullptr;
}

}  // namespace

frmQuotationMain::frmQuotationMain(QWidget* parent)
    : FormWindow(QStringLiteral("frmQuotationMain"), QStringLiteral("Quotations Main"), parent)
{
    // Sizes are kept in 1/1440 inch and divided by 15 to give pixels, here 905 by 465.
    setFixedSize(13575 / 15, 6975 / 15);
    QFont bold = font();
    bold.setBold(true);
    const auto label = [&](const QString& caption, const QString& name, int x) {
        QLabel* l = ui::namedLabel(this, caption, name);
        l->setGeometry(x / 15, 120 / 15, 615 / 15, 345 / 15);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 255));
        l->setPalette(p);
        l->setFont(bold);
        return l;
    };
    dtpFrom = ui::namedDateEdit(this, QStringLiteral("dtpFrom"));
    dtpFrom->setGeometry(720 / 15, 120 / 15, 1575 / 15, 375 / 15);
    dtpTo = ui::namedDateEdit(this, QStringLiteral("dtpTo"));
    dtpTo->setGeometry(3120 / 15, 120 / 15, 1575 / 15, 375 / 15);
    label(QStringLiteral("From "), QStringLiteral("Label3"), 120)->setBuddy(dtpFrom);
    label(QStringLiteral("To "), QStringLiteral("Label1"), 2520)->setBuddy(dtpTo);

    m_model = new QStandardItemModel(this);
    dgQuotation = new QTableView(this);
    dgQuotation->setObjectName(QStringLiteral("dgQuotation"));
    dgQuotation->setModel(m_model);
    dgQuotation->verticalHeader()->hide();
    dgQuotation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgQuotation->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgQuotation->setSelectionMode(QAbstractItemView::SingleSelection);
    dgQuotation->setGeometry(120 / 15, 840 / 15, 13335 / 15, 5055 / 15);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&New (F2)"), QStringLiteral("cmdNew"), [this] { newQuotation(); }, Qt::Key_F2},
        {QStringLiteral("&Refresh (F3)"), QStringLiteral("cmdRefresh"), [this] { refresh(); }, Qt::Key_F3},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    // The last figure is the gap between buttons: 6120 - 4680 - 1335 = 105, or 7 pixels.
    m_commands->place(4680 / 15, 6000 / 15, 1335 / 15, 855 / 15, (6120 - 4680 - 1335) / 15);
    keys()->bindKey(QKeySequence(Qt::Key_F1), [] { ShowHelpTopic(QStringLiteral("Quotation")); }, ui::Gate::Own);
    on(dgQuotation, &QTableView::doubleClicked, [this] { openCurrent(); });
    ui::onKey(dgQuotation, Qt::Key_Return, [this] { openCurrent(); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({dtpFrom, dtpTo, dgQuotation, b[0], b[1], b[2]});

    // The sale save reloads the list with the pickers' range.
    g_openList = this;
    // The callback holds a bare pointer to this window, hence stopListening on close and on
    // destruction. The guard handles a failed reload here instead of passing it into the sale.
    saleServices().refreshQuotationList = [this] { ui::runGuarded([this] { refresh(); }); };

    // The list starts with today only. Changing a date does not reload it; that waits for Refresh
    // or another reload.
    const QDate today = Clock::today();
    dtpFrom->setDate(today);
    dtpTo->setDate(today);
    ui::runGuarded([&] { RefreshData(today, today); });
}

frmQuotationMain::~frmQuotationMain() { stopListening(this); }

void frmQuotationMain::closeEvent(QCloseEvent* e)
{
    // Done here as well as in the destructor, because a closed Qt window is not necessarily
    // destroyed.
    stopListening(this);
    FormWindow::closeEvent(e);
}

void frmQuotationMain::refresh() { RefreshData(dtpFrom->date(), dtpTo->date()); }

void frmQuotationMain::RefreshData(const QDate& DateFrom, const QDate& DateTo)
{
    // Queried before the model is cleared, so a failed read leaves the old rows standing.
    const QList<QuotationListRow> rows = quotationList(listDb(), DateFrom, DateTo);
    // Clearing drops the columns and headings along with the rows, so both are set again on every
    // fill.
    m_model->clear();
    m_model->setColumnCount(8);
    if (rows.isEmpty()) {
        // One blank row gives the current index a place to sit; openCurrent finds no number in it.
        m_model->setRowCount(1);
    } else {
        for (const QuotationListRow& r : rows) {
            QList<QStandardItem*> cells;
            // The number must stay in column 1, where openCurrent reads it. A quotation without an
            // amount gets a blank cell, not a zero.
            cells << new QStandardItem() << new QStandardItem(QString::number(r.quotationId)) << new QStandardItem(fmt::date(r.day))
                  << new QStandardItem(r.customerName) << new QStandardItem(r.street) << new QStandardItem(r.area)
                  << new QStandardItem(r.phone) << new QStandardItem(r.amount ? fmt::money(*r.amount) : QString());
            // The model takes ownership of the cells.
            m_model->appendRow(cells);
        }
    }
    FormatQuotationList();
}

void frmQuotationMain::FormatQuotationList()
{
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("Quote"), QStringLiteral("Date"), QStringLiteral("Name"),
                                        QStringLiteral("Street"), QStringLiteral("Suburb"), QStringLiteral("Phone"),
                                        QStringLiteral("Amount")});
    ui::setColumnTwips(dgQuotation, kListColumnTwips);
    for (int r = 0; r < m_model->rowCount(); ++r) {
        // The blank row of an empty list has no items, so each one is checked before use.
        for (int c : {1, 2})
            if (QStandardItem* i = m_model->item(r, c)) i->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (QStandardItem* i = m_model->item(r, 7); i && !i->text().isEmpty()) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The first row is current as the list fills: Enter opens the newest
    // quotation at once, the arrow keys move on from it (the empty row of an
    // empty list opens nothing).
    dgQuotation->setCurrentIndex(m_model->index(0, 1));
}

void frmQuotationMain::openCurrent()
{
    const QModelIndex current = dgQuotation->currentIndex();
    if (!current.isValid()) return;
    bool ok = false;
    // Column 1 is read whichever cell of the row is current, and a text that is no number opens
    // nothing.
    const qint32 id = m_model->index(current.row(), 1).data().toString().toInt(&ok);
    if (!ok) return;
    openQuotation(id);
}

void frmQuotationMain::newQuotation() { openQuotation(std::nullopt); }

void frmQuotationMain::openQuotation(std::optional<qint32> quoteId)
{
    auto& registry = WindowRegistry::instance();
    // A quotation that cannot be read shows the standard error box and
    // opens nothing (the half-filled window is dropped).
    if (!ui::runGuarded([&] { registry.openModal(kQuotationWindow, QuotationOpening{m_openingAuthoriser, quoteId}); })) {
        registry.unload(kQuotationWindow.name());
        return;
    }
    // Runs once the modal window has closed, so a quotation just saved appears if its day is in
    // the range.
    refresh();
}

}  // namespace qm::pos
