#include "stock/ui/frmmnuorderno.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace qm::stock {

frmMnuOrderNo::frmMnuOrderNo(QWidget* parent) : FormWindow(QStringLiteral("frmMnuOrderNo"), QStringLiteral("Order No"), parent)
{
    setMaximisable(false);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ui::fromTwips(1725), ui::fromTwips(1140));
    txtTransNo = ui::namedEdit(this, QStringLiteral("txtTransNo"));
    QFont f = txtTransNo->font();
    f.setBold(true);
    f.setPointSizeF(9.75);
    txtTransNo->setFont(f);
    ui::placeInTwips(txtTransNo, 120, 360, 1455, 375);
    keys()->setEnterAsTab(false);
    // Enter looks the number up once the box has taken it: a scan is
    // refused in words.
    ui::limitFigure(txtTransNo, Figure::DocumentNo, QStringLiteral("Order Error"), QStringLiteral("Order No"));
    ui::onCommandKey(txtTransNo, Qt::Key_Return, [this] { enter(); });
    ui::onCommandKey(txtTransNo, Qt::Key_Escape, [this] { escape(); }, ui::Gate::Abandons);
}

void frmMnuOrderNo::enter()
{
    if (txtTransNo->text().isEmpty()) return;
    // The prompt closes whatever the look-up found; an error keeps it open.
    const auto found = findMnuOrderForReprint(db(), txtTransNo->text());
    if (const auto* r = std::get_if<MnuOrderRefusal>(&found))
        r->show();
    else
        setResult(std::get<qint32>(found));
    m_closing = true;
    close();
}

void frmMnuOrderNo::escape()
{
    m_closing = true;
    close();
}

void frmMnuOrderNo::closeEvent(QCloseEvent* e)
{
    // Only Esc and an entered number close the prompt.
    if (!m_closing) {
        e->ignore();
        return;
    }
    m_closing = false;
    FormWindow::closeEvent(e);
}

}  // namespace qm::stock
