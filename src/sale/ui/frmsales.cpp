#include "sale/ui/frmsales.h"

#include "core/branchsettings.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/frmprogress.h"
#include "core/ui/keys.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "documents/reportinvoice.h"
#include "platform/helpviewer.h"
#include "returns/returns.h"
#include "returns/ui/frmsalesreturn.h"
#include "sale/ui/frmdiscount.h"
#include "sale/productfinder.h"
#include "sale/ui/frmreqty.h"
#include "sale/itemdetail.h"
#include "sale/itementry.h"
#include "sale/ui/frmsalestenderref.h"
#include "sale/eftexchange.h"
#include "sale/ui/frmeft.h"
#include "sale/ui/frmsalestenders.h"
#include "fiscal/fiscalcopy.h"
#include "sale/salefiscal.h"
#include "sale/scriptpicking.h"
#include "sale/quantityrule.h"
#include "sale/salesave.h"
#include "sale/ui/salepartyframes.h"
#include "transactions/deliveryprompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::pos {

namespace {

// The screen's large captions and amounts: bold, in the window's own font
// family (one family on the whole screen).
QFont largeBold(const QWidget* w, int points)
{
    QFont f = w->font();
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

QLineEdit* field(QWidget* parent, const QString& name, bool readOnly = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    // Shown values take the focus only by a click, so Tab runs from the code
    // box through the basket and the tender row.
    if (readOnly) e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

void setTextIfChanged(QLineEdit* e, const QString& text)
{
    if (e->text() != text) e->setText(text);
}

}  // namespace

frmSales::frmSales(QWidget* parent) : FormWindow(QStringLiteral("frmSales"), QStringLiteral("Point Of Sale"), parent)
{
    // The function keys and Esc go to HandleFunctionKeys; Enter moves on as
    // Tab does (on a button it presses it), save in the code box and the
    // basket, which give it their own meaning. The screen dispatches its keys
    // itself (Gate::Own: it decides what is checked first), save the keys
    // that take the keys out of the box to another control of the screen
    // (F3 the basket, F11 the script keys): the box is left first, once (a
    // code left there opens its item), then the key does its work. F7 and
    // Esc close it and check nothing.
    keys()->setCloseOnF7Esc(false);
    const auto gateOf = [](int key) {
        switch (key) {
        case Qt::Key_F7: return ui::Gate::Abandons;
        case Qt::Key_F3:
        case Qt::Key_F11: return ui::Gate::Leaves;
        default: return ui::Gate::Own;
        }
    };
    // With Shift or Ctrl held too, as the keys have always been taken.
    for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                          Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ShiftModifier | Qt::ControlModifier}) {
        for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
            keys()->bindKey(QKeySequence(QKeyCombination(m, Qt::Key(k))), [this, k] { HandleFunctionKeys(k); }, gateOf(k));
        keys()->bindKey(QKeySequence(QKeyCombination(m, Qt::Key_Escape)), [this] { HandleFunctionKeys(Qt::Key_Escape); }, ui::Gate::Abandons);
    }
    setOpensMaximised(true);
    build();
    // The keys come back to the code box when the control that had them
    // goes (a pop-up frame put away after its button's box).
    setHomeControl(txtCode);
    m_partyFrames = new SalePartyFrames(this, m_screen, [this] { refresh(); }, [this] { focusCode(); });
    connect(&m_screen, &SalesScreen::changed, this, &frmSales::refresh);
    connect(&m_screen, &SalesScreen::statusLineChanged, this, [this] { lblStatus->setText(state().statusLine); });
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(2000);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &frmSales::reportTick);
    connect(m_timer2, &QTimer::timeout, this, &frmSales::progressTick);
    m_screen.pole().setPortName(SalesScreen::configuredPolePort());
    // The void applies the first tender through the screen's tender choice.
    saleServices().selectTenderType = [this] { SelectTenderType(); };
    if (!tenderingServices().askTenderRef) tenderingServices().askTenderRef = &frmSalesTenderRef::ask;
    installPaymentWindows();
    m_screen.open();
    prepareScan(db());
    refresh();
    txtCode->setFocus();
}

frmSales::~frmSales()
{
    saleServices().selectTenderType = nullptr;
    tenderingServices().splitTenders = nullptr;
}

void frmSales::installPaymentWindows()
{
    TenderingServices& t = tenderingServices();
    if (!t.isElectronicTender)
        t.isElectronicTender = [](int id, bool& mobile) { return eft::isElectronicTender(db(), id, mobile); };
    if (!t.requestElectronicPayment) t.requestElectronicPayment = &frmEft::request;
    // The split hands its outcome to this sale: OK's tenders, or at least an
    // electronic payment approved inside it.
    t.splitTenders = [this](const SplitHandoff& h) {
        auto out = WindowRegistry::instance().openModal(kSplitTenders, SplitTendersInput{h, state().tenderRef});
        if (!out) return;
        if (out->okPressed) out->split.ok(state());
        else out->split.cancel(state());
        refresh();
    };
    if (!saleServices().deleteEftFiles) saleServices().deleteEftFiles = [] { ui::runGuarded(&eft::deleteRequestFiles); };
    // The reprint key on a fiscal printer: the stored transaction as a copy.
    if (!saleServices().printFiscalTransactionSlip)
        saleServices().printFiscalTransactionSlip = [](qint64 transNo, Rate rate) {
            fiscal::PrintFiscalTransactionSlip(db(), transNo, rate);
        };
}

QPushButton* frmSales::barButton(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setMinimumHeight(52);
    b->setMinimumWidth(96);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

void frmSales::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);

    // Top: the code row and the account panel on the left, the totals right.
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* codeRow = new QHBoxLayout;
    auto* search = ui::namedLabel(this, QStringLiteral(" Search "), QStringLiteral("PblLnCode"), false);
    search->setFont(largeBold(this, 18));
    search->setStyleSheet(QStringLiteral("color: blue;"));
    txtCode = field(this, QStringLiteral("txtCode"), false);
    txtCode->setFont(largeBold(this, 18));
    txtCode->setStyleSheet(QStringLiteral("color: blue;"));
    codeRow->addWidget(search);
    codeRow->addWidget(txtCode, 1);
    left->addLayout(codeRow);

    auto* picAcc = new QFrame(this);
    picAcc->setObjectName(QStringLiteral("picAccDetails"));
    picAcc->setFrameShape(QFrame::StyledPanel);
    auto* acc = new QVBoxLayout(picAcc);
    lblDebtor = ui::namedLabel(picAcc, QString(), QStringLiteral("lblDebtor"), false);
    txtAccountNo = field(picAcc, QStringLiteral("txtAccountNo"));
    lblDAddress = ui::namedLabel(picAcc, QString(), QStringLiteral("lblDAddress"), false);
    lblDAddress->setWordWrap(true);
    auto* spend = new QHBoxLayout;
    lblToSpend = ui::namedLabel(picAcc, QString(), QStringLiteral("lblToSpend"), false);
    txtToSpend = field(picAcc, QStringLiteral("txtToSpend"));
    spend->addWidget(lblToSpend);
    spend->addWidget(txtToSpend, 1);
    acc->addWidget(lblDebtor);
    acc->addWidget(txtAccountNo);
    acc->addWidget(lblDAddress);
    acc->addLayout(spend);
    acc->addStretch(1);
    left->addWidget(picAcc, 1);
    top->addLayout(left, 4);

    auto* picControl = new QFrame(this);
    picControl->setObjectName(QStringLiteral("picControl"));
    picControl->setFrameShape(QFrame::StyledPanel);
    auto* tg = new QGridLayout(picControl);
    const QFont big = largeBold(this, 36);
    const QFont mid = largeBold(this, 16);
    lblTotal = ui::namedLabel(picControl, QStringLiteral(" Total"), QStringLiteral("lblTotal"), false);
    lblChange = ui::namedLabel(picControl, QStringLiteral(" Change"), QStringLiteral("lblChange"), false);
    txtSum = field(picControl, QStringLiteral("txtSum"));
    txtChange = field(picControl, QStringLiteral("txtChange"));
    for (QLabel* l : {lblTotal, lblChange}) l->setFont(mid);
    for (QLineEdit* e : {txtSum, txtChange}) {
        e->setFont(big);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setStyleSheet(QStringLiteral("color: blue;"));
        e->setMinimumHeight(QFontMetrics(big).height() + 12);
    }
    lblOtherChange = ui::namedLabel(picControl, QString(), QStringLiteral("lblOtherChange"), false);
    lblOtherChange->setStyleSheet(QStringLiteral("color: green;"));
    lblOtherChange->setFont(mid);
    tg->addWidget(lblTotal, 0, 0);
    tg->addWidget(lblChange, 0, 0);
    tg->addWidget(lblOtherChange, 0, 1, 1, 3);
    tg->addWidget(txtSum, 1, 0, 1, 4);
    tg->addWidget(txtChange, 1, 0, 1, 4);
    lblDiscount = ui::namedLabel(picControl, QStringLiteral(" Discount"), QStringLiteral("lblDiscount"), false);
    txtDiscountPercent = field(picControl, QStringLiteral("txtDiscountPercent"));
    lblDiscountPercent = ui::namedLabel(picControl, QStringLiteral("%"), QStringLiteral("lblDiscountPercent"), false);
    txtDiscount = field(picControl, QStringLiteral("txtDiscount"));
    lblNetInvTot = ui::namedLabel(picControl, QStringLiteral(" Net Total"), QStringLiteral("lblNetInvTot"), false);
    txtNetTotal = field(picControl, QStringLiteral("txtNetTotal"));
    for (QWidget* w : std::initializer_list<QWidget*>{lblDiscount, txtDiscountPercent, lblDiscountPercent, txtDiscount,
                                                      lblNetInvTot, txtNetTotal})
        w->setFont(mid);
    txtDiscountPercent->setMaximumWidth(90);
    for (QLineEdit* e : {txtDiscountPercent, txtDiscount, txtNetTotal}) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tg->addWidget(lblDiscount, 2, 0);
    tg->addWidget(txtDiscountPercent, 2, 1);
    tg->addWidget(lblDiscountPercent, 2, 2);
    tg->addWidget(txtDiscount, 2, 3);
    tg->addWidget(lblNetInvTot, 3, 0);
    tg->addWidget(txtNetTotal, 3, 1, 1, 3);
    tg->setColumnStretch(3, 1);
    tg->setRowStretch(4, 1);
    top->addWidget(picControl, 6);
    outer->addLayout(top);

    // The basket grid takes the room that is left.
    dgCode = new QTableView(this);
    dgCode->setObjectName(QStringLiteral("dgCode"));
    dgCode->setModel(&m_screen.basket());
    dgCode->verticalHeader()->hide();
    dgCode->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    dgCode->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 10);
    dgCode->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgCode->setSelectionMode(QAbstractItemView::SingleSelection);
    dgCode->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgCode->setTabKeyNavigation(false);
    dgCode->setWordWrap(false);
    QFont gridFont = font();
    gridFont.setPointSize(gridFont.pointSize() + 2);
    dgCode->setFont(gridFont);
    dgCode->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 8);
    auto* header = dgCode->horizontalHeader();
    header->setHighlightSections(false);
    // Widths in proportion to the screen's design; the description stretches.
    const int widths[] = {1000, 2740, 940, 1000, 2780, 2780};
    for (int c = 0; c < BasketColumnCount; ++c) {
        if (BasketModel::isHiddenColumn(c)) dgCode->setColumnHidden(c, true);
        else header->resizeSection(c, widths[c] / 15);
    }
    header->setSectionResizeMode(ColDescription, QHeaderView::Stretch);
    // No caption is cut: a column is at least as wide as its caption.
    ui::widenToCaptions(dgCode);
    // The basket gives way when the screen is small (down to a few rows),
    // never the tender row or the key bar below it.
    dgCode->setMinimumHeight(header->sizeHint().height() + 3 * dgCode->verticalHeader()->defaultSectionSize() + 4);
    outer->addWidget(dgCode, 1);
    // The fiscal device's outcome of the last sale: hidden until a wait shows it.
    txtRevmax = field(this, QStringLiteral("txtRevmax"));
    txtRevmax->hide();
    outer->addWidget(txtRevmax);

    // Tender row.
    auto* tender = new QHBoxLayout;
    lblAccountAmt = ui::namedLabel(this, QStringLiteral("To Acc  "), QStringLiteral("lblAccountAmt"), false);
    txtAccAmountPaid = field(this, QStringLiteral("txtAccAmountPaid"), false);
    lblLoyaltyPointsClaimed = ui::namedLabel(this, QStringLiteral(" Loyalty Claim "), QStringLiteral("lblLoyaltyPointsClaimed"), false);
    txtLoyaltyPointsClaimed = field(this, QStringLiteral("txtLoyaltyPointsClaimed"), false);
    cmdTenderedType = new QPushButton(QStringLiteral("&Tender"), this);
    cmdTenderedType->setObjectName(QStringLiteral("cmdTenderedType"));
    cmbTType = new QComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    cmbTType->setMinimumContentsLength(12);
    auto* lblTendered = ui::namedLabel(this, QStringLiteral(" Tendered"), QStringLiteral("lblTendered"), false);
    txtTendered = field(this, QStringLiteral("txtTendered"), false);
    txtTendered->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtAccAmountPaid->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tender->addWidget(lblAccountAmt);
    tender->addWidget(txtAccAmountPaid, 3);
    tender->addWidget(lblLoyaltyPointsClaimed);
    tender->addWidget(txtLoyaltyPointsClaimed, 3);
    tender->addWidget(cmdTenderedType);
    tender->addWidget(cmbTType, 2);
    tender->addWidget(lblTendered);
    tender->addWidget(txtTendered, 4);
    outer->addLayout(tender);

    // Button bar; without the Script button it closes up around the middle.
    // The sale screen sits inside the main window, whose menus take Alt with
    // their letters (File, P.O.S, Inventory, Reports, Stocktake,
    // Administration, Ledgers, Help): the keys that have a function key carry
    // no Alt letter, and the others use letters the menus leave free.
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    cmdProcessSale = barButton(QStringLiteral("cmdProcessSale"), QStringLiteral("Save (F2)"));
    cmdSearch = barButton(QStringLiteral("cmdSearch"), QStringLiteral("Acc (F5)"));
    cmdVoid = barButton(QStringLiteral("cmdVoid"), QStringLiteral("Cancel (F6)"));
    cmdCODIn = barButton(QStringLiteral("cmdCODIn"), QStringLiteral("COD IN (F8)"));
    cmdReprint = barButton(QStringLiteral("cmdReprint"), QStringLiteral("Reprint (F9)"));
    cmdReturn = barButton(QStringLiteral("cmdReturn"), QStringLiteral("Return(F10)"));
    cmdScripts = barButton(QStringLiteral("cmdScripts"), QStringLiteral("Script (F11)"));
    cmdDiscount = barButton(QStringLiteral("cmdDiscount"), QStringLiteral("&Disc (F12)"));
    cmdClose = barButton(QStringLiteral("cmdClose"), QStringLiteral("&Close (F7)"));
    for (QPushButton* b : {cmdProcessSale, cmdSearch, cmdVoid, cmdCODIn, cmdReprint, cmdReturn, cmdScripts, cmdDiscount, cmdClose})
        bar->addWidget(b, 2);
    bar->addStretch(1);
    outer->addLayout(bar);
    lblStatus = ui::namedLabel(this, QString(), QStringLiteral("lblStatus"), false);
    lblStatus->setFixedHeight(lblStatus->fontMetrics().height() + 4);
    outer->addWidget(lblStatus);

    // Pop-up frames above their buttons.
    auto popup = [this](const QString& name, const QList<QPair<QString, QString>>& buttons, QList<QPushButton*>& made) {
        auto* f = new QFrame(this);
        f->setObjectName(name);
        f->setFrameShape(QFrame::Box);
        f->setAutoFillBackground(true);
        auto* l = new QVBoxLayout(f);
        l->setContentsMargins(2, 2, 2, 2);
        l->setSpacing(2);
        for (const auto& [n, caption] : buttons) {
            auto* b = new QPushButton(caption, f);
            b->setObjectName(n);
            l->addWidget(b);
            made << b;
        }
        f->hide();
        return f;
    };
    QList<QPushButton*> accButtons, scriptButtons;
    fmeAcc = popup(QStringLiteral("fmeAcc"),
                   {{QStringLiteral("cmdDebtorAcc"), QStringLiteral("Accou&nt")}, {QStringLiteral("cmdCustomer"), QStringLiteral("Customer")},
                    {QStringLiteral("cmdLayBy"), QStringLiteral("Layby")}, {QStringLiteral("cmdSaleRep"), QStringLiteral("Sales Rep")}},
                   accButtons);
    fmeScript = popup(QStringLiteral("fmeScript"),
                      {{QStringLiteral("cmdShortFall"), QStringLiteral("Sh&ortfall")}, {QStringLiteral("cmdMedAid"), QStringLiteral("&Med Aid")},
                       {QStringLiteral("cmdReseCurrentRxSales"), QStringLiteral("R&eset Rx")}},
                      scriptButtons);
    cmdShortFall = scriptButtons[0];
    cmdMedAid = scriptButtons[1];
    cmdReseCurrentRxSales = scriptButtons[2];

    cmdProdFind = new QPushButton(QStringLiteral("Item (F4)"), this);
    cmdProdFind->setObjectName(QStringLiteral("cmdProdFind"));
    cmdProdFind->hide();
    ui::onCommand(cmdProdFind, [this] { itemButton(); }, ui::Gate::Own);

    // Tab order: the code box first, then the grid and the tender row.
    setTabOrder(txtCode, dgCode);
    setTabOrder(dgCode, cmbTType);
    setTabOrder(cmbTType, txtTendered);
    setTabOrder(txtTendered, cmdProcessSale);

    // A button (by the mouse or its letter) takes the keys out of the code
    // box: the box is left first, once, then the button's work.
    ui::onCommand(cmdProcessSale, [this] { HandleFunctionKeys(Qt::Key_F2); });
    ui::onCommand(cmdSearch, [this] { accountKey(); });
    // Leaving the party button leaves the amount tendered selected for typing over.
    ui::onFocusOut(cmdSearch, [this] { txtTendered->setSelection(0, int(txtTendered->text().size())); });
    // Cancelling the sale checks nothing.
    ui::onCommand(cmdVoid, [this] { VoidSale(); }, ui::Gate::Abandons);
    ui::onCommand(cmdCODIn, [this] { HandleFunctionKeys(Qt::Key_F8); });
    ui::onCommand(cmdReprint, [this] { HandleFunctionKeys(Qt::Key_F9); });
    ui::onCommand(cmdReturn, [this] { HandleFunctionKeys(Qt::Key_F10); });
    ui::onCommand(cmdScripts, [this] { scriptKey(); });
    ui::onCommand(cmdShortFall, [this] { scriptsButton(true); });
    ui::onCommand(cmdMedAid, [this] { scriptsButton(false); });
    ui::onCommand(cmdReseCurrentRxSales, [this] {
        m_screen.resetRxKey();
        refresh();
        txtCode->setFocus();
    });
    ui::onCommand(cmdDiscount, [this] { discountKey(); });
    ui::onCommand(cmdClose, [this] { closeKey(); }, ui::Gate::Abandons);
    for (QPushButton* b : accButtons) {
        const QString name = b->objectName();
        ui::onCommand(b, [this, name] { m_partyFrames->menuButton(name); });
    }
    connect(txtCode, &QLineEdit::textEdited, this, [this](const QString& t) { state().code = t; });
    // A code left in the box opens its item as the box is left (a code that
    // finds nothing is said so); the keys go on as moved.
    ui::onLeaving(txtCode, [this] {
        codeLeft();
        return ui::Leave::Taken;
    });
    connect(txtTendered, &QLineEdit::textEdited, this, [this](const QString& t) {
        state().tendered = t;
        state().tenderedTyped = true;
    });
    connect(txtAccAmountPaid, &QLineEdit::textEdited, this, [this](const QString& t) { state().accAmountPaid = t; });
    // The amounts are checked as the operator moves on (what is no number
    // shown again as 0.00, the tendered amount said short or refused); a
    // command given from the box takes them as typed and checks them itself
    // (the save), once.
    ui::onLeaving(txtAccAmountPaid, [this] {
        return ui::commandJudges([this] {
            m_partyFrames->parties().accountAmountLeft();
            refresh();
        });
    });
    connect(txtLoyaltyPointsClaimed, &QLineEdit::textEdited, this, [this](const QString& t) { state().loyaltyPointsClaimed = t; });
    connect(cmbTType, qOverload<int>(&QComboBox::activated), this, [this](int i) { state().tenderIndex = i; });
    ui::onFocusIn(cmbTType, [this] { TenderListEntered(m_screen); });
    // A tender refused (not found, its forex refused, its holder missing)
    // keeps the operator in the list.
    ui::onLeaving(cmbTType, [this] {
        switch (SelectTenderType()) {
        case TenderChoice::NotFound:
        case TenderChoice::ForexRefused:
        case TenderChoice::HolderMissing: return ui::Leave::Refused;
        default: return ui::Leave::Taken;
        }
    });

    ui::onLeaving(txtTendered, [this] {
        return ui::commandJudges([this] { ValidateTendered(); });
    });
    // A scan in an amount box is no amount.
    ui::limitFigure(txtTendered, Figure::Amount, QStringLiteral("Sales Error"), QStringLiteral("Tendered"));
    ui::limitFigure(txtAccAmountPaid, Figure::Amount, QStringLiteral("Sales Error"), QStringLiteral("To Acc"));
    ui::limitFigure(txtLoyaltyPointsClaimed, Figure::Amount, QStringLiteral("Sales Error"), QStringLiteral("Loyalty Claim"));
    ui::onCommand(cmdTenderedType, [this] { cmbTType->setFocus(Qt::OtherFocusReason); });

    ui::onKey(txtCode, Qt::Key_Return, [this] { codeEnter(); });
    ui::onKey(dgCode, Qt::Key_Return, [this] { gridKey(Qt::Key_Return); });
    ui::onKey(dgCode, Qt::Key_Delete, [this] { gridKey(Qt::Key_Delete); });
    // The pop-up buttons: Esc hides their frame.
    for (QWidget* frame : {static_cast<QWidget*>(fmeScript), static_cast<QWidget*>(fmeAcc)})
        for (QPushButton* b : frame->findChildren<QPushButton*>())
            ui::onCommandKey(b, Qt::Key_Escape, [this] {
                state().scriptFrameShown = false;
                state().accountFrameShown = false;
                refresh();
                // The keys come back to the code box, a code left there
                // selected for the next scan.
                ui::giveKeysBack(txtCode, Qt::OtherFocusReason);
            }, ui::Gate::Abandons);
    // The claim box: the claim held before the key is checked first.
    ui::beforeEveryKey(txtLoyaltyPointsClaimed, [this] {
        bool cut = false;
        ui::runGuarded([&] { cut = m_partyFrames->parties().claimKey(db()); });
        refresh();
        if (cut) txtLoyaltyPointsClaimed->selectAll();
    });
    resize(1024, 768);
}

void frmSales::focusCode()
{
    txtCode->setFocus();
}

void frmSales::refresh()
{
    const SaleState& s = state();
    const TotalsPanel& t = s.totals;
    setTextIfChanged(txtCode, s.code);
    setTextIfChanged(txtSum, SalesScreen::shown(t.sum));
    txtSum->setVisible(t.sumShown);
    lblTotal->setText(t.sumCaption);
    lblTotal->setVisible(t.sumShown);
    setTextIfChanged(txtChange, SalesScreen::shown(t.change));
    txtChange->setVisible(t.changeShown);
    lblChange->setVisible(t.changeShown);
    lblOtherChange->setText(t.otherChange);
    setTextIfChanged(txtDiscountPercent, t.discountPercentText);
    setTextIfChanged(txtDiscount, SalesScreen::shown(t.discount));
    setTextIfChanged(txtNetTotal, SalesScreen::shown(t.netTotal));
    for (QWidget* w : std::initializer_list<QWidget*>{txtDiscountPercent, lblDiscountPercent, txtDiscount, lblDiscount, txtNetTotal,
                                                      lblNetInvTot})
        w->setVisible(t.discountShown);
    lblDebtor->setText(s.party.debtorName);
    lblStatus->setText(s.statusLine);
    setTextIfChanged(txtAccountNo, s.party.accountNo);
    lblDAddress->setText(s.party.debtorAddress);
    lblToSpend->setText(s.party.toSpendCaption);
    setTextIfChanged(txtToSpend, s.party.toSpend);
    setTextIfChanged(txtTendered, s.tendered);
    txtTendered->setEnabled(s.tenderedEnabled);
    setTextIfChanged(txtAccAmountPaid, s.accAmountPaid);
    txtAccAmountPaid->setEnabled(s.accAmountPaidEnabled);
    txtAccAmountPaid->setVisible(!s.loyaltyClaimShown);
    lblAccountAmt->setVisible(!s.loyaltyClaimShown);
    txtLoyaltyPointsClaimed->setVisible(s.loyaltyClaimShown);
    lblLoyaltyPointsClaimed->setVisible(s.loyaltyClaimShown);
    setTextIfChanged(txtLoyaltyPointsClaimed, s.loyaltyPointsClaimed);
    if (cmbTType->count() != s.tenders.size() || (cmbTType->count() > 0 && cmbTType->itemText(0) != s.tenders.value(0))) {
        cmbTType->clear();
        cmbTType->addItems(s.tenders);
    }
    cmbTType->setCurrentIndex(s.tenderIndex);
    cmbTType->setEnabled(s.tenderListEnabled);
    cmdScripts->setVisible(s.scriptsAllowed);
    if (findChild<QPushButton*>(QStringLiteral("cmdCustomer"))) findChild<QPushButton*>(QStringLiteral("cmdCustomer"))->setEnabled(s.party.customerButtonEnabled);
    fmeScript->setVisible(s.scriptFrameShown);
    fmeAcc->setVisible(s.accountFrameShown);
    setTextIfChanged(txtRevmax, s.revmax);
    txtRevmax->setVisible(s.revmaxShown);
    txtRevmax->setEnabled(s.revmaxShown);
    placePopups();
}

void frmSales::placePopups()
{
    auto place = [](QFrame* f, QPushButton* above) {
        f->adjustSize();
        f->setFixedWidth(qMax(above->width(), f->sizeHint().width()));
        f->move(above->x(), above->y() - f->height() - 2);
        f->raise();
    };
    place(fmeAcc, cmdSearch);
    place(fmeScript, cmdScripts);
    if (m_partyFrames) m_partyFrames->place(cmdSearch);
}

void frmSales::resizeEvent(QResizeEvent* e)
{
    FormWindow::resizeEvent(e);
    placePopups();
}

SalesScreen::AddResult frmSales::addLine(const SaleLine& line)
{
    SalesScreen::AddResult r = SalesScreen::AddResult::LimitReached;
    ui::runGuarded([&] { r = m_screen.addLine(line); });
    if (r == SalesScreen::AddResult::Added) showNewLine();
    focusCode();
    return r;
}

void frmSales::showNewLine()
{
    const int count = m_screen.lineCount();
    if (count == 0) return;
    // The current cell goes back to the first cell (moving it would scroll
    // the grid to it, so it goes first); then, with 9 rows or more, the top
    // row becomes the line count - 8, which puts the new line eighth from the
    // top (as far as the grid scrolls).
    dgCode->selectionModel()->setCurrentIndex(m_screen.basket().index(0, 0), QItemSelectionModel::NoUpdate);
    if (count >= 9) {
        dgCode->doItemsLayout();  // the scroll range takes in the new row now, not at the next paint
        dgCode->scrollTo(m_screen.basket().index(count - 8, 0), QAbstractItemView::PositionAtTop);
    }
}

void frmSales::reportTick()
{
    // Once per arming, whatever the printing did.
    m_timer->stop();
    ui::runGuarded([this] {
        if (saleServices().printCrystalInvoice) saleServices().printCrystalInvoice();
        else PrintCrystalInvoice();
        QApplication::restoreOverrideCursor();
    });
}

void frmSales::PrintCrystalInvoice()
{
    // A failure shows the two-blank box and leaves the screen as it is.
    ui::runGuarded(
        [this] {
            const SaleState& s = m_screen.state();
            const QStringList& h = s.reportHolder;
            const documents::AccountHolder holder{h.value(0), h.value(1), h.value(2), h.value(3), h.value(4), h.value(5)};
            const auto in = documents::reportInvoiceInputs(s.reportTransNo, s.reportAmountTendered, s.reportAccountNo, s.reportIsReceipt, holder,
                                                           SalesScreen::shown(s.totals.change),
                                                           {s.delivery.surname, s.delivery.street, s.delivery.area, s.delivery.city});
            documents::PrintCrystalInvoice(db(), documents::reportInvoiceFor(in), this);
            clsScreen();
            refresh();
        },
        ui::ErrorBox::TwoBlanks);
}

void frmSales::progressTick()
{
    ui::runGuarded([this] {
        m_timer2->stop();
        if (auto* p = qobject_cast<frmProgress*>(WindowRegistry::instance().loaded(QStringLiteral("frmProgress")))) {
            p->lblMSG->clear();
            p->Progress->setValue(0);
            p->repaint();
            p->hide();
        }
        QApplication::restoreOverrideCursor();
    });
}

void frmSales::ClearAccountFields()
{
    m_partyFrames->parties().clearAccountFields();
    refresh();
}

void frmSales::EnableAccountPayment() { showAccountPayment(m_partyFrames->parties().enableAccountPayment()); }

void frmSales::AccountPaymentFollowsBasket(bool keepWithLines)
{
    showAccountPayment(m_partyFrames->parties().accountPaymentFollowsBasket(keepWithLines));
}

void frmSales::showAccountPayment(bool opened)
{
    refresh();
    if (opened) {
        txtAccAmountPaid->selectAll();
        txtAccAmountPaid->setFocus();
    }
}

void frmSales::DisableAccountPayment()
{
    m_screen.disableAccountPayment();
    refresh();
}

bool frmSales::NeedsDebtorAuthorization() { return SaleParties::needsDebtorAuthorization(db(), state().party.accountId); }

void frmSales::LoadCashCustomer() { m_partyFrames->loadCashCustomer(); }

void frmSales::PoleMessage(const QString& text, bool scrolling) { m_screen.pole().message(text, scrolling); }
void frmSales::clsScreen() { m_screen.clsScreen(); }
void frmSales::ResetTotalsPanel() { m_screen.resetTotalsPanel(); }
void frmSales::ApplyDiscountTotals() { m_screen.applyDiscountTotals(); }
void frmSales::ShowChange() { m_screen.showChange(); }

void frmSales::VoidSale()
{
    m_screen.voidSale();
    focusCode();
    txtCode->selectAll();
}

void frmSales::ShowPricePreview()
{
    auto preview = m_screen.pricePreviewOrBox();
    if (!preview) return;
    const int last = m_screen.lineCount() - 1;
    if (last >= 0) dgCode->setCurrentIndex(m_screen.basket().index(last, ColLineTotal));
    showWindow(kPricePreview, *preview, WindowMode::Modal);
}

TenderChoice frmSales::SelectTenderType()
{
    const TenderChoice c = pos::SelectTenderType(m_screen);
    refresh();
    switch (c) {
    case TenderChoice::NotFound:
    case TenderChoice::ForexRefused:
    case TenderChoice::HolderMissing:
        cmbTType->setFocus();
        break;
    default:
        break;
    }
    // Typing replaces the amount.
    txtTendered->selectAll();
    return c;
}

TenderedCheck frmSales::ValidateTendered()
{
    const TenderedCheck c = pos::ValidateTendered(m_screen);
    refresh();
    return c;
}

void frmSales::takeInput(const QuotationToSell& quotation)
{
    if (transferQuotationToSale(db(), quotation.quoteId, quotation.disableSaleIntoNegative, m_screen) == TransferResult::Transferred)
        refresh();
}

// The sale window as the save and the return see it.
class TillWindow : public ReturnWindow {
public:
    explicit TillWindow(frmSales& w) : m_w(w) {}
    std::optional<DeliveryAddress> deliveryAddress() override
    {
        const auto answer = WindowRegistry::instance().openModal(kDeliveryPrompt, DeliveryPanel::Address);
        if (!answer) return std::nullopt;
        return answer->address;
    }
    void progress(int percent, const QString& message) override { qm::ui::showProgress(percent, message); }
    void hideProgress() override
    {
        if (QWidget* p = WindowRegistry::instance().loaded(QStringLiteral("frmProgress"))) p->hide();
    }
    void hideProgressLater() override
    {
        // One wait pointer for the one tick that puts it back.
        if (!m_w.m_timer2->isActive()) QApplication::setOverrideCursor(Qt::WaitCursor);
        m_w.m_timer2->start();
    }
    void focus(SaleField field) override { m_w.focusField(field); }
    void resetTenderChoice() override
    {
        if (m_w.cmbTType->count() > 0) m_w.cmbTType->setCurrentIndex(0);
    }
    void selectTenderType() override { m_w.SelectTenderType(); }
    void validateTendered() override { m_w.ValidateTendered(); }
    bool needsDebtorAuthorization() override { return m_w.NeedsDebtorAuthorization(); }
    void enableAccountPayment() override { m_w.EnableAccountPayment(); }
    bool routesAccountPayment() const override { return saleServices().actions.contains(QStringLiteral("cmdAccountPayment")); }
    void accountPayment() override { saleServices().actions.value(QStringLiteral("cmdAccountPayment"))(); }
    void startReportTimer() override
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_w.m_timer->start();
    }
    void pickReturn() override
    {
        m_w.refresh();
        frmSalesReturn::pick(m_w.m_screen);
        m_w.refresh();
    }
    void loadCashCustomer() override { m_w.LoadCashCustomer(); }

private:
    frmSales& m_w;
};

void frmSales::ProcessSale()
{
    TillWindow till(*this);
    pos::ProcessSale(db(), m_screen, till);
    refresh();
}

void frmSales::laterAction(const QString& objectName, const QString& window)
{
    const auto& actions = saleServices().actions;
    if (actions.contains(objectName)) actions.value(objectName)();
    else showWindow(window, WindowMode::Modal);
}

void frmSales::HandleFunctionKeys(int key)
{
    ui::runGuarded([&] {
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On to the next control once the key's own handling is done.
            QTimer::singleShot(0, this, [this] { focusNextChild(); });
            break;
        case Qt::Key_Escape:
        case Qt::Key_F7:
            closeKey();
            break;
        case Qt::Key_F1:
            ShowHelpTopic(QStringLiteral("Point Of Sale (POS)"));
            break;
        case Qt::Key_F2:
            // An amount typed just before is checked first; the save goes on
            // whatever the check said, but for an amount beyond the limit
            // (a scan): refused once, the save would refuse it again.
            if (state().tenderedTyped && ValidateTendered() == TenderedCheck::BeyondLimit) {
                state().tenderedTyped = false;
                // Selected, so the figure typed next replaces it.
                focusField(SaleField::Tendered);
                break;
            }
            state().tenderedTyped = false;
            ProcessSale();
            break;
        case Qt::Key_F3:
            if (m_screen.lineCount() == 0) {
                msgBox(QStringLiteral("No items are registered for sale."), QStringLiteral("Sales Error"), MsgIcon::Warning);
            } else {
                dgCode->setFocus();
                if (!dgCode->currentIndex().isValid()) dgCode->setCurrentIndex(m_screen.basket().index(0, 0));
                dgCode->selectRow(dgCode->currentIndex().row());
            }
            break;
        case Qt::Key_F4:
            ShowPricePreview();
            break;
        case Qt::Key_F5:
            state().code.clear();
            txtCode->clear();
            accountKey();
            break;
        case Qt::Key_F6:
            VoidSale();
            break;
        case Qt::Key_F8:
            if (m_screen.codKey()) focusCode();
            break;
        case Qt::Key_F9:
            if (m_screen.reprintKey()) focusCode();
            break;
        case Qt::Key_F10:
            ProcessReturn();
            break;
        case Qt::Key_F11:
            if (cmdScripts->isEnabled()) scriptKey();
            break;
        case Qt::Key_F12:
            discountKey();
            break;
        default:
            break;
        }
    });
}

void frmSales::accountKey()
{
    state().accountFrameShown = true;
    refresh();
    if (auto* b = fmeAcc->findChild<QPushButton*>(QStringLiteral("cmdDebtorAcc"))) b->setFocus();
}

void frmSales::focusField(SaleField field)
{
    QWidget* w = nullptr;
    switch (field) {
    case SaleField::None: return;
    case SaleField::Code: focusCode(); return;
    case SaleField::Basket: w = dgCode; break;
    case SaleField::TenderChoice: w = cmbTType; break;
    case SaleField::Tendered: w = txtTendered; break;
    case SaleField::AccountNo: w = txtAccountNo; break;
    case SaleField::AccountPayment: w = txtAccAmountPaid; break;
    case SaleField::Return: w = cmdReturn; break;
    // The claim box while a claim is open, its claim selected for the one
    // typed again, else the tender that spends it.
    case SaleField::LoyaltyClaim:
        if (!state().loyaltyClaimShown) {
            w = cmbTType;
            break;
        }
        txtLoyaltyPointsClaimed->setFocus();
        txtLoyaltyPointsClaimed->selectAll();
        return;
    }
    if (!w) return;
    // A figure refused is selected, so the one typed next replaces it.
    if (auto* box = qobject_cast<QLineEdit*>(w)) ui::focusSelected(box);
    else w->setFocus();
}

void frmSales::scriptKey()
{
    if (!state().scriptsAllowed) return;
    state().scriptFrameShown = true;
    refresh();
    cmdShortFall->setFocus();
}

void frmSales::scriptsButton(bool shortfall)
{
    const bool open = shortfall ? m_screen.shortfallKey() : m_screen.medAidKey();
    refresh();
    // The scripts of the kind asked for go into this sale.
    if (open) showWindow(kScriptsPicker, ScriptsForSale{&m_screen, shortfall}, WindowMode::Modal);
    refresh();
    // A refused key leaves the focus where it was.
    if (open || !state().scriptsAllowed) txtCode->setFocus();
}

void frmSales::discountKey()
{
    if (const std::optional<Authorisation> a = m_screen.authoriseDiscount()) {
        const auto verdict = WindowRegistry::instance().openModal(kDiscount);
        if (verdict) m_screen.setDiscount(*verdict);
        state().authorizedBy = a->by;
        m_screen.applyDiscountTotals();
        state().manualDiscountGiven = true;
    }
    focusCode();
}

void frmSales::closeKey()
{
    if (m_screen.lineCount() > 0
        && !askYesNo(QStringLiteral("There are unprocessed items.\rAre you sure you want to Exit"), QStringLiteral("Sales"),
                     MsgIcon::Question, true))
        return;
    m_closing = true;
    close();
}

void frmSales::closeEvent(QCloseEvent* e)
{
    // The close box asks as the Close button does.
    if (!m_closing && m_screen.lineCount() > 0
        && !askYesNo(QStringLiteral("There are unprocessed items.\rAre you sure you want to Exit"), QStringLiteral("Sales"),
                     MsgIcon::Question, true)) {
        e->ignore();
        return;
    }
    m_closing = false;
    // Unloading frees the operator's scripts held by sales in progress.
    m_screen.clearCurrentScriptSales();
    FormWindow::closeEvent(e);
}

void frmSales::codeEnter()
{
    const CodeEntry entry = decideCodeEntry(txtCode->text(), state().isMedAidSale, branchSettings(db()).searchByBarcode);
    switch (entry.action) {
    case CodeEntry::Refused:
        return;
    case CodeEntry::Empty:
        if (m_screen.lineCount() <= 0) {
            if (state().blockAccountPayments)
                msgBox(QStringLiteral("You are not allowed to process account payments on POS Window"), QStringLiteral("Sales Error"),
                       MsgIcon::Warning);
            else AccountPaymentFollowsBasket();
            return;
        }
        {
            // A complete basket: the cash customer's loyalty balance is looked
            // up; an opened claim keeps the focus for the amount claimed.
            const bool claim = m_partyFrames->loyaltyCheck();
            DisableAccountPayment();
            if (claim) {
                txtLoyaltyPointsClaimed->setFocus();
                txtLoyaltyPointsClaimed->selectAll();
                return;
            }
        }
        HandleFunctionKeys(Qt::Key_Return);
        return;
    case CodeEntry::Lookup:
        state().code = entry.code;
        txtCode->setText(entry.code);
        m_codeLookedUp = true;
        FindProductByCode();
        return;
    case CodeEntry::Finder:
        itemButton();
        return;
    }
}

void frmSales::itemButton()
{
    if (!m_screen.tradingDayReadyForFirstLine()) {
        focusCode();
        txtCode->selectAll();
        return;
    }
    // Only what the finder hands back opens the dialog; closing it adds nothing.
    const auto chosen = WindowRegistry::instance().openModal(kProductFinder, FinderQuery{txtCode->text()});
    // The dialog opens on the picked line's pack size (its warehouse waits
    // in StockLocationId).
    if (chosen) openItemDetail(chosen->productCode, chosen->packSize);
    focusCode();
    txtCode->selectAll();
}

void frmSales::openItemDetail(int productCode, std::optional<Quantity> packSize)
{
    const QString code = QString::number(productCode);
    state().code = code;
    txtCode->setText(code);
    const int before = m_screen.lineCount();
    WindowRegistry::instance().openModal(kItemDetail, ItemToSell{&m_screen, productCode, packSize});
    if (m_screen.lineCount() > before) showNewLine();
    // An empty basket may take a payment into the account on the sale.
    AccountPaymentFollowsBasket();
}

void frmSales::FindProductByCode()
{
    if (txtCode->text().isEmpty()) return;
    if (!m_screen.tradingDayReadyForFirstLine()) {
        txtCode->selectAll();
        return;
    }
    std::optional<int> found;
    {
        ui::BusyPointer busy;
        found = scanIntoSale(db(), m_screen, txtCode->text());
    }
    if (!found) {
        msgBox(QStringLiteral("Product not found"), QStringLiteral("Sales Error"), MsgIcon::Warning);
        return;
    }
    openItemDetail(*found);
    m_codeLookedUp = false;
    focusCode();
    // A code left in the box (the dialog cancelled) is selected whole: the
    // next scan replaces it rather than running on after it.
    txtCode->selectAll();
}

void frmSales::codeLeft()
{
    SaleState& s = state();
    s.keepTendered = false;
    // Leaving the code box drops any split tender chosen earlier.
    s.splitTenders.clear();
    if (!isNumericEntry(txtCode->text())) return;
    if (!m_codeLookedUp) FindProductByCode();
    m_codeLookedUp = false;
}

void frmSales::gridDelete()
{
    const int row = dgCode->currentIndex().row();
    const bool deleted = m_screen.deleteLine(row) == SalesScreen::DeleteResult::Deleted;
    if (deleted && m_screen.lineCount() > 0) dgCode->setCurrentIndex(m_screen.basket().index(0, 0));
    focusCode();
    if (deleted) AccountPaymentFollowsBasket(true);
}

void frmSales::gridEnter()
{
    const int row = dgCode->currentIndex().row();
    switch (m_screen.checkQuantityChange(row)) {
    case SalesScreen::QuantityCheck::ReturnLoaded:
    case SalesScreen::QuantityCheck::NoLine:
        return;
    case SalesScreen::QuantityCheck::ScriptLine:
        focusCode();
        return;
    case SalesScreen::QuantityCheck::Allowed:
        break;
    }
    if (const std::optional<Quantity> q = WindowRegistry::instance().openModal(kReQty, m_screen.basket().line(row).quantity))
        m_screen.changeQuantity(row, *q);
    dgCode->setCurrentIndex(m_screen.basket().index(row, 0));
    focusCode();
}

void frmSales::gridKey(int key)
{
    if (m_screen.lineCount() == 0) return;
    ui::runGuarded([&] {
        if (key == Qt::Key_Delete) gridDelete();
        else gridEnter();
    });
}

}  // namespace qm::pos

// ---- The sales screen's Return (F10) ----

namespace qm::pos {

void frmSales::ProcessReturn()
{
    // Another subsystem may take the return over (as for the other buttons).
    if (saleServices().actions.contains(QStringLiteral("cmdReturn"))) {
        saleServices().actions.value(QStringLiteral("cmdReturn"))();
        return;
    }
    TillWindow till(*this);
    pos::ProcessReturn(db(), m_screen, till);
    refresh();
}

}  // namespace qm::pos
