/*
 * Connects the payment platform to the COD IN window: an opener builds the frame on first use, its
 * commands pass the chosen delivery to the exchange, and the exchange's notices update the window.
 */
#include "cod/ui/fmezympay.h"

#include "core/globals.h"
#include "cod/ui/frmcod.h"

#include <QPushButton>

namespace qm::pos {

ZymPayFrame::ZymPayFrame(frmCOD& window) : QFrame(&window), m_window(window)
{
    // The opener looks for a built frame by this name; if the two differed, each F3 would build
    // another.
    setObjectName(QStringLiteral("fmeZymPay"));
    setFrameShape(QFrame::Box);
    setGeometry(500, 380, 270, 36);
    m_exchange = new ZymPayExchange(nullptr, this);
    m_exchange->notify = [this](const ZymPayNotice& n) { showNotice(n); };
    m_commands = std::make_unique<ui::CommandRow>(
        &window, this,
        std::initializer_list<ui::Command>{
            {QStringLiteral("Zympay Req"), QStringLiteral("cmdZympayReq"),
             [this] {
                 hide();
                 m_exchange->requestInvoice(db(), m_window.chosenDelivery());
             }},
            {QStringLiteral("Check Inv"), QStringLiteral("cmdCheckInv"),
             [this] {
                 hide();
                 m_exchange->checkInvoice(db(), m_window.chosenDelivery());
             }},
        });
    m_commands->place(4, 4, 128, 27, 6);
    hide();
}

void ZymPayFrame::open()
{
    QFrame::show();
    raise();
    m_commands->buttons()[0]->setFocus();
}

void ZymPayFrame::showNotice(const ZymPayNotice& n)
{
    if (n.statusChanged) m_window.setStatus(n.status);
    // A reload renews only the list rows, so the chosen delivery's copy takes the id here, unless
    // another delivery is chosen by now.
    if (n.storedId) m_window.setResponseId(n.storedFor, *n.storedId);
    if (n.reloadList) m_window.LoadCodList();
    // Repeated busy notices keep one pointer, until a notice that is not busy ends it.
    if (n.busy && !m_busy) m_busy.emplace();
    if (!n.busy) m_busy.reset();
}

void registerZymPayFrame()
{
    frmCOD::frames().insert(QStringLiteral("fmeZymPay"), [](frmCOD& w) {
        auto* frame = w.findChild<ZymPayFrame*>(QStringLiteral("fmeZymPay"));
        if (!frame) frame = new ZymPayFrame(w);
        frame->open();
    });
}

}  // namespace qm::pos
