/*
 * Drives the window in which one compound's recipe is typed, saved, and manufactured or taken
 * apart. The compound and its lines live in typed members, from which showHeader and showLines
 * redraw the hidden boxes and the grid; of the compound, only the name is read back from its box.
 * Product picks fill the entry fields, and leaving the quantity box turns those fields into a line
 * through UpdateLine. openPanel checks that a run makes sense and shows a units box, and leaving
 * that box calls run, which may save the recipe first and then posts the run. load has to come
 * before a run, as it fetches the transaction types without which run refuses.
 */
#include "stock/ui/frmmanufacture.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/pickedrecord.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/figurebox.h"
#include "core/ui/nextdocument.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::stock {

namespace {

const QString kManufactureTitle = QStringLiteral("Manufacturing Error");

// An unknown price shows as an empty box, which keeps it apart from a price of zero.
QString compoundPriceText(const std::optional<Money>& m) { return m ? fmt::plain(*m) : QString(); }

// Blank text and text that is not numeric give nothing instead of a zero. The sign is not looked
// at here: run itself turns down zero and less.
std::optional<Quantity> runUnitsOf(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || !isNumeric(t)) return std::nullopt;
    return Quantity::parse(t);
}

}  // namespace

frmManufacture::frmManufacture(QWidget* parent) : FormWindow(QStringLiteral("frmManufacture"), QStringLiteral("Manufacture"), parent)
{
    setMaximisable(false);
    setFixedSize(560, 420);
    txtProduct = ui::namedEdit(this, QStringLiteral("txtProduct"));
    ui::labelled(this, QStringLiteral("Compound "), QStringLiteral("lblCompound"), txtProduct, 8, 10, 80, 440);
    txtPCode = ui::hiddenEdit(this, QStringLiteral("txtPCode"));
    txtPackSize = ui::hiddenEdit(this, QStringLiteral("txtPackSize"));
    txtCompoundID = ui::hiddenEdit(this, QStringLiteral("txtCompoundID"));
    txtCost = ui::hiddenEdit(this, QStringLiteral("txtCost"));
    txtSelling = ui::hiddenEdit(this, QStringLiteral("txtSelling"));

    txtIngredient = ui::namedEdit(this, QStringLiteral("txtIngredient"));
    txtIngredientCode = ui::namedEdit(this, QStringLiteral("txtIngredientCode"));
    txtIngredientPSize = ui::namedEdit(this, QStringLiteral("txtIngredientPSize"));
    txtQty = ui::namedEdit(this, QStringLiteral("txtQty"));
    ui::lockBox(txtIngredientCode);
    ui::lockBox(txtIngredientPSize);
    ui::labelled(this, QStringLiteral(" Ingredient"), QStringLiteral("lblIngredient"), txtIngredient, 8, 44, 80, 200);
    ui::labelled(this, QStringLiteral(" Code"), QStringLiteral("lblCode"), txtIngredientCode, 296, 44, 40, 60);
    ui::labelled(this, QStringLiteral(" Packsize"), QStringLiteral("lblPackSize"), txtIngredientPSize, 8, 72, 80, 60);
    ui::labelled(this, QStringLiteral(" Quantity"), QStringLiteral("lblQuantity"), txtQty, 160, 72, 60, 60);
    txtIngredientCost = ui::hiddenEdit(this, QStringLiteral("txtIngredientCost"));
    txtLineCost = ui::hiddenEdit(this, QStringLiteral("txtLineCost"));

    dgIngredients = new QTableWidget(0, 6, this);
    dgIngredients->setObjectName(QStringLiteral("dgIngredients"));
    dgIngredients->horizontalHeader()->hide();
    dgIngredients->verticalHeader()->hide();
    dgIngredients->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgIngredients->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgIngredients->setSelectionMode(QAbstractItemView::SingleSelection);
    dgIngredients->setGeometry(8, 104, 544, 230);
    // SetUpIngredientGrid: 126, 54, 48 and 42 points; cost and line cost unseen.
    const int widths[] = {2520, 1080, 960, 840, 0, 0};
    // The widths are in twips, 20 to a point, so 2520 is the 126 points of the ingredient column.
    // The two zero columns still get their cells in showLines.
    ui::setColumnTwips(dgIngredients, widths, ui::ZeroWidth::Hides);

    // The four commands that have a key first ask unitsHaveFocus, so that F2, F3, F4 or F6 pressed
    // while units are being typed does not reopen the panel, save, or clear the recipe under it.
    // Close makes no such test; its key is dealt with in the units boxes' own wiring below.
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Manu (F2)"), QStringLiteral("cmdManufacture"),
                   [this] {
                       if (!unitsHaveFocus()) openPanel(RunKind::Manufacture);
                   },
                   Qt::Key_F2},
                  {QStringLiteral("D-Manu (F3)"), QStringLiteral("cmdDeManufature"),
                   [this] {
                       if (!unitsHaveFocus()) openPanel(RunKind::DeManufacture);
                   },
                   Qt::Key_F3},
                  {QStringLiteral("&Save (F4)"), QStringLiteral("cmdSave"),
                   [this] {
                       if (!unitsHaveFocus()) save();
                   },
                   Qt::Key_F4},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"),
                   [this] {
                       if (!unitsHaveFocus()) cancel();
                   },
                   Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(8, 344, 100, 32, 8);

    // The units panel, hidden while the window shows the recipe.
    txtUnits = ui::namedEdit(this, QStringLiteral("txtUnits"));
    txtDeManUnits = ui::namedEdit(this, QStringLiteral("txtDeManUnits"));
    const ui::NumberPrompt units =
        ui::NumberPrompt::make(this, QStringLiteral("picManufacture"), QStringLiteral("fmeManufacture"), QStringLiteral("lblReprint"),
                               QStringLiteral("Number of Units "), QStringLiteral("lblUnits"), {txtUnits, txtDeManUnits});
    units.place(QPoint(150, 120), QSize(260, 110));
    picManufacture = units.panel;
    fmeManufacture = units.frame;
    lblReprint = units.title;
    picManufacture->hide();

    ui::tabOrder({txtProduct, txtIngredient, txtQty, dgIngredients});

    ui::onFocusIn(txtProduct, [this] {
        // The name is remembered as the box gets the focus, so that Enter can tell a changed name
        // from one merely passed through.
        m_textAtFocus = txtProduct->text();
        txtProduct->selectAll();
    });
    ui::onFocusIn(txtIngredient, [this] { m_textAtFocus = txtIngredient->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] {
        // Case is ignored: a name retyped from Zinc to ZINC opens no product list and keeps its
        // product code and prices.
        if (txtProduct->text().toUpper() != m_textAtFocus.toUpper())
            takeCompoundPick(WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()}));
        // The pick may have replaced the text, so what the box holds now is what a further Enter
        // is compared with.
        m_textAtFocus = txtProduct->text();
        focusNextChild();
    });
    ui::onKey(txtIngredient, Qt::Key_Return, [this] {
        // Spaces at the ends are ignored here as well as case, so a trailing blank does not open
        // the list and overwrite the quantity already entered.
        if (txtIngredient->text().trimmed().toUpper() != m_textAtFocus.trimmed().toUpper())
            takeIngredientPick(WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtIngredient->text()}));
        m_textAtFocus = txtIngredient->text();
        focusNextChild();
    });
    // The line is taken as the quantity is left; either way the ingredient
    // box has the focus next, and a refusal stops any command.
    ui::onLeaving(txtQty, [this] {
        // The answer starts as a refusal and a guard that reports failure counts as one too, so a
        // line passes as taken only when UpdateLine ran to its end and said so.
        ui::Leave answer = ui::Leave::Refused;
        const bool ran = ui::runGuarded([&] { answer = UpdateLine(); });
        if (!ran || answer == ui::Leave::Refused) return ui::refusedTo(txtIngredient);
        txtIngredient->setFocus();
        return ui::Leave::Taken;
    });
    on(dgIngredients, &QTableWidget::cellDoubleClicked, [this] { editLine(); });
    ui::onKey(dgIngredients, Qt::Key_Return, [this] { editLine(); });
    ui::onKey(dgIngredients, Qt::Key_Delete, [this] { deleteLine(); });
    ui::limitFigure(txtQty, Figure::Quantity, kManufactureTitle);

    // Both units boxes get the same handlers. The kind and the box are captured by value because
    // the handlers live on after the loop, and each box must keep starting its own kind of run.
    for (RunKind kind : {RunKind::Manufacture, RunKind::DeManufacture}) {
        QLineEdit* box = unitsBox(kind);
        // The run goes as the units box is left; units that are no number
        // keep the operator there, a run refused puts the focus back.
        ui::onLeaving(box, [this, kind] { return run(kind); });
        ui::limitFigure(box, Figure::Quantity, kManufactureTitle, QStringLiteral("Number of Units"));
        // Escape gives the run up. The box is emptied before the panel goes, so if hiding it makes
        // the box lose the focus and calls run, there are no units to post.
        ui::onCommandKey(box, Qt::Key_Escape, [this, box] {
            box->clear();
            hidePanel();
            txtProduct->setFocus();
        }, ui::Gate::Abandons);
        // F7 means nothing in a units box: the window stays (Esc hides the
        // frame).
        ui::onCommandKey(box, Qt::Key_F7, [] {}, ui::Gate::Own);
    }
}

// Both takeInput and opened call this, and whichever comes first does the work. The flag is set
// before the reads, so types that were not found are not looked for again: m_types stays empty and
// run refuses for as long as this window object lives.
void frmManufacture::load()
{
    if (m_loaded) return;
    m_loaded = true;
    m_editRow = -1;
    m_types = manufactureTypes(db());
    if (!m_types) {
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kManufactureTitle, MsgIcon::Stop);
        return;
    }
    // Numbers are taken only once the types are there, so a window that cannot post a run does not
    // use any up.
    m_numbers = takeManufactureNumbers(db());
}

void frmManufacture::opened()
{
    load();
    txtProduct->setFocus();
}

// The clearing has to come before the recipe is copied in, since cancel wipes the same members. An
// opening without a recipe stops after it and leaves a new compound: id 0, product 0, pack size 1
// and no prices.
void frmManufacture::takeInput(const RecipeOpening& opening)
{
    load();
    // Every opening starts from an empty editor.
    cancel();
    if (!opening.recipe) return;
    const Recipe& r = *opening.recipe;
    m_compoundId = r.compoundId;
    m_productCode = r.productCode;
    m_packSize = r.packSize;
    m_cost = r.cost;
    m_selling = r.selling;
    m_picked = r.picked;
    txtProduct->setText(r.name);
    m_lines = r.lines;
    showHeader();
    showLines();
}

// A code of 0 means no compound or no product yet and shows as a blank box. The pack size box goes
// by the product code, not by its own value: a new compound holds pack size 1, but its box stays
// empty until there is a product.
void frmManufacture::showHeader()
{
    txtCompoundID->setText(m_compoundId != 0 ? QString::number(m_compoundId) : QString());
    txtPCode->setText(m_productCode != 0 ? QString::number(m_productCode) : QString());
    txtPackSize->setText(m_productCode != 0 ? fmt::plain(m_packSize) : QString());
    txtCost->setText(compoundPriceText(m_cost));
    txtSelling->setText(compoundPriceText(m_selling));
}

// Grid row n always shows m_lines[n]; editLine and deleteLine rely on this when they use the
// current row as an index, so each change to m_lines must be followed by a call here. The table
// owns its items and deletes those that are replaced.
void frmManufacture::showLines()
{
    dgIngredients->setRowCount(int(m_lines.size()));
    for (int row = 0; row < m_lines.size(); ++row) {
        const RecipeLine& l = m_lines[row];
        const QStringList cells{l.ingredient, QString::number(l.productCode), fmt::plain(l.packSize), fmt::plain(l.quantity),
                                fmt::plain(l.cost), lineCostText(l.lineCost)};
        for (int col = 0; col < cells.size(); ++col) dgIngredients->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
}

// m_ingredientPicked is left standing. That does no harm, as UpdateLine uses it only when its code
// equals the one in the code box.
void frmManufacture::clearIngredientEntry()
{
    for (QLineEdit* e : {txtIngredient, txtIngredientCode, txtIngredientPSize, txtQty, txtIngredientCost, txtLineCost}) e->clear();
}

// parseRecipeLine gives either a refusal or a finished line with its cost. On a refusal the fields
// and m_editRow stay as they are, so the corrected entry still goes to the row it was meant for.
ui::Leave frmManufacture::UpdateLine()
{
    const auto parsed =
        parseRecipeLine({txtIngredient->text(), txtIngredientCode->text(), txtIngredientPSize->text(), txtIngredientCost->text(), txtQty->text()});
    if (const auto* refusal = std::get_if<LineRefusal>(&parsed)) {
        msgBox(lineRefusalText(*refusal), kManufactureTitle, MsgIcon::Warning);
        return ui::Leave::Refused;
    }
    RecipeLine line = std::get<RecipeLine>(parsed);
    // The remembered record goes onto the line only if it belongs to the code now in the box;
    // otherwise the line would carry the record of another product.
    if (m_ingredientPicked.first == txtIngredientCode->text()) line.picked = m_ingredientPicked.second;
    txtLineCost->setText(lineCostText(line.lineCost));
    // With three lines, an m_editRow of 1 replaces the second, while -1 or an index past the end
    // adds a fourth.
    if (m_editRow < 0 || m_editRow >= m_lines.size()) {
        m_lines.append(line);
    } else {
        m_lines[m_editRow] = line;
    }
    // The edit ends with the line taken; left set, the next ingredient typed would overwrite the
    // same row.
    m_editRow = -1;
    showLines();
    clearIngredientEntry();
    return ui::Leave::Taken;
}

// The compound id is not touched: a pick made on an opened recipe changes its name, product and
// prices, and save still sends the id it was opened with. Without a pick everything tied to the
// former product is dropped together, so its pack size and prices cannot end up on the typed name.
void frmManufacture::takeCompoundPick(const std::optional<pos::DrugPick>& pick)
{
    if (pick) {
        txtProduct->setText(pick->productName);
        m_productCode = pick->productCode;
        m_picked = pickedProduct(pick->productCode);
        m_packSize = pick->packSize;
        m_cost = pick->costPrice;
        m_selling = pick->sellingPrice;
    } else {
        // The typed name stays: a save makes it a new product.
        m_productCode = 0;
        m_picked.reset();
        m_packSize = Quantity(1);
        m_cost.reset();
        m_selling.reset();
    }
    showHeader();
}

void frmManufacture::takeIngredientPick(const std::optional<pos::DrugPick>& pick)
{
    if (pick) {
        txtIngredient->setText(pick->productName);
        txtIngredientCode->setText(QString::number(pick->productCode));
        // The code is remembered as the box's own text, so that UpdateLine compares text with
        // text.
        m_ingredientPicked = {txtIngredientCode->text(), pickedProduct(pick->productCode)};
        txtIngredientPSize->setText(fmt::plain(pick->packSize));
        txtQty->setText(fmt::plain(pick->packSize));  // one whole pack by default
        // The proposed quantity is selected so that typing replaces it: a pack of 30 offers 30,
        // and typing 5 gives 5, not 305.
        txtQty->selectAll();
        txtIngredientCost->setText(fmt::plain(pick->costPrice));
    } else {
        txtIngredientCode->clear();
        txtIngredientPSize->clear();
        txtQty->clear();
    }
    // The line cost belonged to the former product and quantity; UpdateLine fills it again from
    // the parsed line.
    txtLineCost->clear();
}

// The line stays in m_lines while it is edited, and m_editRow marks the row UpdateLine will
// overwrite. Leaving the edit unfinished therefore loses nothing from the recipe.
void frmManufacture::editLine()
{
    const int row = dgIngredients->currentRow();
    if (row < 0 || row >= m_lines.size()) return;
    m_editRow = row;
    const RecipeLine& l = m_lines[row];
    txtIngredient->setText(l.ingredient);
    txtIngredientCode->setText(QString::number(l.productCode));
    // The record the line already carries is put back under its code, so an edit that changes only
    // the quantity keeps it and does not read the product afresh.
    m_ingredientPicked = {txtIngredientCode->text(), l.picked};
    txtIngredientPSize->setText(fmt::plain(l.packSize));
    txtQty->setText(fmt::plain(l.quantity));
    txtIngredientCost->setText(fmt::plain(l.cost));
    txtLineCost->setText(lineCostText(l.lineCost));
    txtIngredient->selectAll();
    txtIngredient->setFocus();
}

void frmManufacture::deleteLine()
{
    // A delete ends an edit: the line in the entry fields is no longer tied
    // to a row that may have moved.
    if (m_editRow >= 0) {
        m_editRow = -1;
        clearIngredientEntry();
    }
    // A single line is removed without asking which row is current, so Delete works on it even
    // when no row is. From two lines on, a valid current row is needed and nothing is removed
    // without one.
    if (m_lines.size() < 2) {
        m_lines.clear();
    } else {
        const int row = dgIngredients->currentRow();
        if (row < 0 || row >= m_lines.size()) return;
        m_lines.removeAt(row);
    }
    showLines();
}

// Reads the product's record at the moment of the pick. The result stays with the compound or the
// line and is handed on to saveRecipe and runProduction.
std::optional<QString> frmManufacture::pickedProduct(int code)
{
    return pickedRecord(db(), QStringLiteral("PRODUCTS"), QStringLiteral("PRODUCTCODE"), code);
}

// Gathers the members into one recipe, and saveRecipe does the writing. Both the Save command and
// run come through here, so what it leaves in the members is also what the run is built from.
void frmManufacture::save()
{
    Recipe r;
    r.compoundId = m_compoundId;
    r.name = txtProduct->text();
    r.productCode = m_productCode;
    r.packSize = m_packSize;
    r.cost = m_cost;
    r.selling = m_selling;
    r.lines = m_lines;
    r.picked = m_picked;
    const RecipeSaved saved = saveRecipe(db(), r, session().user.id, Clock::today());
    // After a refusal the ids and prices stay as they were; a new compound keeps id 0 and can be
    // saved again.
    if (saved.refused) return;
    // Taking the stored id back makes the next save send that compound's id and no longer 0.
    m_compoundId = saved.compoundId;
    m_productCode = saved.productCode;
    m_packSize = saved.packSize;
    if (saved.productCreated) {
        // The compound's run rows are priced from its new product.
        m_cost = saved.productCost;
        m_selling = saved.productSelling;
        m_picked = pickedProduct(m_productCode);
    }
    showHeader();
}

// Serves the Cancel command, the start of each takeInput and the end of a finished run. It leaves
// m_types and m_numbers alone, so numbers taken at load are still there for the first run after a
// cancel.
void frmManufacture::cancel()
{
    m_lines.clear();
    showLines();
    txtProduct->clear();
    m_compoundId = 0;
    m_productCode = 0;
    m_picked.reset();
    m_packSize = Quantity(1);
    m_cost.reset();
    m_selling.reset();
    showHeader();
    clearIngredientEntry();
    m_editRow = -1;
    txtProduct->setFocus();
}

QLineEdit* frmManufacture::unitsBox(RunKind kind) const { return kind == RunKind::Manufacture ? txtUnits : txtDeManUnits; }

bool frmManufacture::unitsHaveFocus() const
{
    const QWidget* f = QApplication::focusWidget();
    return picManufacture->isVisible() && (f == txtUnits || f == txtDeManUnits);
}

void frmManufacture::hidePanel()
{
    picManufacture->hide();
    fmeManufacture->hide();
}

// Goes through the name, the lines, the trading day and, for a kind that asks, the operator's
// consent, and shows the panel only when all of them pass. Nothing is posted here; that waits
// until the units box is left.
void frmManufacture::openPanel(RunKind kind)
{
    if (txtProduct->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Enter the Compound's Name"), kManufactureTitle, MsgIcon::Warning);
        txtProduct->clear();
        txtProduct->setFocus();
        return;
    }
    if (m_lines.isEmpty()) {
        msgBox(QStringLiteral("Enter the ingredients that make up this compound"), kManufactureTitle, MsgIcon::Warning);
        return;
    }
    const TradingDay day = IsTradingDayOpen();
    // Here the window stops without a message of its own, unlike for a closed day.
    if (day == TradingDay::Unread) return;
    if (day == TradingDay::Closed) {
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), kManufactureTitle, MsgIcon::Warning);
        return;
    }
    const RunKindText& k = runKindText(kind);
    if (k.asks && !askYesNo(QStringLiteral("Are you sure you to de-manufacture this compound"), QStringLiteral("De-Manufacturing"),
                            MsgIcon::None, true))
        return;
    lblReprint->setText(k.panelTitle);
    QLineEdit* box = unitsBox(kind);
    QLineEdit* other = unitsBox(kind == RunKind::Manufacture ? RunKind::DeManufacture : RunKind::Manufacture);
    // Both boxes share one panel, and run goes by the visibility of its own box. Hiding the other
    // one keeps the kind not chosen from being run.
    other->hide();
    other->setEnabled(false);
    box->show();
    box->setEnabled(true);
    picManufacture->show();
    fmeManufacture->show();
    picManufacture->raise();
    // The units are typed: no number is put in the box for an Enter to run.
    box->clear();
    ui::focusSelected(box);
}

// Tests come first, then the recipe is saved if the kind wants it, then the run is posted, and
// only a finished run clears the window. The answer returned tells the focus handling whether the
// box may be left.
ui::Leave frmManufacture::run(RunKind kind)
{
    QLineEdit* box = unitsBox(kind);
    // A box can lose the focus when the panel is already hidden or when the other kind is in use;
    // neither is a request to run.
    if (!picManufacture->isVisible() || !box->isVisible()) return ui::Leave::Taken;
    // The window's commands mean nothing in a units box: given there, they
    // stop with no run (Enter runs it).
    if (ui::leavingForCommand()) return ui::refusedMovingOn();

    const std::optional<Quantity> units = runUnitsOf(box->text());
    // Blank text, text that is no number, 0 and anything below 0 all end here, before the recipe
    // is saved.
    if (!units || *units <= Quantity()) return ui::Leave::Refused;
    const RunKindText& k = runKindText(kind);
    // A run that cannot be posted writes nothing, not even the recipe.
    if (!m_types) {
        msgBox(QStringLiteral("Transaction Type Not Found\nCall Helpdesk For Assistance "), kManufactureTitle, MsgIcon::Stop);
        return ui::refusedMovingOn();
    }
    // The recipe on screen is stored (a new compound gets its product)
    // before any stock moves; a failed save has told its error.
    if (k.savesRecipeFirst) ui::runGuarded([this] { save(); });
    // Filled only after the save, because the save may have given a new compound its product code,
    // pack size and prices. Built earlier, the run would carry product code 0.
    ProductionRun p;
    p.kind = kind;
    p.units = *units;
    p.compound = {txtProduct->text(), m_productCode, m_packSize, m_cost.value_or(Money()), m_selling.value_or(Money()), m_picked};
    p.lines = m_lines;
    p.types = *m_types;
    // These are the numbers from load until a run succeeds. A refused run returns before they are
    // reset, so the next try offers the same ones.
    p.numbers = m_numbers;
    p.branchNo = session().branch.branchNo;
    p.userId = session().user.id;
    // Date and time come from one reading of the clock, so a run at midnight cannot pair one day's
    // date with the next day's time.
    const QDateTime now = Clock::now();
    p.today = now.date();
    p.time = now.time();
    // The question is handed over as a function, so the day can be asked about again during the
    // run; openPanel asked before the units were typed.
    p.tradingDayOpen = [] { return IsTradingDayOpen(); };
    const RunResult done = runProduction(db(), p);
    // Each outcome but Done returns with the recipe, the units and the numbers still in place.
    // Shortages, a missing stock line, a limit and a moved record send the operator back to the
    // units box; trouble with the trading day does not, as other units would not cure it.
    switch (done.outcome) {
    case RunOutcome::Short:
        msgBox(shortageText(kind, done.shortNames), k.shortTitle, MsgIcon::Warning);
        return ui::refusedTo(box);
    case RunOutcome::NoStockLine:
        msgBox(QStringLiteral("%1 has no stock line in warehouse 1").arg(done.missingName), kManufactureTitle, MsgIcon::Warning);
        return ui::refusedTo(box);
    case RunOutcome::TradingDayClosed:
        msgBox(QStringLiteral("Invalid Transaction Date. Your Date is outside the trading day(s) range"), QStringLiteral("Sales Error"),
               MsgIcon::Warning);
        return ui::refusedMovingOn();
    case RunOutcome::TradingDayUnread:
        return ui::refusedMovingOn();
    case RunOutcome::BeyondLimit:
        msgBox(done.beyond, kManufactureTitle, MsgIcon::Warning);
        return ui::refusedTo(box);
    case RunOutcome::Moved:
        msgBox(done.moved, kManufactureTitle, MsgIcon::Warning);
        return ui::refusedTo(box);
    case RunOutcome::Done:
        break;
    }
    // The numbers taken at load served this run; the next takes its own.
    m_numbers.reset();
    hidePanel();
    box->clear();
    // The next run is for a compound chosen again: the one just run is not
    // left with the keys in its name, where codes typed at once would
    // rename it and a save and a run make a product of them.
    cancel();
    ui::nextDocument(txtProduct);
    // By the time this message opens the panel is hidden and the recipe cleared, so what stands
    // behind it is an empty editor and not the run just posted.
    msgBox(k.doneText, k.doneTitle, MsgIcon::Information);
    return ui::Leave::Taken;
}

}  // namespace qm::stock
