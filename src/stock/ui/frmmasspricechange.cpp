/*
 * Puts a choice of department, supplier and percentage on screen and hands it to a mass price run
 * or a promotion run. As the boxes are left, the base window turns the department's name into the
 * id in the hidden txtDeptId, and looks up the supplier's name or code from the other. The derived
 * windows judge the percentage and supply process(), which copies the boxes into a form, runs it
 * under a busy pointer with a progress window, and clears the choice when the run reports Done.
 * opened() has to come before a run, because it loads the m_setup that both kinds of run draw on.
 */
#include "stock/ui/frmmasspricechange.h"

#include "catalogue/chosensupplier.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/figurebox.h"
#include "core/ui/frmprogress.h"
#include "core/ui/nextdocument.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "stock/promotions.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

namespace {

int operatorId() { return sessionOrNobody().user.id; }

}  // namespace

PricingChoiceWindow::PricingChoiceWindow(const QString& name, const QString& caption, const QString& percentCaption, int extraHeight,
                                         QWidget* parent)
    : FormWindow(name, caption, parent)
{
    setMaximisable(false);
    // The same extraHeight makes the window taller and pushes the buttons down, which leaves a gap
    // for a derived window's own controls.
    setFixedSize(420, 190 + extraHeight);
    cboDeptName = new ui::PopupComboBox(this);
    cboDeptName->setObjectName(QStringLiteral("cboDeptName"));
    cboDeptName->setEditable(true);
    // Typed text serves for lookup. Without NoInsert, Qt would add an unknown name to the list
    // when Enter is pressed.
    cboDeptName->setInsertPolicy(QComboBox::NoInsert);
    txtDeptId = ui::hiddenEdit(this, QStringLiteral("txtDeptId"));
    txtSupplier = ui::namedEdit(this, QStringLiteral("txtSupplier"));
    txtSuppCode = ui::namedEdit(this, QStringLiteral("txtSuppCode"));
    txtMarkUp = ui::namedEdit(this, QStringLiteral("txtMarkUp"));
    int y = 14;
    // Captures y by reference, so each call moves the next row down by 30. Four rows from 14 end
    // at 134, which m_rowsBottom keeps for derived windows. The buttons then stand at 144 with no
    // extra height and at 204 with 60.
    const auto row = [&](const QString& label, const QString& labelName, QWidget* w, int width) {
        ui::labelled(this, label, labelName, w, 8, y, 120, width);
        y += 30;
    };
    row(QStringLiteral("Department "), QStringLiteral("lblDepartment"), cboDeptName, 250);
    row(QStringLiteral("Supplier "), QStringLiteral("lblSupplier"), txtSupplier, 250);
    row(QStringLiteral("Supplier Code "), QStringLiteral("lblSuppCode"), txtSuppCode, 100);
    row(percentCaption, QStringLiteral("lblMarkUp"), txtMarkUp, 100);
    txtMarkUp->setAlignment(Qt::AlignRight);
    m_rowsBottom = y;
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
                                                            {QStringLiteral("&Process"), QStringLiteral("cmdProcess"), [this] { process(); }},
                                                            ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
                                                        });
    m_commands->place(110, y + 10 + extraHeight, 100, 27, 10);

    ui::onLeaving(cboDeptName, [this] { return departmentChoice(); });
    ui::onFocusOut(txtSuppCode, [this] { supplierByCode(); });
    // The name on entry is kept so that supplierByName() can tell a changed name from one merely
    // passed through.
    ui::onFocusIn(txtSupplier, [this] { m_supplierOnEntry = txtSupplier->text(); });
    ui::onFocusOut(txtSupplier, [this] { supplierByName(); });
    // A percentage refused keeps the operator in its box, and Process waits.
    ui::onLeaving(txtMarkUp, [this] { return percentCheck() ? ui::Leave::Taken : ui::Leave::Refused; });

}

void PricingChoiceWindow::opened()
{
    m_setup = loadPricingWindow(db());
    cboDeptName->setItems(m_setup.departments);
    cboDeptName->setCurrentIndex(0);
    // The id 0 stands for every department. Setting the list's index does not run
    // departmentChoice(), so the id is set by hand alongside it.
    txtDeptId->setText(QStringLiteral("0"));
    resetEntries();
    QApplication::restoreOverrideCursor();
}

void PricingChoiceWindow::resetEntries()
{
    txtSuppCode->setText(QStringLiteral("ALL"));
    txtSupplier->setText(QStringLiteral("ALL"));
    txtSupplier->selectAll();
    txtMarkUp->setText(QStringLiteral("10"));
    txtMarkUp->selectAll();
}

void PricingChoiceWindow::readyForNextRun()
{
    // The next run's supplier and percentage are chosen and typed again:
    // the last run's are not put back for an Enter to run over the shop
    // once more. The department goes back to "All", as the window opened.
    if (cboDeptName->count() > 0) cboDeptName->setCurrentIndex(0);
    txtDeptId->setText(QStringLiteral("0"));
    // The remembered name has to agree with the supplier box, which is emptied next.
    m_supplierOnEntry.clear();
    ui::nextDocument(cboDeptName, {txtSupplier, txtSuppCode, txtMarkUp});
}

int PricingChoiceWindow::departmentId() const { return txtDeptId->text().toInt(); }

// Settles the id in three steps: a department found by name gives its own id, the list's first
// entry gives 0, and any other text is refused or put back. The id is already 0 when the refusal
// comes, so returning Refused is what keeps Process from running over the whole shop.
ui::Leave PricingChoiceWindow::departmentChoice()
{
    const QString text = cboDeptName->currentText();
    if (text.isEmpty()) return ui::Leave::Taken;
    if (const auto id = departmentIdByName(db(), text)) {
        txtDeptId->setText(QString::number(*id));
        return ui::Leave::Taken;
    }
    // The list's first entry is every department.
    txtDeptId->setText(QStringLiteral("0"));
    // Compared without regard to case, so "all" typed by hand is accepted for the entry "All".
    if (cboDeptName->count() > 0 && text.compare(cboDeptName->itemText(0), Qt::CaseInsensitive) == 0) return ui::Leave::Taken;
    // No such department: the list goes back to its first entry as the
    // operator moves on; a command given from the box stops on it, as
    // typed, rather than run over every department.
    if (ui::putBack(cboDeptName, cboDeptName->itemText(0), [this] { msgBox(QStringLiteral("Department not found"), errorTitle(), MsgIcon::Warning); })
        == ui::Leave::Refused)
        return ui::Leave::Refused;
    // The index is set as well as the text, so that the list's own selection agrees with the 0 in
    // txtDeptId.
    cboDeptName->setCurrentIndex(0);
    return ui::Leave::Taken;
}

// Runs when the code box is left, and again from supplierByName() after a pick, so the name shown
// is the one held under the code. It never calls supplierByName() back, so the two cannot loop.
void PricingChoiceWindow::supplierByCode()
{
    if (isAllSuppliers(txtSuppCode->text())) return;
    if (const auto name = supplierNameByCode(db(), txtSuppCode->text())) {
        txtSupplier->setText(*name);
        txtSupplier->selectAll();
    }
}

void PricingChoiceWindow::supplierByName()
{
    const QString text = txtSupplier->text();
    if (isAllSuppliers(text)) {
        txtSuppCode->setText(QStringLiteral("ALL"));
        txtSupplier->selectAll();
        return;
    }
    // Tabbing through an unchanged name must neither clear a code already found nor open the pick
    // list again.
    if (text == m_supplierOnEntry) return;
    // The old code goes before the search starts. If the list is then left without a choice, the
    // new name does not stand beside the previous supplier's code.
    txtSuppCode->clear();
    // Remembered before the list opens, so leaving the box again with the same text stops at the
    // comparison above.
    m_supplierOnEntry = text;
    // No list without a supplier to choose: the code stays empty, as when
    // the list is left without a choice.
    if (!anySupplierNamed(db(), text)) return;
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{text});
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    supplierByCode();
    // The typed text may have been just part of a name, and supplierByCode() has replaced it with
    // the full one. Remembering the full name keeps it from counting as a change.
    m_supplierOnEntry = txtSupplier->text();
}

// The base class is built before m_kind is set, so the name and captions are chosen from the
// argument.
frmMassPriceChange::frmMassPriceChange(MassKind kind, QWidget* parent)
    : PricingChoiceWindow(kind == MassKind::CostPrices ? QStringLiteral("frmMassCostChange") : QStringLiteral("frmMassPriceChange"),
                          kind == MassKind::CostPrices ? QStringLiteral("Mass Cost Price Change") : QStringLiteral("Mass Selling Price Change"),
                          massPercentCaption(kind) + QLatin1Char(' '), 0, parent),
      m_kind(kind)
{
    ui::limitFigure(txtMarkUp, Figure::MarkUp, QStringLiteral("Mass Price Change Error"));
    const auto& b = m_commands->buttons();
    ui::tabOrder({cboDeptName, txtSupplier, txtSuppCode, txtMarkUp, b[0], b[1]});
    // Beneath the buttons, the scope a run will take, shown before its question.
    m_scope = std::make_unique<ui::StatusLine>(this, QStringLiteral("lblScope"));
}

// Just whether the figure passes matters here; process() hands over the text of the box, not the
// checked value.
bool frmMassPriceChange::percentCheck() { return checkPercent(txtMarkUp->text(), QStringLiteral("Mass Price Change Error"), m_kind).has_value(); }

void frmMassPriceChange::process()
{
    MassPriceForm form;
    form.kind = m_kind;
    form.supplierCode = txtSuppCode->text();
    form.departmentId = departmentId();
    form.percent = txtMarkUp->text();
    form.departmentName = cboDeptName->currentText();
    form.supplierName = txtSupplier->text();
    // The scope of an earlier run is wiped first, so that the line cannot be taken for this run's
    // until showScope fills it.
    m_scope->clear();
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    const QString label = m_kind == MassKind::CostPrices ? QStringLiteral("Mass Cost Price Change") : QStringLiteral("Mass Selling Price Change");
    MassRunContext context;
    context.userId = operatorId();
    context.when = Clock::now();
    context.setup = m_setup;
    // Holds references to the locals progress and label, so the context must not outlive this
    // call.
    context.progress = [&](int percent) { progress.report(label, percent); };
    context.showScope = [this](const QString& scope) { m_scope->say(scope); };
    // Any result but Done leaves the boxes as typed, for the operator to correct or try again.
    if (processMassChange(db(), form, context) == MassProcessResult::Done) readyForNextRun();
}

// The extra height of 60 is two rows of 30 for the dates. They stand at 134 and 164, with the
// buttons below at 204.
frmSalesPromotions::frmSalesPromotions(QWidget* parent)
    : PricingChoiceWindow(QStringLiteral("frmSalesPromotions"), QStringLiteral("Sales Promotions"), QStringLiteral("Discount (%) "), 60, parent)
{
    dtpSDate = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    dtpEDate = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    ui::labelled(this, QStringLiteral("Valid From "), QStringLiteral("lblValidFrom"), dtpSDate, 8, m_rowsBottom, 120, 120);
    ui::labelled(this, QStringLiteral("Valid TO "), QStringLiteral("lblValidTo"), dtpEDate, 8, m_rowsBottom + 30, 120, 120);
    const auto& b = m_commands->buttons();
    ui::tabOrder({cboDeptName, txtSupplier, txtSuppCode, txtMarkUp, dtpSDate, dtpEDate, b[0], b[1]});
}

void frmSalesPromotions::opened()
{
    // Both dates start as today. readyForNextRun() does not touch them, so a second promotion in
    // the same opening starts with the period of the first.
    const QDate today = Clock::today();
    dtpSDate->setDate(today);
    dtpEDate->setDate(today);
    PricingChoiceWindow::opened();
}

// The shared percentage box holds a discount in this window, so it is judged by checkDiscount()
// instead of the price windows' check.
bool frmSalesPromotions::percentCheck() { return checkDiscount(txtMarkUp->text()).has_value(); }

void frmSalesPromotions::process()
{
    PromotionForm form;
    form.supplierCode = txtSuppCode->text();
    form.departmentId = departmentId();
    form.discount = txtMarkUp->text();
    form.from = dtpSDate->date();
    form.to = dtpEDate->date();
    form.departmentName = cboDeptName->currentText();
    form.supplierName = txtSupplier->text();
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    PromotionContext context;
    context.userId = operatorId();
    context.now = Clock::now();
    // Of the settings loaded at opening, the promotion run is given just this one, where the price
    // run gets them all.
    context.dispensarySection = m_setup.dispensarySection;
    context.progress = [&](int percent) { progress.report(QStringLiteral("Sales Promotion Discounts"), percent); };
    if (processSalesPromotions(db(), form, context) == PromotionResult::Done) readyForNextRun();
}

}  // namespace qm::stock
