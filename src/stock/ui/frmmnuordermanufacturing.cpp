/*
 * Collects the materials used for the lines of one manufacturing order and posts them together. A
 * line taken on the first tab fills the order fields of the second; a product search fills the
 * entry boxes there, and leaving the quantity box turns them into a row of m_materials. The grids
 * only show m_lines and m_materials, row for row, except that a line's Open or Closed status
 * stands in its grid alone. The rows go to the database only in post(), which on success starts
 * the timer that prints the order's note.
 */
#include "stock/ui/frmmnuordermanufacturing.h"

#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "stock/receiptrules.h"
#include "stock/ui/productbox.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace qm::stock {

namespace {

const QString kProcessingTitle = QStringLiteral("Order Processing");
const QString kManufacturingError = QStringLiteral("Manufacturing Error");

QString manufacturingBranch() { return sessionOrNobody().branch.branchNo; }
int manufacturingUser() { return sessionOrNobody().user.id; }

bool isNumber(const QString& text) { return numberOf(text).has_value(); }

// Builds an empty, read-only grid that selects one whole row at a time. Both grids copy a list the
// window holds, so a cell edited in place would no longer match its entry; changes go through the
// entry boxes instead.
QTableWidget* plainGrid(QWidget* parent, const QString& name, int columns)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(name);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// Makes a new item on every call. The grid owns it and deletes the one it replaces, so a row can
// be filled again without removing anything here.
void setCell(QTableWidget* grid, int row, int column, const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

}  // namespace

frmMNUOrderManufacturing::frmMNUOrderManufacturing(QWidget* parent)
    : FormWindow(QStringLiteral("frmMNUOrderManufacturing"), QStringLiteral("Order Manufacturing"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(11400), ui::fromTwips(7200));
    sstManu = new QTabWidget(this);
    sstManu->setObjectName(QStringLiteral("sstManu"));
    ui::placeInTwips(sstManu, 60, 60, 11280, 7080);
    auto* linesPage = new QWidget;
    auto* materialsPage = new QWidget;
    sstManu->addTab(linesPage, QStringLiteral("Order Lines"));
    sstManu->addTab(materialsPage, QStringLiteral("Materials Used"));

    // Tab 0: the order's lines.
    int x = 120;
    // x runs along the headings: Order No starts at 120, Product at 1320, Quantity at 5640 and
    // Status at 7640. The widths must match the visible columns of kLineWidths, or the headings
    // drift off their columns, as the grid's own header is hidden.
    for (const auto& [caption, name, width] : std::initializer_list<std::tuple<QString, const char*, int>>{
             {QStringLiteral(" Order No"), "lblOrderNo", 1200},
             {QStringLiteral(" Product"), "lblProduct", 4320},
             {QStringLiteral("Quantity  "), "lblQuantity", 2000},
             {QStringLiteral("Status "), "lblStatus", 1560}}) {
        ui::placeInTwips(ui::namedLabel(linesPage, caption, QString::fromLatin1(name), false), x, 120, width, 240);
        x += width;
    }
    dgOrderLines = plainGrid(linesPage, QStringLiteral("dgOrderLines"), 6);
    ui::placeInTwips(dgOrderLines, 120, 360, 10800, 5400);
    m_linesCommands = std::make_unique<ui::CommandRow>(
        this, linesPage, std::initializer_list<ui::Command>{ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose_0"), [this] { close(); }})});
    m_linesCommands->place(ui::fromTwips(9000), ui::fromTwips(5900), ui::fromTwips(1800), ui::fromTwips(480), 0);

    // Tab 1: the entry fields and the materials.
    const auto field = [materialsPage](const char* caption, const char* label, const char* name, int left, int top, int width) {
        // The label takes the top 240 twips and the box the next 300. A field placed at 720 thus
        // has its box from 960 to 1260, clear of the grid that starts at 1380.
        QLineEdit* e = ui::namedEdit(materialsPage, QString::fromLatin1(name));
        ui::placeInTwips(ui::namedLabel(materialsPage, QString::fromLatin1(caption), QString::fromLatin1(label), false), left, top,
                         width, 240);
        ui::placeInTwips(e, left, top + 240, width, 300);
        return e;
    };
    txtOrderNo = field(" Order No", "lblTxtOrderNo", "txtOrderNo", 120, 120, 1000);
    txtOrderNo->setEnabled(false);
    txtOrderItem = field(" Order Item", "lblOrderItem", "txtOrderItem", 1160, 120, 4000);
    txtProduct = field(" Product", "lblTxtProduct", "txtProduct", 120, 720, 3480);
    txtProductCode = field(" Code", "lblCode", "txtProductCode", 3640, 720, 840);
    txtProductCode->setEnabled(false);
    txtPackSize = field(" Pack", "lblPack", "txtPackSize", 4520, 720, 600);
    txtQtyIssued = field("Quantity  ", "lblQtyIssued", "txtQtyIssued", 5160, 720, 840);
    txtUnitPrice = field("Unit Price ", "lblUnitPrice", "txtUnitPrice", 6040, 720, 1440);
    txtLineTotal = field("Line Total ", "lblLineTotal", "txtLineTotal", 7520, 720, 2160);
    for (QLineEdit* e : {txtUnitPrice, txtLineTotal}) e->setAlignment(Qt::AlignRight);
    txtCostPrice = ui::hiddenEdit(materialsPage, QStringLiteral("txtCostPrice"));
    txtOrderLineNo = ui::hiddenEdit(materialsPage, QStringLiteral("txtOrderLineNo"));
    txtOrderLineNo->setEnabled(false);
    txtOrderProductCode = ui::hiddenEdit(materialsPage, QStringLiteral("txtOrderProductCode"));
    txtOrderPackSize = ui::hiddenEdit(materialsPage, QStringLiteral("txtOrderPackSize"));

    dgMaterialsUsed = plainGrid(materialsPage, QStringLiteral("dgMaterialsUsed"), 8);
    ui::placeInTwips(dgMaterialsUsed, 120, 1380, 10800, 4320);
    m_materialsCommands = std::make_unique<ui::CommandRow>(
        this, materialsPage,
        std::initializer_list<ui::Command>{
            {QStringLiteral("Manu (F2)"), QStringLiteral("cmdManufacture"), [this] { manufacture(); }, Qt::Key_F2},
            // The caption names F3: the key presses D-Manu too.
            {QStringLiteral("D-Manu (F3)"), QStringLiteral("cmdDeManufacture"), [this] { deManufacture(); }, Qt::Key_F3},
            ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose_1"), [this] { close(); }}),
        });
    m_materialsCommands->place(ui::fromTwips(120), ui::fromTwips(5900), ui::fromTwips(1800), ui::fromTwips(480), ui::fromTwips(120));
    const auto& b = m_materialsCommands->buttons();
    ui::tabOrder({txtOrderItem, txtProduct, txtPackSize, txtQtyIssued, txtUnitPrice, txtLineTotal, b[0], b[1], b[2]});
    // The order's lines are the first step: the keys are there as it opens
    // (the lines come in a second later).
    dgOrderLines->setFocus();

    // Zero hides a column: the product code and pack size in columns 2 and 3 are filled but not
    // shown.
    static constexpr int kLineWidths[] = {1200, 4320, 0, 0, 2000, 1560};
    ui::setColumnTwips(dgOrderLines, kLineWidths, ui::ZeroWidth::Hides);
    // The cost in column 4 and the order line number in column 7 are hidden. The positions must
    // follow those showMaterials writes to.
    static constexpr int kMaterialWidths[] = {840, 3480, 600, 840, 0, 1440, 2160, 0};
    ui::setColumnTwips(dgMaterialsUsed, kMaterialWidths, ui::ZeroWidth::Hides);

    // The lines a second after opening, once; the note two seconds after a
    // posting, once (never after the window has closed: the timers go with it).
    TimerRefresh.setSingleShot(true);
    TimerRefresh.setInterval(1000);
    connect(&TimerRefresh, &QTimer::timeout, this, ui::guarded([this] { LoadOrderLines(); }));
    TimerPrint.setSingleShot(true);
    TimerPrint.setInterval(2000);
    connect(&TimerPrint, &QTimer::timeout, this, ui::guarded([this] { tick(); }));

    on(dgOrderLines, &QTableWidget::cellDoubleClicked, [this] { takeOrderLine(); });
    ui::onKey(dgOrderLines, Qt::Key_Return, [this] { takeOrderLine(); });
    on(dgMaterialsUsed, &QTableWidget::cellClicked, [this] { editMaterial(dgMaterialsUsed->currentRow()); });
    // One field serves both boxes because each writes it afresh on gaining the focus. For the
    // product it tells Enter whether the name has changed; for the quantity it is the value
    // storeMaterial puts back when the typed text is no number.
    ui::onFocusIn(txtProduct, [this] { m_oldEntryText = txtProduct->text(); });
    ui::onFocusIn(txtQtyIssued, [this] { m_oldEntryText = txtQtyIssued->text(); });
    // Enter moves on to the pack size, unless a search picked nothing: then
    // the keys stay in the product box, where the name is typed again.
    ui::onKey(txtProduct, Qt::Key_Return, [this] {
        // Case is ignored, so the same name in other letters starts no new search. The finder
        // opens inside this condition, hence the comparison has to come first.
        if (txtProduct->text().compare(m_oldEntryText, Qt::CaseInsensitive) != 0 && !FindMaterialProduct()) return;
        ui::focusSelected(txtPackSize);
    });
    ui::onLeaving(txtQtyIssued, [this] { return storeMaterial(); });
    ui::limitFigure(txtQtyIssued, Figure::Quantity, kManufacturingError, QStringLiteral("Quantity"));
    ui::limitFigure(txtUnitPrice, Figure::Cost, kManufacturingError, QStringLiteral("Unit Price"));
    ui::limitFigure(txtPackSize, Figure::PackSize, kManufacturingError, QStringLiteral("Pack"));
}

// Only notes the number. LoadOrderLines reads it when the refresh timer fires and post() when it
// saves, so it must be set before either runs.
void frmMNUOrderManufacturing::takeInput(const MnuOrderOpening& opening) { m_orderNo = opening.orderNo; }

void frmMNUOrderManufacturing::opened()
{
    m_editRow = -1;
    m_useForexFactor = loadMnuOrderSettings(db()).useForexFactor;
    TimerRefresh.start();
}

// Stopping both timers keeps a closed window from loading lines or printing. A note still inside
// its two seconds is then not printed.
void frmMNUOrderManufacturing::closeEvent(QCloseEvent* e)
{
    TimerRefresh.stop();
    TimerPrint.stop();
    FormWindow::closeEvent(e);
}

// Row i of the grid is m_lines[i]. takeOrderLine and markLineClosed rely on that, so the grid must
// not be sorted or filled in another order.
void frmMNUOrderManufacturing::LoadOrderLines()
{
    TimerRefresh.stop();
    m_lines = mnuOrderLinesForManufacture(db(), m_orderNo);
    dgOrderLines->setRowCount(0);
    dgOrderLines->setRowCount(int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i) {
        const MnuOrderLineItem& l = m_lines[i];
        setCell(dgOrderLines, i, 0, QString::number(l.orderNo));
        setCell(dgOrderLines, i, 1, l.productName);
        setCell(dgOrderLines, i, 2, QString::number(l.productCode));
        setCell(dgOrderLines, i, 3, fmt::plain(l.packSize));
        setCell(dgOrderLines, i, 4, fmt::plain(l.quantity), true);
        setCell(dgOrderLines, i, 5, QStringLiteral("Open"));
    }
    dgOrderLines->setFocus();
    // With row 0 current, Enter takes the first line without a click. An order without lines has
    // no row to take, and takeOrderLine ends at once.
    if (!m_lines.isEmpty()) dgOrderLines->setCurrentCell(0, 0);
}

void frmMNUOrderManufacturing::takeOrderLine()
{
    const int row = dgOrderLines->currentRow();
    if (m_lines.isEmpty() || row < 0 || row >= m_lines.size()) return;
    const MnuOrderLineItem& l = m_lines[row];
    txtOrderNo->setText(QString::number(l.orderNo));
    // The material rows carry the line's own number, whatever its place in
    // the list.
    txtOrderLineNo->setText(QString::number(l.orderLineNo));
    txtOrderItem->setText(l.productName);
    txtOrderProductCode->setText(QString::number(l.productCode));
    txtOrderPackSize->setText(fmt::plain(l.packSize));
    // The status is read from the grid because markLineClosed writes it only there. LoadOrderLines
    // gives each row an item in column 5, so there is one to read.
    if (dgOrderLines->item(row, 5)->text().toUpper() == QStringLiteral("OPEN")) {
        sstManu->setCurrentIndex(1);
        txtProduct->setFocus();
        return;
    }
    msgBox(QStringLiteral("Order line already has manufacturing items captured"), QStringLiteral("Manufacuring Error"), MsgIcon::Warning);
}

// Hands the typed text to the finder. The code and pack size picked go into the boxes first, since
// LookupMaterial reads its key from them. Without a pick the result is false, and Enter leaves the
// focus in the product box.
bool frmMNUOrderManufacturing::FindMaterialProduct()
{
    // No barcode test first: the finder is searched with the text as typed.
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) {
        offerNewProduct(QStringLiteral("Manufacturing"));
        return false;
    }
    txtProductCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    LookupMaterial();
    return true;
}

// Fills the entry from the stock line that matches the code and pack size in the boxes; an empty
// code does nothing. When no line is found the code is cleared too, so storeMaterial has no
// product to build a row from.
void frmMNUOrderManufacturing::LookupMaterial()
{
    if (txtProductCode->text().isEmpty()) return;
    const auto line = lookUpMnuOrderStockLine(db(), txtProductCode->text(), numberOf(txtPackSize->text()), m_useForexFactor);
    if (!line) {
        msgBox(QStringLiteral("Product not found"), kProcessingTitle, MsgIcon::Warning);
        for (QLineEdit* e : {txtProductCode, txtPackSize, txtQtyIssued, txtUnitPrice, txtLineTotal}) e->clear();
        txtCostPrice->setText(QStringLiteral("0.00"));
        return;
    }
    txtProductCode->setText(QString::number(line->productCode));
    // The pick is kept together with its code. storeMaterial passes it on only while the code box
    // still shows that code, so it cannot end up on another product.
    m_materialPicked = {txtProductCode->text(), line->picked};
    txtPackSize->setText(fmt::plain(line->packSize));
    txtProduct->setText(line->name);
    // One pack, counted in units, selected so that typing replaces it.
    txtQtyIssued->setText(fmt::plain(line->packSize));
    txtQtyIssued->selectAll();
    txtCostPrice->setText(mnuOrderCostText(line->cost));
    txtUnitPrice->setText(fmt::money(line->sellingPrice));
    // The units were just set to one pack, hence the pack size is given twice. A total that cannot
    // be worked out shows as zero.
    txtLineTotal->setText(fmt::money(materialLineTotal(line->packSize, line->packSize, line->sellingPrice).value_or(Money())));
}

// Turns the entry boxes into a material when the quantity box is left. With no order line taken,
// no product chosen or an entry that makes no material, the operator may mostly leave with nothing
// stored; a quantity without a product in an empty list, and figures beyond the limits, get a
// message and a refusal.
ui::Leave frmMNUOrderManufacturing::storeMaterial()
{
    if (!isNumber(txtOrderNo->text()) || !isNumber(txtOrderLineNo->text())) return ui::Leave::Taken;
    const bool quantity = isNumber(txtQtyIssued->text());
    const bool product = isNumber(txtProductCode->text());
    if (quantity && !product) {
        // Once the list has materials, a quantity without a product is taken as the end of the
        // entry, and the focus goes to Manu.
        if (!m_materials.isEmpty()) {
            m_materialsCommands->button(QStringLiteral("cmdManufacture"))->setFocus();
            return ui::Leave::Taken;
        }
        msgBox(QStringLiteral("Choose Products to use in the manufacture"), kManufacturingError, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    // Text that is no number gives way to the quantity the box held on entry. If that was 30 and a
    // product is chosen, the material is stored with 30 units; if it was no number either, nothing
    // is stored.
    if (!quantity) {
        txtQtyIssued->setText(m_oldEntryText);
        if (!isNumber(m_oldEntryText)) return ui::Leave::Taken;
    }
    if (!product) return ui::Leave::Taken;

    MaterialEntry e;
    e.productCode = txtProductCode->text();
    e.name = txtProduct->text();
    e.packSize = txtPackSize->text();
    e.units = txtQtyIssued->text();
    e.cost = txtCostPrice->text();
    e.unitPrice = txtUnitPrice->text();
    e.orderLineNo = txtOrderLineNo->text().toInt();
    if (m_materialPicked.first == e.productCode) e.picked = m_materialPicked.second;
    if (const auto beyond = materialBeyondLimits(e)) {
        msgBox(*beyond, kManufacturingError, MsgIcon::Warning);
        return ui::Leave::Refused;
    }
    const auto material = materialFromEntry(e);
    if (!material) return ui::Leave::Taken;
    txtLineTotal->setText(fmt::money(material->lineTotal));
    // A row number set by editMaterial replaces that row, while -1 adds a new one at the end.
    // ClearMaterialEntry resets the number, so it has to run after this choice or an edit would be
    // added as a second row.
    if (m_editRow >= 0 && m_editRow < m_materials.size())
        m_materials[m_editRow] = *material;
    else
        m_materials.append(*material);
    showMaterials();
    // A line marked Closed cannot be taken again on the first tab. Further materials can still be
    // entered for it, because ClearMaterialEntry leaves the order number and line number in their
    // boxes.
    markLineClosed(material->orderLineNo);
    ClearMaterialEntry();
    dgMaterialsUsed->setCurrentCell(int(m_materials.size()) - 1, 0);
    txtProduct->setFocus();
    return ui::Leave::Taken;
}

void frmMNUOrderManufacturing::showMaterials()
{
    dgMaterialsUsed->setRowCount(int(m_materials.size()));
    for (int i = 0; i < m_materials.size(); ++i) {
        const ManufacturingMaterial& m = m_materials[i];
        setCell(dgMaterialsUsed, i, 0, QString::number(m.productCode));
        setCell(dgMaterialsUsed, i, 1, m.name);
        setCell(dgMaterialsUsed, i, 2, fmt::plain(m.packSize), true);
        setCell(dgMaterialsUsed, i, 3, fmt::plain(m.units), true);
        setCell(dgMaterialsUsed, i, 4, mnuOrderCostText(m.cost), true);
        setCell(dgMaterialsUsed, i, 5, fmt::money(m.unitPrice), true);
        setCell(dgMaterialsUsed, i, 6, fmt::money(m.lineTotal), true);
        setCell(dgMaterialsUsed, i, 7, QString::number(m.orderLineNo));
    }
}

void frmMNUOrderManufacturing::markLineClosed(int orderLineNo)
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].orderLineNo == orderLineNo) setCell(dgOrderLines, i, 5, QStringLiteral("Closed"));
}

// Brings a stored row back into the entry boxes. The row itself stays in the list unchanged until
// the quantity box is left, when storeMaterial overwrites the one m_editRow points to.
void frmMNUOrderManufacturing::editMaterial(int row)
{
    if (m_materials.isEmpty() || row < 0 || row >= m_materials.size()) return;
    m_editRow = row;
    const ManufacturingMaterial& m = m_materials[row];
    txtProductCode->setText(QString::number(m.productCode));
    m_materialPicked = {txtProductCode->text(), m.picked};
    txtProduct->setText(m.name);
    txtPackSize->setText(fmt::plain(m.packSize));
    txtQtyIssued->setText(fmt::plain(m.units));
    txtCostPrice->setText(mnuOrderCostText(m.cost));
    txtUnitPrice->setText(fmt::money(m.unitPrice));
    txtLineTotal->setText(fmt::money(m.lineTotal));
    txtOrderLineNo->setText(QString::number(m.orderLineNo));
}

void frmMNUOrderManufacturing::ClearMaterialEntry()
{
    for (QLineEdit* e : {txtProduct, txtProductCode, txtPackSize, txtQtyIssued, txtCostPrice, txtUnitPrice, txtLineTotal}) e->clear();
    m_editRow = -1;
}

// post() asks a question of its own, so a save is confirmed twice. Zero goes in as the authoriser
// because none is asked for here.
void frmMNUOrderManufacturing::manufacture()
{
    if (!askYesNo(QStringLiteral("Are you sure you want to save the captured row materials"), programTitle(), MsgIcon::Question, true))
        return;
    post(true, 0);
}

// The question comes before the authorisation, so nobody is asked to authorise a step the operator
// has just declined.
void frmMNUOrderManufacturing::deManufacture()
{
    if (!askYesNo(QStringLiteral("Are you sure you want to remove captured row materials for the open order"), programTitle(),
                  MsgIcon::Question, true))
        return;
    // Only this D-Manu's answer counts.
    const DeManufactureGrant grant = authoriseDeManufacture(db(), manufacturingUser(), [] { return askAuthoriser(); });
    if (!grant.granted) return;
    post(false, grant.authorisedBy);
}

// Gathers the order, its materials and the session's branch, user and till into one posting for
// either direction. False means the operator declined or the posting was refused; the list and the
// buttons then stay as they were.
bool frmMNUOrderManufacturing::post(bool manufacture, int authorisedBy)
{
    if (!askYesNo(QStringLiteral("Are you sure you want to save the captured row materials"), programTitle(), MsgIcon::Question, true))
        return false;
    ManufacturingPosting p;
    p.orderNo = m_orderNo;
    p.materials = m_materials;
    p.branchNo = manufacturingBranch();
    p.userId = manufacturingUser();
    p.authorisedBy = authorisedBy;
    p.tillNo = sessionOrNobody().tillNo;
    // One clock reading serves both the date and the time. Two readings around midnight could join
    // the old day to the new time.
    const QDateTime now = Clock::now();
    p.today = now.date();
    p.time = now.time();
    ManufacturingPostings::Outcome out;
    {
        ui::BusyPointer busy;
        out = manufacture ? ManufacturingPostings::manufacture(db(), p) : ManufacturingPostings::demanufacture(db(), p);
    }
    if (const auto* r = std::get_if<PostingRefusal>(&out)) {
        r->show();
        return false;
    }
    // The timer starts ahead of the message, so the two seconds run from the posting and not from
    // the moment the message is answered.
    m_printOrderNo = m_orderNo;
    TimerPrint.start();
    msgBox(materialsSavedText(), kProcessingTitle, MsgIcon::Information);
    // From here the Manu button cannot save the list a second time and no other order line can be
    // taken. Nothing in this window enables them again.
    m_materialsCommands->button(QStringLiteral("cmdManufacture"))->setEnabled(false);
    dgOrderLines->setEnabled(false);
    return true;
}

// Prints the note for the order number post() kept. The branch is read from the session at this
// moment, not carried over from the posting.
void frmMNUOrderManufacturing::tick()
{
    TimerPrint.stop();
    ui::runGuarded([this] { printMaterialsNote(db(), m_printOrderNo, manufacturingBranch()); }, ui::ErrorBox::TwoBlanks);
}

}  // namespace qm::stock
