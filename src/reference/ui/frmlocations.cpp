#include "reference/ui/frmlocations.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "reference/locations.h"
#include "reference/ui/uihelpers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

namespace {

// The name list is read again each time it is opened.
class NameBox : public QComboBox {
public:
    NameBox(QWidget* parent, std::function<void()> beforeOpen) : QComboBox(parent), m_beforeOpen(std::move(beforeOpen)) {}
    void showPopup() override
    {
        m_beforeOpen();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforeOpen;
};

}  // namespace

frmLocations::frmLocations(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLocations"));
    setWindowTitle(QStringLiteral("Locations"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* noRow = new QHBoxLayout;
    m_no = new QLineEdit(this);
    m_no->setObjectName(QStringLiteral("txtLocationNo"));
    m_add = new QPushButton(QStringLiteral("&Add"), this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    noRow->addWidget(m_no);
    noRow->addWidget(m_add);
    form->addRow(QStringLiteral("Location ID"), noRow);
    m_name = new NameBox(this, [this] { fillNames(); });
    m_name->setObjectName(QStringLiteral("cboLocationName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Location Name"), m_name);
    outer->addLayout(form);
    auto* buttons = new QHBoxLayout;
    const QList<QPair<QString, QString>> defs{{QStringLiteral("cmdSave"), QStringLiteral("&Save")},
                                              {QStringLiteral("cmdCancel"), QStringLiteral("Cance&l")},
                                              {QStringLiteral("cmdDelete"), QStringLiteral("&Delete")},
                                              {QStringLiteral("cmdClose"), QStringLiteral("&Close")}};
    QList<QPushButton*> made;
    for (const auto& [name, caption] : defs) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        made << b;
    }
    outer->addLayout(buttons);
    connect(made[0], &QPushButton::clicked, this, &frmLocations::save);
    connect(made[1], &QPushButton::clicked, this, &frmLocations::cancel);
    connect(made[2], &QPushButton::clicked, this, &frmLocations::remove);
    connect(made[3], &QPushButton::clicked, this, &QWidget::close);
    connect(m_add, &QPushButton::clicked, this, &frmLocations::add);
    onLeave(m_no, [this] { lookUpNumber(); });
    onLeave(m_name, [this] { lookUpName(); });
    installEnterAsTab(this, false);
}

void frmLocations::fillNames()
{
    try {
        const QStringList names = Locations::names(db());
        if (names.isEmpty()) return;
        const QString typed = m_name->currentText();
        m_name->clear();
        m_name->addItems(names);
        m_name->setEditText(typed);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::fix()
{
    m_no->setReadOnly(true);
    m_add->setEnabled(false);
}

void frmLocations::lookUpNumber()
{
    if (m_no->text().isEmpty()) return;
    try {
        if (const auto name = Locations::nameOf(db(), m_no->text())) {
            m_name->setEditText(*name);
            fix();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::lookUpName()
{
    if (m_name->currentText().isEmpty()) return;
    try {
        if (const auto id = Locations::numberOf(db(), m_name->currentText())) {
            m_no->setText(QString::number(*id));
            fix();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::add()
{
    try {
        if (const auto n = Locations::takeNextNumber(db())) {
            m_no->setText(QString::number(*n));
            fix();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::save()
{
    try {
        if (Locations::save(db(), m_no->text(), m_name->currentText(), g().UserId) == Locations::SaveResult::Saved) cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::remove()
{
    try {
        const auto result = Locations::remove(db(), m_no->text(), m_name->currentText());
        if (result == Locations::DeleteResult::NotFound || result == Locations::DeleteResult::Deleted) cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmLocations::cancel()
{
    m_no->clear();
    m_name->clear();
    m_name->setEditText(QString());
    m_no->setReadOnly(false);
    m_add->setEnabled(true);
    m_no->setFocus();
}

}  // namespace qm::reference
