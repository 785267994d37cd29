/*
 * Gathers products into a batch of labels and prints it as talkers or stickers, or previews it. A
 * product comes in by its code or through a name search, and both ways end in checkProductCode(),
 * which fills the name, pack size and proposed count. add() moves the boxes into the batch held by
 * labelState(), which the print and preview commands also use. The grid is only a picture of that
 * batch, so showBatch() has to follow whatever may change it.
 */
#include "stock/ui/frmlabels.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/ui/figurebox.h"
#include "core/ui/keys.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "pos/productlists.h"
#include "stock/labelprint.h"
#include "stock/labels.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::stock {

frmLabels::frmLabels(QWidget* parent) : FormWindow(QStringLiteral("frmLabels"), QStringLiteral("Labels"), parent)
{
    setMaximisable(false);
    setFixedSize(470, 400);
    txtProductCode = ui::namedEdit(this, QStringLiteral("txtProductCode"));
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    txtPackSize = ui::namedEdit(this, QStringLiteral("txtPackSize"), 5);
    txtPackSize->setReadOnly(true);
    txtNumStickers = ui::namedEdit(this, QStringLiteral("txtNumStickers"));
    txtNumStickers->setText(QStringLiteral("1"));
    int y = 12;
    // Captures y by reference, so each call places its row 28 below the last; after four rows y is
    // 124, and the buttons and grid are placed from there.
    const auto row = [&](const QString& caption, const QString& label, QWidget* w, int width) {
        ui::labelled(this, caption, label, w, 8, y, 110, width);
        y += 28;
    };
    row(QStringLiteral("Product Code "), QStringLiteral("lblProductCode"), txtProductCode, 120);
    row(QStringLiteral("Product Name "), QStringLiteral("lblProduct"), txtProduct, 320);
    row(QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 60);
    row(QStringLiteral("No of Stickers "), QStringLiteral("lblNumStickers"), txtNumStickers, 60);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Add"), QStringLiteral("cmdAdd"), [this] { add(); }},
                  {QStringLiteral("&Talkers"), QStringLiteral("cmdPrintTalkers"), [this] {
                       PrintBatchTalkers(db(), labelState());
                       showBatch();  // the batch may have been cleared
                   }},
                  {QStringLiteral("&Stickers"), QStringLiteral("cmdStickers"), [this] {
                       PrintBatchStickers(db(), labelState());
                       showBatch();
                   }},
                  {QStringLiteral("&Preview"), QStringLiteral("cmdPreview"), [this] { preview(); }},
                  {QStringLiteral("Settings"), QStringLiteral("cmdSettings"),
                   [] { WindowRegistry::instance().show(QStringLiteral("frmBarcodeSettings")); }},
                  ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(8, y + 16, 70, 27, 6);
    // The lines the batch will print; it only shows them, so it takes no
    // focus and the keys stay with the boxes and buttons.
    dgBatch = new QTableWidget(0, 5, this);
    dgBatch->setObjectName(QStringLiteral("dgBatch"));
    dgBatch->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Pack Size"),
                                        QStringLiteral("Price"), QStringLiteral("Count")});
    dgBatch->verticalHeader()->hide();
    dgBatch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgBatch->setSelectionMode(QAbstractItemView::NoSelection);
    dgBatch->setFocusPolicy(Qt::NoFocus);
    // The grid takes the height left over: with y at 124 it starts at 176 and is 400 - 176 - 8 =
    // 216 high.
    dgBatch->setGeometry(8, y + 52, 454, 400 - (y + 52) - 8);
    const int widths[] = {70, 180, 60, 70, 50};
    for (int c = 0; c < 5; ++c) dgBatch->setColumnWidth(c, widths[c]);
    QPushButton* talkers = m_commands->button(QStringLiteral("cmdPrintTalkers"));
    QPushButton* stickers = m_commands->button(QStringLiteral("cmdStickers"));
    // Both print buttons stay off until add() has put a line in the batch.
    talkers->setEnabled(false);
    stickers->setEnabled(false);

    installHelpKey(this, QStringLiteral("Labels"));
    // A code that finds no product is said as the box is left, the focus
    // going on; a command given from the box stops on it.
    ui::onLeaving(txtProductCode, [this] { return checkProductCode() ? ui::Leave::Taken : ui::refusedMovingOn(); });
    // The name is remembered on entry so that Enter can tell a new name from an untouched one: a
    // changed name starts the search and an unchanged one moves on. Case is ignored, so aspirin
    // typed over Aspirin counts as unchanged.
    ui::onFocusIn(txtProduct, [this] { m_productNameOnEntry = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] {
        if (txtProduct->text().compare(m_productNameOnEntry, Qt::CaseInsensitive) != 0) SearchProduct();
        else focusNextChild();
    });
    ui::onLeaving(txtNumStickers, [this] { return checkStickerCount() ? ui::Leave::Taken : ui::Leave::Refused; });
    ui::limitFigure(txtNumStickers, Figure::Count, QStringLiteral("Labels Error"));
    ui::limitFigure(txtProductCode, Figure::DocumentNo, QStringLiteral("Labels"));
    const auto& b = m_commands->buttons();
    // The six indexes follow the order of the command list above, so a command added or moved
    // there must be matched here.
    ui::tabOrder({txtProductCode, txtProduct, txtPackSize, txtNumStickers, b[0], b[1], b[2], b[3], b[4], b[5]});
}

void frmLabels::opened()
{
    // The batch lives outside the grid, so it is emptied first and the grid is then redrawn from
    // it.
    labelState().batch.clear();
    showBatch();
    m_showPrice = SettingsRow::setupSwitch(db(), QStringLiteral("SHOWPRICEONBARCODE"), m_showPrice);
    reloadLabelPrinters(labelState(), true);
    txtProductCode->setFocus();
    QApplication::restoreOverrideCursor();
}

bool frmLabels::checkProductCode()
{
    const LabelProductCheck check = checkLabelProduct(db(), txtProductCode->text(), txtPackSize->text());
    // A code that is no number passes without complaint and changes no box, which leaves the
    // operator free to go on and search by name.
    if (check.outcome == LabelProductCheck::Outcome::NotNumeric) return true;
    // Written before the outcome is tested, so the pack size shown is the check's answer even when
    // no product was found.
    txtPackSize->setText(check.packSize);
    if (check.outcome != LabelProductCheck::Outcome::Found) return false;
    txtProduct->setText(check.productName);
    // The proposed count is selected as the focus arrives, so typing replaces it and Enter or Tab
    // can accept it.
    txtNumStickers->setText(QString::number(check.proposedCount));
    txtNumStickers->setFocus();
    txtNumStickers->selectAll();
    return true;
}

void frmLabels::SearchProduct()
{
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (!picked) return;
    // The code and pack size must both be in their boxes first, because checkProductCode() reads
    // them from there. It then fills in the name and count just as for a typed code.
    txtProductCode->setText(QString::number(picked->productCode));
    txtPackSize->setText(fmt::plain(picked->packSize));
    checkProductCode();
}

bool frmLabels::checkStickerCount()
{
    // Judges only whether the text is a number; the limit on its size is set in the constructor.
    if (isNumeric(txtNumStickers->text())) return true;
    msgBox(QStringLiteral("Invalid number of stickers"), QStringLiteral("Labels Error"), MsgIcon::Warning);
    return false;
}

void frmLabels::add()
{
    // Read again at each Add, so a setting changed while the window is open applies from the next
    // line.
    m_printSmallTalkers = SettingsRow::setupSwitch(db(), QStringLiteral("PRINTSMALLTALKERS"), m_printSmallTalkers);
    // The order is code, count, pack size, not the order of the boxes. All three are text, so
    // swapping two would still compile.
    const LabelBatchLine line{txtProductCode->text(), txtNumStickers->text(), txtPackSize->text()};
    switch (addToLabelBatch(labelState(), line, m_printSmallTalkers)) {
    // Only a line that was added empties the boxes; the other outcomes keep what was typed.
    case LabelAddOutcome::Added:
        showBatch();
        m_commands->button(QStringLiteral("cmdPrintTalkers"))->setEnabled(true);
        m_commands->button(QStringLiteral("cmdStickers"))->setEnabled(true);
        txtProductCode->clear();
        txtPackSize->clear();
        txtProduct->clear();
        txtNumStickers->setText(QStringLiteral("1"));
        txtNumStickers->selectAll();
        txtProductCode->setFocus();
        break;
    case LabelAddOutcome::Full:
        // A full batch has to be printed before more can go in, so the focus moves to the Talkers
        // button.
        m_commands->button(QStringLiteral("cmdPrintTalkers"))->setFocus();
        break;
    case LabelAddOutcome::BeyondLimit:
        ui::focusSelected(txtNumStickers);
        break;
    case LabelAddOutcome::Nothing:
        break;
    }
}

void frmLabels::showBatch()
{
    const QList<LabelBatchRow> rows = describeLabelBatch(db(), labelState());
    // The whole grid is rebuilt from the batch; setting the row count also removes surplus rows,
    // so an emptied batch leaves none.
    dgBatch->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const LabelBatchRow& r = rows[i];
        // The cells follow the column headings in order. A row without a price shows a blank,
        // which keeps it distinct from a price of 0.00.
        const QStringList cells{r.code, r.description, r.packSize, r.price ? fmt::money(*r.price) : QString(), r.count};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the new item and deletes the one it replaces, so
            // nothing is freed here.
            dgBatch->setItem(i, c, item);
        }
    }
}

void frmLabels::preview()
{
    // The preview window opens only when previewBatch reports success.
    if (previewBatch(labelState())) WindowRegistry::instance().show(QStringLiteral("frmBarcodePreview"));
}

}  // namespace qm::stock
