#include "suppliers/ui/frmsuppliermerge.h"

#include "suppliers/suppliermerge.h"
#include "suppliers/suppliers.h"
#include "suppliers/ui/supplierwindows.h"
#include "core/ui/kit.h"
#include "core/globals.h"
#include "core/valueconv.h"
#include "core/windows.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::catalogue {

frmSupplierMerge::frmSupplierMerge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSupplierMerge"));
    setWindowTitle(QStringLiteral("Merge Suppliers"));
    fmeSource = new QGroupBox(QStringLiteral("Source "), this);
    fmeSource->setObjectName(QStringLiteral("fmeSource"));
    fmeDestin = new QGroupBox(QStringLiteral("Destination"), this);
    fmeDestin->setObjectName(QStringLiteral("fmeDestin"));
    txtSourceSupName = ui::namedEdit(fmeSource, QStringLiteral("txtSourceSupName"), 30);
    txtSourceSupCode = ui::namedEdit(fmeSource, QStringLiteral("txtSourceSupCode"));
    txtDestinSupName = ui::namedEdit(fmeDestin, QStringLiteral("txtDestinSupName"), 30);
    txtDestinSupCode = ui::namedEdit(fmeDestin, QStringLiteral("txtDestinSupCode"));
    for (QLineEdit* hidden : {txtSourceSupCode, txtDestinSupCode}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    auto* sourceForm = new QFormLayout(fmeSource);
    sourceForm->addRow(QStringLiteral("Supplier Name "), txtSourceSupName);
    auto* destinForm = new QFormLayout(fmeDestin);
    destinForm->addRow(QStringLiteral("Supplier Name "), txtDestinSupName);
    cmdMerge = ui::namedButton(this, QStringLiteral("Merge (F2)"), QStringLiteral("cmdMerge"), false);
    cmdCancel = ui::namedButton(this, QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), false);
    cmdClose = ui::namedButton(this, QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdMerge, cmdCancel, cmdClose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fmeSource);
    outer->addWidget(fmeDestin);
    outer->addLayout(buttons);
    QWidget* order[] = {txtSourceSupName, txtDestinSupName, cmdMerge, cmdCancel, cmdClose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(cmdMerge, &QPushButton::clicked, this, &frmSupplierMerge::merge);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSupplierMerge::cancel);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget* w : {static_cast<QWidget*>(txtSourceSupName), static_cast<QWidget*>(txtDestinSupName),
                       static_cast<QWidget*>(cmdMerge), static_cast<QWidget*>(cmdCancel), static_cast<QWidget*>(cmdClose)})
        w->installEventFilter(this);
    txtSourceSupName->setFocus();
}

bool frmSupplierMerge::eventFilter(QObject* watched, QEvent* event)
{
    const bool nameBox = watched == txtSourceSupName || watched == txtDestinSupName;
    if (nameBox && event->type() == QEvent::FocusIn) m_remembered = static_cast<QLineEdit*>(watched)->text();
    if (nameBox && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == txtSourceSupName) nameLostFocus(txtSourceSupName, txtSourceSupCode);
            else nameLostFocus(txtDestinSupName, txtDestinSupCode);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        switch (key) {
        case Qt::Key_F2: merge(); return true;
        case Qt::Key_F6: cancel(); return true;
        case Qt::Key_F7:
        case Qt::Key_Escape: close(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (nameBox) {
                focusNextChild();
                return true;
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSupplierMerge::nameLostFocus(QLineEdit* name, QLineEdit* code)
{
    if (m_clearing || name->text() == m_remembered) return;
    trapped([&] {
        code->clear();
        g().SearchString = name->text();
        showWindow(QStringLiteral("frmSupplierNames"), WindowMode::Modal);
        // The text now counts as seen, whatever the list handed back.
        m_remembered = name->text();
        if (g().SearchString.isEmpty()) return;
        code->setText(g().SearchString);
        if (code == txtSourceSupCode) lookupSource();
        else lookupDestination();
        g().SearchString.clear();
    });
}

void frmSupplierMerge::lookupSource()
{
    if (txtSourceSupCode->text().isEmpty()) return;
    trapped([&] {
        const auto s = Suppliers::find(db(), txtSourceSupCode->text());
        if (!s) return;
        txtSourceSupCode->setText(s->code);
        txtSourceSupName->setText(s->name);
    });
}

void frmSupplierMerge::lookupDestination()
{
    if (txtDestinSupCode->text().isEmpty()) return;
    trapped([&] {
        const auto s = Suppliers::find(db(), txtDestinSupCode->text());
        if (!s) return;
        if (isNumeric(txtSourceSupCode->text()) && toInt32(txtSourceSupCode->text()) == toInt32(s->code)) {
            msgBox(QStringLiteral("Destination Supplier May not be the same as source"), QStringLiteral("Supplier Merge Error"),
                   MsgIcon::Warning);
            txtDestinSupName->selectAll();
            txtDestinSupName->setFocus();
            return;
        }
        txtDestinSupCode->setText(s->code);
        txtDestinSupName->setText(s->name);
    });
}

void frmSupplierMerge::merge()
{
    trapped([&] {
        SupplierMerge::Focus focus = SupplierMerge::Focus::None;
        bool merged = false;
        {
            ProgressWindow progress;
            merged = SupplierMerge::merge(db(), txtSourceSupCode->text(), txtDestinSupCode->text(), &focus, progress.progress());
        }
        if (!merged) {
            if (focus == SupplierMerge::Focus::Source) txtSourceSupName->setFocus();
            if (focus == SupplierMerge::Focus::Destination) txtDestinSupName->setFocus();
            return;
        }
        cancel();
        msgBox(QStringLiteral("Supplier merged Surccessfully"), QStringLiteral("Supplier Merging"), MsgIcon::Information);
    });
}

void frmSupplierMerge::cancel()
{
    m_clearing = true;
    txtSourceSupName->clear();
    txtDestinSupName->clear();
    txtSourceSupCode->setText(QStringLiteral("0"));
    txtDestinSupCode->setText(QStringLiteral("0"));
    txtSourceSupName->setFocus();
    m_remembered = txtSourceSupName->text();
    m_clearing = false;
}

}  // namespace qm::catalogue
