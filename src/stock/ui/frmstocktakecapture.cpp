/*
 * Captures counted stock in a fixed grid of rows and saves them as one batch. Text in a row's
 * search box is either numeric, and looked up as a code or barcode, or a name that Enter passes to
 * the product finder; both paths fill the same boxes. Enter then moves through the counts to the
 * next row or to Save. The hidden or disabled boxes are working state: the code box decides which
 * rows are saved, and the hidden warehouse box says where they were counted. opened must run
 * first, since it loads the stocktake settings the other steps rely on.
 */
#include "stock/ui/frmstocktakecapture.h"

#include "core/apperror.h"
#include "core/barcodes.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "pos/productlists.h"
#include "stock/ui/productbox.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

namespace {

const QString kCaptureTitle = QStringLiteral("Stock-Take Capture");

bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

// A count box's text: a number stays, anything else becomes "0".
void zeroUnlessNumber(QLineEdit* e)
{
    // A figure beyond a quantity (a scan, however long) stays for the box's
    // limit to refuse as the box is left.
    if (typedBeyondLimit(Figure::Quantity, e->text())) return;
    if (!Quantity::parse(e->text().trimmed())) e->setText(QStringLiteral("0"));
}

bool typedIn(const QLineEdit* e) { return !e->text().trimmed().isEmpty(); }

Quantity quantityOf(const QLineEdit* e)
{
    const auto q = Quantity::parse(e->text().trimmed());
    // Text that does not parse stops the caller with a type mismatch. In save this happens while
    // the batch is still being gathered, so nothing has been written by then.
    if (!q) throw AppError::typeMismatch();
    return *q;
}

}  // namespace

frmStockTakeCapture::frmStockTakeCapture(QWidget* parent) : FormWindow(QStringLiteral("frmStockTakeCapture"), kCaptureTitle, parent)
{
    setMaximisable(false);
    setFixedSize(760, 500);
    ui::namedLabel(this, QStringLiteral("Warehouse "), QStringLiteral("lblLocation"))->setGeometry(8, 10, 80, 21);
    cboWareHouse = new QComboBox(this);
    cboWareHouse->setObjectName(QStringLiteral("cboWareHouse"));
    cboWareHouse->setEditable(false);
    cboWareHouse->setEnabled(false);
    cboWareHouse->setGeometry(92, 10, 260, 21);
    txtHeaderWareHouseId = ui::hiddenEdit(this, QStringLiteral("txtHeaderWareHouseId"));

    struct Column {
        const char* heading;
        const char* name;
        int width;
    };
    const Column columns[] = {{" Code", "txtProductCode", 70}, {" Search", "txtDesc", 270},   {" Strength", "txtStrength", 90},
                              {" Form", "txtForm", 60},        {" Pack Size", "txtPackSize", 70}, {" Full Packs", "txtFullPacks", 80},
                              {" Loose Qty", "txtLoose", 80}};
    // Turns the widths into left edges with a gap of 2: Code starts at 8, Search at 8 + 70 + 2 =
    // 80, and Strength at 80 + 270 + 2 = 352. The boxes below reuse these edges to stay under
    // their headings.
    int x = 8;
    QList<int> xs;
    for (const Column& c : columns) {
        // The label takes the box's name without its first three letters, so txtDesc gets lblDesc.
        ui::namedLabel(this, QLatin1String(c.heading), QStringLiteral("lbl%1").arg(QLatin1String(c.name).mid(3)), false)
            ->setGeometry(x, 40, c.width, 21);
        xs << x;
        x += c.width + 2;
    }
    // Collects only the boxes the user types in, row by row, then the buttons; the loop at the end
    // chains neighbours into the tab order.
    QList<QWidget*> order;
    for (int r = 0; r < kRows; ++r) {
        // The argument is an index into columns, so the box(0) to box(6) calls below must keep the
        // order of that table.
        const auto box = [&](int column) {
            QLineEdit* e = ui::namedEdit(this, QStringLiteral("%1_%2").arg(QLatin1String(columns[column].name)).arg(r));
            e->setGeometry(xs[column], 62 + r * 23, columns[column].width, 21);
            return e;
        };
        Row& row = m_rows[size_t(r)];
        row.code = box(0);
        row.search = box(1);
        row.strength = box(2);
        row.form = box(3);
        row.packSize = box(4);
        row.fullPacks = box(5);
        row.loose = box(6);
        row.batchNo = ui::hiddenEdit(this, QStringLiteral("txtBatchNo_%1").arg(r));
        row.batchTransNo = ui::hiddenEdit(this, QStringLiteral("txtBatchTransNo_%1").arg(r));
        // Disabled because the code is filled from the search box; typing goes there, not here.
        row.code->setEnabled(false);
        for (QLineEdit* e : {row.strength, row.form, row.packSize}) ui::lockBox(e);
        for (QLineEdit* e : {row.fullPacks, row.loose}) e->setAlignment(Qt::AlignRight);
        // r is captured by value, so each handler keeps its own row number after the loop has
        // moved on.
        ui::onKey(row.search, Qt::Key_Return, [this, r] { productEntered(r); });
        ui::onLeaving(row.search, [this, r] { return searchLeft(r); });
        ui::onKey(row.fullPacks, Qt::Key_Return, [this, r] { fullPacksEntered(r); });
        ui::onKey(row.loose, Qt::Key_Return, [this, r] { looseEntered(r); });
        ui::limitFigure(row.fullPacks, Figure::Quantity, kCaptureTitle, QStringLiteral("Full Packs"));
        ui::limitFigure(row.loose, Figure::Quantity, kCaptureTitle, QStringLiteral("Loose Qty"));
        order << row.search << row.fullPacks << row.loose;
    }
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(200, 62 + kRows * 23 + 12, 110, 40, 12);
    for (QPushButton* b : m_commands->buttons()) order << b;
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void frmStockTakeCapture::opened()
{
    const std::optional<CaptureSettings> s = captureSettings(db());
    // Without settings the window still opens on default values, after a warning.
    m_settings = s.value_or(CaptureSettings{});
    if (!s)
        msgBox(QStringLiteral("Ivalid Stocktake ID in the database"), QStringLiteral("Stocktake Capturing Error"), MsgIcon::Warning);
    m_searchByBarcode = SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"));
    cboWareHouse->clear();
    for (const Warehouse& w : stocktakeWarehouses(db(), m_settings.stocktakeId)) cboWareHouse->addItem(w.name, w.id);
    // The warehouse counted is always the workstation's own; the list shows
    // which take part.
    const int warehouse = stocktakeWarehouse(session().stocktakeWarehouse);
    // This hidden box, not the list, supplies the warehouse for both the product finder and the
    // saved batch.
    txtHeaderWareHouseId->setText(QString::number(warehouse));
    const int at = cboWareHouse->findData(warehouse);
    cboWareHouse->setCurrentIndex(at >= 0 ? at : 0);
    m_rows[0].search->setFocus();
    QApplication::restoreOverrideCursor();
}

// On a barcode-only site the text must be a barcode; an in-store label's
// becomes the product code it holds (in the box too).
bool frmStockTakeCapture::acceptedAsBarcode(int r, QString& text)
{
    if (!m_searchByBarcode) return true;
    // The check gets a copy, so the caller's text changes only through the label step below.
    QString copy = text;
    if (!IsBarcodeInput(copy)) {
        msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
        return false;
    }
    const QString trimmed = text.trimmed();
    // For example, 210000012345678 gives 0012345, and the conversion to a number drops the leading
    // zeros, leaving 12345. The caller's text and the box are both updated, so the later
    // comparison with the code box sees the same value.
    if (trimmed.size() == 15) {
        // An in-store label: characters 6 to 12 hold the product code.
        text = QString::number(trimmed.mid(5, 7).toLongLong());
        m_rows[size_t(r)].search->setText(text);
    }
    return true;
}

void frmStockTakeCapture::productEntered(int r)
{
    Row& row = m_rows[size_t(r)];
    QString text = row.search->text();
    if (text.isEmpty()) return;
    if (!acceptedAsBarcode(r, text)) return;
    if (isNumeric(text)) {
        // The code is set before the focus moves on. If no product is found, search and code then
        // hold the same text, and searchLeft does not look it up a second time.
        row.code->setText(text);
        lookUpProduct(r);
        row.fullPacks->setFocus();
        return;
    }
    const pos::StocktakeCount count{m_settings.stocktakeId, txtHeaderWareHouseId->text().toInt()};
    // The modal finder gets the typed name with the stocktake and warehouse. An empty result leads
    // to the offer of a new product, and the row stays as it was.
    const std::optional<pos::DrugPick> pick = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{text, count});
    if (pick) {
        row.code->setText(QString::number(pick->productCode));
        row.search->setText(pick->productName);
        row.strength->setText(pick->strength);
        row.packSize->setText(pick->packSize.toString(0));
        row.form->setText(pick->formCode);
        row.fullPacks->setFocus();
        return;
    }
    offerNewProduct(kCaptureTitle);
}

// Leaving the Search box (Tab, Shift+Tab or the mouse) looks a code or
// barcode up as the code box's own leaving does, so a scan followed by Tab
// fills the row as Enter would; the focus goes where it was sent. A name
// waits for Enter and the finder; a text already looked up is left alone.
ui::Leave frmStockTakeCapture::searchLeft(int r)
{
    Row& row = m_rows[size_t(r)];
    QString text = row.search->text();
    // A filled row holds the product's name in the search box, so it normally passes here as not
    // numeric. An empty box is let go as well, so the user can tab across unused rows.
    if (text.isEmpty() || !isNumeric(text) || row.code->text() == text) return ui::Leave::Taken;
    // A barcode or a code refused stops any command given from the box.
    if (!acceptedAsBarcode(r, text)) return ui::refusedMovingOn();
    row.code->setText(text);
    return lookUpProduct(r) ? ui::Leave::Taken : ui::refusedMovingOn();
}

bool frmStockTakeCapture::lookUpProduct(int r)
{
    Row& row = m_rows[size_t(r)];
    const QString code = row.code->text();
    if (code.isEmpty()) return true;
    if (!isNumeric(code)) {
        msgBox(QStringLiteral("Invalid product code"), QStringLiteral("Products Error"), MsgIcon::Warning);
        return false;
    }
    // The return value says whether the code was acceptable, not whether a product was found; an
    // unknown code changes no other box.
    if (const std::optional<CaptureProduct> p = findCaptureProduct(db(), code)) fillRow(r, *p);
    return true;
}

void frmStockTakeCapture::fillRow(int r, const CaptureProduct& p)
{
    Row& row = m_rows[size_t(r)];
    row.code->setText(QString::number(p.productCode));
    row.search->setText(p.name);
    row.strength->setText(p.strength);
    row.form->setText(p.formCode);
    QString pack = p.packSize.toString();
    // Drops trailing zeros after a decimal point only: 12.50 becomes 12.5 and 10.00 becomes 10.
    // The test for a point keeps a whole 100 from being cut down to 1.
    if (pack.contains(QLatin1Char('.'))) {
        while (pack.endsWith(QLatin1Char('0'))) pack.chop(1);
        if (pack.endsWith(QLatin1Char('.'))) pack.chop(1);
    }
    row.packSize->setText(pack);
}

void frmStockTakeCapture::fullPacksEntered(int r)
{
    Row& row = m_rows[size_t(r)];
    // Nothing typed stays nothing: the window puts no count of 0 there for
    // an Enter to carry.
    if (typedIn(row.fullPacks)) zeroUnlessNumber(row.fullPacks);
    row.fullPacks->selectAll();
    row.loose->setFocus();
}

void frmStockTakeCapture::looseEntered(int r)
{
    Row& row = m_rows[size_t(r)];
    // A row with something counted takes 0 for the box left empty; one with
    // nothing typed stays uncounted.
    if (typedIn(row.fullPacks) || typedIn(row.loose)) {
        zeroUnlessNumber(row.fullPacks);
        // When only whole packs are counted, whatever was typed as loose is replaced by 0.
        if (m_settings.wholePacksOnly) row.loose->setText(QStringLiteral("0"));
        else zeroUnlessNumber(row.loose);
    }
    row.loose->selectAll();
    QPushButton* saveButton = m_commands->button(QStringLiteral("cmdSave"));
    // Enter on a row without a product code ends the entry at Save, as does Enter on the last row;
    // otherwise the next row's search box is ready for a scan.
    if (!isNumeric(row.code->text())) saveButton->setFocus();
    else if (r + 1 < kRows) m_rows[size_t(r + 1)].search->setFocus();
    else saveButton->setFocus();
}

void frmStockTakeCapture::save()
{
    const TradingDay day = IsTradingDayOpen();
    // Nothing is shown from here in this case; the rows stay as typed, so Save can be pressed
    // again.
    if (day == TradingDay::Unread) return;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), QStringLiteral("Stocktake Error"),
               MsgIcon::Warning);
        return;
    }
    // A row with nothing typed into its count is no count (handed back unsaved).
    std::array<bool, kRows> counted{};
    for (int r = 0; r < kRows; ++r)
        counted[size_t(r)] = typedIn(m_rows[size_t(r)].fullPacks) || (!m_settings.wholePacksOnly && typedIn(m_rows[size_t(r)].loose));
    // Gives the rows that hold a product figures that can be parsed, so that an empty count does
    // not raise a type mismatch further down.
    for (Row& row : m_rows)
        if (isNumeric(row.code->text()) && isNumeric(row.packSize->text())) {
            zeroUnlessNumber(row.fullPacks);
            zeroUnlessNumber(row.loose);
        }
    CaptureBatch batch;
    batch.stocktakeId = m_settings.stocktakeId;
    batch.warehouse = txtHeaderWareHouseId->text().toInt();
    batch.wholePacksOnly = m_settings.wholePacksOnly;
    batch.userId = session().user.id;
    batch.when = Clock::now();
    // The rows down to the first without a product.
    for (int r = 0; r < kRows; ++r) {
        const Row& row = m_rows[size_t(r)];
        if (!isWholeNumber(row.code->text())) break;
        CaptureLine l;
        l.row = r;
        l.productCode = toInt32(row.code->text().trimmed());
        l.name = row.search->text();
        l.packSize = quantityOf(row.packSize);
        l.fullPacks = quantityOf(row.fullPacks);
        // With whole packs only, the loose box is not read at all.
        l.loose = m_settings.wholePacksOnly ? Quantity() : quantityOf(row.loose);
        l.counted = counted[size_t(r)];
        batch.lines.append(l);
    }
    // The boxes are cleared only after this returns, so an error thrown by the save leaves the
    // typed counts on screen. The message afterwards is built from the returned list, because the
    // rows are empty by then.
    const QList<UnsavedLine> unsaved = saveCaptureBatch(db(), batch);
    cancel();
    if (unsaved.isEmpty()) msgBox(QStringLiteral("Batch Saved"), kCaptureTitle, MsgIcon::Information);
    else msgBox(unsavedLinesText(unsaved), kCaptureTitle, MsgIcon::Warning);
}

void frmStockTakeCapture::clearRow(int r)
{
    const Row& row = m_rows[size_t(r)];
    // The disabled and hidden boxes must be cleared too: save goes by the code box, so a code left
    // behind would put the emptied row into the next batch.
    for (QLineEdit* e : {row.code, row.search, row.strength, row.form, row.packSize, row.fullPacks, row.loose, row.batchNo, row.batchTransNo})
        e->clear();
}

void frmStockTakeCapture::cancel()
{
    // Also the last step of a successful save, so it must not ask the user anything about losing
    // entries.
    for (int r = 0; r < kRows; ++r) clearRow(r);
    m_rows[0].search->setFocus();
}

}  // namespace qm::stock
