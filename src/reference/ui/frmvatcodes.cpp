/*
 * Shows the percent held for a VAT code and saves a changed or new one. Leaving the code box
 * fetches its rate, leaving the rate box tidies it to two decimals, and the checks, questions and
 * messages of a save belong to VatCodes::save, whose result only decides whether the boxes are
 * reset.
 */
#include "reference/ui/frmvatcodes.h"

#include "core/globals.h"
#include "reference/vatcodes.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace qm::reference {

frmVATCodes::frmVATCodes(QWidget* parent) : FormWindow(QStringLiteral("frmVATCodes"), QStringLiteral("V.A.T Codes"), parent)
{
    setFixedSize(230, 110);
    label(QStringLiteral("Tax Code"), QStringLiteral("lblTaxCode"))->setGeometry(8, 10, 70, 21);
    m_code = ui::namedEdit(this, QStringLiteral("TxtTaxCode"), 2);
    m_code->setText(QStringLiteral("1"));
    m_code->setGeometry(86, 10, 60, 21);
    label(QStringLiteral("Tax %"), QStringLiteral("lblTaxAmt"))->setGeometry(8, 40, 70, 21);
    m_rate = ui::namedEdit(this, QStringLiteral("TxtTaxAmt"), 5);
    m_rate->setText(QStringLiteral("0"));
    m_rate->setGeometry(86, 40, 60, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("CmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("CmdClose"), [this] { close(); }}),
    });
    m_commands->place(60, 74, 78, 27, 4);
    ui::onFocusOut(m_code, [this] { lookUp(); });
    ui::onFocusOut(m_rate, [this] { m_rate->setText(VatCodes::formatRate(m_rate->text())); });
    ui::tabOrder({m_code, m_rate, m_commands->buttons()[0], m_commands->buttons()[1]});
    m_code->selectAll();
    // Replaces the placeholder 0 with the rate stored for code 1 as the window opens.
    ui::runGuarded([this] { lookUp(); });
}

// A code that is not numeric and one with no row both show 0.00, so the display alone does not
// tell whether a code exists.
void frmVATCodes::lookUp()
{
    const auto rate = VatCodes::rateOf(db(), m_code->text());
    m_rate->setText(rate ? rate->toString(2, Rounding::HalfAwayFromZero) : QStringLiteral("0.00"));
    m_rate->selectAll();
}

void frmVATCodes::save()
{
    const auto result = VatCodes::save(db(), m_code->text(), m_rate->text());
    // Declining the overwrite counts as finished and resets too. The invalid and out-of-range
    // results keep the typed text for correction.
    if (result == VatCodes::SaveResult::Created || result == VatCodes::SaveResult::Updated ||
        result == VatCodes::SaveResult::NotUpdated)
        reset();
}

void frmVATCodes::reset()
{
    m_code->setText(QStringLiteral("1"));
    m_rate->setText(QStringLiteral("0"));
    m_code->selectAll();
    m_code->setFocus();
}

}  // namespace qm::reference
