#include "debtors/ui/frmemailing.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/keys.h"
#include "core/workstation.h"
#include "debtors/emailing.h"
#include "core/ui/frmprogress.h"
#include "core/ui/kit.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::debtors {

frmEmailing::frmEmailing(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEmailing"));
    setWindowTitle(QStringLiteral("Email Statements"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Box);
        l->setStyleSheet(QStringLiteral("background-color: #dcebff;"));
        return l;
    };
    m_start = new QDateEdit(this);
    m_start->setObjectName(QStringLiteral("dtpSDate"));
    m_start->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_start->setCalendarPopup(true);
    m_end = new QDateEdit(this);
    m_end->setObjectName(QStringLiteral("dtpEDate"));
    m_end->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_end->setCalendarPopup(true);
    form->addRow(label("lblFrom", "Date   From "), m_start);
    form->addRow(label("lblTo", "To "), m_end);
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("txtStatementMsg"));
    m_message->setMaxLength(80);
    QFont bold = m_message->font();
    bold.setBold(true);
    m_message->setFont(bold);
    form->addRow(label("lblStmtMsg", "Statement Message"), m_message);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtMailPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(label("lblMailPassword", "Mail Password"), m_password);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* sendButton = ui::namedButton(this, QStringLiteral("&Send"), QStringLiteral("cmdSend"), false);
    auto* close = ui::namedButton(this, QStringLiteral("&Close"), QStringLiteral("cmdClose"), false);
    buttons->addWidget(sendButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(sendButton, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { send(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterAsTab(this, true);
}

void frmEmailing::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    ui::runGuarded([this] { opening(); });
}

void frmEmailing::opening()
{
    m_message->clear();
    QDate start, end;
    defaultStatementDates(db(), start, end);
    m_start->setDate(start);
    m_end->setDate(end);
}

void frmEmailing::send()
{
    MailSettings settings = readMailSettings(mailSettingsPath());
    if (!m_password->text().isEmpty()) settings.password = m_password->text();
    ui::BusyPointer busy;
    ui::ProgressWindow progress;
    runStatementEmails(db(), Workstation::programFolder(), m_start->date(), m_end->date(), m_message->text(),
                       [&settings] { return makeSmtpTransport(settings); },
                       StatementRunHooks{[&progress](const QString& label, int percent) {
                           if (label.isEmpty()) progress.hide();
                           else progress.report(label, percent);
                       }});
}

}  // namespace qm::debtors
