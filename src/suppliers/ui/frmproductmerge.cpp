/*
 * Collects source products in a grid, takes one destination product with a pack size, and hands
 * them to ProductMerge::merge. Both entry boxes go through the same modal product search, and the
 * line it returns, not the typed text, fills the grid or the destination boxes. The grid and
 * TxtProductCode are the only record of the selection: the duplicate checks and the save read
 * their texts back. Adding a source and choosing the destination each check against the other, so
 * the boxes can be filled in either order.
 */
#include "suppliers/ui/frmproductmerge.h"

#include "core/barcodes.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "suppliers/productmerge.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::catalogue {

namespace {

const QString kErrorTitle = QStringLiteral("Product Merge Error");

// The text stays in the box but is selected once the message is closed, so the next key typed
// replaces it.
void refuse(const QString& text, QLineEdit* field)
{
    msgBox(text, kErrorTitle, MsgIcon::Warning);
    field->selectAll();
    field->setFocus();
}

}  // namespace

frmProductMerge::frmProductMerge(QWidget* parent)
    : FormWindow(QStringLiteral("frmProductMerge"), QStringLiteral("Merge Products"), parent)
{
    setFixedSize(500, 380);
    Label1 = label(QStringLiteral("Source Products "), QStringLiteral("Label1"), false);
    Label1->setGeometry(8, 10, 110, 21);
    txtSourceProd = ui::namedEdit(this, QStringLiteral("txtSourceProd"));
    txtSourceProd->setGeometry(120, 10, 370, 21);
    dgSource = new QTableWidget(0, 4, this);
    dgSource->setObjectName(QStringLiteral("dgSource"));
    dgSource->setGeometry(8, 40, 482, 200);
    dgSource->setHorizontalHeaderLabels({QStringLiteral(" Code"), QStringLiteral(" Product"), QStringLiteral(" Unit Size"),
                                         QStringLiteral(" PackSize")});
    dgSource->verticalHeader()->hide();
    dgSource->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSource->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSource->setSelectionMode(QAbstractItemView::SingleSelection);
    // The widths add up to 450 of the grid's 482 pixels, which leaves room for a vertical scroll
    // bar.
    const int widths[] = {60, 240, 80, 70};
    for (int c = 0; c < 4; ++c) dgSource->setColumnWidth(c, widths[c]);
    lblProductName = label(QStringLiteral("Destin Product "), QStringLiteral("lblProductName"), false);
    lblProductName->setGeometry(8, 250, 110, 21);
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    txtProduct->setGeometry(120, 250, 300, 21);
    TxtProductCode = ui::namedEdit(this, QStringLiteral("TxtProductCode"));
    TxtProductCode->setGeometry(430, 250, 60, 21);
    // The code can't be typed or tabbed to, so it comes only from a product that
    // chooseDestination() accepted.
    TxtProductCode->setReadOnly(true);
    TxtProductCode->setFocusPolicy(Qt::NoFocus);
    lblPacksize = label(QStringLiteral("Pack Size "), QStringLiteral("lblPacksize"), false);
    lblPacksize->setGeometry(8, 280, 110, 21);
    txtPackSize = ui::namedEdit(this, QStringLiteral("txtPackSize"));
    txtPackSize->setGeometry(120, 280, 100, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cancel (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 330, 110, 30, 6);
    const auto& b = m_commands->buttons();
    // The indexes follow the order of the command list above: Save, Cancel, Close. A command put
    // in between shifts them.
    ui::tabOrder({txtSourceProd, dgSource, txtProduct, txtPackSize, b[0], b[1], b[2]});
    ui::limitFigure(txtPackSize, Figure::PackSize, QStringLiteral("Product Merge Error"), QStringLiteral("Pack Size"));
    // Enter on a box with text looks it up; on an empty box it moves on.
    ui::onKey(txtSourceProd, Qt::Key_Return, [this] {
        if (txtSourceProd->text().isEmpty()) focusNextChild();
        else addSource();
    });
    ui::onKey(txtProduct, Qt::Key_Return, [this] {
        if (txtProduct->text().isEmpty()) focusNextChild();
        else chooseDestination();
    });
    ui::onKey(dgSource, Qt::Key_Delete, [this] { removeSourceRow(); });
    txtSourceProd->setFocus();
}

// Returns the line picked for the box's text, or nothing after the user has been told why. The
// callers therefore just return on an empty result.
std::optional<catalogue::ChosenStockLine> frmProductMerge::search(QLineEdit* field)
{
    if (branchSettings(db()).searchByBarcode) {
        QString typed = field->text();
        if (!IsBarcodeInput(typed)) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return std::nullopt;
        }
        // An in-store barcode carries the product code in characters 6 to 12.
        const QString t = field->text().trimmed();
        // For example, 123450001234999 has 15 characters; the seven from the sixth on are 0001234,
        // and the number conversion drops the zeros, so the search gets 1234. A text of another
        // length is searched as typed.
        if (t.size() == 15) field->setText(QString::number(t.mid(5, 7).toLongLong()));
    }
    const auto line = WindowRegistry::instance().openModal(catalogue::kProductSearch, catalogue::ProductSearch{field->text(), false});
    if (!line) {
        // Without this the code of an earlier choice would stay behind a name that was not found,
        // and save() would pass it on.
        if (field == txtProduct) TxtProductCode->clear();
        refuse(QStringLiteral("Product Not found"), field);
    }
    return line;
}

// Codes and pack sizes are compared as values, not as text. With product 57 in pack size 12 in the
// grid, 57 in pack size 6 is not listed for addSource(), which may add it as a further source, but
// with codeOnly set it is listed, so 57 can't become the destination.
bool frmProductMerge::listed(const QString& code, const QString& pack, bool codeOnly) const
{
    const qint32 c = toInt32(code);
    const Quantity p = ProductMerge::packSize(pack);
    for (int r = 0; r < dgSource->rowCount(); ++r) {
        const QTableWidgetItem* rc = dgSource->item(r, 0);
        const QTableWidgetItem* rp = dgSource->item(r, 3);
        if (!rc || toInt32(rc->text()) != c) continue;
        if (codeOnly || (rp && ProductMerge::packSize(rp->text()) == p)) return true;
    }
    return false;
}

void frmProductMerge::addSource()
{
    const auto line = search(txtSourceProd);
    if (!line) return;
    const QString code = QString::number(line->productCode);
    const QString pack = line->packSize;
    if (listed(code, pack, false)) {
        msgBox(QStringLiteral("Source Product Already Selected"), kErrorTitle, MsgIcon::Warning);
        return;
    }
    // A line of the destination's own product can never be merged into it.
    if (isNumeric(TxtProductCode->text()) && toInt32(TxtProductCode->text()) == toInt32(code)) {
        refuse(QStringLiteral("Destination Product Already Selected As Source"), txtSourceProd);
        return;
    }
    const int row = dgSource->rowCount();
    // The row must exist before its cells are set, as QTableWidget places no item outside its
    // rows. The grid owns the items from then on.
    dgSource->setRowCount(row + 1);
    const QStringList cells{code, line->productName, line->unitOfMeasure, pack};
    for (int c = 0; c < 4; ++c) dgSource->setItem(row, c, new QTableWidgetItem(cells[c]));
    txtSourceProd->clear();
}

void frmProductMerge::chooseDestination()
{
    const auto line = search(txtProduct);
    if (!line) return;
    const QString code = QString::number(line->productCode);
    // Any source of the same product is refused, whatever its pack size:
    // merging would empty the destination product's own lines.
    if (listed(code, line->packSize, true)) {
        TxtProductCode->clear();
        refuse(QStringLiteral("Destination Product Already Selected As Source"), txtProduct);
        return;
    }
    TxtProductCode->setText(code);
    txtProduct->setText(line->productName);
    // The pack size found is a starting value: the box stays editable, and save() sends what it
    // holds by then.
    txtPackSize->setText(line->packSize);
    m_commands->button(QStringLiteral("cmdSave"))->setFocus();
}

void frmProductMerge::save()
{
    QList<MergeLine> sources;
    for (int r = 0; r < dgSource->rowCount(); ++r)
        sources.append({dgSource->item(r, 0) ? dgSource->item(r, 0)->text() : QString(),
                        dgSource->item(r, 3) ? dgSource->item(r, 3)->text() : QString()});
    bool merged = false;
    {
        ui::ProgressWindow progress;
        merged = ProductMerge::merge(db(), sources, TxtProductCode->text(), txtPackSize->text(), progress.reporter());
    }
    // When nothing was merged, the grid and boxes keep their contents for another try.
    if (!merged) return;
    cancel();
    msgBox(QStringLiteral("Products saved successfully"), QStringLiteral("Product Merge"), MsgIcon::Information);
}

// Also run after a successful merge. The destination code has to go with the rest, or addSource()
// would go on refusing that product as a source.
void frmProductMerge::cancel()
{
    for (QLineEdit* e : {txtProduct, txtSourceProd, txtPackSize, TxtProductCode}) e->clear();
    dgSource->setRowCount(0);
    txtSourceProd->setFocus();
}

void frmProductMerge::removeSourceRow()
{
    const int row = dgSource->currentRow();
    // The current row is -1 when no cell is current, as in an empty grid.
    if (row < 0) return;
    dgSource->removeRow(row);
}

}  // namespace qm::catalogue
