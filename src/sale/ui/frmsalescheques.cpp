/*
 * Gathers a cheque's particulars in five boxes, with an optional holder picked from a list in the
 * lower part of the same window. search() fills m_holders and the grid row for row from the typed
 * name, so the grid's current row doubles as an index into m_holders. takeHolder() carries that
 * row into the boxes and the hidden txtHolderID, and save() gathers everything into one
 * ChequeEntry, checks it, stores it and sets the result before closing. The disabled cheBlocked
 * box carries the holder's bar from the pick to the save.
 */
#include "sale/ui/frmsalescheques.h"

#include "core/workstation.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/kit.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace qm::pos {

namespace {
const QString kTitle = QStringLiteral("Cheque details");
}

frmSalesCheques::frmSalesCheques(QWidget* parent) : FormWindow(QStringLiteral("frmSalesCheques"), QStringLiteral("Cheques"), parent)
{
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 400);
    // Each row names the member its box belongs to, so the loop below both builds the box and
    // fills the pointer. The members must be set before the tab order at the end uses them.
    const struct {
        const char* caption;
        const char* label;
        const char* box;
        int length;
        QLineEdit** edit;
    } fields[] = {{"Name", "lblPerson", "txtName", 40, &txtName},
                  {"Contact", "lblContact", "txtContact", 40, &txtContact},
                  {"Cheque No", "lblChequeNo", "txtChequeNo", 20, &txtChequeNo},
                  {"Bank", "lblBank", "txtBank", 40, &txtBank},
                  {"Bank Account", "lblBankAccountNo", "txtBankAccountNo", 20, &txtBankAccountNo}};
    // Five rows of 30 take y from 10 to 160. The buttons then start at 164 and the holder frame at
    // 202, ending at 392 inside the fixed height of 400.
    int y = 10;
    for (const auto& f : fields) {
        ui::namedLabel(this, QString::fromLatin1(f.caption), QString::fromLatin1(f.label))->setGeometry(8, y, 100, 24);
        *f.edit = ui::namedEdit(this, QString::fromLatin1(f.box), f.length);
        (*f.edit)->setGeometry(114, y, 296, 24);
        y += 30;
    }
    txtHolderID = ui::namedEdit(this, QStringLiteral("txtHolderID"));
    txtHolderID->hide();
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
                  {QStringLiteral("Searc&h (F5)"), QStringLiteral("cmdSearch"), [this] { search(); }, Qt::Key_F5},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { closeAndClear(); }}),
              });
    m_commands->place(8, y + 4, 130, 30, 6);

    fmeHolders = new QFrame(this);
    fmeHolders->setObjectName(QStringLiteral("fmeHolders"));
    fmeHolders->setFrameShape(QFrame::StyledPanel);
    fmeHolders->setGeometry(8, y + 42, 404, 190);
    // The two columns without a heading hold the holder's id and the bar as 1 or 0, in the order
    // search() writes its cells.
    dgChequeHolder = new QTableWidget(0, 4, fmeHolders);
    dgChequeHolder->setObjectName(QStringLiteral("dgChequeHolder"));
    dgChequeHolder->setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QString(), QStringLiteral("Contact")});
    dgChequeHolder->verticalHeader()->hide();
    dgChequeHolder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgChequeHolder->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgChequeHolder->setGeometry(4, 4, 396, 150);
    cheBlocked = new QCheckBox(QStringLiteral("BARED"), fmeHolders);
    cheBlocked->setObjectName(QStringLiteral("cheBlocked"));
    // The user can't tick this box; takeHolder() sets it, and save() reads it into the entry.
    cheBlocked->setEnabled(false);
    cheBlocked->setGeometry(4, 160, 120, 24);
    fmeHolders->hide();

    // F7 and Esc close the window, or the list when it has the focus.
    keys()->setCloseOnF7Esc(false);
    const auto closeKey = [this] {
        if (fmeHolders->isVisible() && dgChequeHolder->hasFocus()) hideList();
        else closeAndClear();
    };
    keys()->bindKey(Qt::Key_F7, closeKey, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_Escape, closeKey, ui::Gate::Abandons);
    ui::onKey(dgChequeHolder, Qt::Key_Return, [this] { takeHolder(); });
    ui::onKey(dgChequeHolder, Qt::Key_Delete, [this] { barHolder(); });
    ui::onCommandKey(dgChequeHolder, Qt::Key_F3, [this] { activateHolder(); });
    on(dgChequeHolder, &QTableWidget::cellDoubleClicked, [this] { takeHolder(); });
    ui::tabOrder({txtName, txtContact, txtChequeNo, txtBank, txtBankAccountNo, m_commands->buttons()[0], m_commands->buttons()[1],
                  m_commands->buttons()[2]});
}

// Gives 0 when no row is current (row -1) or the row lies beyond m_holders. Callers test the id as
// a condition, so 0 means that nothing is written to the database.
int frmSalesCheques::currentHolderId() const
{
    const int row = dgChequeHolder->currentRow();
    return row >= 0 && row < m_holders.size() ? m_holders.at(row).holderId : 0;
}

void frmSalesCheques::search()
{
    if (txtName->text().isEmpty()) {
        msgBox(QStringLiteral("Enter the account to be searched"), kTitle, MsgIcon::Warning);
        txtHolderID->clear();
        txtName->setFocus();
        return;
    }
    // m_holders is replaced even when nothing matches, while the grid keeps the rows it had. The
    // range checks in currentHolderId() and takeHolder() then find no holder behind such a row.
    m_holders = findChequeHolders(db(), txtName->text());
    if (m_holders.isEmpty()) {
        msgBox(QStringLiteral("No matching records"), kTitle, MsgIcon::Warning);
        txtHolderID->clear();
        txtName->setFocus();
        return;
    }
    dgChequeHolder->setRowCount(m_holders.size());
    for (int r = 0; r < m_holders.size(); ++r) {
        const ChequeHolderRow& h = m_holders.at(r);
        const QString cells[] = {QString::number(h.holderId), h.fullName, h.barred ? QStringLiteral("1") : QStringLiteral("0"), h.contact};
        // The grid owns its items and deletes the one a cell held before, so a repeated search
        // needs no clearing first.
        for (int c = 0; c < 4; ++c) dgChequeHolder->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    fmeHolders->show();
    dgChequeHolder->setFocus();
    // Making the first match current lets Return take it at once, without an arrow key first.
    dgChequeHolder->setCurrentCell(0, 1);
}

// Ends a pick, by Return or double click. A holder who isn't barred fills the id, name and
// contact; a barred one empties all three, so his id can't stay behind for save(), and ticks
// cheBlocked. With no valid row the boxes keep their contents, but the list is still hidden and
// the focus goes back to the name.
void frmSalesCheques::takeHolder()
{
    const int row = dgChequeHolder->currentRow();
    if (row >= 0 && row < m_holders.size()) {
        const ChequeHolderRow& h = m_holders.at(row);
        if (!h.barred) {
            txtHolderID->setText(QString::number(h.holderId));
            txtName->setText(h.fullName);
            txtContact->setText(h.contact);
            cheBlocked->setChecked(false);
        } else {
            txtHolderID->clear();
            txtName->clear();
            txtContact->clear();
            msgBox(QStringLiteral("Cheque holder has had dishonoured cheques before"), QStringLiteral("Cheque Error"), MsgIcon::Warning);
            cheBlocked->setChecked(true);
        }
    }
    fmeHolders->hide();
    txtName->setFocus();
    txtName->selectAll();
}

// Dropping the list without a pick also drops an id chosen earlier, while the name and contact
// stay as typed.
void frmSalesCheques::hideList()
{
    fmeHolders->hide();
    txtHolderID->clear();
    txtName->setFocus();
}

void frmSalesCheques::barHolder()
{
    txtHolderID->clear();
    if (const int id = currentHolderId()) setHolderBarred(db(), id, true);
}

// Lifting a bar takes a yes to the question and then an authoriser with administrator rights, who
// may be someone other than the user at the till. A refusal at either step leaves the holder as he
// is.
void frmSalesCheques::activateHolder()
{
    if (!askYesNo(QStringLiteral("Are you sure you want to activate this cheque holder"), kTitle)) return;
    if (!askAuthoriser().admin) {
        msgBox(QStringLiteral("User account does not have administrative rights"), QStringLiteral("Authorisation"), MsgIcon::Warning);
        return;
    }
    if (const int id = currentHolderId()) setHolderBarred(db(), id, false);
}

void frmSalesCheques::save()
{
    // The values are matched to the fields of ChequeEntry by position, so a change in the order of
    // that struct must be followed here. An empty holder id means that no holder was picked from
    // the list.
    ChequeEntry e{txtHolderID->text(), txtName->text(),          txtContact->text(), txtChequeNo->text(),
                  txtBank->text(),     txtBankAccountNo->text(), cheBlocked->isChecked()};
    // Both checks leave the window open with the entries intact, and nothing is stored until both
    // have passed.
    if (const auto missing = missingChequeField(e)) {
        msgBox(*missing, QStringLiteral("Cheque Details"), MsgIcon::Warning);
        return;
    }
    if (const auto unstorable = unstorableChequeField(db(), e)) {
        msgBox(*unstorable, QStringLiteral("Cheque Details"), MsgIcon::Warning);
        return;
    }
    // The result must be set before close(), since closing ends the dialog. The holder id is read
    // again from the entry after the save and shown in txtHolderID.
    setResult(saveChequeHolder(db(), e, session().user.id, Clock::today()));
    txtHolderID->setText(e.holderId);
    close();
}

// Sets an empty cheque explicitly, so this way of leaving hands back a value and not the absence
// of one.
void frmSalesCheques::closeAndClear()
{
    setResult(ChequeDetails{});
    close();
}

}  // namespace qm::pos
