/*
 * Runs a two-page window that lists one supplier's documents, moves a chosen one to another
 * supplier and deletes creditor payments. A supplier name that was changed opens the pick list as
 * it is left, the picked code goes through a look-up, and the look-up stores the supplier for its
 * side, lists the documents on the source side and settles whether Save is on. Transfer and delete
 * act on the grid's current row and on those stored suppliers, not on the text in the boxes. After
 * either succeeds, a timer holds the wait cursor for a moment and timerTick then reads the list
 * again.
 */
#include "creditors/ui/frmcreditormanagement.h"

#include "catalogue/chosensupplier.h"
#include "core/dataenvironment.h"
#include "core/ui/nextdocument.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/capturewindow.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "creditors/creditorledger.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::creditors {

namespace {

const QString kTitle = QStringLiteral("Creditor Management");

}  // namespace

frmCreditorManagement::frmCreditorManagement(QWidget* parent)
    : FormWindow(QStringLiteral("frmCreditorManagement"), QStringLiteral("Creditor Transactions Management"), parent)
{
    // Laid out: the list takes the room the window is given (maximised, it
    // shows more rows and wider columns), every box and caption whole.
    tabAccount = new QTabWidget(this);
    tabAccount->setObjectName(QStringLiteral("tabAccount"));

    auto* main = new QWidget(this);
    auto box = [](QWidget* page, const char* name, int maxLength = 0) { return ui::namedEdit(page, QString::fromLatin1(name), maxLength); };
    // The caption's object name comes from its box's name: the first three letters are dropped and
    // "lbl" put before the rest, so TxtSuppName gives lblSuppName. A box added here needs a
    // three-letter prefix for this to work.
    auto field = [](const QString& caption, QLineEdit* e, int chars) {
        return ui::Field{caption, QStringLiteral("lbl") + e->objectName().mid(3), e, chars};
    };
    TxtSuppName = box(main, "TxtSuppName", 30);
    txtSuppCode = box(main, "txtSuppCode");
    txtArea = box(main, "txtArea", 25);
    txtStreet = box(main, "txtStreet");
    txtCity = box(main, "txtCity");
    txtOpeningBalance = box(main, "txtOpeningBalance");
    // Click focus keeps these boxes out of the Tab chain, so the keys go from the name straight to
    // the list, while the mouse can still enter them.
    for (QLineEdit* e : {txtSuppCode, txtArea, txtStreet, txtCity, txtOpeningBalance}) e->setFocusPolicy(Qt::ClickFocus);
    txtSuppCode->setReadOnly(true);
    txtOpeningBalance->setReadOnly(true);
    txtOpeningBalance->setAlignment(Qt::AlignRight);

    dgAccountTrans = new QTableView(main);
    dgAccountTrans->setObjectName(QStringLiteral("dgAccountTrans"));
    dgAccountTrans->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgAccountTrans->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgAccountTrans->setSelectionMode(QAbstractItemView::SingleSelection);
    dgAccountTrans->setMinimumSize(600, 200);
    // Dates, numbers, amounts and captions whole, with or without the
    // scroll bar; the description gives way.
    ui::keepColumnsWhole(dgAccountTrans, 3);

    txtClosingBalance = box(main, "txtClosingBalance");
    txtClosingBalance->setReadOnly(true);
    txtClosingBalance->setFocusPolicy(Qt::ClickFocus);
    txtClosingBalance->setAlignment(Qt::AlignRight);
    m_mainCommands = std::make_unique<ui::CommandRow>(this, main, std::initializer_list<ui::Command>{
        {QStringLiteral("&Transfer > (F8)"), QStringLiteral("cmdTransfer"), [this] { PickTransaction(); }, Qt::Key_F8, true},
        {QStringLiteral("&Refresh (F12)"), QStringLiteral("cmdRefresh"), [this] { LoadCreditorTransactions(); }, Qt::Key_F12, true},
    });
    auto* mainLayout = new QVBoxLayout(main);
    ui::FieldRows supplier(main, mainLayout);
    supplier.add({field(QStringLiteral("Supplier Name "), TxtSuppName, 30), field(QStringLiteral("Supplier code "), txtSuppCode, 12)});
    supplier.add({field(QStringLiteral("Area "), txtArea, 30), field(QStringLiteral("Street "), txtStreet, 30)});
    supplier.add({field(QStringLiteral("City "), txtCity, 30), field(QStringLiteral("Balance B/F "), txtOpeningBalance, 18)});
    mainLayout->addWidget(dgAccountTrans, 1);
    auto* owing = new QHBoxLayout;
    owing->addStretch(1);
    QLabel* owingLabel = ui::namedLabel(main, QStringLiteral("Total Owing "), QStringLiteral("lblClosingBalance"));
    owingLabel->setBuddy(txtClosingBalance);
    owing->addWidget(owingLabel);
    // Done after the supplier rows are added, so that the width copied is the one the Balance B/F
    // box has in its row and both balances line up in size.
    txtClosingBalance->setFixedWidth(txtOpeningBalance->width());
    owing->addWidget(txtClosingBalance);
    mainLayout->addLayout(owing);
    mainLayout->addLayout(ui::keyBar(*m_mainCommands, QSize(130, 28)));
    tabAccount->addTab(main, QStringLiteral("&Main"));

    auto* transfers = new QWidget(this);
    txtTransNo = box(transfers, "txtTransNo");
    txtTransNo->setReadOnly(true);
    txtTransNo->setFocusPolicy(Qt::ClickFocus);
    TxtSuppName2 = box(transfers, "TxtSuppName2", 30);
    txtSuppCode2 = box(transfers, "txtSuppCode2");
    txtStreet2 = box(transfers, "txtStreet2");
    txtArea2 = box(transfers, "txtArea2", 25);
    txtCity2 = box(transfers, "txtCity2");
    txtSuppCode2->setReadOnly(true);
    for (QLineEdit* e : {txtSuppCode2, txtStreet2, txtArea2, txtCity2}) e->setFocusPolicy(Qt::ClickFocus);
    // F2 saves only while the button is enabled.
    m_transferCommands = std::make_unique<ui::CommandRow>(this, transfers, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdProcess"), [this] { TransferTransaction(); }, Qt::Key_F2},
    });
    auto* transferLayout = new QVBoxLayout(transfers);
    ui::FieldRows target(transfers, transferLayout);
    target.add({field(QStringLiteral("Transaction No "), txtTransNo, 15)});
    target.add({field(QStringLiteral("Supplier Name "), TxtSuppName2, 30)});
    target.add({field(QStringLiteral("Supplier code "), txtSuppCode2, 12)});
    target.add({field(QStringLiteral("Street "), txtStreet2, 30)});
    target.add({field(QStringLiteral("Area "), txtArea2, 30)});
    target.add({field(QStringLiteral("City "), txtCity2, 30)});
    target.addKeys(*m_transferCommands);
    transferLayout->addStretch(1);
    cmdProcess = m_transferCommands->button(QStringLiteral("cmdProcess"));
    // Save starts off; applySaveRule turns it on once both sides have found different suppliers.
    cmdProcess->setEnabled(false);
    tabAccount->addTab(transfers, QStringLiteral("Trans&fers"));

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabAccount, 1);
    layout->addLayout(ui::keyBar(*m_commands, QSize(120, 28)));
    ui::keepDesignSize(this, QSize(720, 560));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(2500);
    // One shot of 2.5 seconds per correction. The transfer and the deletion each start it, and
    // timerTick undoes the cursor and progress they leave showing.
    m_timer->setSingleShot(true);
    on(m_timer, &QTimer::timeout, [this] { timerTick(); });

    // Focus-in and focus-out work as a pair: the first notes the text, the second opens the pick
    // list if the text has changed since.
    ui::onFocusIn(TxtSuppName, [this] { rememberName(TxtSuppName); });
    ui::onFocusIn(TxtSuppName2, [this] { rememberName(TxtSuppName2); });
    ui::onFocusOut(TxtSuppName, [this] { ChooseSourceSupplier(); });
    ui::onFocusOut(TxtSuppName2, [this] { ChooseTargetSupplier(); });
    // The code boxes are read-only but can be clicked into, and leaving one looks its code up
    // again. On the source side this also reads the list again.
    ui::onLeaving(txtSuppCode, [this] { return LookUpSourceSupplier(); });
    ui::onLeaving(txtSuppCode2, [this] { return LookUpTargetSupplier(); });
    ui::onKey(dgAccountTrans, Qt::Key_Delete, [this] { DeletePayment(); });
    ui::tabOrder({TxtSuppName, dgAccountTrans, m_mainCommands->buttons()[0], m_mainCommands->buttons()[1]});
    ui::tabOrder({TxtSuppName2, cmdProcess});
    TxtSuppName->setFocus();
}

// One remembered text serves both name boxes, since just one of them can hold the focus at a time.
void frmCreditorManagement::rememberName(QLineEdit* box) { m_rememberedName = box->text(); }

// Turns a typed name into a found source supplier: whatever was found before is dropped first,
// then the picked code is put in the code box and LookUpSourceSupplier does the rest.
void frmCreditorManagement::ChooseSourceSupplier()
{
    // Passing through the box without typing must not open the pick list or drop the supplier
    // already found.
    if (TxtSuppName->text() == m_rememberedName) return;
    // Noted before the pick list opens, so that a second call with the same text, such as one from
    // the focus moving to that list, returns at once.
    m_rememberedName = TxtSuppName->text();
    // The code box changes: the supplier of the last look-up no longer stands.
    txtSuppCode->clear();
    // Without a source supplier both TransferTransaction and DeletePayment return at once, so the
    // rows of the former supplier, still listed, cannot be corrected while another is being
    // chosen.
    m_sourceCode.reset();
    cmdProcess->setEnabled(false);
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{TxtSuppName->text()});
    // If the list is left without a choice, the typed name stays with an empty code, no supplier
    // found and Save off.
    if (!chosen) return;
    txtSuppCode->setText(QString::number(chosen->code));
    LookUpSourceSupplier();
}

// The same steps for the supplier that is to receive the document. The listing belongs to the
// source side and is not touched.
void frmCreditorManagement::ChooseTargetSupplier()
{
    if (TxtSuppName2->text() == m_rememberedName) return;
    m_rememberedName = TxtSuppName2->text();
    txtSuppCode2->clear();
    m_targetCode.reset();
    cmdProcess->setEnabled(false);
    const auto chosen = WindowRegistry::instance().openModal(catalogue::kSupplierNames, catalogue::SupplierSearch{TxtSuppName2->text()});
    if (!chosen) return;
    txtSuppCode2->setText(QString::number(chosen->code));
    LookUpTargetSupplier();
    // Save was off as the keys left the name, so they went on past it to
    // Close, where the next Enter would close the window. With both
    // suppliers found Save is on: the keys are on it, the next step.
    if (cmdProcess->isEnabled() && focusWidget() == m_commands->button(QStringLiteral("cmdClose")))
        cmdProcess->setFocus(Qt::TabFocusReason);
}

// Reads the code box and not an argument, so it serves both the pick list, which writes the code
// there first, and the operator leaving the box. Success fills the supplier's boxes, stores the
// code, loads the list and applies the Save rule, in that order.
ui::Leave frmCreditorManagement::LookUpSourceSupplier()
{
    const std::optional<SupplierShown> s = findSupplier(db(), txtSuppCode->text());
    if (!s) {
        if (!supplierCodeOf(txtSuppCode->text())) {
            // An empty code or one that is no whole number: nothing to look up.
            if (txtSuppCode->text().trimmed().isEmpty()) return ui::Leave::Taken;
        }
        // Reached by text that is no whole number as well as by a number no supplier has; only an
        // empty box passes without a message.
        msgBox(QStringLiteral("Supplier not found"), kTitle, MsgIcon::Information);
        return ui::refusedMovingOn();
    }
    // Both look-ups write the code back as a plain number, because applySaveRule compares the two
    // code boxes as text.
    txtSuppCode->setText(QString::number(s->code));
    TxtSuppName->setText(s->name);
    // The name set here counts as the remembered one, so leaving the name box does not take it for
    // something typed and open the pick list.
    m_rememberedName = s->name;
    txtStreet->setText(s->street);
    txtArea->setText(s->area);
    txtCity->setText(s->town);
    m_sourceCode = s->code;
    LoadCreditorTransactions();
    // Must follow the storing of the code, since the rule may take it away again when the target
    // is the same supplier. The list just loaded stays on show in that case.
    applySaveRule(true);
    return ui::Leave::Taken;
}

// Finds the receiving supplier in the same way, but loads no list. The current row on the Main
// page therefore stays the document to be moved.
ui::Leave frmCreditorManagement::LookUpTargetSupplier()
{
    const std::optional<SupplierShown> s = findSupplier(db(), txtSuppCode2->text());
    if (!s) {
        if (txtSuppCode2->text().trimmed().isEmpty()) return ui::Leave::Taken;
        msgBox(QStringLiteral("Supplier not found"), kTitle, MsgIcon::Information);
        return ui::refusedMovingOn();
    }
    txtSuppCode2->setText(QString::number(s->code));
    TxtSuppName2->setText(s->name);
    m_rememberedName = s->name;
    txtStreet2->setText(s->street);
    txtArea2->setText(s->area);
    txtCity2->setText(s->town);
    m_targetCode = s->code;
    applySaveRule(false);
    return ui::Leave::Taken;
}

// Called after a successful look-up, with the side that was looked up. With source 12 found and no
// target the texts differ but the other side is empty, so Save is left as it is. A target of 15
// then turns it on, while a target of 12 is dropped again and turns it off.
void frmCreditorManagement::applySaveRule(bool fromSource)
{
    std::optional<int>& mine = fromSource ? m_sourceCode : m_targetCode;
    const std::optional<int>& other = fromSource ? m_targetCode : m_sourceCode;
    // The side just looked up has a code in its box, so equal texts mean one supplier on both
    // sides, not two empty boxes.
    if (txtSuppCode->text() == txtSuppCode2->text()) {
        mine.reset();
        cmdProcess->setEnabled(false);
        return;
    }
    if (other) cmdProcess->setEnabled(true);
}

// Lists the supplier whose code is in the box, so Refresh works from the box as well. The ledger
// call returns the two balances, while the rows are shown from the recordset held by the data
// environment.
void frmCreditorManagement::LoadCreditorTransactions()
{
    const std::optional<int> code = supplierCodeOf(txtSuppCode->text());
    // Refresh with an empty or non-numeric code ends here, before the grid and the balances are
    // touched.
    if (!code) throw AppError::typeMismatch();
    QAbstractItemModel* rs = DataEnvironment::instance().recordset(QString::fromLatin1(kCreditorBalanceCommand));
    // The grid lets go of the recordset while the ledger works and takes it back afterwards. This
    // also loses the current row, which is why timerTick notes it beforehand.
    dgAccountTrans->setModel(nullptr);
    const CreditorListing l = CreditorLedger::LoadCreditorTransactions(db(), *code, Clock::today());
    txtOpeningBalance->setText(fmt::money(l.opening));
    txtClosingBalance->setText(fmt::money(l.owing));
    dgAccountTrans->setModel(rs);
    const QStringList captions{QStringLiteral("Date"), QStringLiteral("Trans No"), QStringLiteral("Doc No"), QStringLiteral("Description"),
                               QStringLiteral("Purchase Cost"), QStringLiteral("Creditor Payment")};
    // Captions, widths and hidden columns are set on every reading, because the header's sections
    // are built anew when the model is set again.
    for (int c = 0; c < captions.size(); ++c) rs->setHeaderData(c, Qt::Horizontal, captions[c]);
    ui::showColumnsAsDates(dgAccountTrans, {0});
    ui::showColumnsAsMoney(dgAccountTrans, {4, 5});
    const int widths[] = {85, 70, 60, 180, 100, 110};
    for (int c = 0; c < int(std::size(widths)); ++c) dgAccountTrans->setColumnWidth(c, widths[c]);
    // The category and branch columns are hidden but stay in the model, where currentDocument and
    // selectTransaction read the branch.
    dgAccountTrans->setColumnHidden(kListingCategoryColumn, true);
    dgAccountTrans->setColumnHidden(kListingBranchColumn, true);
    // The first row becomes current so that F8 and Delete have a document to act on. An empty list
    // has no current row, and currentDocument then returns nothing.
    if (rs->rowCount() > 0) dgAccountTrans->setCurrentIndex(rs->index(0, 0));
}

std::optional<frmCreditorManagement::ListedDocument> frmCreditorManagement::currentDocument() const
{
    QAbstractItemModel* m = dgAccountTrans->model();
    const QModelIndex i = dgAccountTrans->currentIndex();
    if (!m || !i.isValid()) return std::nullopt;
    bool ok = false;
    // Column 1 holds the transaction number whichever cell of the row is current. A value that
    // does not convert counts as no document.
    const qint64 n = m->index(i.row(), 1).data().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return ListedDocument{n, m->index(i.row(), kListingBranchColumn).data()};
}

// Shows the refusal itself, so callers simply return on an empty result. No current row gives the
// same empty result without a message, and a caller that must tell the two apart checks
// currentDocument first.
std::optional<qint64> frmCreditorManagement::correctableTransNo() const
{
    const auto d = currentDocument();
    if (!d) return std::nullopt;
    if (const auto refusal = CreditorLedger::branchDocumentRefusal(d->transNo, d->branchNo)) {
        refusal->show();
        return std::nullopt;
    }
    return d->transNo;
}

void frmCreditorManagement::PickTransaction()
{
    // A branch's document is not this branch's to move: said as it is taken.
    const auto d = currentDocument();
    if (d && !correctableTransNo()) return;
    // This box is for the operator to read: TransferTransaction takes the number from the current
    // row again. With no row it is emptied, and the Transfers page still opens.
    txtTransNo->setText(d ? QString::number(d->transNo) : QString());
    tabAccount->setCurrentIndex(1);
    txtTransNo->setFocus();
}

void frmCreditorManagement::TransferTransaction()
{
    // Checked here as well as by the button, so a direct call cannot move anything without two
    // found suppliers.
    if (!cmdProcess->isEnabled() || !m_sourceCode || !m_targetCode) return;
    // Tested before correctableTransNo, whose empty result would not tell a missing row from a
    // branch document already refused with a message.
    if (!currentDocument()) throw AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted"));
    const std::optional<qint64> transNo = correctableTransNo();
    if (!transNo) return;
    // Declined, the move is given again only on purpose: an Enter typed on
    // answers No.
    if (!ui::askToGoOn(this, QStringLiteral("Are you sure you want to transfer this transaction"), QStringLiteral("Credit Transfer"))) return;
    m_progress.report(kTitle, 0);
    const auto r = CreditorLedger::transferDocument(db(), *transNo, *m_sourceCode, *m_targetCode);
    if (const auto* refused = std::get_if<Refusal>(&r)) {
        m_progress.hide();
        refused->show();
        // Listed again as the books now stand (a year-end since the listing
        // leaves out what it closed).
        LoadCreditorTransactions();
        return;
    }
    m_progress.report(QString(), 100);
    // Both suppliers are forgotten although their boxes keep the text, so pressing F2 again cannot
    // repeat the move.
    m_sourceCode.reset();
    m_targetCode.reset();
    cmdProcess->setEnabled(false);
    // Stays until timerTick restores it. Qt stacks override cursors, so each one set needs its own
    // restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer->start();
    txtTransNo->clear();
    // The next move starts again from the source supplier (both are to be
    // chosen again), on the page whose list the timer reads again; the keys
    // do not go on from Save, now off, to Close, where the next Enter would
    // close the window.
    tabAccount->setCurrentIndex(0);
    ui::focusSelected(TxtSuppName);
}

void frmCreditorManagement::DeletePayment()
{
    // A deletion needs the source supplier alone; the target side and Save play no part in it.
    if (!m_sourceCode) return;
    const std::optional<qint64> transNo = correctableTransNo();
    if (!transNo) return;
    if (!askYesNo(QStringLiteral("Are you sure you want to \rdelete this transaction"), kTitle)) return;
    const auto r = CreditorLedger::deletePayment(db(), *transNo, *m_sourceCode, Clock::today());
    if (const auto* refused = std::get_if<Refusal>(&r)) {
        refused->show();
        LoadCreditorTransactions();
        return;
    }
    // Unlike a transfer, a deletion keeps the source supplier, so another payment can be deleted
    // without a new look-up.
    m_progress.report(QStringLiteral("Deleting Creditor Payment"), 100);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer->start();
}

// Number and branch must both match, because a branch's document may carry the same number.
// Without a match the row made current by the reading stays.
void frmCreditorManagement::selectTransaction(const ListedDocument& document)
{
    QAbstractItemModel* m = dgAccountTrans->model();
    if (!m) return;
    for (int r = 0; r < m->rowCount(); ++r) {
        bool ok = false;
        // A failed conversion yields 0, which would match a document numbered 0; the test of ok,
        // made after the conversion, rules that out.
        if (m->index(r, 1).data().toLongLong(&ok) == document.transNo && ok
            && m->index(r, kListingBranchColumn).data().toString().trimmed() == document.branchNo.toString().trimmed()) {
            dgAccountTrans->setCurrentIndex(m->index(r, 0));
            return;
        }
    }
}

void frmCreditorManagement::timerTick()
{
    // Stops a shot still pending when this is called directly, so that the cursor is not restored
    // a second time.
    m_timer->stop();
    QApplication::restoreOverrideCursor();
    m_progress.hide();
    // Another supplier being chosen meanwhile (the pick list empties the
    // code box) lists its own rows once chosen: nothing to read again.
    if (txtSuppCode->text().trimmed().isEmpty()) return;
    // Read again as the books now stand, with the row the operator has
    // chosen since still the current one: F8 and Delete act on the current
    // row, which the reading would otherwise set back to the first.
    const auto chosen = currentDocument();
    LoadCreditorTransactions();
    if (chosen) selectTransaction(*chosen);
}

}  // namespace qm::creditors
