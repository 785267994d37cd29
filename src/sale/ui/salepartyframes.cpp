/*
 * Lets the operator put a customer, lay-by account, sales person or debtor on the sale. The party
 * menu opens one of three frames lying over the sale window, or the debtor chooser. In a frame,
 * Enter searches for the typed text and the pick goes to m_parties, which holds the rules;
 * customers and lay-bys then wait for Continue, while a sales person is settled by the pick. After
 * a change the refresh callback redraws the sale, and closing a frame returns the focus to the
 * code box.
 */
#include "sale/ui/salepartyframes.h"

#include "core/globals.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "core/valueconv.h"
#include "core/windows.h"
#include "debtors/chosenaccount.h"
#include "sale/salesscreen.h"
#include "customers/ui/frmcustomersearch.h"
#include "customers/ui/frmloyaltyprefund.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::pos {

namespace {

// Needs a frame made by frame(), as the cast to a grid layout is unchecked. Rows 0 and 1 hold the
// title and the search box, so buttons start at row 2.
QPushButton* frameButton(QFrame* f, const QString& caption, const QString& name, int row, int column)
{
    auto* b = new QPushButton(caption, f);
    b->setObjectName(name);
    static_cast<QGridLayout*>(f->layout())->addWidget(b, row, column);
    return b;
}

}  // namespace

// This object and the frames are children of the sale window and go with it. m_parties is declared
// before m_loyalty, so it is already built when the exchange is given it; keep that order in the
// class.
SalePartyFrames::SalePartyFrames(QWidget* sales, SalesScreen& screen, std::function<void()> refresh, std::function<void()> focusCode)
    : QObject(sales), m_sales(sales), m_screen(screen), m_parties(screen), m_loyalty(new LoyaltyExchange(m_parties, this)),
      m_refresh(std::move(refresh)), m_focusCode(std::move(focusCode))
{
    // Picks belong to the sale in hand and must not carry over once the screen is cleared.
    connect(&screen, &SalesScreen::cleared, this, [this] { m_parties.forgetPicks(); });
    fmeCustomer = frame(QStringLiteral("fmeCustomer"), QStringLiteral("Cash Customer Search"), QStringLiteral(" Customer"),
                        QStringLiteral("txtCustomer"), txtCustomer);
    cmdContinue = frameButton(fmeCustomer, QStringLiteral("Continue"), QStringLiteral("cmdContinue"), 2, 0);
    cmdAdd = frameButton(fmeCustomer, QStringLiteral("New Customer"), QStringLiteral("cmdAdd"), 2, 1);
    cmdPrefund = frameButton(fmeCustomer, QStringLiteral("Fund"), QStringLiteral("cmdPrefund"), 3, 0);
    cmdLoyaltyRefresh = frameButton(fmeCustomer, QStringLiteral("Refresh"), QStringLiteral("cmdLoyaltyRefresh"), 3, 1);
    fmeLayBy = frame(QStringLiteral("fmeLayBy"), QStringLiteral("Layby Account Search"), QStringLiteral(" Account"),
                     QStringLiteral("txtLayByAccount"), txtLayByAccount);
    cmdLaybyContinue = frameButton(fmeLayBy, QStringLiteral("Continue"), QStringLiteral("cmdLaybyContinue"), 2, 0);
    cmdNewLaybyAccount = frameButton(fmeLayBy, QStringLiteral("New Account"), QStringLiteral("cmdNewLaybyAccount"), 2, 1);
    fmeSalesRep = frame(QStringLiteral("fmeSalesRep"), QStringLiteral("Sales Rep Search"), QStringLiteral(" Sales Rep"),
                        QStringLiteral("txtSalesPerson"), txtSalesPerson);
    cmdNewSalesRep = frameButton(fmeSalesRep, QStringLiteral("New Sales Rep"), QStringLiteral("cmdNewSalesRep"), 2, 0);

    // The sale screen's own buttons: it decides what they check first.
    auto on = [this](QPushButton* b, void (SalePartyFrames::*handler)()) {
        ui::onCommand(b, [this, handler] { (this->*handler)(); }, ui::Gate::Own);
    };
    on(cmdContinue, &SalePartyFrames::customerContinue);
    on(cmdAdd, &SalePartyFrames::newCustomer);
    on(cmdPrefund, &SalePartyFrames::fund);
    on(cmdLaybyContinue, &SalePartyFrames::laybyContinue);
    on(cmdNewSalesRep, &SalePartyFrames::newSalesPerson);
    // Works from the text in the box, whether or not a customer has been picked.
    ui::onCommand(cmdLoyaltyRefresh, [this] { LoyaltyExchange::refresh(db(), txtCustomer->text()); }, ui::Gate::Own);
    ui::onCommand(cmdNewLaybyAccount, [] { showWindow(QStringLiteral("frmLayByAccount"), WindowMode::Modal); }, ui::Gate::Own);
    // The frames' own keys: F7 and Esc forget the frame's party, Enter
    // searches in a search box and presses a button.
    for (QFrame* f : {fmeCustomer, fmeLayBy, fmeSalesRep}) {
        for (QWidget* w : f->findChildren<QWidget*>()) {
            // The search also finds the labels, which take no focus and so need no keys.
            if (w->focusPolicy() == Qt::NoFocus) continue;
            // The widget goes along because cancel tells from it which frame is meant and whether
            // the key came from the search box.
            ui::onCommandKey(w, Qt::Key_Escape, [this, w] { cancel(w); }, ui::Gate::Abandons);
            ui::onCommandKey(w, Qt::Key_F7, [this, w] { cancel(w); }, ui::Gate::Abandons);
            if (auto* b = qobject_cast<QPushButton*>(w)) ui::onKey(w, Qt::Key_Return, [b] { b->click(); });
        }
    }
    ui::onKey(txtCustomer, Qt::Key_Return, [this] { customerSearch(); });
    ui::onKey(txtLayByAccount, Qt::Key_Return, [this] { laybySearch(); });
    ui::onKey(txtSalesPerson, Qt::Key_Return, [this] { salesPersonSearch(); });
    // The busy pointer while the loyalty balance is awaited.
    connect(m_loyalty, &LoyaltyExchange::busy, this, [this, shown = std::make_shared<bool>(false)](bool on) {
        // Qt stacks override cursors, so each one set needs one restore. The flag keeps them
        // paired when busy reports the same state twice, and it is shared because a lambda's own
        // captures are constant.
        if (on && !*shown) QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!on && *shown) QApplication::restoreOverrideCursor();
        *shown = on;
        m_refresh();
    });
}

// Builds a hidden frame with its title across row 0 and the label and box in row 1. The box is
// handed back through the last argument, which is how the txt members get their value.
QFrame* SalePartyFrames::frame(const QString& name, const QString& title, const QString& label, const QString& boxName, QLineEdit*& box)
{
    auto* f = new QFrame(m_sales);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    // The frame lies over other widgets, which would show through an unfilled background.
    f->setAutoFillBackground(true);
    auto* l = new QGridLayout(f);
    l->setContentsMargins(4, 4, 4, 4);
    auto* caption = new QLabel(title, f);
    caption->setStyleSheet(QStringLiteral("font-weight: bold;"));
    l->addWidget(caption, 0, 0, 1, 2);
    box = ui::namedEdit(f, boxName);
    auto* lbl = ui::namedLabel(f, label, name + QStringLiteral("Label"), false);
    lbl->setBuddy(box);
    l->addWidget(lbl, 1, 0);
    l->addWidget(box, 1, 1);
    f->hide();
    return f;
}

// Centres each frame on the button's left edge with its bottom 2 pixels above the button. For a
// button at 300, 500 and a frame of 200 by 120 that is 200, 378; near the left or top edge it
// stops at 0. The position is right only if the button is a direct child of the sale window, as
// the frames are.
void SalePartyFrames::place(QWidget* above)
{
    for (QFrame* f : {fmeCustomer, fmeLayBy, fmeSalesRep}) {
        // The frames are still hidden, so their size must be worked out before it is used.
        f->adjustSize();
        f->move(qMax(0, above->x() - f->width() / 2), qMax(0, above->y() - f->height() - 2));
        f->raise();
    }
}

// Swaps the party menu for a frame. The flag is cleared before the refresh, which draws from the
// state, and the frame is raised after it so that it ends on top.
void SalePartyFrames::showFrame(QFrame* f, QLineEdit* box)
{
    m_screen.state().accountFrameShown = false;
    m_refresh();
    f->show();
    f->raise();
    box->setFocus();
}

void SalePartyFrames::closeFrame(QFrame* f)
{
    f->hide();
    m_refresh();
    m_focusCode();
}

void SalePartyFrames::done() { m_refresh(); }

// Chooses by the button's object name; a name not listed here does nothing.
void SalePartyFrames::menuButton(const QString& name)
{
    ui::runGuarded([&] {
        if (name == QLatin1String("cmdDebtorAcc")) {
            debtor();
        } else if (name == QLatin1String("cmdCustomer")) {
            showFrame(fmeCustomer, txtCustomer);
        } else if (name == QLatin1String("cmdLayBy")) {
            fmeSalesRep->hide();
            showFrame(fmeLayBy, txtLayByAccount);
        } else if (name == QLatin1String("cmdSaleRep")) {
            showFrame(fmeSalesRep, txtSalesPerson);
        }
    });
}

void SalePartyFrames::debtor()
{
    if (m_parties.debtorRefusedForMedAid()) return;
    // The party menu goes as the chooser opens, as it does for the other
    // parties' frames: nothing of it is left drawn behind the chooser.
    m_screen.state().accountFrameShown = false;
    m_refresh();
    // The chooser's answer goes straight to takeDebtor, which has to deal with a chooser closed
    // without a choice too.
    m_parties.takeDebtor(WindowRegistry::instance().openModal(debtors::kTillAccountSearch, debtors::ChooserMode::Sales));
    m_refresh();
    m_focusCode();
}

// A pick replaces the typed text with the customer's name and moves to Continue, leaving the frame
// open. Without a name from customerPicked, the text and focus stay for another try.
void SalePartyFrames::customerSearch()
{
    if (txtCustomer->text().trimmed().isEmpty()) return;
    if (const auto name = m_parties.customerPicked(searchPickList(PickListKind::Customers, txtCustomer->text()))) {
        txtCustomer->setText(*name);
        txtCustomer->selectAll();
        cmdContinue->setFocus();
    }
}

void SalePartyFrames::customerContinue()
{
    if (m_parties.customerContinue(db()) == SaleParties::CustomerChoice::Taken) {
        txtCustomer->clear();
        closeFrame(fmeCustomer);
    }
    // If the customer was not taken the frame stays open with its text, and the sale is still
    // redrawn.
    done();
}

void SalePartyFrames::newCustomer()
{
    if (!SaleParties::newRecordPermission()) return;
    showWindow(QStringLiteral("frmCashCustomer"), WindowMode::Modal);
    // Searches again with the text already in the box, so the new record can be picked; a blank
    // box ends it here.
    customerSearch();
}

// Does nothing until a customer is chosen. The frame is hidden directly and not through
// closeFrame, so the focus goes to the code box only after the funding call.
void SalePartyFrames::fund()
{
    if (!m_parties.chosenCustomer()) return;
    txtCustomer->clear();
    fmeCustomer->hide();
    openLoyaltyFunding(m_parties.chosenCustomer());
    m_focusCode();
}

void SalePartyFrames::laybySearch()
{
    if (txtLayByAccount->text().trimmed().isEmpty()) return;
    if (const auto name = m_parties.laybyPicked(searchPickList(PickListKind::LaybyAccounts, txtLayByAccount->text()))) {
        txtLayByAccount->setText(*name);
        txtLayByAccount->selectAll();
        cmdLaybyContinue->setFocus();
    }
    // Redraws with or without a pick, unlike the customer search.
    done();
}

void SalePartyFrames::laybyContinue()
{
    if (m_parties.laybyContinue() == LaybyChoice::Taken) {
        txtLayByAccount->clear();
        closeFrame(fmeLayBy);
    }
    done();
}

void SalePartyFrames::salesPersonSearch()
{
    if (txtSalesPerson->text().trimmed().isEmpty()) return;
    // There is no Continue here: an accepted pick closes the frame at once, and otherwise the text
    // stays.
    if (m_parties.salesPersonPicked(searchPickList(PickListKind::SalesPersons, txtSalesPerson->text()))) {
        txtSalesPerson->clear();
        closeFrame(fmeSalesRep);
    }
}

void SalePartyFrames::newSalesPerson()
{
    if (!SaleParties::newRecordPermission()) return;
    showWindow(QStringLiteral("frmSalesRep"), WindowMode::Modal);
    salesPersonSearch();
}

// Relies on the boxes and buttons being direct children of their frame; whatever is not in the
// lay-by or sales rep frame counts as the customer's. For those other two parties, m_parties is
// also told whether the key came from the search box or from a button.
void SalePartyFrames::cancel(QObject* from)
{
    if (from->parent() == fmeLayBy) {
        m_parties.cancelLayby();
        txtLayByAccount->clear();
        closeFrame(fmeLayBy);
    } else if (from->parent() == fmeSalesRep) {
        m_parties.cancelSalesRep(from == txtSalesPerson);
        txtSalesPerson->clear();
        closeFrame(fmeSalesRep);
    } else {
        m_parties.cancelCustomer(from == txtCustomer);
        txtCustomer->clear();
        closeFrame(fmeCustomer);
    }
}

bool SalePartyFrames::loyaltyCheck()
{
    bool opened = false;
    ui::runGuarded([&] {
        switch (m_parties.loyaltyCheck(db())) {
        case SaleParties::LoyaltyCheck::AskService:
            // The answer is not awaited here: the function returns false, and the busy signal
            // redraws the sale as the wait starts and ends.
            m_loyalty->request(m_parties.party().loyaltyBarcode);
            break;
        case SaleParties::LoyaltyCheck::Evaluated:
            // Only this case can give true, and only when the claim box is on show.
            opened = m_screen.state().loyaltyClaimShown;
            break;
        default:
            break;
        }
    });
    m_refresh();
    return opened;
}

void SalePartyFrames::loadCashCustomer()
{
    ui::runGuarded([this] {
        // The search text goes only when a customer was loaded.
        if (m_parties.loadCashCustomer(db())) txtCustomer->clear();
    });
    m_refresh();
}

}  // namespace qm::pos
