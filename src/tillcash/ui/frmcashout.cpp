#include "tillcash/ui/frmcashout.h"

#include "core/globals.h"
#include "core/ui/figurebox.h"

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
    // "Tender Type Not Found": the first tender, the focus back in the list.
    if (cboTType->count() > 0) cboTType->setCurrentIndex(0);
    return ui::refusedTo(cboTType);
}

void frmCashOut::backToFirstTender()
{
    if (cboTType->count() > 0) cboTType->setCurrentIndex(0);
    cboTType->setFocus();
}

void frmCashOut::giveCash()
{
    const PickUpForm form{cboTType->currentText(), listTenderId(), txtAmountOut->text(), txtDocNo->text(), txtComment->text(),
                          m_controlAccountId, m_openingAuthoriser};
    PickUpHooks hooks;
    hooks.tenderNotFound = [this] { backToFirstTender(); };
    m_status->say(QString());
    const std::optional<SavedPickUp> saved = CashPickUp::save(db(), form, m_tender, hooks);
    if (!saved) return;
    m_status->say(pickUpSavedText(form, *saved));
    // Ready for the next pick-up, which starts where the window's opening
    // does: at the tender, its name selected. A code typed at once (the next
    // customer's, the window left open over the till) is refused there as
    // no tender, and never becomes an amount out that four scans and their
    // Enter keys would give out.
    txtDocNo->setText(QStringLiteral("0"));
    txtDocNo->selectAll();
    txtComment->clear();
    txtAmountOut->setText(QStringLiteral("0.00"));
    txtAmountOut->selectAll();
    cboTType->setFocus(Qt::OtherFocusReason);
    cboTType->lineEdit()->selectAll();
}

}  // namespace qm::tillcash
