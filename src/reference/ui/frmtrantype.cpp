#include "reference/ui/frmtrantype.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "reference/trantypes.h"
#include "reference/ui/uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

namespace {
const QString kError = QStringLiteral("Transaction Type Error");
}

frmTranType::frmTranType(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTranType"));
    setWindowTitle(QStringLiteral("Transaction Type"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);

    auto* noRow = new QHBoxLayout;
    m_no = new QLineEdit(this);
    m_no->setObjectName(QStringLiteral("txtTransNo"));
    m_add = new QPushButton(QStringLiteral(" &Add"), this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    noRow->addWidget(m_no);
    noRow->addWidget(m_add);
    form->addRow(QStringLiteral("Trans Type No"), noRow);
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("txtTranDesc"));
    m_desc->setMaxLength(25);
    form->addRow(QStringLiteral("Description"), m_desc);
    m_module = new QComboBox(this);
    m_module->setObjectName(QStringLiteral("cboModule"));
    m_module->setEditable(true);
    form->addRow(QStringLiteral("Module Where Used"), m_module);
    m_tender = new QLineEdit(this);
    m_tender->setObjectName(QStringLiteral("txtTenderType"));
    form->addRow(QStringLiteral("Tender Type"), m_tender);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cboTransCategory"));
    m_category->setEditable(true);
    form->addRow(QStringLiteral("Trans Category"), m_category);
    m_tenderValue = new QCheckBox(QStringLiteral("Tender &Values"), this);
    m_tenderValue->setObjectName(QStringLiteral("cheTenderAmt"));
    form->addRow(m_tenderValue);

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
    connect(made[0], &QPushButton::clicked, this, &frmTranType::save);
    connect(made[1], &QPushButton::clicked, this, &frmTranType::cancel);
    connect(made[2], &QPushButton::clicked, this, &frmTranType::remove);
    connect(made[3], &QPushButton::clicked, this, &QWidget::close);
    connect(m_add, &QPushButton::clicked, this, &frmTranType::add);
    onLeave(m_no, [this] { lookUp(); });
    onLeave(m_category, [this] { resolveCategory(); });
    pressButtonsOnEnter(this);
    installEnterAsTab(this);
    fillLists();
}

void frmTranType::fillLists()
{
    m_module->addItems(TranTypes::modules());
    m_module->setCurrentIndex(0);
    try {
        m_category->addItems(TranTypes::categoryNames(db()));
        if (m_category->count() > 0) m_category->setCurrentIndex(0);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::bind()
{
    m_no->setReadOnly(true);
    m_add->setEnabled(false);
}

void frmTranType::lookUp()
{
    if (m_no->isReadOnly()) return;
    if (m_no->text().isEmpty()) return;
    try {
        if (const auto r = TranTypes::find(db(), m_no->text())) {
            m_no->setText(QString::number(r->tranType));
            m_desc->setText(r->description);
            m_module->setEditText(r->module);
            m_tender->setText(r->tenderType);
            m_category->setEditText(r->categoryName);
            m_categoryId = r->categoryId;
            m_tenderValue->setChecked(r->tenderValue);
        }
        bind();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::add()
{
    try {
        if (const auto n = TranTypes::takeNextNumber(db())) {
            m_no->setText(QString::number(*n));
            bind();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::resolveCategory()
{
    try {
        if (const auto id = TranTypes::categoryId(db(), m_category->currentText())) {
            m_categoryId = *id;
        } else {
            m_categoryId = 0;
            msgBox(QStringLiteral("Invalid Category Name"), kError, MsgIcon::Warning);
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::save()
{
    try {
        QString problem;
        if (m_desc->text().isEmpty()) problem = QStringLiteral("Enter Transaction Type Description");
        else if (m_module->currentText().isEmpty()) problem = QStringLiteral("Select module where used");
        else if (m_tender->text().isEmpty()) problem = QStringLiteral("Enter Tender Type");
        else if (m_categoryId == 0) problem = QStringLiteral("Select Transaction Category");
        if (!problem.isEmpty()) {
            msgBox(problem, kError, MsgIcon::Warning);
            return;
        }
        TranTypeRecord r;
        r.description = m_desc->text();
        r.module = m_module->currentText();
        r.tenderType = m_tender->text();
        r.categoryId = m_categoryId;
        r.tenderValue = m_tenderValue->isChecked();
        TranTypes::save(db(), m_no->text(), r, g().UserId);
        cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::remove()
{
    try {
        if (m_no->text().isEmpty()) return;
        if (!askYesNo(QStringLiteral("Are you sure you want to delete this Transaction Type"), QStringLiteral("Transaction Type")))
            return;
        if (!TranTypes::remove(db(), m_no->text()))
            msgBox(QStringLiteral("Transaction Type Not Found"), QStringLiteral("Transaction Type"), MsgIcon::Information);
        cancel();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmTranType::cancel()
{
    m_desc->clear();
    m_module->setEditText(QString());
    m_category->setEditText(QString());
    m_tender->clear();
    m_no->clear();
    m_categoryId = 0;
    m_no->setReadOnly(false);
    m_add->setEnabled(true);
    m_tenderValue->setChecked(false);
    m_no->setFocus();
}

}  // namespace qm::reference
