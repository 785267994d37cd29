/*
 * Lists the active compounds and lets the operator open one, start a new one or discontinue one.
 * m_rows holds the compounds as last read and grid row n shows m_rows[n], which is how current
 * turns the selected row into a compound. After the recipe window returns, and after a successful
 * discontinuing, RefreshCompoundList reads everything again and goes to the first row. The jump by
 * first character relies on the rows being in name order.
 */
#include "stock/ui/frmmanufacturemain.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/messages.h"
#include "core/branchsettings.h"
#include "core/ui/windowregistry.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace qm::stock {

frmManufactureMain::frmManufactureMain(QWidget* parent)
    : FormWindow(QStringLiteral("frmManufactureMain"), QStringLiteral("Manufacture - Main"), parent)
{
    setMaximisable(false);
    setFixedSize(ui::fromTwips(14400), ui::fromTwips(6600));
    dgCompounds = new QTableWidget(1, 9, this);
    dgCompounds->setObjectName(QStringLiteral("dgCompounds"));
    dgCompounds->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("ID"), QStringLiteral("Compound Name"), QStringLiteral("Form"), QStringLiteral("Strength"),
         QStringLiteral("Packsize"), QString(), QString(), QString()});
    for (int col : {1, 5}) dgCompounds->horizontalHeaderItem(col)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    dgCompounds->verticalHeader()->hide();
    dgCompounds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCompounds->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCompounds->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid keeps the same margin on both sides: 14400 less 60 less 14280 leaves 60 twips on
    // the right.
    ui::placeInTwips(dgCompounds, 60, 60, 14280, 5300);
    // SetupCompoundGrid: the narrow column, five shown, three unseen.
    const int widths[] = {200, 1500, 4500, 1500, 2000, 2000, 0, 0, 0};
    // The three hidden columns hold the product code of line one, the selling price and the cost.
    ui::setColumnTwips(dgCompounds, widths, ui::ZeroWidth::Hides);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&New (F4)"), QStringLiteral("cmdNew"), [this] { newCompound(); }, Qt::Key_F4},
                  {QStringLiteral("&Discontinue (F8)"), QStringLiteral("cmdDelete"), [this] { discontinue(); }, Qt::Key_F8},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(ui::fromTwips(3600), ui::fromTwips(5520), ui::fromTwips(2100), ui::fromTwips(600), ui::fromTwips(240));

    on(dgCompounds, &QTableWidget::cellDoubleClicked, [this] { openCompound(); });
    ui::onKey(dgCompounds, Qt::Key_Return, [this] { openCompound(); });
    ui::onKey(dgCompounds, Qt::Key_Delete, [this] {
        // The Delete key does not go through the button, so the button's state is asked for here;
        // otherwise the key would still discontinue for a user whose button is disabled.
        if (m_commands->button(QStringLiteral("cmdDelete"))->isEnabled()) discontinue();
    });
    // Letters and digits jump, with or without Shift.
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k) ui::onKeyShiftedOrNot(dgCompounds, k, [this, k] { JumpToCompound(QChar(k)); });
    // Qt's key codes for digits and letters equal the characters' own codes, Key_C being 67 like
    // the letter C, so QChar(k) gives the character to look for.
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k) ui::onKeyShiftedOrNot(dgCompounds, k, [this, k] { JumpToCompound(QChar(k)); });
}

void frmManufactureMain::opened()
{
    RefreshCompoundList();
    // The pricing switches are read again as the list opens.
    refreshBranchSettings(db());
    // Discontinuing is for the users who may maintain products.
    const MainWindowControls* w = mainWindow(false);
    // Without a main window the pointer is null and the button is disabled, not left as it was.
    m_commands->button(QStringLiteral("cmdDelete"))->setEnabled(w && w->isControlEnabled(QStringLiteral("menuProducts")));
}

// Replaces m_rows, so a pointer got from current before this call must not be used after it.
void frmManufactureMain::RefreshCompoundList()
{
    ui::BusyPointer busy;
    m_rows = activeCompounds(db());
    dgCompounds->clearContents();
    // An empty list still gets one blank row. showCurrentRow needs it, as its clamp would
    // otherwise have an upper bound of -1 below its lower bound of 0. current gives null for that
    // row because m_rows is empty.
    dgCompounds->setRowCount(std::max<int>(1, int(m_rows.size())));
    for (int row = 0; row < m_rows.size(); ++row) {
        const CompoundRow& c = m_rows[row];
        const QStringList cells{QString(), QString::number(c.compoundId), c.name, c.formCode, c.strength, fmt::plain(c.packSize),
                                QString::number(c.lineOneProductCode), fmt::plain(c.selling), fmt::plain(c.cost)};
        for (int col = 0; col < cells.size(); ++col) dgCompounds->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
    showCurrentRow(0, 0);
}

// Row -1, meaning no current row, becomes row 0, and a row past the end becomes the last. The
// column only places the current cell; the selection covers the whole row.
void frmManufactureMain::showCurrentRow(int row, int column)
{
    row = std::clamp(row, 0, dgCompounds->rowCount() - 1);
    dgCompounds->setCurrentCell(row, column);
    dgCompounds->selectionModel()->select(dgCompounds->model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dgCompounds->setFocus();
}

// Null means no current row or the blank row of an empty list, so callers must test for it. The
// pointer reaches into m_rows and holds only until the next refresh.
const CompoundRow* frmManufactureMain::current() const
{
    const int row = dgCompounds->currentRow();
    if (row < 0 || row >= m_rows.size()) return nullptr;
    return &m_rows[row];
}

void frmManufactureMain::newCompound()
{
    WindowRegistry::instance().openModal(kManufacture, RecipeOpening{});
    dgCompounds->setFocus();
    // What the window did is not looked at, so the list is read again whether or not a compound
    // was saved.
    RefreshCompoundList();
}

void frmManufactureMain::openCompound()
{
    // With compounds listed but no current row, the first one is opened instead of showing the
    // message.
    if (dgCompounds->currentRow() < 0 && !m_rows.isEmpty()) dgCompounds->setCurrentCell(0, 1);
    const CompoundRow* c = current();
    if (!c) {
        msgBox(QStringLiteral("Current row has no compound"), QStringLiteral("Compounds Error"), MsgIcon::Warning);
        showCurrentRow(dgCompounds->currentRow(), 0);
        return;
    }
    const Recipe recipe = openRecipe(db(), *c);
    WindowRegistry::instance().openModal(kManufacture, RecipeOpening{recipe});
    dgCompounds->setFocus();
    RefreshCompoundList();
}

// The compound is looked up, confirmed by the operator and then discontinued by its id. Declining
// keeps the same row selected, and only success reads the list again.
void frmManufactureMain::discontinue()
{
    const CompoundRow* c = current();
    if (!c) {
        msgBox(QStringLiteral("Current row has no label"), QStringLiteral("Free-Form Label Error"), MsgIcon::Warning);
        showCurrentRow(dgCompounds->currentRow(), 0);
        return;
    }
    // A copy, because the pointer reaches into m_rows: the question and the update then speak of
    // the same compound even if the list is read again in between.
    const CompoundRow chosen = *c;
    if (!askYesNo(QStringLiteral("Are you sure you want to discontinue this Compound :\r%1 Prepack Size :%2")
                      .arg(chosen.name, fmt::plain(chosen.packSize)),
                  QStringLiteral("Labels"), MsgIcon::None, true)) {
        showCurrentRow(dgCompounds->currentRow(), 0);
        return;
    }
    if (!discontinueCompound(db(), chosen.compoundId)) {
        msgBox(QStringLiteral("System failed to find the compound"), QStringLiteral("Compound Discontinue Error"), MsgIcon::Warning);
        return;
    }
    msgBox(QStringLiteral("Compound discontinued"), QStringLiteral("Discontinue Compound"), MsgIcon::Information);
    RefreshCompoundList();
}

// Goes to the first row whose name begins with the character, ignoring case. With Aqueous,
// Calamine and Zinc listed, C goes to row 1, while B stops at Calamine, since B comes before C,
// and the selection stays on its row. An empty name counts as the null character, which comes
// before each letter and digit, so the search passes over it.
void frmManufactureMain::JumpToCompound(QChar key)
{
    const QChar wanted = key.toUpper();
    const int remembered = std::max(0, dgCompounds->currentRow());
    for (int row = 0; row < m_rows.size(); ++row) {
        const QString name = m_rows[row].name;
        const QChar first = name.isEmpty() ? QChar() : name.at(0).toUpper();
        if (first == wanted) {
            showCurrentRow(row, 1);
            dgCompounds->scrollToItem(dgCompounds->item(row, 1), QAbstractItemView::PositionAtTop);
            return;
        }
        // The list runs by name: a character before this name is not further on.
        if (wanted < first) break;
    }
    // Reached when nothing matched: the former row is selected again, or row 0 if there was none.
    showCurrentRow(remembered, 1);
}

}  // namespace qm::stock
