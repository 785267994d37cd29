/*
 * Runs an electronic payment request from a modal dialog and hands back its approved answer. The
 * hand-off fills the boxes, some of them hidden, and the Request button copies them into
 * m_request, which writes the request and holds the state the buttons follow. A one-shot timer
 * then starts the companion, and a repeating timer polls m_request until it stops waiting. An
 * approval is stored as the window's result at that moment, before the dialog closes.
 */
#include "sale/ui/frmeft.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace qm::pos {

frmEft::frmEft(QWidget* parent) : FormWindow(kEftWindow.name(), QStringLiteral("Electronic Funds"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(360, 200);
    lblTenderName = ui::namedLabel(this, QString(), QStringLiteral("lblTenderName"), false);
    lblTenderName->setStyleSheet(QStringLiteral("font-weight: bold;"));
    lblTenderName->setGeometry(8, 8, 344, 22);
    ui::namedLabel(this, QStringLiteral("Sale Amount "), QStringLiteral("lblSale"))->setGeometry(8, 38, 120, 24);
    txtSalesAmount = ui::namedEdit(this, QStringLiteral("txtSalesAmount"));
    txtSalesAmount->setReadOnly(true);
    txtSalesAmount->setGeometry(132, 38, 140, 24);
    auto* label1 = ui::namedLabel(this, QStringLiteral("Request Amount "), QStringLiteral("Label1"));
    label1->hide();
    txtRequestAmount = ui::namedEdit(this, QStringLiteral("txtRequestAmount"));
    txtRequestAmount->hide();
    lblCellphone = ui::namedLabel(this, QStringLiteral("Cellphone No "), QStringLiteral("lblCellphone"));
    lblCellphone->setGeometry(8, 68, 120, 24);
    txtCellPhoneNo = ui::namedEdit(this, QStringLiteral("txtCellPhoneNo"), 20);
    txtCellPhoneNo->setGeometry(132, 68, 140, 24);
    txtCurrencyCode = ui::namedEdit(this, QStringLiteral("txtCurrencyCode"));
    txtCurrencyCode->hide();
    txtRequest = ui::namedEdit(this, QStringLiteral("txtRequest"));
    txtRequest->hide();
    txtResponse = ui::namedEdit(this, QStringLiteral("txtResponse"));
    txtResponse->hide();
    txtError = ui::namedEdit(this, QStringLiteral("txtError"));
    txtError->setReadOnly(true);
    txtError->setStyleSheet(QStringLiteral("color: #0000FF;"));
    txtError->setGeometry(8, 104, 344, 24);
    // OK and Cancel both just close the window. Neither sets a result, since the poll that found
    // the approval has already stored it.
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
                                                            {QStringLiteral("Request"), QStringLiteral("cmdRequest"), [this] { makeRequest(); }},
                                                            {QStringLiteral("OK"), QStringLiteral("cmdOk"), [this] { close(); }},
                                                            ui::abandoning({QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), [this] { close(); }}),
                                                        });
    m_commands->place(8, 150, 110, 30, 6);
    cmdRequest = m_commands->button(QStringLiteral("cmdRequest"));
    cmdOk = m_commands->button(QStringLiteral("cmdOk"));
    cmdCancel = m_commands->button(QStringLiteral("cmdCancel"));
    keys()->setCloseOnF7Esc(false);
    TimInit = new QTimer(this);
    TimInit->setObjectName(QStringLiteral("TimInit"));
    TimInit->setSingleShot(true);
    TimInit->setInterval(2000);
    TimerRequest = new QTimer(this);
    TimerRequest->setObjectName(QStringLiteral("TimerRequest"));
    // Not single-shot, so it repeats until stopped. With the 2000 ms of TimInit before it, the
    // first poll comes about 3 seconds after the request, then one follows each second.
    TimerRequest->setInterval(1000);
    on(TimInit, &QTimer::timeout, [this] { initTick(); });
    on(TimerRequest, &QTimer::timeout, [this] { requestTick(); });
    ui::tabOrder({txtCellPhoneNo, cmdRequest, cmdOk, cmdCancel});
}

// Prepares the window for one payment. The old result is cleared first, so an earlier approval
// can't be returned for this tender.
void frmEft::takeInput(const EftHandoff& h)
{
    clearResult();
    ui::runGuarded([this] { m_request.open(); });
    m_request.tenderType = h.tenderId;
    lblTenderName->setText(h.tenderName);
    txtSalesAmount->setText(h.amount);
    // Without a currency code the request amount stays empty: "12.50" with "840" fills both amount
    // boxes, "12.50" with no code fills only the sales amount.
    txtRequestAmount->setText(h.currencyCode.isEmpty() ? QString() : h.amount);
    txtCurrencyCode->setText(h.currencyCode);
    lblCellphone->setVisible(h.mobileMoney);
    txtCellPhoneNo->setVisible(h.mobileMoney);
    txtCellPhoneNo->setEnabled(h.mobileMoney);
    showState();
}

// Must be called after every change of m_request's state, as the buttons don't follow it by
// themselves.
void frmEft::showState()
{
    cmdRequest->setEnabled(m_request.canRequest());
    cmdOk->setEnabled(m_request.canOk());
    cmdCancel->setEnabled(m_request.canCancel());
}

void frmEft::makeRequest()
{
    m_request.salesAmount = txtSalesAmount->text();
    m_request.requestAmount = txtRequestAmount->text();
    m_request.currencyCode = txtCurrencyCode->text();
    m_request.phone = txtCellPhoneNo->text();
    m_request.terminalId = sessionOrNobody().eftTerminalId;
    txtError->clear();
    txtResponse->clear();
    // The request is written before anything else runs; a failure leaves
    // the buttons as they were.
    const bool waiting = m_request.request(db());
    txtRequest->setText(m_request.lastRequest().text);
    if (!m_request.outcome.isEmpty()) txtError->setText(m_request.outcome);
    showState();
    // The companion is started only when the request is left waiting; otherwise no timer runs and
    // the outcome, if any, is already shown.
    if (waiting) TimInit->start();
}

void frmEft::initTick()
{
    // Override cursors stack in Qt, so this one needs exactly one restore: in requestTick when the
    // wait ends, or in closeEvent when the window closes during polling.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_request.startCompanion();
    TimerRequest->start();
}

void frmEft::requestTick()
{
    m_request.tick(db());
    if (m_request.waiting()) return;
    TimerRequest->stop();
    QApplication::restoreOverrideCursor();
    txtError->setText(m_request.outcome);
    txtResponse->setText(m_request.answer);
    // Without an approval no result is set, and request() then returns its default answer.
    if (const auto& a = m_request.approval()) setResult(EftAnswer{true, a->answer, a->request});
    showState();
    // Relies on showState having just updated the buttons: focus goes to OK if it is enabled, else
    // to Request.
    if (cmdOk->isEnabled()) cmdOk->setFocus();
    else cmdRequest->setFocus();
}

void frmEft::closeEvent(QCloseEvent* e)
{
    // Tested before the timers are stopped, because an active TimerRequest is the sign that the
    // wait cursor is still set. During the first 2 seconds only TimInit runs and there is no
    // cursor to restore. Stopping TimInit keeps initTick from starting the companion after the
    // window has closed.
    if (TimerRequest->isActive()) QApplication::restoreOverrideCursor();
    TimInit->stop();
    TimerRequest->stop();
    ui::runGuarded([this] { m_request.close(); });
    FormWindow::closeEvent(e);
}

EftAnswer frmEft::request(const EftHandoff& handoff)
{
    // Closing with no result gives a default EftAnswer, whose approved is false, so callers need
    // not handle an empty optional.
    return WindowRegistry::instance().openModal(kEftWindow, handoff).value_or(EftAnswer{});
}

}  // namespace qm::pos
