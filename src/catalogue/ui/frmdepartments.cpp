#include "catalogue/ui/frmdepartments.h"

#include "catalogue/departments.h"
#include "catalogue/pricechain.h"
#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace qm::catalogue {

class RefillingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

namespace {

template <class F>
void trapped(F&& f)
{
    try {
        f();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

QPushButton* makeButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength) e->setMaxLength(maxLength);
    return e;
}

RefillingComboBox* makeNameBox(QWidget* parent, const char* name)
{
    auto* c = new RefillingComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Enter moves on from the boxes; F7 and Esc close; the buttons keep Enter.
bool standardKeys(QWidget* window, const std::function<void()>& moveOn, QObject* watched, QEvent* event,
                  const QList<QObject*>& enterMovesOn)
{
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F7 || key == Qt::Key_Escape) {
        window->close();
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
        for (QObject* o : enterMovesOn)
            if (o == watched || (o->isWidgetType() && static_cast<QWidget*>(o)->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
                moveOn();
                return true;
            }
    }
    return false;
}

bool leaving(QEvent* event)
{
    if (event->type() != QEvent::FocusOut) return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

frmDepartments::frmDepartments(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDepartments"));
    setWindowTitle(QStringLiteral("Departments"));
    txtDeptID = makeEdit(this, "txtDeptID", 3);
    cmdAdd = makeButton(this, "cmdAdd", "&Add");
    cboDeptName = makeNameBox(this, "cboDeptName");
    cboSectName = new QComboBox(this);
    cboSectName->setObjectName(QStringLiteral("cboSectName"));
    cboSectName->setEditable(true);
    cboSectName->setInsertPolicy(QComboBox::NoInsert);
    cboSectName->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    txtMarkup = makeEdit(this, "txtMarkup", 6);
    chkAppyMarkup = new QCheckBox(QStringLiteral("Apply Markup"), this);
    chkAppyMarkup->setObjectName(QStringLiteral("chkAppyMarkup"));
    cmdSave = makeButton(this, "cmdSave", "&Save");
    cmdCancel = makeButton(this, "cmdCancel", "Cance&l");
    cmdDelete = makeButton(this, "cmdDelete", "&Delete");
    cmdClose = makeButton(this, "cmdClose", "&Close");
    txtSectionID = makeEdit(this, "txtSectionID");
    txtSectionID->hide();
    txtSectionID->setEnabled(false);

    auto* form = new QFormLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(txtDeptID);
    idRow->addWidget(cmdAdd);
    form->addRow(QStringLiteral("Dept ID"), idRow);
    form->addRow(QStringLiteral("Dept Name"), cboDeptName);
    form->addRow(QStringLiteral("Section"), cboSectName);
    form->addRow(QStringLiteral("Markup % "), txtMarkup);
    form->addRow(QString(), chkAppyMarkup);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdCancel, cmdDelete, cmdClose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    QWidget* order[] = {txtDeptID, cmdAdd, cboDeptName, cboSectName, txtMarkup, chkAppyMarkup, cmdSave, cmdCancel, cmdDelete, cmdClose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    cboDeptName->beforePopup = [this] { refillNames(); };
    connect(cmdAdd, &QPushButton::clicked, this, &frmDepartments::add);
    connect(cmdSave, &QPushButton::clicked, this, &frmDepartments::save);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDepartments::cancel);
    connect(cmdDelete, &QPushButton::clicked, this, &frmDepartments::remove);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    loadSections();
}

void frmDepartments::loadSections()
{
    trapped([&] {
        cboSectName->clear();
        const QStringList names = ShopSections::names(db());
        cboSectName->addItems(names);
        cboSectName->setEditText(names.value(0));
    });
}

void frmDepartments::refillNames()
{
    trapped([&] {
        cboDeptName->clear();
        cboDeptName->setEditText(QString());
        cboDeptName->addItems(Departments::names(db()));
        cboDeptName->setCurrentIndex(-1);
    });
}

void frmDepartments::lookupByNumber()
{
    if (!isNumeric(txtDeptID->text())) return;
    trapped([&] {
        const auto row = Departments::byNumber(db(), toInt32(txtDeptID->text()));
        if (!row) return;
        if (row->value(1).isNull() || row->value(2).isNull()) throw AppError(94, QStringLiteral("Invalid use of Null"));
        cboDeptName->setEditText(row->value(1).toString());
        txtSectionID->setText(row->value(2).toString());
        if (const auto s = ShopSections::byNumber(db(), row->value(2).toInt())) cboSectName->setEditText(s->value(1).toString());
        const Money markup = Money::fromVariant(row->value(3));
        if (!markup.isZero()) {
            txtMarkup->setText(fmt::plain(markup));
            txtMarkup->selectAll();
        } else {
            txtMarkup->clear();
        }
        txtDeptID->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmDepartments::lookupByName()
{
    const QString name = cboDeptName->currentText();
    if (name.isEmpty()) return;
    trapped([&] {
        const auto row = Departments::byName(db(), name);
        if (!row) return;
        txtDeptID->setText(row->value(0).toString());
        const Money markup = Money::fromVariant(row->value(3));
        if (!markup.isZero()) txtMarkup->setText(fmt::plain(markup));
        else txtMarkup->clear();
        txtDeptID->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmDepartments::chooseSection()
{
    const QString text = cboSectName->currentText();
    if (text.isEmpty()) return;
    trapped([&] {
        if (const auto row = ShopSections::byName(db(), text)) txtSectionID->setText(row->value(0).toString());
    });
}

void frmDepartments::add()
{
    trapped([&] {
        const auto n = Departments::takeNumber(db());
        if (!n) return;
        txtDeptID->setText(QString::number(*n));
        txtDeptID->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmDepartments::save()
{
    trapped([&] {
        Departments::Fields f{txtDeptID->text(), cboDeptName->currentText(), txtSectionID->text(), txtMarkup->text(),
                              chkAppyMarkup->isChecked()};
        const bool saved = Departments::save(db(), f);
        txtMarkup->setText(f.markup);
        if (saved) cancel();
    });
}

void frmDepartments::remove()
{
    if (txtDeptID->text().isEmpty()) return;
    trapped([&] {
        if (!askYesNo(QStringLiteral("Are you sure you want to delete this Department"), QStringLiteral("Departments"),
                      MsgIcon::Question, true))
            return;
        if (!Departments::remove(db(), toInt32(txtDeptID->text())))
            msgBox(QStringLiteral("Department Not Found"), QStringLiteral("Departments"), MsgIcon::Information);
        cancel();
    });
}

void frmDepartments::cancel()
{
    cmdAdd->setEnabled(true);
    txtDeptID->setReadOnly(false);
    txtDeptID->clear();
    txtSectionID->setText(QStringLiteral("0"));
    cboDeptName->clear();
    cboDeptName->setEditText(QString());
    txtMarkup->clear();
    chkAppyMarkup->setChecked(false);
    txtDeptID->setFocus();
}

bool frmDepartments::eventFilter(QObject* watched, QEvent* event)
{
    if (standardKeys(this, [this] { focusNextChild(); }, watched, event, {txtDeptID, cmdAdd, cboDeptName, cboSectName, txtMarkup, chkAppyMarkup})) return true;
    if (leaving(event)) {
        if (watched == txtDeptID) lookupByNumber();
        else if (watched == cboDeptName) lookupByName();
        else if (watched == cboSectName) chooseSection();
    }
    return QWidget::eventFilter(watched, event);
}

frmShopSection::frmShopSection(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShopSection"));
    setWindowTitle(QStringLiteral("Section"));
    txtSectionId = makeEdit(this, "txtSectionId");
    cmdClose = makeButton(this, "cmdClose", "&Close");
    cboSectName = makeNameBox(this, "cboSectName");
    cmdSave = makeButton(this, "cmdSave", "&Save");
    cmdCancel = makeButton(this, "cmdCancel", "Cance&l");
    cmdAdd = makeButton(this, "cmdAdd", "&Add");
    auto* form = new QFormLayout;
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(txtSectionId);
    idRow->addWidget(cmdAdd);
    form->addRow(QStringLiteral("Section ID"), idRow);
    form->addRow(QStringLiteral("Section Name"), cboSectName);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdCancel, cmdClose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    QWidget* order[] = {txtSectionId, cmdClose, cboSectName, cmdSave, cmdCancel, cmdAdd};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    cboSectName->beforePopup = [this] { refillNames(); };
    connect(cmdAdd, &QPushButton::clicked, this, &frmShopSection::add);
    connect(cmdSave, &QPushButton::clicked, this, &frmShopSection::save);
    connect(cmdCancel, &QPushButton::clicked, this, &frmShopSection::cancel);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmShopSection::refillNames()
{
    trapped([&] {
        cboSectName->clear();
        cboSectName->setEditText(QString());
        cboSectName->addItems(ShopSections::names(db()));
        cboSectName->setCurrentIndex(-1);
    });
}

void frmShopSection::lookupByNumber()
{
    if (!isNumeric(txtSectionId->text())) return;
    trapped([&] {
        const auto row = ShopSections::byNumber(db(), toInt32(txtSectionId->text()));
        if (!row) return;
        if (row->value(1).isNull()) throw AppError(94, QStringLiteral("Invalid use of Null"));
        cboSectName->setEditText(row->value(1).toString());
        txtSectionId->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmShopSection::lookupByName()
{
    const QString name = cboSectName->currentText();
    if (name.isEmpty()) return;
    trapped([&] {
        const auto row = ShopSections::byName(db(), name);
        if (!row) return;
        txtSectionId->setText(row->value(0).toString());
        txtSectionId->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmShopSection::add()
{
    trapped([&] {
        const auto n = ShopSections::takeNumber(db());
        if (!n) return;
        txtSectionId->setText(QString::number(*n));
        txtSectionId->setReadOnly(true);
        cmdAdd->setEnabled(false);
    });
}

void frmShopSection::save()
{
    trapped([&] {
        if (ShopSections::save(db(), txtSectionId->text(), cboSectName->currentText(), g().UserId)) cancel();
    });
}

void frmShopSection::cancel()
{
    cmdAdd->setEnabled(true);
    txtSectionId->setReadOnly(false);
    txtSectionId->clear();
    cboSectName->clear();
    cboSectName->setEditText(QString());
    txtSectionId->setFocus();
}

bool frmShopSection::eventFilter(QObject* watched, QEvent* event)
{
    if (standardKeys(this, [this] { focusNextChild(); }, watched, event, {txtSectionId, cboSectName, cmdAdd})) return true;
    if (leaving(event)) {
        if (watched == txtSectionId) lookupByNumber();
        else if (watched == cboSectName) lookupByName();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm::catalogue
