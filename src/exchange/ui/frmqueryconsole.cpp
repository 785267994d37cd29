/*
 * Takes a typed SQL statement and passes it to runConsoleStatement with the ids of the user logged
 * in and of whoever authorised the window. The authorisation arrives through takeInput and is read
 * when Run is pressed, so it must be handed over before then. The outcome decides whether the
 * statement is cleared and which count stays in the locked box.
 */
#include "exchange/ui/frmqueryconsole.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/ui/kit.h"
#include "exchange/queryconsole.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qm::exchange {

frmQueryConsole::frmQueryConsole(QWidget* parent) : FormWindow(QStringLiteral("frmQueryConsole"), QStringLiteral("SQL Console"), parent)
{
    setFixedSize(640, 400);
    m_sql = new QPlainTextEdit(this);
    m_sql->setObjectName(QStringLiteral("txtSQL"));
    m_sql->setFont(QFont(QStringLiteral("Courier"), 12));
    m_sql->setGeometry(8, 8, 624, 300);
    m_rows = ui::namedEdit(this, QStringLiteral("txtRecsAffected"));
    m_rows->setGeometry(8, 316, 624, 24);
    ui::lockBox(m_rows);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Run"), QStringLiteral("cmdRun"), [this] { run(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(448, 352, 88, 30, 8);
    ui::tabOrder({m_sql, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmQueryConsole::opened()
{
    ui::openCentredOnScreen(this);
    m_sql->setFocus();
}

void frmQueryConsole::run()
{
    ui::BusyPointer busy;
    const ConsoleUser user{sessionOrNobody().user.id, m_authorisation.by};
    // The count shows in its box before "Query executed" does.
    const ConsoleOutcome out = runConsoleStatement(db(), m_sql->toPlainText(), user, [this](const QString& count) {
        m_rows->setText(count);
        // setText only schedules a paint; repaint draws the count at once, before control returns
        // to the event loop.
        m_rows->repaint();
    });
    if (out.clearText) m_sql->clear();
    // With no value here, the box keeps what the callback last wrote.
    if (out.rowsAffected) m_rows->setText(*out.rowsAffected);
}

}  // namespace qm::exchange
