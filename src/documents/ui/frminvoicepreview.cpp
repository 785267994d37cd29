/*
 * Lays out the reprint window and passes values between its boxes and an InvoicePreview, which
 * holds the texts and draws the pages. Drawing and paging follow one round: takeBoxes copies the
 * number and tender into the preview, a preview method runs, and showState copies the preview's
 * values back. Because each side overwrites the other, the order of those calls decides whether
 * typed text or the preview's own value survives. The constructor wires the widgets, loads the
 * first page and only then starts the one-shot refresh.
 */
#include "documents/ui/frminvoicepreview.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/figurebox.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace qm::documents {

namespace {
// Read once, as a window is constructed: a new value leaves windows already open as they are.
int g_refreshInterval = 1500;
}  // namespace

void frmInvoicePreview::setRefreshInterval(int ms) { g_refreshInterval = ms; }

frmInvoicePreview::frmInvoicePreview(QWidget* parent)
    : FormWindow(QStringLiteral("frmInvoicePreview"), QStringLiteral("Invoice"), parent), m_preview(db())
{
    // The size is fixed because everything below is placed by pixel: the page view ends at 8 + 444
    // = 452 across and 38 + 440 = 478 down, just above the buttons at 486.
    setFixedSize(460, 560);
    txtTransNo = ui::namedEdit(this, QStringLiteral("txtTransNo"));
    ui::labelled(this, QStringLiteral("Trans No "), QStringLiteral("lblTransNo"), txtTransNo, 8, 8, 70, 120);
    cmbTType = new ui::PopupComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    cmbTType->setEditable(true);
    ui::labelled(this, QStringLiteral("Tender "), QStringLiteral("Label1"), cmbTType, 210, 8, 60, 170);

    picInvoice = new QPlainTextEdit(this);
    picInvoice->setObjectName(QStringLiteral("picInvoice"));
    picInvoice->setReadOnly(true);
    picInvoice->setLineWrapMode(QPlainTextEdit::NoWrap);
    picInvoice->setFocusPolicy(Qt::ClickFocus);  // out of the tab order
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    picInvoice->setFont(mono);
    picInvoice->setGeometry(8, 38, 444, 440);

    // Both boxes start hidden and are filled by showState, which reveals only txtRevmax.
    txtQRCode = ui::namedEdit(this, QStringLiteral("txtQRCode"));
    txtQRCode->hide();
    txtRevmax = ui::namedEdit(this, QStringLiteral("txtRevmax"));
    txtRevmax->hide();

    m_nav = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("|<"), QStringLiteral("cmdFirst"), [this] { navigate(&InvoicePreview::first); }},
        {QStringLiteral("<"), QStringLiteral("cmdPrev"), [this] { navigate(&InvoicePreview::prev); }},
        {QStringLiteral(">"), QStringLiteral("cmdNext"), [this] { navigate(&InvoicePreview::next); }},
        {QStringLiteral(">|"), QStringLiteral("cmdLast"), [this] { navigate(&InvoicePreview::last); }},
    });
    m_nav->place(8, 486, 50, 27, 4);
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Refresh"), QStringLiteral("cmdRefresh"), [this] { drawPage(&InvoicePreview::reRateAndDraw); }},
        {QStringLiteral("&Print"), QStringLiteral("cmdPrint"), [this] {
             // Print works from the boxes as they stand and does not redraw the page on show.
             takeBoxes();
             m_preview.print();
             showState();
         }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(222, 486, 74, 27, 4);

    // Leaving the number re-rates and draws its page, saying what is wrong
    // with it: a number that draws no page (none such, not a number) keeps
    // the keys, selected, for the number typed again. A command given from
    // the box takes the number as typed and says so itself (Refresh draws
    // it, Print prints it).
    ui::limitFigure(txtTransNo, Figure::DocumentNo, QStringLiteral("Invoice Preview Error"));
    ui::onLeaving(txtTransNo, [this] {
        return ui::commandJudges([this] { return drawPage(&InvoicePreview::reRateAndDraw) ? ui::Leave::Taken : ui::Leave::Refused; });
    });
    // Leaving the tender box only re-rates; the page on show keeps its old figures until the next
    // drawing.
    ui::onFocusOut(cmbTType, [this] { reRate(); });
    // A click on the page redraws it and hands the focus back to the number box. The selection
    // comes after drawPage, whose showState sets the box's text and would clear it.
    ui::onFocusIn(picInvoice, [this] {
        drawPage(&InvoicePreview::redrawPage);
        txtTransNo->setSelection(0, int(txtTransNo->text().size()));
        txtTransNo->setFocus();
    });
    ui::tabOrder({txtTransNo, cmbTType, m_nav->button(QStringLiteral("cmdFirst")), m_nav->button(QStringLiteral("cmdPrev")),
                  m_nav->button(QStringLiteral("cmdNext")), m_nav->button(QStringLiteral("cmdLast")),
                  m_commands->button(QStringLiteral("cmdRefresh")), m_commands->button(QStringLiteral("cmdPrint")),
                  m_commands->button(QStringLiteral("cmdClose"))});

    TimerRefresh = new QTimer(this);
    TimerRefresh->setObjectName(QStringLiteral("TimerRefresh"));
    TimerRefresh->setSingleShot(true);
    TimerRefresh->setInterval(g_refreshInterval);
    connect(TimerRefresh, &QTimer::timeout, this, [this] { drawPage(&InvoicePreview::reRateAndDraw); });

    // Guarded, so a failed load does not escape the constructor and the timer below still starts.
    ui::runGuarded([this] { loadWindow(); });
    TimerRefresh->start();
}

frmInvoicePreview::~frmInvoicePreview() = default;

void frmInvoicePreview::loadWindow()
{
    ui::BusyPointer busy;
    m_preview.open();
    {
        // Filling the list is not a choice by the operator, so the combo box's signals stay
        // blocked until this scope ends.
        const QSignalBlocker block(cmbTType);
        cmbTType->setItems(m_preview.tenderNames());
        cmbTType->setEditText(m_preview.tenderText);
    }
    // Must precede drawPage, which starts with takeBoxes: a box still empty would overwrite the
    // number that open() has put in the preview.
    txtTransNo->setText(m_preview.transNoText);
    if (m_preview.anyInvoices()) {
        // The rate is read before the first drawing, so the first page is
        // never drawn at a rate nobody chose.
        drawPage(&InvoicePreview::reRateAndDraw);
    }
    // With no invoices nothing was drawn, so this call is what sets the paging buttons.
    showState();
}

void frmInvoicePreview::takeBoxes()
{
    m_preview.transNoText = txtTransNo->text();
    m_preview.tenderText = cmbTType->currentText();
}

void frmInvoicePreview::showState()
{
    txtTransNo->setText(m_preview.transNoText);
    // Written only when it differs, so the caret and selection in the editable box are left alone.
    if (cmbTType->currentText() != m_preview.tenderText) cmbTType->setEditText(m_preview.tenderText);
    txtQRCode->setText(m_preview.qrCode);
    txtRevmax->setText(m_preview.revmaxText);
    // Once shown, the box stays visible for the life of the window.
    if (m_preview.revmaxShown) txtRevmax->show();
    const NavButtons b = m_preview.buttons();
    m_nav->button(QStringLiteral("cmdFirst"))->setEnabled(b.first);
    m_nav->button(QStringLiteral("cmdPrev"))->setEnabled(b.prev);
    m_nav->button(QStringLiteral("cmdNext"))->setEnabled(b.next);
    m_nav->button(QStringLiteral("cmdLast"))->setEnabled(b.last);
}

void frmInvoicePreview::reRate()
{
    takeBoxes();
    // A failed re-rating shows its box; the caller goes on with the rate as
    // far as it was set.
    ui::runGuarded([this] { m_preview.reRate(); });
}

// When the draw fails or gives no page, `page` stays empty: the earlier page remains on show and
// the result is false. The boxes are refreshed either way.
bool frmInvoicePreview::drawPage(std::optional<QStringList> (InvoicePreview::*draw)())
{
    takeBoxes();
    std::optional<QStringList> page;
    ui::runGuarded([&] { page = (m_preview.*draw)(); });
    if (page) picInvoice->setPlainText(page->join(QLatin1Char('\n')));
    showState();
    return page.has_value();
}

void frmInvoicePreview::navigate(bool (InvoicePreview::*step)())
{
    takeBoxes();
    const bool draw = (m_preview.*step)();
    // Needed before drawPage, which reads the boxes again: if a step moved the preview from 1042
    // to 1041, a box still showing 1042 would undo it.
    showState();
    if (draw) drawPage();
}

}  // namespace qm::documents
