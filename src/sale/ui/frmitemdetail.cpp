#include "sale/ui/frmitemdetail.h"

#include "core/ui/figurebox.h"
#include "core/ui/windowregistry.h"
#include "sale/salesscreen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::pos {

namespace {

// Twips to pixels at 96 dots per inch.
int tw(int twips) { return twips / 15; }

const char* kBlue = "background-color: #C0C0FF;";

}  // namespace

frmItemDetail::frmItemDetail(QWidget* parent) : FormWindow(QStringLiteral("frmItemDetail"), QStringLiteral("Item Detail"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Until it is handed an item, the dialog works on a basket of its own.
    m_ownSale = std::make_unique<SalesScreen>();
    m_detail = std::make_unique<ItemDetail>(*m_ownSale);
    build();
    keys()->setCloseOnF7Esc(false);
    keys()->bindKey(Qt::Key_F3, [this] { HandleFunctionKeys(Qt::Key_F3); });
    keys()->bindKey(Qt::Key_F6, [this] { HandleFunctionKeys(Qt::Key_F6); }, ui::Gate::Abandons);
    keys()->bindKey(Qt::Key_Escape, [this] { HandleFunctionKeys(Qt::Key_Escape); }, ui::Gate::Abandons);
}

void frmItemDetail::takeInput(const ItemToSell& item)
{
    if (item.sale) m_detail = std::make_unique<ItemDetail>(*item.sale);
    load(item);
}

frmItemDetail::~frmItemDetail() = default;

void frmItemDetail::build()
{
    setFixedSize(tw(4710), tw(4545));
    struct Row {
        int top;
        const char* caption;
        const char* name;
        QLineEdit** box;
        bool editable;
    };
    const Row rows[] = {
        {120, " Item Name", "txtDescription", &txtDescription, false},
        {480, " Code", "txtProductCode", &txtProductCode, false},
        {840, " Pack Size", "txtPackSize", &txtPackSize, false},
        {1200, " In Stock", "txtInStock", &txtInStock, false},
        {1560, " Bin Location", "txtBinLocation", &txtBinLocation, false},
        {2040, " Quantity", "txtQty", &txtQty, true},
        {2400, " Price", "txtPrice", &txtPrice, true},
        {2880, " Line Total", "txtTotal", &txtTotal, false},
    };
    for (const Row& r : rows) {
        QLabel* l = ui::namedLabel(this, QString::fromLatin1(r.caption), QStringLiteral("lbl") + QString::fromLatin1(r.name).mid(3), false);
        l->setGeometry(tw(60), tw(r.top), tw(1215), tw(375));
        l->setStyleSheet(QString::fromLatin1(kBlue));
        l->setAutoFillBackground(true);
        QLineEdit* e = ui::namedEdit(this, QString::fromLatin1(r.name));
        e->setGeometry(tw(1320), tw(r.top), tw(3255), tw(375));
        if (!r.editable) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        *r.box = e;
    }
    for (QLineEdit* e : {txtDescription, txtProductCode, txtPackSize, txtInStock, txtBinLocation, txtQty, txtPrice})
        e->setStyleSheet(QString::fromLatin1(kBlue));
    txtTotal->setStyleSheet(QStringLiteral("color: red;"));
    txtPrice->setAlignment(Qt::AlignRight);
    txtTotal->setAlignment(Qt::AlignRight);
    txtPrice->setText(QStringLiteral("0.00"));
    txtTotal->setText(QStringLiteral("0.00"));

    lblForex = new QLabel(this);
    lblForex->setObjectName(QStringLiteral("lblForex"));
    lblForex->setGeometry(tw(180), tw(3360), tw(4335), tw(135));
    lblForex->setAutoFillBackground(true);

    cmdAccept = ui::namedButton(this, QStringLiteral("&Accept (F3)"), QStringLiteral("cmdAccept"));
    cmdCancel = ui::namedButton(this, QStringLiteral("&Cancel (F6)"), QStringLiteral("cmdCancel"));
    cmdAccept->setGeometry(tw(960), tw(3600), tw(1335), tw(855));
    cmdCancel->setGeometry(tw(2400), tw(3600), tw(1335), tw(855));
    ui::tabOrder({txtQty, txtPrice, cmdAccept, cmdCancel});

    ui::onCommand(cmdAccept, [this] { accept(); });
    ui::onCommand(cmdCancel, [this] { cancel(); }, ui::Gate::Abandons);
    ui::onFocusIn(txtQty, [this] {
        take();
        m_detail->qtyEntered();
        show(false);
    });
    // A quantity past the till's limit keeps the operator in its box; a
    // price change not authorised is put back, the focus in the price box.
    // Either stops Accept, by its key, its letter or a click. Any other
    // quantity Accept judges as typed by the rules of leaving its box (raised
    // to 1 on a pack of 1 where micro sales are locked) and its own checks
    // ("Qty must be numeric"), with Retry on an overflow; Tab or a click
    // away from a quantity that is no number is refused in those words.
    ui::onLeaving(txtQty, [this] {
        if (!isVisible()) return ui::Leave::Taken;
        take();
        if (m_detail->qtyTooLarge()) return m_detail->qtyLeft() ? ui::Leave::Taken : ui::Leave::Refused;
        return ui::commandJudges([this] {
            const bool taken = m_detail->qtyLeft();
            show(false);
            return taken ? ui::Leave::Taken : ui::Leave::Refused;
        });
    });
    ui::onLeaving(txtPrice, [this] {
        // Leaving for Cancel does not validate the price.
        if (!isVisible() || QApplication::focusWidget() == cmdCancel) return ui::Leave::Taken;
        return validatePrice() ? ui::Leave::Taken : ui::refusedTo(txtPrice);
    });
    ui::limitFigure(txtPrice, Figure::Cost, QStringLiteral("Sales Error"), QStringLiteral("Price"));
}

void frmItemDetail::load(const ItemToSell& item)
{
    {
        ui::BusyPointer busy;
        ui::runGuarded([this, &item] { m_detail->load(db(), item.productCode, item.packSize); });
    }
    // The focus enters the quantity box first: the loaded line's total.
    ui::runGuarded([this] { m_detail->qtyEntered(); });
    show(true);
    if (m_detail->boxes().forexRated) lblForex->setStyleSheet(QStringLiteral("background-color: red;"));
    if (m_detail->settings().hideQuantity) txtInStock->setStyleSheet(QString::fromLatin1(kBlue) + QStringLiteral(" color: #C0C0FF;"));
}

void frmItemDetail::show(bool all)
{
    const ItemDetailBoxes& b = m_detail->boxes();
    if (all) {
        txtDescription->setText(b.description);
        txtProductCode->setText(b.productCode);
        txtPackSize->setText(b.packSize);
        txtInStock->setText(b.inStock);
        txtBinLocation->setText(b.binLocation);
    }
    if (txtQty->text() != b.qty) txtQty->setText(b.qty);
    if (txtPrice->text() != b.price) txtPrice->setText(b.price);
    txtTotal->setText(b.total);
}

void frmItemDetail::take()
{
    m_detail->boxes().qty = txtQty->text();
    m_detail->boxes().price = txtPrice->text();
}

void frmItemDetail::showEvent(QShowEvent* e)
{
    FormWindow::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    txtQty->setFocus();
    txtQty->selectAll();
}

bool frmItemDetail::validatePrice()
{
    bool keep = true;
    take();
    ui::runGuarded([this, &keep] { keep = m_detail->validatePrice(db()); });
    show(false);
    txtPrice->selectAll();
    return keep;
}

void frmItemDetail::HandleFunctionKeys(int key)
{
    switch (key) {
    case Qt::Key_F3:
        // The box with the focus was left through the gate first.
        accept();
        break;

    case Qt::Key_F6:
    case Qt::Key_Escape:
        cancel();
        break;
    default:
        break;
    }
}

void frmItemDetail::accept()
{
    take();
    ItemDetail::AcceptResult result = ItemDetail::AcceptResult::Stay;
    // An overflow offers Retry (the failed step again) or Cancel (the dialog
    // stays open); any other error shows the standard box.
    ui::runRetryingOverflow([this, &result](bool again) { result = m_detail->accept(db(), again); });
    show(false);
    if (result != ItemDetail::AcceptResult::Stay) {
        unload();
        return;
    }
    // The box whose text Accept refused has the keys again with that text
    // selected, so the next key replaces it, as after any refusal.
    switch (m_detail->refusedAt()) {
    case ItemDetailField::Qty: ui::focusSelected(txtQty); break;
    case ItemDetailField::Price: ui::focusSelected(txtPrice); break;
    case ItemDetailField::None: break;
    }
}

void frmItemDetail::cancel()
{
    unload();
}

}  // namespace qm::pos
