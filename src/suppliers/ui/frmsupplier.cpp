#include "suppliers/ui/frmsupplier.h"

#include "suppliers/suppliers.h"
#include "suppliers/ui/supplierwindows.h"
#include "core/ui/kit.h"
#include "core/globals.h"
#include "core/ui/keys.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {

bool leaving(QEvent* event)
{
    if (event->type() != QEvent::FocusOut) return false;
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

frmSupplier::frmSupplier(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSupplier"));
    setWindowTitle(QStringLiteral("Supplier"));
    TxtSupName = ui::namedEdit(this, QStringLiteral("TxtSupName"), 30);
    TxtStreet = ui::namedEdit(this, QStringLiteral("TxtStreet"), 20);
    TxtArea = ui::namedEdit(this, QStringLiteral("TxtArea"), 20);
    TxtCity = ui::namedEdit(this, QStringLiteral("TxtCity"), 20);
    TxtPhone = ui::namedEdit(this, QStringLiteral("TxtPhone"), 25);
    txtLinkAccNo = ui::namedEdit(this, QStringLiteral("txtLinkAccNo"), 25);
    TxtSupCode = ui::namedEdit(this, QStringLiteral("TxtSupCode"));
    txtMainAccount = ui::namedEdit(this, QStringLiteral("txtMainAccount"));
    txtGLAccountTypeId = ui::namedEdit(this, QStringLiteral("txtGLAccountTypeId"));
    for (QLineEdit* hidden : {TxtSupCode, txtMainAccount, txtGLAccountTypeId}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    CmdSave = ui::namedButton(this, QStringLiteral("&Save"), QStringLiteral("CmdSave"), false);
    CmdCancel = ui::namedButton(this, QStringLiteral("Cance&l"), QStringLiteral("CmdCancel"), false);
    cmdDelete = ui::namedButton(this, QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), false);
    Cmdclose = ui::namedButton(this, QStringLiteral("&Close"), QStringLiteral("Cmdclose"), false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Supplier Name "), TxtSupName);
    form->addRow(QStringLiteral("Street "), TxtStreet);
    form->addRow(QStringLiteral("Area "), TxtArea);
    form->addRow(QStringLiteral("City "), TxtCity);
    form->addRow(QStringLiteral("Telephone "), TxtPhone);
    form->addRow(QStringLiteral("Link Account "), txtLinkAccNo);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {CmdSave, CmdCancel, cmdDelete, Cmdclose}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    QWidget* order[] = {TxtSupName, TxtStreet, TxtArea, TxtCity, TxtPhone, txtLinkAccNo, CmdSave, CmdCancel, cmdDelete, Cmdclose};
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(CmdSave, &QPushButton::clicked, this, &frmSupplier::save);
    connect(CmdCancel, &QPushButton::clicked, this, &frmSupplier::cancel);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSupplier::remove);
    connect(Cmdclose, &QPushButton::clicked, this, &QWidget::close);
    TxtSupName->installEventFilter(this);
    // Enter moves on from the boxes, F7 and Esc close.
    installEnterAsTab(this);

    trapped([&] {
        if (const auto s = Suppliers::creditorSettings(db())) {
            txtMainAccount->setText(s->mainAccount);
            txtGLAccountTypeId->setText(s->accountTypeId);
        }
    });
    QApplication::restoreOverrideCursor();
    TxtSupName->setFocus();
}

bool frmSupplier::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtSupName) {
        if (event->type() == QEvent::FocusIn) nameGotFocus();
        if (leaving(event)) nameLostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void frmSupplier::nameGotFocus() { strPrevSupplier = TxtSupName->text(); }

void frmSupplier::nameLostFocus()
{
    if (TxtSupName->text() == strPrevSupplier || !TxtSupCode->text().isEmpty()) return;
    trapped([&] {
        TxtSupCode->clear();
        g().SearchString = TxtSupName->text();
        showWindow(QStringLiteral("frmSupplierNames"), WindowMode::Modal);
        if (!g().SearchString.isEmpty()) {
            TxtSupCode->setText(g().SearchString);
            lookupCode();
            g().SearchString.clear();
        }
        // Whatever the pick list left, the name now counts as seen.
        strPrevSupplier = TxtSupName->text();
    });
}

void frmSupplier::lookupCode()
{
    if (TxtSupCode->text().isEmpty()) return;
    trapped([&] {
        const auto s = Suppliers::find(db(), TxtSupCode->text());
        if (!s) return;
        TxtSupCode->setText(s->code);
        TxtSupName->setText(s->name);
        TxtStreet->setText(s->street);
        TxtArea->setText(s->area);
        TxtCity->setText(s->city);
        TxtPhone->setText(s->phone);
        txtLinkAccNo->setText(s->linkAccountNo);
    });
}

void frmSupplier::save()
{
    trapped([&] {
        SupplierFields f{TxtSupCode->text(), TxtSupName->text(), TxtStreet->text(), TxtArea->text(),
                         TxtCity->text(),    TxtPhone->text(),   txtLinkAccNo->text()};
        const CreditorAccountSettings settings{txtMainAccount->text(), txtGLAccountTypeId->text()};
        if (Suppliers::save(db(), f, settings) == Suppliers::SaveResult::Refused) {
            TxtSupName->setFocus();
            return;
        }
        cancel();
    });
}

void frmSupplier::remove()
{
    trapped([&] {
        if (Suppliers::remove(db(), TxtSupCode->text(), TxtSupName->text()) == Suppliers::DeleteResult::Deleted) cancel();
    });
}

void frmSupplier::cancel()
{
    for (QLineEdit* e : {TxtSupCode, TxtSupName, TxtStreet, TxtArea, TxtCity, TxtPhone, txtLinkAccNo}) e->clear();
    strPrevSupplier.clear();
    TxtSupName->setFocus();
}

void frmSupplier::linkLedgerAccounts()
{
    trapped([&] {
        ProgressWindow progress;
        Suppliers::linkLedgerAccounts(db(), {txtMainAccount->text(), txtGLAccountTypeId->text()}, progress.progress());
    });
}

void frmSupplier::closeEvent(QCloseEvent* event)
{
    linkLedgerAccounts();
    event->accept();
    // The next opening starts empty, with the settings read again.
    WindowRegistry::instance().unload(objectName());
}

}  // namespace qm::catalogue
