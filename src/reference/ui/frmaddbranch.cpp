#include "reference/ui/frmaddbranch.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "core/valueconv.h"
#include "reference/branches.h"
#include "reference/ui/uihelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

frmAddBranch::frmAddBranch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAddBranch"));
    setWindowTitle(QStringLiteral("Branch "));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto text = [&](const QString& name, const QString& label, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(max);
        form->addRow(label, e);
        return e;
    };
    m_no = text(QStringLiteral("txtNo"), QStringLiteral("Branch No "), 5);
    m_local = new QCheckBox(QStringLiteral("Local Branch"), this);
    m_local->setObjectName(QStringLiteral("cheLocal"));
    form->addRow(m_local);
    m_name = text(QStringLiteral("txtName"), QStringLiteral("Branch Name "), 30);
    m_street = text(QStringLiteral("txtStreet"), QStringLiteral("Street "), 30);
    m_area = text(QStringLiteral("txtArea"), QStringLiteral("Area "), 30);
    m_city = text(QStringLiteral("txtCity"), QStringLiteral("City "), 30);
    m_tel = text(QStringLiteral("txtTel"), QStringLiteral("Telephone "), 30);
    outer->addLayout(form);
    auto* buttons = new QHBoxLayout;
    const QList<QPair<QString, QString>> defs{{QStringLiteral("cmdSave"), QStringLiteral("&Save (F2)")},
                                              {QStringLiteral("cmdCancel"), QStringLiteral("Cance&l (F6)")},
                                              {QStringLiteral("cmdClose"), QStringLiteral("&Close (F7)")}};
    QList<QPushButton*> made;
    for (const auto& [name, caption] : defs) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        made << b;
    }
    outer->addLayout(buttons);
    connect(made[0], &QPushButton::clicked, this, &frmAddBranch::save);
    connect(made[1], &QPushButton::clicked, this, &frmAddBranch::clear);
    connect(made[2], &QPushButton::clicked, this, &QWidget::close);
    onLeave(m_no, [this] { lookUp(); });
    onKey(this, QKeySequence(Qt::Key_F2), [this] { save(); });
    onKey(this, QKeySequence(Qt::Key_F6), [this] { clear(); });
    installEnterAsTab(this);
}

void frmAddBranch::lookUp()
{
    try {
        if (!isNumeric(m_no->text())) {
            if (!m_no->text().isEmpty()) {
                msgBox(QStringLiteral("Branch No must be numeric"), QStringLiteral("Add Branch Error"), MsgIcon::Warning);
                m_no->clear();
                m_no->setFocus();
            }
            return;
        }
        if (const auto r = Branches::find(db(), m_no->text())) {
            m_name->setText(r->name);
            m_street->setText(r->street);
            m_area->setText(r->area);
            m_city->setText(r->city);
            m_tel->setText(r->phone);
            m_local->setChecked(r->local);
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmAddBranch::save()
{
    try {
        BranchRecord r;
        r.name = m_name->text();
        r.street = m_street->text();
        r.area = m_area->text();
        r.city = m_city->text();
        r.phone = m_tel->text();
        r.local = m_local->isChecked();
        const auto result = Branches::save(db(), m_no->text(), r);
        if (result == Branches::SaveResult::InvalidNumber) m_no->setFocus();
        if (result == Branches::SaveResult::Created || result == Branches::SaveResult::Updated) clear();
    } catch (const AppError& e) {
        showStandardError(e);
    }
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
