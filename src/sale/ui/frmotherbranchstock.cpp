/*
 * Shows the stored answers of one stock request in a read-only grid. The request's id is only kept
 * when it is handed over; the show event then fills the model through a fetcher that reads the
 * answers from the database. The id therefore has to arrive before the window is shown.
 */
#include "sale/ui/frmotherbranchstock.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/ui/pagedtablemodel.h"
#include "sale/branchstock.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QShowEvent>
#include <QTableView>

namespace qm::pos {

namespace {

// A stored value as the grid shows it: numbers plainly, times as the
// program writes them.
QString shown(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate: return fmt::date(v.toDate());
    default: break;
    }
    const QString t = v.toString();
    return fmt::plainText(t);
}

}  // namespace

frmOtherBranchStock::frmOtherBranchStock(QWidget* parent)
    : FormWindow(QStringLiteral("frmOtherBranchStock"), QStringLiteral("Other Branch Stock Enquiry"), parent)
{
    setFixedSize(817, 393);
    m_model = new PagedTableModel(
        {QString(), QStringLiteral("Product"), QStringLiteral("Quantity"), QStringLiteral("Last Update"), QStringLiteral("Branch")}, this);
    dgProducts = new QTableView(this);
    dgProducts->setObjectName(QStringLiteral("dgProducts"));
    dgProducts->setModel(m_model);
    dgProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProducts->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgProducts->verticalHeader()->hide();
    dgProducts->setGeometry(8, 8, 801, 377);
    const int widths[] = {13, 267, 100, 167, 233};
    // The captions, these widths, the bound of 5 and the cells built in loadAnswers go column by
    // column and must change together. The widths add up to 780 of the grid's 801 pixels.
    for (int c = 0; c < 5; ++c) dgProducts->setColumnWidth(c, widths[c]);
}

void frmOtherBranchStock::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising, and
    // keeps the rows already read.
    if (!e->spontaneous()) ui::runGuarded([this] { loadAnswers(); });
}

void frmOtherBranchStock::loadAnswers()
{
    // Copied so that the fetcher keeps to this request even if another id is handed over later.
    const qint64 id = m_requestId;
    m_model->reset([id](const PagedTableModel::Row* after, int) {
        QList<PagedTableModel::Row> out;
        if (after) return out;  // one request's answers come in one read
        for (const BranchStockAnswer& a : BranchStock::answers(db(), id))
            out.append({{QString(), a.productName, shown(a.quantity), shown(a.lastUpdate), a.branchName}, {}, {}});
        return out;
    });
    // With no answers there is no first row to make current.
    if (m_model->rowCount() > 0) dgProducts->setCurrentIndex(m_model->index(0, 0));
}

}  // namespace qm::pos
