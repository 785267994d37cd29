#include "security/ui/frmuseraccounts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace qm::security {

namespace {
// Places in the window, in pixels (the labels on the left, the boxes at 120).
constexpr int kLabelX = 8;
constexpr int kBoxX = 120;
constexpr int kRowHeight = 28;
constexpr int kTop = 10;
const char* kLabelStyle = "background-color: rgb(192, 192, 255);";
}  // namespace

frmUserAccounts::frmUserAccounts(QWidget* parent) : FormWindow(QStringLiteral("frmUserAccounts"), QStringLiteral("User Accounts"), parent)
{
    setFixedSize(321, 277);
    auto labelAt = [&](int row, const QString& caption, const char* name) {
        QLabel* l = label(caption, QLatin1String(name), false);
        l->setStyleSheet(QLatin1String(kLabelStyle));
        l->setGeometry(kLabelX, kTop + row * kRowHeight, 108, 21);
        return l;
    };
    auto edit = [&](int row, const char* name, int maxLength, int width) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setGeometry(kBoxX, kTop + row * kRowHeight, width, 21);
        return e;
    };
    labelAt(0, QStringLiteral(" User Name "), "Label1");
    m_userName = edit(0, "txtUserName", 9, 185);
    labelAt(1, QStringLiteral(" Full Name "), "Label2");
    m_fullName = edit(1, "txtFullName", 30, 193);
    labelAt(2, QStringLiteral(" Position "), "Label3");
    m_position = edit(2, "txtPosition", 30, 193);
    ui::limitToColumns(QStringLiteral("SYSTEMUSERS"), {{m_userName, "USERNAME"}, {m_fullName, "FULLNAME"}, {m_position, "POSITION"}});
    labelAt(3, QStringLiteral(" Initial Password "), "Label4");
    m_password = edit(3, "txtPassword", 30, 193);
    m_password->setEchoMode(QLineEdit::Password);
    labelAt(4, QStringLiteral("Confirm Password "), "Label5");
    m_conPass = edit(4, "txtConPass", 30, 193);
    m_conPass->setEchoMode(QLineEdit::Password);
    m_supervisor = new QCheckBox(QStringLiteral("     Till Supervisor"), this);
    m_supervisor->setObjectName(QStringLiteral("cheSupervisor"));
    m_supervisor->setLayoutDirection(Qt::RightToLeft);
    m_supervisor->setStyleSheet(QLatin1String(kLabelStyle));
    m_supervisor->setGeometry(kLabelX, kTop + 5 * kRowHeight, 124, 21);
    labelAt(6, QStringLiteral("User Group "), "Label6");
    m_group = new ui::PopupComboBox(this);
    m_group->setObjectName(QStringLiteral("cboGroupName"));
    m_group->setGeometry(kBoxX, kTop + 6 * kRowHeight, 193, 23);
    labelAt(7, QStringLiteral("Ranking "), "lblRanking");
    m_ranking = edit(7, "txtRanking", 1, 65);
    m_groupId = new QLineEdit(this);
    m_groupId->setObjectName(QStringLiteral("txtGroupId"));
    m_groupId->setReadOnly(true);
    m_groupId->setFocusPolicy(Qt::NoFocus);
    m_groupId->hide();

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { cancel(); }}),
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), [this] { remove(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_commands->place(8, 240, 73, 27, 4);
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_userName, m_fullName, m_position, m_password, m_conPass, m_supervisor, m_group, m_ranking, b[0], b[1],
                  b[2], b[3]});

    // A user of a class above the operator's keeps the operator in the name
    // box; a higher account (or one of a group that is gone) is said and
    // stops a command given from the box, the focus going on as moved.
    ui::onLeaving(m_userName, [this] {
        UserAccountForm f = form();
        const auto outcome = m_logic.loadUser(f);
        display(f);
        // A user loaded or a new one begun: what is typed in these boxes
        // replaces what they show, however the keys reach them (the ranking
        // after an authorisation for the group too).
        if (outcome == UserAccounts::LoadOutcome::NewUser || outcome == UserAccounts::LoadOutcome::Loaded)
            for (QLineEdit* e : {m_fullName, m_position, m_conPass, m_ranking, m_password}) e->selectAll();
        switch (outcome) {
        case UserAccounts::LoadOutcome::ClassRefused: return ui::Leave::Refused;
        case UserAccounts::LoadOutcome::Refused:
        case UserAccounts::LoadOutcome::Failed: return ui::refusedMovingOn();
        default: return ui::Leave::Taken;
        }
    });
    // A group, a ranking or a confirmation refused on leaving is put back as
    // the operator moves on; a command never takes what was put back: one
    // refused with a box stops it, the entry as typed; one put back in
    // silence (no such group, a ranking that is no number) and a
    // confirmation that differs are the save's to judge ("Invalid user
    // group. Select group", the default ranking, "Passwords Do Not Tally").
    ui::onFocusIn(m_group, [this] { m_logic.enterGroup(form()); });
    ui::onLeaving(m_group, [this] {
        // The box the operator is moving to already has the focus.
        const QPointer<QWidget> next = QApplication::focusWidget();
        UserAccountForm f = form();
        const UserAccounts::Choice choice = m_logic.chooseGroup(f);
        const QString chosen = f.groupName;
        f.groupName = m_group->currentText();
        display(f);
        // An authorisation asked for the group takes the keys on the way,
        // and they come back to the ranking without its entering: the
        // ranking is entered here as the move would have entered it, so a
        // ranking typed next replaces the one shown and a higher rank is
        // asked for against the ranking the box holds now.
        if (next == m_ranking) {
            m_logic.enterRanking(form());
            m_ranking->selectAll();
        }
        return answer(m_group, choice, chosen);
    });
    ui::onFocusIn(m_ranking, [this] { m_logic.enterRanking(form()); });
    ui::onLeaving(m_ranking, [this] {
        UserAccountForm f = form();
        const UserAccounts::Choice choice = m_logic.validateRanking(f);
        return answer(m_ranking, choice, f.ranking);
    });
    ui::onLeaving(m_conPass, [this] {
        return ui::commandJudges([this] { run([this](UserAccountForm& f) { m_logic.validateConfirmation(f); }); });
    });

    m_logic.load();
    m_group->setItems(m_logic.groupNames());
    if (!m_logic.groupNames().isEmpty()) m_group->setEditText(m_logic.groupNames().first());
}

QLineEdit* frmUserAccounts::box(const QString& name) const { return findChild<QLineEdit*>(name); }

UserAccountForm frmUserAccounts::form() const
{
    UserAccountForm f;
    f.userName = m_userName->text();
    f.fullName = m_fullName->text();
    f.position = m_position->text();
    f.password = m_password->text();
    f.conPass = m_conPass->text();
    f.supervisor = m_supervisor->isChecked();
    f.groupId = m_groupId->text();
    f.groupName = m_group->currentText();
    f.ranking = m_ranking->text();
    return f;
}

void frmUserAccounts::display(const UserAccountForm& f)
{
    auto set = [](QLineEdit* e, const QString& t) {
        if (e->text() != t) e->setText(t);
    };
    set(m_userName, f.userName);
    set(m_fullName, f.fullName);
    set(m_position, f.position);
    set(m_password, f.password);
    set(m_conPass, f.conPass);
    m_supervisor->setChecked(f.supervisor);
    set(m_groupId, f.groupId);
    if (m_group->currentText() != f.groupName) m_group->setEditText(f.groupName);
    set(m_ranking, f.ranking);
}

ui::Leave frmUserAccounts::answer(QWidget* box, UserAccounts::Choice choice, const QString& shown)
{
    switch (choice) {
    case UserAccounts::Choice::Taken: break;
    case UserAccounts::Choice::Refused: return ui::putBack(box, shown);
    case UserAccounts::Choice::NotFound: return ui::commandJudges([box, shown] { return ui::putBack(box, shown); });
    }
    if (auto* group = qobject_cast<QComboBox*>(box); group && group->currentText() != shown) group->setEditText(shown);
    return ui::Leave::Taken;
}

template <class Step>
void frmUserAccounts::run(Step step)
{
    UserAccountForm f = form();
    step(f);
    display(f);
}

void frmUserAccounts::save()
{
    UserAccountForm f = form();
    const auto outcome = m_logic.save(f);
    display(f);
    if (outcome == UserAccounts::SaveOutcome::Created || outcome == UserAccounts::SaveOutcome::Updated) m_userName->setFocus();
}

void frmUserAccounts::cancel()
{
    UserAccountForm f;
    UserAccounts::clear(f);
    display(f);
    m_userName->setFocus();
}

void frmUserAccounts::remove()
{
    UserAccountForm f = form();
    if (m_logic.remove(f)) {
        display(f);
        m_userName->setFocus();
    }
}

}  // namespace qm::security
