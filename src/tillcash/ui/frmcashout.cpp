#include "tillcash/ui/frmcashout.h"

#include "core/globals.h"
#include "core/ui/figurebox.h"
#include "core/ui/nextdocument.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::tillcash {

frmCashOut::frmCashOut(QWidget* parent) : FormWindow(QStringLiteral("frmCashOut"), QStringLiteral("Cashing Out"), parent)
{
    setMaximisable(false);
    setFixedSize(400, 170);
    cboTType = new ui::PopupComboBox(this);
    cboTType->setObjectName(QStringLiteral("cboTType"));
    txtAmountOut = ui::namedEdit(this, QStringLiteral("txtAmountOut"), 20);
    txtDocNo = ui::namedEdit(this, QStringLiteral("txtDocNo"), 11);
    txtComment = ui::namedEdit(this, QStringLiteral("txtComment"));
    ui::labelled(this, QStringLiteral("TenderType "), QStringLiteral("lblTType"), cboTType, 8, 10, 110, 220);
    ui::labelled(this, QStringLiteral("Amount Out "), QStringLiteral("lblAmountOut"), txtAmountOut, 8, 38, 110, 150);
    ui::labelled(this, QStringLiteral("Document No "), QStringLiteral("lblDocNo"), txtDocNo, 8, 66, 110, 150);
    ui::labelled(this, QStringLiteral("Comment "), QStringLiteral("lblComment"), txtComment, 8, 94, 110, 260);
    ui::limitToColumns(QStringLiteral("TRANSACTIONS"), {{txtComment, QStringLiteral("CORPORATEMEMBER")}});
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Give Cash"), QStringLiteral("cmdProcess"), [this] { giveCash(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(196, 140, 92, 27, 4);
    m_status = std::make_unique<ui::StatusLine>(this);

    ui::onLeaving(cboTType, [this] { return leaveTender(); });
    ui::onFocusOut(txtAmountOut, [this] { txtAmountOut->setText(formatAmountText(txtAmountOut->text())); });
    ui::limitFigure(txtAmountOut, Figure::Amount, kPickUpErrorTitle);
    const auto& b = m_commands->buttons();
    ui::tabOrder({cboTType, txtAmountOut, txtDocNo, txtComment, b[0], b[1]});

    ui::runGuarded([this] {
        txtDocNo->setText(QStringLiteral("0"));
        txtDocNo->selectAll();
        m_controlAccountId = CashPickUp::controlAccountId(db());
        for (const PickUpTenderChoice& t : CashPickUp::tenders(db())) cboTType->addItem(t.name, t.tranType);
        if (cboTType->count() > 0) cboTType->setCurrentIndex(0);
    });
}

frmCashOut::~frmCashOut() = default;

int frmCashOut::listTenderId() const
{
    const int i = cboTType->currentIndex();
    if (i < 0 || cboTType->itemText(i) != cboTType->currentText()) return 0;
    return cboTType->itemData(i).toInt();
}

ui::Leave frmCashOut::leaveTender()
{
    if (CashPickUp::resolveTender(db(), cboTType->currentText(), listTenderId(), m_tender)) return ui::Leave::Taken;
    // "Tender Type Not Found": the name stays in the list's box, selected,
    // until it is typed over; no other tender is put in its place.
    return ui::Leave::Refused;
}

void frmCashOut::backToTender()
{
    cboTType->setFocus();
    cboTType->lineEdit()->selectAll();
}

void frmCashOut::giveCash()
{
    const PickUpForm form{cboTType->currentText(), listTenderId(), txtAmountOut->text(), txtDocNo->text(), txtComment->text(),
                          m_controlAccountId, m_openingAuthoriser};
    PickUpHooks hooks;
    hooks.tenderNotFound = [this] { backToTender(); };
    m_status->say(QString());
    const std::optional<SavedPickUp> saved = CashPickUp::save(db(), form, m_tender, hooks);
    if (!saved) return;
    m_status->say(pickUpSavedText(form, *saved));
    // Ready for the next pick-up, which starts at the tender: the tender and
    // the amount are chosen and typed again, so that codes typed at once
    // (the next customer's, the window left open over the till) find no
    // tender and never become an amount out; the document number goes back
    // to 0 and the comment is emptied.
    txtDocNo->setText(QStringLiteral("0"));
    txtComment->clear();
    m_tender = PickUpTender{};
    ui::nextDocument(cboTType, {cboTType, txtAmountOut});
}

}  // namespace qm::tillcash
