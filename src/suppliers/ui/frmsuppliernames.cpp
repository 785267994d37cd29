/*
 * Lists the suppliers found for a name prefix and returns the chosen one as the window's result.
 * The search must be handed over through takeInput before the window is shown, since the first
 * show runs it. Choosing and leaving both end in finish, which sets or clears the result and then
 * unloads the window.
 */
#include "suppliers/ui/frmsuppliernames.h"

#include "core/globals.h"

#include "core/ui/kit.h"
#include "suppliers/suppliers.h"

#include <QHeaderView>
#include <QShowEvent>
#include <QTableWidget>

namespace qm::catalogue {

namespace {
// Widths of the columns in pixels (1/15 of the twips the list was laid out in).
constexpr int kWidths[] = {7, 80, 133, 133, 133, 133};
}  // namespace

frmSupplierNames::frmSupplierNames(QWidget* parent) : FormWindow(QStringLiteral("frmSupplierNames"), QString(), parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Enter and Esc belong to the grid: they choose and leave.
    keys()->setEnterAsTab(false);
    keys()->setCloseOnF7Esc(false);
    dgSuppliers = new QTableWidget(this);
    dgSuppliers->setObjectName(QStringLiteral("dgSuppliers"));
    dgSuppliers->setColumnCount(6);
    dgSuppliers->verticalHeader()->hide();
    dgSuppliers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSuppliers->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSuppliers->setSelectionMode(QAbstractItemView::SingleSelection);
    setFixedSize(640, 320);
    dgSuppliers->setGeometry(0, 0, 640, 320);
    ui::openCentredOnScreen(this);
    on(dgSuppliers, &QTableWidget::cellDoubleClicked, [this] { choose(); });
    ui::onKey(dgSuppliers, Qt::Key_Return, [this] { choose(); });
    ui::onCommandKey(dgSuppliers, Qt::Key_Escape, [this] { leave(); }, ui::Gate::Abandons);
    SetSupplierGridHeadings();
}

void frmSupplierNames::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and must not search again. The flag is set before loading, so a failed load is not
    // repeated by a later show.
    if (e->spontaneous() || m_loaded) return;
    m_loaded = true;
    ui::runGuarded([this] { load(); });
    dgSuppliers->setFocus();
}

void frmSupplierNames::load()
{
    const QString prefix = m_search.namePrefix;
    const auto hits = Suppliers::searchByName(db(), prefix);
    dgSuppliers->setRowCount(hits.size());
    for (int i = 0; i < hits.size(); ++i) {
        const QStringList cells{hits[i].code, hits[i].name, hits[i].street, hits[i].area, hits[i].town};
        // Column 0 is the narrow blank one, so the five texts go into columns 1 to 5.
        for (int c = 0; c < cells.size(); ++c) dgSuppliers->setItem(i, c + 1, new QTableWidgetItem(cells[c]));
    }
    // With the first row current, Enter takes the first hit at once; an empty list has no current
    // row and choose does nothing.
    if (!hits.isEmpty()) dgSuppliers->setCurrentCell(0, 1);
}

void frmSupplierNames::SetSupplierGridHeadings()
{
    dgSuppliers->setHorizontalHeaderLabels({QString(), QStringLiteral("Code"), QStringLiteral("Supplier Name"), QStringLiteral("Street"),
                                            QStringLiteral("Area"), QStringLiteral("City")});
    // The widths add up to 7 + 80 + 4 * 133 = 619 of the grid's 640 pixels.
    for (int c = 0; c < 6; ++c) dgSuppliers->setColumnWidth(c, kWidths[c]);
}

void frmSupplierNames::choose()
{
    const int row = dgSuppliers->currentRow();
    if (row < 0 || row >= dgSuppliers->rowCount() || !dgSuppliers->item(row, 1)) return;
    ChosenSupplier chosen;
    // The code is read back from the cell's text, so choose depends on load keeping it in column 1
    // and the name in column 2.
    chosen.code = dgSuppliers->item(row, 1)->text().toInt();
    chosen.name = dgSuppliers->item(row, 2) ? dgSuppliers->item(row, 2)->text() : QString();
    finish(chosen);
}

void frmSupplierNames::leave() { finish(std::nullopt); }

void frmSupplierNames::finish(const std::optional<ChosenSupplier>& chosen)
{
    // The result must be settled before unload, and clearing it keeps an earlier choice from being
    // taken for this one.
    if (chosen) setResult(*chosen);
    else clearResult();
    // The list is read afresh each time it opens.
    unload();
}

}  // namespace qm::catalogue
