/*
 * Builds a one-record form for a branch, keyed by the number in its first box. Leaving that box
 * runs the lookup, which fills the other boxes when the branch exists and leaves them as they
 * stand when it does not, so the same form serves a new branch and a changed one. Saving gathers
 * the boxes into a record and passes it on with the number as typed. A created or updated result
 * empties the form for the next branch.
 */
#include "reference/ui/frmaddbranch.h"

#include "core/ui/figurebox.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "reference/branches.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reference {

frmAddBranch::frmAddBranch(QWidget* parent) : FormWindow(QStringLiteral("frmAddBranch"), QStringLiteral("Branch "), parent)
{
    setFixedSize(360, 260);
    int y = 10;
    // Places one caption and box, then moves y down a row, so the calls must stand in screen
    // order. The label takes the box's name with its first three letters swapped: txtNo gives
    // lblNo.
    auto text = [&](const QString& name, const QString& caption, int max) {
        label(caption, QStringLiteral("lbl") + name.mid(3))->setGeometry(8, y, 100, 21);
        QLineEdit* e = ui::namedEdit(this, name, max);
        // The number box ends at 182, which leaves its row free for the check box at 200.
        e->setGeometry(112, y, name == QLatin1String("txtNo") ? 70 : 236, 21);
        y += 30;
        return e;
    };
    m_no = text(QStringLiteral("txtNo"), QStringLiteral("Branch No "), 5);
    m_local = new QCheckBox(QStringLiteral("Local Branch"), this);
    m_local->setObjectName(QStringLiteral("cheLocal"));
    m_local->setGeometry(200, 10, 148, 21);
    m_name = text(QStringLiteral("txtName"), QStringLiteral("Branch Name "), 30);
    m_street = text(QStringLiteral("txtStreet"), QStringLiteral("Street "), 30);
    m_area = text(QStringLiteral("txtArea"), QStringLiteral("Area "), 30);
    m_city = text(QStringLiteral("txtCity"), QStringLiteral("City "), 30);
    m_tel = text(QStringLiteral("txtTel"), QStringLiteral("Telephone "), 30);
    ui::limitToColumns(QStringLiteral("BRANCHES"), {{m_name, "BRANCHNAME"}, {m_street, "STREET"}, {m_area, "AREA"}, {m_city, "CITY"}, {m_tel, "PHONENO"}});
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { clear(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(8, y + 10, 110, 27, 4);
    const auto& b = m_commands->buttons();
    ui::tabOrder({m_no, m_local, m_name, m_street, m_area, m_city, m_tel, b[0], b[1], b[2]});
    ui::onLeaving(m_no, [this] { return lookUp(); });
    ui::limitFigure(m_no, Figure::TypeNo, QStringLiteral("Add Branch Error"), QStringLiteral("Branch No"));
}

ui::Leave frmAddBranch::lookUp()
{
    if (!isNumeric(m_no->text())) {
        // A blank number may be left without a message, so the user can move on.
        if (m_no->text().isEmpty()) return ui::Leave::Taken;
        msgBox(QStringLiteral("Branch No must be numeric"), QStringLiteral("Add Branch Error"), MsgIcon::Warning);
        m_no->clear();
        return ui::refusedTo(m_no);
    }
    if (const auto r = Branches::find(db(), m_no->text())) {
        m_name->setText(r->name);
        m_street->setText(r->street);
        m_area->setText(r->area);
        m_city->setText(r->city);
        m_tel->setText(r->phone);
        m_local->setChecked(r->local);
    }
    return ui::Leave::Taken;
}

void frmAddBranch::save()
{
    BranchRecord r;
    r.name = m_name->text();
    r.street = m_street->text();
    r.area = m_area->text();
    r.city = m_city->text();
    r.phone = m_tel->text();
    r.local = m_local->isChecked();
    const auto result = Branches::save(db(), m_no->text(), r);
    // The typed values stay for correction; the user is only taken back to the number.
    if (result == Branches::SaveResult::InvalidNumber) m_no->setFocus();
    // With other results the form keeps what was typed, so nothing has to be entered again.
    if (result == Branches::SaveResult::Created || result == Branches::SaveResult::Updated) clear();
}

void frmAddBranch::clear()
{
    m_area->clear();
    m_city->clear();
    m_name->clear();
    m_no->clear();
    m_street->clear();
    m_tel->clear();
    m_local->setChecked(false);
    m_no->setFocus();
}

}  // namespace qm::reference
