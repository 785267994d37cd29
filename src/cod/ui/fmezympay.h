#pragma once
#include "core/ui/kit.h"
#include "cod/zympayexchange.h"

#include <QFrame>
#include <memory>
#include <optional>

namespace qm::pos {

class frmCOD;

// COD IN's payment-platform frame: "Zympay Req" sends the chosen delivery's
// invoice, "Check Inv" asks for its status; both hide the frame first. The
// answer shows in the window's status line.
class ZymPayFrame : public QFrame {
    Q_OBJECT
public:
    explicit ZymPayFrame(frmCOD& window);
    // Shown, the focus on "Zympay Req".
    void open();

private:
    void showNotice(const ZymPayNotice& n);
    frmCOD& m_window;
    ZymPayExchange* m_exchange;
    std::unique_ptr<ui::CommandRow> m_commands;
    std::optional<ui::BusyPointer> m_busy;
};

// Makes F3 in COD IN open the frame.
void registerZymPayFrame();

}  // namespace qm::pos
