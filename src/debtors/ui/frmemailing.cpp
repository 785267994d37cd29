/*
 * Collects a period, a message and a mail password, then runs the statement e-mails for that
 * period with a progress window. Opening fills in the default dates and empties the message;
 * sending reads the mail settings afresh, so a change to them counts from the next run without
 * reopening the window.
 */
#include "debtors/ui/frmemailing.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/frmprogress.h"
#include "core/workstation.h"
#include "debtors/emailing.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::debtors {

frmEmailing::frmEmailing(QWidget* parent)
    : FormWindow(QStringLiteral("frmEmailing"), QStringLiteral("Email Statements"), parent)
{
    setFixedSize(424, 162);
    setMaximisable(false);
    // The bordered captions on a light blue ground, each beside its control.
    int row = 0;
    auto place = [this, &row](QWidget* w, const char* labelName, const char* caption, int width) {
        // Each call takes the next row, 26 pixels down: the first control sits at y = 8 and the
        // fourth at 8 + 3 * 26 = 86, clear of the buttons at 124. The order of the calls is
        // therefore the order on screen.
        QLabel* l = ui::labelled(this, QString::fromLatin1(caption), QString::fromLatin1(labelName), w, 8, 8 + row++ * 26, 130, width);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Box);
        l->setStyleSheet(QStringLiteral("background-color: #dcebff;"));
    };
    m_start = ui::namedDateEdit(this, QStringLiteral("dtpSDate"));
    place(m_start, "lblFrom", "Date   From ", 120);
    m_end = ui::namedDateEdit(this, QStringLiteral("dtpEDate"));
    place(m_end, "lblTo", "To ", 120);
    m_message = ui::namedEdit(this, QStringLiteral("txtStatementMsg"), 80);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    place(m_message, "lblStmtMsg", "Statement Message", 274);
    m_password = ui::namedEdit(this, QStringLiteral("txtMailPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    place(m_password, "lblMailPassword", "Mail Password", 274);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Send"), QStringLiteral("cmdSend"), [this] { send(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, 124, 100, 28, 8);
    ui::tabOrder({m_start, m_end, m_message, m_password, m_commands->buttons()[0], m_commands->buttons()[1]});
}

void frmEmailing::opening()
{
    m_message->clear();
    QDate start, end;
    // Both dates are filled through the references passed in.
    defaultStatementDates(db(), start, end);
    m_start->setDate(start);
    m_end->setDate(end);
}

void frmEmailing::send()
{
    MailSettings settings = readMailSettings(mailSettingsPath());
    // A typed password replaces the one read with the settings; a blank box keeps that one. Only
    // this local copy changes, and it goes when send() returns.
    if (!m_password->text().isEmpty()) settings.password = m_password->text();
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    // The two callbacks hold settings and progress by reference, so neither may be kept or called
    // after send() returns. An empty label is the run's signal to take the progress window down;
    // other labels are shown with their percentage.
    runStatementEmails(db(), Workstation::programFolder(), m_start->date(), m_end->date(), m_message->text(),
                       [&settings] { return makeSmtpTransport(settings); },
                       StatementRunHooks{[&progress](const QString& label, int percent) {
                           if (label.isEmpty()) progress.hide();
                           else progress.report(label, percent);
                       }});
}

}  // namespace qm::debtors
