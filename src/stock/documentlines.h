#pragma once
// The lines a stock document window holds before it is saved (a goods
// received note, a purchase return, a transfer receipt): typed values in the
// order they were accepted, at most kCapacity of them. The grid beside them
// shows what they hold; nothing is read back out of the grid.

#include "core/figures.h"
#include "core/money.h"

#include <QAbstractTableModel>
#include <QList>

namespace qm::stock {

// A document's line names the figures it limits (its units, its prices,
// its value, each worked out as the grid shows it) in its figures(); Accept
// refuses a line with one beyond its limit before taking it, and a changed
// quantity the same.
//
// The refusal of a document's first line carrying a figure beyond its
// limit, naming the line: "<description>: <words> must not be above
// <limit>". Nothing when every line is within. Every save checks its lines
// so, whatever took them.
template <class Line>
std::optional<QString> firstLineBeyondLimits(const QList<Line>& lines)
{
    for (const Line& l : lines)
        if (const auto beyond = firstBeyondLimit(l.figures())) return l.description + QStringLiteral(": ") + *beyond;
    return std::nullopt;
}

template <class Line>
class DocumentLines {
public:
    static constexpr int kCapacity = 50000;

    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    bool full() const { return count() >= kCapacity; }
    // Adds the line at the end; false, and nothing added, when the table is full.
    bool append(Line line)
    {
        if (full()) return false;
        m_lines.append(std::move(line));
        return true;
    }
    const Line& at(int i) const { return m_lines.at(i); }
    Line& operator[](int i) { return m_lines[i]; }
    // Removes line i (counted from 0); the lines after it move up.
    void removeAt(int i) { m_lines.removeAt(i); }
    void clear() { m_lines.clear(); }
    const QList<Line>& lines() const { return m_lines; }

private:
    QList<Line> m_lines;
};


// The lines of a stock document window as the grid's table model: the
// document's own model says how a line shows (`data`); adding, removing,
// changing a line's units and emptying are the same for every document.
// A line has `units` (the grid's columns 2 to 4 follow them).
template <class Line>
class DocumentLineModel : public QAbstractTableModel {
public:
    DocumentLineModel(int columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_lines.count(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }

    int count() const { return m_lines.count(); }
    bool full() const { return m_lines.full(); }
    const Line& at(int i) const { return m_lines.at(i); }
    const QList<Line>& lines() const { return m_lines.lines(); }
    // False, and nothing added, when the document holds kCapacity lines.
    bool append(const Line& line)
    {
        if (m_lines.full()) return false;
        beginInsertRows({}, m_lines.count(), m_lines.count());
        m_lines.append(line);
        endInsertRows();
        linesChanged(m_lines.count() - 1);
        return true;
    }
    // Line i goes; the ones after it move up. Out of range: nothing.
    void removeAt(int i)
    {
        if (i < 0 || i >= m_lines.count()) return;
        beginRemoveRows({}, i, i);
        m_lines.removeAt(i);
        endRemoveRows();
        linesChanged(i);
    }
    // The refusal of line i with `units` in place of its own: a figure of
    // the line beyond its limit (the line's figures()); nothing when it is
    // within.
    std::optional<QString> unitsRefused(int i, const Quantity& units) const
    {
        if (i < 0 || i >= m_lines.count()) return std::nullopt;
        Line changed = m_lines.at(i);
        changed.units = units;
        return firstBeyondLimit(changed.figures());
    }
    // Line i's units become `units`; false, and nothing changed, when that is
    // the same or not above 0, or i is out of range, or a figure of the line
    // would be beyond its limit (unitsRefused says which).
    bool changeUnits(int i, const Quantity& units)
    {
        if (i < 0 || i >= m_lines.count() || units <= Quantity() || units == m_lines.at(i).units) return false;
        if (unitsRefused(i, units)) return false;
        m_lines[i].units = units;
        Q_EMIT dataChanged(index(i, 2), index(i, 4));
        linesChanged(i);
        return true;
    }
    void clear()
    {
        beginResetModel();
        m_lines.clear();
        endResetModel();
        linesChanged(0);
    }

protected:
    // After the lines from `row` on came, went or changed (the model has
    // told its views of those rows): a document whose shown values depend
    // on the lines before them follows here.
    virtual void linesChanged(int row) { Q_UNUSED(row); }

private:
    int m_columns;
    DocumentLines<Line> m_lines;
};

}  // namespace qm::stock
