/*
 * Draws a year's sales as one of four charts and prints the window as an image. The four views lie
 * on the same spot in the frame, and showOnly() decides which is seen: three have twelve rows, one
 * for each month, and the fourth has two, cash against account. Preview checks the year, reads the
 * figures for the chosen name, fills the matching view and only then brings it to the front. The
 * three monthly views share their month labels and scale note, while titles and values are set for
 * one view at a time.
 */
#include "reports/ui/frmcharts.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/workstation.h"
#include "platform/windowimage.h"
#include "reports/tradingcharts.h"
#include "reports/ui/saleschartview.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reports {

frmCharts::frmCharts(QWidget* parent) : FormWindow(QStringLiteral("frmCharts"), QStringLiteral("Trading Charts"), parent)
{
    resize(ui::fromTwips(11940), ui::fromTwips(7770));
    setWorkAreaPlace(QPoint(0, 0));
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("fmeGraph"));
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setGeometry(4, 4, 788, 506);
    m_chartName = new QComboBox(m_frame);
    m_chartName->setObjectName(QStringLiteral("cboChatName"));
    m_chartName->setEditable(false);
    ui::labelled(m_frame, QStringLiteral("Graph Name"), QStringLiteral("Label2"), m_chartName, 8, 10, 80, 180);
    m_year = ui::namedEdit(m_frame, QStringLiteral("txtYear"), 4);
    ui::labelled(m_frame, QStringLiteral("Year"), QStringLiteral("Label1"), m_year, 290, 10, 40, 60);

    m_sales = new SalesChartView(QStringLiteral("chatSales"), 12, m_frame);
    m_cash = new SalesChartView(QStringLiteral("chatCashSales"), 12, m_frame);
    m_credit = new SalesChartView(QStringLiteral("chatCreditSales"), 12, m_frame);
    m_compare = new SalesChartView(QStringLiteral("chatCompare"), 2, m_frame);
    for (SalesChartView* c : {m_sales, m_cash, m_credit, m_compare}) c->setGeometry(8, 40, 772, 416);
    showOnly(m_sales);

    m_commands = std::make_unique<ui::CommandRow>(this, m_frame, std::initializer_list<ui::Command>{
        {QStringLiteral("P&review"), QStringLiteral("cmdLoad"), [this] { LoadSalesChart(); }},
        {QStringLiteral("&Print"), QStringLiteral("cmdPrint"), [this] { printChart(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { unload(); }}),
    });
    m_commands->place(8, 464, 110, 30, 8);
    ui::tabOrder({m_chartName, m_year, m_commands->buttons()[0], m_commands->buttons()[1], m_commands->buttons()[2]});
    // Every key in the list first selects the whole year.
    ui::beforeEveryKey(m_chartName, [this] { m_year->setSelection(0, int(m_year->text().size())); });
    ui::onLeaving(m_year, [this] { return checkYear() ? ui::Leave::Taken : ui::Leave::Refused; });
}

void frmCharts::takeInput(const ChartsOpening& opening) { ui::placeInTwips(this, opening.left, opening.top, opening.width, opening.height); }

void frmCharts::opened()
{
    m_year->setText(QString::number(Clock::today().year()));
    // Zeros and labels give the sales view its twelve months before the first Preview. Only that
    // view gets values here; the labels reach the cash and account views too.
    for (int m = 1; m <= 12; ++m) {
        m_sales->setRowValue(m - 1, 0);
        SetChartMonthLabel(m);
    }
    m_sales->redraw();
    m_chartName->clear();
    m_chartName->addItems(salesChartNames());
    m_chartName->setCurrentIndex(0);
}

// Gives null when no view in the window bears the name.
SalesChartView* frmCharts::chart(const QString& name) const { return findChild<SalesChartView*>(name); }

// yearBoxWarning() gives the text to show, or nothing when the year will do. Preview makes the
// same test again but shows no message, only returning the focus to the box.
bool frmCharts::checkYear()
{
    const auto warning = yearBoxWarning(m_year->text());
    if (!warning) return true;
    msgBox(*warning, QStringLiteral("Sales chart"), MsgIcon::Warning);
    return false;

}

// Months count from 1 and rows from 0, so month 3 labels row 2.
void frmCharts::SetChartMonthLabel(int month)
{
    const QString label = chartMonthLabels().value(month - 1);
    for (SalesChartView* c : {m_sales, m_cash, m_credit}) c->setRowLabel(month - 1, label);
}

void frmCharts::SetChartScaleNote(double divisor)
{
    // The cast drops any fraction: a divisor of 1000.0 is noted as 1000.
    const QString note = chartScaleNote(qint64(divisor));
    for (SalesChartView* c : {m_sales, m_cash, m_credit}) c->setFootnote(note);
}

// Exactly one view stays visible when chart is one of the four; any other pointer hides them all.
void frmCharts::showOnly(SalesChartView* chart)
{
    for (SalesChartView* c : {m_sales, m_cash, m_credit, m_compare}) c->setVisible(c == chart);
}

void frmCharts::LoadSalesChart()
{
    // A year the check refused stays in its box; nothing is drawn.
    if (yearBoxWarning(m_year->text())) {
        m_year->setFocus();
        return;
    }
    const QString yearText = m_year->text();
    // The titles use the year as typed, the queries the number that chartYear() makes of it.
    const int year = chartYear(yearText);
    const auto which = salesChartNamed(m_chartName->currentText());
    // A name that matches no chart leaves the chart now showing as it is.
    if (!which) return;
    if (*which == SalesChart::Contribution) {
        m_compare->setTitle(QStringLiteral("Sales Contributions for ") + yearText);
        const ContributionChart c = contributionChart(yearText, salesSplit(db(), year));
        m_compare->setRow(0, QStringLiteral("Cash Sales"), c.cash);
        m_compare->setRow(1, QStringLiteral("Account Sales"), c.account);
        m_compare->redraw();
        showOnly(m_compare);
        return;
    }
    // The contribution chart has returned above, so what is neither All nor Cash goes to the
    // account sales view.
    SalesChartView* view = *which == SalesChart::All ? m_sales : *which == SalesChart::Cash ? m_cash : m_credit;
    const MonthlyChart c = monthlyChart(*which, yearText, monthlySales(db(), *which, year));
    view->setTitle(c.title);
    for (int m = 1; m <= 12; ++m) {
        view->setRowValue(m - 1, c.values[size_t(m - 1)]);
        SetChartMonthLabel(m);
    }
    // The divisor comes from the same MonthlyChart as the values just set, so the note fits the
    // figures drawn.
    SetChartScaleNote(double(c.divisor));
    view->redraw();
    showOnly(view);
}

void frmCharts::printChart()
{
    // grab() paints the window as it stands at that moment, so the white background and the hidden
    // buttons must come before it. The buttons return before the image goes to the printer, and so
    // are back even if printing fails.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    for (QPushButton* b : m_commands->buttons()) b->hide();
    const QImage image = grab().toImage();
    for (QPushButton* b : m_commands->buttons()) b->show();
    printWindowImage(image, windowTitle());
}

}  // namespace qm::reports
