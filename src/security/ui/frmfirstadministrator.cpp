/*
 * Collects a user name, a full name and a password typed twice for the first user of a new
 * database. ok() packs the boxes into a FirstAdministratorForm and leaves the work to
 * createFirstAdministrator(), whose outcome decides whether the window closes and whether it
 * returns a result. The sign-in window opens it modally and uses that result to fill in its own
 * user name.
 */
#include "security/ui/frmfirstadministrator.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::security {

namespace {
constexpr int kLabelX = 8;
constexpr int kLabelWidth = 120;
constexpr int kBoxX = 132;
constexpr int kBoxWidth = 200;
constexpr int kTop = 58;
constexpr int kRowHeight = 28;
}  // namespace

frmFirstAdministrator::frmFirstAdministrator(QWidget* parent)
    : FormWindow(kFirstAdministrator.name(), QStringLiteral("First Administrator"), parent)
{
    setFixedSize(344, 218);
    ui::openCentredOnScreen(this);
    QLabel* intro = label(QStringLiteral("This database has no users yet. Make its administrator, who then sets up the shop's "
                                         "other users."),
                          QStringLiteral("lblIntro"), false);
    intro->setWordWrap(true);
    intro->setGeometry(kLabelX, 8, 328, 42);
    auto row = [&](int index, const QString& caption, const char* labelName, const char* name, int maxLength) {
        QLineEdit* box = ui::namedEdit(this, QLatin1String(name), maxLength);
        // Rows are spaced evenly down from kTop: index 0 has its top at 58, and index 3 at 58 + 3
        // * 28 = 142.
        ui::labelled(this, caption, QLatin1String(labelName), box, kLabelX, kTop + index * kRowHeight, kLabelWidth, kBoxWidth);
        return box;
    };
    // The user window's boxes, as long as theirs.
    m_userName = row(0, QStringLiteral("&User Name"), "lblUserName", "txtUserName", 9);
    m_fullName = row(1, QStringLiteral("&Full Name"), "lblFullName", "txtFullName", 30);
    m_password = row(2, QStringLiteral("&Password"), "lblPassword", "txtPassword", 30);
    m_confirmation = row(3, QStringLiteral("&Confirm Password"), "lblConPass", "txtConPass", 30);
    ui::limitToColumns(QStringLiteral("SYSTEMUSERS"), {{m_userName, QStringLiteral("USERNAME")}, {m_fullName, QStringLiteral("FULLNAME")}});
    m_password->setEchoMode(QLineEdit::Password);
    m_confirmation->setEchoMode(QLineEdit::Password);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&OK"), QStringLiteral("cmdOK"), [this] { ok(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { close(); }}),
    });
    m_commands->place(180, 182, 76, 26, 4);
    const auto& b = m_commands->buttons();
    setDialogKeys(b[0], [this] { close(); });
    ui::tabOrder({m_userName, m_fullName, m_password, m_confirmation, b[0], b[1]});
}

// The header only forward-declares CommandRow, and unique_ptr needs the complete type to delete
// it, so the destructor has to be defined here and not in the header.
frmFirstAdministrator::~frmFirstAdministrator() = default;

void frmFirstAdministrator::ok()
{
    const FirstAdministratorForm form{m_userName->text(), m_fullName->text(), m_password->text(), m_confirmation->text()};
    switch (createFirstAdministrator(db(), form)) {
    case FirstAdministratorOutcome::Created:
        // The result carries the name without surrounding spaces, although the form was passed on
        // as typed. It is set before close() so that it is there when the opener looks.
        setResult({form.userName.trimmed()});
        close();
        break;
    case FirstAdministratorOutcome::CreatedElsewhere:
    // No result is set, so the opener sees the same as after Cancel.
    case FirstAdministratorOutcome::NotNew: close(); break;
    case FirstAdministratorOutcome::Refused:  // the boxes keep what was typed
    case FirstAdministratorOutcome::Failed: break;
    }
}

}  // namespace qm::security
