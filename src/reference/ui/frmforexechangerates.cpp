/*
 * Edits a single exchange rate in a window with one box. The constructor builds the box and its
 * buttons and then loads the stored rate into it as selected text. Saving passes the text on as
 * typed, and the result decides the message and whether the user is taken back to the box.
 */
#include "reference/ui/frmforexechangerates.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "reference/forexrate.h"

#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace qm::reference {

frmForexEchangeRates::frmForexEchangeRates(QWidget* parent)
    : FormWindow(QStringLiteral("frmForexEchangeRates"), QStringLiteral("Exchange Rate"), parent)
{
    setFixedSize(260, 80);
    label(QStringLiteral("Exchange Rate "), QStringLiteral("lblExchangeRate"))->setGeometry(8, 10, 100, 21);
    m_rate = ui::namedEdit(this, QStringLiteral("txtExchangeRate"));
    m_rate->setGeometry(112, 10, 136, 21);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(88, 44, 78, 27, 4);
    ui::tabOrder({m_rate, m_commands->buttons()[0], m_commands->buttons()[1]});
    ui::limitFigure(m_rate, Figure::Rate, QStringLiteral("Tariffs Error"), QStringLiteral("Exchange Rate"));
    // Must follow the creation of m_rate, which it fills.
    loadValue();
}

void frmForexEchangeRates::loadValue()
{
    ui::runGuarded([this] {
        m_rate->setText(ForexRate::load(db()));
        // Selected, so that typing replaces the old rate.
        m_rate->selectAll();
    });
}

void frmForexEchangeRates::save()
{
    // Both refusals return the user to the box with the text kept. The window stays open after
    // every result, a successful one included.
    switch (ForexRate::save(db(), m_rate->text())) {
    case ForexRate::SaveResult::Invalid:
        msgBox(QStringLiteral("Invalid exchange rate"), QStringLiteral("Tariffs Error"), MsgIcon::Warning);
        m_rate->setFocus();
        break;
    case ForexRate::SaveResult::BeyondLimit:
        msgBox(beyondLimitText(QStringLiteral("Exchange Rate"), Figure::Rate), QStringLiteral("Tariffs Error"), MsgIcon::Warning);
        m_rate->setFocus();
        // The figure beyond the limit is selected, so the next typing replaces it.
        m_rate->selectAll();
        break;
    case ForexRate::SaveResult::NoRow:
        msgBox(QStringLiteral("Record not found"), QStringLiteral("Tariffs Error"), MsgIcon::Warning);
        break;
    case ForexRate::SaveResult::Saved:
        msgBox(QStringLiteral("Pricing Structure updated successfully"), QStringLiteral("Tariffs"), MsgIcon::Information);
        break;
    }
}

}  // namespace qm::reference
