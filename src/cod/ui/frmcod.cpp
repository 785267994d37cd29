#include "cod/ui/frmcod.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/tenderuse.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "cod/codconversion.h"
#include "cod/codpayment.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace qm::pos {

namespace {
const QString kTenderNotFound = QStringLiteral("Tender Type Not Found");
const QString kSalesError = QStringLiteral("Sales Error");
}  // namespace

QHash<QString, frmCOD::FrameOpener>& frmCOD::frames()
{
    static QHash<QString, FrameOpener> openers;
    return openers;
}

frmCOD::frmCOD(QWidget* parent) : FormWindow(QStringLiteral("frmCOD"), QStringLiteral("COD IN"), parent)
{
    setFixedSize(780, 420);
    m_model = new CodListModel(this);
    dgCOD = new QTableView(this);
    dgCOD->setObjectName(QStringLiteral("dgCOD"));
    dgCOD->setModel(m_model);
    dgCOD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCOD->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCOD->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the list for Trans No, as the tab order says; it never
    // moves to a delivery (only the arrow keys and a click do).
    dgCOD->setTabKeyNavigation(false);
    dgCOD->verticalHeader()->hide();
    dgCOD->setGeometry(8, 8, 764, 250);
    const int twips[] = {300, 800, 1500, 1500, 1500, 2000, 1100, 1200};
    ui::setColumnTwips(dgCOD, twips);
    // Every amount and date whole; the surname gives way.
    ui::keepColumnsWhole(dgCOD, 2);

    txtTransNo = ui::namedEdit(this, QStringLiteral("txtTransNo"));
    ui::labelled(this, QStringLiteral("Trans No "), QStringLiteral("lblTransNo"), txtTransNo, 8, 270, 80, 120);
    cboTType = new ui::PopupComboBox(this);
    cboTType->setObjectName(QStringLiteral("cboTType"));
    ui::labelled(this, QStringLiteral("TenderType "), QStringLiteral("lblTType"), cboTType, 8, 298, 80, 180);
    txtPaying = ui::namedEdit(this, QStringLiteral("txtPaying"), 20);
    ui::labelled(this, QStringLiteral("Paying "), QStringLiteral("lblPaying"), txtPaying, 8, 326, 80, 150);
    txtTendered = ui::namedEdit(this, QStringLiteral("txtTendered"), 20);
    ui::labelled(this, QStringLiteral("Tendered "), QStringLiteral("lblTendered"), txtTendered, 8, 354, 80, 150);
    for (QLineEdit* e : {txtPaying, txtTendered}) e->setAlignment(Qt::AlignRight);
    txtNeeded = ui::namedEdit(this, QStringLiteral("txtNeeded"));
    lblNeeded = ui::labelled(this, QStringLiteral(" Total"), QStringLiteral("lblNeeded"), txtNeeded, 300, 326, 60, 150);
    txtChange = ui::namedEdit(this, QStringLiteral("txtChange"));
    lblChange = ui::labelled(this, QStringLiteral(" Change"), QStringLiteral("lblChange"), txtChange, 300, 326, 60, 150);
    for (QLineEdit* e : {txtNeeded, txtChange}) {
        e->setAlignment(Qt::AlignRight);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    txtChange->setReadOnly(true);
    lblOtherChange = ui::namedLabel(this, QString(), QStringLiteral("lblOtherChange"), false);
    lblOtherChange->setGeometry(300, 354, 300, 21);
    lblStatus = ui::namedLabel(this, QString(), QStringLiteral("lblStatus"), false);
    lblStatus->setGeometry(8, 392, 500, 21);
    txtResponseId = ui::hiddenEdit(this, QStringLiteral("txtResponseId"));

    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("Process (F2)"), QStringLiteral("cmdProcess"), [this] { Process(); }, Qt::Key_F2},
                  {QStringLiteral("ZymPay (F3)"), QStringLiteral("cmdZymPay"), [this] { ZymPay(); }, Qt::Key_F3},
                  {QStringLiteral("To Acc (F4)"), QStringLiteral("cmdToAcc"), [this] { ToAccount(); }, Qt::Key_F4},
                  ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }, Qt::Key_F7}),
              });
    // The buttons stand in a column on the right.
    m_commands->placeColumn(640, 270, 120, 27, 4);

    ui::onKey(dgCOD, Qt::Key_Return, [this] { Choose(); });
    ui::onKey(dgCOD, Qt::Key_Delete, [this] { MarkUnpaid(); });
    on(dgCOD, &QTableView::doubleClicked, [this] { Choose(); });
    ui::onLeaving(cboTType, [this] { return ApplyCodTender(); });
    ui::onLeaving(txtPaying, [this] { return PayingRule(); });
    ui::onFocusIn(txtTendered, [this] { txtTendered->selectAll(); });
    ui::onLeaving(txtTendered, [this] { return Change(); });
    // A scan in an amount box is none.
    ui::limitFigures({txtPaying, txtTendered}, Figure::Amount, QStringLiteral("COD IN Error"));
    ui::limitFigure(txtTransNo, Figure::DocumentNo, QStringLiteral("COD Error"));
    ui::tabOrder({dgCOD, txtTransNo, cboTType, txtPaying, txtTendered, m_commands->buttons()[0], m_commands->buttons()[1],
                  m_commands->buttons()[2], m_commands->buttons()[3]});
    ShowOutstanding();
    ui::runGuarded([this] { Open(); });
}

void frmCOD::Open()
{
    DbConnection& c = db();
    m_codType = codPaymentType(c);
    if (m_codType == 0) msgBox(kTenderNotFound, kSalesError, MsgIcon::Stop);
    cboTType->setItems(tillTenderNames(c, TenderUse::Delivery));
    selectFirstTender();
    txtTendered->setText(QStringLiteral("0.00"));
    txtTendered->selectAll();
    LoadCodList();
    // As the window opens, the first delivery is current, on its Trans No cell.
    if (m_model->rowCount() > 0) dgCOD->setCurrentIndex(m_model->index(0, 1));
}

void frmCOD::LoadCodList()
{
    // Loaded again, the list is as the cashier left it: the first row current
    // where a row was, none where none was (after a payment, until the
    // cashier moves in the list).
    const bool rowCurrent = dgCOD->currentIndex().isValid();
    m_model->setRows(CashOnDelivery::openDeliveries(db()));
    if (rowCurrent && m_model->rowCount() > 0) dgCOD->setCurrentIndex(m_model->index(0, 1));
    else chooseNone();
}

// No row current, and the list knows it: taking the keys again (a box gone)
// it makes none current by itself, so Enter has no row to take until the
// cashier moves to one (an arrow key, a click).
void frmCOD::chooseNone() { dgCOD->setCurrentIndex(QModelIndex()); }

void frmCOD::Choose()
{
    const QModelIndex current = dgCOD->currentIndex();
    if (!current.isValid() || current.row() >= m_model->rows().size()) {
        sayNoDeliveryChosen();
        return;
    }
    const CodListRow& r = m_model->rows().at(current.row());
    txtTransNo->setText(QString::number(r.transNo));
    txtResponseId->setText(QString::number(r.requestId));
    m_chosen = r;
    m_outstanding = r.outstanding;
    for (QLineEdit* e : {txtTendered, txtNeeded, txtPaying}) e->setText(fmt::money(r.outstanding));
    ShowOutstanding();
    txtPaying->setFocus();
    txtPaying->selectAll();
}

// The tender is decided when its name has changed since it was last decided;
// otherwise the choice made then is applied again.
ui::Leave frmCOD::ApplyCodTender()
{
    const QString tender = cboTType->currentText();
    if (tender.isEmpty()) return ui::Leave::Taken;
    if (m_tender.name.isEmpty() || m_tender.name != tender) {
        m_tender = chooseCodTender(db(), tender);
        if (m_tender.notFound || m_tender.refusal) {
            // Decided again next time, so a name typed again is refused again.
            m_tender.name.clear();
            if (m_tender.refusal) msgBox(*m_tender.refusal, QStringLiteral("COD IN Error"), MsgIcon::Warning);
            else msgBox(kTenderNotFound, kSalesError, MsgIcon::Stop);
            if (cboTType->count() > 0) cboTType->setCurrentIndex(0);
            // Moving the focus may decide the first tender meanwhile; this
            // choice still ends with no tender.
            m_tranType = 0;
            m_rate = Rate(1);
            return ui::refusedTo(cboTType);
        }
    }
    m_tranType = m_tender.tranType;
    m_rate = m_tender.rate;
    return ui::Leave::Taken;
}

ui::Leave frmCOD::PayingRule()
{
    if (ApplyCodTender() == ui::Leave::Refused) return ui::Leave::Refused;
    const QString typed = txtPaying->text();
    const QString ruled = fmt::money(payingRule(typed, m_outstanding));
    // An amount that is none, or above what is outstanding, is put back as
    // the operator moves on (cut to what is outstanding, said so); a command
    // given from the box stops on it, as typed.
    if (const auto refusal = payingRefusal(typed, m_outstanding)) {
        const ui::Leave answer = ui::putBack(txtPaying, ruled, [refusal] { msgBox(*refusal, QStringLiteral("COD Error"), MsgIcon::Warning); });
        if (answer == ui::Leave::Refused) return answer;
        if (const auto notice = payingCutNotice(typed, m_outstanding)) msgBox(*notice, QStringLiteral("COD IN"), MsgIcon::Information);
        return answer;
    }
    txtPaying->setText(ruled);
    txtPaying->selectAll();
    return ui::Leave::Taken;
}

ui::Leave frmCOD::Change()
{
    const auto tendered = fmt::parseMoney(txtTendered->text());
    if (!tendered) {
        msgBox(QStringLiteral("Invalid amount tendered"), QStringLiteral("COD Error"), MsgIcon::Warning);
        return ui::refusedMovingOn();
    }
    txtTendered->setText(fmt::money(*tendered));
    const CodChange c = codChange(*tendered, m_rate, fmt::parseMoney(txtPaying->text()).value_or(Money()));
    txtChange->setText(fmt::money(c.change));
    if (c.foreign) {
        lblOtherChange->setText(cboTType->currentText() + QStringLiteral(" : ") + fmt::money(c.otherChange));
    } else {
        lblOtherChange->clear();
    }
    ShowChange();
    return ui::Leave::Taken;
}

// The tender shown is the tender recorded: a tender chosen by the program
// (on opening, after a payment) or typed just before F2 is applied at once.
void frmCOD::selectFirstTender()
{
    cboTType->setCurrentIndex(cboTType->count() > 0 ? 0 : -1);
    ApplyCodTender();
}

void frmCOD::Process()
{
    // A tender typed that is no tender: refused once, nothing posted.
    if (ApplyCodTender() == ui::Leave::Refused) {
        cboTType->setFocus();
        return;
    }

    CodPaymentForm f;
    f.tender = cboTType->currentText();
    f.tenderType = m_tranType;
    f.rate = m_rate;
    f.codType = m_codType;
    f.paying = txtPaying->text();
    f.tendered = txtTendered->text();
    f.transNo = txtTransNo->text();
    const auto posted = ProcessCodPayment(db(), f, m_outstanding);
    if (!posted) return;
    // The amount taken, as the delivery finally allowed it.
    txtPaying->setText(fmt::money(posted->payment.paying));
    selectFirstTender();
    txtTendered->setText(QStringLiteral("0.00"));
    txtChange->setText(QStringLiteral("0.00"));
    txtNeeded->setText(QStringLiteral("0"));
    m_outstanding = Money();
    txtTendered->selectAll();
    txtTransNo->clear();
    txtResponseId->clear();
    m_chosen.reset();
    lblOtherChange->clear();
    // The keys go on at the list with no delivery chosen: the next delivery
    // is paid once the cashier has moved to it, chosen it and typed or
    // accepted its amount. What the next customer's keys type at once (a
    // code, Enter, F2, F3) neither chooses nor pays one: Enter and the
    // commands that need a delivery say none is chosen, and a code adds
    // nothing to the amount just paid.
    chooseNone();
    LoadCodList();
    dgCOD->setFocus();
}

void frmCOD::MarkUnpaid()
{
    const QModelIndex current = dgCOD->currentIndex();
    QString transNo;
    if (current.isValid() && current.row() < m_model->rows().size()) transNo = QString::number(m_model->rows().at(current.row()).transNo);
    if (MarkCodUnpaid(db(), transNo)) LoadCodList();
}

void frmCOD::ToAccount()
{
    if (txtTransNo->text().isEmpty()) {
        sayNoDeliveryChosen();
    } else if (WindowRegistry::instance().isRegistered(kCodToAccount.name())) {
        bool numeric = false;
        const qint64 transNo = txtTransNo->text().trimmed().toLongLong(&numeric);
        WindowRegistry::instance().openModal(kCodToAccount, CodConversionOpening{numeric ? std::optional<qint64>(transNo) : std::nullopt});
    } else {
        lblStatus->setText(QStringLiteral("The conversion to an account sale is not available on this till"));
    }
    LoadCodList();
}

void frmCOD::ZymPay()
{
    const auto opener = frames().value(QStringLiteral("fmeZymPay"));
    if (opener) opener(*this);
    else lblStatus->setText(QStringLiteral("The invoice payment platform is not available on this till"));
}

std::optional<ZymPayDelivery> frmCOD::chosenDelivery() const
{
    if (!m_chosen) return std::nullopt;
    ZymPayDelivery d;
    d.transNo = m_chosen->transNo;
    d.firstName = m_chosen->firstName;
    d.surname = m_chosen->surname;
    d.cellPhoneNo = m_chosen->cellPhoneNo;
    d.saleDay = m_chosen->timeTrans;
    d.requestId = m_chosen->requestId;
    d.amount = fmt::parseMoney(txtPaying->text()).value_or(Money());
    return d;
}

void frmCOD::setStatus(const QString& text) { lblStatus->setText(text); }

void frmCOD::setResponseId(qint64 transNo, qint64 requestId)
{
    if (!m_chosen || m_chosen->transNo != transNo) return;
    m_chosen->requestId = requestId;
    txtResponseId->setText(QString::number(requestId));
}

void frmCOD::ShowOutstanding()
{
    txtChange->hide();
    lblChange->hide();
    txtNeeded->show();
    lblNeeded->show();
}

void frmCOD::ShowChange()
{
    txtNeeded->hide();
    lblNeeded->hide();
    txtChange->show();
    lblChange->show();
}

}  // namespace qm::pos
