/*
 * Asks for a tender's reference and refuses to close while the box is blank. ask() opens the
 * window through the registry with a starting text and returns its result, start() readies the box
 * for a new asking, and enter() sets the trimmed text as the result before closing. The rule
 * against a blank reference sits in closeEvent(), so it holds for Enter and for the close box
 * alike.
 */
#include "sale/ui/frmsalestenderref.h"

#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>

namespace qm::pos {

namespace {
const QString kName = QStringLiteral("frmSalesTenderRef");
}

frmSalesTenderRef::frmSalesTenderRef(QWidget* parent) : FormWindow(kName, QStringLiteral("Tender Reference"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(300, 74);
    auto* label = ui::namedLabel(this, QStringLiteral(" Reference"), QStringLiteral("Label1"), false);
    label->setStyleSheet(QStringLiteral("background: #C0FFFF; font-weight: bold;"));
    label->setGeometry(8, 8, 284, 22);
    m_reference = ui::namedEdit(this, QStringLiteral("txtReference"), 50);
    ui::limitToColumns(QStringLiteral("TRANSACTIONTOTALS"), {{m_reference, "TENDERREF"}});
    QFont bold = m_reference->font();
    bold.setBold(true);
    m_reference->setFont(bold);
    m_reference->setGeometry(8, 36, 284, 28);
    // Only Enter acts; there is no cancel key.
    keys()->setEnterAsTab(false);
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_Return, [this] { enter(); });
    keys()->bindKey(Qt::Key_Enter | Qt::KeypadModifier, [this] { enter(); });
    ui::openCentredOnScreen(this);
}

// The former result is cleared first, so that a reference from an earlier asking can't be returned
// for this one. The text is selected so that typing replaces it.
void frmSalesTenderRef::start(const QString& reference)
{
    clearResult();
    m_reference->setText(reference);
    m_reference->selectAll();
    m_reference->setFocus();
}

std::optional<QString> frmSalesTenderRef::ask(const QString& initial)
{
    return WindowRegistry::instance().openModal(kTenderRef, TenderRefOpening{initial});
}

// A blank text is set as the result too, but closeEvent() then keeps the window open and the next
// Enter overwrites it.
void frmSalesTenderRef::enter()
{
    setResult(m_reference->text().trimmed());
    close();
}

void frmSalesTenderRef::closeEvent(QCloseEvent* e)
{
    if (m_reference->text().trimmed().isEmpty()) {
        msgBox(QStringLiteral("This tender need reference info. Please capture it"), QStringLiteral("Tendering Error"),
               MsgIcon::Warning);
        // Ignoring the event is what keeps the window open. The text is trimmed before the test,
        // so three spaces count as blank.
        e->ignore();
        return;
    }
    FormWindow::closeEvent(e);
}

}  // namespace qm::pos
