#pragma once
// One chart of the trading charts window: rows of one value each, with a
// label per row, a title above and a footnote below, drawn as bars.

#include <QStringList>
#include <QVector>
#include <QWidget>

class QLabel;

class QChartView;

namespace qm::reports {

class SalesChartView : public QWidget {
    Q_OBJECT
public:
    SalesChartView(const QString& name, int rows, QWidget* parent = nullptr);

    int rowCount() const { return int(m_values.size()); }
    void setRow(int row, const QString& label, double value);
    void setRowLabel(int row, const QString& label);
    void setRowValue(int row, double value);
    void setTitle(const QString& title);
    void setFootnote(const QString& footnote);
    // Draws the rows as they now stand.
    void redraw();

    const QVector<double>& values() const { return m_values; }
    const QStringList& labels() const { return m_labels; }
    QString title() const;
    QString footnote() const;

private:
    QVector<double> m_values;
    QStringList m_labels;
    QChartView* m_view = nullptr;
    QLabel* m_footnote = nullptr;
};

}  // namespace qm::reports
