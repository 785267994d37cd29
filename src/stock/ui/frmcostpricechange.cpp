/*
 * Finds one stock line by product code, lets its forex cost, cost and selling price be changed,
 * and saves the change, with a second authoriser where the setup asks for one. Leaving a box runs
 * its check: a forex cost can set the cost, a cost can raise the selling price, and a selling
 * price below cost is refused. The boxes hold the working figures, and the checks read them back
 * from there. m_line remembers which stock line is shown, and m_priceOnEntry what the price box
 * held when it was entered. After a save the window empties itself for the next code.
 */
#include "stock/ui/frmcostpricechange.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/settingsrow.h"
#include "core/ui/figurebox.h"
#include "core/ui/nextdocument.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "pos/productlists.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

namespace {

const QString kTitle = QStringLiteral("Cost Price Change");
const QString kErrorTitle = QStringLiteral("Cost Price Change Error");

// Empty when the text does not parse as money, which lets callers tell a box without a number from
// one that holds zero.
std::optional<Money> number(const QLineEdit* e) { return Money::parse(e->text()); }

}  // namespace

frmCostPriceChange::frmCostPriceChange(QWidget* parent)
    : FormWindow(QStringLiteral("frmCostPriceChange"), QStringLiteral("Cost Price Changes"), parent)
{
    setMaximisable(false);
    setFixedSize(430, 330);
    const auto box = [this](const QString& name, int maxLength) { return ui::namedEdit(this, name, maxLength); };
    txtProductCode = box(QStringLiteral("txtProductCode"), 50);
    txtProduct = box(QStringLiteral("txtProduct"), 40);
    txtTaxCode = box(QStringLiteral("txtTaxCode"), 0);
    TxtMarkUp = box(QStringLiteral("TxtMarkUp"), 0);
    txtForexCost = box(QStringLiteral("txtForexCost"), 20);
    TxtCost = box(QStringLiteral("TxtCost"), 20);
    TxtPriceB4Tax = box(QStringLiteral("TxtPriceB4Tax"), 0);
    TxtSelling = box(QStringLiteral("TxtSelling"), 20);
    txtPackSize = box(QStringLiteral("txtPackSize"), 0);
    txtAuthorizedBy = ui::hiddenEdit(this, QStringLiteral("txtAuthorizedBy"));
    // These four are shown for information and are filled by the code, but the checks still read
    // the tax, mark-up and price before tax from them.
    for (QLineEdit* e : {txtTaxCode, TxtMarkUp, TxtPriceB4Tax, txtPackSize}) ui::lockBox(e);

    int y = 12;
    const auto row = [&](const QString& caption, const QString& label, QWidget* w, int width) {
        ui::labelled(this, caption, label, w, 8, y, 130, width);
        y += 28;
    };
    row(QStringLiteral("Code "), QStringLiteral("lblCode"), txtProductCode, 120);
    row(QStringLiteral("Product "), QStringLiteral("lblProduct"), txtProduct, 270);
    row(QStringLiteral("Pack Size "), QStringLiteral("lblPackSize"), txtPackSize, 80);
    row(QStringLiteral("Tax % "), QStringLiteral("lblTax"), txtTaxCode, 80);
    row(QStringLiteral("Mark Up % "), QStringLiteral("lblMarkUp"), TxtMarkUp, 80);
    row(QStringLiteral("Forex Cost Price "), QStringLiteral("lblForexCost"), txtForexCost, 120);
    row(QStringLiteral("Cost Price "), QStringLiteral("lblCost"), TxtCost, 120);
    row(QStringLiteral("Price Before Tax "), QStringLiteral("lblPriceB4Tax"), TxtPriceB4Tax, 120);
    row(QStringLiteral("Selling Price "), QStringLiteral("lblSelling"), TxtSelling, 120);
    for (QLineEdit* e : {txtForexCost, TxtCost, TxtPriceB4Tax, TxtSelling}) e->setAlignment(Qt::AlignRight);

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save(F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    m_commands->place(60, y + 8, 110, 27, 6);

    ui::onLeaving(txtProductCode, [this] { return findTheLine(); });
    ui::onFocusIn(txtProduct, [this] { m_productTextOnEntry = txtProduct->text(); });
    ui::onKey(txtProduct, Qt::Key_Return, [this] { pickProductFromList(); });
    ui::onLeaving(txtForexCost, [this] { return forexCostToCost(); });
    // One value serves both price boxes, so it belongs to the one entered last: with cost 10 and
    // selling price 15, moving from cost to selling changes it from 10 to 15.
    for (QLineEdit* e : {TxtCost, TxtSelling})
        ui::onFocusIn(e, [this, e] { m_priceOnEntry = number(e).value_or(Money()); });
    ui::onLeaving(TxtCost, [this] { return costCheck(); });
    // A selling price below cost is put back to the price on entry, which may
    // be below a new cost too: Save waits, and checks again when given again.
    ui::onLeaving(TxtSelling, [this] { return sellingPriceCheck() ? ui::Leave::Taken : ui::refusedMovingOn(); });
    ui::limitFigures({txtForexCost, TxtCost, TxtSelling}, Figure::Cost, kErrorTitle);
    const auto& b = m_commands->buttons();
    // The buttons follow the order of the command list above: Save, Cancel, Close. Changing that
    // list changes what these indexes mean.
    ui::tabOrder({txtProductCode, txtProduct, txtForexCost, TxtCost, TxtSelling, b[0], b[1], b[2]});
}

// Reads the setup switches before any line is shown, since showLine() already depends on
// m_useForexCost. A line handed in by the opener is looked up afresh by its key, so the figures
// shown are those stored now.
void frmCostPriceChange::opened()
{
    m_useForexCost = usesForexCost(db());
    m_byTwo = SettingsRow::setupSwitch(db(), QStringLiteral("AUTHORIZEDBYTWO"));
    // The first authoriser is whoever the opening gate's dialog named.
    const int first = m_opening ? m_opening->firstAuthoriser : lastGateAuthoriser();
    // Kept as text in a hidden box and compared with the second authoriser in save(); 0 stands for
    // no double authorisation.
    txtAuthorizedBy->setText(QString::number(m_byTwo ? first : 0));
    txtProductCode->setFocus();
    if (m_opening && m_opening->line) {
        const auto line = findLine(db(), *m_opening->line);
        if (!line) {
            msgBox(QStringLiteral("Product not found"), kTitle, MsgIcon::Warning);
            cancel();
        } else {
            showLine(*line);
        }
    }
    QApplication::restoreOverrideCursor();
}

// Runs when the code box is left and after a pick from the product list. An empty code is let
// through, so the user can go on to search by name; an unknown one empties the window and holds
// the focus.
ui::Leave frmCostPriceChange::findTheLine()
{
    if (txtProductCode->text().isEmpty()) return ui::Leave::Taken;
    // The line shown is read again by its own key (its pack size and
    // warehouse stay); another code finds that product's first line.
    const bool same = m_line && txtProductCode->text() == QString::number(m_line->productCode);
    const auto line = same ? findLine(db(), *m_line) : findLine(db(), txtProductCode->text());
    if (!line) {
        msgBox(QStringLiteral("Product not found"), kTitle, MsgIcon::Warning);
        cancel();
        return ui::refusedMovingOn();
    }
    showLine(*line);
    // Only a newly found product sends the focus on to the forex cost; leaving the code of the
    // line already shown lets the focus go where the user was heading.
    if (!same) txtForexCost->setFocus();
    return ui::Leave::Taken;
}

// Fills the window from a found line. The key is stored first, as later lookups and the save take
// the pack size and warehouse from it.
void frmCostPriceChange::showLine(const FoundLine& l)
{
    m_line = l.key;
    txtProductCode->setText(QString::number(l.key.productCode));
    txtPackSize->setText(fmt::plain(l.key.packSize));
    txtProduct->setText(l.productName);
    txtTaxCode->setText(l.taxCode);
    // A tax code without its rate stops here, the line half shown.
    if (!l.taxRate)
        throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                            "Requested operation requires a current record."));
    // The tax box first held the code and now holds the rate, which is what taxRate() reads back
    // for the price rules.
    txtTaxCode->setText(fmt::plain(*l.taxRate));
    TxtMarkUp->setText(l.markup ? fmt::plain(*l.markup) : QString());
    TxtCost->setText(fmt::money(l.cost));
    TxtSelling->setText(fmt::money(l.selling));
    TxtPriceB4Tax->setText(fmt::money(l.priceB4Tax));
    txtForexCost->setText(fmt::money(l.forexCost));
    // Comes after the other boxes are filled, because the cost check it ends in needs the product,
    // tax, mark-up and selling price of this line. Where forex costs are in use, the stored cost
    // just shown is replaced by the forex cost at the current rate.
    if (m_useForexCost) forexCostToCost();
    for (QLineEdit* e : {txtForexCost, TxtCost, TxtSelling}) selectAll(e);
}

std::optional<Money> frmCostPriceChange::taxRate() const { return number(txtTaxCode); }

void frmCostPriceChange::writePrices(const LinePrices& p)
{
    TxtCost->setText(fmt::money(p.cost));
    TxtPriceB4Tax->setText(fmt::money(p.priceB4Tax));
    TxtSelling->setText(fmt::money(p.selling));
}

void frmCostPriceChange::selectAll(QLineEdit* e) { e->selectAll(); }

// Tidies the forex cost and, where forex costs are in use, works out the cost from it. A box
// without a number is passed over and the cost stays as it is.
ui::Leave frmCostPriceChange::forexCostToCost()
{
    if (m_clearing) return ui::Leave::Taken;
    const auto forex = number(txtForexCost);
    if (!forex) return ui::Leave::Taken;
    txtForexCost->setText(fmt::money(*forex));
    selectAll(txtForexCost);
    if (!m_useForexCost) return ui::Leave::Taken;
    const Rate rate = costExchangeRate(db());
    // Written with the plain format and not the money format, and then read back by costCheck(),
    // so the cost goes through the same rule as one typed by hand.
    TxtCost->setText(fmt::plain(forex->convert<10>().mul(rate)));
    selectAll(TxtCost);
    return costCheck();
}

// Checks the cost and brings the other prices into line with it. It needs a numeric cost and a
// line on show, which it tells by the product and tax boxes being filled; otherwise the focus is
// held.
ui::Leave frmCostPriceChange::costCheck()
{
    if (m_clearing) return ui::Leave::Taken;
    const auto cost = number(TxtCost);
    if (!cost) {
        msgBox(QStringLiteral("Enter Numeric Value for Cost"), kErrorTitle, MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    if (txtProduct->text().isEmpty() || txtTaxCode->text().isEmpty()) {
        msgBox(QStringLiteral("First select product to receive"), kErrorTitle, MsgIcon::Information);
        return ui::refusedMovingOn();
    }
    const LinePrices before{*cost, number(TxtPriceB4Tax).value_or(Money()), number(TxtSelling).value_or(Money())};
    // Without a product code there is no mark-up to hold the price to, and the rule is told so by
    // an empty value, not a zero.
    const std::optional<Money> markup = txtProductCode->text().isEmpty() ? std::nullopt : number(TxtMarkUp);
    const LinePrices after = PriceRules::costCheck(before, m_priceOnEntry, markup, taxRate());
    const bool raised = !(after == before);
    // The boxes are rewritten when the rule changed a price or the cost differs from the price on
    // entry. Entering at 10, typing 12 and leaving rewrites all three, even if the rule returns
    // the same figures.
    if (raised || (m_priceOnEntry && *m_priceOnEntry != *cost)) writePrices(after);
    selectAll(TxtSelling);
    // Prices the rule raised are shown before they are saved: a save given
    // from the cost box stops on them, with a word, and the next one takes
    // them as seen.
    if (raised && ui::leavingForCommand()) {
        msgBox(QStringLiteral("The selling price was raised to keep the mark-up over the new cost. Check it and save again."), kTitle,
               MsgIcon::Information);
        return ui::refusedTo(TxtSelling);
    }
    return ui::Leave::Taken;
}

// Returns false only when the rule refuses the price. Boxes without numbers pass here, so this
// check alone does not show that a price was given.
bool frmCostPriceChange::sellingPriceCheck()
{
    if (m_clearing) return true;
    const auto selling = number(TxtSelling);
    const auto cost = number(TxtCost);
    if (!selling || !cost) return true;
    const auto checked = PriceRules::sellingCheck({*cost, number(TxtPriceB4Tax).value_or(Money()), *selling}, taxRate().value_or(Money()));
    if (!checked) {
        msgBox(QStringLiteral("Selling price cannot be lower than cost price"), kErrorTitle, MsgIcon::Warning);
        // The refused price gives way to the one held on entry, or to zero if none was recorded;
        // the false result then keeps the user from moving on.
        TxtSelling->setText(fmt::plain(m_priceOnEntry.value_or(Money())));
        return false;
    }
    TxtPriceB4Tax->setText(fmt::money(checked->priceB4Tax));
    TxtSelling->setText(fmt::money(checked->selling));
    selectAll(TxtSelling);
    return true;
}

// Enter in the product box. Text that is unchanged since the box was entered, apart from upper and
// lower case, only moves to the next box; changed text starts a search.
void frmCostPriceChange::pickProductFromList()
{
    QString text = txtProduct->text();
    if (text.compare(m_productTextOnEntry, Qt::CaseInsensitive) == 0) {
        focusNextChild();
        return;
    }
    if (SettingsRow::setupSwitch(db(), QStringLiteral("SEARCHBYBARCODE"))) {
        text = text.trimmed();
        bool digits = !text.isEmpty();
        for (const QChar c : text) digits = digits && c.isDigit();
        // The search by barcode takes digits only and at least seven of them, so 123456 is refused
        // and 1234567 goes on.
        if (!digits || text.size() <= 6) {
            msgBox(QStringLiteral("Barcode not valid. Search Using Supplier's Barcode"), QStringLiteral("Search Error"), MsgIcon::Warning);
            return;
        }
        // An in-store barcode carries the product code in its characters 6 to 12.
        if (text.size() == 15) text = QString::number(text.mid(5, 7).toLongLong());
        txtProduct->setText(text);
    }
    // Remembered as it now stands, so a second Enter on the same text moves on and does not open
    // the list again.
    m_productTextOnEntry = txtProduct->text();
    const auto picked = WindowRegistry::instance().openModal(pos::kDrugDetails, pos::DrugSearch{txtProduct->text()});
    if (picked) {
        // Setting the text does not run the leaving check, so the lookup is called directly.
        txtProductCode->setText(QString::number(picked->productCode));
        findTheLine();
    }
    txtForexCost->setFocus();
}

// Turns the boxes into a change, adds who makes it and when, passes the second authorisation if
// needed, and stores it. Each early return before the store leaves the boxes as they are, so the
// user can correct them and save again.
void frmCostPriceChange::save()
{
    // The box the command was given in was left through the gate first.

    PriceChangeForm form;
    form.code = txtProductCode->text();
    form.packSize = txtPackSize->text();
    form.forexCost = txtForexCost->text();
    form.cost = TxtCost->text();
    form.priceB4Tax = TxtPriceB4Tax->text();
    form.selling = TxtSelling->text();
    auto change = parsePriceChangeForm(form);
    if (!change) return;
    // The line shown, or the first of the code typed since.
    if (m_line && m_line->productCode == change->line.productCode && m_line->packSize == change->line.packSize)
        change->line.warehouse = m_line->warehouse;
    // The form carries only the texts of the boxes; the forex switch, user and time are added
    // here.
    change->useForexCost = m_useForexCost;
    change->userId = sessionOrNobody().user.id;
    change->when = Clock::now();
    if (m_byTwo) {
        // The second authoriser is asked for on every save, while the first was settled when the
        // window opened. The two numbers must differ, or nothing is stored.
        const GateGrant second = passGateNamingAuthoriser(Gate::CheckAuthorisation);
        if (!second.granted) return;
        if (QString::number(second.authoriserId) == txtAuthorizedBy->text()) {
            msgBox(QStringLiteral("First Authorizer cannot not be the same as second authorizer"), QStringLiteral("Receiving Error"),
                   MsgIcon::Warning);
            return;
        }
        change->authorisedBy = txtAuthorizedBy->text().toInt();
        change->authoriserTwo = second.authoriserId;
    } else {
        txtAuthorizedBy->setText(QStringLiteral("0"));
    }
    bool nothingChanged = false;
    // A false result has two meanings, told apart by nothingChanged: with nothing to save the
    // window moves on to the next line, and after any other failure it keeps the figures.
    if (!SaveLinePriceChange(db(), *change, &nothingChanged)) {
        // Nothing to save: the next line starts at its code, as after a
        // save, so that codes typed on are not taken for its prices.
        if (nothingChanged) startNextLine();
        return;
    }
    // Taken from the change before the boxes are emptied; a later save in the same window replaces
    // it, so the opener gets the last one.
    setResult(change->prices.selling);
    msgBox(QStringLiteral("Price Changed Successfully"), kTitle, MsgIcon::Information);
    startNextLine();
}

void frmCostPriceChange::startNextLine()
{
    cancel();
    ui::nextDocument(txtProductCode);
}

// Empties the window without saving. It also serves a code that was not found and the start of the
// next line.
void frmCostPriceChange::cancel()
{
    for (QLineEdit* e : {txtProductCode, txtPackSize, txtProduct, txtTaxCode, TxtMarkUp, TxtCost, TxtPriceB4Tax, TxtSelling, txtForexCost})
        e->clear();
    // Without this, typing the same code again would read the old line by its key, and a save
    // could take over its warehouse.
    m_line.reset();
    // The emptied box the focus leaves is not checked.
    m_clearing = true;
    // The check of the box being left runs inside this call, so the flag has to be up before it
    // and down straight after; left up, it would switch off the price checks for the next line.
    txtProductCode->setFocus();
    m_clearing = false;
}

}  // namespace qm::stock
