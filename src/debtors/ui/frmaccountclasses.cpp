#include "debtors/ui/frmaccountclasses.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/keys.h"
#include "debtors/debtorclasses.h"
#include "debtors/debtoraccounts.h"
#include "core/ui/kit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::debtors {

namespace {

// A combo box whose list is read afresh each time it drops down.
class RefreshingCombo : public QComboBox {
public:
    std::function<void()> beforePopup;
    using QComboBox::QComboBox;
    void showPopup() override
    {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

}  // namespace

frmAccountClasses::frmAccountClasses(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAccountClasses"));
    setWindowTitle(QStringLiteral("Account Class"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_classId = new QLineEdit(this);
    m_classId->setObjectName(QStringLiteral("txtClassID"));
    auto* combo = new RefreshingCombo(this);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setObjectName(QStringLiteral("cboClassName"));
    combo->beforePopup = [this] { ui::runGuarded([this] { fillNameList(); }); };
    m_className = combo;
    ui::limitToColumns(QStringLiteral("DEBTOR_CLASSES"), {{combo->lineEdit(), "CLASSNAME"}});
    m_period = new QLineEdit(this);
    m_period->setObjectName(QStringLiteral("txtAccPeriodDays"));
    m_discount = new QLineEdit(this);
    m_discount->setObjectName(QStringLiteral("txtDiscount"));
    m_interest = new QLineEdit(this);
    m_interest->setObjectName(QStringLiteral("txtInterest"));
    form->addRow(QStringLiteral("Class ID "), m_classId);
    form->addRow(QStringLiteral("Class Name "), m_className);
    form->addRow(QStringLiteral("Acc Period "), m_period);
    form->addRow(QStringLiteral("Discount % "), m_discount);
    form->addRow(QStringLiteral("Interest % "), m_interest);
    outer->addLayout(form);
    auto* buttons = new QHBoxLayout;
    m_add = ui::namedButton(this, QStringLiteral("&Add"), QStringLiteral("cmdAdd"), false);
    m_add->setAutoDefault(false);  // Enter on Add moves on
    auto* saveB = ui::namedButton(this, QStringLiteral("&Save"), QStringLiteral("cmdSave"), false);
    auto* deleteB = ui::namedButton(this, QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), false);
    auto* cancelB = ui::namedButton(this, QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), false);
    auto* closeB = ui::namedButton(this, QStringLiteral("&Close"), QStringLiteral("cmdClose"), false);
    for (auto* b : {m_add, saveB, deleteB, cancelB, closeB}) buttons->addWidget(b);
    outer->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { add(); }); });
    connect(saveB, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { save(); }); });
    connect(deleteB, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { remove(); }); });
    connect(cancelB, &QPushButton::clicked, this, [this] { ui::runGuarded([this] { cancel(); }); });
    connect(closeB, &QPushButton::clicked, this, &QWidget::close);
    ui::onFocusOut(m_classId, [this] { lookUpByNumber(); });
    ui::onFocusOut(m_className, [this] {
        if (!m_className->currentText().isEmpty()) ui::runGuarded([this] { lookUpByName(); });
    });
    installEnterAsTab(this);
    installHelpKey(this, QStringLiteral("Inventory"));
}

void frmAccountClasses::enterInHand()
{
    m_classId->setReadOnly(true);
    m_add->setEnabled(false);
}

void frmAccountClasses::lookUpByNumber()
{
    const auto c = findClassByCode(db(), m_classId->text());
    if (!c) return;
    m_className->setCurrentText(c->name);
    m_period->setText(c->periodDays);
    m_discount->setText(c->discount);
    m_interest->setText(c->interest);
    enterInHand();
}

void frmAccountClasses::lookUpByName()
{
    const auto c = findClassByName(db(), m_className->currentText());
    if (!c) return;
    m_classId->setText(QString::number(c->code));
    m_period->setText(c->periodDays);
    m_period->selectAll();
    m_discount->setText(c->discount);
    m_interest->setText(c->interest);
    enterInHand();
}

void frmAccountClasses::fillNameList()
{
    m_className->clear();
    m_className->addItems(classNames(db()));
    m_className->setCurrentIndex(-1);
    m_className->setCurrentText(QString());
}

void frmAccountClasses::add()
{
    const auto n = takeNextClassNo(db());
    if (!n) return;
    m_classId->setText(QString::number(*n));
    enterInHand();
}

void frmAccountClasses::save()
{
    if (m_className->currentText().isEmpty()) {
        msgBox(QStringLiteral("Enter Account Class Name"), QStringLiteral("Classes Error"), MsgIcon::Warning);
        return;
    }
    QString discount = m_discount->text(), interest = m_interest->text();
    normaliseClassTerms(discount, interest);
    m_discount->setText(discount);
    m_interest->setText(interest);
    saveClass(db(), m_classId->text(), m_className->currentText(), m_period->text(), discount, interest);
    cancel();
}

void frmAccountClasses::remove()
{
    if (m_classId->text().isEmpty()) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to delete this account class"), QStringLiteral("Classes"),
                  MsgIcon::Question, true))
        return;
    if (!deleteClass(db(), m_classId->text()))
        msgBox(QStringLiteral("Account Class Not Found"), QStringLiteral("Classes"), MsgIcon::Information);
    cancel();
}

void frmAccountClasses::cancel()
{
    m_add->setEnabled(true);
    m_classId->setReadOnly(false);
    m_classId->clear();
    m_period->clear();
    m_className->clear();
    m_className->setCurrentText(QString());
    m_classId->setFocus();
}

}  // namespace qm::debtors
