#include "pos/ui/frmtransno.h"

#include "core/ui/kit.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "pos/productlists.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qm::pos {

frmTransNO::frmTransNO(QWidget* parent) : FormWindow(QStringLiteral("frmTransNO"), QStringLiteral("  Trans No"), parent)
{
    setMaximisable(false);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ui::fromTwips(1725), ui::fromTwips(1140));
    txtTransNo = ui::namedEdit(this, QStringLiteral("txtTransNo"));
    QFont f = txtTransNo->font();
    f.setBold(true);
    f.setPointSizeF(9.75);
    txtTransNo->setFont(f);
    // Laid out at the design's place: the box spans the prompt, which is as
    // wide as its title.
    txtTransNo->setFixedHeight(ui::fromTwips(375));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ui::fromTwips(120), ui::fromTwips(360), ui::fromTwips(150), ui::fromTwips(1140 - 360 - 375));
    layout->addWidget(txtTransNo);
    keys()->setEnterAsTab(false);
    // Enter looks the number up once the box has taken it: a scan is
    // refused in words.
    ui::limitFigure(txtTransNo, Figure::DocumentNo, QStringLiteral("Reprint Error"), QStringLiteral("Trans No"));
    ui::onCommandKey(txtTransNo, Qt::Key_Return, [this] { enter(); });
    ui::onCommandKey(txtTransNo, Qt::Key_Escape, [this] { escape(); }, ui::Gate::Abandons);
}

void frmTransNO::enter()
{
    const QString entry = txtTransNo->text();
    if (entry.isEmpty()) return;
    std::optional<ReprintDocument> found;
    if (!reprintNumberEntered(db(), m_search.categoryId, entry, &found)) {
        // The number refused, selected for typing again.
        ui::focusSelected(txtTransNo);
        return;
    }
    if (found) setResult(*found);
    m_closing = true;
    close();
}

void frmTransNO::escape()
{
    m_closing = true;
    close();
}

void frmTransNO::closeEvent(QCloseEvent* e)
{
    // Only Esc and a found or refused number close the prompt.
    if (!m_closing) {
        e->ignore();
        return;
    }
    m_closing = false;
    FormWindow::closeEvent(e);
}

}  // namespace qm::pos
