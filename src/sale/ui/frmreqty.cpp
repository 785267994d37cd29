#include "sale/ui/frmreqty.h"

#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "sale/quantityrule.h"
#include "sale/saleline.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace qm::pos {

frmReQTY::frmReQTY(QWidget* parent) : FormWindow(QStringLiteral("frmReQTY"), QStringLiteral("     New Quantity"), parent)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(180, 56);
    // No length cap: a scanned code must reach the quantity rule whole, to be
    // refused, instead of being cut to a quantity that passes.
    m_qty = ui::namedEdit(this, QStringLiteral("txtQTY"));
    m_qty->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    m_qty->setFont(f);
    m_qty->setFixedHeight(30);
    // Laid out: the box spans the prompt, which is as wide as its title.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 14);
    layout->addWidget(m_qty);
    // Enter decides, Esc leaves the quantity as it was.
    keys()->setEnterAsTab(false);
    keys()->bindKey(Qt::Key_Return, [this] { enter(); });
    keys()->bindKey(Qt::Key_Enter | Qt::KeypadModifier, [this] { enter(); });
}

void frmReQTY::showEvent(QShowEvent* e)
{
    clearResult();
    m_qty->setText(plainNumber(m_current));
    m_qty->selectAll();
    m_qty->setFocus();
    FormWindow::showEvent(e);
}

void frmReQTY::enter()
{
    Quantity q;
    switch (judgeQuantity(m_qty->text(), branchSettings(db()).microSaleLocked, q)) {
    case QuantityVerdict::Accept:
        setResult(q);
        break;
    case QuantityVerdict::Invalid:
        msgBox(QStringLiteral("Invalid Quantity.\rQuantity will not be changed."), QStringLiteral("Sales Error"), MsgIcon::Warning);
        break;
    case QuantityVerdict::TooMany:
        msgBox(tooManyUnitsText() + QStringLiteral("\rQuantity will not be changed."), QStringLiteral("Sales Error"), MsgIcon::Warning);
        break;
    case QuantityVerdict::NotNumeric:
        break;
    }
    unload();
}

}  // namespace qm::pos
