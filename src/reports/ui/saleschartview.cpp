/*
 * Keeps a fixed number of rows, each a value and a label, and draws them as a bar chart. The row
 * setters only store what they are given, so a caller sets its rows and then calls redraw() once;
 * title and footnote go straight to their widgets and need no redraw.
 */
#include "reports/ui/saleschartview.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace qm::reports {

SalesChartView::SalesChartView(const QString& name, int rows, QWidget* parent)
    : QWidget(parent), m_values(rows, 0.0), m_labels(QStringList(rows, QString()))
{
    setObjectName(name);
    m_view = new QChartView(new QChart, this);
    m_view->setObjectName(name + QStringLiteral("View"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->chart()->legend()->hide();
    m_footnote = new QLabel(this);
    m_footnote->setObjectName(name + QStringLiteral("Footnote"));
    m_footnote->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footnote);
    redraw();
}

void SalesChartView::setRow(int row, const QString& label, double value)
{
    setRowLabel(row, label);
    setRowValue(row, value);
}

void SalesChartView::setRowLabel(int row, const QString& label)
{
    // A row outside the fixed range is ignored and the list never grows: with 12 rows, 0 to 11 are
    // taken, -1 and 12 are not.
    if (row >= 0 && row < m_labels.size()) m_labels[row] = label;
}

void SalesChartView::setRowValue(int row, double value)
{
    if (row >= 0 && row < m_values.size()) m_values[row] = value;
}

void SalesChartView::setTitle(const QString& title) { m_view->chart()->setTitle(title); }
void SalesChartView::setFootnote(const QString& footnote) { m_footnote->setText(footnote); }
QString SalesChartView::title() const { return m_view->chart()->title(); }
QString SalesChartView::footnote() const { return m_footnote->text(); }

void SalesChartView::redraw()
{
    QChart* chart = m_view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        // removeAxis() hands the axis back to the caller, hence the delete. Left in place, the old
        // axes would pile up with each redraw.
        chart->removeAxis(axis);
        delete axis;
    }
    auto* set = new QBarSet(QString());
    for (double v : m_values) *set << v;
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* rows = new QBarCategoryAxis;
    // A copy, so the numbers filled in below stay out of labels(): an empty row 2 is drawn as "3".
    QStringList labels = m_labels;
    // Category labels must differ: an unlabelled row keeps its number.
    for (int i = 0; i < labels.size(); ++i)
        if (labels[i].isEmpty()) labels[i] = QString::number(i + 1);
    rows->append(labels);
    // An axis must belong to the chart before a series can attach to it.
    chart->addAxis(rows, Qt::AlignBottom);
    series->attachAxis(rows);
    auto* amounts = new QValueAxis;
    const auto [lo, hi] = std::minmax_element(m_values.cbegin(), m_values.cend());
    // Zero is kept in the range so bars start from it: 40 and 90 give 0 to 90, -5 and -3 give -5
    // to 0. With no rows the iterators point at nothing and aren't read.
    const double low = m_values.isEmpty() ? 0 : std::min(0.0, *lo);
    const double high = m_values.isEmpty() ? 1 : std::max(0.0, *hi);
    // All-zero rows would give an axis of no height, so it becomes 0 to 1.
    amounts->setRange(low, high > low ? high : low + 1);
    amounts->applyNiceNumbers();
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
}

}  // namespace qm::reports
