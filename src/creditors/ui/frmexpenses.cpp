/*
 * Captures operational expenses line by line on one page and lists the saved ones on the other.
 * Leaving the amount box parses the entry row, adds the line to the capture and redraws the grid
 * from it; Save then writes the captured lines together. Hidden boxes carry the supplier code and
 * type id that go with the names the operator sees. The view page reads its whole range at once,
 * and its table model fetches rows from that listing in pages. Closing passes through one
 * question, whose default answer depends on the button used.
 */
#include "creditors/ui/frmexpenses.h"

#include "catalogue/chosensupplier.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/pagedtablemodel.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <array>

namespace qm::creditors {

namespace {

// Column widths of the designs, in points (1/72 inch); a twip is 1/20 point.
constexpr std::array<int, 7> kCapturePoints{72, 126, 0, 132, 0, 228, 120};
// In the order of the view's headings below, one width for each of the nine columns.
constexpr std::array<int, 9> kViewPoints{50, 50, 25, 90, 75, 125, 75, 75, 90};

// Keeps the number of columns in the type, so a table of widths cannot lose an entry on the way.
// The 72 points of the first capture column become 1440 twips.
template <std::size_t N>
std::array<int, N> expenseTwips(const std::array<int, N>& points)
{
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = points[i] * 20;
    return out;
}

QString expenseDay(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

frmExpenses::frmExpenses(QWidget* parent)
    : FormWindow(QStringLiteral("frmExpenses"), QStringLiteral("Operational Expenses"), parent)
{
    setMaximisable(false);
    setFixedSize(960, 520);
    tabExpenses = new QTabWidget(this);
    tabExpenses->setObjectName(QStringLiteral("tabExpenses"));
    tabExpenses->setGeometry(6, 6, 948, 508);
    auto* capturePage = new QWidget;
    auto* viewPage = new QWidget;
    tabExpenses->addTab(capturePage, QStringLiteral("Expenses"));
    tabExpenses->addTab(viewPage, QStringLiteral("Expense View"));

    // ---- "Expenses": the entry row, the grid and the total.
    const int top = 12, boxTop = 32;
    ui::namedLabel(capturePage, QStringLiteral("Date"), QStringLiteral("lblDate"), false)->setGeometry(8, top, 96, 18);
    dtpDate = ui::namedDateEdit(capturePage, QStringLiteral("dtpDate"));
    dtpDate->setGeometry(8, boxTop, 96, 22);
    ui::namedLabel(capturePage, QStringLiteral("Supplier"), QStringLiteral("lblSupplier"), false)->setGeometry(108, top, 168, 18);
    TxtSupName = ui::namedEdit(capturePage, QStringLiteral("TxtSupName"), 30);
    TxtSupName->setGeometry(108, boxTop, 168, 22);
    // Holds the code of the supplier found for the entry row. Empty means none yet, which is what
    // lets ChooseSupplier open the pick list.
    TxtSupCode = ui::hiddenEdit(capturePage, QStringLiteral("TxtSupCode"));
    TxtSupCode->setMaxLength(6);
    ui::namedLabel(capturePage, QStringLiteral("Expense Type"), QStringLiteral("lblExpenseType"), false)->setGeometry(280, top, 176, 18);
    cboExpense = new QComboBox(capturePage);
    cboExpense->setObjectName(QStringLiteral("cboExpense"));
    // A type may be typed as well as picked; with no insertion, typed text does not join the list.
    cboExpense->setEditable(true);
    cboExpense->setInsertPolicy(QComboBox::NoInsert);
    cboExpense->setGeometry(280, boxTop, 176, 22);
    // Set from the type's text as the type box is left, and read when the line is accepted.
    txtExpenseId = ui::hiddenEdit(capturePage, QStringLiteral("txtExpenseId"));
    ui::namedLabel(capturePage, QStringLiteral("Description"), QStringLiteral("lblDescription"), false)->setGeometry(460, top, 304, 18);
    txtDescription = ui::namedEdit(capturePage, QStringLiteral("txtDescription"), 60);
    txtDescription->setGeometry(460, boxTop, 304, 22);
    ui::namedLabel(capturePage, QStringLiteral("Amount"), QStringLiteral("lblAmount"), false)->setGeometry(768, top, 160, 18);
    txtAmountPaid = ui::namedEdit(capturePage, QStringLiteral("txtAmountPaid"), 22);
    txtAmountPaid->setAlignment(Qt::AlignRight);
    txtAmountPaid->setGeometry(768, boxTop, 160, 22);

    dgExpense = new QTableWidget(0, int(kCapturePoints.size()), capturePage);
    dgExpense->setObjectName(QStringLiteral("dgExpense"));
    dgExpense->horizontalHeader()->hide();
    dgExpense->verticalHeader()->hide();
    dgExpense->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgExpense->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgExpense->setSelectionMode(QAbstractItemView::SingleSelection);
    dgExpense->setGeometry(8, 64, 920, 340);
    const auto captureTwips = expenseTwips(kCapturePoints);
    // The two zero widths, columns 2 and 4, hide the supplier code and the type id. They stay in
    // the grid, so the cell order in showCapture must keep to these widths.
    ui::setColumnTwips(dgExpense, captureTwips, ui::ZeroWidth::Hides);
    // Dates and amounts whole in both lists, the names at their widths, the
    // description taking what is left.
    ui::keepColumnsWhole(dgExpense, 5, ui::Whole::Values);

    ui::namedLabel(capturePage, QStringLiteral("Total"), QStringLiteral("lblTotal"))->setGeometry(640, 412, 120, 22);
    txtTotalPaid = ui::namedEdit(capturePage, QStringLiteral("txtTotalPaid"));
    txtTotalPaid->setAlignment(Qt::AlignRight);
    ui::lockBox(txtTotalPaid);
    txtTotalPaid->setGeometry(768, 412, 160, 22);

    m_captureCommands = std::make_unique<ui::CommandRow>(this, capturePage, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { SaveExpenses(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { CancelExpenses(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] {
             // The two Close buttons differ in the answer offered: this one sets No as the
             // default, the one on the view page Yes. The flag must be set before close(), which
             // runs closeEvent.
             m_closeDefaultYes = false;
             close();
         }}),
    });
    m_captureCommands->place(8, 444, 120, 30, 8);

    // ---- "Expense View": the range, the kind of date, the listing, its total.
    ui::labelled(viewPage, QStringLiteral("From "), QStringLiteral("lblFrom"), dtpSDate = ui::namedDateEdit(viewPage, QStringLiteral("dtpSDate")),
                 8, 12, 40, 100, 22);
    ui::labelled(viewPage, QStringLiteral("TO "), QStringLiteral("lblTo"), dtpEDate = ui::namedDateEdit(viewPage, QStringLiteral("dtpEDate")),
                 160, 12, 30, 100, 22);
    optByDateCaptured = new QRadioButton(QStringLiteral("By Capturing Date"), viewPage);
    optByDateCaptured->setObjectName(QStringLiteral("optByDateCaptured"));
    optByDateCaptured->setGeometry(320, 12, 150, 22);
    optByEffectDate = new QRadioButton(QStringLiteral("By Effective Date"), viewPage);
    optByEffectDate->setObjectName(QStringLiteral("optByEffectDate"));
    optByEffectDate->setGeometry(480, 12, 150, 22);
    // The two buttons share a parent, so Qt lets one of them be on at a time; range() therefore
    // reads just the other one.
    optByEffectDate->setChecked(true);

    // The row cells built in LoadExpenses follow this order, and column 8, set to the right below,
    // is the amount.
    m_viewModel = new PagedTableModel({QStringLiteral("Effective"), QStringLiteral("JNL ID"), QStringLiteral("Line"), QStringLiteral("Supplier"),
                                       QStringLiteral("Ref"), QStringLiteral("Description"), QStringLiteral("Operator"),
                                       QStringLiteral("Date Done"), QStringLiteral("Amount")},
                                      this);
    m_viewModel->setRightAligned({8});
    dgExpenseView = new QTableView(viewPage);
    dgExpenseView->setObjectName(QStringLiteral("dgExpenseView"));
    dgExpenseView->setModel(m_viewModel);
    dgExpenseView->verticalHeader()->hide();
    dgExpenseView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgExpenseView->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgExpenseView->setSelectionMode(QAbstractItemView::SingleSelection);
    dgExpenseView->setGeometry(8, 44, 920, 360);
    ui::setColumnTwips(dgExpenseView, expenseTwips(kViewPoints));
    ui::keepColumnsWhole(dgExpenseView, 5, ui::Whole::Values);

    ui::namedLabel(viewPage, QStringLiteral("Total"), QStringLiteral("lblTotalExpense"))->setGeometry(640, 412, 120, 22);
    txtToatalExpense = ui::namedEdit(viewPage, QStringLiteral("txtToatalExpense"));
    txtToatalExpense->setAlignment(Qt::AlignRight);
    ui::lockBox(txtToatalExpense);
    txtToatalExpense->setGeometry(768, 412, 160, 22);

    // Refresh and Preview also answer F8 and F4 while the capture tab shows.
    m_viewCommands = std::make_unique<ui::CommandRow>(this, viewPage, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh (F8)"), QStringLiteral("cmdLoad"), [this] { LoadExpenses(); }, Qt::Key_F8, true},
        {QStringLiteral("Preview (F4)"), QStringLiteral("cmdPreview"), [this] { PreviewExpenses(); }, Qt::Key_F4, true},
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdExit"), [this] {
             m_closeDefaultYes = true;
             close();
         }}),
    });
    m_viewCommands->place(8, 444, 120, 30, 8);

    // ---- Events.
    ui::onFocusOut(TxtSupName, [this] { ChooseSupplier(); });
    ui::onFocusOut(cboExpense, [this] { ResolveExpenseType(); });
    // The line is taken as the amount is left; a refusal stops any command.
    ui::onLeaving(txtAmountPaid, [this] { return AcceptExpenseLine(); });
    ui::limitFigure(txtAmountPaid, Figure::Amount, QStringLiteral("Expense Error"), QStringLiteral("Amount"));
    on(dgExpense, &QTableWidget::cellDoubleClicked, [this] {
        // The current row is -1 when no cell is current, and there is then nothing to edit.
        const int row = dgExpense->currentRow();
        if (row >= 0) EditExpenseLine(row);
    });
    // A click on either tab heading: both dates back to today and the
    // listing read again.
    on(tabExpenses->tabBar(), &QTabBar::tabBarClicked, [this] {
        // Qt also sends this signal for a click on the tab already shown, but not for a change
        // made with the keyboard.
        dtpSDate->setDate(Clock::today());
        dtpEDate->setDate(Clock::today());
        LoadExpenses();
    });
    ui::tabOrder({dtpDate, TxtSupName, cboExpense, txtDescription, txtAmountPaid, dgExpense});

    // ---- Opening.
    dtpDate->setDate(Clock::today());
    dtpSDate->setDate(Clock::today());
    dtpEDate->setDate(Clock::today());
    // The list must be filled before its first entry can be chosen. The type id is not resolved
    // here but as the type box is left.
    cboExpense->addItems(ExpenseJournal::LoadExpenseTypes(db()));
    if (cboExpense->count() > 0) cboExpense->setCurrentIndex(0);
    txtTotalPaid->setText(QStringLiteral("0.00"));
    ResetExpenseView();
    dtpDate->setFocus();
}

frmExpenses::~frmExpenses() = default;

// Opens the pick list for a name that has no code yet. Once a code is there, passing through the
// box does nothing; ClearExpenseEntry empties both for the next line.
void frmExpenses::ChooseSupplier()
{
    if (TxtSupName->text().isEmpty() || !TxtSupCode->text().isEmpty()) return;
    TxtSupCode->clear();
    const std::optional<catalogue::ChosenSupplier> chosen =
        WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{TxtSupName->text()});
    if (!chosen) return;
    TxtSupCode->setText(QString::number(chosen->code));
    // Reads the code just written and replaces the typed part of a name with the supplier's stored
    // name.
    LookUpSupplier();
}

void frmExpenses::LookUpSupplier()
{
    if (TxtSupCode->text().isEmpty()) return;
    const std::optional<SupplierShown> s = findSupplier(db(), TxtSupCode->text());
    // An unknown code leaves both boxes as they are and shows no message.
    if (!s) return;
    TxtSupCode->setText(QString::number(s->code));
    TxtSupName->setText(s->name);
}

void frmExpenses::ResolveExpenseType()
{
    txtExpenseId->setText(QString::number(ExpenseJournal::ResolveExpenseType(db(), cboExpense->currentText())));
}

// Turns the field a refusal names into what happens to the focus, for AcceptExpenseLine to return
// to the amount box being left.
ui::Leave frmExpenses::refusal(FormField field)
{
    // The description refused sends the focus there; the amount keeps it;
    // a supplier or a type missing stops the line where the focus went.
    switch (field) {
    case FormField::Description: return ui::refusedTo(txtDescription);
    case FormField::Amount: return ui::Leave::Refused;
    // These cases are named in place of a default, so a compiler can warn when a new field is not
    // handled here.
    case FormField::Supplier:
    case FormField::TransType:
    case FormField::None: break;
    }
    return ui::refusedMovingOn();
}

// Runs as the amount box is left. The whole entry row is gathered as text and parsed together, so
// a mistake in an earlier box comes to light here and not when that box was left.
ui::Leave frmExpenses::AcceptExpenseLine()
{
    ExpenseEntry entry;
    entry.date = dtpDate->date();
    entry.supplierName = TxtSupName->text();
    entry.supplierCode = TxtSupCode->text();
    entry.typeName = cboExpense->currentText();
    entry.typeId = txtExpenseId->text();
    entry.description = txtDescription->text();
    entry.amount = txtAmountPaid->text();
    // The result holds either a refusal or a finished line. On a refusal the capture and the boxes
    // stay as they are for the operator to correct.
    auto parsed = ExpenseJournal::parseLine(entry);
    if (const auto* r = std::get_if<Refusal>(&parsed)) {
        r->show();
        return refusal(r->field);
    }
    m_capture.accept(std::get<ExpenseLine>(parsed));
    showCapture();
    // Must come after the line is in the capture, as it empties the boxes and puts the focus back
    // on the date for the next line.
    ClearExpenseEntry();
    return ui::Leave::Taken;
}

// Puts a captured line back into the entry row, where leaving the amount accepts it again.
void frmExpenses::EditExpenseLine(int row)
{
    const ExpenseLine line = m_capture.edit(row);
    dtpDate->setDate(line.effectiveDate);
    TxtSupName->setText(line.supplierName);
    TxtSupName->selectAll();
    TxtSupCode->setText(QString::number(line.supplierCode));
    // The box is editable, so the name is shown even if it is not among the listed types.
    cboExpense->setCurrentText(line.typeName);
    // Set directly, so the id belongs to the line even if the operator does not pass through the
    // type box again.
    txtExpenseId->setText(QString::number(line.typeId));
    txtDescription->setText(line.description);
    txtDescription->selectAll();
    txtAmountPaid->setText(fmt::money(line.amount));
    txtAmountPaid->selectAll();
    // Read after edit(), since the row under edit no longer counts. With lines of 100.00 and
    // 50.00, a double click on the second shows 100.00, while the grid still lists both.
    txtTotalPaid->setText(fmt::money(m_capture.total()));
    dtpDate->setFocus();
}

// The date and the type's text stay for the next line, which often shares them. The type id goes
// back to 0 and is looked up again as the type box is left.
void frmExpenses::ClearExpenseEntry()
{
    TxtSupName->clear();
    TxtSupCode->clear();
    txtExpenseId->setText(QStringLiteral("0"));
    txtDescription->clear();
    txtAmountPaid->clear();
    dtpDate->setFocus();
}

// Also the last step of a successful save, which leaves the window as empty as a cancelled
// capture.
void frmExpenses::CancelExpenses()
{
    ClearExpenseEntry();
    m_capture.clear();
    showCapture();
    txtTotalPaid->setText(QStringLiteral("0.00"));
}

void frmExpenses::SaveExpenses()
{
    // The capture is emptied only when the save reports success, so after a failure the lines are
    // still there to save again. Text in the entry row that has not been accepted is not part of
    // them.
    if (ExpenseJournal::SaveExpenses(db(), m_capture.lines(), sessionOrNobody().user.id)) CancelExpenses();
}

// The grid shows the typed rows; the total the rows not under edit.
void frmExpenses::showCapture()
{
    const QList<ExpenseLine>& lines = m_capture.lines();
    // Rebuilt from the capture on every change, so the row numbers of the grid and of the capture
    // agree; EditExpenseLine relies on that.
    dgExpense->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const ExpenseLine& l = lines.at(r);
        const QStringList cells{expenseDay(l.effectiveDate), l.supplierName, QString::number(l.supplierCode), l.typeName,
                                QString::number(l.typeId), l.description, fmt::money(l.amount)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces, so nothing is
            // freed here.
            dgExpense->setItem(r, c, item);
        }
    }
    txtTotalPaid->setText(fmt::money(m_capture.total()));
}

// Read from the boxes at each call, so listing and preview both use the dates showing at that
// moment. The last value is true for the date of capture, false for the effective date.
ExpenseRange frmExpenses::range() const
{
    return ExpenseRange{dtpSDate->date(), dtpEDate->date(), optByDateCaptured->isChecked()};
}

// Leaves the view empty with a total of 0 and its widths set again. LoadExpenses starts from this,
// so rows of a former range do not stay beside a new total.
void frmExpenses::ResetExpenseView()
{
    txtToatalExpense->setText(QStringLiteral("0"));
    m_viewModel->clear();
    const auto viewTwips = expenseTwips(kViewPoints);
    ui::setColumnTwips(dgExpenseView, viewTwips);
}

void frmExpenses::LoadExpenses()
{
    ResetExpenseView();
    // Shared with the function given to the model, which is kept for later pages and outlives this
    // call.
    auto listing = std::make_shared<ExpenseListing>(ExpenseJournal::LoadExpenses(db(), range()));
    // The lines are read at once; the grid takes them a page at a time.
    m_viewModel->reset([listing](const PagedTableModel::Row* after, int rows) {
        QList<PagedTableModel::Row> out;
        // The key is the line's place in the listing. Asked for 50 rows with none before, it gives
        // places 0 to 49; asked again after key 49, it starts at 50. Past the end it returns an
        // empty page.
        const qsizetype start = after ? after->key.toLongLong() + 1 : 0;
        for (qsizetype i = start; i < listing->lines.size() && out.size() < rows; ++i) {
            const ExpenseListed& l = listing->lines.at(i);
            PagedTableModel::Row row;
            // A line without a valid day of capture gets an empty cell in place of a date and
            // time.
            row.cells = QStringList{expenseDay(l.effectiveDate), QString::number(l.journalId), QString::number(l.lineNo), l.supplierName,
                                    l.typeName, l.description, l.operatorName,
                                    l.capturedDay.isValid() ? expenseDay(l.capturedDay) + l.capturedTime.toString(QStringLiteral(" HH:mm")) : QString(),
                                    fmt::money(l.amount)};
            row.key = qlonglong(i);
            out.append(std::move(row));
        }
        return out;
    });
    // For an empty range the 0 set by ResetExpenseView stays.
    if (!listing->lines.isEmpty()) txtToatalExpense->setText(fmt::money(listing->total));
    dgExpenseView->setFocus();
    if (m_viewModel->rowCount() > 0) dgExpenseView->selectRow(0);
}

// Works from the range and the database, not from the rows shown, so the dates in the boxes count
// even if the list has not been refreshed.
void frmExpenses::PreviewExpenses()
{
    ui::runGuarded([this] { ExpenseJournal::PreviewExpenses(db(), range(), sessionOrNobody().branch.name); },
                   ui::ErrorBox::TwoBlanks);
}

void frmExpenses::closeEvent(QCloseEvent* e)
{
    const bool yesByDefault = m_closeDefaultYes;
    // Taken and cleared before the question, so a close that is declined does not leave its
    // default behind for the next one.
    m_closeDefaultYes = false;
    if (!ExpenseJournal::ConfirmClose(m_capture, yesByDefault)) {
        // Ignoring the event keeps the window open with its captured lines.
        e->ignore();
        return;
    }
    FormWindow::closeEvent(e);
}

}  // namespace qm::creditors
