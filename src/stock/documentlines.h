#pragma once
// The lines a stock document window holds before it is saved (a goods
// received note, a purchase return, a transfer receipt): typed values in the
// order they were accepted, at most kCapacity of them. The grid beside them
// shows what they hold; nothing is read back out of the grid.

#include <QList>

namespace qm::stock {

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

}  // namespace qm::stock
