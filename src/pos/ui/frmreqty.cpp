/*
 * Prompts for a new quantity, with ReQtyValue in the global state as both input and output.
 * Showing the prompt copies it into the box; Enter has the text judged and writes the quantity
 * back if it is accepted, and Esc closes without a change.
 */
#include "pos/ui/frmreqty.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "pos/quantityrule.h"
#include "pos/saleline.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qm::pos {

frmReQTY::frmReQTY(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmReQTY"));
    setWindowTitle(QStringLiteral("     New Quantity"));
    setModal(true);
    auto* l = new QVBoxLayout(this);
    m_qty = new QLineEdit(this);
    m_qty->setObjectName(QStringLiteral("txtQTY"));
    m_qty->setAlignment(Qt::AlignCenter);
    m_qty->setMaxLength(5);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    m_qty->setFont(f);
    l->addWidget(m_qty);
    setFixedSize(180, 80);
}

void frmReQTY::showEvent(QShowEvent* e)
{
    m_qty->setText(plainNumber(g().ReQtyValue));
    m_qty->selectAll();
    m_qty->setFocus();
    QDialog::showEvent(e);
}

void frmReQTY::enter()
{
    Quantity q;
    switch (judgeQuantity(m_qty->text(), g().MicroSaleLocked, q)) {
    case QuantityVerdict::Accept:
        g().ReQtyValue = q;
        break;
    case QuantityVerdict::Invalid:
        msgBox(QStringLiteral("Invalid Quantity.\rQuantity will not be changed."), QStringLiteral("Sales Error"), MsgIcon::Warning);
        break;
    // Text that is no number is dropped without a message.
    case QuantityVerdict::NotNumeric:
        break;
    }
    // Closes on every verdict, so Accepted does not mean that ReQtyValue changed.
    accept();
}

void frmReQTY::keyPressEvent(QKeyEvent* e)
{
    // Exceptions must not leave a Qt event handler, so an AppError from the judging is shown here.
    try {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            enter();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            reject();
            return;
        }
        QDialog::keyPressEvent(e);
    } catch (const AppError& err) {
        showStandardError(err);
    }
}

}  // namespace qm::pos
