#include "suppliers/ui/frmproductmerge.h"

#include "suppliers/productmerge.h"
#include "suppliers/ui/supplierwindows.h"
#include "core/ui/kit.h"
#include "core/globals.h"
#include "core/valueconv.h"
#include "core/windows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {

const QString kErrorTitle = QStringLiteral("Product Merge Error");

QLabel* makeLabel(QWidget* parent, const char* name, const char* caption)
{
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

void refuse(const QString& text, QLineEdit* field)
{
    msgBox(text, kErrorTitle, MsgIcon::Warning);
    field->selectAll();
    field->setFocus();
}

}  // namespace

frmProductMerge::frmProductMerge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProductMerge"));
    setWindowTitle(QStringLiteral("Merge Products"));
    Label1 = makeLabel(this, "Label1", "Source Products ");
    txtSourceProd = ui::namedEdit(this, QStringLiteral("txtSourceProd"));
    dgSource = new QTableWidget(0, 4, this);
    dgSource->setObjectName(QStringLiteral("dgSource"));
    dgSource->setHorizontalHeaderLabels({QStringLiteral(" Code"), QStringLiteral(" Product"), QStringLiteral(" Unit Size"),
                                         QStringLiteral(" PackSize")});
    dgSource->verticalHeader()->hide();
    dgSource->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgSource->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgSource->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {60, 240, 80, 70};
    for (int c = 0; c < 4; ++c) dgSource->setColumnWidth(c, widths[c]);
    lblProductName = makeLabel(this, "lblProductName", "Destin Product ");
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    lblPacksize = makeLabel(this, "lblPacksize", "Pack Size ");
    txtPackSize = ui::namedEdit(this, QStringLiteral("txtPackSize"));
    TxtProductCode = ui::namedEdit(this, QStringLiteral("TxtProductCode"));
    TxtProductCode->setMaximumWidth(60);
    TxtProductCode->setReadOnly(true);
    TxtProductCode->setFocusPolicy(Qt::NoFocus);
    cmdSave = ui::namedButton(this, QStringLiteral("Save (F2)"), QStringLiteral("cmdSave"), false);
    cmdCancel = ui::namedButton(this, QStringLiteral("Cancel (F6)"), QStringLiteral("cmdCancel"), false);
    cmdClose = ui::namedButton(this, QStringLiteral("Close (F7)"), QStringLiteral("cmdClose"), false);

    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtSourceProd, 0, 1, 1, 3);
    grid->addWidget(dgSource, 1, 0, 1, 4);
    grid->addWidget(lblProductName, 2, 0);
    grid->addWidget(txtProduct, 2, 1);
    grid->addWidget(TxtProductCode, 2, 2);
    grid->addWidget(lblPacksize, 3, 0);
    grid->addWidget(txtPackSize, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdCancel, cmdClose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    QWidget* order[] = {txtSourceProd, dgSource, txtProduct, txtPackSize, cmdSave, cmdCancel, cmdClose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(cmdSave, &QPushButton::clicked, this, &frmProductMerge::save);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProductMerge::cancel);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : {static_cast<QWidget*>(txtSourceProd), static_cast<QWidget*>(txtProduct), static_cast<QWidget*>(txtPackSize),
                       static_cast<QWidget*>(dgSource)})
        w->installEventFilter(this);
    txtSourceProd->setFocus();
}

bool frmProductMerge::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && watched == txtSourceProd && !txtSourceProd->text().isEmpty()) {
        addSource();
        return true;
    }
    if (enter && watched == txtProduct && !txtProduct->text().isEmpty()) {
        chooseDestination();
        return true;
    }
    if (key == Qt::Key_Delete && watched == dgSource) {
        removeSourceRow();
        return true;
    }
    switch (key) {
    case Qt::Key_F2: save(); return true;
    case Qt::Key_F6: cancel(); return true;
    case Qt::Key_Escape:
    case Qt::Key_F7: close(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return true;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool frmProductMerge::search(QLineEdit* field)
{
    if (g().SearchByBarcode) {
        if (!isBarcodeText(field->text())) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return false;
        }
        // An in-store barcode carries the product code in characters 6 to 12.
        const QString t = field->text().trimmed();
        if (t.size() == 15) field->setText(QString::number(t.mid(5, 7).toLongLong()));
    }
    g().SearchString = field->text();
    showWindow(QStringLiteral("frmProdSearch"), WindowMode::Modal);
    if (!isNumeric(g().SearchString)) {
        if (field == txtProduct) TxtProductCode->clear();
        refuse(QStringLiteral("Product Not found"), field);
        return false;
    }
    return true;
}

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
    trapped([&] {
        if (!search(txtSourceProd)) return;
        const QString code = g().SearchString;
        const QString pack = g().SelectedPackSize;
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
        dgSource->setRowCount(row + 1);
        const QStringList cells{code, g().SelectedProductName, g().SelectedUnitOfMeasure, pack};
        for (int c = 0; c < 4; ++c) dgSource->setItem(row, c, new QTableWidgetItem(cells[c]));
        txtSourceProd->clear();
    });
}

void frmProductMerge::chooseDestination()
{
    trapped([&] {
        if (!search(txtProduct)) return;
        // Any source of the same product is refused, whatever its pack size:
        // merging would empty the destination product's own lines.
        if (listed(g().SearchString, g().SelectedPackSize, true)) {
            TxtProductCode->clear();
            refuse(QStringLiteral("Destination Product Already Selected As Source"), txtProduct);
            return;
        }
        TxtProductCode->setText(g().SearchString);
        txtProduct->setText(g().SelectedProductName);
        txtPackSize->setText(g().SelectedPackSize);
        cmdSave->setFocus();
    });
}

void frmProductMerge::save()
{
    trapped([&] {
        QList<MergeLine> sources;
        for (int r = 0; r < dgSource->rowCount(); ++r)
            sources.append({dgSource->item(r, 0) ? dgSource->item(r, 0)->text() : QString(),
                            dgSource->item(r, 3) ? dgSource->item(r, 3)->text() : QString()});
        bool merged = false;
        {
            ProgressWindow progress;
            merged = ProductMerge::merge(db(), sources, TxtProductCode->text(), txtPackSize->text(), progress.progress());
        }
        if (!merged) return;
        cancel();
        msgBox(QStringLiteral("Products saved successfully"), QStringLiteral("Product Merge"), MsgIcon::Information);
    });
}

void frmProductMerge::cancel()
{
    for (QLineEdit* e : {txtProduct, txtSourceProd, txtPackSize, TxtProductCode}) e->clear();
    dgSource->setRowCount(0);
    txtSourceProd->setFocus();
}

void frmProductMerge::removeSourceRow()
{
    const int row = dgSource->currentRow();
    if (row < 0) return;
    dgSource->removeRow(row);
}

}  // namespace qm::catalogue
