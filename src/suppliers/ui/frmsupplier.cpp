/*
 * Edits one supplier at a time, with the hidden code box telling which: it is empty for a name not
 * picked and filled once a supplier is loaded. Leaving a changed name while there is no code opens
 * the pick list, and the code chosen there goes through lookupCode to fill the visible boxes. Save
 * and delete hand the boxes to Suppliers and, when that succeeds, share cancel to empty the form.
 * The creditor settings read at construction wait in two hidden boxes for save and for the ledger
 * pass that runs on closing.
 */
#include "suppliers/ui/frmsupplier.h"

#include "suppliers/suppliers.h"
#include "core/globals.h"
#include "core/ui/frmprogress.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>

namespace qm::catalogue {

frmSupplier::frmSupplier(QWidget* parent) : FormWindow(QStringLiteral("frmSupplier"), QStringLiteral("Supplier"), parent)
{
    setFixedSize(400, 240);
    struct Row {
        QLineEdit** edit;
        const char* name;
        int maxLength;
        const char* label;
        const char* caption;
    };
    // Each entry carries the address of a member pointer, so the loop both creates the box and
    // sets the member; the members hold no valid pointer before it has run.
    const Row rows[] = {{&TxtSupName, "TxtSupName", 30, "lblSupName", "Supplier Name "},
                        {&TxtStreet, "TxtStreet", 20, "lblStreet", "Street "},
                        {&TxtArea, "TxtArea", 20, "lblArea", "Area "},
                        {&TxtCity, "TxtCity", 20, "lblCity", "City "},
                        {&TxtPhone, "TxtPhone", 25, "lblPhone", "Telephone "},
                        {&txtLinkAccNo, "txtLinkAccNo", 25, "lblLinkAccNo", "Link Account "}};
    // Rows start at 10, 38, 66, 94, 122 and 150; the last ends at 171, above the buttons at 200.
    int y = 10;
    for (const Row& r : rows) {
        label(QString::fromLatin1(r.caption), QString::fromLatin1(r.label))->setGeometry(8, y, 100, 21);
        *r.edit = ui::namedEdit(this, QString::fromLatin1(r.name), r.maxLength);
        (*r.edit)->setGeometry(116, y, 270, 21);
        y += 28;
    }
    ui::limitToColumns(QStringLiteral("SUPPLIERS"), {{TxtSupName, "SUPPLIERNAME"}, {TxtStreet, "SUPPLIERSTREET"}, {TxtArea, "SUPPLIERAREA"},
                                                     {TxtCity, "SUPPLIERTOWN"}, {TxtPhone, "TELEPHONE"}, {txtLinkAccNo, "LINKACCOUNTNO"}});
    TxtSupCode = ui::namedEdit(this, QStringLiteral("TxtSupCode"));
    txtMainAccount = ui::namedEdit(this, QStringLiteral("txtMainAccount"));
    txtGLAccountTypeId = ui::namedEdit(this, QStringLiteral("txtGLAccountTypeId"));
    // These boxes only carry values between methods, so they stay out of sight and out of the
    // focus order.
    for (QLineEdit* hidden : {TxtSupCode, txtMainAccount, txtGLAccountTypeId}) {
        hidden->hide();
        hidden->setFocusPolicy(Qt::NoFocus);
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("CmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("CmdCancel"), [this] { cancel(); }}),
        {QStringLiteral("&Delete"), QStringLiteral("cmdDelete"), [this] { remove(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("Cmdclose"), [this] { close(); }}),
    });
    m_commands->place(8, 200, 90, 27, 4);
    const auto& b = m_commands->buttons();
    ui::tabOrder({TxtSupName, TxtStreet, TxtArea, TxtCity, TxtPhone, txtLinkAccNo, b[0], b[1], b[2], b[3]});
    ui::onFocusIn(TxtSupName, [this] { nameGotFocus(); });
    ui::onFocusOut(TxtSupName, [this] { nameLostFocus(); });

    ui::runGuarded([this] {
        // When no settings come back both boxes stay empty, and save and the closing pass hand on
        // empty text.
        if (const auto s = Suppliers::creditorSettings(db())) {
            txtMainAccount->setText(s->mainAccount);
            txtGLAccountTypeId->setText(s->accountTypeId);
        }
    });
    QApplication::restoreOverrideCursor();
    TxtSupName->setFocus();
}

void frmSupplier::nameGotFocus() { strPrevSupplier = TxtSupName->text(); }

void frmSupplier::nameLostFocus()
{
    // A filled code means a loaded supplier, so changing "Mill" to "Old Mill" is then a rename and
    // opens no list.
    if (TxtSupName->text() == strPrevSupplier || !TxtSupCode->text().isEmpty()) return;
    TxtSupCode->clear();
    const auto chosen =
        WindowRegistry::instance().openModal(kSupplierNames, SupplierSearch{TxtSupName->text()});
    // Whatever the pick list left, the name now counts as seen.
    strPrevSupplier = TxtSupName->text();
    if (chosen) {
        TxtSupCode->setText(QString::number(chosen->code));
        lookupCode();
        // The lookup can replace a typed "Mi" with the full name "Mill", so the remembered text is
        // taken once more.
        strPrevSupplier = TxtSupName->text();
    }
}

void frmSupplier::lookupCode()
{
    if (TxtSupCode->text().isEmpty()) return;
    const auto s = Suppliers::find(db(), TxtSupCode->text());
    // A code that finds nothing leaves every box as it was, the code included.
    if (!s) return;
    TxtSupCode->setText(s->code);
    TxtSupName->setText(s->name);
    TxtStreet->setText(s->street);
    TxtArea->setText(s->area);
    TxtCity->setText(s->city);
    TxtPhone->setText(s->phone);
    txtLinkAccNo->setText(s->linkAccountNo);
}

void frmSupplier::save()
{
    // The values are matched by position and are all text, so two swapped entries would still
    // compile and land in the wrong fields.
    SupplierFields f{TxtSupCode->text(), TxtSupName->text(), TxtStreet->text(), TxtArea->text(),
                     TxtCity->text(),    TxtPhone->text(),   txtLinkAccNo->text()};
    const CreditorAccountSettings settings{txtMainAccount->text(), txtGLAccountTypeId->text()};
    if (Suppliers::save(db(), f, settings) == Suppliers::SaveResult::Refused) {
        TxtSupName->setFocus();
        return;
    }
    cancel();
}

void frmSupplier::remove()
{
    if (Suppliers::remove(db(), TxtSupCode->text(), TxtSupName->text()) == Suppliers::DeleteResult::Deleted) cancel();
}

void frmSupplier::cancel()
{
    for (QLineEdit* e : {TxtSupCode, TxtSupName, TxtStreet, TxtArea, TxtCity, TxtPhone, txtLinkAccNo}) e->clear();
    // Matches the emptied name box, so leaving it untouched after a cancel opens no pick list.
    strPrevSupplier.clear();
    TxtSupName->setFocus();
}

void frmSupplier::linkLedgerAccounts()
{
    ui::ProgressWindow progress;
    Suppliers::linkLedgerAccounts(db(), {txtMainAccount->text(), txtGLAccountTypeId->text()}, progress.reporter());
}

void frmSupplier::closeEvent(QCloseEvent* event)
{
    // The pass reads the hidden settings boxes and the database, so it runs before the base class
    // handles the close.
    ui::runGuarded([this] { linkLedgerAccounts(); });
    // The next opening starts empty, with the settings read again.
    FormWindow::closeEvent(event);
}

}  // namespace qm::catalogue
