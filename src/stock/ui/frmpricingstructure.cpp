/*
 * Shows four pricing figures as text, lets the operator change them and hands the texts, with the
 * tick for all products, to savePricingStructureForm. That call judges the figures and names the
 * field the focus goes back to. The boxes are the only state between loading and saving. The tick
 * is confirmed when it is set, so save() takes it as it stands.
 */
#include "stock/ui/frmpricingstructure.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "stock/pricingstructureform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

frmPricingStructure::frmPricingStructure(QWidget* parent)
    : FormWindow(QStringLiteral("frmPricingStructure"), QStringLiteral("Pricing Structure"), parent)
{
    setMaximisable(false);
    setFixedSize(380, 220);
    txtDefaultMarkup = ui::namedEdit(this, QStringLiteral("txtDefaultMarkup"));
    txtRoundOff = ui::namedEdit(this, QStringLiteral("txtRoundOff"));
    txtExchangeRate = ui::namedEdit(this, QStringLiteral("txtExchangeRate"));
    txtAccountMarkUpPercent = ui::namedEdit(this, QStringLiteral("txtAccountMarkUpPercent"));
    ui::labelled(this, QStringLiteral("Default Markup "), QStringLiteral("lblDefaultMarkup"), txtDefaultMarkup, 8, 12, 150, 120);
    ui::labelled(this, QStringLiteral("Round Up Factor "), QStringLiteral("lblRoundOff"), txtRoundOff, 8, 40, 150, 120);
    ui::labelled(this, QStringLiteral("Exchange Rate "), QStringLiteral("lblExchangeRate"), txtExchangeRate, 8, 68, 150, 120);
    ui::labelled(this, QStringLiteral("Account Mark UP % "), QStringLiteral("lblAccountMarkUp"), txtAccountMarkUpPercent, 8, 96, 150, 120);
    for (QLineEdit* e : {txtDefaultMarkup, txtRoundOff, txtExchangeRate, txtAccountMarkUpPercent}) e->setAlignment(Qt::AlignRight);
    chkUpdateAll = new QCheckBox(QStringLiteral("Set Markup Of All Products To Default"), this);
    chkUpdateAll->setObjectName(QStringLiteral("chkUpdateAll"));
    chkUpdateAll->setGeometry(40, 128, 320, 21);
    // Qt emits clicked for the operator's clicks and not for setChecked, so the resets in opened()
    // and updateAllClicked() do not raise the question again.
    on(chkUpdateAll, &QCheckBox::clicked, [this] { updateAllClicked(chkUpdateAll->isChecked()); });
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
                  ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(100, 170, 90, 27, 8);
    const QString refusedTitle = QStringLiteral("Tariffs Error");
    ui::limitFigures({txtDefaultMarkup, txtAccountMarkUpPercent}, Figure::MarkUp, refusedTitle);
    ui::limitFigure(txtRoundOff, Figure::Cost, refusedTitle);
    ui::limitFigure(txtExchangeRate, Figure::Rate, refusedTitle);
    // txtDefaultMarkup is not among the boxes reformatted here. The pointer is captured by value
    // because the loop variable is gone by the time the focus leaves a box.
    for (QLineEdit* e : {txtRoundOff, txtExchangeRate, txtAccountMarkUpPercent})
        ui::onFocusOut(e, [e] {
            e->setText(reformatPricingField(e->text()));
            e->selectAll();
        });
    const auto& b = m_commands->buttons();
    // b[0] is Save and b[1] is Close, by their order in the command list above; reordering that
    // list changes the tab order.
    ui::tabOrder({txtDefaultMarkup, txtRoundOff, txtExchangeRate, txtAccountMarkUpPercent, chkUpdateAll, b[0], b[1]});
}

void frmPricingStructure::opened()
{
    // The tick starts empty at each opening, so applying the markup to all products has to be
    // asked for afresh.
    chkUpdateAll->setChecked(false);
    // When nothing is loaded the four boxes keep the text they have.
    if (const auto f = loadPricingStructureForm(db())) {
        txtRoundOff->setText(f->roundOff);
        txtDefaultMarkup->setText(f->defaultMarkup);
        txtExchangeRate->setText(f->exchangeRate);
        txtAccountMarkUpPercent->setText(f->accountMarkup);
    }
    txtDefaultMarkup->setFocus();
    txtDefaultMarkup->selectAll();
}

void frmPricingStructure::updateAllClicked(bool ticked)
{
    if (!ticked) return;
    // Only setting the tick asks. A No takes it back at once, so save() sees a tick only after a
    // Yes.
    if (!askYesNo(QStringLiteral("This option will apply then default markup to all existing products. Are you sure this is what you want"),
                  QStringLiteral("Price Structure setup"), MsgIcon::Question, true))
        chkUpdateAll->setChecked(false);
}

void frmPricingStructure::save()
{
    // The texts go over as typed, with no parsing here, so any rule about valid figures belongs in
    // the call below.
    PricingStructureForm f;
    f.defaultMarkup = txtDefaultMarkup->text();
    f.roundOff = txtRoundOff->text();
    f.exchangeRate = txtExchangeRate->text();
    f.accountMarkup = txtAccountMarkUpPercent->text();
    f.updateAll = chkUpdateAll->isChecked();
    const PricingSaveOutcome out = savePricingStructureForm(db(), f);
    // The outcome only steers the focus; None leaves it where it is, and the window stays open in
    // each case.
    switch (out.focus) {
    case PricingField::DefaultMarkup: txtDefaultMarkup->setFocus(); break;
    case PricingField::RoundOff: txtRoundOff->setFocus(); break;
    case PricingField::ExchangeRate: txtExchangeRate->setFocus(); break;
    case PricingField::AccountMarkup: txtAccountMarkUpPercent->setFocus(); break;
    case PricingField::None: break;
    }
}

}  // namespace qm::stock
