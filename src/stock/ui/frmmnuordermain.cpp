/*
 * Lists the open orders, highest number first, and opens the windows that work on them. A row that
 * becomes current goes through choose(), which keeps its order number in m_chosen for fulfil() and
 * manufacture(). m_filling is up while the code itself fills the list or moves the selection, so
 * that the selection handler answers just the operator. Fulfilment and new orders run as modal
 * windows, and the list is read again when they close.
 */
#include "stock/ui/frmmnuordermain.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/formats.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

namespace qm::stock {

frmMNUOrderMain::frmMNUOrderMain(QWidget* parent)
    : FormWindow(QStringLiteral("frmMNUOrderMain"), QStringLiteral("Order Control"), parent),
      m_orders({QString(), QStringLiteral("Order No"), QStringLiteral("Customer"), QStringLiteral("TelePhone"), QStringLiteral("Amount"),
                QStringLiteral("Date"), QStringLiteral("Operator")})
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(12300), ui::fromTwips(6900));
    dgOrders = new QTableView(this);
    dgOrders->setObjectName(QStringLiteral("dgOrders"));
    dgOrders->setModel(&m_orders);
    dgOrders->verticalHeader()->hide();
    dgOrders->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dgOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgOrders->setSelectionMode(QAbstractItemView::SingleSelection);
    ui::placeInTwips(dgOrders, 60, 60, 12180, 5700);
    // Seven widths, matching the seven captions above and the seven cells each row gets in
    // LoadOrders(); the first column is blank.
    static constexpr int kWidths[] = {250, 1000, 3000, 2000, 2000, 1500, 2000};
    ui::setColumnTwips(dgOrders, kWidths);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("New Order"), QStringLiteral("cmdOrders"), [this] { newOrder(); }},
                  {QStringLiteral("Manufacture"), QStringLiteral("cmdManufacture"), [this] { manufacture(); }},
              });
    m_commands->place(ui::fromTwips(60), ui::fromTwips(5900), ui::fromTwips(1800), ui::fromTwips(600), ui::fromTwips(240));
    // The order manufacturing window is offered once the program has it.
    m_commands->button(QStringLiteral("cmdManufacture"))->setVisible(WindowRegistry::instance().isRegistered(kMNUOrderManufacturing.name()));

    // Any cell of a data row the operator makes current chooses its order.
    connect(dgOrders->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_filling && current.isValid()) ui::runGuarded([this, row = current.row()] { choose(row); });
    });
    on(dgOrders, &QTableView::doubleClicked, [this] { fulfil(); });
}

void frmMNUOrderMain::opened() { LoadOrders(); }

void frmMNUOrderMain::LoadOrders()
{
    ui::BusyPointer busy;
    // The row source may be called for further rows after this method has returned, so it takes
    // the pointer by value and no reference to a local.
    DbConnection* conn = &db();
    m_filling = true;
    m_orders.reset([conn](const PagedTableModel::Row* after, int rows) {
        // Paging goes by order number: the first page has no limit, and a page following order 512
        // asks for orders before 512.
        const std::optional<qint32> before = after ? std::optional<qint32>(after->key.toInt()) : std::nullopt;
        QList<PagedTableModel::Row> out;
        for (const MnuOrderListRow& o : openMnuOrders(*conn, before, rows)) {
            PagedTableModel::Row r;
            r.cells = {QString(), QString::number(o.orderNo), o.customerName, o.tel, fmt::money(o.amount), fmt::date(o.timeTrans.date()),
                       o.fullName};
            // Both the paging above and choose() read the order number back from this key, not
            // from the displayed text.
            r.key = o.orderNo;
            out.append(r);
        }
        return out;
    });
    m_filling = false;
    // Cleared before the first row is chosen, so an empty list leaves no order chosen.
    m_chosen.reset();
    // The highest order is chosen as the list is built.
    if (m_orders.rowCount() > 0) choose(0);
}

void frmMNUOrderMain::choose(int row)
{
    if (row < 0 || row >= m_orders.rowCount()) return;
    m_chosen = m_orders.row(row).key.toInt();
    const QModelIndex orderNo = m_orders.index(row, 1);
    // A click on the amount in row 3 moves the current cell to the order number in row 3. The flag
    // keeps that move from calling choose() again.
    if (dgOrders->currentIndex() != orderNo) {
        m_filling = true;
        dgOrders->setCurrentIndex(orderNo);
        m_filling = false;
    }
}

void frmMNUOrderMain::fulfil()
{
    const int row = dgOrders->currentIndex().row();
    if (row < 0 || row >= m_orders.rowCount()) return;
    choose(row);
    // The fulfilment is opened once the program has it.
    if (!m_chosen || !WindowRegistry::instance().isRegistered(kMnuOrderFullFillMent.name())) return;
    WindowRegistry::instance().openModal(kMnuOrderFullFillMent, MnuOrderOpening{*m_chosen});
    // The order may no longer be open, so the list is rebuilt, which also puts the choice back on
    // the first row.
    LoadOrders();
}

void frmMNUOrderMain::newOrder()
{
    WindowRegistry::instance().openModal(kMnuOrders);
    LoadOrders();
}

void frmMNUOrderMain::manufacture()
{
    // With an empty list there is no order to hand over.
    if (!m_chosen) return;
    showWindow(kMNUOrderManufacturing, MnuOrderOpening{*m_chosen});
}

}  // namespace qm::stock
