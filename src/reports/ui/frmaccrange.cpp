/*
 * Asks for the first and the last account of a range and passes the answer on in two ways, as the
 * window's result and through keepAccountRange(). OK and Cancel each settle both before closing,
 * so the two do not disagree once the window is gone.
 */
#include "reports/ui/frmaccrange.h"

#include "core/ui/kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reports {

frmAccRange::frmAccRange(QWidget* parent) : FormWindow(QStringLiteral("frmAccRange"), QStringLiteral("Account Range"), parent)
{
    // A fixed dialog frame: a title, no control box, no minimise or maximise
    // button, not in the task bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setOwnFrame(true);
    setMaximisable(false);
    setFixedSize(300, 96);

    m_from = ui::namedEdit(this, QStringLiteral("txtAccFrom"), 8);
    m_to = ui::namedEdit(this, QStringLiteral("txtAccTO"), 8);
    ui::labelled(this, QStringLiteral("Accounts   From"), QStringLiteral("lblFrom"), m_from, 2, 12, 100, 70);
    ui::labelled(this, QStringLiteral("TO"), QStringLiteral("lblTo"), m_to, 180, 12, 24, 70);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&OK"), QStringLiteral("cmdOK"), [this] { ok(); }},
        ui::abandoning({QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
    });
    m_commands->place(66, 54, 80, 27, 8);
    // Enter moves on; F7 and Esc do nothing here.
    keys()->setCloseOnF7Esc(false);
    ui::tabOrder({m_from, m_to, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmAccRange::opened()
{
    ui::openCentredOnScreen(this);
    m_from->setFocus();
}

void frmAccRange::ok()
{
    // The text is neither trimmed nor checked. Two empty boxes still count as an answer: OK sets a
    // result, where Cancel clears it.
    const AccountRange range{m_from->text(), m_to->text()};
    keepAccountRange(range);
    setResult(range);
    close();
}

void frmAccRange::cancel()
{
    // An earlier OK may have left a range behind; without this it would outlive the Cancel.
    keepAccountRange({});
    clearResult();
    close();
}

}  // namespace qm::reports
