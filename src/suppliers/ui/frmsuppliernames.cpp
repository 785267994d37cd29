#include "suppliers/ui/frmsuppliernames.h"

#include "suppliers/suppliers.h"
#include "suppliers/ui/supplierwindows.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {
const QString kName = QStringLiteral("frmSupplierNames");
// Widths of the columns in pixels (1/15 of the twips the list was laid out in).
constexpr int kWidths[] = {7, 80, 133, 133, 133, 133};
}  // namespace

frmSupplierNames::frmSupplierNames(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(kName);
    setModal(true);
    dgSuppliers = new QTableWidget(this);
    dgSuppliers->setObjectName(QStringLiteral("dgSuppliers"));
    dgSuppliers->setColumnCount(6);
    dgSuppliers->verticalHeader()->hide();
    dgSuppliers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSuppliers->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSuppliers->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dgSuppliers);
    resize(640, 320);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    dgSuppliers->installEventFilter(this);
    connect(dgSuppliers, &QTableWidget::cellDoubleClicked, this, [this](int, int) { choose(); });
    // The list is read afresh each time it opens.
    connect(this, &QDialog::finished, this, [] { WindowRegistry::instance().unload(kName); });

    SetSupplierGridHeadings();
    trapped([&] {
        const auto hits = Suppliers::searchByName(db(), g().SearchString);
        dgSuppliers->setRowCount(hits.size());
        for (int i = 0; i < hits.size(); ++i) {
            const QStringList cells{hits[i].code, hits[i].name, hits[i].street, hits[i].area, hits[i].town};
            for (int c = 0; c < cells.size(); ++c) dgSuppliers->setItem(i, c + 1, new QTableWidgetItem(cells[c]));
        }
        if (!hits.isEmpty()) dgSuppliers->setCurrentCell(0, 1);
    });
    dgSuppliers->setFocus();
}

void frmSupplierNames::SetSupplierGridHeadings()
{
    dgSuppliers->setHorizontalHeaderLabels({QString(), QStringLiteral("Code"), QStringLiteral("Supplier Name"), QStringLiteral("Street"),
                                            QStringLiteral("Area"), QStringLiteral("City")});
    for (int c = 0; c < 6; ++c) dgSuppliers->setColumnWidth(c, kWidths[c]);
}

void frmSupplierNames::choose()
{
    const int row = dgSuppliers->currentRow();
    if (row < 0 || row >= dgSuppliers->rowCount() || !dgSuppliers->item(row, 1)) return;
    g().SearchString = dgSuppliers->item(row, 1)->text();
    g().SelectedSupplierName = dgSuppliers->item(row, 2) ? dgSuppliers->item(row, 2)->text() : QString();
    done(QDialog::Accepted);
}

bool frmSupplierNames::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dgSuppliers && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (key == Qt::Key_Escape) {
            g().SearchString.clear();
            g().SelectedSupplierName.clear();
            done(QDialog::Rejected);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSupplierNames::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        g().SearchString.clear();
        g().SelectedSupplierName.clear();
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qm::catalogue
